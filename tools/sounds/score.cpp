// score.cpp — reading the sound sources.
#include "score.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>

namespace snd {

namespace {

// A written step before it has a place in time: its length is unstretched and its velocity is
// relative. The "at" command multiplies both by the line's options and gives each pitch in freqs
// its own note at the same beat.
struct Step {
    std::vector<float> freqs; // empty = rest, {0} = drum hit
    double beats;
    float velocity;
};

// Carries the place being read, so that any helper can report an error with it. fail writes
// through the error pointer without a test, so the caller must pass a real string. Because it
// returns false, a parser can write "return r.fail(...)" and stop in one statement.
struct Reader {
    std::string source;
    int line = 0;
    std::string* error;
    bool fail(const std::string& message) {
        *error = source + ":" + std::to_string(line) + ": " + message;
        return false;
    }
};

// Cuts the comment off and splits the rest at white space, so no word is ever empty and callers
// may look at word[0] freely. "C#5:1 # lead" gives the one word "C#5:1".
std::vector<std::string> splitWords(const std::string& text) {
    // A comment starts with '#' at the start of a word; inside a word it is a sharp (C#5).
    size_t cut = std::string::npos;
    for (size_t i = 0; i < text.size() && cut == std::string::npos; ++i)
        if (text[i] == '#' && (i == 0 || std::isspace((unsigned char)text[i - 1]))) cut = i;
    std::vector<std::string> words;
    // With no comment found, cut is still npos, and substr then takes the whole line.
    std::istringstream in(text.substr(0, cut));
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Reads a whole word as a finite number. On failure *v may already have been overwritten, so
// callers must not use it then.
bool toNumber(const std::string& s, double* v) {
    if (s.empty()) return false;
    char* end = nullptr;
    // "a/b" reads as a fraction so durations such as 1/3 stay exact.
    const size_t slash = s.find('/');
    if (slash != std::string::npos) {
        double a, b;
        // Both sides go through toNumber again, split at the first slash, so "1/2/4" is 1/(2/4) =
        // 2. A zero divisor is refused here, before the division.
        if (!toNumber(s.substr(0, slash), &a) || !toNumber(s.substr(slash + 1), &b) || b == 0) return false;
        *v = a / b;
        return true;
    }
    *v = std::strtod(s.c_str(), &end);
    // Text left over after the number, as in "12ms", fails the test on *end. strtod also accepts
    // "inf" and "nan", which the finite test turns away.
    return end && *end == 0 && std::isfinite(*v);
}

bool toFloat(const std::string& s, float* v) {
    double d;
    if (!toNumber(s, &d)) return false;
    *v = (float)d;
    return true;
}

// "a>b" is a sweep from a to b; a single number holds still.
bool toSweep(const std::string& s, float* a, float* b) {
    // "800>200" gives a = 800 and b = 200; "800" gives 800 for both. If the second half is bad, *a
    // has already been set, so the caller has to drop the result.
    const size_t gt = s.find('>');
    if (gt == std::string::npos) { if (!toFloat(s, a)) return false; *b = *a; return true; }
    return toFloat(s.substr(0, gt), a) && toFloat(s.substr(gt + 1), b);
}

// Both numbers are required: a word without the separator fails instead of leaving the second
// value at its default.
bool toPair(const std::string& s, char sep, float* a, float* b) {
    const size_t at = s.find(sep);
    return at != std::string::npos && toFloat(s.substr(0, at), a) && toFloat(s.substr(at + 1), b);
}

// One table serves both instruments and effect layers. The waves that only one of them accepts are
// refused later, by parseInstrument and parseEffects.
struct WaveName { const char* name; Wave wave; };
constexpr WaveName kWaves[] = {
    {"sine", Wave::Sine}, {"tri", Wave::Tri}, {"saw", Wave::Saw}, {"square", Wave::Square},
    {"pluck", Wave::Pluck}, {"fm", Wave::Fm}, {"pad", Wave::Pad}, {"noise", Wave::Noise},
    {"organ", Wave::Organ}, {"kick", Wave::Kick}, {"snare", Wave::Snare}, {"hat", Wave::Hat},
    {"crash", Wave::Crash}, {"tick", Wave::Tick}, {"tom", Wave::Tom}, {"shaker", Wave::Shaker},
    {"crackle", Wave::Crackle},
};

bool toWave(const std::string& s, Wave* w) {
    for (const WaveName& n : kWaves)
        if (s == n.name) { *w = n.wave; return true; }
    return false;
}

// Splits at the first '=', so a further one stays in the value. An empty key or an empty value
// counts as a failure, which the callers report as a missing key=value.
bool splitKey(const std::string& word, std::string* key, std::string* value) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == word.size()) return false;
    *key = word.substr(0, eq);
    *value = word.substr(eq + 1);
    return true;
}

// Fills *in from the words of an "inst" line. Settings may come in any order, and those not
// written keep the defaults that Instrument starts with. The limits are therefore checked after
// the loop, when all values are known.
bool parseInstrument(Reader& r, const std::vector<std::string>& w, Instrument* in) {
    if (w.size() < 3) return r.fail("inst needs a name and a wave");
    in->name = w[1];
    if (!toWave(w[2], &in->wave)) return r.fail("unknown wave '" + w[2] + "'");
    if (in->wave == Wave::Crackle) return r.fail("crackle is an effect layer, not an instrument");
    for (size_t i = 3; i < w.size(); ++i) {
        std::string key, value;
        if (!splitKey(w[i], &key, &value)) return r.fail("expected key=value, got '" + w[i] + "'");
        bool ok = true;
        if (key == "vibrato") ok = toPair(value, ':', &in->vibratoRate, &in->vibratoDepth);
        else {
            // The table points straight into *in, so a new plain float setting needs just one more
            // row. When a key is written twice, the later value wins.
            struct Field { const char* key; float* value; };
            const Field fields[] = {
                {"attack", &in->attack}, {"decay", &in->decay}, {"sustain", &in->sustain},
                {"release", &in->release}, {"gate", &in->gate}, {"gain", &in->gain}, {"pan", &in->pan},
                {"reverb", &in->reverb}, {"cutoff", &in->cutoff}, {"cutoffenv", &in->cutoffEnv},
                {"q", &in->resonance}, {"vibdelay", &in->vibratoDelay}, {"detune", &in->detune},
                {"ratio", &in->ratio}, {"index", &in->index}, {"indexdecay", &in->indexDecay},
                {"width", &in->width}, {"bright", &in->brightness}, {"octave", &in->octave},
                {"loose", &in->loose}, {"vary", &in->vary},
            };
            const Field* f = nullptr;
            for (const Field& c : fields)
                if (key == c.key) f = &c;
            if (!f) return r.fail("unknown instrument setting '" + key + "'");
            ok = toFloat(value, f->value);
        }
        if (!ok) return r.fail("bad value for " + key + ": '" + value + "'");
    }
    // This relies on the order of the Wave enumerators: Kick and those after it are treated as
    // drums, as renderLayer also does. A pitched wave added after Kick would be held to the drum
    // rule.
    if (in->decay <= 0 && in->wave >= Wave::Kick) return r.fail("a drum needs decay > 0");
    if (in->attack < 0 || in->release < 0 || in->gate <= 0 || in->gain < 0) return r.fail("negative time or level");
    // Only the upper limits are checked, because a negative loose or vary has a meaning:
    // playedOffset then uses the piece's own "humanize" value.
    if (in->loose > 60 || in->vary > 0.5f) return r.fail("loose is at most 60 ms, vary at most 0.5");
    return true;
}

// One written step: "D5:1", "D4+F#4+A4:2@0.8", "x:0.5", "-:1".
bool parseStep(Reader& r, const std::string& word, Step* step) {
    const size_t colon = word.rfind(':');
    if (colon == std::string::npos || colon == 0) return r.fail("expected pitch:beats, got '" + word + "'");
    std::string pitch = word.substr(0, colon), rest = word.substr(colon + 1);
    step->velocity = 1.0f;
    const size_t at = rest.find('@');
    if (at != std::string::npos) {
        if (!toFloat(rest.substr(at + 1), &step->velocity) || step->velocity < 0)
            return r.fail("bad velocity in '" + word + "'");
        rest = rest.substr(0, at);
    }
    if (!toNumber(rest, &step->beats) || step->beats <= 0) return r.fail("bad duration in '" + word + "'");
    // Cleared before the rest returns, since an empty list is what marks a rest.
    step->freqs.clear();
    if (pitch == "-") return true;
    if (pitch == "x") { step->freqs.push_back(0.0f); return true; }
    size_t start = 0;
    // The test is <= so that a trailing '+', as in "D4+", still hands an empty name to
    // noteFrequency instead of being dropped without notice.
    while (start <= pitch.size()) {
        const size_t plus = pitch.find('+', start);
        const std::string one = pitch.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        float f;
        if (!noteFrequency(one, &f)) return r.fail("unknown note '" + one + "' in '" + word + "'");
        step->freqs.push_back(f);
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    return true;
}

// Turns words into steps for both "pattern" and "at". A pattern passes null for repeat, and then
// words such as "*2" are read as steps and refused for lack of a colon. The other option pointers
// are used only when repeat is set, so pass all four or none.
bool parseSteps(Reader& r, const std::vector<std::string>& words, size_t from,
                const std::map<std::string, std::vector<Step>>& patterns, std::vector<Step>* steps,
                int* repeat, float* transpose, float* velocity, double* stretch) {
    for (size_t i = from; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w[0] == '$') {
            auto it = patterns.find(w.substr(1));
            if (it == patterns.end()) return r.fail("unknown pattern '" + w + "'");
            // The pattern's steps are copied in at this point. A pattern must therefore be written
            // before its use, and lines that extend it later do not change what was already
            // placed.
            steps->insert(steps->end(), it->second.begin(), it->second.end());
        } else if (repeat && (w[0] == '*' || w[0] == '^' || w[0] == '%' || w[0] == '&')) {
            // An option holds for the whole line wherever it stands among the steps, because it is
            // only stored here and applied by the caller. If it is given twice, the last one
            // counts.
            double v;
            if (!toNumber(w.substr(1), &v)) return r.fail("bad option '" + w + "'");
            if (w[0] == '*') {
                if (v < 1 || v > 256 || v != std::floor(v)) return r.fail("repeat count must be 1..256");
                *repeat = (int)v;
            } else if (w[0] == '&') {
                if (v <= 0 || v > 16) return r.fail("stretch must be 0..16");
                *stretch = v;
            } else if (w[0] == '^') *transpose = (float)v;
            else *velocity = (float)v;
        } else {
            Step s;
            if (!parseStep(r, w, &s)) return false;
            steps->push_back(s);
        }
    }
    return true;
}

// A position is beats, or "bN" / "bN+beats" for bar N counted from 1.
bool toPosition(Reader& r, const std::string& pos, int meter, double* beat) {
    // With a meter of 4, "b3+1.5" is (3 - 1) * 4 + 1.5 = beat 9.5. The result counts from the
    // start of the section. The meter is the one in force when the line is read, so a "meter" line
    // affects only the positions below it.
    if (pos[0] == 'b') {
        const size_t plus = pos.find('+');
        double bar, extra = 0;
        if (!toNumber(pos.substr(1, plus == std::string::npos ? std::string::npos : plus - 1), &bar) || bar < 1 ||
            (plus != std::string::npos && !toNumber(pos.substr(plus + 1), &extra)))
            return r.fail("bad position '" + pos + "'");
        *beat = (bar - 1) * meter + extra;
    } else if (!toNumber(pos, beat) || *beat < 0) return r.fail("bad position '" + pos + "'");
    return true;
}

// "intro" and "main" are the same section 0: the first suits a looping piece, the second a piece
// played once. The number also indexes the dyn lists in parsePiece.
bool toSection(Reader& r, const std::string& word, int* section) {
    if (word == "intro" || word == "main") *section = 0;
    else if (word == "body") *section = 1;
    else return r.fail("unknown section '" + word + "' (intro, body or main)");
    return true;
}

// The level, in dB, that a section's dynamics give at `beat`: straight lines between the marks,
// the first mark's level before it and the last one's after it.
double levelAt(const std::vector<std::pair<double, double>>& marks, double beat) {
    // Without marks the level is 0 dB, which leaves velocities as written.
    if (marks.empty()) return 0;
    if (beat <= marks.front().first) return marks.front().second;
    for (size_t i = 1; i < marks.size(); ++i)
        if (beat < marks[i].first) {
            // With marks at beat 0 (-6 dB) and beat 8 (0 dB), beat 4 gives -6 + 6 * 4 / 8 = -3 dB.
            // The b1 > b0 test keeps two marks at one beat from dividing by zero.
            const auto& [b0, d0] = marks[i - 1];
            const auto& [b1, d1] = marks[i];
            return b1 > b0 ? d0 + (d1 - d0) * (beat - b0) / (b1 - b0) : d1;
        }
    return marks.back().second;
}

} // namespace

// Reads the commands from top to bottom, then checks the piece as a whole and applies the
// dynamics. Instruments and patterns must be defined above the lines that use them. It stops at
// the first error, and *out then holds whatever had been read so far.
bool parsePiece(const std::string& text, const std::string& source, Piece* out, std::string* error) {
    *out = Piece();
    Reader r{source, 0, error};
    std::map<std::string, std::vector<Step>> patterns;
    std::map<std::string, int> instruments;
    std::vector<std::pair<double, double>> dyn[2];
    std::istringstream lines(text);
    std::string raw;
    // Remembers an explicit "channels" line, so that the choice made from the file ending further
    // down does not override it.
    bool channelsSet = false;
    while (std::getline(lines, raw)) {
        ++r.line;
        const std::vector<std::string> w = splitWords(raw);
        if (w.empty()) continue;
        const std::string& cmd = w[0];
        // On failure this has already written an error, so a caller may simply return false.
        // Callers that go on to r.fail replace it with a more exact message.
        auto number = [&](size_t i, double* v) {
            return i < w.size() && toNumber(w[i], v) ? true : r.fail("'" + cmd + "' needs a number");
        };
        double v = 0;
        if (cmd == "file") {
            if (w.size() != 2) return r.fail("file needs one path");
            out->file = w[1];
        } else if (cmd == "loop") {
            if (!number(1, &v) || v <= 0 || v != std::floor(v)) return r.fail("loop needs whole milliseconds > 0");
            out->loopMs = (int)v;
        } else if (cmd == "intro" || cmd == "body" || cmd == "tempo" || cmd == "length" || cmd == "tail") {
            if (!number(1, &v) || v <= 0) return r.fail(cmd + " needs a number > 0");
            if (cmd == "intro") out->introBeats = v;
            else if (cmd == "body") out->bodyBeats = v;
            else if (cmd == "tempo") out->tempo = v;
            else if (cmd == "length") out->lengthBeats = v;
            else out->tail = (float)v;
        } else if (cmd == "meter") {
            if (!number(1, &v) || v < 1 || v > 16 || v != std::floor(v)) return r.fail("meter needs 1..16 beats");
            out->meter = (int)v;
        } else if (cmd == "channels") {
            if (!number(1, &v) || (v != 1 && v != 2)) return r.fail("channels is 1 or 2");
            out->channels = (int)v;
            channelsSet = true;
        } else if (cmd == "reverb") {
            double room, damp;
            if (!number(1, &v) || !number(2, &room) || !number(3, &damp)) return false;
            if (v < 0 || room < 0 || room > 0.95 || damp < 0 || damp > 1) return r.fail("reverb: wet >= 0, room 0..0.95, damping 0..1");
            out->reverbWet = (float)v; out->room = (float)room; out->damping = (float)damp;
        } else if (cmd == "inst") {
            Instrument in;
            if (!parseInstrument(r, w, &in)) return false;
            if (instruments.count(in.name)) return r.fail("instrument '" + in.name + "' defined twice");
            // Notes refer to an instrument by its index in out->instruments, so that list may only
            // grow at the end; reordering it would give notes the wrong sound.
            instruments[in.name] = (int)out->instruments.size();
            out->instruments.push_back(in);
        } else if (cmd == "pattern") {
            if (w.size() < 3) return r.fail("pattern needs a name and steps");
            std::vector<Step> steps;
            if (!parseSteps(r, w, 2, patterns, &steps, nullptr, nullptr, nullptr, nullptr)) return false;
            // Steps are added to a pattern of the same name, so a long one can span several lines.
            // The entry is fetched only after parsing, so naming a pattern inside its own first
            // line is still an unknown pattern.
            std::vector<Step>& p = patterns[w[1]];
            p.insert(p.end(), steps.begin(), steps.end());
        } else if (cmd == "humanize") {
            double vary;
            if (!number(1, &v) || !number(2, &vary)) return false;
            if (v < 0 || v > 60 || vary < 0 || vary > 0.5) return r.fail("humanize: 0..60 ms, then a velocity spread 0..0.5");
            out->looseMs = (float)v;
            out->vary = (float)vary;
        } else if (cmd == "dyn") {
            // dyn SECTION POS dB [POS dB ...]: the section's loudness marks, applied to its notes' velocities.
            int section;
            // Command, section and pairs make an even word count: one pair gives 4 words, two give
            // 6.
            if (w.size() < 4 || w.size() % 2 != 0) return r.fail("dyn needs a section and position/dB pairs");
            if (!toSection(r, w[1], &section)) return false;
            for (size_t i = 2; i + 1 < w.size(); i += 2) {
                double beat, db;
                if (!toPosition(r, w[i], out->meter, &beat)) return false;
                if (!toNumber(w[i + 1], &db) || db < -24 || db > 12) return r.fail("dyn levels are dB, -24..12");
                // The marks must rise across all "dyn" lines of a section, not just within one,
                // because levelAt walks them in order.
                if (!dyn[section].empty() && beat <= dyn[section].back().first)
                    return r.fail("dyn positions must rise: '" + w[i] + "'");
                dyn[section].push_back({beat, db});
            }
        } else if (cmd == "copy") {
            // copy SECTION FROM UNTIL TO [name ... | !name ...] [^semitones] [%velocity]: the notes written
            // so far that start in FROM..UNTIL, played again from TO (of the chosen instruments only).
            int section;
            double from, until, to;
            if (w.size() < 5) return r.fail("copy needs a section, a start, an end and a destination");
            if (!toSection(r, w[1], &section) || !toPosition(r, w[2], out->meter, &from) ||
                !toPosition(r, w[3], out->meter, &until) || !toPosition(r, w[4], out->meter, &to))
                return false;
            if (until <= from) return r.fail("copy: the end must come after the start");
            std::vector<int> only, except;
            float transpose = 0, velocity = 1;
            for (size_t i = 5; i < w.size(); ++i) {
                const std::string& word = w[i];
                if (word[0] == '^' || word[0] == '%') {
                    double x;
                    if (!toNumber(word.substr(1), &x) || (word[0] == '%' && x < 0)) return r.fail("bad option '" + word + "'");
                    (word[0] == '^' ? transpose : velocity) = (float)x;
                    continue;
                }
                const bool skip = word[0] == '!';
                auto it = instruments.find(skip ? word.substr(1) : word);
                if (it == instruments.end()) return r.fail("unknown instrument '" + word + "'");
                (skip ? except : only).push_back(it->second);
            }
            // Semitones become a frequency factor: ^12 gives 2, ^-12 gives 0.5, and no option
            // gives 1.
            const float shift = std::exp2(transpose / 12.0f);
            auto chosen = [&](int inst) {
                auto has = [inst](const std::vector<int>& v) { return std::find(v.begin(), v.end(), inst) != v.end(); };
                // With no plain names every instrument is taken; a name with '!' is left out in
                // either case.
                return (only.empty() || has(only)) && !has(except);
            };
            // The count is fixed before the loop. Otherwise copies that land inside FROM..UNTIL
            // would be copied again, and the loop might not end.
            const size_t count = out->notes.size();
            size_t copied = 0;
            for (size_t i = 0; i < count; ++i) {
                // Taken by value, because push_back below may move the vector's storage and leave
                // a reference dangling.
                const NoteEvent n = out->notes[i];
                // The range includes its start but not its end, so two adjoining copies never take
                // the same note twice. The small tolerance absorbs rounding in beats that were
                // added up from fractions such as 1/3.
                if (n.section != section || n.beat < from - 1e-9 || n.beat >= until - 1e-9 || !chosen(n.instrument)) continue;
                const bool drum = n.freq == 0;
                // A note at beat 9 copied from 8 to 16 lands on 9 - 8 + 16 = 17. It carries the
                // line of the "copy" command, so a later error about its position points there.
                out->notes.push_back({n.instrument, section, n.beat - from + to, n.beats, drum ? 0.0f : n.freq * shift,
                                      n.velocity * velocity, r.line});
                ++copied;
            }
            if (copied == 0) return r.fail("copy: no notes to copy there");
        } else if (cmd == "at") {
            if (w.size() < 5) return r.fail("at needs a section, a position, an instrument and steps");
            int section;
            if (!toSection(r, w[1], &section)) return false;
            double beat;
            if (!toPosition(r, w[2], out->meter, &beat)) return false;
            auto inst = instruments.find(w[3]);
            if (inst == instruments.end()) return r.fail("unknown instrument '" + w[3] + "'");
            std::vector<Step> steps;
            int repeat = 1;
            float transpose = 0, velocity = 1;
            double stretch = 1;
            if (!parseSteps(r, w, 4, patterns, &steps, &repeat, &transpose, &velocity, &stretch)) return false;
            // Reached when the line holds nothing but options, such as "*2".
            if (steps.empty()) return r.fail("no steps");
            const float shift = std::exp2(transpose / 12.0f);
            // The beat runs on through all repeats. Steps "D5:1 -:1" with "*2" and "&1/2" last
            // half a beat each, so from beat 0 the D5 falls on 0 and 1. A rest adds no note but
            // still moves the beat, and a drum's frequency of 0 stays 0 under any shift.
            for (int k = 0; k < repeat; ++k)
                for (const Step& s : steps) {
                    for (float f : s.freqs)
                        out->notes.push_back({inst->second, section, beat, s.beats * stretch, f * shift, s.velocity * velocity, r.line});
                    beat += s.beats * stretch;
                }
        } else {
            return r.fail("unknown command '" + cmd + "'");
        }
    }
    r.line = 0;
    // For errors that belong to the piece and not to one line, so the message has no line number.
    auto whole = [&](const std::string& m) { *error = source + ": " + m; return false; };
    if (out->file.empty()) return whole("no 'file' line");
    if (out->file.find("..") != std::string::npos || out->file[0] == '/') return whole("file must stay inside data/");
    // Without a "channels" line, a file that does not end in ".ogg" becomes mono. The size test
    // comes first so that substr never starts before the beginning of a short name.
    if (!channelsSet && out->file.size() > 4 && out->file.substr(out->file.size() - 4) != ".ogg") out->channels = 1;
    if (out->loopMs > 0) {
        if (out->introBeats <= 0 || out->bodyBeats <= 0) return whole("a looping piece needs 'intro' and 'body' beats");
        // A loop fixes the tempo and replaces any "tempo" line: an intro of 16 beats in 8000 ms
        // gives 16 * 60000 / 8000 = 120 beats a minute.
        out->tempo = out->introBeats * 60000.0 / out->loopMs;
    } else if (out->tempo <= 0 || out->lengthBeats <= 0) {
        return whole("a piece without 'loop' needs 'tempo' and 'length'");
    }
    for (const NoteEvent& n : out->notes) {
        const double limit = out->loopMs > 0 ? (n.section == 0 ? out->introBeats : out->bodyBeats) : out->lengthBeats;
        // Only the start of a note has to lie inside its section; it may sound past the end. This
        // waits until all lines are read, since the lengths may be written below the notes.
        if (n.beat >= limit - 1e-9) {
            r.line = n.line;
            return r.fail("a note starts at beat " + std::to_string(n.beat) + ", past its section's end (" +
                          std::to_string(limit) + ")");
        }
        if (out->loopMs <= 0 && n.section == 1) { r.line = n.line; return r.fail("a piece without a loop has no body"); }
    }
    // Applied last, so "dyn" lines may stand anywhere, and a copied note takes the level of the
    // place it was copied to. A level of -6 dB multiplies the velocity by about 0.5.
    for (NoteEvent& n : out->notes) n.velocity *= (float)std::pow(10.0, levelAt(dyn[n.section], n.beat) / 20);
    return true;
}

// Finds the stretch of `bars` bars that comes back most often in the looping body and returns how
// often it occurs, itself included. One stretch starts at each bar, so they may overlap. With 16
// beats in 4/4 and bars 3-4 repeating bars 1-2, two-bar stretches give 2 and *where = 1, a bar
// counted from 1. Silent stretches equal one another too.
int phraseRepeats(const Piece& p, int bars, int* where) {
    if (where) *where = 0;
    if (p.loopMs <= 0) return 0;
    const double length = p.bodyBeats, span = (double)bars * p.meter;
    // A last, incomplete bar still counts as a start: 18 beats at a meter of 4 give 5. The
    // tolerance keeps a rounding error from adding one more.
    const int starts = (int)std::ceil(length / p.meter - 1e-9);
    // A note as written, relative to the stretch's start: what makes two stretches sound alike. How
    // loud it is does not count: the same phrase a little softer is still the same phrase.
    using Key = std::tuple<int, long, long, long, long>;
    std::vector<std::vector<Key>> stretches((size_t)starts);
    for (int s = 0; s < starts; ++s) {
        const double start = (double)s * p.meter;
        for (const NoteEvent& n : p.notes) {
            if (n.section != 1) continue;
            // The body loops, so a stretch near its end goes on at its beginning. With length 16
            // and start 12, a note on beat 1 is at 1 - 12 + 16 = 5 beats into the stretch. Adding
            // length keeps fmod's argument from going negative.
            const double at = std::fmod(n.beat - start + length, length);
            if (at >= span - 1e-9) continue;
            // Times are rounded to 1/960 beat and pitches to 1/100 Hz, so that tiny rounding
            // differences do not make equal phrases differ.
            stretches[(size_t)s].emplace_back(n.instrument, std::lround(at * 960), std::lround(n.freq * 100),
                                              std::lround(n.beats * 960), 0L);
        }
        // Sorted so that the order in which notes were written does not affect the comparison.
        std::sort(stretches[(size_t)s].begin(), stretches[(size_t)s].end());
    }
    int most = 0;
    for (int s = 0; s < starts; ++s) {
        int same = 0;
        for (int t = 0; t < starts; ++t) same += stretches[(size_t)s] == stretches[(size_t)t];
        // The strict comparison keeps the earliest bar when several stretches repeat equally
        // often.
        if (same > most) {
            most = same;
            if (where) *where = s + 1;
        }
    }
    return most;
}

// Reads "sound ... end" blocks, one Effect each. A null cur means no block is open; it decides
// which commands are allowed. On an error *out keeps the effects read up to then, the last one
// perhaps incomplete.
bool parseEffects(const std::string& text, const std::string& source, std::vector<Effect>* out, std::string* error) {
    out->clear();
    Reader r{source, 0, error};
    std::istringstream lines(text);
    std::string raw;
    Effect* cur = nullptr;
    while (std::getline(lines, raw)) {
        ++r.line;
        const std::vector<std::string> w = splitWords(raw);
        if (w.empty()) continue;
        const std::string& cmd = w[0];
        if (cmd == "sound") {
            if (cur) return r.fail("'sound' before the previous one's 'end'");
            if (w.size() != 2) return r.fail("sound needs one path");
            if (w[1].find("..") != std::string::npos || w[1][0] == '/') return r.fail("file must stay inside data/");
            out->push_back(Effect());
            // This pointer into the vector stays valid while the block is open, because another
            // effect is only added once "end" has set cur back to null.
            cur = &out->back();
            cur->file = w[1];
            // Kept so that a missing "end", noticed only at the end of the text, can be reported
            // at the line where the sound began.
            cur->line = r.line;
            continue;
        }
        if (!cur) return r.fail("'" + cmd + "' outside a sound ... end block");
        double v;
        if (cmd == "end") {
            if (cur->layers.empty()) return r.fail("a sound without layers");
            cur = nullptr;
        } else if (cmd == "level") {
            if (w.size() != 2 || !toNumber(w[1], &v) || v < -24 || v > 6) return r.fail("level is dB, -24..6");
            cur->level = (float)v;
        } else if (cmd == "channels") {
            if (w.size() != 2 || !toNumber(w[1], &v) || (v != 1 && v != 2)) return r.fail("channels is 1 or 2");
            cur->channels = (int)v;
        } else if (cmd == "reverb") {
            double room;
            if (w.size() != 3 || !toNumber(w[1], &v) || !toNumber(w[2], &room) || v < 0 || room < 0 || room > 0.95)
                return r.fail("reverb needs wet >= 0 and room 0..0.95");
            cur->reverbWet = (float)v;
            cur->room = (float)room;
        } else if (cmd == "layer") {
            if (w.size() < 2) return r.fail("layer needs a wave");
            Layer l;
            if (!toWave(w[1], &l.wave) || l.wave == Wave::Pad || l.wave == Wave::Organ)
                return r.fail("unknown layer wave '" + w[1] + "'");
            for (size_t i = 2; i < w.size(); ++i) {
                std::string key, value;
                if (!splitKey(w[i], &key, &value)) return r.fail("expected key=value, got '" + w[i] + "'");
                bool ok;
                // Both ends of a sweep must be above zero, because renderLayer divides one by the
                // other and raises the ratio to a power. For lp and hp, a start of 0 there means
                // the filter is off.
                if (key == "freq") ok = toSweep(value, &l.freq0, &l.freq1) && l.freq0 > 0 && l.freq1 > 0;
                else if (key == "lp") ok = toSweep(value, &l.lp0, &l.lp1) && l.lp0 > 0 && l.lp1 > 0;
                else if (key == "hp") ok = toSweep(value, &l.hp0, &l.hp1) && l.hp0 > 0 && l.hp1 > 0;
                else if (key == "vib") ok = toPair(value, ':', &l.vibRate, &l.vibDepth);
                else if (key == "repeat") {
                    // repeat=N:gap[:fall[:step]]
                    std::vector<float> parts;
                    // "repeat=4:0.1:0.7:2" plays the layer 4 times, 0.1 s apart, each at 0.7 of
                    // the gain before and 2 semitones higher. In renderEffect the third play
                    // starts 0.2 s after the first, at 0.49 of the gain and 4 semitones up.
                    std::stringstream ss(value);
                    std::string part;
                    ok = true;
                    while (std::getline(ss, part, ':')) {
                        float f;
                        if (!toFloat(part, &f)) { ok = false; break; }
                        parts.push_back(f);
                    }
                    ok = ok && parts.size() >= 2 && parts.size() <= 4 && parts[0] >= 1 && parts[0] <= 64 && parts[1] >= 0;
                    if (ok) {
                        // The cast drops a fraction, so a count of 2.9 plays twice.
                        l.repeats = (int)parts[0];
                        l.gap = parts[1];
                        if (parts.size() > 2) l.fall = parts[2];
                        if (parts.size() > 3) l.step = parts[3];
                    }
                } else {
                    struct Field { const char* key; float* value; };
                    const Field fields[] = {
                        {"at", &l.at}, {"len", &l.length}, {"attack", &l.attack}, {"decay", &l.decay},
                        {"release", &l.release}, {"gain", &l.gain}, {"q", &l.q}, {"ratio", &l.ratio},
                        {"index", &l.index}, {"indexdecay", &l.indexDecay}, {"density", &l.density},
                        {"bright", &l.brightness},
                    };
                    const Field* f = nullptr;
                    for (const Field& c : fields)
                        if (key == c.key) f = &c;
                    if (!f) return r.fail("unknown layer setting '" + key + "'");
                    // Unlike instrument settings, no plain layer setting may be negative.
                    ok = toFloat(value, f->value) && *f->value >= 0;
                }
                if (!ok) return r.fail("bad value for " + key + ": '" + value + "'");
            }
            // Checked after all settings, since "len" may stand anywhere on the line. renderEffect
            // sizes its buffers from this length.
            if (l.length <= 0 || l.length > 10) return r.fail("len must be 0..10 seconds");
            cur->layers.push_back(l);
        } else {
            return r.fail("unknown command '" + cmd + "'");
        }
    }
    if (cur) { r.line = cur->line; return r.fail("sound without 'end'"); }
    return true;
}

} // namespace snd
