// talk_scripts.cpp — reading the talk script sources and checking them against the fixed shape of
// each stage's talk (how many steps, who speaks how often).
#include "talk/talk_scripts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kit.h"
#include "stage/stage_tables.h"
#include "state/data_file.h"
#include "state/game.h"

// Turns the text sources of the talks into fixed-size step records and hands out pointers to them
// by stage, mode and step. A lookup first calls loadTalkScripts, which returns at once when the
// scripts in memory match the language in use; otherwise loadTalkScriptsFrom reads each file,
// parseTalkScript fills a record line by line and checkTalkScript compares it with the stage's row
// in kStages. Parsed scripts wait in staging arrays and are copied over the shared s_ tables only
// after the last file has passed, so a failed load leaves the previous set in place. The first
// fault stops the work and travels back through DataError with its line number.
const char* const kTalkSpeakerNames[talkSpeakerCount] = {"tovra", "obrey", "quendo", "balso", "vexa",
                                                          "horla", "fenno", "gaddo", "zirel"};

namespace {

// The panel kinds of the six result steps: fade in, row 1, rows 1-2, rows 1-3, all rows twice.
constexpr int kResultKinds[kTalkResultSteps] = {0, 1, 2, 3, 4, 4};

// Every script, its result steps included, fits the steps a script holds.
constexpr bool talkShapesFit() {
    // The six result steps share the array with the after-wave talk, so that talk may have at most
    // 48 - 6 = 42 steps, while a before-wave talk may use all 48.
    for (const StageRow& row : kStages)
        if (row.talkBefore.steps > kTalkMaxSteps || row.talkAfter.steps + kTalkResultSteps > kTalkMaxSteps) return false;
    return true;
}
static_assert(talkShapesFit(), "a stage's talk is longer than kTalkMaxSteps");

// The order must match TalkSlot, because slotByName returns the index found here and it is used
// directly as a portrait slot.
const char* const kSlotNames[3] = {"left", "right", "middle"};

// The scripts in use. The lookups return pointers into these arrays, so a reload after a language
// change overwrites the steps behind a pointer still held from before.
TalkScript s_before[kStageCount];
TalkScript s_after[kStageCount];
// The after-wave sequence of hard mode, the same for each stage. It is filled during loading, so
// even a hard-mode lookup has to load first.
TalkScript s_resultsOnly;
bool s_loaded = false;
std::string s_loadedLanguage;  // the language whose scripts are loaded

// ---- Characters -------------------------------------------------------------------------------

// Decodes one UTF-8 character; returns its length (0 when broken) and its code point.
int decodeUtf8(const char* text, unsigned* code) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    unsigned c = s[0];
    if (c == 0) return 0;
    if (c < 0x80) {
        *code = c;
        return 1;
    }
    int length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (length == 0) return 0;
    // The shift leaves just the payload bits of the lead byte: 5, 4 or 3 bits for lengths 2, 3 and
    // 4. For E3 81 82, 0xE3 & 0x0F is 3, then the loop makes 0xC1 and finally 0x3042.
    unsigned value = c & (0x7F >> length);
    for (int i = 1; i < length; i++) {
        if ((s[i] & 0xC0) != 0x80) return 0;  // also stops at the terminating zero
        value = (value << 6) | (s[i] & 0x3F);
    }
    // The smallest code point that needs each length. A longer spelling of a smaller value is
    // refused: E0 80 80 decodes to 0, below the 0x800 a three-byte sequence must reach.
    constexpr unsigned kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Surrogate halves (D800-DFFF) are not characters of their own, and Unicode ends at 10FFFF.
    // The code output is left untouched on failure.
    if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *code = value;
    return length;
}

// ---- Parsing ----------------------------------------------------------------------------------

struct Parser {
    TalkScript* out;
    DataError* error;
    // Nonzero for an after-wave script, the only kind in which parseResultLine accepts a result
    // line.
    int after;
    TalkStep* open;       // the talk step taking text lines, nullptr outside one
    // Set by the first result line; from then on parseStepLine refuses further talk steps, which
    // keeps the result steps at the end.
    int sawResult;
    int widthRule;        // TalkWidthRule
};

void fail(Parser& p, int line, const char* what) { setDataError(p.error, line, "%s", what); }

// Reads "name:sheet:cell" into a portrait.
bool parsePortrait(Parser& p, int line, const std::string& value, TalkPortrait* portrait) {
    size_t c1 = value.find(':');
    // When the first colon is missing, npos is passed on, so the single test below covers both
    // missing colons.
    size_t c2 = c1 == std::string::npos ? c1 : value.find(':', c1 + 1);
    if (c2 == std::string::npos) {
        setDataError(p.error, line, "portrait \"%s\" is not name:sheet:cell", value.c_str());
        return false;
    }
    std::string name = value.substr(0, c1);
    std::string sheet = value.substr(c1 + 1, c2 - c1 - 1);
    // Takes everything after the second colon, so a surplus field such as "tovra:0:1:2" leaves the
    // cell "1:2" and fails the one-character test below.
    std::string cell = value.substr(c2 + 1);
    int speaker = -1;
    for (int i = 0; i < talkSpeakerCount; i++)
        if (name == kTalkSpeakerNames[i]) speaker = i;
    if (speaker < 0) {
        setDataError(p.error, line, "unknown character \"%s\"", name.c_str());
        return false;
    }
    // The sizes are tested first, so indexing character 0 is valid and one subtraction of '0'
    // gives the number.
    if (sheet.size() != 1 || cell.size() != 1 || sheet[0] < '0' || sheet[0] > '1' || cell[0] < '0' || cell[0] > '5') {
        setDataError(p.error, line, "portrait \"%s\": sheet must be 0 or 1 and cell 0-5", value.c_str());
        return false;
    }
    portrait->speaker = speaker;
    portrait->sheet = sheet[0] - '0';
    portrait->cell = cell[0] - '0';
    if (portrait->sheet == 0 && portrait->cell == 0) {
        setDataError(p.error, line, "portrait \"%s\": cell 0 of sheet 0 is the lower half", value.c_str());
        return false;
    }
    // Relies on the order of TalkSpeaker: indexes 0 to 3, tovra to balso, may use sheet 1.
    // Reordering the enum would change who may.
    if (portrait->sheet == 1 && speaker > talkBalso) {
        setDataError(p.error, line, "portrait \"%s\": %s has no second sheet", value.c_str(), name.c_str());
        return false;
    }
    return true;
}

int slotByName(const std::string& name) {
    for (int i = 0; i < 3; i++)
        if (name == kSlotNames[i]) return i;
    return -1;
}

// Ends the step that is taking text. It runs before a new step, before a result line and at the
// end of the source, so a talk step without text is caught wherever it stands; the fault names the
// step's own line, not the line that closed it.
bool closeStep(Parser& p) {
    if (p.open && p.open->lineCount == 0) {
        fail(p, p.open->sourceLine, "step has no text line");
        return false;
    }
    p.open = nullptr;
    return true;
}

// Appends an empty step and counts it at once, before its line has been checked. A script whose
// parse failed may therefore hold a half-filled last step and must not be used.
TalkStep* newStep(Parser& p, int line) {
    if (p.out->stepCount >= kTalkMaxSteps) {
        setDataError(p.error, line, "more than %d steps", kTalkMaxSteps);
        return nullptr;
    }
    TalkStep* step = &p.out->step[p.out->stepCount++];
    *step = TalkStep{};
    // Zero would be a real value in these fields: speaker 0 is tovra and result 0 is the fade-in
    // panel. Both need -1 to mean "none", which clearing the step alone does not give.
    for (TalkPortrait& portrait : step->portrait) portrait.speaker = -1;
    step->result = -1;
    step->sourceLine = line;
    return step;
}

// "step key=value ..."
bool parseStepLine(Parser& p, int line, const std::string& text) {
    if (!closeStep(p)) return false;
    if (p.sawResult) {
        fail(p, line, "talk step after the result steps");
        return false;
    }
    TalkStep* step = newStep(p, line);
    if (!step) return false;
    bool haveColour = false, haveLit = false;
    std::string litName, enterList;
    // Skips the word "step", which the caller has already matched.
    size_t pos = 4;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) pos++;
        if (pos >= text.size()) break;
        size_t end = pos;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') end++;
        std::string token = text.substr(pos, end - pos);
        pos = end;
        size_t eq = token.find('=');
        // Both sides of the sign must be non-empty, so "colour=" and "=3" fail here and value[0]
        // can be read further down.
        if (eq == std::string::npos || eq == 0 || eq + 1 == token.size()) {
            setDataError(p.error, line, "\"%s\" is not key=value", token.c_str());
            return false;
        }
        std::string key = token.substr(0, eq), value = token.substr(eq + 1);
        int slot = slotByName(key);
        if (slot >= 0) {
            // parsePortrait sets the speaker, so a filled slot shows the key was already given.
            // The other keys have no such test: a repeated lit, enter or colour replaces the
            // earlier one.
            if (step->portrait[slot].speaker >= 0) {
                setDataError(p.error, line, "%s portrait given twice", key.c_str());
                return false;
            }
            if (!parsePortrait(p, line, value, &step->portrait[slot])) return false;
        } else if (key == "lit") {
            // Only remembered here and resolved after the loop, so lit= and enter= may stand
            // before the portraits they name.
            litName = value;
            haveLit = true;
        } else if (key == "enter") {
            enterList = value;
        } else if (key == "colour") {
            if (value.size() != 1 || value[0] < '0' || value[0] > '9') {
                setDataError(p.error, line, "colour \"%s\" is not 0-9", value.c_str());
                return false;
            }
            step->colour = value[0] - '0';
            haveColour = true;
        } else {
            setDataError(p.error, line, "unknown key \"%s\"", key.c_str());
            return false;
        }
    }
    // Both keys are required even when nobody speaks; such a step says lit=none. A missing enter=
    // simply means that no portrait fades in.
    if (!haveColour || !haveLit) {
        fail(p, line, "step needs colour= and lit=");
        return false;
    }
    const TalkPortrait* portraits = step->portrait;
    if (portraits[talkMiddle].speaker >= 0 && (portraits[talkLeft].speaker >= 0 || portraits[talkRight].speaker >= 0)) {
        fail(p, line, "a middle portrait stands alone");
        return false;
    }
    // The first test matters: two empty slots both hold -1 and would otherwise count as the same
    // character.
    if (portraits[talkLeft].speaker >= 0 && portraits[talkLeft].speaker == portraits[talkRight].speaker) {
        fail(p, line, "the same character on both sides");
        return false;
    }
    if (litName != "none") {
        int slot = slotByName(litName);
        if (slot < 0 || portraits[slot].speaker < 0) {
            setDataError(p.error, line, "lit=%s names no portrait of this step", litName.c_str());
            return false;
        }
        step->portrait[slot].lit = 1;
    }
    if (!enterList.empty() && enterList != "none") {
        size_t start = 0;
        // For "left,right" the names start at 0 and 5, and the next start, 11, lies past the size
        // of 10 and ends the loop. Using <= also visits the empty name after a trailing comma, so
        // "left," is refused.
        while (start <= enterList.size()) {
            size_t comma = enterList.find(',', start);
            if (comma == std::string::npos) comma = enterList.size();
            std::string name = enterList.substr(start, comma - start);
            int slot = slotByName(name);
            if (slot < 0 || portraits[slot].speaker < 0) {
                setDataError(p.error, line, "enter=%s names no portrait of this step", name.c_str());
                return false;
            }
            step->portrait[slot].entering = 1;
            start = comma + 1;
        }
    }
    // Opened only once the whole line has passed; the text lines that follow are stored in this
    // step until closeStep runs.
    p.open = step;
    return true;
}

// "result K"
bool parseResultLine(Parser& p, int line, const std::string& text) {
    // Also leaves no step open, so a text line after a result line is refused as standing outside
    // a step.
    if (!closeStep(p)) return false;
    if (!p.after) {
        fail(p, line, "result steps belong to after-wave scripts");
        return false;
    }
    // Skips the word "result". The caller matched it, so the text has at least six characters and
    // substr cannot throw.
    std::string value = text.substr(6);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    while (!value.empty() && (value[0] == ' ' || value[0] == '\t')) value.erase(0, 1);
    if (value.size() != 1 || value[0] < '0' || value[0] > '4') {
        setDataError(p.error, line, "result kind \"%s\" is not 0-4", value.c_str());
        return false;
    }
    TalkStep* step = newStep(p, line);
    if (!step) return false;
    step->result = value[0] - '0';
    p.sawResult = 1;
    return true;
}

// Walks the line once to check its characters and add up its width, then copies the bytes
// unchanged. Nothing is stored unless the whole line passes.
bool parseTextLine(Parser& p, int line, const std::string& text) {
    if (!p.open) {
        fail(p, line, "text outside a step");
        return false;
    }
    if (p.open->lineCount == 3) {
        fail(p, line, "more than three lines in one step");
        return false;
    }
    int width = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        unsigned code = 0;
        // A sequence cut short at the end of the line meets the terminating zero of c_str(), which
        // is no continuation byte, so decoding fails instead of reading on.
        int length = decodeUtf8(text.c_str() + pos, &code);
        if (length == 0) {
            setDataError(p.error, line, "broken UTF-8 at byte %d of the line", int(pos) + 1);
            return false;
        }
        if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) {
            fail(p, line, "control character in the text");
            return false;
        }
        if (code > 0xFFFF) {
            fail(p, line, "character outside Shift_JIS");
            return false;
        }
        // Must agree with talkCharAt, which measures the same way. "Ab" and one kana make 1 + 1 +
        // 2 = 4; 22 kana reach the limit of 44.
        width += code < 0x80 ? 1 : 2;
        pos += size_t(length);
    }
    // Applies to Shift_JIS measuring only. Under talkWidthPixels the caller has to measure with
    // the font, and just the buffer size below limits the line.
    if (p.widthRule == talkWidthShiftJis && width > kTalkMaxLineWidth) {
        setDataError(p.error, line, "line is %d Shift_JIS bytes wide, at most %d fit the talk frame", width,
                     kTalkMaxLineWidth);
        return false;
    }
    // At most 159 bytes pass, leaving one for the terminating zero. The copy below does not write
    // that zero; it is there because newStep cleared the buffer.
    if (text.size() >= size_t(kTalkLineBytes)) {
        setDataError(p.error, line, "line is %d bytes of UTF-8, at most %d fit a line", int(text.size()),
                     kTalkLineBytes - 1);
        return false;
    }
    // 44 bytes of width take at most 66 bytes of UTF-8, well inside a line buffer.
    std::memcpy(p.open->lines[p.open->lineCount], text.data(), text.size());
    p.open->lineCount++;
    return true;
}

// The word must end the text or be followed by a blank, so "steps" is ordinary talk text. A spoken
// line cannot begin with "step " or "result ", as it would be read as a directive.
bool startsWithWord(const std::string& text, const char* word) {
    size_t n = std::strlen(word);
    return text.compare(0, n, word) == 0 && (text.size() == n || text[n] == ' ' || text[n] == '\t');
}

void fillResultsOnly(TalkScript* script) {
    *script = TalkScript{};
    for (int i = 0; i < kTalkResultSteps; i++) {
        TalkStep& step = script->step[i];
        // As in newStep, an empty slot must be -1, or three portraits of speaker 0 would appear to
        // be set. The source line stays 0 because no file stands behind these steps.
        for (TalkPortrait& portrait : step.portrait) portrait.speaker = -1;
        step.result = kResultKinds[i];
    }
    script->stepCount = kTalkResultSteps;
}

}  // namespace

// ---- Characters -------------------------------------------------------------------------------

int talkCharAt(const char* text, int* sjisWidth) {
    unsigned code = 0;
    int length = text ? decodeUtf8(text, &code) : 0;
    // The end of the line, a broken sequence and a null text all give width 0 together with length
    // 0, so a caller can stop on either.
    if (sjisWidth) *sjisWidth = length == 0 ? 0 : code < 0x80 ? 1 : 2;
    return length;
}

int talkLineWidth(const char* text) {
    int width = 0, w = 0, length;
    // Stops at the first broken sequence as well as at the end; the result then covers only the
    // characters before it.
    while ((length = talkCharAt(text, &w)) > 0) {
        width += w;
        text += length;
    }
    return width;
}

// ---- Parsing and checking ---------------------------------------------------------------------

int parseTalkScript(const char* text, size_t size, int after, TalkScript* out, DataError* error, int widthRule) {
    *out = TalkScript{};
    Parser p{out, error, after, nullptr, 0, widthRule};
    size_t pos = 0;
    // A UTF-8 byte order mark would otherwise stick to the first word and keep "step" or "#" from
    // being recognised.
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) pos = 3;
    int line = 0;
    while (pos < size) {
        size_t end = pos;
        while (end < size && text[end] != '\n') end++;
        // Counted before blank and comment lines are skipped, so reported numbers match what an
        // editor shows.
        line++;
        std::string raw(text + pos, end - pos);
        // Steps over the newline. A last line without one leaves pos at size + 1, which ends the
        // loop too.
        pos = end + 1;
        if (raw.find('\0') != std::string::npos) {
            fail(p, line, "zero byte in the text");
            return -1;
        }
        while (!raw.empty() && (raw.back() == '\r' || raw.back() == ' ' || raw.back() == '\t')) raw.pop_back();
        size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        // Leading spaces and tabs are dropped from text lines as well, so they cannot indent a
        // spoken line.
        std::string body = raw.substr(first);
        if (body[0] == '#') continue;
        bool ok = startsWithWord(body, "step")     ? parseStepLine(p, line, body)
                  : startsWithWord(body, "result") ? parseResultLine(p, line, body)
                                                   : parseTextLine(p, line, body);
        if (!ok) return -1;
    }
    // No further line comes to close the last step, so it is checked here.
    if (!closeStep(p)) return -1;
    for (int i = 0; i < out->stepCount; i++)
        if (out->step[i].result < 0) out->talkSteps++;
    return 0;
}

int checkTalkScript(int stage, int after, const TalkScript& script, DataError* error) {
    if (stage < 0 || stage >= kStageCount) {
        setDataError(error, 0, "no stage %d", stage);
        return -1;
    }
    // In shape.spoken entry 0 counts instruction steps and entry k + 1 the steps of speaker k, the
    // same numbering as the text colours.
    const TalkShape& shape = after ? kStages[stage].talkAfter : kStages[stage].talkBefore;
    int lastLine = script.stepCount > 0 ? script.step[script.stepCount - 1].sourceLine : 0;
    int wantSteps = shape.steps + (after ? kTalkResultSteps : 0);
    // Talk steps are compared before the total, so a missing talk step is reported as such. With
    // 10 talk steps an after-wave script needs 16 in all.
    if (script.talkSteps != shape.steps) {
        setDataError(error, lastLine, "%d talk steps, the stage has %d", script.talkSteps, shape.steps);
        return -1;
    }
    if (script.stepCount != wantSteps) {
        setDataError(error, lastLine, "%d steps in all, the stage has %d", script.stepCount, wantSteps);
        return -1;
    }
    int spoken[10] = {};
    unsigned onScreen = 0;
    for (int i = 0; i < script.stepCount; i++) {
        const TalkStep& step = script.step[i];
        int line = step.sourceLine;
        // Past the talk the kinds must follow kResultKinds exactly. With 10 talk steps, index 14
        // is the fifth result step and must be kind 4.
        if (i >= shape.steps) {
            if (step.result != kResultKinds[i - shape.steps]) {
                setDataError(error, line, "step %d should be result %d", i + 1, kResultKinds[i - shape.steps]);
                return -1;
            }
            continue;
        }
        if (step.result >= 0) {
            setDataError(error, line, "step %d is a result step inside the talk", i + 1);
            return -1;
        }
        if (step.lineCount < 1 || step.lineCount > 3) {
            setDataError(error, line, "step %d has %d lines, 1 to 3 are shown", i + 1, step.lineCount);
            return -1;
        }
        int lit = -1, portraits = 0;
        for (int slot = 0; slot < 3; slot++) {
            const TalkPortrait& portrait = step.portrait[slot];
            if (portrait.speaker < 0) continue;
            portraits++;
            onScreen |= 1u << portrait.speaker;
            // The speaking counts double as the cast list: a character who never speaks in this
            // talk may not be shown in it either.
            if (shape.spoken[portrait.speaker + 1] == 0) {
                setDataError(error, line, "%s is not in this scene", kTalkSpeakerNames[portrait.speaker]);
                return -1;
            }
            if (portrait.lit) lit = portrait.speaker;
        }
        spoken[step.colour]++;
        // Colour 0 needs an empty screen; any other colour needs its own speaker lit. Colour 3
        // belongs to index 2, quendo, so lit=none leaves -1 and fails.
        if (step.colour == 0) {
            if (portraits != 0) {
                setDataError(error, line, "step %d: an instruction (colour 0) shows no portrait", i + 1);
                return -1;
            }
        } else if (lit != step.colour - 1) {
            setDataError(error, line, "step %d: colour %d is %s's, but the lit portrait is %s", i + 1, step.colour,
                         kTalkSpeakerNames[step.colour - 1], lit < 0 ? "none" : kTalkSpeakerNames[lit]);
            return -1;
        }
    }
    for (int c = 0; c < 10; c++) {
        if (spoken[c] != shape.spoken[c]) {
            setDataError(error, lastLine, "%s speaks in %d steps, the stage has %d",
                         c == 0 ? "the instruction" : kTalkSpeakerNames[c - 1], spoken[c], shape.spoken[c]);
            return -1;
        }
        // One bit per speaker was gathered from the portraits, so bit c - 1 answers for colour c.
        // Colour 0 has no speaker and is passed over.
        if (c > 0 && shape.spoken[c] > 0 && !(onScreen & (1u << (c - 1)))) {
            setDataError(error, lastLine, "%s speaks but is never on screen", kTalkSpeakerNames[c - 1]);
            return -1;
        }
    }
    // The first stage ends its talk on an instruction that stays up while the player builds.
    if (!after && kStages[stage].instructionStays && script.step[shape.steps - 1].colour != 0) {
        setDataError(error, script.step[shape.steps - 1].sourceLine,
                     "the last step of the first stage is the instruction: colour 0, no portrait");
        return -1;
    }
    return 0;
}

void talkScriptFileName(int stage, int after, char* out, size_t size) {
    std::snprintf(out, size, "%s_%02d.txt", after ? "after" : "before", stage);
}

// ---- Loading ----------------------------------------------------------------------------------

int loadTalkScriptsFrom(const char* folder, char* badPath, size_t badPathSize, DataError* error, int widthRule,
                        const char* fallback) {
    // Staging copies, so that a fault in a late file cannot leave a mix of old and new scripts in
    // use. Being static they stay off the stack, at roughly 26 KB a script, but two calls must not
    // overlap.
    static TalkScript before[kStageCount], after[kStageCount];
    std::string text;
    for (int stage = 0; stage < kStageCount; stage++) {
        for (int isAfter = 0; isAfter < 2; isAfter++) {
            TalkScript* script = isAfter ? &after[stage] : &before[stage];
            if (isAfter && !stageHasClosingTalk(stage)) {
                fillResultsOnly(script);  // the last stage goes straight to the result panel
                continue;
            }
            char name[32], path[1024];
            talkScriptFileName(stage, isAfter, name, sizeof name);
            std::snprintf(path, sizeof path, "%s/%s", folder, name);
            // Written before the file is opened, so that on any failure below the caller already
            // has the path to report.
            if (badPath && badPathSize) std::snprintf(badPath, badPathSize, "%s", path);
            int rule = widthRule;
            int opened = readDataFile(path, &text);
            // The fallback replaces a file that cannot be read, not one with a fault: a script
            // that opens but fails to parse or check ends the load.
            if (opened != 0 && fallback) {
                debugPrint("%s: missing, the script of %s is shown", path, fallback);
                std::snprintf(path, sizeof path, "%s/%s", fallback, name);
                if (badPath && badPathSize) std::snprintf(badPath, badPathSize, "%s", path);
                // The fallback folder holds the Japanese scripts, so its lines are measured in
                // Shift_JIS bytes even when the caller asked for pixels. The rule is set afresh
                // for each file.
                rule = talkWidthShiftJis;
                opened = readDataFile(path, &text);
            }
            if (opened != 0) {
                setDataError(error, 0, "cannot open the file");
                return -1;
            }
            if (parseTalkScript(text.data(), text.size(), isAfter, script, error, rule) != 0) return -1;
            if (checkTalkScript(stage, isAfter, *script, error) != 0) return -1;
        }
    }
    // A plain byte copy suffices because the records hold only integers and character arrays. A
    // member that owns memory, such as std::string, would break it.
    std::memcpy(s_before, before, sizeof s_before);
    std::memcpy(s_after, after, sizeof s_after);
    fillResultsOnly(&s_resultsOnly);
    s_loaded = true;
    s_loadedLanguage = language();  // the scripts in use stand for the language in use
    // An empty path marks success.
    if (badPath && badPathSize) badPath[0] = 0;
    return 0;
}

void loadTalkScripts() {
    // Makes the call cheap enough for each lookup; the language comparison is what triggers a
    // reload after a change.
    if (s_loaded && s_loadedLanguage == language()) return;
    char path[1024];
    DataError error{};
    std::string own = std::string("data/talk/") + language();
    int failed = languageIsSource()
                     ? loadTalkScriptsFrom("data/talk", path, sizeof path, &error)
                     : loadTalkScriptsFrom(own.c_str(), path, sizeof path, &error, talkWidthPixels, "data/talk");
    if (failed) fatalDataError(path, error.line, error.what);
}

// ---- Lookup -----------------------------------------------------------------------------------

int talkAfterStepCount(int stage, int mode) {
    // Taken from the stage table without loading any script. checkTalkScript holds each parsed
    // after-wave script to the same total, so the count agrees with what afterTalkStep can return.
    if (stage < 0 || stage >= kStageCount) return 0;
    return mode == 0 ? stageTalkAfterSteps(stage) + kTalkResultSteps : kTalkResultSteps;
}

const TalkStep* beforeTalkStep(int stage, int mode, int step) {
    // Hard mode has no talk before the wave, so this returns before any file is read.
    if (mode != 0 || stage < 0 || stage >= kStageCount) return nullptr;
    loadTalkScripts();
    const TalkScript& script = s_before[stage];
    // Steps count from 1 while the array counts from 0. Step 0, the lead-in pause, gives nullptr,
    // so nothing is drawn during it.
    return step >= 1 && step <= script.stepCount ? &script.step[step - 1] : nullptr;
}

const TalkStep* afterTalkStep(int stage, int mode, int step) {
    // The stage is checked in hard mode too, although the result-only script does not depend on
    // it.
    if (stage < 0 || stage >= kStageCount) return nullptr;
    loadTalkScripts();
    const TalkScript& script = mode == 0 ? s_after[stage] : s_resultsOnly;
    return step >= 1 && step <= script.stepCount ? &script.step[step - 1] : nullptr;
}
