// Start-up: the user folder, config.ini and the chooser, command-line runs, scripted screenshots and dumps.
#include "common/scratch_folder.h"
#include "shell/startup.h"
#include "shell_fixture.h"
#include "common/test_data.h"
#include "state/save_data.h"
#include "title/title.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as it is on disk, so a test can compare line ends exactly and look
// into a PNG. A file that cannot be opened gives an empty string rather than an error, so callers
// that must tell the two apart check for it themselves.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the missing parent folders first, since opening a stream does not create them and the text
// would be lost without a word. The stream is a temporary that closes at the end of its statement,
// so the text can be read back as soon as this returns. An older file is replaced.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh user folder per test and the scene doubles; the kit is started by the code under test.
class StartupTest : public ::testing::Test {
protected:
    // Root of everything a test writes: the user folder, data folders, scripts and pictures. It is
    // taken in SetUp and deleted whole in TearDown.
    fs::path dir;
    void SetUp() override {
        dir = testScratchFolder();
        resetShellState();
        g_sceneHooks[SCENE_TITLE] = {fakeTitleEnter, fakeTitleUpdate, fakeTitleDraw, fakeTitleLeave, nullptr};
        g_sceneHooks[SCENE_GAME] = {fakeGameEnter, fakeGameUpdate, fakeGameDraw, fakeGameLeave, nullptr};
        kitUseHeadless(1);
    }
    void TearDown() override {
        // All four slots are put back from the constant table, which also undoes a hook that a
        // test changed by itself, as the chooser click test does with the title's enter.
        for (int i = 0; i < 4; ++i) g_sceneHooks[i] = kSceneHooks[i];
        chooseDisplayMode(0, nullptr); // drops an answer a test left unused
        // Also reached by tests that never started a run, because SetUp only selects the headless
        // kit and leaves kitInit to startGame.
        kitEnd();
        releaseAllInput();
        resetShellState();
        // An empty name makes the user folder come from the environment again, so the folder
        // deleted on the next line is no longer the current one.
        setUserDir("");
        fs::remove_all(dir);
    }
    // Named here but not created: several tests check that a run leaves it absent.
    fs::path user() const { return dir / "user"; }
    fs::path config() const { return user() / "config.ini"; }
    // The scene doubles draw nothing, so an empty data/ is all the start needs.
    LaunchOptions headless(int frames) const {
        // displayMode stays at its default, so a run with these options goes through the chooser
        // unless the test sets a mode. A test passing 0 frames relies on its script's quit to end
        // the run.
        LaunchOptions o;
        o.headless = true;
        o.frames = frames;
        o.userDir = user().string();
        o.language = "ja"; // the texts and pixels these runs check are the Japanese ones
        o.dataDir = (dir / "content").string();
        fs::create_directories(dir / "content" / "data");
        return o;
    }
};

} // namespace

TEST_F(StartupTest, UserFolderComesFromOptionThenEnvironment) {
    const char* saved[3] = {std::getenv("LANTERNWARD_HOME"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME")};
    std::string keep[3];
    // The values are copied because the pointers from getenv may not outlive the setenv calls
    // below. The pointers themselves serve later only as a null check, to tell a variable that was
    // unset from one that was empty.
    for (int i = 0; i < 3; ++i) keep[i] = saved[i] ? saved[i] : "";

    setenv("HOME", "/home/pat", 1);
    unsetenv("LANTERNWARD_HOME");
    unsetenv("XDG_DATA_HOME");
    setUserDir("");
    // With HOME alone the path gains .local/share/lanternward. XDG_DATA_HOME gains just
    // lanternward, and LANTERNWARD_HOME is taken as it stands. Each step leaves the weaker
    // variables set, so the result also shows which one wins.
    EXPECT_EQ(userDir(), "/home/pat/.local/share/lanternward");
    setenv("XDG_DATA_HOME", "/xdg", 1);
    setUserDir("");
    EXPECT_EQ(userFilePath("save/gsd.dat"), "/xdg/lanternward/save/gsd.dat");
    setenv("LANTERNWARD_HOME", "/games/lw", 1);
    setUserDir("");
    EXPECT_EQ(userFilePath("config.ini"), "/games/lw/config.ini");
    // LANTERNWARD_HOME is still set here, so this shows the explicit folder beating it. The
    // trailing slash must not be doubled in the joined path.
    setUserDir("/elsewhere/");
    EXPECT_EQ(userFilePath("config.ini"), "/elsewhere/config.ini");

    const char* names[3] = {"LANTERNWARD_HOME", "XDG_DATA_HOME", "HOME"};
    for (int i = 0; i < 3; ++i) {
        // The environment belongs to the whole process, so later tests would see /home/pat or
        // /games/lw if this were skipped.
        if (saved[i]) setenv(names[i], keep[i].c_str(), 1);
        else unsetenv(names[i]);
    }
}

TEST_F(StartupTest, MakeUserFolderCreatesEveryLevel) {
    setUserDir((dir / "a" / "b").string());
    EXPECT_EQ(makeUserFolder("save"), 0);
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b" / "save"));
    EXPECT_EQ(makeUserFolder("save"), 0); // already there
    writeText(dir / "a" / "b" / "file", "x");
    EXPECT_EQ(makeUserFolder("file"), -1); // a file stands where the folder should be
}

TEST_F(StartupTest, DisplayModeSettingReadsConfigIni) {
    struct Case {
        const char* text; // null: no file
        int mode;
    };
    // The number is handed back unclamped: 7 and -1 come through as written, and judging them is
    // left to the caller. A missing file, section or key gives 0, which cannot be told from an
    // explicit Mode=0. The \r\n case checks that the carriage return does not spoil the number.
    const Case cases[] = {
        {nullptr, 0},
        {"[Window]\nMode=0\n", 0},
        {"[Window]\nMode=1\n", 1},
        {"[Window]\r\nMode=2\r\n", 2},
        {"[Window]\nMode=3\n", 3},
        {"[Window]\nMode=7\n", 7},
        {"[Window]\nMode=-1\n", -1},
        {"[Other]\nMode=2\n", 0},
        {"[Window]\nSize=2\n", 0},
        {"", 0},
    };
    setUserDir(user().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        // Removed first so that the null case really runs without a file, which is a different
        // case from the empty file at the end of the table.
        fs::remove(config());
        if (c.text) writeText(config(), c.text);
        EXPECT_EQ(readDisplayModeSetting(), c.mode);
    }
}

TEST_F(StartupTest, ChooserStartedWithoutAClickKeepsTheSettingAndWritesNothing) {
    for (const char* text : {"", "[Window]\nMode=2\n", "[Window]\nMode=9\n"}) {
        SCOPED_TRACE(text);
        // Starts each pass with no user folder at all, so that the empty text can prove below that
        // the run did not create one.
        fs::remove_all(user());
        if (*text) writeText(config(), text);
        ASSERT_EQ(startGame(headless(2)), 0);
        // The expected mode is read from the text itself: for "[Window]\nMode=9\n" the part after
        // '=' is "9\n", and atoi stops at the line end with 9. So even an odd setting is kept
        // rather than replaced.
        EXPECT_EQ(g_displayMode, *text ? std::atoi(std::strchr(text, '=') + 1) : 0);
        EXPECT_EQ(g_titleEnters, 1);
        if (*text) {
            EXPECT_EQ(readText(config()), text);
        } else {
            EXPECT_FALSE(fs::exists(user()));
        }
        // The counters go back to zero so that the next pass can again expect exactly one title
        // enter. The scene hooks are not touched by this.
        resetShellState();
    }
}

TEST_F(StartupTest, ChooserClickIsWrittenAtOnce) {
    writeText(config(), "[Window]\nMode=1\n");
    // Static because the hook is a plain function pointer: a lambda with captures would not
    // convert to one, so the path and the text seen have to live outside it.
    static fs::path seenConfig;
    static std::string seenAtStart;
    seenConfig = config();
    // What config.ini holds when the game's first scene starts: the click was written before the kit.
    g_sceneHooks[SCENE_TITLE].enter = [] {
        ++g_titleEnters;
        seenAtStart = readText(seenConfig);
    };
    // The answer is left waiting before the start, and the chooser takes it up when startGame
    // asks. Here 2 is the mode clicked, against the 1 already in the file.
    ASSERT_EQ(headlessChooserAnswer(2), 0);
    ASSERT_EQ(startGame(headless(3)), 0);
    EXPECT_EQ(g_displayMode, 2);
    EXPECT_NE(seenAtStart.find("Mode=2"), std::string::npos) << seenAtStart;
    // The old line must be gone as well: a second Mode line added after the first would pass the
    // check above and still leave the file saying two things.
    EXPECT_EQ(seenAtStart.find("Mode=1"), std::string::npos) << seenAtStart;
    EXPECT_EQ(readDisplayModeSetting(), 2);
}

TEST_F(StartupTest, ChooserClickCreatesTheUserFolder) {
    ASSERT_EQ(headlessChooserAnswer(3), 0);
    ASSERT_EQ(startGame(headless(1)), 0);
    // No user folder existed before the start, so reading 3 back means that both the folder and
    // config.ini were made on the way.
    EXPECT_EQ(readDisplayModeSetting(), 3);
    EXPECT_NE(readText(config()).find("Mode=3"), std::string::npos);
}

TEST_F(StartupTest, ClosingTheChooserEndsWithZeroBeforeAnythingStarts) {
    // 42 is a marker that differs from what a run leaves here, so finding it unchanged shows that
    // no frame was run. The answer -1 below stands for closing the chooser.
    g_currentScene = 42;
    ASSERT_EQ(headlessChooserAnswer(-1), 0);
    EXPECT_EQ(startGame(headless(5)), 0);
    EXPECT_EQ(g_currentScene, 42); // the main loop never ran
    EXPECT_EQ(g_titleEnters, 0);
    EXPECT_FALSE(fs::exists(config()));
}

TEST_F(StartupTest, DisplayModeOptionSkipsTheChooser) {
    ASSERT_EQ(headlessChooserAnswer(-1), 0); // would close the chooser if it were asked
    LaunchOptions o = headless(2);
    o.displayMode = 1;
    EXPECT_EQ(startGame(o), 0);
    EXPECT_EQ(g_displayMode, 1);
    EXPECT_EQ(g_titleEnters, 1);
    // A mode given as an option holds for this run alone and is not written as the new setting,
    // unlike a click in the chooser.
    EXPECT_FALSE(fs::exists(config()));
}

TEST_F(StartupTest, FramesOptionRunsExactlyThatManyFrames) {
    EXPECT_EQ(startGame(headless(5)), 0);
    EXPECT_EQ(g_currentScene, SCENE_TITLE);
    EXPECT_EQ(g_titleUpdates, 4); // frame 1 is the boot scene
    EXPECT_EQ(g_titleDraws, 4);
}

TEST_F(StartupTest, StageOptionEntersTheGameSceneAfterBoot) {
    LaunchOptions o = headless(3);
    o.stage = 4;
    o.mode = 1;
    EXPECT_EQ(startGame(o), 0);
    EXPECT_EQ(g_selectedStage, 4);
    EXPECT_EQ(g_selectedMode, 1);
    EXPECT_EQ(g_titleEnters, 0);
    EXPECT_EQ(g_gameEnters, 1);
    // Of the three frames the first is the boot scene, which leaves two game updates. The title is
    // passed over entirely, hence no title enter.
    EXPECT_EQ(g_gameUpdates, 2);
    EXPECT_EQ(g_currentScene, SCENE_GAME);
}

TEST_F(StartupTest, ScriptTakesScreenshotsAndDumpsAndQuits) {
    fs::path script = dir / "run.txt";
    fs::path shot = dir / "shot.png", dump = dir / "state.json", dumpAt = dir / "at.json";
    // Frame numbers count from 1 with the boot scene as the first, and the frame holding quit is
    // still run to its end: 7 quit gives title updates in frames 2 to 7, six in all.
    writeText(script, "# title frames are white\n"
                      "3 screenshot " + shot.string() + "\n"
                      "4 dump " + dump.string() + "\n"
                      "7 quit\n");
    LaunchOptions o = headless(0);
    o.scriptFile = script.string();
    // This dump comes from the options while the other comes from the script, so the run has to
    // serve both sources, here in frames 4 and 5.
    o.dumps.push_back({5, dumpAt.string()});
    EXPECT_EQ(startGame(o), 0);
    EXPECT_EQ(g_titleUpdates, 6); // frames 2-7

    std::string png = readText(shot);
    // Must stop the test on a short or missing file, since the reads below go up to byte 23. A PNG
    // has 8 signature bytes, then 4 for the length and 4 for the type of its first chunk, so the
    // width starts at 16 and the height at 20.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](size_t at) {
        // Each byte goes through uint8_t before it is widened: where char is signed, a byte of
        // 0x80 or more would otherwise spread its sign over the higher bits. 800 is stored as 00
        // 00 03 20, that is 3 * 256 + 32.
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 800u);
    EXPECT_EQ(be32(20), 600u);
    for (const fs::path& json : {dump, dumpAt}) {
        // The last argument turns exceptions off, so broken or empty text gives a discarded value
        // that fails the check below instead of throwing out of the test.
        nlohmann::json parsed = nlohmann::json::parse(readText(json), nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << json;
    }
}

TEST_F(StartupTest, ScriptDrivesInputIntoTheGame) {
    fs::path script = dir / "run.txt";
    writeText(script, "2 mouse 512 300\n2 down left\n4 up left\n5 key F down\n");
    static std::vector<int> left, f;
    left.clear();
    f.clear();
    // Runs once in each title update, so a run of six frames adds five entries, for frames 2 to 6.
    g_onTitleUpdate = [] {
        left.push_back(g_input.leftFrames);
        f.push_back(g_input.fFrames);
        EXPECT_EQ(g_input.mouseX, 512);
        EXPECT_EQ(g_input.mouseY, 300);
    };
    LaunchOptions o = headless(6);
    o.scriptFile = script.string();
    EXPECT_EQ(startGame(o), 0);
    // A counter is 1 in the frame the press arrives, grows by one while held and is 0 in the frame
    // of the release. Left is pressed in 2 and released in 4, giving 1, 2, 0, 0, 0. F goes down in
    // 5 and stays down, giving 1 and 2 at the end.
    EXPECT_EQ(left, (std::vector<int>{1, 2, 0, 0, 0}));
    EXPECT_EQ(f, (std::vector<int>{0, 0, 0, 1, 2}));
}

TEST_F(StartupTest, UnwritableScreenshotStopsWithExitCodeOne) {
    fs::path script = dir / "run.txt";
    writeText(script, "2 screenshot /nonexistent-folder/shot.png\n");
    // The limit of 50 lies far beyond the failing frame, so the single title update counted below
    // can only come from the run being cut short.
    LaunchOptions o = headless(50);
    o.scriptFile = script.string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(startGame(o), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("/nonexistent-folder/shot.png"), std::string::npos) << err;
    EXPECT_EQ(g_titleUpdates, 1); // stopped after frame 2

    // A dump asked for with --dump-at is named by the option, not by a script line.
    resetShellState();
    // A second run in the same test, so the title counter was cleared and stderr is captured
    // afresh. The expected message repeats the option in the form frame:path.
    LaunchOptions d = headless(50);
    d.dumps.push_back({3, "/nonexistent-folder/state.json"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(startGame(d), 1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("--dump-at 3:/nonexistent-folder/state.json: cannot write the state dump"), std::string::npos)
        << err;
}

// A save that cannot be written is told over the game in its language for five seconds, the old save
// stays, and the run ends with exit code 3.
TEST_F(StartupTest, AFailedSaveIsToldInTheGameAndEndsWithCodeThree) {
    struct Case {
        const char* language;
        const char* told;
    };
    const Case cases[] = {
        {"ja", "セーブできませんでした。この進行状況はゲームを終えると失われます"},
        {"en", "Could not save. This progress will be lost when you quit."},
    };
    static std::vector<std::string> texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        fs::remove_all(user());
        // The save's own name is taken by a folder that is not empty, so neither opening it for
        // writing nor renaming a file over it can succeed, whatever rights the user has.
        fs::create_directories(user() / "save" / "gsd.dat" / "kept"); // nothing can replace it
        LaunchOptions o = headless(400);
        o.language = c.language;
        // Replaces the empty data folder that headless() sets, because the English text comes from
        // the catalogues.
        o.dataDir = testDataRoot(); // the catalogues
        g_onTitleUpdate = [] {
            // Saves once, in the third title update, which is frame 4. The count is compared with
            // ==, so later updates do not start the message again.
            if (g_titleUpdates == 3) writeSaveFile();
        };
        texts.clear();
        // The watch receives each text as it is drawn. It is taken off again after the run so that
        // nothing more is added to the list.
        setDrawWatch([](const char* text) { texts.push_back(text); }, nullptr);
        testing::internal::CaptureStderr();
        int code = startGame(o);
        std::string err = testing::internal::GetCapturedStderr();
        setDrawWatch(nullptr, nullptr);
        EXPECT_EQ(code, 3);
        EXPECT_NE(err.find("progress not saved"), std::string::npos) << err;
        EXPECT_NE(err.find("1 save(s) failed in this run"), std::string::npos) << err;
        // Five seconds at 60 frames each make 300. The exact count needs the run to go on after
        // the message has ended: begun around frame 4, it is over well before frame 400.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(c.told)), 300) << "every frame for five seconds";
        EXPECT_TRUE(fs::is_directory(user() / "save" / "gsd.dat" / "kept"));
        resetShellState();
    }
}

// config.ini that cannot be written: said, told, and the exit code is 3 too.
TEST_F(StartupTest, AConfigIniThatCannotBeWrittenEndsWithCodeThree) {
    // A folder with something in it stands under the name config.ini, so the click on mode 2
    // cannot be stored. The run itself still goes on, and the failure shows in its exit code.
    fs::create_directories(config() / "kept");
    ASSERT_EQ(headlessChooserAnswer(2), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(startGame(headless(3)), 3);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("settings not saved: cannot write Mode=2 to " + config().string()), std::string::npos) << err;
    EXPECT_STREQ(lastSaveProblem(), "設定を保存できませんでした");
}

// A window's place and size are remembered only as the next start reads them back: a window shrunk
// to 1 x 1 keeps the size remembered before.
TEST_F(StartupTest, OnlyAWindowSizeTheNextStartTakesIsRemembered) {
    struct Case {
        int x, y, w, h;
        std::vector<std::string> keys;
    };
    // Size and place are each kept or dropped as a pair. 320 x 240 is still accepted, while a
    // width of 319 drops the height of 600 too, and an X of -70000 takes the good Y of 5 with it.
    // The pairs do not affect each other, and the order is Width, Height, X, Y.
    const Case cases[] = {
        {10, 20, 1024, 768, {"Width=1024", "Height=768", "X=10", "Y=20"}},
        {10, 20, 1, 1, {"X=10", "Y=20"}},
        {0, 0, 320, 240, {"Width=320", "Height=240", "X=0", "Y=0"}},
        {0, 0, 319, 600, {"X=0", "Y=0"}},
        {-70000, 5, 800, 600, {"Width=800", "Height=600"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const auto& [key, value] : placementToRemember(c.x, c.y, c.w, c.h))
            got.push_back(std::string(key) + "=" + std::to_string(value));
        EXPECT_EQ(got, c.keys) << c.w << " x " << c.h << " at " << c.x << ", " << c.y;
    }
}

TEST_F(StartupTest, UsageErrorsEndWithCodeTwoAndNameTheProblem) {
    fs::create_directories(dir / "content" / "data");
    fs::path script = dir / "bad.txt";
    writeText(script, "1 mouse 10 10\n2 wiggle\n");
    std::string scriptArg = script.string();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--headless", "--bogus"}, "--bogus"},
        {{"--headless", "--frames", "x"}, "--frames"},
        {{"--headless", "--frames", "3", "--script", scriptArg}, scriptArg + ":2:"},
        {{"--headless", "--frames", "3", "--script", (dir / "missing.txt").string()}, "missing.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // The fixture's empty data folder, so that the sanitizer build (which has no content) gets as far as the script.
        std::vector<std::string> words = {"lanternward", "--data", (dir / "content").string()};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // Pointers are taken once the list is complete, since a growing vector would move its
        // strings. The strings are copies because argv needs writable characters.
        for (std::string& w : words) argv.push_back(w.data());
        testing::internal::CaptureStderr();
        EXPECT_EQ(runProgram(int(argv.size()), argv.data()), 2);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(g_titleEnters, 0);
    }
}

TEST_F(StartupTest, HelpPrintsTheOptions) {
    std::string words[] = {"lanternward", "--help"};
    char* argv[] = {words[0].data(), words[1].data()};
    testing::internal::CaptureStdout();
    EXPECT_EQ(runProgram(2, argv), 0);
    std::string out = testing::internal::GetCapturedStdout();
    for (const char* option : {"--display-mode", "--headless", "--script", "--frames", "--seed", "--data",
                               "--user-dir", "--stage", "--mode", "--dump-at"})
        EXPECT_NE(out.find(option), std::string::npos) << option;
    EXPECT_EQ(g_titleEnters, 0);
}

TEST_F(StartupTest, DataFolderIsLookedForInOrderAndEveryPlaceIsNamedWhenMissing) {
    // An installed copy: prefix/bin/lanternward with prefix/share/lanternward/data.
    fs::path prefix = dir / "prefix", bin = prefix / "bin", shared = prefix / "share" / "lanternward";
    fs::path named = dir / "named", variable = dir / "variable", empty = dir / "empty";
    // The folder called empty is the one without a data folder inside. The search looks for that
    // inner folder but returns the one holding it.
    for (const fs::path& p : {bin, shared / "data", named / "data", variable / "data", empty})
        fs::create_directories(p);
    struct Case {
        const char* what;
        std::string option;
        const char* env;
        fs::path program;
        std::string found;           // "" when nothing is found
        std::vector<std::string> says; // the message names these
    };
    // Each case leaves the weaker places usable, where it can, to show what wins. The two final
    // cases keep bin as the program folder, from which the installed data could be found, and
    // still expect nothing. In the last case the program sits in empty, so ../share/lanternward
    // becomes dir/share/lanternward, which was not made.
    const Case cases[] = {
        {"--data first", named.string(), variable.c_str(), bin, named.string(), {}},
        {"then the variable", "", variable.c_str(), bin, variable.string(), {}},
        {"an empty variable counts as unset", "", "", bin, shared.string(), {}},
        {"installed: ../share/lanternward", "", nullptr, bin, shared.string(), {}},
        {"build tree: beside the program", "", nullptr, named, named.string(), {}},
        {"a named folder is final", empty.string(), nullptr, bin, "", {empty.string(), "--data"}},
        {"a variable folder is final", "", empty.c_str(), bin, "", {empty.string(), "LANTERNWARD_DATA"}},
        {"nothing anywhere", "", nullptr, empty, "",
         {empty.string(), (dir / "share" / "lanternward").string(), "--data DIR"}},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(findDataFolder(c.option, c.env, c.program.string(), &why), c.found) << c.what;
        // The explanation is filled exactly when the search fails, so a caller may use either
        // result to tell success from failure.
        EXPECT_EQ(why.empty(), !c.found.empty()) << c.what;
        for (const std::string& part : c.says) EXPECT_NE(why.find(part), std::string::npos) << c.what << ": " << why;
    }
}

// The start's plan, before anything opens: where it ends and with what, the script and dumps in
// frame order, the stage it opens in and the settings that stage takes up.
TEST_F(StartupTest, ThePlanOfAStartIsWorkedOutBeforeAnythingOpens) {
    fs::path data = dir / "game";
    fs::create_directories(data / "data");
    struct Case {
        const char* what;
        std::string script;      // "" no --script
        int optionStage;         // --stage, -1 none
        bool headless;
        std::string dataDir;
        int endCode;             // -1: the run goes on
        std::string says;        // part of the end's message
        int stage, mode;
        bool opening;            // the stage opens with the recording's settings
        std::vector<int> frames; // the commands' frames, in order
    };
    const std::string nowhere = (dir / "nowhere").string();
    // The dump added at frame 4 below appears in each list of frames: commands at 12 and 2 become
    // 2, 4, 12. When --stage 5 meets a recording of stage 3 in mode 1, the recording's mode and
    // settings are dropped along with its stage, so mode is 0 and opening is off.
    const Case cases[] = {
        {"no game data", "", -1, true, nowhere, 1, nowhere, -1, 0, false, {}},
        {"a bad script line", "3 fly away\n", -1, true, data.string(), 2, "script.txt:1", -1, 0, false, {}},
        {"a header out of range", "# stage 40 0\n5 quit\n", -1, true, data.string(), 2, "script.txt:1", -1, 0, false, {}},
        {"a kept replay: its stage and settings", "# stage 3 1\n# settings 10 20 0\n9 quit\n", -1, true,
         data.string(), -1, "", 3, 1, true, {4, 9}},
        {"--stage over the recording's", "# stage 3 1\n# settings 10 20 0\n9 quit\n", 5, true, data.string(), -1,
         "", 5, 0, false, {4, 9}},
        {"the title, dumps in frame order", "12 quit\n2 mouse 1 1\n", -1, false, data.string(), -1, "", -1, 0,
         false, {2, 4, 12}},
        {"a controller script from frame 1", "1 pad connect\n7 quit\n", -1, true, data.string(), -1, "", -1, 0,
         false, {1, 4, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchOptions o;
        o.headless = c.headless;
        o.dataDir = c.dataDir;
        o.dumps.push_back({4, (dir / "dump.json").string()});
        if (c.optionStage >= 0) o.stage = c.optionStage;
        if (!c.script.empty()) {
            writeText(dir / "script.txt", c.script);
            o.scriptFile = (dir / "script.txt").string();
        }
        StartPlan plan = planStart(o, "", (dir / "program").string());
        EXPECT_EQ(plan.endCode, c.endCode);
        // A plan that ends the start is judged by its code and message alone, and its other fields
        // are not looked at. Code 1 goes with missing data and 2 with a script that cannot be read
        // as written.
        if (c.endCode >= 0) {
            EXPECT_NE(plan.endMessage.find(c.says), std::string::npos) << plan.endMessage;
            continue;
        }
        EXPECT_EQ(plan.dataFolder, data.string());
        EXPECT_EQ(plan.stage, c.stage);
        EXPECT_EQ(plan.mode, c.mode);
        EXPECT_EQ(plan.opening.on, c.opening);
        if (c.opening) {
            EXPECT_EQ(plan.opening.bgmVolume, 10);
            EXPECT_EQ(plan.opening.seVolume, 20);
            EXPECT_EQ(plan.opening.darkness, 0);
        }
        std::vector<int> frames;
        for (const ScriptCommand& command : plan.script) frames.push_back(command.frame);
        EXPECT_EQ(frames, c.frames);
        // Holds in each case that gets this far, since all of them carry the dump and a script.
        EXPECT_TRUE(plan.scripted);
        // rfind with position 0 can match at the very start and nowhere else, so it asks whether
        // the script begins with the connect command.
        EXPECT_EQ(plan.padScript, c.script.rfind("1 pad connect", 0) == 0);
    }
}

TEST_F(StartupTest, MissingDataEndsWithCodeOneBeforeAnythingOpens) {
    LaunchOptions o = headless(3);
    o.dataDir = (dir / "nowhere").string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(startGame(o), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find((dir / "nowhere").string()), std::string::npos) << err;
    EXPECT_EQ(g_titleEnters, 0);
    // Missing data has to be noticed before the user folder is made, so a failed start leaves
    // nothing behind on disk.
    EXPECT_FALSE(fs::exists(user()));
}

TEST_F(StartupTest, EveryOptionOfTheHelpTableIsOneTheParserKnows) {
    // The manual page is made from the same table, so neither can list an option that does not exist.
    int seen = 0;
    for (int i = 0; i < kOptionHelpCount; ++i) {
        std::istringstream words(kOptionHelp[i].usage);
        for (std::string word; words >> word;) {
            // The usage text also holds words for values, and these are passed over.
            if (word.rfind("--", 0) != 0) continue;
            ++seen;
            // The option is parsed alone, so one that needs a value may well report an error. That
            // is fine here: just the complaint about an unknown option counts.
            CommandLineParse p = parseCommandLine({word});
            EXPECT_EQ(p.error.find("unknown option"), std::string::npos) << word << ": " << p.error;
        }
    }
    EXPECT_GE(seen, kOptionHelpCount); // each row names at least one option
}

TEST_F(StartupTest, WindowSettingsReadConfigIniAndNameBadLines) {
    struct Case {
        const char* text;
        WindowSettings want;
        const char* problem; // part of the message, "" for none
    };
    // Width and Height count as a pair, and so do X and Y. A width alone is dropped silently,
    // while a height of 80 drops both and is reported. A bad X leaves the size of 1280 x 800
    // standing but the window unplaced. Lines are counted from 1 with the section line included,
    // and 12e2 is refused rather than read as 12.
    const Case cases[] = {
        {"", {SCALING_SMOOTH, 0, 0, false, 0, 0}, ""},
        {"[Window]\nMode=2\n", {SCALING_SMOOTH, 0, 0, false, 0, 0}, ""},
        {"[Window]\nScaling=sharp\n", {SCALING_SHARP, 0, 0, false, 0, 0}, ""},
        {"[Window]\r\nScaling = Sharp\r\n", {SCALING_SHARP, 0, 0, false, 0, 0}, ""},
        {"[Window]\nScaling=smooth\n", {SCALING_SMOOTH, 0, 0, false, 0, 0}, ""},
        {"[Window]\nMode=1\nScaling=crisp\n", {SCALING_SMOOTH, 0, 0, false, 0, 0},
         "config.ini:3: Scaling must be smooth or sharp, not 'crisp'"},
        {"[Window]\nWidth=1280\nHeight=800\nX=-1500\nY=40\n", {SCALING_SMOOTH, 1280, 800, true, -1500, 40}, ""},
        {"[Window]\nWidth=1280\nX=10\nY=20\n", {SCALING_SMOOTH, 0, 0, true, 10, 20}, ""},
        {"[Window]\nWidth=1280\nHeight=80\n", {SCALING_SMOOTH, 0, 0, false, 0, 0},
         "config.ini:3: Height must be a whole number from 240 to 16384, not '80'"},
        {"[Window]\nWidth=12e2\nHeight=800\n", {SCALING_SMOOTH, 0, 0, false, 0, 0}, "config.ini:2: Width"},
        {"[Window]\nWidth=1280\nHeight=800\nX=left\nY=0\n", {SCALING_SMOOTH, 1280, 800, false, 0, 0},
         "config.ini:4: X must be a whole number"},
        {"[Other]\nWidth=1280\nHeight=800\nScaling=sharp\n", {SCALING_SMOOTH, 0, 0, false, 0, 0}, ""},
    };
    setUserDir(user().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fs::remove(config());
        writeText(config(), c.text);
        // A new string for each case, so that a message from an earlier one cannot make a later
        // check pass or fail.
        std::string problems;
        WindowSettings w = readWindowSettings(&problems);
        EXPECT_EQ(w.scaling, c.want.scaling);
        EXPECT_EQ(w.width, c.want.width);
        EXPECT_EQ(w.height, c.want.height);
        EXPECT_EQ(w.placed, c.want.placed);
        EXPECT_EQ(w.x, c.want.x);
        EXPECT_EQ(w.y, c.want.y);
        if (*c.problem) EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
        else EXPECT_EQ(problems, "");
    }
}

TEST_F(StartupTest, StartingWindowTakesTheRememberedSizeOnlyWhenNoSizeWasNamed) {
    const WindowSettings saved{SCALING_SMOOTH, 1000, 750, true, 30, 40};
    const WindowSettings none{};
    LaunchOptions chooser, option1, window;
    option1.displayMode = 1;
    window.displayMode = 1;
    window.windowWidth = 1280;
    window.windowHeight = 800;
    struct Case {
        const char* what;
        const LaunchOptions* options;
        int mode;
        bool clicked;
        const WindowSettings* saved;
        StartingWindow want;
    };
    // The remembered size and place are used in one case: the chooser started without a click in a
    // windowed mode. A click, full screen or a size on the command line sets them aside, and 0 x 0
    // then means that no size was chosen. The --window case also ignores the saved place, so 30,
    // 40 does not come through.
    const Case cases[] = {
        {"chooser, started without a click", &chooser, 2, false, &saved, {2, 1000, 750, true, 30, 40}},
        {"chooser, nothing remembered", &chooser, 2, false, &none, {2, 0, 0, false, 0, 0}},
        {"chooser, a size clicked", &chooser, 2, true, &saved, {2, 0, 0, false, 0, 0}},
        {"chooser, full screen", &chooser, 0, false, &saved, {0, 0, 0, false, 0, 0}},
        {"--display-mode 1", &option1, 1, false, &saved, {1, 0, 0, false, 0, 0}},
        {"--window 1280x800", &window, 1, false, &saved, {1, 1280, 800, false, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartingWindow s = startingWindow(*c.options, c.mode, c.clicked, *c.saved);
        EXPECT_EQ(s.mode, c.want.mode);
        EXPECT_EQ(s.width, c.want.width);
        EXPECT_EQ(s.height, c.want.height);
        EXPECT_EQ(s.placed, c.want.placed);
        EXPECT_EQ(s.x, c.want.x);
        EXPECT_EQ(s.y, c.want.y);
    }
}

TEST_F(StartupTest, HeadlessRunsRememberNoWindow) {
    writeText(config(), "[Window]\nMode=1\nWidth=1000\nHeight=750\n");
    LaunchOptions o = headless(3);
    // The size differs from the 1000 x 750 in the file, so a run that stored its window would
    // change the text compared below.
    o.windowWidth = 1280;
    o.windowHeight = 800;
    o.displayMode = 1;
    ASSERT_EQ(startGame(o), 0);
    EXPECT_EQ(readText(config()), "[Window]\nMode=1\nWidth=1000\nHeight=750\n");
}
