// page_hooks.cpp — the browser edition's start, and what the web page may ask the running game: its state as the desktop's
// --dump-at writes it, the scene on screen and the saved progress, for the page's tests and for
// anyone looking at a run from the browser's console. Linked only into the browser edition.
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/startup.h"
#include "state/frame.h"
#include "state/save_data.h"
#include "state/state_dump.h"

#include <emscripten.h>

// The page learns that the game ended, and with which code, from the game itself: emscripten's own
// report of the end waits while anything else in the runtime is still pending.
EM_JS(void, lw_page_game_ended, (int code), {
    if (Module.lwGameEnded) Module.lwGameEnded(code);
});

int main(int argc, char** argv) {
    int code = runProgram(argc, argv);
    lw_page_game_ended(code);
    return code;
}

extern "C" {

// Writes the state dump to /tmp/page-state.json in the page's file system; 0 when it was written.
EMSCRIPTEN_KEEPALIVE int lw_page_dump_state() { return writeStateDump("/tmp/page-state.json"); }

// The scene on screen: 1 start-up, 2 title, 3 a stage.
EMSCRIPTEN_KEEPALIVE int lw_page_scene() { return g_currentScene; }

// The last frame shown: 800 x 600 pixels 0xAARRGGBB, in the game's memory.
EMSCRIPTEN_KEEPALIVE const uint32_t* lw_page_frame() { return framePixels(); }

// Where the game's pointer is in the frame: x * 65536 + y.
EMSCRIPTEN_KEEPALIVE int lw_page_pointer() {
    int x = 0, y = 0;
    mousePosition(&x, &y);
    return x * 65536 + y;
}

// The controllers the game has open, and the buttons (bit 1 << KitPadButton) of the one it reads.
EMSCRIPTEN_KEEPALIVE int lw_page_pad_count() { return padCount(); }
EMSCRIPTEN_KEEPALIVE int lw_page_pad_buttons() {
    PadState pad{};
    padState(&pad);
    return int(pad.buttons);
}

// What the window's close button does on the desktop: the game asks whether to end. A page has no
// such button (closing its tab cannot wait for an answer); the tests ask through this.
EMSCRIPTEN_KEEPALIVE void lw_page_request_close() { headlessRequestClose(); }

// How many stages the saved progress opens (as the title read it from save/gsd.dat).
EMSCRIPTEN_KEEPALIVE int lw_page_open_stages() { return g_saveData.unlockedStages; }

}
