// Fuzz target: any bytes as a language's .mo catalogue. Choosing the language either fails and
// leaves Japanese in use, or succeeds and every look-up gives a text (the key when it has no words).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_folder.h"
#include "platform/kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = [] {
        std::filesystem::create_directories(fuzzFolder() + "/data/lang");
        setDataRoot(fuzzFolder().c_str());
        return fuzzFolder();
    }();
    writeFuzzFile(root + "/data/lang/fz.mo", data, size);
    setLanguage("ja");
    if (setLanguage("fz") != 0) {
        FUZZ_CHECK(std::strcmp(language(), "ja") == 0, "a refused catalogue changed the language");
        return 0;
    }
    FUZZ_CHECK(std::strcmp(language(), "fz") == 0, "the language is not the one chosen");
    for (const char* key : {"日本語", "ゲーム起動", "", "ＭＳ ゴシック"}) {
        const char* text = tr(key);
        FUZZ_CHECK(text != nullptr, "no text for a key");
        FUZZ_CHECK(std::strlen(text) < size + std::strlen(key) + 1, "a text longer than the file");
    }
    char name[64];
    languageOwnName("fz", name, sizeof name);
    FUZZ_CHECK(std::strlen(name) < sizeof name, "the own name overran its buffer");
    setLanguage("ja");
    return 0;
}
