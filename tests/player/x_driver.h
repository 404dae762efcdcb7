// x_driver.h — a private X server and the real input a person gives it: the test's hands and eyes.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Starts Xvfb on a free display and points DISPLAY at it. Returns false when it does not start.
bool startXServer(int width, int height);
void stopXServer();

// Runs a shell command and returns what it printed on standard output.
std::string shellOutput(const std::string& command);
bool onPath(const char* program);

// Starts a program with extra environment entries ("NAME=value"); its output goes to logFile.
pid_t startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& logFile);
// True while the program runs; once it has ended, exitCode holds its code (-signal when killed), on
// every later call too.
bool programRunning(pid_t pid, int& exitCode);
// Waits up to timeoutMs for the program to end; returns its exit code, or kills it and returns -1000.
int waitProgram(pid_t pid, int timeoutMs);

// Asks the condition every 100 ms until it holds (true) or timeoutMs of wall-clock time have passed.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

// The top-level window with exactly this name, as hex id; empty when there is none.
std::string windowNamed(const std::string& name);
// Waits until the window appears (or the program ends, or timeoutMs pass).
std::string waitWindow(const std::string& name, pid_t program, int timeoutMs);
// Waits until the window is mapped and shown.
bool waitViewable(const std::string& id, int timeoutMs);
// Waits until no window of that name is left.
bool waitWindowGone(const std::string& name, int timeoutMs);

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
};
Geometry windowGeometry(const std::string& id);

// Real input through the XTEST extension (xdotool). Positions are relative to the window. Keys go to
// the window that holds the focus: the game's, given once with focusWindow and never moved.
// focusWindow gives it until X reports it held; false when it never was.
bool focusWindow(const std::string& id);
void clickAt(const std::string& window, int x, int y);
// The two halves of a click, for a press given while a question box stops the game: the pointer
// events wait in the game's queue and count on its first frame after the box.
void pressAt(const std::string& window, int x, int y);
void releaseButton();
void moveMouse(const std::string& window, int x, int y);
void pressKey(const std::string& window, const char* key);
void holdKey(const std::string& window, const char* key, bool down);
// Answers the question box "確認" with a key (Escape = No, Return = Yes) sent to the box alone, so the
// game window keeps the focus; pressed again until the box has gone. False when it never went.
bool answerBox(const std::string& box, const char* key);
// The window manager's close button: the WM_DELETE_WINDOW message a window manager sends.
// False when it was not delivered (no server, or the window has gone): ask again.
bool sendCloseButton(const std::string& id);

// Photographs the window through X into xPng and counts the pixels that differ by more than 8 %
// from the game's own frame framePng (scaled to the window). Where the cover window (the question
// box) lies over the window, both pictures are blacked out. Returns -1 when a picture is missing.
long differingPixels(const std::string& window, const std::string& cover, const std::string& framePng,
                     const std::string& xPng);
// The pixels that differ by more than 8 % between two pictures of one size; -1 when one is missing.
long differingPixels(const std::string& pngA, const std::string& pngB);
