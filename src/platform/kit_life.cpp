// kit_life.cpp — configuration, start and end, input, presenting, and the headless backend's answers.
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/sound_device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>

namespace kit {

// Keeps the settings, input state and lifetime of the platform layer, and sends each service
// either to the real window or to scripted answers, depending on `g_config.headless`. Setters fill
// `g_config`, `kitInit` opens the window and then the sound, and `kitEnd` undoes both. Input
// queries read `g_in`, which the headless functions write directly. Scripted answers must be
// queued before the dialog that takes them is called, because a headless dialog returns without
// waiting for anyone.
Config g_config;
Input g_in;
Input g_player;
bool g_running = false;

// First in, first out, and shared by both message boxes, so an OK box uses up an entry too.
static std::deque<int> s_answers;
// -2 means nothing is queued, -1 leaves the chooser without a choice, and 0 to 3 pick a mode.
// `chooseDisplayMode` takes the value once and puts -2 back.
static int s_chooserMode = -2;
static std::string s_chooserLanguage;                 // headless: the language the next chooser clicks
static void (*s_onLanguage)(const char* code) = nullptr;
static int (*s_feed)() = nullptr;                    // headless: runs one scripted pass

int headlessNextAnswer() {
    // An empty queue answers Yes, so an unscripted run never stalls on a box.
    if (s_answers.empty()) return 1;
    int a = s_answers.front();
    s_answers.pop_front();
    return a;
}

int headlessChooserMode() { return s_chooserMode; }

}  // namespace kit

using namespace kit;

// ---- Configuration ------------------------------------------------------------------------------

void setGraphMode(int width, int height, int colourBits, int refreshRate) {
    // A refused size leaves both old dimensions in place, never one new and one old.
    if (g_running || width <= 0 || height <= 0 || width > 8192 || height > 8192) return;
    g_config.width = width;
    g_config.height = height;
}

void setWindowed(int flag) { g_config.windowed = flag ? 1 : 0; }

void setWindowScale(double scaleX, double scaleY) {
    if (scaleX > 0.1 && scaleX <= 8.0) g_config.scale = scaleX;
}

void setWindowSize(int width, int height) {
    // Both sizes count or neither: 800 by 0 is stored as 0 by 0, which stands for no size given.
    bool given = width > 0 && height > 0 && width <= 16384 && height <= 16384;
    g_config.windowW = given ? width : 0;
    g_config.windowH = given ? height : 0;
}

void setWindowPlace(int x, int y) {
    g_config.placeX = x;
    g_config.placeY = y;
    // A separate flag is needed because 0,0 and negative coordinates are valid places.
    g_config.placed = 1;
}

void clearWindowPlace() { g_config.placed = 0; }

void setFrameScaling(int mode) { g_config.scaling = mode == SCALING_SHARP ? SCALING_SHARP : SCALING_SMOOTH; }

void setWindowTitle(const char* caption) {
    g_config.caption = caption ? caption : "";
    if (g_running && !g_config.headless) windowSetTitle(g_config.caption.c_str());
}
void setWindowIcon(int resourceNumber) { g_config.icon = resourceNumber; }
void setUserCloseEnabled(int flag) { g_config.userCloseEnabled = flag ? 1 : 0; }
void setLogFileOutput(int flag) {}
void kitUseHeadless(int flag) {
    // Switching backends while running would make `kitEnd` skip closing an open window, or close
    // one that was never opened.
    if (!g_running) g_config.headless = flag ? 1 : 0;
}

// ---- Life ---------------------------------------------------------------------------------------

int kitInit() {
    if (g_running) return 0;
    backBuffer();
    presentedFrame();
    g_in.closeRequest = 0;
    if (!g_config.headless) {
        if (windowOpen() != 0) return -1;
    }
    g_running = true;
    g_draw.target = kBackBuffer;
    resetDrawArea();
    if (kitAudioOpen(g_config.headless) != 0) debugPrint("no audio device; playing silently");
    return 0;
}

void kitEnd() {
    if (!g_running) return;
    kitAudioClose();
    if (!g_config.headless) windowClose();
    g_running = false;
}

static void (*s_fatalNote)() = nullptr;
void setFatalExitNote(void (*note)()) { s_fatalNote = note; }

namespace {
bool s_fatalRunning = false, s_fatalBoxShown = false;
int s_fatalCode = 0;
} // namespace

void fatalExit(int code, const char* message) {
    if (message && *message) std::fprintf(stderr, "%s\n", message);
    // a second fatal error from the note, the kit's close or an exit handler: said, and the end now
    if (s_fatalRunning) {
        std::fflush(stderr);
        std::_Exit(s_fatalCode);
    }
    s_fatalRunning = true;
    s_fatalCode = code;
    if (s_fatalNote) {
        void (*note)() = s_fatalNote;
        s_fatalNote = nullptr; // once, even if the note itself fails
        note();
    }
    std::fflush(stderr);
    kitEnd();
    std::exit(code);
}

void displayLostExit() {
    if (s_fatalRunning) {
        std::fflush(stderr);
        std::_Exit(s_fatalCode);
    }
    s_fatalRunning = true;
    s_fatalCode = kExitDisplayLost;
    std::fprintf(stderr, "lanternward: the connection to the display was lost; the game ends\n");
    if (s_fatalNote) {
        void (*note)() = s_fatalNote;
        s_fatalNote = nullptr;
        note();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // Closing the window or the devices would ask the display that is gone: the end now.
    std::_Exit(kExitDisplayLost);
}

int fatalExitCode() { return s_fatalRunning ? s_fatalCode : 0; }

int processMessages() {
    if (!g_running) return -1;
    // With the user's close allowed, a close request ends the program, as the window's would.
    if (g_config.headless) return g_in.closeRequest && g_config.userCloseEnabled ? -1 : 0;
    return windowPump();
}

int closeRequested(int reset) {
    int r = g_in.closeRequest;
    // Only exactly 1 clears the request; other values just look. The caller gets the value from
    // before the clearing.
    if (reset == 1) g_in.closeRequest = 0;
    return r;
}

int windowActive() { return g_in.active; }

void* windowHandle() { return g_config.headless || !g_running ? nullptr : windowNative(); }

int windowPlacement(int* x, int* y, int* w, int* h) {
    if (g_config.headless || !g_running) return -1;
    return windowGetPlacement(x, y, w, h);
}

void presentFrame() {
    const std::vector<uint32_t>& shown = presentBackBuffer();
    if (!g_config.headless && g_running) windowPresent(shown.data(), g_config.width, g_config.height);
}

// ---- Input --------------------------------------------------------------------------------------

void showMouse(int flag) {
    g_in.mouseShown = flag ? 1 : 0;
    if (!g_config.headless && g_running) windowShowMouse(g_in.mouseShown);
}

int systemCursorShown() { return g_in.mouseShown; }

void mousePosition(int* x, int* y) {
    if (x) *x = g_in.mouseX;
    if (y) *y = g_in.mouseY;
}

void setMousePosition(int x, int y) {
    g_in.mouseX = x;
    g_in.mouseY = y;
    // While a script drives the input only the stored position changes, and the person's real
    // pointer stays put.
    if (!g_config.headless && g_running && !g_config.scriptedInput) windowWarpMouse(x, y);
}

int mouseButtons() { return g_in.buttons; }

void padState(PadState* out) {
    // A bit stays ignored only while its button is held. If A is ignored and held it is masked
    // below; once a call sees it released the bit drops, and the next press counts. This runs
    // before the null check, so a call with null still updates the mask.
    g_in.padIgnored &= g_in.pad.buttons;
    if (!out) return;
    *out = g_in.pad;
    out->buttons &= ~g_in.padIgnored;
}

int padCount() { return g_in.padCount; }

void readAllKeys(unsigned char keys[256]) {
    if (keys) std::memcpy(keys, g_in.keys, 256);
}

// ---- Random -------------------------------------------------------------------------------------

// The engine counts what it gives, so a recorded run can start again from the same place.
struct CountedEngine {
    using result_type = std::mt19937::result_type;
    std::mt19937 engine;
    uint32_t seed = 0;
    uint64_t draws = 0;
    static constexpr result_type min() { return std::mt19937::min(); }
    static constexpr result_type max() { return std::mt19937::max(); }
    result_type operator()() {
        // Counts engine outputs, not `randomInt` calls, because the distribution may draw more
        // than once for one number.
        ++draws;
        return engine();
    }
};

static CountedEngine& rng() {
    // Seeded from the system on first use, with the seed kept so `randomSeed` can report it even
    // if nobody set one.
    static CountedEngine r = [] {
        CountedEngine e;
        e.seed = std::random_device{}();
        e.engine.seed(e.seed);
        return e;
    }();
    return r;
}

void seedRandom(uint32_t seed) { seedRandomAt(seed, 0); }

uint32_t randomSeed() { return rng().seed; }
uint64_t randomDraws() { return rng().draws; }

void seedRandomAt(uint32_t seed, uint64_t draws) {
    CountedEngine& r = rng();
    r.seed = seed;
    r.engine.seed(seed);
    // Skips on the inner engine, past the counter, so `draws` is set by hand. After
    // `seedRandomAt(7, 3)` the next output is the fourth of seed 7.
    r.engine.discard(draws);
    r.draws = draws;
}

// 0 to n from the engine's 32-bit words by multiplying and rejecting (Lemire's method), written out
// here: each C++ library's own uniform_int_distribution is an algorithm of its own, and a recorded run
// must draw the same numbers on the desktop and on a web page. It is the method the desktop's
// library uses, so the numbers (and the engine's draw count) are those the game always drew.
int randomInt(int n) {
    if (n <= 0) return 0;
    CountedEngine& r = rng();
    const uint32_t range = uint32_t(n) + 1;
    uint64_t product = uint64_t(uint32_t(r())) * range;
    uint32_t low = uint32_t(product);
    if (low < range) {
        const uint32_t threshold = uint32_t(0u - range) % range;
        while (low < threshold) {
            product = uint64_t(uint32_t(r())) * range;
            low = uint32_t(product);
        }
    }
    return int(product >> 32);
}

// ---- Operating-system services --------------------------------------------------------------------

// Headless, with the scripted controller: left and right move between Yes (first) and No, A answers,
// B says No; a script that ends first says No.
static int headlessPadQuestion() {
    int yes = 1, answer = -1;
    // Starting from the buttons already held keeps a press made before the question from answering
    // it.
    unsigned last = g_in.pad.buttons;
    while (answer < 0 && s_feed() == 0) {
        unsigned fresh = g_in.pad.buttons & ~last;
        last = g_in.pad.buttons;
        // Directions are handled before A, so Right and A arriving in the same pass answer No. B
        // is tested last and wins over A.
        if (fresh & (1u << PAD_LEFT)) yes = 1;
        if (fresh & (1u << PAD_RIGHT)) yes = 0;
        if (fresh & (1u << PAD_A)) answer = yes;
        if (fresh & (1u << PAD_B)) answer = 0;
    }
    g_in.padIgnored = g_in.pad.buttons; // the button that answered acts no more in the game
    return answer == 1 ? 1 : 0;
}

int messageBoxYesNo(const char* text, const char* caption) {
    // Queued answers come before the controller, and the feed must exist because
    // `headlessPadQuestion` calls it unchecked.
    if (g_config.headless && s_answers.empty() && s_feed && g_in.pad.connected) return headlessPadQuestion();
    if (g_config.headless) return headlessNextAnswer() ? 1 : 0;
    return windowMessageBox(text, caption, 1);
}

void fatalMessageBox(const char* text, const char* caption, const char* detail) {
    // said first: a headless run, a log or a box that never shows still tells what went wrong
    if (detail && *detail) std::fprintf(stderr, "lanternward: %s (%s)\n", text, detail);
    else std::fprintf(stderr, "lanternward: %s\n", text);
    std::fflush(stderr);
    if (!s_fatalBoxShown && !s_fatalRunning) {
        s_fatalBoxShown = true;
        messageBoxOk(text, caption);
    }
    fatalExit(-1, nullptr);
}

void messageBoxOk(const char* text, const char* caption) {
    if (g_config.headless) {
        // The answer is dropped, but taking it keeps later ones matched to their boxes.
        headlessNextAnswer();
        return;
    }
    windowMessageBox(text, caption, 0);
}

void setChooserLanguageHandler(void (*onLanguage)(const char* code)) { s_onLanguage = onLanguage; }

int chooseDisplayMode(int initialMode, void (*onChoose)(int mode)) {
    if (!g_config.headless) return windowChooser(initialMode, onChoose, s_onLanguage);
    if (!s_chooserLanguage.empty()) {
        // Copied and cleared before the handler runs, so the click happens once and a language
        // queued by the handler survives.
        std::string code = s_chooserLanguage;
        s_chooserLanguage.clear();
        if (setLanguage(code.c_str()) == 0 && s_onLanguage) s_onLanguage(code.c_str());
    }
    int mode = s_chooserMode;
    s_chooserMode = -2;
    // A queued mode wins over the controller. With neither, the call returns 1 without calling
    // `onChoose`.
    if (mode == -2 && s_feed) return headlessPadChooser(initialMode, onChoose, s_onLanguage, s_feed);
    if (mode == -1) return 0;
    if (mode >= 0 && mode <= 3 && onChoose) onChoose(mode);
    return 1;
}

// ---- Headless backend ----------------------------------------------------------------------------

void headlessSetMouse(int x, int y) {
    g_in.mouseX = x;
    g_in.mouseY = y;
}

void headlessSetButton(int bit, int down) {
    // `bit` is a mask, not an index: 4 sets the third bit.
    if (down) g_in.buttons |= bit;
    else g_in.buttons &= ~bit;
}

void headlessSetKey(int scanCode, int down) {
    if (scanCode >= 0 && scanCode < 256) g_in.keys[scanCode] = down ? 1 : 0;
}

void headlessSetActive(int active) { g_in.active = active ? 1 : 0; }
void headlessRequestClose() { g_in.closeRequest = 1; }
void headlessQueueAnswer(int yes) { s_answers.push_back(yes ? 1 : 0); }

void headlessPadConnect(int connected) {
    // Both plugging in and unplugging wipe buttons, sticks and triggers, so nothing stays held
    // across the change.
    g_in.pad = PadState{};
    g_in.pad.connected = connected ? 1 : 0;
    g_in.padCount = connected ? 1 : 0;
}

void headlessPadButton(int button, int down) {
    if (button < 0 || button >= PAD_BUTTON_COUNT || !g_in.pad.connected) return;
    if (down) g_in.pad.buttons |= 1u << button;
    else g_in.pad.buttons &= ~(1u << button);
}

void headlessPadStick(int stick, float x, float y) {
    if (!g_in.pad.connected) return;
    x = std::clamp(x, -1.0f, 1.0f);
    y = std::clamp(y, -1.0f, 1.0f);
    if (stick == 0) g_in.pad.leftX = x, g_in.pad.leftY = y;
    else if (stick == 1) g_in.pad.rightX = x, g_in.pad.rightY = y;
}

void headlessPadTrigger(int trigger, float value) {
    if (!g_in.pad.connected) return;
    value = std::clamp(value, 0.0f, 1.0f);
    if (trigger == 0) g_in.pad.leftTrigger = value;
    else if (trigger == 1) g_in.pad.rightTrigger = value;
}

void headlessSetPlayerKey(int scanCode, int down) {
    if (scanCode >= 0 && scanCode < 256) g_player.keys[scanCode] = down ? 1 : 0;
}

void setScriptedInput(int flag) {
    // A script starts with no controller, as a recording does: its own lines connect one.
    if (flag && !g_config.scriptedInput) {
        g_in.pad = PadState{};
        g_in.padIgnored = 0;
    }
    g_config.scriptedInput = flag ? 1 : 0;
    // Cleared on every call, in either direction, so no player key stays down across a switch.
    std::fill(std::begin(g_player.keys), std::end(g_player.keys), 0);
}

int playerKeyDown(int scanCode) {
    if (scanCode < 0 || scanCode >= 256) return 0;
    return (g_config.scriptedInput ? g_player.keys[scanCode] : g_in.keys[scanCode]) ? 1 : 0;
}

int headlessChooserLanguage(const char* code) {
    char codes[16][16];
    // Only a listed code is accepted, so a script naming an unknown language fails here rather
    // than in the chooser.
    int n = listLanguages(codes, 16);
    for (int i = 0; i < n; i++)
        if (code && std::strcmp(codes[i], code) == 0) {
            s_chooserLanguage = code;
            return 0;
        }
    return -1;
}

void headlessPassFeed(int (*feed)()) { s_feed = feed; }

int headlessChooserAnswer(int mode) {
    // -2 is refused because it marks an empty slot.
    if (mode < -1 || mode > 3) return -1;
    s_chooserMode = mode;
    return 0;
}
