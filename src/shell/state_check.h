// state_check.h — a short fingerprint of the game record, one hash per field group, so that a replay
// can say where it first parted from the run it was recorded from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kCheckGroups = 10;
extern const char* const kCheckGroupNames[kCheckGroups];

struct StateCheck {
    uint32_t group[kCheckGroups]; // in the order of kCheckGroupNames
    uint64_t whole;               // of the group hashes
};

// The record as it stands: g_game's field groups (pointers left out: they name memory, not play),
// the tower floors and, while a stage is loaded, the path graph's link costs.
StateCheck checkGameRecord();

// "HHHHHHHHHHHHHHHH flow=HHHHHHHH score=... links=HHHHHHHH", the words after "check" in a script.
std::string checkText(const StateCheck& check);
// Reads checkText's words; false when they are not that.
bool parseCheckText(std::string_view text, StateCheck& check);
// The first group whose hash differs (index), kCheckGroups when every group agrees but the whole
// hash does not (the check line itself was changed), or -1 when the two agree.
int firstDifferingGroup(const StateCheck& recorded, const StateCheck& now);

// 64-bit hash of bytes, continuing from `h` (start with kHashStart).
constexpr uint64_t kHashStart = 0xcbf29ce484222325ull;
uint64_t hashBytes(const void* bytes, size_t size, uint64_t h = kHashStart);

// The content hash of a data folder: every file under it by relative path and bytes, in path order.
// elapsedMs (when given) receives what it cost.
uint64_t hashDataFolder(const std::string& folder, double* elapsedMs = nullptr);
