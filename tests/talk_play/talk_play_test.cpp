// The stage talks played through the game's own frame on the headless kit, with the scripts, stage
// files and pictures this build made: holding the left button through the first stage's talk, S in
// the lead-in, and the last stage going straight to its result panel.
//
// The expected frames come from the pacing rules themselves (a 60-frame lead-in, then a held button
// moves on one line every 30 frames, play on the first frame of the play step) and from the number
// of steps the script loader reads, never from a run of the game.
#include "common/scene_run.h"

#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/shell.h"
#include "sim/stage_pacing.h"
#include "control/stage_setup.h"
#include "state/game.h"
#include "stage/stage_tables.h"
#include "state/stage_data.h"
#include "talk/talk_scripts.h"
#include "title/title.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The pacing rules, written out here so that the game's own constants are checked, not reused.
constexpr int kRuleLeadIn = 60;      // frames before the first line
constexpr int kRuleHeldPerLine = 30; // frames a line stays while the button is held
constexpr int kRuleFirstStageP = 200; // P granted when the first stage allows building
constexpr int kRuleLastStageClearPause = 300; // ticks between the last stage's clear and its panel
constexpr int kPanelX = 287, kPanelY = 215;

// The folder holding the built data/ of this build or of LANTERNWARD_TEST_DATA's build.
std::string builtDataRoot() {
    const char* env = std::getenv("LANTERNWARD_TEST_DATA");
    return env && *env ? env : LW_BINARY_DIR;
}

// A stage file's name inside data/stage/.
std::string stageFile(const char* what, int stage, int mode) {
    char name[64];
    stageFileName(name, sizeof name, what, stage, mode);
    return fs::path(name).filename().string();
}

// Opaque pixels of a picture, and how many of them the last presented frame shows unchanged with the
// picture's top-left at (x, y).
struct PictureMatch {
    int opaque = 0;
    int same = 0;
};

PictureMatch pictureInFrame(int image, int x, int y) {
    PictureMatch m;
    int w = 0, h = 0, pitch = 0;
    const uint32_t* pic = imagePixels(image, &w, &h, &pitch);
    const uint32_t* frame = framePixels();
    if (!pic || !frame) return m;
    for (int py = 0; py < h; py++)
        for (int px = 0; px < w; px++) {
            uint32_t p = pic[py * pitch + px];
            int fx = x + px, fy = y + py;
            if ((p >> 24) != 0xFF || fx < 0 || fx >= 800 || fy < 0 || fy >= 600) continue;
            ++m.opaque;
            uint32_t f = frame[fy * 800 + fx];
            bool close = true; // one step of rounding in the blend is allowed per channel
            for (int shift : {0, 8, 16}) {
                int d = int((p >> shift) & 0xFF) - int((f >> shift) & 0xFF);
                if (d < -1 || d > 1) close = false;
            }
            if (close) ++m.same;
        }
    return m;
}

class TalkPlay : public SceneRun {
protected:
    void SetUp() override {
        SceneRun::SetUp();
        if (HasFatalFailure()) return;
        built = fs::path(builtDataRoot()) / "data";
        // the game's own drawing, so that drawFrame presents what a player would see
        g_sceneHooks[SCENE_GAME].draw = kSceneHooks[SCENE_GAME].draw;
        setDrawTarget(kBackBuffer);
    }

    // The built data/<sub> folder seen from the stage folder, which keeps its silent music and its
    // own user folder. False when this build has not made it.
    bool linkBuilt(const char* sub, const std::string& mustHold) {
        fs::path from = built / sub;
        if (!fs::exists(from / mustHold)) return false;
        fs::create_directory_symlink(from, fs::path(root) / "data" / sub);
        return true;
    }

    // The first game frame of a stage whose files are already in place; the stage is set up and
    // its first tick runs in it.
    void enterLinkedStage(int stage, int mode) {
        g_selectedStage = stage;
        g_selectedMode = mode;
        g_nextScene = SCENE_GAME;
        frames(1);
        ASSERT_EQ(g_currentScene, SCENE_GAME);
        ASSERT_EQ(g_game.stage, stage);
    }

    // The built scripts, read by the game's loader and made the scripts in use.
    void loadBuiltScripts() {
        char bad[1024] = "";
        DataError error{};
        std::string folder = (built / "talk").string();
        ASSERT_EQ(loadTalkScriptsFrom(folder.c_str(), bad, sizeof bad, &error), 0)
            << bad << ":" << error.line << ": " << error.what;
    }

    // The number of before-wave steps of a stage as the script loader read them.
    int loadedBeforeSteps(int stage) {
        int n = 0;
        while (beforeTalkStep(stage, 0, n + 1)) ++n;
        return n;
    }

    void frameDrawn() {
        updateFrame();
        drawFrame();
    }

    fs::path built;
};

#define REQUIRE_BUILT(sub, file)                                                                     \
    do {                                                                                             \
        if (!linkBuilt(sub, file)) GTEST_SKIP() << "the built " << (built / sub / file) << " is absent"; \
    } while (0)

// ---- Holding the left button through the first stage's talk -----------------------------------

TEST_F(TalkPlay, HoldingTheLeftButtonFromTheStartReachesPlayOnTheFramePacingGives) {
    REQUIRE_BUILT("talk", "before_00.txt");
    REQUIRE_BUILT("stage", stageFile("map", 0, 0));

    // The first stage allows play under its last step (the instruction to the player), so its
    // play step is the number of steps its script has.
    loadBuiltScripts();
    ASSERT_FALSE(HasFatalFailure());
    const int steps = loadedBeforeSteps(0);
    ASSERT_GT(steps, 1);
    const int playStepOf0 = steps;
    EXPECT_EQ(stagePlayStep(0), playStepOf0) << "the talk shape and the loaded script disagree";
    EXPECT_EQ(playStep(0), playStepOf0) << "the pacing table and the loaded script disagree";

    // Counting the set-up frame as frame 1, step s begins on frame 60 + 30 (s - 1) and play is
    // allowed on the next frame, the first that runs on the play step.
    auto stepBegins = [](int s) { return kRuleLeadIn + kRuleHeldPerLine * (s - 1); };
    const int playFrame = stepBegins(playStepOf0) + 1;

    button(1, 1); // held from before the stage opens
    enterLinkedStage(0, 0);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<int> began(size_t(playStepOf0) + 1, -1);
    int lastStep = g_game.beforeTalk.step;
    EXPECT_EQ(lastStep, 0);
    for (int frame = 2; frame < playFrame; frame++) {
        frames(1);
        int s = g_game.beforeTalk.step;
        if (s != lastStep) {
            ASSERT_EQ(s, lastStep + 1) << "frame " << frame;
            ASSERT_LE(s, playStepOf0) << "frame " << frame;
            began[size_t(s)] = frame;
            lastStep = s;
        }
        ASSERT_EQ(g_game.buildAllowed, 0) << "building allowed early, frame " << frame << ", step " << s;
    }
    for (int s = 1; s <= playStepOf0; s++) EXPECT_EQ(began[size_t(s)], stepBegins(s)) << "step " << s;

    // One frame before: the play step has just begun, but play is not yet allowed.
    EXPECT_EQ(g_game.beforeTalk.step, playStepOf0);
    EXPECT_EQ(g_game.beforeTalk.count, 0);
    EXPECT_EQ(g_game.buildAllowed, 0);
    EXPECT_NE(int(g_game.p), kRuleFirstStageP);

    frames(1); // playFrame
    EXPECT_EQ(g_game.beforeTalk.step, playStepOf0);
    EXPECT_EQ(g_game.buildAllowed, 1);
    EXPECT_EQ(g_game.p, double(kRuleFirstStageP));
    EXPECT_EQ(g_game.waveStarted, 0);
    ASSERT_NE(beforeTalkStep(0, 0, g_game.beforeTalk.step), nullptr) << "the instruction stays on screen";
    EXPECT_EQ(beforeTalkStep(0, 0, g_game.beforeTalk.step)->colour, 0);
}

// ---- S in the lead-in --------------------------------------------------------------------------

class SkipInLeadIn : public TalkPlay, public ::testing::WithParamInterface<int> {};

// S pressed on frame f of the lead-in (frame 1 sets the stage up, frame 60 is the lead-in's last).
TEST_P(SkipInLeadIn, EndsTheTalkOnThatFrameWithTheStartingP) {
    REQUIRE_BUILT("talk", "before_00.txt");
    REQUIRE_BUILT("stage", stageFile("map", 0, 0));
    const int pressFrame = GetParam();

    if (pressFrame == 1) {
        key(KEY_S, 1);
        enterLinkedStage(0, 0);
        ASSERT_FALSE(HasFatalFailure());
    } else {
        enterLinkedStage(0, 0);
        ASSERT_FALSE(HasFatalFailure());
        frames(pressFrame - 2);
        ASSERT_EQ(g_game.beforeTalk.step, 0);
        ASSERT_EQ(g_game.beforeTalk.count, pressFrame - 1);
        ASSERT_EQ(g_game.buildAllowed, 0);
        ASSERT_NE(int(g_game.p), kRuleFirstStageP);
        key(KEY_S, 1);
        frames(1);
    }
    EXPECT_EQ(g_game.beforeTalk.step, kIntMax);
    EXPECT_EQ(g_game.buildAllowed, 1);
    EXPECT_EQ(g_game.p, double(kRuleFirstStageP));
    EXPECT_EQ(beforeTalkStep(0, 0, g_game.beforeTalk.step), nullptr) << "nothing of the talk is left to draw";

    // Holding S, then pressing it again, changes nothing more.
    frames(10);
    key(KEY_S, 0);
    frames(kRuleHeldPerLine);
    tapKey(KEY_S);
    frames(kRuleLeadIn);
    EXPECT_EQ(g_game.beforeTalk.step, kIntMax);
    EXPECT_EQ(g_game.buildAllowed, 1);
    EXPECT_EQ(g_game.p, double(kRuleFirstStageP));
}

INSTANTIATE_TEST_SUITE_P(LeadInFrames, SkipInLeadIn, ::testing::Values(1, 2, 30, kRuleLeadIn),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Frame" + std::to_string(info.param);
                         });

// ---- The last stage's clear goes straight to the result panel ----------------------------------

TEST_F(TalkPlay, TheLastStageShowsItsResultPanelRightAfterTheClear) {
    REQUIRE_BUILT("talk", "before_21.txt");
    REQUIRE_BUILT("img", "game/system/result_frame_img.png");

    // The scripts: the last stage's after-clear sequence is the six result steps and nothing else,
    // the first of them the panel fading in.
    loadBuiltScripts();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(talkAfterStepCount(21, 0), 6);
    const int kinds[6] = {0, 1, 2, 3, 4, 4};
    for (int s = 1; s <= 6; s++) {
        const TalkStep* step = afterTalkStep(21, 0, s);
        ASSERT_NE(step, nullptr) << "step " << s;
        EXPECT_EQ(step->result, kinds[s - 1]) << "step " << s;
        EXPECT_EQ(step->lineCount, 0) << "step " << s;
    }
    EXPECT_EQ(afterTalkStep(21, 0, 7), nullptr);

    // A small stage with one thief: skip the talk, build, and let the thief leave with a soul.
    enterStage(21, 0, oneThief());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(g_stage.resultFrameImg, 0) << "result_frame_img did not load";
    frames(2);
    tapKey(KEY_S);
    ASSERT_EQ(g_game.buildAllowed, 1);
    buildHere(TOVRA);
    ASSERT_FALSE(HasFatalFailure());
    playUntilOver(20000);
    ASSERT_EQ(g_game.cleared, 1);
    ASSERT_EQ(g_game.lost, 0);
    ASSERT_EQ(g_game.afterTalk.step, 0);
    ASSERT_EQ(g_game.afterTalk.count, 0);

    // The clear pause: nothing of the talk or the panel is shown. Its last frame is the reference.
    for (int t = 1; t <= kRuleLastStageClearPause; t++) {
        frameDrawn();
        ASSERT_EQ(g_game.afterTalk.step, t < kRuleLastStageClearPause ? 0 : 1) << "tick " << t;
        if (t == kRuleLastStageClearPause - 1) {
            PictureMatch before = pictureInFrame(g_stage.resultFrameImg, kPanelX, kPanelY);
            ASSERT_GT(before.opaque, 1000);
            EXPECT_LT(before.same, before.opaque / 2) << "the panel is shown during the clear pause";
        }
    }
    // The first step after the pause is the panel itself, fading in by 20 a frame.
    const TalkStep* first = afterTalkStep(21, 0, g_game.afterTalk.step);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->result, 0);
    while (g_game.afterTalk.step == 1 && g_game.afterTalk.count < 13) frameDrawn();
    ASSERT_EQ(g_game.afterTalk.step, 1);
    PictureMatch shown = pictureInFrame(g_stage.resultFrameImg, kPanelX, kPanelY);
    EXPECT_EQ(shown.same, shown.opaque) << "the result panel is not drawn whole at (287, 215)";
    EXPECT_GT(shown.opaque, 1000);
}

} // namespace
