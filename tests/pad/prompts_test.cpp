// The tips name the keys, or the controller's buttons while the controller was the last device used,
// in both languages: the last device follows every kind of use (a button, a stick, the mouse moving,
// a mouse button, a key), and the tips drawn then are the ones of that device.
#include "common/test_data.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "render/draw_game.h"
#include "shell/shell.h"
#include "state/frame.h"
#include "state/game.h"
#include "state/stage_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> s_texts;
void onText(const char* text) { s_texts.push_back(text); }

// The tip lines drawn for the device used last: the play tips of stage 0 and the rewind tip of stage 2.
std::vector<std::string> tipsShown() {
    s_texts.clear();
    g_game.mode = 0;
    g_game.tipsPhase = 2;
    g_game.tipsTimer = 100;
    g_game.stage = 0;
    drawOperationTips();
    g_game.stage = 2;
    drawRewindTips();
    return s_texts;
}

TEST(Prompts, FollowTheLastDeviceInBothLanguages) {
    kitUseHeadless(1);
    setDataRoot(testDataRoot().c_str());
    ASSERT_EQ(kitInit(), 0);
    std::memset(static_cast<void*>(&g_game), 0, sizeof g_game);
    std::memset(static_cast<void*>(&g_stage), 0, sizeof g_stage);
    g_stage.talkFrameImg = makeScreen(8, 8, 0);
    setDrawWatch(onText, nullptr);

    struct Use {
        const char* what;
        void (*act)();
        int device;
    };
    const Use uses[] = {
        {"a controller button", [] { headlessPadConnect(1), headlessPadButton(PAD_A, 1); }, DEVICE_PAD},
        {"the mouse moving", [] { headlessPadButton(PAD_A, 0), headlessSetMouse(120, 80); }, DEVICE_KEYS},
        {"the left stick", [] { headlessPadStick(0, 0.8f, 0); }, DEVICE_PAD},
        {"a key", [] { headlessSetKey(KEY_F, 1); }, DEVICE_KEYS},
        {"a held stick and key: the trigger", [] { headlessPadTrigger(1, 1); }, DEVICE_PAD},
        {"a mouse button", [] { headlessSetButton(1, 1); }, DEVICE_KEYS},
        {"nothing new: the last stays", [] {}, DEVICE_KEYS},
    };
    struct Language {
        const char* code;
        const char* keys[4];
        const char* pad[4];
    };
    const Language languages[] = {
        {"ja",
         {"Fキー  ：早送り", "Sキー  ：敵進行前の会話省略", "ESCキー：メニュー画面表示",
          "BSキー(バックスペースキー)を押すとゲーム内"},
         {"R1ボタン/右トリガー：早送り", "Xボタン：敵進行前の会話省略", "STARTボタン：メニュー画面表示",
          "Yボタンを押すとゲーム内"}},
        {"en",
         {"F: fast-forward", "S: skip the talk", "Esc: menu", "Press Backspace to turn the stage back"},
         {"R1 / right trigger: fast-forward", "X: skip the talk", "Start: menu", "Press Y to turn the stage back"}},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.code);
        ASSERT_EQ(setLanguage(language.code), 0);
        g_stage.font = createFont(tr("ＭＳ ゴシック"), 16, 1, 2, -1, 1, 0, -1);
        resetFrameLoop(SCENE_TITLE);
        headlessSetMouse(0, 0);
        sampleInput();
        for (const Use& use : uses) {
            SCOPED_TRACE(use.what);
            use.act();
            sampleInput();
            EXPECT_EQ(g_lastDevice, use.device);
            const char* const* lines = use.device == DEVICE_PAD ? language.pad : language.keys;
            std::vector<std::string> shown = tipsShown();
            ASSERT_EQ(shown.size(), 5u); // three play tips, the rewind tip's two lines
            for (int i = 0; i < 3; i++) EXPECT_EQ(shown[i], lines[i]);
            EXPECT_EQ(shown[3], lines[3]);
        }
        // every device let go for the next language
        headlessSetKey(KEY_F, 0);
        headlessSetButton(1, 0);
        headlessPadConnect(0);
        if (g_stage.font >= 0) releaseHandle(g_stage.font);
    }
    setDrawWatch(nullptr, nullptr);
    setLanguage("ja");
    kitEnd();
}

} // namespace
