// souls.h — the twenty souls: at their lamp, taken, carried, dropped, returning, lost.
#pragma once

// Puts the souls at their lamp (ten at each of two lamps on stages 8, 13, 14). Modes 0 and 1 only.
void placeSouls(int mode, int stage);
// Moves every soul by its state, then lets it drift.
void updateSouls();
