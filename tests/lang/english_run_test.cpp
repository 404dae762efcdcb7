// An English run of the real game on this build's data, headless: the title, the first stage's talk
// (a few lines by the button, the rest skipped with S), the stage played by the computer player, the
// pause menu opened and closed, the clear, the closing talk and the result, back to the title. Every
// text the kit draws and every picture it draws is watched: no Japanese character may be drawn, and
// no picture may come from the Japanese set where the English set has its own.
#include "common/scratch_folder.h"
#include "autoplay/autoplay.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/shell.h"
#include "shell/startup.h"
#include "state/game.h"
#include "talk/talk_draw.h"
#include "stage/stage_tables.h"
#include "talk/talk_scripts.h"
#include "title/title.h"
#include "japanese_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Watch {
    std::string data;                         // <root>/data/
    std::set<std::string> japaneseTexts, japanesePictures;
    int texts = 0, ownPictures = 0;
};
Watch s_watch;

void onText(const char* text) {
    s_watch.texts++;
    if (hasJapanese(text)) s_watch.japaneseTexts.insert(text);
}

// The verdict per picture handle, kept while the handle still names the same file (map chips are
// drawn thousands of times a frame).
struct Seen {
    std::string source;
    int own = 0;  // 1 drawn from the English set, 2 a Japanese picture the English set replaces, 0 else
};
std::vector<Seen> s_seen;

int judge(const char* source);

void onImage(int image) {
    if (image < 0) return;
    if (size_t(image) >= s_seen.size()) s_seen.resize(size_t(image) + 1);
    const char* source = imageSourcePath(image);
    Seen& seen = s_seen[size_t(image)];
    if (seen.source != source) {
        seen.source = source;
        seen.own = judge(source);
    }
    if (seen.own == 1) s_watch.ownPictures++;
    if (seen.own == 2) s_watch.japanesePictures.insert(seen.source);
}

int judge(const char* source) {
    std::string path = fs::path(source).lexically_normal().string();
    if (path.rfind(s_watch.data, 0) != 0) return 0;
    std::string rest = path.substr(s_watch.data.size());
    if (rest.rfind("lang/en/", 0) == 0) return 1;
    return fs::exists(fs::path(s_watch.data) / "lang/en" / rest) ? 2 : 0;
}

// What the run has been through, and the input it gives now.
struct Drive {
    int clickAt = 0;         // pass of the last title click
    bool talkRead = false;   // a few talk lines were read with the button
    bool skipped = false;
    int pause = 0;           // 0 not yet, 1 opening, 2 open, 3 closing, 4 done
    int pauseSince = 0;
    bool cleared = false, resultShown = false, backAtTitle = false, playing = false;
    int passes = 0;
    int talkLines = 0, japaneseTalkLines = 0;
};
Drive s_drive;
constexpr int kMaxPasses = 60 * 60 * 12;

void tap(int key, int pass, int since) { headlessSetKey(key, pass - since < 2 ? 1 : 0); }

int drive(int pass, int after) {
    Drive& d = s_drive;
    if (after) return 0;
    d.passes = pass;
    if (pass > kMaxPasses) return 1;
    if (g_currentScene == SCENE_TITLE) {
        if (d.resultShown) {
            d.backAtTitle = true;
            return 1;
        }
        // The item of each screen: start, the first stage, normal mode; one click every 40 passes.
        const int x = g_title.screen == TITLE_TOP ? 400 : 110, y = g_title.screen == TITLE_TOP ? 410 : 500;
        headlessSetMouse(x, y);
        if (pass - d.clickAt >= 40) d.clickAt = pass;
        headlessSetButton(1, pass - d.clickAt < 2 ? 1 : 0);
        return 0;
    }
    if (g_currentScene != SCENE_GAME) return 0;
    const Game& g = g_game;
    const char* lines[3] = {};
    int n = talkLinesOnScreen(lines);
    for (int k = 0; k < n; k++) {
        d.talkLines++;
        if (hasJapanese(lines[k])) d.japaneseTalkLines++;
    }
    if (!d.playing) {
        if (g.waveStarted == 0 && g.beforeTalk.step < 4 && !d.skipped) {
            headlessSetButton(1, g.beforeTalk.step >= 1 ? 1 : 0);  // read three lines by holding the button
            return 0;
        }
        if (!d.skipped) {
            d.talkRead = true;
            headlessSetButton(1, 0);
            headlessSetKey(KEY_S, 1);
            d.skipped = true;
            d.pauseSince = pass;
            return 0;
        }
        headlessSetKey(KEY_S, 0);
        autoplayStart(AUTOPLAY_DEFEND);
        d.playing = true;
        return 0;
    }
    // Once the wave runs: the pause menu by Escape, a second, then its "Resume".
    if (d.pause == 0 && g.waveStarted && g.waveFrame > 300 && !g.cleared && !g.lost) {
        autoplayStart(AUTOPLAY_OFF);
        headlessSetButton(1, 0);
        headlessSetKey(KEY_F, 0);
        d.pause = 1;
        d.pauseSince = pass;
    }
    if (d.pause == 1) {
        tap(KEY_ESCAPE, pass, d.pauseSince);
        if (g.pauseMenuShown) {
            d.pause = 2;
            d.pauseSince = pass;
        } else if (pass - d.pauseSince > 10) {
            d.pauseSince = pass;  // the press was not taken: press again
        }
        return 0;
    }
    if (d.pause == 2) {
        headlessSetKey(KEY_ESCAPE, 0);
        if (pass - d.pauseSince > 60) {
            d.pause = 3;
            d.pauseSince = pass;
        }
        return 0;
    }
    if (d.pause == 3) {  // "Resume", the menu's first item
        headlessSetMouse(400, 215);
        headlessSetButton(1, pass - d.pauseSince >= 4 && pass - d.pauseSince < 6 ? 1 : 0);
        if (!g.pauseMenuShown) {
            headlessSetButton(1, 0);
            d.pause = 4;
            autoplayStart(AUTOPLAY_DEFEND);
        } else if (pass - d.pauseSince > 20) {
            d.pauseSince = pass;  // the click was not taken: click again
        }
        return 0;
    }
    if (g.cleared) d.cleared = true;
    if (g.cleared && g.afterTalk.step > stageTalkAfterSteps(g.stage) + 1) d.resultShown = true;
    return 0;
}

TEST(EnglishRun, FromTheTitleThroughATalkAStageThePauseMenuAndTheResultDrawsNoJapanese) {
    fs::path user = testScratchFolder();
    s_watch = Watch{};
    s_drive = Drive{};
    s_seen.clear();
    s_watch.data = (fs::path(LW_BINARY_DIR) / "data").lexically_normal().string() + "/";
    ASSERT_TRUE(fs::exists(fs::path(s_watch.data) / "lang/en.mo"));

    LaunchOptions o;
    o.headless = true;
    o.displayMode = 1;
    o.userDir = user.string();
    o.dataDir = LW_BINARY_DIR;
    o.language = "en";
    o.seeded = true;
    o.seed = 7;
    setDrawWatch(onText, onImage);
    g_passHook = drive;
    int code = startGame(o);
    g_passHook = nullptr;
    setDrawWatch(nullptr, nullptr);
    autoplayStart(AUTOPLAY_OFF);
    for (int key : {KEY_ESCAPE, KEY_S, KEY_F}) headlessSetKey(key, 0);
    headlessSetButton(1, 0);
    setLanguage("ja");

    EXPECT_EQ(code, 0);
    const Drive& d = s_drive;
    SCOPED_TRACE("after " + std::to_string(d.passes) + " passes: pause " + std::to_string(d.pause) + ", wave " +
                 std::to_string(g_game.waveFrame) + ", cleared " + std::to_string(g_game.cleared) + ", lost " +
                 std::to_string(g_game.lost) + ", after-talk step " + std::to_string(g_game.afterTalk.step));
    EXPECT_TRUE(d.talkRead);
    EXPECT_GT(d.talkLines, 0);
    EXPECT_EQ(d.japaneseTalkLines, 0);
    EXPECT_EQ(d.pause, 4) << "the pause menu was opened and closed";
    EXPECT_TRUE(d.cleared);
    EXPECT_TRUE(d.resultShown);
    EXPECT_TRUE(d.backAtTitle);
    EXPECT_GT(s_watch.texts, 0);
    EXPECT_GT(s_watch.ownPictures, 0);
    EXPECT_TRUE(s_watch.japaneseTexts.empty()) << s_watch.japaneseTexts.size() << " Japanese texts drawn, the first: "
                                               << (s_watch.japaneseTexts.empty() ? "" : *s_watch.japaneseTexts.begin());
    for (const std::string& p : s_watch.japanesePictures) ADD_FAILURE() << "Japanese picture drawn: " << p;
    fs::remove_all(user);
}

}  // namespace
