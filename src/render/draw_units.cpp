// draw_units.cpp — enemies, towers, souls, shots, pickups and hit effects on the map.
//
// Positions are map pixels truncated toward zero, plus the picture's offset, plus the scroll.
#include "render/draw_game.h"

#include <cmath>

#include "platform/kit.h"
#include "stage/map_grid.h"
#include "stage/stage_tables.h"
#include "state/game.h"
#include "state/stage_data.h"
#include "state/invariant.h"

namespace {

// One row per enemy character (draw types 2n and 2n + 1): cell size and shadow offsets, the x
// offset at facing 2, at facing 6 and at the other facings, then y.
struct EnemySheet {
    int w, h;
    int smallX2, smallX6, smallX, smallY;
    int bigX2, bigX6, bigX, bigY;
};

// The row number is the enemy's draw type halved, so the order of the rows matters. stageDrawTypes
// gives each area six rows in a run: area 0 has rows 0 to 5, area 1 rows 6 to 11. Moving a row
// would give enemies another's offsets.
constexpr EnemySheet kEnemySheets[kEnemyKinds] = {
    {24, 24, -10, -6, -8, -4, -19, -13, -16, -12}, // pell
    {32, 32, -10, -6, -8, -4, -19, -13, -16, -12}, // wisk
    {24, 24, -10, -6, -8, -4, -19, -13, -16, -12}, // quendo
    {24, 24, -10, -6, -8, -4, -19, -13, -16, -12}, // vexa
    {32, 32, -10, -6, -8, -4, -19, -13, -16, -12}, // duvane
    {32, 32, -10, -6, -8, -4, -19, -13, -16, -12}, // zirel
    {24, 32, -9, -7, -8, -5, -19, -13, -16, -13},  // cresh
    {24, 32, -9, -7, -8, -4, -18, -14, -16, -13},  // trelm
    {24, 32, -9, -7, -8, -4, -18, -14, -16, -12},  // oskel
    {24, 32, -9, -7, -8, -4, -18, -14, -16, -12},  // vantle
    {24, 24, -9, -7, -8, -4, -18, -14, -16, -12},  // kesset
    {24, 24, -9, -7, -8, -4, -18, -14, -16, -12},  // brume
    {32, 32, -9, -7, -8, -4, -18, -14, -16, -13},  // holtz
    {32, 32, -9, -7, -8, -4, -18, -14, -16, -13},  // parvo
    {24, 24, -9, -7, -8, -4, -18, -14, -16, -13},  // skellig
    {24, 24, -10, -6, -8, -4, -19, -13, -16, -12}, // wendle
    {24, 24, -9, -7, -8, -4, -18, -14, -16, -13},  // corvane
    {32, 32, -10, -6, -8, -4, -19, -13, -16, -12}, // jissa
    {24, 24, -9, -7, -8, -5, -18, -14, -16, -13},  // tollis
    {24, 24, -9, -7, -8, -5, -18, -14, -16, -13},  // grenna
    {24, 24, -9, -7, -8, -5, -18, -14, -16, -13},  // vulcet
    {32, 32, -10, -6, -8, -5, -19, -13, -16, -12}, // embrik
    {24, 24, -9, -7, -8, -4, -18, -14, -16, -12},  // lothe
    {24, 24, -9, -7, -8, -4, -18, -14, -16, -13},  // drissel
    {24, 24, -9, -7, -8, -4, -18, -14, -16, -12},  // gaddo
    {24, 24, -9, -7, -8, -4, -18, -14, -16, -12},  // barrow
    {24, 24, -9, -7, -8, -4, -18, -14, -16, -12},  // quiss
    {24, 24, -8, -8, -8, -3, -17, -15, -16, -11},  // felwyn
    {32, 32, -10, -6, -8, -4, -19, -13, -16, -12}, // hestor
    {24, 24, -9, -7, -8, -4, -18, -14, -16, -13},  // pimble
};

// This is the row's index in the table above and has to follow it if the rows are reordered.
constexpr int kEmbrik = 21; // its sheet stands on a different foot point

// Standing position of each tower body relative to the tower centre.
struct BodyOffset {
    int x, y;
};
// Indexed by tower kind. Taller or wider pictures start further up or left, which keeps their feet
// on the same spot of the cell.
constexpr BodyOffset kTowerBody[kTowerKinds] = {{-16, -44}, {-16, -36}, {-16, -36}, {-16, -36},
                                                {-16, -36}, {-16, -36}, {-16, -36}, {-24, -44}};
constexpr int kRiseCell = 4; // the animations always show this body cell

// The map position is truncated before the scroll is added, so a unit keeps the same whole-pixel
// place on the map however the view moves. With x 10.9 and scroll -20 this gives -10; truncating
// the sum would give -9.
int tx(double x) { return int(x) + g_game.scrollX; }
int ty(double y) { return int(y) + g_game.scrollY; }

// Quarter movements and body movements of the tower animations; (cx, cy) is the frame position
// of the tower centre.
struct TowerPose {
    // drawTower fills this once and the animation helpers below work from it alone. The quarter
    // pointer refers to handles held in g_stage and owns nothing.
    int cx, cy;
    int sx, sy; // standing body offset
    int body;   // image of body cell 4
    const int* quarter; // TL, TR, BL, BR, or null when the floor chip has none
};

// The window is 32 pixels wide and ends at the bottom edge of the tower's cell; top is relative to
// the centre. With -16 it is the cell itself, with -48 it adds 32 pixels above. The fixed bottom
// edge is what makes a lowered body vanish into the ground.
void clipBox(const TowerPose& p, int top) { setDrawArea(p.cx - 16, p.cy + top, p.cx + 16, p.cy + 16); }
void clipCell(const TowerPose& p) { clipBox(p, -16); }
void clipTall(const TowerPose& p) { clipBox(p, -48); }

void quarters(const TowerPose& p, int tl[2], int tr[2], int bl[2], int br[2]) {
    // Without matching quarter pictures nothing is drawn here, and the black square from drawTower
    // shows as the opening with no moving tiles.
    if (!p.quarter) return;
    drawImage(p.cx + tl[0], p.cy + tl[1], p.quarter[0], 0);
    drawImage(p.cx + tr[0], p.cy + tr[1], p.quarter[1], 0);
    drawImage(p.cx + bl[0], p.cy + bl[1], p.quarter[2], 0);
    drawImage(p.cx + br[0], p.cy + br[1], p.quarter[3], 0);
}

void openTile(const TowerPose& p, int f, int f0) {
    // The four quarters part by one pixel every 6 frames, up to 16 after 96 frames. At d = 0 they
    // join into the whole tile; at d = 10 the top left one stands at (-26, -26) and the bottom
    // right one at (10, 10). At 16 they are outside the cell, so the caller's clip has to be set
    // first.
    int d = std::min((f - f0) / 6, 16);
    int tl[2] = {-16 - d, -16 - d}, tr[2] = {d, -16 - d}, bl[2] = {-16 - d, d}, br[2] = {d, d};
    quarters(p, tl, tr, bl, br);
}

void closeTile(const TowerPose& p, int f, int f0) {
    // This runs the path of openTile backwards: it begins where that one ends, at -32 and 16, and
    // finishes at -16 and 0 with the tile whole. After 60 frames the top left quarter is at (-22,
    // -22).
    int d = std::min((f - f0) / 6, 16);
    int tl[2] = {-32 + d, -32 + d}, tr[2] = {16 - d, -32 + d}, bl[2] = {-32 + d, 16 - d}, br[2] = {16 - d, 16 - d};
    quarters(p, tl, tr, bl, br);
}

// A positive dy lowers the body. At 32 it has sunk by a full cell height.
void bodyAt(const TowerPose& p, int dy) { drawImage(p.cx + p.sx, p.cy + p.sy + dy, p.body, 1); }
// The body climbs one pixel every 4 frames and stands at its full height after 128. Forty frames
// in, dy is 32 - 10 = 22. Sinking uses the same speed, and both hold their end position if the
// phase lasts longer.
void rise(const TowerPose& p, int f, int f0) { bodyAt(p, 32 - std::min((f - f0) / 4, 32)); }
void sink(const TowerPose& p, int f, int f0) { bodyAt(p, std::min((f - f0) / 4, 32)); }

// Uses the same shadow offset as the idle tower in drawTower, so the picture does not jump when an
// animation starts or ends. It is called with the clip lifted, since the body reaches above its
// cell.
void standingBody(const TowerPose& p) {
    drawImage(p.cx - 17, p.cy - 11, g_stage.shadowCharaBigImg, 1);
    bodyAt(p, 0);
}

// The ground opening, the body sinking out of view and the ground closing (upgrade and scrap share
// the first 400 frames).
bool sinkPhases(const TowerPose& p, int f) {
    // The result tells drawTower whether this frame was handled. The ground has parted after 96
    // frames, inside this phase, so the body does not begin to sink through a half-open tile.
    if (f >= 0 && f <= 120) {
        clipCell(p);
        openTile(p, f, 0);
        resetDrawArea();
        standingBody(p);
    } else if (f >= 121 && f <= 280) {
        clipTall(p);
        // Sinking takes 128 frames of the 160 in this phase; for the rest the body waits at its
        // lowest point.
        sink(p, f, 121);
        resetDrawArea();
    } else if (f >= 281 && f <= 400) {
        clipCell(p);
        // The sunk body is drawn first so that the closing quarters slide over it. The other order
        // would leave it on top of the ground.
        bodyAt(p, 32);
        closeTile(p, f, 281);
        resetDrawArea();
    } else {
        return false;
    }
    return true;
}

// The ground opening over the sunk body, the body rising and the ground closing under it; the
// phases are [open, rise) [rise, close) [close, end].
void risePhases(const TowerPose& p, int f, int open, int rising, int closing, int end) {
    // The bounds are frame counts on the tower's own clock. New values must leave at least 96
    // frames for opening and for closing and 128 for rising, or a movement is cut short when the
    // next phase starts.
    if (f >= open && f < rising) {
        clipCell(p);
        bodyAt(p, 32);
        openTile(p, f, open);
        resetDrawArea();
    } else if (f >= rising && f < closing) {
        clipTall(p);
        // The tall clip leaves room for the body above its cell while still cutting it off at the
        // ground line.
        rise(p, f, rising);
        resetDrawArea();
    } else if (f >= closing && f <= end) {
        clipCell(p);
        closeTile(p, f, closing);
        resetDrawArea();
        // The finished body is drawn after the closing quarters, with the clip lifted, so it
        // stands in front of the ground and is not cut off at the cell's top.
        standingBody(p);
    }
}

const int* floorQuarters(const Tower& t) {
    const Game& g = g_game;
    const MapGrid* map = g.map;
    if (!map) return nullptr;
    // a tower stands on a cell of the map it was built on
    LW_INVARIANT(t.layer == 0 || t.layer == 1);
    LW_INVARIANT(t.col >= 0 && t.col < map->cols && t.row >= 0 && t.row < map->rows);
    // The tiles are stored plane by plane, then row by row, and layers 0 and 1 use planes 2 and 3.
    // On a map of 40 columns and 30 rows, layer 1, row 5, column 7 gives (3 * 30 + 5) * 40 + 7 =
    // 3807.
    size_t at = (size_t(2 + t.layer) * map->rows + t.row) * map->cols + t.col;
    LW_INVARIANT(at < map->tiles.size());
    // The chip's place among the four floor codes picks the matching set of quarters. Any other
    // chip gives null, which quarters accepts.
    int chip = map->tiles[at];
    for (int c = 0; c < 4; c++)
        if (chip == kTileFloorCodes[c]) return g_stage.floorQuarter[c];
    return nullptr;
}

} // namespace

bool stageDrawTypes(int stage, int* first, int* last) {
    // When the stage has no row, first and last are left as they were, so a caller must test the
    // result or set them beforehand. Area 2 gives draw types 24 to 35.
    const StageRow* row = playedStage(stage);
    if (!row) return false;
    *first = 12 * row->area; // six characters of the area, small and big
    *last = 12 * row->area + 11;
    return true;
}

void drawHitPointGauge(int e, int gx, int gy) {
    LW_INVARIANT(e >= 0 && e < kEnemies);
    const Enemy& en = g_game.enemy[e];
    drawBox(gx, gy, gx + 16, gy + 3, makeColor(0, 0, 0), 1);
    // The bar is 16 pixels wide and truncated: 30 of 40 points gives 12, and 3 of 40 gives 1. A
    // maximum of zero gives an empty bar instead of a division by zero.
    int w = en.maxHitPoints > 0 ? int(16.0 / en.maxHitPoints * en.hitPoints) : 0;
    // Above half the bar is green, from a quarter to exactly half yellow, below that red.
    uint32_t colour = w > 8 ? makeColor(0, 255, 0) : w >= 4 ? makeColor(255, 255, 0) : makeColor(255, 0, 0);
    drawBox(gx, gy, gx + w, gy + 3, colour, 1);
    // The shield's bar starts at the same left edge and covers the hit points beneath it. A shield
    // of 5 out of 10 hides the left 8 pixels.
    if (en.shield > 0 && en.maxShield > 0) {
        int s = int(16.0 / en.maxShield * en.shield);
        drawBox(gx, gy, gx + s, gy + 3, makeColor(0, 0, 255), 1);
    }
}

void drawEnemy(int e) {
    const Game& g = g_game;
    LW_INVARIANT(e >= 0 && e < kEnemies);
    const Enemy& en = g.enemy[e];
    int first, last;
    // Types outside the stage's range are skipped, as their pictures are not loaded. The call
    // comes first in the test because first and last have no value unless it succeeds.
    if (!stageDrawTypes(g.stage, &first, &last) || en.drawType < first || en.drawType > last) return;
    int character = en.drawType / 2;
    bool big = en.drawType % 2 == 1;
    const EnemySheet& sheet = kEnemySheets[character];
    int x = tx(en.x), y = ty(en.y);

    // shadow
    if (big) {
        int sx = en.facing == 2 ? sheet.bigX2 : en.facing == 6 ? sheet.bigX6 : sheet.bigX;
        drawImage(x + sx, y + sheet.bigY, g_stage.shadowCharaBigImg, 1);
    } else {
        int sx = en.facing == 2 ? sheet.smallX2 : en.facing == 6 ? sheet.smallX6 : sheet.smallX;
        drawImage(x + sx, y + sheet.smallY, g_stage.shadowCharaSmallImg, 1);
    }

    // body, flashing red while hit
    int cell = en.facing * 4 + en.animFrame / 10;
    int body = cell >= 0 && cell < 32 ? g_stage.enemyImg[character][cell] : -1;
    if (en.hitFlash > 0) setDrawBright(255, 50, 50);
    if (character == kEmbrik) {
        // This sheet is placed lower than the general formulas below would put it: by 10 pixels
        // for the big form and 3 for the small.
        if (big) drawImageStretched(x - 32, y - 44, x + 32, y + 20, body, 1);
        else drawImage(x - 16, y - 23, body, 1);
    } else if (big) {
        // The big form doubles the cell and has its lower edge 10 pixels below the position; the
        // small form's is 6 below. A 24 by 32 cell covers x - 24 to x + 24 and y - 54 to y + 10
        // when big.
        drawImageStretched(x - sheet.w, y - 2 * sheet.h + 10, x + sheet.w, y + 10, body, 1);
    } else {
        drawImage(x - sheet.w / 2, y - sheet.h + 6, body, 1);
    }
    // The tint is a setting of the kit that stays on, so it is put back before the shield and the
    // gauge, which keep their own colours.
    if (en.hitFlash > 0) setDrawBright(255, 255, 255);

    if (en.shield > 0) {
        if (big) drawImageStretched(x - 32, y - 44, x + 32, y + 20, g_stage.shieldImg, 1);
        else drawImage(x - 16, y + (sheet.h == 24 ? -20 : -21), g_stage.shieldImg, 1);
    }
    // Drawn last so that neither the body nor the shield hides it. It is 16 pixels wide, hence the
    // 8 to the left, and the big form needs it higher.
    drawHitPointGauge(e, x - 8, y + (big ? -39 : -21));
}

void drawTower(int t) {
    const Game& g = g_game;
    LW_INVARIANT(t >= 0 && t < kTowers);
    const Tower& tw = g.tower[t];
    LW_INVARIANT(tw.kind >= 0 && tw.kind < kTowerKinds);
    TowerPose p;
    p.cx = tx(tw.x);
    p.cy = ty(tw.y);
    p.sx = kTowerBody[tw.kind].x;
    p.sy = kTowerBody[tw.kind].y;
    // The animations use this one cell, while the idle tower picks its cell by facing further
    // down.
    p.body = g_stage.towerImg[tw.kind][kRiseCell];
    p.quarter = nullptr;
    int f = tw.stateFrames;

    if (tw.state == TOWER_IDLE) {
        // A table of member pointers turns the level into the stage field holding its floor
        // picture. A level outside 0 to 2 skips the glow, but the tower is still drawn.
        static constexpr int StageData::*kFloor[3] = {&StageData::towerFloorGreenImg, &StageData::towerFloorYellowImg,
                                                      &StageData::towerFloorRedImg};
        if (tw.level >= 0 && tw.level <= 2) {
            setBlendMode(BLEND_ADDITIVE, g.blinkAlpha);
            drawImage(p.cx - 16, p.cy - 16, g_stage.*kFloor[tw.level], 0);
            setBlendMode(BLEND_NONE, 0);
        }
        drawImage(p.cx - 17, p.cy - 11, g_stage.shadowCharaBigImg, 1);
        int body = tw.facing >= 0 && tw.facing < 8 ? g_stage.towerImg[tw.kind][tw.facing] : -1;
        drawImage(p.cx + p.sx, p.cy + p.sy, body, 1);
        return;
    }
    // Any other state draws nothing, and the test has to come before the black square, which would
    // otherwise appear on a cell without an animation.
    if (tw.state != TOWER_BUILDING && tw.state != TOWER_UPGRADING && tw.state != TOWER_SCRAPPING) return;

    // This square is the hole itself. It lies beneath everything the phases draw and shows
    // wherever the quarters have moved apart.
    drawBox(p.cx - 16, p.cy - 16, p.cx + 16, p.cy + 16, makeColor(0, 0, 0), 1); // the ground opens
    p.quarter = floorQuarters(tw);
    if (tw.state == TOWER_BUILDING) {
        risePhases(p, f, 0, 121, 281, 400);
    } else if (!sinkPhases(p, f) && tw.state == TOWER_UPGRADING) {
        // Upgrading and scrapping share frames 0 to 400, which sinkPhases draws as part of the
        // test above. From 401 it returns false, and an upgrade goes on to raise the body while a
        // scrapped tower does not.
        risePhases(p, f, 401, 521, 681, 800);
    }
}

void drawSouls(int pass) {
    const Game& g = g_game;
    for (int i = 0; i < kSouls; i++) {
        const Soul& s = g.soul[i];
        if (s.state == SOUL_LOST) continue;
        // The two passes let the caller draw other things between ground souls and lifted ones. A
        // z of 0 belongs to pass 1; a z of 0.5 rounds up to 1 and belongs to pass 2. Other pass
        // numbers draw nothing.
        bool inPass = pass == 1 ? !(s.z > 0) : pass == 2 ? std::ceil(s.z) != 0 : false;
        if (!inPass) continue;
        // Position and drift are truncated separately: 10.6 and 0.6 give 10, where truncating
        // their sum would give 11.
        int x = int(s.x) + int(s.driftX) + g.scrollX, y = int(s.y) + int(s.driftY) + g.scrollY;
        int dx = -8, dy = -8;
        // A soul in these states is placed by its carrier's capacity, so carrier must be a valid
        // enemy index. Capacity 1 keeps the plain offset, 3 uses the slot table, and with any
        // other capacity the soul is not drawn.
        if (s.state == SOUL_FLYING || s.state == SOUL_CARRIED) {
            LW_INVARIANT(s.carrier >= 0 && s.carrier < kEnemies);
            int capacity = g.enemy[s.carrier].soulCapacity;
            if (capacity == 3) {
                // one over the carrier's head, two at its sides
                static constexpr int kSlot[3][2] = {{-12, -22}, {-17, -4}, {-7, -4}};
                LW_INVARIANT(s.carrySlot >= 0 && s.carrySlot <= 2);
                dx = kSlot[s.carrySlot][0];
                dy = kSlot[s.carrySlot][1];
            } else if (capacity != 1) {
                continue;
            }
        }
        drawImage(x + dx, y + dy, g_stage.soulImg[0], 1);
    }
}

void drawBullets() {
    const Game& g = g_game;
    for (int i = 0; i < kBullets; i++) {
        const Bullet& b = g.bullet[i];
        if (b.active == 0) continue;
        int x = tx(b.x), y = ty(b.y);
        // The pivot is the point of the picture that lands on the shot's position and about which
        // it turns, at its natural size.
        auto pivot = [&](double px, double py, double angle, int image) {
            drawImageRotatedPivot(x, y, px, py, 1.0, angle, image, 1, 0);
        };
        int wf = g.waveFrame;
        switch (b.kind) {
            // Three cells of two frames each. The remainder of a negative number is negative in
            // C++, so 6 is added and the remainder taken again: frame -1 gives 5 and cell 2, not
            // an index below zero.
            case TOVRA: pivot(8, 8, b.angle, g_stage.missileImg[(wf % 6 + 6) % 6 / 2]); break;
            case QUENDO: {
                const int* sheet = b.level == 0 ? g_stage.pyra00Img : b.level == 1 ? g_stage.pyra01Img : b.level == 2 ? g_stage.pyra02Img : nullptr;
                if (!sheet) break;
                setBlendMode(BLEND_ALPHA, b.alpha);
                // Adding the shot's index puts neighbouring shots out of step. Nine cells last
                // four frames each: frame 10 with index 3 gives 13 / 4 = cell 3.
                drawImage(x - 8, y - 10, sheet[((wf + i) % 36 + 36) % 36 / 4], 1);
                setBlendMode(BLEND_NONE, 0);
                break;
            }
            case BALSO: pivot(8, 8, b.angle, g_stage.talismanImg); break;
            case VEXA:
                setBlendMode(BLEND_ADDITIVE, b.alpha);
                // The square follows the shot's size with a margin of 6 pixels on every side, so
                // size 10 covers 32 by 32.
                drawImageStretched(x - b.size - 6, y - b.size - 6, x + b.size + 6, y + b.size + 6, g_stage.stillclockImg, 1);
                setBlendMode(BLEND_NONE, 0);
                break;
            // The angle grows by a third of a radian per frame, a full turn in about 19 frames.
            case HORLA: pivot(b.size, b.size, b.frames / 3.0, g_stage.bulletDollImg); break; // the doll spins
            case FENNO: {
                int f = b.frames;
                // The beam holds stage 0 through frame 134, then advances one stage every two
                // frames and stays at 8 from frame 149. Frame 140 gives 5 / 2 + 1 = 3. Each stage
                // owns two cells, 2a and 2a + 1, which are split into a row and a column of four.
                int a = f >= 0 && f <= 134 ? 0 : f >= 135 && f <= 148 ? (f - 135) / 2 + 1 : 8;
                // This vector is 32 pixels long and points against the beam's angle, so
                // subtracting it moves forward. At angle 0, u is -32 and the cut lies 32 pixels to
                // the right of the starting edge.
                int u = int(-32 * std::cos(b.angle)), v = int(-32 * std::sin(b.angle));
                const QuadPoint* q = b.quad;
                int sx = g.scrollX, sy = g.scrollY;
                int p1x = q[0].x + sx, p1y = q[0].y + sy, p4x = q[3].x + sx, p4y = q[3].y + sy;
                // the first cell is the muzzle flash, about 32 pixels of beam; the second the rest
                setBlendMode(BLEND_ADDITIVE, 150);
                drawImageQuad(p1x, p1y, p1x - u, p1y - v, p4x - u, p4y - v, p4x, p4y,
                              g_stage.fennoLaserCell[(2 * a) / 4][(2 * a) % 4], 1);
                // The second piece starts on the very corners where the first one ends, so the two
                // meet without a gap.
                drawImageQuad(p1x - u, p1y - v, q[1].x + sx, q[1].y + sy, q[2].x + sx, q[2].y + sy, p4x - u, p4y - v,
                              g_stage.fennoLaserCell[(2 * a + 1) / 4][(2 * a + 1) % 4], 1);
                setBlendMode(BLEND_NONE, 0);
                break;
            }
            case GADDO: pivot(24, 24, b.angle, g_stage.gaddoMissileImg[(wf % 6 + 6) % 6 / 2]); break;
            case ZIREL: pivot(0, 31, b.angle, g_stage.zirelBrandImg[(wf % 16 + 16) % 16 / 4]); break;
            default: break;
        }
    }
}

void drawPickups() {
    const Game& g = g_game;
    // Smoothing is switched on for the turning pictures and put back after the loop, because the
    // setting would carry over to later drawing.
    setDrawFilter(1);
    for (const PPickup& p : g.pickup) {
        if (p.active == 0) continue;
        // The pivot of 9 matches the offset of 9 in the other state, so the picture stays centred
        // on its position in both.
        if (p.state == 0)
            drawImageRotatedPivot(tx(p.x), ty(p.y), 9, 9, 1.0, p.spin, g_stage.dotCollectPImg, 1, 0);
        else if (p.state == 1)
            drawImage(int(p.x) - 9, int(p.y) - 9, g_stage.dotCollectPImg, 0); // already in frame pixels
    }
    setDrawFilter(0);
}

void drawHitEffects() {
    const Game& g = g_game;
    for (const Effect& e : g.effect) {
        if (e.active == 0) continue;
        int x = e.x + g.scrollX, y = e.y + g.scrollY;
        // Each kind checks the cell against its own number of pictures, from 4 to 25, and draws
        // nothing beyond them. The fixed offset in each case places the picture around the point
        // of the effect.
        int c = e.cell;
        switch (e.kind) {
            case EFFECT_TOVRA_HIT:
                if (c >= 0 && c < 4) drawImage(x - 12, y - 12, g_stage.greenShotFadeImg[c], 1);
                break;
            case EFFECT_BALSO_HIT:
                if (c >= 0 && c < 4) drawImage(x - 12, y - 12, g_stage.redShotFadeImg[c], 1);
                break;
            case EFFECT_VANISH:
                if (c >= 0 && c < 16) drawImage(x - 27, y - 34, g_stage.enemyDisappearImg[c], 1);
                break;
            case EFFECT_DOLL:
                if (c >= 0 && c < 9) drawImage(x - 50, y - 50, g_stage.dollExplosionImg[c], 1);
                break;
            case EFFECT_MISSILE:
                if (c >= 0 && c < 25) drawImage(x - 32, y - 32, g_stage.missileExplosionImg[c], 1);
                break;
            default: break;
        }
    }
}
