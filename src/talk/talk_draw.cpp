// talk_draw.cpp — the talk layer and the result panel.
#include "talk/talk_draw.h"

#include <algorithm>
#include <cstring>

#include "platform/digits.h"
#include "platform/kit.h"
#include "state/stage_data.h"

namespace {

// Draws the talk and the result panel for the current step, and reports which talk lines are
// showing. drawBeforeTalk and drawAfterTalk look up the step in the scripts, and drawScriptStep
// sends it to the talk or to the panel. The step's frame count drives both the fade-in and the
// number of characters revealed. Blend mode and brightness are shared drawing state: the functions
// that change them set them back, so the order of calls matters.
constexpr int kZirel = 8;
constexpr int kLineStep = 31;
constexpr int kByteAdvance = 13;

// Bytes of the UTF-8 character starting at s (1 for a stray byte, so a broken line still ends).
int charBytes(const char* s) {
    unsigned char c = (unsigned char)s[0];
    int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // The terminating zero is not a continuation byte, so a character cut off at the end of a line
    // counts as 1 byte and the callers' loops cannot step over the end.
    for (int k = 1; k < n; k++)
        if (((unsigned char)s[k] & 0xC0) != 0x80) return 1;
    return n;
}

int sjisWidth(const char* s) { return (unsigned char)s[0] < 0x80 ? 1 : 2; }

// Draws the first `shown` characters of a line. Japanese keeps its grid of 13 pixels per Shift_JIS
// byte; another language sets the characters shown so far by its face's own advances.
void drawLine(const char* line, int shown, int x, int y, const TextColour& colour, int font) {
    if (!languageIsSource()) {
        char prefix[kTalkLineBytes];
        int n = 0;
        // The strict comparison keeps a byte free for the terminator, and a character that does
        // not fit is left out whole, never split.
        for (const char* s = line; *s && shown > 0 && n + charBytes(s) < kTalkLineBytes; shown--) {
            int bytes = charBytes(s);
            std::memcpy(prefix + n, s, bytes);
            n += bytes;
            s += bytes;
        }
        prefix[n] = 0;
        if (n > 0) drawTextWithFont(x, y, prefix, colour.colour, font, colour.edge, 0);
        return;
    }
    int offset = 0;
    char one[8];
    for (const char* s = line; *s && shown > 0; shown--) {
        int n = charBytes(s);
        std::memcpy(one, s, n);
        one[n] = 0;
        drawTextWithFont(x + kByteAdvance * offset, y, one, colour.colour, font, colour.edge, 0);
        // For A, a kana and B the offsets are 0, 1 and 3, which puts them 0, 13 and 39 pixels from
        // x.
        offset += sjisWidth(s);
        s += n;
    }
}

void drawPortrait(const TalkPortrait& p, int slot, int fade) {
    // Keeps the indices inside portraitImg; a speaker of -1, for example, draws nothing.
    if (p.speaker < 0 || p.speaker >= kSpeakers || p.sheet < 0 || p.sheet > 1 || p.cell < 0 || p.cell > 5) return;
    int x = portraitX(p.speaker, slot);
    if (x < 0) return;
    if (p.entering) setBlendMode(BLEND_ALPHA, fade);
    if (!p.lit) setDrawBright(100, 100, 100);
    drawImage(x, 0, g_stage.portraitImg[p.speaker][p.sheet][p.cell], 1);
    drawImage(x, 300, g_stage.portraitImg[p.speaker][0][0], 1); // the lower half
    setDrawBright(255, 255, 255);
    setBlendMode(BLEND_NONE, 0);
}

} // namespace


int portraitX(int speaker, int slot) {
    // The shift applies to the right and middle places only: zirel stands at 370 or 170, but at 0
    // on the left like the others.
    int shift = speaker == kZirel ? 30 : 0;
    switch (slot) {
        case talkLeft: return 0;
        case talkRight: return 400 - shift;
        case talkMiddle: return 200 - shift;
        default: return -1;
    }
}

// Count 12 gives 240 and 13 gives 255; larger counts are never multiplied, so they cannot
// overflow.
int talkFadeAlpha(int count) { return count > 12 ? 255 : std::max(0, count * 20); }

int pageArrowAlpha(int blink) {
    // Rises by 5 a frame to 255 at frame 51, holds through 60, falls to 0 at 111 and stays dark to
    // 119. The remainder of a negative blink is negative, hence the correction.
    int o = blink % 120;
    if (o < 0) o += 120;
    return o <= 59 ? std::min(255, 5 * o) : std::max(0, 5 * (111 - o));
}

int talkCharacters(const char* line) {
    int count = 0;
    if (!line) return 0;
    for (const char* s = line; *s; s += charBytes(s)) count++;
    return count;
}

void drawTalkText(int colourIndex, int x, int y, const TalkState& state, const char* const lines[3]) {
    if (colourIndex < 0 || colourIndex > 9) return;
    const TextColour& colour = g_stage.textColour[colourIndex];
    int n = state.count;
    int remaining = n;
    int total = 0;
    // The count is spent line by line. With lengths 10, 5 and 0 and a count of 12, the lines show
    // 10, 2 and 0 characters; remaining may go negative, which the clamp turns into 0. The arrow
    // waits for a count of 16, one past the total.
    for (int k = 0; k < 3; k++) {
        const char* line = lines[k] ? lines[k] : "";
        int length = talkCharacters(line);
        total += length;
        int shown = std::clamp(remaining, 0, length);
        drawLine(line, shown, x, y + kLineStep * k, colour, g_stage.font);
        remaining -= length;
    }
    // The arrow comes after the characters so a short line still fading in keeps the step's opacity.
    if (n > total) {
        setBlendMode(BLEND_ADDITIVE, pageArrowAlpha(state.blink));
        drawImage(672, 574, g_stage.turnPageArrowImg, 1);
        setBlendMode(BLEND_NONE, 0);
    }
}

void drawTalkStep(const TalkStep& step, const TalkState& state) {
    int fade = talkFadeAlpha(state.count);
    for (int slot : {talkLeft, talkMiddle, talkRight}) drawPortrait(step.portrait[slot], slot, fade);
    // Set after the portraits, because drawPortrait ends by switching blending off; the frame and
    // the text then share this fade.
    setBlendMode(BLEND_ALPHA, fade);
    drawImage(95, 490, g_stage.talkFrameImg, 1);
    const char* lines[3];
    for (int k = 0; k < 3; k++) lines[k] = k < step.lineCount ? step.lines[k] : nullptr;
    drawTalkText(step.colour, 102, 502, state, lines);
    setBlendMode(BLEND_NONE, 0);
}

// A script step: the talk, or one of the result panel's steps.
void drawScriptStep(const TalkStep& step, const TalkState& state) {
    if (step.result >= 0) drawResultPanel(step.result);
    else drawTalkStep(step, state);
}

void drawNumber(long long value, int y) { drawDigits(value, 496, y, 11, g_stage.font00); }

void drawResultPanel(int kind) {
    const Game& g = g_game;
    if (kind < 0 || kind > 4) return;
    if (kind == 0) {
        setBlendMode(BLEND_ALPHA, talkFadeAlpha(g.afterTalk.count));
        drawImage(287, 215, g_stage.resultFrameImg, 1);
        setBlendMode(BLEND_NONE, 0);
        return;
    }
    drawImage(287, 215, g_stage.resultFrameImg, 1);
    const int values[4] = {g.scoreP, g.scoreTowers, g.scoreSouls, g.scoreTotal};
    constexpr int kRowY[4] = {261, 292, 322, 356};
    // Kind 3 draws P, towers and souls; the total appears with kind 4.
    for (int r = 0; r < kind; r++) drawNumber(values[r], kRowY[r]);
}

void drawBeforeTalk() {
    const Game& g = g_game;
    if (g.mode != 0) return;
    int step = g.beforeTalk.step;
    if (step < 1 || step == kIntMax) return; // the lead-in, or skipped
    if (const TalkStep* s = beforeTalkStep(g.stage, g.mode, step)) drawScriptStep(*s, g.beforeTalk);
}

void drawAfterTalk() {
    const Game& g = g_game;
    int step = g.afterTalk.step;
    if (g.mode == 1) {
        // hard mode: the six result steps alone
        constexpr int kResultKind[kTalkResultSteps] = {0, 1, 2, 3, 4, 4};
        // Steps count from 1 and the table from 0: step 1 fades the panel in, and steps 5 and 6
        // both show all four rows.
        if (step >= 1 && step <= kTalkResultSteps) drawResultPanel(kResultKind[step - 1]);
        return;
    }
    if (step < 1) return;
    if (const TalkStep* s = afterTalkStep(g.stage, g.mode, step)) drawScriptStep(*s, g.afterTalk);
}

int talkLinesOnScreen(const char* lines[3]) {
    const Game& g = g_game;
    const TalkStep* s = nullptr;
    // A loss hides the talk lines even if cleared is set, and a clear takes precedence over the
    // talk before the wave.
    if (g.lost == 1) {
        s = nullptr;
    } else if (g.cleared == 1) {
        if (g.afterTalk.step >= 1) s = afterTalkStep(g.stage, g.mode, g.afterTalk.step);
    } else if (g.waveStarted == 0 && g.mode == 0 && g.beforeTalk.step >= 1 && g.beforeTalk.step != kIntMax) {
        s = beforeTalkStep(g.stage, g.mode, g.beforeTalk.step);
    }
    // Result panel steps count as no talk. On 0 the caller's array is left untouched, and entries
    // past the returned count are not cleared; the pointers lead into the script's own lines.
    if (!s || s->result >= 0) return 0;
    for (int k = 0; k < s->lineCount; k++) lines[k] = s->lines[k];
    return s->lineCount;
}
