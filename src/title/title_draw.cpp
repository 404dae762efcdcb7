// title_draw.cpp — paints the title from its state; changes nothing.
#include "platform/digits.h"
#include "platform/kit.h"
#include "state/frame.h"
#include "state/save_data.h"
#include "title/title.h"
#include "title/title_images.h"

#include <cstdio>
#include <cstring>

namespace {

// A picture drawn under multiply blending.
void drawMultiplied(int x, int y, int image) {
    // Like the other helpers here that change the blend mode, this one sets it back to BLEND_NONE
    // before returning, so the pictures titleDraw paints next are not blended by accident.
    setBlendMode(BLEND_MULTIPLY, 255);
    drawImage(x, y, image, 1);
    setBlendMode(BLEND_NONE, 0);
}

// Each fog picture twice, so the layer wraps without a seam.
void drawFog(const FogLayer& fog, int image) {
    if (!fog.visible) return;
    // The copies stand 800 apart, the same distance after which advanceAnimations wraps the layer.
    // With drawnX at -300 they start at -300 and 500; at -800 the second copy stands at 0, where
    // the first one restarts.
    drawMultiplied(fog.drawnX, fog.y, image);
    drawMultiplied(fog.drawnX + 800, fog.y, image);
}

// The lit picture while a flash shows its lit form, or while hovered when not flashing.
int buttonImage(const TitleFlash& flash, bool hovered, int lit, int unlit) {
    if (flash.active) return flashLit(flash) ? lit : unlit;
    return hovered ? lit : unlit;
}

// One picture carries both the decide and the return button, in three forms: 01 for decide lit, 02
// for return lit, 03 for neither. A running flash outranks the hover, so the clicked button keeps
// blinking wherever the cursor goes.
int decideReturnImage() {
    const TitleState& t = g_title;
    const TitleImages& im = g_titleImages;
    if (t.returnFlash.active) return flashLit(t.returnFlash) ? im.decideReturn02 : im.decideReturn03;
    if (t.decideFlash.active) return flashLit(t.decideFlash) ? im.decideReturn01 : im.decideReturn03;
    if (g_titleHover == HOVER_STAGE_DECIDE || g_titleHover == HOVER_MODE_DECIDE) return im.decideReturn01;
    if (g_titleHover == HOVER_STAGE_RETURN || g_titleHover == HOVER_MODE_RETURN) return im.decideReturn02;
    return im.decideReturn03;
}

void drawArrow(const TitleArrow& a, int image) {
    if (!a.visible) return;
    // The alpha is on only from the start of a nudge until placeArrow finds the nudge over;
    // otherwise the arrow is drawn opaque.
    if (a.alpha.on) setBlendMode(BLEND_ALPHA, a.alpha.value);
    drawImage(a.x, a.y, image, 1);
    if (a.alpha.on) setBlendMode(BLEND_NONE, 0);
}

// Guards the per-stage picture arrays, whose valid indexes run from 0 to kStageCount - 1.
bool knownStage(int stage) { return stage >= 0 && stage < kStageCount; }

void drawStageItems() {
    const TitleImages& im = g_titleImages;
    // All items are walked, not just the one on the cursor, because during a turn the outgoing and
    // incoming ones are both visible.
    for (const StageItem& item : g_title.stageItems) {
        if (!item.visible) continue;
        if (!knownStage(item.stage)) {
            resetDrawArea();
            continue;
        }
        // The dark picture appears only in the unlit phase of a flash; an item at rest is lit.
        bool dark = item.flash.active && !flashLit(item.flash);
        // The clip cuts the item off at its frame while it slides. It must be reset afterwards, or
        // everything painted later would be confined to the same area.
        setDrawArea(item.clip.x1, item.clip.y1, item.clip.x2, item.clip.y2);
        // The offset (168, 24) turns the slide position into the point given to the rotated draw:
        // at rest, 234, 152 becomes 402, 176. The stage badge uses the same offset, so it lines up
        // with the shrunk item it replaces.
        drawImageRotated((int)item.slide.x + 168, (int)item.slide.y + 24, item.scale, 0,
                         dark ? im.stageStrDark[item.stage] : im.stageStr[item.stage], 1, 0);
        resetDrawArea();
    }
}

void drawPreviews() {
    const TitleImages& im = g_titleImages;
    for (const PreviewItem& p : g_title.previewItems) {
        if (!p.visible) continue;
        if (!knownStage(p.stage)) {
            resetDrawArea();
            continue;
        }
        setDrawArea(p.clip.x1, p.clip.y1, p.clip.x2, p.clip.y2);
        // The alpha is 255 at rest and falls only after the stage is decided, so this blend
        // normally leaves the preview opaque.
        setBlendMode(BLEND_ALPHA, p.fade.alpha);
        drawImage((int)p.slide.x, (int)p.slide.y, im.mapPreview[p.stage], 0);
        setBlendMode(BLEND_NONE, 0);
        resetDrawArea();
    }
}

void drawModeItems() {
    const TitleImages& im = g_titleImages;
    for (const ModeItem& item : g_title.modeItems) {
        if (!item.visible) continue;
        bool dark = item.flash.active && !flashLit(item.flash);
        // Mode 0 takes the normal pictures and every other value the hard ones.
        int image = item.mode == 0 ? (dark ? im.normalStrDark : im.normalStr) : (dark ? im.hardStrDark : im.hardStr);
        setDrawArea(item.clip.x1, item.clip.y1, item.clip.x2, item.clip.y2);
        drawImage((int)item.slide.x, (int)item.slide.y, image, 1);
        resetDrawArea();
    }
}

// Beside each best result with a kept replay, the key that plays it; nothing when none is kept. While
// the controller was used last, Y beside the one it plays next.
// The marks' font, made once for the face of the language in use: a second start of the game in one
// process may be in another language.
int replayMarkFont() {
    static int handle = -1;
    static char face[64] = {};
    const char* want = tr("ＭＳ ゴシック");
    // The text is compared, not the pointer, so a changed translation is noticed. A failed
    // createFont leaves the handle negative, which makes the next call try again.
    if (handle >= 0 && std::strcmp(face, want) == 0) return handle;
    // The old font is released before its handle is overwritten; afterwards nothing would refer to
    // it.
    if (handle >= 0) releaseHandle(handle);
    handle = createFont(want, 14, 1, 34, -1, 2, 0, -1);
    std::snprintf(face, sizeof face, "%s", want);
    return handle;
}

void drawReplayMarks() {
    // These heights match the y values of the three scores in drawScorePanel, so a change to one
    // needs the other.
    const int rowY[3] = {353, 380, 406};
    bool any = false;
    for (uint8_t kept : g_titleReplayKept) any = any || kept;
    if (!any) return;
    int font = replayMarkFont();
    // Without a font only the marks are left out; the scores are already painted.
    if (font < 0) return;
    bool pad = g_lastDevice == DEVICE_PAD;
    // Rank 0 means no replay to play, and it matches no row because ranks start at 1.
    int padRank = pad ? titlePadReplayRank() : 0;
    for (int i = 0; i < 3; ++i) {
        if (!g_titleReplayKept[i] || (pad && i + 1 != padRank)) continue;
        char text[96];
        if (pad) std::snprintf(text, sizeof text, "[Y] %s", tr("リプレイ"));
        else std::snprintf(text, sizeof text, "[%d] %s", i + 1, tr("リプレイ"));
        drawTextWithFont(480, rowY[i] - 1, text, makeColor(240, 226, 190), font, makeColor(40, 28, 16), 0);
    }
}

void drawScorePanel() {
    const TitleState& t = g_title;
    if (!t.scorePanel.visible) return;
    // The blend mode stays set until after the replay marks, so frame, scores and marks are meant
    // to fade in together.
    setBlendMode(BLEND_ALPHA, t.scorePanel.alpha);
    drawImage(295, 312, g_titleImages.scoreFrame, 1);
    // The cursors index the records directly. titleSetUp clamps both, and the turns wrap them
    // within their counts.
    const ModeRecord& best = g_saveData.stageRecords[t.stageCursor].modes[t.modeCursor];
    drawScoreNumber(427, best.bestScores[0], 353);
    drawScoreNumber(447, best.bestScores[1], 380);
    drawScoreNumber(462, best.bestScores[2], 406);
    drawReplayMarks();
    setBlendMode(BLEND_NONE, 0);
}

} // namespace

void drawScoreNumber(int rightX, int value, int y) {
    drawDigits(value, rightX, y, 10, g_titleImages.scoreDigits); // a damaged save's negative score shows as 0
}

// Paints from back to front, so the order of the calls is the layering. The current screen is not
// consulted: the visible flags alone decide, which lets parts of a screen vanish early during a
// change.
void titleDraw() {
    const TitleState& t = g_title;
    const TitleImages& im = g_titleImages;

    // Top screen.
    if (t.topBackgroundVisible) drawImage(0, 0, im.topBackground, 0);
    drawFog(t.fogLayers[0], im.topFog1);
    drawFog(t.fogLayers[1], im.topFog2);
    if (t.topGridVisible) drawMultiplied(0, 0, im.topGrid);
    if (t.logoVisible) drawImage(224, 242, im.topTitleStr, 1);
    if (t.startVisible)
        drawImage(0, 396, buttonImage(t.startFlash, g_titleHover == HOVER_START, im.topStart01, im.topStart02), 1);
    if (t.endVisible)
        drawImage(0, 449, buttonImage(t.endFlash, g_titleHover == HOVER_END, im.topEnd01, im.topEnd02), 1);

    // Selection screens.
    if (t.stageBackgroundVisible) drawImage(0, 0, im.selectBackground, 0);
    if (t.modeBackgroundVisible) drawImage(0, 0, im.selectBackground, 0);
    // Layers 2 and 3 serve both selection screens, as do the decide and return buttons and the two
    // arrows below.
    drawFog(t.fogLayers[2], im.selectFog1);
    drawFog(t.fogLayers[3], im.selectFog2);
    if (t.stageHeadingVisible) drawImage(0, 53, im.stageSelectStr, 1);
    if (t.nameFrameVisible) drawImage(195, 120, im.stageStrFrame, 1);
    if (t.badgeFrameVisible) drawImage(0, 51, im.badgeFrame, 1);
    if (t.modeHeadingVisible) drawImage(0, 108, im.modeSelectStr, 1);
    if (t.modeFrameVisible) drawImage(170, 175, im.modeStrFrame, 1);
    if (t.decideVisible && t.returnVisible) drawImage(5, 461, decideReturnImage(), 1);
    // Each selection screen has its own hover codes, but both light the same pair of arrows.
    bool backLit = g_titleHover == HOVER_STAGE_BACKWARD || g_titleHover == HOVER_MODE_BACKWARD;
    bool forwardLit = g_titleHover == HOVER_STAGE_FORWARD || g_titleHover == HOVER_MODE_FORWARD;
    drawArrow(t.backArrow, backLit ? im.backward : im.backwardDark);
    drawArrow(t.forwardArrow, forwardLit ? im.forward : im.forwardDark);
    drawStageItems();
    if (t.stageBadge.visible && knownStage(t.stageBadge.stage))
        drawImageRotated((int)t.stageBadge.x + 168, (int)t.stageBadge.y + 24, t.stageBadge.scale, 0,
                         im.stageStrMini[t.stageBadge.stage], 1, 0);
    if (t.previewFrameVisible) drawImage(217, 282, im.mapPreviewFrame, 0);
    drawPreviews();
    drawModeItems();
    drawScorePanel();
}
