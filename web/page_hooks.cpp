// page_hooks.cpp — what the web page may ask the running game: its state as the desktop's
// --dump-at writes it, the scene on screen and the saved progress, for the page's tests and for
// anyone looking at a run from the browser's console. Linked only into the browser edition.
#include "state/frame.h"
#include "state/save_data.h"
#include "state/state_dump.h"

#include <emscripten.h>

extern "C" {

// Writes the state dump to PATH (a file of the page's file system); 0 when it was written.
EMSCRIPTEN_KEEPALIVE int lw_page_dump_state(const char* path) { return writeStateDump(path); }

// The scene on screen: 1 start-up, 2 title, 3 a stage.
EMSCRIPTEN_KEEPALIVE int lw_page_scene() { return g_currentScene; }

// How many stages the saved progress opens (as the title read it from save/gsd.dat).
EMSCRIPTEN_KEEPALIVE int lw_page_open_stages() { return g_saveData.unlockedStages; }

}
