// The stage controllers: exactly one runs per tick (after a loss, after a clear, before the first
// tower, while the wave runs). They only count ticks and the clicks and S of the tick's command into
// g_game; the talk drawing, the TIPS box and the result panel show what these counters say.
#include "sim/stage_pacing.h"

#include "audio/sound.h"
#include "sim/economy.h"
#include "stage/stage_tables.h"
#include "state/game.h"
#include "state/tick_command.h"
#include "talk/talk_scripts.h"
#include "talk/talk_state.h"

namespace {

// TIPS phase lengths by StageTips; the phase after the last length stays.
struct TipsRow {
    int phaseCount;
    int length[4];
};
constexpr TipsRow kTips[] = {
    {0, {}},                   // TIPS_NONE: no box
    {3, {500, 300, 1500, 0}},  // TIPS_CONTROLS
    {4, {50, 150, 500, 500}},  // TIPS_REWIND
};

constexpr int kLossPause = 60;        // ticks before the game-over jingle, and before a click counts
constexpr int kResultRowTicks = 50;   // each row of the result panel
constexpr int kResultHoldTicks = 120; // the full panel before the click is taken
constexpr int kClearPauseTalk = 120;  // before the closing talk
constexpr int kClearPauseNoTalk = 300;

bool pacedStage(int stage) { return stage >= 0 && stage < kStageCount; }

void allowBuilding(int stage) {
    g_game.buildAllowed = 1;
    g_game.p = startingP(stage);
}

// The clear is scored once; the scene control keeps it in the save (the best scores, the cleared
// flag, the next stage, and the file) after this tick.
void recordClear() {
    computeScore();
    g_game.tickEvents |= TICK_STAGE_CLEARED;
}

void endMusicWithFanfare() {
    g_game.tickEvents |= TICK_MUSIC_ENDS;
    requestSoundEffect(SE_FANFARE);
}

// Normal mode, a stage with a closing talk: pause, closing talk, result panel rows, full panel, wait for a click.
void afterClearWithTalk(const TickCommand& cmd, int m) {
    TalkState& t = g_game.afterTalk;
    if (t.step == m && t.count == 0) endMusicWithFanfare();
    if (t.step == 0 && t.count == 0) recordClear();
    if (t.step == m + 5 && t.count == 0 && cmd.leftHeld) g_game.leaveAllowed = 1;

    if (t.step == 0) advanceTimedStep(t, kClearPauseTalk);
    else if (t.step < m) advanceTalk(t, kTalkMinFrames, cmd.leftHeld);
    else if (t.step <= m + 3) advanceTimedStep(t, kResultRowTicks);
    else if (t.step == m + 4) advanceTimedStep(t, kResultHoldTicks);
}

// Hard mode and a stage without a closing talk: pause, result panel rows, full panel, wait for a click.
void afterClearWithoutTalk(const TickCommand& cmd) {
    TalkState& t = g_game.afterTalk;
    if (t.step == 1 && t.count == 0) endMusicWithFanfare();
    if (t.step == 0 && t.count == 0) recordClear();
    if (t.step == 6 && t.count == 0 && cmd.leftHeld) g_game.leaveAllowed = 1;

    if (t.step == 0) advanceTimedStep(t, kClearPauseNoTalk);
    else if (t.step <= 4) advanceTimedStep(t, kResultRowTicks);
    else if (t.step == 5) advanceTimedStep(t, kResultHoldTicks);
}

} // namespace

int playStep(int stage) { return stagePlayStep(stage); }
int startingP(int stage) { return playedStage(stage) ? playedStage(stage)->startingP : -1; }
// M: the closing talk's lines are steps 1 ... M - 1 (normal mode).
int closingTalkEnd(int stage) { return stageHasClosingTalk(stage) ? stageTalkAfterSteps(stage) + 1 : -1; }
int clearPauseTicks(int stage, int mode) {
    return mode == 0 && stageHasClosingTalk(stage) ? kClearPauseTalk : kClearPauseNoTalk;
}

void preWaveController(const TickCommand& cmd) {
    int stage = g_game.stage;
    // A stage without pacing numbers has nothing to tell: building is allowed with P as it is.
    if (!pacedStage(stage)) {
        g_game.buildAllowed = 1;
        return;
    }
    // Hard mode has no talk: building from the first tick, P held at the start value until the
    // first tower.
    if (g_game.mode != 0) {
        allowBuilding(stage);
        return;
    }

    TalkState& t = g_game.beforeTalk;
    int n = playStep(stage);
    // S skips the talk once.
    if (cmd.skipTalk && t.step != kIntMax) {
        t.step = kIntMax;
        allowBuilding(stage);
        return;
    }
    // Repeats every tick until the first tower, so P stays at the start value until then.
    if (t.step == n && t.count == 0) allowBuilding(stage);

    if (t.step == 0) advanceLeadIn(t);
    else if (t.step < n) advanceTalk(t, kTalkMinFrames, cmd.leftHeld);
    else if (t.step == n && kStages[stage].instructionStays) advanceTalk(t, kTalkMinFrames, cmd.leftHeld);
}

void inWaveController() {
    int stage = g_game.stage;
    if (g_game.mode != 0 || stageTips(stage) == TIPS_NONE) return;
    const TipsRow& tips = kTips[stageTips(stage)];
    // The timer counts the ticks spent in the current phase, the last one too, which stays.
    g_game.tipsTimer += 1;
    if (g_game.tipsPhase >= tips.phaseCount) return;
    if (g_game.tipsTimer >= tips.length[g_game.tipsPhase]) {
        g_game.tipsPhase += 1;
        g_game.tipsTimer = 0;
    }
}

void afterLossController(const TickCommand& cmd) {
    // the music stops as the game-over picture settles, the jingle a second later
    if (g_game.lossState == LOSS_SHOWN) {
        if (g_game.lossTimer == 0) g_game.tickEvents |= TICK_MUSIC_ENDS;
        if (g_game.lossTimer == kLossPause) requestSoundEffect(SE_GAME_OVER);
    }
    if (g_game.lossState == LOSS_SETTLING) {
        g_game.lossTimer += 1;
        if (g_game.lossTimer >= kLossPause) {
            g_game.lossState = LOSS_SHOWN;
            g_game.lossTimer = 0;
        }
    } else if (g_game.lossState == LOSS_SHOWN) {
        g_game.lossTimer += 1;
        if (g_game.lossTimer >= kLossPause && cmd.leftHeld) {
            g_game.lossState = LOSS_DONE;
            g_game.lossTimer = 0;
        }
    }
}

void afterClearController(const TickCommand& cmd) {
    int stage = g_game.stage;
    if (g_game.mode == 0 && stageHasClosingTalk(stage)) afterClearWithTalk(cmd, closingTalkEnd(stage));
    else afterClearWithoutTalk(cmd);
}
