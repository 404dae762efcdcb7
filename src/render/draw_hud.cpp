// draw_hud.cpp — the head-up display and the screens over the map: centre marker, game-over frame
// and tip boxes, tower panel, P figure, progress meter, soul gauge, pause menu and settings.
#include "render/draw_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "platform/digits.h"
#include "platform/kit.h"
#include "state/frame.h"
#include "sim/stage_pacing.h"
#include "sim/tower_kinds.h"
#include "stage/stage_tables.h"
#include "state/game.h"
#include "state/stage_data.h"
#include "state/invariant.h"
#include "talk/talk_draw.h"

namespace {

// This is 4 pi radians. drawSettingsScreen maps slider values 1 to 254 onto this angle, so value
// 64 turns the knob by about 3.15 radians, roughly half a turn.
constexpr double kTwoTurns = 4.0 * 3.14159265358979323846;
constexpr int kBannerFontSize = 44;

uint32_t black() { return makeColor(0, 0, 0); }

// The test is written as not greater than zero so that NaN takes the same path as zero and
// negative amounts. The upper cap sits just under the largest long long, because casting a double
// beyond that range is undefined. The fraction is dropped, so 49.9 shows as 49 and does not pay a
// price of 50.
long long truncP(double p) {
    if (!(p > 0)) return 0;
    if (p >= 9.2e18) return 9200000000000000000LL;
    return (long long)p;
}

// Draws at the place the stage record holds for this text line, 20 pixels further right. The line
// number is used as an index unchecked; the tips below pass 0 to 2.
void drawTipText(int line, const char* text) {
    const StageData& s = g_stage;
    drawTextWithFont(s.textLines[line].x + 20, s.textLines[line].y, text, s.textColour[0].colour, s.font,
                     s.textColour[0].edge, 0);
}

// The tip box fades in over 13 frames; only in normal mode.
bool beginTipBox() {
    // A false return means nothing was drawn and the blend mode is untouched. After a true return
    // alpha blending is still on, so that the caller's words fade in with the box, and the caller
    // has to set BLEND_NONE when it has drawn them.
    const Game& g = g_game;
    if (g.mode != 0) return false;
    // Timer 5 gives opacity 100, timer 12 gives 240, and 13 or more gives 255. A negative timer is
    // held at 0.
    int alpha = g.tipsTimer > 12 ? 255 : std::max(0, 20 * g.tipsTimer);
    setBlendMode(BLEND_ALPHA, alpha);
    drawImage(95, 490, g_stage.talkFrameImg, 1);
    return true;
}

void drawTipsTitle() {
    drawTextWithFont(370, 530, "TIPS", g_stage.textColour[0].colour, g_stage.font, g_stage.textColour[0].edge, 0);
}

int rangeImage(int level) {
    return level == 0 ? g_stage.towerRangeGreenImg : level == 1 ? g_stage.towerRangeYellowImg : g_stage.towerRangeRedImg;
}

// Turns a kind number into one that can index the picture arrays, or -1 when it is out of range.
// Callers test for -1 before they index.
int kindOf(int id) { return id >= 0 && id < kTowerKinds ? id : -1; }

// The first defined kind entry with this kind number, or -1.
int entryOfKind(int kind) {
    // A row's position in the kind table and the kind number stored in it are separate things.
    // Prices and ranges are indexed by row, pictures by kind number, and this search leads from a
    // tower's kind back to its row. If two defined rows carried the same number, the lower row
    // would win.
    for (int i = 0; i < kTowerKinds; i++)
        if (g_game.towerKind[i].defined == 1 && kTowerKindTable[i].id == kind) return i;
    return -1;
}

// Gives the frame position of the middle of the 32-pixel cell under the cursor. Column 3 with a
// scroll of 10 gives 96 + 16 + 10 = 122.
void cursorCentre(int* cx, int* cy) {
    *cx = g_game.cursorCol * 32 + 16 + g_game.scrollX;
    *cy = g_game.cursorRow * 32 + 16 + g_game.scrollY;
}

// The dead zone goes on after the range picture so that it darkens the middle of it. The range
// picture takes whatever blend is set, here the panel's opacity.
void drawPreviewAndDeadZone(int level, int radius, int kind) {
    LW_INVARIANT(level >= 0 && level <= 2);
    int cx, cy;
    cursorCentre(&cx, &cy);
    drawRangePreview(level, radius);
    drawDeadZone(kind, cx, cy);
}

void drawBuildList() {
    const Game& g = g_game;
    // The row index is also the hoverButton number and the slot on the panel, 33 pixels apart.
    // Skipped rows leave their slot empty instead of moving later ones up, which keeps the drawn
    // position and the button number in step.
    for (int i = 0; i < kTowerKinds; i++) {
        const TowerKind& k = g.towerKind[i];
        int kind = kindOf(kTowerKindTable[i].id);
        if (k.defined != 1 || kind < 0) continue;
        // Cell 0 is the lit picture. A kind that cannot be built stays on cell 1 even under the
        // pointer.
        int cell = k.canBuild == 1 && g.hoverButton == i ? 0 : 1;
        drawImage(7, 169 + 33 * i, g_stage.towerSelectImg[kind][cell], 1);
    }
    // The card and price depend on the kind being defined, not on canBuild, so a kind that cannot
    // be built now can still be read about. A new tower starts from the level 0 figures, hence
    // price[0] and range[0].
    if (g.hoverButton >= 0 && g.hoverButton < kTowerKinds && g.towerKind[g.hoverButton].defined == 1) {
        const TowerKindRow& k = kTowerKindTable[g.hoverButton];
        int kind = kindOf(k.id);
        if (kind >= 0) {
            drawImage(7, 65, g_stage.towerPerformanceImg[kind][0], 1);
            if (g.cursorMode == CURSOR_PANEL) drawPreviewAndDeadZone(0, k.range[0], kind);
            drawCostNumber(k.price[0]);
        }
    }
    // The back button is slot 8 of the same column: 169 + 33 * 8 = 433.
    drawImage(7, 433, g_stage.towerSelectBackImg[g.hoverButton == 8 ? 0 : 1], 1);
}

// Each argument picks a picture cell, 0 for lit and 1 for plain. The three buttons sit in slots 0,
// 1 and 8, the hoverButton values that drawTowerChoices tests.
void drawTowerButtons(int upgradeCell, int scrapCell, int backCell) {
    drawImage(7, 169, g_stage.towerSelectUpgradeImg[upgradeCell], 1);
    drawImage(7, 202, g_stage.towerSelectScrapImg[scrapCell], 1);
    drawImage(7, 433, g_stage.towerSelectBackImg[backCell], 1);
}

void drawTowerChoices() {
    const Game& g = g_game;
    // the tower panel opens on a standing tower, of a kind and a level the game gave it
    LW_INVARIANT(g.selTower >= 0 && g.selTower < kTowers);
    const Tower& t = g.tower[g.selTower];
    int kind = kindOf(t.kind);
    LW_INVARIANT(kind >= 0);
    // The row is needed for prices and ranges, the kind for pictures. If no defined row matches, e
    // is -1 and the branches below leave out the card but still draw the buttons.
    int e = entryOfKind(kind);
    int level = t.level;
    LW_INVARIANT(level >= 0 && level <= 2);
    if (g.hoverButton == 0) {
        // This stays false while the tower is not idle or has no further level, so the upgrade
        // button remains plain even with the pointer on it.
        bool affordable = false;
        if (t.state == TOWER_IDLE && e >= 0) {
            const TowerKindRow& k = kTowerKindTable[e];
            int previewLevel, radius;
            // Two limits apply: the stage's own maxLevel and the highest level index, 2. A level 1
            // tower with maxLevel 2 shows the card, price and range of level 2; a level 2 tower
            // takes the other branch, with its present range and no price.
            if (level < g_stage.maxLevel && level + 1 <= 2) {
                drawImage(7, 65, g_stage.towerPerformanceImg[kind][level + 1], 1);
                drawCostNumber(k.price[level + 1]);
                previewLevel = level + 1;
                radius = k.range[level + 1];
                // The price is compared with the same truncated amount that the P figure shows, so
                // the lit button agrees with the number on screen.
                affordable = k.price[level + 1] <= truncP(g.p);
            } else {
                drawImage(7, 65, g_stage.towerImpossibleImg[kind][level], 1);
                previewLevel = level;
                radius = k.range[level];
            }
            if (g.cursorMode == CURSOR_PANEL) drawPreviewAndDeadZone(previewLevel, radius, kind);
        }
        drawTowerButtons(affordable ? 0 : 1, 1, 1);
    } else if (g.hoverButton == 1) {
        // The scrap card as a whole needs panel mode, while in the upgrade branch just the range
        // preview does. The button itself is lit in either case.
        if (t.state == TOWER_IDLE && e >= 0 && g.cursorMode == CURSOR_PANEL) {
            const TowerKindRow& k = kTowerKindTable[e];
            drawImage(7, 65, g_stage.towerSellImg[kind][level], 1);
            drawCostNumber(k.sellValue[level]);
            drawPreviewAndDeadZone(level, k.range[level], kind);
        }
        drawTowerButtons(1, 0, 1);
    } else if (g.hoverButton == 8) {
        drawTowerButtons(1, 1, 0);
    } else {
        drawTowerButtons(1, 1, 1);
    }
}

// Where the words ON and OFF stand inside their strips at (315, 191) and (422, 191).
struct WordBox {
    int left, right;
};
constexpr WordBox kDarknessOnWord = {315 + 56, 315 + 92};
constexpr WordBox kDarknessOffWord = {422 + 54, 422 + 94};

// The chosen darkness option wears an amber frame whether or not the pointer is over it: the lit
// cell alone shows only where the pointer is.
void drawChosenMark(WordBox w) {
    const uint32_t amber = makeColor(255, 196, 72), ink = makeColor(40, 22, 10);
    // Three nested outlines, each one pixel further in: a dark rim, then two amber lines that read
    // as one thicker frame. For the ON word, at x 371 to 407, the rim runs from 368 to 410.
    drawBox(w.left - 3, 188, w.right + 3, 213, ink, 0);
    drawBox(w.left - 2, 189, w.right + 2, 212, amber, 0);
    drawBox(w.left - 1, 190, w.right + 1, 211, amber, 0);
}

// The "stage clear" banner across the map during the pause that opens the after-clear sequence: a
// dark band with brass rules and the words in a large face, fading in, and out before the talk or
// the result panel comes. Not part of the game record: it only reads afterTalk.
struct BannerFont {
    // A handle of -1 means no font has been made yet, and face remembers the name the present
    // handle was made with.
    int handle = -1;
    char face[64] = {};
};

int bannerFont() {
    static BannerFont f;
    const char* face = tr("ＭＳ ゴシック");
    // The face name passes through tr, so it can differ from the last call. The font is kept
    // between frames while the name matches; when it changes, the old handle is released before a
    // new one is made. After a failed creation the handle is negative and the next call tries
    // again.
    if (f.handle >= 0 && std::strcmp(f.face, face) == 0) return f.handle;
    if (f.handle >= 0) releaseHandle(f.handle);
    f.handle = createFont(face, kBannerFontSize, 1, 34, -1, 3, 0, -1);
    std::snprintf(f.face, sizeof f.face, "%s", face);
    return f.handle;
}

// 0-255: in over the first 12 ticks, out over the last 16 of the pause.
int bannerAlpha(int count, int pause) {
    // Taking the smaller ramp lets a short pause fade out before it has fully faded in. With a
    // pause of 100, count 5 gives 110, count 50 gives 255 and count 95 gives 80; past the end the
    // result is 0.
    int in = std::min(255, count * 22), out = std::min(255, std::max(0, (pause - count) * 16));
    return std::min(in, out);
}

void drawClearBanner() {
    const Game& g = g_game;
    // The banner belongs to step 0 alone, so drawStageMessage can call this on every frame of a
    // cleared stage.
    if (g.afterTalk.step != 0) return;
    int alpha = bannerAlpha(g.afterTalk.count, clearPauseTicks(g.stage, g.mode));
    if (alpha <= 0) return;
    const int top = 252, bottom = 340;  // the band, across the whole frame
    // The band reaches at most 200 of 255, so the map still shows faintly through it, while the
    // rules and words reach the full 255.
    setBlendMode(BLEND_ALPHA, alpha * 200 / 255);
    drawBox(0, top, 800, bottom, makeColor(18, 10, 4), 1);
    setBlendMode(BLEND_ALPHA, alpha);
    const uint32_t brass = makeColor(214, 168, 84), dark = makeColor(96, 64, 28);
    drawBox(0, top, 800, top + 2, brass, 1);
    drawBox(0, top + 4, 800, top + 5, dark, 1);
    drawBox(0, bottom - 5, 800, bottom - 4, dark, 1);
    drawBox(0, bottom - 2, 800, bottom, brass, 1);
    int font = bannerFont();
    if (font >= 0) {
        const char* words = tr("ステージクリア");
        // The width is measured because the translated words differ in length. A width of 308
        // gives x = 400 - 154 = 246, with the flames centred at 212 and 588.
        int w = textWidth(words, font);
        int x = 400 - w / 2, y = (top + bottom) / 2 - kBannerFontSize / 2 - 2;
        // a lamp's flame at each side of the words
        for (int side : {-1, 1}) {
            int cx = side < 0 ? x - 34 : x + w + 34, cy = (top + bottom) / 2;
            // The circles run from large and deep to small and pale, each a little higher, so the
            // later ones must lie on top to give a flame with a bright tip.
            drawCircle(cx, cy + 3, 7, makeColor(255, 170, 60), 1);
            drawCircle(cx, cy - 1, 5, makeColor(255, 214, 120), 1);
            drawCircle(cx, cy - 6, 3, makeColor(255, 240, 190), 1);
        }
        drawTextWithFont(x, y, words, makeColor(255, 232, 168), font, makeColor(52, 28, 8), 0);
    }
    setBlendMode(BLEND_NONE, 0);
}

} // namespace

void drawPFigure(long long value) { drawDigits(value, 139, 12, 11, g_stage.font00); }
void drawWaveNumber(long long value, int rightX, int y) { drawDigits(value, rightX, y, 7, g_stage.font01); }
void drawCostNumber(long long value) {
    // drawDigits takes the position of the units digit, so left alignment needs the digit count
    // first. For 120 there are three digits and the units digit goes to 96 + 14 * 2 = 124. A
    // negative value is measured as 0.
    int n = digitCount(value < 0 ? 0 : value);
    drawDigits(value, 96 + 14 * (n - 1), 104, 14, g_stage.towerCostFont);
}

void drawCentreMarker() {
    const Game& g = g_game;
    // The marker stands at a fixed place in the frame and shows just while the cursor is on the
    // map and building is allowed there. Floors 1 and 2 share a picture; other floor numbers draw
    // nothing.
    if (g.cursorMode != CURSOR_MAP || g.buildAllowed != 1) return;
    if (g.cursorFloor == 0) drawImage(384, 284, g_stage.centerCursor01Img, 1);
    else if (g.cursorFloor == 1 || g.cursorFloor == 2) drawImage(384, 284, g_stage.centerCursor00Img, 1);
}

// A tip that names a key names the controller's button instead while the controller was used last.
struct Prompt {
    const char* keys;
    const char* pad;
};
constexpr Prompt kPlayPrompts[3] = {
    {trKey("Fキー  ：早送り"), trKey("R1ボタン/右トリガー：早送り")},
    {trKey("Sキー  ：敵進行前の会話省略"), trKey("Xボタン：敵進行前の会話省略")},
    {trKey("ESCキー：メニュー画面表示"), trKey("STARTボタン：メニュー画面表示")},
};
constexpr Prompt kRewindPrompt = {trKey("BSキー(バックスペースキー)を押すとゲーム内"), trKey("Yボタンを押すとゲーム内")};

// The table holds keys for the text lookup, and tr runs at each draw, so a change of device shows
// on the next frame. Any device other than the pad gets the keyboard wording.
const char* prompt(const Prompt& p) { return tr(g_lastDevice == DEVICE_PAD ? p.pad : p.keys); }

void drawOperationTips() {
    const Game& g = g_game;
    if (g.tipsPhase != 1 && g.tipsPhase != 2) return;
    if (!beginTipBox()) return;
    // Phase 1 shows the title and phase 2 the three key hints, in the same box.
    if (g.tipsPhase == 1) {
        drawTipsTitle();
    } else {
        for (int line = 0; line < 3; line++) drawTipText(line, prompt(kPlayPrompts[line]));
    }
    setBlendMode(BLEND_NONE, 0);
}

void drawRewindTips() {
    const Game& g = g_game;
    if (g.tipsPhase < 1 || g.tipsPhase > 3) return;
    if (!beginTipBox()) return;
    if (g.tipsPhase == 1) {
        drawTipsTitle();
    } else if (g.tipsPhase == 2) {
        drawTipText(0, prompt(kRewindPrompt));
        drawTipText(1, tr("の時間を巻き戻すことができます。"));
    } else {
        drawTipText(0, tr("素早く連続で押すと更に一つ前の時間まで巻き"));
        drawTipText(1, tr("戻すことができます。"));
    }
    setBlendMode(BLEND_NONE, 0);
}

void drawStageMessage() {
    const Game& g = g_game;
    // The order sets the priority: a loss hides everything below it, then the after-clear
    // sequence, then the talk before the wave. Tips come last, once the wave has started. During a
    // loss in any other state nothing is drawn.
    if (g.lost == 1) {
        if (g.lossState == LOSS_SHOWN || g.lossState == LOSS_DONE) drawImage(247, 210, g_stage.gameOverFrameImg, 1);
    } else if (g.cleared == 1) {
        drawClearBanner();
        drawAfterTalk();
    } else if (g.waveStarted == 0) {
        drawBeforeTalk();
    } else if (stageTips(g.stage) == TIPS_CONTROLS) {
        drawOperationTips();
    } else if (stageTips(g.stage) == TIPS_REWIND) {
        drawRewindTips();
    }
}

void drawRangePreview(int level, int radius) {
    LW_INVARIANT(level >= 0 && level <= 2);
    int cx, cy;
    cursorCentre(&cx, &cy);
    // The picture is stretched to a square of twice the radius: radius 80 around x 122 covers 42
    // to 202.
    drawImageStretched(cx - radius, cy - radius, cx + radius, cy + radius, rangeImage(level), 1);
}

void drawDeadZone(int kind, int cx, int cy) {
    const StageData& s = g_stage;
    // Three kinds have a minimum range. The others get -1 and return before the blend mode is
    // touched.
    int r = kind == HORLA ? s.dollMinRange : kind == FENNO ? s.laserMinRange : kind == GADDO ? s.missileMinRange : -1;
    if (r < 0) return;
    setBlendMode(BLEND_ALPHA, 96);
    drawCircle(cx, cy, r, black(), 1);
    // The panel's opacity comes back for what follows, so the whole panel fades as one.
    setBlendMode(BLEND_ALPHA, g_game.panelAlpha);
}

void drawTowerPanel() {
    const Game& g = g_game;
    // The opacity set here covers the whole panel, including what the list and the tower choices
    // draw. The cursor comes last so that it lies over the buttons, and the blend is reset after
    // it.
    setBlendMode(BLEND_ALPHA, g.panelAlpha);
    drawImage(4, 60, g_stage.towerSelectFrameImg, 1);
    if (g.selOccupied == 0) drawBuildList();
    else drawTowerChoices();
    drawImage(g.panelCursorX, g.panelCursorY - 8, g_stage.towerSelectCursorImg, 1);
    setBlendMode(BLEND_NONE, 0);
}

void drawResourceFrame() {
    const Game& g = g_game;
    drawImage(10, 7, g_stage.resourceFrameImg, 1);
    drawPFigure(truncP(g.p));
    if (g.pBumpOn != 1) return;
    // The P picture swells and settles over nine frames. Its width is 16 at timer 0, 20 at timer
    // 4, 18 at timer 5 and 16 again at timer 8, growing and shrinking evenly about its centre.
    // Other timer values draw no bump.
    int t = g.pBumpTimer;
    if (t >= 0 && t <= 4)
        drawImageStretched(17 - t / 2, 12 - t / 2, 33 + t / 2, 28 + t / 2, g_stage.resourceFramePImg, 0);
    else if (t >= 5 && t <= 8)
        drawImageStretched(15 + t / 4, 10 + t / 4, 35 - t / 4, 30 - t / 4, g_stage.resourceFramePImg, 0);
}

void drawProgressMeter() {
    const Game& g = g_game;
    // An opaque slate band under the faces and the wave figures: the map no longer shows through
    // and muddies them, and dark faces still stand out.
    drawBox(175, 1, 624, 40, makeColor(58, 62, 76), 1);
    if (g.waveStarted == 1) {
        // This starts as an empty range: if stageDrawTypes reports no types and leaves it alone,
        // no face passes the test in the loop.
        int first = 0, last = -1;
        if (!playedStage(g.stage) && cameraStage(g.stage)) last = 11; // stray stages wear the first area's faces
        else stageDrawTypes(g.stage, &first, &last);
        // The clip lets faces slide in and out at the ends of the track. It has to be lifted
        // before the frame and the wave figures are drawn, as these lie partly outside it.
        setDrawArea(180, 4, 580, 36);
        int groups = std::clamp(g_stage.enemyListA.elementAmt, 0, kRosterRows);
        for (int i = 0; i < groups; i++) {
            const RosterRow& row = g_stage.enemyListA.row[i];
            int start = row.startFrame;
            // One pixel stands for six frames and x 260 marks the present. A group due in 600
            // frames is drawn at 360, and one that started 300 frames ago at 210.
            if (!(g.waveFrame - 600 < start && start < g.waveFrame + 1920)) continue;
            int fx = int(260 - (g.waveFrame - start) / 6.0);
            if (row.drawType < first || row.drawType > last) continue;
            // Two draw types share a face: 4 and 5 both use face 2, and the odd one is the big
            // form, stretched to 32 by 32.
            int face = g_stage.progressFaceImg[row.drawType / 2];
            bool big = row.drawType % 2 == 1;
            if (big) drawImageStretched(fx, 4, fx + 32, 36, face, 1);
            else drawImage(fx, 13, face, 1);
            if (row.shield > 0) drawImage(big ? fx + 24 : fx + 9, big ? 6 : 9, g_stage.dotMarkShieldImg, 1);
        }
        resetDrawArea();
    }
    drawImage(175, 1, g_stage.progressMeterFrame, 1);
    drawWaveNumber(g.nextWave, 594, 7);
    drawWaveNumber(g_stage.waveCount, 609, 23);
}

void drawSoulGauge() {
    const Game& g = g_game;
    drawImage(632, 9, g_stage.gaugeBaseImg, 1);
    for (int i = 0; i < kSouls; i++) {
        // The slots fill in order from the left: souls at the lamp, then those away, then those
        // lost. With 5, 2 and 1, slots 0 to 4 are green, 5 and 6 yellow and 7 red; any further
        // slots show the bare base.
        int x = 649 + 7 * i;
        if (i < g.soulsAtLamp) drawImage(x, 12, g_stage.gaugeGreenImg[i], 1);
        else if (i < g.soulsAtLamp + g.soulsAway) drawImage(x, 12, g_stage.gaugeYellowImg[i], 1);
        else if (i < g.soulsAtLamp + g.soulsAway + g.soulsLost) drawImage(x, 12, g_stage.gaugeRedImg[i], 1);
    }
}

void drawPauseMenu() {
    const Game& g = g_game;
    // The animation value is the opacity of the black veil alone. The blend is reset before the
    // buttons, so they appear at full strength at once.
    setBlendMode(BLEND_ALPHA, g.pauseMenuAnim);
    drawBox(0, 0, 800, 600, black(), 1);
    setBlendMode(BLEND_NONE, 0);
    drawImage(304, 200, g_stage.configSelectRestartImg[g.pauseMenuHover == 0 ? 0 : 1], 1);
    drawImage(304, 250, g_stage.configSelectSettingImg[g.pauseMenuHover == 1 ? 0 : 1], 1);
    drawImage(304, 300, g_stage.configSelectGoToTitleImg[g.pauseMenuHover == 2 ? 0 : 1], 1);
}

void drawSettingsScreen() {
    const Game& g = g_game;
    setBlendMode(BLEND_ALPHA, g.settingsAnim);
    drawBox(0, 0, 800, 600, black(), 1);
    setBlendMode(BLEND_NONE, 0);
    drawImage(220, 120, g_stage.settingScreenImg, 1);
    const int volumes[2] = {g_bgmVolume, g_seVolume};
    const int ys[2] = {143, 173};
    for (int k = 0; k < 2; k++) {
        // The volume is also the knob's offset in pixels, from x 314 at 0 to 569 at 255. Both ends
        // use angle 0, which looks the same as two complete turns.
        int v = volumes[k];
        // the knob rolls two full turns over the slider
        double angle = v >= 1 && v <= 254 ? v * kTwoTurns / 255 : 0.0;
        setDrawFilter(1);
        drawImageRotatedPivot(v + 314, ys[k], 8, 8, 1.0, angle, g_stage.settingKnobImg, 1, 0);
        setDrawFilter(0);
    }
    // Values 0 to 2 are the lower buttons, 10 and 11 the darkness words. The chosen mark is drawn
    // after both strips so that neither covers it.
    int hover = g.settingsHover;
    drawImage(230, 226, g_stage.settingSelectBackImg[hover == 0 ? 0 : 1], 1);
    drawImage(346, 226, g_stage.settingSelectDefaultImg[hover == 1 ? 0 : 1], 1);
    drawImage(462, 226, g_stage.settingSelectDecideImg[hover == 2 ? 0 : 1], 1);
    drawImage(315, 191, g_stage.settingSelectOnImg[hover == 10 ? 0 : 1], 1);
    drawImage(422, 191, g_stage.settingSelectOffImg[hover == 11 ? 0 : 1], 1);
    drawChosenMark(g.darknessOn == 1 ? kDarknessOnWord : kDarknessOffWord);
}
