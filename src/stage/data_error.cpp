/*
 * Keeps the first error reported for a data file, ignoring later ones once failed is set, and
 * prints an error to stderr before ending the program with status 1.
 */
#include "stage/data_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void setDataError(DataError* error, int line, const char* format, ...) {
    if (error == nullptr || error->failed) return;
    error->failed = 1;
    error->line = line;
    va_list args;
    va_start(args, format);
    vsnprintf(error->what, sizeof error->what, format, args);
    va_end(args);
}

void fatalDataError(const char* file, int line, const char* what) {
    if (line > 0)
        fprintf(stderr, "%s:%d: %s\n", file, line, what);
    else
        fprintf(stderr, "%s: %s\n", file, what);
    fflush(stderr);
    exit(1);
}
