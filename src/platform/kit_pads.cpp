// kit_pads.cpp — game controllers through SDL's GameController API: plugged in and out at any time,
// several at once, the first one used drives. The window, the chooser and the kit's own question box
// share this list.
#include "platform/kit_internal.h"
#include "platform/kit_pads.h"

#include <SDL.h>

#include <algorithm>

namespace kit {

namespace {

constexpr int kMaxPads = 8;
SDL_GameController* s_pads[kMaxPads] = {};
SDL_JoystickID s_driver = -1; // the one used first; -1 until a controller is used
bool s_open = false;

// The kit's buttons in SDL's terms, row by row.
constexpr SDL_GameControllerButton kButtons[PAD_BUTTON_COUNT] = {
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};

// A stick or trigger counts as use past this much of its travel; resting sticks drift a little.
constexpr int kUseThreshold = 12000;

SDL_JoystickID idOf(SDL_GameController* pad) { return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)); }

SDL_GameController* padById(SDL_JoystickID id) {
    for (SDL_GameController* pad : s_pads)
        if (pad && idOf(pad) == id) return pad;
    return nullptr;
}

void openDevice(int index) {
    if (!SDL_IsGameController(index)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    if (padById(id)) return; // already open (the added event of one opened at start)
    for (SDL_GameController*& slot : s_pads)
        if (!slot) {
            slot = SDL_GameControllerOpen(index);
            if (!slot) debugPrint("controller %d: %s", index, SDL_GetError());
            return;
        }
}

void closeDevice(SDL_JoystickID id) {
    for (SDL_GameController*& slot : s_pads)
        if (slot && idOf(slot) == id) {
            SDL_GameControllerClose(slot);
            slot = nullptr;
        }
    if (s_driver == id) s_driver = -1; // the next controller used takes over
}

float axis(SDL_GameController* pad, SDL_GameControllerAxis a) {
    return std::clamp(SDL_GameControllerGetAxis(pad, a) / 32767.0f, -1.0f, 1.0f);
}

// The controller whose state padState reports: the driver, else the first connected.
SDL_GameController* reported() {
    if (SDL_GameController* pad = padById(s_driver)) return pad;
    for (SDL_GameController* pad : s_pads)
        if (pad) return pad;
    return nullptr;
}

} // namespace

void padsOpen() {
    if (s_open) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        debugPrint("SDL controllers: %s", SDL_GetError());
        return;
    }
    s_open = true;
    s_driver = -1;
    for (int i = 0; i < SDL_NumJoysticks(); i++) openDevice(i);
    padsRefresh();
}

void padsClose() {
    if (!s_open) return;
    virtualPadDetach();
    for (SDL_GameController*& slot : s_pads)
        if (slot) {
            SDL_GameControllerClose(slot);
            slot = nullptr;
        }
    s_driver = -1;
    s_open = false;
    g_in.pad = PadState{};
    g_in.padCount = 0;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int padsEvent(const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED: openDevice(ev.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: closeDevice(ev.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN: {
        if (s_driver < 0) s_driver = ev.cbutton.which;
        if (ev.cbutton.which != s_driver) return -1;
        for (int b = 0; b < PAD_BUTTON_COUNT; b++)
            if (kButtons[b] == ev.cbutton.button) return b;
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        if (s_driver < 0 && std::abs(int(ev.caxis.value)) > kUseThreshold) s_driver = ev.caxis.which;
        break;
    default: break;
    }
    return -1;
}

void padsRefresh() {
    PadState state{};
    int count = 0;
    for (SDL_GameController* pad : s_pads) count += pad != nullptr;
    if (SDL_GameController* pad = reported()) {
        state.connected = 1;
        for (int b = 0; b < PAD_BUTTON_COUNT; b++)
            if (SDL_GameControllerGetButton(pad, kButtons[b])) state.buttons |= 1u << b;
        state.leftX = axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        state.leftY = axis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        state.rightX = axis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
        state.rightY = axis(pad, SDL_CONTROLLER_AXIS_RIGHTY);
        state.leftTrigger = std::max(0.0f, axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        state.rightTrigger = std::max(0.0f, axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    }
    // While a replay plays in the window its own controller lines drive the game: the person's
    // controller is kept apart, as their mouse and keys are.
    (g_config.scriptedInput ? g_player : g_in).pad = state;
    g_in.padCount = count;
}

int padDirection(const PadState& pad) {
    constexpr float kStep = 0.5f; // a stick pushed past half its travel steps like the d-pad
    if ((pad.buttons & (1u << PAD_UP)) || pad.leftY < -kStep) return PAD_UP;
    if ((pad.buttons & (1u << PAD_DOWN)) || pad.leftY > kStep) return PAD_DOWN;
    if ((pad.buttons & (1u << PAD_LEFT)) || pad.leftX < -kStep) return PAD_LEFT;
    if ((pad.buttons & (1u << PAD_RIGHT)) || pad.leftX > kStep) return PAD_RIGHT;
    return -1;
}

} // namespace kit

// ---- The virtual controller of the window tests -------------------------------------------------

using namespace kit;

static SDL_Joystick* s_virtual = nullptr;
static int s_virtualIndex = -1;

int virtualPadAttach() {
    if (s_virtual) return 0;
    if (!s_open) return -1;
    s_virtualIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
    if (s_virtualIndex < 0) {
        debugPrint("virtual controller: %s", SDL_GetError());
        return -1;
    }
    s_virtual = SDL_JoystickOpen(s_virtualIndex);
    if (!s_virtual) {
        SDL_JoystickDetachVirtual(s_virtualIndex);
        s_virtualIndex = -1;
        return -1;
    }
    return 0;
}

int virtualPadAxis(int axis, float value) {
    constexpr SDL_GameControllerAxis kAxes[4] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                 SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};
    if (!s_virtual || axis < 0 || axis > 3) return -1;
    value = std::clamp(value, -1.0f, 1.0f);
    return SDL_JoystickSetVirtualAxis(s_virtual, kAxes[axis], Sint16(value * 32767)) == 0 ? 0 : -1;
}

int virtualPadButton(int button, int down) {
    if (!s_virtual || button < 0 || button >= PAD_BUTTON_COUNT) return -1;
    return SDL_JoystickSetVirtualButton(s_virtual, kButtons[button], down ? 1 : 0) == 0 ? 0 : -1;
}

void virtualPadDetach() {
    if (!s_virtual) return;
    SDL_JoystickClose(s_virtual);
    SDL_JoystickDetachVirtual(s_virtualIndex);
    s_virtual = nullptr;
    s_virtualIndex = -1;
}
