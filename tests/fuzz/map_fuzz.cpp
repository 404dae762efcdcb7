// Fuzz target: any bytes as a map file, then everything the stage set-up and the walkers do with it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "nav/path_search.h"
#include "stage/map_grid.h"
#include "state/stage_data.h"

// Feeds the same bytes to the map reader and the marker reader, and goes on to links, stairs,
// lamps, blocking and routes only when both return 0. No result is compared; an input fails only
// by crashing or tripping a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the whole run and reset for each input, so a failure depends on that input alone.
    static Game* game = new Game{};
    static StageData* stage = new StageData{};
    *game = Game{};
    *stage = StageData{};
    const char* text = reinterpret_cast<const char*>(data);
    MapGrid* grid = createMapGrid();
    DataError error{};
    if (loadMapText(*grid, text, size, "fuzz.csv", &error) == 0 &&
        readMarkersText(*grid, text, size, stage->spawnPoints, stage->goalPoints, stage->exitPoints,
                        stage->lampAccess, &error) == 0) {
        buildLinks(grid);
        findStairs(*grid, *stage);
        findLamps(*grid, *game, *stage, 11, &error);
        std::vector<CellInfo> info(size_t(grid->cellCount), CellInfo{0, 0, -1});
        markTowerFloors(*grid, info.data());
        // Towers on every floor cell, routes between the marked points, towers removed again.
        for (int i = 0; i < grid->cellCount; i++)
            if (info[size_t(i)].placeable) blockCell(grid, grid->cells[size_t(i)].col, grid->cells[size_t(i)].layer,
                                                     grid->cells[size_t(i)].row);
        // Each spawn point is paired with the next goal, the last wrapping round: 0 to 1, 1 to 2,
        // 2 to 3, 3 to 0.
        for (int p = 0; p < 4; p++) {
            const MapPoint& a = stage->spawnPoints[p];
            const MapPoint& b = stage->goalPoints[(p + 1) % 4];
            // The start is off-centre in its 32-unit cell, the goal central: column 3 gives 101
            // here and 112 for a goal.
            setRouteStart(*grid, a.col * 32 + 5, a.row * 32 + 27, a.layer * 32);
            setRouteGoal(*grid, b.col * 32 + 16, b.row * 32 + 16, b.layer * 32);
            findRoute(*grid);
            copyRoute(*grid);
            straightenRoute(*grid);
        }
        // The flags taken before blocking pick the same cells again.
        for (int i = 0; i < grid->cellCount; i++)
            if (info[size_t(i)].placeable) unblockCell(grid, grid->cells[size_t(i)].col, grid->cells[size_t(i)].layer,
                                                       grid->cells[size_t(i)].row);
        mapFitsScroll(*grid, -800, -740);
    }
    destroyMapGrid(grid);
    return 0;
}
