// consistency.cpp — the checks of consistency.h. The expected link costs are derived from the rule
// a player can state ("a tower makes its cell and its corners dear"), not by calling blockCell, so
// a fault in blocking, unblocking or the rewind's bookkeeping shows as a difference.
#include "soak/consistency.h"

#include "nav/path_search.h"
#include "state/data_file.h"
#include "state/stage_data.h"

#include <algorithm>
#include <cstdio>

namespace {

// Compares a running stage with a second grid built anew from the same map text and returns the
// differences as lines of text. ConsistencyWatch::check obtains that fresh grid once and calls
// consistencyReport, which checks the path graph, then the unit records, and only if both agree
// the planned routes. Nothing stops at the first difference except where further comparison would
// have no meaning. The fresh grid must stay without towers, because it is the measure for later
// checks too.
StageData g_scratch; // findStairs records the stairs in a stage record; the soak's own, never g_stage

// Adds one formatted line to the list, cut at 255 characters. The arguments pass through a
// template, so format and types have to be matched by hand at each call.
template <typename... Args>
void fault(std::vector<std::string>& out, const char* format, Args... args) {
    char line[256];
    std::snprintf(line, sizeof line, format, args...);
    out.emplace_back(line);
}

// 1 for every cell under an active tower record (its map position, not its cellInfo).
std::vector<char> towerCells(const Game& game, const MapGrid& grid) {
    std::vector<char> standing(size_t(grid.cellCount), 0);
    for (const Tower& t : game.tower) {
        // A record outside the grid has no cell to mark; checkUnitRecords reports it.
        if (t.active != 1 || !cellInGrid(grid, t.col, t.layer, t.row)) continue;
        standing[size_t(cellIndex(grid, t.col, t.layer, t.row))] = 1;
    }
    return standing;
}

// Cells beyond the edge count as free, so callers may ask about a neighbour without testing it
// first. The bounds test has to stay in front of the index.
bool towerAt(const std::vector<char>& standing, const MapGrid& grid, int col, int layer, int row) {
    return cellInGrid(grid, col, layer, row) && standing[size_t(cellIndex(grid, col, layer, row))];
}

// The cost a link of cell (col, layer, row) in direction d should have with these towers standing.
int expectedCost(const std::vector<char>& standing, const MapGrid& grid, const MapCell& cell, int d,
                 int freshCost) {
    if (d == kStairLink) return freshCost; // towers never touch the stairs
    int dx = kDirections[d].dx, dy = kDirections[d].dy;
    bool intoTower = towerAt(standing, grid, cell.col + dx, cell.layer, cell.row + dy);
    // A straight link is dear only when it leads into a tower. The cell it starts from is not
    // looked at, so a straight link leading out of a tower's cell to a free one keeps its fresh
    // cost.
    if (dx == 0 || dy == 0) return intoTower ? kBlockedStraightCost : freshCost;
    // A diagonal also suffers from a tower at either corner it passes. With a tower at (3, 1), the
    // step from (2, 1) to (3, 2) touches it and is dear, while the straight step from (2, 1) to
    // (2, 2) is not.
    bool pastTower = towerAt(standing, grid, cell.col + dx, cell.layer, cell.row) ||
                     towerAt(standing, grid, cell.col, cell.layer, cell.row + dy);
    return intoTower || pastTower ? kBlockedDiagonalCost : freshCost;
}

} // namespace

// Returns null when the text does not load and then names the line and the problem, if the caller
// passed somewhere to put it.
GridPtr freshGridFromText(const std::string& text, std::string* error) {
    GridPtr grid(createMapGrid());
    DataError problem{};
    if (loadMapText(*grid, text.data(), text.size(), "fresh map", &problem) != 0) {
        if (error) *error = "line " + std::to_string(problem.line) + ": " + problem.what;
        return nullptr;
    }
    buildLinks(grid.get());
    findStairs(*grid, g_scratch);
    return grid;
}

// A file that cannot be read and a text that cannot be parsed give different messages; the second
// comes from freshGridFromText.
GridPtr freshGridFromDataFile(const char* path, std::string* error) {
    std::string text;
    if (readDataFile(path, &text) != 0) {
        if (error) *error = std::string("cannot open ") + path;
        return nullptr;
    }
    return freshGridFromText(text, error);
}

std::vector<std::string> checkPathGraph(const Game& game, const MapGrid& live, const MapGrid& fresh) {
    std::vector<std::string> out;
    // Sizes are compared first because the loops below use one cell number for both grids; if they
    // differ, that is the single fault reported.
    if (live.cols != fresh.cols || live.rows != fresh.rows || live.cellCount != fresh.cellCount ||
        live.cells.size() != fresh.cells.size() || live.kinds.size() != fresh.baseKinds.size()) {
        fault(out, "the live grid is %dx%d, the map %dx%d", live.cols, live.rows, fresh.cols, fresh.rows);
        return out;
    }
    std::vector<char> standing = towerCells(game, live);
    for (int c = 0; c < live.cellCount; c++) {
        const MapCell& cell = live.cells[size_t(c)];
        const MapCell& base = live.baseCells[size_t(c)];
        const MapCell& want = fresh.cells[size_t(c)];
        for (int d = 0; d < kCellLinks; d++) {
            const CellLink& l = cell.links[d];
            const CellLink& w = want.links[d];
            const CellLink& b = base.links[d];
            // The base copy must equal the map exactly, whatever towers stand, so damage to it is
            // reported apart from damage to the live links.
            if (b.connected != w.connected || b.target != w.target || b.cost != w.cost)
                fault(out, "cell %d (%d,%d,%d) link %d: the stage's own copy is %d/%d/%d, the map gives %d/%d/%d", c,
                      cell.col, cell.layer, cell.row, d, b.connected, b.target, b.cost, w.connected, w.target, w.cost);
            // Towers change the cost of a link but never whether it exists or where it leads. A
            // target is compared only for a connected link.
            if (l.connected != w.connected || (w.connected && l.target != w.target)) {
                fault(out, "cell %d (%d,%d,%d) link %d: connected %d to %d, the map gives %d to %d", c, cell.col,
                      cell.layer, cell.row, d, l.connected, l.target, w.connected, w.target);
                // With the wrong connection or target, a cost comparison would only repeat the
                // same fault.
                continue;
            }
            if (!w.connected) continue;
            // Starts from the fresh grid's cost, which no tower has touched, so a cost left high
            // after a tower was removed shows up here.
            int cost = expectedCost(standing, live, cell, d, w.cost);
            if (l.cost != cost)
                fault(out, "cell %d (%d,%d,%d) link %d to cell %d: cost %d, the standing towers give %d", c, cell.col,
                      cell.layer, cell.row, d, l.target, l.cost, cost);
        }
        // A cell under a tower must read as a wall like one drawn in the map. Both directions are
        // tested: a missing wall under a tower, and a wall left behind where no tower stands.
        bool wall = fresh.baseKinds[size_t(c)] == KIND_WALL || standing[size_t(c)];
        if ((live.kinds[size_t(c)] == KIND_WALL) != wall)
            fault(out, "cell %d (%d,%d,%d): kind %d, but it %s", c, cell.col, cell.layer, cell.row,
                  live.kinds[size_t(c)], wall ? "is a wall or under a tower" : "is neither a wall nor under a tower");
        // The base kinds keep what the map says even under a tower.
        if (live.baseKinds[size_t(c)] != fresh.baseKinds[size_t(c)])
            fault(out, "cell %d: the stage's file kind %d, the map gives %d", c, live.baseKinds[size_t(c)],
                  fresh.baseKinds[size_t(c)]);
    }
    return out;
}

// Checks that records pointing at each other agree in both directions, and that the stored
// counters match a fresh count of the records. The grid serves for positions and tower floors.
std::vector<std::string> checkUnitRecords(const Game& game, const MapGrid& fresh) {
    std::vector<std::string> out;
    const CellInfo* info = game.cellInfo;
    if (!info) {
        fault(out, "no cellInfo");
        return out;
    }
    // Starts without floors and with no tower (-1), then marks the floors from the fresh grid, so
    // the stage's own placeable flags are compared with a separate result.
    std::vector<CellInfo> floors(size_t(fresh.cellCount), CellInfo{0, 0, -1});
    markTowerFloors(fresh, floors.data());

    // towers: each active record stands on its own floor cell, and cellInfo names it
    int active = 0;
    for (int i = 0; i < kTowers; i++) {
        const Tower& t = game.tower[i];
        if (t.active != 1) continue;
        active++;
        // Such a tower still counts as active, but it has no cell number, so the remaining tests
        // are skipped.
        if (!cellInGrid(fresh, t.col, t.layer, t.row)) {
            fault(out, "tower %d stands outside the map at (%d,%d,%d)", i, t.col, t.layer, t.row);
            continue;
        }
        int c = cellIndex(fresh, t.col, t.layer, t.row);
        if (t.cell != c) fault(out, "tower %d at (%d,%d,%d) records cell %d, not %d", i, t.col, t.layer, t.row, t.cell, c);
        if (t.state < TOWER_BUILDING || t.state > TOWER_SCRAPPING) fault(out, "tower %d is active in state %d", i, t.state);
        if (!floors[size_t(c)].placeable) fault(out, "tower %d stands on cell %d, which is no tower floor", i, c);
        if (info[c].occupied != 1 || info[c].tower != i)
            fault(out, "tower %d on cell %d, but cellInfo says occupied %d by tower %d", i, c, info[c].occupied,
                  info[c].tower);
    }
    if (game.towerCount != active) fault(out, "towerCount %d, active tower records %d", game.towerCount, active);
    // The way back, from cell to tower: it finds a cell still marked occupied after its tower has
    // gone, which the loop over towers cannot see.
    for (int c = 0; c < fresh.cellCount; c++) {
        if (info[c].placeable != floors[size_t(c)].placeable)
            fault(out, "cell %d: placeable %d, the map gives %d", c, info[c].placeable, floors[size_t(c)].placeable);
        if (info[c].occupied == 0) continue;
        int t = info[c].tower;
        // The range tests come first, so a bad tower number is reported and never used as an
        // index.
        if (info[c].occupied != 1 || t < 0 || t >= kTowers || game.tower[t].active != 1 || game.tower[t].cell != c)
            fault(out, "cell %d occupied %d by tower %d, which does not stand there", c, info[c].occupied, t);
    }

    // enemies and the souls they carry
    int alive = 0;
    for (int i = 0; i < kEnemies; i++) {
        const Enemy& e = game.enemy[i];
        if (e.active != 1) continue;
        alive++;
        for (int s = 0; s < 3; s++) {
            // The flag decides whether the slot is in use; the stored number cannot, since 0 is a
            // valid soul.
            if (!e.carrying[s]) continue;
            int k = e.carriedSoul[s];
            if (k < 0 || k >= kSouls) {
                fault(out, "enemy %d carries soul %d in slot %d", i, k, s);
                continue;
            }
            const Soul& soul = game.soul[k];
            // A slot is held from the moment the soul starts flying to the enemy, so both states
            // are valid here. Carrier and slot must point back to this very place.
            if ((soul.state != SOUL_FLYING && soul.state != SOUL_CARRIED) || soul.carrier != i || soul.carrySlot != s)
                fault(out, "enemy %d slot %d holds soul %d, which is in state %d with carrier %d slot %d", i, s, k,
                      soul.state, soul.carrier, soul.carrySlot);
        }
    }
    if (game.aliveEnemies != alive) fault(out, "aliveEnemies %d, active enemy records %d", game.aliveEnemies, alive);

    int atLamp = 0, away = 0, lost = 0;
    for (int k = 0; k < kSouls; k++) {
        const Soul& soul = game.soul[k];
        switch (soul.state) {
        case SOUL_AT_LAMP: atLamp++; break;
        case SOUL_LOST: lost++; break;
        case SOUL_FLYING:
        case SOUL_CARRIED: {
            away++;
            int i = soul.carrier;
            // The mirror of the enemy check: it finds a soul whose carrier has died or whose slot
            // now holds another soul. Carrier and slot are tested for range before they index
            // anything.
            if (i < 0 || i >= kEnemies || game.enemy[i].active != 1 || soul.carrySlot < 0 || soul.carrySlot > 2 ||
                !game.enemy[i].carrying[soul.carrySlot] || game.enemy[i].carriedSoul[soul.carrySlot] != k)
                fault(out, "soul %d in state %d names carrier %d slot %d, which does not hold it", k, soul.state, i,
                      soul.carrySlot);
            break;
        }
        // Dropped and returning souls have no carrier but count as away until they are home.
        case SOUL_DROPPED:
        case SOUL_RETURNING: away++; break;
        // An unknown state enters none of the three tallies.
        default: fault(out, "soul %d in state %d", k, soul.state);
        }
    }
    if (game.soulsAtLamp != atLamp || game.soulsAway != away || game.soulsLost != lost)
        fault(out, "souls at the lamp / away / lost counted %d/%d/%d, the records say %d/%d/%d", game.soulsAtLamp,
              game.soulsAway, game.soulsLost, atLamp, away, lost);

    // shots and coins
    int bullets = 0, coins = 0;
    // Counts records whose flag is exactly 1, as the loops above do.
    for (const Bullet& b : game.bullet) bullets += b.active == 1;
    for (const PPickup& p : game.pickup) coins += p.active == 1;
    if (game.bulletCount != bullets) fault(out, "bulletCount %d, active shots %d", game.bulletCount, bullets);
    if (game.pickupCount != coins) fault(out, "pickupCount %d, active coins %d", game.pickupCount, coins);
    return out;
}

namespace {

// Plans the same walk on both grids and names the first difference.
void compareRoute(std::vector<std::string>& out, MapGrid& live, MapGrid& expected, const char* who, int index,
                  double x, double z, double y, double gx, double gz, double gy) {
    // Static, so the two route buffers do not take stack space; calls share them and must not
    // overlap.
    static PathPoint got[kPathCapacity], want[kPathCapacity];
    // Positions are passed as x, z, y, with the height in the middle.
    int n = planRoute(live, x, z, y, gx, gz, gy, got, who, index);
    int m = planRoute(expected, x, z, y, gx, gz, gy, want, who, index);
    if (n != m) {
        fault(out, "%s[%d] from (%.0f,%.0f,%.0f): %d waypoints, the map with the standing towers gives %d", who, index, x,
              z, y, n, m);
        // Routes of different length are not compared point by point, because the shorter buffer
        // would hold old points beyond its end.
        return;
    }
    for (int k = 0; k < n; k++) {
        if (got[k].x == want[k].x && got[k].y == want[k].y && got[k].z == want[k].z) continue;
        fault(out, "%s[%d] from (%.0f,%.0f,%.0f): waypoint %d is (%d,%d,%d), the map with the standing towers gives (%d,%d,%d)",
              who, index, x, z, y, k, got[k].x, got[k].z, got[k].y, want[k].x, want[k].z, want[k].y);
        // One differing waypoint is enough; those after it usually follow from it.
        return;
    }
}

} // namespace

// Searches the live grid and one blocked afresh, and expects the same waypoints from both.
// maxWalkers limits the enemies, taken from the lowest slot up; dropped souls are not limited.
std::vector<std::string> checkRoutes(const Game& game, MapGrid& live, const MapGrid& fresh, int maxWalkers) {
    std::vector<std::string> out;
    if (live.cellCount != fresh.cellCount) return out; // checkPathGraph names it
    // Works on a copy, since blocking cells in the fresh grid itself would spoil it for the next
    // check.
    MapGrid expected = fresh;
    for (const Tower& t : game.tower)
        if (t.active == 1) blockCell(&expected, t.col, t.layer, t.row);
    int walkers = 0;
    for (int i = 0; i < kEnemies && walkers < maxWalkers; i++) {
        const Enemy& e = game.enemy[i];
        if (e.active != 1) continue;
        walkers++;
        // The goal depends on the way the enemy is heading: the exit or the lamp side.
        if (e.headingToExit) compareRoute(out, live, expected, "enemy", i, e.x, e.z, e.y, e.exitX, e.exitZ, e.exitY);
        else compareRoute(out, live, expected, "enemy", i, e.x, e.z, e.y, e.goalX, e.goalZ, e.goalY);
    }
    for (int k = 0; k < kSouls; k++) {
        const Soul& s = game.soul[k];
        // A soul's target is given by its home cell times 32, so home column 6 becomes x = 192.
        if (s.state == SOUL_DROPPED) compareRoute(out, live, expected, "soul", k, s.x, s.z, s.y, s.homeCol * 32.0, s.homeLayer * 32.0,
                                                     s.homeRow * 32.0);
    }
    return out;
}

// An empty text means no difference was found. Longer lists are cut after 20 lines with the rest
// counted: 27 faults give 20 lines and "... and 7 more".
std::string consistencyReport(const Game& game, MapGrid& live, const MapGrid& fresh, int maxWalkers) {
    std::vector<std::string> all = checkPathGraph(game, live, fresh);
    std::vector<std::string> units = checkUnitRecords(game, fresh);
    all.insert(all.end(), units.begin(), units.end());
    if (all.empty()) all = checkRoutes(game, live, fresh, maxWalkers); // only a sound graph is worth searching
    std::string text;
    const size_t shown = 20;
    for (size_t i = 0; i < all.size() && i < shown; i++) text += all[i] + "\n";
    if (all.size() > shown) text += "... and " + std::to_string(all.size() - shown) + " more\n";
    return text;
}

void ConsistencyWatch::check(const Game& game, int frame, const char* when) {
    // The first fault is kept and ends further checking, so later differences that follow from it
    // cannot replace it. This covers a map that could not be read as well; it is not tried again.
    if (!fault.empty()) return;
    // The map is read on the first call and kept, so one watch belongs to one stage.
    if (!fresh) {
        std::string error;
        fresh = freshGridFromDataFile(game.map->path, &error);
        if (!fresh) {
            fault = "the map of the stage cannot be read again: " + error;
            return;
        }
    }
    // Counts only comparisons that really take place; returns above leave it alone. Together with
    // towersSeen, the highest tower count met, it shows how much a run has covered.
    checks++;
    towersSeen = std::max(towersSeen, game.towerCount);
    std::string report = consistencyReport(game, *game.map, *fresh);
    if (!report.empty()) fault = "frame " + std::to_string(frame) + " (" + when + "):\n" + report;
}
