// A fatal error says what it is on standard error whatever the screen shows: a headless run that
// ends on a message box leaves its text, and the file it is about, behind.
#include "common/scene_run.h"

#include "control/stage_setup.h"
#include "platform/kit.h"
#include "state/invariant.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class FatalPaths : public SceneRun {
protected:
    enum Break { NOTHING, NO_STAGE_MUSIC, NO_MAP };
    // Stage 0 with the roster given, one file taken away, entered as the title would.
    void enterBroken(Break broken, const std::vector<RosterLine>& roster) {
        writeStageFiles(root, 0, 0, stageSizedMap(0), roster);
        if (broken == NO_STAGE_MUSIC) fs::remove(root + "/data/bgm/bgm_stage_00.ogg");
        if (broken == NO_MAP) {
            char name[64];
            stageFileName(name, sizeof name, "map", 0, 0);
            fs::remove(fs::path(root) / name);
        }
        g_selectedStage = 0;
        g_selectedMode = 0;
        g_nextScene = SCENE_GAME;
        frames(1);
    }
};

std::vector<RosterLine> rows(int n) { return std::vector<RosterLine>(n, RosterLine{30, 1, "pell"}); }

TEST_F(FatalPaths, EveryFatalErrorOfTheStageSetUpSaysWhatItIs) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child starts afresh: no kit state forked
    struct Case {
        const char* what;
        Break broken;
        std::vector<RosterLine> roster;
        int code;
        const char* said; // on standard error
    };
    const Case cases[] = {
        {"the stage's music is missing", NO_STAGE_MUSIC, rows(1), 255,
         "lanternward: エラー0003 \\(data/bgm/bgm_stage_00\\.ogg\\)"},
        {"the roster has more rows than the game keeps", NOTHING, rows(256), 255,
         "lanternward: g_game\\.enemyListA\\.elementAmtが255を超えました。 \\(data/stage/[^)]*\\)"},
        {"the roster's enemies overrun the spawn list", NOTHING, {{30, 1, "pell", 2400}}, 255,
         "lanternward: enemyListB\\.enemyAmt:バッファオーバーラン \\(the roster lists more than 2303 enemies\\)"},
        {"the map is missing", NO_MAP, rows(1), 1, "data/stage/[^:]*: cannot open the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(enterBroken(c.broken, c.roster), ::testing::ExitedWithCode(c.code), c.said);
    }
    // the whole stage itself sets up
    enterBroken(NOTHING, rows(1));
    EXPECT_EQ(g_currentScene, SCENE_GAME);
}

// A fatal error raised while the first one closes the game (in its note, the kit's close) is said
// and ends the run at once with the first one's code; nothing runs twice.
TEST(FatalExit, ASecondFatalErrorWhileClosingEndsAtOnceWithTheFirstCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto twice = [] {
        setFatalExitNote([] { fatalExit(3, "the second"); });
        fatalExit(2, "the first");
    };
    EXPECT_EXIT(twice(), ::testing::ExitedWithCode(2), "the first\nthe second");
}

// A broken invariant stops the game and says where and what.
TEST(FatalExit, ABrokenInvariantSaysItsFileLineAndCondition) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int slots = 3;
    EXPECT_EXIT(LW_INVARIANT(slots < 3), ::testing::ExitedWithCode(255),
                "fatal_paths_test\\.cpp:[0-9]+: invariant broken: slots < 3");
    LW_INVARIANT(slots == 3); // a kept one goes on
}

} // namespace
