// menus.h — the pause menu and the settings screen (cursor modes 3 and 4); the game stands still
// while either is open.
#pragma once

#include "state/tick_command.h"

// The buttons of the two screens by name (the ids of menuButtonAreas).
enum { PAUSE_RESUME = 0, PAUSE_SETTINGS = 1, PAUSE_TO_TITLE = 2 };
enum { SET_BACK = 0, SET_DEFAULT = 1, SET_DECIDE = 2, SET_ON = 10, SET_OFF = 11, SET_BGM = 20, SET_SE = 21 };

// Cursor mode 3, for the frame's command: hover with sound, resume, settings, and the question before returning to the title.
void pauseMenuUpdate(TickCommand& cmd);
// Cursor mode 4, for the frame's command: the two volume sliders (dragging works), the darkness option and the back,
// default and decide buttons. Only decide writes the save file.
void settingsUpdate(const TickCommand& cmd);

// Shared with the Escape handling of the scene update: back to play, the pointer on the centre marker.
void resumeFromPause(TickCommand& cmd);

struct ButtonArea;
// The buttons and sliders of the pause menu or the settings screen now shown (none otherwise).
int menuButtonAreas(ButtonArea* out, int capacity);
// A settings slider (an area's id) one step left (-1) or right (+1).
void moveSlider(int id, int direction);
