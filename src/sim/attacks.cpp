#include "sim/attacks.h"

#include "audio/sound.h"
#include "nav/path_search.h"
#include "platform/kit.h"
#include "platform/steady_math.h"
#include "sim/economy.h"
#include "sim/enemies.h"
#include "state/stage_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// About pi / 2: the right angle by which buildQuad steps to either side of the direction.
constexpr double kHalfTurn = 1.570795;
constexpr double kBladeTurn = 0.07853981633975; // pi / 40 per tick
constexpr int kBeamTicks = 150;
constexpr int kBladeTicks = 85;

// Where the enemies stand, packed tight: the unit records are large, and every tower and every shot
// scans all of them each tick. Positions and active flags do not change while towers and shots act.
struct EnemySpot {
    double x, y;
    int size;
    // Slot in g_game.enemy, needed to get from a spot back to the full record for damage, shield,
    // id or flash.
    int index;
};
EnemySpot s_spots[kEnemies];
int s_spotCount;

struct TowerSpot {
    double x, y;
};
TowerSpot s_towerSpots[kTowers];
int s_towerSpotCount;

// Spots sorted into squares of kBucketSize pixels by where they stand, once per gathering, so that a
// test near one place looks at the spots near it only. The squares' items are in slot order, and
// queries hand their finds back in slot order, so every loop meets the spots it would meet in a full
// scan, in the same order. Boxes are widened by a pixel against rounding. With few spots, or spots
// far out, there are no squares and a query returns every spot.
constexpr double kBucketSize = 64;
constexpr int kMostBucketsAcross = 48;
constexpr int kFewSpots = 24;
constexpr int kMostSpots = kEnemies > kTowers ? kEnemies : kTowers;
static_assert(kMostSpots <= 65535, "spot numbers are held in 16 bits");

struct Buckets {
    bool used = false;
    double x0 = 0, y0 = 0; // the top-left square's corner
    int cols = 0, rows = 0;
    uint16_t first[kMostBucketsAcross * kMostBucketsAcross + 1];
    uint16_t items[kMostSpots];
};
Buckets s_enemyBuckets, s_towerBuckets;
int s_largestEnemySize; // of the enemies noted, as a distance (its magnitude)

inline int bucketCol(const Buckets& bk, double x) {
    double c = std::floor((x - bk.x0) / kBucketSize);
    return c <= 0 ? 0 : c >= bk.cols - 1 ? bk.cols - 1 : int(c);
}
inline int bucketRow(const Buckets& bk, double y) {
    double r = std::floor((y - bk.y0) / kBucketSize);
    return r <= 0 ? 0 : r >= bk.rows - 1 ? bk.rows - 1 : int(r);
}

// Sorts the spots[0 .. count) into the squares.
template <typename Spot>
void buildBuckets(Buckets& bk, const Spot* spots, int count) {
    bk.used = false;
    if (count < kFewSpots) return;
    double minX = spots[0].x, maxX = minX, minY = spots[0].y, maxY = minY;
    for (int k = 0; k < count; k++) {
        const double x = spots[k].x, y = spots[k].y;
        if (!(std::fabs(x) < 1e7 && std::fabs(y) < 1e7)) return; // NaN or far out: scan them all
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    bk.x0 = std::floor(minX / kBucketSize) * kBucketSize;
    bk.y0 = std::floor(minY / kBucketSize) * kBucketSize;
    bk.cols = std::min(kMostBucketsAcross, int((maxX - bk.x0) / kBucketSize) + 1);
    bk.rows = std::min(kMostBucketsAcross, int((maxY - bk.y0) / kBucketSize) + 1);
    const int n = bk.cols * bk.rows;
    uint16_t cell[kMostSpots];
    std::fill(bk.first, bk.first + n + 1, uint16_t(0));
    for (int k = 0; k < count; k++) {
        cell[k] = uint16_t(bucketRow(bk, spots[k].y) * bk.cols + bucketCol(bk, spots[k].x));
        bk.first[cell[k] + 1]++;
    }
    for (int b = 0; b < n; b++) bk.first[b + 1] = uint16_t(bk.first[b + 1] + bk.first[b]);
    uint16_t next[kMostBucketsAcross * kMostBucketsAcross];
    std::copy(bk.first, bk.first + n, next);
    for (int k = 0; k < count; k++) bk.items[next[cell[k]]++] = uint16_t(k);
    bk.used = true;
}

// The spots that may lie in [x1, x2] x [y1, y2], in slot order, into out; their number.
int spotsNear(const Buckets& bk, int count, double x1, double y1, double x2, double y2, uint16_t* out) {
    if (!bk.used) {
        for (int k = 0; k < count; k++) out[k] = uint16_t(k);
        return count;
    }
    if (!(x1 <= x2 && y1 <= y2)) return 0;
    const int c1 = bucketCol(bk, x1), c2 = bucketCol(bk, x2), r1 = bucketRow(bk, y1), r2 = bucketRow(bk, y2);
    if (c1 == c2 && r1 == r2) {
        const int b = r1 * bk.cols + c1;
        std::copy(bk.items + bk.first[b], bk.items + bk.first[b + 1], out);
        return bk.first[b + 1] - bk.first[b];
    }
    // Several squares: their items marked in a set of slot bits, read back in slot order.
    constexpr int kWords = (kMostSpots + 63) / 64;
    uint64_t bits[kWords] = {};
    for (int r = r1; r <= r2; r++)
        for (int c = c1; c <= c2; c++) {
            const int b = r * bk.cols + c;
            for (int i = bk.first[b]; i < bk.first[b + 1]; i++) bits[bk.items[i] >> 6] |= uint64_t(1) << (bk.items[i] & 63);
        }
    int found = 0;
    for (int w = 0; w < kWords; w++)
        for (uint64_t m = bits[w]; m; m &= m - 1) out[found++] = uint16_t(w * 64 + __builtin_ctzll(m));
    return found;
}

// The enemies a shot of this size might touch, in slot order.
int enemiesTouchable(const Bullet& b, uint16_t* out) {
    const double reach = std::fabs(double(b.size)) + s_largestEnemySize + 1;
    return spotsNear(s_enemyBuckets, s_spotCount, b.x - reach, b.y - reach, b.x + reach, b.y + reach, out);
}

void gatherTowerSpots() {
    s_towerSpotCount = 0;
    for (const Tower& t : g_game.tower)
        if (t.active) s_towerSpots[s_towerSpotCount++] = {t.x, t.y};
    buildBuckets(s_towerBuckets, s_towerSpots, s_towerSpotCount);
}

// A straight shot's direction does not change after it is fired: its cosine and sine are kept per
// slot, with the angle they are of, and taken again only when the slot's angle differs.
struct Direction {
    double angle, cos, sin;
    bool known;
};
Direction s_direction[kBullets];

int minRangeOf(int kind) {
    switch (kind) {
    case HORLA: return g_stage.dollMinRange;
    case FENNO: return g_stage.laserMinRange;
    case GADDO: return g_stage.missileMinRange;
    default: return -1;
    }
}

// The nearest enemy in range (lowest slot on a tie); a talisman tower takes the first shielded one.
// For an integer bound R, (int)d2 >= R exactly when d2 >= R, so the tests run on the double and
// only candidates are truncated.
int chooseTarget(const Tower& t) {
    int target = -1;
    int best = kIntMax;
    double range = t.range;
    double range2 = (double)t.range * t.range;
    int minRange = minRangeOf(t.kind);
    double min2 = minRange >= 0 ? (double)minRange * minRange : -1;
    uint16_t near[kEnemies];
    const int found = spotsNear(s_enemyBuckets, s_spotCount, t.x - range - 1, t.y - range - 1, t.x + range + 1,
                                t.y + range + 1, near);
    for (int k = 0; k < found; k++) {
        const EnemySpot& spot = s_spots[near[k]];
        double dx = t.x - spot.x, dy = t.y - spot.y;
        if (dx >= range || dx <= -range) continue;
        double d2 = dy * dy + dx * dx;
        if (d2 >= range2 || d2 < min2) continue;
        if (t.kind == BALSO && g_game.enemy[spot.index].shield > 0) return spot.index;
        int d = (int)d2;
        if (d < best) {
            target = spot.index;
            best = d;
        }
    }
    return target;
}

// Clears only the flag; position and damage stay readable, which the callers use for effects and
// last hits. Call it once per shot, or bulletCount drops twice.
void removeBullet(Bullet& b) {
    b.active = 0;
    g_game.bulletCount -= 1;
}

void moveBullet(Bullet& b) {
    Direction& d = s_direction[&b - g_game.bullet];
    if (!d.known || std::memcmp(&d.angle, &b.angle, sizeof d.angle) != 0) {
        d.angle = b.angle;
        d.cos = steadyCos(b.angle);
        d.sin = steadySin(b.angle);
        d.known = true;
    }
    b.x += d.cos * b.speed;
    b.y += d.sin * b.speed;
}

// Measures the straight distance from the firing point. The square is cut to a whole number first,
// so at range 100 a shot survives 10000.9 and goes at 10001.
bool outOfRange(const Bullet& b) {
    double dx = b.x - b.originX, dy = b.y - b.originY;
    return (int)(dx * dx + dy * dy) > b.range * b.range;
}

// The shot vanishes in the first tower it meets.
bool blockedByTower(const Bullet& b) {
    double reach = (b.size + 10) * (double)(b.size + 10);
    const double box = std::fabs(b.size + 10.0) + 1;
    uint16_t near[kTowers];
    const int found = spotsNear(s_towerBuckets, s_towerSpotCount, b.x - box, b.y - box, b.x + box, b.y + box, near);
    for (int k = 0; k < found; k++) {
        const TowerSpot& t = s_towerSpots[near[k]];
        if (reach > (b.x - t.x) * (b.x - t.x) + (b.y - t.y) * (b.y - t.y)) return true;
    }
    return false;
}

bool touches(const Bullet& b, const EnemySpot& e) {
    double reach = (double)(e.size + b.size) * (e.size + b.size);
    return reach > (b.x - e.x) * (b.x - e.x) + (b.y - e.y) * (b.y - e.y);
}

// tovra and balso: a straight shot that stops at the first enemy it touches.
void updateStraightShot(Bullet& b, int shieldMultiplier, int effect) {
    moveBullet(b);
    if (outOfRange(b)) removeBullet(b);
    if (b.active && b.frames >= 3 && blockedByTower(b)) removeBullet(b);
    if (b.active) {
        uint16_t near[kEnemies];
        const int found = enemiesTouchable(b, near);
        for (int k = 0; k < found; k++) {
            const int n = near[k];
            if (!touches(b, s_spots[n])) continue;
            damageEnemy(s_spots[n].index, b.damage, shieldMultiplier);
            removeBullet(b);
            addEffect(effect, b.x, b.z, b.y);
            requestSoundEffect(SE_BUBLE04_02);
            break;
        }
    }
    b.frames += 1;
}

// The fire and the field still touch on the tick they are removed: remove, then touch.
void updateFire(Bullet& b) {
    moveBullet(b);
    if (outOfRange(b)) removeBullet(b);
    uint16_t near[kEnemies];
    const int found = enemiesTouchable(b, near);
    for (int k = 0; k < found; k++) {
        const int n = near[k];
        if (!touches(b, s_spots[n])) continue;
        damageEnemy(s_spots[n].index, b.damage, 1);
        g_game.enemy[s_spots[n].index].hitFlash = 2;
    }
    if (b.frames >= b.lifetime) b.alpha -= 13;
    b.frames += 1;
}

void updateStillclock(Bullet& b) {
    double t = b.frames / b.speed;
    b.size = (int)(bezierEase(t) * b.range);
    if (b.size >= b.range) removeBullet(b);
    if (t > 0.8) b.alpha -= 20;
    uint16_t near[kEnemies];
    const int found = enemiesTouchable(b, near);
    for (int k = 0; k < found; k++) {
        const int n = near[k];
        if (!touches(b, s_spots[n])) continue;
        Enemy& e = g_game.enemy[s_spots[n].index];
        e.slowed = 1;
        e.slowFrames = 0;
        e.slowDuration = b.damage;
    }
    b.frames += 1;
}

void updateDoll(Bullet& b) {
    moveBullet(b);
    if (outOfRange(b)) removeBullet(b);
    if (b.active && b.frames >= 5 && blockedByTower(b)) removeBullet(b);
    if (b.active) {
        for (int n = 0; n < s_spotCount; n++) {
            int e = s_spots[n].index;
            // Matched by id, not by slot, so an enemy with another id in the same slot is not hit.
            // The doll passes through all others and keeps the angle it was fired with; if its
            // target is gone it flies on until range or a tower stops it.
            if (g_game.enemy[e].id != b.targetId) continue;
            if (touches(b, s_spots[n])) {
                damageEnemy(e, b.damage, 1);
                removeBullet(b);
                addEffect(EFFECT_DOLL, b.x, b.z, b.y);
                requestSoundEffect(SE_BOM17_A_LOW);
            }
            break;
        }
    }
    b.frames += 1;
}

// fenno and zirel: every enemy strictly inside the quad, every tick.
void damageInsideQuad(const Bullet& b, int flash) {
    // a point strictly inside the quad lies inside its bounding box
    int minX = b.quad[0].x, maxX = minX, minY = b.quad[0].y, maxY = minY;
    for (int k = 1; k < 4; k++) {
        minX = std::min(minX, b.quad[k].x), maxX = std::max(maxX, b.quad[k].x);
        minY = std::min(minY, b.quad[k].y), maxY = std::max(maxY, b.quad[k].y);
    }
    uint16_t near[kEnemies];
    const int found = spotsNear(s_enemyBuckets, s_spotCount, minX - 1.0, minY - 1.0, maxX + 1.0, maxY + 1.0, near);
    for (int k = 0; k < found; k++) {
        const int n = near[k];
        int px = (int)s_spots[n].x, py = (int)s_spots[n].y;
        if (px <= minX || px >= maxX || py <= minY || py >= maxY) continue;
        if (!pointInQuad(b.quad, px, py)) continue;
        damageEnemy(s_spots[n].index, b.damage, 1);
        g_game.enemy[s_spots[n].index].hitFlash = flash;
    }
}

void updateBeam(Bullet& b) {
    damageInsideQuad(b, 2);
    // Tested after the damage and with frames counting from 0, so the beam strikes on 151 updates.
    // Its quad stays as it was built at firing.
    if (b.frames == kBeamTicks) removeBullet(b);
    b.frames += 1;
}

void updateMissile(Bullet& b) {
    moveBullet(b);
    double dx = b.x - b.aimX, dy = b.y - b.aimY;
    if (dx * dx + dy * dy < 144) {
        b.x = b.aimX;
        b.y = b.aimY;
        uint16_t near[kEnemies];
        const int found = enemiesTouchable(b, near);
        for (int k = 0; k < found; k++) {
            const int n = near[k];
            if (!touches(b, s_spots[n])) continue;
            damageEnemy(s_spots[n].index, b.damage, 1);
            g_game.enemy[s_spots[n].index].hitFlash = 24;
        }
        removeBullet(b);
        addEffect(EFFECT_MISSILE, b.x, b.z, b.y);
        requestSoundEffect(SE_BOM21_LOW);
    }
    b.frames += 1;
}

void updateBlade(Bullet& b) {
    // The quad holds finished pixel corners, so it is rebuilt after each turn. 80 steps make a
    // full circle and the blade gets 86, a little more than one round.
    b.angle += kBladeTurn;
    buildQuad(b.quad, b.x, b.y, b.angle, b.size);
    damageInsideQuad(b, 16);
    if (b.frames == kBladeTicks) removeBullet(b);
    b.frames += 1;
}

// Indexed by tower kind, so the entries must follow the order of the kind values; -1 fires
// silently.
constexpr int kFireSound[kTowerKinds] = {SE_SWING29_04, SE_LOOP04_03, SE_SWING29_04, -1,
                                         SE_FM015_A_LOW, SE_GRAND_RAY, SE_GUN09_LOW, SE_FIRE01_LOW};

} // namespace

void gatherEnemySpots() {
    s_spotCount = 0;
    for (int e = 0; e < kEnemies; e++) {
        const Enemy& enemy = g_game.enemy[e];
        if (enemy.active) s_spots[s_spotCount++] = {enemy.x, enemy.y, enemy.size, e};
    }
    s_largestEnemySize = 0;
    for (int n = 0; n < s_spotCount; n++) s_largestEnemySize = std::max(s_largestEnemySize, std::abs(s_spots[n].size));
    buildBuckets(s_enemyBuckets, s_spots, s_spotCount);
}

// Accepts either winding, but the corners must follow one another round the outline. In the square
// (0,0), (10,0), (10,10), (0,10) the point (5,5) gives 50 for all four edges; (5,0) gives 0 for
// the first, which counts for neither sign, so it is out.
int pointInQuad(const QuadPoint quad[4], int px, int py) {
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; i++) {
        const QuadPoint& a = quad[i];
        const QuadPoint& b = quad[(i + 1) % 4];
        long long cross = (long long)(b.y - py) * a.x + (long long)(py - a.y) * b.x + (long long)(a.y - b.y) * px;
        if (cross > 0) positive++;
        else if (cross < 0) negative++;
    }
    return positive == 4 || negative == 4;
}

void buildQuad(QuadPoint quad[4], double cx, double cy, double angle, int length) {
    double a1 = angle - kHalfTurn, a2 = angle + kHalfTurn;
    double ex = length * steadyCos(angle), ey = length * steadySin(angle);
    quad[0] = {(int)(cx + 16 * steadyCos(a1)), (int)(cy + 16 * steadySin(a1))};
    quad[1] = {(int)(cx + ex + 16 * steadyCos(a1)), (int)(cy + ey + 16 * steadySin(a1))};
    quad[2] = {(int)(cx + ex + 16 * steadyCos(a2)), (int)(cy + ey + 16 * steadySin(a2))};
    quad[3] = {(int)(cx + 16 * steadyCos(a2)), (int)(cy + 16 * steadySin(a2))};
}

float bezierEase(double t) {
    float u = (float)t;
    if (u < 0) u = 0;
    if (u > 1) u = 1;
    float v = 1.0f - u;
    // A cubic with inner control values near 1/3 and 2/3, which is why it follows t: at 0.5 the
    // terms are 0.125, 0.25 and 0.125. At 1 only the last term is left and the result is exactly
    // 1, which updateStillclock needs to finish.
    return 3.0f * u * v * v * 0.33333299f + 3.0f * u * u * v * 0.6666667f + u * u * u;
}

void towerAttack(int i) {
    Tower& t = g_game.tower[i];
    t.target = chooseTarget(t);
    t.cooldown -= 1;
    if (t.cooldown > 0) return;
    if (t.target == -1 && t.kind != VEXA) return;
    int slot = 0;
    while (slot < kBullets && g_game.bullet[slot].active == 1) slot++;
    if (slot == kBullets) return; // tries again next tick
    Bullet& b = g_game.bullet[slot];
    b = Bullet{};
    b.active = 1;
    b.frames = 0;
    b.kind = t.kind;
    b.level = t.level;
    b.size = t.size;
    b.range = t.range;
    b.damage = t.damage;
    b.speed = t.speed;
    b.originX = b.x = t.x;
    b.originZ = b.z = t.z;
    b.originY = b.y = t.y;
    if (t.target != -1) {
        const Enemy& e = g_game.enemy[t.target];
        b.angle = steadyAtan2(e.y - t.y, e.x - t.x);
        b.sector = angleToSector(b.angle);
        t.facing = b.sector;
    }
    t.cooldown = t.interval;
    g_game.bulletCount += 1;
    switch (t.kind) {
    case QUENDO:
        b.angle += (120 - randomInt(240)) / 500.0;
        b.lifetime = (int)(b.range / b.speed) - 20;
        b.alpha = 255;
        break;
    case VEXA: b.alpha = 255; break;
    case HORLA: b.targetId = g_game.enemy[t.target].id; break;
    case FENNO: buildQuad(b.quad, b.x, b.y, b.angle, b.size); break;
    case GADDO: {
        const Enemy& e = g_game.enemy[t.target];
        b.aimX = e.x, b.aimZ = e.z, b.aimY = e.y;
        break;
    }
    case ZIREL: {
        int s = b.sector - 2;
        if (s < 0) s += 8;
        b.angle = 0.785 * s - 0.13;
        buildQuad(b.quad, b.x, b.y, b.angle, b.size);
        break;
    }
    default: break;
    }
    if (kFireSound[t.kind] >= 0) requestSoundEffect(kFireSound[t.kind]);
}

// Both lists are gathered once for the whole pass, before any shot moves. A slot with an unknown
// kind is freed.
void updateBullets() {
    gatherEnemySpots();
    gatherTowerSpots();
    for (Bullet& b : g_game.bullet) {
        if (!b.active) continue;
        switch (b.kind) {
        case TOVRA: updateStraightShot(b, 1, EFFECT_TOVRA_HIT); break;
        case QUENDO: updateFire(b); break;
        case BALSO: updateStraightShot(b, 6, EFFECT_BALSO_HIT); break;
        case VEXA: updateStillclock(b); break;
        case HORLA: updateDoll(b); break;
        case FENNO: updateBeam(b); break;
        case GADDO: updateMissile(b); break;
        case ZIREL: updateBlade(b); break;
        default: removeBullet(b); break;
        }
    }
}
