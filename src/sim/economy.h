// economy.h — P coins, short effect animations and the end-of-stage score.
#pragma once

struct Enemy;

// A defeated enemy's reward as reward / 5 coins of reward / n P each, scattered around it.
// A reward below 5 pays nothing; coins that find no free slot are lost.
void spawnPickups(const Enemy& enemy);
// Coins rise, fly to the P counter at (24, 21) and credit P on arrival; the slot frees a tick later.
void updatePickups();

// Takes the first free effect slot; silently nothing when all 512 are busy.
void addEffect(int kind, double x, double z, double y);
// Every effect cell shows for two ticks; the effect ends after its last cell.
void updateEffects();

// The result of a cleared stage into the score fields: P, coins in flight, tower sale values and
// souls kept, and their total. Runs once per stage; the clear records the total among the best.
void computeScore();
