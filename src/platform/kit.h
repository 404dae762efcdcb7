// kit.h — the only door from the game to the machine.
//
// Window, software drawing, fonts, input, sound, data files and the few operating-system services
// the game uses. Two backends sit behind these declarations, chosen before kitInit: the SDL2 window
// and a headless one (no window, no audio device, input supplied by the caller). Both run the same
// drawing and mixing code. Handles are ints, negative on failure. Coordinates are frame pixels
// (800 x 600, origin top-left, y down) whatever the window scale. Texts are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Configuration (before kitInit) ---------------------------------------------------------

void setGraphMode(int width, int height, int colourBits, int refreshRate); // frame size of the back buffer
void setWindowed(int flag);                         // 1 windowed, 0 full screen (letterboxed)
void setWindowScale(double scaleX, double scaleY);  // window size factor; scaleY -1 = same as scaleX
void setWindowSize(int width, int height);          // starting window size in screen points; 0, 0 = frame x scale
void setWindowPlace(int x, int y);                  // starting top-left; used only where it lies on a screen
void clearWindowPlace();                            // the window starts centred (the default)
void setFrameScaling(int mode);                     // how the frame fills the window: KitScaling
void setWindowTitle(const char* caption);           // window caption
void setWindowIcon(int resourceNumber);             // the game's icon (only 102 exists)
void setUserCloseEnabled(int flag);                 // 0: the close button only raises closeRequested
void setLogFileOutput(int flag);                    // 0: no log file (the kit never writes one)
void kitUseHeadless(int flag);                      // 1: the headless backend (no window, no device)
void setDataRoot(const char* folder);               // relative content paths ("data/...") resolve here

// ---- Life -----------------------------------------------------------------------------------

int kitInit();                                      // opens window (or headless frame) and devices; -1 on failure
void kitEnd();                                      // closes everything kitInit opened; safe to call twice
// The one way the program ends early: the message (if any) as one line on standard error, the kit
// closed, then the process ends with `code` (1 for a data file the game cannot use, -1 for the rest).
// A fatal error raised while the first one closes the game says its message and ends the process at
// once with the first code.
[[noreturn]] void fatalExit(int code, const char* message);
void setFatalExitNote(void (*note)());             // runs after fatalExit's message, before the kit closes
// The window's display went away under the running game (its X server ended or the connection
// broke): the message, the note, and the process ends at once with kExitDisplayLost, leaving alone
// a window that no longer exists.
constexpr int kExitDisplayLost = 4;
[[noreturn]] void displayLostExit();
int fatalExitCode();                                // while a note runs: the code the program ends with
// A message box the game cannot go on after: "lanternward: <text>" on standard error first (with the
// detail in brackets, such as the file it is about), then the box until OK (headless: none), then
// fatalExit(-1). A second one while the first is shown skips its box.
[[noreturn]] void fatalMessageBox(const char* text, const char* caption, const char* detail = nullptr);
int processMessages();                              // pumps window events; non-zero once the program must end
int closeRequested(int reset);                      // 1 once after the close button / Alt+F4; reset 1 clears it
int windowActive();                                 // 1 while the window has focus (headless: as set)
void* windowHandle();                               // native window owning the message boxes (may be null)

// The window can take any size; the frame keeps its shape, centred between black bars. Smooth fills
// as much as fits, filtered; sharp shows the largest whole multiple that fits with nearest samples
// (and as much as fits, still nearest, when the window is smaller than the frame). Full screen is
// the desktop's own, never a display-mode change. HiDPI screens get their full pixel count.
enum KitScaling { SCALING_SMOOTH = 0, SCALING_SHARP = 1 };
constexpr int kMinWindowWidth = 320, kMinWindowHeight = 240; // no window gets smaller
int windowPlacement(int* x, int* y, int* w, int* h); // a window's place and size now; -1 full screen, headless or none

// ---- Input ----------------------------------------------------------------------------------

void showMouse(int flag);                           // show or hide the system cursor
void mousePosition(int* x, int* y);                 // cursor position in frame pixels
void setMousePosition(int x, int y);                // warp; the next mousePosition reports (x, y)
int mouseButtons();                                 // bit 1 left, bit 2 right
void readAllKeys(unsigned char keys[256]);          // 1 per held key by scan code (1 Esc, 14 BS, 31 S, 33 F, 207 End)

enum KitKey { KEY_ESCAPE = 1, KEY_1 = 2, KEY_2 = 3, KEY_3 = 4, KEY_BACKSPACE = 14, KEY_S = 31, KEY_F = 33, KEY_END = 207 };

// While input is scripted (a replay playing in the window), the window's mouse, buttons, keys and
// controllers no longer change what mousePosition, mouseButtons, readAllKeys and padState report: only
// the headlessSet* and headlessPad* calls do, from no controller connected when it is turned on.
// playerKeyDown still reads the person's own keyboard (headless: the keys headlessSetPlayerKey set).
void setScriptedInput(int flag);
int playerKeyDown(int scanCode);                    // 1 while the person holds the key

// ---- Controller -----------------------------------------------------------------------------

// Game controllers come and go while the game runs; several may be connected, and the first one
// whose button or stick is used drives until it is unplugged. padState reports the driving one
// (or, before any is used, the first connected), all zero when none is connected.
enum KitPadButton {
    PAD_A, PAD_B, PAD_X, PAD_Y, PAD_START, PAD_BACK, PAD_L1, PAD_R1, PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT,
    PAD_BUTTON_COUNT
};
struct PadState {
    int connected;                   // 1 while a controller is there
    unsigned buttons;                // bit (1 << KitPadButton) per held button
    float leftX, leftY, rightX, rightY; // sticks, -1 .. 1, y down positive; no dead zone applied
    float leftTrigger, rightTrigger; // 0 .. 1
};
void padState(PadState* out);
int padCount();                                     // controllers connected now

// ---- Random ---------------------------------------------------------------------------------

int randomInt(int n);                               // uniform integer 0 ... n inclusive
void seedRandom(uint32_t seed);                     // makes randomInt repeatable (--seed)
// Where the random sequence stands: its seed (one is drawn at start when none was given) and how many
// numbers the generator has given since. seedRandomAt(seed, draws) puts it back exactly there.
uint32_t randomSeed();
uint64_t randomDraws();
void seedRandomAt(uint32_t seed, uint64_t draws);

// ---- Pictures -------------------------------------------------------------------------------

int loadImage(const char* path, int flag);          // PNG or BMP (8/24/32-bit); -1 when missing or broken
int loadImageStrip(const char* path, int count, int across, int down, int cellW, int cellH,
                   int* handles, int flag);         // cells cut row by row into handles[count]; -1 on failure
int subImage(int x, int y, int w, int h, int image); // a rectangle sharing the picture's pixels
int imageSize(int image, int* w, int* h);           // 0 and the size, -1 for a bad handle
int makeScreen(int w, int h, int alpha);            // off-screen drawable image, cleared to black (alpha 0 if alpha)
// A value that changes whenever the picture's pixels may have changed or its handle was given to
// another picture; 0 for a bad handle. Something made from a picture is still good while it holds.
uint64_t imageStamp(int image);
// The pixels of a picture other than the back buffer, for the caller to change in place: rows of
// 0xAARRGGBB (straight alpha), pitch in pixels; null for a bad handle. Valid until the picture is
// freed; fetch it again after any draw from or into the picture before changing the pixels again.
uint32_t* imagePixelsForWriting(int image, int* w, int* h, int* pitch);
constexpr int kBackBuffer = -2;                     // the draw target presentFrame shows
int setDrawTarget(int target);                      // later draws go to this image or kBackBuffer
int drawTarget();                                   // the image later draws go to, or kBackBuffer
void clearScreen();                                 // the draw target becomes black (and the clip rectangle applies)
void presentFrame();                                // shows the back buffer; waits for the retrace (window) or not (headless)
void freeAllImages(int flag);                       // releases every picture and off-screen image

// Whole picture with its top-left at (x, y). transparent 1: use its alpha / the transparent colour.
void drawImage(int x, int y, int image, int transparent);
void drawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent);
// Centred at (cx, cy), scaled and rotated clockwise by angle (radians); flip mirrors horizontally.
void drawImageRotated(double cx, double cy, double scale, double angle, int image, int transparent, int flip);
// The picture point (pivotX, pivotY) lands on (x, y); scaled and rotated about it.
void drawImageRotatedPivot(double x, double y, double pivotX, double pivotY, double scale, double angle,
                           int image, int transparent, int flip);
// Mapped onto the corners top-left, top-right, bottom-right, bottom-left (two triangles).
void drawImageQuad(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                   int image, int transparent);
void drawBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled); // right and bottom exclusive
void drawCircle(int cx, int cy, int radius, uint32_t colour, int filled);

uint32_t makeColor(int r, int g, int b);            // colour value for boxes, circles and texts
enum KitBlend { BLEND_NONE = 0, BLEND_ALPHA = 1, BLEND_ADDITIVE = 2, BLEND_SUBTRACTIVE = 3, BLEND_MULTIPLY = 4, BLEND_MULTIPLY_ALPHA = 11 };
void setBlendMode(int mode, int param);             // KitBlend; param 0-255 (the opacity for alpha)
void setDrawBright(int r, int g, int b);            // colour multiplier, 255 = unchanged
void setDrawArea(int x1, int y1, int x2, int y2);   // clip rectangle (right and bottom exclusive)
void resetDrawArea();                               // clip = the whole draw target
void setDrawFilter(int mode);                       // 0 nearest, 1 bilinear
void setTransparentColor(int r, int g, int b);      // colour shown transparent in pictures without alpha
// 1 when the draw target was cleared whole by clearScreen and nothing was drawn into it since.
int drawTargetIsClear();
// 1 when draws are plain: no blend, no bright, the clip the whole target, the usual transparent
// colour. Plain draws of pictures onto a cleared target give the same pixels on any cleared target
// of that size without alpha, which lets a caller keep them as a picture of their own.
int drawStateIsPlain();

// ---- Drawing on the kit's worker threads ----------------------------------------------------

// Between beginDrawBatch and endDrawBatch the picture, box and circle draws are collected and then
// drawn by the kit's threads, each taking bands of rows; the pixels are exactly those of drawing
// the calls one by one in order. Whatever needs the pixels sooner (text, imagePixels, presentFrame)
// draws what was collected first. endDrawBatch returns once everything is drawn.
void beginDrawBatch();
void endDrawBatch();
void setDrawThreads(int count);                     // threads that draw (1 = the caller alone), 1 .. 8
int drawThreads();                                  // default: the processors, at most 4 (LANTERNWARD_DRAW_THREADS)
// The instruction set the drawing kernels run on; every path draws the same pixels. The default is
// the best the processor runs, lowered by LANTERNWARD_DRAW_PATH=baseline|avx2|avx512. setDrawPath
// takes the asked path or, when the processor lacks it, the best it runs, and returns the one taken.
enum KitDrawPath { DRAW_PATH_BASELINE = 0, DRAW_PATH_AVX2 = 1, DRAW_PATH_AVX512 = 2 };
int setDrawPath(int path);
int drawPath();
int bestDrawPath();                                 // the best path this processor runs
// Draws what a batch holds, then runs work over bands [y1, y2) that together cover the picture's
// rows, on the kit's threads; work may change only its own rows. -1 for a bad handle.
int drawRowBands(int image, void (*work)(uint32_t* px, int pitch, int w, int y1, int y2, void* ctx), void* ctx);

// A picture may have at most this many pixels (4096 x 4096, 64 MB unpacked; the game's largest has
// under a million): a larger one is refused naming the file, before it is unpacked.
constexpr uint64_t kMaxPicturePixels = 4096ull * 4096;

// ---- Text -----------------------------------------------------------------------------------

int createFont(const char* face, int size, int thickness, int type, int charset, int edgeSize, int italic,
               int handle);                         // anti-aliased, edged font; -1 when no face is found
void drawTextWithFont(int x, int y, const char* text, uint32_t colour, int font, uint32_t edgeColour,
                      int vertical);                // text with its top-left at (x, y)
int textWidth(const char* text, int font);          // advance width of the text in pixels
void releaseHandle(int handle);                     // releases a font or a data-file handle

// ---- Sound ----------------------------------------------------------------------------------

int loadSound(const char* path, int buffers, int unused); // OGG, MP3 or PCM WAV with `buffers` play buffers; -1 on failure
enum KitPlay { PLAY_ONCE = 1, PLAY_LOOP = 3 };      // once in the background; looped, back to the loop point
int playSound(int sound, int type, int fromStart);  // KitPlay; -1 bad handle
int stopSound(int sound);                           // stops every play buffer of the sound
int setSoundVolume(int volume, int sound);          // 0 silent ... 255 full, logarithmic curve
int setLoopPosition(int milliseconds, int sound);   // where a looped play returns to
int soundPlaying(int sound);                        // 1 while any play buffer of the sound sounds
void freeAllSounds(int flag);                       // releases every sound
int mixAudio(int16_t* out, int frames);             // headless: pull frames of stereo 16-bit from the mixer
int audioDeviceRate();                              // samples per second of the mixer output

// ---- Data files -----------------------------------------------------------------------------

int openFile(const char* path, int flag);           // a text data file; -1 when it cannot be opened
int readLine(char* buffer, int size, int file);     // next line without CR/LF, cut to size-1 bytes; -1 at the end
void debugPrint(const char* format, ...);           // a debug line on standard error when LANTERNWARD_DEBUG is set

// ---- User files and folders -----------------------------------------------------------------

// The user's folder (config.ini, save/): --user-dir (setUserDir), $LANTERNWARD_HOME,
// $XDG_DATA_HOME/lanternward or ~/.local/share/lanternward. setUserDir("") goes back to the default.
const std::string& userDir();
void setUserDir(const std::string& folder);
std::string userFilePath(const char* name);        // userFilePath("save/gsd.dat") joins a name to it
int createFolders(const std::string& folder);       // like mkdir -p; 0 when the folder exists after, -1 failed
int makeUserFolder(const char* name);               // createFolders(userFilePath(name)); "" = the user folder
std::string executableFolder();                     // the running program's folder ("." when unknown)
int folderExists(const std::string& path);          // 1 when path names a folder (or a link to one), else 0
std::string environmentValue(const char* name);     // the environment variable's value; "" when unset
std::string makeScratchFolder(const char* stem);    // a new empty /tmp/<stem>-XXXXXX; "" on failure
int removeFile(const char* path);                   // a file or an empty folder; 0 ok, -1 failed
int renameFile(const char* from, const char* to);   // replaces `to` if it exists; 0 ok, -1 failed
// Up to `size` bytes from the start of the file into `bytes`, the count read in *got. 0 once the file
// was opened (a short file is not an error), -1 with errno set when it cannot be opened.
int readFileBytes(const char* path, void* bytes, size_t size, size_t* got);
// The whole file into *text. 0, or -1 with errno set when it cannot be read.
int readFileText(const std::string& path, std::string* text);
// Every regular file below `folder` (through linked folders too), relative to it with '/', sorted.
std::vector<std::string> filesBelow(const std::string& folder);
// A file written as it goes, such as a recording: opened empty, then appended to and flushed, so that
// what was flushed is on disk if the run ends badly. A handle, or -1 with errno set.
int openGrowingFile(const char* path);
void appendToFile(int handle, const char* text);
void flushFile(int handle);
void closeGrowingFile(int handle);

// ---- Words ----------------------------------------------------------------------------------

// Japanese ("ja") is the source language; another language is its catalogue data/lang/<code>.mo
// (gettext, keyed by the Japanese text) and its pictures under data/lang/<code>/, which loadImage
// takes instead of data/... wherever the language has its own. Japanese until set.
int setLanguage(const char* code);                  // 0 ok; -1 for a missing or broken catalogue (language unchanged)
const char* languageProblem();                      // why the last setLanguage failed ("" when it did not)
const char* language();                             // code of the language in use
int languageIsSource();                             // 1 while the language is Japanese
const char* tr(const char* japanese);               // the text in the language in use; the key when it has none
constexpr const char* trKey(const char* japanese) { return japanese; } // marks a key that tr() is given later
int listLanguages(char codes[][16], int capacity);  // "ja", then every data/lang/*.mo by code; the count
void languageOwnName(const char* code, char* out, int size); // its catalogue's word for "日本語"

// ---- Operating-system services --------------------------------------------------------------

int messageBoxYesNo(const char* text, const char* caption); // question icon; 1 Yes, 0 No
void messageBoxOk(const char* text, const char* caption);   // blocks until OK
int iniReadInt(const char* path, const char* section, const char* key, int fallback); // fallback when absent
int iniWriteString(const char* path, const char* section, const char* key, const char* value); // 0 ok, -1 failed
// The value as written (quotes removed, cut to size-1 bytes); returns its line number from 1, 0 when absent.
int iniReadString(const char* path, const char* section, const char* key, char* out, int size);
// Replaces the file at `path` with `size` bytes as one step, in a folder that must exist: a reader (or a
// second copy of the game) sees the old file or the new one, never a mix, and after a power cut one of
// the two is still there. Writers of one folder take turns under a lock. 0, or -1 with errno set.
int writeFileWhole(const char* path, const void* bytes, size_t size);
// The lock writeFileWhole takes on a folder, held from folderLock to folderUnlock, so that a read, a
// change and a write make one step for every other writer of the folder. A handle, or -1 with errno.
int folderLock(const std::string& folder);
void folderUnlock(int handle);
// writeFileWhole for a caller holding the folder's lock (its handle). Either write first removes the
// temporary files a writer killed half way left behind.
int writeFileWholeLocked(const char* path, const void* bytes, size_t size, int lock);
// Modal display-mode chooser with the four choices; onChoose(mode) runs on every click of a choice.
// Returns 1 when started, 0 when closed, -1 when no window can be shown.
int chooseDisplayMode(int initialMode, void (*onChoose)(int mode));
// The chooser also offers every language of listLanguages by its own name; a click sets the language
// at once (its own texts follow) and then calls onLanguage(code).
void setChooserLanguageHandler(void (*onLanguage)(const char* code));

// ---- Pictures from outside the drawing ------------------------------------------------------

const uint32_t* imagePixels(int image, int* w, int* h, int* pitch); // a picture's pixels (the darkness, tests)

// The headless backend's input, the scripted runs' and the tests' hooks are in platform/kit_hooks.h.
