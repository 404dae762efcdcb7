// Fuzz target: any bytes as a talk source, read as a before-wave and an after-wave script and checked
// against every stage. A refusal names a line inside the text and says what is wrong; an accepted
// script only holds steps the talk layer can draw.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_folder.h"
#include "state/game.h"
#include "talk/talk_scripts.h"

namespace {

void checkRefusal(const DataError& error, int lines) {
    FUZZ_CHECK(error.failed, "refused without a fault");
    FUZZ_CHECK(error.line >= 0 && error.line <= lines, "fault on line %d of %d", error.line, lines);
    FUZZ_CHECK(error.what[0] != 0 && std::memchr(error.what, 0, sizeof error.what), "fault without a message");
}

// The step count is checked first because it bounds the loop over the array. FUZZ_CHECK aborts, so
// each check can rely on those before it.
void checkSteps(const TalkScript& script) {
    FUZZ_CHECK(script.stepCount >= 0 && script.stepCount <= kTalkMaxSteps, "%d steps", script.stepCount);
    FUZZ_CHECK(script.talkSteps >= 0 && script.talkSteps <= script.stepCount, "%d talk steps", script.talkSteps);
    for (int i = 0; i < script.stepCount; i++) {
        const TalkStep& step = script.step[i];
        FUZZ_CHECK(step.colour >= 0 && step.colour <= 9, "colour %d", step.colour);
        FUZZ_CHECK(step.result >= -1 && step.result <= 4, "result %d", step.result);
        FUZZ_CHECK(step.lineCount >= 0 && step.lineCount <= 3, "%d lines", step.lineCount);
        for (int l = 0; l < step.lineCount; l++) {
            // The closing zero must be found before the width is measured, since a line without
            // one could be read beyond its buffer.
            FUZZ_CHECK(std::memchr(step.lines[l], 0, kTalkLineBytes) != nullptr, "line without its zero");
            FUZZ_CHECK(talkLineWidth(step.lines[l]) <= kTalkMaxLineWidth, "line too wide");
        }
        for (const TalkPortrait& p : step.portrait) {
            FUZZ_CHECK(p.speaker >= -1 && p.speaker < talkSpeakerCount, "speaker %d", p.speaker);
            // A speaker of -1 is accepted without looking at the other fields of the portrait.
            if (p.speaker < 0) continue;
            FUZZ_CHECK(p.sheet >= 0 && p.sheet <= 1 && p.cell >= 0 && p.cell <= 5, "portrait %d:%d", p.sheet, p.cell);
            FUZZ_CHECK(p.lit <= 1 && p.entering <= 1, "flags %d %d", p.lit, p.entering);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Shared by both readings and all inputs. Its contents are looked at only after a successful
    // parse, so what a refused text leaves behind does not matter.
    static TalkScript script;
    const char* text = reinterpret_cast<const char*>(data);
    int lines = 1;
    for (size_t i = 0; i < size; i++) lines += text[i] == '\n';
    for (int after = 0; after < 2; after++) {
        DataError error{};
        if (parseTalkScript(text, size, after, &script, &error) != 0) {
            checkRefusal(error, lines);
            continue;
        }
        FUZZ_CHECK(!error.failed, "accepted with a fault: %s", error.what);
        checkSteps(script);
        for (int stage = 0; stage < kStageCount; stage++) {
            // A new error for each stage keeps one refusal from passing for the next.
            DataError stageError{};
            if (checkTalkScript(stage, after, script, &stageError) != 0) checkRefusal(stageError, lines);
        }
    }
    return 0;
}
