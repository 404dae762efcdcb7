// ground_planes.cpp — the three tile planes under the units (0 to 2), drawn first on a cleared
// frame. While the view stands still they give the same pixels every frame, so they are kept as a
// picture of the frame's size and copied in one plain blit: chip by chip they are the largest share
// of a frame's work.
//
// A kept picture is good while its key holds: the map, the scroll, the visible window, every tile
// code in that window of the three planes and the stamp of every chip picture drawn there (which
// changes when a chip's pixels change or its handle is given to another picture). The planes go
// onto a cleared picture without alpha with plain draws, so the kept pixels are the pixels drawing
// them on the cleared frame gives, byte for byte. The picture is made only once a key has held for
// two frames running: while the view scrolls every frame, the planes are drawn straight onto the
// frame as before and nothing is copied.
#include "render/draw_game.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/kit.h"
#include "stage/map_grid.h"
#include "state/game.h"
#include "state/stage_data.h"

namespace {

constexpr int kGroundPlanes = 3; // planes 0, 1 and 2 lie under every unit

struct GroundCache {
    int image = -1;             // the kept picture (an off-screen picture without alpha)
    uint64_t imageSerial = 0;   // its stamp's upper half when made: the handle is still ours
    uint64_t imageStamp = 0;    // its stamp after the planes were drawn into it
    int w = 0, h = 0;
    uint64_t key = 0;           // the key it was drawn for (0: none)
    uint64_t lastKey = 0;       // the previous frame's key
    bool copied = false;        // the last frame's planes came from the kept picture
};

GroundCache s_ground;

bool enabledAtStart() {
    const char* env = std::getenv("LANTERNWARD_PLANE_CACHE");
    return !(env && std::strcmp(env, "0") == 0);
}

bool s_enabled = enabledAtStart();

inline uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

// The key of what the planes draw in the current view; never 0.
uint64_t groundKey(int frameW, int frameH) {
    const Game& g = g_game;
    const MapGrid* map = g.map;
    uint64_t h = mix(0, reinterpret_cast<uintptr_t>(map));
    const int values[] = {g.scrollX, g.scrollY, g.visibleColFirst, g.visibleColLast, g.visibleRowFirst,
                          g.visibleRowLast, frameW, frameH};
    for (int v : values) h = mix(h, uint32_t(v));
    if (map && map->tiles.size() >= size_t(kGroundPlanes) * map->rows * map->cols) {
        static uint64_t chipStamp[kTileCodes];
        static bool stamped[kTileCodes];
        std::memset(stamped, 0, sizeof stamped);
        const int c1 = g.visibleColFirst < 0 ? 0 : g.visibleColFirst;
        const int r1 = g.visibleRowFirst < 0 ? 0 : g.visibleRowFirst;
        const int c2 = g.visibleColLast > map->cols ? map->cols : g.visibleColLast;
        const int r2 = g.visibleRowLast > map->rows ? map->rows : g.visibleRowLast;
        for (int p = 0; p < kGroundPlanes; p++)
            for (int r = r1; r < r2; r++) {
                const int* line = map->tiles.data() + (size_t(p) * map->rows + r) * map->cols;
                for (int c = c1; c < c2; c++) {
                    const int chip = line[c];
                    h = mix(h, uint32_t(chip));
                    if (chip < 0 || chip >= kTileCodes || chip == kTileNothing) continue;
                    if (!stamped[chip]) {
                        chipStamp[chip] = mix(uint32_t(g_stage.mapChip[chip]), imageStamp(g_stage.mapChip[chip]));
                        stamped[chip] = true;
                    }
                    h = mix(h, chipStamp[chip]);
                }
            }
    }
    return h == 0 ? 1 : h;
}

void drawPlanes() {
    for (int p = 0; p < kGroundPlanes; p++) drawTilePlane(p);
}

// The kept picture, made when there is none of the frame's size that is still ours; -1 if none.
int keptPicture(int w, int h) {
    GroundCache& c = s_ground;
    if (c.image >= 0 && (imageStamp(c.image) >> 32) == c.imageSerial) {
        if (c.w == w && c.h == h) return c.image;
        return -1; // the frame changed size: drawn straight on rather than keeping a second picture
    }
    c = GroundCache{};
    c.image = makeScreen(w, h, 0);
    if (c.image < 0) return -1;
    c.imageSerial = imageStamp(c.image) >> 32;
    c.w = w;
    c.h = h;
    return c.image;
}

} // namespace

void setGroundPlaneCache(bool on) { s_enabled = on; }

bool groundPlanesCopied() { return s_ground.copied; }

void drawGroundPlanes() {
    GroundCache& c = s_ground;
    int frameW = 0, frameH = 0;
    c.copied = false;
    if (!s_enabled || drawTarget() != kBackBuffer || !drawTargetIsClear() || !drawStateIsPlain() ||
        imageSize(kBackBuffer, &frameW, &frameH) != 0) {
        c.lastKey = 0;
        drawPlanes();
        return;
    }
    const uint64_t key = groundKey(frameW, frameH);
    const bool still = key == c.lastKey;
    c.lastKey = key;
    const bool kept = c.key == key && c.image >= 0 && imageStamp(c.image) == c.imageStamp;
    if (!kept && !still) {
        drawPlanes();
        return;
    }
    if (!kept) {
        const int image = keptPicture(frameW, frameH);
        if (image < 0) {
            drawPlanes();
            return;
        }
        setDrawTarget(image);
        clearScreen();
        drawPlanes();
        setDrawTarget(kBackBuffer);
        c.imageStamp = imageStamp(image);
        c.key = key;
    }
    drawImage(0, 0, c.image, 0);
    c.copied = true;
}
