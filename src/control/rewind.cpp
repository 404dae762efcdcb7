#include "control/rewind.h"

#include "audio/sound.h"
#include "stage/map_grid.h"
#include "state/frame.h"
#include "state/stage_data.h"

#include <cstring>

Game g_rewindSnapshots[kSnapshots];
int g_rewindCount = 0;

namespace {

constexpr int kQuickPressTicks = 60; // a second press sooner than this goes one snapshot further back
constexpr int kRewindFadeFrames = 60;

int cellCount() { return g_game.map ? g_game.map->cellCount : 0; }

// Blocks (or unblocks) the cell of every tower that cellInfo says stands.
void setTowerCells(bool blocked) {
    const CellInfo* info = g_game.cellInfo;
    for (int c = 0; c < cellCount(); c++) {
        if (info[c].occupied != 1) continue;
        int t = info[c].tower;
        if (t < 0 || t >= kTowers) continue;
        const Tower& tower = g_game.tower[t];
        if (blocked) blockCell(g_game.map, tower.col, tower.layer, tower.row);
        else unblockCell(g_game.map, tower.col, tower.layer, tower.row);
    }
}

void takeSnapshot() {
    int slot = g_rewindCount;
    if (g_game.cellInfo && g_cellInfoCopies[slot])
        std::memcpy(g_cellInfoCopies[slot], g_game.cellInfo, sizeof(CellInfo) * size_t(cellCount()));
    std::memcpy(&g_rewindSnapshots[slot], &g_game, sizeof(Game));
    g_rewindCount += 1;
}

void rewind() {
    int keepScrollX = g_game.scrollX;
    int keepScrollY = g_game.scrollY;

    // the towers of now leave the path graph
    setTowerCells(false);

    int slot;
    if (g_game.framesSinceRewind >= kQuickPressTicks || g_rewindCount < 2) {
        slot = g_rewindCount - 1;
    } else {
        slot = g_rewindCount - 2;
        g_rewindCount -= 1; // taken again when the timeline reaches its moment
    }

    std::memcpy(&g_game, &g_rewindSnapshots[slot], sizeof(Game));
    if (g_game.cellInfo && g_cellInfoCopies[slot])
        std::memcpy(g_game.cellInfo, g_cellInfoCopies[slot], sizeof(CellInfo) * size_t(cellCount()));
    // the towers of then block again
    setTowerCells(true);

    g_game.scrollX = keepScrollX;
    g_game.scrollY = keepScrollY;
    g_fadeIn = Fade{1, kRewindFadeFrames, 0};
    if (g_game.waveStarted == 0) {
        g_bgmRequested = 0; // back before the first tower: the meeting music again
        g_bgmFadeCounter = 0;
    }
    g_game.framesSinceRewind = 0;
}

} // namespace

void rewindStep(const TickCommand& cmd) {
    // the scheduled snapshot; the end marker is never reached
    if (g_rewindCount < kSnapshots && g_game.waveFrame == g_stage.snapshotFrames[g_rewindCount]) takeSnapshot();

    if (cmd.backspace && g_game.buildAllowed == 1 && g_rewindCount >= 1) rewind();
}
