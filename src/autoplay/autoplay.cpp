// autoplay.cpp — the computer player: a planner that reads the stage and an input state machine
// that carries the plan out with the mouse and keys, one frame at a time.
#include "autoplay/autoplay.h"

#include "control/menus.h"
#include "control/tick_input.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "nav/path_search.h"
#include "sim/tower_kinds.h"
#include "stage/map_grid.h"
#include "state/button_areas.h"
#include "state/frame.h"
#include "state/game.h"
#include "state/stage_data.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// ---- What the player knows about the stage ------------------------------------------------------

struct RouteCell {
    double x, y;
    double weight; // how many thieves pass, more near the lamps and on the way out
    int cell;
};

struct Floor {
    int col, layer, row;
    double x, y;
};

enum Phase { IDLE, SCROLL, CLICK, OPENED, CHOSEN };
enum ActionKind { ACT_NONE, ACT_BUILD, ACT_UPGRADE, ACT_SCRAP };

struct Action {
    int what = ACT_NONE;
    int floor = -1;  // index into floors
    int kind = 0;    // tower kind to build
    int button = 0;  // panel button
    int price = 0;
};

struct Autoplayer {
    int plan = AUTOPLAY_OFF;
    int stage = -1, mode = -1;   // the stage the knowledge below belongs to
    const void* map = nullptr;
    bool surveyed = false;
    MapGrid built{};               // the stage as built, to foresee the ways on (copyBuiltGrid)
    std::vector<RouteCell> route;  // the ways as the stage was built
    std::vector<char> onRoute;     // per cell: some thieves walk over it
    std::vector<Floor> floors;
    std::vector<std::vector<RouteCell>> shifted; // per floor: the ways once a tower stands there
    std::vector<char> shiftedKnown;
    std::vector<int> builtOn;    // per floor: the kind built there, -1 none
    bool shieldsSeen = false;
    Action next;
    Phase phase = IDLE;
    int phaseFrames = 0;
    int frame = 0;
    bool scrapDone = false;
    AutoplayTally tally{};
};

Autoplayer g_auto;

// ---- Survey: routes and floors -----------------------------------------------------------------

int cellOf(const MapGrid& grid, const MapPoint& p) { return (p.layer * grid.rows + p.row) * grid.cols + p.col; }

// A floor can be chosen only if the camera can bring it under the centre marker.
bool selectable(int col, int row) {
    int cx0 = 400 - g_stage.scrollMaxX, cx1 = 400 - g_stage.scrollMinX;
    int cy0 = 300 - g_stage.scrollMaxY, cy1 = 300 - g_stage.scrollMinY;
    return 32 * col + 31 >= cx0 && 32 * col <= cx1 && 32 * row + 31 >= cy0 && 32 * row <= cy1;
}

// How many thieves pass each cell: every kind of band the stage sends, spawn -> goal -> exit,
// weighted by its numbers, over the ways as the stage was built with `extra` walled (-1: none).
// The ways are the walkers' own search on the player's copy of the stage as built.
std::vector<RouteCell> routeWeights(int extra) {
    MapGrid& grid = g_auto.built;
    std::vector<double> weight(grid.cellCount, 0.0);
    for (int i = 0; i < g_stage.enemyListA.elementAmt; i++) {
        const RosterRow& r = g_stage.enemyListA.row[i];
        if (r.spawnPoint < 0 || r.spawnPoint > 3 || r.goalPoint < 0 || r.goalPoint > 3 || r.exitPoint < 0 ||
            r.exitPoint > 3)
            continue;
        double w = r.count * (1.0 + r.soulCapacity);
        int s = cellOf(grid, g_stage.spawnPoints[r.spawnPoint]);
        int g = cellOf(grid, g_stage.goalPoints[r.goalPoint]);
        int e = cellOf(grid, g_stage.exitPoints[r.exitPoint]);
        for (int c : searchRoute(grid, s, g, nullptr, extra)) weight[c] += w;
        for (int c : searchRoute(grid, g, e, nullptr, extra)) weight[c] += 1.5 * w; // thieves on the way out carry souls
    }
    for (int l = 0; l < 2; l++) {
        const MapPoint& p = g_stage.lampAccess[l];
        if (l == 1 && !g_game.lamps[1].present) break;
        for (int c = 0; c < grid.cellCount; c++) {
            if (weight[c] <= 0) continue;
            const MapCell& cell = grid.baseCells[c];
            double dx = cell.col - p.col, dy = cell.row - p.row;
            if (dx * dx + dy * dy <= 16) weight[c] *= 2.0; // the last stretch before the lamp
        }
    }
    std::vector<RouteCell> route;
    for (int c = 0; c < grid.cellCount; c++)
        if (weight[c] > 0) route.push_back({(double)grid.baseCells[c].x, (double)grid.baseCells[c].y, weight[c], c});
    return route;
}

void survey() {
    Autoplayer& a = g_auto;
    a.floors.clear();
    a.builtOn.clear();
    a.shieldsSeen = false;
    const MapGrid& grid = *g_game.map;
    for (int i = 0; i < g_stage.enemyListA.elementAmt; i++) a.shieldsSeen |= g_stage.enemyListA.row[i].shield > 0;
    for (int layer = 0; layer < 2; layer++)
        for (int row = 0; row < grid.rows; row++)
            for (int col = 0; col < grid.cols; col++) {
                int i = (layer * grid.rows + row) * grid.cols + col;
                if (!g_game.cellInfo[i].placeable || !selectable(col, row)) continue;
                // a floor with a floor above it is reached as the upper one
                if (layer == 0 && g_game.cellInfo[(grid.rows + row) * grid.cols + col].placeable) continue;
                a.floors.push_back({col, layer, row, 32.0 * col + 16, 32.0 * row + 16});
            }
    a.builtOn.assign(a.floors.size(), -1);
    // The ways are read once, as the stage was built: planning on the ways as the towers leave
    // them chased every shift and placed the towers worse on most stages.
    copyBuiltGrid(grid, a.built);
    a.route = routeWeights(-1);
    a.onRoute.assign(size_t(grid.cellCount), 0);
    for (const RouteCell& c : a.route) a.onRoute[size_t(c.cell)] = 1;
    a.shifted.assign(a.floors.size(), {});
    a.shiftedKnown.assign(a.floors.size(), 0);
    a.surveyed = true;
}

// Route weight a tower of this kind and level would watch from the floor.
double coverage(const Floor& f, int kind, int level, const std::vector<RouteCell>& route) {
    const TowerKindRow& k = kTowerKindTable[kind];
    double r = k.range[level], r2 = r * r;
    double minR = kind == 4 ? g_stage.dollMinRange : kind == 5 ? g_stage.laserMinRange : kind == 6 ? g_stage.missileMinRange : 0;
    double total = 0;
    for (const RouteCell& c : route) {
        double dx = c.x - f.x, dy = c.y - f.y, d2 = dx * dx + dy * dy;
        if (d2 <= r2 && d2 > minR * minR) total += c.weight;
    }
    return total;
}
double coverage(const Floor& f, int kind, int level) { return coverage(f, kind, level, g_auto.route); }

// Harm per tick of a kind at a level, as the panel's numbers tell it.
double power(int kind, int level) {
    const TowerKindRow& k = kTowerKindTable[kind];
    if (kind == 3) return 0; // the slowing field harms nobody; valued on its own
    double p = (double)k.damage[level] / std::max(1, k.interval[level]);
    if (kind == 1) p *= 4;   // piercing fire burns everything in its way
    if (kind == 2 && g_auto.shieldsSeen) p *= 2;
    if (kind == 6 || kind == 7) p *= 2; // blast and sweep hit several at once
    return p;
}

int floorCell(const Floor& f) { return (f.layer * g_game.map->rows + f.row) * g_game.map->cols + f.col; }

// A tower on a floor the thieves walk over walls that cell, and they take the next way round: it
// may lead past more of the standing towers (a longer walk under fire) or past fewer. What the
// standing towers gain or lose on the new ways counts for the new tower, which is itself valued on
// them. A floor off every way moves nothing.
double shiftGain(size_t f, const std::vector<RouteCell>** ways) {
    Autoplayer& a = g_auto;
    *ways = &a.route;
    int cell = floorCell(a.floors[f]);
    if (!a.onRoute[size_t(cell)]) return 0;
    if (!a.shiftedKnown[f]) {
        a.shifted[f] = routeWeights(cell);
        a.shiftedKnown[f] = 1;
    }
    *ways = &a.shifted[f];
    double gain = 0;
    for (const Floor& other : a.floors) {
        const CellInfo& info = g_game.cellInfo[floorCell(other)];
        if (!info.occupied) continue;
        const Tower& t = g_game.tower[info.tower];
        gain += power(t.kind, t.level) * (coverage(other, t.kind, t.level, **ways) - coverage(other, t.kind, t.level));
    }
    return gain;
}

// The next purchase: the best of a new tower on a free floor and an upgrade of a standing one,
// by watched route weight times harm per P.
Action planDefence() {
    Action best;
    double bestValue = 0;
    int standing = 0;
    for (int i = 0; i < kTowers; i++) standing += g_game.tower[i].active == 1;
    for (size_t f = 0; f < g_auto.floors.size(); f++) {
        const Floor& fl = g_auto.floors[f];
        const CellInfo& info = g_game.cellInfo[(fl.layer * g_game.map->rows + fl.row) * g_game.map->cols + fl.col];
        if (info.occupied) {
            const Tower& t = g_game.tower[info.tower];
            const TowerKindRow& k = kTowerKindTable[t.kind];
            if (t.state != TOWER_IDLE || t.level >= g_stage.maxLevel || t.level >= 2) continue;
            double gain = t.kind == 3 ? 0.2 : power(t.kind, t.level + 1) - power(t.kind, t.level);
            double value = coverage(fl, t.kind, t.level + 1) * gain / k.price[t.level + 1];
            if (t.kind == 3) value = coverage(fl, 3, t.level + 1) * 0.5 / k.price[t.level + 1];
            if (value > bestValue) {
                bestValue = value;
                best = {ACT_UPGRADE, (int)f, t.kind, 0, k.price[t.level + 1]};
            }
            continue;
        }
        const std::vector<RouteCell>* ways = nullptr;
        const double gain = shiftGain(f, &ways);
        for (int kind = 0; kind < kTowerKinds; kind++) {
            if (!g_game.towerKind[kind].defined) continue;
            const TowerKindRow& k = kTowerKindTable[kind];
            double value;
            if (kind == 3) {
                // one slowing field once a few towers stand, where the most thieves pass
                bool have = false;
                for (int i = 0; i < kTowers; i++) have |= g_game.tower[i].active == 1 && g_game.tower[i].kind == 3;
                if (have || standing < 4) continue;
                value = (coverage(fl, 3, 0, *ways) * 40.0 + gain) / k.price[0];
            } else {
                value = (coverage(fl, kind, 0, *ways) * power(kind, 0) + gain) / k.price[0];
            }
            if (value > bestValue) {
                bestValue = value;
                best = {ACT_BUILD, (int)f, kind, kind, k.price[0]};
            }
        }
    }
    return best;
}

// The no-defence plan: one cheap tower where it watches the least, to start the wave, then scrapped.
Action planNoTowers() {
    Action a;
    if (g_game.towerCount == 0 && !g_game.waveStarted) {
        int best = -1;
        double least = 1e300;
        for (size_t f = 0; f < g_auto.floors.size(); f++) {
            double c = coverage(g_auto.floors[f], 0, 0);
            if (c < least) least = c, best = (int)f;
        }
        if (best >= 0) a = {ACT_BUILD, best, 0, 0, kTowerKindTable[0].price[0]};
        return a;
    }
    if (g_auto.scrapDone) return a;
    for (size_t f = 0; f < g_auto.floors.size(); f++) {
        const Floor& fl = g_auto.floors[f];
        const CellInfo& info = g_game.cellInfo[(fl.layer * g_game.map->rows + fl.row) * g_game.map->cols + fl.col];
        if (info.occupied && g_game.tower[info.tower].state == TOWER_IDLE) return {ACT_SCRAP, (int)f, 0, 1, 0};
    }
    return a;
}

// ---- Input -------------------------------------------------------------------------------------

struct Press {
    int mouseX = 400, mouseY = 300;
    bool left = false, right = false, s = false, f = false, escape = false;
};

void apply(const Press& p) {
    headlessSetMouse(p.mouseX, p.mouseY);
    headlessSetButton(1, p.left ? 1 : 0);
    headlessSetButton(2, p.right ? 1 : 0);
    headlessSetKey(KEY_S, p.s ? 1 : 0);
    headlessSetKey(KEY_F, p.f ? 1 : 0);
    headlessSetKey(KEY_ESCAPE, p.escape ? 1 : 0);
}

void setPhase(Phase p) {
    g_auto.phase = p;
    g_auto.phaseFrames = 0;
}

// Mouse offset that scrolls the camera toward `want` this frame (the mouse stays inside the frame).
int scrollStep(int scroll, int want, int half) {
    int d = want - scroll;
    return half - std::clamp(d, -(half - 1), half - 1);
}

void playStage(Press& in) {
    Autoplayer& a = g_auto;
    const bool click = (a.frame % 2) == 0; // a press every other frame, so each one counts as new

    if (g_game.lost || g_game.cleared) {
        // through the game-over picture, the closing talk and the result
        if (g_game.cursorMode == CURSOR_PANEL) in.right = click;
        else in.left = click;
        in.f = true;
        return;
    }
    if (g_game.cursorMode == CURSOR_PAUSE) {
        in.escape = click; // back to the game
        return;
    }
    if (g_game.cursorMode == CURSOR_SETTINGS) {
        ButtonArea areas[16];
        int back = backArea(areas, menuButtonAreas(areas, 16)); // the settings screen's back button
        if (back >= 0) in.mouseX = (areas[back].x1 + areas[back].x2) / 2, in.mouseY = (areas[back].y1 + areas[back].y2) / 2;
        in.left = click;
        return;
    }
    if (!g_game.buildAllowed) {
        in.s = click; // skip the talk
        return;
    }
    in.f = g_game.waveStarted != 0;
    if (!a.surveyed || a.map != g_game.map) {
        a.map = g_game.map;
        survey();
    }

    a.phaseFrames++;
    switch (a.phase) {
    case IDLE: {
        if (g_game.cursorMode == CURSOR_PANEL) { // a panel we did not ask for
            in.right = click;
            return;
        }
        if (a.next.what == ACT_NONE || a.frame % 30 == 0)
            a.next = a.plan == AUTOPLAY_NO_TOWERS ? planNoTowers() : planDefence();
        if (a.next.what != ACT_NONE && (int)g_game.p >= a.next.price) setPhase(SCROLL);
        return;
    }
    case SCROLL: {
        const Floor& f = a.floors[a.next.floor];
        int wantX = std::clamp(400 - (32 * f.col + 16), g_stage.scrollMinX, g_stage.scrollMaxX);
        int wantY = std::clamp(300 - (32 * f.row + 16), g_stage.scrollMinY, g_stage.scrollMaxY);
        if (g_game.scrollX == wantX && g_game.scrollY == wantY && g_game.cursorCol == f.col &&
            g_game.cursorRow == f.row && g_game.cursorFloor == f.layer + 1) {
            setPhase(CLICK);
            in.left = true; // click the floor under the centre marker
            return;
        }
        in.mouseX = scrollStep(g_game.scrollX, wantX, 400);
        in.mouseY = scrollStep(g_game.scrollY, wantY, 300);
        if (a.phaseFrames > 120) setPhase(IDLE); // cannot get there: plan again
        return;
    }
    case CLICK:
        // the click was taken last frame; the panel is open now unless the tower is busy
        if (g_game.cursorMode == CURSOR_PANEL) {
            setPhase(OPENED);
        } else {
            a.next = Action{};
            setPhase(IDLE);
        }
        return;
    case OPENED: {
        ScreenPoint point = panelButtonPoint(a.next.button);
        in.mouseX = point.x, in.mouseY = point.y;
        in.left = true; // choose
        setPhase(CHOSEN);
        return;
    }
    case CHOSEN:
        if (g_game.cursorMode == CURSOR_PANEL) {
            in.right = true; // refused: close the panel and think again
        } else {
            if (a.next.what == ACT_BUILD) a.tally.built++, a.tally.spent += a.next.price;
            if (a.next.what == ACT_UPGRADE) a.tally.upgraded++, a.tally.spent += a.next.price;
            if (a.next.what == ACT_SCRAP) a.tally.scrapped++, a.scrapDone = true;
        }
        a.next = Action{};
        setPhase(IDLE);
        return;
    }
}

} // namespace

void autoplayStart(int plan) {
    g_auto = Autoplayer{};
    g_auto.plan = plan;
}

int autoplayPlan() { return g_auto.plan; }

AutoplayTally autoplayTally() { return g_auto.tally; }

std::vector<int> autoplayRouteAround(const MapGrid& grid, int from, int to, int walled) {
    MapGrid built{};
    copyBuiltGrid(grid, built);
    std::vector<int> cells = searchRoute(built, from, to, nullptr, walled);
    std::reverse(cells.begin(), cells.end());
    return cells;
}

void autoplayFrame() {
    Autoplayer& a = g_auto;
    if (a.plan == AUTOPLAY_OFF) return;
    a.frame++;
    Press in;
    if (g_currentScene == SCENE_GAME && g_game.map && g_game.cellInfo) {
        if (a.stage != g_game.stage || a.mode != g_game.mode || a.map != g_game.map) {
            int plan = a.plan;
            int frame = a.frame;
            a = Autoplayer{};
            a.plan = plan;
            a.frame = frame;
            a.stage = g_game.stage;
            a.mode = g_game.mode;
        }
        playStage(in);
    }
    apply(in);
}
