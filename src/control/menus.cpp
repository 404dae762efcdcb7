/*
 * Runs the two screens that stand over a halted game, the pause menu and the settings. Each frame
 * the update for the current cursor mode tests the command's pointer against a table of boxes, and
 * a click may change g_game.cursorMode, which picks the update that runs next frame. Volumes and
 * the darkness option change at once in their globals while the settings are open; decide copies
 * them to the save data, back undoes them.
 */
#include "control/menus.h"

#include "audio/sound.h"
#include "control/game_scene.h"
#include "control/tick_input.h"
#include "platform/kit.h"
#include "state/frame.h"
#include "state/button_areas.h"
#include "state/game.h"
#include "state/save_data.h"

namespace {

bool inside(const ButtonArea& box, int x, int y) { return x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2; }

constexpr ButtonArea kPauseItems[3] = {
    {PAUSE_RESUME, 304, 200, 495, 231, AREA_BACK},
    {PAUSE_SETTINGS, 304, 250, 495, 281, AREA_BUTTON},
    {PAUSE_TO_TITLE, 304, 300, 495, 331, AREA_BUTTON},
};

constexpr ButtonArea kSettingsButtons[5] = {
    {SET_ON, 375, 190, 402, 209, AREA_BUTTON},      {SET_OFF, 480, 190, 512, 209, AREA_BUTTON},
    {SET_BACK, 230, 226, 340, 240, AREA_BACK},      {SET_DEFAULT, 346, 226, 456, 240, AREA_BUTTON},
    {SET_DECIDE, 462, 226, 572, 240, AREA_BUTTON},
};
// The sliders follow a held button anywhere on their bars; the controller reaches them as areas.
constexpr ButtonArea kSettingsSliders[2] = {
    {SET_BGM, 304, 135, 579, 151, AREA_SLIDER},
    {SET_SE, 304, 165, 579, 181, AREA_SLIDER},
};

constexpr int kPauseOpenEnd = 180;
constexpr int kAnimStep = 10;

// The knob's x to a volume: 10 pixels of dead end on either side.
int sliderVolume(int x) {
    // The bars run from x 304 to 579, so 304 to 313 gives 0 and 570 to 579 gives 255. Between them
    // one pixel is one step of volume: x 400 gives 86.
    if (x < 314) return 0;
    if (x > 569) return 255;
    return x - 314;
}

void openSettings() {
    Game& g = g_game;
    // Back restores the volumes from these two copies; the darkness option needs none, because
    // back takes it from the save data.
    g.savedBgmVolume = g_bgmVolume;
    g.savedSeVolume = g_seVolume;
    g.cursorMode = CURSOR_SETTINGS;
    g.settingsAnim = 190;
    g.settingsShown = 1;
    g.pauseMenuShown = 0;
    g.settingsHover = -1;
    requestSoundEffect(SE_PUSH66_A_4);
}

void backToPauseMenu() {
    g_game.cursorMode = CURSOR_PAUSE;
    g_game.settingsShown = 0;
    g_game.pauseMenuShown = 1;
    requestSoundEffect(SE_PUSH66_A_4);
}

void pressSettingsButton(int id) {
    Game& g = g_game;
    switch (id) {
    case SET_ON:
        g.darknessOn = 1;
        requestSoundEffect(SE_PUSH66_A_4);
        break;
    case SET_OFF:
        g.darknessOn = 0;
        requestSoundEffect(SE_PUSH66_A_4);
        break;
    case SET_BACK: // nothing chosen here is kept
        g_bgmVolume = g.savedBgmVolume;
        g_seVolume = g.savedSeVolume;
        g.darknessOn = g_saveData.darknessOption;
        backToPauseMenu();
        break;
    case SET_DEFAULT: // shown at once, saved only by decide
        g_bgmVolume = 255;
        g_seVolume = 255;
        g.darknessOn = 1;
        requestSoundEffect(SE_PUSH66_A_4);
        break;
    case SET_DECIDE:
        g_saveData.bgmVolume = g_bgmVolume;
        g_saveData.seVolume = g_seVolume;
        g_saveData.darknessOption = g.darknessOn;
        // a failed write leaves the settings in play only; a watched replay keeps nothing
        if (!g_watchingReplay) writeSaveFile();
        backToPauseMenu();
        break;
    }
}

} // namespace

// Leaves pauseMenuShown set: normalPlay takes 10 off pauseMenuAnim each frame and clears the flag
// at 0. From a fully opened menu, at 190, that takes 19 frames.
void resumeFromPause(TickCommand& cmd) {
    g_game.cursorMode = CURSOR_MAP;
    aimTickCommand(cmd, cmd.centreX, cmd.centreY);
    g_game.pauseMenuPhase = MENU_CLOSING;
}

void pauseMenuUpdate(TickCommand& cmd) {
    Game& g = g_game;
    // The point is copied before the loop because resumeFromPause re-aims the command while the
    // loop still runs. On an 800 by 600 screen the centre, 400 by 300, lies on the title item,
    // which would then take the same click.
    int x = cmd.pointerX, y = cmd.pointerY;
    g.pauseMenuHoverPrev = g.pauseMenuHover;
    g.pauseMenuHover = -1;
    for (const ButtonArea& item : kPauseItems) {
        if (!inside(item, x, y)) continue;
        g.pauseMenuHover = item.id;
        if (g.pauseMenuHover != g.pauseMenuHoverPrev) requestSoundEffect(SE_BUTTON_001);
        if (!cmd.click) continue;
        if (item.id == PAUSE_RESUME) {
            resumeFromPause(cmd);
            requestSoundEffect(SE_PUSH66_A_4);
        } else if (item.id == PAUSE_SETTINGS) {
            openSettings();
        } else if (askYesNo(tr("タイトル画面へ戻りますか？"), tr("確認")) == 1) {
            startLeaving();
        }
    }
    if (g.pauseMenuPhase == MENU_OPENING) {
        g.pauseMenuAnim += kAnimStep;
        // Counting from 0, the first value past 180 is 190, in the nineteenth frame. A resume
        // click above has already set MENU_CLOSING, so opening and closing never work on the count
        // in the same frame.
        if (g.pauseMenuAnim > kPauseOpenEnd) g.pauseMenuPhase = MENU_STILL;
    }
}

void settingsUpdate(const TickCommand& cmd) {
    Game& g = g_game;
    int x = cmd.pointerX, y = cmd.pointerY;
    g.settingsHoverPrev = g.settingsHover;
    g.settingsHover = -1;

    // the sliders follow the held button; the audio update applies them this frame
    if (cmd.leftHeld) {
        if (inside(kSettingsSliders[0], x, y)) g_bgmVolume = sliderVolume(x);
        if (inside(kSettingsSliders[1], x, y)) g_seVolume = sliderVolume(x);
    }

    for (const ButtonArea& button : kSettingsButtons) {
        if (!inside(button, x, y)) continue;
        g.settingsHover = button.id;
        if (g.settingsHover != g.settingsHoverPrev) requestSoundEffect(SE_BUTTON_001);
        if (cmd.click) pressSettingsButton(button.id);
    }
}

// Writes at most capacity entries, drops the rest and returns the number written: up to 3 for the
// pause menu, up to 7 for the settings, sliders first.
int menuButtonAreas(ButtonArea* out, int capacity) {
    int n = 0;
    auto add = [&](const ButtonArea& a) {
        if (n < capacity) out[n++] = a;
    };
    if (g_game.cursorMode == CURSOR_PAUSE)
        for (const ButtonArea& a : kPauseItems) add(a);
    if (g_game.cursorMode == CURSOR_SETTINGS) {
        for (const ButtonArea& a : kSettingsSliders) add(a);
        for (const ButtonArea& a : kSettingsButtons) add(a);
    }
    return n;
}

void moveSlider(int id, int direction) {
    constexpr int kStep = 16; // sixteen steps from silent to full
    int& volume = id == SET_BGM ? g_bgmVolume : g_seVolume;
    if (id != SET_BGM && id != SET_SE) return;
    // From 0, fifteen steps give 240 and the sixteenth is cut from 256 to 255. Going down from
    // 255, fifteen give 15 and the sixteenth is raised from -1 to 0.
    volume = volume + direction * kStep;
    if (volume < 0) volume = 0;
    if (volume > 255) volume = 255;
}
