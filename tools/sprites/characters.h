// Enemy characters and golem towers, built as rigs from content/sprites/enemies.txt and towers.txt.
#pragma once
#include <string>
#include <vector>

#include "canvas.h"
#include "rig.h"
#include "record_file.h"

constexpr Rgba kInk{24, 16, 28, 255};  // the dark outline every sprite wears

Rig enemyRig(const Record& r, int frame);                 // frame 0-3 of the walk cycle
Canvas enemyStrip(const Record& r, int cellW, int cellH);  // 4 across x 8 down, row = facing
Canvas enemyFace(const Record& r, int cellW, int cellH);   // 16 x 16 head cut from the front view
Canvas towerStrip(const Record& r, int cellW, int cellH);  // 4 across x 2 down, cell = facing
