// button_areas.h — a screen's buttons as one table that the mouse and the controller both use: the
// mouse hits them, the controller steps between them.
#pragma once

struct ButtonArea {
    int id;
    int x1, y1, x2, y2; // inclusive on every side
    int kind;           // AREA_BUTTON, AREA_SLIDER (left and right move it) or AREA_BACK (B presses it)
};
enum { AREA_BUTTON = 0, AREA_SLIDER = 1, AREA_BACK = 2 };

// The index of the first area holding (x, y), or -1.
int areaAt(const ButtonArea* areas, int count, int x, int y);

// The area a step in `direction` (PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT) leads to from area `from`:
// the nearest whose centre lies that way, a sideways distance counting double; `from` itself when
// none does. From -1 (the pointer on no area) any step leads to the first area.
int stepFocus(const ButtonArea* areas, int count, int from, int direction);

// The index of the area of kind AREA_BACK, or -1.
int backArea(const ButtonArea* areas, int count);
