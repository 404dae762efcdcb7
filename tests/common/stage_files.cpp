/*
 * Builds on disk what a stage's set-up reads and points the kit at it. makeStageFolder comes
 * first: it empties the folder, writes the music and sets the data root, language and user folder.
 * writeStageFiles then adds the map and roster under the names the game itself forms for that
 * stage and mode. stageSizedMap derives a map from the stage's scroll figures, so that the frame
 * centre starts on a tower floor.
 */
#include "common/stage_files.h"

#include "platform/kit.h"
#include "shell/shell.h"
#include "control/stage_setup.h"
#include "stage/stage_tables.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// WAV fields are little-endian, so the low byte goes first on any host: 0x1234 is written as 34
// 12.
void put16(std::string& s, uint16_t v) { s += char(v & 0xFF), s += char(v >> 8); }
void put32(std::string& s, uint32_t v) { put16(s, uint16_t(v & 0xFFFF)), put16(s, uint16_t(v >> 16)); }

// A tenth of a second of silence as 16-bit mono PCM WAV (the reader looks at the content, not the name).
std::string silentWav() {
    // 2205 samples make 4410 bytes. The RIFF size then is 4446: the data plus 36 bytes of headers
    // that follow the size field.
    const uint32_t rate = 22050, samples = rate / 10, bytes = samples * 2;
    std::string s = "RIFF";
    put32(s, 36 + bytes);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1), put16(s, 1);
    put32(s, rate), put32(s, rate * 2);
    put16(s, 2), put16(s, 16);
    s += "data";
    put32(s, bytes);
    s.append(bytes, '\0');
    return s;
}

} // namespace

std::string makeStageFolder(const std::string& tag) {
    fs::path root = fs::path(::testing::TempDir()) / ("lw_" + tag + "_" + std::to_string(getpid()));
    fs::remove_all(root);
    const char* tracks[] = {"bgm_meeting", "bgm_stage_00", "bgm_stage_06", "bgm_stage_10", "bgm_stage_14",
                            "bgm_stage_18"};
    for (const char* t : tracks) writeText(root / "data/bgm" / (std::string(t) + ".ogg"), silentWav());
    fs::create_directories(root / "user");
    setDataRoot(root.c_str());
    setLanguage("ja"); // the Japanese texts and pictures the checks were written for
    setUserDir((root / "user").string());
    return root.string();
}

void writeStageFiles(const std::string& root, int stage, int mode, const FixtureMap& map,
                     const std::vector<RosterLine>& roster) {
    char name[64];
    stageFileName(name, sizeof name, "map", stage, mode);
    writeText(fs::path(root) / name, fixtureMapText(map));
    stageFileName(name, sizeof name, "enemy", stage, mode);
    writeText(fs::path(root) / name, fixtureRosterText(roster));
}

// Takes the scroll off the frame centre (400, 300) to get map pixels, then divides by the 32-pixel
// cell: a scrollX of -240 gives 640 / 32, column 20.
CellRef startCentreCell(int stage) {
    const StageScroll& s = kStages[stage].scroll;
    return {(400 - s.scrollX) / 32, (300 - s.scrollY) / 32};
}

FixtureMap stageSizedMap(int stage) {
    const StageScroll& s = kStages[stage].scroll;
    // The smallest scroll shows the far edge. With scrollMinX at -400 the centre reaches column
    // 25, and adding 2 gives 27 columns: one turns the index into a count, the other is a spare
    // column beyond it.
    int cols = (400 - s.scrollMinX) / 32 + 2;
    int rows = (300 - s.scrollMinY) / 32 + 2;
    CellRef c = startCentreCell(stage);
    FixtureMap map;
    map.ground.assign(size_t(rows), std::string(size_t(cols), '.'));
    // Needs a start centre at column 5 or further east, because the columns are not checked
    // against the west edge.
    for (int k = 0; k <= 5; k++) map.ground[size_t(c.row)][size_t(c.col - k)] = 'F';
    map.ground[size_t(c.row - 1)][size_t(c.col + 3)] = 'L';
    map.marks = {{0, 0, 0, c.row + 1, 0}, {1, c.col + 3, 0, c.row + 1, 0}, {2, cols - 1, 0, c.row + 1, 0},
                 {3, c.col + 3, 0, c.row + 1, 0}};
    return map;
}
