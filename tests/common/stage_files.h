// stage_files.h — whole stages on disk for runs through the game's own set-up: a data folder with
// the map and roster files of a stage and mode and silent music tracks.
#pragma once

#include "sim/sim_fixture.h"

#include <string>
#include <vector>

// A fresh folder <test temp>/lw_<tag>_<pid>/ holding data/stage/ and silent data/bgm/ tracks
// (the stage music must load); the kit reads content from it and the user folder is its user/.
std::string makeStageFolder(const std::string& tag);
void writeStageFiles(const std::string& root, int stage, int mode, const FixtureMap& map,
                     const std::vector<RosterLine>& roster);

struct CellRef {
    int col, row;
};
// The cell under the frame centre at the stage's starting camera.
CellRef startCentreCell(int stage);
// An open ground floor just large enough for the stage's scroll limits: tower floors on the start
// centre and the five cells west of it, a lamp three cells east of the centre (also the goal and
// the lamp access), the spawn on the west edge and the exit on the east edge of the centre row.
FixtureMap stageSizedMap(int stage);
