// A whole run with nothing but a controller, headless on this build's data: the chooser, the title's
// three screens (the carousel turned to stage 5, the first whose towers can be upgraded), the talk
// before it (a line read with A, the rest skipped with X), towers built and one upgraded and one
// scrapped through the panel, the pause menu (a question answered No with B), a volume changed and
// kept in the settings, the stage played to its clear with the trigger held, and the closing talk and
// result back to the title. The mouse and the keys are never touched; every press is judged by what
// it causes and given again when it was not taken.
#include "common/scratch_folder.h"
#include "common/test_data.h"
#include "audio/sound.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/shell.h"
#include "shell/startup.h"
#include "sim/tower_kinds.h"
#include "sim/tower_panel.h"
#include "stage/map_grid.h"
#include "state/frame.h"
#include "state/game.h"
#include "state/save_data.h"
#include "state/stage_data.h"
#include "state/state_dump.h"
#include "shell/input_script.h"
#include "talk/talk_scripts.h"
#include "title/title.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kMaxPasses = 60 * 60 * 14;
constexpr int kStage = 5; // the first stage whose towers can be upgraded

enum Step {
    CHOOSER, TITLE_TOP_SCREEN, TITLE_STAGES, TITLE_MODES, TALK_READ, TALK_SKIP, BUILD, UPGRADE, SCRAP, PAUSE,
    QUESTION, SETTINGS_OPEN, SETTINGS_VOLUME, SETTINGS_DECIDE, RESUME, CLEAR, RESULT, DONE
};
const char* const kStepNames[] = {"chooser", "title", "stages", "modes", "talk read", "talk skip", "build",
                                  "upgrade", "scrap", "pause", "question", "settings", "volume", "decide",
                                  "resume", "clear", "result", "done"};

struct PadRunState {
    Step step = CHOOSER;
    int pass = 0;
    int tapAt = -100;       // pass of the last tap
    int tapButton = -1;
    Step stepSeen = CHOOSER;
    int stepSince = 0;      // pass the step began
    int chooserTaps = 0;
    int talkStepBefore = 0;
    int builtTowers = 0;
    int upgradedTower = -1, scrappedTower = -1;
    int targetCol = -1, targetRow = -1;
    int volumeBefore = -1, volumeChosen = -1;
    int questionPasses = 0; // passes the question box ran
    bool resumed = false;
    std::vector<std::pair<int, int>> floors; // reachable tower floors, nearest the lamp first
};
PadRunState s_run;

// A short press: down for two passes, then up; a new tap waits until the last one is over.
bool tap(int button) {
    PadRunState& r = s_run;
    if (r.pass - r.tapAt < 12) return false;
    r.tapAt = r.pass;
    r.tapButton = button;
    return true;
}

void releaseTaps() {
    PadRunState& r = s_run;
    if (r.tapButton >= 0 && r.pass - r.tapAt >= 2) {
        headlessPadButton(r.tapButton, 0);
        r.tapButton = -1;
    } else if (r.tapButton >= 0) {
        headlessPadButton(r.tapButton, 1);
    }
}

// The chooser stands with its start button chosen: up three times reaches the 800 x 600 window,
// A picks it, down three times and A start.
constexpr int kChooserTaps[] = {PAD_UP, PAD_UP, PAD_UP, PAD_A, PAD_DOWN, PAD_DOWN, PAD_DOWN, PAD_A};

void press(int button);

// The kit's own modal screens run passes here: first the chooser, later the question box.
int modalFeed() {
    PadRunState& r = s_run;
    r.pass = ++g_loopPass;
    if (r.pass == 1) headlessPadConnect(1);
    releaseTaps();
    if (r.step != CHOOSER) { // the question box: B says No
        r.questionPasses++;
        press(PAD_B);
    } else if (r.chooserTaps < int(std::size(kChooserTaps)) && tap(kChooserTaps[r.chooserTaps])) {
        headlessPadButton(kChooserTaps[r.chooserTaps], 1);
        r.chooserTaps++;
    }
    return r.pass > kMaxPasses;
}

void press(int button) {
    if (tap(button)) headlessPadButton(button, 1);
}

// The floors the centre marker can reach, nearest the first lamp first.
void surveyFloors() {
    const Game& g = g_game;
    PadRunState& r = s_run;
    r.floors.clear();
    int cx = g_screenWidth / 2, cy = g_screenHeight / 2;
    for (int layer = 0; layer < 2; layer++)
        for (int row = 0; row < g.map->rows; row++)
            for (int col = 0; col < g.map->cols; col++) {
                if (!g.cellInfo[(layer * g.map->rows + row) * g.map->cols + col].placeable) continue;
                int x = col * 32 + 16, y = row * 32 + 16;
                if (x < cx - g_stage.scrollMaxX || x > cx - g_stage.scrollMinX || y < cy - g_stage.scrollMaxY ||
                    y > cy - g_stage.scrollMinY)
                    continue;
                r.floors.push_back({col, row});
            }
    const Lamp& lamp = g.lamps[0];
    std::stable_sort(r.floors.begin(), r.floors.end(), [&](auto a, auto b) {
        return std::hypot(a.first - lamp.col, a.second - lamp.row) < std::hypot(b.first - lamp.col, b.second - lamp.row);
    });
}

// Pushes the stick towards the target cell; true once the centre marker is on it.
bool steerTo(int col, int row) {
    const Game& g = g_game;
    int dx = (col * 32 + 16) - g.cursorMapX, dy = (row * 32 + 16) - g.cursorMapY;
    if (g.cursorCol == col && g.cursorRow == row) {
        headlessPadStick(0, 0, 0);
        return true;
    }
    auto tilt = [](int d) { return d == 0 ? 0.0f : std::copysign(std::abs(d) > 40 ? 1.0f : 0.45f, float(d)); };
    headlessPadStick(0, tilt(dx), tilt(dy));
    return false;
}

int towerOn(int col, int row) {
    for (int i = 0; i < kTowers; i++)
        if (g_game.tower[i].active && g_game.tower[i].col == col && g_game.tower[i].row == row) return i;
    return -1;
}

// The first floor with no tower becomes the target; false when every floor has one.
bool nextFreeFloor() {
    PadRunState& r = s_run;
    for (auto [col, row] : r.floors)
        if (towerOn(col, row) < 0) {
            r.targetCol = col;
            r.targetRow = row;
            return true;
        }
    return false;
}

// The cheapest kind P pays for now (one that can be upgraded, when asked), or -1.
int buildableKind(bool upgradeable = false) {
    int best = -1;
    for (int k = 0; k < kTowerKinds; k++) {
        const TowerKindRow& kind = kTowerKindTable[k];
        if (g_game.towerKind[k].defined && kind.price[0] <= int(g_game.p) && (!upgradeable || g_stage.maxLevel >= 1) &&
            (best < 0 || kind.price[0] < kTowerKindTable[best].price[0]))
            best = k;
    }
    return best;
}

bool upgradable(int tower) {
    const Tower& t = g_game.tower[tower];
    const TowerKindRow& kind = kTowerKindTable[t.kind];
    return t.state == TOWER_IDLE && t.level < 2 && t.level < g_stage.maxLevel && kind.price[t.level + 1] <= int(g_game.p);
}

// On the open panel: steps to `button` and presses A on it.
void choosePanelButton(int button) {
    if (g_game.hoverButton == button) press(PAD_A);
    else press(g_game.hoverButton < button || g_game.hoverButton < 0 ? PAD_DOWN : PAD_UP);
}

// Opens the panel on the target cell, or steers to it first.
bool openPanelOnTarget() {
    if (g_game.cursorMode == CURSOR_PANEL) return true;
    if (g_game.cursorMode != CURSOR_MAP) return false;
    if (steerTo(s_run.targetCol, s_run.targetRow)) press(PAD_A);
    return false;
}

void titleScreen(int decideHover, int returnHover) {
    if (g_title.changing) return;
    if (g_titleHover == decideHover) press(PAD_A);
    else if (g_titleHover == returnHover) press(PAD_LEFT);
    else press(PAD_DOWN);
}

int drive(int pass, int after) {
    PadRunState& r = s_run;
    if (after) return 0;
    r.pass = pass;
    if (pass > kMaxPasses) return 1;
    releaseTaps();
    if (r.step != r.stepSeen) r.stepSeen = r.step, r.stepSince = pass;
    // a step that waits for nothing in the game's own time is over in seconds, not minutes
    if (r.step != BUILD && r.step != UPGRADE && r.step != CLEAR && pass - r.stepSince > 3000) return 1;
    const Game& g = g_game;
    switch (r.step) {
    case CHOOSER:
        r.step = TITLE_TOP_SCREEN;
        break;
    case TITLE_TOP_SCREEN:
        if (g_currentScene != SCENE_TITLE) break;
        if (g_title.screen == TITLE_STAGE_SELECT) r.step = TITLE_STAGES;
        else if (!g_title.changing) press(g_titleHover == HOVER_START ? PAD_A : PAD_DOWN);
        break;
    case TITLE_STAGES: // the carousel turned by its forward arrow to the stage, then decide
        if (g_title.screen == TITLE_MODE_SELECT) r.step = TITLE_MODES;
        else if (g_title.changing) break;
        else if (g_title.stageCursor == kStage) titleScreen(HOVER_STAGE_DECIDE, HOVER_STAGE_RETURN);
        else if (g_titleHover == HOVER_STAGE_FORWARD) press(PAD_A);
        else if (g_titleHover == HOVER_STAGE_BACKWARD) press(PAD_RIGHT);
        else press(PAD_UP);
        break;
    case TITLE_MODES:
        if (g_currentScene == SCENE_GAME) r.step = TALK_READ, r.talkStepBefore = g.beforeTalk.step;
        else titleScreen(HOVER_MODE_DECIDE, HOVER_MODE_RETURN);
        break;
    case TALK_READ: // a line or two by A, as a held left button would
        if (g.beforeTalk.step >= 2) r.step = TALK_SKIP;
        else press(PAD_A);
        break;
    case TALK_SKIP:
        if (g.buildAllowed == 1 && g.cursorMode == CURSOR_MAP) {
            surveyFloors();
            nextFreeFloor();
            r.step = BUILD;
        } else {
            press(PAD_X);
        }
        break;
    case BUILD: // two towers, on the two floors nearest the lamp
        if (g.towerCount > r.builtTowers) {
            r.builtTowers = g.towerCount;
            if (r.builtTowers >= 2) {
                r.upgradedTower = towerOn(r.floors[0].first, r.floors[0].second);
                r.targetCol = r.floors[0].first, r.targetRow = r.floors[0].second;
                r.step = UPGRADE;
            } else {
                nextFreeFloor();
            }
            break;
        }
        // the first one of a kind that can be upgraded later
        if (buildableKind(r.builtTowers == 0) < 0) {
            headlessPadTrigger(1, g.cursorMode == CURSOR_MAP);
            break;
        }
        headlessPadTrigger(1, 0);
        if (!openPanelOnTarget()) break;
        choosePanelButton(buildableKind(r.builtTowers == 0));
        break;
    case UPGRADE: // the first tower, once P allows, with the fast-forward held while waiting
        if (r.upgradedTower < 0) return 1;
        if (g.tower[r.upgradedTower].level >= 1) {
            headlessPadTrigger(1, 0);
            r.scrappedTower = towerOn(r.floors[1].first, r.floors[1].second);
            if (r.scrappedTower < 0) return 1;
            r.targetCol = r.floors[1].first, r.targetRow = r.floors[1].second;
            r.step = SCRAP;
            break;
        }
        if (g.cursorMode == CURSOR_MAP && !upgradable(r.upgradedTower)) {
            headlessPadTrigger(1, 1);
            steerTo(r.targetCol, r.targetRow);
            break;
        }
        headlessPadTrigger(1, 0);
        if (!openPanelOnTarget()) break;
        if (upgradable(r.upgradedTower)) choosePanelButton(kPanelUpgradeButton);
        else press(PAD_B); // spent meanwhile: close and wait
        break;
    case SCRAP:
        if (g.tower[r.scrappedTower].state == TOWER_SCRAPPING || !g.tower[r.scrappedTower].active) {
            r.step = PAUSE;
            break;
        }
        if (!openPanelOnTarget()) break;
        choosePanelButton(kPanelScrapButton);
        break;
    case PAUSE: // Start opens the pause menu; "to the title" asks, and B answers No
        if (g.cursorMode == CURSOR_PANEL) press(PAD_B);
        else if (g.cursorMode == CURSOR_MAP) press(PAD_START);
        else if (g.cursorMode == CURSOR_PAUSE && g.pauseMenuPhase == MENU_STILL) {
            if (g.pauseMenuHover == 2) r.step = QUESTION;
            else press(PAD_DOWN);
        }
        break;
    case QUESTION: // the question box runs its own passes through the feed, where B answers No
        if (r.questionPasses > 0 && g.cursorMode == CURSOR_PAUSE && !g.leaving) r.step = SETTINGS_OPEN;
        else if (g.pauseMenuHover == 2) press(PAD_A);
        break;
    case SETTINGS_OPEN:
        if (g.cursorMode == CURSOR_SETTINGS) r.step = SETTINGS_VOLUME, r.volumeBefore = g_bgmVolume;
        else if (g.pauseMenuHover == 1) press(PAD_A);
        else press(PAD_UP);
        break;
    case SETTINGS_VOLUME: // the music slider is the screen's first area: left takes a step off it
        if (g_bgmVolume < r.volumeBefore) r.volumeChosen = g_bgmVolume, r.step = SETTINGS_DECIDE;
        else if (g_input.mouseY >= 135 && g_input.mouseY <= 151) press(PAD_LEFT);
        else press(PAD_UP);
        break;
    case SETTINGS_DECIDE:
        if (g.cursorMode == CURSOR_PAUSE) r.step = RESUME;
        else if (g.settingsHover == 2) press(PAD_A);
        else if (g.settingsHover == 0 || g.settingsHover == 1) press(PAD_RIGHT);
        else press(PAD_DOWN);
        break;
    case RESUME: // B in the pause menu is its back button, "resume"
        if (g.cursorMode == CURSOR_MAP) r.resumed = true, r.step = CLEAR;
        else if (g.pauseMenuPhase == MENU_STILL) press(PAD_B);
        break;
    case CLEAR: // more towers while P allows, the trigger held between
        if (g.cleared) {
            headlessPadTrigger(1, 0);
            r.step = RESULT;
            break;
        }
        if (g.lost) return 1;
        if (g.cursorMode == CURSOR_PANEL) {
            if (buildableKind() >= 0 && !g.selOccupied) choosePanelButton(buildableKind());
            else press(PAD_B);
            break;
        }
        if (g.cursorMode != CURSOR_MAP || buildableKind() < 0 || !nextFreeFloor()) {
            headlessPadTrigger(1, 1);
            break;
        }
        headlessPadTrigger(1, 0);
        openPanelOnTarget();
        break;
    case RESULT: // A through the closing talk and the result, back to the title
        if (g_currentScene == SCENE_TITLE) r.step = DONE;
        else press(PAD_A);
        break;
    case DONE: return 1;
    }
    return 0;
}

// A player who has opened the stages up to the first with upgrades, in USER.
void writeOpenedSave(const fs::path& user) {
    setUserDir(user.string());
    g_saveData = SaveData{};
    g_saveData.unlockedStages = kStage + 1;
    g_saveData.bgmVolume = g_saveData.seVolume = 255;
    g_saveData.darknessOption = 1;
    ASSERT_EQ(writeSaveFile(), 0);
}

// Starts the game headless on USER with a controller connected, driven by drive() until the run is
// done, and returns its exit code. RECORD, when given, is where the run is recorded.
int playWithTheController(const fs::path& user, const std::string& record = "") {
    s_run = PadRunState{};
    LaunchOptions o;
    o.headless = true;
    o.userDir = user.string();
    o.dataDir = testDataRoot();
    o.language = "ja";
    o.seeded = true;
    o.seed = 11;
    o.recordFile = record;
    headlessPadConnect(0);
    headlessPassFeed(modalFeed);
    g_loopPass = 0;
    g_passHook = drive;
    int code = startGame(o);
    g_passHook = nullptr;
    headlessPassFeed(nullptr);
    headlessPadConnect(0);
    return code;
}

TEST(PadRun, TheWholeGameWithAControllerOnly) {
    fs::path user = testScratchFolder();
    ASSERT_TRUE(fs::exists(fs::path(testDataRoot()) / "data/stage/map_00_00.csv")) << "the content is not built";
    writeOpenedSave(user);
    if (HasFatalFailure()) return;
    int code = playWithTheController(user);

    const PadRunState& r = s_run;
    SCOPED_TRACE(std::string("stopped at '") + kStepNames[r.step] + "' after " + std::to_string(r.pass) +
                 " passes; towers " + std::to_string(g_game.towerCount) + ", cleared " +
                 std::to_string(g_game.cleared) + ", lost " + std::to_string(g_game.lost));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(r.step, DONE);
    EXPECT_EQ(iniReadInt((user / "config.ini").c_str(), "Window", "Mode", -1), 1) << "the chooser's 800 x 600";
    EXPECT_GE(r.builtTowers, 2);
    EXPECT_GE(r.upgradedTower, 0);
    EXPECT_GT(r.questionPasses, 0) << "the question was asked";
    EXPECT_TRUE(r.resumed);
    EXPECT_GE(r.volumeChosen, 0);
    EXPECT_EQ(g_saveData.bgmVolume, r.volumeChosen) << "decide kept the volume";
    EXPECT_EQ(g_lastDevice, DEVICE_PAD);
    EXPECT_EQ(g_game.stage, kStage);
    EXPECT_EQ(mouseButtons(), 0);
    fs::remove_all(user);
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The same controller-only run recorded, then replayed headless from its recording on a copy of the
// user folder as it stood before: the recording holds the controller's lines and the question the
// controller answered, every check of it holds, and the replay ends in the recorded run's state.
TEST(PadRun, AControllerRunRecordedReplaysToTheSameState) {
    fs::path root = testScratchFolder();
    fs::path user = root / "played", replayUser = root / "replayed";
    fs::create_directories(root);
    ASSERT_TRUE(fs::exists(fs::path(testDataRoot()) / "data/stage/map_00_00.csv")) << "the content is not built";
    writeOpenedSave(user);
    if (HasFatalFailure()) return;
    fs::copy(user, replayUser, fs::copy_options::recursive);
    int code = playWithTheController(user, (root / "run.txt").string());
    ASSERT_EQ(code, 0);
    ASSERT_EQ(s_run.step, DONE) << "stopped at '" << kStepNames[s_run.step] << "'";
    ASSERT_GT(s_run.questionPasses, 0) << "the question was answered with the controller";
    ASSERT_EQ(writeStateDump((root / "played.dump").c_str()), 0);

    std::string recording = fileText(root / "run.txt");
    ScriptParse parse = parseInputScript(recording, "run.txt");
    ASSERT_EQ(parse.error, "");
    int checks = 0;
    for (const ScriptCommand& c : parse.commands) checks += c.op == SCRIPT_CHECK;
    EXPECT_GT(checks, 3);
    for (const char* line : {" pad connect\n", " pad A down\n", " pad B up\n", " pad Start down\n",
                             " pad left-stick ", " pad right-trigger 1\n", " answer no\n"})
        EXPECT_NE(recording.find(line), std::string::npos) << "no '" << line << "' in the recording";
    EXPECT_EQ(parse.commands.front().frame, 1) << "the chooser's passes are not the recording's";
    EXPECT_NE(parse.commands.front().op, SCRIPT_PAD_CONNECT) << "a replay would answer its chooser by it";

    // The replay as the recording's own header says to run it, with a dump on its last frame.
    size_t quit = recording.rfind('\n', recording.size() - 2);
    ASSERT_NE(quit, std::string::npos);
    std::string last = recording.substr(quit + 1);
    ASSERT_NE(last.find(" quit"), std::string::npos) << last;
    std::string frame = last.substr(0, last.find(' '));
    recording.insert(quit + 1, frame + " dump " + (root / "replayed.dump").string() + "\n");
    std::ofstream(root / "replay.txt", std::ios::binary) << recording;
    std::ostringstream command;
    command << "'" << LW_GAME_EXE << "' --headless --lang ja --data '" << testDataRoot() << "' --user-dir '"
            << replayUser.string() << "' --script '" << (root / "replay.txt").string() << "' > '"
            << (root / "out.txt").string() << "' 2>&1";
    int status = std::system(command.str().c_str());
    std::string output = fileText(root / "out.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_EQ(output.find("parted"), std::string::npos) << output;
    EXPECT_EQ(fileText(root / "replayed.dump"), fileText(root / "played.dump"));

    // The stage's clear was kept as a best replay with the controller's lines too, and plays back with
    // every check holding.
    fs::path kept = user / "save" / fs::path(keptReplayPath(kStage, 0, 1)).filename();
    std::string keptText = fileText(kept);
    ASSERT_NE(keptText.find(" pad connect\n"), std::string::npos) << kept;
    ASSERT_NE(keptText.find(" check "), std::string::npos) << kept;
    std::ostringstream watch;
    watch << "'" << LW_GAME_EXE << "' --headless --lang ja --data '" << testDataRoot() << "' --user-dir '"
          << (root / "watched").string() << "' --script '" << kept.string() << "' > '"
          << (root / "watch.txt").string() << "' 2>&1";
    status = std::system(watch.str().c_str());
    output = fileText(root / "watch.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_EQ(output.find("parted"), std::string::npos) << output;
    fs::remove_all(root);
}

} // namespace
