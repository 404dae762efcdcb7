// recorder.h — recorded runs: what the player did, as an input script, from the one place where the
// sampled input enters the game each frame.
//
// A recording is an ordinary input script (input_script.h) that starts with header comments:
//   # Lanternward recording
//   # version Ver1.10a
//   # data 1f0c9a33d2b8e471       content hash of the data folder (state_check.h)
//   # random 3141592 0            the random sequence's seed and the numbers drawn before frame 1
//   # stage 3 1                   started on stage 3, hard (only when it was)
//   # score 41230                 a kept best clear's result (kept replays only)
//   # settings 255 200 1          music and effect volumes and the darkness option the stage
//                                 started with (kept replays only: the game record holds them)
// then one line per change of input on the frame it happened, and a "check" line every 600 frames
// and at every stage end. --script FILE takes the random position and the stage from the header
// when the command line does not give them, and says so up front when the data differ.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct PadState;

struct RecordingHeader {
    bool hasData = false;
    uint64_t data = 0;
    bool hasRandom = false;
    uint32_t seed = 0;
    uint64_t draws = 0;
    int stage = -1, mode = 0; // -1: from the title
    int score = -1;
    std::string version;
    bool hasSettings = false;
    int bgmVolume = 255, seVolume = 255, darkness = 1;
    std::string error; // "LINE: what is wrong" for a header line whose numbers are out of range
};

// At most this many numbers drawn before a recording's first frame. The generator is wound on one
// number at a time (about four seconds for this many); a stage draws some 40 a frame, so a session
// reaches it only after a hundred hours of play.
constexpr uint64_t kMaxRecordedDraws = 1000000000ull;

// Pure: the header comments at the top of a script (other comments and lines are passed over). A
// header line the game wrote but with numbers out of range sets `error` and is not taken.
RecordingHeader readRecordingHeader(std::string_view text);
std::string recordingHeaderText(const RecordingHeader& header);

// The data folder's hash as computed once at start; stage recordings carry it.
void setRecordingDataHash(uint64_t hash);

// Starts writing the whole run to `path` (0), or names the problem on stderr (-1). The header's random
// position is taken now. A fatal error later flushes the file and says where it is.
int startRecording(const std::string& path, int stage, int mode);
// Ends the file with a quit on the last frame that ran, and closes it; keeps a best clear that ended
// with the run. Safe to call when nothing is recorded.
void stopRecording();
const std::string& recordingPath(); // "" when no file is written

// Every stage played (not watched) is also recorded in memory, and a clear that enters the stage's
// three best is kept with keptReplayPath (save_data.h) as the run leaves the stage. On by default.
void keepBestClears(int on);

// ---- What the frame loop tells the recorder (pass = the main loop's pass, from 1) ----
void recordActive(int pass, int active);  // every updateFrame, before anything else
void recordSample(int pass, int mouseX, int mouseY, int buttons, const unsigned char keys[256],
                  const PadState& pad);
void recordAfterUpdate(int pass);         // at the end of updateFrame
void recordClose(int pass);               // the close button was taken this pass
void recordAnswer(int yes);               // a question was answered (g_answerWatch)
