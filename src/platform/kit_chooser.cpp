// kit_chooser.cpp — the display-mode chooser: a small window of our own, drawn by the kit's software
// drawing, with the four choices as radio buttons (full screen on top), the start button, and below
// it the languages, each by its own name; a language click redraws the chooser in that language.
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/kit_pads.h"

#include <SDL.h>

#include <cstring>

namespace kit {

namespace {

constexpr int kWidth = 320, kHeight = 254;
constexpr int kMaxLanguages = 3;  // what fits the row
constexpr int kLanguageY = 224, kLanguageW = 96;

struct Choice {
    int mode;
    const char* text;
    int y;
};
// On screen the full-screen choice stands on top.
constexpr Choice kChoices[] = {
    {0, trKey("フルスクリーン(800×600)"), 44},
    {1, trKey("ウィンドウ(800×600)"), 74},
    {2, trKey("ウィンドウ(1200×900)"), 104},
    {3, trKey("ウィンドウ(1600×1200)"), 134},
};
constexpr SDL_Rect kStart = {110, 170, 100, 30};
constexpr int kChoiceX = 36, kChoiceW = 250, kChoiceH = 24;

bool inside(const SDL_Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

SDL_Rect choiceRect(const Choice& c) { return SDL_Rect{kChoiceX, c.y - 4, kChoiceW, kChoiceH}; }

struct Languages {
    char code[kMaxLanguages][16];
    char name[kMaxLanguages][64];
    int count = 0;
};

SDL_Rect languageRect(int i) { return SDL_Rect{16 + i * (kLanguageW + 4), kLanguageY - 4, kLanguageW, kChoiceH}; }

// Every button of the chooser in the order the controller steps through them; the mouse hits the
// same rectangles.
enum ButtonKind { BUTTON_CHOICE, BUTTON_START, BUTTON_LANGUAGE };
struct Button {
    ButtonKind kind;
    int index; // the choice's mode or the language's place
    SDL_Rect rect;
};
constexpr int kMaxButtons = 4 + 1 + kMaxLanguages;

int chooserButtons(const Languages& languages, Button out[kMaxButtons]) {
    int n = 0;
    for (const Choice& c : kChoices) out[n++] = Button{BUTTON_CHOICE, c.mode, choiceRect(c)};
    out[n++] = Button{BUTTON_START, 0, kStart};
    if (languages.count >= 2)
        for (int i = 0; i < languages.count; i++) out[n++] = Button{BUTTON_LANGUAGE, i, languageRect(i)};
    return n;
}

int startButton(const Button* buttons, int count) {
    for (int i = 0; i < count; i++)
        if (buttons[i].kind == BUTTON_START) return i;
    return 0;
}

// The controller's step: up and left go back through the buttons, down and right forward.
int stepButton(int focus, int count, int direction) {
    if (direction == PAD_UP || direction == PAD_LEFT) return focus > 0 ? focus - 1 : focus;
    if (direction == PAD_DOWN || direction == PAD_RIGHT) return focus + 1 < count ? focus + 1 : focus;
    return focus;
}

// The chooser's font in the language in use; the languages' own names keep the gothic, which has
// both scripts.
int chooserFont() { return createFont(tr("ＭＳ ゴシック"), 14, 1, 2, -1, 0, 0, -1); }

void paint(int canvas, int font, int nameFont, const Languages& languages, int selected, bool startPressed,
           const SDL_Rect* focus) {
    setDrawTarget(canvas);
    setBlendMode(BLEND_NONE, 255);
    setDrawBright(255, 255, 255);
    const uint32_t ink = makeColor(0, 0, 0), face = makeColor(240, 240, 240);
    drawBox(0, 0, kWidth, kHeight, face, 1);
    if (font >= 0) drawTextWithFont(36, 14, tr("画面解像度を選択してください"), ink, font, ink, 0);
    for (const Choice& c : kChoices) {
        int cx = kChoiceX + 8, cy = c.y + 8;
        drawCircle(cx, cy, 7, makeColor(255, 255, 255), 1);
        drawCircle(cx, cy, 7, makeColor(96, 96, 96), 0);
        if (c.mode == selected) drawCircle(cx, cy, 3, ink, 1);
        if (font >= 0) drawTextWithFont(kChoiceX + 22, c.y, tr(c.text), ink, font, ink, 0);
    }
    uint32_t buttonFace = startPressed ? makeColor(200, 200, 200) : makeColor(225, 225, 225);
    drawBox(kStart.x, kStart.y, kStart.x + kStart.w, kStart.y + kStart.h, buttonFace, 1);
    drawBox(kStart.x, kStart.y, kStart.x + kStart.w, kStart.y + kStart.h, makeColor(112, 112, 112), 0);
    if (font >= 0) {
        const char* label = tr("ゲーム起動");
        int tw = textWidth(label, font);
        drawTextWithFont(kStart.x + (kStart.w - tw) / 2, kStart.y + 7, label, ink, font, ink, 0);
    }
    if (focus) { // the controller's place, once it has been used
        const uint32_t ring = makeColor(40, 90, 200);
        drawBox(focus->x - 2, focus->y - 2, focus->x + focus->w + 2, focus->y + focus->h + 2, ring, 0);
        drawBox(focus->x - 1, focus->y - 1, focus->x + focus->w + 1, focus->y + focus->h + 1, ring, 0);
    }
    if (languages.count < 2) return;
    drawBox(12, kLanguageY - 12, kWidth - 12, kLanguageY - 11, makeColor(180, 180, 180), 1);
    for (int i = 0; i < languages.count; i++) {
        SDL_Rect r = languageRect(i);
        int cx = r.x + 8, cy = kLanguageY + 8;
        drawCircle(cx, cy, 7, makeColor(255, 255, 255), 1);
        drawCircle(cx, cy, 7, makeColor(96, 96, 96), 0);
        if (std::strcmp(languages.code[i], language()) == 0) drawCircle(cx, cy, 3, ink, 1);
        if (nameFont >= 0) drawTextWithFont(r.x + 22, kLanguageY, languages.name[i], ink, nameFont, ink, 0);
    }
}

}  // namespace

int windowChooser(int initialMode, void (*onChoose)(int), void (*onLanguage)(const char*)) {
    if (videoOpen(false) != 0) return -1;  // the window's own opening says why
    SDL_Window* win = SDL_CreateWindow("Lanternward", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                       SDL_WINDOW_SHOWN);
    // The chooser shows its picture at its own size: SDL's own renderer into the window's surface does
    // that without loading any OpenGL (which, where it draws on the processor, weighs tens of megabytes).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int softwareDriver = -1;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); i++) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcmp(info.name, "software") == 0) softwareDriver = i;
    }
    SDL_Renderer* ren = win && softwareDriver >= 0 ? SDL_CreateRenderer(win, softwareDriver, 0) : nullptr;
    if (win && !ren) ren = SDL_CreateRenderer(win, -1, 0);
    SDL_Texture* tex = ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth,
                                               kHeight)
                           : nullptr;
    if (!tex) {
        debugPrint("chooser window: %s", SDL_GetError());
        if (ren) SDL_DestroyRenderer(ren);
        if (win) SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    padsOpen();
    DrawState saved = g_draw;
    int canvas = makeScreen(kWidth, kHeight, 0);
    int font = chooserFont();
    int nameFont = createFont("ＭＳ ゴシック", 14, 1, 2, -1, 0, 0, -1);
    Languages languages;
    languages.count = listLanguages(languages.code, kMaxLanguages);
    for (int i = 0; i < languages.count; i++) languageOwnName(languages.code[i], languages.name[i], 64);
    Button buttons[kMaxButtons];
    int buttonCount = chooserButtons(languages, buttons);
    int focus = startButton(buttons, buttonCount);
    bool padUsed = false;  // the focus ring shows once the controller has been used
    int stickDirection = -1;
    int selected = initialMode >= 0 && initialMode <= 3 ? initialMode : -1;
    bool pressing = false;  // the start button is held down
    int result = -1;
    bool dirty = true;
    // What a click or the controller's A does on a button; the start button starts at once only for A
    // (a click starts on release over it).
    auto press = [&](const Button& b, bool byPad) {
        switch (b.kind) {
        case BUTTON_CHOICE:
            selected = b.index;
            if (onChoose) onChoose(b.index);
            break;
        case BUTTON_LANGUAGE:
            if (setLanguage(languages.code[b.index]) != 0) break;
            if (font >= 0) releaseHandle(font);
            font = chooserFont();
            if (onLanguage) onLanguage(languages.code[b.index]);
            break;
        case BUTTON_START:
            if (byPad) result = 1;
            else pressing = true;
            break;
        }
        dirty = true;
    };
    auto padStep = [&](int direction) {
        focus = stepButton(focus, buttonCount, direction);
        padUsed = true;
        dirty = true;
    };
    while (result < 0) {
        if (dirty) {
            paint(canvas, font, nameFont, languages, selected, pressing, padUsed ? &buttons[focus].rect : nullptr);
            int pitch = 0;
            const uint32_t* px = imagePixels(canvas, nullptr, nullptr, &pitch);
            SDL_UpdateTexture(tex, nullptr, px, pitch * 4);
            SDL_RenderClear(ren);
            SDL_RenderCopy(ren, tex, nullptr, nullptr);
            SDL_RenderPresent(ren);
            dirty = false;
        }
        SDL_Event ev;
        if (!waitEventFor(&ev, 100)) {
            dirty = true;  // repaint now and then, in case the window was uncovered
            continue;
        }
        switch (ev.type) {
            case SDL_QUIT: result = 0; break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) result = 0;
                else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) dirty = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button != SDL_BUTTON_LEFT) break;
                for (int i = 0; i < buttonCount; i++)
                    if (inside(buttons[i].rect, ev.button.x, ev.button.y)) press(buttons[i], false);
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button != SDL_BUTTON_LEFT) break;
                if (pressing && inside(kStart, ev.button.x, ev.button.y)) result = 1;
                pressing = false;
                dirty = true;
                break;
            case SDL_CONTROLLERAXISMOTION: {
                padsEvent(ev);
                padsRefresh();
                int direction = padDirection(g_in.pad);
                if (direction >= 0 && direction != stickDirection) padStep(direction);
                stickDirection = direction;
                break;
            }
            default: {  // Enter, Escape and every other key do nothing
                int button = padsEvent(ev);
                if (button == PAD_A) {
                    padUsed = true;
                    press(buttons[focus], true);
                } else if (button >= PAD_UP && button <= PAD_RIGHT) {
                    padStep(button);
                }
                break;
            }
        }
    }
    padsClose();
    if (font >= 0) releaseHandle(font);
    if (nameFont >= 0) releaseHandle(nameFont);
    freeImage(canvas);
    g_draw = saved;
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return result;
}

// Headless: the same buttons, answered by the scripted controller one pass at a time. A script that
// ends while the chooser is up closes it.
int headlessPadChooser(int initialMode, void (*onChoose)(int), void (*onLanguage)(const char*),
                       int (*feed)()) {
    Languages languages;
    languages.count = listLanguages(languages.code, kMaxLanguages);
    Button buttons[kMaxButtons];
    int buttonCount = chooserButtons(languages, buttons);
    int focus = startButton(buttons, buttonCount);
    (void)initialMode;
    unsigned lastButtons = 0;
    int lastDirection = -1;
    while (feed() == 0) {
        const PadState& pad = g_in.pad;
        unsigned fresh = pad.buttons & ~lastButtons;
        lastButtons = pad.buttons;
        int direction = padDirection(pad);
        if (direction >= 0 && direction != lastDirection) focus = stepButton(focus, buttonCount, direction);
        lastDirection = direction;
        if (!(fresh & (1u << PAD_A))) continue;
        const Button& b = buttons[focus];
        if (b.kind == BUTTON_START) return 1;
        if (b.kind == BUTTON_CHOICE && onChoose) onChoose(b.index);
        if (b.kind == BUTTON_LANGUAGE && setLanguage(languages.code[b.index]) == 0 && onLanguage)
            onLanguage(languages.code[b.index]);
    }
    return 0;
}

}  // namespace kit
