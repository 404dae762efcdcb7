// campaign_run.cpp — the campaign pass's one run of a stage and mode, and its rows on disk.
#include "campaign/campaign_run.h"

#include "autoplay/autoplay.h"
#include "shell/recorder.h"
#include "shell/shell.h"
#include "soak/consistency.h"
#include "state/game.h"
#include "state/state_dump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The consistency watch reads the game record only while the game scene is current and both the
// map and its cell info exist.
bool inPlay() { return g_currentScene == SCENE_GAME && g_game.map && g_game.cellInfo; }

constexpr int kCheckEvery = 600;

} // namespace

// Each pass lets the autoplayer act and then updates the frame. The balance figures are frozen at
// the first pass that finds the result in, while the recording goes on until the stage is left.
// The caller finds an inconsistency in `fault`; the run does not stop for it.
CampaignRun campaignPlay(int stage, int mode, const std::string& base) {
    CampaignRun out;
    out.recorded.script = base + ".txt";
    out.recorded.dump = base + ".recorded.json";
    out.row = BalanceRun{};
    out.row.stage = stage;
    out.row.mode = mode;
    out.row.plan = AUTOPLAY_DEFEND;

    // Started before the stage is entered, so wallSeconds includes the set-up.
    auto start = std::chrono::steady_clock::now();
    // The hooks returned here must be handed to balanceLeaveStage at the end. Recording starts
    // after this call and before the first pass, so it covers the loop from pass 1.
    SceneHooks hooks = balanceEnterStage(stage, mode, AUTOPLAY_DEFEND);
    EXPECT_EQ(startRecording(out.recorded.script, stage, mode), 0);
    ConsistencyWatch watch;
    bool over = false;
    int pass = 1;
    for (; pass <= 400000; ++pass) {
        g_loopPass = pass;
        autoplayFrame();
        if (!over && balanceRunOver()) { // the balance run would end here; the recording goes on
            over = true;
            balanceTakeFigures(&out.row);
            out.row.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (inPlay()) watch.check(g_game, pass, "when the result is in");
        }
        updateFrame();
        // Leaves while the title is only the next scene. The game scene is still current, so the
        // cleared flag, the score and the dump below are read from the finished stage. The break
        // skips the increment, so `pass` counts this last frame.
        if (g_currentScene == SCENE_GAME && g_nextScene == SCENE_TITLE) break; // the stage is left
        // Runs after the update, on passes 600, 1200 and so on, and stops once the result is in.
        if (!over && inPlay() && pass % kCheckEvery == 0) watch.check(g_game, pass, "in play");
    }
    if (!over) balanceTakeFigures(&out.row); // the frame cap: outcome 0 says so
    out.recorded.frames = pass;
    out.recorded.cleared = g_game.cleared == 1;
    out.recorded.score = g_game.scoreTotal;
    EXPECT_EQ(writeStateDump(out.recorded.dump.c_str()), 0);
    stopRecording();
    balanceLeaveStage(hooks);
    out.fault = watch.fault;
    out.checks = watch.checks;
    out.towersSeen = watch.towersSeen;
    return out;
}

std::string campaignRowFolder() { return LW_CAMPAIGN_ROWS; }

// The name begins with its own slash and pads the stage to two digits: stage 3 gives
// "/stage03.txt" after the folder.
std::string campaignRowFile(int stage) {
    char name[32];
    std::snprintf(name, sizeof name, "/stage%02d.txt", stage);
    return campaignRowFolder() + name;
}

// One row a line: stage mode plan outcome soulsKept score wavesReached waveCount built upgraded
// scrapped spent playSeconds.
void writeCampaignRows(int stage, const std::vector<BalanceRun>& rows) {
    std::filesystem::create_directories(campaignRowFolder());
    std::string path = campaignRowFile(stage), partial = path + ".partial";
    {
        // The inner block closes the stream, and so flushes it, before the rename. A failed
        // assertion returns from the function, so the partial file never takes the final name.
        std::ofstream out(partial);
        for (const BalanceRun& r : rows)
            out << r.stage << ' ' << r.mode << ' ' << r.plan << ' ' << r.outcome << ' ' << r.soulsKept << ' ' << r.score
                << ' ' << r.wavesReached << ' ' << r.waveCount << ' ' << r.built << ' ' << r.upgraded << ' '
                << r.scrapped << ' ' << r.spent << ' ' << r.playSeconds << '\n';
        ASSERT_TRUE(out.good()) << "cannot write " << partial;
    }
    std::filesystem::rename(partial, path); // a pass stopped half way leaves no half file
}

// Rows are appended to what `rows` already holds, and those read before a bad line stay in it. An
// empty file succeeds with no rows, so the caller must check that the rows it needs are there.
bool readCampaignRows(int stage, std::vector<BalanceRun>* rows, std::string* error) {
    std::string path = campaignRowFile(stage);
    std::ifstream in(path);
    if (!in) {
        *error = path + ": missing (the campaign pass of stage " + std::to_string(stage) + " did not finish)";
        return false;
    }
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        std::istringstream fields(text);
        BalanceRun r{};
        fields >> r.stage >> r.mode >> r.plan >> r.outcome >> r.soulsKept >> r.score >> r.wavesReached >>
            r.waveCount >> r.built >> r.upgraded >> r.scrapped >> r.spent >> r.playSeconds;
        std::string rest;
        // A line must hold exactly thirteen values: with twelve the last read fails, and a
        // fourteenth lands in `rest`. A blank line is refused too, as is a row of another stage.
        if (!fields || (fields >> rest) || r.stage != stage) {
            *error = path + ":" + std::to_string(line) + ": not a balance row of stage " + std::to_string(stage) + ": " + text;
            return false;
        }
        rows->push_back(r);
    }
    return true;
}
