// Runs a fuzz target without libFuzzer: every seed file, then a fixed number of deterministic
// mutations of them (byte changes, insertions, cuts, repeated and swapped lines, number edits).
// Usage: fuzz_driver <seed folder> <mutations>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// The target linked in supplies this function; everything else here feeds it. main reads each seed
// whole into memory, passes it on untouched, then draws seeds at random, and mutate reworks a copy
// with the help of lines. One generator is shared by reference through all of it, so each mutation
// depends on every draw before it. The target's return value is ignored: a failed check shows
// itself by aborting the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Splits at newlines and drops them; a carriage return stays in its line. Empty text gives no
// lines, and a final newline adds no empty one, so joining the lines again always ends the text
// with a newline, even where it had none.
static std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// Takes the text by value, so the seed stays as it was. The list of seeds must not be empty, since
// a splice takes a remainder by its size.
static std::string mutate(std::string s, std::mt19937& rng, const std::vector<std::string>& seeds) {
    static const char* const tokens[] = {",", "\n", "\r\n", "0", "1", "-1", "118", "19", "83", "29", "32", "33",
                                         "34", "35", "36", "255", "1024", "2147483647", "-2147483648",
                                         "99999999999", "\"pell\"", "\"pell大\"", "1.5", "1e308", " ", "",
                                         "4", "7", "8", "45", "46", "128", "129", "256"};
    int steps = 1 + int(rng() % 4);
    for (int step = 0; step < steps; step++) {
        // The position may equal the length, which lets insertions append; the byte change has to
        // skip that value.
        size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 8) {
        case 0: if (!s.empty() && at < s.size()) s[at] = char(rng() % 256); break;
        case 1: s.insert(at, tokens[rng() % (sizeof tokens / sizeof *tokens)]); break;
        case 2: if (!s.empty()) s.erase(at, rng() % 16); break;
        // The position is never beyond the end, so this only shortens, down to nothing when it is
        // 0.
        case 3: s.resize(at); break;
        case 4: {
            std::vector<std::string> ls = lines(s);
            if (ls.empty()) break;
            size_t i = rng() % ls.size();
            ls.insert(ls.begin() + long(i), ls[i]);
            s.clear();
            for (auto& l : ls) s += l + "\n";
            break;
        }
        case 5: {
            std::vector<std::string> ls = lines(s);
            if (ls.size() < 2) break;
            std::swap(ls[rng() % ls.size()], ls[rng() % ls.size()]);
            s.clear();
            for (auto& l : ls) s += l + "\n";
            break;
        }
        // The search starts at the random position, which may fall inside a number: in "118" from
        // position 1 only "18" is replaced, so the token "255" gives "1255". A sign before the
        // digits stays, and the empty token deletes them.
        case 6: {
            // Replace a number with another token.
            size_t digit = s.find_first_of("0123456789", at);
            if (digit == std::string::npos) break;
            size_t end = s.find_first_not_of("0123456789", digit);
            s.replace(digit, (end == std::string::npos ? s.size() : end) - digit,
                      tokens[rng() % (sizeof tokens / sizeof *tokens)]);
            break;
        }
        default: {
            const std::string& other = seeds[rng() % seeds.size()];
            size_t from = other.empty() ? 0 : rng() % other.size();
            s.insert(at, other.substr(from, rng() % 200));
            break;
        }
        }
    }
    return s;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s <seed folder> <mutations>\n", argv[0]);
        return 2;
    }
    // Every file below the seed folder, in name order so that the mutations repeat run to run.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1]))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> seeds;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        seeds.push_back(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    if (seeds.empty()) {
        fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }
    for (const std::string& s : seeds) LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    long mutations = atol(argv[2]);
    // The fixed seed makes a failure repeatable as long as the seed files and the count stay the
    // same.
    std::mt19937 rng(12345);
    for (long i = 0; i < mutations; i++) {
        std::string s = mutate(seeds[rng() % seeds.size()], rng, seeds);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    printf("%zu seeds and %ld mutations ran\n", seeds.size(), mutations);
    return 0;
}
