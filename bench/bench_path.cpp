// Route planning on a large stage: the game's search against the reference search, and the cost
// of every walker re-planning after a tower is built.
#include "bench_figures.h"

#include <random>
#include <string>
#include <vector>

#include "nav/path_search.h"
#include "stage/map_grid.h"
#include "state/stage_data.h"

// The reference search lives with the tests; the benchmark measures against the same code.
#include "../tests/nav/reference_search.cpp"

namespace {

constexpr int kCols = 96, kRows = 66;

// A 96 x 66 stage: wall blocks with gaps on the ground, an upper floor reached by stairs, and
// towers scattered over open cells.
struct BenchStage {
    MapGrid* grid = nullptr;
    StageData* stage = new StageData{}; // its stairs

    BenchStage() {
        std::mt19937 rng(96066);
        std::vector<int> kinds0(kCols * kRows, 0), kinds1(kCols * kRows, 1), plane2(kCols * kRows, 255);
        for (int row = 0; row < kRows; row++) {
            for (int col = 0; col < kCols; col++) {
                // Wall ribs every 8 columns with a gap, and scattered single walls.
                bool rib = col % 8 == 4 && (row + col) % 21 > 3;
                if (rib || rng() % 100 < 6) kinds0[size_t(row * kCols + col)] = 1;
                // An upper floor band over the middle rows.
                if (row >= 20 && row < 46) kinds1[size_t(row * kCols + col)] = 0;
            }
        }
        for (int i = 0; i < 12; i++) {
            int col = 2 + i * 8, row = 21 + (i * 7) % 24;
            kinds0[size_t(row * kCols + col)] = 0;
            plane2[size_t(row * kCols + col)] = 118;
        }
        kinds0[size_t(33 * kCols + 0)] = 0;
        kinds0[size_t(33 * kCols + 95)] = 0;
        std::string text = std::to_string(kCols) + "," + std::to_string(kRows) + ",0,32\n";
        auto block = [&](const std::vector<int>* values, int fill) {
            for (int row = 0; row < kRows; row++) {
                for (int col = 0; col < kCols; col++) {
                    if (col) text += ",";
                    text += std::to_string(values ? (*values)[size_t(row * kCols + col)] : fill);
                }
                text += "\n";
            }
            text += "-\n";
        };
        block(nullptr, 255);
        block(nullptr, 255);
        block(&plane2, 0);
        block(&kinds0, 0);
        block(nullptr, 255);
        block(&kinds1, 0);
        block(nullptr, 255);
        grid = createMapGrid();
        DataError error{};
        if (loadMapText(*grid, text.data(), text.size(), "bench.csv", &error)) {
            fprintf(stderr, "bench map rejected: line %d: %s\n", error.line, error.what);
            abort();
        }
        buildLinks(grid);
        findStairs(*grid, *stage);
        // 150 towers on open ground cells.
        for (int placed = 0; placed < 150;) {
            int col = int(rng() % kCols), row = int(rng() % kRows);
            if (grid->kinds[size_t(cellIndex(*grid, col, 0, row))] == 1) continue;
            blockCell(grid, col, 0, row);
            placed++;
        }
    }
};

BenchStage& stage() {
    static BenchStage s;
    return s;
}

// One whole route request across the map, from the west edge to the east edge. The game's search
// would recall a request it has just answered on unchanged links; it is made to search each time.
void planAcross(MapGrid& g, bool literal) {
    for (RouteMemo& memo : g.routeMemos) memo.used = 0;
    setRouteStart(g, 5, 33 * 32 + 20, 0);
    setRouteGoal(g, 95 * 32 + 16, 33 * 32 + 16, 0);
    int found = literal ? findRouteLiteral(g) : findRoute(g);
    copyRoute(g);
    straightenRoute(g);
    benchmark::DoNotOptimize(found);
}

double secondsPerRoute(bool literal, int repeats) {
    MapGrid& g = *stage().grid;
    double begin = figures::threadSeconds();
    for (int i = 0; i < repeats; i++) planAcross(g, literal);
    return (figures::threadSeconds() - begin) / repeats;
}

void BM_RouteReference(benchmark::State& state) {
    MapGrid& g = *stage().grid;
    for (auto _ : state) planAcross(g, true);
    state.counters["routeLength"] = g.routeLength;
    state.counters["waypoints"] = g.waypointCount;
}
BENCHMARK(BM_RouteReference)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RouteFast(benchmark::State& state) {
    MapGrid& g = *stage().grid;
    for (auto _ : state) planAcross(g, false);
    state.counters["routeLength"] = g.routeLength;
    state.counters["waypoints"] = g.waypointCount;
    // The reference over the game's search, both timed here on the same route.
    static const double reference = secondsPerRoute(true, 3);
    double fast = secondsPerRoute(false, 200);
    figures::reportAtLeast(state, "reference_over_fast", reference / fast, 50);
}
BENCHMARK(BM_RouteFast)->Unit(benchmark::kMicrosecond);

// 255 enemies spread over the map re-plan after one tower is built: all of them (total), and the
// busiest frame once the distance rule has staggered them. Each frame's routes are timed as the
// game runs them, so the frame of the build also pays for the search taking in the new costs.
void BM_StaggeredReroutes255(benchmark::State& state) {
    MapGrid& g = *stage().grid;
    std::mt19937 rng(255);
    struct Walker { double x, y; int delay; };
    std::vector<Walker> walkers;
    const double towerX = 48 * 32 + 16, towerY = 30 * 32 + 16;
    while (walkers.size() < 255) {
        int col = int(rng() % kCols), row = int(rng() % kRows);
        if (g.kinds[size_t(cellIndex(g, col, 0, row))] == 1) continue;
        double x = col * 32 + 4 + rng() % 24, y = row * 32 + 4 + rng() % 24;
        double d2 = (x - towerX) * (x - towerX) + (y - towerY) * (y - towerY);
        walkers.push_back({x, y, rerouteDelayFor(d2, int(walkers.size()))});
    }
    constexpr int kFrames = 15;
    int busiest = 0;
    for (int frame = 0; frame < kFrames; frame++) {
        int n = 0;
        for (const Walker& w : walkers) n += w.delay == frame;
        busiest = std::max(busiest, n);
    }
    PathPoint path[kPathCapacity];
    double seconds = 0, busiestSeconds = 0;
    for (auto _ : state) {
        blockCell(&g, 48, 0, 30);
        seconds = busiestSeconds = 0;
        for (int frame = 0; frame < kFrames; frame++) {
            double begin = figures::threadSeconds();
            for (size_t i = 0; i < walkers.size(); i++)
                if (walkers[i].delay == frame)
                    benchmark::DoNotOptimize(planRoute(g, walkers[i].x, 0, walkers[i].y, 95 * 32 + 16, 0,
                                                       33 * 32 + 16, path, "enemy", int(i)));
            double frameSeconds = figures::threadSeconds() - begin;
            seconds += frameSeconds;
            busiestSeconds = std::max(busiestSeconds, frameSeconds);
        }
        unblockCell(&g, 48, 0, 30);
    }
    state.counters["total_ms"] = seconds * 1000;
    state.counters["busiest_frame_routes"] = busiest;
    state.counters["busiest_frame_ms"] = busiestSeconds * 1000;
    // A tower built with the stage full must not cost a frame: the re-routes, the tick and the drawing
    // share it, so the re-routes of the busiest frame keep below half of it.
    figures::reportFrameShare(state, busiestSeconds, 0.5);
}
BENCHMARK(BM_StaggeredReroutes255)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
