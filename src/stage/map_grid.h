// map_grid.h — the stage's cell grid, its map file and its navigation graph.
//
// One MapGrid lives while a stage is played; g_game.map points at it. Every per-cell array is laid
// out layer by layer, row by row: index = (layer * rows + row) * cols + col (cellIndex). The tile
// planes use the same formula with the plane number in place of the layer.
#pragma once

#include <cstddef>
#include <vector>

#include "state/data_error.h"
#include "state/game.h"

struct StageData;

constexpr int kCellPixels = 32;
constexpr int kMapLayers = 2;
constexpr int kTilePlanes = 5;
constexpr int kCellLinks = 9;   // 0-7 the compass directions, 8 the stair
constexpr int kStairLink = 8;
constexpr int kMapLineMax = 1023; // a map or roster line holds at most this many characters

constexpr int kStraightCost = 100;
constexpr int kDiagonalCost = 141; // also the stair step
constexpr int kBlockedStraightCost = 1000000;
constexpr int kBlockedDiagonalCost = 1410000;

// Passability kinds (any value not listed here is open floor).
enum CellKind {
    KIND_WALL = 1,
    KIND_ONE_WAY_NORTH = 32,
    KIND_ONE_WAY_WEST = 33,
    KIND_ONE_WAY_SOUTH = 34,
    KIND_ONE_WAY_EAST = 35,
    KIND_EAST_WEST = 36,
};

// Tile codes that place objects.
constexpr int kTileNothing = 255;
constexpr int kTileLamp = 19;
constexpr int kTileLampHarrowby = 83; // a lamp only on stages 10-13
constexpr int kTileStair = 118;       // plane 2: links (col, 0, row) with (col, 1, row - 1)
constexpr int kTileFloorCodes[4] = {29, 30, 61, 62};
constexpr int kTileHalfTransparent = 63; // plane 4
constexpr int kTileCodes = 1024;         // codes 0-1023 select a chip of the sheet

struct CellLink {
    int connected; // 1 the link exists
    int target;    // cell index
    int cost;      // 100 straight, 141 diagonal or stair; raised while a tower blocks the way
};

struct MapCell {
    int x, z, y;          // centre in pixels, height
    int col, layer, row;
    CellLink links[kCellLinks];
    int state;            // search: 0 untouched, 1 open, 2 closed
    int distance;         // search distance
    int parent;           // search: the cell the search came from
};

struct RouteNode {
    int x, z, y;
    int col, layer, row;
    int cell;
};

struct GridDirection {
    int dx, dy;
};

// 0 north, 1 north-east, 2 east, 3 south-east, 4 south, 5 south-west, 6 west, 7 north-west, 8 none.
constexpr GridDirection kDirections[9] = {{0, -1}, {1, -1}, {1, 0},  {1, 1}, {0, 1},
                                         {-1, 1}, {-1, 0}, {-1, -1}, {0, 0}};

// A search answer kept for reuse while the links stay as they were (nav/route_memo.cpp).
struct RouteMemo {
    int used = 0;
    int startCell, goalCell;
    unsigned revision; // linkRevision of the search
    int found;
    int openCount;
    std::vector<int> chain; // cell, parent, distance for each cell from the goal back to the start
};
constexpr int kRouteMemos = 4;

struct MapGrid {
    int layers;      // always 2
    int rows;
    int cols;
    int cellCount;   // layers * rows * cols
    int tilePlanes;  // always 5
    int sortScale;   // header value 4; the depth sort keeps sortScale * rows + 1 keys
    int spareHeader; // header value 3; kept, used nowhere
    std::vector<int> tiles;       // [5][rows][cols]
    std::vector<int> kinds;       // working kinds: blockCell writes 1, unblockCell 0
    std::vector<int> baseKinds;   // kinds as read from the file
    std::vector<MapCell> cells;   // working cells: towers raise link costs here
    std::vector<MapCell> baseCells;
    std::vector<int> openList;    // open list of the search (room for every improvement)
    int openCount;
    std::vector<RouteNode> route; // last route found, start first
    int routeLength;
    std::vector<RouteNode> routeCopy;
    int routeCopyLength;
    std::vector<RouteNode> waypoints; // straightened route walkers follow (room for cellCount + 2)
    int waypointCount;
    std::vector<RouteNode> scratchRoute; // route collected from goal to start
    int scratchLength;
    RouteNode start;
    RouteNode goal;
    GridDirection directions[9];

    // Marks the cells of the route being straightened (nav/route_straighten.cpp); sized with the grid.
    std::vector<unsigned> routeStamp;
    unsigned currentStamp;

    // Compact work arrays of the search, sized by the search itself (nav/path_search.cpp).
    // searchDistance is 1,000,000,000 for every cell between searches.
    std::vector<int> searchDistance;
    std::vector<int> searchParent;
    std::vector<int> searchOrder;            // rank of the cell's first entry into the open list
    std::vector<int> searchReached;          // cells by that rank
    std::vector<unsigned long long> searchKeys; // far open entries: distance * 2^32 + rank
    std::vector<int> searchNodes;            // near open entries: rank, next
    std::vector<int> searchBatch;            // the open entries of one distance, by rank
    // The links of `cells` packed into one byte each for the search, rebuilt when linkRevision
    // moves. Every change to the links or costs of `cells` goes through loadMapText, buildLinks,
    // linkStair, blockCell or unblockCell, which bump linkRevision.
    std::vector<unsigned char> packedLinks;
    unsigned packedRevision = 0;
    unsigned linkRevision = 0;
    int linkChangedCell = -1; // the cell blockCell or unblockCell last changed around; -1 after wider changes
    RouteMemo routeMemos[kRouteMemos]; // the last searches, taken in turn
    int nextRouteMemo = 0;

    char path[256]; // the file the grid was read from, for error messages
};

// A new, empty grid: 2 layers, 5 planes, every other number 0, the direction table filled.
MapGrid* createMapGrid();
void destroyMapGrid(MapGrid* grid);

// (layer * rows + row) * cols + col on the grid g_game.map points at, or on the given grid.
int cellIndex(int col, int layer, int row);
int cellIndex(const MapGrid& grid, int col, int layer, int row);
// 1 when (col, row) lies inside the grid and layer is 0 or 1.
int cellInGrid(const MapGrid& grid, int col, int layer, int row);

// Reads the header and the seven grid blocks of a map text (lines split on "\n", "\r\n" or "\r").
// Allocates and zero-fills every array, copies baseKinds into kinds. Returns 0, or -1 with `error`
// naming the line and the fault (short or missing lines, values that are not numbers, tile codes
// outside 0-1023, a header that cannot be a map, more than 14 stairs, a stair on row 0, a one-way
// cell pointing out of the grid). `path` is kept for later messages.
int loadMapText(MapGrid& grid, const char* text, size_t length, const char* path, DataError* error);
// Which points of the four sets the map marks: a point the map lacks stays at (0, 0, 0) in the
// record, where no roster row may send an enemy.
struct PointMarks {
    byte spawn[4], goal[4], exit[4], lamp[4];
};
// Reads the four marker blocks of the same text into the four point sets (4 points each); `marks`,
// when given, learns which points were marked.
int readMarkersText(const MapGrid& grid, const char* text, size_t length, MapPoint spawnPoints[4],
                    MapPoint goalPoints[4], MapPoint exitPoints[4], MapPoint lampAccess[4], DataError* error,
                    PointMarks* marks = nullptr);

// The game's readers: a missing file ends the program with exit code 1 (one line on standard
// error names it); a malformed file ends it with code 1 and a message naming file and line.
void loadMapFile(MapGrid* grid, const char* path);
// Into g_stage.spawnPoints, goalPoints, exitPoints, lampAccess; `marks` as readMarkersText.
void readMarkers(const char* path, PointMarks* marks = nullptr);

// Builds baseCells from baseKinds and copies them into cells.
void buildLinks(MapGrid* grid);
// Links cell A and cell B both ways through link 8 (cost 141) in baseCells, then copies baseCells
// into cells.
void linkStair(MapGrid* grid, int colA, int layerA, int rowA, int colB, int layerB, int rowB);

// Stage objects on g_game.map: plane-2 code 118 stairs (into g_stage, linked), lamps (into g_game, their marks into g_stage;
// code 83 counts only on stages 10-13; more than 3 lamps end the program naming the file and line),
// and CellInfo.placeable from the tower-floor codes. The overloads with a grid serve tests.
void findStairs();
void findStairs(MapGrid& grid, StageData& stage);
void findLamps(int stage);
int findLamps(const MapGrid& grid, Game& game, StageData& stageData, int stage, DataError* error);
void markTowerFloors();
void markTowerFloors(const MapGrid& grid, CellInfo* cellInfo);

// A tower stands on the cell / has left it: kinds and the costs of the links into and past it.
// Out-of-grid coordinates are ignored.
void blockCell(MapGrid* grid, int col, int layer, int row);
void unblockCell(MapGrid* grid, int col, int layer, int row);

// 1 when the map is large enough that the cell under the frame centre stays inside the grid for
// every scroll within the limits (scrollMinX, scrollMinY are the most negative offsets).
int mapFitsScroll(const MapGrid& grid, int scrollMinX, int scrollMinY);
// Ends the program (file named, exit code 1) when the map does not fit the stage's scroll limits.
void checkMapFitsScroll(const MapGrid& grid, int scrollMinX, int scrollMinY);
