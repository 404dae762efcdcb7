// Recordings: the header and check lines read back, a tampered recording stops at a check naming
// the frame, and the three best clears of a stage keep their replays, which watching leaves alone.
#include "replay_fixture.h"

#include "platform/kit.h"
#include "shell/input_script.h"
#include "shell/recorder.h"
#include "shell/replay_watch.h"
#include "shell/shell.h"
#include "shell/state_check.h"
#include "state/frame.h"
#include "state/game.h"
#include "state/record_values.h"
#include "state/save_data.h"
#include "title/title.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

namespace {

TEST(RecordingText, HeaderAndCheckReadBack) {
    RecordingHeader h;
    h.hasData = true;
    h.data = 0x0123456789abcdefull;
    h.hasRandom = true;
    h.seed = 4000000000u;
    h.draws = 987654321ull;
    h.stage = 21;
    h.mode = 1;
    h.score = 4321;
    h.version = "Ver1.10a";
    RecordingHeader back = readRecordingHeader(recordingHeaderText(h) + "1 mouse 3 4\n# stage 2 0\n");
    EXPECT_EQ(back.data, h.data);
    EXPECT_EQ(back.seed, h.seed);
    EXPECT_EQ(back.draws, h.draws);
    EXPECT_EQ(back.stage, 21) << "comments after the first command are not the header";
    EXPECT_EQ(back.mode, 1);
    EXPECT_EQ(back.score, 4321);
    EXPECT_EQ(back.version, "Ver1.10a");
    EXPECT_FALSE(back.hasSettings);
    h.hasSettings = true;
    h.bgmVolume = 200;
    h.seVolume = 0;
    h.darkness = 0;
    back = readRecordingHeader(recordingHeaderText(h));
    EXPECT_EQ(back.error, "");
    EXPECT_TRUE(back.hasSettings);
    EXPECT_EQ(back.bgmVolume, 200);
    EXPECT_EQ(back.seVolume, 0);
    EXPECT_EQ(back.darkness, 0);

    StateCheck check{};
    for (int g = 0; g < kCheckGroups; ++g) check.group[g] = 0x01010101u * uint32_t(g + 1);
    check.whole = 0xfedcba9876543210ull;
    std::string text = checkText(check);
    StateCheck read{};
    ASSERT_TRUE(parseCheckText(text, read));
    EXPECT_EQ(firstDifferingGroup(check, read), -1);
    read.whole ^= 1; // a line whose groups all hold but whose whole hash is not theirs
    EXPECT_EQ(firstDifferingGroup(check, read), kCheckGroups);
    read.whole ^= 1;
    read.group[6] ^= 1;
    EXPECT_EQ(firstDifferingGroup(check, read), 6);
    EXPECT_STREQ(kCheckGroupNames[6], "towers");

    // The parser takes the check line a recording writes and refuses others with the line.
    EXPECT_EQ(parseInputScript("600 check " + text + "\n", "r.txt").error, "");
    const char* const bad[] = {"600 check\n", "600 check 123\n", "600 check 0123456789abcdef flow=1\n"};
    for (const char* line : bad) {
        ScriptParse p = parseInputScript(line, "r.txt");
        EXPECT_EQ(p.error.rfind("r.txt:1: 'check' takes", 0), 0u) << line << " -> " << p.error;
    }
    // The watch keys are script keys too.
    EXPECT_EQ(parseInputScript("5 key 1 down\n6 key 3 up\n", "r.txt").error, "");
}

// Header numbers out of range are refused naming the line, and the line is not taken: a random
// position far beyond any run would wind the generator on for hours.
TEST(RecordingText, HeaderNumbersOutOfRangeAreRefusedWithTheirLine) {
    struct Case {
        const char* line;
        const char* said;
    };
    const Case cases[] = {
        {"# random 1 100000000000", "2: 100000000000 numbers drawn before the first frame is beyond the 1000000000"},
        {"# random 4294967296 0", "2: the random seed 4294967296 is beyond 4294967295"},
        {"# stage 99 0", "2: '# stage 99 0' names no stage: the stage is 0-21 and the mode 0 or 1"},
        {"# stage 0 2", "2: '# stage 0 2' names no stage"},
        {"# stage -1 0", "2: '# stage -1 0' names no stage"},
        {"# score 99999999999", "2: the score 99999999999 is not 0-2147483647"},
        {"# settings 256 0 1", "2: '# settings 256 0 1': the volumes are 0-255 and the darkness option 0 or 1"},
        {"# settings 0 0 2", "2: '# settings 0 0 2': the volumes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RecordingHeader h = readRecordingHeader(std::string("# Lanternward recording\n") + c.line + "\n1 quit\n");
        EXPECT_EQ(h.error.rfind(c.said, 0), 0u) << h.error;
        EXPECT_FALSE(h.hasRandom);
        EXPECT_EQ(h.stage, -1);
        EXPECT_EQ(h.score, -1);
        EXPECT_FALSE(h.hasSettings);
    }
    RecordingHeader edge = readRecordingHeader("# random 4294967295 1000000000\n# stage 21 1\n# settings 255 0 0\n");
    EXPECT_EQ(edge.error, "");
    EXPECT_TRUE(edge.hasRandom);
    EXPECT_EQ(edge.draws, kMaxRecordedDraws);
    EXPECT_EQ(edge.stage, 21);
    EXPECT_TRUE(edge.hasSettings);
}

// The checks hash values: the same record with other bytes in the padding between its members
// hashes the same, and a change to one member, wherever it sits, changes its own group only.
TEST(StateChecks, HashValuesNotPadding) {
    Scene scene = g_currentScene;
    g_currentScene = SCENE_TITLE; // no stage: the floors and links are not read
    static Game valuesOnly;
    std::memset(static_cast<void*>(&g_game), 0x5a, sizeof(Game));
    g_game.map = nullptr;
    g_game.sortBuffer = nullptr;
    g_game.cellInfo = nullptr;
    StateCheck before = checkGameRecord();

    std::memset(static_cast<void*>(&valuesOnly), 0xa5, sizeof(Game));
    copyValues(valuesOnly, g_game);
    ASSERT_NE(std::memcmp(&valuesOnly, &g_game, sizeof(Game)), 0) << "the padding differs";
    std::memcpy(static_cast<void*>(&g_game), &valuesOnly, sizeof(Game));
    StateCheck repadded = checkGameRecord();
    EXPECT_EQ(firstDifferingGroup(before, repadded), -1);
    EXPECT_EQ(before.whole, repadded.whole);

    struct Change {
        const char* group;
        void (*apply)(Game&);
    };
    const Change changes[] = {
        {"flow", [](Game& g) { g.leaveAllowed ^= 1; }},
        {"score", [](Game& g) { g.afterTalk.blink += 1; }},
        {"cursor", [](Game& g) { g.leaveLength += 1; }},
        {"map", [](Game& g) { g.scrollX += 1; }},
        {"map", [](Game& g) { g.savedSeVolume += 1; }},
        {"economy", [](Game& g) { g.p = 0.5; }},
        {"units", [](Game& g) { g.enemy[kEnemies - 1].shieldGiven ^= 1; }},
        {"units", [](Game& g) { g.soul[kSouls - 1].path[kPathCapacity - 1].y += 1; }},
        {"units", [](Game& g) { g.nextSpawn += 1; }},
        {"units", [](Game& g) { g.lamps[kLamps - 1].glowCounter += 1; }},
        {"towers", [](Game& g) { g.tower[kTowers - 1].facing += 1; }},
        {"towers", [](Game& g) { g.towerKind[kTowerKinds - 1].canSell ^= 1; }},
        {"shots", [](Game& g) { g.bullet[kBullets - 1].alpha += 1; }},
        {"shots", [](Game& g) { g.stairOverlays.count += 1; }},
    };
    for (const Change& c : changes) {
        std::memcpy(static_cast<void*>(&g_game), &valuesOnly, sizeof(Game));
        c.apply(g_game);
        int group = firstDifferingGroup(before, checkGameRecord());
        ASSERT_GE(group, 0) << c.group << ": the change was not seen";
        EXPECT_STREQ(kCheckGroupNames[group], c.group);
    }
    std::memset(static_cast<void*>(&g_game), 0, sizeof(Game));
    g_currentScene = scene;
}

class Recordings : public ::testing::Test {
protected:
    void SetUp() override { openReplayKit(); }
    void TearDown() override {
        keepBestClears(1);
        closeReplayKit();
    }
};

TEST_F(Recordings, AClickMovedByAFrameFailsAtACheckNamingTheFrame) {
    std::string base = scratchFolder() + "/tamper";
    RecordedRun run = playAndRecord(0, 0, base + ".txt", base + ".json");
    ASSERT_TRUE(run.cleared);

    // The first click of the wave's play (after the talk), one frame later.
    std::istringstream lines(readText(run.script));
    std::string line, tampered;
    int movedFrom = 0;
    while (std::getline(lines, line)) {
        int frame = 0;
        char what[32] = {};
        if (!movedFrom && std::sscanf(line.c_str(), "%d %31s", &frame, what) == 2 && frame > 600 &&
            line.find(" down left") != std::string::npos) {
            movedFrom = frame;
            line = std::to_string(frame + 1) + " down left";
        }
        tampered += line + "\n";
    }
    ASSERT_GT(movedFrom, 0);
    writeText(base + "-moved.txt", tampered);

    ReplayResult replay = replayRecording(base + "-moved.txt", base + "-moved.json", run.frames + 10);
    EXPECT_TRUE(replay.failed);
    std::smatch m;
    std::regex said("parted from its recording at frame ([0-9]+) \\(script line [0-9]+\\): first in the field "
                    "group '([a-z]+)'");
    ASSERT_TRUE(std::regex_search(replay.errors, m, said)) << replay.errors;
    int frame = std::stoi(m[1]);
    EXPECT_GT(frame, movedFrom);
    EXPECT_LE(frame, movedFrom + 600) << "the next check after the change catches it";
    EXPECT_LT(replay.frames, run.frames) << "the replay stops there";
}

// Score places of the stage before a clear, the replays kept for them ("" none), and what the ranks
// hold after it: "new" the clear's own recording, else the old file's text, "" none.
struct KeepCase {
    const char* name;
    int scoreOffsets[3]; // the old scores: the clear's score plus these, kZero for an empty place (0)
    const char* before[3];
    const char* after[3];
};

constexpr int kZero = 1000000;

TEST_F(Recordings, BestThreeKeepTheirReplaysAndWatchingWritesNothing) {
    // The clear's score, from one run without keeping anything.
    keepBestClears(0);
    RecordedRun probe = playAndRecord(0, 0, "", scratchFolder() + "/probe.json");
    ASSERT_TRUE(probe.cleared);
    int score = probe.score;
    ASSERT_GT(score, 10);
    keepBestClears(1);

    const KeepCase cases[] = {
        {"first clear", {kZero, kZero, kZero}, {"", "", ""}, {"new", "", ""}},
        {"enters first: the rest move down, the third falls out", {-1, -2, -3}, {"A", "B", "C"}, {"new", "A", "B"}},
        {"enters second", {+1, -1, -2}, {"A", "B", "C"}, {"A", "new", "B"}},
        {"an equal score goes after it", {+1, 0, -1}, {"A", "B", "C"}, {"A", "B", "new"}},
        {"not among the three: nothing moves", {+3, +2, +1}, {"A", "B", "C"}, {"A", "B", "C"}},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(&g_saveData, 0, sizeof g_saveData);
        g_saveData.unlockedStages = 1;
        for (int i = 0; i < 3; ++i) {
            g_saveData.stageRecords[0].modes[0].bestScores[i] = c.scoreOffsets[i] == kZero ? 0 : score + c.scoreOffsets[i];
            std::string path = keptReplayPath(0, 0, i + 1);
            removeFile(path.c_str());
            if (*c.before[i]) writeText(path, c.before[i]);
        }
        // Each case is a save of its own: a save adds to the file's scores, it never lowers them.
        removeFile(userFilePath("save/gsd.dat").c_str());
        ASSERT_EQ(writeSaveFile(), 0);

        RecordedRun run = playAndRecord(0, 0, "", scratchFolder() + "/keep.json");
        ASSERT_TRUE(run.cleared);
        ASSERT_EQ(run.score, score);
        for (int i = 0; i < 3; ++i) {
            std::string kept = readText(keptReplayPath(0, 0, i + 1));
            std::string want = c.after[i];
            if (want == "new") {
                RecordingHeader h = readRecordingHeader(kept);
                EXPECT_EQ(h.score, score) << "rank " << i + 1;
                EXPECT_EQ(h.stage, 0);
            } else {
                EXPECT_EQ(kept, want) << "rank " << i + 1;
            }
            EXPECT_EQ(replayKept(0, 0, i + 1), !want.empty()) << "rank " << i + 1;
        }
        // The save's scores moved the same way (the file holds them, byte for byte as before).
        int32_t saved[3];
        std::memcpy(saved, g_saveData.stageRecords[0].modes[0].bestScores, sizeof saved);
        int place = -1;
        for (int i = 0; i < 3; ++i)
            if (std::string(c.after[i]) == "new") place = i;
        if (place >= 0) {
            EXPECT_EQ(saved[place], score);
        }
    }

    // Watching the kept best: the stage plays to its clear through the game scene, and the save file,
    // the save record and the kept replays are exactly as they were.
    std::memset(&g_saveData, 0, sizeof g_saveData);
    g_saveData.unlockedStages = 1;
    for (int i = 1; i <= 3; ++i) removeFile(keptReplayPath(0, 0, i).c_str());
    removeFile(userFilePath("save/gsd.dat").c_str());
    ASSERT_EQ(writeSaveFile(), 0);
    playAndRecord(0, 0, "", scratchFolder() + "/kept.json");
    ASSERT_TRUE(replayKept(0, 0, 1));
    std::string saveBefore = readText(userFilePath("save/gsd.dat"));
    std::string replayBefore = readText(keptReplayPath(0, 0, 1));
    SaveData recordBefore = g_saveData;

    SceneHooks title = g_sceneHooks[SCENE_TITLE];
    g_sceneHooks[SCENE_TITLE] = SceneHooks{};
    g_watchRequest = WatchRequest{0, 0, 1};
    resetFrameLoop(SCENE_GAME);
    int watchedScore = -1;
    bool watched = false;
    for (int pass = 1; pass < probe.frames + 100 && g_currentScene != SCENE_TITLE; ++pass) {
        g_loopPass = pass;
        if (g_watchRequest.rank != 0 && g_nextScene == SCENE_GAME) startWatching(pass);
        if (g_passHook && g_passHook(pass, 0)) break;
        updateFrame();
        watched = watched || g_watchingReplay;
        if (g_currentScene == SCENE_GAME && g_game.cleared) watchedScore = g_game.scoreTotal;
        if (g_passHook && g_passHook(pass, 1)) break;
    }
    stopWatching();
    g_sceneHooks[SCENE_TITLE] = title;
    EXPECT_TRUE(watched);
    EXPECT_EQ(g_currentScene, SCENE_TITLE) << "the watch ends with the recorded run's leaving";
    EXPECT_EQ(watchedScore, score) << "the replay plays the clear again";
    EXPECT_EQ(readText(userFilePath("save/gsd.dat")), saveBefore);
    EXPECT_EQ(readText(keptReplayPath(0, 0, 1)), replayBefore);
    EXPECT_FALSE(replayKept(0, 0, 2)) << "a watched clear is not kept again";
    EXPECT_EQ(std::memcmp(&g_saveData, &recordBefore, sizeof g_saveData), 0);
    if (g_currentScene == SCENE_GAME && g_sceneHooks[SCENE_GAME].leave) g_sceneHooks[SCENE_GAME].leave();
    g_currentScene = SCENE_NONE;
    g_nextScene = SCENE_NONE;
}

// A kept best clear watched as a player does: through the title's screens to key 1 on the mode
// screen, in the game's own main loop, with the darkness and volumes changed since it was kept. It
// plays to its clear, the person's F fast-forwards it, and the run's script goes on after it.
TEST_F(Recordings, AKeptClearWatchedFromTheModeScreenPlaysToItsClearAndTheScriptGoesOn) {
    keepBestClears(1);
    std::memset(&g_saveData, 0, sizeof g_saveData);
    g_saveData.unlockedStages = 1;
    g_saveData.bgmVolume = g_saveData.seVolume = 255;
    g_saveData.darknessOption = 1;
    ASSERT_EQ(writeSaveFile(), 0);
    for (int i = 1; i <= 3; ++i) removeFile(keptReplayPath(0, 0, i).c_str());
    RecordedRun run = playAndRecord(0, 0, "", scratchFolder() + "/kept-clear.json");
    ASSERT_TRUE(run.cleared);
    std::string kept = readText(keptReplayPath(0, 0, 1));
    RecordingHeader header = readRecordingHeader(kept);
    ASSERT_TRUE(header.hasSettings) << "a kept clear holds the settings it was played with";
    EXPECT_EQ(header.darkness, 1);
    EXPECT_EQ(header.bgmVolume, 255);

    WatchResult w = watchFromModeScreen(keptReplayPath(0, 0, 1), 0, 0, run.frames);
    EXPECT_EQ(w.errors, "");
    EXPECT_TRUE(w.watched);
    EXPECT_TRUE(w.cleared);
    EXPECT_EQ(w.score, run.score);
    EXPECT_GE(w.watchFrames, run.frames - 2) << "the replay plays to its end";
    EXPECT_EQ(w.lastPass, 400 + run.frames + 300) << "the script's pass limit ends the run";
    EXPECT_EQ(w.hoverAfter, HOVER_STAGE_DECIDE) << "the script's pointer reaches the title after the watch";
}

} // namespace
