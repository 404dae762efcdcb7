// main_loop.cpp — one pass is one frame: input, fades, scene switch, update, audio, drawing.
#include "audio/sound.h"
#include "autoplay/autoplay.h"
#include "control/game_scene.h"
#include "control/stage_setup.h"
#include "platform/kit.h"
#include "render/draw_game.h"
#include "shell/notice.h"
#include "shell/pad_input.h"
#include "shell/recorder.h"
#include "shell/replay_watch.h"
#include "shell/shell.h"
#include "state/save_data.h"
#include "title/title.h"

#include <algorithm>
#include <iterator>

Scene g_bootTarget = SCENE_TITLE;
int (*g_passHook)(int pass, int after) = nullptr;
int g_loopPass = 0;
int g_firstPass = 1;
int g_endWhenStageLeft = 0;
volatile std::sig_atomic_t g_endSignalled = 0;

// The raw mouse buttons and keys of the last sample, to tell a fresh press for the last device.
static int s_lastButtons = 0;
static unsigned char s_lastKeys[256] = {};

void resetFrameLoop(Scene bootTarget) {
    resetFrameState();
    s_lastButtons = 0;
    std::fill(std::begin(s_lastKeys), std::end(s_lastKeys), 0);
    g_nextScene = SCENE_BOOT;
    g_bootTarget = bootTarget;
}

// The boot scene hands over to the first real scene. A stage started straight away reads the player's
// save first, as the title does, so whatever it writes back is that record plus this run's change.
static void bootEnter() {
    if (g_bootTarget == SCENE_GAME) loadPlayerSave();
    g_nextScene = g_bootTarget;
}

OpeningSettings g_openingSettings;

// The first stage of a recording with settings opens with them; its game record takes the darkness
// option from the save record, which then goes back to the player's own, so a save written later in
// the run keeps the player's option.
static void gameEnter() {
    if (!g_openingSettings.on) {
        setUpStage();
        return;
    }
    OpeningSettings s = g_openingSettings;
    g_openingSettings.on = false;
    uint8_t own = g_saveData.darknessOption;
    g_bgmVolume = s.bgmVolume;
    g_seVolume = s.seVolume;
    g_saveData.darknessOption = uint8_t(s.darkness);
    setUpStage();
    g_saveData.darknessOption = own;
}

// Leaving the title releases everything it loaded.
static void titleLeave() {
    freeAllImages(0);
    freeAllSounds(0);
}

const SceneHooks kSceneHooks[4] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},                                          // 0 none
    {bootEnter, nullptr, nullptr, nullptr, nullptr},                                        // 1 boot
    {titleSetUp, titleUpdate, titleDraw, titleLeave, nullptr},                              // 2 title
    {gameEnter, gameSceneUpdate, drawGameScene, gameSceneTeardown, gameSceneSkipsDrawing},  // 3 game
};
SceneHooks g_sceneHooks[4] = {kSceneHooks[0], kSceneHooks[1], kSceneHooks[2], kSceneHooks[3]};

// An unknown scene number does nothing, like scene 0.
static const SceneHooks& hooksOf(Scene scene) {
    return (scene >= 0 && scene < 4) ? g_sceneHooks[scene] : g_sceneHooks[SCENE_NONE];
}

static void advanceFade(Fade& fade) {
    if (!fade.active) return;
    fade.counter += 1;
    if (fade.counter >= fade.length) fade.active = 0;
}

// A black box over the whole frame at the given opacity.
static void drawFadeBox(int alpha) {
    setBlendMode(BLEND_ALPHA, alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    drawBox(0, 0, g_screenWidth, g_screenHeight, makeColor(0, 0, 0), 1);
    setBlendMode(BLEND_NONE, 0);
}

static void updateCounter(int& counter, bool held) { counter = held ? counter + 1 : 0; }

void sampleInput() {
    int lastX = g_input.mouseX, lastY = g_input.mouseY;
    mousePosition(&g_input.mouseX, &g_input.mouseY);
    int buttons = mouseButtons();
    unsigned char keys[256] = {};
    readAllKeys(keys);
    bool keysUsed = g_input.mouseX != lastX || g_input.mouseY != lastY || (buttons & ~s_lastButtons) != 0;
    for (int k : {KEY_END, KEY_ESCAPE, KEY_BACKSPACE, KEY_F, KEY_S})
        if (keys[k] == 1 && s_lastKeys[k] != 1) keysUsed = true;
    if (keysUsed) g_lastDevice = DEVICE_KEYS;
    s_lastButtons = buttons;
    std::copy(std::begin(keys), std::end(keys), std::begin(s_lastKeys));

    // The controller may move the pointer and hold buttons and keys of its own. A recording holds the
    // pointer as the kit reported it: a replay's controller moves it the same way again.
    int kitX = g_input.mouseX, kitY = g_input.mouseY;
    PadState pad{};
    padState(&pad);
    PadHeld padHeld = samplePad(pad);

    updateCounter(g_input.leftFrames, (buttons & 1) != 0 || padHeld.left);
    updateCounter(g_input.rightFrames, (buttons & 2) != 0 || padHeld.right);
    updateCounter(g_input.endFrames, keys[KEY_END] == 1);
    updateCounter(g_input.escapeFrames, keys[KEY_ESCAPE] == 1 || padHeld.escape);
    updateCounter(g_input.backspaceFrames, keys[KEY_BACKSPACE] == 1 || padHeld.backspace);
    updateCounter(g_input.fFrames, keys[KEY_F] == 1 || padHeld.f);
    updateCounter(g_input.sFrames, keys[KEY_S] == 1 || padHeld.s);
    updateCounter(g_input.watchFrames[0], keys[KEY_1] == 1);
    updateCounter(g_input.watchFrames[1], keys[KEY_2] == 1);
    updateCounter(g_input.watchFrames[2], keys[KEY_3] == 1);

    // What the game reacts to this frame is what a recording holds.
    recordSample(g_loopPass, kitX, kitY, buttons, keys, pad);
}

void updateFrame() {
    recordActive(g_loopPass, windowActive());
    if (!windowActive()) return;

    // Input once per frame.
    sampleInput();

    // Fades advance before anything can start a new one this frame.
    advanceFade(g_fadeIn);
    advanceFade(g_fadeOut);

    // A switch requested last frame: leave the old scene, enter the new one.
    if (g_nextScene != SCENE_NONE) {
        if (hooksOf(g_currentScene).leave) hooksOf(g_currentScene).leave();
        g_currentScene = g_nextScene;
        g_nextScene = SCENE_NONE;
        if (hooksOf(g_currentScene).enter) hooksOf(g_currentScene).enter();
    }

    // The scene's own update.
    if (hooksOf(g_currentScene).update) hooksOf(g_currentScene).update();

    // Audio in every scene: music first, then the effect requests.
    updateMusic();
    updateSoundEffects();

    recordAfterUpdate(g_loopPass);
}

void drawFrame() {
    if (!windowActive()) return;

    // A scene may leave frames undrawn (the game's fast-forward).
    if (hooksOf(g_currentScene).skipsDrawing && hooksOf(g_currentScene).skipsDrawing()) return;
    // Watching a replay, the person's own F fast-forwards: one frame in five is drawn.
    if (g_watchingReplay && g_currentScene == SCENE_GAME && playerKeyDown(KEY_F) && g_loopPass % 5 != 0) return;

    clearScreen();
    if (hooksOf(g_currentScene).draw) hooksOf(g_currentScene).draw();

    // The fade-in box goes under the fade-out box. A fade of length 0 or less is over at once.
    if (g_fadeIn.active == 1 && g_fadeIn.length > 0)
        drawFadeBox(255 - static_cast<int>(255.0 / g_fadeIn.length * g_fadeIn.counter));
    if (g_fadeOut.active == 1 && g_fadeOut.length > 0)
        drawFadeBox(static_cast<int>(255.0 / g_fadeOut.length * g_fadeOut.counter));
    // A save that failed is told over everything, fades included.
    drawNotice();

    presentFrame();
}

void mainLoop() {
    if (processMessages() != 0 || g_endSignalled) return;
    for (int pass = g_firstPass;; pass = g_loopPass + 1) {
        g_loopPass = pass;
        // End quits at once, without asking; so does a termination signal.
        if (g_input.endFrames != 0 || g_endSignalled) break;
        // A replay the title asked for takes over the input as its stage opens.
        if (g_watchRequest.rank != 0 && g_nextScene == SCENE_GAME) startWatching(pass);
        if (g_passHook && g_passHook(pass, 0)) break;
        autoplayFrame(); // the computer player's input for this frame, when it plays

        updateFrame();
        drawFrame();
        if (g_passHook && g_passHook(pass, 1)) break;
        if (g_endWhenStageLeft && g_currentScene == SCENE_GAME && g_nextScene == SCENE_TITLE) break;

        // The close button only asks; No carries on with nothing lost.
        if (closeRequested(1) == 1) {
            recordClose(pass);
            if (askYesNo(tr("ゲームを終了しますか？"), tr("確認")) == 1) {
                g_quitRequested = 1;
                break;
            }
        }
        if (g_quitRequested == 1) break;
        if (processMessages() != 0) break;
    }
    g_firstPass = 1;
}
