// The talk script reader: what a small script becomes, and the clear refusal of bad ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "talk/talk_scripts.h"

namespace {

// Clears the error record first, so nothing from an earlier call can satisfy an assertion. The
// length comes from the string and not from a terminator, which lets a test pass a zero byte
// inside the text.
int parse(const std::string& text, int after, TalkScript* script, DataError* error) {
    *error = DataError{};
    return parseTalkScript(text.data(), text.size(), after, script, error);
}

// One record shared by the tests and filled again by each parse. Only the first test reads its
// contents, right after its own successful parse; the others look at the return value and the
// error.
TalkScript g_script;

}  // namespace

TEST(TalkReader, SmallScriptBecomesSteps) {
    // Mixes what the reader has to strip or skip: a byte-order mark, a comment, both line endings,
    // space and tab indents and a blank line. It is parsed with after = 1 because result lines are
    // refused otherwise.
    const std::string text =
        "\xEF\xBB\xBF# two steps and the results\r\n"
        "step left=tovra:0:2 right=obrey:1:5 lit=right enter=left,right colour=2\r\n"
        "  灯を見よ。\r\n"
        "  Pは100。\r\n"
        "\r\n"
        "step middle=zirel:0:4 lit=middle colour=9\n"
        "\t……来たか。\n"
        "result 0\nresult 1\nresult 2\nresult 3\nresult 4\nresult 4\n";
    DataError error;
    ASSERT_EQ(parse(text, 1, &g_script, &error), 0) << error.line << ": " << error.what;
    // Two talk steps and six result steps share one array, so the results begin at index 2.
    EXPECT_EQ(g_script.stepCount, 8);
    EXPECT_EQ(g_script.talkSteps, 2);

    const TalkStep& first = g_script.step[0];
    EXPECT_EQ(first.sourceLine, 2);
    EXPECT_EQ(first.portrait[talkLeft].speaker, talkTovra);
    EXPECT_EQ(first.portrait[talkLeft].sheet, 0);
    EXPECT_EQ(first.portrait[talkLeft].cell, 2);
    // lit=right leaves the left portrait unlit although it enters: the two flags are set
    // independently.
    EXPECT_EQ(first.portrait[talkLeft].lit, 0);
    EXPECT_EQ(first.portrait[talkLeft].entering, 1);
    EXPECT_EQ(first.portrait[talkRight].speaker, talkObrey);
    EXPECT_EQ(first.portrait[talkRight].sheet, 1);
    EXPECT_EQ(first.portrait[talkRight].cell, 5);
    EXPECT_EQ(first.portrait[talkRight].lit, 1);
    // A speaker of -1 marks a place with no portrait.
    EXPECT_EQ(first.portrait[talkMiddle].speaker, -1);
    EXPECT_EQ(first.colour, 2);
    EXPECT_EQ(first.lineCount, 2);
    EXPECT_STREQ(first.lines[0], "灯を見よ。");
    EXPECT_STREQ(first.lines[1], "Pは100。");
    EXPECT_EQ(first.lines[2][0], 0);
    // A result of -1 marks a talk step; result steps carry their kind, 0 to 4, and no lines.
    EXPECT_EQ(first.result, -1);

    const TalkStep& second = g_script.step[1];
    EXPECT_EQ(second.portrait[talkMiddle].speaker, talkZirel);
    EXPECT_EQ(second.portrait[talkMiddle].lit, 1);
    EXPECT_EQ(second.portrait[talkMiddle].entering, 0);
    // The first step had a left portrait, but a step starts empty and inherits nothing from the
    // one before.
    EXPECT_EQ(second.portrait[talkLeft].speaker, -1);
    EXPECT_STREQ(second.lines[0], "……来たか。");

    // Kind 4 is written twice and must stay two separate steps.
    const int kinds[6] = {0, 1, 2, 3, 4, 4};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(g_script.step[2 + i].result, kinds[i]);
        EXPECT_EQ(g_script.step[2 + i].lineCount, 0);
    }
}

TEST(TalkReader, LineWidthCountsShiftJisBytes) {
    int width = 0;
    // The return value is the character's length in UTF-8 bytes, while width receives its size in
    // Shift_JIS bytes: 1 and 1 for "A", 3 and 2 for the kanji below.
    EXPECT_EQ(talkCharAt("A", &width), 1);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(talkCharAt("灯", &width), 3);
    EXPECT_EQ(width, 2);
    // A return of 0 means no whole character could be read, for a truncated sequence as well as at
    // the end of the string.
    EXPECT_EQ(talkCharAt("\xE7\x81", &width), 0);  // cut short
    EXPECT_EQ(talkCharAt("", &width), 0);
    // F is 1, the two kana 4, the two spaces 2 and the last four characters 8, which makes 15.
    EXPECT_EQ(talkLineWidth("Fキー  ：早送り"), 1 + 2 * 2 + 2 + 2 * 4);

    // 22 full-width characters fill the frame exactly; one ASCII character more does not fit.
    std::string full;
    for (int i = 0; i < 22; i++) full += "あ";
    DataError error;
    EXPECT_EQ(parse("step lit=none colour=0\n" + full + "\n", 0, &g_script, &error), 0) << error.what;
    EXPECT_EQ(parse("step lit=none colour=0\n" + full + "x\n", 0, &g_script, &error), -1);
    EXPECT_EQ(error.line, 2);
    EXPECT_NE(std::strstr(error.what, "45 Shift_JIS bytes"), nullptr) << error.what;
    // The limit counts bytes, not characters: 44 ASCII letters fit just as 22 full-width ones do.
    std::string ascii(44, 'a');
    EXPECT_EQ(parse("step lit=none colour=0\n" + ascii + "\n", 0, &g_script, &error), 0);
}

TEST(TalkReader, RefusesBadSourcesNamingTheLine) {
    struct Case {
        const char* text;
        int after;
        int line;
        const char* what;
    };
    const Case cases[] = {
        {"こんばんは\n", 0, 1, "text outside a step"},
        {"step lit=left colour=1\nx\n", 0, 1, "lit=left names no portrait"},
        {"step left=tovra:0:1 colour=1\nx\n", 0, 1, "needs colour= and lit="},
        {"step left=tovra:0:1 lit=left colour=10\nx\n", 0, 1, "colour \"10\""},
        {"step left=tovra:0:0 lit=left colour=1\nx\n", 0, 1, "lower half"},
        {"step left=tovra:2:1 lit=left colour=1\nx\n", 0, 1, "sheet must be 0 or 1"},
        {"step left=tovra:0:6 lit=left colour=1\nx\n", 0, 1, "sheet must be 0 or 1"},
        {"step left=vexa:1:1 lit=left colour=5\nx\n", 0, 1, "no second sheet"},
        {"step left=tovra lit=left colour=1\nx\n", 0, 1, "name:sheet:cell"},
        {"step left=quill:0:1 lit=left colour=1\nx\n", 0, 1, "unknown character \"quill\""},
        {"step left=tovra:0:1 right=tovra:0:2 lit=left colour=1\nx\n", 0, 1, "both sides"},
        {"step left=tovra:0:1 middle=obrey:0:1 lit=left colour=1\nx\n", 0, 1, "stands alone"},
        {"step left=tovra:0:1 left=obrey:0:1 lit=left colour=1\nx\n", 0, 1, "given twice"},
        {"step left=tovra:0:1 lit=left enter=right colour=1\nx\n", 0, 1, "enter=right"},
        {"step left=tovra:0:1 lit=left colour=1 mood=sad\nx\n", 0, 1, "unknown key \"mood\""},
        {"step left=tovra:0:1 lit=left colour=1 oops\nx\n", 0, 1, "not key=value"},
        {"step left=tovra:0:1 lit=left colour=1\n\nstep lit=none colour=0\nx\n", 0, 1, "no text line"},
        {"step lit=none colour=0\na\nb\nc\nd\n", 0, 5, "more than three lines"},
        {"step lit=none colour=0\nok\n\xE3\x81\n", 0, 3, "broken UTF-8"},
        {"step lit=none colour=0\n\xC0\xAF\n", 0, 2, "broken UTF-8"},
        {"step lit=none colour=0\na\x01\n", 0, 2, "control character"},
        {"step lit=none colour=0\n\xF0\x9F\x94\xA5\n", 0, 2, "outside Shift_JIS"},
        {"step lit=none colour=0\nx\nresult 0\n", 0, 3, "belong to after-wave"},
        {"step lit=none colour=0\nx\nresult 5\n", 1, 3, "result kind \"5\""},
        {"result 0\nstep lit=none colour=0\nx\n", 1, 2, "after the result steps"},
        {"result 0\nstray text\n", 1, 2, "text outside a step"},
    };
    for (const Case& c : cases) {
        DataError error;
        std::string text = c.text;
        EXPECT_EQ(parse(text, c.after, &g_script, &error), -1) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        // Only a fragment of the message is compared, so the wording around it can change.
        EXPECT_NE(std::strstr(error.what, c.what), nullptr) << c.text << " gave: " << error.what;
    }
    // A zero byte inside the text is refused rather than silently cutting the line.
    std::string zero("step lit=none colour=0\nab\0cd\n", 29);
    DataError error;
    // The explicit length 29 is 23 for the step line and 6 for the rest, so the reader receives
    // the bytes after the zero too.
    EXPECT_EQ(parse(zero, 0, &g_script, &error), -1);
    EXPECT_EQ(error.line, 2);
}

TEST(TalkReader, RefusesMoreStepsThanTheRecordHolds) {
    std::string text;
    for (int i = 0; i <= kTalkMaxSteps; i++) text += "step lit=none colour=0\nx\n";
    DataError error;
    EXPECT_EQ(parse(text, 0, &g_script, &error), -1);
    EXPECT_EQ(error.line, 2 * kTalkMaxSteps + 1);
    EXPECT_NE(std::strstr(error.what, "more than"), nullptr);
}
