// The main fields of g_game as JSON, named as in the record, so that a stage run can be checked
// from outside. Units list only the slots in use, each with its slot number.
#include "state/state_dump.h"
#include "state/game.h"
#include "state/stage_data.h"
#include "platform/kit.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

using nlohmann::json;

namespace {

// Turns the running stage into one JSON object and writes it to a file. gameJson reads the play
// state from g_game and the set-up values from g_stage, and hands the unit records to the small
// functions above it, which return one object per record. writeStateDump adds the language and the
// caller's talk lines, renders the text in memory and passes it on in a single write. Both records
// are read live, without a copy, so a dump has to be taken while nothing else is changing them.
json talkJson(const TalkState& t) { return {{"step", t.step}, {"count", t.count}, {"blink", t.blink}}; }

// Points come out as [x, z, y], not x, y, z. The list stops at kPathCapacity points even if
// totalPath is larger, and a totalPath of 0 or less gives []. enemyJson writes the uncapped
// totalPath beside it, so the two lengths can be compared.
json pathJson(const PathPoint* path, int totalPath) {
    json points = json::array();
    int n = totalPath < kPathCapacity ? totalPath : kPathCapacity;
    for (int k = 0; k < n; k++) points.push_back({path[k].x, path[k].z, path[k].y});
    return points;
}

json enemyJson(int i, const Enemy& e) {
    // The JSON library makes an object of a braced list only when every entry is a pair that
    // starts with a string; one entry of another shape would turn the whole result into an array.
    // The three plain numbers of carrying and carriedSoul become arrays by the same rule.
    return {{"slot", i},
            {"id", e.id},
            {"kind", e.kind},
            {"drawType", e.drawType},
            {"maxHitPoints", e.maxHitPoints},
            {"hitPoints", e.hitPoints},
            {"maxShield", e.maxShield},
            {"shield", e.shield},
            {"baseSpeed", e.baseSpeed},
            {"speed", e.speed},
            {"size", e.size},
            {"soulCapacity", e.soulCapacity},
            {"reward", e.reward},
            {"carrying", {e.carrying[0], e.carrying[1], e.carrying[2]}},
            {"carriedSoul", {e.carriedSoul[0], e.carriedSoul[1], e.carriedSoul[2]}},
            {"facing", e.facing},
            {"x", e.x},
            {"z", e.z},
            {"y", e.y},
            {"headingToExit", e.headingToExit},
            {"reroutePending", e.reroutePending},
            {"rerouteNow", e.rerouteNow},
            {"rerouteDelay", e.rerouteDelay},
            {"totalPath", e.totalPath},
            {"pathIndex", e.pathIndex},
            {"path", pathJson(e.path, e.totalPath)},
            {"slowed", e.slowed},
            {"slowFrames", e.slowFrames},
            {"slowDuration", e.slowDuration},
            {"hitFlash", e.hitFlash},
            {"shieldGiven", e.shieldGiven}};
}

json soulJson(int k, const Soul& s) {
    return {{"slot", k},
            {"state", s.state},
            {"x", s.x},
            {"z", s.z},
            {"y", s.y},
            {"carrier", s.carrier},
            {"carrySlot", s.carrySlot},
            {"homeCol", s.homeCol},
            {"homeLayer", s.homeLayer},
            {"homeRow", s.homeRow},
            {"speed", s.speed},
            {"totalPath", s.totalPath},
            {"pathIndex", s.pathIndex}};
}

json towerJson(int i, const Tower& t) {
    return {{"slot", i},
            {"kind", t.kind},
            {"level", t.level},
            {"state", t.state},
            {"stateFrames", t.stateFrames},
            {"range", t.range},
            {"damage", t.damage},
            {"interval", t.interval},
            {"cooldown", t.cooldown},
            {"target", t.target},
            {"col", t.col},
            {"layer", t.layer},
            {"row", t.row},
            {"cell", t.cell},
            {"facing", t.facing}};
}

json bulletJson(int i, const Bullet& b) {
    return {{"slot", i},       {"kind", b.kind},   {"level", b.level}, {"size", b.size},
            {"range", b.range}, {"damage", b.damage}, {"x", b.x},       {"y", b.y},
            {"angle", b.angle}, {"frames", b.frames}, {"targetId", b.targetId}};
}

json pickupJson(int i, const PPickup& p) {
    return {{"slot", i}, {"value", p.value}, {"state", p.state}, {"age", p.age}, {"x", p.x}, {"y", p.y}};
}

json gameJson() {
    const Game& g = g_game;
    // Starts as null and becomes an object at the first key. The library keeps keys sorted by
    // name, so the order of the assignments below does not show in the file, and using a key twice
    // would replace the earlier value.
    json j;
    j["stage"] = g.stage;
    j["mode"] = g.mode;
    j["darknessOn"] = g.darknessOn;
    j["frameCount"] = g.frameCount;
    j["waveFrame"] = g.waveFrame;
    j["waveStarted"] = g.waveStarted;
    j["buildAllowed"] = g.buildAllowed;
    j["framesSinceRewind"] = g.framesSinceRewind;
    j["lost"] = g.lost;
    j["cleared"] = g.cleared;
    j["leaveAllowed"] = g.leaveAllowed;
    j["waveCount"] = g_stage.waveCount;
    j["nextWave"] = g.nextWave;
    json starts = json::array();
    for (int w = 0; w < g_stage.waveCount && w < kWaves; w++) starts.push_back(g_stage.waveStarts[w]);
    j["waveStarts"] = starts;
    json snapshots = json::array();
    // The first kIntMax ends the list and is itself written: 0, 900, kIntMax gives three entries,
    // and whatever follows in the array is left out. Without a kIntMax all kSnapshots entries are
    // written.
    for (int s = 0; s < kSnapshots; s++) {
        snapshots.push_back(g_stage.snapshotFrames[s]);
        if (g_stage.snapshotFrames[s] == kIntMax) break;
    }
    j["snapshotFrames"] = snapshots;

    j["scoreP"] = g.scoreP;
    j["scoreTowers"] = g.scoreTowers;
    j["scoreSouls"] = g.scoreSouls;
    j["scoreTotal"] = g.scoreTotal;
    j["beforeTalk"] = talkJson(g.beforeTalk);
    j["afterTalk"] = talkJson(g.afterTalk);
    j["tipsPhase"] = g.tipsPhase;
    j["tipsTimer"] = g.tipsTimer;
    j["lossState"] = g.lossState;
    j["lossTimer"] = g.lossTimer;

    j["cursorMapX"] = g.cursorMapX;
    j["cursorMapY"] = g.cursorMapY;
    j["cursorCol"] = g.cursorCol;
    j["cursorRow"] = g.cursorRow;
    j["cursorFloor"] = g.cursorFloor;
    j["cursorMode"] = g.cursorMode;
    j["scrollX"] = g.scrollX;
    j["scrollY"] = g.scrollY;
    j["panelVisible"] = g.panelVisible;
    j["hoverButton"] = g.hoverButton;
    j["selCol"] = g.selCol;
    j["selLayer"] = g.selLayer;
    j["selRow"] = g.selRow;

    j["p"] = g.p;
    j["pRate"] = g_stage.pRate;
    j["soulsAtLamp"] = g.soulsAtLamp;
    j["soulsAway"] = g.soulsAway;
    j["soulsLost"] = g.soulsLost;
    j["aliveEnemies"] = g.aliveEnemies;
    j["nextSpawn"] = g.nextSpawn;
    j["enemyAmt"] = g_stage.enemyListB.enemyAmt; // the stage record beside the game record
    j["towerCount"] = g.towerCount;
    j["bulletCount"] = g.bulletCount;
    j["pickupCount"] = g.pickupCount;

    // Made as arrays from the start so that a list without units is written as [] and not as null.
    json towers = json::array(), enemies = json::array(), souls = json::array(), bullets = json::array(),
         pickups = json::array(), lamps = json::array();
    for (int i = 0; i < kTowers; i++)
        if (g.tower[i].active) towers.push_back(towerJson(i, g.tower[i]));
    // Skipping free slots makes the place in the list differ from the slot: with slots 0 and 5
    // active, slot 5 is the second entry. A reader has to go by "slot".
    for (int i = 0; i < kEnemies; i++)
        if (g.enemy[i].active) enemies.push_back(enemyJson(i, g.enemy[i]));
    // Souls are written for every slot, whatever their state, so here the place in the list is the
    // slot number.
    for (int k = 0; k < kSouls; k++) souls.push_back(soulJson(k, g.soul[k]));
    for (int i = 0; i < kBullets; i++)
        if (g.bullet[i].active) bullets.push_back(bulletJson(i, g.bullet[i]));
    for (int i = 0; i < kPickups; i++)
        if (g.pickup[i].active) pickups.push_back(pickupJson(i, g.pickup[i]));
    for (int k = 0; k < kLamps; k++)
        if (g.lamps[k].present)
            lamps.push_back({{"col", g.lamps[k].col}, {"layer", g.lamps[k].layer}, {"row", g.lamps[k].row},
                             {"glow", g.lamps[k].glow}});
    // These assignments copy the lists, so they come after the loops; a unit added to a list later
    // would not reach the dump.
    j["tower"] = towers;
    j["enemy"] = enemies;
    j["soul"] = souls;
    j["bullet"] = bullets;
    j["pickup"] = pickups;
    j["lamps"] = lamps;
    return j;
}

} // namespace

int writeStateDump(const char* path, const char* const* talkLines, int talkLineCount) {
    json j = gameJson();
    j["language"] = language();
    json lines = json::array();
    // A null talkLines skips the loop and leaves "talkLines" as []. A null entry becomes an empty
    // string, so the later lines keep their places.
    for (int k = 0; talkLines && k < talkLineCount; k++) lines.push_back(talkLines[k] ? talkLines[k] : "");
    j["talkLines"] = lines;
    // Indents by one space per level. dump throws on a string that is not valid UTF-8, so talk
    // lines must hold whole characters; as the text is finished before the write, such a throw
    // comes before the file is touched.
    std::string text = j.dump(1) + "\n";
    return writeFileWhole(path, text.data(), text.size());
}
