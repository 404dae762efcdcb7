// The busiest map frame: five planes of 32 x 32 chips over the whole screen (scrolled by a few pixels,
// so each plane touches 26 x 20 cells), a few dozen rotated sprites, and an 800 x 600 subtractive
// darkness overlay, drawn by the headless kit. "frame_budget_fraction" is the time per frame divided
// by one 60 Hz frame (16.7 ms); the goal is below 0.25. The fraction counts the drawing thread's own
// processor time, so other programs sharing the machine do not inflate it; the usual Time column
// shows the wall-clock time beside it.
#include "bench_figures.h"

#include "platform/kit.h"
#include "platform/kit_hooks.h"

namespace {

struct Scene {
    int chips[8];
    int sprite;
    int overlay;
};

// Chips as the map sheets hold them: the ground opaque, the upper planes partly transparent.
Scene makeScene() {
    kitUseHeadless(1);
    setGraphMode(800, 600, 32, 60);
    kitInit();
    freeAllImages(0);
    Scene s{};
    for (int i = 0; i < 8; i++) {
        s.chips[i] = makeScreen(32, 32, 1);
        setDrawTarget(s.chips[i]);
        setBlendMode(0, 255);
        if (i < 2) {
            drawBox(0, 0, 32, 32, makeColor(60 + i * 20, 120, 40), 1);
            drawBox(4, 4, 12, 12, makeColor(90, 150, 60), 1);
        } else {
            drawBox(8, 4 + i, 24, 28, makeColor(120, 100 + i * 10, 80), 1);
            drawCircle(16, 16, 6, makeColor(200, 180, 90), 1);
            setBlendMode(1, 128);
            drawBox(2, 2, 30, 8, makeColor(255, 255, 255), 1);
        }
    }
    s.sprite = makeScreen(32, 48, 1);
    setDrawTarget(s.sprite);
    setBlendMode(0, 255);
    drawCircle(16, 30, 12, makeColor(180, 60, 60), 1);
    s.overlay = makeScreen(800, 600, 0);
    setDrawTarget(s.overlay);
    for (int y = 0; y < 600; y += 20)
        drawBox(0, y, 800, y + 20, makeColor(y * 255 / 600, y * 255 / 600, y * 255 / 600), 1);
    setBlendMode(0, 255);
    drawCircle(400, 300, 160, makeColor(0, 0, 0), 1);
    setDrawTarget(-2);
    return s;
}

void drawMapFrame(const Scene& s, int frame) {
    int scrollX = -(frame % 32), scrollY = -((frame / 2) % 32);
    setBlendMode(0, 255);
    setDrawBright(255, 255, 255);
    setDrawFilter(0);
    clearScreen();
    for (int plane = 0; plane < 5; plane++)
        for (int row = 0; row < 20; row++)
            for (int col = 0; col < 26; col++) {
                int chip = plane == 0 ? (row + col) % 2 : 2 + (row * 7 + col * 3 + plane) % 6;
                drawImage(scrollX + col * 32, scrollY + row * 32, s.chips[chip], 1);
            }
    for (int i = 0; i < 40; i++)
        drawImageRotated(40 + (i * 97) % 720, 60 + (i * 53) % 480, 1.0, i * 0.3, s.sprite, 1, i & 1);
    setBlendMode(3, 200);
    drawImage(0, 0, s.overlay, 0);
    setBlendMode(0, 255);
    presentFrame();
}

void BM_BusiestMapFrame(benchmark::State& state) {
    Scene s = makeScene();
    int frame = 0;
    double seconds = 0;
    for (auto _ : state) {
        double t0 = figures::threadSeconds();
        drawMapFrame(s, frame++);
        seconds += figures::threadSeconds() - t0;
        benchmark::DoNotOptimize(framePixels());
    }
    figures::reportFrameShare(state, seconds / double(state.iterations()), 0.25);
    freeAllImages(0);
    kitEnd();
}
BENCHMARK(BM_BusiestMapFrame)->Unit(benchmark::kMillisecond);

}  // namespace
