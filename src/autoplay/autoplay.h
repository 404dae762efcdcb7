// autoplay.h — a computer player that plays through the same input a person uses.
//
// Each frame, before the input is sampled, it moves the headless mouse, presses buttons and keys:
// it scrolls the map under the centre marker, clicks a tower floor, chooses on the panel, skips the
// talk with S, holds F, and clicks through the end of a stage. It reads g_game to decide and never
// writes it. It needs the headless backend (the window backend reads the real mouse and keys).
#pragma once

#include <vector>

struct MapGrid;

enum AutoplayPlan {
    AUTOPLAY_OFF = 0,
    AUTOPLAY_DEFEND = 1,    // builds and upgrades towers where they cover the most of the routes
    AUTOPLAY_NO_TOWERS = 2, // starts the wave with one tower far from the routes and scraps it at once
};

// Arms the player with a plan (AUTOPLAY_OFF disarms it) and forgets everything it planned before.
void autoplayStart(int plan);
int autoplayPlan();

// One frame of input. The shell calls it before sampleInput when --autoplay is given.
void autoplayFrame();

// What the player did in the stage now running (for the balance report).
struct AutoplayTally {
    int built;       // towers built
    int upgraded;    // upgrades bought
    int scrapped;    // towers scrapped
    int spent;       // P spent on towers and upgrades
};
AutoplayTally autoplayTally();

// The route the planner expects the thieves to take from one cell to another over the links as the
// stage was built, with a tower on the cell `walled` (-1: none): the walkers' own search on a copy of
// the stage, so their tie-break too; goal first, empty when there is none.
std::vector<int> autoplayRouteAround(const MapGrid& grid, int from, int to, int walled);
