// invariant.h — LW_INVARIANT(condition) for what the game's own code guarantees, never for data from
// outside (that gets an error naming its file and line): broken, the game stops and says the source
// file, line and condition on standard error.
#pragma once

[[noreturn]] void brokenInvariant(const char* file, int line, const char* condition);

#define LW_INVARIANT(condition) ((condition) ? (void)0 : brokenInvariant(__FILE__, __LINE__, #condition))
