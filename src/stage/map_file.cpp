// Reading the stage data files through the kit, for the game (the parsers work on memory).
#include "stage/map_grid.h"
#include "state/data_error.h"
#include "state/data_file.h"
#include "state/stage_data.h"

void loadMapFile(MapGrid* grid, const char* path) {
    std::string text;
    readDataFileOrExit(path, &text);
    DataError error{};
    if (loadMapText(*grid, text.data(), text.size(), path, &error)) fatalDataError(path, error.line, error.what);
}

void readMarkers(const char* path, PointMarks* marks) {
    std::string text;
    readDataFileOrExit(path, &text);
    DataError error{};
    if (readMarkersText(*g_game.map, text.data(), text.size(), g_stage.spawnPoints, g_stage.goalPoints,
                        g_stage.exitPoints, g_stage.lampAccess, &error, marks))
        fatalDataError(path, error.line, error.what);
}
