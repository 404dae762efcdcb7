// A player's first evening, in a real X window: the built game started with a fresh user folder,
// the display-mode chooser answered with the mouse, the title to stage 0, the talk skipped with S, a
// tower built under the centre marker, the stage fast-forwarded with F held to its clear, the
// closing talk clicked through to the result, back to the title, and the close button's question
// answered Yes. At each step the X picture of the window must be the game's own frame; at the end
// the save file must hold the result and the opened stage.
//
// The game writes its own frames through an input script (screenshot, dump and close at fixed
// passes). The scripted close stops the game inside its question box, so the X picture and the
// written frame show the same pass; the test answers No with the Escape key and plays on with real
// X input. The last question comes from the window's own close button.
#include "x_driver.h"

#include "control/game_scene.h"
#include "platform/kit.h"
#include "shell/shell.h"
#include "stage/map_grid.h"
#include "control/stage_setup.h"
#include "state/game.h"
#include "state/stage_data.h"
#include "state/save_data.h"
#include "title/title.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kGameWindow = "Lanternward  Ver1.10a";
const char* const kChooserWindow = "Lanternward";
const char* const kQuestion = "確認";

// Passes at which the game stops in the close question (and writes its frame and state). Each step is
// judged from what the game wrote at a stop, so a lost input is given again at the next one.
constexpr int kOpeningFirst = 100, kOpeningStep = 100, kOpeningChecks = 9; // the title and the talk
constexpr int kBuildFirst = 1000, kBuildStep = 60, kBuildChecks = 12;
constexpr int kEndFirst = 8000, kEndStep = 100, kEndChecks = 140;

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where the centre marker must stand to build on stage 0: a tower floor the camera can reach,
// found with the game's own stage set-up in the headless kit.
struct BuildSpot {
    int col = -1, row = -1, floor = 0; // floor 1 ground, 2 upper (the upper one wins)
    int scrollX = 0, scrollY = 0;      // the camera that brings it under the marker
    bool found = false;
};

BuildSpot findBuildSpot(const std::string& dataRoot, const fs::path& scratch) {
    BuildSpot best;
    kitUseHeadless(1);
    setDataRoot(dataRoot.c_str());
    g_screenWidth = 800;
    g_screenHeight = 600;
    setGraphMode(800, 600, 32, 60);
    if (kitInit() == -1) return best;
    setDrawTarget(kBackBuffer);
    setUserDir(scratch.string());
    g_selectedStage = 0;
    g_selectedMode = 0;
    setUpStage();
    const MapGrid& grid = *g_game.map;
    long bestDistance = -1;
    for (int row = 0; row < grid.rows; ++row)
        for (int col = 0; col < grid.cols; ++col) {
            int floor = 0;
            if (g_game.cellInfo[(0 * grid.rows + row) * grid.cols + col].placeable == 1) floor = 1;
            if (g_game.cellInfo[(1 * grid.rows + row) * grid.cols + col].placeable == 1) floor = 2;
            if (floor == 0) continue;
            int sx = std::clamp(400 - (32 * col + 16), g_stage.scrollMinX, g_stage.scrollMaxX);
            int sy = std::clamp(300 - (32 * row + 16), g_stage.scrollMinY, g_stage.scrollMaxY);
            if ((400 - sx) / 32 != col || (300 - sy) / 32 != row) continue; // out of the camera's reach
            long dx = sx - g_game.scrollX, dy = sy - g_game.scrollY, d = dx * dx + dy * dy;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = {col, row, floor, sx, sy, true};
            }
        }
    gameSceneTeardown();
    kitEnd();
    return best;
}

// One run of the game and what the test saw of it.
class PlayerPath {
public:
    PlayerPath(fs::path work) : work_(std::move(work)) {}
    ~PlayerPath() {
        if (game_ > 0) waitProgram(game_, 0);
    }

    fs::path work_;
    pid_t game_ = 0;
    std::string window_;
    std::ostringstream log_;

    fs::path frame(int pass) const { return work_ / ("frame_" + std::to_string(pass) + ".png"); }
    fs::path dump(int pass) const { return work_ / ("state_" + std::to_string(pass) + ".json"); }

    void writeScript(const std::vector<int>& passes) {
        std::ofstream s(work_ / "script.txt");
        for (int pass : passes)
            s << pass << " screenshot " << frame(pass).string() << "\n"
              << pass << " dump " << dump(pass).string() << "\n"
              << pass << " close\n";
    }

    std::string report() {
        return "steps:\n" + log_.str() + "\ngame output:\n" + readText(work_ / "game.log");
    }

    // Waits for the question of a scripted stop and compares the window with the frame of that pass.
    // Returns the differing pixels (-1 when a picture is missing); the box stays open.
    long stopAt(int pass, nlohmann::json& state, std::string& box) {
        if (!answered_) {
            box.clear();
            log_ << "pass " << pass << ": the last question box never went\n";
            return -2;
        }
        box = waitWindow(kQuestion, game_, 240000);
        if (box.empty()) {
            log_ << "pass " << pass << ": no question box (game ended or stalled)\n";
            return -2;
        }
        // The frame and dump are written before the box opens, in the same pass.
        long differing = differingPixels(window_, box, frame(pass).string(),
                                         (work_ / ("x_" + std::to_string(pass) + ".png")).string());
        std::ifstream in(dump(pass));
        state = nlohmann::json::parse(in, nullptr, false);
        log_ << "pass " << pass << ": differing " << differing;
        if (state.is_object())
            log_ << ", frameCount " << state.value("frameCount", -1) << ", cursorMode " << state.value("cursorMode", -1)
                 << ", buildAllowed " << state.value("buildAllowed", -1) << ", towers " << state.value("towerCount", -1)
                 << ", cleared " << state.value("cleared", -1) << ", afterTalk step "
                 << state["afterTalk"].value("step", -1);
        log_ << "\n";
        return differing;
    }

    // No, with the Escape key sent to the box; the game window never loses the focus, so the game
    // is active on its first frame after the box. A pointer move or a press given while the box is up
    // waits in the game's queue and counts in that frame, so the game's pass schedule does not race
    // the test; every step is judged again at the next stop and given again when it did not take.
    // LINE is a short click, for the talk, where a held button turns a line every half second.
    enum Hand { NOTHING, MOVE, CLICK, LINE };
    void answerNo(const std::string& box, Hand hand = NOTHING, int x = 0, int y = 0) {
        Geometry b = windowGeometry(box), w = windowGeometry(window_);
        bool underBox = x + w.x >= b.x && x + w.x < b.x + b.w && y + w.y >= b.y && y + w.y < b.y + b.h;
        bool early = hand != NOTHING && !underBox;
        if (early && hand == MOVE) moveMouse(window_, x, y);
        if (early && hand != MOVE) pressAt(window_, x, y);
        answered_ = answerBox(box, "Escape");
        if (!answered_) log_ << "  the box did not take Escape\n";
        if (hand == CLICK || hand == LINE) {
            if (!early) pressAt(window_, x, y);
            shellOutput("sleep 0.1");
            releaseButton();
        }
        if (hand == MOVE && !early) moveMouse(window_, x, y);
        if (hand != NOTHING)
            log_ << (hand == MOVE ? "  move " : "  click ") << x << "," << y << (early ? " under the box's stop\n" : "\n");
    }
    bool answered_ = true;
};

// The save record as the game wrote it.
bool readSave(const fs::path& file, SaveData& save) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.read(reinterpret_cast<char*>(&save), sizeof save);
    return in.gcount() == (std::streamsize)sizeof save && in.peek() == EOF;
}

} // namespace

TEST(PlayerPath, FromTheChooserThroughStageZeroToTheCloseButton) {
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "import", "compare", "convert"})
        if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string dataRoot = LW_GAME_DIR;
    if (!fs::exists(dataRoot + "/data/stage/map_00_00.csv")) GTEST_SKIP() << "the game's content is not built";

    // a folder of this run's own: two checkouts may run the test at once
    fs::path work = fs::path(::testing::TempDir()) / ("lw_player_path_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path home = work / "home"; // a fresh user folder, not made yet

    BuildSpot spot = findBuildSpot(dataRoot, work / "survey");
    ASSERT_TRUE(spot.found) << "stage 0 has no tower floor the camera can reach";

    PlayerPath path(work);
    std::vector<int> passes;
    for (int i = 0; i < kOpeningChecks; ++i) passes.push_back(kOpeningFirst + i * kOpeningStep);
    for (int i = 0; i < kBuildChecks; ++i) passes.push_back(kBuildFirst + i * kBuildStep);
    for (int i = 0; i < kEndChecks; ++i) passes.push_back(kEndFirst + i * kEndStep);
    path.writeScript(passes);

    ASSERT_TRUE(startXServer(1280, 1024)) << "Xvfb did not start";
    struct ServerGuard {
        ~ServerGuard() { stopXServer(); }
    } serverGuard;

    // No options but the language (pinned to Japanese) and the script that writes the game's own
    // frames; the user folder from the environment, as a player's shell would set it. No sound card
    // under Xvfb.
    path.game_ = startProgram({LW_GAME_EXE, "--lang", "ja", "--script", (work / "script.txt").string()},
                              {"LANTERNWARD_HOME=" + home.string(), "SDL_AUDIODRIVER=dummy"},
                              (work / "game.log").string());
    ASSERT_GT(path.game_, 0);

    // Why the game is gone, when it is.
    auto gameEnd = [&] {
        int code = 0;
        return path.game_ > 0 && !programRunning(path.game_, code)
                   ? "; the game ended with code " + std::to_string(code) + "\n"
                   : std::string("\n");
    };

    // 1. The display-mode chooser: the 800 x 600 window, then "ゲーム起動". Every click is given again
    // until what it causes is seen; a loaded machine may take long to start the game, so the waits
    // last as long as the game runs, within a bound.
    std::string chooser = waitWindow(kChooserWindow, path.game_, 180000);
    ASSERT_FALSE(chooser.empty()) << "the chooser never appeared" << gameEnd() << path.report();
    ASSERT_TRUE(waitViewable(chooser, 60000)) << "the chooser was never shown" << gameEnd() << path.report();
    Geometry c = windowGeometry(chooser);
    EXPECT_EQ(c.w, 320);
    EXPECT_EQ(c.h, 254);
    // The window choice is remembered in config.ini at once.
    auto chosen = [&] { return readText(home / "config.ini").find("Mode=1") != std::string::npos; };
    for (int tries = 0; tries < 10 && !chosen(); ++tries) {
        clickAt(chooser, 100, 82);
        path.log_ << "clicked ウィンドウ(800×600)\n";
        waitUntil(chosen, 5000);
    }
    ASSERT_TRUE(chosen()) << "the chooser never took the window choice:\n" << readText(home / "config.ini") << gameEnd()
                          << path.report();
    // "ゲーム起動" took once the chooser has gone.
    for (int tries = 0; tries < 10 && !windowNamed(kChooserWindow).empty(); ++tries) {
        clickAt(chooser, 160, 185);
        path.log_ << "clicked ゲーム起動\n";
        waitWindowGone(kChooserWindow, 5000);
    }
    ASSERT_TRUE(windowNamed(kChooserWindow).empty()) << "the chooser never took ゲーム起動" << gameEnd() << path.report();
    path.window_ = waitWindow(kGameWindow, path.game_, 180000);
    ASSERT_FALSE(path.window_.empty()) << "the game window never appeared after the chooser" << gameEnd() << path.report();
    ASSERT_TRUE(waitViewable(path.window_, 60000)) << "the game window was never shown\n" << path.report();
    Geometry g = windowGeometry(path.window_);
    EXPECT_EQ(g.w, 800);
    EXPECT_EQ(g.h, 600);
    ASSERT_TRUE(focusWindow(path.window_)) << "the game window never took the focus\n" << path.report();

    nlohmann::json state;
    std::string box;

    // 2. The title: start, the first stage, normal mode; then stage 0's opening talk, skipped with S.
    // The title stands still between stops, so a click took when the next stop's frame is another
    // screen; a lost one is given again. The stage's set-up puts the cursor in map mode (the title
    // leaves it 0); the talk is over once building is allowed.
    const struct {
        int x, y;
        const char* what;
    } titleSteps[] = {
        {400, 410, "the top screen: ゲーム開始"},
        {110, 500, "the stage carousel: decide stage 0"},
        {110, 500, "the mode screen: decide normal"},
    };
    size_t titleStep = 0;
    int lastTitlePass = 0;
    bool inStage = false, talkSkipped = false;
    for (int i = 0; i < kOpeningChecks; ++i) {
        int pass = kOpeningFirst + i * kOpeningStep;
        EXPECT_EQ(path.stopAt(pass, state, box), 0) << "the opening, pass " << pass << "\n" << path.report();
        ASSERT_FALSE(box.empty()) << path.report();
        ASSERT_TRUE(state.is_object()) << path.report();
        if (state["cursorMode"].get<int>() == 0) {
            if (lastTitlePass > 0) {
                long changed = differingPixels(path.frame(lastTitlePass).string(), path.frame(pass).string());
                path.log_ << "  the title changed in " << changed << " pixels since pass " << lastTitlePass << "\n";
                if (changed > 800 * 600 / 10 && titleStep < std::size(titleSteps)) ++titleStep;
            }
            lastTitlePass = pass;
            if (titleStep == std::size(titleSteps)) {
                path.answerNo(box); // normal mode decided: the title fades out into the stage
                continue;
            }
            path.answerNo(box, PlayerPath::CLICK, titleSteps[titleStep].x, titleSteps[titleStep].y);
            path.log_ << "clicked " << titleSteps[titleStep].what << "\n";
            continue;
        }
        if (!inStage) {
            inStage = true;
            EXPECT_EQ(state["stage"], 0);
            EXPECT_EQ(state["mode"], 0);
            EXPECT_EQ(state["buildAllowed"], 0) << "the talk waits for the player";
        }
        talkSkipped = state["buildAllowed"] == 1;
        path.answerNo(box);
        if (!talkSkipped) {
            pressKey(path.window_, "s");
            path.log_ << "pressed S in the talk\n";
        }
    }
    ASSERT_TRUE(inStage) << "the title never started stage 0\n" << path.report();

    // 4. One tower: the mouse scrolls the map until the floor is under the centre marker, a click
    // opens the panel, a click on the first kind builds it.
    bool built = false, panelSeen = false;
    for (int i = 0; i < kBuildChecks; ++i) {
        int pass = kBuildFirst + i * kBuildStep;
        EXPECT_EQ(path.stopAt(pass, state, box), 0) << "building, pass " << pass << "\n" << path.report();
        ASSERT_FALSE(box.empty()) << path.report();
        ASSERT_TRUE(state.is_object()) << path.report();
        if (state["buildAllowed"] != 1) {
            path.answerNo(box);
            pressKey(path.window_, "s");
            path.log_ << "pressed S in the talk again\n";
            continue;
        }
        talkSkipped = true;
        if (built) {
            path.answerNo(box);
        } else if (state["towerCount"].get<int>() >= 1) {
            built = true;
            EXPECT_EQ(state["waveStarted"], 1) << "the first tower starts the wave";
            path.answerNo(box);
            path.log_ << "built; F held\n";
            holdKey(path.window_, "f", true);
        } else if (state["cursorMode"] == 2) {
            panelSeen = true;
            path.answerNo(box, PlayerPath::CLICK, 172, 186); // the first kind on the panel
        } else if (state["cursorCol"] == spot.col && state["cursorRow"] == spot.row &&
                   state["cursorFloor"] == spot.floor) {
            path.answerNo(box, PlayerPath::CLICK, 400, 300); // the floor under the centre marker
        } else {
            // the map moves by the mouse's offset from the centre, at most most of a half screen a frame
            int dx = std::clamp(spot.scrollX - state["scrollX"].get<int>(), -350, 350);
            int dy = std::clamp(spot.scrollY - state["scrollY"].get<int>(), -250, 250);
            path.answerNo(box, PlayerPath::MOVE, 400 - dx, 300 - dy);
        }
    }
    ASSERT_TRUE(talkSkipped) << "S never skipped the opening talk\n" << path.report();
    ASSERT_TRUE(panelSeen) << "the tower panel never opened\n" << path.report();
    ASSERT_TRUE(built) << "no tower was built at col " << spot.col << " row " << spot.row << "\n" << path.report();

    // 5. Fast-forward to the clear, click through the closing talk, read the result, back to the title.
    bool cleared = false, resultRead = false, left = false;
    int score = 0, resultPass = 0;
    for (int i = 0; i < kEndChecks && !left; ++i) {
        int pass = kEndFirst + i * kEndStep;
        long differing = path.stopAt(pass, state, box);
        ASSERT_FALSE(box.empty()) << path.report();
        ASSERT_TRUE(state.is_object()) << path.report();
        if (resultRead) {
            // the stage has been left once the picture is another screen: the title again
            long changed = differingPixels(path.frame(resultPass).string(), path.frame(pass).string());
            path.log_ << "  changed in " << changed << " pixels since the result\n";
            if (changed <= 800 * 600 / 10) {
                path.answerNo(box, PlayerPath::CLICK, 400, 300); // the click to leave was lost
                continue;
            }
            EXPECT_EQ(differing, 0) << "the title after the stage\n" << path.report();
            left = true;
            path.answerNo(box);
            break;
        }
        ASSERT_EQ(state["lost"], 0) << "stage 0 was lost with one tower\n" << path.report();
        if (!cleared && state["cleared"] == 1) {
            cleared = true;
            path.answerNo(box);
            holdKey(path.window_, "f", false);
            continue;
        }
        if (!cleared) {
            path.answerNo(box);
            continue;
        }
        int step = state["afterTalk"]["step"].get<int>();
        const int closingEnd = 5; // stage 0's closing talk has steps 1-4, the result panel 5-9
        if (step == closingEnd + 5) {
            EXPECT_EQ(differing, 0) << "the result panel\n" << path.report();
            score = state["scoreTotal"].get<int>();
            EXPECT_GT(score, 0);
            EXPECT_LT(state["soulsLost"].get<int>(), 20);
            resultRead = true;
            resultPass = pass;
        }
        // a click for the next line of talk, and one to leave the result
        if (step >= 1 && step < closingEnd) path.answerNo(box, PlayerPath::LINE, 400, 300);
        else if (resultRead) path.answerNo(box, PlayerPath::CLICK, 400, 300);
        else path.answerNo(box);
    }
    ASSERT_TRUE(cleared) << "stage 0 was not cleared in time\n" << path.report();
    ASSERT_TRUE(resultRead) << "the result panel never waited for its click\n" << path.report();
    ASSERT_TRUE(left) << "the game did not return to the title\n" << path.report();

    // 6. The window's close button asks; Yes ends the game with code 0. The button is pressed until
    // the question shows, and Return until the game has ended.
    std::string question;
    for (int tries = 0; tries < 10 && question.empty(); ++tries) {
        if (!sendCloseButton(path.window_)) path.log_ << "the close button's message was not delivered\n";
        question = waitWindow(kQuestion, path.game_, 5000);
    }
    ASSERT_FALSE(question.empty()) << "the close button did not ask\n" << path.report();
    int exitCode = 0;
    bool ended = false;
    for (int tries = 0; tries < 10 && !ended; ++tries) {
        std::string stillAsking = windowNamed(kQuestion);
        if (!stillAsking.empty()) shellOutput("timeout 20 xdotool key --window " + stillAsking + " Return");
        for (int waited = 0; waited < 3000 && !ended; waited += 100) {
            ended = !programRunning(path.game_, exitCode);
            if (!ended) shellOutput("sleep 0.1");
        }
    }
    if (!ended) exitCode = waitProgram(path.game_, 1000);
    path.game_ = 0;
    EXPECT_TRUE(ended) << "Yes did not end the game\n" << path.report();
    EXPECT_EQ(exitCode, 0) << path.report();

    // 7. The save file holds the clear, its score as the best, and stage 1 opened.
    SaveData save{};
    ASSERT_TRUE(readSave(home / "save" / "gsd.dat", save)) << "save/gsd.dat missing or not 155,792 bytes";
    const ModeRecord& normal = save.stageRecords[0].modes[0];
    EXPECT_EQ(normal.cleared, 1);
    EXPECT_EQ(normal.bestScores[0], score);
    EXPECT_EQ(normal.bestScores[1], 0);
    EXPECT_EQ(save.stageRecords[0].modes[1].cleared, 0);
    EXPECT_EQ(save.unlockedStages, 2);
    EXPECT_EQ(save.stageRecords[1].modes[0].cleared, 0);
    EXPECT_EQ(save.bgmVolume, 255);
    EXPECT_EQ(save.seVolume, 255);
    EXPECT_EQ(save.darknessOption, 1);

    std::cout << path.report();
    if (!HasFailure()) fs::remove_all(work);
}
