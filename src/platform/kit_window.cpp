// kit_window.cpp — the SDL2 window backend: window, events, keys, presenting, message boxes.
//
// The software frame is uploaded to one streaming texture per present and drawn into the window's
// frame rectangle (frame_view.cpp: centred between bars, smooth or sharp); mouse positions are mapped
// back through that rectangle into frame pixels. Where the only GL is a software one, drawing one
// textured quad through it costs several times what the game's own drawing does, so the frame is
// copied (or stretched) straight into SDL's window surface instead. Which GL there is is asked in a
// child process, so that a software GL's libraries never load into the game.
#include "platform/frame_view.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/kit_pads.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#endif

namespace kit {

static SDL_Window* s_window = nullptr;
static SDL_Renderer* s_renderer = nullptr;
static SDL_Texture* s_texture = nullptr;
static bool s_surfacePresent = false;  // presenting through the window surface, without a renderer
static int64_t s_nextDue = 0;          // steady-clock nanoseconds; 0: no frame yet
static bool s_hasFrame = false;  // the texture holds a presented frame
static bool s_warpPending = false;
static int s_warpWinX = 0, s_warpWinY = 0;

// PC set-1 scan codes (extended keys as 0x80 + code) for SDL's USB-based scancodes.
struct KeyMapRow {
    SDL_Scancode sdl;
    uint8_t code;
};
constexpr KeyMapRow kKeyMap[] = {
    {SDL_SCANCODE_ESCAPE, 1},      {SDL_SCANCODE_1, 2},           {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},           {SDL_SCANCODE_4, 5},           {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},           {SDL_SCANCODE_7, 8},           {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},          {SDL_SCANCODE_0, 11},          {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},     {SDL_SCANCODE_BACKSPACE, 14},  {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},          {SDL_SCANCODE_W, 17},          {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},          {SDL_SCANCODE_T, 20},          {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},          {SDL_SCANCODE_I, 23},          {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},          {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},     {SDL_SCANCODE_LCTRL, 29},      {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},          {SDL_SCANCODE_D, 32},          {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},          {SDL_SCANCODE_H, 35},          {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},          {SDL_SCANCODE_L, 38},          {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41},      {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},  {SDL_SCANCODE_Z, 44},          {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},          {SDL_SCANCODE_V, 47},          {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},          {SDL_SCANCODE_M, 50},          {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},     {SDL_SCANCODE_SLASH, 53},      {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},      {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},   {SDL_SCANCODE_F1, 59},         {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},         {SDL_SCANCODE_F4, 62},         {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},         {SDL_SCANCODE_F7, 65},         {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},         {SDL_SCANCODE_F10, 68},        {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},        {SDL_SCANCODE_KP_ENTER, 156},  {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_RALT, 184},      {SDL_SCANCODE_HOME, 199},      {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},    {SDL_SCANCODE_LEFT, 203},      {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},       {SDL_SCANCODE_DOWN, 208},      {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},    {SDL_SCANCODE_DELETE, 211},
};

// Where the frame sits in the window as it is now: the window's size in screen points, the
// renderer's in pixels (more on HiDPI screens), asked afresh so that every resize is followed.
static FrameView currentView() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    if (s_window) SDL_GetWindowSize(s_window, &ww, &wh);
    if (s_renderer && SDL_GetRendererOutputSize(s_renderer, &dw, &dh) != 0) dw = dh = 0;
    if (s_surfacePresent && s_window) SDL_GetWindowSizeInPixels(s_window, &dw, &dh);
    return makeFrameView(ww, wh, dw, dh, g_config.width, g_config.height, g_config.scaling);
}

// While a replay plays, the person's mouse and keys go to g_player and the game sees only the replay's.
static Input& deviceInput() { return g_config.scriptedInput ? g_player : g_in; }

static void mouseToFrame(int wx, int wy) {
    Input& in = deviceInput();
    windowToFrame(currentView(), wx, wy, &in.mouseX, &in.mouseY);
}

// The frame w x h into the window surface between black bars, and shown. The frame's alpha is not
// looked at: the source is read as XRGB, which is also the window surface's usual format, so an
// unscaled frame is one plain copy.
static void showOnSurface(const uint32_t* px, int w, int h) {
    SDL_Surface* win = SDL_GetWindowSurface(s_window);
    if (!win || !px || w <= 0 || h <= 0) return;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(px), w, h, 32, w * 4,
                                                            SDL_PIXELFORMAT_RGB888);
    if (!frame) return;
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    ViewRect r = currentView().rect;
    SDL_Rect dest{r.x, r.y, r.w, r.h};
    // Only the bars are filled: the frame covers the rest.
    const Uint32 black = SDL_MapRGB(win->format, 0, 0, 0);
    const SDL_Rect bars[4] = {{0, 0, win->w, std::max(0, dest.y)},
                              {0, dest.y + dest.h, win->w, std::max(0, win->h - dest.y - dest.h)},
                              {0, dest.y, std::max(0, dest.x), dest.h},
                              {dest.x + dest.w, dest.y, std::max(0, win->w - dest.x - dest.w), dest.h}};
    for (const SDL_Rect& b : bars)
        if (b.w > 0 && b.h > 0) SDL_FillRect(win, &b, black);
    int failed = 0;
    if (dest.w == w && dest.h == h) failed = SDL_BlitSurface(frame, nullptr, win, &dest);
    else if (g_config.scaling != SCALING_SHARP && win->format->format == frame->format->format)
        failed = SDL_SoftStretchLinear(frame, nullptr, win, &dest);
    else failed = SDL_BlitScaled(frame, nullptr, win, &dest);
    if (failed) debugPrint("window surface: %s", SDL_GetError());
    SDL_FreeSurface(frame);
    SDL_UpdateWindowSurface(s_window);
}

// Draws the texture (the last frame uploaded) between black bars and shows it.
static void showTexture() {
    SDL_SetRenderDrawColor(s_renderer, 0, 0, 0, 255);
    SDL_RenderClear(s_renderer);
    ViewRect r = currentView().rect;
    SDL_Rect dest{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(s_renderer, s_texture, nullptr, &dest);
}

// The size the window starts at, and where: a remembered place only when a screen shows it.
static void startingPlace(int& x, int& y, int& w, int& h) {
    w = g_config.windowW > 0 ? g_config.windowW : int(std::lround(g_config.width * g_config.scale));
    h = g_config.windowH > 0 ? g_config.windowH : int(std::lround(g_config.height * g_config.scale));
    x = y = SDL_WINDOWPOS_CENTERED;
    if (!g_config.placed) return;
    ViewRect screens[16];
    int count = std::min(SDL_GetNumVideoDisplays(), 16), known = 0;
    for (int i = 0; i < count; i++) {
        SDL_Rect b;
        if (SDL_GetDisplayUsableBounds(i, &b) == 0) screens[known++] = ViewRect{b.x, b.y, b.w, b.h};
    }
    if (windowPlaceVisible(ViewRect{g_config.placeX, g_config.placeY, w, h}, screens, known)) {
        x = g_config.placeX;
        y = g_config.placeY;
    }
}

// A lantern-shaped icon drawn into a 32 x 32 surface.
static void setIcon() {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    uint32_t* px = (uint32_t*)icon->pixels;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            uint32_t c = 0;
            double dx = x - 15.5, dy = y - 17.5;
            if (y >= 4 && y < 8 && x >= 12 && x < 20) c = 0xFF3A2A1Au;
            else if (y >= 8 && y < 28 && std::fabs(dx) < 9 - std::fabs(dy) * 0.2) {
                double glow = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / 11.0);
                uint32_t r = 120 + uint32_t(135 * glow), g = 70 + uint32_t(130 * glow), b = 30 + uint32_t(40 * glow);
                c = 0xFF000000u | (r << 16) | (g << 8) | b;
            } else if (y >= 28 && y < 30 && x >= 9 && x < 23) c = 0xFF3A2A1Au;
            px[y * (icon->pitch / 4) + x] = c;
        }
    SDL_SetWindowIcon(s_window, icon);
    SDL_FreeSurface(icon);
}

static int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Whether the GL driver named `name` draws on the processor.
static bool softwareGl(const std::string& name) {
    std::string lower;
    for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(soft) != std::string::npos) return true;
    return false;
}

// What the GL driver calls itself ("" when no GL context can be made), asked in a child process so
// that its libraries and buffers never load into the game; false when the child could not tell in
// time (then the game keeps the renderer, as SDL picks it).
static bool askGlRenderer(std::string& name) {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    if (SDL_WasInit(SDL_INIT_VIDEO)) return false; // a child would share this process's display connection
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        std::string said = "-";  // the child ran; what follows is the name
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            SDL_GLContext gl = w ? SDL_GL_CreateContext(w) : nullptr;
            using GetString = const unsigned char* (*)(unsigned);
            GetString getString = gl ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
            const unsigned char* s = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
            if (s) said += reinterpret_cast<const char*>(s);
        }
        ssize_t written = write(fds[1], said.data(), std::min<size_t>(said.size(), 255));
        (void)written;
        _exit(0);  // no exit handlers: they belong to the game
    }
    close(fds[1]);
    char buffer[256];
    size_t got = 0;
    bool answered = false; // the child closed its end: it is ending
    // A GL driver that hangs must not hold the game: five seconds, then the renderer as before.
    const int64_t giveUp = steadyNanoseconds() + 5000000000LL;
    for (;;) {
        const int64_t left = giveUp - steadyNanoseconds();
        pollfd p{fds[0], POLLIN, 0};
        const int ready = left > 0 ? poll(&p, 1, int(left / 1000000) + 1) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        ssize_t n = read(fds[0], buffer + got, sizeof buffer - 1 - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            answered = n == 0;
            break;
        }
        got += size_t(n);
        if (got == sizeof buffer - 1) {
            answered = true; // all the child writes
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    if (!answered) {
        kill(child, SIGKILL);
        debugPrint("the GL probe did not answer in time");
    }
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!answered || got == 0 || buffer[0] != '-') return false;
    name.assign(buffer + 1, got - 1);
    return true;
#else
    (void)name;
    return false;
#endif
}

// The window surface when LANTERNWARD_PRESENT=surface asks for it, or when no GL but a software one
// (or none) can draw; a renderer when LANTERNWARD_PRESENT=gl asks for one, or a real GPU draws.
static bool chooseSurfacePresent() {
    const char* asked = std::getenv("LANTERNWARD_PRESENT");
    if (asked && std::strcmp(asked, "surface") == 0) return true;
    if (asked && std::strcmp(asked, "gl") == 0) return false;
    if (asked && *asked)
        std::fprintf(stderr, "LANTERNWARD_PRESENT=%s is neither gl nor surface; choosing by the GL there is\n", asked);
    std::string name;
    if (!askGlRenderer(name)) return false;
    debugPrint("GL renderer: %s", name.empty() ? "none" : name.c_str());
    return name.empty() || softwareGl(name);
}

// SDL's own wait, on X, wakes itself by a message sent through a second display connection to the
// window being waited on. When that window is destroyed right after the wait (the chooser closing
// on its start click, the game ending), the server may carry out the destroy first; the message then
// fails with BadWindow, and Xlib ends the process with code 1 when the display is closed. Polling in
// short sleeps never sends that message.
int waitEventFor(SDL_Event* event, int timeoutMs) {
    const int64_t giveUp = steadyNanoseconds() + int64_t(timeoutMs) * 1000000;
    for (;;) {
        if (SDL_PollEvent(event)) return 1;
        if (steadyNanoseconds() >= giveUp) return 0;
        SDL_Delay(5);
    }
}

int videoOpen(bool sayWhy) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        debugPrint("SDL video: %s", SDL_GetError());
        return -1;
    }
    // When the display cannot be reached (none set, or an X server resetting as its last client
    // left), SDL quietly takes a driver that shows nothing. A game nobody sees is a failure, unless
    // SDL_VIDEODRIVER asked for that driver by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool unseen = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (unseen && !(asked && SDL_strstr(asked, driver))) {
        const char* display = SDL_getenv("DISPLAY");
        if (sayWhy)
            std::fprintf(stderr, "lanternward: no display to open the window on (DISPLAY=%s)\n",
                         display ? display : "");
        else
            debugPrint("no display for the chooser (DISPLAY=%s)", display ? display : "");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    return 0;
}

int windowOpen() {
    // Asked before this process opens its own display connection, which a child must not share.
    const bool presentThroughSurface = chooseSurfacePresent();
    if (videoOpen(true) != 0) return -1;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = g_config.width, h = g_config.height;
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (g_config.windowed) {
        flags |= SDL_WINDOW_RESIZABLE;
        startingPlace(x, y, w, h);
    } else {
        // Made at the display's own size and place, so that the window covers the screen even where
        // no window manager carries out the full-screen request (a bare X server).
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) == 0) {
            w = bounds.w;
            h = bounds.h;
        }
    }
    s_window = SDL_CreateWindow(g_config.caption.c_str(), x, y, w, h, flags);
    if (!s_window) {
        debugPrint("SDL window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    if (g_config.icon) setIcon();
    watchDisplayConnection();
    // Smaller than this the frame's text cannot be read any more.
    SDL_SetWindowMinimumSize(s_window, kMinWindowWidth, kMinWindowHeight);
    s_surfacePresent = presentThroughSurface;
    if (s_surfacePresent) {
        // Else SDL backs the window surface with a GL texture of its own, which is what is avoided.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_GetWindowSurface(s_window)) {
            debugPrint("presenting through the window surface");
        } else {
            debugPrint("window surface: %s; presenting through a renderer", SDL_GetError());
            s_surfacePresent = false;
        }
    }
    if (!s_surfacePresent)
        s_renderer = SDL_CreateRenderer(s_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!s_surfacePresent && !s_renderer) s_renderer = SDL_CreateRenderer(s_window, -1, 0);
    if (s_renderer)
        s_texture = SDL_CreateTexture(s_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      g_config.width, g_config.height);
    if (s_texture)
        SDL_SetTextureScaleMode(s_texture, g_config.scaling == SCALING_SHARP ? SDL_ScaleModeNearest
                                                                             : SDL_ScaleModeLinear);
    SDL_RendererInfo info;
    if (s_renderer && SDL_GetRendererInfo(s_renderer, &info) == 0)
        debugPrint("renderer %s%s", info.name, (info.flags & SDL_RENDERER_PRESENTVSYNC) ? " with vsync" : "");
    if (!s_surfacePresent && (!s_renderer || !s_texture)) {
        debugPrint("SDL renderer: %s", SDL_GetError());
        windowClose();
        return -1;
    }
    g_in.active = 1;
    g_in.buttons = 0;
    std::fill(std::begin(g_in.keys), std::end(g_in.keys), 0);
    SDL_ShowCursor(g_in.mouseShown ? SDL_ENABLE : SDL_DISABLE);
    padsOpen();
    s_nextDue = 0;
    s_hasFrame = false;
    windowPump();
    return 0;
}

void windowClose() {
    padsClose();
    if (s_texture) SDL_DestroyTexture(s_texture);
    if (s_renderer) SDL_DestroyRenderer(s_renderer);
    if (s_window) SDL_DestroyWindow(s_window);
    bool had = s_window != nullptr;
    s_texture = nullptr;
    s_renderer = nullptr;
    s_window = nullptr;
    s_surfacePresent = false;
    if (had) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int windowPump() {
    int mustEnd = 0;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                if (g_config.userCloseEnabled) mustEnd = -1;
                else g_in.closeRequest = 1;
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) g_in.active = 1;
                else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) g_in.active = 0;
                else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                    if (g_config.userCloseEnabled) mustEnd = -1;
                    else g_in.closeRequest = 1;
                } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                           ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    if (!s_hasFrame) break;
                    // The last frame again at the new size, so that a window resized or uncovered
                    // while the game waits (unfocused, paused) never shows a stale picture.
                    if (s_surfacePresent) {
                        const std::vector<uint32_t>& shown = presentedFrame();
                        if (shown.size() == size_t(g_config.width) * size_t(g_config.height))
                            showOnSurface(shown.data(), g_config.width, g_config.height);
                        break;
                    }
                    showTexture();
                    SDL_RenderPresent(s_renderer);
                }
                break;
            case SDL_MOUSEMOTION:
                // The motion our own warp causes keeps the warped frame position exactly.
                if (s_warpPending && ev.motion.x == s_warpWinX && ev.motion.y == s_warpWinY) {
                    s_warpPending = false;
                    break;
                }
                s_warpPending = false;
                mouseToFrame(ev.motion.x, ev.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int bit = ev.button.button == SDL_BUTTON_LEFT ? 1 : ev.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
                if (ev.type == SDL_MOUSEBUTTONDOWN) deviceInput().buttons |= bit;
                else deviceInput().buttons &= ~bit;
                if (!(s_warpPending && ev.button.x == s_warpWinX && ev.button.y == s_warpWinY)) {
                    mouseToFrame(ev.button.x, ev.button.y);
                    s_warpPending = false;
                }
                break;
            }
            default: padsEvent(ev); break;
        }
    }
    padsRefresh();
    // Held keys from SDL's keyboard state, mapped to scan codes.
    int n = 0;
    const Uint8* state = SDL_GetKeyboardState(&n);
    Input& keysTo = deviceInput();
    std::fill(std::begin(keysTo.keys), std::end(keysTo.keys), 0);
    for (const KeyMapRow& row : kKeyMap) {
        bool held = row.sdl < n && state[row.sdl];
        // A key that answered the drawn box is still down when it closes: it reaches the game only
        // once released and pressed again.
        if (!held) keysTo.keysIgnored[row.code] = 0;
        else if (!keysTo.keysIgnored[row.code]) keysTo.keys[row.code] = 1;
    }
    // Nothing runs while the window is inactive: wait for the next event instead of spinning.
    if (!g_in.active && mustEnd == 0) waitEventFor(nullptr, 100);
    return mustEnd;
}

// Sleeps until the steady clock reads `due` nanoseconds: one absolute sleep, so that neither a late
// wake-up nor a signal moves the frames' timeline, and no spinning.
static void sleepUntil(int64_t due) {
#if defined(__linux__)
    // steady_clock is CLOCK_MONOTONIC in libstdc++ and libc++ on Linux
    timespec at{time_t(due / 1000000000), long(due % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
#else
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(due)));
#endif
}

void windowPresent(const uint32_t* px, int w, int h) {
    if (!s_renderer && !s_surfacePresent) return;
    if (!s_surfacePresent) {
        SDL_UpdateTexture(s_texture, nullptr, px, w * 4);
        showTexture();
    }
    s_hasFrame = true;
#ifdef __EMSCRIPTEN__
    // On a page the frame shows only once the browser has its thread back: it is presented at once,
    // then the page's animation frames (one at least) are waited for until the next frame is due.
    {
        SDL_RenderPresent(s_renderer);
        Uint64 freq = SDL_GetPerformanceFrequency();
        Uint64 period = freq / 60;
        Uint64 now = SDL_GetPerformanceCounter();
        static Uint64 due = 0;
        if (due == 0 || now > due + period) due = now;
        due += period;
        bool shown = true;
        do {
            waitForPageFrame(shown);
            shown = false;
            now = SDL_GetPerformanceCounter();
        } while (now + period / 4 < due);
        return;
    }
#endif
    // Frames are due every 1/60 s. The retrace usually paces us; without vsync, or on a faster
    // display, this wait holds the rate. After a stall the timeline restarts instead of racing.
    constexpr int64_t period = 1000000000 / 60;
    const int64_t now = steadyNanoseconds();
    if (s_nextDue == 0 || now > s_nextDue + period) s_nextDue = now;
    else if (now < s_nextDue) sleepUntil(s_nextDue);
    if (s_surfacePresent) showOnSurface(px, w, h);
    else SDL_RenderPresent(s_renderer);
    s_nextDue += period;
}

void windowSetTitle(const char* caption) {
    if (s_window) SDL_SetWindowTitle(s_window, caption);
}

void windowShowMouse(int flag) { SDL_ShowCursor(flag ? SDL_ENABLE : SDL_DISABLE); }

void windowWarpMouse(int x, int y) {
    if (!s_window) return;
    int wx = 0, wy = 0;
    frameToWindow(currentView(), x, y, &wx, &wy);
    s_warpPending = true;
    s_warpWinX = wx;
    s_warpWinY = wy;
    SDL_WarpMouseInWindow(s_window, wx, wy);
}

void* windowNative() { return s_window; }

int windowGetPlacement(int* x, int* y, int* w, int* h) {
    if (!s_window) return -1;
    // A maximised window's size is the screen's, not one the player chose: the last chosen one stays.
    Uint32 flags = SDL_GetWindowFlags(s_window);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) return -1;
    int px = 0, py = 0, pw = 0, ph = 0;
    SDL_GetWindowPosition(s_window, &px, &py);
    SDL_GetWindowSize(s_window, &pw, &ph);
    if (pw <= 0 || ph <= 0) return -1;
    if (x) *x = px;
    if (y) *y = py;
    if (w) *w = pw;
    if (h) *h = ph;
    return 0;
}

// The system box takes no controller, so while one is connected the game asks in its own box, drawn
// over the last frame: left and right (d-pad or stick) choose, A answers, B says No (closes an OK
// box); the mouse, Return and Escape work as on the system box.
static std::atomic<int> s_drawnBoxShown{0};

static int drawnMessageBox(const char* text, const char* caption, int yesNo) {
    constexpr int kBoxW = 440, kBoxH = 150, kButtonW = 110, kButtonH = 30;
    const int bx = (g_config.width - kBoxW) / 2, by = (g_config.height - kBoxH) / 2;
    const int buttonCount = yesNo ? 2 : 1;
    auto buttonX = [&](int i) { return bx + kBoxW / 2 + (buttonCount == 1 ? -kButtonW / 2 : i == 0 ? -kButtonW - 10 : 10); };
    const int buttonY = by + kBoxH - kButtonH - 16;
    const char* labels[2] = {yesNo ? tr("はい") : "OK", tr("いいえ")};
    DrawState saved = g_draw;
    int canvas = makeScreen(g_config.width, g_config.height, 0);
    int font = createFont(tr("ＭＳ ゴシック"), 16, 1, 2, -1, 0, 0, -1);
    std::vector<uint32_t> under = presentedFrame();
    int focus = 0, answer = -1, stickDirection = -1;
    bool dirty = true;
    while (answer < 0) {
        if (dirty) {
            int w = 0, h = 0, pitch = 0;
            uint32_t* px = imagePixelsForWriting(canvas, &w, &h, &pitch);
            for (int y = 0; px && y < h; y++) std::copy_n(under.data() + size_t(y) * w, w, px + size_t(y) * pitch);
            setDrawTarget(canvas);
            setBlendMode(BLEND_NONE, 255);
            setDrawBright(255, 255, 255);
            resetDrawArea();
            drawBox(bx, by, bx + kBoxW, by + kBoxH, makeColor(236, 232, 222), 1);
            drawBox(bx, by, bx + kBoxW, by + kBoxH, makeColor(60, 50, 40), 0);
            drawBox(bx, by, bx + kBoxW, by + 28, makeColor(70, 60, 50), 1);
            if (font >= 0) {
                drawTextWithFont(bx + 10, by + 6, caption ? caption : "", makeColor(255, 255, 255), font,
                                 makeColor(255, 255, 255), 0);
                drawTextWithFont(bx + 20, by + 50, text ? text : "", makeColor(20, 20, 20), font, makeColor(20, 20, 20), 0);
            }
            for (int i = 0; i < buttonCount; i++) {
                int x = buttonX(i);
                drawBox(x, buttonY, x + kButtonW, buttonY + kButtonH, makeColor(214, 208, 196), 1);
                uint32_t edge = i == focus ? makeColor(40, 90, 200) : makeColor(110, 100, 90);
                drawBox(x, buttonY, x + kButtonW, buttonY + kButtonH, edge, 0);
                if (i == focus) drawBox(x + 1, buttonY + 1, x + kButtonW - 1, buttonY + kButtonH - 1, edge, 0);
                if (font >= 0)
                    drawTextWithFont(x + (kButtonW - textWidth(labels[i], font)) / 2, buttonY + 7, labels[i],
                                     makeColor(20, 20, 20), font, makeColor(20, 20, 20), 0);
            }
            const uint32_t* shown = imagePixels(canvas, &w, &h, &pitch);
            if (shown) windowPresent(shown, w, h);
            dirty = false;
            s_drawnBoxShown = 1;
        }
        SDL_Event ev;
        if (!waitEventFor(&ev, 100)) continue;
        switch (ev.type) {
        case SDL_QUIT: answer = 0; break;
        case SDL_KEYDOWN:
            if (ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER) answer = focus == 0 ? 1 : 0;
            else if (ev.key.keysym.sym == SDLK_ESCAPE) answer = 0;
            else if (ev.key.keysym.sym == SDLK_LEFT) focus = 0, dirty = true;
            else if (ev.key.keysym.sym == SDLK_RIGHT) focus = buttonCount - 1, dirty = true;
            break;
        case SDL_MOUSEBUTTONDOWN: {
            if (ev.button.button != SDL_BUTTON_LEFT) break;
            int fx = 0, fy = 0;
            windowToFrame(currentView(), ev.button.x, ev.button.y, &fx, &fy);
            for (int i = 0; i < buttonCount; i++)
                if (fx >= buttonX(i) && fx < buttonX(i) + kButtonW && fy >= buttonY && fy < buttonY + kButtonH)
                    answer = i == 0 ? 1 : 0;
            break;
        }
        case SDL_WINDOWEVENT: dirty = true; break;
        case SDL_CONTROLLERAXISMOTION: {
            padsEvent(ev);
            padsRefresh();
            int direction = padDirection(deviceInput().pad);
            if (direction != stickDirection && (direction == PAD_LEFT || direction == PAD_RIGHT))
                focus = direction == PAD_LEFT ? 0 : buttonCount - 1, dirty = true;
            stickDirection = direction;
            break;
        }
        default: {
            int button = padsEvent(ev);
            if (button == PAD_A) answer = focus == 0 ? 1 : 0;
            else if (button == PAD_B) answer = 0;
            else if (button == PAD_LEFT) focus = 0, dirty = true;
            else if (button == PAD_RIGHT) focus = buttonCount - 1, dirty = true;
            break;
        }
        }
    }
    s_drawnBoxShown = 0;
    if (font >= 0) releaseHandle(font);
    freeImage(canvas);
    g_draw = saved;
    // The frame as it was, and nothing pressed in the box acts again in the game.
    windowPresent(under.data(), g_config.width, g_config.height);
    padsRefresh();
    if (!g_config.scriptedInput) g_in.padIgnored = g_in.pad.buttons;
    g_in.buttons = 0;
    // Escape or Return that answered is still held: on the next frame it would close the pause menu
    // the No kept open, or open it after No to closing.
    SDL_PumpEvents();
    int keyCount = 0;
    const Uint8* keyState = SDL_GetKeyboardState(&keyCount);
    Input& keysTo = deviceInput();
    for (const KeyMapRow& row : kKeyMap)
        if (row.sdl < keyCount && keyState[row.sdl]) keysTo.keysIgnored[row.code] = 1;
    return answer;
}

int windowMessageBox(const char* text, const char* caption, int yesNo) {
#ifdef __EMSCRIPTEN__
    // A page has no boxes of its own that wait for an answer while the game's thread is away.
    if (s_renderer) return drawnMessageBox(text, caption, yesNo);
#endif
    if (g_in.padCount > 0 && (s_renderer || s_surfacePresent)) return drawnMessageBox(text, caption, yesNo);
    SDL_MessageBoxButtonData yn[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, tr("はい")},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, tr("いいえ")},
    };
    SDL_MessageBoxButtonData ok[1] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"},
    };
    SDL_MessageBoxData data{};
    data.flags = yesNo ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_INFORMATION;
    data.window = s_window;
    data.title = caption ? caption : "";
    data.message = text ? text : "";
    data.numbuttons = yesNo ? 2 : 1;
    data.buttons = yesNo ? yn : ok;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        debugPrint("message box failed: %s", SDL_GetError());
        return 0;  // an unanswered question is a No
    }
    // Keys held when the box opened were released inside it.
    g_in.buttons = 0;
    return pressed == 1 ? 1 : 0;
}

}  // namespace kit

int drawnBoxShown() { return kit::s_drawnBoxShown.load(); }
