// pad_input.cpp — the controller in every screen. In play the left stick and the d-pad move the view
// as the mouse does; on the tower panel up and down step between its buttons; on the title, the pause
// menu and the settings the directions step between the screen's own buttons (the tables the mouse
// hits), left and right move a slider, A clicks where the pointer is and B presses the screen's back
// button. Everything ends as the pointer and the counters the scenes read for the mouse and keys.
#include "shell/pad_input.h"

#include "control/menus.h"
#include "control/tick_input.h"
#include "sim/tower_panel.h"
#include "state/button_areas.h"
#include "state/frame.h"
#include "state/game.h"
#include "title/title.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDeadZone = 0.2f;     // resting sticks drift; nothing moves inside this
constexpr float kStickFullSpeed = 14; // pixels per frame at the stick's full travel
constexpr int kDpadSpeed = 8;         // pixels per frame while the d-pad is held
constexpr int kRepeatAfter = 20, kRepeatEvery = 6; // a held direction steps again after, then every

bool held(const PadState& pad, int button) { return (pad.buttons & (1u << button)) != 0; }

int pointedDirection(const PadState& pad) {
    constexpr float kStep = 0.5f; // a stick past half its travel steps like the d-pad
    if (held(pad, PAD_UP) || pad.leftY < -kStep) return PAD_UP;
    if (held(pad, PAD_DOWN) || pad.leftY > kStep) return PAD_DOWN;
    if (held(pad, PAD_LEFT) || pad.leftX < -kStep) return PAD_LEFT;
    if (held(pad, PAD_RIGHT) || pad.leftX > kStep) return PAD_RIGHT;
    return -1;
}

void movePointer(int x, int y) {
    x = std::clamp(x, 0, g_screenWidth - 1);
    y = std::clamp(y, 0, g_screenHeight - 1);
    setMousePosition(x, y);
    g_input.mouseX = x;
    g_input.mouseY = y;
}

void pointAt(const ButtonArea& a) { movePointer((a.x1 + a.x2) / 2, (a.y1 + a.y2) / 2); }

// A screen of buttons: a step moves the pointer to the next button that way (or moves the slider
// under it), B puts it on the back button and clicks there.
void buttonScreen(const ButtonArea* areas, int count, bool step, PadHeld& out) {
    int focus = areaAt(areas, count, g_input.mouseX, g_input.mouseY);
    int dir = g_input.padDir;
    if (step && focus >= 0 && areas[focus].kind == AREA_SLIDER && (dir == PAD_LEFT || dir == PAD_RIGHT)) {
        moveSlider(areas[focus].id, dir == PAD_LEFT ? -1 : +1);
    } else if (step) {
        int next = stepFocus(areas, count, focus, dir);
        if (next >= 0) pointAt(areas[next]);
    }
    int back = backArea(areas, count);
    if (g_input.padFrames[PAD_B] == 1 && back >= 0) pointAt(areas[back]);
    out.left = g_input.padFrames[PAD_A] >= 1 || (back >= 0 && g_input.padFrames[PAD_B] >= 1);
}

// The tower panel: up and down go to the next button the panel has, along its line.
void towerPanel(bool step, PadHeld& out) {
    int dir = g_input.padDir;
    if (step && (dir == PAD_UP || dir == PAD_DOWN)) {
        int at = panelButtonOnLine(g_input.mouseY);
        if (!panelShowsButton(at)) at = -1;
        int delta = dir == PAD_UP ? -1 : +1;
        int b = at >= 0 ? at + delta : (dir == PAD_UP ? kPanelButtons - 1 : 0);
        for (; b >= 0 && b < kPanelButtons; b += delta)
            if (panelShowsButton(b)) {
                ScreenPoint point = panelButtonPoint(b);
                movePointer(point.x, point.y);
                break;
            }
    }
    out.left = g_input.padFrames[PAD_A] >= 1;
    out.right = g_input.padFrames[PAD_B] >= 1;
}

// The map: the stick and the d-pad push the pointer off the centre marker, as a moving mouse does.
void mapView(const PadState& pad, PadHeld& out) {
    float vx = stickSpeed(pad.leftX), vy = stickSpeed(pad.leftY);
    if (held(pad, PAD_LEFT)) vx -= kDpadSpeed;
    if (held(pad, PAD_RIGHT)) vx += kDpadSpeed;
    if (held(pad, PAD_UP)) vy -= kDpadSpeed;
    if (held(pad, PAD_DOWN)) vy += kDpadSpeed;
    int dx = int(std::lround(vx)), dy = int(std::lround(vy));
    if (dx != 0 || dy != 0) movePointer(g_input.mouseX + dx, g_input.mouseY + dy);
    out.left = g_input.padFrames[PAD_A] >= 1;
    out.right = g_input.padFrames[PAD_B] >= 1;
}

} // namespace

float stickSpeed(float travel) {
    float a = std::fabs(travel);
    if (a <= kDeadZone) return 0;
    float t = std::min(1.0f, (a - kDeadZone) / (1 - kDeadZone));
    return std::copysign(kStickFullSpeed * t * t, travel);
}

PadHeld samplePad(const PadState& pad) {
    Input& in = g_input;
    PadHeld out{};
    bool used = false;
    in.padConnected = pad.connected;
    for (int b = 0; b < PAD_BUTTON_COUNT; b++) {
        bool down = held(pad, b);
        if (down && in.padFrames[b] == 0) used = true;
        in.padFrames[b] = down ? in.padFrames[b] + 1 : 0;
    }
    auto pushed = [](float now, float before) { return std::fabs(now) > kDeadZone && std::fabs(before) <= kDeadZone; };
    if (pushed(pad.leftX, in.padLeftX) || pushed(pad.leftY, in.padLeftY) || pushed(pad.rightX, in.padRightX) ||
        pushed(pad.rightY, in.padRightY) || pushed(pad.leftTrigger, in.padLeftTrigger) ||
        pushed(pad.rightTrigger, in.padRightTrigger))
        used = true;
    in.padLeftX = pad.leftX, in.padLeftY = pad.leftY, in.padRightX = pad.rightX, in.padRightY = pad.rightY;
    in.padLeftTrigger = pad.leftTrigger, in.padRightTrigger = pad.rightTrigger;
    int dir = pointedDirection(pad);
    in.padDirFrames = dir >= 0 && dir == in.padDir ? in.padDirFrames + 1 : dir >= 0 ? 1 : 0;
    in.padDir = dir;
    if (used) g_lastDevice = DEVICE_PAD;
    if (!pad.connected) return out;

    // Start = Escape, Y = Backspace, X = S, R1 or the right trigger = F, everywhere.
    out.escape = held(pad, PAD_START);
    out.backspace = held(pad, PAD_Y);
    out.s = held(pad, PAD_X);
    out.f = held(pad, PAD_R1) || pad.rightTrigger >= 0.5f;

    bool step = in.padDirFrames == 1 ||
                (in.padDirFrames > kRepeatAfter && (in.padDirFrames - kRepeatAfter) % kRepeatEvery == 0);
    ButtonArea areas[16];
    if (g_currentScene == SCENE_TITLE) {
        buttonScreen(areas, titleButtonAreas(areas, 16), step, out);
    } else if (g_currentScene == SCENE_GAME) {
        switch (g_game.cursorMode) {
        case CURSOR_MAP: mapView(pad, out); break;
        case CURSOR_PANEL: towerPanel(step, out); break;
        case CURSOR_PAUSE:
        case CURSOR_SETTINGS: buttonScreen(areas, menuButtonAreas(areas, 16), step, out); break;
        default: out.left = in.padFrames[PAD_A] >= 1; break;
        }
    }
    return out;
}
