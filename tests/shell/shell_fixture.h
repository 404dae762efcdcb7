// shell_fixture.h — a headless kit and scene doubles that count and paint, for the shell's tests.
#pragma once

#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/input_script.h"
#include "shell/shell.h"
#include "state/game.h"
#include "state/stage_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace shelltest {

inline int g_titleEnters, g_titleUpdates, g_titleDraws, g_titleLeaves;
inline int g_gameEnters, g_gameUpdates, g_gameDraws, g_gameLeaves;
inline int g_paintShade = 255;      // grey level the painting draw fills the frame with
inline void (*g_onTitleUpdate)() = nullptr;

inline void paintFrame(int shade) { drawBox(0, 0, 800, 600, makeColor(shade, shade, shade), 1); }

inline void fakeTitleEnter() { ++g_titleEnters; }
inline void fakeTitleUpdate() {
    ++g_titleUpdates;
    if (g_onTitleUpdate) g_onTitleUpdate();
}
inline void fakeTitleDraw() { ++g_titleDraws; paintFrame(g_paintShade); }
inline void fakeTitleLeave() { ++g_titleLeaves; }
inline void fakeGameEnter() { ++g_gameEnters; }
inline void fakeGameUpdate() { ++g_gameUpdates; }
// Each game drawing paints a new shade so that a presented frame can be told from the last one.
inline void fakeGameDraw() { ++g_gameDraws; paintFrame(10 + g_gameDraws % 200); }
inline void fakeGameLeave() { ++g_gameLeaves; }

inline int framePixel(int x, int y) { return framePixels()[y * 800 + x] & 0xFF; } // blue = grey level

inline void releaseAllInput() {
    headlessSetButton(1, 0);
    headlessSetButton(2, 0);
    for (int key : {KEY_ESCAPE, KEY_BACKSPACE, KEY_S, KEY_F, KEY_END}) headlessSetKey(key, 0);
    headlessSetActive(1);
    headlessSetMouse(0, 0);
    closeRequested(1);
}

inline void resetShellState() {
    resetFrameState();
    g_bootTarget = SCENE_TITLE;
    g_passHook = nullptr;
    std::memset(&g_game, 0, sizeof g_game);
    std::memset(&g_stage, 0, sizeof g_stage);
    g_titleEnters = g_titleUpdates = g_titleDraws = g_titleLeaves = 0;
    g_gameEnters = g_gameUpdates = g_gameDraws = g_gameLeaves = 0;
    g_paintShade = 255;
    g_onTitleUpdate = nullptr;
}

// The headless kit with the title and game scenes replaced by counting, painting doubles.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        kitUseHeadless(1);
        ASSERT_EQ(kitInit(), 0);
        setLanguage("ja"); // the Japanese texts and pictures these checks were written for
        setDrawTarget(kBackBuffer);
        releaseAllInput();
        resetShellState();
        g_sceneHooks[SCENE_TITLE] = {fakeTitleEnter, fakeTitleUpdate, fakeTitleDraw, fakeTitleLeave, nullptr};
        g_sceneHooks[SCENE_GAME] = {fakeGameEnter, fakeGameUpdate, fakeGameDraw, fakeGameLeave, nullptr};
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i) g_sceneHooks[i] = kSceneHooks[i];
        removeScriptRunner();
        releaseAllInput();
        resetShellState();
        kitEnd();
    }
    // One frame as the main loop runs it.
    static void frame() {
        updateFrame();
        drawFrame();
    }
};

} // namespace shelltest
