// talk_style.h — the editing rules the talk validator keeps for the scripts of a language other than
// Japanese (wrapping at the talk box's width, the glossary's words) and for every Japanese text (one
// spelling of every name). Plain functions over lines of UTF-8 text; the caller measures in pixels.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Pixels a line takes in the talk box, edges included.
using LineWidth = std::function<int(const std::string&)>;

struct StyleFault {
    int line;          // 1-based line of the source file
    std::string what;  // what is wrong, without the file name
};

// A line ends a sentence (or a clause that may stand alone on its line): it ends with . ! ? : ; or a
// dash, before any closing quotes or brackets. Only there may a line stop short of the box.
bool endsSentence(const std::string& line);

// Checks how one step's lines are broken: every paragraph (the lines up to one that ends a sentence)
// takes no more lines than filling them to the box would, and a paragraph of two or more lines does
// not end on a line of one or two words. firstLine is the source line of lines[0].
void checkStepWrap(const std::vector<std::string>& lines, int firstLine, int boxWidth, const LineWidth& width,
                   std::vector<StyleFault>* faults);

// The same words broken again so that checkStepWrap finds nothing: sentences on lines of their own
// when that needs no more lines than the step has now, else the whole text filled to the box; a
// short last line takes words from the line above. Returns false when the words need more than
// three lines (they must be shortened by hand).
bool wrapStep(const std::vector<std::string>& lines, int boxWidth, const LineWidth& width,
              std::vector<std::string>* out);

// One row of the glossary: the English word for an idea, its Japanese, and the English words that
// name the same idea and must not be used.
struct GlossaryTerm {
    std::string english, japanese;
    std::vector<std::string> avoid;
};

// Reads the table under the "## English glossary" heading of the talk README: rows
// "| English | Japanese | not |" (the third column may be empty). Returns false with a message
// when the heading or the table is missing.
bool readGlossary(const std::string& readme, std::vector<GlossaryTerm>* terms, std::string* error);

// The first avoided word (a whole word, any case) in text, with the term it belongs to, or nullptr.
const GlossaryTerm* avoidedWord(const std::string& text, const std::vector<GlossaryTerm>& terms, std::string* word);

// The names the glossary spells in katakana (people, places, golems): each item of a Japanese cell
// written in katakana alone.
std::vector<std::string> glossaryNames(const std::vector<GlossaryTerm>& terms);

// A katakana word of text that is a near miss of one of names (one letter off, or two for a name of
// five or more letters): found and name get the two spellings. Returns false when there is none.
bool misspeltName(const std::string& text, const std::vector<std::string>& names, std::string* found,
                  std::string* name);
