// kit_catalogue.cpp — the words of the language in use: gettext .mo catalogues under data/lang/,
// keyed by the Japanese text, and the language's own pictures under data/lang/<code>/.
//
// Japanese is the source language: it has no catalogue and every key stands for itself. Any other
// language is the file data/lang/<code>.mo that msgfmt made from po/<code>.po, so a new language is a
// new .po file (and its talk folder), never new code.
#include "platform/kit.h"
#include "platform/kit_internal.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace kit {

namespace {

struct Catalogue {
    std::string code = "ja";
    std::unordered_map<std::string, std::string> words;
};

Catalogue s_current;
void (*s_textWatch)(const char*) = nullptr;
void (*s_imageWatch)(int) = nullptr;

uint32_t readWord(const std::string& file, size_t at, bool swapped) {
    uint32_t v;
    std::memcpy(&v, file.data() + at, 4);
    return swapped ? __builtin_bswap32(v) : v;
}

}  // namespace

// Reads a .mo file: the magic number (either byte order), then the tables of original and
// translated strings as (length, offset) pairs. Every offset is checked against the file's size.
int readCatalogue(const std::string& path, std::unordered_map<std::string, std::string>* words, std::string* why) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *why = "cannot open the file";
        return -1;
    }
    std::string file;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && file.size() < (size_t(64) << 20))
        file.append(buffer, n);
    std::fclose(f);
    if (file.size() < 28) {
        *why = "too short for a .mo catalogue";
        return -1;
    }
    uint32_t magic;
    std::memcpy(&magic, file.data(), 4);
    bool swapped = magic == 0xde120495u;
    if (!swapped && magic != 0x950412deu) {
        *why = "not a .mo catalogue (wrong magic number)";
        return -1;
    }
    if ((readWord(file, 4, swapped) >> 16) != 0) {
        *why = "unknown .mo revision";
        return -1;
    }
    uint64_t count = readWord(file, 8, swapped), originals = readWord(file, 12, swapped),
             translations = readWord(file, 16, swapped);
    if (originals + count * 8 > file.size() || translations + count * 8 > file.size()) {
        *why = "string tables run past the end of the file";
        return -1;
    }
    words->clear();
    for (uint64_t i = 0; i < count; i++) {
        uint64_t keyLength = readWord(file, size_t(originals + i * 8), swapped);
        uint64_t keyAt = readWord(file, size_t(originals + i * 8 + 4), swapped);
        uint64_t textLength = readWord(file, size_t(translations + i * 8), swapped);
        uint64_t textAt = readWord(file, size_t(translations + i * 8 + 4), swapped);
        if (keyAt + keyLength >= file.size() || textAt + textLength >= file.size()) {
            char text[96];
            std::snprintf(text, sizeof text, "string %llu runs past the end of the file", (unsigned long long)i);
            *why = text;
            return -1;
        }
        std::string key(file.data() + keyAt, size_t(keyLength));
        if (key.empty()) continue;  // the header entry
        // Plural forms hold their variants after a zero; the game has none and takes the first.
        std::string text(file.data() + textAt, size_t(textLength));
        size_t zero = text.find('\0');
        if (zero != std::string::npos) text.resize(zero);
        zero = key.find('\0');
        if (zero != std::string::npos) key.resize(zero);
        if (!text.empty()) (*words)[key] = text;
    }
    return 0;
}

// The picture path of the language in use for a content path "data/...": "data/lang/<code>/..."
// when that file exists, else the path itself.
std::string languagePicturePath(const char* path) {
    std::string p(path ? path : "");
    if (s_current.code == "ja" || p.rfind("data/", 0) != 0) return resolvePath(p.c_str());
    std::string own = resolvePath(("data/lang/" + s_current.code + "/" + p.substr(5)).c_str());
    struct stat st;
    if (::stat(own.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return own;
    return resolvePath(p.c_str());
}

void watchText(const char* text) {
    if (s_textWatch) s_textWatch(text);
}

void watchImage(int image) {
    if (s_imageWatch) s_imageWatch(image);
}

}  // namespace kit

using namespace kit;

namespace {

bool validCode(const char* code) {
    size_t n = code ? std::strlen(code) : 0;
    if (n < 2 || n > 16) return false;
    for (size_t i = 0; i < n; i++) {
        char c = code[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-')) return false;
    }
    return true;
}

}  // namespace

namespace {
std::string s_languageProblem;
}

const char* languageProblem() { return s_languageProblem.c_str(); }

int setLanguage(const char* code) {
    s_languageProblem.clear();
    if (!validCode(code)) {
        s_languageProblem = "not a language code";
        return -1;
    }
    if (std::strcmp(code, "ja") == 0) {
        s_current = Catalogue{};
        return 0;
    }
    Catalogue next;
    next.code = code;
    std::string why;
    std::string path = resolvePath(("data/lang/" + next.code + ".mo").c_str());
    if (readCatalogue(path, &next.words, &why) != 0) {
        debugPrint("%s: %s", path.c_str(), why.c_str());
        s_languageProblem = path + ": " + why;
        return -1;
    }
    s_current = std::move(next);
    return 0;
}

const char* language() { return s_current.code.c_str(); }

int languageIsSource() { return s_current.code == "ja" ? 1 : 0; }

const char* tr(const char* japanese) {
    if (!japanese || s_current.words.empty()) return japanese;
    auto it = s_current.words.find(japanese);
    return it == s_current.words.end() ? japanese : it->second.c_str();
}

int listLanguages(char codes[][16], int capacity) {
    std::vector<std::string> found;
    std::string folder = resolvePath("data/lang");
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() < 4 || name.compare(name.size() - 3, 3, ".mo") != 0) continue;
            std::string code = name.substr(0, name.size() - 3);
            if (validCode(code.c_str()) && code != "ja") found.push_back(code);
        }
        ::closedir(dir);
    }
    std::sort(found.begin(), found.end());
    found.insert(found.begin(), "ja");
    int n = 0;
    for (const std::string& code : found) {
        if (n >= capacity) break;
        std::snprintf(codes[n++], 16, "%s", code.c_str());
    }
    return n;
}

void languageOwnName(const char* code, char* out, int size) {
    if (!out || size <= 0) return;
    std::snprintf(out, size_t(size), "%s", "日本語");
    if (!validCode(code) || std::strcmp(code, "ja") == 0) return;
    std::unordered_map<std::string, std::string> words;
    std::string why;
    if (readCatalogue(resolvePath(("data/lang/" + std::string(code) + ".mo").c_str()), &words, &why) != 0) {
        std::snprintf(out, size_t(size), "%s", code);
        return;
    }
    auto it = words.find(trKey("日本語"));
    std::snprintf(out, size_t(size), "%s", it == words.end() ? code : it->second.c_str());
}

void setDrawWatch(void (*onText)(const char* text), void (*onImage)(int image)) {
    s_textWatch = onText;
    s_imageWatch = onImage;
}
