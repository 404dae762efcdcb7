// title_update.cpp — the title's three screens: animations, screen changes, hit tests and clicks.
#include "audio/sound.h"
#include "state/button_areas.h"
#include "state/frame.h"
#include "state/save_data.h"
#include "title/title.h"

#include <algorithm>
#include <cmath>

namespace {

// ---- Layout ---------------------------------------------------------------------------------

constexpr double kStageItemX = 234, kStageItemY = 152;
constexpr TitleRect kStageItemClip = {195, 125, 601, 225};
// The decided item climbs 107 pixels, from y 152 to 45, so the usual clip top of 125 would cut it
// away; this one starts at 52.
constexpr TitleRect kStageItemShrinkClip = {195, 52, 601, 225};
constexpr double kPreviewX = 220, kPreviewY = 285;
constexpr TitleRect kPreviewClip = {220, 285, 579, 554};
constexpr double kModeItemX = 184, kModeItemY = 201;
constexpr TitleRect kModeItemClip = {173, 179, 626, 270};

constexpr int kSlideFrames = 80;
// Each distance must equal the gap between the rest position and the off-screen positions used by
// the turns: 642 - 234 and 234 - (-174) are both 408. Likewise 580 - 220 is 360 and 637 - 184 is
// 453. A mismatch would make items stop beside their place.
constexpr double kStageSlideDistance = 408, kPreviewSlideDistance = 360, kModeSlideDistance = 453;

// Inclusive hit rectangles.
struct HitRect {
    // The initialisers below give the x pair first and then the y pair: kStartHit covers x 343 to
    // 456 and y 396 to 424.
    int x1, x2, y1, y2;
};
constexpr HitRect kStartHit = {343, 456, 396, 424};
constexpr HitRect kEndHit = {312, 487, 450, 477};
constexpr HitRect kDecideHit = {60, 159, 483, 516};
constexpr HitRect kReturnHit = {621, 761, 483, 516};

// An arrow on one screen: where it is drawn and where it is hit.
struct ArrowPlace {
    int x, y;
    TitlePoint triangle[3];
    TitleRect rect; // inclusive
};
// The triangle is the arrow's head and the rectangle its shaft. They meet without a gap: the
// head's base is at x 122 and the shaft starts at 123.
constexpr ArrowPlace kStageBackArrow = {75, 140, {{75, 174}, {122, 140}, {122, 209}}, {123, 157, 175, 191}};
constexpr ArrowPlace kStageForwardArrow = {625, 140, {{677, 140}, {725, 174}, {677, 209}}, {624, 157, 676, 191}};
constexpr ArrowPlace kModeBackArrow = {50, 190, {{50, 224}, {97, 190}, {97, 259}}, {98, 207, 150, 241}};
constexpr ArrowPlace kModeForwardArrow = {649, 190, {{701, 190}, {749, 224}, {701, 259}}, {648, 207, 700, 241}};

// ---- Small helpers --------------------------------------------------------------------------

bool inRect(const HitRect& r, int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

// The sign tells on which side of the line from a to b the point lies, and 0 means on the line.
// The products are widened so that large coordinates do not overflow an int.
long long cross(TitlePoint a, TitlePoint b, int x, int y) {
    return (long long)(b.x - a.x) * (y - a.y) - (long long)(b.y - a.y) * (x - a.x);
}

// Inside or on an edge: the point is on no strict outer side of any edge.
bool inTriangle(const TitlePoint (&t)[3], int x, int y) {
    // Mixed signs mean outside, whichever way round the corners are listed. For the stage screen's
    // back arrow, point (100, 174) gives 850, 1518 and 875, so it is inside; at (70, 174) the
    // first value is -170 and the second 3588, so it is outside.
    long long d1 = cross(t[0], t[1], x, y), d2 = cross(t[1], t[2], x, y), d3 = cross(t[2], t[0], x, y);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// Tests the shapes set by placeArrow, not the drawn x and y, so a nudge moves the picture without
// moving the hit area.
bool arrowHit(const TitleArrow& a, int x, int y) {
    const TitleRect& r = a.hitRect;
    return inTriangle(a.triangle, x, y) || (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2);
}

void startFlash(TitleFlash& f, int length) { f = {1, 0, length}; }

// The current position begins at the start position, with the target last. Starting a slide on an
// item that is still moving replaces the old one, so the item jumps to fromX.
void startSlide(TitleSlide& s, int kind, double fromX, double toX, double y) {
    s = {1, 0, kSlideFrames, kind, fromX, y, fromX, y, toX, y};
}

// The duration of 0 is harmless because advanceSlide returns on an inactive slide before it
// divides.
void restSlide(TitleSlide& s, double x, double y) { s = {0, 0, 0, SLIDE_RIGHT, x, y, x, y, x, y}; }

void placeArrow(TitleArrow& a, const ArrowPlace& p) {
    a.visible = 1;
    a.x = p.x;
    a.y = p.y;
    for (int i = 0; i < 3; ++i) a.triangle[i] = p.triangle[i];
    a.hitRect = p.rect;
    // A nudge still in progress keeps its fade; without one the arrow becomes opaque again.
    if (!a.nudge.active) a.alpha.on = 0;
}

// The arrow is invisible until it moves, then fades in as it moves.
void startNudge(TitleArrow& a, int kind, int length, int x, int y) {
    // Kind 0 moves up from the first frame; kind 4 waits 20 frames and then moves down. The given
    // x and y are the point the movement starts from, not its end.
    a.nudge = {1, 0, kind, length};
    a.x = x;
    a.y = y;
    a.alpha = {1, 0};
}

// From here titleUpdate ignores clicks and keys until endChange. The click handlers start their
// animations alongside, and the length must leave those time to finish.
void beginChange(int next, int length) {
    g_title.changing = 1;
    g_title.nextScreen = next;
    g_title.changeCounter = 0;
    g_title.changeLength = length;
}

void startFadeIn(int length) { g_fadeIn = {1, length, 0}; }

// ---- Animations -----------------------------------------------------------------------------

void advanceFlash(TitleFlash& f) {
    if (!f.active) return;
    f.counter += 1;
    // A flash of length 20 goes inactive on its twentieth step, after which the button shows its
    // hover state again.
    if (f.counter >= f.length) f.active = 0;
}

// Ease-out of a ninth-degree curve whose control values are 0, then all 1.
double easeOut(double t) { return 1.0 - std::pow(1.0 - t, 9); }

// One frame of a sideways slide over `distance`; true on the frame it ends.
bool advanceSlide(TitleSlide& s, double distance) {
    if (!s.active) return false;
    s.counter += 1;
    double t = std::clamp((double)s.counter / s.duration, 0.0, 1.0);
    // The position is computed afresh from startX each frame, so errors do not add up. At frame 8
    // of 80, t is 0.1 and the eased part 1 - 0.9^9, about 0.613: a stage item has already covered
    // about 250 of its 408 pixels.
    double e = easeOut(t) * distance;
    s.x = s.kind == SLIDE_LEFT ? s.startX - e : s.startX + e;
    // The end of the curve creeps by fractions of a pixel, so the item snaps into place early.
    // Over 408 pixels this happens at frame 44, though the slide stays active until frame 80.
    if (std::fabs(s.x - s.targetX) < 0.35) s.x = s.targetX;
    if (s.counter >= s.duration) {
        // Clearing the flag makes the true result come once per slide, which is what callers rely
        // on to hide an item that has left.
        s.active = 0;
        return true;
    }
    return false;
}

// The decide shrink runs once the item has stopped flashing.
void advanceShrink(StageItem& item) {
    TitleSlide& s = item.slide;
    // Flashes advance before slides, so the first shrink step falls on the very update that ends
    // the 20-frame flash. Ten steps then finish on the 29th update after the click, ahead of the
    // screen change on the 31st.
    if (item.flash.active) return;
    s.counter += 1;
    // The rise is cut to whole pixels: at step 3 of 10 it is 32.1, so y is 152 - 32 = 120. At step
    // 10, y is 45 and the scale has come down to 0.75.
    s.y = s.startY - std::trunc(107.0 / s.duration * s.counter);
    item.scale = std::max(0.75, 1.0 - 0.025 * s.counter);
    if (s.counter >= s.duration) s.active = 0;
}

void advanceNudge(TitleArrow& a) {
    ArrowNudge& n = a.nudge;
    if (!n.active) return;
    n.counter += 1;
    // Both kinds move for ten frames at 2 pixels each. Kind 4 uses frames 21 to 30 to go from 170
    // to 190, kind 0 its first ten to go from 160 to 140; these are the y values placeArrow then
    // sets, so the arrow does not jump.
    bool moving = n.kind == 0 || (n.kind == 4 && n.counter > 20);
    if (moving) {
        a.y += n.kind == 0 ? -2 : 2;
        // Ten steps of 26 make 260, so the cap at 255 is reached on the last moving frame.
        a.alpha.value = std::min(255, a.alpha.value + 26);
        a.alpha.on = 1;
    }
    if (n.counter >= n.length) {
        n.active = 0;
        a.alpha.value = 255;
    }
}

void advanceAnimations() {
    TitleState& t = g_title;

    // Flashes.
    for (TitleFlash* f : {&t.startFlash, &t.endFlash, &t.decideFlash, &t.returnFlash}) advanceFlash(*f);
    for (StageItem& item : t.stageItems) advanceFlash(item.flash);
    for (ModeItem& item : t.modeItems) advanceFlash(item.flash);

    // Fog layers wrap every 800 pixels.
    for (FogLayer& fog : t.fogLayers) {
        // A hidden layer stands still and continues from the same place when shown again.
        if (!fog.visible) continue;
        fog.x += fog.speed;
        if (fog.x < -800) fog.x = 0;
        // The fraction is kept in x and only the drawn value is whole, so a speed of -0.5 moves
        // the picture one pixel every second update.
        fog.drawnX = (int)fog.x;
    }

    // Arrow nudges.
    advanceNudge(t.backArrow);
    advanceNudge(t.forwardArrow);

    // Preview fade-outs.
    for (PreviewItem& p : t.previewItems) {
        if (!p.fade.active) continue;
        // The fade takes ten updates: after nine the alpha is 21, and the tenth takes it below 0,
        // where it is held at 0 and stopped.
        p.fade.alpha -= 26;
        if (p.fade.alpha < 0) {
            p.fade.alpha = 0;
            p.fade.active = 0;
        }
    }

    // Slides: an item that slid out is hidden unless it has become the current one again.
    for (int i = 0; i < kStageCount; ++i) {
        StageItem& item = t.stageItems[i];
        // A shrinking item must not reach advanceSlide, which would move it sideways. The cursor
        // check below it matters when the player turns back before a slide ends: the item is
        // current again and must stay visible.
        if (item.slide.active && item.slide.kind == SLIDE_SHRINK) advanceShrink(item);
        else if (advanceSlide(item.slide, kStageSlideDistance) && i != t.stageCursor) item.visible = 0;
        PreviewItem& p = t.previewItems[i];
        if (advanceSlide(p.slide, kPreviewSlideDistance) && i != t.stageCursor) p.visible = 0;
    }
    for (int i = 0; i < 2; ++i)
        if (advanceSlide(t.modeItems[i].slide, kModeSlideDistance) && i != t.modeCursor) t.modeItems[i].visible = 0;

    // The badge moves back down and grows.
    BadgeMove& m = t.stageBadge.move;
    if (m.active) {
        m.counter += 1;
        // Over its ten steps the badge goes from y 62 to 159, while the scale grows to 1.25.
        t.stageBadge.y = std::trunc(107.0 / 10 * m.counter) + 52;
        t.stageBadge.scale = std::min(1.25, 1.0 + 0.025 * m.counter);
        if (m.counter >= m.length) m.active = 0;
    }

    // The score panel fades in.
    if (t.scorePanel.fading) {
        // Steps of 8 reach full strength on the 32nd update.
        t.scorePanel.alpha += 8;
        if (t.scorePanel.alpha >= 255) {
            t.scorePanel.alpha = 255;
            t.scorePanel.fading = 0;
        }
    }
}

// ---- Screen changes -------------------------------------------------------------------------

void hideScreen(int screen) {
    TitleState& t = g_title;
    switch (screen) {
    case TITLE_TOP:
        t.topBackgroundVisible = t.topGridVisible = t.logoVisible = t.startVisible = t.endVisible = 0;
        t.fogLayers[0].visible = t.fogLayers[1].visible = 0;
        break;
    case TITLE_STAGE_SELECT:
        t.stageBackgroundVisible = t.stageHeadingVisible = t.nameFrameVisible = t.previewFrameVisible = 0;
        t.fogLayers[2].visible = t.fogLayers[3].visible = 0;
        t.decideVisible = t.returnVisible = t.backArrow.visible = t.forwardArrow.visible = 0;
        // All items are hidden, not only the current one, since a neighbour may still be sliding
        // out. Their slide positions are left alone because showModeScreen reads one for the
        // badge.
        for (StageItem& item : t.stageItems) item.visible = 0;
        for (PreviewItem& p : t.previewItems) p.visible = 0;
        break;
    case TITLE_MODE_SELECT:
        t.modeBackgroundVisible = t.modeHeadingVisible = t.badgeFrameVisible = t.modeFrameVisible = 0;
        t.fogLayers[2].visible = t.fogLayers[3].visible = 0;
        t.decideVisible = t.returnVisible = t.backArrow.visible = t.forwardArrow.visible = 0;
        for (ModeItem& item : t.modeItems) item.visible = 0;
        t.stageBadge.visible = 0;
        t.scorePanel.visible = 0;
        break;
    default:
        break;
    }
}

void showStageScreen() {
    TitleState& t = g_title;
    t.stageBackgroundVisible = t.stageHeadingVisible = t.nameFrameVisible = t.previewFrameVisible = 1;
    t.fogLayers[2].visible = t.fogLayers[3].visible = 1;
    t.decideVisible = t.returnVisible = 1;
    placeArrow(t.backArrow, kStageBackArrow);
    placeArrow(t.forwardArrow, kStageForwardArrow);

    StageItem& item = t.stageItems[t.stageCursor];
    item.visible = 1;
    // Returning from the mode screen finds this item as the shrink left it: raised, at scale 0.75
    // and with the taller clip. The lines from here on put back position, clip, flash and scale,
    // and the preview gets its alpha back from 0.
    restSlide(item.slide, kStageItemX, kStageItemY);
    item.clip = kStageItemClip;
    item.flash = {};
    item.scale = 1.0;
    PreviewItem& p = t.previewItems[t.stageCursor];
    p.visible = 1;
    restSlide(p.slide, kPreviewX, kPreviewY);
    p.clip = kPreviewClip;
    p.fade = {0, 255};
}

void showModeScreen() {
    TitleState& t = g_title;
    t.modeBackgroundVisible = t.modeHeadingVisible = t.badgeFrameVisible = t.modeFrameVisible = 1;
    t.fogLayers[2].visible = t.fogLayers[3].visible = 1;
    t.decideVisible = t.returnVisible = 1;
    placeArrow(t.backArrow, kModeBackArrow);
    placeArrow(t.forwardArrow, kModeForwardArrow);

    for (ModeItem& m : t.modeItems) m.clip = kModeItemClip;
    ModeItem& item = t.modeItems[t.modeCursor];
    item.visible = 1;
    restSlide(item.slide, kModeItemX, kModeItemY);
    item.flash = {};

    // The badge takes over where the shrunk stage item stands.
    const TitleSlide& from = t.stageItems[t.stageCursor].slide;
    t.stageBadge = {1, t.stageCursor, std::trunc(from.x), std::trunc(from.y), 1.0, {}};
    // The panel starts visible but fully transparent, and advanceAnimations fades it in.
    t.scorePanel = {1, 1, 0};
}

void endChange() {
    TitleState& t = g_title;
    int from = t.screen, to = t.nextScreen;

    // Moves between the stage and mode screens get no fade, because their own animations carry one
    // layout into the other.
    if ((from == TITLE_NONE && (to == TITLE_TOP || to == TITLE_STAGE_SELECT)) ||
        (from == TITLE_STAGE_SELECT && to == TITLE_TOP))
        startFadeIn(40);
    else if (from == TITLE_TOP && to == TITLE_STAGE_SELECT)
        startFadeIn(20);

    // The old screen must be hidden before the new one is shown: both selection screens share fog,
    // buttons and arrows, and the reverse order would switch off what was just turned on.
    hideScreen(from);

    t.screen = to;
    t.changing = 0;
    t.changeCounter = 0;
    switch (to) {
    case TITLE_TOP:
        t.topBackgroundVisible = t.topGridVisible = t.logoVisible = t.startVisible = t.endVisible = 1;
        t.fogLayers[0].visible = t.fogLayers[1].visible = 1;
        break;
    case TITLE_STAGE_SELECT: showStageScreen(); break;
    case TITLE_MODE_SELECT: showModeScreen(); break;
    // For a game start or a quit the screen itself takes that value, so titleUpdate no longer
    // handles the cursor and nothing of the old screen stays visible.
    case TITLE_START_GAME: g_nextScene = SCENE_GAME; break;
    case TITLE_QUIT: g_quitRequested = 1; break;
    default: break;
    }
}

// ---- Clicks ---------------------------------------------------------------------------------

// Both carousels move in step; dir -1 backward, +1 forward.
void turnCarousel(int dir) {
    TitleState& t = g_title;
    // Going backward brings the previous stage in from the left, so everything moves right.
    int kind = dir < 0 ? SLIDE_RIGHT : SLIDE_LEFT;
    StageItem& out = t.stageItems[t.stageCursor];
    PreviewItem& outPreview = t.previewItems[t.stageCursor];
    startSlide(out.slide, kind, kStageItemX, dir < 0 ? 642 : -174, kStageItemY);
    startSlide(outPreview.slide, kind, kPreviewX, dir < 0 ? 580 : -140, kPreviewY);

    // Adding stageCount keeps the value from going negative: with 18 open stages, backward from 0
    // gives 17 % 18 = 17. Stages that are not open are never reached.
    t.stageCursor = (t.stageCursor + dir + t.stageCount) % t.stageCount;

    StageItem& in = t.stageItems[t.stageCursor];
    in.visible = 1;
    in.clip = kStageItemClip;
    in.scale = 1.0;
    // The incoming item starts one slide distance away and moves with the same timing, so the two
    // stay 408 pixels apart. With a single open stage both are the same item, and this call
    // replaces the slide set above.
    startSlide(in.slide, kind, dir < 0 ? -174 : 642, kStageItemX, kStageItemY);
    PreviewItem& inPreview = t.previewItems[t.stageCursor];
    inPreview.visible = 1;
    inPreview.clip = kPreviewClip;
    inPreview.fade = {0, 255};
    startSlide(inPreview.slide, kind, dir < 0 ? -140 : 580, kPreviewX, kPreviewY);
}

void turnModes(int dir) {
    TitleState& t = g_title;
    int kind = dir < 0 ? SLIDE_RIGHT : SLIDE_LEFT;
    startSlide(t.modeItems[t.modeCursor].slide, kind, kModeItemX, dir < 0 ? 637 : -269, kModeItemY);
    // With two modes either direction selects the other one; only the side it enters from differs.
    t.modeCursor = (t.modeCursor + dir + t.modeCount) % t.modeCount;
    ModeItem& in = t.modeItems[t.modeCursor];
    in.visible = 1;
    in.clip = kModeItemClip;
    startSlide(in.slide, kind, dir < 0 ? -269 : 637, kModeItemX, kModeItemY);
}

void decideStage() {
    TitleState& t = g_title;
    requestSoundEffect(SE_TITLE_DECIDE);
    startFlash(t.decideFlash, 20);
    StageItem& item = t.stageItems[t.stageCursor];
    startFlash(item.flash, 20);
    // Armed at once, but advanceShrink holds it until the flash started above is over. Together
    // they need 29 of the 30 frames given to the change.
    item.slide = {1, 0, 10, SLIDE_SHRINK, kStageItemX, kStageItemY, kStageItemX, kStageItemY, kStageItemX,
                  kStageItemY - 107};
    item.clip = kStageItemShrinkClip;
    startNudge(t.backArrow, 4, 30, 50, 170);
    startNudge(t.forwardArrow, 4, 30, 649, 170);
    t.stageHeadingVisible = t.nameFrameVisible = t.previewFrameVisible = 0;
    t.previewItems[t.stageCursor].fade = {1, 255};
    t.modeCount = 2;
    beginChange(TITLE_MODE_SELECT, 30);
}

void returnFromModes() {
    TitleState& t = g_title;
    requestSoundEffect(SE_CURSOR11);
    startFlash(t.returnFlash, 20);
    t.modeHeadingVisible = t.modeFrameVisible = 0;
    t.modeItems[t.modeCursor].visible = 0;
    t.scorePanel.visible = 0;
    // The badge move, both arrow nudges and the change all have length 10, so the parts arrive
    // just before the stage screen is laid out. Lengthening one means lengthening the change too.
    t.stageBadge.move = {1, 0, 10};
    startNudge(t.backArrow, 0, 10, 75, 160);
    startNudge(t.forwardArrow, 0, 10, 625, 160);
    beginChange(TITLE_STAGE_SELECT, 10);
}

int hitTest(int screen, int x, int y) {
    const TitleState& t = g_title;
    switch (screen) {
    case TITLE_TOP:
        if (inRect(kStartHit, x, y)) return HOVER_START;
        if (inRect(kEndHit, x, y)) return HOVER_END;
        return HOVER_TOP_NONE;
    case TITLE_STAGE_SELECT:
    case TITLE_MODE_SELECT: {
        // Both screens number their codes alike from the base: 1 backward, 2 forward, 3 decide, 4
        // return. titleButtonAreas uses the same offsets, so the HOVER_ constants must keep this
        // order.
        int base = screen == TITLE_STAGE_SELECT ? HOVER_STAGE_NONE : HOVER_MODE_NONE;
        if (inRect(kDecideHit, x, y)) return base + 3;
        if (inRect(kReturnHit, x, y)) return base + 4;
        if (arrowHit(t.backArrow, x, y)) return base + 1;
        if (arrowHit(t.forwardArrow, x, y)) return base + 2;
        return base;
    }
    default:
        return 0;
    }
}

int noItemHover(int screen) {
    return screen == TITLE_TOP ? HOVER_TOP_NONE : screen == TITLE_STAGE_SELECT ? HOVER_STAGE_NONE : HOVER_MODE_NONE;
}

void click(int hover) {
    TitleState& t = g_title;
    switch (hover) {
    case HOVER_START:
        requestSoundEffect(SE_TITLE_DECIDE);
        startFlash(t.startFlash, 20);
        beginChange(TITLE_STAGE_SELECT, 40);
        break;
    case HOVER_END:
        requestSoundEffect(SE_CURSOR11);
        startFlash(t.endFlash, 20);
        beginChange(TITLE_QUIT, 40);
        break;
    case HOVER_STAGE_DECIDE: decideStage(); break;
    case HOVER_STAGE_RETURN:
        requestSoundEffect(SE_CURSOR11);
        startFlash(t.returnFlash, 20);
        beginChange(TITLE_TOP, 40);
        break;
    case HOVER_STAGE_BACKWARD:
        requestSoundEffect(SE_PI79);
        // A turn begins no screen change, so another click is accepted while the items are still
        // sliding.
        turnCarousel(-1);
        break;
    case HOVER_STAGE_FORWARD:
        requestSoundEffect(SE_PI79);
        turnCarousel(+1);
        break;
    case HOVER_MODE_DECIDE:
        requestSoundEffect(SE_TITLE_DECIDE);
        startFlash(t.decideFlash, 20);
        startFlash(t.modeItems[t.modeCursor].flash, 20);
        g_selectedStage = t.stageCursor;
        g_selectedMode = t.modeCursor;
        // The 150 frames are 60 of waiting plus the 90-frame fade-out that titleUpdate starts at
        // counter 60.
        beginChange(TITLE_START_GAME, 150);
        break;
    case HOVER_MODE_RETURN: returnFromModes(); break;
    case HOVER_MODE_BACKWARD:
        requestSoundEffect(SE_PI79);
        turnModes(-1);
        break;
    case HOVER_MODE_FORWARD:
        requestSoundEffect(SE_PI79);
        turnModes(+1);
        break;
    default: break;
    }
}

// The stage, mode and screen the kept replays were last looked up for.
struct KeptLookUp {
    // No cursor is ever -1, so the first comparison fails and forces a lookup.
    int stage = -1, mode = -1, screen = -1;
};
KeptLookUp s_keptFor;

// Which ranks have a kept replay, looked up again only when the stage or mode on the cursor changes.
void refreshKeptReplays() {
    const TitleState& t = g_title;
    KeptLookUp& k = s_keptFor;
    // The screen belongs to the key so that leaving the mode screen clears the marks and coming
    // back asks again, which picks up replays kept or removed in between.
    if (t.stageCursor == k.stage && t.modeCursor == k.mode && t.screen == k.screen) return;
    k = KeptLookUp{t.stageCursor, t.modeCursor, t.screen};
    for (int rank = 1; rank <= 3; ++rank)
        g_titleReplayKept[rank - 1] = t.screen == TITLE_MODE_SELECT && replayKept(k.stage, k.mode, rank) ? 1 : 0;
}

} // namespace

uint8_t g_titleReplayKept[3] = {0, 0, 0};

namespace {
// The rank Y last started, and for which stage and mode: Y steps on through the kept replays.
struct PadWatch {
    int stage = -1, mode = -1, rank = 0;
};
PadWatch s_padWatch;
} // namespace

void resetTitleRunState() {
    s_keptFor = KeptLookUp{};
    s_padWatch = PadWatch{};
    for (uint8_t& kept : g_titleReplayKept) kept = 0;
}

int titlePadReplayRank() {
    const TitleState& t = g_title;
    bool same = s_padWatch.stage == t.stageCursor && s_padWatch.mode == t.modeCursor;
    int last = same ? s_padWatch.rank : 0;
    // The search starts after the last rank and wraps. With ranks 1 and 3 kept and 1 played last,
    // it tries 2, then returns 3. The third step is the last rank itself, so a single kept replay
    // can be played again.
    for (int step = 1; step <= 3; ++step) {
        int rank = (last + step - 1) % 3 + 1;
        if (g_titleReplayKept[rank - 1]) return rank;
    }
    return 0;
}

bool watchKeptReplay(int rank) {
    TitleState& t = g_title;
    // Refusing during a change keeps a second key from restarting the countdown or swapping the
    // request already made.
    if (t.screen != TITLE_MODE_SELECT || t.changing || rank < 1 || rank > 3) return false;
    // Asks again instead of relying on the marks, which were looked up when the cursor last moved.
    if (!replayKept(t.stageCursor, t.modeCursor, rank)) return false;
    requestSoundEffect(SE_TITLE_DECIDE);
    startFlash(t.decideFlash, 20);
    startFlash(t.modeItems[t.modeCursor].flash, 20);
    g_selectedStage = t.stageCursor;
    g_selectedMode = t.modeCursor;
    g_watchRequest = WatchRequest{t.stageCursor, t.modeCursor, rank};
    beginChange(TITLE_START_GAME, 150);
    return true;
}

void titleUpdate() {
    TitleState& t = g_title;

    // Flashes, fogs, nudges, preview fades, slides, the badge and the score panel.
    advanceAnimations();

    // A pending change: the screen and the cursor wait. Each update below the length raises the
    // counter and returns; the update that finds it at the length ends the change, so a change of
    // length L ends on the (L + 1)-th update after the click (a length of 0 ends at once).
    if (t.changing) {
        if (t.changeCounter < t.changeLength) {
            if (t.nextScreen == TITLE_START_GAME) {
                if (t.changeCounter == 60) g_fadeOut = {1, 90, 0};
                // The music fades by 5 a frame from the player's setting, which itself is not
                // changed: a volume of 200 is silent from counter 40 on.
                setPlayingMusicVolume(std::max(0, g_bgmVolume - 5 * t.changeCounter));
            }
            t.changeCounter += 1;
            return;
        }
        endChange();
        return;
    }

    // The cursor: hover, its sound when it comes from no item, and the click.
    if (t.screen != TITLE_TOP && t.screen != TITLE_STAGE_SELECT && t.screen != TITLE_MODE_SELECT) return;
    int hover = hitTest(t.screen, g_input.mouseX, g_input.mouseY);
    int none = noItemHover(t.screen);
    // Sounds only on the way from empty space to an item. Passing straight from one item to
    // another is silent, and so is the first update on a new screen, where the old hover code
    // belongs to the previous one.
    if (g_titleHover == none && hover != none) requestSoundEffect(SE_BUTTON_001);
    g_titleHover = hover;
    // Only a count of exactly 1 clicks, so holding the button does not repeat the action.
    if (g_input.leftFrames == 1) click(hover);

    // Keys 1, 2 and 3 on the mode screen watch the kept replay of that rank, the controller's Y the
    // next kept one.
    refreshKeptReplays();
    // The flag is tested again because the click above may have begun a change, and once more
    // below because a number key may have.
    if (t.screen == TITLE_MODE_SELECT && !t.changing)
        for (int rank = 1; rank <= 3; ++rank)
            if (g_input.watchFrames[rank - 1] == 1 && watchKeptReplay(rank)) break;
    if (t.screen == TITLE_MODE_SELECT && !t.changing && g_input.padFrames[PAD_Y] == 1) {
        int rank = titlePadReplayRank();
        // The rank is remembered only when the replay was really started, so a refused request
        // does not skip it.
        if (rank > 0 && watchKeptReplay(rank)) s_padWatch = PadWatch{t.stageCursor, t.modeCursor, rank};
    }
}

int titleButtonAreas(ButtonArea* out, int capacity) {
    const TitleState& t = g_title;
    int n = 0;
    auto add = [&](int id, int x1, int y1, int x2, int y2, int kind) {
        // Areas beyond the capacity are dropped, so the returned count never exceeds it.
        if (n < capacity) out[n++] = ButtonArea{id, x1, y1, x2, y2, kind};
    };
    auto addArrow = [&](int id, const TitleArrow& a) {
        // Only the shaft's rectangle is reported for an arrow; the triangle is known to hitTest
        // alone.
        if (a.visible) add(id, a.hitRect.x1, a.hitRect.y1, a.hitRect.x2, a.hitRect.y2, AREA_BUTTON);
    };
    // Nothing can be clicked during a change, so no areas are offered.
    if (t.changing) return 0;
    switch (t.screen) {
    case TITLE_TOP:
        add(HOVER_START, kStartHit.x1, kStartHit.y1, kStartHit.x2, kStartHit.y2, AREA_BUTTON);
        add(HOVER_END, kEndHit.x1, kEndHit.y1, kEndHit.x2, kEndHit.y2, AREA_BUTTON);
        break;
    case TITLE_STAGE_SELECT:
    case TITLE_MODE_SELECT: {
        int base = t.screen == TITLE_STAGE_SELECT ? HOVER_STAGE_NONE : HOVER_MODE_NONE;
        addArrow(base + 1, t.backArrow);
        addArrow(base + 2, t.forwardArrow);
        add(base + 3, kDecideHit.x1, kDecideHit.y1, kDecideHit.x2, kDecideHit.y2, AREA_BUTTON);
        add(base + 4, kReturnHit.x1, kReturnHit.y1, kReturnHit.x2, kReturnHit.y2, AREA_BACK);
        break;
    }
    default: break;
    }
    return n;
}
