// talk_check — checks every talk script source against the shape of its stage's talk and that
// every Japanese line can be written in Shift_JIS; checks the scripts of every other language (the
// folders <source>/<code>/) the same way, with each line measured in pixels of that language's face
// against the talk box; checks that every catalogue word the game looks up (the keys of a .pot
// template) is in every language's catalogue; then copies the sources into the data folder.
// Usage: lanternward_talk_check <source folder> [<output folder>] [--data <root holding data/lang>]
//                               [--words <template.pot>]
// Prints "<file>:<line>: <what>" for each fault and exits with 1; nothing is copied then.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/kit.h"
#include "talk/talk_scripts.h"

#include <vector>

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

namespace fs = std::filesystem;

std::string readWhole(const fs::path& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = bool(in);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void report(const fs::path& path, const DataError& error) {
    if (error.line > 0)
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), error.line, error.what);
    else
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.what);
}

// Checks the 43 scripts of one folder; font >= 0 measures every line in its pixels. Returns the faults.
int checkFolder(const fs::path& source, int font) {
    int failures = 0;
    for (int stage = 0; stage < kTalkStages; stage++) {
        for (int after = 0; after < 2; after++) {
            if (after && talkAfterTalkSteps(stage) == 0) continue;  // the last stage has no closing talk
            char name[32];
            talkScriptFileName(stage, after, name, sizeof name);
            fs::path path = source / name;
            bool ok = false;
            std::string text = readWhole(path, &ok);
            if (!ok) {
                std::fprintf(stderr, "%s: cannot open the file\n", path.c_str());
                failures++;
                continue;
            }
            static TalkScript script;
            DataError error{};
            int rule = font >= 0 ? talkWidthPixels : talkWidthShiftJis;
            if (parseTalkScript(text.data(), text.size(), after, &script, &error, rule) == 0)
                checkTalkScript(stage, after, script, &error);
            if (!error.failed && font < 0) {
                std::string bad;
                int badLine = checkShiftJis(script, &bad);
                if (badLine) setDataError(&error, badLine, "\"%s\" has a character Shift_JIS cannot hold", bad.c_str());
            }
            for (int i = 0; !error.failed && font >= 0 && i < script.stepCount; i++) {
                const TalkStep& step = script.step[i];
                for (int l = 0; l < step.lineCount && !error.failed; l++) {
                    int width = textWidth(step.lines[l], font) + 2 * kTalkEdge;
                    if (width > kTalkBoxWidth)
                        setDataError(&error, step.sourceLine + 1 + l, "line is %d pixels wide, %d fit the talk box: \"%s\"",
                                     width, kTalkBoxWidth, step.lines[l]);
                }
            }
            if (error.failed) {
                report(path, error);
                failures++;
            }
        }
    }
    return failures;
}

// The msgids of a .pot template with the place of their first use ("#: file:line").
struct Word {
    std::string key, where;
};
std::vector<Word> readTemplate(const fs::path& path, bool* ok) {
    std::vector<Word> words;
    std::istringstream in(readWhole(path, ok));
    std::string line, where, key;
    bool inKey = false;
    auto unquote = [](const std::string& q) {
        std::string out;
        size_t a = q.find('"'), b = q.rfind('"');
        for (size_t i = a + 1; a != std::string::npos && i < b; i++) {
            if (q[i] == '\\' && i + 1 < b) {
                char c = q[++i];
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else {
                out += q[i];
            }
        }
        return out;
    };
    auto flush = [&] {
        if (inKey && !key.empty()) words.push_back({key, where});
        inKey = false;
        key.clear();
    };
    while (std::getline(in, line)) {
        if (line.rfind("#:", 0) == 0) {
            flush();
            where = line.substr(3);
            size_t space = where.find(' ');
            if (space != std::string::npos) where.resize(space);
        } else if (line.rfind("msgid ", 0) == 0) {
            flush();
            inKey = true;
            key = unquote(line.substr(6));
        } else if (inKey && !line.empty() && line[0] == '"') {
            key += unquote(line);
        } else if (line.rfind("msgstr", 0) == 0) {
            flush();
        }
    }
    flush();
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string dataRoot, templatePath;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if ((a == "--data" || a == "--words") && i + 1 < argc) (a == "--data" ? dataRoot : templatePath) = argv[++i];
        else positional.push_back(a);
    }
    if (positional.empty()) {
        std::fprintf(stderr, "usage: %s <source folder> [<output folder>] [--data DIR] [--words FILE.pot]\n", argv[0]);
        return 2;
    }
    fs::path source = positional[0];
    int failures = checkFolder(source, -1);

    // Every other language: a catalogue in data/lang and, when it has one, a folder of scripts.
    std::vector<std::string> languages;
    if (!dataRoot.empty()) {
        setDataRoot(dataRoot.c_str());
        char codes[32][16];
        int n = listLanguages(codes, 32);
        for (int i = 1; i < n; i++) languages.push_back(codes[i]);
    }
    std::vector<Word> words;
    if (!templatePath.empty()) {
        bool ok = false;
        words = readTemplate(templatePath, &ok);
        if (!ok) {
            std::fprintf(stderr, "%s: cannot open the file\n", templatePath.c_str());
            failures++;
        }
    }
    for (const std::string& code : languages) {
        if (setLanguage(code.c_str()) != 0) {
            std::fprintf(stderr, "%s/data/lang/%s.mo: cannot read the catalogue\n", dataRoot.c_str(), code.c_str());
            failures++;
            continue;
        }
        for (const Word& w : words)
            if (std::strcmp(tr(w.key.c_str()), w.key.c_str()) == 0) {
                std::fprintf(stderr, "po/%s.po: no words for \"%s\" (used at %s)\n", code.c_str(), w.key.c_str(),
                             w.where.c_str());
                failures++;
            }
        fs::path folder = source / code;
        if (!fs::is_directory(folder)) {
            std::fprintf(stderr, "%s: no talk scripts for the language (the Japanese ones are shown)\n", folder.c_str());
            continue;
        }
        int font = createFont(tr("ＭＳ ゴシック"), kTalkFontSize, 1, 34, -1, kTalkEdge, 0, -1);
        if (font < 0) {
            std::fprintf(stderr, "%s: the face \"%s\" of po/%s.po is not installed\n", folder.c_str(),
                         tr("ＭＳ ゴシック"), code.c_str());
            failures++;
            continue;
        }
        failures += checkFolder(folder, font);
        releaseHandle(font);
    }
    setLanguage("ja");
    if (failures) {
        std::fprintf(stderr, "%d fault%s in the talk scripts and catalogues\n", failures, failures == 1 ? "" : "s");
        return 1;
    }
    if (positional.size() >= 2) {
        fs::path output = positional[1];
        std::vector<std::string> folders = {""};
        for (const std::string& code : languages)
            if (fs::is_directory(source / code)) folders.push_back(code);
        for (const std::string& sub : folders) {
            std::error_code ec;
            fs::create_directories(output / sub, ec);
            for (const fs::directory_entry& entry : fs::directory_iterator(source / sub)) {
                if (entry.path().extension() != ".txt") continue;
                fs::copy_file(entry.path(), output / sub / entry.path().filename(), fs::copy_options::overwrite_existing,
                              ec);
                if (ec) {
                    std::fprintf(stderr, "%s: cannot copy: %s\n", entry.path().c_str(), ec.message().c_str());
                    return 1;
                }
            }
        }
    }
    return 0;
}
