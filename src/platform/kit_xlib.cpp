// kit_xlib.cpp — the window's display connection on X. SDL talks to the X server through Xlib, and
// Xlib ends the process with code 1 when the connection breaks (the server ended or was killed), the
// code kept for missing game data, before the game can end its recording. The handler here, taken
// over once the game window is open, ends the game through displayLostExit instead.
#include "platform/kit.h"
#include "platform/kit_internal.h"

#if defined(LW_HAVE_XLIB)
#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>

namespace {

int displayLost(Display*) { displayLostExit(); }

} // namespace

namespace kit {

void watchDisplayConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(displayLost);
}

} // namespace kit

#else

namespace kit {

void watchDisplayConnection() {}

} // namespace kit

#endif
