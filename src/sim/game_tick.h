// game_tick.h — one simulation tick of a stage in play, and the depth lists it leaves for drawing.
#pragma once

#include "state/game.h"
#include "state/tick_command.h"

// Advances the stage by one tick for cmd, the only input it reads: the view in play (the scroll, its
// clamp and the cell under the centre marker), clocks, lamp glow, P growth, the stage controller, the
// tower panel, towers, shots, enemies, souls, pickups, effects, lamps, loss before clear, the depth
// sort, stair overlays and the wave counter, in that order. What it did beyond the record it leaves
// in g_game.tickEvents for the scene control.
void gameTick(const TickCommand& cmd);

// Appends a unit to groundList (layer 0) or upperList (any other layer). The key is clamped into
// the sort buffer's key range so the sort never counts outside it; a full list refuses the entry.
void addDepthEntry(int layer, int key, int kind, int index);

// Sorts one list by key with the stage's counting-sort buffer; equal keys keep insertion order.
void depthSort(DepthList& list);
