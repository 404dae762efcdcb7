// x_driver.cpp — Xvfb, xwininfo, xdotool and ImageMagick's import/compare, driven from the test.
#include "x_driver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

pid_t s_server = 0;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Bounds are wall-clock time: a loaded machine makes every look-up slower, not the bound longer.
struct Deadline {
    std::chrono::steady_clock::time_point end;
    explicit Deadline(int ms) : end(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
    bool passed() const { return std::chrono::steady_clock::now() >= end; }
};

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

std::string shellOutput(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool startXServer(int width, int height) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // -noreset: by default the server resets whenever its last client leaves, and a client that
        // connects meanwhile is refused. The game's window connects just after its chooser has left,
        // while the test's own look-ups come and go, and SDL, refused, shows the game nowhere.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                 "-noreset", (char*)nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return false;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return false;
    }
    s_server = pid;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

void stopXServer() {
    if (s_server <= 0) return;
    ::kill(s_server, SIGTERM);
    ::waitpid(s_server, nullptr, 0);
    s_server = 0;
}

// A program's code once it has been reaped: waitpid tells it only once, and every later ask (the
// report of why a step failed) must see the same code, not a default. -2000: not our child.
static std::map<pid_t, int> s_ended;

pid_t startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& logFile) {
    pid_t pid = ::fork();
    if (pid > 0) s_ended.erase(pid); // a number an earlier program had
    if (pid != 0) return pid;
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
        ::dup2(log, 1);
        ::dup2(log, 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

bool programRunning(pid_t pid, int& exitCode) {
    auto known = s_ended.find(pid);
    if (known != s_ended.end()) {
        exitCode = known->second;
        return false;
    }
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == 0) return true;
    exitCode = r == pid ? (WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status)) : -2000;
    s_ended[pid] = exitCode;
    return false;
}

int waitProgram(pid_t pid, int timeoutMs) {
    int code = 0;
    for (Deadline d(timeoutMs);; pause(50)) {
        if (!programRunning(pid, code)) return code;
        if (d.passed()) break;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    s_ended[pid] = -1000;
    return -1000;
}

std::string windowNamed(const std::string& name) {
    // The message box has no class to search by: its exact name in the X tree finds it.
    return shellOutput("xwininfo -root -tree 2>/dev/null | awk -v name=" + quoted("\"" + name + "\":") +
                       " 'index($0, name) { print $1; exit }'");
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    for (Deadline d(timeoutMs);; pause(100)) {
        if (condition()) return true;
        if (d.passed()) return false;
    }
}

std::string waitWindow(const std::string& name, pid_t program, int timeoutMs) {
    int code = 0;
    std::string id;
    waitUntil([&] {
        id = windowNamed(name);
        return !id.empty() || (program > 0 && !programRunning(program, code));
    }, timeoutMs);
    return id;
}

bool waitWindowGone(const std::string& name, int timeoutMs) {
    return waitUntil([&] { return windowNamed(name).empty(); }, timeoutMs);
}

bool waitViewable(const std::string& id, int timeoutMs) {
    return waitUntil([&] { return shellOutput("xwininfo -id " + id + " 2>/dev/null | grep -c IsViewable") == "1"; },
                     timeoutMs);
}

Geometry windowGeometry(const std::string& id) {
    Geometry g;
    std::istringstream in(shellOutput("xwininfo -id " + id +
                                      " | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}"
                                      " /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'"));
    in >> g.x >> g.y >> g.w >> g.h;
    return g;
}

bool focusWindow(const std::string& id) {
    unsigned long want = std::strtoul(id.c_str(), nullptr, 16);
    for (int tries = 0; tries < 10; ++tries) {
        shellOutput("timeout 20 xdotool windowfocus --sync " + id + " 2>/dev/null");
        std::string has = shellOutput("timeout 20 xdotool getwindowfocus 2>/dev/null");
        if (!has.empty() && std::strtoul(has.c_str(), nullptr, 10) == want) return true;
    }
    return false;
}

void moveMouse(const std::string& window, int x, int y) {
    shellOutput("timeout 20 xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
}

void clickAt(const std::string& window, int x, int y) {
    shellOutput("timeout 20 xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                " sleep 0.05 mousedown 1 sleep 0.1 mouseup 1");
}

void pressAt(const std::string& window, int x, int y) {
    // No --sync: in play the game warps the pointer back to the centre every frame, and a move to
    // where the pointer already stands would be waited for in vain.
    shellOutput("timeout 20 xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                " mousedown 1");
}

void releaseButton() { shellOutput("timeout 20 xdotool mouseup 1"); }

// The game window keeps the keyboard focus from the start (question boxes are answered by a key sent
// to the box itself), so a key needs no wait for the game to take the focus back.
void pressKey(const std::string&, const char* key) {
    shellOutput(std::string("timeout 20 xdotool keydown ") + key + " sleep 0.15 keyup " + key);
}

void holdKey(const std::string&, const char* key, bool down) {
    shellOutput(std::string("timeout 20 xdotool ") + (down ? "keydown " : "keyup ") + key);
}

bool answerBox(const std::string& box, const char* key) {
    // Judged by this box's id, not its name: the game may already have opened the next one.
    auto gone = [&] { return shellOutput("xwininfo -id " + box + " >/dev/null 2>&1 || echo gone") == "gone"; };
    for (int tries = 0; tries < 10; ++tries) {
        if (gone()) return true;
        // xdotool sends a key given with --window to that window alone, without moving the focus.
        shellOutput("timeout 20 xdotool key --window " + box + " " + key);
        if (waitUntil(gone, 5000)) return true;
    }
    return false;
}

namespace {
// Xlib's own handler ends the process on any error; a window that has gone by the time the message
// reaches the server is an answer ("not sent"), and the caller asks again.
int s_xError = 0;
int noteXError(Display*, XErrorEvent* e) {
    s_xError = e->error_code;
    return 0;
}
} // namespace

bool sendCloseButton(const std::string& id) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    s_xError = 0;
    XErrorHandler previous = XSetErrorHandler(noteXError);
    Window window = (Window)std::strtoul(id.c_str(), nullptr, 16);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    Status sent = XSendEvent(display, window, False, NoEventMask, &ev);
    XSync(display, False);
    XCloseDisplay(display);
    XSetErrorHandler(previous);
    return sent != 0 && s_xError == 0;
}

long differingPixels(const std::string& window, const std::string& cover, const std::string& framePng,
                     const std::string& xPng) {
    Geometry w = windowGeometry(window);
    if (w.w <= 0 || w.h <= 0) return -1;
    std::string expected = xPng + ".expected.png";
    shellOutput("import -window " + window + " " + quoted(xPng));
    shellOutput("convert " + quoted(framePng) + " -filter Triangle -resize " + std::to_string(w.w) + "x" +
                std::to_string(w.h) + "! " + quoted(expected));
    if (!cover.empty()) {
        Geometry b = windowGeometry(cover);
        int x1 = b.x - w.x, y1 = b.y - w.y, x2 = x1 + b.w - 1, y2 = y1 + b.h - 1;
        if (x2 >= 0 && y2 >= 0 && x1 < w.w && y1 < w.h) {
            std::string box = std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                              std::to_string(y2);
            for (const std::string& f : {xPng, expected})
                shellOutput("convert " + quoted(f) + " -fill black -draw 'rectangle " + box + "' " + quoted(f));
        }
    }
    std::string count = shellOutput("compare -metric AE -fuzz 8% " + quoted(xPng) + " " + quoted(expected) +
                                    " null: 2>&1");
    char* end = nullptr;
    long n = std::strtol(count.c_str(), &end, 10);
    return end == count.c_str() ? -1 : n;
}

long differingPixels(const std::string& pngA, const std::string& pngB) {
    std::string count = shellOutput("compare -metric AE -fuzz 8% " + quoted(pngA) + " " + quoted(pngB) +
                                    " null: 2>&1");
    char* end = nullptr;
    long n = std::strtol(count.c_str(), &end, 10);
    return end == count.c_str() ? -1 : n;
}
