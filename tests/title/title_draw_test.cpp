// The title as drawn, with the built pictures: the flash rule, the score digits and the best results.
#include "title_fixture.h"
#include "title/title_images.h"

#include <cstring>
#include <filesystem>
#include <vector>
#include <string>

using namespace titletest;

namespace {

// Masks off the top byte, so frame and picture pixels are compared by colour alone.
constexpr uint32_t kRgb = 0x00FFFFFF;

// Rows are 800 pixels apart. The point is not checked against the frame, so x must stay in 0 to
// 799 and y in 0 to 599.
uint32_t framePixel(int x, int y) { return framePixels()[y * 800 + x] & kRgb; }

struct Pixel {
    int x, y;        // in the picture
    uint32_t rgb;
};

// A picture point that is opaque in both pictures and clearly differs between them.
bool findDifference(int a, int b, Pixel* inA, Pixel* inB) {
    int w, h, pitch, w2, h2, pitch2;
    const uint32_t* pa = imagePixels(a, &w, &h, &pitch);
    const uint32_t* pb = imagePixels(b, &w2, &h2, &pitch2);
    // One x and y index both pictures, so their sizes must agree. The pitches are kept apart
    // because row lengths may still differ.
    if (!pa || !pb || w != w2 || h != h2) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t ca = pa[y * pitch + x], cb = pb[y * pitch2 + x];
            // A partly transparent pixel would mix with what lies behind it, and its colour could
            // not be looked up exactly in the frame.
            if ((ca >> 24) != 255 || (cb >> 24) != 255) continue;
            int d = 0;
            for (int s = 0; s < 24; s += 8) d += std::abs(int((ca >> s) & 255) - int((cb >> s) & 255));
            // d adds up the three channel differences: 30 in each gives 90 and is passed over, 91
            // is accepted. The first such point, row by row, is returned.
            if (d > 90) {
                *inA = {x, y, ca & kRgb};
                *inB = {x, y, cb & kRgb};
                return true;
            }
        }
    return false;
}

// Runs the title tests on the built pictures. FAIL and GTEST_SKIP both return from SetUp, so
// without the pictures the data root is left alone and the test body does not run.
class TitlePictures : public TitleTest {
protected:
    void SetUp() override {
        TitleTest::SetUp();
        std::string root = builtDataRoot();
        if (!std::filesystem::exists(root + "/data/img/title/top_start01_img.png")) {
#ifdef LW_CONTENT_BUILT
            FAIL() << "the title pictures are missing under " << root;
#else
            GTEST_SKIP() << "content is not built in this configuration";
#endif
        }
        setDataRoot(root.c_str());
    }
};

// Draws the digits of `text` by hand, the last one at rightX, each earlier one 10 pixels left.
void drawDigitsByHand(int rightX, const char* text, int y) {
    int n = (int)std::strlen(text);
    // rightX is the left edge of the last digit: "345" at 427 puts its digits at x 407, 417 and
    // 427.
    for (int i = 0; i < n; ++i) drawImage(rightX - 10 * (n - 1 - i), y, g_titleImages.scoreDigits[text[i] - '0'], 1);
}

// Copies the frame out, so that it can still be compared after another one is presented.
std::vector<uint32_t> presented() {
    presentFrame();
    return std::vector<uint32_t>(framePixels(), framePixels() + 800 * 600);
}

} // namespace

TEST_F(TitlePictures, TheStartButtonFlashesThreeFramesLitAndOneUnlit) {
    openTop();
    moveTo(400, 410);
    Pixel lit, unlit;
    ASSERT_TRUE(findDifference(g_titleImages.topStart01, g_titleImages.topStart02, &lit, &unlit));
    // The button picture starts at x 0, y 396. lit and unlit share the same point, so one frame
    // position serves both colours.
    const int fx = lit.x, fy = 396 + lit.y;
    EXPECT_EQ(framePixel(fx, fy), lit.rgb) << "hovered: lit";
    moveTo(10, 10);
    EXPECT_EQ(framePixel(fx, fy), unlit.rgb) << "not hovered: unlit";

    click(400, 410);
    // Counter 0 is the frame the click leaves, so no frame is run for it. Twenty values make five
    // cycles, with 3, 7, 11, 15 and 19 unlit.
    for (int counter = 0; counter < 20; ++counter) {
        if (counter > 0) frames(1);
        bool expectLit = counter % 4 != 3;
        EXPECT_EQ(framePixel(fx, fy), expectLit ? lit.rgb : unlit.rgb) << "flash counter " << counter;
    }
    frames(1); // the flash is over; the button stays lit under the cursor until the screen changes
    EXPECT_EQ(g_title.startFlash.active, 0);
    EXPECT_EQ(framePixel(fx, fy), lit.rgb);
}

TEST_F(TitlePictures, ScoreDigitsEndAtTheRightEdgeGiven) {
    startGame();
    for (int digit = 0; digit < 10; ++digit) ASSERT_GE(g_titleImages.scoreDigits[digit], 0);
    struct Case {
        int rightX, value, y;
        // The text expected for value; the negative case, -7, is expected to show as 0.
        const char* shown;
    };
    // The best results 345, 0, 0 as the mode screen places them, and a few more widths.
    const Case cases[] = {
        {427, 345, 353, "345"}, {447, 0, 380, "0"},     {462, 0, 406, "0"},
        {300, 10, 100, "10"},   {300, 9, 100, "9"},     {500, 1000000, 200, "1000000"},
        {700, 2147483647, 50, "2147483647"},             {300, -7, 100, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        setDrawTarget(kBackBuffer);
        clearScreen();
        drawScoreNumber(c.rightX, c.value, c.y);
        std::vector<uint32_t> drawn = presented();
        // Without this clear, stray pixels from drawScoreNumber could remain in the second frame
        // too and go unnoticed.
        clearScreen();
        drawDigitsByHand(c.rightX, c.shown, c.y);
        std::vector<uint32_t> expected = presented();
        int lit = 0;
        for (uint32_t p : expected) lit += (p & kRgb) != 0;
        // Two black frames would also compare equal, so the expected one must hold something
        // visible.
        EXPECT_GT(lit, 0) << "the digits show";
        EXPECT_TRUE(drawn == expected);
    }
}

TEST_F(TitlePictures, TheScorePanelShowsTheBestResultsOfTheShownStageAndMode) {
    g_saveData.stageRecords[1].modes[0] = {{345, 0, 0}, 1, {}};
    g_saveData.stageRecords[1].modes[1] = {{9071, 812, 6}, 1, {}};
    // Stage 0 gets different numbers, so a panel reading the wrong stage's record fails.
    g_saveData.stageRecords[0].modes[0] = {{111, 11, 1}, 1, {}};
    writeSave(3);
    g_selectedStage = 1;
    openModeSelection();
    // The digits are compared exactly below, which needs the panel fully faded in.
    ASSERT_EQ(g_title.scorePanel.alpha, 255);

    // Every opaque pixel of each expected digit cell is on the frame where the digit belongs.
    auto expectDigits = [](int rightX, const char* text, int y) {
        int n = (int)std::strlen(text);
        for (int i = 0; i < n; ++i) {
            int w, h, pitch;
            const uint32_t* px = imagePixels(g_titleImages.scoreDigits[text[i] - '0'], &w, &h, &pitch);
            // A failure here leaves only the lambda; the rest of the test still runs.
            ASSERT_NE(px, nullptr);
            int x0 = rightX - 10 * (n - 1 - i), opaque = 0, matching = 0;
            for (int yy = 0; yy < h; ++yy)
                for (int xx = 0; xx < w; ++xx) {
                    if ((px[yy * pitch + xx] >> 24) != 255) continue;
                    ++opaque;
                    matching += framePixel(x0 + xx, y + yy) == (px[yy * pitch + xx] & kRgb);
                }
            // A picture with no opaque pixels would otherwise pass with 0 matches out of 0.
            EXPECT_GT(opaque, 0);
            EXPECT_EQ(matching, opaque) << "digit " << text[i] << " at x " << x0;
        }
    };
    expectDigits(427, "345", 353);
    expectDigits(447, "0", 380);
    expectDigits(462, "0", 406);

    click(725, 224); // hard: the panel follows the mode
    // Gives the panel time to change over before its digits are read.
    frames(80);
    expectDigits(427, "9071", 353);
    expectDigits(447, "812", 380);
    expectDigits(462, "6", 406);
}

TEST_F(TitlePictures, TopScreenFrameShowsTheBackgroundLogoAndButtons) {
    openTop();
    moveTo(10, 10);
    // Not black, and the logo's opaque pixels stand where it belongs.
    int w, h, pitch;
    const uint32_t* logo = imagePixels(g_titleImages.topTitleStr, &w, &h, &pitch);
    ASSERT_NE(logo, nullptr);
    int opaque = 0, matching = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if ((logo[y * pitch + x] >> 24) != 255) continue;
            ++opaque;
            matching += framePixel(224 + x, 242 + y) == (logo[y * pitch + x] & kRgb);
        }
    EXPECT_GT(opaque, 100);
    EXPECT_EQ(matching, opaque);
    // The clear colour is black, so a coloured corner pixel shows that the background was drawn.
    EXPECT_NE(framePixel(5, 5), 0u);
}
