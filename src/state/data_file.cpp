// Whole data files read through the kit, for the readers that work on memory.
#include "state/data_file.h"

#include "platform/kit.h"
#include "state/data_error.h"

int readDataFile(const char* path, std::string* text) {
    int file = openFile(path, 0);
    if (file < 0) return -1;
    // Longer than a data line may be; a line cut here is still longer than the readers accept.
    static char buffer[4096];
    text->clear();
    int length;
    while ((length = readLine(buffer, sizeof buffer, file)) != -1) {
        text->append(buffer, size_t(length));
        text->push_back('\n');
    }
    releaseHandle(file);
    return 0;
}

void readDataFileOrExit(const char* path, std::string* text) {
    if (readDataFile(path, text) == 0) return;
    // The exit code is the one the game has always used; the line says which file is missing.
    fatalDataError(path, 0, "cannot open the file");
}
