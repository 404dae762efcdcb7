// main.cpp — lw_sounds CONTENT_DIR DATA_DIR: renders every piece and effect under CONTENT_DIR
// (music/*.track, jingles/*.track, effects/*.fx) into DATA_DIR, one progress line per group.
#include "encode.h"
#include "score.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Ends the whole run at the first error; sounds written before it stay in the data folder.
[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "lw_sounds: %s\n", message.c_str());
    std::exit(1);
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) die(path.string() + ": cannot read");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<fs::path> sourcesIn(const fs::path& dir, const char* ext) {
    std::vector<fs::path> files;
    std::error_code ec;
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception. The callers turn an empty result into their own message. Subfolders are not
    // entered.
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ext) files.push_back(e.path());
    // Directory order is unspecified; sorting makes each run render, and fail, in the same order.
    std::sort(files.begin(), files.end());
    return files;
}

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void renderPieces(const fs::path& dir, const fs::path& data, const char* group) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<fs::path> files = sourcesIn(dir, ".track");
    if (files.empty()) die(dir.string() + ": no .track sources");
    double audioSeconds = 0;
    std::string error;
    // Each piece is parsed, rendered and written before the next is read, so only one piece's
    // samples are held at a time.
    for (const fs::path& f : files) {
        snd::Piece piece;
        if (!snd::parsePiece(readText(f), f.string(), &piece, &error)) die(error);
        const snd::Rendered r = snd::renderPiece(piece);
        // The source names its own output file, and that name's extension picks the format.
        if (!snd::writeSound((data / piece.file).string(), r.audio, piece.channels, &error)) die(error);
        // Frames divided by the rate: 441000 frames at 44100 Hz add 10 seconds.
        audioSeconds += (double)r.audio.size() / snd::kRate;
    }
    std::printf("sounds: %-8s %zu pieces, %.1f s of audio in %.1f s\n", group, files.size(), audioSeconds,
                secondsSince(start));
    // Output to a pipe or log is buffered, so without the flush the progress lines would appear
    // only at the end.
    std::fflush(stdout);
}

void renderEffects(const fs::path& dir, const fs::path& data) {
    const auto start = std::chrono::steady_clock::now();
    size_t count = 0;
    std::string error;
    for (const fs::path& f : sourcesIn(dir, ".fx")) {
        std::vector<snd::Effect> effects;
        if (!snd::parseEffects(readText(f), f.string(), &effects, &error)) die(error);
        // One .fx source may describe several effects, each with its own output file, so effects
        // are counted and not sources.
        for (const snd::Effect& e : effects) {
            const snd::Rendered r = snd::renderEffect(e);
            if (!snd::writeSound((data / e.file).string(), r.audio, e.channels, &error)) die(error);
            ++count;
        }
    }
    // Tested after the loop, so it covers a missing folder, a folder without sources and sources
    // that hold no effect.
    if (count == 0) die(dir.string() + ": no effects in .fx sources");
    std::printf("sounds: %-8s %zu effects in %.1f s\n", "effects", count, secondsSince(start));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lw_sounds CONTENT_DIR DATA_DIR\n");
        return 2;
    }
    const fs::path content = argv[1], data = argv[2];
    // The groups do not use each other's results, but an error in one keeps the later ones from
    // being rendered.
    renderEffects(content / "effects", data);
    renderPieces(content / "jingles", data, "jingles");
    renderPieces(content / "music", data, "music");
    return 0;
}
