// Straightening a route into the few waypoints a walker follows: leaving the start cell, then
// string pulling between wall and tower cells kept 31 pixels clear.
#include "nav/path_search.h"

#include <algorithm>
#include <cmath>

// A fresh mark for the route array of the straightening; cleared when the counter wraps.
static unsigned nextStamp(MapGrid& grid) {
    if (grid.routeStamp.size() != size_t(grid.cellCount)) {
        grid.routeStamp.assign(size_t(grid.cellCount), 0u);
        grid.currentStamp = 0;
    }
    if (++grid.currentStamp == 0) {
        std::fill(grid.routeStamp.begin(), grid.routeStamp.end(), 0u);
        grid.currentStamp = 1;
    }
    return grid.currentStamp;
}

int pointNearSegment(float px, float py, float radius, float sx, float sy, float dx, float dy) {
    float hx = px - sx, hy = py - sy;
    float along = hx * dx + hy * dy;
    if (along <= 0.0f) return hx * hx + hy * hy <= radius * radius;
    float ex = px - sx - dx, ey = py - sy - dy;
    if (ex * -dx + ey * -dy <= 0.0f) return ex * ex + ey * ey <= radius * radius;
    float projected = along / sqrtf(dx * dx + dy * dy);
    return hx * hx + hy * hy - projected * projected <= radius * radius;
}

static int sameCell(const RouteNode& a, const RouteNode& b) {
    return a.col == b.col && a.layer == b.layer && a.row == b.row;
}

static int kindIsWall(const MapGrid& grid, int col, int layer, int row) {
    return cellInGrid(grid, col, layer, row) && grid.kinds[size_t(cellIndex(grid, col, layer, row))] == KIND_WALL;
}

// A wall or tower cell (not one the route itself passes) within 31 pixels of the segment from a
// to b, looking at the cells of the box from a to b widened by one cell, on the given layer.
static int segmentBlocked(const MapGrid& grid, const RouteNode& a, const RouteNode& b, int layer, unsigned stamp) {
    int sx = b.col - a.col < 0 ? -1 : 1;
    int sy = b.row - a.row < 0 ? -1 : 1;
    int c0 = a.col - sx, c1 = b.col + sx, r0 = a.row - sy, r1 = b.row + sy;
    if (c0 > c1) std::swap(c0, c1);
    if (r0 > r1) std::swap(r0, r1);
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, grid.cols - 1);
    r1 = std::min(r1, grid.rows - 1);
    if (layer < 0 || layer >= kMapLayers) return 0;
    float dx = float(b.x - a.x), dy = float(b.y - a.y);
    for (int row = r0; row <= r1; row++) {
        int base = cellIndex(grid, 0, layer, row);
        for (int col = c0; col <= c1; col++) {
            int index = base + col;
            if (grid.kinds[size_t(index)] != KIND_WALL || grid.routeStamp[size_t(index)] == stamp) continue;
            if (pointNearSegment(float(col * kCellPixels + 16), float(row * kCellPixels + 16), 31.0f, float(a.x),
                                 float(a.y), dx, dy))
                return 1;
        }
    }
    return 0;
}

static void emit(MapGrid& grid, const RouteNode& node) {
    if (grid.waypointCount < int(grid.waypoints.size())) grid.waypoints[size_t(grid.waypointCount++)] = node;
}

// Leaving the start cell: when the walker stands in the part of its cell that a wall on the
// diagonal would clip, it first steps to the cell's centre line (or centre).
static void leaveStartCell(MapGrid& grid, const RouteNode& start, const RouteNode& next) {
    int dc = next.col - start.col, dr = next.row - start.row;
    int fx = start.x % kCellPixels, fy = start.y % kCellPixels;
    int cx = start.col * kCellPixels + 16, cy = start.row * kCellPixels + 16;
    auto wall = [&](int dx, int dy) { return kindIsWall(grid, start.col + dx, start.layer, start.row + dy); };
    RouteNode extra = start;
    int add = 0;
    if (dc == 0 && (dr == -1 || dr == 1)) {
        // North: walls NW (fx < 16) or NE (fx > 16); south: SE (fx > 16) or SW (fx < 16).
        int side = fx < 16 ? -1 : fx > 16 ? 1 : 0;
        if (side != 0 && wall(side, dr)) {
            int near = dr < 0 ? fy < 16 : fy > 16;
            int far = dr < 0 ? fy > 16 : fy < 16;
            if (near) extra.x = cx, add = 1;
            else if (far) extra.x = cx, extra.y = cy, add = 1;
        }
    } else if (dr == 0 && (dc == -1 || dc == 1)) {
        // East: walls NE (fy < 16) or SE (fy > 16); west: NW or SW.
        int side = fy < 16 ? -1 : fy > 16 ? 1 : 0;
        if (side != 0 && wall(dc, side)) {
            int near = dc > 0 ? fx > 16 : fx < 16;
            int far = dc > 0 ? fx < 16 : fx > 16;
            if (near) extra.y = cy, add = 1;
            else if (far) extra.x = cx, extra.y = cy, add = 1;
        }
    }
    if (add) emit(grid, extra);
}

int straightenRoute(MapGrid& grid) {
    grid.waypointCount = 0;
    int n = grid.routeCopyLength;
    if (n <= 0) return -1;
    const RouteNode* R = grid.routeCopy.data();

    // Cells of the route never block its own segments (a route through towers crosses them).
    const unsigned stamp = nextStamp(grid);
    for (int i = 0; i < n; i++)
        if (R[i].cell >= 0 && R[i].cell < grid.cellCount) grid.routeStamp[size_t(R[i].cell)] = stamp;

    emit(grid, R[0]);
    if (n == 1) return 0;
    leaveStartCell(grid, R[0], R[1]);

    const RouteNode& last = R[n - 1];
    int anchor = 0;
    for (int k = 1; k < n; k++) {
        const RouteNode& prev = R[k - 1];
        const RouteNode& node = R[k];
        if (prev.layer != node.layer) {
            // A stair step: both ends are kept.
            if (!sameCell(prev, grid.waypoints[size_t(grid.waypointCount - 1)])) emit(grid, prev);
            emit(grid, node);
            anchor = k;
            if (k == n - 1) return 0; // the goal is this stair end
            continue;
        }
        if (sameCell(node, last)) {
            if (!sameCell(prev, grid.waypoints[size_t(grid.waypointCount - 1)])) emit(grid, prev);
            emit(grid, last);
            return 0;
        }
        if (!segmentBlocked(grid, R[anchor], node, node.layer, stamp)) continue;
        int j = k - 1;
        while (j >= 0 && !segmentBlocked(grid, node, R[j], R[j].layer, stamp)) j--;
        // Nothing blocked all the way back (rounding of the reversed segment): keep the step before.
        int keep = j >= 0 ? j + 1 : std::max(k - 1, 1);
        emit(grid, R[keep]);
        anchor = keep;
    }
    emit(grid, last); // not reached for a route built by findRoute
    return 0;
}

int straightenRoute() {
    return straightenRoute(*g_game.map);
}
