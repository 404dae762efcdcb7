// stage_rules.cpp — the roster reader of the stage tool and the design rules every stage keeps.
#include "stage_source.h"

#include "nav/path_search.h"
#include "stage/map_grid.h"
#include "stage/roster.h"
#include "stage/stage_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <queue>
#include <set>

namespace stages {

namespace {

// The links of the grid as the game builds them (stage/map_grid.cpp), stairs included.
using Links = std::unique_ptr<MapGrid, void (*)(MapGrid*)>;

// Builds a temporary MapGrid that its owner frees through destroyMapGrid. Cell numbers run row by
// row through the ground and then through the upper floor, so the upper kinds are appended after
// the ground kinds. A stair pair holds two such numbers, taken apart into column, layer and row:
// in a 25 x 20 grid, cell 578 is layer 1, row 3, column 3.
Links linksOf(const Grid& g, const std::vector<std::pair<int, int>>& stairs) {
    Links grid(createMapGrid(), destroyMapGrid);
    grid->cols = g.cols;
    grid->rows = g.rows;
    grid->cellCount = kMapLayers * g.cols * g.rows;
    grid->baseKinds = g.kinds[0];
    grid->baseKinds.insert(grid->baseKinds.end(), g.kinds[1].begin(), g.kinds[1].end());
    grid->kinds = grid->baseKinds;
    grid->baseCells.resize(size_t(grid->cellCount));
    buildLinks(grid.get());
    const int per = g.cols * g.rows;
    for (auto [a, b] : stairs)
        linkStair(grid.get(), a % g.cols, a / per, (a % per) / g.cols, b % g.cols, b / per, (b % per) / g.cols);
    return grid;
}

// The route the walkers take from one cell to another, start first; empty when there is none.
std::vector<int> route(MapGrid& links, int from, int to, long* cost = nullptr) {
    return searchRoute(links, from, to, cost);
}

// The route-choice lines' own search: a queue of (cost, cell) over the links as built, so of two
// equal-cost ways the one reached from the cell settled first (the lower cost, then the lower cell
// number) wins, which is not always the walkers' choice. Start first; empty when there is none.
std::vector<int> choiceRoute(const MapGrid& grid, int from, int to, long* cost) {
    const int n = grid.cellCount;
    // Set before the range check, so a cell number outside the grid and a goal that can't be
    // reached both leave the cost at -1.
    if (cost) *cost = -1;
    if (from < 0 || from >= n || to < 0 || to >= n) return {};
    std::vector<long> dist(size_t(n), -1);
    std::vector<int> parent(size_t(n), -1);
    using Item = std::pair<long, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    dist[size_t(from)] = 0;
    open.push({0, from});
    while (!open.empty()) {
        auto [d, cell] = open.top();
        open.pop();
        // A cell is pushed again when a cheaper way to it turns up, and the older entry stays in
        // the queue. If a cell was pushed at 7 and then at 5, the 5 is handled first and the 7 is
        // dropped here because it no longer equals dist.
        if (d != dist[size_t(cell)]) continue;
        if (cell == to) break;
        for (const CellLink& link : grid.baseCells[size_t(cell)].links) {
            if (!link.connected || link.target < 0 || link.target >= n) continue;
            long nd = d + link.cost;
            // The strict comparison keeps the first parent on equal costs; with <= the tie would
            // go to the cell settled later.
            if (dist[size_t(link.target)] < 0 || nd < dist[size_t(link.target)]) {
                dist[size_t(link.target)] = nd;
                parent[size_t(link.target)] = cell;
                open.push({nd, link.target});
            }
        }
    }
    if (dist[size_t(to)] < 0) return {};
    if (cost) *cost = dist[size_t(to)];
    std::vector<int> cells;
    // Walks the parents back from the goal until the -1 that the start kept. When from equals to,
    // the result is that one cell at cost 0.
    for (int c = to; c != -1; c = parent[size_t(c)]) cells.push_back(c);
    std::reverse(cells.begin(), cells.end());
    return cells;
}

} // namespace

int kindOfKey(const std::string& key) { return kindFromKey(key.data(), key.size()); }

// Two consecutive kinds share one table entry: 6 and 7 both read entry 3. The index isn't checked,
// so a negative kind has to be sorted out by the caller, as checkStage does for draw types.
int areaOfKind(int kind) { return kEnemyCharacters[kind / 2].area; }
int areaOfStage(int stage) { return stageArea(stage); }

// Finds stairs by chip 118, which gridOf puts on plane 2 for 'H', and pairs each with the upper
// cell one row north. Row 0 is left out because it has no row above. With 25 columns and 20 rows,
// a stair at column 3, row 4 is cell 103 and pairs with 500 + 3 * 25 + 3 = 578.
std::vector<std::pair<int, int>> stairLinks(const Grid& g) {
    std::vector<std::pair<int, int>> out;
    int per = g.cols * g.rows;
    for (int r = 1; r < g.rows; r++)
        for (int c = 0; c < g.cols; c++)
            if (g.plane[2][r * g.cols + c] == 118) out.push_back({r * g.cols + c, per + (r - 1) * g.cols + c});
    return out;
}

// A negative cost marks a cell that can't be reached. With reverse set the costs run towards
// fromCell instead of away from it, which makes a difference once one-way cells are involved. The
// grid is built anew for each call and freed after the search.
std::vector<long> walkCosts(const Grid& grid, int fromCell, const std::vector<std::pair<int, int>>& stairs,
                            bool reverse) {
    std::vector<long> dist;
    searchCosts(*linksOf(grid, stairs), fromCell, reverse, dist);
    return dist;
}

// Uses the route-choice search, so among equally cheap ways the result can differ from the route
// checkStage tests for the same two cells.
std::vector<int> walkRoute(const Grid& grid, int fromCell, int toCell, const std::vector<std::pair<int, int>>& stairs,
                           long* cost) {
    return choiceRoute(*linksOf(grid, stairs), fromCell, toCell, cost);
}

// Runs the game's reader, turns what it reports into problems and copies the rows into out. With a
// map given, the map is first compiled to text and read back to get the point marks for the
// reader; without one the reader gets null. Returns true only if the call added no problem. After
// a failed read out holds the file name but no rows.
bool parseRoster(const std::string& file, const std::string& text, Roster& out, std::vector<Problem>& problems,
                 const StageSource* map) {
    out = Roster{};
    out.file = file;
    // The marks of the compiled map, read by the game's own map reader.
    PointMarks marks{};
    if (map) {
        std::string mapText = compileMap(*map);
        std::unique_ptr<MapGrid, void (*)(MapGrid*)> grid(createMapGrid(), destroyMapGrid);
        MapPoint spawn[4] = {}, goal[4] = {}, exit[4] = {}, lamp[4] = {};
        DataError error{};
        // The markers are read with the grid that loadMapText has just filled, so the order
        // matters, and || skips the second read when the first fails.
        if (loadMapText(*grid, mapText.data(), mapText.size(), map->file.c_str(), &error) ||
            readMarkersText(*grid, mapText.data(), mapText.size(), spawn, goal, exit, lamp, &error, &marks)) {
            problems.push_back({map->file, 0, std::string("the compiled map does not read back: line ") +
                                                  std::to_string(error.line) + ": " + error.what});
            return false;
        }
    }
    // The game's roster reader: what it refuses at load, the build refuses.
    std::unique_ptr<StageData> stage(new StageData{});
    std::unique_ptr<RosterReport> report(new RosterReport{});
    DataError error{};
    int result = readRosterText(*stage, text.data(), text.size(), report.get(), &error, map ? &marks : nullptr);
    // Unknown keys are reported before the result is looked at, so they show up even when the read
    // failed.
    size_t before = problems.size();
    for (int i = 0; i < report->keysNoted; i++)
        problems.push_back({file, report->unknownKeyLines[i],
                            std::string(report->unknownKeyIsDraw[i] ? "unknown draw key " : "unknown kind key ") +
                                report->unknownKeys[i]});
    // The report keeps details for a limited number of keys and just counts the rest. With 12
    // unknown kind keys, 3 unknown draw keys and 10 noted, the summary line says 5.
    int unnoted = report->unknownKindCount + report->unknownDrawCount - report->keysNoted;
    if (unnoted > 0) problems.push_back({file, 0, std::to_string(unnoted) + " more unknown keys"});
    if (result != 0) {
        problems.push_back({file, error.line, error.what});
        return false;
    }
    // Too many enemies makes the result false but doesn't stop the copying, so the caller still
    // gets the rows.
    if (expandRoster(*stage) != 0)
        problems.push_back({file, 0, "more than " + std::to_string(kSpawnEntriesUsed) + " enemies"});
    for (int i = 0; i < stage->enemyListA.elementAmt; i++) {
        const ::RosterRow& r = stage->enemyListA.row[i];
        RosterRow row{};
        // The report's arrays run parallel to enemyListA.row and supply the source line and wave
        // that checkStage needs for its messages.
        row.line = report->rowLine[i];
        row.wave = report->rowWave[i];
        row.startFrame = r.startFrame;
        row.kind = r.kind;
        row.drawType = r.drawType;
        row.count = r.count;
        row.hitPoints = r.hitPoints;
        row.shield = r.shield;
        row.speed = r.speed;
        row.size = r.size;
        row.soulCapacity = r.soulCapacity;
        row.reward = r.reward;
        row.interval = r.interval;
        row.spawn = r.spawnPoint;
        row.goal = r.goalPoint;
        row.exit = r.exitPoint;
        out.rows.push_back(row);
    }
    out.waveCount = stage->waveCount;
    return problems.size() == before;
}

// Adds to problems rather than stopping at the first one. The parts build on each other: marks
// give the points, roster rows choose which routes are searched, and the routes decide which tower
// floors are useful. The source must have passed parseStageSource, because the stage and the mark
// numbers are used as indexes unchecked.
std::vector<RouteChoice> checkStage(const StageSource& s, const Roster& roster, std::vector<Problem>& problems) {
    auto fail = [&](int line, const std::string& msg) { problems.push_back({s.file, line, msg}); };
    auto rfail = [&](int line, const std::string& msg) { problems.push_back({roster.file, line, msg}); };
    const int stage = s.stage, mode = s.mode;
    Grid g = gridOf(s);
    const int per = g.cols * g.rows;
    auto cellOf = [&](int col, int row, int layer) { return layer * per + row * g.cols + col; };

    // -- the grid covers the camera: the frame never shows beyond the map
    const StageScroll& sc = kStages[stage].scroll;
    // The map must reach the right side of the 800-pixel frame at the furthest scroll. With
    // scrollMinX at -100 that is 900 pixels: 28 columns give 896 and fail, and the message rounds
    // up to (900 + 31) / 32 = 29. The line before groundLine is the 'ground' heading.
    if (g.cols * 32 < 800 - sc.scrollMinX)
        fail(s.groundLine - 1, "the grid needs at least " + std::to_string((800 - sc.scrollMinX + 31) / 32) +
                                   " columns to cover the camera's scroll range");
    if (g.rows * 32 < 600 - sc.scrollMinY)
        fail(s.groundLine - 1, "the grid needs at least " + std::to_string((600 - sc.scrollMinY + 31) / 32) +
                                   " rows to cover the camera's scroll range");

    // -- marks: one of each number per block, on walkable cells
    const Mark* point[4][4] = {};
    for (const Mark& m : s.marks) {
        // A repeated point is reported and then replaces the earlier one, so the checks below use
        // the last mark of that number.
        if (point[m.block][m.number]) fail(m.line, "this point is already marked on line " +
                                                       std::to_string(point[m.block][m.number]->line));
        point[m.block][m.number] = &m;
        // Kind 1 is also what gridOf gives an empty upper cell, so a mark on layer 1 needs floor
        // under it.
        if (g.at(m.layer, m.col, m.row) == 1) fail(m.line, "the mark stands on a wall");
    }

    // -- lamps, in the order the game finds them (row by row, ground before upper floor)
    struct LampAt { int col, row, layer, chip; };
    // The position in this list is the lamp's number: a lamp at column 9, row 2 is lamp 0, ahead
    // of one at column 3, row 7. Access point i is matched with entry i below.
    std::vector<LampAt> lamps;
    for (int r = 0; r < g.rows; r++)
        for (int c = 0; c < g.cols; c++) {
            int p2 = g.plane[2][r * g.cols + c], p3 = g.plane[3][r * g.cols + c];
            if (p2 == 19 || p2 == 83) lamps.push_back({c, r, 0, p2});
            if (p3 == 19 || p3 == 83) lamps.push_back({c, r, 1, p3});
        }
    const bool twoLamps = stageHasTwoLamps(stage);
    const int wantLamps = twoLamps ? 2 : 1;
    const int lampChip = stageLampChip(stage);
    if ((int)lamps.size() != wantLamps)
        fail(s.groundLine - 1, "stage " + std::to_string(stage) + " has " + std::to_string(wantLamps) +
                                   " lamp(s), the layout " + std::to_string(lamps.size()));
    for (const LampAt& l : lamps)
        if (l.chip != lampChip)
            fail(s.groundLine + l.row, "the lamp at column " + std::to_string(l.col) + " must be chip " +
                                          std::to_string(lampChip) + " on this stage");
    // Bounded by both counts, because a wrong number of lamps is reported above but doesn't end
    // the check.
    for (int i = 0; i < wantLamps && i < (int)lamps.size(); i++) {
        const Mark* a = point[MARK_LAMP][i];
        if (!a) {
            fail(0, "lamp access point " + std::to_string(i) + " is not marked");
            continue;
        }
        // Beside includes the diagonals: for a lamp at column 5, row 5, columns and rows 4 to 6
        // will do, on the same layer.
        if (a->layer != lamps[i].layer || std::abs(a->col - lamps[i].col) > 1 || std::abs(a->row - lamps[i].row) > 1)
            fail(a->line, "lamp access " + std::to_string(i) + " must stand at or beside lamp " + std::to_string(i) +
                              " (column " + std::to_string(lamps[i].col) + ", row " + std::to_string(lamps[i].row) + ")");
    }

    // -- stairs and one-way cells
    int stairCount = 0;
    for (int r = 0; r < g.rows; r++)
        for (int c = 0; c < g.cols; c++) {
            char ch = s.ground[r][c];
            if (ch == 'H') {
                stairCount++;
                // Testing r == 0 first keeps upper[r - 1] inside the layout. The opposite case, a
                // head without its stair, is tested below.
                if (r == 0 || s.upper[r - 1][c] != 'h')
                    fail(s.groundLine + r, "the stair at column " + std::to_string(c) +
                                               " needs the stair head 'h' on the upper floor one row up");
            }
            if (s.upper[r][c] == 'h' && (r + 1 >= g.rows || s.ground[r + 1][c] != 'H'))
                fail(s.upperLine + r, "the stair head at column " + std::to_string(c) + " has no stair below it");
            for (int layer = 0; layer < 2; layer++) {
                int k = g.at(layer, c, r);
                // The cell a one-way cell leads to: 32 north, 33 west, 34 south, 35 east. For
                // other kinds tc and tr stay on the cell itself.
                int tc = c + (k == 35 ? 1 : k == 33 ? -1 : 0), tr = r + (k == 34 ? 1 : k == 32 ? -1 : 0);
                bool oneWay = k >= 32 && k <= 35;
                bool out = oneWay && (tc < 0 || tr < 0 || tc >= g.cols || tr >= g.rows);
                // Kind 36 opens to both sides, so it can't stand in the first or the last column.
                if (k == 36) out = c == 0 || c == g.cols - 1;
                int line = (layer ? s.upperLine : s.groundLine) + r;
                // The edge test has to come first, since the wall test looks up the target cell,
                // which must lie in the grid.
                if (out) fail(line, "the one-way cell at column " + std::to_string(c) + " points out of the grid");
                else if (oneWay && g.at(layer, tc, tr) == 1)
                    fail(line, "the one-way cell at column " + std::to_string(c) + " points into a wall");
            }
        }
    if (stairCount > 14) fail(0, "at most 14 stairs");
    // The pairs come from the stair chips alone, so a stair reported above for a missing head
    // still gives a pair unless it stands in row 0.
    std::vector<std::pair<int, int>> stairs = stairLinks(g);
    Links edges = linksOf(g, stairs);

    // -- roster: waves, frames, capacities, area pictures, points
    const int area = stageArea(stage);
    // (the game's reader has held every row to the ranges the game can play; these are design rules)
    int lastWave = 0;
    for (const RosterRow& r : roster.rows) {
        if (r.count < 1) rfail(r.line, "a group has at least one enemy");
        if (r.size < 1) rfail(r.line, "a group's size is at least 1");
        // A row may stay in the current wave or open the next one. After 1, 1, 2 a row of wave 4
        // is reported; lastWave then becomes 4, so further rows of wave 4 aren't reported again.
        if (r.wave < lastWave || r.wave > lastWave + 1)
            rfail(r.line, "waves are numbered 1, 2, 3, ... in order (this row: " + std::to_string(r.wave) + ")");
        lastWave = std::max(lastWave, r.wave);
        // A negative draw type skips this test, which also keeps it from being used as a table
        // index.
        if (r.drawType >= 0 && areaOfKind(r.drawType) != area)
            rfail(r.line, "the draw type belongs to another area; only " +
                              std::string(kAreaNames[area]) + " enemies have pictures here");
        if (r.spawn < 0 || r.spawn > 3 || !point[MARK_SPAWN][r.spawn]) rfail(r.line, "the spawn point is not marked");
        if (r.goal < 0 || r.goal > 3 || !point[MARK_GOAL][r.goal]) rfail(r.line, "the goal point is not marked");
        if (r.exit < 0 || r.exit > 3 || !point[MARK_EXIT][r.exit]) rfail(r.line, "the exit point is not marked");
    }
    if (roster.rows.empty()) rfail(0, "the roster has no enemies");

    // -- routes: every spawn reaches its goal, every goal its exit
    auto at = [&](const Mark* m) { return cellOf(m->col, m->row, m->layer); };
    std::set<int> routeCells;
    struct Leg { int from, to; const Mark* a; const Mark* b; };
    std::set<std::pair<int, int>> legsSeen;
    std::vector<std::vector<int>> spawnRoutes[4], exitRoutes[4];
    for (const RosterRow& r : roster.rows) {
        // Rows with a bad or unmarked point were reported in the loop above and are passed over
        // without a second message.
        if (r.spawn < 0 || r.spawn > 3 || r.goal < 0 || r.goal > 3 || r.exit < 0 || r.exit > 3) continue;
        const Mark *sp = point[MARK_SPAWN][r.spawn], *go = point[MARK_GOAL][r.goal], *ex = point[MARK_EXIT][r.exit];
        if (!sp || !go || !ex) continue;
        // A leg shared by several rows is searched once, and if it is unreachable the first row
        // using it gets the message. Empty routes are stored too, so the marker check tests the
        // length before it reads a step.
        if (legsSeen.insert({at(sp), at(go)}).second) {
            std::vector<int> cells = route(*edges, at(sp), at(go));
            if (cells.empty()) rfail(r.line, "spawn " + std::to_string(r.spawn) + " cannot reach goal " + std::to_string(r.goal));
            routeCells.insert(cells.begin(), cells.end());
            spawnRoutes[r.spawn].push_back(cells);
        }
        // The offset keeps goal-to-exit legs apart from spawn-to-goal legs in the same set. It
        // must stay above the highest cell number, and the sizes the parser accepts give at most 2
        // * 200 * 200 = 80000 cells.
        if (legsSeen.insert({at(go) + 1000000, at(ex)}).second) {
            std::vector<int> cells = route(*edges, at(go), at(ex));
            if (cells.empty()) rfail(r.line, "goal " + std::to_string(r.goal) + " cannot reach exit " + std::to_string(r.exit));
            routeCells.insert(cells.begin(), cells.end());
            exitRoutes[r.exit].push_back(cells);
        }
    }

    // -- lamps reachable, and every cell a thief can walk leads a dropped soul home
    std::vector<char> walkable(2 * per, 0);
    for (int sp = 0; sp < 4; sp++) {
        if (!point[MARK_SPAWN][sp]) continue;
        std::vector<long> d;
        searchCosts(*edges, at(point[MARK_SPAWN][sp]), 0, d);
        for (int i = 0; i < 2 * per; i++)
            if (d[i] >= 0) walkable[i] = 1;
        for (int l = 0; l < wantLamps; l++)
            if (point[MARK_LAMP][l] && d[at(point[MARK_LAMP][l])] < 0)
                fail(point[MARK_SPAWN][sp]->line, "lamp access " + std::to_string(l) + " cannot be reached from here");
    }
    for (int l = 0; l < wantLamps; l++) {
        if (!point[MARK_LAMP][l]) continue;
        std::vector<long> home;
        // Reverse costs: home[i] tells whether cell i can reach the lamp access, not the other way
        // round. One-way cells can let a thief in where nothing leads back, which a forward search
        // would miss. With two lamps there must be a way to both.
        searchCosts(*edges, at(point[MARK_LAMP][l]), 1, home);
        for (int i = 0; i < 2 * per; i++) {
            if (walkable[i] && home[i] < 0) {
                int layer = i / per, row = (i % per) / g.cols, col = i % g.cols;
                fail((layer ? s.upperLine : s.groundLine) + row,
                     "a soul dropped at column " + std::to_string(col) + " cannot walk back to lamp access " +
                         std::to_string(l));
                // One message per lamp is enough, since a single one-way cell can cut off a whole
                // region.
                break;
            }
        }
    }

    // -- the route markers stand at an entry or exit and point the way the thieves go
    const StageMarkers& markers = *stageMarkers(stage, mode);
    for (int m = 0; m < markers.count; m++) {
        const MarkerSpec& mk = markers.marker[m];
        int col = mk.x / 32, row = mk.y / 32;
        std::string what = "route marker " + std::to_string(m) + " (column " + std::to_string(col) + ", row " +
                           std::to_string(row) + ")";
        if (col >= g.cols || row >= g.rows || g.at(0, col, row) == 1) {
            fail(0, what + " must stand on a walkable ground cell");
            continue;
        }
        // The marker's direction as a unit vector. Rows grow downwards, so a quarter turn points
        // south.
        double ax = std::cos(mk.angle), ay = std::sin(mk.angle);
        // Gives the cosine between the marker's direction and the step from a to b, ignoring
        // layers. At angle 0 a step east gives 1, south-east about 0.71 and south 0. Two cells at
        // the same column and row give 0 instead of a division by zero.
        auto stepDot = [&](int a, int b) {
            int ca = a % per, cb = b % per;
            double dx = cb % g.cols - ca % g.cols, dy = cb / g.cols - ca / g.cols;
            double len = std::sqrt(dx * dx + dy * dy);
            return len > 0 ? (dx * ax + dy * ay) / len : 0.0;
        };
        bool near = false, pointsRight = false;
        for (int p = 0; p < 4; p++) {
            const Mark* sp = point[MARK_SPAWN][p];
            if (sp && sp->layer == 0 && std::abs(sp->col - col) <= 1 && std::abs(sp->row - row) <= 1) {
                near = true;
                // At a spawn the first step of a route counts, at an exit the last. Above 0.5
                // means less than 60 degrees off, and one matching route is enough.
                for (const auto& cells : spawnRoutes[p])
                    if (cells.size() > 1 && stepDot(cells[0], cells[1]) > 0.5) pointsRight = true;
            }
            const Mark* ex = point[MARK_EXIT][p];
            if (ex && ex->layer == 0 && std::abs(ex->col - col) <= 1 && std::abs(ex->row - row) <= 1) {
                near = true;
                for (const auto& cells : exitRoutes[p])
                    if (cells.size() > 1 && stepDot(cells[cells.size() - 2], cells.back()) > 0.5) pointsRight = true;
            }
        }
        if (!near) fail(0, what + " stands at no spawn or exit point");
        else if (!pointsRight) fail(0, what + " does not point the way the thieves walk there");
    }

    // -- tower floors along the routes, more of them than the starting P buys; a floor may overlook
    // a way round as well as the shortest, since towers elsewhere can send the thieves along it
    std::vector<RouteChoice> choices = routeChoices(s, g, roster);
    for (const RouteChoice& c : choices)
        for (size_t w = 1; w < c.ways.size(); w++) routeCells.insert(c.ways[w].begin(), c.ways[w].end());
    int floors = 0;
    for (int layer = 0; layer < 2; layer++)
        for (int r = 0; r < g.rows; r++)
            for (int c = 0; c < g.cols; c++) {
                // The four chips tested next are the ones floorChip picks from; ground floors lie
                // on plane 2, upper ones on plane 3.
                int chip = g.plane[layer ? 3 : 2][r * g.cols + c];
                if (chip != 29 && chip != 30 && chip != 61 && chip != 62) continue;
                floors++;
                if (g.at(layer, c, r) == 1) fail((layer ? s.upperLine : s.groundLine) + r, "a tower floor on a wall");
                // the centre marker must be able to stand on it, or nobody can build there
                int cx0 = 400 - sc.scrollMaxX, cx1 = 400 - sc.scrollMinX;
                // The middle of the 800 x 600 frame shows map pixel 400 - scrollX, 300 - scrollY,
                // and a floor fails when it lies wholly outside the range this can take. With
                // scrollX from -100 to 0 the range is 400 to 500, so columns 12 to 15 can be
                // reached.
                int cy0 = 300 - sc.scrollMaxY, cy1 = 300 - sc.scrollMinY;
                if (32 * c + 31 < cx0 || 32 * c > cx1 || 32 * r + 31 < cy0 || 32 * r > cy1)
                    fail((layer ? s.upperLine : s.groundLine) + r,
                         "the tower floor at column " + std::to_string(c) + " can never be brought under the centre marker");
                bool covers = false;
                for (int cell : routeCells) {
                    int rc = cell % per;
                    int dx = (rc % g.cols - c) * 32, dy = (rc / g.cols - r) * 32;
                    // The reach is five cells, measured without regard to layers. A route cell 3
                    // columns and 4 rows away gives 9216 + 16384 = 25600 and just counts; one 4
                    // and 4 away gives 32768 and doesn't.
                    if (dx * dx + dy * dy <= 160 * 160) {
                        covers = true;
                        break;
                    }
                }
                if (!covers)
                    fail((layer ? s.upperLine : s.groundLine) + r,
                         "the tower floor at column " + std::to_string(c) +
                             " overlooks no route (neither the shortest nor a way round within a third)");
            }
    // the floors must offer more places than the starting P buys
    int wantFloors = kStages[stage].startingP / 100 + 6;
    if (floors < wantFloors)
        fail(s.groundLine - 1, "only " + std::to_string(floors) + " tower floors; this stage needs at least " +
                                   std::to_string(wantFloors) + " to leave a choice");
    return choices;
}

} // namespace stages
