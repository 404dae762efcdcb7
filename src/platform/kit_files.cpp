// kit_files.cpp — text data files read line by line, the debug line, and the INI file.
#include "platform/kit.h"
#include "platform/kit_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kit {

// Loads data files whole into memory and hands them out a line at a time, reads and edits INI
// text, and replaces files through a temporary copy and a rename. Open files sit in one shared
// table, and a handle is a base number plus the table index. INI reads parse the file afresh on
// each call. An INI write takes the folder lock, reads the lines, edits them in memory and passes
// the joined text to the locked writer, so the lock must cover the whole sequence.
constexpr int kFileBase = 0x50000000;

struct DataFile {
    std::vector<char> bytes;
    // Offset of the next unread byte; it equals the size of bytes once the file is used up.
    size_t pos = 0;
    // False marks a free slot. Released slots stay in the table, so the indexes inside other
    // handles remain valid.
    bool live = false;
};
static std::vector<DataFile> s_files;

// False means the number lies outside the table, which tells releaseHandle to try it as a font.
// Releasing a slot that is already free still returns true.
bool releaseFile(int handle) {
    int i = handle - kFileBase;
    if (i < 0 || size_t(i) >= s_files.size()) return false;
    s_files[i] = DataFile{};
    return true;
}

}  // namespace kit

using namespace kit;

// The disk file is closed before this returns, so later changes to it don't reach the handle. An
// empty file opens normally, and its first readLine returns -1.
int openFile(const char* path, int flag) {
    std::string full = resolvePath(path);
    FILE* f = fopen(full.c_str(), "rb");
    if (!f) return -1;
    DataFile df;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) df.bytes.insert(df.bytes.end(), buf, buf + n);
    // fread returns 0 both at the end and on an error, and ferror must be asked while the stream
    // is still open.
    bool bad = ferror(f) != 0;
    fclose(f);
    if (bad) return -1;
    df.live = true;
    // The lowest free slot is taken first, so the number of a released handle can come back for a
    // different file.
    for (size_t i = 0; i < s_files.size(); i++) {
        if (!s_files[i].live) {
            s_files[i] = std::move(df);
            return kFileBase + int(i);
        }
    }
    s_files.push_back(std::move(df));
    return kFileBase + int(s_files.size() - 1);
}

// Returns the length without the line ending. An empty line gives 0 and the end of the file gives
// -1, so a loop must stop on a negative result, not on 0.
int readLine(char* buffer, int size, int file) {
    int i = file - kFileBase;
    if (i < 0 || size_t(i) >= s_files.size() || !s_files[i].live || !buffer || size <= 0) return -1;
    DataFile& df = s_files[i];
    if (df.pos >= df.bytes.size()) return -1;
    size_t start = df.pos, end = start;
    while (end < df.bytes.size() && df.bytes[end] != '\n') end++;
    // For "ab\r\ncd" the first call finds the newline at 3, sets pos to 4 and returns "ab"; the
    // second runs to 6 and returns "cd"; the third returns -1.
    df.pos = end < df.bytes.size() ? end + 1 : end;
    size_t len = end - start;
    if (len > 0 && df.bytes[start + len - 1] == '\r') len--;
    // A line longer than the buffer is cut; the rest of that line is skipped, so the next call
    // still returns the next line of the file.
    if (len > size_t(size - 1)) len = size_t(size - 1);
    std::memcpy(buffer, df.bytes.data() + start, len);
    buffer[len] = 0;
    return int(len);
}

void releaseHandle(int handle) {
    if (releaseFile(handle)) return;
    releaseFont(handle);
}

void debugPrint(const char* format, ...) {
    // The environment is looked up once, on the first call; setting the variable later has no
    // effect.
    static const bool on = std::getenv("LANTERNWARD_DEBUG") != nullptr;
    if (!on || !format) return;
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
    size_t n = std::strlen(format);
    if (n == 0 || format[n - 1] != '\n') fputc('\n', stderr);
}

// ---- INI file: "[Section]" lines, "key=value" lines; names compare without case -----------------

namespace {

// The casts matter because isspace is undefined for negative char values. Text that is all blanks
// gives an empty string.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace((unsigned char)s[a])) a++;
    while (b > a && std::isspace((unsigned char)s[b - 1])) b--;
    return s.substr(a, b - a);
}

bool sameName(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

std::string iniPath(const char* path) {
    std::string p(path ? path : "");
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// Lines come back without their endings. A file that can't be opened gives an empty list and sets
// exists to false.
std::vector<std::string> readLines(const std::string& path, bool& exists) {
    std::vector<std::string> lines;
    FILE* f = fopen(path.c_str(), "rb");
    exists = f != nullptr;
    if (!f) return lines;
    std::string cur;
    int ch;
    while ((ch = fgetc(f)) != EOF) {
        if (ch == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(char(ch));
        }
    }
    // Keeps a last line that has no newline. A file that ends in a newline gets no extra empty
    // line.
    if (!cur.empty()) {
        if (cur.back() == '\r') cur.pop_back();
        lines.push_back(cur);
    }
    fclose(f);
    return lines;
}

// Section header name, or false when the line is not one.
bool sectionOf(const std::string& line, std::string& name) {
    std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    // "[ Video ]" has its bracket at 8, so seven characters are taken and trimmed to "Video". Text
    // after the bracket is ignored.
    name = trim(t.substr(1, close - 1));
    return true;
}

// Splits at the first equals sign, so "a = b=c" gives "a" and "b=c". A semicolon starts a comment
// only at the front of the line.
bool keyOf(const std::string& line, std::string& key, std::string& value) {
    std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return true;
}

}  // namespace

// The first matching key wins. The fallback is for a key that isn't found; a key whose value has
// no leading number gives 0.
int iniReadInt(const char* path, const char* section, const char* key, int fallback) {
    if (!section || !key) return fallback;
    bool exists;
    std::vector<std::string> lines = readLines(iniPath(path), exists);
    bool inSection = false;
    for (const std::string& line : lines) {
        std::string name, k, v;
        if (sectionOf(line, name)) {
            inSection = sameName(name, section);
        } else if (inSection && keyOf(line, k, v) && sameName(k, key)) {
            // The leading integer of the value, as the Windows INI reader gives it.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            if (end == v.c_str()) return 0;
            // long can be wider than int, so 3000000000 is held at 2147483647 instead of wrapping
            // in the cast.
            if (n > 0x7FFFFFFFL) n = 0x7FFFFFFFL;
            if (n < -0x7FFFFFFFL - 1) n = -0x7FFFFFFFL - 1;
            return int(n);
        }
    }
    return fallback;
}

// Returns the one-based line number of the key, or 0 when it isn't found, in which case out holds
// an empty string. A long value is cut to fit, and a null out still finds the line.
int iniReadString(const char* path, const char* section, const char* key, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    if (!section || !key) return 0;
    bool exists;
    std::vector<std::string> lines = readLines(iniPath(path), exists);
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); i++) {
        std::string name, k, v;
        if (sectionOf(lines[i], name)) {
            inSection = sameName(name, section);
        } else if (inSection && keyOf(lines[i], k, v) && sameName(k, key)) {
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            if (out && size > 0) {
                size_t n = std::min(v.size(), size_t(size - 1));
                std::memcpy(out, v.data(), n);
                out[n] = 0;
            }
            return int(i) + 1;
        }
    }
    return 0;
}

// Replaces the first matching key, else adds it to the section, else appends a new section. Other
// lines keep their text, but every line ending is written as "\r\n".
int iniWriteString(const char* path, const char* section, const char* key, const char* value) {
    if (!section || !key || !value || !path) return -1;
    std::string file = iniPath(path);
    // Read, changed and written under the folder's lock: a second copy of the game writing another
    // key at the same moment keeps its key.
    size_t slash = file.rfind('/');
    int lock = folderLock(slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash));
    if (lock < 0) return -1;
    bool exists;
    std::vector<std::string> lines = readLines(file, exists);
    std::string entry = std::string(key) + "=" + value;
    int sectionLine = -1, lastInSection = -1, keyLine = -1;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); i++) {
        std::string name, k, v;
        if (sectionOf(lines[i], name)) {
            inSection = sameName(name, section);
            if (inSection && sectionLine < 0) {
                sectionLine = int(i);
                lastInSection = int(i);
            }
        } else if (inSection) {
            // Blank lines don't move the insertion point. With "[A]", "x=1", "", "[B]" it stays at
            // 1, so a new key goes in at 2 and the blank line still separates the sections.
            if (!trim(lines[i]).empty()) lastInSection = int(i);
            if (keyLine < 0 && keyOf(lines[i], k, v) && sameName(k, key)) keyLine = int(i);
        }
    }
    if (keyLine >= 0) {
        lines[keyLine] = entry;
    } else if (sectionLine >= 0) {
        lines.insert(lines.begin() + lastInSection + 1, entry);
    } else {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    int result = writeFileWholeLocked(file.c_str(), text.data(), text.size(), lock);
    // Unlocking can change errno, so the writer's value is kept for the caller.
    int error = errno;
    folderUnlock(lock);
    errno = error;
    return result;
}

// Waits until the lock is free. The caller owns the returned descriptor and must give it to
// folderUnlock.
int folderLock(const std::string& folder) {
    // The folder is the lock: the files in it are new files after every rename.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    // A signal can interrupt the wait, which is then started again; other errors give up.
    while (flock(dir, LOCK_EX) != 0)
        if (errno != EINTR) {
            int error = errno;
            close(dir);
            errno = error;
            return -1;
        }
    return dir;
}

void folderUnlock(int handle) {
    if (handle < 0) return;
    flock(handle, LOCK_UN);
    close(handle);
}

namespace {

// "d/a.ini" gives "d", "/a.ini" gives "/" and a bare "a.ini" gives ".".
std::string folderOf(const std::string& file) {
    size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

// What a writer killed between making its temporary file and renaming it left behind: "NAME.XXXXXX".
// Only called under the folder's lock, so no other writer is half way through its own.
void removeLeftTemporaries(const std::string& file) {
    std::string folder = folderOf(file);
    std::string stem = file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1) + ".";
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // For "a.ini" the stem is "a.ini." and a match has exactly 12 characters, the last six
        // being those mkostemp fills in.
        if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0) continue;
        bool temporary = true;
        for (size_t i = stem.size(); i < name.size(); ++i)
            temporary = temporary && std::isalnum((unsigned char)name[i]);
        if (temporary) unlink((folder + "/" + name).c_str());
    }
    closedir(d);
}

} // namespace

// The lock is the descriptor from folderLock for this file's folder; it is also used to sync the
// folder and stays held on return. A failure before the rename leaves the old file as it was,
// while a failed folder sync returns -1 with the new content already in place.
int writeFileWholeLocked(const char* path, const void* bytes, size_t size, int lock) {
    std::string file(path);
    int failed = 0, error = 0;
    // Keeps the errno of the first failure, so later cleanup can't hide the cause.
    auto fail = [&] {
        if (!failed) error = errno;
        failed = 1;
    };
    removeLeftTemporaries(file);

    // A name of its own in the same folder, so the rename stays on one file system and no other
    // writer can truncate it.
    std::string temp = file + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        fail();
    } else {
        // mkostemp creates the file readable by its owner only, and the rename would carry that
        // mode over.
        if (fchmod(fd, 0644) != 0) fail();
        const char* p = static_cast<const char*>(bytes);
        size_t left = size;
        while (!failed && left > 0) {
            ssize_t n = write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write of 0 bytes sets no errno, so one is supplied and the loop ends instead
                // of spinning.
                if (n == 0) errno = EIO;
                fail();
                break;
            }
            p += n;
            left -= size_t(n);
        }
        // The new bytes are on disk before the name points at them.
        if (!failed && fsync(fd) != 0) fail();
        // Runs after a failure too, so the descriptor isn't leaked, and close can itself report a
        // write error.
        if (close(fd) != 0) fail();
        if (!failed && std::rename(temp.c_str(), file.c_str()) != 0) fail();
        if (failed) unlink(temp.c_str());
        // And the rename itself is on disk.
        if (!failed && lock >= 0 && fsync(lock) != 0) fail();
    }
    if (!failed) syncUserFiles();
    errno = error;
    return failed ? -1 : 0;
}

// Takes the lock itself. Code that already holds it must call writeFileWholeLocked, since a second
// open of the folder would wait for the first lock forever.
int writeFileWhole(const char* path, const void* bytes, size_t size) {
    int lock = folderLock(folderOf(path));
    if (lock < 0) return -1;
    int result = writeFileWholeLocked(path, bytes, size, lock);
    int error = errno;
    folderUnlock(lock);
    errno = error;
    return result;
}
