// kit_hooks.h — the kit's hooks for the headless backend, the scripted runs and the tests: input
// put in by hand, the frames and pictures looked at from outside, SDL's virtual controller. Only the
// shell, the computer player, the benchmarks and the tests include it; the game's other layers see
// kit.h alone.
#pragma once

#include <cstdint>

// ---- Headless backend (tests and scripted runs) ---------------------------------------------

void headlessSetMouse(int x, int y);                // what mousePosition reports
void headlessSetButton(int bit, int down);          // bit 1 left, 2 right
void headlessSetKey(int scanCode, int down);
void headlessSetActive(int active);                 // what windowActive reports
void headlessRequestClose();                        // as if the close button were pressed
void headlessQueueAnswer(int yes);                  // answer of the next message box (default: Yes, OK)
void headlessPadConnect(int connected);              // a controller is plugged in (1) or out (0); out clears it
void headlessPadButton(int button, int down);       // KitPadButton
void headlessPadStick(int stick, float x, float y); // 0 left, 1 right; clamped to -1 .. 1
void headlessPadTrigger(int trigger, float value);  // 0 left, 1 right; clamped to 0 .. 1
void headlessSetPlayerKey(int scanCode, int down);  // what playerKeyDown reports while input is scripted
int headlessChooserAnswer(int mode);                // chooser clicks mode (0-3), then starts; -1 = close it
int headlessChooserLanguage(const char* code);      // the next chooser first clicks this language; -1 unknown
// Scripted controller runs: the chooser (when no answer is set above) and every question box while a
// controller is connected are answered with the controller, one pass of the script at a time; feed
// runs the next pass's commands and returns non-zero once the script is over. Null: answered at once.
void headlessPassFeed(int (*feed)());
// Tests: onText sees every drawTextWithFont text, onImage every picture handle drawn; null stops.
void setDrawWatch(void (*onText)(const char* text), void (*onImage)(int image));
const char* imageSourcePath(int image);             // the file a picture (or its strip) was read from; "" if made
int systemCursorShown();                            // 1 while showMouse left the system cursor shown
const uint32_t* framePixels();                      // the last presented frame, 800 x 600 ARGB
int saveFramePng(const char* path);                 // the last presented frame as PNG; 0 ok
int saveImagePng(int image, const char* path);      // an off-screen image as PNG (without alpha); 0 ok

// ---- Window backend tests -------------------------------------------------------------------

// A virtual controller of SDL's own, found by the window like one plugged in (the window must be
// open). 0 ok, -1 when none can be made. Axis 0 left x, 1 left y, 2 right x, 3 right y, -1 .. 1.
int virtualPadAttach();
int virtualPadAxis(int axis, float value);
int virtualPadButton(int button, int down);         // KitPadButton
void virtualPadDetach();
// 1 while the game-drawn question box (a controller is connected) is on screen waiting for its answer;
// safe to read from another thread.
int drawnBoxShown();
