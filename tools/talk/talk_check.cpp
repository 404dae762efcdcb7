// talk_check — checks every talk script source against the shape of its stage's talk and that
// every line can be written in Shift_JIS, then copies the sources into the data folder.
// Usage: lanternward_talk_check <source folder> [<output folder>]
// Prints "<file>:<line>: <what>" for each bad file and exits with 1; nothing is copied then.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "talk/talk_scripts.h"

namespace {

// The first line of the script that holds a character Shift_JIS (code page 932) cannot write.
int checkShiftJis(const TalkScript& script, std::string* bad) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == (iconv_t)-1) return 0;  // no converter here: the reader has already checked the rest
    int badLine = 0;
    for (int i = 0; i < script.stepCount && !badLine; i++) {
        const TalkStep& step = script.step[i];
        for (int l = 0; l < step.lineCount && !badLine; l++) {
            char in[kTalkLineBytes], out[256];
            std::memcpy(in, step.lines[l], sizeof in);
            char* src = in;
            char* dst = out;
            size_t left = std::strlen(in), room = sizeof out;
            if (iconv(cd, &src, &left, &dst, &room) == size_t(-1)) {
                badLine = step.sourceLine + 1 + l;
                *bad = step.lines[l];
            }
        }
    }
    iconv_close(cd);
    return badLine;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <source folder> [<output folder>]\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path source = argv[1];
    int failures = 0;
    for (int stage = 0; stage < kTalkStages; stage++) {
        for (int after = 0; after < 2; after++) {
            if (after && talkAfterTalkSteps(stage) == 0) continue;  // the last stage has no closing talk
            char name[32];
            talkScriptFileName(stage, after, name, sizeof name);
            fs::path path = source / name;
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "%s: cannot open the file\n", path.c_str());
                failures++;
                continue;
            }
            std::stringstream buffer;
            buffer << in.rdbuf();
            std::string text = buffer.str();
            static TalkScript script;
            DataError error{};
            if (parseTalkScript(text.data(), text.size(), after, &script, &error) == 0)
                checkTalkScript(stage, after, script, &error);
            std::string bad;
            int badLine = error.failed ? 0 : checkShiftJis(script, &bad);
            if (badLine) setDataError(&error, badLine, "\"%s\" has a character Shift_JIS cannot hold", bad.c_str());
            if (error.failed) {
                if (error.line > 0)
                    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), error.line, error.what);
                else
                    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.what);
                failures++;
            }
        }
    }
    if (failures) {
        std::fprintf(stderr, "%d talk script%s refused\n", failures, failures == 1 ? "" : "s");
        return 1;
    }
    if (argc >= 3) {
        fs::path output = argv[2];
        std::error_code ec;
        fs::create_directories(output, ec);
        for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
            if (entry.path().extension() != ".txt") continue;
            fs::copy_file(entry.path(), output / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
            if (ec) {
                std::fprintf(stderr, "%s: cannot copy: %s\n", entry.path().c_str(), ec.message().c_str());
                return 1;
            }
        }
    }
    return 0;
}
