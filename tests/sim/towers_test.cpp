// Tower kinds, the panel and the tower life cycle.
#include "sim/sim_fixture.h"

#include "audio/sound.h"
#include "control/tick_events.h"
#include "control/tick_input.h"
#include "sim/game_tick.h"
#include "sim/tower_kinds.h"
#include "sim/tower_panel.h"
#include "sim/towers.h"
#include "stage/map_grid.h"
#include "sim/walking.h"
#include "state/stage_data.h"

#include <cstring>

namespace {

// Exercises the tower panel and the life of a tower without running a whole game tick. The helpers
// fill one shared command record, and towerTick hands it to updateTowerPanel and then to
// updateTowers, so a tower built by a click is already updated in that same tick. Enemies are not
// spawned or moved on this path; tests that need one place it by hand. A click lasts one tick,
// because the helpers clear it afterwards, while the panel cursor and button stay as last set.
// Several tests reconfigure the kinds for another stage, which replaces the offer made by SetUp.
class TowersTest : public SimTest {
protected:
    // Stage 12 offers the eight kinds and upgrades to level 2. Building is switched on by hand,
    // since no talk is played here, and 1000 p pays for what the tests buy.
    void SetUp() override {
        SimTest::SetUp();
        loadFixtureStage(fieldMap(), {{100000, 1, "pell"}}, 12);
        g_game.buildAllowed = 1;
        g_game.p = 1000;
    }
    TickCommand cmd{};
    // The tick's tower steps for cmd: the panel, then the towers.
    void towerTick() {
        updateTowerPanel(cmd);
        updateTowers();
    }
    // Click on floor (col, row) of the map, then on panel button b.
    void openPanelAt(int col, int layer, int row) {
        // The map cursor is written directly instead of scrolling to the cell. cursorFloor counts
        // from 1, so the ground layer 0 becomes 1 and the upper layer 2.
        g_game.cursorCol = col;
        g_game.cursorRow = row;
        g_game.cursorFloor = layer + 1;
        cmd.click = 1;
        towerTick();
        cmd.click = 0;
    }
    void pointAt(int b) {
        // Goes through a screen point, so the button number in the command is worked out from a
        // cursor position rather than set directly.
        ScreenPoint at = panelButtonPoint(b);
        aimTickCommand(cmd, at.x, at.y);
    }
    void clickButton(int b) {
        pointAt(b);
        cmd.click = 1;
        towerTick();
        cmd.click = 0;
    }
    void build(int kind, int col, int row) {
        // Builds on the ground layer only; the kind's number serves as its button number. It does
        // not check success, so a refused build leaves the panel open for the test to look at.
        openPanelAt(col, 0, row);
        clickButton(kind);
    }
};

// Kinds are offered in order from 0, so a count describes the whole offer. The highest level rises
// to 1 at stage 5 and to 2 at stage 9.
TEST_F(TowersTest, StagesOfferTheirKindsUpToTheirLevel) {
    struct Case { int stage; int kinds; int maxLevel; };
    const Case cases[] = {{0, 1, 0}, {1, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 4, 1}, {7, 5, 1},
                          {8, 6, 1}, {9, 6, 2}, {11, 7, 2}, {12, 8, 2}, {21, 8, 2}};
    for (const Case& c : cases) {
        configureTowerKinds(c.stage);
        for (int k = 0; k < kTowerKinds; k++)
            EXPECT_EQ(g_game.towerKind[k].defined, k < c.kinds) << c.stage << " " << k;
        EXPECT_EQ(g_stage.maxLevel, c.maxLevel) << c.stage;
    }
    configureTowerKinds(12);
    EXPECT_EQ(kTowerKindTable[ZIREL].sellValue[2], 1575);
    EXPECT_EQ(kTowerKindTable[QUENDO].speed[1], 1.75);
    EXPECT_EQ(g_stage.dollMinRange, 96);
    EXPECT_EQ(g_stage.laserMinRange, 96);
    EXPECT_EQ(g_stage.missileMinRange, 112);
}

// The screen's panel buttons are the drawn ones; the panel itself keeps those it shows.
TEST_F(TowersTest, PanelButtonsCoverTheirRowsOnly) {
    // Rows are 33 pixels high from y = 169: button 0 covers 169 to 201, button 1 starts at 202,
    // and button 8 starts at 169 + 8 * 33 = 433 and ends at 465. Columns 7 to 196 belong to the
    // buttons.
    struct Case { int x, y, button; };
    const Case cases[] = {
        {7, 169, 0},   {196, 201, 0}, {6, 180, -1},  {197, 180, -1}, {100, 168, -1},
        {100, 202, 1}, {100, 235, 2}, {100, 268, 3}, {100, 433, 8},  {100, 465, 8}, {100, 466, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(panelButtonAt(c.x, c.y), c.button) << c.x << "," << c.y;
    for (int b = 0; b < kPanelButtons; b++) {
        // The point given for a button must lie on that button; pointAt depends on this round
        // trip.
        ScreenPoint at = panelButtonPoint(b);
        EXPECT_EQ(panelButtonAt(at.x, at.y), b) << "the point of button " << b;
        EXPECT_EQ(panelButtonOnLine(at.y), b);
    }
    // Unlike panelButtonAt, this lookup uses the height alone and holds at the first or last
    // button instead of answering -1.
    EXPECT_EQ(panelButtonOnLine(0), 0) << "above the panel the cursor stays on the first button";
    EXPECT_EQ(panelButtonOnLine(599), kPanelBackButton) << "below it on the last";

    configureTowerKinds(2); // kinds 0-2
    // selOccupied picks between the two panels: 0 offers the defined kinds and back, 1 offers
    // upgrade, scrap and back.
    g_game.selOccupied = 0;
    for (int b = 0; b < kPanelButtons; b++) EXPECT_EQ(panelShowsButton(b), b <= 2 || b == kPanelBackButton) << b;
    g_game.selOccupied = 1;
    for (int b = 0; b < kPanelButtons; b++)
        EXPECT_EQ(panelShowsButton(b), b == kPanelUpgradeButton || b == kPanelScrapButton || b == kPanelBackButton) << b;
    EXPECT_FALSE(panelShowsButton(-1));
    EXPECT_FALSE(panelShowsButton(kPanelButtons));
}

// Moving onto a button sounds only for a kind on offer on the build panel (never its back button),
// and for upgrade, scrap and back on a tower's panel.
TEST_F(TowersTest, PanelHoverSoundsOnlyForItsLiveButtons) {
    configureTowerKinds(2); // kinds 0-2
    struct Case { bool towerPanel; int button; bool sounds; };
    const Case cases[] = {
        {false, 0, true}, {false, 2, true}, {false, 3, false}, {false, 8, false},
        {true, 0, true},  {true, 1, true},  {true, 2, false},  {true, 8, true},
    };
    for (const Case& c : cases) {
        // Closes the panel left open by the previous case; otherwise the click in openPanelAt
        // would go to that panel and not to the map.
        g_game.cursorMode = CURSOR_MAP;
        // The tower is built once, by the first case that needs it, and stays for the later ones.
        if (c.towerPanel && !g_game.tower[0].active) {
            build(0, 2, 1);
            for (int t = 0; t < kBuildFrames; ++t) towerTick(); // a tower's panel opens once it stands
        }
        openPanelAt(c.towerPanel ? 2 : 3, 0, 1);
        ASSERT_EQ(g_game.cursorMode, CURSOR_PANEL);
        ASSERT_EQ(g_game.selOccupied, c.towerPanel ? 1 : 0);
        // Rests the cursor off the buttons first, so the next tick is a real move onto the button,
        // even when the case before ended on the same one.
        cmd.panelButton = -1; // above the buttons
        towerTick();
        ASSERT_EQ(g_game.hoverButton, -1);
        g_soundEffects[SE_BUTTON_001].request = 0;
        pointAt(c.button);
        towerTick();
        EXPECT_EQ(g_soundEffects[SE_BUTTON_001].request, c.sounds ? 1 : 0)
            << (c.towerPanel ? "tower panel" : "build panel") << " button " << c.button;
    }
}

// The panel takes its cursor and its button from the tick's record only; a button the open panel does
// not show is no choice at all: nothing lights, nothing sounds, a click does nothing.
TEST_F(TowersTest, ThePanelTakesOnlyTheButtonsItShows) {
    configureTowerKinds(2); // kinds 0-2
    openPanelAt(3, 0, 1);
    ASSERT_EQ(g_game.cursorMode, CURSOR_PANEL);
    // 3 and 7 are kinds that stage 2 does not offer; 9 and -5 are no buttons at all.
    for (int b : {3, 7, 9, -5}) {
        SCOPED_TRACE(b);
        for (SoundEffect& e : g_soundEffects) e.request = 0;
        cmd.panelCursorX = 172;
        // The height deliberately disagrees with the button: for b = 3 it is 303, which lies on
        // the row of button 4. The panel must copy both values from the record and not work one
        // out from the other.
        cmd.panelCursorY = 300 + b;
        cmd.panelButton = b;
        cmd.click = 1;
        towerTick();
        cmd.click = 0;
        EXPECT_EQ(g_game.hoverButton, -1);
        EXPECT_EQ(g_game.panelCursorX, 172);
        EXPECT_EQ(g_game.panelCursorY, 300 + b);
        EXPECT_EQ(g_game.cursorMode, CURSOR_PANEL);
        EXPECT_EQ(g_game.towerCount, 0);
        EXPECT_EQ(g_soundEffects[SE_BOO].request, 0);
        EXPECT_EQ(g_soundEffects[SE_BUTTON_001].request, 0);
    }
}

TEST_F(TowersTest, BuildingStartsTheWaveBlocksTheCellAndClosesThePanel) {
    openPanelAt(2, 0, 1);
    EXPECT_EQ(g_game.cursorMode, CURSOR_PANEL);
    EXPECT_EQ(g_game.panelVisible, 1);
    // Values that differ from the expected ones, so it shows which call changes the music: the
    // click must leave the request at 0, and carryOutTickEvents then sets it and clears the fade.
    g_bgmRequested = 0;
    g_bgmFadeCounter = 7;
    clickButton(TOVRA);
    // the tick leaves the music to the scene, which starts the wave's from its beginning
    EXPECT_EQ(g_game.tickEvents, TICK_TOWER_BUILT);
    EXPECT_EQ(g_bgmRequested, 0);
    carryOutTickEvents();
    EXPECT_EQ(g_bgmRequested, 1);
    EXPECT_EQ(g_bgmFadeCounter, 0);
    EXPECT_EQ(g_game.cursorMode, CURSOR_MAP);
    EXPECT_EQ(g_game.panelAnim, PANEL_FADING_OUT);
    EXPECT_EQ(g_game.waveStarted, 1);
    EXPECT_EQ(g_game.towerCount, 1);
    EXPECT_EQ(g_game.p, 900);
    const Tower& t = g_game.tower[0];
    EXPECT_EQ(t.state, TOWER_BUILDING);
    // The tower stands at the centre of its cell: 2 * 32 + 16 = 80 and 1 * 32 + 16 = 48.
    EXPECT_EQ(t.x, 80);
    EXPECT_EQ(t.y, 48);
    EXPECT_EQ(t.facing, 4);
    EXPECT_EQ(g_game.map->kinds[cellIndex(*g_game.map, 2, 0, 1)], 1);
    int cell = cellIndex(*g_game.map, 2, 0, 1);
    EXPECT_EQ(g_game.cellInfo[cell].occupied, 1);
    EXPECT_EQ(g_game.cellInfo[cell].tower, 0);
}

TEST_F(TowersTest, PricesCompareWithTruncatedP) {
    // 99.9 counts as 99, which is below the price of 100; rounding would have let the build
    // through.
    g_game.p = 99.9;
    build(TOVRA, 2, 1);
    EXPECT_EQ(g_game.towerCount, 0);
    EXPECT_EQ(g_game.cursorMode, CURSOR_PANEL); // a refused build leaves the panel open
    EXPECT_EQ(g_game.waveStarted, 0);
    g_game.p = 100.0;
    // The panel is still open, so a click on the button is enough for the second try.
    clickButton(TOVRA);
    EXPECT_EQ(g_game.towerCount, 1);
    EXPECT_EQ(g_game.p, 0);
}

TEST_F(TowersTest, A193rdTowerIsRefused) {
    // Fills each slot on a corner cell away from (3, 1), so the refusal comes from the full table
    // and not from an occupied floor. Under construction, none of these towers fires.
    for (int i = 0; i < kTowers; i++) placeTower(i, TOVRA, 0, 0, 0).state = TOWER_BUILDING;
    build(TOVRA, 3, 1);
    EXPECT_EQ(g_game.towerKind[TOVRA].canBuild, 0);
    EXPECT_EQ(g_game.towerCount, kTowers);
    EXPECT_EQ(g_game.p, 1000);
}

TEST_F(TowersTest, TowerBuildsFor400TicksUpgradesFor800AndThenReachesFurther) {
    configureTowerKinds(9); // maxLevel 2
    build(TOVRA, 2, 1); // the tick of the build counts as the first of the 400
    Tower& t = g_game.tower[0];
    // The build tick and these 398 make 399, so the tower is still being built; the next tick is
    // the 400th.
    for (int k = 0; k < 398; k++) towerTick();
    EXPECT_EQ(t.state, TOWER_BUILDING);
    towerTick();
    EXPECT_EQ(t.state, TOWER_IDLE);
    openPanelAt(2, 0, 1);
    EXPECT_EQ(g_game.selOccupied, 1);
    // The upgrade costs 200 and the fraction is kept, leaving 50.5. Level and range change with
    // the click, long before the upgrade is finished.
    g_game.p = 250.5;
    clickButton(kPanelUpgradeButton);
    EXPECT_EQ(t.level, 1);
    EXPECT_EQ(t.state, TOWER_UPGRADING);
    EXPECT_EQ(t.range, 160);
    EXPECT_DOUBLE_EQ(g_game.p, 50.5);
    // A target well within range that survives many hits, so a missing shot can only come from the
    // tower's state.
    placeEnemy(0, t.x + 50, t.y, 1000000);
    for (int k = 0; k < 798; k++) towerTick();
    EXPECT_EQ(g_game.bulletCount, 0); // no shot while upgrading
    EXPECT_EQ(t.state, TOWER_UPGRADING);
    towerTick();
    EXPECT_EQ(t.state, TOWER_IDLE);
    // The tick that ends the upgrade does not shoot; the first bullet comes one tick later.
    towerTick();
    EXPECT_EQ(g_game.bulletCount, 1);
}

TEST_F(TowersTest, UpgradeIsRefusedAtTheStagesMaximumLevel) {
    configureTowerKinds(4); // maxLevel 0
    build(TOVRA, 2, 1);
    for (int k = 0; k < 400; k++) towerTick();
    openPanelAt(2, 0, 1);
    clickButton(kPanelUpgradeButton);
    EXPECT_EQ(g_game.tower[0].level, 0);
    EXPECT_EQ(g_game.cursorMode, CURSOR_PANEL);
    // Only the price of the build is gone: 1000 - 100.
    EXPECT_EQ(g_game.p, 900);
}

TEST_F(TowersTest, ScrapRefundsAtOnceAndKeepsTheCellFor400Ticks) {
    build(BALSO, 2, 1);
    for (int k = 0; k < 400; k++) towerTick();
    openPanelAt(2, 0, 1);
    clickButton(kPanelScrapButton);
    // The refund of 131 arrives with the click, giving 956, while the cell stays blocked until the
    // tower is gone.
    EXPECT_EQ(g_game.p, 1000 - 175 + 131);
    int cell = cellIndex(*g_game.map, 2, 0, 1);
    for (int k = 0; k < 398; k++) { // the tick of the click counts as the first of the 400
        if (k == 100) {
            // openPanelAt runs a tick of its own, so this pass counts as one tick like the others.
            openPanelAt(2, 0, 1); // a tower being scrapped does not open the panel
            EXPECT_EQ(g_game.cursorMode, CURSOR_MAP);
        } else {
            towerTick();
        }
        ASSERT_EQ(g_game.cellInfo[cell].occupied, 1);
    }
    EXPECT_EQ(g_game.map->kinds[cell], 1);
    // Cleared by hand, so that the count below holds what the next tick adds and nothing from
    // earlier ones.
    g_game.groundList.count = 0;
    towerTick(); // the 400th tick: removed
    EXPECT_EQ(g_game.tower[0].active, 0);
    EXPECT_EQ(g_game.cellInfo[cell].occupied, 0);
    EXPECT_EQ(g_game.map->kinds[cell], 0);
    EXPECT_EQ(g_game.towerCount, 0);
    EXPECT_EQ(g_game.groundList.count, 1); // drawn once more in the tick it leaves
}

// The wait depends on distance and slot number. At 60 and 66 pixels it is the slot modulo 9, so
// slot 20 waits 2 ticks and slot 22 waits 4; closer enemies wait less, farther ones longer.
TEST_F(TowersTest, DistanceTableOfTheRerouteDelay) {
    struct Case { int slot; double dx; int delay; };
    const Case cases[] = {{20, 33, 0}, {20, 40, 0}, {20, 48, 0}, {20, 60, 2}, {20, 66, 2},
                          {20, 100, 5}, {21, 40, 1}, {22, 66, 4}, {23, 200, 8}};
    for (const Case& c : cases) {
        // Removes the enemy of the previous case, which sat in another slot or at another
        // distance.
        std::memset(g_game.enemy, 0, sizeof g_game.enemy);
        Enemy& e = placeEnemy(c.slot, 112 + c.dx, 48);
        e.rerouteNow = 1;
        scheduleReroutes(112, 48);
        EXPECT_EQ(e.reroutePending, 1);
        EXPECT_EQ(e.rerouteNow, 0);
        EXPECT_EQ(e.rerouteDelay, c.delay) << c.slot << " at " << c.dx;
    }
}

TEST_F(TowersTest, BuildingReroutesEnemiesAndDroppedSoulsOnly) {
    // Sixty pixels from the new tower's centre, where the delay is the slot modulo 9. Nothing
    // moves enemies or souls in towerTick, so the delay is still whole when it is checked.
    Enemy& e = placeEnemy(20, 112 + 60, 48);
    g_game.soul[7].state = SOUL_DROPPED;
    g_game.soul[7].x = 112 + 60;
    g_game.soul[7].y = 48;
    g_game.soul[8].state = SOUL_AT_LAMP;
    build(TOVRA, 3, 1); // centre (112, 48)
    EXPECT_EQ(e.reroutePending, 1);
    EXPECT_EQ(e.rerouteDelay, 20 % 9);
    // A dropped soul is scheduled by its own index, 7, while the soul at the lamp is left alone.
    EXPECT_EQ(g_game.soul[7].reroutePending, 1);
    EXPECT_EQ(g_game.soul[7].rerouteDelay, 7 % 9);
    EXPECT_EQ(g_game.soul[8].reroutePending, 0);
}

TEST_F(TowersTest, UpperFloorTowersGoToTheUpperList) {
    // The upper tower takes slot 0 and the ground one slot 1, so the index in each list tells
    // which tower went there.
    placeTower(0, TOVRA, 2, 1, 1);
    placeTower(1, TOVRA, 3, 0, 1);
    towerTick();
    ASSERT_EQ(g_game.upperList.count, 1);
    EXPECT_EQ(g_game.upperList.index[0], 0);
    EXPECT_EQ(g_game.upperList.kind[0], DEPTH_TOWER);
    ASSERT_EQ(g_game.groundList.count, 1);
    EXPECT_EQ(g_game.groundList.index[0], 1);
}

TEST_F(TowersTest, SelectionBlinkCyclesIn201Ticks) {
    for (int k = 0; k < 201; k++) towerTick(); // the first cycle starts from 0
    int minAlpha = 1000, maxAlpha = -1;
    for (int k = 0; k < 201; k++) {
        towerTick();
        minAlpha = std::min(minAlpha, g_game.blinkAlpha);
        maxAlpha = std::max(maxAlpha, g_game.blinkAlpha);
    }
    // The counter is back at 0 after two full cycles, 402 ticks.
    EXPECT_EQ(g_game.blinkCounter, 0);
    EXPECT_EQ(maxAlpha, 129);
    EXPECT_EQ(minAlpha, 10);
}

} // namespace
