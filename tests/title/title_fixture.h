// title_fixture.h — the headless kit running the real title scene through the main loop, with a
// stand-in game scene that only notes when and with what it was entered.
#pragma once

#include "audio/sound.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/shell.h"
#include "state/save_data.h"
#include "title/title.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace titletest {

inline int g_pass;              // main-loop passes run since the fixture started
inline int g_gameEnteredAt;     // pass on which the game scene was set up, 0 if never
inline int g_gameStage, g_gameMode;
inline int g_gameUpdates;
inline int g_leaveGameAfter;    // the stand-in game returns to the title after this many updates (0 never)
inline int g_requestCount[22];  // sound requests made by the title updates
inline uint8_t g_lastRequests[22];
inline int s_passesLeft;

inline void fakeGameEnter() {
    g_gameEnteredAt = g_pass + 1;
    g_gameStage = g_selectedStage;
    g_gameMode = g_selectedMode;
    g_gameUpdates = 0;
}
// Leaving a stage as the game scene does: back to the title, which then opens the stage selection.
inline void fakeGameUpdate() {
    ++g_gameUpdates;
    if (g_leaveGameAfter && g_gameUpdates == g_leaveGameAfter) {
        g_nextScene = SCENE_TITLE;
        g_returnedFromGame = 1;
    }
}
// The title update, noting the sound requests before the audio update consumes them.
inline void recordingTitleUpdate() {
    titleUpdate();
    for (int i = 0; i < 22; ++i) {
        g_lastRequests[i] = g_soundEffects[i].request;
        g_requestCount[i] += g_soundEffects[i].request;
    }
}

// Where the built pictures are: the folder holding data/.
inline std::string builtDataRoot() {
    const char* env = std::getenv("LANTERNWARD_TEST_DATA");
    return env && *env ? env : LW_BINARY_DIR;
}

inline std::string makeTempFolder(const char* what) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("lw-title-") + what + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

class TitleTest : public ::testing::Test {
protected:
    std::string userFolder, emptyData;

    void SetUp() override {
        kitUseHeadless(1);
        ASSERT_EQ(kitInit(), 0);
        setLanguage("ja"); // the Japanese texts and pictures these checks were written for
        setDrawTarget(kBackBuffer);
        userFolder = makeTempFolder("user");
        emptyData = makeTempFolder("data");
        ASSERT_FALSE(userFolder.empty());
        ASSERT_FALSE(emptyData.empty());
        setUserDir(userFolder);
        // Logic tests load no sounds; the title's pictures it needs to open at all.
        std::filesystem::create_directories(emptyData + "/data");
        std::filesystem::create_directory_symlink(builtDataRoot() + "/data/img", emptyData + "/data/img");
        setDataRoot(emptyData.c_str());

        releaseInput();
        resetFrameState();
        g_selectedStage = 0;
        g_selectedMode = 0;
        std::memset(&g_saveData, 0, sizeof g_saveData);
        g_bgmVolume = g_bgmVolumeApplied = 255;
        g_seVolume = g_seVolumeApplied = 255;
        g_pass = 0;
        g_gameEnteredAt = g_gameStage = g_gameMode = g_gameUpdates = g_leaveGameAfter = 0;
        std::memset(g_requestCount, 0, sizeof g_requestCount);
        std::memset(g_lastRequests, 0, sizeof g_lastRequests);

        g_sceneHooks[SCENE_TITLE] = {titleSetUp, recordingTitleUpdate, titleDraw, kSceneHooks[SCENE_TITLE].leave, nullptr};
        g_sceneHooks[SCENE_GAME] = {fakeGameEnter, fakeGameUpdate, nullptr, nullptr, nullptr};
    }

    void TearDown() override {
        for (int i = 0; i < 4; ++i) g_sceneHooks[i] = kSceneHooks[i];
        g_passHook = nullptr;
        releaseInput();
        kitEnd();
        std::error_code ignored;
        std::filesystem::remove_all(userFolder, ignored);
        std::filesystem::remove_all(emptyData, ignored);
        setUserDir("");
    }

    static void releaseInput() {
        headlessSetButton(1, 0);
        headlessSetButton(2, 0);
        headlessSetActive(1);
        headlessSetMouse(0, 0);
    }

    // Runs n passes of the real main loop.
    static void frames(int n) {
        s_passesLeft = n;
        g_passHook = [](int, int after) -> int {
            if (!after) return 0;
            ++g_pass;
            return --s_passesLeft <= 0 ? 1 : 0;
        };
        mainLoop();
        g_passHook = nullptr;
    }

    // The program's start: the boot frame, then the title's set-up frame.
    static void startGame() {
        g_nextScene = SCENE_BOOT;
        frames(2);
    }

    static void moveTo(int x, int y) {
        headlessSetMouse(x, y);
        frames(1);
    }

    // A press seen on one frame (leftFrames == 1 there), released before the next.
    static void click(int x, int y) {
        headlessSetMouse(x, y);
        headlessSetButton(1, 1);
        frames(1);
        headlessSetButton(1, 0);
    }

    // Writes a save file through the game's own writer; the record in memory is then cleared, so
    // the title must read it back.
    static void writeSave(int unlocked, int bgm = 255, int se = 255) {
        g_saveData.unlockedStages = unlocked;
        g_saveData.bgmVolume = bgm;
        g_saveData.seVolume = se;
        ASSERT_EQ(writeSaveFile(), 0);
        std::memset(&g_saveData, 0, sizeof g_saveData);
    }

    // Title opened and its first fade-in over.
    static void openTop() {
        startGame();
        frames(40);
    }
    // From the top screen: start, then the 40-frame change (it ends on the 41st) and the 20-frame
    // fade-in.
    static void openStageSelection() {
        openTop();
        click(400, 410);
        frames(40 + 20);
    }
    static void openModeSelection() {
        openStageSelection();
        click(100, 500);
        frames(31 + 32);
    }
};

} // namespace titletest
