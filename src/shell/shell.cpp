// shell.cpp — the shell's globals and the user's folder.
#include "shell/shell.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

Input g_input;
Scene g_currentScene = SCENE_NONE;
Scene g_nextScene = SCENE_NONE;
uint8_t g_returnedFromGame = 0;
uint8_t g_quitRequested = 0;
Fade g_fadeIn;
Fade g_fadeOut;
int g_screenWidth = 800;
int g_screenHeight = 600;
int g_displayMode = 0;
char g_versionText[32] = "Ver1.10a";

static std::string s_userDir;
static bool s_userDirChosen = false;

static std::string defaultUserDir() {
    const char* home = std::getenv("LANTERNWARD_HOME");
    if (home && *home) return home;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/lanternward";
    const char* user = std::getenv("HOME");
    if (user && *user) return std::string(user) + "/.local/share/lanternward";
    return "lanternward-user"; // no home at all: a folder beside the working directory
}

const std::string& userDir() {
    if (!s_userDirChosen) {
        s_userDir = defaultUserDir();
        s_userDirChosen = true;
    }
    return s_userDir;
}

void setUserDir(const std::string& folder) {
    s_userDir = folder.empty() ? defaultUserDir() : folder;
    s_userDirChosen = true;
}

std::string userFilePath(const char* name) {
    std::string path = userDir();
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name;
}

int makeUserFolder(const char* name) {
    std::string path = userFilePath(name);
    // Create every missing component, like mkdir -p.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return -1;
    }
    struct stat st;
    return (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? 0 : -1;
}
