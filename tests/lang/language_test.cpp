// The language: chosen by the option, then config.ini, then Japanese; the chooser's choice kept in
// config.ini; the .mo reader on sound and broken catalogues; a made-up third language that works
// with a catalogue and a talk folder alone; English talk lines measured by the validator in pixels.
#include "common/scratch_folder.h"
#include "shell/shell_fixture.h"
#include "shell/startup.h"
#include "talk/talk_scripts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

fs::path scratch(const char* name) {
    return testScratchFolder(name);
}

// Runs of the whole start-up with the scene doubles, on this build's data (its catalogues).
class LanguageChoice : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = scratch("choice");
        resetShellState();
        g_sceneHooks[SCENE_TITLE] = {fakeTitleEnter, fakeTitleUpdate, fakeTitleDraw, fakeTitleLeave, nullptr};
        g_sceneHooks[SCENE_GAME] = {fakeGameEnter, fakeGameUpdate, fakeGameDraw, fakeGameLeave, nullptr};
        kitUseHeadless(1);
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i) g_sceneHooks[i] = kSceneHooks[i];
        chooseDisplayMode(0, nullptr);
        kitEnd();
        releaseAllInput();
        resetShellState();
        setUserDir("");
        setLanguage("ja");
        fs::remove_all(dir);
    }
    fs::path config() const { return dir / "user" / "config.ini"; }
    LaunchOptions options(const std::string& lang, int displayMode = 1) const {
        LaunchOptions o;
        o.headless = true;
        o.frames = 2;
        o.displayMode = displayMode;
        o.userDir = (dir / "user").string();
        o.dataDir = LW_BINARY_DIR;
        o.language = lang;
        return o;
    }
};

TEST_F(LanguageChoice, OptionThenConfigThenJapanese) {
    const struct {
        const char* option;
        const char* config;  // nullptr: no config.ini
        const char* expected;
    } cases[] = {
        {"", nullptr, "ja"},
        {"", "[Game]\r\nLanguage=en\r\n", "en"},
        {"ja", "[Game]\r\nLanguage=en\r\n", "ja"},
        {"en", "[Game]\r\nLanguage=ja\r\n", "en"},
        {"en", nullptr, "en"},
        {"", "[Window]\r\nMode=1\r\n", "ja"},
        {"", "[Game]\r\nLanguage=zz\r\n", "ja"},  // no catalogue for it: Japanese, not a failure
    };
    for (const auto& c : cases) {
        fs::remove_all(dir / "user");
        if (c.config) writeText(config(), c.config);
        setLanguage("ja");
        EXPECT_EQ(startGame(options(c.option)), 0) << c.option << " / " << (c.config ? c.config : "-");
        EXPECT_STREQ(language(), c.expected) << c.option << " / " << (c.config ? c.config : "-");
    }
}

TEST_F(LanguageChoice, UnknownLanguageOptionEndsWithCodeTwo) {
    EXPECT_EQ(startGame(options("zz")), 2);
    std::vector<std::string> args = {"--lang", "e n"};
    EXPECT_NE(parseCommandLine(args).error.find("--lang"), std::string::npos);
    args = {"--lang"};
    EXPECT_NE(parseCommandLine(args).error.find("needs a value"), std::string::npos);
    args = {"--lang", "en"};
    EXPECT_EQ(parseCommandLine(args).options.language, "en");
    EXPECT_NE(std::string(usageText()).find("--lang"), std::string::npos);
}

TEST_F(LanguageChoice, ChooserOffersEachLanguageByItsOwnNameAndRemembersTheClick) {
    setDataRoot(LW_BINARY_DIR);
    char codes[8][16];
    ASSERT_GE(listLanguages(codes, 8), 2);
    EXPECT_STREQ(codes[0], "ja");
    EXPECT_STREQ(codes[1], "en");
    char name[64];
    languageOwnName("ja", name, sizeof name);
    EXPECT_STREQ(name, "日本語");
    languageOwnName("en", name, sizeof name);
    EXPECT_STREQ(name, "English");

    // The chooser: English, then the 1200 x 900 window; both are in config.ini at once.
    ASSERT_EQ(headlessChooserLanguage("en"), 0);
    ASSERT_EQ(headlessChooserAnswer(2), 0);
    EXPECT_EQ(startGame(options("", -1)), 0);
    EXPECT_STREQ(language(), "en");
    std::string ini = readText(config());
    EXPECT_NE(ini.find("Language=en"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Mode=2"), std::string::npos) << ini;

    // The next start without a choice keeps English; choosing Japanese again is remembered too.
    setLanguage("ja");
    EXPECT_EQ(startGame(options("")), 0);
    EXPECT_STREQ(language(), "en");
    ASSERT_EQ(headlessChooserLanguage("ja"), 0);
    ASSERT_EQ(headlessChooserAnswer(2), 0);
    EXPECT_EQ(startGame(options("", -1)), 0);
    EXPECT_STREQ(language(), "ja");
    EXPECT_NE(readText(config()).find("Language=ja"), std::string::npos);
    EXPECT_EQ(headlessChooserLanguage("zz"), -1);
}

// ---- The .mo reader ------------------------------------------------------------------------------

class Catalogues : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        root = scratch("mo");
        fs::create_directories(root / "data/lang");
        fs::copy_file(LW_XX_MO, root / "data/lang/xx.mo");
        kitUseHeadless(1);  // the chooser answers from the test, never from a window
        setDataRoot(root.c_str());
        setLanguage("ja");
    }
    void TearDown() override {
        setLanguage("ja");
        setDataRoot(LW_BINARY_DIR);
        fs::remove_all(root);
    }
};

TEST_F(Catalogues, JapaneseIsTheKeyAndAnotherLanguageItsCatalogue) {
    EXPECT_STREQ(tr("ゲーム起動"), "ゲーム起動");
    EXPECT_EQ(languageIsSource(), 1);
    ASSERT_EQ(setLanguage("xx"), 0);
    EXPECT_STREQ(language(), "xx");
    EXPECT_EQ(languageIsSource(), 0);
    EXPECT_STREQ(tr("ゲーム起動"), "Go go");
    EXPECT_STREQ(tr("Fキー  ：早送り"), "F: zoom");
    EXPECT_STREQ(tr("ゲーム開始"), "ゲーム開始");  // a word the catalogue lacks stays the key
    EXPECT_STREQ(tr(""), "");
}

TEST_F(Catalogues, BrokenCataloguesAreRefusedAndTheLanguageStays) {
    std::string good = readText(LW_XX_MO);
    ASSERT_GT(good.size(), 40u);
    auto word = [&](std::string& bytes, size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    std::string badMagic = good, tooShort = good.substr(0, 20), tablesOut = good, stringOut = good;
    badMagic[0] ^= 0x55;
    word(tablesOut, 12, uint32_t(good.size()));          // the table of keys starts past the end
    uint32_t keys;
    std::memcpy(&keys, &good[12], 4);
    word(stringOut, keys + 8 + 4, uint32_t(good.size() - 2));  // the second key runs past the end
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"magic", badMagic}, {"short", tooShort}, {"tables", tablesOut}, {"string", stringOut}};
    ASSERT_EQ(setLanguage("xx"), 0);
    for (const auto& c : cases) {
        writeText(root / "data/lang" / (std::string(c.name) + ".mo"), c.bytes);
        EXPECT_EQ(setLanguage(c.name), -1) << c.name;
        EXPECT_STREQ(language(), "xx") << c.name;
        EXPECT_STREQ(tr("ゲーム起動"), "Go go") << c.name;
    }
    EXPECT_EQ(setLanguage("missing"), -1);
    EXPECT_EQ(setLanguage("../xx"), -1);  // a code is a word, never a path
    EXPECT_EQ(setLanguage(""), -1);
}

// ---- A third language needs no code ----------------------------------------------------------------

// A data folder with this build's Japanese talk, the made-up catalogue and the made-up language's
// talk folder holding one script of its own.
TEST_F(Catalogues, MadeUpThirdLanguageWorksWithACatalogueAndATalkFolder) {
    fs::copy(fs::path(LW_BINARY_DIR) / "data/talk", root / "data/talk",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
    fs::create_directories(root / "data/talk/xx");
    fs::copy_file(fs::path(LW_XX_TALK) / "after_00.txt", root / "data/talk/xx/after_00.txt");

    char codes[8][16];
    int n = listLanguages(codes, 8);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(codes[1], "xx");
    char name[64];
    languageOwnName("xx", name, sizeof name);
    EXPECT_STREQ(name, "Xanadu");
    EXPECT_EQ(headlessChooserLanguage("xx"), 0);
    chooseDisplayMode(0, nullptr);  // uses the click up

    ASSERT_EQ(setLanguage("xx"), 0);
    const TalkStep* step = afterTalkStep(0, 0, 1);
    ASSERT_NE(step, nullptr);
    EXPECT_STREQ(step->lines[0], "Xa xa line 1 of the made-up language.");
    // A script the language has not got yet is the Japanese one.
    const TalkStep* japanese = beforeTalkStep(0, 0, 1);
    ASSERT_NE(japanese, nullptr);
    EXPECT_GT(talkLineWidth(japanese->lines[0]), int(std::strlen("ab")));
    EXPECT_NE(std::string(japanese->lines[0]).find("\xE3"), std::string::npos);  // kana

    // Back to Japanese: the scripts follow the language.
    ASSERT_EQ(setLanguage("ja"), 0);
    step = afterTalkStep(0, 0, 1);
    ASSERT_NE(step, nullptr);
    EXPECT_STRNE(step->lines[0], "Xa xa line 1 of the made-up language.");
}

// ---- The validator measures other languages' lines in pixels ---------------------------------------

TEST(TalkValidator, RefusesAnEnglishLineWiderThanTheBoxAndAWordMissingFromACatalogue) {
    fs::path dir = scratch("validator");
    fs::copy(fs::path(LW_SOURCE_DIR) / "content/talk", dir / "talk", fs::copy_options::recursive);
    fs::remove_all(dir / "talk/en");
    fs::create_directories(dir / "talk/en");
    // The Japanese scripts' shapes with short English lines, then one line far too wide.
    for (const fs::directory_entry& e : fs::directory_iterator(dir / "talk")) {
        if (e.path().extension() != ".txt") continue;
        std::istringstream in(readText(e.path()));
        std::string line, out;
        while (std::getline(in, line)) out += (line.rfind("  ", 0) == 0 ? std::string("  Hello there.") : line) + "\n";
        writeText(dir / "talk/en" / e.path().filename(), out);
    }
    std::string wide = readText(dir / "talk/en/after_03.txt");
    size_t at = wide.find("  Hello there.");
    ASSERT_NE(at, std::string::npos);
    int lineNumber = 1 + int(std::count(wide.begin(), wide.begin() + long(at), '\n'));
    wide.replace(at, 14, "  " + std::string(70, 'W'));
    writeText(dir / "talk/en/after_03.txt", wide);
    writeText(dir / "words.pot", "#: src/somewhere.cpp:12\nmsgid \"ゲーム起動\"\nmsgstr \"\"\n\n"
                                 "#: src/elsewhere.cpp:7\nmsgid \"これは無い言葉\"\nmsgstr \"\"\n");

    std::string command = std::string(LW_TALK_CHECK) + " " + (dir / "talk").string() + " --data " + LW_BINARY_DIR +
                          " --words " + (dir / "words.pot").string() + " 2>" + (dir / "out.txt").string();
    int status = std::system(command.c_str());
    std::string out = readText(dir / "out.txt");
    EXPECT_NE(status, 0) << out;
    std::string where = (dir / "talk/en/after_03.txt").string() + ":" + std::to_string(lineNumber) + ": line is ";
    EXPECT_NE(out.find(where), std::string::npos) << out;
    EXPECT_NE(out.find("fit the talk box"), std::string::npos) << out;
    EXPECT_NE(out.find("po/en.po: no words for \"これは無い言葉\" (used at src/elsewhere.cpp:7)"), std::string::npos) << out;
    EXPECT_EQ(out.find("ゲーム起動"), std::string::npos) << out;
    EXPECT_EQ(out.find("before_00.txt"), std::string::npos) << out;  // the short lines fit

    // Without the wide line and the unknown word, the same folder passes.
    wide.replace(at, 72, "  Hello there.");
    writeText(dir / "talk/en/after_03.txt", wide);
    writeText(dir / "words.pot", "#: src/somewhere.cpp:12\nmsgid \"ゲーム起動\"\nmsgstr \"\"\n");
    status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << readText(dir / "out.txt");
    fs::remove_all(dir);
}

// The editing rules: English lines broken at the box's width (the wrap mends them in place), the
// glossary's words in the talk and the catalogues, one spelling of every Japanese name.
TEST(TalkValidator, KeepsTheWrapTheGlossaryAndTheNamesAndTheWrapMendsItsOwnFaults) {
    fs::path dir = scratch("editing");
    fs::copy(fs::path(LW_SOURCE_DIR) / "content/talk", dir / "talk", fs::copy_options::recursive);
    fs::create_directories(dir / "po");
    fs::copy(fs::path(LW_SOURCE_DIR) / "po/en.po", dir / "po/en.po");

    // A line of words as wide as the box holds, measured in the English face as the validator does.
    kitUseHeadless(1);
    ASSERT_EQ(kitInit(), 0);
    setDataRoot(LW_BINARY_DIR);
    ASSERT_EQ(setLanguage("en"), 0);
    int font = createFont(tr("ＭＳ ゴシック"), kTalkFontSize, 1, 34, -1, kTalkEdge, 0, -1);
    ASSERT_GE(font, 0);
    std::string full = "The";
    while (textWidth((full + " lamp").c_str(), font) + 2 * kTalkEdge <= kTalkBoxWidth) full += " lamp";
    releaseHandle(font);
    setLanguage("ja");
    kitEnd();

    // Replaces the text of the step whose first line is `first` in a script.
    auto replaceStep = [&](const fs::path& file, const std::string& first, int lines, const std::string& text) {
        std::string s = readText(file);
        size_t at = s.find("  " + first + "\n");
        ASSERT_NE(at, std::string::npos) << first;
        size_t end = at;
        for (int k = 0; k < lines; k++) end = s.find('\n', end) + 1;
        s.replace(at, end - at, text);
        writeText(file, s);
        return;
    };
    fs::path en = dir / "talk/en/before_00.txt";
    // 1: a sentence broken short of the box; 2: a full line, then the sentence's last two words
    replaceStep(en, "...The wind's turning cold, Obrey.", 1, "  The wind is turning\n  cold tonight, Obrey.\n");
    replaceStep(en, "Tovra. Look inside the lamp.", 1, "  " + full + "\n  wonderfully bright.\n");
    replaceStep(en, "Mm... little flames, drifting about.", 1, "  Let us strengthen the golems.\n");
    fs::path ja = dir / "talk/before_00.txt";
    std::string jaText = readText(ja);
    size_t name = jaText.find("オストメア");
    ASSERT_NE(name, std::string::npos);
    jaText.replace(name, std::string("オストメア").size(), "オストミア");
    writeText(ja, jaText);
    std::string po = readText(dir / "po/en.po");
    po += "\nmsgid \"デルムーアの廃都\"\nmsgstr \"Scrap\"\n";
    writeText(dir / "po/en.po", po);

    std::string base = std::string(LW_TALK_CHECK) + " " + (dir / "talk").string() + " --data " + LW_BINARY_DIR +
                       " --catalogues " + (dir / "po").string();
    std::string out = (dir / "out.txt").string();
    EXPECT_NE(std::system((base + " 2>" + out).c_str()), 0);
    std::string faults = readText(out);
    auto has = [&](const std::string& what) { return faults.find(what) != std::string::npos; };
    EXPECT_TRUE(has(en.string() + ":3: the lines break before the talk box is full")) << faults;
    EXPECT_TRUE(has("the text ends on a line of one or two words: \"wonderfully bright.\"")) << faults;
    EXPECT_TRUE(has("\"strengthen\" is not the glossary's word; use \"upgrade")) << faults;
    EXPECT_TRUE(has(ja.string() + ":") && has("\"オストミア\" is spelt \"オストメア\" everywhere else")) << faults;
    EXPECT_TRUE(has("\"デルムーア\" is spelt \"デルモア\" everywhere else")) << faults;
    EXPECT_TRUE(has("\"Scrap\" is not the glossary's word; use \"sell")) << faults;

    // The wrap mends the two broken steps in place and leaves the words alone.
    std::system((base + " --wrap >/dev/null 2>" + out).c_str());
    faults = readText(out);
    EXPECT_FALSE(has("the lines break before")) << faults;
    EXPECT_FALSE(has("one or two words")) << faults;
    EXPECT_TRUE(has("strengthen")) << faults;
    std::string mended = readText(en);
    EXPECT_NE(mended.find("  The wind is turning cold tonight, Obrey.\n"), std::string::npos) << mended;
    size_t cut = full.rfind(' ');
    EXPECT_NE(mended.find("  " + full.substr(0, cut) + "\n  " + full.substr(cut + 1) + " wonderfully bright.\n"),
              std::string::npos)
        << mended;

    // With the words and the names put right, the folder passes.
    replaceStep(en, "Let us strengthen the golems.", 1, "  Let us upgrade the golems.\n");
    jaText.replace(name, std::string("オストミア").size(), "オストメア");
    writeText(ja, jaText);
    writeText(dir / "po/en.po", readText(fs::path(LW_SOURCE_DIR) / "po/en.po"));
    EXPECT_EQ(std::system((base + " 2>" + out).c_str()), 0) << readText(out);
    fs::remove_all(dir);
}

}  // namespace

namespace {

// ---- The English pictures --------------------------------------------------------------------------

TEST(EnglishPictures, EachHasTheSizeOfTheJapanesePictureItStandsFor) {
    kitUseHeadless(1);
    ASSERT_EQ(kitInit(), 0);
    setLanguage("ja");
    fs::path data = fs::path(LW_BINARY_DIR) / "data";
    int count = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(data / "lang/en")) {
        if (!e.is_regular_file()) continue;
        fs::path japanese = data / fs::relative(e.path(), data / "lang/en");
        SCOPED_TRACE(e.path().string());
        ASSERT_TRUE(fs::exists(japanese)) << "an English picture with no Japanese one";
        int own = loadImage(e.path().c_str(), 0), source = loadImage(japanese.c_str(), 0);
        ASSERT_GE(own, 0);
        ASSERT_GE(source, 0);
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        imageSize(own, &w1, &h1);
        imageSize(source, &w2, &h2);
        EXPECT_EQ(w1, w2);
        EXPECT_EQ(h1, h2);
        count++;
    }
    // The menus, buttons, cards, stage names, title items, result, game over and settings.
    EXPECT_GE(count, 100);
    freeAllImages(0);
    kitEnd();
}

// ---- The state dump names the language and the talk lines on screen --------------------------------

TEST(StateDump, NamesTheLanguageAndTheTalkLinesOnScreen) {
    fs::path dir = scratch("dump");
    writeText(dir / "script.txt", "60 down left\n200 dump " + (dir / "talk.json").string() + "\n"
                                  "201 up left\n260 key S down\n262 key S up\n300 dump " +
                                  (dir / "play.json").string() + "\n301 quit\n");
    for (const char* lang : {"ja", "en"}) {
        std::string command = std::string(LW_GAME_EXE) + " --headless --display-mode 1 --seed 1 --lang " + lang +
                              " --data " + LW_BINARY_DIR + " --user-dir " + (dir / "user").string() +
                              " --stage 0 --mode 0 --script " + (dir / "script.txt").string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        nlohmann::json talk = nlohmann::json::parse(readText(dir / "talk.json"));
        nlohmann::json play = nlohmann::json::parse(readText(dir / "play.json"));
        EXPECT_EQ(talk["language"], lang);
        ASSERT_TRUE(talk["talkLines"].is_array());
        ASSERT_GE(talk["talkLines"].size(), 1u) << lang;
        // The lines are those of the step on screen in the script the language reads.
        int step = talk["beforeTalk"]["step"];
        setDataRoot(LW_BINARY_DIR);
        ASSERT_EQ(setLanguage(lang), 0);
        const TalkStep* shown = beforeTalkStep(0, 0, step);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(int(talk["talkLines"].size()), shown->lineCount);
        for (int k = 0; k < shown->lineCount; k++) EXPECT_EQ(talk["talkLines"][k], shown->lines[k]) << lang;
        EXPECT_EQ(play["language"], lang);
        EXPECT_EQ(play["talkLines"].size(), 0u) << "skipped: no talk on screen";
        setLanguage("ja");
    }
    fs::remove_all(dir);
}

}  // namespace
