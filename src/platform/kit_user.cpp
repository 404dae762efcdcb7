// kit_user.cpp — where the player's files live, the program's own folder, and whole or growing files.
#include "platform/kit.h"
#include "platform/kit_internal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Settles on one folder for the player's files and builds paths inside it, and wraps the file
// system calls for making folders, reading, renaming, removing and listing. The folder is shared
// state, fixed by the first userDir() call or by setUserDir(), whichever comes first, and a later
// setUserDir() replaces it. Files written bit by bit go through a small table of open streams,
// addressed by the handle openGrowingFile() returns. Removing, renaming and closing such a file
// end in kit::syncUserFiles(), so that the browser's stored copy follows on a web page.
std::string s_userDir;
bool s_userDirChosen = false;

// A variable that is set but empty counts as unset. With only HOME=/home/a set, the result is
// /home/a/.local/share/lanternward.
std::string defaultUserDir() {
    const char* home = std::getenv("LANTERNWARD_HOME");
    if (home && *home) return home;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/lanternward";
    const char* user = std::getenv("HOME");
    if (user && *user) return std::string(user) + "/.local/share/lanternward";
    return "lanternward-user"; // no home at all: a folder beside the working directory
}

} // namespace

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

// Makes each missing parent in turn: "/a/b" tries "/a", then "/a/b". Starting at 1 keeps a leading
// slash from yielding an empty first part. Folders already there are no error, so repeated calls
// succeed.
int createFolders(const std::string& folder) {
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/') continue;
        std::string part = folder.substr(0, i);
        if (::mkdir(part.c_str(), 0755) == 0) continue;
        if (errno != EEXIST) return -1;
        // Something is there already: a file in the way is named as such, not as a missing right.
        struct stat st;
        if (::stat(part.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return -1;
        }
    }
    // The loop alone does not prove success: an empty name never enters it, and a dangling link
    // answers EEXIST, so the whole path is checked once more.
    struct stat st;
    int found = ::stat(folder.c_str(), &st);
    if (found == 0 && S_ISDIR(st.st_mode)) return 0;
    if (found == 0) errno = ENOTDIR;
    return -1;
}

int makeUserFolder(const char* name) { return createFolders(userFilePath(name)); }

std::string executableFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

int folderExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string makeScratchFolder(const char* stem) {
    // mkdtemp overwrites the X's in place, so it needs this writable string.
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    return made ? made : "";
}

int removeFile(const char* path) {
    if (std::remove(path) != 0) return -1;
    kit::syncUserFiles();
    return 0;
}
int renameFile(const char* from, const char* to) {
    if (std::rename(from, to) != 0) return -1;
    kit::syncUserFiles();
    return 0;
}

// Reads at most size bytes; a shorter file still returns 0, and *got tells how many arrived.
int readFileBytes(const char* path, void* bytes, size_t size, size_t* got) {
    *got = 0;
    FILE* f = std::fopen(path, "rb");
    if (!f) return -1;
    *got = std::fread(bytes, 1, size, f);
    std::fclose(f);
    return 0;
}

int readFileText(const std::string& path, std::string* text) {
    text->clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    char buffer[1 << 16];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last, short read already fails the stream, yet gcount() still counts its bytes, so
        // they are appended before the loop tests again.
        text->append(buffer, size_t(in.gcount()));
    }
    return in.bad() ? -1 : 0;
}

std::vector<std::string> filesBelow(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, error), end;
         !error && it != end; it.increment(error))
        if (it->is_regular_file(error)) names.push_back(fs::relative(it->path(), folder, error).generic_string());
    // Directory order is unspecified; sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
constexpr int kGrowingFiles = 4;
// The index is the handle, and a null entry is a free slot.
FILE* s_growing[kGrowingFiles] = {};
} // namespace

int openGrowingFile(const char* path) {
    int handle = 0;
    while (handle < kGrowingFiles && s_growing[handle]) ++handle;
    if (handle == kGrowingFiles) {
        errno = EMFILE;
        return -1;
    }
    // "w" empties an existing file. A failed open leaves null here, so the slot stays free.
    s_growing[handle] = std::fopen(path, "w");
    return s_growing[handle] ? handle : -1;
}

void appendToFile(int handle, const char* text) {
    if (handle >= 0 && handle < kGrowingFiles && s_growing[handle]) std::fputs(text, s_growing[handle]);
}

void flushFile(int handle) {
    if (handle >= 0 && handle < kGrowingFiles && s_growing[handle]) std::fflush(s_growing[handle]);
}

void closeGrowingFile(int handle) {
    if (handle < 0 || handle >= kGrowingFiles || !s_growing[handle]) return;
    std::fclose(s_growing[handle]);
    // Frees the slot for the next open, which may hand out the same number again; a closed handle
    // must not be kept.
    s_growing[handle] = nullptr;
    kit::syncUserFiles();
}
