// The enemy kinds and the roster: reading the roster text and expanding it into single enemies.
#include "stage/roster.h"

#include <climits>
#include <cstring>

#include "stage/csv_text.h"
#include "stage/map_grid.h"

// Turns the roster's text into enemy groups and then into a spawn list, working on the StageData
// the caller passes in. The reader checks one row at a time, looks up its two key columns in the
// key table, and appends the row to enemyListA while recording wave starts. The expansion then
// walks those rows and writes one enemyListB entry per enemy, so it has to run after a successful
// read and once the stage's map points are filled in. A fault stops the reader at once with -1,
// and rows stored before it stay in the stage.
const EnemyCharacter kEnemyCharacters[kEnemyKinds] = {
    {"pell", AREA_OSTMERE, 0, 0},
    {"wisk", AREA_OSTMERE, 0, 0},
    {"quendo", AREA_OSTMERE, 0, 0},
    {"vexa", AREA_OSTMERE, 0, 0},
    {"duvane", AREA_OSTMERE, 0, 0},
    {"zirel", AREA_OSTMERE, 0, 0},
    {"cresh", AREA_VELDEN, 0, 0},
    {"trelm", AREA_VELDEN, 1, 0},
    {"oskel", AREA_VELDEN, 0, 0},
    {"vantle", AREA_VELDEN, 0, 0},
    {"kesset", AREA_VELDEN, 0, 0},
    {"brume", AREA_VELDEN, 0, 0},
    {"holtz", AREA_HARROWBY, 0, 0},
    {"parvo", AREA_HARROWBY, 0, 0},
    {"skellig", AREA_HARROWBY, 1, 0},
    {"wendle", AREA_HARROWBY, 0, 0},
    {"corvane", AREA_HARROWBY, 0, 0},
    {"jissa", AREA_HARROWBY, 0, 0},
    {"tollis", AREA_DELMOOR, 0, 0},
    {"grenna", AREA_DELMOOR, 0, 0},
    {"vulcet", AREA_DELMOOR, 1, 0},
    {"embrik", AREA_DELMOOR, 0, 0},
    {"lothe", AREA_DELMOOR, 0, 0},
    {"drissel", AREA_DELMOOR, 0, 0},
    {"gaddo", AREA_CRESTFALL, 0, 0},
    {"barrow", AREA_CRESTFALL, 0, 0},
    {"quiss", AREA_CRESTFALL, 0, 0},
    {"felwyn", AREA_CRESTFALL, 0, 1},
    {"hestor", AREA_CRESTFALL, 0, 0},
    {"pimble", AREA_CRESTFALL, 0, 0},
};

// The index is the kind number, so the pairs must follow the order of kEnemyCharacters. "trelm" is
// character 7, which puts its keys at 14 (small) and 15 (big). Matching is by bytes, so the roster
// text must use the same encoding as these literals.
const char* const kKindKeys[kKinds] = {
    "\"pell\"", "\"pell大\"",
    "\"wisk\"", "\"wisk大\"",
    "\"quendo\"", "\"quendo大\"",
    "\"vexa\"", "\"vexa大\"",
    "\"duvane\"", "\"duvane大\"",
    "\"zirel\"", "\"zirel大\"",
    "\"cresh\"", "\"cresh大\"",
    "\"trelm\"", "\"trelm大\"",
    "\"oskel\"", "\"oskel大\"",
    "\"vantle\"", "\"vantle大\"",
    "\"kesset\"", "\"kesset大\"",
    "\"brume\"", "\"brume大\"",
    "\"holtz\"", "\"holtz大\"",
    "\"parvo\"", "\"parvo大\"",
    "\"skellig\"", "\"skellig大\"",
    "\"wendle\"", "\"wendle大\"",
    "\"corvane\"", "\"corvane大\"",
    "\"jissa\"", "\"jissa大\"",
    "\"tollis\"", "\"tollis大\"",
    "\"grenna\"", "\"grenna大\"",
    "\"vulcet\"", "\"vulcet大\"",
    "\"embrik\"", "\"embrik大\"",
    "\"lothe\"", "\"lothe大\"",
    "\"drissel\"", "\"drissel大\"",
    "\"gaddo\"", "\"gaddo大\"",
    "\"barrow\"", "\"barrow大\"",
    "\"quiss\"", "\"quiss大\"",
    "\"felwyn\"", "\"felwyn大\"",
    "\"hestor\"", "\"hestor大\"",
    "\"pimble\"", "\"pimble大\"",
};

// Scans the table from the start. The length is compared first, so memcmp stays inside the table's
// string, and the key needs no terminating zero because it may point into the middle of the roster
// text.
int kindFromKey(const char* key, size_t length) {
    for (int kind = 0; kind < kKinds; kind++) {
        if (strlen(kKindKeys[kind]) == length && memcmp(kKindKeys[kind], key, length) == 0) return kind;
    }
    return -1;
}

// Counts an unknown key and keeps its text and line while slots remain. The counters go on past
// the eighth key, so they can exceed keysNoted. A key that appears on two rows is counted twice
// and takes two slots.
static void noteUnknownKey(RosterReport* report, TextField key, int line, int isDraw) {
    if (report == nullptr) return;
    if (isDraw)
        report->unknownDrawCount++;
    else
        report->unknownKindCount++;
    if (report->keysNoted >= 8) return;
    int i = report->keysNoted++;
    fieldText(key, report->unknownKeys[i], sizeof report->unknownKeys[i]);
    report->unknownKeyLines[i] = line;
    report->unknownKeyIsDraw[i] = isDraw;
}

// One entry of the range checks in readRosterText. Both low and high are accepted values.
struct IntRange {
    int column; // the file's, from 1
    const char* name;
    int value, low, high;
};

// Column numbers below are the file's, 1-based.
static int intColumn(const TextField* fields, int column, int line, int* out, DataError* error) {
    // Columns count from 1 and the array from 0, so column 2 is fields[1].
    if (parseIntField(fields[column - 1], out)) return 1;
    char text[40];
    fieldText(fields[column - 1], text, sizeof text);
    setDataError(error, line, "column %d is not a number: \"%s\"", column, text);
    return 0;
}

// Skips the header, then handles each line in turn: split, parse, check, store. A row is appended
// only after its numbers have passed the checks, while an unknown key merely falls back to 0.
int readRosterText(StageData& stage, const char* text, size_t length, RosterReport* report,
                   DataError* error, const PointMarks* marks) {
    TextCursor cursor{text, length, 0, 0};
    TextField line;
    // The header line is consumed without being parsed, so a 0 in its first column does not end
    // the roster.
    if (!nextTextLine(cursor, &line)) {
        setDataError(error, 1, "the roster is empty; it needs a header line and an end row (first column 0)");
        return -1;
    }
    // Starts below every possible frame, so the first group passes the order check whatever its
    // start frame, even a negative one.
    long long lastSpawnFrame = LLONG_MIN;
    while (nextTextLine(cursor, &line)) {
        int n = cursor.lineNumber;
        // Applies to skipped rows too, since it comes before the first column is looked at.
        if (line.length > size_t(1023)) {
            setDataError(error, n, "line longer than 1023 characters");
            return -1;
        }
        TextField fields[kRosterColumns];
        int count = splitFields(line, fields, kRosterColumns);
        int first;
        // A first column that is not a number (a blank line, a comment) marks a skipped row.
        if (!parseIntField(fields[0], &first)) continue;
        // The end row finishes the read successfully; lines after it are not looked at.
        if (first == 0) return 0;
        if (first != 1) continue;
        // Checked only for rows marked 1, so comments and the end row may be short. From here on
        // the fixed column indexes are all filled.
        if (count < kRosterColumns) {
            setDataError(error, n, "an enemy row needs %d columns, this one has %d", kRosterColumns, count);
            return -1;
        }
        RosterRow row{};
        int wave;
        // The chain stops at the first bad column, so the error names the leftmost one among
        // these. Column 3 is not read; 5 and 6 are keys and 10 is a real number, handled
        // separately below.
        if (!intColumn(fields, 2, n, &row.startFrame, error) || !intColumn(fields, 4, n, &wave, error) ||
            !intColumn(fields, 7, n, &row.count, error) || !intColumn(fields, 8, n, &row.hitPoints, error) ||
            !intColumn(fields, 9, n, &row.shield, error) || !intColumn(fields, 11, n, &row.size, error) ||
            !intColumn(fields, 12, n, &row.soulCapacity, error) || !intColumn(fields, 13, n, &row.reward, error) ||
            !intColumn(fields, 14, n, &row.interval, error) || !intColumn(fields, 15, n, &row.spawnPoint, error) ||
            !intColumn(fields, 16, n, &row.goalPoint, error) || !intColumn(fields, 17, n, &row.exitPoint, error))
            return -1;
        if (!parseRealField(fields[9], &row.speed)) {
            char text10[40];
            fieldText(fields[9], text10, sizeof text10);
            setDataError(error, n, "column 10 (speed) is not a number: \"%s\"", text10);
            return -1;
        }
        if (wave < 1 || wave > kWaves) {
            setDataError(error, n, "wave number %d is outside 1-%d", wave, kWaves);
            return -1;
        }
        if (row.soulCapacity < 0 || row.soulCapacity > kMaxSoulCapacity) {
            setDataError(error, n, "soul capacity %d is outside 0-%d", row.soulCapacity, kMaxSoulCapacity);
            return -1;
        }
        if (row.count < 0) {
            setDataError(error, n, "enemy count %d is negative", row.count);
            return -1;
        }
        // Every other number to the range the game can play: a bad one would leave an enemy standing for
        // ever or moving to an endless position.
        const IntRange ranges[] = {
            {8, "hit points", row.hitPoints, 1, INT_MAX},    {9, "shield", row.shield, 0, INT_MAX},
            {11, "size", row.size, 0, kMaxEnemySize},         {13, "reward", row.reward, 0, INT_MAX},
            {14, "interval", row.interval, 0, INT_MAX},       {15, "spawn point", row.spawnPoint, 0, 3},
            {16, "goal point", row.goalPoint, 0, 3},          {17, "exit point", row.exitPoint, 0, 3},
        };
        // Must run before the marks check, which uses the point numbers as array indexes and
        // relies on them being 0-3.
        for (const IntRange& r : ranges)
            if (r.value < r.low || r.value > r.high) {
                setDataError(error, n, "column %d (%s) %d is outside %d-%d", r.column, r.name, r.value, r.low, r.high);
                return -1;
            }
        if (marks) {
            struct Point { int column; const char* name; int number; const byte* marked; };
            const Point points[] = {{15, "spawn point", row.spawnPoint, marks->spawn},
                                    {16, "goal point", row.goalPoint, marks->goal},
                                    {17, "exit point", row.exitPoint, marks->exit}};
            for (const Point& p : points)
                if (!p.marked[p.number]) {
                    setDataError(error, n, "column %d (%s) %d: the map marks no such point", p.column, p.name,
                                 p.number);
                    return -1;
                }
        }
        // Written as a negation so that a NaN, which fails both comparisons, is refused as well.
        if (!(row.speed > 0 && row.speed <= kMaxEnemySpeed)) {
            setDataError(error, n, "column 10 (speed) %g is outside 0-%g (pixels a tick, above 0)", row.speed,
                         kMaxEnemySpeed);
            return -1;
        }
        // The enemy update spawns strictly in list order, so frames must never go backwards.
        if (row.count > 0) {
            long long firstFrame = row.startFrame;
            // Computed in long long because the product can exceed an int. Start 100, count 3 and
            // interval 30 give 100 + 2 * 30 = 160.
            long long lastFrame = firstFrame + (long long)(row.count - 1) * row.interval;
            // An equal frame is allowed: after a group ending at 160, the next may start at 160
            // but not at 159.
            if (firstFrame < lastSpawnFrame) {
                setDataError(error, n, "this group starts at frame %d, before the previous enemy (frame %lld)",
                             row.startFrame, lastSpawnFrame);
                return -1;
            }
            if (lastFrame < firstFrame) {
                setDataError(error, n, "interval %d makes the group's spawn frames go backwards", row.interval);
                return -1;
            }
            if (lastFrame > INT_MAX) {
                setDataError(error, n, "the group's last spawn frame %lld is too large", lastFrame);
                return -1;
            }
            lastSpawnFrame = lastFrame;
        }

        // Only a wave number higher than any before opens a wave, and that row's start frame is
        // recorded even if its count is 0. The slot is the old waveCount, so wave 1 goes to
        // waveStarts[0].
        if (stage.waveCount < wave) {
            stage.waveStarts[stage.waveCount] = row.startFrame;
            stage.waveCount = wave;
            if (stage.waveCount > kMaxWaves) {
                setDataError(error, n, "wave %d: a roster holds at most %d waves", wave, kMaxWaves);
                return -1;
            }
        }
        // An unknown key becomes kind 0, the small "pell", so the stored kind is a valid table
        // index.
        row.kind = kindFromKey(fields[4].begin, fields[4].length);
        if (row.kind < 0) {
            noteUnknownKey(report, fields[4], n, 0);
            row.kind = 0;
        }
        // The draw type uses the same key table but is looked up on its own, so an enemy can be
        // drawn as another kind.
        row.drawType = kindFromKey(fields[5].begin, fields[5].length);
        if (row.drawType < 0) {
            noteUnknownKey(report, fields[5], n, 1);
            row.drawType = 0;
        }
        // Uses elementAmt before it is raised, so the line and wave share the index of the row
        // stored below.
        if (report && stage.enemyListA.elementAmt < kRosterRows) {
            report->rowLine[stage.enemyListA.elementAmt] = n;
            report->rowWave[stage.enemyListA.elementAmt] = wave;
        }
        stage.enemyListA.row[stage.enemyListA.elementAmt] = row;
        stage.enemyListA.elementAmt++;
        // Tested after storing: the 256th row still lands in index 255, then the read fails.
        if (stage.enemyListA.elementAmt > kRosterRowsUsed) {
            if (report) {
                report->tooManyRows = 1;
                report->tooManyRowsLine = n;
            }
            setDataError(error, n, "more than %d enemy rows", kRosterRowsUsed);
            return -1;
        }
    }
    // Running out of text is an error, so a roster cut off before its end row is not taken as
    // complete.
    setDataError(error, cursor.lineNumber, "the roster ends without an end row (first column 0)");
    return -1;
}

// The outputs come in the order x, z, y. Column 3, row 2, layer 1 gives x = 112, z = 32, y = 80;
// the 16 moves x and y to the middle of the 32-pixel cell.
void pointPosition(const MapPoint set[4], int number, double* x, double* z, double* y) {
    if (number < 0 || number > 3) {
        *x = *z = *y = 0;
        return;
    }
    *x = set[number].col * 32 + 16;
    *z = set[number].layer * 32;
    *y = set[number].row * 32 + 16;
}

// Appends from the current enemyAmt without resetting it, so a second call would add the enemies
// again.
int expandRoster(StageData& stage) {
    int rows = stage.enemyListA.elementAmt < kRosterRows ? stage.enemyListA.elementAmt : kRosterRows;
    for (int r = 0; r < rows; r++) {
        const RosterRow& row = stage.enemyListA.row[r];
        // A group with count 0 adds no entries.
        for (int j = 0; j < row.count; j++) {
            SpawnEntry& e = stage.enemyListB.entry[stage.enemyListB.enemyAmt];
            e = SpawnEntry{};
            // The reader has already held the group's last frame to INT_MAX, so the cast back to
            // int keeps the value.
            e.spawnFrame = int((long long)row.startFrame + (long long)j * row.interval);
            e.kind = row.kind;
            e.drawType = row.drawType;
            e.hitPoints = row.hitPoints;
            e.shield = row.shield;
            e.speed = row.speed;
            e.size = row.size;
            e.soulCapacity = row.soulCapacity;
            e.reward = row.reward;
            pointPosition(stage.spawnPoints, row.spawnPoint, &e.spawnX, &e.spawnZ, &e.spawnY);
            pointPosition(stage.goalPoints, row.goalPoint, &e.goalX, &e.goalZ, &e.goalY);
            pointPosition(stage.exitPoints, row.exitPoint, &e.exitX, &e.exitZ, &e.exitY);
            stage.enemyListB.enemyAmt++;
            // Tested after each entry, so the next index is always inside the array. Filling the
            // last slot already returns -1, with that entry kept.
            if (stage.enemyListB.enemyAmt >= kSpawnEntries) return -1;
        }
    }
    return 0;
}
