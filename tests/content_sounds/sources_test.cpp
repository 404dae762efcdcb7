// The sound tool: its readable sources, their errors, and the loop render that makes seams vanish.
#include "score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the sound tool's parsers on short inline sources and on the shipped tracks, then its
// renderer and limiter on what they yield. The parser tests stop at the note list or the error
// text, while the render tests go on to compare samples, peaks and loudness. Each test builds its
// own pieces or effects, so their order does not matter. Expected beats, frames and levels are
// worked out by hand from the inline text, so editing a source line means working them out again.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const std::filesystem::path kContent = std::filesystem::path(LW_SOURCE_DIR) / "content" / "sounds";

TEST(SoundSources, ShippedTracksKeepTheCatalogueLoopPoints) {
    // These loop points repeat the tables in catalogue_test.cpp, which hold the built audio to the
    // same numbers, so moving one means changing every table. The file names here leave out the
    // data/ prefix used there.
    struct Expect { const char* source; const char* file; int loopMs; };
    const Expect expect[] = {
        {"bgm_title.track", "bgm/bgm_title.ogg", 5180},          {"bgm_meeting.track", "bgm/bgm_meeting.ogg", 1978},
        {"bgm_stage_00.track", "bgm/bgm_stage_00.ogg", 6080},    {"bgm_stage_06.track", "bgm/bgm_stage_06.ogg", 10650},
        {"bgm_stage_10.track", "bgm/bgm_stage_10.ogg", 23000},   {"bgm_stage_14.track", "bgm/bgm_stage_14.ogg", 6384},
        {"bgm_stage_18.track", "bgm/bgm_stage_18.ogg", 12607},
    };
    for (const Expect& e : expect) {
        snd::Piece p;
        std::string error;
        const auto path = kContent / "music" / e.source;
        ASSERT_TRUE(snd::parsePiece(readFile(path), path.string(), &p, &error)) << error;
        EXPECT_EQ(p.file, e.file);
        EXPECT_EQ(p.loopMs, e.loopMs) << e.source;
        EXPECT_EQ(p.channels, 2) << e.source;
        EXPECT_FALSE(p.notes.empty()) << e.source;
    }
}

TEST(SoundSources, ErrorsNameTheFileAndLine) {
    const std::string head = "file bgm/x.ogg\nloop 1000\nintro 4\nbody 8\ninst a sine\n";
    struct Case { std::string text; std::string expect; };
    // Errors about one line carry its number. Those about the piece as a whole, such as a header
    // line that was not given, carry the file name alone.
    const Case cases[] = {
        {head + "tempo fast\n", "t.track:6: tempo needs a number"},
        {head + "at body 0 b C4:1\n", "t.track:6: unknown instrument 'b'"},
        {head + "at body 0 a H4:1\n", "t.track:6: unknown note 'H4'"},
        {head + "at body 0 a C4\n", "t.track:6: expected pitch:beats"},
        {head + "at body 0 a C4:0\n", "t.track:6: bad duration"},
        {head + "at body 7 a C4:1 D4:1\n", "t.track:6: a note starts at beat 8"},
        {head + "at intro b2 a C4:1\n", "t.track:6: a note starts at beat 4"},
        {head + "at coda 0 a C4:1\n", "t.track:6: unknown section 'coda'"},
        {head + "at body 0 a $tune\n", "t.track:6: unknown pattern '$tune'"},
        {head + "inst a sine\n", "t.track:6: instrument 'a' defined twice"},
        {head + "inst c violin\n", "t.track:6: unknown wave 'violin'"},
        {head + "inst c sine warmth=3\n", "t.track:6: unknown instrument setting 'warmth'"},
        {head + "inst c kick decay=0\n", "t.track:6: a drum needs decay > 0"},
        {head + "at body 0 a *0 C4:1\n", "t.track:6: repeat count"},
        {head + "humanize 100 0.1\n", "t.track:6: humanize: 0..60 ms"},
        {head + "inst c sine loose=90\n", "t.track:6: loose is at most 60 ms"},
        {head + "dyn body b1 0 b1 -3\n", "t.track:6: dyn positions must rise"},
        {head + "dyn body b1\n", "t.track:6: dyn needs a section and position/dB pairs"},
        {head + "dyn body b1 -40\n", "t.track:6: dyn levels are dB"},
        {head + "copy body b1 b2 b2\n", "t.track:6: copy: no notes to copy there"},
        {head + "at body 0 a C4:1\ncopy body b2 b1 b2\n", "t.track:7: copy: the end must come after"},
        {head + "at body 0 a C4:1\ncopy body b1 b2 b2 z\n", "t.track:7: unknown instrument 'z'"},
        {head + "at body 0 a C4:1\ncopy body b1 b2 b3\n", "t.track:7: a note starts at beat 8"},
        {"loop 1000\nintro 4\nbody 8\n", "t.track: no 'file' line"},
        {"file ../x.ogg\ntempo 100\nlength 4\n", "t.track: file must stay inside data/"},
        {"file x.ogg\nloop 1000\n", "t.track: a looping piece needs 'intro' and 'body'"},
        {"file x.ogg\n", "t.track: a piece without 'loop' needs 'tempo' and 'length'"},
    };
    for (const Case& c : cases) {
        snd::Piece p;
        std::string error;
        EXPECT_FALSE(snd::parsePiece(c.text, "t.track", &p, &error)) << c.text;
        // A substring match, so the expected text may be just the telling part of a longer
        // message.
        EXPECT_NE(error.find(c.expect), std::string::npos) << "got: " << error << "\nwanted: " << c.expect;
    }
}

TEST(SoundSources, EffectErrorsNameTheFileAndLine) {
    struct Case { std::string text; std::string expect; };
    // A sound left open is reported at the line that opened it, not at the end of the text, while
    // one without layers is reported at its 'end'.
    const Case cases[] = {
        {"layer sine\n", "e.fx:1: 'layer' outside a sound"},
        {"sound a.wav\nlayer sine\n", "e.fx:1: sound without 'end'"},
        {"sound a.wav\nend\n", "e.fx:2: a sound without layers"},
        {"sound a.wav\nlayer sine freq=0\nend\n", "e.fx:2: bad value for freq"},
        {"sound a.wav\nlayer sine len=20\nend\n", "e.fx:2: len must be"},
        {"sound a.wav\nlayer sine repeat=2\nend\n", "e.fx:2: bad value for repeat"},
        {"sound a.wav\nlayer pad\nend\n", "e.fx:2: unknown layer wave 'pad'"},
        {"sound a.wav\nlevel 40\nlayer sine\nend\n", "e.fx:2: level is dB"},
        {"sound a.wav\nsound b.wav\n", "e.fx:2: 'sound' before the previous one's 'end'"},
        {"sound /etc/a.wav\n", "e.fx:1: file must stay inside data/"},
    };
    for (const Case& c : cases) {
        std::vector<snd::Effect> effects;
        std::string error;
        EXPECT_FALSE(snd::parseEffects(c.text, "e.fx", &effects, &error)) << c.text;
        EXPECT_NE(error.find(c.expect), std::string::npos) << "got: " << error << "\nwanted: " << c.expect;
    }
}

TEST(SoundSources, SharpsAreNotComments) {
    snd::Piece p;
    std::string error;
    ASSERT_TRUE(snd::parsePiece("file a.ogg # a comment\ntempo 120\nlength 4\ninst a sine\n"
                                "at main 0 a C#5:1 F#4+A#4:1 # the rest is a comment C4:1\n",
                                "t.track", &p, &error)) << error;
    // C#5 is one note and the chord F#4+A#4 two. The C4 after the spaced # belongs to the comment
    // and must not become a fourth.
    ASSERT_EQ(p.notes.size(), 3u);
    EXPECT_NEAR(p.notes[0].freq, 554.37f, 0.01f);
    EXPECT_NEAR(p.notes[1].beat, 1.0, 1e-9);
}

TEST(SoundSources, PatternsRepeatTransposeAndPlaceByBar) {
    snd::Piece p;
    std::string error;
    // One pass of the pattern lasts 3 beats, rest included. Bar 2 starts at beat 3, so the first
    // pass begins at beat 4 and sounds at 4 and 6, and the second begins at 7 and sounds at 7 and
    // 9.
    ASSERT_TRUE(snd::parsePiece("file a.ogg\ntempo 120\nlength 16\nmeter 3\ninst a sine\n"
                                "pattern up C4:1 -:1 E4:1\n"
                                "at main b2+1 a $up *2 ^12 %0.5\n",
                                "t.track", &p, &error)) << error;
    // Two passes of two notes: the rest takes up its beat but leaves no entry in the list.
    ASSERT_EQ(p.notes.size(), 4u);
    EXPECT_NEAR(p.notes[0].beat, 4.0, 1e-9);  // bar 2 of 3/4, one beat in
    EXPECT_NEAR(p.notes[1].beat, 6.0, 1e-9);
    EXPECT_NEAR(p.notes[2].beat, 7.0, 1e-9);  // the second time through
    EXPECT_NEAR(p.notes[0].freq, 523.25f, 0.01f);
    EXPECT_FLOAT_EQ(p.notes[3].velocity, 0.5f);
}

TEST(SoundSources, CopiesChooseInstrumentsAndTakeTheirPlacesDynamics) {
    snd::Piece p;
    std::string error;
    // Three notes are written in bar 1. The first copy takes the bar without the drum (!d) to bar
    // 3 and adds two, the second takes the drum alone to bar 4 and adds one, which makes the six
    // in that order.
    ASSERT_TRUE(snd::parsePiece("file a.ogg\nloop 2000\nintro 4\nbody 16\ninst a sine\ninst d kick decay=0.1\n"
                                "at body b1 a C4:1 E4:1\nat body b1 d x:2\n"
                                "copy body b1 b2 b3 !d ^12 %0.5\n"
                                "copy body b1 b2 b4 d\n"
                                "dyn body b3 -6 b4 0\n",
                                "t.track", &p, &error)) << error;
    ASSERT_EQ(p.notes.size(), 6u);
    // The melody an octave up at bar 3, half as loud and 6 dB down; the drum alone at bar 4.
    EXPECT_NEAR(p.notes[3].beat, 8.0, 1e-9);
    EXPECT_NEAR(p.notes[3].freq, 2 * p.notes[0].freq, 0.01f);
    // The source note at beat 0 also plays at -6 dB, yet the copy is lowered by 6 dB once:
    // dynamics go by where a note lands and are not carried over from where it was copied.
    EXPECT_NEAR(p.notes[3].velocity, 0.5f * 0.501f, 0.002f);
    EXPECT_NEAR(p.notes[4].beat, 9.0, 1e-9);
    // Between marks the level moves evenly in dB. From -6 at beat 8 to 0 at beat 12, beat 9 is at
    // -4.5 dB, a factor of about 0.596, which the copy's 0.5 brings to about 0.298.
    EXPECT_NEAR(p.notes[4].velocity, 0.5f * std::pow(10.0f, -4.5f / 20), 0.002f); // a quarter of the way up
    EXPECT_EQ(p.notes[5].instrument, 1);
    EXPECT_NEAR(p.notes[5].beat, 12.0, 1e-9);
    EXPECT_EQ(p.notes[5].freq, 0.0f);
    EXPECT_NEAR(p.notes[0].velocity, 0.501f, 0.001f); // before the first mark: the first mark's level
}

TEST(SoundSources, HumanisedNotesLeaveTheGridButKeepTheirPlacePerPass) {
    snd::Piece p;
    std::string error;
    // The piece allows 12 ms and 0.2 of velocity either way. The second instrument sets both to 0
    // for itself, so the test also covers an instrument overriding the piece's setting.
    ASSERT_TRUE(snd::parsePiece("file a.ogg\nloop 2000\nintro 4\nbody 64\nhumanize 12 0.2\n"
                                "inst a pluck\ninst tight tick decay=0.05 loose=0 vary=0\n"
                                "at body 0 a C4:1 *64\nat body 0 tight x:1 *64\n",
                                "t.track", &p, &error)) << error;
    // The 4-beat intro fills 2000 ms, so the tempo is 120 and a beat is 22050 samples.
    const double beatSamples = 44100 * 60.0 / p.tempo;
    double largest = 0, sum = 0;
    float lowest = 2, highest = 0;
    for (size_t i = 0; i < p.notes.size(); ++i) {
        float v;
        // The played position counts from the start of the note's section, so subtracting the
        // written beat leaves the shift in samples.
        const double off = (double)snd::playedOffset(p, i, beatSamples, &v) - p.notes[i].beat * beatSamples;
        float again;
        // The shift has to depend on the piece and the note alone. If it changed from call to
        // call, a note could sound at one place on one pass of the loop and elsewhere on the next.
        EXPECT_EQ(snd::playedOffset(p, i, beatSamples, &again), snd::playedOffset(p, i, beatSamples, &v));
        EXPECT_EQ(again, v);
        if (p.notes[i].instrument == 1) {
            EXPECT_NEAR(off, 0, 0.5) << i; // the tick keeps time
            EXPECT_FLOAT_EQ(v, 1.0f);
            continue;
        }
        largest = std::max(largest, std::fabs(off));
        sum += off;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // 12 ms is 529.2 samples; the extra one allows for rounding to a whole sample.
    EXPECT_LE(largest, 0.012 * 44100 + 1);
    EXPECT_GT(largest, 0.004 * 44100); // some notes are audibly off the grid
    // The mean is over the 64 plucked notes, since the tick's notes leave the loop before the sum.
    EXPECT_LT(std::fabs(sum / 64), 0.004 * 44100); // but the band does not drift
    EXPECT_LT(lowest, 0.9f);
    EXPECT_GT(highest, 1.1f);
    EXPECT_LE(highest, 1.2f + 1e-6f);
}

TEST(SoundSources, APhraseHeardThreeTimesIsCounted) {
    // The pattern holds eight notes of 4 beats, which is 8 bars, the phrase length asked for
    // below. Three passes fill the 96-beat body, and the third starts at b17, beat 64, where
    // several cases make their change.
    const std::string head = "file a.ogg\nloop 2000\nintro 4\nbody 96\ninst a sine\ninst b sine\n"
                             "pattern p C4:4 D4:4 E4:4 F4:4 G4:4 A4:4 B4:4 C5:4\n";
    struct Case { std::string lines; int repeats; };
    // In the last case the body's 24 bars give a count of 24, not 3, so phrases are compared from
    // each bar and may overlap instead of being cut into blocks of eight.
    const Case cases[] = {
        {"at body b1 a $p *3\n", 3},                                             // A A A
        {"at body b1 a $p *3\nat body b17 b C6:1\n", 2},                        // A A A', the last one marked
        {"at body b1 a $p *3\nat body b17 b $p ^12\n", 2},                      // the third time doubled
        {"at body b1 a $p *2\nat body b17 a $p ^2\n", 2},                       // the third a tone higher
        {"at body b1 a $p *3\ndyn body b17 -6\n", 3},                           // softer is still the same
        {"at body b1 a C4:1 *96\n", 24},                                          // one note all the way
    };
    for (const Case& c : cases) {
        snd::Piece p;
        std::string error;
        ASSERT_TRUE(snd::parsePiece(head + c.lines, "t.track", &p, &error)) << error;
        EXPECT_EQ(snd::phraseRepeats(p, 8), c.repeats) << c.lines;
    }
}

TEST(SoundSources, ShippedLoopsHearNoPhraseMoreThanTwice) {
    // Goes through the folder, not a list, so a new track is held to the limit as soon as it is
    // added. Every entry in the folder must therefore parse as a piece.
    for (const auto& e : std::filesystem::directory_iterator(kContent / "music")) {
        snd::Piece p;
        std::string error;
        ASSERT_TRUE(snd::parsePiece(readFile(e.path()), e.path().string(), &p, &error)) << error;
        int where;
        EXPECT_LE(snd::phraseRepeats(p, 8, &where), 2) << e.path() << ": from bar " << where;
    }
}

// A note held across the end of the body, a drum on the last beat, a long room: the hardest seam.
// Played by hand, some of the first beat's notes come a little early, before the loop point.
TEST(SoundRender, LoopedPieceContinuesFromItsEndIntoTheLoopPoint) {
    const std::string piece = "file a.ogg\nloop 1978\nintro 4\nbody 8\nreverb 1 0.9 0.2\n"
                              "inst lead saw cutoff=2000 release=0.8 gate=1 gain=0.3 reverb=0.6 pan=0.4\n"
                              "inst drum kick decay=0.3\n"
                              "at intro 0 lead A3:4\n"
                              "at body 0 lead C4+E4+G3+C3:2 E4:2 G4:4\n"
                              "at body 7.5 drum x:0.5\n";
    // The first round plays exactly on the grid, the second with up to 40 ms of shift, which can
    // pull a note of the body's first beat into the intro's last samples.
    for (const std::string& hand : {std::string(), std::string("humanize 40 0.2\n")}) {
        snd::Piece p;
        std::string error;
        ASSERT_TRUE(snd::parsePiece(piece + hand, "t.track", &p, &error)) << error;
        const snd::Rendered r = snd::renderPiece(p);
        const int64_t loop = snd::loopFrameOf(1978);
        ASSERT_EQ(r.loopFrame, loop);
        // 1978 * 44100 / 1000 is 87229.8, cut down and not rounded. The renderer and the player
        // must agree on this, or the jump would land one sample away from the join that was made
        // smooth.
        EXPECT_EQ(loop, 87229); // 1978 ms at 44100 Hz, as the mixer counts it
        const int64_t body = std::llround(8 * (double)loop / 4);
        // The body is 8 beats to the intro's 4, so 174458 frames follow the loop point, 261687 in
        // all. The length is exact: releases, the drum's decay and the reverb run past the last
        // beat but must not lengthen the file, since the player jumps back from its last sample.
        ASSERT_EQ((int64_t)r.audio.size(), loop + body);
        if (!hand.empty()) {
            bool early = false; // the case this fixture is for: a first-beat note before the loop point
            for (size_t i = 0; i < p.notes.size(); ++i) {
                float v;
                // Section 1 is the body, so a negative position lies before the loop point.
                // Without such a note the second round would prove no more than the first.
                early |= p.notes[i].section == 1 && p.notes[i].beat == 0 && snd::playedOffset(p, i, 44100 * 60.0 / p.tempo, &v) < 0;
            }
            EXPECT_TRUE(early);
        }
        // The largest step between neighbours anywhere, against the steps at the seam and at the loop point.
        float largest = 0;
        for (size_t i = 1; i < r.audio.size(); ++i) largest = std::max(largest, std::fabs(r.audio.l[i] - r.audio.l[i - 1]));
        const size_t end = r.audio.size() - 1;
        for (const std::vector<float>* side : {&r.audio.l, &r.audio.r}) {
            const std::vector<float>& s = *side;
            // Carries the line through the last two samples one step further. That is where a
            // smooth signal would go next, and playback goes to the loop point instead.
            const float predicted = 2 * s[end] - s[end - 1];
            EXPECT_LT(std::fabs(s[(size_t)loop] - predicted), 0.02f) << hand;
            const float into = 2 * s[(size_t)loop - 1] - s[(size_t)loop - 2];
            EXPECT_LT(std::fabs(s[(size_t)loop] - into), 0.02f) << hand;
            // What leads into the loop point the first time is what the end of the file holds.
            EXPECT_LT(std::fabs(s[end] - s[(size_t)loop - 1]), 0.002f) << hand;
            EXPECT_LT(std::fabs(s[end - 1] - s[(size_t)loop - 2]), 0.002f) << hand;
        }
        EXPECT_GT(largest, 0.02f); // the bound above is tighter than the music's own steps
        EXPECT_NEAR(r.loudness.integrated, snd::kMusicLufs, 0.1);
        EXPECT_LT(r.loudness.truePeak, snd::kTruePeakDb);
    }
}

TEST(SoundRender, TempoFollowsTheLoopPoint) {
    snd::Piece p;
    std::string error;
    ASSERT_TRUE(snd::parsePiece("file a.ogg\nloop 5180\nintro 8\nbody 4\ninst a sine\nat body 0 a C4:1\n", "t", &p, &error));
    // With no tempo line, the 8 intro beats must fill the 5180 ms before the loop point, which
    // gives about 92.66 beats a minute. The body's length plays no part.
    EXPECT_NEAR(p.tempo, 8 * 60000.0 / 5180, 1e-9);
}

TEST(SoundRender, EffectsMeetTheCommonLoudness) {
    // A whisper, a roar and a click with a spike: each reaches its level, none passes the ceiling.
    struct Case { const char* text; double level; };
    const Case cases[] = {
        {"sound a.wav\nlayer sine freq=440 len=0.3 gain=0.01\nend\n", 0},
        {"sound a.wav\nlevel -3\nlayer noise len=0.3 gain=5\nend\n", -3},
        {"sound a.wav\nlevel -2\nlayer sine freq=300 len=0.3 decay=0.1\nlayer noise len=0.002 gain=8\nend\n", -2},
    };
    for (const Case& c : cases) {
        std::vector<snd::Effect> e;
        std::string error;
        ASSERT_TRUE(snd::parseEffects(c.text, "e", &e, &error)) << error;
        const snd::Rendered r = snd::renderEffect(e.front());
        // The level line is an offset in dB from the common target, so -3 asks for 3 dB below it.
        // The layer gains, from 0.01 to 8, must not show in the result.
        EXPECT_NEAR(r.loudness.maxMomentary, snd::kEffectLufs + c.level, 0.1) << c.text;
        // This bounds the stored samples, and the next check bounds the true peak, which can lie
        // higher because the wave may rise between two samples.
        EXPECT_LE(snd::peakOf(r.audio), snd::kLimiterCeiling + 1e-4f) << c.text;
        EXPECT_LT(r.loudness.truePeak, snd::kTruePeakDb) << c.text;
        EXPECT_FLOAT_EQ(r.audio.l.back(), 0.0f); // ends at silence
    }
}

TEST(SoundRender, TheLimiterTouchesOnlyWhatPassesTheCeiling) {
    snd::Stereo quiet, spike;
    quiet.resize(4410);
    spike.resize(4410);
    for (size_t i = 0; i < 4410; ++i) quiet.l[i] = quiet.r[i] = spike.l[i] = spike.r[i] = 0.5f * std::sin(0.05f * (float)i);
    // The spike is in the left channel alone. The right keeps the plain tone, so any step found
    // there comes from the gain and not from the spike.
    spike.l[2000] = 1.5f;
    const snd::Stereo before = quiet;
    snd::limitPeaks(quiet, 0.8f);
    // Compared for exact equality, so below the ceiling the samples must come back bit for bit,
    // not merely close.
    EXPECT_EQ(quiet.l, before.l);
    snd::limitPeaks(spike, 0.8f);
    EXPECT_LE(snd::peakOf(spike), 0.8f + 1e-5f);
    EXPECT_FLOAT_EQ(spike.l[100], before.l[100]); // far ahead of the spike: untouched
    // Into the spike the gain falls smoothly: no step between neighbours larger than the tone's own.
    for (size_t i = 1900; i < 2100; ++i) EXPECT_LT(std::fabs(spike.r[i] - spike.r[i - 1]), 0.05f) << i;
}

} // namespace
