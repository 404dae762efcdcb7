#include "control/tick_events.h"

#include "audio/sound.h"
#include "state/frame.h"
#include "state/game.h"
#include "state/save_data.h"

void carryOutTickEvents() {
    int events = g_game.tickEvents;
    g_game.tickEvents = 0;
    if ((events & TICK_STAGE_CLEARED) && !g_watchingReplay) {
        insertBestScore(g_game.stage, g_game.mode, g_game.scoreTotal);
        saveStageCleared(g_game.stage, g_game.mode);
    }
    // in one tick the stage controller runs before a tower can be built
    if (events & TICK_MUSIC_ENDS) g_bgmRequested = -1;
    if (events & TICK_TOWER_BUILT) {
        g_bgmRequested = 1;
        g_bgmFadeCounter = 0;
    }
}
