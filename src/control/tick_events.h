// tick_events.h — what a tick did beyond the game record, carried out by the scene control after it.
#pragma once

// Right after every tick, in the same frame: a clear goes into the save record and its file (not
// while a replay is watched: nothing the player keeps changes), the music ends or the wave's music
// starts from its beginning. Clears g_game.tickEvents.
void carryOutTickEvents();
