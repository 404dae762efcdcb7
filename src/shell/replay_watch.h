// replay_watch.h — watching a kept best clear from the mode screen: the recording plays through the
// normal game scene, F held by the person fast-forwards, Escape leaves, and no save data changes.
#pragma once

#include <string>

// Starts the replay g_watchRequest names, on the pass whose update opens the game scene. A replay
// that cannot be read is reported and the title opens again.
void startWatching(int pass);
// Ends a replay being watched (its end, Escape, or a check that fails): the title opens next, and the
// save record is as it was before.
void stopWatching();
