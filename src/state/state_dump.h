// state_dump.h — the main fields of g_game as JSON, so that a stage can be checked from outside.
#pragma once

// Writes the dump to path; 0 on success, -1 when the file cannot be written.
int writeStateDump(const char* path);
