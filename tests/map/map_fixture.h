// map_fixture.h — small map texts written by the tests, and grids loaded from them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "stage/map_grid.h"
#include "state/game.h"
#include "state/stage_data.h"

// A map drawn as text. Kinds per layer use one character a cell:
//   '.' open (0), '#' wall (1), '^' one-way north (32), '<' west (33), 'v' south (34),
//   '>' east (35), '=' east-west (36), 'S' open with a stair tile (plane 2 code 118, layer 0 only).
// Leaving `upper` empty makes every upper-floor cell a wall.
struct MapPicture {
    std::vector<std::string> ground;       // kinds of layer 0 (and stair marks)
    std::vector<std::string> upper;        // kinds of layer 1; empty = every cell a wall
    struct Tile { int plane, col, row, code; };
    std::vector<Tile> tiles;               // extra tile codes (lamps, floors, pictures)
    struct Mark { int block, col, row, value; }; // block 0 spawn, 1 goal, 2 exit, 3 lamp access
    std::vector<Mark> marks;
    int sortScale = 32;
};

// The file text of the picture: header, seven grid blocks, four marker blocks, "\n" line ends.
std::string mapText(const MapPicture& picture);

struct TestMap {
    MapGrid* grid = nullptr;
    std::unique_ptr<Game> game;       // its lamps
    std::unique_ptr<StageData> stage; // its points and stairs
    TestMap() = default;
    TestMap(TestMap&&) = default;
    ~TestMap() { destroyMapGrid(grid); }
};

// Loads the picture as the stage set-up would: loadMapText, buildLinks, markers, findStairs.
// Fails the current test (and returns an empty grid) when the text is rejected.
TestMap loadPicture(const MapPicture& picture);
// The same for a generated text.
TestMap loadText(const std::string& text);

// Cell index of (col, layer, row) in a loaded grid.
inline int at(const TestMap& map, int col, int layer, int row) {
    return cellIndex(*map.grid, col, layer, row);
}
