// talk_draw.h — drawing the talk layer: portraits, the talk frame, the revealed text, the page-turn
// arrow and the result panel. Reads g_game and the scripts; changes nothing.
#pragma once

#include "state/game.h"
#include "talk/talk_scripts.h"

// Frame x of a portrait: 0 left, 400 right, 200 middle; the wider zirel sheet 30 pixels further left.
int portraitX(int speaker, int slot); // slot: TalkSlot; -1 for another slot

// Fade-in opacity of a step on its count-th frame: min(255, 20 * count).
int talkFadeAlpha(int count);

// Opacity of the page-turn arrow `blink` frames into the step (a 120-frame pulse).
int pageArrowAlpha(int blink);

// Characters of a UTF-8 line and its width in Shift_JIS bytes (ASCII 1, anything else 2).
int talkCharacters(const char* line);

// One talk step: portraits (left or middle first, then right; the listener darkened, entering
// characters fading in), the fading talk frame and the text revealed so far.
void drawTalkStep(const TalkStep& step, const TalkState& state);

// Three lines revealed one character per frame of state.count, each character drawn on its own,
// 13 pixels per Shift_JIS byte; the page-turn arrow once everything is shown.
void drawTalkText(int colourIndex, int x, int y, const TalkState& state, const char* const lines[3]);

// Right-aligned number of the result panel, units digit at x 496, 11 pixels per digit.
void drawNumber(long long value, int y);

// 0: the panel fading in; 1-4: the panel with that many result rows.
void drawResultPanel(int kind);

// The stage's before-wave and after-wave talk by g_game's stage, mode and talk states. Hard mode
// shows no talk before the wave and only the six result steps after it.
void drawBeforeTalk();
void drawAfterTalk();

// The talk lines the game scene shows now (the step the talk layer draws, as drawStageMessage picks
// it), whole, up to three; the count, 0 when no talk line is on screen.
int talkLinesOnScreen(const char* lines[3]);
