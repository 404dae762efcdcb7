// title.h — the title scene: set-up, update and drawing, and the title state they share.
#pragma once

#include <cstdint>

#include "state/frame.h"
#include "state/game.h"

enum TitleScreen {
    TITLE_NONE = 0,
    TITLE_TOP = 1,
    TITLE_STAGE_SELECT = 2,
    TITLE_MODE_SELECT = 3,
    TITLE_START_GAME = 4,
    TITLE_QUIT = 5,
};

// g_titleHover: the item under the cursor, by screen.
enum TitleHover {
    HOVER_TOP_NONE = 1, HOVER_START = 2, HOVER_END = 3,
    HOVER_STAGE_NONE = 4, HOVER_STAGE_BACKWARD = 5, HOVER_STAGE_FORWARD = 6, HOVER_STAGE_DECIDE = 7,
    HOVER_STAGE_RETURN = 8,
    HOVER_MODE_NONE = 9, HOVER_MODE_BACKWARD = 10, HOVER_MODE_FORWARD = 11, HOVER_MODE_DECIDE = 12,
    HOVER_MODE_RETURN = 13,
};

// A button or item blinking after a click: lit on counter mod 4 = 0, 1, 2, unlit on 3.
struct TitleFlash {
    uint8_t active;
    int counter;
    int length;
};

enum SlideKind { SLIDE_SHRINK = 0, SLIDE_RIGHT = 2, SLIDE_LEFT = 6 };

// Drawn at the integer part of x and y.
struct TitleSlide {
    uint8_t active;
    int counter;
    int duration;
    int kind;
    double x, y;
    double startX, startY;
    double targetX, targetY;
};

// Clip rectangle, right and bottom exclusive.
struct TitleRect {
    int x1, y1, x2, y2;
};

struct TitlePoint {
    int x, y;
};

struct StageItem {
    uint8_t visible;
    int stage;
    TitleSlide slide;
    TitleRect clip;
    TitleFlash flash;
    double scale;
};

struct PreviewFade {
    uint8_t active;
    int alpha;
};

struct PreviewItem {
    uint8_t visible;
    int stage;
    TitleSlide slide;
    TitleRect clip;
    PreviewFade fade;
};

struct ModeItem {
    uint8_t visible;
    int mode;
    TitleSlide slide;
    TitleRect clip;
    TitleFlash flash;
};

// kind 0 rises 2 pixels a frame; kind 4 waits 20 frames, then sinks 2 pixels a frame.
struct ArrowNudge {
    uint8_t active;
    int counter;
    int kind;
    int length;
};

struct ArrowAlpha {
    uint8_t on;
    int value;
};

struct TitleArrow {
    uint8_t visible;
    int x, y;
    TitlePoint triangle[3]; // hit triangle, edges included
    TitleRect hitRect;      // hit rectangle, inclusive on every side
    ArrowNudge nudge;
    ArrowAlpha alpha;
};

struct BadgeMove {
    uint8_t active;
    int counter;
    int length;
};

// The chosen stage's small name on the mode screen.
struct StageBadge {
    uint8_t visible;
    int stage;
    double x, y;
    double scale;
    BadgeMove move;
};

struct ScorePanel {
    uint8_t visible;
    uint8_t fading;
    int alpha;
};

struct FogLayer {
    uint8_t visible;
    double x;
    double speed;
    int drawnX, y;
};


struct TitleState {
    int screen;     // TitleScreen
    int nextScreen; // where the pending change leads
    uint8_t changing;
    int changeCounter;
    int changeLength;
    int stageCursor; // stage shown in the carousel
    int stageCount;  // stages open in the carousel
    int modeCursor;  // 0 normal, 1 hard
    int modeCount;
    TitleFlash startFlash, endFlash, decideFlash, returnFlash;
    StageItem stageItems[kStageCount];
    PreviewItem previewItems[kStageCount];
    ModeItem modeItems[2];
    TitleArrow backArrow, forwardArrow;
    StageBadge stageBadge;
    ScorePanel scorePanel;
    FogLayer fogLayers[4]; // 0, 1 the top screen's; 2, 3 the selection screens'

    // What is shown.
    uint8_t topBackgroundVisible;
    uint8_t topGridVisible;
    uint8_t logoVisible;
    uint8_t startVisible;
    uint8_t endVisible;
    uint8_t stageBackgroundVisible; // the selection background, for the stage screen
    uint8_t modeBackgroundVisible;  // ... and for the mode screen
    uint8_t stageHeadingVisible;
    uint8_t modeHeadingVisible;
    uint8_t nameFrameVisible;
    uint8_t badgeFrameVisible;
    uint8_t modeFrameVisible;
    uint8_t previewFrameVisible;
    uint8_t decideVisible;
    uint8_t returnVisible;
};

extern TitleState g_title;
extern int g_titleHover; // TitleHover, 0 before the first hit test

// The player's save read and repaired, and its volumes applied: every way into a stage goes through it.
void loadPlayerSave();
// Entering scene 2: pictures, save file, volumes, the first layout, the title music and effects.
void titleSetUp();
// Once per frame in scene 2: animations, then a pending screen change or the cursor's work.
void titleUpdate();
struct ButtonArea;
// The buttons of the title screen now shown, for the controller (none while a screen changes).
int titleButtonAreas(ButtonArea* out, int capacity);
void titleDraw();
// Watching a kept best clear from the mode screen: rank 1-3 of the stage and mode on the cursor. It
// leaves the title as decide does and asks the shell for the replay (g_watchRequest). Keys 1, 2 and 3
// call it, and the controller's Y the rank titlePadReplayRank names. False when that replay is not kept.
bool watchKeptReplay(int rank);
// The rank the controller's Y watches next on the mode screen: the first kept one after the rank it
// last started for this stage and mode, round from the third to the first; 0 when none is kept.
int titlePadReplayRank();
// Which of the three best of the stage and mode on the cursor have a kept replay, refreshed when the
// cursor moves (index rank - 1).
extern uint8_t g_titleReplayKept[3];
// At each start of the game: forgets what the title keeps from one visit to the next within a run
// (the kept-replay look-up, the rank Y last started), so a second start in one process begins afresh.
void resetTitleRunState();

// Right-aligned score digits: the last digit's cell at x = rightX, each earlier one 10 pixels left.
void drawScoreNumber(int rightX, int value, int y);

// True when a flashing element shows its lit form this frame.
inline bool flashLit(const TitleFlash& f) { return f.counter % 4 != 3; }
