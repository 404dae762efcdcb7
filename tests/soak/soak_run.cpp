// soak_run.cpp — the soak's stage run: the frame loop's update half (as the balance runs do it),
// the autoplayer at the input, and the soak's own presses of Backspace and scraps through the panel.
#include "soak/soak_run.h"

#include "autoplay/autoplay.h"
#include "shell/balance_report.h"
#include "control/rewind.h"
#include "control/tick_input.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/shell.h"
#include "sim/tower_panel.h"
#include "soak/consistency.h"
#include "state/game.h"
#include "state/stage_data.h"
#include "title/title.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

std::string soakDataRoot() {
    const char* env = std::getenv("LANTERNWARD_TEST_DATA");
    return env && *env ? env : LW_BINARY_DIR;
}

bool soakDataPresent(std::string* why) {
    for (const char* name : {"/data/stage/map_00_00.csv", "/data/stage/map_21_01.csv", "/data/stage/enemy_21_01.csv"}) {
        std::string path = soakDataRoot() + name;
        if (std::filesystem::exists(path)) continue;
        if (why)
            *why = path + " is missing: build the content in a release tree and point LANTERNWARD_TEST_DATA at it";
        return false;
    }
    return true;
}

int soakOpen() { return balanceOpen(soakDataRoot().c_str()); }

void soakClose() { balanceClose(); }

namespace {

void pointAt(ScreenPoint at) { headlessSetMouse(at.x, at.y); }

bool inPlay() { return g_currentScene == SCENE_GAME && g_game.map && g_game.cellInfo; }

// Mouse offset from the centre that moves the camera toward `want` this frame, as a player drags.
int scrollStep(int scroll, int want, int half) {
    return half - std::clamp(want - scroll, -(half - 1), half - 1);
}

// Scrapping one tower through the panel: bring it under the centre marker, click, press the scrap
// button. Any surprise (the tower busy or gone, the panel not opening) gives up.
struct Scrapper {
    enum Phase { OFF, SCROLL, CLICKED, PANEL, CHOSEN } phase = OFF;
    int tower = -1;
    int frames = 0;
    int done = 0;

    bool busy() const { return phase != OFF; }

    bool start(std::mt19937& rng) {
        if (!inPlay() || !g_game.buildAllowed || g_game.cursorMode != CURSOR_MAP || g_game.lost || g_game.cleared) return false;
        std::vector<int> idle;
        for (int i = 0; i < kTowers; i++)
            if (g_game.tower[i].active == 1 && g_game.tower[i].state == TOWER_IDLE) idle.push_back(i);
        if (idle.empty()) return false;
        tower = idle[rng() % idle.size()];
        phase = SCROLL;
        frames = 0;
        headlessSetButton(1, 0);
        headlessSetButton(2, 0);
        headlessSetKey(KEY_ESCAPE, 0);
        return true;
    }

    // This frame's input; false when the scrap ended (done or given up) and the autoplayer plays.
    bool frame() {
        if (!inPlay()) return giveUp();
        const Tower& t = g_game.tower[tower];
        frames++;
        switch (phase) {
        case SCROLL: {
            if (t.active != 1 || t.state != TOWER_IDLE || g_game.cursorMode != CURSOR_MAP || frames > 150) return giveUp();
            int wantX = std::clamp(400 - (32 * t.col + 16), g_stage.scrollMinX, g_stage.scrollMaxX);
            int wantY = std::clamp(300 - (32 * t.row + 16), g_stage.scrollMinY, g_stage.scrollMaxY);
            bool there = g_game.scrollX == wantX && g_game.scrollY == wantY && g_game.cursorCol == t.col &&
                         g_game.cursorRow == t.row && g_game.cursorFloor == t.layer + 1;
            headlessSetMouse(there ? 400 : scrollStep(g_game.scrollX, wantX, 400),
                             there ? 300 : scrollStep(g_game.scrollY, wantY, 300));
            if (there && frames > 1) { // the button was up for at least a frame
                headlessSetButton(1, 1); // click the tower under the centre marker
                phase = CLICKED;
            }
            return true;
        }
        case CLICKED:
            headlessSetButton(1, 0);
            if (g_game.cursorMode != CURSOR_PANEL || !g_game.selOccupied || g_game.selTower != tower) return giveUp();
            pointAt(panelButtonPoint(kPanelScrapButton));
            phase = PANEL;
            return true;
        case PANEL:
            pointAt(panelButtonPoint(kPanelScrapButton));
            headlessSetButton(1, 1);
            phase = CHOSEN;
            return true;
        case CHOSEN:
            headlessSetButton(1, 0);
            if (t.active == 1 && t.state == TOWER_SCRAPPING) done++;
            phase = OFF;
            return false;
        case OFF: break;
        }
        return false;
    }

    bool giveUp() {
        headlessSetButton(1, 0);
        phase = OFF;
        return false;
    }
};

// Backspace presses: one press, or a quick run of two or three one frame apart; some come while
// the pause menu is open (Escape three frames before, the autoplayer kept off Escape until then).
struct Presser {
    std::vector<int> downFrames;   // frames (of the run) on which Backspace is down
    std::vector<int> pausedFrames; // frames on which a paused press is due
    static bool has(const std::vector<int>& frames, int frame) {
        return std::find(frames.begin(), frames.end(), frame) != frames.end();
    }
    bool downAt(int frame) const { return has(downFrames, frame); }
    // -1 leave Escape to the autoplayer, else Escape held (1) or up (0) this frame
    int escapeAt(int frame) const {
        for (int f : pausedFrames)
            if (frame >= f - 3 && frame <= f) return frame == f - 3;
        return -1;
    }
};

} // namespace

SoakResult soakRunStage(const SoakPlan& plan) {
    SoakResult result;
    auto startTime = std::chrono::steady_clock::now();
    std::mt19937 rng(plan.seed);

    SceneHooks gameHooks = balanceEnterStage(plan.stage, plan.mode, AUTOPLAY_DEFEND);

    ConsistencyWatch watch;
    Scrapper scrapper;
    Presser presser;
    int pressesLeft = plan.rewindPresses, scrapsLeft = plan.scraps;
    int nextMoment = plan.firstMoment;
    int clearedFrames = 0;

    for (int frame = 1; frame <= plan.frameCap && !g_quitRequested && watch.fault.empty(); frame++) {
        result.frames = frame;
        // the soak's own moments: a rewind press or a scrap
        if (frame >= nextMoment && !scrapper.busy() && inPlay() && (pressesLeft > 0 || scrapsLeft > 0)) {
            bool rewind = scrapsLeft == 0 || (pressesLeft > 0 && int(rng() % unsigned(pressesLeft + scrapsLeft)) < pressesLeft);
            if (rewind) {
                int run = 1 + (rng() % 3 == 0) + (rng() % 9 == 0);
                int first = frame;
                if (rng() % 4 == 0 && g_game.cursorMode == CURSOR_MAP) { // from the pause menu
                    first = frame + 3;
                    presser.pausedFrames.push_back(first);
                }
                for (int k = 0; k < run && pressesLeft > 0; k++, pressesLeft--) presser.downFrames.push_back(first + 2 * k);
            } else if (scrapper.start(rng)) {
                scrapsLeft--;
            }
            nextMoment = frame + plan.meanGap / 2 + int(rng() % unsigned(plan.meanGap));
        }

        if (!scrapper.busy() || !scrapper.frame()) autoplayFrame();
        bool pressed = presser.downAt(frame);
        headlessSetKey(KEY_BACKSPACE, pressed ? 1 : 0);
        int escape = presser.escapeAt(frame);
        if (escape >= 0) headlessSetKey(KEY_ESCAPE, escape);
        bool paused = inPlay() && g_game.cursorMode == CURSOR_PAUSE;
        int towersBefore = inPlay() ? g_game.towerCount : 0;
        int heldBefore = g_rewindCount;

        updateFrame();

        if (!inPlay()) continue;
        if (pressed) {
            result.presses++;
            if (g_fadeIn.active && g_fadeIn.length == 60 && g_fadeIn.counter == 0 && g_game.framesSinceRewind <= 1) {
                result.rewinds++;
                result.quickPresses += g_rewindCount < heldBefore;
                result.rewindsWithTowers += towersBefore > 0;
                result.pausedRewinds += paused;
            }
            watch.check(g_game, frame, "after Backspace");
        } else if (plan.checkEvery > 0 && frame % plan.checkEvery == 0) {
            watch.check(g_game, frame, "in play");
        }
        if (g_game.lost) break;
        if (g_game.cleared && ++clearedFrames > 3) break;
    }
    if (inPlay()) watch.check(g_game, result.frames, "at the end");
    result.fault = watch.fault;
    result.checks = watch.checks;
    result.towersSeen = watch.towersSeen;
    result.scrapsDone = scrapper.done;
    result.outcome = inPlay() ? (g_game.lost ? -1 : g_game.cleared ? 1 : 0) : 0;

    balanceLeaveStage(gameHooks);
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
    return result;
}
