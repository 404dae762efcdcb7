// data_error.h — the one way bad data files end the game.
#pragma once

// What a reader found wrong: the line (1-based, 0 when the fault is not on one line) and a text.
// `failed` 0 means nothing is wrong. Readers over in-memory text fill this instead of exiting.
struct DataError {
    int failed;
    int line;
    char what[200];
};

// Records a fault; printf-style text. Keeps the first fault when called twice.
void setDataError(DataError* error, int line, const char* format, ...);

// Writes "<file>:<line>: <what>" to standard error and ends the program with exit code 1.
[[noreturn]] void fatalDataError(const char* file, int line, const char* what);
