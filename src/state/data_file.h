// data_file.h — whole data files read through the kit.
#pragma once

#include <string>

// The file's lines joined with "\n"; -1 when it cannot be opened.
int readDataFile(const char* path, std::string* text);
// As readDataFile; a file that cannot be opened ends the program with exit code 1 and one line
// on standard error naming it.
void readDataFileOrExit(const char* path, std::string* text);
