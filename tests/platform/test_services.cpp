// Text, data files, the INI file, random numbers and the headless backend's input and answers.
#include <cstring>
#include <fstream>
#include <set>

#include "kit_fixture.h"

namespace {

void writeFile(const fs::path& p, const std::string& bytes) {
    // Binary mode keeps "\r\n" and "\n" exactly as given on every platform. The stream closes when
    // the function returns, so the file is complete before it is read.
    std::ofstream f(p, std::ios::binary);
    f << bytes;
}

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened yields an
    // empty string.
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

// White glyphs with a red edge of 2 on black: edge pixels sit around the glyph pixels.
TEST_F(KitTest, EdgedTextDrawsTheEdgeAroundTheGlyphs) {
    int font = createFont("ＭＳ ゴシック", 22, 1, 34, -1, 2, 0, -1);
    ASSERT_GE(font, 0);
    drawTextWithFont(20, 20, "画面", makeColor(255, 255, 255), font, makeColor(255, 0, 0), 0);
    int white = 0, red = 0, redFarFromGlyph = 0;
    // Red is left out of the test because the edge is also bright in red; only the glyph has high
    // green and blue.
    auto isWhite = [](uint32_t p) { return rgbOf(p).g > 200 && rgbOf(p).b > 200; };
    for (int y = 10; y < 60; y++)
        for (int x = 10; x < 80; x++) {
            Rgb c = rgbOf(backPixel(x, y));
            if (isWhite(backPixel(x, y))) white++;
            // Only nearly pure red counts as edge, so pixels blended with the glyph or the
            // background are left out.
            if (c.r > 200 && c.g < 40 && c.b < 40) {
                red++;
                bool nearGlyph = false;
                // Neither the red edge nor the black ground has any green, so green above 0 means
                // glyph. The search reaches 3 pixels each way, one more than the edge width of 2.
                for (int dy = -3; dy <= 3; dy++)
                    for (int dx = -3; dx <= 3; dx++) nearGlyph |= rgbOf(backPixel(x + dx, y + dy)).g > 0;
                redFarFromGlyph += !nearGlyph;
            }
        }
    EXPECT_GT(white, 40);
    EXPECT_GT(red, 40);
    EXPECT_EQ(redFarFromGlyph, 0);
    // Nothing above or left of the top-left corner; the first pixel row holds only edge.
    for (int x = 0; x < 100; x++) EXPECT_EQ(backPixel(x, 19) & 0xFFFFFF, 0u);
    // The text starts at 20, so column 19 must stay black: the edge takes its room inside the
    // given position, not outside it.
    for (int y = 0; y < 60; y++) EXPECT_EQ(backPixel(19, y) & 0xFFFFFF, 0u);
    // Without an edge no red appears.
    int plain = createFont("ＭＳ ゴシック", 22, 1, 2, -1, 0, 0, -1);
    ASSERT_GE(plain, 0);
    // Without this the red edge of the first text would be counted as well.
    clearScreen();
    drawTextWithFont(20, 20, "画面", makeColor(255, 255, 255), plain, makeColor(255, 0, 0), 0);
    int redPlain = 0;
    // White text and its softened rims have about equal red and green, so red leading by more than
    // 30 can only come from the edge colour, which this font must ignore.
    for (int y = 10; y < 60; y++)
        for (int x = 10; x < 80; x++) redPlain += rgbOf(backPixel(x, y)).r > rgbOf(backPixel(x, y)).g + 30;
    EXPECT_EQ(redPlain, 0);
    releaseHandle(font);
    releaseHandle(plain);
    clearScreen();
    drawTextWithFont(20, 20, "画面", makeColor(255, 255, 255), font, 0, 0);  // released: draws nothing
    EXPECT_EQ(backPixel(30, 30) & 0xFFFFFF, 0u);
}

TEST_F(KitTest, TextWidthAndMalformedUtf8) {
    int font = createFont("ＭＳ ゴシック", 22, 1, 34, -1, 2, 0, -1);
    ASSERT_GE(font, 0);
    int one = textWidth("a", font), two = textWidth("aa", font), kanji = textWidth("画", font);
    EXPECT_GT(one, 5);
    // Width is a plain sum over the characters. A fixed extra for the edge, added once per string,
    // would break this equality.
    EXPECT_EQ(two, 2 * one);
    // A kanji is about as wide as the font size, give or take 2 pixels.
    EXPECT_NEAR(kanji, 22, 2);
    EXPECT_EQ(textWidth("", font), 0);
    EXPECT_EQ(textWidth("a", -1), 0);
    // Cut multi-byte sequences are drawn as replacement glyphs, never read past the end.
    const char bad[] = {'a', char(0xE7), char(0x94), 0};
    // 0xE7 opens a three-byte sequence and the string ends after its second byte. The cut bytes
    // must still add width beyond the "a".
    EXPECT_GT(textWidth(bad, font), one);
    drawTextWithFont(0, 0, bad, makeColor(255, 255, 255), font, 0, 0);
    // A size of 0 is refused at creation.
    EXPECT_EQ(createFont("ＭＳ ゴシック", 0, 1, 34, -1, 2, 0, -1), -1);
}

TEST_F(KitTest, ReadLineSplitsLinesSafely) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"crlf", "a,b\r\nc\r\n", {"a,b", "c"}},
        {"lf", "a,b\nc\n", {"a,b", "c"}},
        {"no final end", "a\r\nlast", {"a", "last"}},
        {"empty lines", "\r\n\nx", {"", "", "x"}},
        {"empty file", "", {}},
        {"long line", std::string(3000, 'x') + "\r\nnext\r\n", {std::string(1023, 'x'), "next"}},
    };
    for (const Case& c : cases) {
        fs::path p = tempDir() / "lines.csv";
        writeFile(p, c.bytes);
        int file = openFile(p.c_str(), 0);
        ASSERT_GE(file, 0) << c.name;
        // A line longer than the buffer is cut to 1023 characters plus the terminator, and its
        // remainder is dropped: after the 3000 x's the next read gives "next", not more x's.
        char buf[1024];
        // The filler makes a missing terminator visible, because the string built from buf would
        // then run on into the Z's.
        std::memset(buf, 'Z', sizeof buf);
        for (const std::string& want : c.lines) {
            // The result is the length without the line end, so an empty line gives 0 and stays
            // distinct from the -1 at the end of the file.
            ASSERT_EQ(readLine(buf, sizeof buf, file), int(want.size())) << c.name;
            EXPECT_EQ(std::string(buf), want) << c.name;
        }
        EXPECT_EQ(readLine(buf, sizeof buf, file), -1) << c.name;
        // The end must be reported again on a repeated read.
        EXPECT_EQ(readLine(buf, sizeof buf, file), -1) << c.name;
        releaseHandle(file);
        EXPECT_EQ(readLine(buf, sizeof buf, file), -1) << c.name << " after release";
    }
    // A tiny buffer still ends with a terminator.
    writeFile(tempDir() / "short.txt", "abcdef\n");
    int file = openFile((tempDir() / "short.txt").c_str(), 0);
    char tiny[4] = {'Z', 'Z', 'Z', 'Z'};
    // Three characters and the terminator fill the four bytes.
    EXPECT_EQ(readLine(tiny, 4, file), 3);
    EXPECT_STREQ(tiny, "abc");
    releaseHandle(file);
    EXPECT_EQ(openFile((tempDir() / "absent.csv").c_str(), 0), -1);
}

TEST_F(KitTest, IniReadsWritesAndKeepsOtherEntries) {
    fs::path ini = tempDir() / "config.ini";
    fs::remove(ini);
    EXPECT_EQ(iniReadInt(ini.c_str(), "Window", "Mode", 0), 0);  // missing file
    // With no file the caller's default comes back, whatever it is.
    EXPECT_EQ(iniReadInt(ini.c_str(), "Window", "Mode", 7), 7);
    ASSERT_EQ(iniWriteString(ini.c_str(), "Window", "Mode", "2"), 0);
    EXPECT_EQ(iniReadInt(ini.c_str(), "Window", "Mode", 0), 2);
    // The exact bytes are compared: a new file gets CRLF line ends and no spaces around the equals
    // sign.
    EXPECT_EQ(readFile(ini), "[Window]\r\nMode=2\r\n");
    ASSERT_EQ(iniWriteString(ini.c_str(), "Window", "Mode", "3"), 0);
    // The second write replaces the value in place instead of adding another Mode line.
    EXPECT_EQ(readFile(ini), "[Window]\r\nMode=3\r\n");
    // Searching back from position 0 can match only at the start of a name. "config.ini" itself
    // lacks the final dot and passes, while "config.ini." followed by a suffix fails.
    for (const fs::directory_entry& e : fs::directory_iterator(ini.parent_path()))
        EXPECT_EQ(e.path().filename().string().rfind("config.ini.", 0), std::string::npos) << e.path(); // no temporary left

    // This layout differs from what the writer produces: LF ends, a lower-case section and key,
    // and spaces around name and value. Reading Window/Mode as 1 needs case to be ignored and the
    // spaces trimmed.
    writeFile(ini, "; settings\n[Other]\nMode=9\n[window]\n  mode = 1 \nSize=4\n\n[Last]\nX=5\n");
    struct Case {
        const char *section, *key;
        int want;
    } reads[] = {{"Window", "Mode", 1}, {"Other", "Mode", 9}, {"Window", "Size", 4},
                 {"Last", "X", 5},      {"Last", "Mode", -1}, {"Nowhere", "Mode", -1}};
    // Last/Mode must give the default although other sections have a Mode, so a lookup may not run
    // past its own section.
    for (const Case& c : reads) EXPECT_EQ(iniReadInt(ini.c_str(), c.section, c.key, -1), c.want) << c.section << c.key;
    // The three writes cover the separate paths: changing an existing key, adding a key to an
    // existing section, and adding a new section.
    ASSERT_EQ(iniWriteString(ini.c_str(), "Window", "Mode", "0"), 0);
    ASSERT_EQ(iniWriteString(ini.c_str(), "Window", "New", "8"), 0);
    ASSERT_EQ(iniWriteString(ini.c_str(), "Extra", "Y", "6"), 0);
    struct Case after[] = {{"Window", "Mode", 0}, {"Other", "Mode", 9}, {"Window", "Size", 4},
                           {"Window", "New", 8},  {"Last", "X", 5},     {"Extra", "Y", 6}};
    for (const Case& c : after) EXPECT_EQ(iniReadInt(ini.c_str(), c.section, c.key, -1), c.want) << c.section << c.key;
    EXPECT_NE(readFile(ini).find("; settings"), std::string::npos);

    writeFile(ini, "[Window]\nMode=abc\n");
    // The default of 5 is for absent entries only; a present value that is not a number reads as
    // 0.
    EXPECT_EQ(iniReadInt(ini.c_str(), "Window", "Mode", 5), 0);
    // Missing folders are not created, so the write fails.
    EXPECT_EQ(iniWriteString((tempDir() / "no/such/folder/config.ini").c_str(), "Window", "Mode", "1"), -1);
}

TEST_F(KitTest, RandomIntCoversItsRangeAndRepeatsWithASeed) {
    std::set<int> seen;
    // With six possible values, 2000 draws make it practically impossible to miss one by chance.
    for (int i = 0; i < 2000; i++) {
        int v = randomInt(5);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);  // both ends included
    EXPECT_EQ(randomInt(0), 0);
    // A negative limit is treated like 0.
    EXPECT_EQ(randomInt(-3), 0);
    std::vector<int> first, second;
    seedRandom(1234);
    for (int i = 0; i < 50; i++) first.push_back(randomInt(1000));
    seedRandom(1234);
    for (int i = 0; i < 50; i++) second.push_back(randomInt(1000));
    EXPECT_EQ(first, second);
    seedRandom(1235);
    std::vector<int> other;
    for (int i = 0; i < 50; i++) other.push_back(randomInt(1000));
    // Fifty draws from 1001 values would practically never agree by accident, so a match would
    // mean the seed is ignored.
    EXPECT_NE(first, other);
}

TEST_F(KitTest, HeadlessInputAndAnswers) {
    headlessSetMouse(123, 456);
    headlessSetButton(1, 1);
    headlessSetButton(2, 1);
    headlessSetButton(1, 0);
    headlessSetKey(KEY_F, 1);
    int x = 0, y = 0;
    mousePosition(&x, &y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 456);
    // The buttons form a bit mask: 1 and 2 were pressed and 1 was released again, which leaves 2.
    EXPECT_EQ(mouseButtons(), 2);
    unsigned char keys[256];
    readAllKeys(keys);
    EXPECT_EQ(keys[KEY_F], 1);
    EXPECT_EQ(keys[KEY_S], 0);
    headlessSetKey(KEY_F, 0);
    setMousePosition(400, 300);
    mousePosition(&x, &y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);

    EXPECT_EQ(windowActive(), 1);
    headlessSetActive(0);
    EXPECT_EQ(windowActive(), 0);
    headlessSetActive(1);

    EXPECT_EQ(closeRequested(0), 0);
    setUserCloseEnabled(0);
    headlessRequestClose();
    EXPECT_EQ(processMessages(), 0);  // with the user's close disabled the request only raises the flag
    EXPECT_EQ(closeRequested(0), 1);
    // An argument of 1 returns the flag and then clears it, while 0 only looks. Hence the 1 here
    // and the 0 on the next call.
    EXPECT_EQ(closeRequested(1), 1);
    EXPECT_EQ(closeRequested(0), 0);
    EXPECT_EQ(processMessages(), 0);
    setUserCloseEnabled(1);
    headlessRequestClose();
    EXPECT_NE(processMessages(), 0);  // allowed: the program must end
    // Clearing the flag also withdraws the order to end, so processMessages returns 0 again.
    closeRequested(1);
    EXPECT_EQ(processMessages(), 0);

    EXPECT_EQ(messageBoxYesNo("ゲームを終了しますか？", "確認"), 1);  // default Yes
    // Queued answers are used in the order they were added: first No, then Yes.
    headlessQueueAnswer(0);
    headlessQueueAnswer(1);
    EXPECT_EQ(messageBoxYesNo("?", "確認"), 0);
    EXPECT_EQ(messageBoxYesNo("?", "確認"), 1);
    headlessQueueAnswer(0);
    messageBoxOk("ok", "確認");  // consumes one answer
    // The queued 0 went to the OK box, so this falls back to the default Yes. Had it stayed
    // queued, the result would be 0.
    EXPECT_EQ(messageBoxYesNo("?", "確認"), 1);
    EXPECT_EQ(windowHandle(), nullptr);
}

TEST_F(KitTest, HeadlessChooserClicksThenStartsOrCloses) {
    // Being static, the list can be used by the lambda without a capture. It also outlives the
    // test, so it is emptied first in case the test runs again in the same process.
    static std::vector<int> clicks;
    clicks.clear();
    auto record = [](int mode) { clicks.push_back(mode); };
    headlessChooserAnswer(2);
    EXPECT_EQ(chooseDisplayMode(0, record), 1);
    EXPECT_EQ(clicks, std::vector<int>{2});
    headlessChooserAnswer(-1);
    // An answer of -1 closes the chooser: the result is 0 and the callback is not called, so the
    // earlier click remains the only one.
    EXPECT_EQ(chooseDisplayMode(0, record), 0);
    EXPECT_EQ(clicks.size(), 1u);
    // The -1 was used up by the previous call; if it persisted, this would return 0.
    EXPECT_EQ(chooseDisplayMode(1, record), 1);  // nothing set: started without a click
    EXPECT_EQ(clicks.size(), 1u);
}
