// consistency.h — what must hold between the game record and the path graph at any frame boundary,
// checked against a grid built fresh from the map text and the towers that stand.
#pragma once

#include "stage/map_grid.h"
#include "state/game.h"

#include <memory>
#include <string>
#include <vector>

struct GridDeleter {
    void operator()(MapGrid* grid) const { destroyMapGrid(grid); }
};
using GridPtr = std::unique_ptr<MapGrid, GridDeleter>;

// The grid as the stage set-up builds it before any tower stands: the map text read, its links
// built and its stairs linked. Null with `error` filled when the text is not a map.
GridPtr freshGridFromText(const std::string& text, std::string* error);
// The same from a data file read through the kit ("data/stage/map_00_00.csv").
GridPtr freshGridFromDataFile(const char* path, std::string* error);

// The path graph of `live` against `fresh` plus the towers of `game`: every link exists exactly
// as in the fresh grid; a straight link into a standing tower's cell costs 1,000,000, a diagonal
// link into it or past one of its corners 1,410,000, every other link keeps its fresh cost; kinds
// are 1 exactly on walls and tower cells. One line per fault, empty when consistent.
std::vector<std::string> checkPathGraph(const Game& game, const MapGrid& live, const MapGrid& fresh);

// The unit records among themselves: towers against cellInfo and towerCount, enemies against
// aliveEnemies, souls against the three soul counters and their carriers, shots and coins against
// their counts. One line per fault, empty when consistent.
std::vector<std::string> checkUnitRecords(const Game& game, const MapGrid& fresh);

// The routes the search finds on `live` for the walkers now on the map (at most `maxWalkers`
// enemies, and every dropped soul) against those it finds on the fresh grid with the standing
// towers blocked: a search that sees another graph than the cells hold (a stale cache, a buffer
// left over from an earlier search) shows here. `live`'s search buffers are overwritten, which the
// game allows between frames (walkers copy their route out at once).
std::vector<std::string> checkRoutes(const Game& game, MapGrid& live, const MapGrid& fresh, int maxWalkers);

// The three checks, joined into one text for a test message ("" when consistent).
std::string consistencyReport(const Game& game, MapGrid& live, const MapGrid& fresh, int maxWalkers = 8);

// The checks of a run through the frame loop: the fresh grid is read from the stage's map file on
// the first check, and the first fault is kept with the frame it was seen on.
struct ConsistencyWatch {
    GridPtr fresh;
    int checks = 0;
    int towersSeen = 0;   // most towers standing at any check
    std::string fault;    // the first inconsistency, with its frame; "" when none

    // Checks the stage now in play (the caller makes sure one is) after frame `frame`.
    void check(const Game& game, int frame, const char* when);
};
