// tick_command.h — what the player asks of one simulation tick. The game scene fills it once per tick
// from the input sampled for the frame; the tick and the stage controllers read only this record, so
// the same ticks follow from the same records whatever device produced them.
#pragma once

#include <type_traits>

struct TickCommand {
    int click;        // the left button went down on this frame
    int leftHeld;     // the left button is down (the talk and the end panels take a held button)
    int skipTalk;     // S went down on this frame
    int panelCursorX; // where the panel's cursor stands (drawn; the panel is open)
    int panelCursorY;
    int panelButton = -1; // the panel button chosen, -1 none
};
static_assert(std::is_trivially_copyable_v<TickCommand>);

extern TickCommand g_tickCommand;
