// rewind.h — the rewind history: whole copies of g_game and of cellInfo taken at fixed moments of
// the wave timeline, restored with Backspace.
#pragma once

#include "control/stage_setup.h"
#include "state/game.h"
#include "state/tick_command.h"

// The cellInfo copies that go with the snapshots are g_cellInfoCopies of the stage set-up.
extern Game g_rewindSnapshots[kSnapshots];
// Snapshots held, which is also the next slot to fill; 0 at every stage start.
extern int g_rewindCount;

// Every game frame, before the cursor modes: takes the scheduled snapshot when the wave clock
// reaches its moment, and on the command's Backspace (once building is allowed) restores the latest
// one, or the one before it when pressed again within 59 ticks. Towers are taken out of the path graph before
// the restore and the restored ones put back; the camera stays where it is.
void rewindStep(const TickCommand& cmd);
