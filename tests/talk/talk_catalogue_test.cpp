// Every shipped talk script against its stage's shape, the loader and the lookups the drawing and
// the pacing use, and the story's rule that a golem comes with the character who joins.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>

#include "sim/towers.h"
#include "state/game.h"
#include "stage/stage_tables.h"
#include "talk/talk_scripts.h"

namespace {

const std::string kSources = std::string(LW_SOURCE_DIR) + "/content/talk";

std::string readSource(int stage, int after) {
    char name[32];
    talkScriptFileName(stage, after, name, sizeof name);
    std::ifstream in(kSources + "/" + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

TalkScript g_script;

int parseAndCheck(const std::string& text, int stage, int after, DataError* error) {
    *error = DataError{};
    if (parseTalkScript(text.data(), text.size(), after, &g_script, error) != 0) return -1;
    return checkTalkScript(stage, after, g_script, error);
}

// Replaces the first occurrence of from after the given line start (1-based line).
std::string replaceOnLine(const std::string& text, int line, const std::string& from, const std::string& to) {
    size_t pos = 0;
    for (int i = 1; i < line; i++) pos = text.find('\n', pos) + 1;
    size_t at = text.find(from, pos);
    EXPECT_NE(at, std::string::npos) << from;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

}  // namespace

TEST(TalkCatalogue, EveryShippedScriptFitsItsStage) {
    for (int stage = 0; stage < kStageCount; stage++) {
        for (int after = 0; after < 2; after++) {
            if (after && !stageHasClosingTalk(stage)) continue;
            std::string text = readSource(stage, after);
            ASSERT_FALSE(text.empty()) << "stage " << stage << " after " << after;
            DataError error;
            EXPECT_EQ(parseAndCheck(text, stage, after, &error), 0)
                << "stage " << stage << (after ? " after" : " before") << ":" << error.line << ": " << error.what;
            for (int i = 0; i < g_script.stepCount; i++)
                for (int l = 0; l < g_script.step[i].lineCount; l++)
                    EXPECT_LE(talkLineWidth(g_script.step[i].lines[l]), kTalkMaxLineWidth);
        }
    }
}

TEST(TalkCatalogue, CheckRefusesScriptsThatBreakTheStageShape) {
    // Stage 1 before: step 1 is obrey speaking on the right (colour 2), at line 2.
    std::string stage1 = readSource(1, 0);
    DataError error;
    ASSERT_EQ(parseAndCheck(stage1, 1, 0, &error), 0) << error.what;
    ASSERT_EQ(g_script.step[0].colour, 2);
    int line = g_script.step[0].sourceLine;

    EXPECT_EQ(parseAndCheck(replaceOnLine(stage1, line, "colour=2", "colour=3"), 1, 0, &error), -1);
    EXPECT_EQ(error.line, line);
    EXPECT_NE(std::strstr(error.what, "lit portrait is obrey"), nullptr) << error.what;

    EXPECT_EQ(parseAndCheck(replaceOnLine(stage1, line, "right=obrey", "right=zirel"), 1, 0, &error), -1);
    EXPECT_EQ(error.line, line);
    EXPECT_NE(std::strstr(error.what, "zirel is not in this scene"), nullptr) << error.what;

    EXPECT_EQ(parseAndCheck(replaceOnLine(stage1, line, "lit=right", "lit=left"), 1, 0, &error), -1);
    EXPECT_NE(std::strstr(error.what, "colour 2"), nullptr) << error.what;

    // The right script for the wrong stage: too many steps.
    EXPECT_EQ(parseAndCheck(stage1, 3, 0, &error), -1);
    EXPECT_NE(std::strstr(error.what, "talk steps, the stage has 16"), nullptr) << error.what;

    // Swapping a speaker keeps the count of steps but not who speaks how often.
    std::string swapped = replaceOnLine(stage1, line, "right=obrey:", "right=quendo:");
    swapped = replaceOnLine(swapped, line, "colour=2", "colour=3");
    EXPECT_EQ(parseAndCheck(swapped, 1, 0, &error), -1);
    EXPECT_NE(std::strstr(error.what, "obrey speaks in 11 steps, the stage has 12"), nullptr) << error.what;

    // The first stage must end on the instruction without a portrait.
    std::string stage0 = readSource(0, 0);
    ASSERT_EQ(parseAndCheck(stage0, 0, 0, &error), 0);
    int last = g_script.step[44].sourceLine;
    std::string withFace = replaceOnLine(stage0, last, "step lit=none colour=0", "step middle=tovra:0:1 lit=none colour=0");
    EXPECT_EQ(parseAndCheck(withFace, 0, 0, &error), -1);
    EXPECT_EQ(error.line, last);
    EXPECT_NE(std::strstr(error.what, "shows no portrait"), nullptr) << error.what;

    // After-wave scripts end on the six result steps in their fixed order.
    std::string after0 = readSource(0, 1);
    ASSERT_EQ(parseAndCheck(after0, 0, 1, &error), 0);
    int r3 = g_script.step[4 + 3].sourceLine;
    EXPECT_EQ(parseAndCheck(replaceOnLine(after0, r3, "result 3", "result 2"), 0, 1, &error), -1);
    EXPECT_EQ(error.line, r3);
    EXPECT_NE(std::strstr(error.what, "should be result 3"), nullptr) << error.what;
    std::string cut = after0.substr(0, after0.rfind("result 4"));
    EXPECT_EQ(parseAndCheck(cut, 0, 1, &error), -1);
    EXPECT_NE(std::strstr(error.what, "steps in all"), nullptr) << error.what;
}

TEST(TalkCatalogue, LoaderServesStepsByStageModeAndStep) {
    char bad[1024];
    DataError error{};
    ASSERT_EQ(loadTalkScriptsFrom(kSources.c_str(), bad, sizeof bad, &error), 0) << bad << ":" << error.line << ": "
                                                                                   << error.what;
    // First stage: 45 steps, the last an instruction with no portrait; play comes on step 45.
    EXPECT_EQ(stageTalkBeforeSteps(0), 45);
    EXPECT_EQ(stagePlayStep(0), 45);
    EXPECT_EQ(stagePlayStep(1), 37);
    const TalkStep* last = beforeTalkStep(0, 0, 45);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->colour, 0);
    for (const TalkPortrait& p : last->portrait) EXPECT_EQ(p.speaker, -1);
    EXPECT_EQ(beforeTalkStep(0, 0, 46), nullptr);
    EXPECT_EQ(beforeTalkStep(0, 0, 0), nullptr);
    EXPECT_EQ(beforeTalkStep(0, 0, 2147483647), nullptr);
    EXPECT_EQ(beforeTalkStep(22, 0, 1), nullptr);
    EXPECT_EQ(beforeTalkStep(-1, 0, 1), nullptr);
    // Hard mode: no talk before the wave, only the six result steps after it.
    EXPECT_EQ(beforeTalkStep(5, 1, 1), nullptr);
    const int kinds[6] = {0, 1, 2, 3, 4, 4};
    for (int stage : {0, 7, 21}) {
        EXPECT_EQ(talkAfterStepCount(stage, 1), 6);
        for (int s = 1; s <= 6; s++) {
            const TalkStep* step = afterTalkStep(stage, 1, s);
            ASSERT_NE(step, nullptr);
            EXPECT_EQ(step->result, kinds[s - 1]);
        }
        EXPECT_EQ(afterTalkStep(stage, 1, 7), nullptr);
    }
    // Normal mode: T talk steps, then the same six results; the last stage has the results only.
    EXPECT_EQ(talkAfterStepCount(7, 0), 14 + 6);
    EXPECT_EQ(afterTalkStep(7, 0, 14)->result, -1);
    EXPECT_EQ(afterTalkStep(7, 0, 15)->result, 0);
    EXPECT_EQ(afterTalkStep(7, 0, 20)->result, 4);
    EXPECT_EQ(afterTalkStep(7, 0, 21), nullptr);
    EXPECT_EQ(talkAfterStepCount(21, 0), 6);
    EXPECT_EQ(afterTalkStep(21, 0, 1)->result, 0);
    EXPECT_EQ(afterTalkStep(21, 0, 6)->result, 4);
    EXPECT_EQ(afterTalkStep(21, 0, 7), nullptr);
}

TEST(TalkCatalogue, LoaderNamesTheBadFileAndKeepsTheScriptsInUse) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("lw_talk_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(kSources))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), folder / entry.path().filename());
    char bad[1024];
    DataError error{};
    ASSERT_EQ(loadTalkScriptsFrom(kSources.c_str(), bad, sizeof bad, &error), 0);
    const std::string firstLine = beforeTalkStep(4, 0, 1)->lines[0];

    // Line 3 of stage 4's before-wave script gets a line far too wide for the frame.
    std::string text = readSource(4, 0);
    size_t third = text.find('\n', text.find('\n') + 1) + 1;
    text.insert(third, "  " + std::string(50, 'x') + "\n");
    std::ofstream(folder / "before_04.txt", std::ios::binary) << text;
    error = DataError{};
    EXPECT_EQ(loadTalkScriptsFrom(folder.c_str(), bad, sizeof bad, &error), -1);
    EXPECT_EQ(std::string(bad), (folder / "before_04.txt").string());
    EXPECT_EQ(error.line, 3);
    EXPECT_NE(std::strstr(error.what, "50 Shift_JIS bytes"), nullptr) << error.what;
    EXPECT_EQ(std::string(beforeTalkStep(4, 0, 1)->lines[0]), firstLine);  // the old scripts stay

    fs::remove(folder / "after_09.txt");
    fs::copy_file(fs::path(kSources) / "before_04.txt", folder / "before_04.txt", fs::copy_options::overwrite_existing);
    error = DataError{};
    EXPECT_EQ(loadTalkScriptsFrom(folder.c_str(), bad, sizeof bad, &error), -1);
    EXPECT_EQ(std::string(bad), (folder / "after_09.txt").string());
    EXPECT_NE(std::strstr(error.what, "cannot open"), nullptr);
    fs::remove_all(folder);
}

TEST(TalkCatalogue, EachGolemArrivesWithTheCharacterWhoJoins) {
    // The stage where a character first stands on screen is the stage where their golem is first offered.
    const int kindOf[talkSpeakerCount] = {0, -1, 1, 2, 3, 4, 5, 6, 7};
    char bad[1024];
    DataError error{};
    ASSERT_EQ(loadTalkScriptsFrom(kSources.c_str(), bad, sizeof bad, &error), 0);
    int firstSeen[talkSpeakerCount];
    for (int& s : firstSeen) s = -1;
    for (int stage = 0; stage < kStageCount; stage++) {
        for (int after = 0; after < 2; after++) {
            int count = after ? talkAfterStepCount(stage, 0) : stageTalkBeforeSteps(stage);
            for (int s = 1; s <= count; s++) {
                const TalkStep* step = after ? afterTalkStep(stage, 0, s) : beforeTalkStep(stage, 0, s);
                for (const TalkPortrait& p : step->portrait)
                    if (p.speaker >= 0 && firstSeen[p.speaker] < 0) firstSeen[p.speaker] = stage;
            }
        }
    }
    for (int speaker = 0; speaker < talkSpeakerCount; speaker++) {
        EXPECT_GE(firstSeen[speaker], 0) << kTalkSpeakerNames[speaker];
        if (kindOf[speaker] < 0) continue;
        int offered = -1;
        for (int stage = 0; stage < kStageCount && offered < 0; stage++) {
            g_game = Game{};
            configureTowerKinds(stage);
            if (g_game.towerKind[kindOf[speaker]].defined) offered = stage;
        }
        EXPECT_EQ(firstSeen[speaker], offered) << kTalkSpeakerNames[speaker];
    }
    // The story ends with all nine on screen in the last stage's opening talk.
    unsigned seen = 0;
    for (int s = 1; s <= stageTalkBeforeSteps(21); s++)
        for (const TalkPortrait& p : beforeTalkStep(21, 0, s)->portrait)
            if (p.speaker >= 0) seen |= 1u << p.speaker;
    EXPECT_EQ(seen, (1u << talkSpeakerCount) - 1);
}
