/*
 * Words a failed LW_INVARIANT and ends the program.
 */
#include "state/invariant.h"

#include "platform/kit.h"

#include <cstdio>

void brokenInvariant(const char* file, int line, const char* condition) {
    char message[512];
    // Text past 511 characters is cut, still null-terminated.
    std::snprintf(message, sizeof message, "%s:%d: invariant broken: %s", file, line, condition);
    fatalExit(-1, message);
}
