// talk_scripts.h — the stage talk scripts: read once from data/talk/ into plain records that the
// talk drawing and the talk pacing look up by stage, mode and step.
#pragma once

#include <cstddef>

#include "state/data_error.h"
#include "state/game.h"

constexpr int kTalkStages = kStageCount; // every stage has its talk scripts
constexpr int kTalkMaxSteps = 48;      // the longest script has 46 steps
constexpr int kTalkResultSteps = 6;    // panel fades in, rows 1, 1-2, 1-3, all, all
constexpr int kTalkLineBytes = 160;    // one UTF-8 line and its zero: a full line of Latin text fits
constexpr int kTalkMaxLineWidth = 44;  // Shift_JIS bytes a Japanese line may take (ASCII 1, anything else 2)
constexpr int kTalkBoxWidth = 572;     // pixels of the talk box a line of another language may take (44 x 13)
constexpr int kTalkFontSize = 22;      // the talk face's size and edge, as the stage set-up makes g_stage.font
constexpr int kTalkEdge = 2;

// How the lines of a script are measured: Japanese by Shift_JIS bytes when read; any other language
// by the pixels of its face, which the talk validator and the drawing measure with the real font.
enum TalkWidthRule { talkWidthShiftJis, talkWidthPixels };

// Speakers by index; the colour index of a speaker is its index + 1 (0 = no speaker).
enum TalkSpeaker { talkTovra, talkObrey, talkQuendo, talkBalso, talkVexa, talkHorla, talkFenno, talkGaddo,
                   talkZirel, talkSpeakerCount };
extern const char* const kTalkSpeakerNames[talkSpeakerCount];  // "tovra" ... "zirel"

enum TalkSlot { talkLeft, talkRight, talkMiddle };  // drawn at x 0, 400 and 200 (zirel: 370 and 170)

struct TalkPortrait {
    int speaker;   // -1 empty slot; else a TalkSpeaker
    int sheet;     // 0: the cg_<speaker>_00_img sheet, 1: cg_<speaker>_01_img (first four speakers only)
    int cell;      // upper-half cell: 1-5 on sheet 0, 0-5 on sheet 1
    int lit;       // 1 drawn at full brightness (the speaker), 0 darkened to 100, 100, 100
    int entering;  // 1 fades in with the step's alpha
};

struct TalkStep {
    TalkPortrait portrait[3];       // by TalkSlot; a middle portrait stands alone
    int colour;                     // text colour index 0-9
    int lineCount;                  // 1-3 on a talk step, 0 on a result step
    char lines[3][kTalkLineBytes];  // UTF-8, zero-filled past lineCount
    int result;                     // -1 a talk step; 0-4 the result panel kind of this step
    int sourceLine;                 // line of the step in its source file (0 when made by the game)
};

struct TalkScript {
    int stepCount;                  // before the wave N; after it T + 6
    int talkSteps;                  // steps with text: N; T
    TalkStep step[kTalkMaxSteps];   // step[i] is step i + 1
};

// Every stage's talk has the fixed shape of its row in stage/stage_tables.h: N steps before the wave,
// T after it (stageTalkBeforeSteps, stageTalkAfterSteps).
// Steps of the after-clear sequence: T + 6 in normal mode (0), 6 in hard mode (1).
int talkAfterStepCount(int stage, int mode);

// Reads all scripts of the language in use the first time it is called, and again after the language
// changed: Japanese from "data/talk/", another language from "data/talk/<code>/" (a script that
// language lacks is read from the Japanese folder). A missing or bad file ends the game with exit
// code 1 and "<file>:<line>: <what>".
void loadTalkScripts();

// Reads and checks all scripts from folder (".../talk") and, only when every one is sound, makes
// them the scripts in use. A file missing from folder is read from fallback when one is given.
// Returns 0, or -1 with the path of the bad file and its fault.
int loadTalkScriptsFrom(const char* folder, char* badPath, size_t badPathSize, DataError* error,
                        int widthRule = talkWidthShiftJis, const char* fallback = nullptr);

// The step to draw, or nullptr when nothing is drawn: a stage outside 0-21, a step outside the
// script, or any before-wave step in hard mode. In hard mode the after-wave steps 1-6 are the
// result steps only. Both load the scripts on first use.
const TalkStep* beforeTalkStep(int stage, int mode, int step);
const TalkStep* afterTalkStep(int stage, int mode, int step);

// One character of a UTF-8 line: returns its byte length (0 at the end of the line or on a broken
// sequence) and stores its width in Shift_JIS bytes: 1 for ASCII, 2 for every other character.
// The drawing advances 13 pixels per Shift_JIS byte.
int talkCharAt(const char* text, int* sjisWidth);
// Width of a UTF-8 line in Shift_JIS bytes.
int talkLineWidth(const char* text);

// Parses one script source held in memory (UTF-8 text). after = 1 for an after-wave script.
// Returns 0, or -1 with the first fault and its line in error. Never reads past size.
// widthRule: a TalkWidthRule; pixel widths are left to the caller, only the buffer is checked here.
int parseTalkScript(const char* text, size_t size, int after, TalkScript* out, DataError* error,
                    int widthRule = talkWidthShiftJis);
// Checks a parsed script against the stage's catalogue entry (step counts, speakers, cast on screen,
// colours, the instruction of stage 0, the result steps). Returns 0, or -1 with error set.
int checkTalkScript(int stage, int after, const TalkScript& script, DataError* error);
// The source file name of a script, "before_07.txt" or "after_07.txt".
void talkScriptFileName(int stage, int after, char* out, size_t size);
