// japanese_text.h — whether a UTF-8 text holds a character only the Japanese edition shows, for the
// build's checks of the other languages (the interface art and the English run).
#pragma once

#include <string_view>

// Hiragana, katakana, CJK ideographs and full-width forms. A sequence cut short by the text's end is
// read as far as it goes.
inline bool hasJapanese(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned c = (unsigned char)text[i++];
        int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 0; k < extra && i < text.size(); k++, i++) cp = (cp << 6) | ((unsigned char)text[i] & 0x3F);
        if ((cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xFF00 && cp <= 0xFFEF))
            return true;
    }
    return false;
}
