// map_checks.cpp — the checks on compiled maps that keep the look apart from the play: the route
// picture against its kept reference, and every chip in its role from the chip legend.
#include "blob47.h"
#include "stage_source.h"
#include "stage/stage_tables.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace stages {

namespace {

// The same four numbers stand in isFloorChip of place_checks.cpp; changed in one place only, the
// route picture and the route choices would disagree about what a floor is.
bool isFloor(int chip) { return chip == 29 || chip == 30 || chip == 61 || chip == 62; }

} // namespace

// Writes a heading, the two layers as letters and then the points. checkRoutes compares this text
// line by line, so any change to the format calls for a new reference file.
std::string routeText(const StageSource& src, const Grid& g) {
    bool streetLamps = stageHasStreetLamps(src.stage);
    auto letter = [&](int layer, int i) {
        int kind = g.kinds[layer][i];
        int chip = g.plane[layer == 0 ? 2 : 3][i];
        // Objects are read from the chips, plane 2 for the ground layer and plane 3 for the upper
        // one. Chip 83 counts as a lamp only on stages with street lamps, and chip 118 gives 'H'
        // only on the ground.
        char object = isFloor(chip) ? 'F' : (chip == 19 || (chip == 83 && streetLamps)) ? 'L' : (layer == 0 && chip == 118) ? 'H' : 0;
        // An object belongs on a cell of kind 0. A floor chip on a cell of kind 1 gives '!'
        // instead of 'F', so the clash shows as a difference from the reference.
        if (object) return kind == 0 ? object : '!';
        switch (kind) {
        case 1: return '#';
        case 32: return '^';
        case 33: return '<';
        case 34: return 'v';
        case 35: return '>';
        case 36: return '-';
        // All kinds not listed above share '?', so a change from one of them to another does not
        // show in the picture.
        default: return kind == 0 ? '.' : '?';
        }
    };
    std::string out;
    char head[64];
    std::snprintf(head, sizeof head, "map %02d_%02d %d %d\n", src.stage, src.mode, g.cols, g.rows);
    out += head;
    for (int layer = 0; layer < 2; layer++) {
        out += layer == 0 ? "ground\n" : "upper\n";
        for (int r = 0; r < g.rows; r++) {
            for (int c = 0; c < g.cols; c++) out += letter(layer, r * g.cols + c);
            out += '\n';
        }
    }
    // the points as the game reads them: a later mark of the same point wins
    static const char* kBlocks[4] = {"spawn", "goal", "exit", "lamp"};
    for (int b = 0; b < 4; b++) {
        // Sorted by number, so the order of the marks in the source does not change the text.
        std::map<int, const Mark*> last;
        for (const Mark& m : src.marks)
            if (m.block == b) {
                const Mark*& slot = last[m.number];
                // The mark furthest along in reading order wins: with 20 columns, row 2, column 5
                // (45) beats row 1, column 19 (39). On a tie, such as the same cell on both
                // layers, the one later in `marks` wins.
                if (!slot || m.row * g.cols + m.col >= slot->row * g.cols + slot->col) slot = &m;
            }
        for (const auto& [number, m] : last)
            out += std::string(kBlocks[b]) + " " + std::to_string(number) + " " + std::to_string(m->col) + " " +
                   std::to_string(m->row) + " " + std::to_string(m->layer) + "\n";
    }
    return out;
}

// Reports at most one problem for each compiled map. The maps may stand in any order in the
// reference, since each heading is searched for from the top.
void checkRoutes(const std::string& refFile, const std::string& refText,
                 const std::vector<std::pair<std::string, std::string>>& maps, std::vector<Problem>& problems) {
    std::vector<std::string> ref = splitLines(refText);
    for (const auto& [name, text] : maps) {
        // The closing space makes the whole name match, not just its beginning.
        std::string head = "map " + name + " ";
        size_t at = 0;
        while (at < ref.size() && ref[at].rfind(head, 0) != 0) at++;
        if (at == ref.size()) {
            problems.push_back({refFile, 0, "holds no route picture of map " + name});
            continue;
        }
        std::vector<std::string> now = splitLines(text);
        // Runs on while either side has lines left, so lines that only the reference holds are
        // found too. The reference side ends at the next "map " heading or at the end of the file.
        for (size_t k = 0; k < now.size() || (at + k < ref.size() && ref[at + k].rfind("map ", 0) != 0); k++) {
            std::string was = at + k < ref.size() ? ref[at + k] : "";
            std::string is = k < now.size() ? now[k] : "";
            // The reference picture is the shorter one here, and the next map's heading must not
            // be taken for a line of this map. At k = 0 the heading is the map's own and stays.
            if (k > 0 && was.rfind("map ", 0) == 0) was.clear();
            if (was == is) continue;
            // Columns count from 0: "..#." against ".F#." differs at column 1.
            size_t col = 0;
            while (col < was.size() && col < is.size() && was[col] == is[col]) col++;
            problems.push_back({refFile, (int)(at + k + 1),
                                "map " + name + " no longer keeps its routes: the reference reads '" + was +
                                    "', the compiled map '" + is + "' (first difference at column " +
                                    std::to_string(col) + ")"});
            // After one added or missing line, all lines below it could differ too, so only the
            // first difference is reported.
            break;
        }
    }
}

// A bad line is reported and skipped, and the rest is still read. Returns true when this call
// added no problem, whatever the list held before.
bool parseLegend(const std::string& file, const std::string& text, std::vector<LegendEntry>& out,
                 std::vector<Problem>& problems) {
    size_t before = problems.size();
    std::vector<std::string> lines = splitLines(text);
    for (size_t i = 0; i < lines.size(); i++) {
        std::istringstream in(lines[i]);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        LegendEntry e;
        e.line = (int)i + 1;
        std::string planes;
        // A chip line sets neither `count` nor `rule`, so both keep the defaults of LegendEntry.
        // Words after the planes are not read on either sort of line.
        if (word == "chip") {
            in >> e.first >> e.name >> planes;
        } else if (word == "family") {
            in >> e.name >> e.first >> e.count >> e.rule >> planes;
        } else {
            problems.push_back({file, e.line, "unknown legend line '" + word + "'"});
            continue;
        }
        std::istringstream p(planes);
        std::string one;
        // "2,3" gives planes 2 and 3. A piece with any other character is dropped, and a line left
        // without a plane is refused below.
        while (std::getline(p, one, ','))
            if (!one.empty() && one.find_first_not_of("01234") == std::string::npos) e.planes.push_back(std::stoi(one));
        // `!in` catches a missing field or a word where a number belongs; merely reaching the end
        // of the line does not set it. The range may end at chip 1023: first 1000 with count 24
        // passes, with count 25 it does not.
        if (!in || e.planes.empty() || e.count < 1 || e.first < 0 || e.first + e.count > 1024) {
            problems.push_back({file, e.line, "a legend line reads 'chip <n> <name> <planes> ...' or "
                                              "'family <name> <first> <count> <rule> <planes> ...'"});
            continue;
        }
        out.push_back(e);
    }
    return problems.size() == before;
}

void checkChipRoles(const StageSource& src, const Grid& g, const std::vector<LegendEntry>& legend,
                    std::vector<Problem>& problems) {
    // The first entry in legend order wins where ranges overlap. The pointer leads into `legend`
    // itself, so two chips of one family give the same address, which the mask4 rule relies on.
    auto entryOf = [&](int chip) -> const LegendEntry* {
        for (const LegendEntry& e : legend)
            if (chip >= e.first && chip < e.first + e.count) return &e;
        return nullptr;
    };
    auto complain = [&](int plane, int c, int r, const std::string& what) {
        problems.push_back({src.file, 0, "compiled plane " + std::to_string(plane) + ", column " + std::to_string(c) +
                                             ", row " + std::to_string(r) + ": " + what});
    };
    for (int plane = 0; plane < 5; plane++) {
        // Three faults end the plane, so one wrong legend range does not print a line for every
        // cell it touches; the next plane starts again from zero.
        int faults = 0;
        for (int r = 0; r < g.rows && faults < 3; r++)
            for (int c = 0; c < g.cols && faults < 3; c++) {
                int chip = g.plane[plane][r * g.cols + c];
                // Passed over before the lookup, so 255 needs no legend entry.
                if (chip == 255) continue;
                const LegendEntry* e = entryOf(chip);
                if (!e) {
                    complain(plane, c, r, "chip " + std::to_string(chip) + " is not in the chip legend"), faults++;
                    continue;
                }
                if (std::find(e->planes.begin(), e->planes.end(), plane) == e->planes.end()) {
                    complain(plane, c, r, "chip " + std::to_string(chip) + " (" + e->name + ") does not belong in this plane"), faults++;
                    continue;
                }
                if (e->rule == "mask4") {
                    auto same = [&](int cc, int rr) {
                        // The map's edge ends a mask4 family, whereas the blob47 rule below lets
                        // surfaces run on past it.
                        if (cc < 0 || rr < 0 || cc >= g.cols || rr >= g.rows) return false;
                        const LegendEntry* o = entryOf(g.plane[plane][rr * g.cols + cc]);
                        return o && (o == e || o->name == e->name + "_fill");
                    };
                    // The sides add up as north 1, east 2, south 4, west 8, and the sum is the
                    // chip's place in its family: with neighbours to the north and south it must
                    // be `first` + 5.
                    int has = (same(c, r - 1) ? 1 : 0) + (same(c + 1, r) ? 2 : 0) + (same(c, r + 1) ? 4 : 0) + (same(c - 1, r) ? 8 : 0);
                    if (has != chip - e->first)
                        complain(plane, c, r, "chip " + std::to_string(chip) + " (" + e->name + ") leans towards sides " +
                                                  std::to_string(chip - e->first) + ", its neighbours are " + std::to_string(has)), faults++;
                    continue;
                }
                if (e->rule != "blob47") continue;
                // which neighbours continue the surface, read back from the compiled planes alone
                bool fog = e->name == "fog_edge";
                // Needs no bounds test, because blob::neighbours answers for cells beyond the grid
                // itself. Fog is judged by plane 4 alone, where any chip but 63 continues it.
                auto same = [&](int cc, int rr) {
                    int i = rr * g.cols + cc;
                    if (fog) return g.plane[4][i] != 63;
                    int other = g.plane[plane][i];
                    if (other >= e->first && other < e->first + e->count) return true;
                    // A plane holds one chip per cell, so a floor or one of these chips takes the
                    // place of the "upper" surface chip; without this the surface would seem to
                    // end around it.
                    return e->name == "upper" && (isFloor(other) || other == 19 || other == 83 || other == 86);
                };
                // Reduced first, since the tiles know only corners that matter: north and
                // north-east alone give 3, which becomes 1 because east is missing.
                int has = blob::reduce(blob::neighbours(c, r, g.cols, g.rows, true, same));
                // A family may have more than 47 chips: those from place 46 on all count as the
                // full interior, mask ff, and the limit keeps the index inside the table.
                int shows = blob::maskOf(std::min(chip - e->first, 46));
                if (has != shows) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "chip %d (%s) shows the edges of neighbours %02x, its neighbours are %02x",
                                  chip, e->name.c_str(), shows, has);
                    complain(plane, c, r, buf), faults++;
                }
            }
    }
}

} // namespace stages
