// roster.h — enemy kinds and the stage roster file.
//
// The roster lists groups of enemies (enemyListA, one row per group); expandRoster turns it into
// one SpawnEntry per enemy (enemyListB) in roster order, which the enemy update consumes in order.
#pragma once

#include <cstddef>

#include "state/data_error.h"
#include "state/game.h"
#include "state/stage_data.h"

struct PointMarks; // stage/map_grid.h

constexpr int kKinds = 60;           // 30 characters, small and big
constexpr int kRosterRowsUsed = 255; // enemyListA holds 256, of which 255 are used
constexpr int kSpawnEntriesUsed = 2303;
constexpr int kMaxSoulCapacity = 3;
// The largest speed (pixels a tick: one cell a tick) and size (hit radius, pixels: two cells) a roster
// row may give.
constexpr double kMaxEnemySpeed = 32;
constexpr int kMaxEnemySize = 64;
constexpr int kMaxWaves = 45; // snapshotFrames keeps a frame for every third wave in 16 slots
constexpr int kRosterColumns = 17;

enum Area { AREA_OSTMERE = 0, AREA_VELDEN = 1, AREA_HARROWBY = 2, AREA_DELMOOR = 3, AREA_CRESTFALL = 4 };

struct EnemyCharacter {
    const char* word; // the key word; sprite strip dot_enemy_<word>_small_img, face dot_progress_face_<word>_img
    int area;         // the area whose picture set loads its pictures
    byte slowWhenCarrying; // half speed while carrying a soul
    byte givesShield;      // gives a shield to enemies within 8 pixels
};

// Character number = kind / 2; kind = 2 * character + variant (0 small, 1 big).
extern const EnemyCharacter kEnemyCharacters[kEnemyKinds];
// The 60 keys in kind order, quotes included: "\"pell\"", "\"pell大\"", ...
extern const char* const kKindKeys[kKinds];

// The kind of a key compared exactly (quotes included), or -1 when unknown.
int kindFromKey(const char* key, size_t length);

// What a roster text reader saw besides the rows: unknown keys (for the message boxes) and, when
// the roster is too long for the record, which limit was hit.
struct RosterReport {
    int unknownKindCount;
    int unknownDrawCount;
    char unknownKeys[8][64]; // the first few unknown keys, each "kind: <text>" or "draw: <text>"
    int unknownKeyLines[8];
    int unknownKeyIsDraw[8];
    int keysNoted;
    byte tooManyRows;        // more than 255 group rows: the game shows a box and ends with -1
    int tooManyRowsLine;
    // Per group row kept in enemyListA: the file's line and the row's wave number, which the record
    // does not keep (the stage compiler holds the rows to its design rules with them).
    int rowLine[kRosterRows];
    int rowWave[kRosterRows];
};

// Reads a roster text into stage.enemyListA (which must be empty), stage.waveCount and waveStarts
// (which must be zero).
// Returns 0, or -1 with `error` naming the line: a group row with fewer than 17 columns, a
// number column that is not a number, soul capacity outside 0-3, a negative count, a wave number
// outside 1-128, more than 45 waves, spawn frames that would go backwards along the expanded list,
// or no end row (first column 0). A first column that is not a number (a blank line, a comment)
// marks a skipped row. Over 255 group rows sets
// report->tooManyRows and returns -1. Unknown keys are counted in `report` and keep kind 0.
// With `marks` (the map's, from readMarkersText) a spawn, goal or exit point the map does not mark
// is refused too, naming the line.
int readRosterText(StageData& stage, const char* text, size_t length, RosterReport* report, DataError* error,
                   const PointMarks* marks = nullptr);

// The game's reader, into g_game and g_stage: missing file -> exit 1 (one line on standard error); unknown kind or draw
// key -> debug line and an OK box captioned "確認", the row is kept; too many rows -> box and exit
// -1; any other fault -> message naming file and line, exit 1. `marks` as readRosterText.
void readRoster(const char* path, const PointMarks* marks = nullptr);

// Fills stage.enemyListB from stage.enemyListA and the stage's map points. Returns 0, or -1 when
// more than 2303 enemies would be listed (the entries up to the limit are kept).
int expandRoster(StageData& stage);
// The game's expansion on g_game and g_stage: over 2303 enemies shows the box and ends with exit code -1.
void expandRoster();

// Pixel position of point `number` (0-3) of a set: x = col*32+16, z = layer*32, y = row*32+16;
// any other number gives (0, 0, 0).
void pointPosition(const MapPoint set[4], int number, double* x, double* z, double* y);
