// tick_command.h — what the player asks of one frame in a stage. One pure function of the scene
// control (control/tick_input.h) builds it from the input sampled for the frame and the game record;
// the scene's own steps, the tick and the stage controllers read only this record, so the same ticks
// follow from the same records whatever device produced them.
#pragma once

#include <type_traits>

struct TickCommand {
    int pointerX, pointerY; // where the pointer stands on the screen (the menus hover and click there)
    int centreX, centreY;   // where the centre marker stands on the screen
    int scrollX, scrollY;   // the view's travel this frame in play: the pointer's way back to the marker
    int click;              // the left button went down on this frame
    int leftHeld;           // the left button is down (the talk, the end panels and the sliders)
    int rightClick;         // the right button went down on this frame
    int escape;             // Escape went down on this frame
    int backspace;          // Backspace went down on this frame
    int skipTalk;           // S went down on this frame
    int fastForward;        // F is held
    int panelCursorX;       // where the panel's cursor stands, held to the panel's line of buttons
    int panelCursorY;
    int panelButton = -1;   // the panel button under that cursor by number, -1 none; the panel keeps
                            // only the buttons it shows
};
static_assert(std::is_trivially_copyable_v<TickCommand>);
