// place_checks.cpp — the checks on a stage as a place: the lamp in the opening view, the ways the
// thieves can choose between, and no layout block shared by two stages.
#include "stage_source.h"

#include "stage/stage_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

namespace stages {

namespace {

bool isFloorChip(int chip) { return chip == 29 || chip == 30 || chip == 61 || chip == 62; }

// A route within a third of the shortest counts as a choice.
bool withinAThird(long length, long shortest) { return length * 3 <= shortest * 4; }

// The cells within `radius` (same layer) of the cells of a route, less those within `endRadius` of
// the route's two ends `endA` and `endB`, where every way has to meet (a negative radius: none).
std::set<int> bandOf(const Grid& g, const std::vector<int>& cells, int radius, int endRadius, int endA, int endB) {
    std::set<int> band;
    const int per = g.cols * g.rows;
    auto colOf = [&](int cell) { return cell % per % g.cols; };
    auto rowOf = [&](int cell) { return cell % per / g.cols; };
    auto nearEnd = [&](int layer, int c, int r) {
        for (int end : {endA, endB})
            if (end / per == layer && std::abs(colOf(end) - c) <= endRadius && std::abs(rowOf(end) - r) <= endRadius)
                return true;
        return false;
    };
    for (int cell : cells) {
        int layer = cell / per, c0 = colOf(cell), r0 = rowOf(cell);
        for (int r = r0 - radius; r <= r0 + radius; r++)
            for (int c = c0 - radius; c <= c0 + radius; c++)
                if (c >= 0 && r >= 0 && c < g.cols && r < g.rows && !nearEnd(layer, c, r))
                    band.insert(layer * per + r * g.cols + c);
    }
    return band;
}

std::set<int> bandOf(const Grid& g, const std::vector<int>& route, int radius, int endRadius) {
    if (route.empty()) return {};
    return bandOf(g, route, radius, endRadius, route.front(), route.back());
}

Grid withWalls(const Grid& g, const std::set<int>& cells) {
    Grid out = g;
    const int per = g.cols * g.rows;
    for (int cell : cells) out.kinds[cell / per][cell % per] = 1;
    return out;
}

constexpr int kApart = 2;   // a cell of one route is off another when it keeps more than this many cells from it
constexpr int kEnds = 4;    // ... away from the spawn and the goal, where every way meets
constexpr int kOff = 6;     // a route is another way when this many of its cells are off the ones before it
constexpr int kStretch = 8; // the stretches of the shortest route that a way round is looked for

} // namespace

void checkLampsInView(const StageSource& s, const Grid& g, std::vector<Problem>& problems) {
    const StageScroll& sc = kStages[s.stage].scroll;
    for (int layer = 0; layer < 2; layer++)
        for (int r = 0; r < g.rows; r++)
            for (int c = 0; c < g.cols; c++) {
                int chip = g.plane[layer ? 3 : 2][r * g.cols + c];
                if (chip != 19 && chip != 83) continue;
                // the four cells from the lamp's own one east and south, and the picture one cell above
                int left = c * 32 + sc.scrollX, right = (c + 2) * 32 + sc.scrollX;
                int top = (r - 1) * 32 + sc.scrollY, bottom = (r + 2) * 32 + sc.scrollY;
                if (left >= 0 && right <= 800 && top >= kHudStripPixels && bottom <= 600) continue;
                problems.push_back(
                    {s.file, (layer ? s.upperLine : s.groundLine) + r,
                     "the lamp at column " + std::to_string(c) + " is not fully in the opening view (it spans x " +
                         std::to_string(left) + "-" + std::to_string(right) + ", y " + std::to_string(top) + "-" +
                         std::to_string(bottom) + "; the view is x 0-800, y " + std::to_string(kHudStripPixels) +
                         "-600 below the HUD strip)"});
            }
}

std::vector<RouteChoice> routeChoices(const StageSource& s, const Grid& g, const Roster& roster) {
    const int per = g.cols * g.rows;
    std::map<std::pair<int, int>, const Mark*> point;
    for (const Mark& m : s.marks) point[{m.block, m.number}] = &m;
    auto cellOf = [&](const Mark* m) { return m->layer * per + m->row * g.cols + m->col; };
    std::vector<std::pair<int, int>> stairs = stairLinks(g);
    std::vector<RouteChoice> out;
    std::set<std::pair<int, int>> legs;
    for (const RosterRow& row : roster.rows) {
        auto sp = point.find({MARK_SPAWN, row.spawn}), go = point.find({MARK_GOAL, row.goal});
        if (sp == point.end() || go == point.end() || !legs.insert({row.spawn, row.goal}).second) continue;
        int from = cellOf(sp->second), to = cellOf(go->second);
        RouteChoice choice;
        choice.spawn = row.spawn;
        choice.goal = row.goal;
        long shortest = -1;
        std::vector<int> first = walkRoute(g, from, to, stairs, &shortest);
        if (first.empty()) continue; // the design rules report it
        choice.lengths.push_back(shortest);
        choice.ways.push_back(first);
        // a way round each stretch of the shortest: the stretch and the cells near it walled (closed to
        // every step, the stairs' too, which towers on them would not be), what is left is another
        // route when enough of it keeps off the shortest and off the ways found before
        const std::set<int> near = bandOf(g, first, kApart, kEnds);
        // the cells round both ends, where every way meets, are off no route
        const std::set<int> ends = bandOf(g, {from, to}, kEnds, -1, -1, -1);
        auto isOff = [&](int c) { return !near.count(c) && !ends.count(c); };
        std::vector<std::set<int>> ways;
        for (size_t at = 0; at < first.size() && choice.lengths.size() < 4; at += kStretch / 2) {
            std::vector<int> stretch(first.begin() + at, first.begin() + std::min(first.size(), at + kStretch));
            std::set<int> walls = bandOf(g, stretch, kApart, kEnds, from, to);
            if (walls.empty()) continue;
            long cost = -1;
            std::vector<int> next = walkRoute(withWalls(g, walls), from, to, stairs, &cost);
            if (next.empty() || !withinAThird(cost, shortest)) continue;
            std::set<int> off;
            for (int c : next)
                if (isOff(c)) off.insert(c);
            if ((int)off.size() < kOff) continue;
            bool known = false;
            for (const std::set<int>& w : ways) {
                long shared = std::count_if(off.begin(), off.end(), [&](int c) { return w.count(c) != 0; });
                known = known || shared * 2 > (long)off.size();
            }
            if (known) continue;
            ways.push_back(off);
            choice.lengths.push_back(cost);
            choice.ways.push_back(next);
        }
        // towers on every floor beside the shortest route: do the thieves walk another way? The
        // towers stand as the game builds them, so the way is the one the thieves walk in play, across
        // a tower where none leads round.
        std::set<int> towers;
        for (int cell : bandOf(g, first, 1, 0)) {
            int layer = cell / per, i = cell % per;
            if (g.kinds[layer][i] == 0 && isFloorChip(g.plane[layer ? 3 : 2][i])) towers.insert(cell);
        }
        if (choice.lengths.size() > 1 && !towers.empty()) {
            std::vector<int> shifted = walkRoute(g, from, to, stairs, nullptr, towers);
            long away = std::count_if(shifted.begin(), shifted.end(), isOff);
            choice.towersShift = !shifted.empty() && away >= kOff;
        }
        out.push_back(choice);
    }
    return out;
}

bool offersChoice(const std::vector<RouteChoice>& choices) {
    for (const RouteChoice& c : choices)
        if (c.lengths.size() > 1 && c.towersShift) return true;
    return false;
}

std::string describeChoices(const StageSource& s, const std::vector<RouteChoice>& choices) {
    char head[64];
    std::snprintf(head, sizeof head, "stage %02d mode %d:", s.stage, s.mode);
    std::string out = head;
    for (const RouteChoice& c : choices) {
        out += " spawn " + std::to_string(c.spawn) + " to goal " + std::to_string(c.goal) + ": " +
               std::to_string(c.lengths.size()) + (c.lengths.size() == 1 ? " route (" : " routes (");
        for (size_t i = 0; i < c.lengths.size(); i++) {
            if (i) out += ' ';
            out += std::to_string(c.lengths[i] / 100);
        }
        out += c.lengths.size() > 1 ? (c.towersShift ? " cells), towers shift them;" : " cells), towers cannot shift them;")
                                    : " cells);";
    }
    out += offersChoice(choices) ? " a route choice" : " no route choice";
    return out;
}

std::string routesPicture(const StageSource& s, const Grid& g, const std::vector<RouteChoice>& choices) {
    const int per = g.cols * g.rows;
    std::vector<char> text[2];
    for (int layer = 0; layer < 2; layer++) {
        text[layer].assign(size_t(per), '.');
        for (int i = 0; i < per; i++) {
            int chip = g.plane[layer ? 3 : 2][i];
            if (g.kinds[layer][i] == 1) text[layer][i] = '#';
            else if (isFloorChip(chip)) text[layer][i] = 'F';
            else if (chip == 19 || chip == 83) text[layer][i] = 'L';
            else if (layer == 0 && chip == 118) text[layer][i] = 'H';
        }
    }
    // the later ways first, so that the shortest shows where two of them share a cell
    for (const RouteChoice& c : choices)
        for (size_t w = c.ways.size(); w-- > 0;)
            for (int cell : c.ways[w])
                if (text[cell / per][cell % per] != 'F') text[cell / per][cell % per] = char('1' + std::min<size_t>(w, 3));
    static const char kPoint[4] = {'S', 'G', 'E', 'L'};
    for (const Mark& m : s.marks) text[m.layer][m.row * g.cols + m.col] = kPoint[m.block];
    char head[64];
    std::snprintf(head, sizeof head, "map %02d_%02d %d %d\n", s.stage, s.mode, g.cols, g.rows);
    std::string out = head;
    for (int layer = 0; layer < 2; layer++) {
        out += layer ? "upper\n" : "ground\n";
        for (int r = 0; r < g.rows; r++) {
            out.append(text[layer].begin() + r * g.cols, text[layer].begin() + (r + 1) * g.cols);
            out += '\n';
        }
    }
    return out;
}

void checkChoice(const StageSource& s, const std::vector<RouteChoice>& choices, std::vector<Problem>& problems) {
    if (s.offersChoice && !offersChoice(choices))
        problems.push_back({s.file, s.choiceLine,
                            "the stage should offer a route choice, but no spawn has two routes within a third of "
                            "each other that towers on its floors can shift"});
}

void checkRepeatedBlocks(const std::vector<const StageSource*>& sources, std::vector<Problem>& problems) {
    struct Seen {
        const StageSource* src;
        int col, row;
    };
    std::unordered_map<std::string, Seen> seen;
    std::set<std::pair<int, int>> reported;
    std::string key;
    for (const StageSource* s : sources) {
        for (int r = 0; r + kBlockRows <= s->rows; r++)
            for (int c = 0; c + kBlockCols <= s->cols; c++) {
                key.clear();
                int walls = 0, open = 0, marked = 0;
                for (int y = r; y < r + kBlockRows; y++)
                    for (int x = c; x < c + kBlockCols; x++) {
                        char ground = s->ground[y][x], upper = s->upper[y][x];
                        key += ground;
                        key += upper;
                        if (upper == 'F' || upper == 'h' || upper == 'L' || ground == 'F' || ground == 'H' || ground == 'L')
                            marked++;
                        else if (upper == ' ' && std::string("TbopxX#~_:").find(ground) != std::string::npos) walls++;
                        else open++;
                    }
                // a block of one carpet is no layout; walls and open ground with floors, stairs or a lamp in it are
                if (marked < 2 || walls + marked < 6 || open + marked < 6) continue;
                auto [it, fresh] = seen.insert({key, Seen{s, c, r}});
                const StageSource* other = it->second.src;
                if (fresh || other->stage == s->stage) continue;
                if (!reported.insert({other->stage, s->stage}).second) continue;
                problems.push_back({s->file, s->groundLine + r,
                                    "the " + std::to_string(kBlockCols) + " x " + std::to_string(kBlockRows) +
                                        " block at column " + std::to_string(c) + " repeats the one of " +
                                        other->file + " at column " + std::to_string(it->second.col) + ", row " +
                                        std::to_string(it->second.row) + ": every stage is its own place"});
            }
    }
}

} // namespace stages
