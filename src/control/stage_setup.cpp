/*
 * Builds the whole state of a stage before its first frame and frees its buffers afterwards.
 * setUpStage drives it: it frees and zeroes the old state, loads pictures, sounds and the font,
 * reads the map and the roster from files named by stage and mode, and then derives the camera,
 * souls, markers and snapshot times from them. Picture handles and stage constants go into
 * g_stage, while the map, cellInfo and the sort buffer hang from pointers in g_game. The order
 * matters, since later steps read what earlier ones stored and the zeroing would lose any pointer
 * not yet freed.
 */
#include "control/stage_setup.h"

#include "audio/sound.h"
#include "control/game_scene.h"
#include "platform/kit.h"
#include "sim/souls.h"
#include "sim/towers.h"
#include "stage/map_grid.h"
#include "stage/roster.h"
#include "stage/stage_tables.h"
#include "state/stage_data.h"
#include "state/frame.h"
#include "state/save_data.h"

#include <cstdio>
#include <cstring>

// One array for each snapshot slot. A snapshot copies g_game byte by byte, which takes only the
// cellInfo pointer, so the cells themselves are kept here. A restore brings that same pointer
// back, so the live array must stay at its address for the whole stage.
CellInfo* g_cellInfoCopies[kSnapshots];

namespace {

// Paths are made by plain joining of directory, stem and extension, so each directory must keep
// its closing slash.
constexpr const char* kSystemDir = "data/img//game/system/";
constexpr const char* kLampDir = "data/img//game/map/";
constexpr const char* kChipDir = "data/img/game/map/";
constexpr const char* kEnemyDir = "data/img/game/enemy/";
constexpr const char* kTowerDir = "data/img/game/tower/";
constexpr const char* kBulletDir = "data/img/game/bullet/";
constexpr const char* kEffectDir = "data/img/game/effect/";
constexpr const char* kEtcDir = "data/img/game/etc/";
constexpr const char* kCgDir = "data/img/game/cg/";

// The tower kind is the index, and the words are parts of picture file names: the order must
// follow the kind numbers and the spelling must follow the files.
constexpr const char* kTowerNames[kTowerKinds] = {"tovra", "quendo", "balso", "vexa",
                                                  "horla", "fenno",  "gaddo", "zirel"};
// Indexed by speaker, in an order that differs from the tower kinds. Two rules in loadUnitImages
// depend on the position: the first four speakers (tovra, obrey, quendo, balso) have a second
// portrait, and the last one has the wider pictures.
constexpr const char* kSpeakerNames[kSpeakers] = {"tovra", "obrey", "quendo", "balso", "vexa",
                                                  "horla", "fenno", "gaddo",  "zirel"};
constexpr int kSpeakersWithSecondPortrait = 4;

struct TextColourSpec {
    int r, g, b;
};
constexpr TextColourSpec kTextColours[10] = {{255, 255, 255}, {255, 255, 255}, {205, 215, 255}, {255, 185, 255},
                                             {255, 185, 190}, {215, 175, 255}, {150, 200, 255}, {255, 255, 100},
                                             {110, 255, 180}, {255, 100, 100}};
constexpr TextLine kTextLines[3] = {{102, 502}, {102, 533}, {102, 564}};

struct CellSize {
    int w, h;
};

// Enemy sprite cells are 24 x 24 except for a few larger characters.
CellSize enemyCellSize(const char* word) {
    static constexpr const char* kBig[] = {"wisk", "duvane", "zirel", "holtz", "parvo", "jissa", "embrik", "hestor"};
    static constexpr const char* kTall[] = {"cresh", "trelm", "oskel", "vantle"};
    for (const char* w : kBig)
        if (std::strcmp(w, word) == 0) return {32, 32};
    for (const char* w : kTall)
        if (std::strcmp(w, word) == 0) return {24, 32};
    return {24, 24};
}

int image(const char* dir, const char* stem, const char* ext) {
    char path[256];
    std::snprintf(path, sizeof path, "%s%s%s", dir, stem, ext);
    return loadImage(path, 0);
}

// Cuts one sheet into count pictures of w by h, across to a row and down rows. The caller's array
// must have room for count handles.
void strip(const char* dir, const char* stem, const char* ext, int count, int across, int down, int w, int h,
           int* handles) {
    char path[256];
    std::snprintf(path, sizeof path, "%s%s%s", dir, stem, ext);
    // Slots that the load does not fill then hold -1, instead of the 0 left by the zeroing of
    // g_stage.
    for (int k = 0; k < count; k++) handles[k] = -1;
    loadImageStrip(path, count, across, down, w, h, handles, 0);
}

// Joins prefix, name and suffix into the stem: "tower_sell_", "balso" and "_img" give
// tower_sell_balso_img, to which strip adds the directory and the extension.
void stripNamed(const char* dir, const char* prefix, const char* name, const char* suffix, const char* ext,
                int count, int across, int down, int w, int h, int* handles) {
    char stem[128];
    std::snprintf(stem, sizeof stem, "%s%s%s", prefix, name, suffix);
    strip(dir, stem, ext, count, across, down, w, h, handles);
}

void loadInterfaceImages() {
    const char* dir = kSystemDir;
    strip(dir, "font_00_img", ".png", 10, 10, 1, 11, 17, g_stage.font00);
    strip(dir, "font_01_img", ".png", 10, 10, 1, 7, 10, g_stage.font01);
    g_stage.resourceFrameImg = image(dir, "resource_frame_img", ".png");
    g_stage.resourceFramePImg = image(dir, "resource_frame_p_img", ".png");
    g_stage.progressMeterFrame = image(dir, "progress_meter_frame", ".png");
    g_stage.dotMarkShieldImg = image(dir, "dot_mark_shield_img", ".bmp");
    g_stage.dotCollectPImg = image(dir, "dot_collect_p_img", ".bmp");
    g_stage.talkFrameImg = image(dir, "talk_frame_img", ".png");
    g_stage.turnPageArrowImg = image(dir, "turn_page_arrow_img", ".bmp");
    g_stage.gaugeBaseImg = image(dir, "gauge_base_img", ".png");
    strip(dir, "gauge_green_img", ".png", 20, 20, 1, 5, 15, g_stage.gaugeGreenImg);
    strip(dir, "gauge_yellow_img", ".png", 20, 20, 1, 5, 15, g_stage.gaugeYellowImg);
    strip(dir, "gauge_red_img", ".png", 20, 20, 1, 5, 15, g_stage.gaugeRedImg);
    g_stage.centerCursor00Img = image(dir, "center_cursor_00_img", ".png");
    g_stage.centerCursor01Img = image(dir, "center_cursor_01_img", ".png");
    g_stage.towerSelectFrameImg = image(dir, "tower_select_frame_img", ".png");
    for (int k = 0; k < kTowerKinds; k++) {
        stripNamed(dir, "tower_performance_", kTowerNames[k], "_img", ".png", 3, 1, 3, 190, 100,
                   g_stage.towerPerformanceImg[k]);
        stripNamed(dir, "tower_sell_", kTowerNames[k], "_img", ".png", 3, 1, 3, 190, 100, g_stage.towerSellImg[k]);
        stripNamed(dir, "tower_impossible_", kTowerNames[k], "_img", ".png", 3, 1, 3, 190, 100,
                   g_stage.towerImpossibleImg[k]);
        stripNamed(dir, "tower_select_", kTowerNames[k], "_img", ".png", 2, 1, 2, 190, 33, g_stage.towerSelectImg[k]);
    }
    strip(dir, "tower_select_back_img", ".png", 2, 1, 2, 190, 33, g_stage.towerSelectBackImg);
    strip(dir, "tower_select_upgrade_img", ".png", 2, 1, 2, 190, 33, g_stage.towerSelectUpgradeImg);
    strip(dir, "tower_select_scrap_img", ".png", 2, 1, 2, 190, 33, g_stage.towerSelectScrapImg);
    g_stage.towerSelectCursorImg = image(dir, "tower_select_cursor_img", ".bmp");
    strip(dir, "tower_cost_font_img", ".png", 10, 10, 1, 14, 17, g_stage.towerCostFont);
    g_stage.towerRangeGreenImg = image(dir, "tower_range_green_img", ".png");
    g_stage.towerRangeYellowImg = image(dir, "tower_range_yellow_img", ".png");
    g_stage.towerRangeRedImg = image(dir, "tower_range_red_img", ".png");
    strip(dir, "config_select_restart_img", ".png", 2, 1, 2, 192, 32, g_stage.configSelectRestartImg);
    strip(dir, "config_select_setting_img", ".png", 2, 1, 2, 192, 32, g_stage.configSelectSettingImg);
    strip(dir, "config_select_go_to_title_img", ".png", 2, 1, 2, 192, 32, g_stage.configSelectGoToTitleImg);
    g_stage.settingScreenImg = image(dir, "setting_screen_img", ".png");
    strip(dir, "setting_select_decide_img", ".png", 2, 1, 2, 110, 14, g_stage.settingSelectDecideImg);
    strip(dir, "setting_select_default_img", ".png", 2, 1, 2, 110, 14, g_stage.settingSelectDefaultImg);
    strip(dir, "setting_select_back_img", ".png", 2, 1, 2, 110, 14, g_stage.settingSelectBackImg);
    strip(dir, "setting_select_on_img", ".png", 2, 1, 2, 149, 19, g_stage.settingSelectOnImg);
    strip(dir, "setting_select_off_img", ".png", 2, 1, 2, 149, 19, g_stage.settingSelectOffImg);
    g_stage.settingKnobImg = image(dir, "setting_knob_img", ".png");
    g_stage.towerFloorGreenImg = image(dir, "tower_floor_green_img", ".png");
    g_stage.towerFloorYellowImg = image(dir, "tower_floor_yellow_img", ".png");
    g_stage.towerFloorRedImg = image(dir, "tower_floor_red_img", ".png");
    g_stage.resultFrameImg = image(dir, "result_frame_img", ".png");
    g_stage.gameOverFrameImg = image(dir, "game_over_frame_img", ".png");
    g_stage.shadowLampImg = image(dir, "shadow_lamp_00_img", ".png");
    g_stage.shadowCharaSmallImg = image(dir, "shadow_chara_small_img", ".png");
    g_stage.shadowCharaBigImg = image(dir, "shadow_chara_big_img", ".png");
    static constexpr const char* kArrows[8] = {"arrow_red_img",        "arrow_green_img",       "arrow_blue_img",
                                               "arrow_yellow_img",     "double_arrow_red_img",  "double_arrow_green_img",
                                               "double_arrow_blue_img", "double_arrow_yellow_img"};
    for (int k = 0; k < 8; k++) g_stage.arrowImg[k] = image(dir, kArrows[k], ".png");
}

void loadUnitImages() {
    for (int k = 0; k < kTowerKinds; k++) {
        // The cell size has to fit the sheet of 4 by 2 cells: tovra's is 128 by 112 pixels,
        // zirel's 192 by 112 and the other kinds' 128 by 96.
        CellSize cell = k == TOVRA ? CellSize{32, 56} : k == ZIREL ? CellSize{48, 56} : CellSize{32, 48};
        stripNamed(kTowerDir, "dot_tower_", kTowerNames[k], "_img", ".bmp", 8, 4, 2, cell.w, cell.h, g_stage.towerImg[k]);
    }
    strip(kBulletDir, "dot_missile_img", ".bmp", 4, 2, 2, 16, 16, g_stage.missileImg);
    strip(kBulletDir, "dot_pyra_00_img", ".bmp", 9, 3, 3, 16, 16, g_stage.pyra00Img);
    strip(kBulletDir, "dot_pyra_01_img", ".bmp", 9, 3, 3, 16, 16, g_stage.pyra01Img);
    strip(kBulletDir, "dot_pyra_02_img", ".bmp", 9, 3, 3, 16, 16, g_stage.pyra02Img);
    g_stage.talismanImg = image(kBulletDir, "dot_talisman_img", ".bmp");
    g_stage.bulletDollImg = image(kBulletDir, "dot_bullet_doll_img", ".png");
    g_stage.fennoLaserImg = image(kBulletDir, "fenno_laser_img", ".png");
    strip(kBulletDir, "gaddo_missile_img", ".bmp", 4, 2, 2, 48, 48, g_stage.gaddoMissileImg);
    strip(kBulletDir, "zirel_brand_img", ".bmp", 4, 1, 4, 128, 32, g_stage.zirelBrandImg);
    strip(kEffectDir, "dot_4F_green_shot_fade_img", ".png", 4, 2, 2, 24, 24, g_stage.greenShotFadeImg);
    strip(kEffectDir, "dot_4F_red_shot_fade_img", ".png", 4, 2, 2, 24, 24, g_stage.redShotFadeImg);
    strip(kEffectDir, "effect_enemy_disappear_img", ".png", 16, 4, 4, 54, 54, g_stage.enemyDisappearImg);
    g_stage.shieldImg = image(kEffectDir, "dot_shield_img", ".png");
    g_stage.stillclockImg = image(kEffectDir, "vexa_stillclock_img", ".png");
    strip(kEffectDir, "effect_doll_explosion_img", ".png", 9, 3, 3, 100, 100, g_stage.dollExplosionImg);
    strip(kEffectDir, "effect_missile_explosion_img", ".png", 25, 5, 5, 64, 64, g_stage.missileExplosionImg);
    strip(kEtcDir, "dot_soul_img", ".bmp", 16, 4, 4, 16, 16, g_stage.soulImg);
    for (int s = 0; s < kSpeakers; s++) {
        int w = s == kSpeakers - 1 ? 470 : 410; // zirel's portrait is wider
        stripNamed(kCgDir, "cg_", kSpeakerNames[s], "_00_img", ".png", 6, 2, 3, w, 300, g_stage.portraitImg[s][0]);
        if (s < kSpeakersWithSecondPortrait)
            stripNamed(kCgDir, "cg_", kSpeakerNames[s], "_01_img", ".png", 6, 2, 3, w, 300, g_stage.portraitImg[s][1]);
        else
            for (int c = 0; c < 6; c++) g_stage.portraitImg[s][1][c] = -1;
    }
}

void loadAreaImages(int area) {
    const char* name = kAreaNames[area];
    // The sheet holds 32 rows of 32 chips, each 32 pixels square, so chip n lies in row n / 32 and
    // column n % 32. cutDerivedImages relies on this numbering.
    stripNamed(kChipDir, "dot_map_chip_", name, "_00_img", ".bmp", 1024, 32, 32, 32, 32, g_stage.mapChip);
    char stem[128];
    std::snprintf(stem, sizeof stem, "dot_hitodama_lamp_%s_img", name);
    g_stage.lampImg = image(kLampDir, stem, ".bmp");
    g_stage.pentagramImg = image(kLampDir, "pentagram_img", ".png");
    // other areas' characters have no pictures in this stage
    for (int c = 0; c < kEnemyKinds; c++) {
        // Every character is cleared before the next loop loads those of this area, because
        // g_stage starts as zeros and 0 is not the mark for a missing picture.
        for (int k = 0; k < 32; k++) g_stage.enemyImg[c][k] = -1;
        g_stage.progressFaceImg[c] = -1;
    }
    for (int c = 0; c < kEnemyKinds; c++) {
        const EnemyCharacter& character = kEnemyCharacters[c];
        if (character.area != area) continue;
        CellSize cell = enemyCellSize(character.word);
        stripNamed(kEnemyDir, "dot_enemy_", character.word, "_small_img", ".bmp", 32, 4, 8, cell.w, cell.h,
                   g_stage.enemyImg[c]);
        std::snprintf(stem, sizeof stem, "dot_progress_face_%s_img", character.word);
        g_stage.progressFaceImg[c] = image(kEnemyDir, stem, ".bmp");
    }
}

// Quarters of the tower-floor chips (shown when a tower is sold) and the beam pieces.
void cutDerivedImages() {
    // With 32 chips to a row, 61 and 62 lie right below 29 and 30, so the four make one floor of 2
    // by 2 chips. Quarter q counts left to right, then down: q 1 starts at 16, 0 and q 2 at 0, 16.
    constexpr int kFloorChips[4] = {29, 30, 61, 62};
    for (int c = 0; c < 4; c++)
        for (int q = 0; q < 4; q++) g_stage.floorQuarter[c][q] = subImage((q % 2) * 16, (q / 2) * 16, 16, 16, g_stage.mapChip[kFloorChips[c]]);
    // Five rows of four 32-pixel squares, which cover 128 by 160 pixels of the beam picture.
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 4; c++) g_stage.fennoLaserCell[r][c] = subImage(c * 32, r * 32, 32, 32, g_stage.fennoLaserImg);
}

} // namespace

// Writes two digits each for stage and mode: "map", stage 12 and mode 3 give
// data/stage/map_12_03.csv. Only the last two digits are used, so stage 105 would name the same
// file as stage 5. The result is cut to fit size.
void stageFileName(char* out, int size, const char* what, int stage, int mode) {
    std::snprintf(out, size, "data/stage/%s_%d%d_%d%d.csv", what, stage / 10 % 10, stage % 10, mode / 10 % 10,
                  mode % 10);
}

void loadGameImages(int stage) {
    loadInterfaceImages();
    loadUnitImages();
    loadAreaImages(stageArea(stage));
    // Has to come last: the pieces are cut from the chip sheet and the beam picture loaded just
    // above.
    cutDerivedImages();
}

void setInitialScroll(int stage) {
    const StageRow* row = cameraStage(stage);
    // A stage without a camera row keeps the scroll at the zeros set by setUpStage.
    if (!row) return;
    g_game.scrollX = row->scroll.scrollX;
    g_game.scrollY = row->scroll.scrollY;
}

// Without a camera row the limits stay zero, and setUpStage then skips the check of the map
// against them.
void setScrollLimits(int stage) {
    const StageRow* row = cameraStage(stage);
    if (!row) return;
    const StageScroll& s = row->scroll;
    g_stage.scrollMaxX = s.scrollMaxX;
    g_stage.scrollMaxY = s.scrollMaxY;
    g_stage.scrollMinX = s.scrollMinX;
    g_stage.scrollMinY = s.scrollMinY;
}

// Takes mode before stage, while stageMarkers takes stage first; both are ints, so a swap would
// compile. Slots are only filled and never cleared, which relies on g_stage having been zeroed.
// Markers beyond kRouteMarkers are dropped.
void setRouteMarkers(int mode, int stage) {
    const StageMarkers* chosen = stageMarkers(stage, mode);
    if (!chosen) return;
    const StageMarkers& markers = *chosen;
    for (int k = 0; k < markers.count && k < kRouteMarkers; k++) {
        RouteMarker& m = g_stage.mapArrows[k];
        m.present = 1;
        m.kind = markers.marker[k].kind;
        m.angle = markers.marker[k].angle;
        m.x = markers.marker[k].x;
        m.y = markers.marker[k].y;
    }
}

// Fills the list that rewindStep compares with waveFrame, one slot at a time: frame 0, then the
// start of every third wave, then an end marker. With a waveCount of 10 and room enough, slots 1
// to 3 hold waveStarts[3], [6] and [9], and slot 4 holds kIntMax. The wave count and starts must
// be known before this runs.
void computeSnapshotFrames() {
    int n = 0;
    g_stage.snapshotFrames[n++] = 0;
    // The bound kSnapshots - 1 keeps one slot free for the end marker, however many waves the
    // stage has.
    for (int w = 3; w < g_stage.waveCount && w < kWaves && n < kSnapshots - 1; w += 3)
        g_stage.snapshotFrames[n++] = g_stage.waveStarts[w];
    g_stage.snapshotFrames[n] = kIntMax;
}

// Runs once the map, its links, cellInfo and the roster are in place. The steps write straight
// into the global stage and game state, so a new step belongs after the ones whose results it
// reads.
void prepareStageData(int stage, int mode) {
    expandRoster();
    findStairs();
    findLamps(stage);
    setInitialScroll(stage);
    setScrollLimits(stage);
    placeSouls(mode, stage);
    g_stage.pRate = stagePRate(stage);
    markTowerFloors();
    computeSnapshotFrames();
    configureTowerKinds(stage);
    setRouteMarkers(mode, stage);
}

// Makes the live array and one copy for each snapshot slot, all of the same length, since the
// rewind copies whole arrays between them. Old copies are deleted here, but the live pointer is
// simply overwritten, so freeStageBuffers must have run first.
void createCellInfo(int cellCount) {
    auto make = [cellCount]() {
        CellInfo* info = new CellInfo[cellCount];
        for (int c = 0; c < cellCount; c++) info[c] = {0, 0, -1};
        return info;
    };
    g_game.cellInfo = make();
    for (CellInfo*& copy : g_cellInfoCopies) {
        delete[] copy;
        copy = make();
    }
}

// Keys run from 0 to sortScale * rows, hence the + 1: a scale of 32 and 20 rows give 641 keys and
// 642 counters. The empty parentheses set the counters to zero. The buffer belongs to g_game once
// stored there, and freeStageBuffers deletes it.
SortBuffer* createSortBuffer(int sortScale, int rows) {
    SortBuffer* buffer = new SortBuffer;
    buffer->keyCount = sortScale * rows + 1;
    buffer->counters = new int[buffer->keyCount + 1]();
    return buffer;
}

// Can be called twice in a row, as each pointer is set to null after its delete and null ones do
// no harm. Both gameSceneTeardown and the next setUpStage call it. It must run while g_game still
// holds the pointers.
void freeStageBuffers() {
    delete[] g_game.cellInfo;
    g_game.cellInfo = nullptr;
    for (CellInfo*& copy : g_cellInfoCopies) {
        delete[] copy;
        copy = nullptr;
    }
    if (g_game.sortBuffer) {
        // The counters go first, since the buffer holds the only pointer to them used here.
        delete[] g_game.sortBuffer->counters;
        delete g_game.sortBuffer;
        g_game.sortBuffer = nullptr;
    }
    if (g_game.map) {
        destroyMapGrid(g_game.map);
        g_game.map = nullptr;
    }
}

void setUpStage() {
    // nothing survives from the previous stage; a run that ended inside a stage left its buffers,
    // which the next run in this process frees here
    freeStageBuffers();
    // Fields not set below start at 0, so those that need another value, such as the -1 of missing
    // pictures, are written explicitly. The stage, mode and darkness option have to be stored
    // after this.
    std::memset(&g_game, 0, sizeof g_game);
    std::memset(&g_stage, 0, sizeof g_stage);
    g_game.stage = g_selectedStage;
    g_game.mode = g_selectedMode;
    g_game.darknessOn = g_saveData.darknessOption;

    loadGameImages(g_game.stage);
    loadGameSounds(stageArea(g_game.stage));
    g_stage.font = createFont(tr("ＭＳ ゴシック"), 22, 1, 34, -1, 2, 0, -1);

    g_game.map = createMapGrid();
    char mapPath[64], rosterPath[64];
    stageFileName(mapPath, sizeof mapPath, "map", g_game.stage, g_game.mode);
    stageFileName(rosterPath, sizeof rosterPath, "enemy", g_game.stage, g_game.mode);
    loadMapFile(g_game.map, mapPath);
    // The links are built from the loaded cells, so the file is read first.
    buildLinks(g_game.map);
    // The map file is read a second time for its marks, which the roster reading is then given;
    // this call therefore has to come before readRoster.
    PointMarks marks{};
    readMarkers(mapPath, &marks);
    createCellInfo(g_game.map->cellCount);
    readRoster(rosterPath, &marks);
    prepareStageData(g_game.stage, g_game.mode);
    if (cameraStage(g_game.stage))
        checkMapFitsScroll(*g_game.map, g_stage.scrollMinX, g_stage.scrollMinY);
    g_game.sortBuffer = createSortBuffer(g_game.map->sortScale, g_game.map->rows);

    // the cursor starts at the frame centre, in map mode; the frame's input learns it too, or the
    // first update would scroll the map by wherever the pointer was before
    showMouse(0);
    warpCursor(400, 300);
    g_game.cursorMapX = 400;
    g_game.cursorMapY = 300;
    // Half the 800 by 600 frame in cells of 32 pixels, rounded down: column 12 and row 9, the cell
    // under the point 400, 300.
    g_game.cursorCol = 800 / 64;
    g_game.cursorRow = 600 / 64;
    g_game.cursorMode = CURSOR_MAP;
    g_game.soulsAtLamp = 20;
    g_game.soulsAway = 0;
    g_game.soulsLost = 0;
    for (int k = 0; k < 3; k++) g_stage.textLines[k] = kTextLines[k];
    // All ten colours get the same black edge; only the fill comes from the table.
    for (int k = 0; k < 10; k++) {
        g_stage.textColour[k].colour = makeColor(kTextColours[k].r, kTextColours[k].g, kTextColours[k].b);
        g_stage.textColour[k].edge = makeColor(0, 0, 0);
    }
    g_stage.darknessCanvas = makeScreen(800, 600, 0);
}
