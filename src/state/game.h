// game.h — everything a stage in play consists of, in one record.
//
// g_game is zeroed at every stage start and copied whole by the rewind, so it holds plain values
// only: units refer to each other by index (or, for the doll shot, by enemy id), never by pointer.
// The three pointers (map, sortBuffer, cellInfo) point at stage-lifetime heap objects that keep
// their addresses for the whole stage.
#pragma once

#include <cstdint>
#include <type_traits>

typedef uint8_t byte;

constexpr int kIntMax = 2147483647;

struct MapGrid;

// ---- Map records ------------------------------------------------------------------------------

struct MapPoint {
    int col, layer, row;
};

struct Lamp {
    byte present;
    int col, layer, row;
    double glow;      // animated by the tick
    int glowCounter;
};

struct LampMark {
    byte present;
    int col, layer, row;
};

struct Stair {
    int lowerCol, lowerLayer, lowerRow; // layer 0
    int upperCol, upperLayer, upperRow; // layer 1, one row up
};

struct CellInfo {
    byte placeable; // a tower floor
    byte occupied;  // a tower stands here
    int tower;      // its index, -1 none
};

struct RouteMarker {
    byte present;
    int kind;     // 0-3 arrows red, green, blue, yellow; 4-7 double arrows
    double angle; // radians
    int x, y;     // map pixels
};

// ---- Roster -----------------------------------------------------------------------------------

struct RosterRow {
    int startFrame;
    int kind;
    int drawType;
    int count;
    int hitPoints;
    int shield;
    double speed;
    int size;
    int soulCapacity;
    int interval; // the file gives the reward first; the record keeps interval first
    int reward;
    int spawnPoint;
    int goalPoint;
    int exitPoint;
};

struct SpawnEntry {
    int spawnFrame;
    int kind;
    int drawType;
    int hitPoints;
    int shield;
    double speed;
    int size;
    int soulCapacity;
    int reward;
    double spawnX, spawnZ, spawnY;
    double goalX, goalZ, goalY;
    double exitX, exitZ, exitY;
};

constexpr int kRosterRows = 256;   // 255 used
constexpr int kSpawnEntries = 2304; // 2303 used

struct EnemyListA {
    int elementAmt;
    RosterRow row[kRosterRows];
};

struct EnemyListB {
    int enemyAmt;
    SpawnEntry entry[kSpawnEntries];
};

// ---- Units ------------------------------------------------------------------------------------

constexpr int kPathCapacity = 128;

struct PathPoint {
    int x, z, y;
};

struct Enemy {
    byte active;
    int id; // index of its SpawnEntry in enemyListB
    int kind;
    int drawType;
    int maxHitPoints;
    int hitPoints;
    int maxShield;
    int shield;
    double baseSpeed;
    double speed;
    int size;
    int soulCapacity;
    int reward;
    byte carrying[4];
    int carriedSoul[3];
    int facing;
    int animFrame;
    double x, z, y;
    double goalX, goalZ, goalY;
    double exitX, exitZ, exitY;
    byte headingToExit;
    byte rerouteNow;
    byte reroutePending;
    int rerouteDelay;
    int totalPath;
    int pathIndex;
    PathPoint path[kPathCapacity];
    byte slowed;
    int slowFrames;
    int slowDuration;
    int hitFlash;
    byte shieldGiven;
};

enum SoulState { SOUL_AT_LAMP = 0, SOUL_FLYING = 1, SOUL_CARRIED = 2, SOUL_DROPPED = 3, SOUL_RETURNING = 4, SOUL_LOST = 5 };

struct Soul {
    double x, z, y;
    double driftX;
    double driftY;
    int carrier;
    int carrySlot;
    int state;
    double homeX, homeZ, homeY;
    int homeCol, homeLayer, homeRow;
    double speed;
    byte rerouteNow;
    byte reroutePending;
    int rerouteDelay;
    int totalPath;
    int pathIndex;
    PathPoint path[kPathCapacity];
};

enum TowerKindId { TOVRA = 0, QUENDO = 1, BALSO = 2, VEXA = 3, HORLA = 4, FENNO = 5, GADDO = 6, ZIREL = 7 };

// What the panel may do with a kind on this stage; the kind's numbers are the constant table's
// (sim/tower_kinds.h) and the highest level is the stage record's (state/stage_data.h).
struct TowerKind {
    byte defined;    // the stage offers the kind
    byte canBuild;   // the build panel's P and a free slot allow one now
    byte canUpgrade; // the selected tower can go up a level now
    byte canSell;
};

enum TowerState { TOWER_REMOVED = 0, TOWER_BUILDING = 1, TOWER_IDLE = 2, TOWER_UPGRADING = 3, TOWER_SCRAPPING = 4 };

struct Tower {
    byte active;
    int kind;
    int level;
    int range, damage, size;
    double speed;
    int interval;
    int cooldown;
    int state;
    int target;
    int stateFrames;
    double x, z, y;
    int col, layer, row;
    int cell;
    int facing;
};

struct QuadPoint {
    int x, y;
};

struct Bullet {
    byte active;
    int kind;
    int level;
    int size;
    int range;
    int damage;
    double originX, originZ, originY;
    double x, z, y;
    double aimX, aimZ, aimY;
    double speed;
    double angle;
    int sector;
    int targetId;
    QuadPoint quad[4];
    int lifetime;
    int frames;
    int alpha;
};

enum PickupState : int { PICKUP_RISING = 0, PICKUP_FLYING = 1, PICKUP_ARRIVED = 2 };

struct PPickup {
    byte active;
    int value;
    int age;
    PickupState state; // flying: to the P counter, in screen pixels
    double x, z, y;
    double spin;
};

enum EffectKind { EFFECT_TOVRA_HIT = 0, EFFECT_BALSO_HIT = 1, EFFECT_VANISH = 2, EFFECT_DOLL = 3, EFFECT_MISSILE = 4 };

struct Effect {
    byte active;
    int kind;
    int cell;
    int tick;
    int x, z, y;
};

constexpr int kDepthCapacity = 1024;

enum DepthKind { DEPTH_ENEMY = 0, DEPTH_TOWER = 1, DEPTH_LAMP = 2 };

struct DepthList {
    int key[kDepthCapacity];
    int kind[kDepthCapacity];
    int index[kDepthCapacity];
    int order[kDepthCapacity];
    int count;
};

struct OverlayRect {
    int x1, y1, x2, y2;
};

struct StairOverlayList {
    int flag[kDepthCapacity];
    int enemy[kDepthCapacity];
    OverlayRect rect[kDepthCapacity];
    int count;
};

struct SortBuffer {
    int keyCount;  // sortScale * rows + 1
    int* counters; // keyCount + 1 counters, allocated with the buffer
};

// ---- Talk ---------------------------------------------------------------------------------------

struct TalkState {
    int step;  // 0 lead-in; kIntMax once skipped
    int count; // frames on the step = characters revealed
    int blink; // frames on the step, for the page-turn arrow
};

struct TextLine {
    int x, y;
};

struct TextColour {
    uint32_t colour;
    uint32_t edge;
};

// ---- Capacities ---------------------------------------------------------------------------------

constexpr int kStageCount = 22; // stages 0-21, each in a normal and a hard mode
constexpr int kEnemies = 256;
constexpr int kSouls = 20;
constexpr int kLamps = 3;
constexpr int kTowers = 192;
constexpr int kTowerKinds = 8;
constexpr int kBullets = 512;
constexpr int kPickups = 256;
constexpr int kEffects = 512;
constexpr int kStairs = 14;
constexpr int kMapPoints = 4;
constexpr int kRouteMarkers = 8;
constexpr int kWaves = 128;
constexpr int kSnapshots = 16;
constexpr int kEnemyKinds = 30; // characters; 60 kinds with the big variants
constexpr int kSpeakers = 9;

// ---- Modes --------------------------------------------------------------------------------------

// What the mouse is doing in the game scene (0 only before the stage set-up).
enum CursorMode : int { CURSOR_NONE = 0, CURSOR_MAP = 1, CURSOR_PANEL = 2, CURSOR_PAUSE = 3, CURSOR_SETTINGS = 4 };

// The after-loss sequence: the game-over picture settling, then shown until a click, then done.
enum LossState : int { LOSS_SETTLING = 0, LOSS_SHOWN = 1, LOSS_DONE = 2 };

// The tower panel's and the pause menu's fade.
enum PanelAnim : int { PANEL_STILL = 0, PANEL_FADING_IN = 1, PANEL_FADING_OUT = 2 };
enum MenuPhase : int { MENU_STILL = 0, MENU_OPENING = 1, MENU_CLOSING = 2 };

// What a tick did beyond the record: the clear to keep in the save, the music to end (the clear's
// fanfare, the game over) and a tower built (the wave's music from its start). Bits of tickEvents.
enum TickEvent : int { TICK_STAGE_CLEARED = 1, TICK_MUSIC_ENDS = 2, TICK_TOWER_BUILT = 4 };

// The mode fields were plain ints; the record keeps the same layout (and the rewind's whole copies).
static_assert(sizeof(CursorMode) == sizeof(int) && alignof(CursorMode) == alignof(int));
static_assert(sizeof(LossState) == sizeof(int) && alignof(LossState) == alignof(int));
static_assert(sizeof(PanelAnim) == sizeof(int) && alignof(PanelAnim) == alignof(int));
static_assert(sizeof(MenuPhase) == sizeof(int) && alignof(MenuPhase) == alignof(int));
static_assert(sizeof(PickupState) == sizeof(int) && alignof(PickupState) == alignof(int));

// ---- The record ---------------------------------------------------------------------------------

struct Game {
    // stage identity and flow
    int stage;
    int mode;
    byte darknessOn;
    int frameCount;
    int waveFrame;
    byte waveStarted;
    byte buildAllowed;
    int framesSinceRewind;
    byte lost;
    byte cleared;
    byte leaveAllowed;
    int nextWave; // the next of the stage record's waveStarts (state/stage_data.h)

    // score and pacing
    int scoreP;
    int scoreTowers;
    int scoreSouls;
    int scoreTotal;
    TalkState beforeTalk;
    int tipsPhase;
    int tipsTimer;
    LossState lossState;
    int lossTimer;
    TalkState afterTalk;

    // cursor and scene control
    int cursorMapX, cursorMapY;
    int cursorCol, cursorRow;
    int cursorFloor;
    CursorMode cursorMode;
    byte leaving;
    int leaveCounter;
    int leaveLength;

    // what the last tick did that reaches past the record (TickEvent bits); the scene control
    // carries it out after the tick, in the same frame, and clears it
    int tickEvents;

    // map and scroll
    MapGrid* map;
    SortBuffer* sortBuffer;
    int scrollX, scrollY; // held within the stage record's limits (state/stage_data.h)
    int visibleColFirst, visibleRowFirst, visibleColLast, visibleRowLast;
    byte pauseMenuShown;
    MenuPhase pauseMenuPhase;
    int pauseMenuAnim, pauseMenuHover, pauseMenuHoverPrev;
    byte settingsShown;
    int settingsAnim, settingsHover, settingsHoverPrev, savedBgmVolume, savedSeVolume;

    // economy
    double p;

    // units
    Enemy enemy[kEnemies];
    int aliveEnemies;
    int nextSpawn; // the next entry of the stage record's enemyListB (state/stage_data.h)
    Soul soul[kSouls];
    int soulsAtLamp;
    int soulsAway;
    int soulsLost;
    Lamp lamps[kLamps];

    // tower panel and towers
    byte panelVisible;
    PanelAnim panelAnim;
    int panelAlpha;
    int panelCursorX, panelCursorY;
    int selCol, selLayer, selRow, selCell;
    byte selOccupied;
    int selTower;
    int hoverButton, prevHoverButton;
    Tower tower[kTowers];
    CellInfo* cellInfo;
    int towerCount;
    TowerKind towerKind[kTowerKinds];
    int blinkCounter;
    double blinkValue;
    int blinkAlpha;

    // shots and effects
    Bullet bullet[kBullets];
    int bulletCount;
    PPickup pickup[kPickups];
    int pickupCount;
    byte pBumpOn;
    int pBumpTimer;
    Effect effect[kEffects];
    DepthList groundList;
    DepthList upperList;
    StairOverlayList stairOverlays;
};

static_assert(std::is_trivially_copyable_v<Game>, "the rewind copies the record whole");

extern Game g_game;
