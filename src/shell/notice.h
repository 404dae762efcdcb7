// notice.h — a problem the player must know of (progress that could not be saved, a damaged save
// set aside), told on top of whatever scene is shown, in the game's language.
#pragma once

// Draws the notice of a problem the save told since the last call, for five seconds; called last in
// every drawn frame, over the fades.
void drawNotice();
// Forgets the notice and its font (the kit that made the font is closing).
void resetNotice();
