// The Japanese edition draws exactly the frames it drew before there was a language choice: the title,
// the stage carousel and the mode screen, the first stage's talk, play with the tips, the pause menu,
// the result panel and the way back to the title. The figures are FNV-1a hashes of the frames' RGB
// bytes, taken from the game built without the language choice (main as of the merge), with the same
// data and scripts.
//
// Content changes that alter these screens (a picture, a stage, a roster) change the figures too:
// LW_PRINT_FRAME_HASHES=1 prints the new table after checking the change by eye.
#include "common/scratch_folder.h"
#include "platform/kit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct FrameRun {
    int stage;        // -1: from the title
    bool autoplay;
    const char* script;  // "@" stands for the folder of the screenshots
};

const FrameRun kRuns[] = {
    {-1, false,
     "60 screenshot @/t060.png\n150 mouse 400 410\n151 down left\n153 up left\n200 screenshot @/t200.png\n"
     "300 mouse 110 500\n301 down left\n303 up left\n360 screenshot @/t360.png\n420 mouse 110 500\n"
     "421 down left\n423 up left\n480 screenshot @/t480.png\n700 screenshot @/t700.png\n701 quit\n"},
    {0, true,
     "50 down left\n100 screenshot @/s100.png\n300 screenshot @/s300.png\n301 up left\n330 key S down\n"
     "332 key S up\n400 screenshot @/s400.png\n2000 screenshot @/s2000.png\n2001 quit\n"},
    {0, true,
     "50 down left\n120 up left\n130 key S down\n132 key S up\n1560 screenshot @/p1560.png\n"
     "8500 screenshot @/p8500.png\n9000 screenshot @/p9000.png\n9001 quit\n"},
    {1, false,
     "20 key S down\n22 key S up\n200 key Escape down\n202 key Escape up\n260 screenshot @/q260.png\n"
     "300 mouse 400 300\n320 screenshot @/q320.png\n321 quit\n"},
};

const struct {
    const char* name;
    unsigned long long hash;
} kFrames[] = {
    {"t060", 0x7d97a7e0a480f5d8ull},  // the title
    {"t200", 0x089cdcf540bdb8eeull},  // the stage carousel
    {"t360", 0x215ca4ed5a3c12eaull},  // the mode screen
    {"t480", 0x3b3bb38aaa839ed3ull},  // the stage opening
    {"t700", 0xf0d01b94362660f1ull},  // the first line of the talk
    {"s100", 0x4abdce7ff027c1e1ull},  // the talk, a line being revealed
    {"s300", 0x01accb2069db12adull},
    {"s400", 0x2f77138855bda1a5ull},  // play after the talk was skipped
    {"s2000", 0xb111a169f1b85c78ull},
    {"p1560", 0x85549d70796ef7cdull},  // the tips over the map
    {"p8500", 0x5c8f2168d49b33c5ull},  // the result panel
    {"p9000", 0xee1291219c4d066full},  // back on the stage carousel
    {"q260", 0x17766a0905b2a070ull},   // the pause menu
    {"q320", 0x43d0a9c0102c7ffeull},   // the pause menu with an item lit
};

unsigned long long rgbHash(int image) {
    int w = 0, h = 0, pitch = 0;
    const uint32_t* px = imagePixels(image, &w, &h, &pitch);
    unsigned long long hash = 0xcbf29ce484222325ull;
    if (!px) return 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t v = px[size_t(y) * pitch + x];
            for (int shift : {16, 8, 0}) {
                hash ^= (v >> shift) & 0xFF;
                hash *= 0x100000001b3ull;
            }
        }
    return hash;
}

TEST(JapaneseFrames, AreTheFramesOfTheGameBeforeTheLanguageChoice) {
    fs::path dir = testScratchFolder();
    int n = 0;
    for (const FrameRun& run : kRuns) {
        std::string script = run.script;
        for (size_t at; (at = script.find('@')) != std::string::npos;) script.replace(at, 1, dir.string());
        fs::path file = dir / ("run" + std::to_string(n) + ".txt");
        std::ofstream(file) << script;
        // Each run is a program of its own, as a player starts it.
        std::string command = std::string(LW_GAME_EXE) + " --headless --display-mode 1 --seed 3 --lang ja --data " +
                              LW_BINARY_DIR + " --user-dir " + (dir / ("user" + std::to_string(n++))).string() +
                              " --script " + file.string();
        if (run.stage >= 0) command += " --mode 0 --stage " + std::to_string(run.stage);
        if (run.autoplay) command += " --autoplay";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    kitUseHeadless(1);
    ASSERT_EQ(kitInit(), 0);
    bool print = std::getenv("LW_PRINT_FRAME_HASHES") != nullptr;
    for (const auto& f : kFrames) {
        fs::path png = dir / (std::string(f.name) + ".png");
        int image = loadImage(png.c_str(), 0);
        ASSERT_GE(image, 0) << png;
        unsigned long long hash = rgbHash(image);
        if (print) std::printf("    {\"%s\", 0x%016llxull},\n", f.name, hash);
        EXPECT_EQ(hash, f.hash) << f.name << ": the Japanese frame changed (see " << png << ")";
    }
    freeAllImages(0);
    kitEnd();
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
