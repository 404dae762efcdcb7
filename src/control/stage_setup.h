// stage_setup.h — the game scene's enter hook: the record, pictures, sounds, map, roster and tables.
#pragma once

#include "state/game.h"

// The whole set-up of the chosen stage (g_selectedStage, g_selectedMode), run once before the first
// game frame: zeroes g_game, loads pictures and sounds, reads the map and roster files and derives
// every per-stage value. A missing or malformed data file ends the program (exit code 1).
void setUpStage();

// The picture catalogue of the game scene; the area's chip sheet, lamp and enemies by stage.
// Loading is not checked: a missing picture leaves its handle at -1.
void loadGameImages(int stage);

// Everything derived once the map and roster are read, in this order: the roster expansion,
// stairs, lamps, camera start and limits, souls, pRate, tower floors, snapshot frames, tower kinds,
// route markers. Needs g_game.map and g_game.cellInfo.
void prepareStageData(int stage, int mode);

void setInitialScroll(int stage);  // stages outside the table leave the scroll at 0
void setScrollLimits(int stage);
void setRouteMarkers(int mode, int stage); // modes 0 and 1 only
// snapshotFrames: 0, then the start of every third wave (waves 4, 7, ...), then 2147483647.
// At most 15 snapshot frames are kept (45 waves); a longer roster keeps the first 15.
void computeSnapshotFrames();

// The data file of a stage and mode, "data/stage/<what>_SS_MM.csv" (stage and mode as two digits).
void stageFileName(char* out, int size, const char* what, int stage, int mode);

// The stage-lifetime buffers outside the record: cellInfo (0, 0, -1 per cell), its sixteen rewind
// copies, and the depth-sort buffer sized for sortScale * rows + 1 keys.
extern CellInfo* g_cellInfoCopies[kSnapshots];
void createCellInfo(int cellCount);
SortBuffer* createSortBuffer(int sortScale, int rows);
// Frees cellInfo, its copies, the sort buffer and the map grid; the record's pointers become null.
void freeStageBuffers();
