// talk_check — checks every talk script source against the shape of its stage's talk and that
// every Japanese line can be written in Shift_JIS; checks the scripts of every other language (the
// folders <source>/<code>/) the same way, with each line measured in pixels of that language's face
// against the talk box; checks that every catalogue word the game looks up (the keys of a .pot
// template) is in every language's catalogue; keeps the editing rules of talk_style.h (lines of
// another language broken at the box's width, the glossary of <source>/README.md, one spelling of
// every Japanese name in the scripts and the catalogues); then copies the sources into the data folder.
// Usage: lanternward_talk_check <source folder> [<output folder>] [--data <root holding data/lang>]
//                               [--words <template.pot>] [--catalogues <po folder>] [--wrap]
// Prints "<file>:<line>: <what>" for each fault and exits with 1; nothing is copied then.
// --wrap first breaks again, in place, every step of another language that the wrapping rule refuses.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/kit.h"
#include "stage/stage_tables.h"
#include "talk/talk_scripts.h"
#include "talk_style.h"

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

// The glossary and its names, read once from the talk README; empty when there is none.
std::vector<GlossaryTerm> g_terms;
std::vector<std::string> g_names;

int textLineWidth(const std::string& line, int font) { return textWidth(line.c_str(), font) + 2 * kTalkEdge; }

// Breaks again, in the file, every step whose lines the wrapping rule refuses. Returns the faults.
int wrapFile(const fs::path& path, const TalkScript& script, int font, int* changed) {
    bool ok = false;
    std::vector<std::string> file;
    std::istringstream in(readWhole(path, &ok));
    for (std::string line; std::getline(in, line);) file.push_back(line);
    LineWidth width = [font](const std::string& s) { return textLineWidth(s, font); };
    int failures = 0;
    for (int i = script.stepCount - 1; i >= 0; i--) {
        const TalkStep& step = script.step[i];
        if (step.lineCount == 0) continue;
        std::vector<std::string> lines(step.lines, step.lines + step.lineCount), wrapped;
        std::vector<StyleFault> faults;
        checkStepWrap(lines, step.sourceLine + 1, kTalkBoxWidth, width, &faults);
        if (faults.empty()) continue;
        if (!wrapStep(lines, kTalkBoxWidth, width, &wrapped)) {
            std::fprintf(stderr, "%s:%d: the words need more than three lines: shorten them\n", path.c_str(),
                         step.sourceLine + 1);
            failures++;
            continue;
        }
        auto at = file.begin() + step.sourceLine;  // the first text line (sourceLine is 1-based)
        file.erase(at, at + step.lineCount);
        for (size_t k = 0; k < wrapped.size(); k++) file.insert(file.begin() + step.sourceLine + long(k), "  " + wrapped[k]);
        (*changed)++;
    }
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : file) out << line << "\n";
    if (!out) {
        std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
        failures++;
    }
    return failures;
}

// Checks the 43 scripts of one folder; font >= 0 measures every line in its pixels (and with wrap
// set breaks refused steps again first). Returns the faults.
int checkFolder(const fs::path& source, int font, bool wrap = false) {
    int failures = 0;
    for (int stage = 0; stage < kTalkStages; stage++) {
        for (int after = 0; after < 2; after++) {
            if (after && !stageHasClosingTalk(stage)) continue;  // the last stage has no closing talk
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
            if (parseTalkScript(text.data(), text.size(), after, &script, &error, rule) == 0 && wrap) {
                int changed = 0;
                failures += wrapFile(path, script, font, &changed);
                if (changed) {
                    std::printf("%s: %d step%s broken again\n", path.c_str(), changed, changed == 1 ? "" : "s");
                    text = readWhole(path, &ok);
                    parseTalkScript(text.data(), text.size(), after, &script, &error, rule);
                }
            }
            if (!error.failed) checkTalkScript(stage, after, script, &error);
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
                continue;
            }
            // The editing rules, every fault of the file
            std::vector<StyleFault> faults;
            LineWidth width = [font](const std::string& s) { return textLineWidth(s, font); };
            for (int i = 0; i < script.stepCount; i++) {
                const TalkStep& step = script.step[i];
                std::vector<std::string> lines(step.lines, step.lines + step.lineCount);
                if (font >= 0 && !lines.empty()) checkStepWrap(lines, step.sourceLine + 1, kTalkBoxWidth, width, &faults);
                for (int l = 0; l < step.lineCount; l++) {
                    std::string word, found, name;
                    const GlossaryTerm* term = font >= 0 ? avoidedWord(lines[size_t(l)], g_terms, &word) : nullptr;
                    if (term)
                        faults.push_back({step.sourceLine + 1 + l, "\"" + word + "\" is not the glossary's word; use \"" +
                                                                       term->english + "\" (content/talk/README.md)"});
                    if (font < 0 && misspeltName(lines[size_t(l)], g_names, &found, &name))
                        faults.push_back({step.sourceLine + 1 + l, "\"" + found + "\" is spelt \"" + name +
                                                                       "\" everywhere else (content/talk/README.md)"});
                }
            }
            std::sort(faults.begin(), faults.end(), [](const StyleFault& a, const StyleFault& b) { return a.line < b.line; });
            for (const StyleFault& f : faults) std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), f.line, f.what.c_str());
            failures += int(faults.size());
        }
    }
    return failures;
}

// The catalogue sources of a po folder: Japanese keys spelt as the glossary spells the names, and
// translations that use the glossary's words. Returns the faults.
int checkCatalogues(const fs::path& folder) {
    int failures = 0;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".po") continue;
        bool ok = false;
        std::istringstream in(readWhole(entry.path(), &ok));
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            number++;
            std::string word, found, name;
            const GlossaryTerm* term = nullptr;
            if (line.rfind("msgid ", 0) == 0 && misspeltName(line, g_names, &found, &name))
                std::fprintf(stderr, "%s:%d: \"%s\" is spelt \"%s\" everywhere else (content/talk/README.md)\n",
                             entry.path().c_str(), number, found.c_str(), name.c_str()), failures++;
            else if (line.rfind("msgstr ", 0) == 0 && (term = avoidedWord(line, g_terms, &word)))
                std::fprintf(stderr, "%s:%d: \"%s\" is not the glossary's word; use \"%s\" (content/talk/README.md)\n",
                             entry.path().c_str(), number, word.c_str(), term->english.c_str()), failures++;
        }
    }
    if (ec) {
        std::fprintf(stderr, "%s: cannot read the folder: %s\n", folder.c_str(), ec.message().c_str());
        failures++;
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
    std::string dataRoot, templatePath, catalogues;
    bool wrap = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if ((a == "--data" || a == "--words") && i + 1 < argc) (a == "--data" ? dataRoot : templatePath) = argv[++i];
        else if (a == "--catalogues" && i + 1 < argc) catalogues = argv[++i];
        else if (a == "--wrap") wrap = true;
        else positional.push_back(a);
    }
    if (positional.empty()) {
        std::fprintf(stderr, "usage: %s <source folder> [<output folder>] [--data DIR] [--words FILE.pot]\n", argv[0]);
        return 2;
    }
    fs::path source = positional[0];
    int failures = 0;
    // The glossary: needed for another language's words and for the names; a folder of Japanese
    // scripts alone may go without.
    bool haveReadme = false;
    std::string readme = readWhole(source / "README.md", &haveReadme), glossaryError;
    if (haveReadme && !readGlossary(readme, &g_terms, &glossaryError)) {
        std::fprintf(stderr, "%s: %s\n", (source / "README.md").c_str(), glossaryError.c_str());
        failures++;
    } else if (!haveReadme && !dataRoot.empty()) {
        std::fprintf(stderr, "%s: cannot open the file (the glossary)\n", (source / "README.md").c_str());
        failures++;
    }
    g_names = glossaryNames(g_terms);
    failures += checkFolder(source, -1);
    if (!catalogues.empty()) failures += checkCatalogues(catalogues);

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
        failures += checkFolder(folder, font, wrap);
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
