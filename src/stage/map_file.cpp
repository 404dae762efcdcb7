// Reading the stage data files through the kit, for the game (the parsers work on memory).
#include "stage/map_grid.h"
#include "state/data_error.h"
#include "state/data_file.h"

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
    if (readMarkersText(*g_game.map, text.data(), text.size(), g_game.spawnPoints, g_game.goalPoints,
                        g_game.exitPoints, g_game.lampAccess, &error, marks))
        fatalDataError(path, error.line, error.what);
}
