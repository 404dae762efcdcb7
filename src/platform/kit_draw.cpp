// kit_draw.cpp — the drawing calls of the kit: the draw state, and pictures, boxes and circles asked
// for at once or recorded while a batch is open. The kernels that draw them are in
// kit_draw_kernels.cpp; picture copies made here (doubled, stretched) let plain blits stand in for
// sampled draws where that gives the same bytes.
#include "platform/kit.h"
#include "platform/kit_blend.h"
#include "platform/kit_internal.h"
#include "platform/kit_workers.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <limits>

namespace kit {

bool g_stretchedCopies = true;

BlendCtx currentBlend(bool dstAlpha) {
    BlendCtx c;
    switch (g_draw.mode) {
        case BLEND_ADDITIVE: c.kind = BLEND_ADD; break;
        case BLEND_SUBTRACTIVE: c.kind = BLEND_SUB; break;
        case BLEND_MULTIPLY: c.kind = BLEND_MUL; break;
        case BLEND_MULTIPLY_ALPHA: c.kind = BLEND_MUL; break;
        default: c.kind = BLEND_LERP; break;
    }
    // No blending and plain multiplying ignore the parameter.
    c.p = (g_draw.mode == BLEND_NONE || g_draw.mode == BLEND_MULTIPLY) ? 255 : std::clamp(g_draw.param, 0, 255);
    c.br = g_draw.brightR;
    c.bg = g_draw.brightG;
    c.bb = g_draw.brightB;
    c.bright = !(c.br == 255 && c.bg == 255 && c.bb == 255);
    c.dstAlpha = dstAlpha;
    return c;
}

// The clip rectangle on the current target.
void clipRect(const Surface& s, int& x1, int& y1, int& x2, int& y2) {
    x1 = std::max(0, g_draw.clipX1);
    y1 = std::max(0, g_draw.clipY1);
    x2 = std::min(s.w, g_draw.clipX2);
    y2 = std::min(s.h, g_draw.clipY2);
}

}  // namespace kit

using namespace kit;

namespace {

SrcKind srcKind(const Image& img, int transparent) {
    if (!transparent) return SRC_OPAQUE;
    return img.alpha ? SRC_ALPHA : SRC_KEYED;
}

using Vec = PointD;

void blit(int x, int y, Image& img, int transparent);
void fillMapped(const Vec* pts, int n, const double m[6], Image& img, int transparent);

// Draws the picture so that picture point (u, v) lands at origin + scale * R(angle) * (u' - pivot),
// where u' is u mirrored when flip is set.
void drawTransformed(double ox, double oy, double pivotX, double pivotY, double scale, double angle, Image& img,
                     int transparent, int flip) {
    if (!(std::fabs(scale) > 1e-9) || !std::isfinite(scale) || !std::isfinite(angle)) return;
    double cs = std::cos(angle), sn = std::sin(angle);
    // Unrotated, unscaled and unmirrored: a plain blit when on whole pixels, or when sampling the
    // nearest texel, which picks the pixel whose centre the picture's left edge passes (left - 0.5
    // rounded up), exactly as the mapped path below would.
    if (angle == 0.0 && scale == 1.0 && !flip) {
        double left = ox - pivotX, top = oy - pivotY;
        if (std::fabs(left) < 1e9 && std::fabs(top) < 1e9) {
            if (left == std::floor(left) && top == std::floor(top)) {
                blit(int(left), int(top), img, transparent);
                return;
            }
            if (g_draw.filter == 0) {
                blit(int(std::ceil(left - 0.5)), int(std::ceil(top - 0.5)), img, transparent);
                return;
            }
        }
    }
    auto forward = [&](double u, double v) {
        double um = (flip ? img.w - u : u) - pivotX, vm = v - pivotY;
        return Vec{ox + scale * (cs * um - sn * vm), oy + scale * (sn * um + cs * vm)};
    };
    Vec pts[4] = {forward(0, 0), forward(img.w, 0), forward(img.w, img.h), forward(0, img.h)};
    // Inverse: um = pivotX + (cs dX + sn dY) / scale, v = pivotY + (-sn dX + cs dY) / scale.
    double inv = 1.0 / scale;
    double m[6];
    m[0] = cs * inv;
    m[1] = sn * inv;
    m[2] = pivotX - (cs * ox + sn * oy) * inv;
    m[3] = -sn * inv;
    m[4] = cs * inv;
    m[5] = pivotY - (-sn * ox + cs * oy) * inv;
    if (flip) {
        m[0] = -m[0];
        m[1] = -m[1];
        m[2] = img.w - m[2];
    }
    fillMapped(pts, 4, m, img, transparent);
}

// The affine map taking target triangle (p0, p1, p2) to picture points (s0, s1, s2); false if flat.
bool solveAffine(const Vec p[3], const Vec s[3], double m[6]) {
    double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y;
    double bx = p[2].x - p[0].x, by = p[2].y - p[0].y;
    double det = ax * by - ay * bx;
    if (std::fabs(det) < 1e-9) return false;
    double su1 = s[1].x - s[0].x, su2 = s[2].x - s[0].x;
    double sv1 = s[1].y - s[0].y, sv2 = s[2].y - s[0].y;
    // Solve [ax bx; ay by]^T-style: u = s0 + alpha*su1 + beta*su2 with (dx,dy) = alpha*a + beta*b.
    // alpha = ( by dx - bx dy) / det, beta = (-ay dx + ax dy) / det
    m[0] = (su1 * by - su2 * ay) / det;
    m[1] = (-su1 * bx + su2 * ax) / det;
    m[2] = s[0].x - m[0] * p[0].x - m[1] * p[0].y;
    m[3] = (sv1 * by - sv2 * ay) / det;
    m[4] = (-sv1 * bx + sv2 * ax) / det;
    m[5] = s[0].y - m[3] * p[0].x - m[4] * p[0].y;
    return true;
}

uint32_t colourPixel(uint32_t colour) { return colour & 0xFFFFFFu; }

// ---- Asking for a draw: at once, or recorded while a batch is open -----------------------------

// The current target (its pixels are about to change, so cached runs of it go stale) and the
// state a draw is asked with. Outside a batch the target is the one targetSurface gives.
Dest destNow(const Pixels** targetPixels) {
    Image* img = imageFor(g_draw.target);
    if (!img) img = imageFor(kBackBuffer);
    Dest d;
    if (drawBatchOpen()) {
        img->pix->version++;
        d.t = surfaceOf(*img);
    } else {
        d.t = targetSurface();
    }
    *targetPixels = img->pix.get();
    clipRect(d.t, d.cx1, d.cy1, d.cx2, d.cy2);
    d.c = currentBlend(d.t.alpha);
    d.key = g_draw.key;
    d.bilinear = g_draw.filter == 1;
    return d;
}

void submit(const DrawOp& op, const Pixels* target, const Pixels* source, int yTop, int yBottom,
            const MappedShape* shape = nullptr) {
    yTop = std::max(yTop, op.d.cy1);
    yBottom = std::min(yBottom, op.d.cy2);
    if (yTop >= yBottom || op.d.cx1 >= op.d.cx2) return;
    if (drawBatchOpen()) recordOp(op, shape, target, source, yTop, yBottom);
    else executeOp(op, shape, yTop, yBottom);
}

constexpr int kDoubledPixels = 64 * 64;  // larger pictures are sampled each time

// The picture doubled (each pixel a 2 x 2 block), made again when its pixels changed; null for large
// pictures.
Image* doubledOf(Image& img) {
    if (size_t(img.w) * img.h > kDoubledPixels) return nullptr;
    if (img.doubled && img.doubledVersion == img.pix->version) return img.doubled.get();
    flushDrawBatch();  // the source is final, and no recorded draw reads the old copy
    auto d = std::make_shared<Image>();
    d->pix = std::make_shared<Pixels>();
    d->pix->w = 2 * img.w;
    d->pix->h = 2 * img.h;
    d->pix->data.resize(size_t(4) * img.w * img.h);
    d->w = 2 * img.w;
    d->h = 2 * img.h;
    d->alpha = img.alpha;
    d->live = true;
    Surface s = surfaceOf(img);
    for (int y = 0; y < d->h; y++) {
        const uint32_t* from = s.px + size_t(y / 2) * s.pitch;
        uint32_t* to = d->pix->data.data() + size_t(y) * d->w;
        for (int x = 0; x < d->w; x++) to[x] = from[x / 2];
    }
    img.doubled = d;
    img.doubledVersion = img.pix->version;
    return d.get();
}

constexpr int kStretchedPixels = 128 * 128;  // larger stretches are sampled each time
constexpr size_t kStretchedSizes = 4;        // sizes kept per picture; others are sampled each time

// Whether stretching n picture pixels over m target pixels never puts a target pixel's centre on the
// border of two picture pixels: then the nearest sample of target pixel x1 + k is picture pixel
// (2k + 1) n / 2m wherever x1 is, which is what a stretched copy blitted at x1 gives.
bool centresOffBorders(int n, int m) {
    for (int64_t k = 0; k < m; k++)
        if ((2 * k + 1) * n % (2 * int64_t(m)) == 0) return false;
    return true;
}

// The picture stretched to w x h, made on first use; null when the draw must be sampled (too large,
// rounding could depend on the place, or the picture already keeps its share of sizes).
Image* stretchedOf(Image& img, int w, int h) {
    if (w <= 0 || h <= 0 || int64_t(w) * h > kStretchedPixels) return nullptr;
    StretchedCopy* slot = nullptr;
    for (StretchedCopy& c : img.stretched) {
        if (c.w != w || c.h != h) continue;
        if (c.version == img.pix->version) return c.image.get();
        slot = &c;
    }
    if (!slot && (img.stretched.size() >= kStretchedSizes || !centresOffBorders(img.w, w) ||
                  !centresOffBorders(img.h, h)))
        return nullptr;
    // The source must be final; a copy made again must not be read by a recorded draw any more.
    if (slot || batchWrites(img.pix.get())) flushDrawBatch();
    auto d = std::make_shared<Image>();
    d->pix = std::make_shared<Pixels>();
    d->pix->w = w;
    d->pix->h = h;
    d->pix->data.resize(size_t(w) * h);
    d->w = w;
    d->h = h;
    d->alpha = img.alpha;
    d->live = true;
    Surface s = surfaceOf(img);
    for (int y = 0; y < h; y++) {
        const uint32_t* from = s.px + size_t((2 * int64_t(y) + 1) * img.h / (2 * int64_t(h))) * s.pitch;
        uint32_t* to = d->pix->data.data() + size_t(y) * w;
        for (int x = 0; x < w; x++) to[x] = from[(2 * int64_t(x) + 1) * img.w / (2 * int64_t(w))];
    }
    if (!slot) {
        img.stretched.push_back(StretchedCopy{});
        slot = &img.stretched.back();
    }
    slot->w = w;
    slot->h = h;
    slot->version = img.pix->version;
    slot->image = d;
    return d.get();
}

// Whether the current draw target keeps its own alpha (drawn through the per-pixel path).
bool targetHasAlpha() {
    if (g_draw.target == kBackBuffer) return false;
    const Image* t = imageFor(g_draw.target);
    return t && t->alpha;
}

void blit(int x, int y, Image& img, int transparent) {
    DrawOp op;
    const Pixels* target;
    op.kind = OP_BLIT;
    op.d = destNow(&target);
    if (x >= op.d.cx2 || x + img.w <= op.d.cx1) return;
    op.src = surfaceOf(img);
    op.srcKind = srcKind(img, transparent);
    op.x = x;
    op.y = y;
    if (op.srcKind != SRC_OPAQUE && !op.d.t.alpha) op.runs = &runsOf(img, SrcKind(op.srcKind), op.d.key);
    submit(op, target, img.pix.get(), y, y + img.h);
}

void fillMapped(const Vec* pts, int n, const double m[6], Image& img, int transparent) {
    double minY = pts[0].y, maxY = pts[0].y;
    for (int i = 1; i < n; i++) {
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
    }
    if (!(maxY > minY) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
    DrawOp op;
    const Pixels* target;
    op.kind = OP_MAPPED;
    op.d = destNow(&target);
    if (minY > op.d.cy2 + 1.0 || maxY < op.d.cy1 - 1.0) return;
    op.src = surfaceOf(img);
    op.srcKind = srcKind(img, transparent);
    if (op.srcKind != SRC_OPAQUE && !op.d.t.alpha) op.runs = &runsOf(img, SrcKind(op.srcKind), op.d.key);
    MappedShape shape;
    shape.n = n;
    std::copy(pts, pts + n, shape.pts);
    std::copy(m, m + 6, shape.m);
    submit(op, target, img.pix.get(), int(std::ceil(minY - 0.5)), int(std::ceil(maxY - 0.5)), &shape);
}

void fillRect(int x1, int y1, int x2, int y2, uint32_t colour) {
    DrawOp op;
    const Pixels* target;
    op.kind = OP_RECT;
    op.d = destNow(&target);
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.colour = colourPixel(colour);
    if (std::max(x1, op.d.cx1) >= std::min(x2, op.d.cx2)) return;
    submit(op, target, nullptr, y1, y2);
}

}  // namespace

// ---- State --------------------------------------------------------------------------------------

uint32_t makeColor(int r, int g, int b) {
    return (uint32_t(std::clamp(r, 0, 255)) << 16) | (uint32_t(std::clamp(g, 0, 255)) << 8) |
           uint32_t(std::clamp(b, 0, 255));
}

void setBlendMode(int mode, int param) {
    g_draw.mode = mode;
    g_draw.param = std::clamp(param, 0, 255);
}

void setDrawBright(int r, int g, int b) {
    g_draw.brightR = std::clamp(r, 0, 255);
    g_draw.brightG = std::clamp(g, 0, 255);
    g_draw.brightB = std::clamp(b, 0, 255);
}

void setDrawArea(int x1, int y1, int x2, int y2) {
    g_draw.clipX1 = std::min(x1, x2);
    g_draw.clipY1 = std::min(y1, y2);
    g_draw.clipX2 = std::max(x1, x2);
    g_draw.clipY2 = std::max(y1, y2);
}

void resetDrawArea() {
    g_draw.clipX1 = 0;
    g_draw.clipY1 = 0;
    g_draw.clipX2 = 1 << 30;
    g_draw.clipY2 = 1 << 30;
}

void setDrawFilter(int mode) { g_draw.filter = mode == 1 ? 1 : 0; }

void setTransparentColor(int r, int g, int b) { g_draw.key = makeColor(r, g, b); }

// ---- Pictures -----------------------------------------------------------------------------------

namespace {
// The target clearScreen last cleared whole, and its buffer's version just after.
struct ClearMark {
    int target = INT_MIN;
    const Pixels* pix = nullptr;
    uint32_t version = 0;
};
ClearMark s_cleared;
}  // namespace

void clearScreen() {
    // The back buffer cleared whole (as a frame begins): what it held is not given back first.
    const bool toBack = g_draw.target == kBackBuffer || !imageFor(g_draw.target);
    if (toBack && g_draw.clipX1 <= 0 && g_draw.clipY1 <= 0 && g_draw.clipX2 >= g_config.width &&
        g_draw.clipY2 >= g_config.height)
        backBufferWillBeCleared();
    DrawOp op;
    const Pixels* target;
    op.kind = OP_CLEAR;
    op.d = destNow(&target);
    submit(op, target, nullptr, op.d.cy1, op.d.cy2);
    // Every draw into the buffer bumps its version, so the mark holds until the next one.
    const bool whole = op.d.cx1 == 0 && op.d.cy1 == 0 && op.d.cx2 == op.d.t.w && op.d.cy2 == op.d.t.h;
    s_cleared = whole ? ClearMark{g_draw.target, target, target->version} : ClearMark{};
}

int drawTargetIsClear() {
    const Image* img = imageFor(g_draw.target);
    if (!img) return 0;
    return s_cleared.target == g_draw.target && s_cleared.pix == img->pix.get() &&
           s_cleared.version == img->pix->version;
}

int drawStateIsPlain() {
    const Image* img = imageFor(g_draw.target);
    if (!img) return 0;
    const DrawState& d = g_draw;
    return d.mode == BLEND_NONE && d.brightR == 255 && d.brightG == 255 && d.brightB == 255 && d.clipX1 <= 0 &&
           d.clipY1 <= 0 && d.clipX2 >= img->w && d.clipY2 >= img->h && d.key == DrawState{}.key;
}

void drawImage(int x, int y, int image, int transparent) {
    Image* img = imageFor(image);
    if (!img || image == kBackBuffer) return;
    watchImage(image);
    blit(x, y, *img, transparent);
}

void drawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) {
    Image* img = imageFor(image);
    if (!img || image == kBackBuffer || x1 == x2 || y1 == y2) return;
    watchImage(image);
    if (x2 - x1 == img->w && y2 - y1 == img->h) {
        blit(x1, y1, *img, transparent);
        return;
    }
    // At exactly twice the size the nearest sample of target pixel X is picture pixel (X - x1) / 2
    // (every position below is a whole number of quarters, so exact), which is what the picture
    // doubled once and blitted gives.
    if (x2 - x1 == 2 * img->w && y2 - y1 == 2 * img->h && g_draw.filter == 0) {
        if (Image* d = doubledOf(*img)) {
            blit(x1, y1, *d, transparent);
            return;
        }
    }
    // Other sizes, placed on whole pixels: a stretched copy, when the samples cannot depend on the place.
    if (x2 > x1 && y2 > y1 && g_draw.filter == 0 && g_stretchedCopies && !targetHasAlpha()) {
        if (Image* d = stretchedOf(*img, x2 - x1, y2 - y1)) {
            blit(x1, y1, *d, transparent);
            return;
        }
    }
    Vec pts[4] = {{double(x1), double(y1)}, {double(x2), double(y1)}, {double(x2), double(y2)}, {double(x1), double(y2)}};
    double sx = double(img->w) / (x2 - x1), sy = double(img->h) / (y2 - y1);
    double m[6] = {sx, 0, -x1 * sx, 0, sy, -y1 * sy};
    fillMapped(pts, 4, m, *img, transparent);
}

void drawImageRotated(double cx, double cy, double scale, double angle, int image, int transparent, int flip) {
    Image* img = imageFor(image);
    if (!img || image == kBackBuffer) return;
    watchImage(image);
    drawTransformed(cx, cy, img->w / 2.0, img->h / 2.0, scale, angle, *img, transparent, flip);
}

void drawImageRotatedPivot(double x, double y, double pivotX, double pivotY, double scale, double angle, int image,
                           int transparent, int flip) {
    Image* img = imageFor(image);
    if (!img || image == kBackBuffer) return;
    watchImage(image);
    drawTransformed(x, y, pivotX, pivotY, scale, angle, *img, transparent, flip);
}

void drawImageQuad(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, int image,
                   int transparent) {
    Image* img = imageFor(image);
    if (!img || image == kBackBuffer) return;
    watchImage(image);
    double w = img->w, h = img->h;
    Vec tl{x1, y1}, tr{x2, y2}, br{x3, y3}, bl{x4, y4};
    Vec t1[3] = {tl, tr, br}, s1[3] = {{0, 0}, {w, 0}, {w, h}};
    Vec t2[3] = {tl, br, bl}, s2[3] = {{0, 0}, {w, h}, {0, h}};
    double m[6];
    if (solveAffine(t1, s1, m)) fillMapped(t1, 3, m, *img, transparent);
    if (solveAffine(t2, s2, m)) fillMapped(t2, 3, m, *img, transparent);
}

void drawBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    if (filled) {
        fillRect(x1, y1, x2, y2, colour);
        return;
    }
    fillRect(x1, y1, x2, y1 + 1, colour);
    if (y2 - 1 > y1) fillRect(x1, y2 - 1, x2, y2, colour);
    fillRect(x1, y1 + 1, x1 + 1, y2 - 1, colour);
    if (x2 - 1 > x1) fillRect(x2 - 1, y1 + 1, x2, y2 - 1, colour);
}

void drawCircle(int cx, int cy, int radius, uint32_t colour, int filled) {
    if (radius < 0) return;
    DrawOp op;
    const Pixels* target;
    op.kind = OP_CIRCLE;
    op.d = destNow(&target);
    op.x = cx;
    op.y = cy;
    op.x2 = radius;
    op.colour = colourPixel(colour);
    op.filled = filled != 0;
    submit(op, target, nullptr, int(std::max<int64_t>(int64_t(cy) - radius, INT32_MIN)),
           int(std::min<int64_t>(int64_t(cy) + radius + 1, INT32_MAX)));
}
