// kit_chooser.cpp — the display-mode chooser: a small window of our own, drawn by the kit's software
// drawing, with the four choices as radio buttons (full screen on top), the start button, and below
// it the languages, each by its own name; a language click redraws the chooser in that language.
#include "platform/kit.h"
#include "platform/kit_internal.h"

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

// The chooser's font in the language in use; the languages' own names keep the gothic, which has
// both scripts.
int chooserFont() { return createFont(tr("ＭＳ ゴシック"), 14, 1, 2, -1, 0, 0, -1); }

void paint(int canvas, int font, int nameFont, const Languages& languages, int selected, bool startPressed) {
    setDrawTarget(canvas);
    setBlendMode(0, 255);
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
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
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
    DrawState saved = g_draw;
    int canvas = makeScreen(kWidth, kHeight, 0);
    int font = chooserFont();
    int nameFont = createFont("ＭＳ ゴシック", 14, 1, 2, -1, 0, 0, -1);
    Languages languages;
    languages.count = listLanguages(languages.code, kMaxLanguages);
    for (int i = 0; i < languages.count; i++) languageOwnName(languages.code[i], languages.name[i], 64);
    int selected = initialMode >= 0 && initialMode <= 3 ? initialMode : -1;
    bool pressing = false;  // the start button is held down
    int result = -1;
    bool dirty = true;
    while (result < 0) {
        if (dirty) {
            paint(canvas, font, nameFont, languages, selected, pressing);
            int pitch = 0;
            const uint32_t* px = imagePixels(canvas, nullptr, nullptr, &pitch);
            SDL_UpdateTexture(tex, nullptr, px, pitch * 4);
            SDL_RenderClear(ren);
            SDL_RenderCopy(ren, tex, nullptr, nullptr);
            SDL_RenderPresent(ren);
            dirty = false;
        }
        SDL_Event ev;
        if (!SDL_WaitEventTimeout(&ev, 100)) {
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
                for (const Choice& c : kChoices) {
                    SDL_Rect r = choiceRect(c);
                    if (inside(r, ev.button.x, ev.button.y)) {
                        selected = c.mode;
                        if (onChoose) onChoose(c.mode);
                        dirty = true;
                    }
                }
                for (int i = 0; i < languages.count && languages.count >= 2; i++) {
                    if (!inside(languageRect(i), ev.button.x, ev.button.y)) continue;
                    if (setLanguage(languages.code[i]) != 0) break;
                    if (font >= 0) releaseHandle(font);
                    font = chooserFont();
                    if (onLanguage) onLanguage(languages.code[i]);
                    dirty = true;
                }
                if (inside(kStart, ev.button.x, ev.button.y)) {
                    pressing = true;
                    dirty = true;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button != SDL_BUTTON_LEFT) break;
                if (pressing && inside(kStart, ev.button.x, ev.button.y)) result = 1;
                pressing = false;
                dirty = true;
                break;
            default: break;  // Enter, Escape and every other key do nothing
        }
    }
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

}  // namespace kit
