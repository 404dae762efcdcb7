// stage_source.h — a stage layout source (content/stages/stage_SS_MM.txt), its map file, and the
// design rules every stage keeps.
//
// The source is a readable layout: one letter per cell for the ground, optionally the upper floor
// and the top plane, then the marked points. The legend is in content/stages/README.md.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace stages {

// One complaint about a data file, naming the file and line (line 0: the file as a whole).
struct Problem {
    std::string file;
    int line;
    std::string message;
};
std::string formatProblem(const Problem& p);

enum MarkBlock { MARK_SPAWN = 0, MARK_GOAL = 1, MARK_EXIT = 2, MARK_LAMP = 3 };

struct Mark {
    int block;  // MarkBlock
    int number; // 0-3
    int col, row, layer;
    int line;   // source line
};

struct StageSource {
    std::string file;
    int stage = -1, mode = -1;
    int cols = 0, rows = 0;
    std::vector<std::string> ground, upper, top; // rows x cols letters (upper/top padded with ' ')
    int groundLine = 0, upperLine = 0, topLine = 0; // source line of the first row of each block
    std::vector<Mark> marks;
    bool offersChoice = false; // the line "choice": some spawn must have a route choice towers can shift
    int choiceLine = 0;
};

// The lines of a text file, without their ends (\n or \r\n); a last line without an end counts.
std::vector<std::string> splitLines(const std::string& text);

// Parses a layout source. Returns false and adds problems naming the line on any fault: unknown
// letters, rows of the wrong length or count, marks outside the grid or numbered outside 0-3.
bool parseStageSource(const std::string& file, const std::string& text, StageSource& out,
                      std::vector<Problem>& problems);

// The map file of the stage in the game's format: header, the seven grid blocks and the four marker
// blocks, each block after one separator line. Chips follow the shared chip legend. The map is the
// source plus a border of one column east and one row south (wall, no chip, no mark), which the
// camera never reaches and the game never draws.
std::string compileMap(const StageSource& src);
constexpr int kBorderChip = 255, kBorderKind = 1;

// What the game reads from one cell of the compiled grid.
struct Grid {
    int cols = 0, rows = 0;
    std::vector<int> kinds[2];  // passability kinds per layer
    std::vector<int> plane[5];  // tile planes
    int at(int layer, int col, int row) const { return kinds[layer][row * cols + col]; }
};
Grid gridOf(const StageSource& src);

// Autotiled chip families (content/chip_legend.txt): 47 blob tiles from `first`, then `fills` more
// interior variants.
struct BlobFamily {
    const char* name;
    int first;
    int fills;
};
extern const BlobFamily kPathBlob, kWaterBlob, kUpperBlob, kWallBlob, kForestBlob, kFogHalo, kPropBlob, kShadeBlob;
constexpr int kForestEave = 640; // + 1 forest to the south-west, + 2 to the south-east
constexpr int kRoofEave = 644;   // + 1 upper floor to the north-west, + 2 to the north-east
constexpr int kRockFirst = 656;  // + N 1, E 2, S 4, W 8 for rocks next to it
constexpr int kCrateFirst = 672; // the same for crates and logs
constexpr int kRockFill = 688;
constexpr int kWallLantern = 692; // a street lantern on a wall's face (harrowby)
constexpr int kWindmill = 696;    // four quarters, west to east, north to south (velden)   // four insides of a large pile (rocks on all four sides)

// The route picture of a compiled map: what decides where thieves walk and where towers stand, one
// letter per cell and layer ('#' wall, '.' open, '^' '<' 'v' '>' '-' one-way, 'F' tower floor, 'L'
// lamp, 'H' stair foot), then the marks. Pictures may change freely; this must not.
std::string routeText(const StageSource& src, const Grid& grid);

// Compares the route pictures of every map with the kept reference (the text of routeText for each
// map, one after another, each headed "map SS_MM"). Adds a problem naming the reference's line for the
// first cell that differs in each map, and for maps missing from it.
void checkRoutes(const std::string& refFile, const std::string& refText,
                 const std::vector<std::pair<std::string, std::string>>& maps, std::vector<Problem>& problems);

// The chip legend (content/chip_legend.txt) as the stage compiler checks against it.
struct LegendEntry {
    std::string name;
    int first = 0, count = 1;
    std::string rule;      // "", "variants", "blob47", "mask4"
    std::vector<int> planes;
    int line = 0;
};
bool parseLegend(const std::string& file, const std::string& text, std::vector<LegendEntry>& out,
                 std::vector<Problem>& problems);

// Every chip of a compiled grid plays its role: it is in the legend for that plane, and a blob tile
// shows exactly the edges its neighbours call for (a side continues where the neighbour holds the same
// family, a partner chip, or lies beyond the grid).
void checkChipRoles(const StageSource& src, const Grid& grid, const std::vector<LegendEntry>& legend,
                    std::vector<Problem>& problems);

// A roster as the design rules see it.
struct RosterRow {
    int line;
    int startFrame, wave, kind, drawType, count, hitPoints, shield;
    double speed;
    int size, soulCapacity, reward, interval, spawn, goal, exit;
};
struct Roster {
    std::string file;
    std::vector<RosterRow> rows;
    int waveCount = 0;
};
// Reads a roster CSV with the game's own reader, adding a problem for anything the game refuses at
// load (naming the line) and for keys it would only warn about. With `map`, its compiled marks are
// read by the game's map reader and every row's spawn, goal and exit point must be among them.
bool parseRoster(const std::string& file, const std::string& text, Roster& out, std::vector<Problem>& problems,
                 const StageSource* map = nullptr);

// The design rules of a stage and its roster (grid size against the camera, route markers, routes,
// lamps, stairs, one-way cells, tower floors, waves, soul capacity, area enemies).
// The ways from one spawn to its goal: every route within a third of the shortest's length that
// keeps apart from the ones found before it (by more than two cells, away from both ends), and
// whether towers on every tower floor along the shortest push the thieves onto another of them.
struct RouteChoice {
    int spawn = 0, goal = 0;
    std::vector<long> lengths; // the shortest first, in the game's cost units (100 a straight step)
    std::vector<std::vector<int>> ways; // the cells of each of those routes, in the same order
    bool towersShift = false;
};
// A tower floor may overlook the shortest route or any way round that routeChoices finds; the
// ways found are returned for the report.
std::vector<RouteChoice> checkStage(const StageSource& src, const Roster& roster, std::vector<Problem>& problems);

// Kind number of a roster key (quotes included), -1 when unknown; the area of a kind's character.
int kindOfKey(const std::string& key);
int areaOfKind(int kind);
int areaOfStage(int stage);

// Least-cost walking distances over the grid's links as the game builds them (stage/map_grid.h) and
// by the game's search over them (nav/path_search.h), from one cell to all cells.
// Cells are indexed (layer * rows + row) * cols + col; unreachable cells get -1.
std::vector<long> walkCosts(const Grid& grid, int fromCell, const std::vector<std::pair<int, int>>& stairs,
                            bool reverse = false);
std::vector<std::pair<int, int>> stairLinks(const Grid& grid); // (ground cell, upper cell) pairs
// The route the thieves walk between two cells (both ends included; empty when there is none) and
// its cost, by the game's own search; with a tower standing on each of `towers`, as the game blocks a
// tower's cell (a step onto it or past its corners costs what the game makes it cost).
std::vector<int> walkRoute(const Grid& grid, int fromCell, int toCell, const std::vector<std::pair<int, int>>& stairs,
                           long* cost = nullptr, const std::set<int>& towers = {});

// ---- the place: what a player sees when the stage opens, and the ways the thieves can choose ----

// The top of the frame that the head-up display covers; the lamp must stand below it.
constexpr int kHudStripPixels = 48;

// The lamps (both on two-lamp stages) stand fully in the opening view of the stage table: their four
// cells and the lamp picture rising one cell above them, below the HUD strip.
void checkLampsInView(const StageSource& src, const Grid& grid, std::vector<Problem>& problems);

std::vector<RouteChoice> routeChoices(const StageSource& src, const Grid& grid, const Roster& roster);
bool offersChoice(const std::vector<RouteChoice>& choices); // two routes or more and towers can shift them
std::string describeChoices(const StageSource& src, const std::vector<RouteChoice>& choices);
// A stage whose source says "choice" must offer one.
void checkChoice(const StageSource& src, const std::vector<RouteChoice>& choices, std::vector<Problem>& problems);
// The map as text with the routes drawn on it, for the designer: '1' the shortest way from a spawn to
// its goal, '2'-'4' the ways round, over '#' wall, '.' open ground, 'F' tower floor, 'L' lamp, 'H' stair
// and 'S', 'G', 'E' the points (a cell on two ways shows the first).
std::string routesPicture(const StageSource& src, const Grid& grid, const std::vector<RouteChoice>& choices);

// No two stages share a layout block: a rectangle of kBlockCols x kBlockRows cells (ground and
// upper letters together) with enough going on in it (walls, open ground, and two or more tower
// floors, stairs or lamps) that appears on two different stages. The two modes of one stage are one place and are
// not compared with each other.
constexpr int kBlockCols = 8, kBlockRows = 6;
void checkRepeatedBlocks(const std::vector<const StageSource*>& sources, std::vector<Problem>& problems);

} // namespace stages
