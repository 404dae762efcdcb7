// main.cpp — lw_sounds CONTENT_DIR DATA_DIR: renders every piece and effect under CONTENT_DIR
// (music/*.track, jingles/*.track, effects/*.fx) into DATA_DIR, several at once, with one report
// line per sound as it is done. The build stops when a piece misses the music's loudness.
#include "encode.h"
#include "score.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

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

// One sound to make: a name for the report and the work that renders, checks and writes it,
// returning its report line, or an error that stops the build.
struct Job {
    std::function<std::string(std::string* error)> run;
};

std::mutex g_printLock;

// Runs the jobs on a few threads (LW_SOUNDS_JOBS, else the machine's cores, at most 8), printing each
// report line as it comes; the first error ends the program once the running jobs are done.
void runJobs(const std::vector<Job>& jobs) {
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    if (const char* env = std::getenv("LW_SOUNDS_JOBS")) threads = (unsigned)std::clamp(std::atoi(env), 1, 64);
    std::atomic<size_t> next{0};
    std::string firstError;
    auto worker = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            std::string error;
            const std::string line = jobs[i].run(&error);
            std::lock_guard<std::mutex> lock(g_printLock);
            if (!error.empty()) {
                if (firstError.empty()) firstError = error;
                next = jobs.size();
                continue;
            }
            std::printf("sounds: %s\n", line.c_str());
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::min<size_t>(threads, jobs.size()); ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
    if (!firstError.empty()) die(firstError);
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buf[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

constexpr int kPhraseBars = 8, kPhraseMost = 2;

std::string peakRefused(const std::string& name, const snd::Loudness& l) {
    return l.truePeak >= snd::kTruePeakDb
               ? format("%s: true peak %.2f dBTP, not under %.1f", name.c_str(), l.truePeak, snd::kTruePeakDb)
               : "";
}

void addPieces(const fs::path& dir, const fs::path& data, std::vector<Job>* jobs) {
    const std::vector<fs::path> files = sourcesIn(dir, ".track");
    if (files.empty()) die(dir.string() + ": no .track sources");
    for (const fs::path& f : files)
        jobs->push_back({[f, data](std::string* error) -> std::string {
            snd::Piece piece;
            if (!snd::parsePiece(readText(f), f.string(), &piece, error)) return "";
            // A loop is heard for minutes: no eight bars of it come round more than twice a pass.
            int where = 0;
            const int repeats = snd::phraseRepeats(piece, kPhraseBars, &where);
            if (repeats > kPhraseMost) {
                *error = format("%s: the %d bars from body bar %d are heard %d times a loop, more than %d", f.c_str(),
                                kPhraseBars, where, repeats, kPhraseMost);
                return "";
            }
            const snd::Rendered r = snd::renderPiece(piece);
            const snd::Loudness& l = r.loudness;
            if (std::fabs(l.integrated - snd::kMusicLufs) > snd::kMusicTolerance) {
                *error = format("%s: integrated loudness %.1f LUFS, more than %.0f LU from %.0f", f.c_str(),
                                l.integrated, snd::kMusicTolerance, snd::kMusicLufs);
                return "";
            }
            if (!(*error = peakRefused(f.string(), l)).empty()) return "";
            if (!snd::writeSound((data / piece.file).string(), r.audio, piece.channels, error)) return "";
            const double length = (double)r.audio.size() / snd::kRate;
            const double body = r.loopFrame >= 0 ? length - (double)r.loopFrame / snd::kRate : 0;
            std::string line = format("%-34s %6.1f s, loop body %6.1f s, %6.1f LUFS, range %4.1f LU, peak %5.1f dBTP",
                                      piece.file.c_str(), length, body, l.integrated, l.range, l.truePeak);
            if (r.loopFrame >= 0) line += format(", any 8 bars at most %dx a loop", repeats);
            return line;
        }});
}

void addEffects(const fs::path& dir, const fs::path& data, std::vector<Job>* jobs) {
    size_t count = 0;
    for (const fs::path& f : sourcesIn(dir, ".fx")) {
        std::vector<snd::Effect> effects;
        std::string error;
        if (!snd::parseEffects(readText(f), f.string(), &effects, &error)) die(error);
        for (const snd::Effect& e : effects) {
            ++count;
            jobs->push_back({[e, f, data](std::string* error) -> std::string {
                const snd::Rendered r = snd::renderEffect(e);
                const snd::Loudness& l = r.loudness;
                const double target = snd::kEffectLufs + e.level;
                if (std::fabs(l.maxMomentary - target) > snd::kEffectTolerance) {
                    *error = format("%s:%d: %s reaches %.1f LUFS at its loudest, not %.1f", f.c_str(), e.line,
                                    e.file.c_str(), l.maxMomentary, target);
                    return "";
                }
                if (!(*error = peakRefused(f.string() + ":" + std::to_string(e.line), l)).empty()) return "";
                if (!snd::writeSound((data / e.file).string(), r.audio, e.channels, error)) return "";
                return format("%-34s %6.2f s, loudest 400 ms %6.1f LUFS, peak %5.1f dBTP", e.file.c_str(),
                              (double)r.audio.size() / snd::kRate, l.maxMomentary, l.truePeak);
            }});
        }
    }
    if (count == 0) die(dir.string() + ": no effects in .fx sources");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lw_sounds CONTENT_DIR DATA_DIR\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const fs::path content = argv[1], data = argv[2];
    std::vector<Job> jobs;
    // The longest first, so the last thread to finish is not left with a whole piece.
    addPieces(content / "music", data, &jobs);
    addPieces(content / "jingles", data, &jobs);
    addEffects(content / "effects", data, &jobs);
    std::printf("sounds: rendering %zu sounds from %s\n", jobs.size(), content.c_str());
    std::fflush(stdout);
    runJobs(jobs);
    std::printf("sounds: %zu sounds in %.1f s\n", jobs.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
