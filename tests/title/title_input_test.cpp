// The cursor on the title: hit areas with their edges, the hover sound, and input ignored while a
// screen change is pending.
#include "title_fixture.h"

using namespace titletest;

struct HitCase {
    int x, y;
    int hover;
};

// Rectangles are inclusive; arrows are hit inside or on the edge of their triangle, or in their box.
const HitCase kTopHits[] = {
    {343, 396, HOVER_START}, {456, 424, HOVER_START}, {342, 396, HOVER_TOP_NONE}, {457, 424, HOVER_TOP_NONE},
    {400, 395, HOVER_TOP_NONE}, {312, 450, HOVER_END}, {487, 477, HOVER_END}, {488, 477, HOVER_TOP_NONE},
    {400, 478, HOVER_TOP_NONE}, {400, 437, HOVER_TOP_NONE},
};

const HitCase kStageHits[] = {
    {60, 483, HOVER_STAGE_DECIDE}, {159, 516, HOVER_STAGE_DECIDE}, {59, 483, HOVER_STAGE_NONE},
    {160, 516, HOVER_STAGE_NONE}, {621, 483, HOVER_STAGE_RETURN}, {761, 516, HOVER_STAGE_RETURN},
    {762, 500, HOVER_STAGE_NONE}, {620, 500, HOVER_STAGE_NONE},
    // backward triangle (75,174) (122,140) (122,209): corners, its upright edge, just outside
    {75, 174, HOVER_STAGE_BACKWARD}, {122, 140, HOVER_STAGE_BACKWARD}, {122, 209, HOVER_STAGE_BACKWARD},
    {122, 150, HOVER_STAGE_BACKWARD}, {74, 174, HOVER_STAGE_NONE}, {121, 140, HOVER_STAGE_NONE},
    {121, 141, HOVER_STAGE_BACKWARD}, {122, 210, HOVER_STAGE_NONE}, {123, 150, HOVER_STAGE_NONE},
    // backward box x 123-175, y 157-191
    {123, 157, HOVER_STAGE_BACKWARD}, {175, 191, HOVER_STAGE_BACKWARD}, {176, 191, HOVER_STAGE_NONE},
    {150, 192, HOVER_STAGE_NONE},
    // forward triangle (677,140) (725,174) (677,209) and box x 624-676, y 157-191
    {725, 174, HOVER_STAGE_FORWARD}, {726, 174, HOVER_STAGE_NONE}, {677, 140, HOVER_STAGE_FORWARD},
    {677, 209, HOVER_STAGE_FORWARD}, {677, 210, HOVER_STAGE_NONE}, {678, 140, HOVER_STAGE_NONE},
    {624, 157, HOVER_STAGE_FORWARD}, {676, 191, HOVER_STAGE_FORWARD}, {623, 170, HOVER_STAGE_NONE},
};

const HitCase kModeHits[] = {
    {60, 483, HOVER_MODE_DECIDE}, {761, 516, HOVER_MODE_RETURN}, {400, 500, HOVER_MODE_NONE},
    // backward triangle (50,224) (97,190) (97,259) and box x 98-150, y 207-241
    {50, 224, HOVER_MODE_BACKWARD}, {49, 224, HOVER_MODE_NONE}, {97, 190, HOVER_MODE_BACKWARD},
    {97, 259, HOVER_MODE_BACKWARD}, {97, 260, HOVER_MODE_NONE}, {98, 190, HOVER_MODE_NONE},
    {98, 207, HOVER_MODE_BACKWARD}, {150, 241, HOVER_MODE_BACKWARD}, {151, 241, HOVER_MODE_NONE},
    // the stage screen's arrow places are no longer hit
    {75, 174, HOVER_MODE_NONE},
    // forward triangle (701,190) (749,224) (701,259) and box x 648-700, y 207-241
    {749, 224, HOVER_MODE_FORWARD}, {750, 224, HOVER_MODE_NONE}, {701, 190, HOVER_MODE_FORWARD},
    {700, 190, HOVER_MODE_NONE}, {701, 259, HOVER_MODE_FORWARD}, {648, 207, HOVER_MODE_FORWARD},
    {700, 241, HOVER_MODE_FORWARD}, {647, 220, HOVER_MODE_NONE},
};


TEST_F(TitleTest, HitAreasOfEveryScreenIncludeTheirEdges) {
    openTop();
    for (const HitCase& c : kTopHits) {
        moveTo(c.x, c.y);
        EXPECT_EQ(g_titleHover, c.hover) << "top screen at " << c.x << ", " << c.y;
    }
    moveTo(0, 0);
    click(400, 410);
    frames(60);
    ASSERT_EQ(g_title.screen, TITLE_STAGE_SELECT);
    for (const HitCase& c : kStageHits) {
        moveTo(c.x, c.y);
        EXPECT_EQ(g_titleHover, c.hover) << "stage screen at " << c.x << ", " << c.y;
    }
    moveTo(0, 0);
    click(100, 500);
    frames(40);
    ASSERT_EQ(g_title.screen, TITLE_MODE_SELECT);
    for (const HitCase& c : kModeHits) {
        moveTo(c.x, c.y);
        EXPECT_EQ(g_titleHover, c.hover) << "mode screen at " << c.x << ", " << c.y;
    }
}

TEST_F(TitleTest, HoverSoundOnlyWhenComingFromNoItem) {
    openTop();
    moveTo(10, 10);
    EXPECT_EQ(g_titleHover, HOVER_TOP_NONE);
    int before = g_requestCount[SE_BUTTON_001];
    moveTo(400, 410); // none -> start
    EXPECT_EQ(g_requestCount[SE_BUTTON_001], before + 1);
    moveTo(401, 411); // still on start
    moveTo(400, 460); // start -> end with nothing between
    EXPECT_EQ(g_requestCount[SE_BUTTON_001], before + 1);
    moveTo(10, 10);   // end -> none
    EXPECT_EQ(g_requestCount[SE_BUTTON_001], before + 1);
    moveTo(400, 460); // none -> end
    EXPECT_EQ(g_requestCount[SE_BUTTON_001], before + 2);
}

TEST_F(TitleTest, ClicksAndHoverDuringAChangeAreIgnored) {
    writeSave(3);
    openTop();
    moveTo(10, 10);
    click(400, 410); // start: a 40-frame change begins
    ASSERT_EQ(g_title.changing, 1);
    int hoverSounds = g_requestCount[SE_BUTTON_001];
    int decideSounds = g_requestCount[SE_TITLE_DECIDE];
    int backSounds = g_requestCount[SE_CURSOR11];
    // Moving onto end and clicking it, then onto where the stage screen's arrow will be.
    moveTo(10, 10);
    click(400, 460);
    frames(5);
    click(700, 174);
    EXPECT_EQ(g_titleHover, HOVER_START) << "the hover stays as it was";
    EXPECT_EQ(g_requestCount[SE_BUTTON_001], hoverSounds);
    EXPECT_EQ(g_requestCount[SE_TITLE_DECIDE], decideSounds);
    EXPECT_EQ(g_requestCount[SE_CURSOR11], backSounds);
    EXPECT_EQ(g_title.endFlash.active, 0);
    EXPECT_EQ(g_title.nextScreen, TITLE_STAGE_SELECT);
    frames(40);
    EXPECT_EQ(g_title.screen, TITLE_STAGE_SELECT);
    EXPECT_EQ(g_title.stageCursor, 0) << "the early arrow click did not turn the carousel";
    EXPECT_EQ(g_quitRequested, 0);

    // The same on the way to the mode screen: a return click while it changes does nothing.
    click(100, 500);
    click(700, 500);
    frames(40);
    EXPECT_EQ(g_title.screen, TITLE_MODE_SELECT);
}
