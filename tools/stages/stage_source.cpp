// stage_source.cpp — reading a layout source and compiling it into the game's map file.
#include "stage_source.h"

#include "blob47.h"
#include "stage/stage_tables.h"

#include <cstdio>
#include <sstream>

namespace stages {

// Problems that belong to no particular line carry 0 and are printed without a number.
std::string formatProblem(const Problem& p) {
    if (p.line > 0) return p.file + ":" + std::to_string(p.line) + ": " + p.message;
    return p.file + ": " + p.message;
}

namespace {

// Ground letters. Open: ground, dark ground, path, tower floor, lamp, stair, loose decoration.
// Closed: trees, bushes, rocks, props, crates, walls, water, the face under a raised floor and the
// ground beneath it. One-way: ^ > v < and - (east-west).
const std::string kGroundLetters = ".,=FLH'*%m" "TbopxX#~_:" "^>v<-";
// In the upper and top layouts a space is an empty cell. The dot is accepted as another way to
// write one, and readBlock turns it into a space.
const std::string kUpperLetters = " uFLh^>v<-.";
const std::string kTopLetters = " mwcCl.";

bool isOneWay(char c) { return c == '^' || c == '>' || c == 'v' || c == '<' || c == '-'; }
// Whatever isn't an arrow comes out as 36, so gridOf tests isOneWay first; the one letter left
// over is then '-'.
int oneWayKind(char c) {
    switch (c) {
    case '^': return 32;
    case '<': return 33;
    case 'v': return 34;
    case '>': return 35;
    default: return 36;
    }
}

// One-way letters aren't in this list. gridOf tests for them first when it sets the kinds, and a
// wall above a one-way cell gets no lantern.
bool groundOpen(char c) {
    return c == '.' || c == ',' || c == '=' || c == 'F' || c == 'L' || c == 'H' || c == '\'' || c == '*' ||
           c == '%' || c == 'm';
}

// Fails on a word with anything left over after the number, such as 3x; out may then hold the
// numbers before it. An empty string succeeds with an empty vector, so the callers also compare
// the size with the count they need.
bool parseInts(const std::string& s, std::vector<int>& out) {
    std::istringstream in(s);
    std::string word;
    out.clear();
    while (in >> word) {
        char* end = nullptr;
        long v = std::strtol(word.c_str(), &end, 10);
        if (*end != 0) return false;
        out.push_back((int)v);
    }
    return true;
}

} // namespace

// Blank lines are kept, so that index + 1 is the line number used in messages. A carriage return
// before a newline is dropped. A last line without a newline still counts, while a final newline
// adds no empty line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// Reads settings and layouts first, then marks up to 'end'. Most mistakes are noted and reading
// goes on, so one run can report many; a bad size, or a layout before the size, ends the parse at
// once because the blocks can't be measured. Returns true only if this call added no problem.
bool parseStageSource(const std::string& file, const std::string& text, StageSource& out,
                      std::vector<Problem>& problems) {
    size_t before = problems.size();
    out = StageSource{};
    out.file = file;
    std::vector<std::string> lines = splitLines(text);
    auto fail = [&](int line, const std::string& msg) { problems.push_back({file, line, msg}); };
    // Reads `rows` layout rows after line index i into block; letters must be from `allowed`.
    auto readBlock = [&](size_t& i, std::vector<std::string>& block, int& firstLine, const std::string& allowed,
                         bool padded, const char* name) {
        // i is the zero-based index of the heading, so the heading is line i + 1 and the first row
        // is line i + 2. checkStage relies on this when it adds a row number to groundLine or
        // upperLine.
        firstLine = (int)i + 2;
        for (int r = 0; r < out.rows; r++) {
            size_t li = i + 1 + r;
            if (li >= lines.size()) {
                fail((int)lines.size(), std::string("the ") + name + " block ends after " + std::to_string(r) +
                                            " of " + std::to_string(out.rows) + " rows");
                // Replaces the rows read so far with a full-size block of spaces or walls. Moving
                // i to the end then stops the main loop.
                block.assign(out.rows, std::string(out.cols, padded ? ' ' : '#'));
                i = lines.size();
                return;
            }
            std::string row = lines[li];
            // In the padded layouts a lone dot is an empty row and short rows are filled with
            // spaces, so the length check below catches just the rows that are too long. Ground
            // rows must have the exact length.
            if (padded && row == ".") row.clear();
            if (padded && (int)row.size() < out.cols) row.resize(out.cols, ' ');
            if ((int)row.size() != out.cols) {
                fail((int)li + 1, std::string(name) + " row " + std::to_string(r) + " has " +
                                      std::to_string(row.size()) + " cells, the size says " +
                                      std::to_string(out.cols));
                // Cut or filled after the message, so that the loops below can index every column.
                row.resize(out.cols, padded ? ' ' : '#');
            }
            for (int c = 0; c < out.cols; c++) {
                if (allowed.find(row[c]) == std::string::npos) {
                    fail((int)li + 1, std::string("unknown ") + name + " letter '" + row[c] + "' at column " +
                                          std::to_string(c));
                    row[c] = padded ? ' ' : '#';
                }
            }
            // The game refuses a map whose one-way cell leads off the map, so the source may not hold one.
            for (int c = 0; c < out.cols; c++) {
                char ch = row[c];
                // Arrows are tested against the edge they lead to and '-' against both sides: in a
                // 25-column layout '-' fits columns 1 to 23.
                bool off = (ch == '^' && r == 0) || (ch == 'v' && r == out.rows - 1) ||
                           ((ch == '<' || ch == '-') && c == 0) || ((ch == '>' || ch == '-') && c == out.cols - 1);
                if (off) {
                    fail((int)li + 1, std::string(name) + " one-way letter '" + ch + "' at column " +
                                          std::to_string(c) + " points off the map");
                    row[c] = padded ? ' ' : '#';
                }
            }
            // The dots have to go because upperLike takes anything but a space for floor.
            if (padded) {
                for (char& ch : row)
                    if (ch == '.') ch = ' ';
            }
            block.push_back(row);
        }
        // Leaves i on the last row of the block, and the main loop's increment moves past it. A
        // heading at index 10 with 20 rows gives 30, so reading goes on at 31.
        i += out.rows;
    };

    bool inMarks = false, ended = false;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& line = lines[i];
        int ln = (int)i + 1;
        // Wall rows of the ground layout start with '#' too. They aren't mistaken for comments
        // because readBlock takes its rows directly, which also means that a comment can't stand
        // inside a block.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        std::string rest;
        std::getline(in, rest);
        std::vector<int> v;
        if (ended) {
            fail(ln, "text after 'end'");
            break;
        }
        if (inMarks) {
            if (word == "end") {
                ended = true;
                continue;
            }
            static const char* kBlocks[4] = {"spawn", "goal", "exit", "lamp"};
            int block = -1;
            for (int b = 0; b < 4; b++)
                if (word == kBlocks[b]) block = b;
            if (block < 0 || !parseInts(rest, v) || v.size() != 4) {
                fail(ln, "a mark reads '<spawn|goal|exit|lamp> <number> <col> <row> <layer>'");
                continue;
            }
            Mark m{block, v[0], v[1], v[2], v[3], ln};
            // Marks outside these limits aren't stored, since checkStage and compileMap use the
            // numbers as indexes. Without a size line cols is 0, so a mark that gets this far lies
            // outside the grid.
            if (m.number < 0 || m.number > 3) fail(ln, "point numbers are 0-3");
            else if (m.layer < 0 || m.layer > 1) fail(ln, "the layer is 0 (ground) or 1 (upper floor)");
            else if (m.col < 0 || m.col >= out.cols || m.row < 0 || m.row >= out.rows)
                fail(ln, "the mark lies outside the grid");
            else
                out.marks.push_back(m);
            continue;
        }
        if (word == "stage" || word == "mode") {
            if (!parseInts(rest, v) || v.size() != 1) {
                fail(ln, word + " takes one number");
                continue;
            }
            (word == "stage" ? out.stage : out.mode) = v[0];
        } else if (word == "choice") {
            if (!rest.empty() && rest.find_first_not_of(" \t") != std::string::npos) {
                fail(ln, "'choice' stands alone on its line");
                continue;
            }
            out.offersChoice = true;
            out.choiceLine = ln;
        } else if (word == "size") {
            // cols stays 0 until a size has been read; the test before the layouts relies on the
            // same. A second size could contradict blocks that are already read.
            if (out.cols != 0) {
                fail(ln, "the size is given twice");
                return false;
            }
            if (!parseInts(rest, v) || v.size() != 2 || v[0] < 2 || v[1] < 2 || v[0] > 200 || v[1] > 200) {
                fail(ln, "size takes columns and rows, 2-200 each");
                return false;
            }
            out.cols = v[0];
            out.rows = v[1];
        } else if (word == "ground" || word == "upper" || word == "top") {
            if (out.cols == 0) {
                fail(ln, "the size must come before the layout");
                return false;
            }
            if (word == "ground") readBlock(i, out.ground, out.groundLine, kGroundLetters, false, "ground");
            else if (word == "upper") readBlock(i, out.upper, out.upperLine, kUpperLetters, true, "upper");
            else readBlock(i, out.top, out.topLine, kTopLetters, true, "top");
        } else if (word == "marks") {
            inMarks = true;
        } else {
            fail(ln, "unknown line '" + word + "'");
        }
    }
    // Checked at the end because these lines may come anywhere before the marks. gridOf and
    // checkStage then use the stage as a table index without testing it.
    if (out.stage < 0 || out.stage >= kStageCount) fail(0, "no 'stage' line with a stage 0-21");
    if (out.mode < 0 || out.mode > 1) fail(0, "no 'mode' line with mode 0 or 1");
    if (out.ground.empty()) fail(0, "no ground layout");
    if (!ended) fail((int)lines.size(), "the marks must end with 'end'");
    // The upper floor and the top are optional. Leaving one out gives a blank layout of full size,
    // because gridOf reads all three at each cell.
    if (out.upper.empty()) out.upper.assign(out.rows, std::string(out.cols, ' '));
    if (out.top.empty()) out.top.assign(out.rows, std::string(out.cols, ' '));
    return problems.size() == before;
}

// ---- Compiling ----------------------------------------------------------------------------------

namespace {

// Mixes stage, cell and salt into a scattered number that is the same on each run, so the choice
// of chips repeats from build to build. The salt keeps the uses apart: with a shared one, the
// ground chip and the floor chip of a cell would follow each other.
unsigned cellHash(int stage, int col, int row, int salt) {
    unsigned h = (unsigned)stage * 73856093u ^ (unsigned)col * 19349663u ^ (unsigned)row * 83492791u ^
                 (unsigned)(salt * 2654435761u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Lamps, stairs and one-way cells count as path, so a path joins up with them and they get a path
// chip on plane 1 themselves.
bool pathLike(char c) { return c == '=' || c == 'L' || c == 'H' || isOneWay(c); }
bool upperLike(char c) { return c != ' '; }
bool forestLike(char c) { return c == 'T' || c == 'b'; }
bool shadeLike(char c) { return c == ',' || c == ':' || forestLike(c); } // darker ground, softly edged

// checkStage recognises tower floors by these four numbers, so a new variant has to be added there
// too.
int floorChip(int stage, int c, int r) {
    static const int kFloors[4] = {29, 30, 61, 62};
    return kFloors[cellHash(stage, c, r, 5) % 4];
}

// Of the 20 hash values, 0 to 15 spread evenly over chips 0 to 3, 16 and 17 give chip 4, and 18
// and 19 give chip 5.
int groundChip(int stage, int c, int r) {
    unsigned h = cellHash(stage, c, r, 1) % 20;
    if (h < 16) return (int)(h % 4);
    return h < 18 ? 4 : 5;
}

// The chip of a blob-autotiled cell: the tile its neighbours call for, and in the full interior one of
// the family's fill variants, picked by a hash of the cell so that no small block repeats.
int blobChip(const BlobFamily& f, int stage, int c, int r, int neighbours) {
    // Index 46 is the full interior. The path family starts at 256 and has 5 fills, so h runs from
    // 0 to 5 and interior chips from 302 to 307; the other indexes give 256 to 301.
    int index = blob::indexOf(neighbours);
    if (index != 46 || f.fills == 0) return f.first + index;
    unsigned h = cellHash(stage, c, r, f.first) % (unsigned)(f.fills + 1);
    return h == 0 ? f.first + 46 : f.first + 46 + (int)h;
}

} // namespace

// An entry holds the name, the first chip and the number of fills. With 5 fills a family takes 47
// + 5 = 52 numbers, so path ends at 307, below water's 320.
const BlobFamily kPathBlob{"path", 256, 5}, kWaterBlob{"water", 320, 5}, kUpperBlob{"upper", 384, 5},
    kWallBlob{"wall", 448, 5}, kForestBlob{"forest", 512, 5}, kFogHalo{"fog_edge", 576, 0}, kPropBlob{"props", 704, 5}, kShadeBlob{"ground_shade", 768, 5};

// Turns the letters into five planes of chips and two layers of kinds. Cells start as wall (1) and
// without a chip (255), so a plane that a letter doesn't touch stays empty there. The layouts must
// be full size, since they are indexed unchecked. The windmill comes last because it needs
// finished planes.
Grid gridOf(const StageSource& s) {
    Grid g;
    g.cols = s.cols;
    g.rows = s.rows;
    int n = s.cols * s.rows;
    for (auto& k : g.kinds) k.assign(n, 1);
    for (auto& p : g.plane) p.assign(n, 255);
    auto around = [&](int c, int r, auto same) {
        return blob::neighbours(c, r, s.cols, s.rows, true, [&](int cc, int rr) { return same(cc, rr); });
    };
    auto groundIs = [&](bool (*like)(char)) { return [&s, like](int cc, int rr) { return like(s.ground[rr][cc]); }; };
    // This lambda and the next may be asked about cells past the edge. Outside, the ground is wall
    // and the upper floor is empty, so nothing beyond the map hangs an eave over it.
    auto ground = [&](int cc, int rr) { return (cc < 0 || rr < 0 || cc >= s.cols || rr >= s.rows) ? '#' : s.ground[rr][cc]; };
    auto upperAt = [&](int cc, int rr) { return (cc < 0 || rr < 0 || cc >= s.cols || rr >= s.rows) ? ' ' : s.upper[rr][cc]; };
    for (int r = 0; r < s.rows; r++) {
        for (int c = 0; c < s.cols; c++) {
            int i = r * s.cols + c;
            char ch = s.ground[r][c];
            char up = s.upper[r][c];
            char tp = s.top[r][c];
            // plane 0: the ground itself (water carries its own shore)
            if (ch == '~')
                g.plane[0][i] = blobChip(kWaterBlob, s.stage, c, r, around(c, r, [&](int cc, int rr) { return s.ground[rr][cc] == '~'; }));
            else if (shadeLike(ch))
                g.plane[0][i] = blobChip(kShadeBlob, s.stage, c, r, around(c, r, groundIs(shadeLike)));
            else
                g.plane[0][i] = groundChip(s.stage, c, r);
            // plane 1: what lies on the ground; trees and bushes grow together into one mass
            int p1 = 255;
            if (pathLike(ch)) p1 = blobChip(kPathBlob, s.stage, c, r, around(c, r, groundIs(pathLike)));
            else if (ch == '#') p1 = blobChip(kWallBlob, s.stage, c, r, around(c, r, [&](int cc, int rr) { return s.ground[rr][cc] == '#'; }));
            else if (forestLike(ch)) p1 = blobChip(kForestBlob, s.stage, c, r, around(c, r, groundIs(forestLike)));
            else if (ch == 'o' || ch == 'x') {
                // rocks and crates lean towards their neighbours of the same kind, so rows of them read as piles
                auto same = [&](int cc, int rr) { return ground(cc, rr) == ch; };
                // One bit for each side with the same letter: north 1, east 2, south 4, west 8. A
                // rock with rocks to the east and south gets kRockFirst + 6. With all four sides a
                // rock takes one of four fill chips, while a crate stays at kCrateFirst + 15.
                int m = (same(c, r - 1) ? 1 : 0) + (same(c + 1, r) ? 2 : 0) + (same(c, r + 1) ? 4 : 0) + (same(c - 1, r) ? 8 : 0);
                p1 = (ch == 'o' ? kRockFirst : kCrateFirst) + m;
                if (ch == 'o' && m == 15) p1 = kRockFill + (int)(cellHash(s.stage, c, r, 6) % 4);
            }
            else if (ch == 'p') p1 = blobChip(kPropBlob, s.stage, c, r, around(c, r, [&](int cc, int rr) { return s.ground[rr][cc] == 'p'; }));
            else if (ch == 'X') p1 = 28;
            else if (ch == '\'') p1 = 16;
            else if (ch == '*') p1 = 17;
            else if (ch == '%') p1 = 18;
            else if (ch == 'm') p1 = 26;
            else if (ch == '_') {
                auto face = [&](int cc) { return cc >= 0 && cc < s.cols && (s.ground[r][cc] == '_' || s.ground[r][cc] == 'H'); };
                bool west = face(c - 1), east = face(c + 1);
                // Chip 91 stands alone, 87 is the west end and 89 the east end. In between, two
                // hash remainders of three give 88 and the third gives 90. A stair next door
                // counts as more face, so the face doesn't end there.
                p1 = (!west && !east) ? 91 : !west ? 87 : !east ? 89 : ((cellHash(s.stage, c, r, 4) % 3) ? 88 : 90);
            }
            g.plane[1][i] = p1;
            // plane 2: objects on the ground
            if (ch == 'F') g.plane[2][i] = floorChip(s.stage, c, r);
            else if (ch == 'L') g.plane[2][i] = stageLampChip(s.stage);
            else if (ch == 'H') g.plane[2][i] = 118;
            // plane 3: the upper floor, and the forest crowns and roof eaves that hang over the row north
            // or south of them (drawn above the units walking there)
            if (up == 'u' || isOneWay(up))
                g.plane[3][i] = blobChip(kUpperBlob, s.stage, c, r, around(c, r, [&](int cc, int rr) { return upperLike(s.upper[rr][cc]); }));
            else if (up == 'F') g.plane[3][i] = floorChip(s.stage, c, r);
            else if (up == 'L') g.plane[3][i] = stageLampChip(s.stage);
            else if (up == 'h') g.plane[3][i] = 86;
            else if (up == ' ' && ch != 'F' && ch != 'L' && ch != 'H') {
                // The added bits tell whether the mass goes on diagonally to the west (1) and to
                // the east (2), so the middle of a long forest edge is kForestEave + 3. Forest to
                // the south goes before a roof to the north when both apply.
                if (!forestLike(ch) && forestLike(ground(c, r + 1)))
                    g.plane[3][i] = kForestEave + (forestLike(ground(c - 1, r + 1)) ? 1 : 0) + (forestLike(ground(c + 1, r + 1)) ? 2 : 0);
                else if (upperLike(upperAt(c, r - 1)) && upperAt(c, r - 1) != 'h')
                    g.plane[3][i] = kRoofEave + (upperLike(upperAt(c - 1, r - 1)) ? 1 : 0) + (upperLike(upperAt(c + 1, r - 1)) ? 2 : 0);
            }
            // plane 4: over everything; the fog fades out over the cells around it, canopies are left to
            // the open ground (the forest mass has its own crowns)
            static const char kTop[] = "mwcCl";
            static const int kTopChip[] = {63, 122, 120, 121, 123};
            for (int k = 0; k < 5; k++)
                if (tp == kTop[k] && !((tp == 'c' || tp == 'C') && forestLike(ch))) g.plane[4][i] = kTopChip[k];
            if (g.plane[4][i] == 255) {
                // The pattern counts cells without fog, so index 46 means that no fog touches this
                // cell and it stays empty.
                int clear = around(c, r, [&](int cc, int rr) { return s.top[rr][cc] != 'm'; });
                int index = blob::indexOf(clear);
                if (index != 46) g.plane[4][i] = kFogHalo.first + index;
            }
            // harrowby's street lanterns hang on the walls' faces along the streets
            if (stageArea(s.stage) == AREA_HARROWBY && ch == '#' && r + 1 < s.rows && groundOpen(s.ground[r + 1][c]) &&
                cellHash(s.stage, c, r, 7) % 3 == 0)
                g.plane[2][i] = kWallLantern;
            // kinds
            g.kinds[0][i] = isOneWay(ch) ? oneWayKind(ch) : groundOpen(ch) ? 0 : 1;
            // On the upper floor the space is what is closed; floor, tower floor, lamp and stair
            // head are open.
            g.kinds[1][i] = isOneWay(up) ? oneWayKind(up) : up == ' ' ? 1 : 0;
        }
    }
    // velden's windmill stands on the 2 x 2 block of fields or trees nearest the middle of the opening view
    if (stageArea(s.stage) == AREA_VELDEN) {
        // The four cells run west to east, then north to south. Props and trees are closed ground,
        // so the mill blocks no route. Planes 2 and 3 must be empty so that it replaces nothing
        // and nothing hangs over it.
        auto fits = [&](int c, int r) {
            for (int k = 0; k < 4; k++) {
                int cc = c + k % 2, rr = r + k / 2, i = rr * s.cols + cc;
                char ch = s.ground[rr][cc];
                if (!(ch == 'p' || forestLike(ch)) || g.plane[2][i] != 255 || g.plane[3][i] != 255) return false;
            }
            return true;
        };
        long best = -1;
        int bc = -1, br = -1;
        for (int r = 0; r + 1 < s.rows; r++)
            for (int c = 0; c + 1 < s.cols; c++) {
                // Measures from the point where the block's four cells meet to the middle of the
                // opening view. With both scrolls at 0 that middle is (400, 300); a block at
                // column 11, row 8 meets at (384, 288), giving 256 + 144 = 400. On a tie the first
                // block in reading order stays.
                long dx = (c + 1) * 32 - (400 - kStages[s.stage].scroll.scrollX), dy = (r + 1) * 32 - (300 - kStages[s.stage].scroll.scrollY);
                long d = dx * dx + dy * dy;
                if (fits(c, r) && (best < 0 || d < best)) best = d, bc = c, br = r;
            }
        // bc is still -1 when no block fits, and the stage then goes without a mill.
        for (int k = 0; k < 4 && bc >= 0; k++) g.plane[2][(br + k / 2) * s.cols + bc + k % 2] = kWindmill + k;
    }
    return g;
}

// Writes a size line and eleven blocks of comma-separated numbers, the first without a heading.
// parseRoster feeds this text to the game's map reader, so a change to the order or the header has
// to match what that reader expects.
std::string compileMap(const StageSource& s) {
    Grid g = gridOf(s);
    // One blank column and row past the source's east and south edges: the tile loops stop one cell
    // short of the map's size, so the map reaches a cell further than the camera does. The border is
    // wall with nothing drawn, appended after the chips are chosen so that no edge cell changes.
    int cols = s.cols + 1, rows = s.rows + 1;
    std::string out;
    out.reserve((size_t)cols * rows * 4 * 11 + 256);
    char buf[32];
    // The size line counts the border: a 25 x 20 source gives 26,21,0,32.
    std::snprintf(buf, sizeof buf, "%d,%d,0,32\n", cols, rows);
    out += buf;
    // v has the source's size, so it is indexed with s.cols, not with cols; using cols would shift
    // the rows after the first.
    auto block = [&](const std::vector<int>& v, int border) {
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < cols; c++) {
                if (c) out += ',';
                out += std::to_string(c < s.cols && r < s.rows ? v[r * s.cols + c] : border);
            }
            out += '\n';
        }
    };
    const char* names[] = {"plane 1", "plane 2", "kinds of the ground", "plane 3", "kinds of the upper floor",
                           "plane 4", "spawn points", "goal points", "exit points", "lamp access"};
    block(g.plane[0], kBorderChip);
    // names, order and borders run in parallel, so a new block needs an entry at the same place in
    // all three, and the offset 6 for the mark headings below has to move with it.
    const std::vector<int>* order[] = {&g.plane[1], &g.plane[2], &g.kinds[0], &g.plane[3], &g.kinds[1], &g.plane[4]};
    const int borders[] = {kBorderChip, kBorderChip, kBorderKind, kBorderChip, kBorderKind, kBorderChip};
    for (int b = 0; b < 6; b++) {
        out += std::string("# ") + names[b] + "\n";
        block(*order[b], borders[b]);
    }
    for (int m = 0; m < 4; m++) {
        // A marked cell holds number + 4 * layer, so point 2 is 2 on the ground and 6 on the upper
        // floor; unmarked cells and the border hold -1.
        std::vector<int> marks(s.cols * s.rows, -1);
        for (const Mark& mk : s.marks)
            if (mk.block == m) marks[mk.row * s.cols + mk.col] = mk.number + 4 * mk.layer;
        out += std::string("# ") + names[6 + m] + "\n";
        block(marks, -1);
    }
    return out;
}

} // namespace stages
