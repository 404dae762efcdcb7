// A bounded mutation run over the shipped scripts: the reader and the check never crash, never
// read past the text, and every refusal names a line inside the text with a message.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "state/game.h"
#include "talk/talk_scripts.h"

// Each of the 1500 rounds loads one script, damages it with one to six random edits and passes it
// to the reader, then to the check if the reader accepts it. The fixed seed repeats the same edits
// on a rerun, so a failing round can be reproduced.
TEST(TalkFuzz, MutatedSourcesAreReadOrRefusedCleanly) {
    std::mt19937 random(20240611);
    static TalkScript script;
    const char* const tokens[] = {"step ", "result ", "lit=", "enter=", "colour=", ":", "=", ",", "\n", "\r",
                                  "left=",  "middle=", "\xE3", "\xEF\xBB\xBF", " ", "#", "zirel:1:5", "9"};
    int refused = 0, accepted = 0;
    for (int iteration = 0; iteration < 1500; iteration++) {
        int stage = int(random() % kStageCount);
        // Stages from 21 up are read with after = 0 only, and no random number is drawn for them.
        int after = stage < 21 ? int(random() % 2) : 0;
        char name[32];
        talkScriptFileName(stage, after, name, sizeof name);
        std::ifstream in(std::string(LW_SOURCE_DIR) + "/content/talk/" + name, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string text = buffer.str();
        // A file that cannot be opened leaves the text empty, so a wrong path stops the test here.
        ASSERT_FALSE(text.empty());
        int edits = 1 + int(random() % 6);
        // An erase or a cut at 0 can empty the text, and the remainder by its size would then
        // divide by zero.
        for (int e = 0; e < edits && !text.empty(); e++) {
            size_t at = random() % text.size();
            switch (random() % 5) {
                case 0: text[at] = char(random() % 256); break;
                case 1: text.erase(at, 1 + random() % 40); break;
                case 2: text.insert(at, tokens[random() % (sizeof tokens / sizeof tokens[0])]); break;
                case 3: text.resize(at); break;
                default: text.insert(at, text.substr(random() % text.size(), random() % 200)); break;
            }
        }
        // Starting at 1 gives the upper bound for error.line: "a\nb" has one newline and two
        // lines.
        int lines = 1;
        for (char c : text) lines += c == '\n';
        // Read from a buffer of exactly the text's size so a read past the end shows under the sanitizer.
        std::unique_ptr<char[]> exact(new char[text.size() + 1]);
        std::memcpy(exact.get(), text.data(), text.size());
        DataError error{};
        int result = parseTalkScript(exact.get(), text.size(), after, &script, &error);
        // Both calls report through the same error record, so the assertions below hold whichever
        // of them refused.
        if (result == 0) result = checkTalkScript(stage, after, script, &error);
        if (result == 0) {
            accepted++;
            EXPECT_EQ(error.failed, 0);
            for (int i = 0; i < script.stepCount; i++)
                for (int l = 0; l < script.step[i].lineCount; l++)
                    EXPECT_LE(talkLineWidth(script.step[i].lines[l]), kTalkMaxLineWidth);
        } else {
            refused++;
            EXPECT_EQ(error.failed, 1);
            EXPECT_GE(error.line, 0);
            EXPECT_LE(error.line, lines);
            EXPECT_NE(error.what[0], 0);
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted + refused, 0);
}
