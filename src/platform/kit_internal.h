// kit_internal.h — what the kit's own files share: the picture table, the draw state, the backend.
// Never included outside platform/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_hooks.h"

union SDL_Event;

namespace kit {

// Pixels are 0xAARRGGBB, straight (not premultiplied) alpha.
struct Pixels {
    std::vector<uint32_t> data;
    int w = 0, h = 0;
    uint32_t version = 0;  // bumped whenever the buffer is a draw target
    std::string source;    // the file it was read from (empty when made by the game)
    // The draw batch round (kit_workers.cpp) in which recorded draws last wrote or read the buffer.
    mutable uint64_t writtenInRound = 0, readInRound = 0;
};

// A row of a picture split into runs of opaque and partly transparent pixels; fully transparent
// pixels belong to no run. Blits skip the holes and copy opaque runs whole.
struct Run {
    uint16_t x, len;
    uint8_t opaque;
};
struct RunCache {
    uint32_t version = ~0u;
    int kind = -1;
    uint32_t key = 0;
    std::vector<uint32_t> rowStart;  // h + 1 entries into runs
    std::vector<Run> runs;
    // The smallest rectangle [x1, x2) x [y1, y2) holding every run; empty (x1 == x2) when none.
    int boxX1 = 0, boxY1 = 0, boxX2 = 0, boxY2 = 0;
};

struct Image;

// A picture stretched to w x h by nearest samples, and the buffer version it was made from.
struct StretchedCopy {
    int w = 0, h = 0;
    uint32_t version = 0;
    std::shared_ptr<Image> image;
};

// A picture is a rectangle of a pixel buffer; sub-pictures share the buffer.
struct Image {
    std::shared_ptr<Pixels> pix;
    int x = 0, y = 0, w = 0, h = 0;
    bool alpha = false;  // has its own alpha channel (otherwise the transparent colour keys it)
    bool live = false;
    uint32_t serial = 0; // given when the handle is taken, never twice (imageStamp)
    RunCache runs;       // for this rectangle only; never copied to a sub-picture
    // The rectangle at twice its size (each pixel a 2 x 2 block), made for draws stretched to
    // exactly that size, and the buffer version it was made from; never copied to a sub-picture.
    std::shared_ptr<Image> doubled;
    uint32_t doubledVersion = 0;
    // The rectangle stretched to other sizes it is often drawn at (a few at most); never copied to a
    // sub-picture.
    std::vector<StretchedCopy> stretched;
};

// A view of a drawable rectangle.
struct Surface {
    uint32_t* px = nullptr;
    int pitch = 0;  // in pixels
    int w = 0, h = 0;
    bool alpha = false;
};

struct DrawState {
    int target = -2;
    int clipX1 = 0, clipY1 = 0, clipX2 = 1 << 30, clipY2 = 1 << 30;
    int mode = 0, param = 255;
    int brightR = 255, brightG = 255, brightB = 255;
    int filter = 0;
    uint32_t key = 0x007575;  // transparent colour (0, 117, 117)
};

struct Config {
    int width = 800, height = 600;
    int windowed = 0;
    double scale = 1.0;
    int windowW = 0, windowH = 0;  // 0: width x scale
    int placeX = 0, placeY = 0;
    int placed = 0;                // placeX, placeY were given
    int scaling = 0;               // KitScaling
    std::string caption = "Lanternward";
    int userCloseEnabled = 1;
    int headless = 0;
    int icon = 0;
    int scriptedInput = 0;         // setScriptedInput: window input goes to g_player only
};

struct Input {
    int mouseX = 0, mouseY = 0;
    int buttons = 0;
    unsigned char keys[256] = {};
    int active = 1;
    int closeRequest = 0;
    int mouseShown = 1;
    PadState pad = {};  // the driving controller, as padState reports it
    int padCount = 0;
    unsigned padIgnored = 0; // held when a kit box closed: up to the game until released
    unsigned char keysIgnored[256] = {}; // the same for keys (by scan code) held when the drawn box closed
};

extern DrawState g_draw;
// Mapped draws pass over the pixels whose samples fall in a picture's clear margins; tests turn this
// off to compare with every pixel sampled.
extern bool g_skipClearMargins;
// Pictures stretched on whole pixels are blitted from stretched copies where that is exact; tests turn
// this off to compare with the sampled draw.
extern bool g_stretchedCopies;
extern Config g_config;
extern Input g_player; // the person's own mouse, buttons and keys while input is scripted
extern Input g_in;
extern bool g_running;  // between kitInit and kitEnd

// The back buffer (allocated on first use at the configured size) and the last presented frame.
Pixels& backBuffer();  // with every recorded draw made
std::vector<uint32_t>& presentedFrame();
// The back buffer, every recorded draw made, becomes the presented frame without a copy; the back
// buffer keeps the same pixels (given back on its next use).
const std::vector<uint32_t>& presentBackBuffer();
// A draw that overwrites the whole back buffer comes next: its pixels need not be given back.
void backBufferWillBeCleared();

// Picture handles: 1.. for pictures, -2 for the back buffer. Null for a bad handle.
Image* imageFor(int handle);
int addImage(const Image& img);
void freeImage(int handle);
Surface surfaceOf(Image& img);
Surface targetSurface();  // the current draw target (falls back to the back buffer), batch drawn first

// Content paths: relative paths resolve under the data root; backslashes become slashes.
std::string resolvePath(const char* path);
// A picture's path in the language in use (kit_catalogue.cpp): its own under data/lang/<code>/ when
// there is one. The draw watches of the tests.
std::string languagePicturePath(const char* path);
void watchText(const char* text);
void watchImage(int image);

// PNG writing for saveFramePng and tests: ARGB rows, alpha kept when withAlpha.
int writePng(const char* path, const uint32_t* px, int w, int h, int pitch, bool withAlpha);

// Window backend (kit_window.cpp).
// SDL's video for a window the player sees; -1 when only a driver that shows nothing is left
// (sayWhy: one line on standard error).
int videoOpen(bool sayWhy);
// Waits up to timeoutMs for an event (nullptr: leaves it queued); 1 when one came. Used in place of
// SDL_WaitEventTimeout: see kit_window.cpp.
int waitEventFor(SDL_Event* event, int timeoutMs);
int windowOpen();
// On a web page (kit_web.cpp): the player's folder is copied to the browser's storage after every
// change, and a frame waits for the page's next animation frame. Nothing on the desktop.
void syncUserFiles();
void waitForPageFrame(bool shown);
void windowClose();
int windowPump();  // processes events; -1 when the program must end
void windowPresent(const uint32_t* px, int w, int h);
void windowShowMouse(int flag);
void windowSetTitle(const char* caption);
void windowWarpMouse(int x, int y);
void* windowNative();
int windowGetPlacement(int* x, int* y, int* w, int* h);
int windowMessageBox(const char* text, const char* caption, int yesNo);
// On X: a connection to the display that breaks ends the game through displayLostExit (kit_xlib.cpp).
void watchDisplayConnection();
int windowChooser(int initialMode, void (*onChoose)(int), void (*onLanguage)(const char*));
int headlessPadChooser(int initialMode, void (*onChoose)(int), void (*onLanguage)(const char*), int (*feed)());

// Headless answers (kit_life.cpp).
int headlessNextAnswer();
int headlessChooserMode();  // -2 when none was set

// Fonts and files share releaseHandle.
bool releaseFont(int handle);
bool releaseFile(int handle);

}  // namespace kit
