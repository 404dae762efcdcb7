// notice.cpp — the save's problems told in the frame: a dark band along the bottom with the words.
#include "shell/notice.h"

#include "platform/kit.h"
#include "state/frame.h"
#include "state/save_data.h"

namespace {

constexpr int kShownFrames = 300;

int s_told = 0;      // problems already taken up
// Counts down only in frames that reach drawNotice(), so the notice waits while the window is
// inactive or drawing is skipped.
int s_framesLeft = 0;
const char* s_text = nullptr;
int s_font = -1;

} // namespace

void drawNotice() {
    // Several problems between two draws give one notice; a new one replaces the text showing and
    // restarts the count.
    if (saveProblemsTold() != s_told) {
        s_told = saveProblemsTold();
        s_text = lastSaveProblem();
        s_framesLeft = s_text ? kShownFrames : 0;
    }
    if (s_framesLeft <= 0 || !s_text) return;
    s_framesLeft--;
    // Made on first need and kept until resetNotice(); after a failure the next frame tries again.
    if (s_font < 0) s_font = createFont(tr("ＭＳ ゴシック"), 16, 1, 34, -1, 2, 0, -1);
    if (s_font < 0) return;
    const char* text = tr(s_text);
    int width = textWidth(text, s_font);
    int x = (g_screenWidth - width) / 2, y = g_screenHeight - 56;
    setBlendMode(BLEND_ALPHA, 200);
    drawBox(x - 16, y - 10, x + width + 16, y + 28, makeColor(20, 12, 8), 1);
    setBlendMode(BLEND_NONE, 0);
    drawBox(x - 16, y - 10, x + width + 16, y + 28, makeColor(200, 150, 90), 0);
    drawTextWithFont(x, y, text, makeColor(255, 236, 200), s_font, makeColor(60, 20, 10), 0);
}

void resetNotice() {
    if (s_font >= 0) releaseHandle(s_font);
    s_font = -1;
    s_framesLeft = 0;
    s_text = nullptr;
    // Taking the current count, not 0, keeps problems already counted from being shown again.
    s_told = saveProblemsTold();
}
