// button_areas.cpp — hitting and stepping between a screen's buttons.
#include "state/button_areas.h"

#include "platform/kit.h"

#include <cstdlib>

// Where areas overlap or share an edge, the lower index wins, so the order of the table decides.
int areaAt(const ButtonArea* areas, int count, int x, int y) {
    for (int i = 0; i < count; i++)
        if (x >= areas[i].x1 && x <= areas[i].x2 && y >= areas[i].y1 && y <= areas[i].y2) return i;
    return -1;
}

int stepFocus(const ButtonArea* areas, int count, int from, int direction) {
    if (count <= 0) return -1;
    // A stale index past the end restarts at the first area too, before it can be used to read the
    // table.
    if (from < 0 || from >= count) return 0;
    // centres doubled, so that halves stay whole
    auto cx = [&](int i) { return areas[i].x1 + areas[i].x2; };
    auto cy = [&](int i) { return areas[i].y1 + areas[i].y2; };
    int best = from;
    long bestCost = 0;
    for (int i = 0; i < count; i++) {
        if (i == from) continue;
        int dx = cx(i) - cx(from), dy = cy(i) - cy(from);
        int ahead, aside;
        switch (direction) {
        case PAD_UP: ahead = -dy, aside = dx; break;
        case PAD_DOWN: ahead = dy, aside = dx; break;
        case PAD_LEFT: ahead = -dx, aside = dy; break;
        case PAD_RIGHT: ahead = dx, aside = dy; break;
        default: return from;
        }
        // Areas level with the current one or behind it are skipped, so a step never wraps round.
        if (ahead <= 0) continue;
        // With doubled centres, an area 40 pixels straight ahead costs 80, and one 20 ahead but 15
        // aside costs 40 + 2 * 30 = 100, so the first wins.
        long cost = ahead + 2L * std::abs(aside);
        // best == from means no candidate yet, as from itself is skipped; on equal cost the lower
        // index stays.
        if (best == from || cost < bestCost) best = i, bestCost = cost;
    }
    return best;
}

int backArea(const ButtonArea* areas, int count) {
    for (int i = 0; i < count; i++)
        if (areas[i].kind == AREA_BACK) return i;
    return -1;
}
