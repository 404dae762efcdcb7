// stage_map.h — the compiled stage maps and area palettes the title's map previews are drawn from.
#pragma once

#include <string>
#include <vector>

#include "art.h"

constexpr int kMapBlocks = 11;  // planes 0-2, kinds 0, plane 3, kinds 1, plane 4, four mark blocks
enum MapBlock { planeGround, planeLaid, planeObjects, kindsGround, planeUpper, kindsUpper, planeTop,
                marksSpawn, marksGoal, marksExit, marksLamp };

// One compiled map (data/stage/map_SS_MM.csv): every block as cols x rows numbers.
struct StageMap {
  int cols = 0, rows = 0;
  std::vector<int> blocks[kMapBlocks];
  int at(int block, int col, int row) const { return blocks[block][size_t(row * cols + col)]; }
};
// A map file that is missing or malformed ends the tool with "file:line: message". The compiler's blank
// border (the last column and row) is checked and left out.
StageMap readStageMap(const std::string& path);

// An area's colour roles (dark, base, light, bright) as the chip sheets use them.
struct AreaColours {
  Col ground[4], path[4], water[4], wall[4], upper[4], cliff[4], stone[4], lamp[4], mist;
};
AreaColours readAreaColours(const std::string& path, const std::string& area);
