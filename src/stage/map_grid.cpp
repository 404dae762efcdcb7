// The map grid: reading the map text, building the link graph, stage objects, tower blocking.
#include "stage/map_grid.h"

#include <cstdio>
#include <cstring>

#include "stage/csv_text.h"
#include "stage/stage_tables.h"
#include "state/stage_data.h"

// Header limits: a line holds at most 1023 characters, so at most 512 values; rows are held to
// the same bound. The depth sort needs sortScale >= 32 (keys are pixel rows).
constexpr int kMaxGridSide = 512;
constexpr int kMinSortScale = 32;
constexpr int kMaxSortScale = 1024;

// The eleven blocks after the header, in file order.
enum MapBlock {
    // The order carries meaning: the values index kBlockNames and kPlaneOfBlock, readMarkersText
    // counts on from BLOCK_SPAWN, and findLamps turns a block number into a file line. A block
    // added or moved here must be changed in all of them.
    BLOCK_PLANE0, BLOCK_PLANE1, BLOCK_PLANE2, BLOCK_KINDS0, BLOCK_PLANE3, BLOCK_KINDS1, BLOCK_PLANE4,
    BLOCK_SPAWN, BLOCK_GOAL, BLOCK_EXIT, BLOCK_LAMP, BLOCK_COUNT
};
static const char* const kBlockNames[BLOCK_COUNT] = {
    "tile plane 0", "tile plane 1", "tile plane 2", "kinds of layer 0", "tile plane 3", "kinds of layer 1",
    "tile plane 4", "spawn marks", "goal marks", "exit marks", "lamp marks"};

// The caller owns the grid and gives it back through destroyMapGrid. Its per-cell vectors stay
// empty until loadMapText sizes them, so nothing may index cells before that.
MapGrid* createMapGrid() {
    MapGrid* grid = new MapGrid{};
    grid->layers = kMapLayers;
    grid->tilePlanes = kTilePlanes;
    for (int d = 0; d < 9; d++) grid->directions[d] = kDirections[d];
    return grid;
}

void destroyMapGrid(MapGrid* grid) {
    delete grid;
}

// With 20 columns and 10 rows, column 3, layer 1, row 4 gives (1 * 10 + 4) * 20 + 3 = 283. Nothing
// is checked here: a column of -1 would quietly name the last cell of the row before, so doubtful
// coordinates go through cellInGrid first.
int cellIndex(const MapGrid& grid, int col, int layer, int row) {
    return (layer * grid.rows + row) * grid.cols + col;
}

int cellIndex(int col, int layer, int row) {
    return cellIndex(*g_game.map, col, layer, row);
}

int cellInGrid(const MapGrid& grid, int col, int layer, int row) {
    return col >= 0 && col < grid.cols && row >= 0 && row < grid.rows && layer >= 0 && layer < kMapLayers;
}

// ---- Reading --------------------------------------------------------------------------------------

// Reads one grid line of `cols` integers into out[0..cols). Trailing empty fields are allowed
// (spreadsheets write them); anything else beyond `cols` is an error.
static int readGridLine(TextCursor& cursor, int cols, int blockIndex, int row, int* out, DataError* error) {
    TextField line;
    if (!nextTextLine(cursor, &line)) {
        // lineNumber is still that of the last line returned, so the missing line is one further
        // on.
        setDataError(error, cursor.lineNumber + 1, "the file ends; expected row %d of the %s", row,
                     kBlockNames[blockIndex]);
        return -1;
    }
    if (line.length > size_t(kMapLineMax)) {
        setDataError(error, cursor.lineNumber, "line longer than %d characters", kMapLineMax);
        return -1;
    }
    // One slot more than the widest row, so that a 512-column row can still have the field after
    // its last value checked.
    TextField fields[kMaxGridSide + 1];
    int count = splitFields(line, fields, kMaxGridSide + 1);
    if (count < cols) {
        setDataError(error, cursor.lineNumber, "row %d of the %s has %d values, the header says %d", row,
                     kBlockNames[blockIndex], count, cols);
        return -1;
    }
    // splitFields may count more fields than it stored, so the second condition keeps the loop
    // inside the array.
    for (int c = cols; c < count && c <= kMaxGridSide; c++) {
        if (!fieldIsBlank(fields[c])) {
            setDataError(error, cursor.lineNumber, "row %d of the %s has more than %d values", row,
                         kBlockNames[blockIndex], cols);
            return -1;
        }
    }
    for (int c = 0; c < cols; c++) {
        if (!parseIntField(fields[c], &out[c])) {
            char text[40];
            fieldText(fields[c], text, sizeof text);
            setDataError(error, cursor.lineNumber, "column %d of the %s is not a number: \"%s\"", c + 1,
                         kBlockNames[blockIndex], text);
            return -1;
        }
    }
    return 0;
}

// The separator's content is ignored; it only has to be there. Dropping a separator from the file
// shifts every later row by one line.
static int skipSeparator(TextCursor& cursor, int blockIndex, DataError* error) {
    TextField line;
    if (!nextTextLine(cursor, &line)) {
        setDataError(error, cursor.lineNumber + 1, "the file ends; expected the line before the %s",
                     kBlockNames[blockIndex]);
        return -1;
    }
    return 0;
}

static int readHeader(TextCursor& cursor, int header[4], DataError* error) {
    TextField line;
    if (!nextTextLine(cursor, &line)) {
        setDataError(error, 1, "the file is empty; expected the header (cols, rows, spare, sort scale)");
        return -1;
    }
    if (line.length > size_t(kMapLineMax)) {
        setDataError(error, 1, "line longer than %d characters", kMapLineMax);
        return -1;
    }
    // Only the first four fields are used; further ones on the header line are ignored.
    TextField fields[8];
    int count = splitFields(line, fields, 8);
    if (count < 4) {
        setDataError(error, 1, "the header has %d values; expected cols, rows, spare, sort scale", count);
        return -1;
    }
    for (int i = 0; i < 4; i++) {
        if (!parseIntField(fields[i], &header[i])) {
            char text[40];
            fieldText(fields[i], text, sizeof text);
            setDataError(error, 1, "header value %d is not a number: \"%s\"", i + 1, text);
            return -1;
        }
    }
    // The upper bound keeps each row within readGridLine's field array and the cell count at or
    // below 2 * 512 * 512 = 524288.
    if (header[0] < 1 || header[0] > kMaxGridSide || header[1] < 1 || header[1] > kMaxGridSide) {
        setDataError(error, 1, "the header's grid size %d x %d is outside 1-%d", header[0], header[1], kMaxGridSide);
        return -1;
    }
    if (header[3] < kMinSortScale || header[3] > kMaxSortScale) {
        setDataError(error, 1, "the header's sort scale %d is outside %d-%d", header[3], kMinSortScale,
                     kMaxSortScale);
        return -1;
    }
    return 0;
}

// Checks of a freshly read block row that protect the rest of the game from reading outside its
// arrays: chip codes, stair tiles, one-way cells.
static int checkRow(const MapGrid& grid, int blockIndex, int row, const int* values, int line, int* stairs,
                    DataError* error) {
    int cols = grid.cols;
    for (int c = 0; c < cols; c++) {
        int v = values[c];
        switch (blockIndex) {
        case BLOCK_PLANE0: case BLOCK_PLANE1: case BLOCK_PLANE2: case BLOCK_PLANE3: case BLOCK_PLANE4:
            if (v < 0 || v >= kTileCodes) {
                setDataError(error, line, "column %d: tile code %d is outside 0-%d", c + 1, v, kTileCodes - 1);
                return -1;
            }
            // A stair's upper end is the cell one row up on layer 1, which does not exist for row
            // 0. Only plane 2 is tested because findStairs looks at no other plane.
            if (blockIndex == BLOCK_PLANE2 && v == kTileStair) {
                if (row == 0) {
                    setDataError(error, line, "column %d: a stair on row 0 has no upper cell", c + 1);
                    return -1;
                }
                // The counter belongs to loadMapText and runs on from row to row, so the limit
                // holds for the whole map and findStairs has room for every stair.
                if (++*stairs > kStairs) {
                    setDataError(error, line, "column %d: more than %d stairs", c + 1, kStairs);
                    return -1;
                }
            }
            break;
        case BLOCK_KINDS0: case BLOCK_KINDS1: {
            // buildLinks links one-way cells without a bounds check and relies on this test. With
            // 20 columns, a west link from column 0 of row 4 would get index 79, which is column
            // 19 of row 3.
            int out = (v == KIND_ONE_WAY_NORTH && row == 0) || (v == KIND_ONE_WAY_SOUTH && row == grid.rows - 1) ||
                      ((v == KIND_ONE_WAY_WEST || v == KIND_EAST_WEST) && c == 0) ||
                      ((v == KIND_ONE_WAY_EAST || v == KIND_EAST_WEST) && c == cols - 1);
            if (out) {
                setDataError(error, line, "column %d: one-way kind %d points out of the grid", c + 1, v);
                return -1;
            }
            break;
        }
        default:
            break;
        }
    }
    return 0;
}

// Rows are parsed into local vectors and moved into the grid only after the last one passes. The
// path and the dimensions are written earlier, so after -1 they may no longer match the arrays and
// the grid must not be used. After success the cells still have no links: buildLinks has to
// follow, then findStairs.
int loadMapText(MapGrid& grid, const char* text, size_t length, const char* path, DataError* error) {
    snprintf(grid.path, sizeof grid.path, "%s", path ? path : "");
    TextCursor cursor{text, length, 0, 0};
    int header[4];
    if (readHeader(cursor, header, error)) return -1;
    int cols = header[0], rows = header[1];
    grid.layers = kMapLayers;
    grid.tilePlanes = kTilePlanes;
    grid.cols = cols;
    grid.rows = rows;
    grid.spareHeader = header[2];
    grid.sortScale = header[3];
    grid.cellCount = kMapLayers * rows * cols;
    for (int d = 0; d < 9; d++) grid.directions[d] = kDirections[d];

    std::vector<int> tiles(size_t(kTilePlanes) * rows * cols, 0);
    std::vector<int> kinds(size_t(grid.cellCount), 0);
    // Indexed by block; -1 marks the two kinds blocks, which go to the kinds vector instead.
    // BLOCK_PLANE3 is block 4 but plane 3, because the kinds of layer 0 sit between planes 2 and
    // 3.
    static const int kPlaneOfBlock[] = {0, 1, 2, -1, 3, -1, 4};
    int stairs = 0;
    for (int block = BLOCK_PLANE0; block <= BLOCK_PLANE4; block++) {
        // The first block follows the header directly; each later one has a separator line before
        // it.
        if (block != BLOCK_PLANE0 && skipSeparator(cursor, block, error)) return -1;
        for (int row = 0; row < rows; row++) {
            int* out = kPlaneOfBlock[block] >= 0
                           ? &tiles[size_t(kPlaneOfBlock[block] * rows + row) * cols]
                           : &kinds[size_t((block == BLOCK_KINDS0 ? 0 : 1) * rows + row) * cols];
            if (readGridLine(cursor, cols, block, row, out, error)) return -1;
            if (checkRow(grid, block, row, out, cursor.lineNumber, &stairs, error)) return -1;
        }
    }

    size_t cells = size_t(grid.cellCount);
    grid.tiles = std::move(tiles);
    grid.baseKinds = std::move(kinds);
    // kinds starts as a copy because blockCell and unblockCell write to it, while buildLinks keeps
    // reading the untouched baseKinds.
    grid.kinds = grid.baseKinds;
    grid.cells.assign(cells, MapCell{});
    grid.baseCells.assign(cells, MapCell{});
    // Every improvement appends one entry, and a cell can be improved once through each link into it.
    grid.openList.assign(cells * kCellLinks + 1, 0);
    grid.openCount = 0;
    grid.route.assign(cells, RouteNode{});
    grid.routeCopy.assign(cells, RouteNode{});
    grid.waypoints.assign(cells + 2, RouteNode{});
    grid.scratchRoute.assign(cells, RouteNode{});
    grid.routeLength = grid.routeCopyLength = grid.waypointCount = grid.scratchLength = 0;
    grid.start = grid.goal = RouteNode{};
    grid.routeStamp.assign(cells, 0);
    grid.currentStamp = 0;
    // Counted up rather than reset, so that packed links and remembered routes from before the
    // load carry an older revision. The -1 below says that the change is not confined to the
    // surroundings of one cell.
    grid.linkRevision++;
    grid.linkChangedCell = -1;
    return 0;
}

// Values 0-3 mark that point on layer 0 and 4-7 mark points 0-3 on layer 1, so 6 is point 2
// upstairs. Other values are ignored. 2 and 6 share one slot, and the mark read last wins.
static void markPoint(MapPoint points[4], byte marked[4], int value, int col, int row) {
    if (value >= 0 && value <= 3) {
        points[value] = {col, 0, row};
        marked[value] = 1;
    } else if (value >= 4 && value <= 7) {
        points[value - 4] = {col, 1, row};
        marked[value - 4] = 1;
    }
}

// The grid must already hold the rows and columns of this same text, since they decide how many
// lines are skipped and how wide a row is. Points are stored as rows are read, so a failure can
// leave some of them changed, while marks is written only on success.
int readMarkersText(const MapGrid& grid, const char* text, size_t length, MapPoint spawnPoints[4],
                    MapPoint goalPoints[4], MapPoint exitPoints[4], MapPoint lampAccess[4], DataError* error,
                    PointMarks* marks) {
    PointMarks seen{};
    TextCursor cursor{text, length, 0, 0};
    TextField line;
    int skip = 1 + 7 * (grid.rows + 1);
    for (int i = 0; i < skip; i++) {
        if (!nextTextLine(cursor, &line)) {
            setDataError(error, cursor.lineNumber + 1, "the file ends before the spawn marks");
            return -1;
        }
    }
    // Both arrays follow the order of the marker blocks, so s picks the point set, its marks and,
    // added to BLOCK_SPAWN, the block name.
    MapPoint* sets[4] = {spawnPoints, goalPoints, exitPoints, lampAccess};
    byte* marked[4] = {seen.spawn, seen.goal, seen.exit, seen.lamp};
    std::vector<int> values(size_t(grid.cols));
    for (int s = 0; s < 4; s++) {
        int block = BLOCK_SPAWN + s;
        if (s > 0 && skipSeparator(cursor, block, error)) return -1;
        for (int row = 0; row < grid.rows; row++) {
            if (readGridLine(cursor, grid.cols, block, row, values.data(), error)) return -1;
            for (int col = 0; col < grid.cols; col++) markPoint(sets[s], marked[s], values[col], col, row);
        }
    }
    if (marks) *marks = seen;
    return 0;
}

// ---- Links ------------------------------------------------------------------------------------------

static int kindAt(const MapGrid& grid, const std::vector<int>& kinds, int col, int layer, int row) {
    return kinds[size_t(cellIndex(grid, col, layer, row))];
}

// Links to the neighbour on the same layer without checking that it exists; the caller or checkRow
// has to make sure of that. Odd directions are the diagonals in kDirections, hence the cost by d %
// 2.
static void setLink(MapGrid& grid, MapCell& cell, int d) {
    int col = cell.col + kDirections[d].dx, row = cell.row + kDirections[d].dy;
    cell.links[d] = {1, cellIndex(grid, col, cell.layer, row), (d % 2) ? kDiagonalCost : kStraightCost};
}

// Starts every cell afresh, which drops stair links and any costs raised by blockCell. It
// therefore has to run before findStairs and before the first tower is placed.
void buildLinks(MapGrid* grid) {
    MapGrid& g = *grid;
    for (int layer = 0; layer < kMapLayers; layer++) {
        for (int row = 0; row < g.rows; row++) {
            for (int col = 0; col < g.cols; col++) {
                MapCell& cell = g.baseCells[size_t(cellIndex(g, col, layer, row))];
                cell = MapCell{};
                // The pixel centre of the cell: column 3 gives 3 * 32 + 16 = 112, the same point
                // buildTower computes for a tower there.
                cell.x = col * kCellPixels + 16;
                cell.z = layer * kCellPixels;
                cell.y = row * kCellPixels + 16;
                cell.col = col;
                cell.layer = layer;
                cell.row = row;
                int kind = kindAt(g, g.baseKinds, col, layer, row);
                switch (kind) {
                // A wall gets no links out, and open floor makes none into it.
                case KIND_WALL: break;
                // One-way kinds limit only how a cell is left. Open neighbours still link into it
                // from any side, since they skip nothing but walls.
                case KIND_ONE_WAY_NORTH: setLink(g, cell, 0); break;
                case KIND_ONE_WAY_WEST: setLink(g, cell, 6); break;
                case KIND_ONE_WAY_SOUTH: setLink(g, cell, 4); break;
                case KIND_ONE_WAY_EAST: setLink(g, cell, 2); break;
                case KIND_EAST_WEST:
                    setLink(g, cell, 2);
                    setLink(g, cell, 6);
                    break;
                default:
                    for (int d = 0; d < 8; d++) {
                        int dx = kDirections[d].dx, dy = kDirections[d].dy;
                        if (!cellInGrid(g, col + dx, layer, row + dy)) continue;
                        if (kindAt(g, g.baseKinds, col + dx, layer, row + dy) == KIND_WALL) continue;
                        // No squeezing between two walls that touch at a corner.
                        if ((d % 2) && (kindAt(g, g.baseKinds, col + dx, layer, row) == KIND_WALL ||
                                        kindAt(g, g.baseKinds, col, layer, row + dy) == KIND_WALL))
                            continue;
                        setLink(g, cell, d);
                    }
                    break;
                }
            }
        }
    }
    g.cells = g.baseCells;
    g.linkRevision++;
    g.linkChangedCell = -1;
}

// The stair link is written to baseCells, then all of cells is overwritten, so raised tower costs
// are lost: stairs must be linked before towers stand. A cell has a single stair slot, and a
// second stair on it replaces the first. Ends outside the grid leave everything unchanged.
void linkStair(MapGrid* grid, int colA, int layerA, int rowA, int colB, int layerB, int rowB) {
    MapGrid& g = *grid;
    if (!cellInGrid(g, colA, layerA, rowA) || !cellInGrid(g, colB, layerB, rowB)) return;
    int a = cellIndex(g, colA, layerA, rowA), b = cellIndex(g, colB, layerB, rowB);
    g.baseCells[size_t(a)].links[kStairLink] = {1, b, kDiagonalCost};
    g.baseCells[size_t(b)].links[kStairLink] = {1, a, kDiagonalCost};
    g.cells = g.baseCells;
    g.linkRevision++;
    g.linkChangedCell = -1;
}

// ---- Stage objects ----------------------------------------------------------------------------------

static int tileAt(const MapGrid& grid, int plane, int col, int row) {
    return grid.tiles[size_t(cellIndex(grid, col, plane, row))];
}

// Replaces the stage's stair list, then links each entry. A stair code at column 5, row 8 joins
// (5, 0, 8) with (5, 1, 7). buildLinks must have run before, as it would wipe these links.
void findStairs(MapGrid& grid, StageData& stage) {
    stage.stairCount = 0;
    for (int row = 0; row < grid.rows; row++) {
        for (int col = 0; col < grid.cols; col++) {
            // Row 0 and the limit are tested again here, so the stair array and row - 1 stay in
            // bounds without relying on checkRow.
            if (tileAt(grid, 2, col, row) != kTileStair || row == 0 || stage.stairCount >= kStairs) continue;
            stage.stairs[stage.stairCount++] = {col, 0, row, col, 1, row - 1};
        }
    }
    for (int i = 0; i < stage.stairCount; i++) {
        const Stair& s = stage.stairs[i];
        linkStair(&grid, s.lowerCol, s.lowerLayer, s.lowerRow, s.upperCol, s.upperLayer, s.upperRow);
    }
}

static int isLampCode(int code, int stage) {
    return code == kTileLamp || (code == kTileLampHarrowby && stageHasStreetLamps(stage));
}

// Lamps are numbered in scan order: by row, then column, then layer. Entries past the last lamp
// found are not cleared, and a map without lamps is no error.
int findLamps(const MapGrid& grid, Game& game, StageData& stageData, int stage, DataError* error) {
    int found = 0;
    for (int row = 0; row < grid.rows; row++) {
        for (int col = 0; col < grid.cols; col++) {
            for (int layer = 0; layer < kMapLayers; layer++) {
                // The objects of layer 0 are on plane 2 and those of layer 1 on plane 3.
                if (!isLampCode(tileAt(grid, 2 + layer, col, row), stage)) continue;
                // Tested before the write, so exactly kLamps lamps fit and the next one fails,
                // with the earlier ones already stored.
                if (found == kLamps) {
                    // Line of this row in the file: header, then (rows + 1) lines per block.
                    int block = layer == 0 ? BLOCK_PLANE2 : BLOCK_PLANE3;
                    setDataError(error, 2 + block * (grid.rows + 1) + row,
                                 "column %d: more than %d soul lamps", col + 1, kLamps);
                    return -1;
                }
                game.lamps[found].present = 1;
                game.lamps[found].col = col;
                game.lamps[found].layer = layer;
                game.lamps[found].row = row;
                stageData.lampMarks[found] = {1, col, layer, row};
                found++;
            }
        }
    }
    return 0;
}

// Only ever sets the flag, so cellInfo must arrive cleared, with one entry for each cell of both
// layers.
void markTowerFloors(const MapGrid& grid, CellInfo* cellInfo) {
    for (int layer = 0; layer < kMapLayers; layer++) {
        for (int row = 0; row < grid.rows; row++) {
            for (int col = 0; col < grid.cols; col++) {
                int code = tileAt(grid, 2 + layer, col, row);
                for (int floor : kTileFloorCodes)
                    if (code == floor) cellInfo[cellIndex(grid, col, layer, row)].placeable = 1;
            }
        }
    }
}

void findStairs() {
    findStairs(*g_game.map, g_stage);
}

void findLamps(int stage) {
    DataError error{};
    // The path is the one loadMapText stored in the grid, so the message can name the file
    // although no path is passed here.
    if (findLamps(*g_game.map, g_game, g_stage, stage, &error)) fatalDataError(g_game.map->path, error.line, error.what);
}

void markTowerFloors() {
    markTowerFloors(*g_game.map, g_game.cellInfo);
}

// ---- Towers -----------------------------------------------------------------------------------------

// For a neighbour N in direction d from the cell: N's straight link into the cell, and N's two
// diagonal links that pass one of the cell's corners (-1 for the diagonal neighbours, whose only
// affected link is the diagonal one back into the cell).
struct NeighbourLinks {
    int straight;
    int diagonalA, diagonalB;
};
// Indexed by the direction from the cell to N. For 0, N lies to the north: its link 4 leads south
// into the cell, while 3 and 5 run south-east and south-west past the cell's corners. For 1, N
// lies to the north-east and only its link 5 leads back. A change to the order of kDirections
// needs a new table.
static constexpr NeighbourLinks kAffected[8] = {
    {4, 3, 5}, {-1, 5, -1}, {6, 7, 5}, {-1, 7, -1}, {0, 1, 7}, {-1, 1, -1}, {2, 1, 3}, {-1, 3, -1}};

// Links into and past the cell stay connected and only become very expensive, so the graph keeps
// its shape and unblockCell can undo the change. The cell's own outgoing links keep their costs,
// so a walker already on it can still leave. Only neighbours on the same layer are touched.
void blockCell(MapGrid* grid, int col, int layer, int row) {
    MapGrid& g = *grid;
    if (!cellInGrid(g, col, layer, row)) return;
    g.kinds[size_t(cellIndex(g, col, layer, row))] = KIND_WALL;
    g.linkRevision++;
    // Names the one cell the change surrounds, in contrast to the -1 that buildLinks and linkStair
    // leave.
    g.linkChangedCell = cellIndex(g, col, layer, row);
    for (int d = 0; d < 8; d++) {
        int ncol = col + kDirections[d].dx, nrow = row + kDirections[d].dy;
        if (!cellInGrid(g, ncol, layer, nrow)) continue;
        MapCell& n = g.cells[size_t(cellIndex(g, ncol, layer, nrow))];
        const NeighbourLinks& a = kAffected[d];
        // Links that never existed are left alone, so a cost is raised only where there is a way
        // to block.
        if (a.straight >= 0 && n.links[a.straight].connected == 1) n.links[a.straight].cost = kBlockedStraightCost;
        if (n.links[a.diagonalA].connected == 1) n.links[a.diagonalA].cost = kBlockedDiagonalCost;
        if (a.diagonalB >= 0 && n.links[a.diagonalB].connected == 1) n.links[a.diagonalB].cost = kBlockedDiagonalCost;
    }
}

// Cells outside the grid count as not blocked, and the bounds test comes first so that kinds is
// never read for them.
static int blockedAt(const MapGrid& grid, int col, int layer, int row) {
    return cellInGrid(grid, col, layer, row) && grid.kinds[size_t(cellIndex(grid, col, layer, row))] == KIND_WALL;
}

// A diagonal link of cell n in direction d stays raised while its target or either corner cell it
// passes is blocked (the cell being unblocked is already 0 in kinds).
static void restoreDiagonal(MapGrid& grid, MapCell& n, int d) {
    CellLink& link = n.links[d];
    // Skips links that are not raised, including those that do not exist.
    if (link.cost != kBlockedDiagonalCost) return;
    int dx = kDirections[d].dx, dy = kDirections[d].dy;
    // Two towers can hold the same link. With towers on (5, 5) and (6, 6), the diagonal from (5,
    // 6) to (6, 5) passes both; removing one leaves it raised, and only removing the other brings
    // it back to 141.
    if (blockedAt(grid, n.col + dx, n.layer, n.row + dy) || blockedAt(grid, n.col + dx, n.layer, n.row) ||
        blockedAt(grid, n.col, n.layer, n.row + dy))
        return;
    link.cost = kDiagonalCost;
}

void unblockCell(MapGrid* grid, int col, int layer, int row) {
    MapGrid& g = *grid;
    if (!cellInGrid(g, col, layer, row)) return;
    // Must come before the loop: restoreDiagonal reads kinds, and the cell would otherwise still
    // block its own diagonals. The value is plain 0, not the kind from the file, which remains in
    // baseKinds.
    g.kinds[size_t(cellIndex(g, col, layer, row))] = 0;
    g.linkRevision++;
    g.linkChangedCell = cellIndex(g, col, layer, row);
    for (int d = 0; d < 8; d++) {
        int ncol = col + kDirections[d].dx, nrow = row + kDirections[d].dy;
        if (!cellInGrid(g, ncol, layer, nrow)) continue;
        MapCell& n = g.cells[size_t(cellIndex(g, ncol, layer, nrow))];
        const NeighbourLinks& a = kAffected[d];
        // A straight link is raised only by a tower on its target, so it can be restored without
        // looking at other cells.
        if (a.straight >= 0 && n.links[a.straight].cost == kBlockedStraightCost) n.links[a.straight].cost = kStraightCost;
        restoreDiagonal(g, n, a.diagonalA);
        if (a.diagonalB >= 0) restoreDiagonal(g, n, a.diagonalB);
    }
}

// ---- Scroll fit ---------------------------------------------------------------------------------------

int mapFitsScroll(const MapGrid& grid, int scrollMinX, int scrollMinY) {
    // The cell under the frame centre (400, 300) at the most negative scroll.
    return (400 - scrollMinX) / kCellPixels < grid.cols && (300 - scrollMinY) / kCellPixels < grid.rows;
}

// Returns only if the map is large enough. A scrollMinX of -240 puts column (400 + 240) / 32 = 20
// under the frame centre, so the map needs at least 21 columns; rows work the same way with 300.
void checkMapFitsScroll(const MapGrid& grid, int scrollMinX, int scrollMinY) {
    if (mapFitsScroll(grid, scrollMinX, scrollMinY)) return;
    char what[200];
    snprintf(what, sizeof what, "the map (%d x %d cells) is too small for the stage's scroll limits (%d, %d)",
             grid.cols, grid.rows, scrollMinX, scrollMinY);
    fatalDataError(grid.path, 1, what);
}
