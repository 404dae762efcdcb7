// menus.h — the pause menu and the settings screen (cursor modes 3 and 4); the game stands still
// while either is open.
#pragma once

// Cursor mode 3: hover with sound, resume, settings, and the question before returning to the title.
void pauseMenuUpdate();
// Cursor mode 4: the two volume sliders (dragging works), the darkness option and the back,
// default and decide buttons. Only decide writes the save file.
void settingsUpdate();

// Shared with the Escape handling of the scene update.
void resumeFromPause();

struct ButtonArea;
// The buttons and sliders of the pause menu or the settings screen now shown (none otherwise).
int menuButtonAreas(ButtonArea* out, int capacity);
// A settings slider (an area's id) one step left (-1) or right (+1).
void moveSlider(int id, int direction);
