// recorder.cpp — writes the sampled input of every frame as script lines, to a file for the whole run
// and to memory for the stage being played, and keeps the stage's recording when it is a best clear.
#include "shell/recorder.h"

#include "audio/sound.h"
#include "platform/kit.h"
#include "shell/shell.h"
#include "shell/state_check.h"
#include "state/frame.h"
#include "state/game.h"
#include "state/save_data.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kCheckEvery = 600;

struct RecordedKey {
    int scanCode;
    const char* name; // as the input script writes it
};
constexpr RecordedKey kRecordedKeys[] = {
    {KEY_ESCAPE, "Escape"}, {KEY_BACKSPACE, "Backspace"}, {KEY_S, "S"}, {KEY_F, "F"},
    {KEY_END, "End"},       {KEY_1, "1"},                 {KEY_2, "2"}, {KEY_3, "3"},
};
constexpr int kKeyCount = int(sizeof kRecordedKeys / sizeof kRecordedKeys[0]);

// The controller's buttons as the input script names them (KitPadButton order).
constexpr const char* kPadButtonNames[PAD_BUTTON_COUNT] = {"A",  "B",  "X",  "Y",    "Start", "Back",
                                                           "L1", "R1", "Up", "Down", "Left",  "Right"};

// What the game sees of the input, as a replay's kit would hold it.
struct Held {
    int mouseX = 0, mouseY = 0;
    int buttons = 0;
    unsigned char keys[kKeyCount] = {};
    PadState pad = {}; // as padState reported it: a button a closed box still ignores is up
};

// One destination: the --record file (frames as the loop counts them) or the stage in memory (frames
// counted so that the stage set-up falls on frame 2, as in a run started with --stage).
struct Sink {
    bool on = false;
    int base = 0;            // frame = pass - base
    int file = -1;           // the file sink writes through this kit handle, the stage sink into text
    std::string text;
    int lastCheckPass = -1;
    bool endChecked = false; // the stage's end was checked
};

Sink s_file, s_stage;
std::string s_path;
uint64_t s_dataHash = 0;
bool s_keepBest = true;
Held s_expected;   // what a replay holds now: the last lines written, and the game's own warps
Held s_lastSample; // the input the frame before sampled
bool s_sampled = false;
int s_lastActive = 1;
bool s_activeKnown = false;
int s_lastPass = 0;
int s_stageIndex = 0, s_stageMode = 0;

bool s_fileWritten = false; // lines went to the file this frame

void emit(Sink& sink, int pass, const std::string& line) {
    if (!sink.on) return;
    if (sink.file >= 0) s_fileWritten = true;
    char frame[16];
    std::snprintf(frame, sizeof frame, "%d ", pass - sink.base);
    if (sink.file >= 0) {
        appendToFile(sink.file, frame);
        appendToFile(sink.file, (line + "\n").c_str());
    } else {
        sink.text += frame;
        sink.text += line;
        sink.text += '\n';
    }
}

void emitBoth(int pass, const std::string& line) {
    emit(s_file, pass, line);
    emit(s_stage, pass, line);
}

void emitCheck(Sink& sink, int pass) {
    if (!sink.on || sink.lastCheckPass == pass) return;
    sink.lastCheckPass = pass;
    emit(sink, pass, "check " + checkText(checkGameRecord()));
    flushFile(sink.file);
}

std::string mouseLine(int x, int y) { return "mouse " + std::to_string(x) + " " + std::to_string(y); }

// Nine significant digits read back to the very same float.
std::string padNumber(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(v));
    return text;
}

// The controller's lines that bring `from` to `to`. Connecting and disconnecting clear the state, so
// what follows a connect is written against a controller at rest.
void emitPadChanges(Sink& sink, int pass, const PadState& from, const PadState& to, bool all) {
    PadState was = from;
    if ((all && (to.connected || from.connected)) || (from.connected != 0) != (to.connected != 0)) {
        emit(sink, pass, to.connected ? "pad connect" : "pad disconnect");
        was = PadState{};
        was.connected = to.connected;
    }
    if (!to.connected) return;
    for (int b = 0; b < PAD_BUTTON_COUNT; ++b) {
        unsigned bit = 1u << b;
        if ((was.buttons & bit) != (to.buttons & bit))
            emit(sink, pass, std::string("pad ") + kPadButtonNames[b] + ((to.buttons & bit) ? " down" : " up"));
    }
    if (was.leftX != to.leftX || was.leftY != to.leftY)
        emit(sink, pass, "pad left-stick " + padNumber(to.leftX) + " " + padNumber(to.leftY));
    if (was.rightX != to.rightX || was.rightY != to.rightY)
        emit(sink, pass, "pad right-stick " + padNumber(to.rightX) + " " + padNumber(to.rightY));
    if (was.leftTrigger != to.leftTrigger) emit(sink, pass, "pad left-trigger " + padNumber(to.leftTrigger));
    if (was.rightTrigger != to.rightTrigger) emit(sink, pass, "pad right-trigger " + padNumber(to.rightTrigger));
}

// Lines that bring `from` to `to`; all of them when `all`.
void emitChanges(Sink& sink, int pass, const Held& from, const Held& to, bool all) {
    if (all || from.mouseX != to.mouseX || from.mouseY != to.mouseY) emit(sink, pass, mouseLine(to.mouseX, to.mouseY));
    for (int bit : {1, 2})
        if (all || (from.buttons & bit) != (to.buttons & bit))
            emit(sink, pass, std::string((to.buttons & bit) ? "down " : "up ") + (bit == 1 ? "left" : "right"));
    for (int k = 0; k < kKeyCount; ++k)
        if (all || from.keys[k] != to.keys[k])
            emit(sink, pass, std::string("key ") + kRecordedKeys[k].name + (to.keys[k] ? " down" : " up"));
    // The controller comes after the mouse: a recording whose first line connected it would have a
    // headless replay answer its chooser with the controller.
    emitPadChanges(sink, pass, from.pad, to.pad, all);
}

// What a frame wrote is on disk by its end: a crash loses at most the frame it happened in.
void flushFrame() {
    if (s_fileWritten) flushFile(s_file.file);
    s_fileWritten = false;
}

void fatalNote() {
    if (!s_file.on || s_file.file < 0) return;
    // The display gone is the end of the run, not a fault in it: the recording ends there whole and
    // replays to that frame.
    if (fatalExitCode() == kExitDisplayLost) emit(s_file, s_lastPass > 0 ? s_lastPass : 1, "quit");
    flushFile(s_file.file);
    std::fprintf(stderr, "lanternward: the run up to this error is recorded in %s; please attach it to the report\n",
                 s_path.c_str());
}

RecordingHeader headerNow(int stage, int mode) {
    RecordingHeader h;
    h.hasData = true;
    h.data = s_dataHash;
    h.hasRandom = true;
    h.seed = randomSeed();
    h.draws = randomDraws();
    h.stage = stage;
    h.mode = mode;
    h.version = g_versionText;
    return h;
}

// The stage starts on this pass (its set-up runs in this pass's update).
void startStageCopy(int pass, const Held& now) {
    s_stageIndex = g_selectedStage;
    s_stageMode = g_selectedMode;
    bool valid = s_stageIndex >= 0 && s_stageIndex < kStageCount && (s_stageMode == 0 || s_stageMode == 1);
    if (!s_keepBest || g_watchingReplay || !valid) {
        s_stage = Sink{};
        return;
    }
    s_stage = Sink{};
    s_stage.on = true;
    s_stage.base = pass - 2;
    // The settings the stage takes up as it opens, which its game record then holds.
    RecordingHeader header = headerNow(s_stageIndex, s_stageMode);
    header.hasSettings = true;
    header.bgmVolume = g_bgmVolume;
    header.seVolume = g_seVolume;
    header.darkness = g_saveData.darknessOption ? 1 : 0;
    s_stage.text = recordingHeaderText(header);
    // Frame 1 holds what the frame before sampled, frame 2 all of this frame's input.
    emit(s_stage, pass - 1, "active 1");
    emitChanges(s_stage, pass - 1, Held{}, s_lastSample, true);
    emitChanges(s_stage, pass, s_lastSample, now, true);
}

// The stage recording ends on this pass; a clear that enters the three best is kept, the others'
// places move down, and the one that falls out is removed.
void finishStageCopy(int pass) {
    if (!s_stage.on) return;
    emitCheck(s_stage, pass);
    emit(s_stage, pass, "quit");
    Sink done = s_stage;
    s_stage = Sink{};
    if (!g_game.cleared || g_watchingReplay) return;
    // Kept only with its save, at the rank its total took in the file as written.
    int stage = s_stageIndex, mode = s_stageMode;
    int place = savedClearPlace(stage, mode, g_game.scoreTotal);
    if (place < 0) return;
    std::string header = "# score " + std::to_string(g_game.scoreTotal) + "\n";
    // The score goes after the header's other lines, before the first command.
    std::string text = done.text;
    size_t cut = text.find("\n1 ");
    text.insert(cut == std::string::npos ? 0 : cut + 1, header);
    std::string path = keptReplayPath(stage, mode, place + 1);
    std::string folder = path.substr(0, path.rfind('/'));
    // The ranks move under the folder's lock, as the save is written: two copies keeping clears at
    // once take turns.
    int lock = makeUserFolder("save") == 0 ? folderLock(folder) : -1;
    if (lock >= 0) {
        removeFile(keptReplayPath(stage, mode, 3).c_str());
        for (int rank = 2; rank > place; --rank)
            renameFile(keptReplayPath(stage, mode, rank).c_str(), keptReplayPath(stage, mode, rank + 1).c_str());
    }
    if (lock < 0 || writeFileWholeLocked(path.c_str(), text.data(), text.size(), lock) != 0)
        std::fprintf(stderr, "lanternward: cannot keep the replay %s: %s\n", path.c_str(), std::strerror(errno));
    folderUnlock(lock);
}

} // namespace

RecordingHeader readRecordingHeader(std::string_view text) {
    RecordingHeader h;
    size_t pos = 0;
    int lineNumber = 0;
    auto refuse = [&](const std::string& what) {
        if (h.error.empty()) h.error = std::to_string(lineNumber) + ": " + what;
    };
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] != '#') break; // the header ends at the first command
        unsigned long long a = 0, b = 0;
        long long stage = 0, mode = 0, x = 0, y = 0, z = 0;
        long long score = 0;
        char word[64] = {};
        if (std::sscanf(line.c_str(), "# data %16llx", &a) == 1) {
            h.hasData = true;
            h.data = a;
        } else if (std::sscanf(line.c_str(), "# random %llu %llu", &a, &b) == 2) {
            if (a > 0xffffffffull) refuse("the random seed " + std::to_string(a) + " is beyond 4294967295");
            else if (b > kMaxRecordedDraws)
                refuse(std::to_string(b) + " numbers drawn before the first frame is beyond the " +
                       std::to_string(kMaxRecordedDraws) + " a recording may start after");
            else {
                h.hasRandom = true;
                h.seed = uint32_t(a);
                h.draws = b;
            }
        } else if (std::sscanf(line.c_str(), "# stage %lld %lld", &stage, &mode) == 2) {
            if (stage < 0 || stage >= kStageCount || (mode != 0 && mode != 1))
                refuse("'" + line + "' names no stage: the stage is 0-" + std::to_string(kStageCount - 1) +
                       " and the mode 0 or 1");
            else {
                h.stage = int(stage);
                h.mode = int(mode);
            }
        } else if (std::sscanf(line.c_str(), "# score %lld", &score) == 1) {
            if (score < 0 || score > INT32_MAX) refuse("the score " + std::to_string(score) + " is not 0-2147483647");
            else h.score = int(score);
        } else if (std::sscanf(line.c_str(), "# settings %lld %lld %lld", &x, &y, &z) == 3) {
            if (x < 0 || x > 255 || y < 0 || y > 255 || (z != 0 && z != 1))
                refuse("'" + line + "': the volumes are 0-255 and the darkness option 0 or 1");
            else {
                h.hasSettings = true;
                h.bgmVolume = int(x);
                h.seVolume = int(y);
                h.darkness = int(z);
            }
        } else if (std::sscanf(line.c_str(), "# version %63s", word) == 1) {
            h.version = word;
        }
    }
    return h;
}

std::string recordingHeaderText(const RecordingHeader& h) {
    char line[128];
    std::string text = "# Lanternward recording\n";
    text += "# version " + h.version + "\n";
    if (h.hasData) {
        std::snprintf(line, sizeof line, "# data %016" PRIx64 "\n", h.data);
        text += line;
    }
    if (h.hasRandom) {
        std::snprintf(line, sizeof line, "# random %" PRIu32 " %" PRIu64 "\n", h.seed, h.draws);
        text += line;
    }
    if (h.stage >= 0) text += "# stage " + std::to_string(h.stage) + " " + std::to_string(h.mode) + "\n";
    if (h.score >= 0) text += "# score " + std::to_string(h.score) + "\n";
    if (h.hasSettings) {
        std::snprintf(line, sizeof line, "# settings %d %d %d\n", h.bgmVolume, h.seVolume, h.darkness);
        text += line;
    }
    return text;
}

void setRecordingDataHash(uint64_t hash) { s_dataHash = hash; }

int startRecording(const std::string& path, int stage, int mode) {
    int f = openGrowingFile(path.c_str());
    if (f < 0) {
        std::fprintf(stderr, "lanternward: --record: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return -1;
    }
    s_path = path;
    s_file = Sink{};
    s_file.on = true;
    s_file.file = f;
    // Passes a scripted controller spent in the chooser come before the recording's first frame.
    s_file.base = g_firstPass > 1 ? g_firstPass - 1 : 0;
    std::string header = recordingHeaderText(headerNow(stage, mode));
    header += "# replay: lanternward --headless --script " + path + "\n";
    appendToFile(f, header.c_str());
    flushFile(f);
    setFatalExitNote(fatalNote);
    return 0;
}

void stopRecording() {
    // A best clear still on screen when the run ends is kept as well.
    if (s_stage.on) {
        if (g_currentScene == SCENE_GAME && g_game.cleared) finishStageCopy(s_lastPass);
        s_stage = Sink{};
    }
    if (s_file.on) {
        emit(s_file, s_lastPass > 0 ? s_lastPass : 1, "quit");
        closeGrowingFile(s_file.file);
        s_file = Sink{};
        setFatalExitNote(nullptr);
    }
    s_path.clear();
    s_sampled = false;
    s_activeKnown = false;
    s_lastPass = 0;
    s_expected = Held{};
    s_lastSample = Held{};
}

const std::string& recordingPath() { return s_path; }

void keepBestClears(int on) { s_keepBest = on != 0; }

void recordActive(int pass, int active) {
    s_lastPass = pass;
    if (g_watchingReplay) return;
    if (!s_activeKnown || active != s_lastActive) {
        if (s_activeKnown || !active) emitBoth(pass, active ? "active 1" : "active 0");
        s_activeKnown = true;
        s_lastActive = active;
    }
}

void recordSample(int pass, int mouseX, int mouseY, int buttons, const unsigned char keys[256],
                  const PadState& pad) {
    if (g_watchingReplay) return;
    Held now;
    now.pad = pad;
    if (!now.pad.connected) now.pad = PadState{};
    now.mouseX = mouseX;
    now.mouseY = mouseY;
    now.buttons = buttons & 3;
    for (int k = 0; k < kKeyCount; ++k) now.keys[k] = keys[kRecordedKeys[k].scanCode] ? 1 : 0;

    if (g_nextScene == SCENE_GAME) {
        s_file.endChecked = false;
        startStageCopy(pass, now);
    }
    emitChanges(s_file, pass, s_expected, now, !s_sampled);
    if (s_stage.on && pass - s_stage.base > 2) emitChanges(s_stage, pass, s_expected, now, false);
    s_sampled = true;
    s_expected = now;
    s_lastSample = now;
}

void recordAfterUpdate(int pass) {
    if (g_watchingReplay) return;
    // The game may have moved the pointer; a replay's kit holds that until the next line.
    mousePosition(&s_expected.mouseX, &s_expected.mouseY);

    for (Sink* sink : {&s_file, &s_stage})
        if (sink->on && (pass - sink->base) % kCheckEvery == 0) emitCheck(*sink, pass);

    if (g_currentScene != SCENE_GAME) return flushFrame();
    if (g_game.cleared || g_game.lost) {
        for (Sink* sink : {&s_file, &s_stage})
            if (sink->on && !sink->endChecked) {
                sink->endChecked = true;
                emitCheck(*sink, pass);
            }
    }
    // The stage is left: the title opens next pass.
    if (g_nextScene == SCENE_TITLE) {
        emitCheck(s_file, pass);
        finishStageCopy(pass);
    }
    flushFrame();
}

void recordClose(int pass) {
    if (g_watchingReplay) return;
    emitBoth(pass, "close");
}

void recordAnswer(int yes) {
    if (g_watchingReplay) return;
    emitBoth(s_lastPass, yes ? "answer yes" : "answer no");
    // A question answered with a scripted controller ran passes of its own; a replay answers it at
    // once, so the frames after it are counted as if it had taken none.
    int taken = g_loopPass - s_lastPass;
    if (taken > 0) {
        s_file.base += taken;
        s_stage.base += taken;
    }
}
