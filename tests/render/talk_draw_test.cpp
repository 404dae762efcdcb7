// The talk layer: text revealed one character per frame, 13 pixels per Shift_JIS byte, the
// page-turn arrow's pulse, portraits, the result panel's numbers and rows.
#include "render_fixture.h"

#include "state/stage_data.h"
#include "talk/talk_draw.h"

namespace {

// True when some pixel of the column band [x1, x2) x [y, y + 24) is not black.
bool inked(int x1, int x2, int y) {
    // Text lines start 31 pixels apart (502, 533, 564), so a 24-row window never reaches into the
    // next one.
    for (int yy = y; yy < y + 24; yy++)
        for (int x = x1; x < x2; x++)
            if (colourAt(x, yy) != 0) return true;
    return false;
}

} // namespace

class TalkDrawTest : public RenderTest {
protected:
    // The base SetUp zeroes g_stage, so the font handle and colours must be set after it or they
    // would be wiped. The second colour is black and vanishes against the cleared screen, leaving
    // only the white strokes for inked to find.
    void SetUp() override {
        RenderTest::SetUp();
        g_stage.font = createFont("ＭＳ ゴシック", 22, 1, 34, -1, 2, 0, -1);
        for (int i = 0; i < 10; i++) g_stage.textColour[i] = {makeColor(255, 255, 255), makeColor(0, 0, 0)};
    }
};

TEST_F(TalkDrawTest, CharactersAndShiftJisWidths) {
    struct Case {
        const char* line;
        // The count is of characters, not bytes: three kana give 3 although they take nine bytes
        // in UTF-8. The cut-off sequence in the last case counts one for each stray byte.
        int characters;
    } cases[] = {{"", 0}, {"ABC", 3}, {"あいう", 3}, {"Fキー  ：早送り", 9}, {"\xE3\x81", 2}};
    for (const Case& c : cases) EXPECT_EQ(talkCharacters(c.line), c.characters) << c.line;
}

TEST_F(TalkDrawTest, TextRevealsOneCharacterPerFrameAtByteAdvances) {
    ASSERT_GE(g_stage.font, 0) << "no Japanese font installed";
    const char* lines[3] = {"ABCDE", "あいう", nullptr};
    struct Case {
        int count;
        int line0Shown, line1Shown;
    } cases[] = {{0, 0, 0}, {3, 3, 0}, {5, 5, 0}, {6, 5, 1}, {7, 5, 2}, {8, 5, 3}, {40, 5, 3}};
    for (const Case& c : cases) {
        clearScreen();
        TalkState state{1, c.count, c.count};
        drawTalkText(1, 102, 502, state, lines);
        SCOPED_TRACE(testing::Message() << "count " << c.count);
        // line 0: ASCII, 13 pixels per character
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(inked(102 + 13 * k + 3, 102 + 13 * k + 10, 502), k < c.line0Shown) << "A" << k;
        // line 1: double-byte characters, 26 pixels each
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(inked(102 + 26 * k + 4, 102 + 26 * k + 18, 533), k < c.line1Shown) << "あ" << k;
        // The null third line must leave its row black.
        EXPECT_FALSE(inked(102, 300, 564));
    }
}

// Opacity climbs by 5 per tick to 255, holds until tick 60, then falls by 5 per tick: at 100 it is
// 255 - 5 * 40 = 55. The cycle repeats after 120 ticks, so 130 equals 10.
TEST_F(TalkDrawTest, PageArrowPulse) {
    struct Case {
        int blink, alpha;
    } cases[] = {{0, 0}, {10, 50}, {51, 255}, {59, 255}, {60, 255}, {100, 55}, {111, 0}, {119, 0}, {120, 0}, {130, 50}};
    for (const Case& c : cases) EXPECT_EQ(pageArrowAlpha(c.blink), c.alpha) << c.blink;

    g_stage.turnPageArrowImg = solid(10, 10, rgb(200, 200, 200));
    const char* lines[3] = {"AB", nullptr, nullptr};
    // The arrow waits until the count exceeds the text length. For the two characters of AB, count
    // 2 hides it even at blink 40, which would give opacity 200, and count 3 lets it show.
    struct Shown {
        int count, blink;
        uint32_t level;
    } shown[] = {{2, 40, 0}, {3, 0, 0}, {3, 30, div255(200 * 150)}, {3, 55, 200}};
    for (const Shown& s : shown) {
        clearScreen();
        TalkState state{1, s.count, s.blink};
        drawTalkText(0, 102, 502, state, lines);
        EXPECT_EQ(colourAt(675, 577), rgb(s.level, s.level, s.level)) << s.count << "/" << s.blink;
    }
}

TEST_F(TalkDrawTest, StepPortraitsFadeAndDarkenTheListener) {
    // Green is 100 plus the cell number, so a pixel reveals which cell was drawn.
    for (int c = 0; c < 6; c++) {
        g_stage.portraitImg[0][0][c] = solid(8, 8, rgb(200, 100 + c, 0));
        g_stage.portraitImg[8][0][c] = solid(8, 8, rgb(0, 100 + c, 200));
    }
    g_stage.talkFrameImg = solid(8, 8, rgb(100, 100, 100));
    TalkStep step{};
    step.portrait[talkLeft] = {talkTovra, 0, 2, 1, 0};
    step.portrait[talkMiddle] = {-1, 0, 0, 0, 0};
    step.portrait[talkRight] = {talkZirel, 0, 3, 0, 1};
    step.colour = 1;
    step.result = -1;
    // Count 5 puts the fade at 5 * 20 = 100, which applies to the entering portrait and the talk
    // frame, while the speaker already present is drawn in full.
    TalkState state{1, 5, 5};
    drawTalkStep(step, state);
    EXPECT_EQ(colourAt(0, 0), rgb(200, 102, 0));   // lit speaker, upper half
    EXPECT_EQ(colourAt(0, 300), rgb(200, 100, 0)); // lower half is cell 0
    // the entering listener at x 370 (zirel's wider sheet), darkened and at opacity 100
    uint32_t g = div255(div255(103 * 100) * 100), b = div255(div255(200 * 100) * 100);
    EXPECT_EQ(colourAt(370, 0), rgb(0, g, b));
    EXPECT_EQ(colourAt(95, 490), rgb(div255(100 * 100), div255(100 * 100), div255(100 * 100)));
    EXPECT_EQ(portraitX(8, talkMiddle), 170);
    EXPECT_EQ(portraitX(2, talkMiddle), 200);
    EXPECT_EQ(talkFadeAlpha(13), 255);
    EXPECT_EQ(talkFadeAlpha(12), 240);
}

TEST_F(TalkDrawTest, NumbersAndResultPanelRows) {
    // Red starts at 30, so even digit 0 differs from black; the total of 10 relies on this, since
    // its last digit is what the row check samples.
    for (int d = 0; d < 10; d++) g_stage.font00[d] = solid(11, 17, rgb(30 + 20 * d, 10, 10));
    g_stage.resultFrameImg = solid(4, 4, 0x203040);
    drawNumber(321, 356);
    EXPECT_EQ(colourAt(496, 356), rgb(50, 10, 10));
    EXPECT_EQ(colourAt(485, 356), rgb(70, 10, 10));
    EXPECT_EQ(colourAt(474, 356), rgb(90, 10, 10));
    EXPECT_EQ(colourAt(463, 356), 0u);
    g_game.scoreP = 7;
    g_game.scoreTowers = 8;
    g_game.scoreSouls = 9;
    g_game.scoreTotal = 10;
    struct Case {
        // Kinds 1 to 4 show that many rows from the top.
        int kind;
        bool rows[4];
    } cases[] = {{1, {1, 0, 0, 0}}, {2, {1, 1, 0, 0}}, {3, {1, 1, 1, 0}}, {4, {1, 1, 1, 1}}};
    constexpr int kRowY[4] = {261, 292, 322, 356};
    for (const Case& c : cases) {
        clearScreen();
        drawResultPanel(c.kind);
        EXPECT_EQ(colourAt(287, 215), 0x203040u);
        for (int r = 0; r < 4; r++) EXPECT_EQ(colourAt(500, kRowY[r] + 3) != 0, c.rows[r]) << c.kind << " row " << r;
    }
    clearScreen();
    // Kind 0 is the panel fading in, at opacity 100 for count 5. The kinds above drew the frame in
    // full with a count of 0, so they ignore the fade.
    g_game.afterTalk.count = 5;
    drawResultPanel(0);
    EXPECT_EQ(colourAt(287, 215), rgb(div255(0x20 * 100), div255(0x30 * 100), div255(0x40 * 100)));
}

TEST_F(TalkDrawTest, HardModeAfterTalkIsTheSixResultSteps) {
    g_stage.resultFrameImg = solid(4, 4, 0x203040);
    g_game.mode = 1;
    g_game.cleared = 1;
    // A count of 20 is past the 13 ticks of the fade, so a visible panel is fully drawn at each
    // step.
    g_game.afterTalk.count = 20;
    for (int step = 0; step <= 8; step++) {
        clearScreen();
        g_game.afterTalk.step = step;
        drawStageMessage();
        EXPECT_EQ(colourAt(287, 215) != 0, step >= 1 && step <= 6) << step;
    }
    // no before-wave talk in hard mode
    g_game.cleared = 0;
    g_game.beforeTalk = {1, 20, 20};
    clearScreen();
    drawStageMessage();
    EXPECT_EQ(colourAt(287, 215), 0u);
}
