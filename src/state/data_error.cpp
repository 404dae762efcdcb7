/*
 * Keeps the first fault reported into a record, or prints a fault and ends the program.
 */
#include "state/data_error.h"

#include "platform/kit.h"

#include <cstdarg>
#include <cstdio>

void setDataError(DataError* error, int line, const char* format, ...) {
    // Without a record the fault is dropped.
    if (error == nullptr || error->failed) return;
    error->failed = 1;
    error->line = line;
    va_list args;
    va_start(args, format);
    // Longer text is cut to 199 characters and stays terminated.
    vsnprintf(error->what, sizeof error->what, format, args);
    va_end(args);
}

void fatalDataError(const char* file, int line, const char* what) {
    char message[600];
    if (line > 0) snprintf(message, sizeof message, "%s:%d: %s", file, line, what);
    else snprintf(message, sizeof message, "%s: %s", file, what);
    fatalExit(1, message);
}
