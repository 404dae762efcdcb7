// state_dump.h — the main fields of g_game as JSON, so that a stage can be checked from outside.
#pragma once

// Writes the dump to path; 0 on success, -1 when the file cannot be written. It names the language
// in use ("language") and holds the talk lines on screen ("talkLines", UTF-8, empty when none).
int writeStateDump(const char* path, const char* const* talkLines = nullptr, int talkLineCount = 0);
