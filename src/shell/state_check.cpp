// state_check.cpp — hashing the game record by field groups, and the data folder.
#include "shell/state_check.h"

#include "platform/kit.h"
#include "stage/map_grid.h"
#include "state/frame.h"
#include "state/game.h"
#include "state/record_values.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

// The position in this list is the index into StateCheck::group. The first eight names go with the
// entries of kSpans, while floors and links, at 8 and 9, are filled by hand in checkGameRecord.
// The names are also part of the script text, so a renamed or moved group makes parseCheckText
// refuse lines written before.
const char* const kCheckGroupNames[kCheckGroups] = {"flow",    "score", "cursor", "map",   "economy",
                                                    "units",   "towers", "shots", "floors", "links"};

namespace {

// A byte range of Game: [first, end).
struct Span {
    size_t first, end;
};
// Runs from field a up to, but not including, field b. A field added to Game between the two joins
// the group by itself; moving a boundary field shifts what two groups cover.
#define LW_SPAN(a, b) Span{offsetof(Game, a), offsetof(Game, b)}
#define LW_SPAN_TO_END(a) Span{offsetof(Game, a), sizeof(Game)}

// Groups as game.h lays them out; the tick's events (carried out and cleared within the frame) and
// the three pointers are left out on purpose.
struct GroupSpans {
    Span spans[2];
    // How many of the two spans are in use; only towers needs both, because it has to step over
    // the fields from cellInfo up to towerCount.
    int count;
};
const GroupSpans kSpans[8] = {
    {{LW_SPAN(stage, scoreP)}, 1},                                             // flow
    {{LW_SPAN(scoreP, cursorMapX)}, 1},                                        // score
    {{LW_SPAN(cursorMapX, tickEvents)}, 1},                                    // cursor
    {{LW_SPAN(scrollX, p)}, 1},                                                // map
    {{LW_SPAN(p, enemy)}, 1},                                                  // economy
    {{LW_SPAN(enemy, panelVisible)}, 1},                                       // units
    {{LW_SPAN(panelVisible, cellInfo), LW_SPAN(towerCount, bullet)}, 2},       // towers
    {{LW_SPAN_TO_END(bullet)}, 1},                                             // shots
};

// Xors the upper half into the lower, so that all 64 bits have a say in the 32 that are kept.
uint32_t fold(uint64_t h) { return uint32_t(h ^ (h >> 32)); }

} // namespace

// The result depends on how the bytes are cut up: 20 bytes go in as two words and four single
// bytes. Hashing in pieces equals hashing in one go only when the cuts fall on multiples of eight.
// Words are read in the machine's own byte order.
uint64_t hashBytes(const void* bytes, size_t size, uint64_t h) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    // Eight bytes a step, each mixed in with a multiply: fast enough for the data folder at start.
    while (size >= 8) {
        uint64_t w;
        // Copied rather than read through a cast pointer, since p may stand at any alignment.
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0x100000001b3ull;
        // A multiply carries changes only towards the high bits; this shift brings them back down
        // before the next word.
        h ^= h >> 29;
        p += 8;
        size -= 8;
    }
    while (size--) h = (h ^ *p++) * 0x100000001b3ull;
    return h;
}

// The runs of bytes in each group's spans that hold member values. Padding is left out: where the
// compiler puts it depends on the build (a pointer is 8 bytes on the desktop and 4 on a web page, so
// the padding after it moves), and a recording must check the same on both. copyValues() writes
// the same values into a record of zeros and into one of 0xFF bytes; the bytes that still differ
// are the padding.
struct ValueRun {
    size_t first, size;
};
const std::vector<ValueRun>& valueRuns(int group) {
    static const std::vector<std::vector<ValueRun>> runs = [] {
        static Game zeros, ones;
        std::memset(static_cast<void*>(&ones), 0xFF, sizeof ones);
        copyValues(zeros, g_game);
        copyValues(ones, g_game);
        const unsigned char* a = reinterpret_cast<const unsigned char*>(&zeros);
        const unsigned char* b = reinterpret_cast<const unsigned char*>(&ones);
        std::vector<std::vector<ValueRun>> all(8);
        for (int g = 0; g < 8; ++g)
            for (int s = 0; s < kSpans[g].count; ++s)
                for (size_t i = kSpans[g].spans[s].first; i < kSpans[g].spans[s].end; ++i) {
                    if (a[i] != b[i]) continue;
                    if (!all[g].empty() && all[g].back().first + all[g].back().size == i) all[g].back().size++;
                    else all[g].push_back({i, 1});
                }
        return all;
    }();
    return runs[group];
}

StateCheck checkGameRecord() {
    // Values only: the copy's padding was zeroed with it and copyValues() never writes padding; the
    // values of a group are hashed as one stream, whatever the padding between them.
    static Game copy;
    copyValues(copy, g_game);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&copy);
    StateCheck check{};
    static std::vector<unsigned char> stream;
    for (int g = 0; g < 8; ++g) {
        stream.clear();
        for (const ValueRun& run : valueRuns(g)) stream.insert(stream.end(), bytes + run.first, bytes + run.first + run.size);
        check.group[g] = fold(hashBytes(stream.data(), stream.size(), kHashStart));
    }
    // The floors and the links exist only while a stage is loaded.
    uint64_t floors = kHashStart, links = kHashStart;
    if (g_currentScene == SCENE_GAME && g_game.map) {
        const MapGrid& grid = *g_game.map;
        if (g_game.cellInfo)
            for (int c = 0; c < grid.cellCount; ++c) {
                const CellInfo& info = g_game.cellInfo[c];
                int values[3] = {info.placeable, info.occupied, info.tower};
                floors = hashBytes(values, sizeof values, floors);
            }
        for (const MapCell& cell : grid.cells)
            for (const CellLink& link : cell.links) {
                int values[3] = {link.connected, link.target, link.cost};
                links = hashBytes(values, sizeof values, links);
            }
    }
    check.group[8] = fold(floors);
    check.group[9] = fold(links);
    check.whole = hashBytes(check.group, sizeof check.group);
    return check;
}

// Every number is padded with zeros to its full width, 16 or 8 digits, because parseCheckText
// insists on these widths.
std::string checkText(const StateCheck& check) {
    char word[32];
    std::snprintf(word, sizeof word, "%016llx", (unsigned long long)check.whole);
    std::string text = word;
    for (int g = 0; g < kCheckGroups; ++g) {
        std::snprintf(word, sizeof word, " %s=%08x", kCheckGroupNames[g], check.group[g]);
        text += word;
    }
    return text;
}

// Use `check` only after true: it is filled while reading, so a bad word late in the line leaves
// the earlier values in it.
bool parseCheckText(std::string_view text, StateCheck& check) {
    std::vector<std::string_view> words;
    for (size_t i = 0; i < text.size();) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    // Exactly eleven words, the whole hash and ten groups; the script's leading "check" must
    // already be gone.
    if (words.size() != 1 + kCheckGroups) return false;
    // Takes only the lower-case digits that checkText prints, and exactly as many as asked, so the
    // value cannot overflow.
    auto hex = [](std::string_view w, size_t digits, uint64_t& value) {
        if (w.size() != digits) return false;
        value = 0;
        for (char c : w) {
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            value = value * 16 + uint64_t(d);
        }
        return true;
    };
    if (!hex(words[0], 16, check.whole)) return false;
    for (int g = 0; g < kCheckGroups; ++g) {
        std::string_view w = words[size_t(g) + 1];
        std::string_view name = kCheckGroupNames[g];
        // The length test comes first: it keeps w[name.size()] inside the word and ensures
        // something follows the equals sign.
        if (w.size() <= name.size() + 1 || w.substr(0, name.size()) != name || w[name.size()] != '=') return false;
        uint64_t value = 0;
        if (!hex(w.substr(name.size() + 1), 8, value)) return false;
        check.group[g] = uint32_t(value);
    }
    return true;
}

int firstDifferingGroup(const StateCheck& recorded, const StateCheck& now) {
    for (int g = 0; g < kCheckGroups; ++g)
        if (recorded.group[g] != now.group[g]) return g;
    return recorded.whole == now.whole ? -1 : kCheckGroups;
}

// Names are hashed along with contents, so renaming a file changes the result just as editing it
// does.
uint64_t hashDataFolder(const std::string& folder, double* elapsedMs) {
    auto start = std::chrono::steady_clock::now();
    uint64_t h = kHashStart;
    std::string bytes;
    for (const std::string& name : filesBelow(folder)) {
        h = hashBytes(name.data(), name.size() + 1, h); // the name with its terminating zero
        readFileText(folder + "/" + name, &bytes);
        h = hashBytes(bytes.data(), bytes.size(), h);
    }
    if (elapsedMs) *elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return h;
}
