// tick_input.h — the one place that turns the frame's sampled input into the stage's TickCommand, and
// the one place outside the drawing that knows where the tower panel's buttons stand on the screen.
// The mouse, the keys, the controller and the computer player all end as a pointer and buttons; this
// is where they become what the player asked of the frame.
#pragma once

#include "state/tick_command.h"

struct Input;

// Pure: the command for a frame of the stage from its sampled input on a screen of that size. The
// pointer's travel back to the centre marker is the view's scroll; on the panel the pointer is held
// to the panel's line of buttons and the button under it is named by number, shown or not.
TickCommand buildTickCommand(const Input& in, int screenWidth, int screenHeight);
// The command as it reads once the pointer stands at (x, y): the pointer, the view's travel and the
// panel's cursor and button follow it; the buttons stay.
void aimTickCommand(TickCommand& cmd, int x, int y);

struct ScreenPoint {
    int x, y;
};
// Where the pointer stands to choose panel button b (0-8): on the panel's line, inside its button.
ScreenPoint panelButtonPoint(int button);
// The panel button under a screen point, -1 none; whether the open panel shows it is the panel's.
int panelButtonAt(int x, int y);
// The button the open panel's cursor stands on for a pointer at height y (held to the panel's line).
int panelButtonOnLine(int y);
