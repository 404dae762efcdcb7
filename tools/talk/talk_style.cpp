// talk_style.cpp — wrapping, glossary and name rules of the talk validator.
#include "talk_style.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// Splitting on whitespace drops leading, trailing and repeated spaces, so no word comes out empty.
// sentences() counts on that when it reads the first byte of the next word.
std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Joins the half-open range from..to with single spaces; an empty range gives an empty string.
std::string joinWords(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; i++) s += (i > from ? " " : "") + words[i];
    return s;
}

// Lines of the words filled to the box, each as far as it goes; a word wider than the box stands alone.
std::vector<std::vector<std::string>> fill(const std::vector<std::string>& words, int boxWidth, const LineWidth& width) {
    // Greedy filling: each word tries the current line first. The whole candidate line is measured
    // anew, because a LineWidth includes the box's edges and so the widths of single words cannot
    // be added up.
    std::vector<std::vector<std::string>> lines;
    for (const std::string& w : words) {
        if (!lines.empty()) {
            std::vector<std::string> longer = lines.back();
            longer.push_back(w);
            if (width(joinWords(longer, 0, longer.size())) <= boxWidth) {
                lines.back() = longer;
                continue;
            }
        }
        // The word that opens a line is not measured, which is how one wider than the box still
        // gets its place.
        lines.push_back({w});
    }
    return lines;
}

// Moves words down from the line above while the last line holds fewer than three and still fits.
void balanceLast(std::vector<std::vector<std::string>>* lines, int boxWidth, const LineWidth& width) {
    while (lines->size() >= 2) {
        std::vector<std::string>& above = (*lines)[lines->size() - 2];
        std::vector<std::string>& last = lines->back();
        // The line above keeps at least one word, so balancing cannot leave an empty line. With
        // six words above and one below, two words move down and the lines end as four and three.
        if (last.size() >= 3 || above.size() <= 1) return;
        std::vector<std::string> longer = last;
        longer.insert(longer.begin(), above.back());
        if (width(joinWords(longer, 0, longer.size())) > boxWidth) return;
        // longer already holds a copy of the moved word, so it can now leave the line above.
        last = longer;
        above.pop_back();
    }
}

// The text cut into sentences: after . ! ? (and closing quotes) followed by a space and a capital
// letter or an opening quote.
std::vector<std::string> sentences(const std::vector<std::string>& words) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < words.size(); i++) {
        bool last = i + 1 == words.size();
        // Closing marks are stripped from a copy only; the sentence written out keeps them.
        std::string w = words[i];
        while (!w.empty() && (w.back() == '"' || w.back() == '\'' || w.back() == ')')) w.pop_back();
        // The zero stands for "no next word". In "Go!" he said, the next word starts with a small
        // letter, so the text is not cut after the exclamation mark.
        char next = last ? 0 : words[i + 1][0];
        bool end = !w.empty() && (w.back() == '.' || w.back() == '!' || w.back() == '?') &&
                   (last || std::isupper((unsigned char)next) || next == '"');
        if (end) {
            out.push_back(joinWords(words, start, i + 1));
            start = i + 1;
        }
    }
    // Words after the last end mark still form a piece of their own, so no text is lost.
    if (start < words.size()) out.push_back(joinWords(words, start, words.size()));
    return out;
}

void appendLines(const std::vector<std::vector<std::string>>& lines, std::vector<std::string>* out) {
    for (const auto& l : lines) out->push_back(joinWords(l, 0, l.size()));
}

// UTF-8 code points of text.
std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        // The lead byte gives the length of the sequence; a byte that fits no pattern counts as
        // one code point, so the loop moves on for any input. The bytes E3 82 A2 give 3, then
        // 0xC2, then 0x30A2.
        int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        char32_t v = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < n && i + k < text.size(); k++) v = (v << 6) | ((unsigned char)text[i + k] & 0x3F);
        out.push_back(v);
        i += n;
    }
    return out;
}

// The range takes in the long vowel mark at its upper end. As the middle dot is left out, a name
// written with one reads as two separate words in misspeltName().
bool katakana(char32_t c) { return c >= 0x30A1 && c <= 0x30FC && c != 0x30FB; }  // without the middle dot

// Writes one to three bytes per code point, enough up to U+FFFF. misspeltName() passes only
// katakana, which take three bytes each.
std::string utf8(const std::vector<char32_t>& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) out += char(c);
        else if (c < 0x800) out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        else out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// Levenshtein distance kept in a single row: before round i, row[j] holds the distance from the
// first i-1 letters of a to the first j of b.
size_t editDistance(const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++) row[j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); j++) {
            // The old value must be saved before it is overwritten, since it is the diagonal
            // neighbour of the next column.
            size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::vector<std::string> splitList(const std::string& cell) {
    std::vector<std::string> items;
    std::string item;
    std::istringstream in(cell);
    while (std::getline(in, item, ',')) {
        // Items that are blank after trimming are dropped, so "a, , b" gives two items and an
        // empty cell gives none. avoidedWord() therefore has no empty word to search for.
        item = trim(item);
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

// Works byte by byte and keeps the length, so a position found in the lowered text is also valid
// in the original.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

}  // namespace

bool endsSentence(const std::string& line) {
    std::string s = line;
    while (!s.empty() && (s.back() == '"' || s.back() == '\'' || s.back() == ')' || s.back() == ' ')) s.pop_back();
    // A blank line counts as an end, so it closes the paragraph in checkStepWrap().
    if (s.empty()) return true;
    char c = s.back();
    if (c == '.' || c == '!' || c == '?' || c == ':' || c == ';' || c == '-') return true;
    return s.size() >= 3 && s.compare(s.size() - 3, 3, "\xE2\x80\x94") == 0;  // an em dash
}

void checkStepWrap(const std::vector<std::string>& lines, int firstLine, int boxWidth, const LineWidth& width,
                   std::vector<StyleFault>* faults) {
    size_t start = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        // The last line closes its paragraph whatever it ends with, so text without a final mark
        // is checked too.
        if (!endsSentence(lines[i]) && i + 1 < lines.size()) continue;
        // lines start..i are one paragraph
        std::vector<std::string> words;
        for (size_t k = start; k <= i; k++)
            for (const std::string& w : splitWords(lines[k])) words.push_back(w);
        // The paragraph is judged against the greedy fill of the same words: three lines whose
        // words fill only two are reported at the paragraph's first line. Only when the count is
        // right is the short last line looked at, and not if the line above has a single word,
        // which it could not give away.
        size_t filled = fill(words, boxWidth, width).size(), count = i - start + 1;
        if (count > filled)
            faults->push_back({firstLine + int(start),
                               "the lines break before the talk box is full: " + std::to_string(count) +
                                   " lines whose words fit in " + std::to_string(filled)});
        else if (count >= 2 && splitWords(lines[i]).size() <= 2 && splitWords(lines[i - 1]).size() > 1)
            faults->push_back({firstLine + int(i), "the text ends on a line of one or two words: \"" + lines[i] + "\""});
        start = i + 1;
    }
}

bool wrapStep(const std::vector<std::string>& lines, int boxWidth, const LineWidth& width,
              std::vector<std::string>* out) {
    std::vector<std::string> words;
    for (const std::string& l : lines)
        for (const std::string& w : splitWords(l)) words.push_back(w);
    // out must be a different vector from lines, because the size of lines is read again after out
    // has been filled.
    out->clear();
    for (const std::string& s : sentences(words)) {
        auto part = fill(splitWords(s), boxWidth, width);
        balanceLast(&part, boxWidth, width);
        appendLines(part, out);
    }
    // Three short sentences in a step that now has two lines would need three, so that layout is
    // dropped and the whole text is filled without regard to sentences.
    if (out->size() <= lines.size() && out->size() <= 3) return true;
    out->clear();
    auto whole = fill(words, boxWidth, width);
    balanceLast(&whole, boxWidth, width);
    appendLines(whole, out);
    // On false, out still holds the complete wrapping, with more than three lines.
    return out->size() <= 3;
}

bool readGlossary(const std::string& readme, std::vector<GlossaryTerm>* terms, std::string* error) {
    std::istringstream in(readme);
    std::string line;
    bool inSection = false, inTable = false;
    terms->clear();
    while (std::getline(in, line)) {
        // The next heading of the same level ends the section. A "### " heading does not match, as
        // its third character is no space.
        if (line.rfind("## ", 0) == 0) {
            if (inSection) break;
            inSection = line == "## English glossary";
            continue;
        }
        if (!inSection) continue;
        // Text between the heading and the table is skipped; after the table has begun, the first
        // line without a leading bar ends it.
        if (line.rfind("|", 0) != 0) {
            if (inTable) break;
            continue;
        }
        std::vector<std::string> cells;
        std::string cell;
        // The leading bar is cut off so that the English word lands in cells[0]. The closing bar
        // adds no extra cell, because getline yields nothing after a final delimiter.
        std::istringstream row(line.substr(1));
        while (std::getline(row, cell, '|')) cells.push_back(trim(cell));
        if (!inTable) {  // the heading row, then the rule under it
            inTable = true;
            std::getline(in, line);
            continue;
        }
        if (cells.size() < 2) {
            *error = "a glossary row without its Japanese: \"" + line + "\"";
            return false;
        }
        GlossaryTerm t;
        t.english = cells[0];
        t.japanese = cells[1];
        if (cells.size() >= 3) t.avoid = splitList(cells[2]);
        terms->push_back(t);
    }
    if (terms->empty()) {
        *error = "no table under the heading \"## English glossary\"";
        return false;
    }
    return true;
}

// The result points into terms and is valid only while that vector stays unchanged. Glossary order
// decides which word is reported, not the position in the text.
const GlossaryTerm* avoidedWord(const std::string& text, const std::vector<GlossaryTerm>& terms, std::string* word) {
    std::string t = lower(text);
    for (const GlossaryTerm& term : terms)
        for (const std::string& a : term.avoid) {
            std::string w = lower(a);
            for (size_t at = t.find(w); at != std::string::npos; at = t.find(w, at + 1)) {
                // Only letters on either side rule out a match: "art" is not found in "start", but
                // it is in "Art's". The search moves on by one byte, so a later whole word is
                // still found after a rejected one.
                bool before = at == 0 || !std::isalpha((unsigned char)t[at - 1]);
                bool after = at + w.size() >= t.size() || !std::isalpha((unsigned char)t[at + w.size()]);
                if (before && after) {
                    *word = text.substr(at, w.size());  // as the text writes it
                    return &term;
                }
            }
        }
    return nullptr;
}

std::vector<std::string> glossaryNames(const std::vector<GlossaryTerm>& terms) {
    std::vector<std::string> names;
    for (const GlossaryTerm& t : terms)
        for (const std::string& item : splitList(t.japanese)) {
            std::vector<char32_t> cps = codePoints(item);
            // An item needs three or more letters; in a two-letter word a single changed letter is
            // already half of it.
            if (cps.size() >= 3 && std::all_of(cps.begin(), cps.end(), katakana)) names.push_back(item);
        }
    return names;
}

bool misspeltName(const std::string& text, const std::vector<std::string>& names, std::string* found,
                  std::string* name) {
    std::vector<char32_t> cps = codePoints(text);
    for (size_t i = 0; i < cps.size();) {
        if (!katakana(cps[i])) {
            i++;
            continue;
        }
        size_t j = i;
        while (j < cps.size() && katakana(cps[j])) j++;
        std::vector<char32_t> word(cps.begin() + long(i), cps.begin() + long(j));
        // A word that is itself a glossary name skips the comparison, so two names that differ by
        // one letter do not report each other.
        bool known = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return codePoints(n) == word; });
        for (const std::string& n : known ? std::vector<std::string>{} : names) {
            std::vector<char32_t> right = codePoints(n);
            // The longer of the two spellings sets the allowance: four letters against four may
            // differ by one, four against five by two.
            size_t d = editDistance(word, right), room = std::max(word.size(), right.size()) >= 5 ? 2 : 1;
            if (d > 0 && d <= room) {
                *found = utf8(word);
                *name = n;
                return true;
            }
        }
        // The search goes on after the whole run, so a part of a katakana word is not compared on
        // its own.
        i = j;
    }
    return false;
}
