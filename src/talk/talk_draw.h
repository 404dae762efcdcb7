// talk_draw.h — drawing the talk layer: portraits, the talk frame, the revealed text, the page-turn
// arrow and the result panel. Reads g_game and the scripts; changes nothing.
#pragma once

#include "state/game.h"

// One portrait of a talk step. speaker: 0-8 (tovra, obrey, quendo, balso, vexa, horla, fenno,
// gaddo, zirel), -1 none; sheet 0 (_00) or 1 (_01); cell 1-5 the upper half shown.
enum PortraitSlot { PORTRAIT_LEFT = 0, PORTRAIT_RIGHT = 1, PORTRAIT_MIDDLE = 2 };

struct TalkPortrait {
    int speaker;
    int sheet;
    int cell;
    int slot;      // PortraitSlot
    byte lit;      // drawn at full brightness (the speaker), else darkened
    byte entering; // fades in with the step
};

struct TalkStepPicture {
    TalkPortrait portrait[2]; // drawn in this order; speaker -1 = none
    int colour;               // colour index 0-9
    const char* lines[3];     // UTF-8, null or "" for an empty line
};

// Frame x of a portrait: 0 left, 400 right, 200 middle; the wider zirel sheet 30 pixels further left.
int portraitX(int speaker, int slot);

// Fade-in opacity of a step on its count-th frame: min(255, 20 * count).
int talkFadeAlpha(int count);

// Opacity of the page-turn arrow `blink` frames into the step (a 120-frame pulse).
int pageArrowAlpha(int blink);

// Characters of a UTF-8 line and its width in Shift_JIS bytes (ASCII 1, anything else 2).
int talkCharacters(const char* line);

// One talk step: portraits, the fading talk frame and the text revealed so far.
void drawTalkStep(const TalkStepPicture& step, const TalkState& state);

// Three lines revealed one character per frame of state.count, each character drawn on its own,
// 13 pixels per Shift_JIS byte; the page-turn arrow once everything is shown.
void drawTalkText(int colourIndex, int x, int y, const TalkState& state, const char* const lines[3]);

// Right-aligned number of the result panel, units digit at x 496, 11 pixels per digit.
void drawNumber(long long value, int y);

// 0: the panel fading in; 1-4: the panel with that many result rows.
void drawResultPanel(int kind);

// The stage's before-wave and after-wave talk (steps without a script draw nothing).
void drawBeforeTalk();
void drawAfterTalk();
