/*
 * Runs a fixture stage through the game's own updateFrame on the headless kit, so tests steer it
 * with keys and mouse as a player would. SetUp puts a counting title and a sound-counting game
 * update into the shared scene table; TearDown puts the real hooks back. enterStage writes the
 * stage's files and lets the next frame switch scenes. The input helpers only set the state of the
 * headless devices, so an input has no effect until a frame is run.
 */
#include "common/scene_run.h"

#include "audio/sound.h"
#include "control/game_scene.h"
#include "control/menus.h"
#include "control/tick_input.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "state/button_areas.h"
#include "state/game.h"
#include "state/state_dump.h"
#include "state/save_data.h"
#include "control/stage_setup.h"
#include "title/title.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// The scene hooks are plain functions that receive no fixture, so they reach the running test's
// counters through these pointers. SetUp sets them and TearDown clears them.
int* s_titleEnters = nullptr;
int* s_soundRequests = nullptr;

// The game's own update, then the effect requests it made are counted before the audio takes them.
void recordingUpdate() {
    gameSceneUpdate();
    // Looks at each entry once a frame, so several requests for one effect within a frame count as
    // one.
    for (int e = 0; e < 32; e++)
        if (g_soundEffects[e].request == 1 && s_soundRequests) ++s_soundRequests[e];
}

void countTitleEnter() {
    if (s_titleEnters) ++*s_titleEnters;
}

// Called before and after each test so that held input does not pass from one to the next. Only
// the keys listed here are let go.
void releaseAll() {
    headlessSetButton(1, 0);
    headlessSetButton(2, 0);
    for (int k : {KEY_ESCAPE, KEY_BACKSPACE, KEY_S, KEY_F, KEY_END}) headlessSetKey(k, 0);
    headlessSetActive(1);
    headlessSetMouse(400, 300);
}

} // namespace

void SceneRun::SetUp() {
    kitUseHeadless(1);
    ASSERT_EQ(kitInit(), 0);
    setLanguage("ja"); // the Japanese texts and pictures these checks were written for
    releaseAll();
    root = makeStageFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    resetFrameState();
    g_bgmVolume = 255;
    g_seVolume = 255;
    for (SoundEffect& e : g_soundEffects) e = SoundEffect{-1, 0, 0};
    std::memset(&g_saveData, 0, sizeof g_saveData);
    g_saveData.unlockedStages = 1;
    g_saveData.bgmVolume = 255;
    g_saveData.seVolume = 255;
    g_saveData.darknessOption = 1;
    // Set before the hooks go in, so the first frame already counts into this fixture.
    s_titleEnters = &titleEnters;
    s_soundRequests = soundRequests;
    g_sceneHooks[SCENE_TITLE] = {countTitleEnter, nullptr, nullptr, nullptr, nullptr};
    g_sceneHooks[SCENE_GAME] = {setUpStage, recordingUpdate, nullptr, gameSceneTeardown, nullptr};
}

void SceneRun::resetSounds() {
    for (int& n : soundRequests) n = 0;
}

void SceneRun::TearDown() {
    // A test may end in mid-stage, when no scene change follows to run the teardown. This has to
    // come before g_currentScene is reset below.
    if (g_currentScene == SCENE_GAME) gameSceneTeardown();
    for (int i = 0; i < 4; ++i) g_sceneHooks[i] = kSceneHooks[i];
    s_titleEnters = nullptr;
    s_soundRequests = nullptr;
    g_currentScene = SCENE_NONE;
    g_nextScene = SCENE_NONE;
    g_fadeIn = Fade{};
    g_fadeOut = Fade{};
    releaseAll();
    kitEnd();
}

void SceneRun::enterStage(int stage, int mode, const std::vector<RosterLine>& roster) {
    enterStage(stage, mode, roster, stageSizedMap(stage));
}

void SceneRun::enterStage(int stage, int mode, const std::vector<RosterLine>& roster, const FixtureMap& map) {
    writeStageFiles(root, stage, mode, map, roster);
    g_selectedStage = stage;
    g_selectedMode = mode;
    // The switch happens inside the next updateFrame, which runs setUpStage, so the files must be
    // on disk by now. A failed assertion here returns from enterStage only; the calling test goes
    // on unless it checks.
    g_nextScene = SCENE_GAME;
    frames(1);
    ASSERT_EQ(g_currentScene, SCENE_GAME);
}

void SceneRun::frames(int n) {
    for (int i = 0; i < n; i++) updateFrame();
}

void SceneRun::key(int scanCode, int down) { headlessSetKey(scanCode, down); }

// No frame runs after the release, unlike in click. Two taps of the same key need a frame between
// them, or no frame sees the key up.
void SceneRun::tapKey(int scanCode) {
    key(scanCode, 1);
    frames(1);
    key(scanCode, 0);
}

void SceneRun::mouse(int x, int y) { headlessSetMouse(x, y); }
void SceneRun::button(int bit, int down) { headlessSetButton(bit, down); }

void SceneRun::click(int bit) {
    button(bit, 1);
    frames(1);
    button(bit, 0);
    frames(1);
}

void SceneRun::pointAtPanelButton(int b) {
    ScreenPoint at = panelButtonPoint(b);
    mouse(at.x, at.y);
}

// Aims at the middle of the area: x from 100 to 180 gives 140. Sliders are passed over even when
// the id matches. If nothing matches, the pointer stays where it was and the test is marked failed
// but continues.
void SceneRun::pointAtMenuButton(int id) {
    ButtonArea areas[16];
    int n = menuButtonAreas(areas, 16);
    for (int i = 0; i < n; i++)
        if (areas[i].id == id && areas[i].kind != AREA_SLIDER) {
            mouse((areas[i].x1 + areas[i].x2) / 2, (areas[i].y1 + areas[i].y2) / 2);
            return;
        }
    ADD_FAILURE() << "the screen shown has no button " << id;
}

// The first click opens the panel on the marked floor and the second picks the kind, which is also
// the panel's button number. Takes four frames and leaves the pointer on that button.
void SceneRun::buildHere(int kind) {
    ASSERT_EQ(g_game.cursorMode, CURSOR_MAP);
    ASSERT_NE(g_game.cursorFloor, 0);
    click();
    ASSERT_EQ(g_game.cursorMode, CURSOR_PANEL);
    pointAtPanelButton(kind);
    click();
    ASSERT_EQ(g_game.cursorMode, CURSOR_MAP);
}

// Reaching maxFrames is not a failure here, so the caller must check which way the stage ended.
void SceneRun::playUntilOver(int maxFrames) {
    for (int i = 0; i < maxFrames && !g_game.cleared && !g_game.lost; i++) frames(1);
}

nlohmann::json SceneRun::dump() {
    std::string path = root + "/state.json";
    EXPECT_EQ(writeStateDump(path.c_str()), 0);
    std::ifstream in(path);
    nlohmann::json j = nlohmann::json::parse(in);
    std::remove(path.c_str());
    return j;
}

std::vector<RosterLine> oneThief(int startFrame) {
    RosterLine thief{startFrame, 1, "pell"};
    thief.speed = 4;
    thief.hitPoints = 1000000;
    return {thief};
}

std::vector<RosterLine> manyThieves() {
    RosterLine thieves{10, 1, "pell"};
    thieves.count = 7;
    // Seven walkers with room for three souls each can carry 21, just over the twenty there are;
    // six could carry only 18.
    thieves.soulCapacity = 3;
    thieves.speed = 4;
    thieves.interval = 10;
    thieves.hitPoints = 1000000;
    return {thieves};
}
