// blob47.h — the 47-tile autotiling rule shared by the stage compiler (which picks the tile from a
// cell's eight neighbours) and the sprite tool (which draws each of the 47 tiles).
//
// Neighbour bits: N 1, NE 2, E 4, SE 8, S 16, SW 32, W 64, NW 128, set when that neighbour continues
// the surface. A corner neighbour only matters when both sides next to it continue too (otherwise the
// edge hides it), which leaves 47 distinct tiles: index 0 is a lone cell, 46 the full interior.
#pragma once

#include <array>

namespace blob {

constexpr int N = 1, NE = 2, E = 4, SE = 8, S = 16, SW = 32, W = 64, NW = 128;

// The neighbour bits with the corners that do not matter cleared.
constexpr int reduce(int m) {
    if (!((m & N) && (m & E))) m &= ~NE;
    if (!((m & S) && (m & E))) m &= ~SE;
    if (!((m & S) && (m & W))) m &= ~SW;
    if (!((m & N) && (m & W))) m &= ~NW;
    return m;
}

struct Tables {
    std::array<int, 256> indexOf{}; // any neighbour bits -> tile index 0-46
    std::array<int, 47> maskOf{};   // tile index -> reduced neighbour bits
};

constexpr Tables makeTables() {
    Tables t{};
    int next = 0;
    for (int m = 0; m < 256; ++m)
        if (reduce(m) == m) t.maskOf[next++] = m;
    for (int m = 0; m < 256; ++m)
        for (int i = 0; i < 47; ++i)
            if (t.maskOf[i] == reduce(m)) t.indexOf[m] = i;
    return t;
}

inline constexpr Tables kTables = makeTables();
static_assert(kTables.maskOf[46] == 255 && kTables.maskOf[0] == 0);

constexpr int indexOf(int m) { return kTables.indexOf[m & 255]; }
constexpr int maskOf(int index) { return kTables.maskOf[index]; }

// Neighbour bits of cell (c, r) on a cols x rows grid; `same(c, r)` says whether a cell continues the
// surface. Cells beyond the grid continue it when `edgeContinues` is set, so surfaces run off the map.
template <class Same>
int neighbours(int c, int r, int cols, int rows, bool edgeContinues, Same same) {
    static constexpr int dc[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int dr[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    int m = 0;
    for (int k = 0; k < 8; ++k) {
        int cc = c + dc[k], rr = r + dr[k];
        bool in = (cc < 0 || rr < 0 || cc >= cols || rr >= rows) ? edgeContinues : same(cc, rr);
        if (in) m |= 1 << k;
    }
    return m;
}

} // namespace blob
