/*
 * Reduces sampled input to one frame's command and converts between panel buttons and screen
 * heights, keeping no state between calls. buildTickCommand sets the centre and buttons, then
 * aimTickCommand derives all that depends on the pointer, so a finished command can be re-aimed.
 */
#include "control/tick_input.h"

#include "sim/tower_panel.h"
#include "state/frame.h"

#include <algorithm>

namespace {

// The panel's buttons: 7 <= x <= 196, 169 + 33 b <= y <= 201 + 33 b. Its cursor runs on one line
// through them, from just inside the first button to just inside the last.
constexpr int kPanelLeft = 7, kPanelRight = 196;
constexpr int kPanelFirstTop = 169, kPanelButtonHeight = 32, kPanelPitch = 33;
constexpr int kPanelCursorX = 172;
constexpr int kPanelCursorTop = 186, kPanelCursorBottom = 451;
constexpr int kPanelPointDrop = 16; // a button's point stands this far below its top

} // namespace

void aimTickCommand(TickCommand& cmd, int x, int y) {
    cmd.pointerX = x;
    cmd.pointerY = y;
    // Needs the centre already set; a pointer left of it scrolls positive.
    cmd.scrollX = cmd.centreX - x;
    cmd.scrollY = cmd.centreY - y;
    cmd.panelCursorX = kPanelCursorX;
    cmd.panelCursorY = std::clamp(y, kPanelCursorTop, kPanelCursorBottom);
    cmd.panelButton = panelButtonOnLine(y);
}

TickCommand buildTickCommand(const Input& in, int screenWidth, int screenHeight) {
    TickCommand cmd{};
    cmd.centreX = screenWidth / 2;
    cmd.centreY = screenHeight / 2;
    // A count of 1 is the press's first frame, so holding clicks once.
    cmd.click = in.leftFrames == 1;
    cmd.leftHeld = in.leftFrames >= 1;
    cmd.rightClick = in.rightFrames == 1;
    cmd.escape = in.escapeFrames == 1;
    cmd.backspace = in.backspaceFrames == 1;
    cmd.skipTalk = in.sFrames == 1;
    cmd.fastForward = in.fFrames >= 1;
    aimTickCommand(cmd, in.mouseX, in.mouseY);
    return cmd;
}

ScreenPoint panelButtonPoint(int button) {
    // Button 0 gives 185, which the clamp lifts to 186; button 8 gives 449.
    int y = kPanelFirstTop + kPanelPitch * button + kPanelPointDrop;
    return {kPanelCursorX, std::clamp(y, kPanelCursorTop, kPanelCursorBottom)};
}

int panelButtonAt(int x, int y) {
    // Heights above the panel must go before the division, which truncates towards zero: 168 would
    // give button 0.
    if (x < kPanelLeft || x > kPanelRight || y < kPanelFirstTop) return -1;
    int b = (y - kPanelFirstTop) / kPanelPitch;
    if (b >= kPanelButtons || y > kPanelFirstTop + kPanelPitch * b + kPanelButtonHeight) return -1;
    return b;
}

// Clamping makes heights beyond the line pick an end button: 600 becomes 451, and 282 / 33 gives
// 8.
int panelButtonOnLine(int y) { return panelButtonAt(kPanelCursorX, std::clamp(y, kPanelCursorTop, kPanelCursorBottom)); }
