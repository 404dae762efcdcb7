// save_data.cpp — reading and writing the save record.
#include "state/save_data.h"

#include "platform/kit.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the save file is the little-endian record as it is");

SaveData g_saveData;

namespace {

constexpr const char* kSaveName = "save/gsd.dat";

// A save that exists but could not be read is never written over: the player's progress is in it.
bool s_saveUnreadable = false;

// The record as the file held it when last read or written here: what this copy of the game changed
// since is what g_saveData holds beyond it.
SaveData s_base;

int s_failures = 0;
const char* s_problem = nullptr;
int s_problemsShown = 0; // problems told so far, failed or not

// The clear whose total insertBestScore put in, waiting for its write; and where the last written
// clear's total stands in the file's three.
struct ClearTotal {
    int stage = -1, mode = 0, total = 0;
};
ClearTotal s_pending, s_written;
int s_writtenPlace = -1;

// Why a record cannot be the player's: "" when every value is one the game writes.
std::string damageIn(const SaveData& s, size_t size) {
    if (size != sizeof s)
        return "is " + std::to_string(size) + " bytes, not " + std::to_string(sizeof s);
    if (s.unlockedStages < 1 || s.unlockedStages > kStageCount)
        return "opens " + std::to_string(s.unlockedStages) + " stages (1-" + std::to_string(kStageCount) + ")";
    if (s.bgmVolume < 0 || s.bgmVolume > 255 || s.seVolume < 0 || s.seVolume > 255)
        return "holds the volumes " + std::to_string(s.bgmVolume) + " and " + std::to_string(s.seVolume) + " (0-255)";
    if (s.darknessOption > 1) return "holds the darkness option " + std::to_string(s.darknessOption) + " (0 or 1)";
    for (int i = 0; i < 64; ++i)
        for (int m = 0; m < 2; ++m)
            if (s.stageRecords[i].modes[m].cleared > 1)
                return "holds the cleared mark " + std::to_string(s.stageRecords[i].modes[m].cleared) + " for stage " +
                       std::to_string(i) + " (0 or 1)";
    return "";
}

void setMissingFileDefaults(SaveData& s) {
    s.bgmVolume = 255;
    s.seVolume = 255;
    s.unlockedStages = 1;
    s.darknessOption = 1;
}

// The file as it is now. 1 read whole and sound, 0 missing, -1 could not be read (errno), -2 damaged
// (`why` says how).
int readRecord(const std::string& path, SaveData& out, std::string* why) {
    // One byte more than the record, to tell a longer file.
    static unsigned char bytes[sizeof(SaveData) + 1];
    size_t got = 0;
    if (readFileBytes(path.c_str(), bytes, sizeof bytes, &got) != 0) return errno == ENOENT ? 0 : -1;
    std::memcpy(&out, bytes, std::min(got, sizeof out));
    std::string damage = damageIn(out, got);
    if (damage.empty()) return 1;
    if (why) *why = damage;
    return -2;
}

void noteProblem(const char* problem, bool failure) {
    s_failures += failure ? 1 : 0;
    s_problem = problem;
    s_problemsShown++;
}

// A damaged file goes aside under a name of its own (gsd.dat.damaged, then .damaged.2 ...), so that
// nothing in it is lost and the game starts afresh beside it.
void setAside(const std::string& path, const std::string& why) {
    std::string folder = path.substr(0, path.rfind('/'));
    int lock = folderLock(folder);
    std::string aside;
    SaveData again;
    // Under the lock, and only if it is still the damaged file: another copy may have replaced it.
    if (lock >= 0 && readRecord(path, again, nullptr) == -2) {
        for (int n = 1; n < 1000 && aside.empty(); ++n) {
            std::string name = path + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
            char probe = 0;
            size_t got = 0;
            if (readFileBytes(name.c_str(), &probe, 1, &got) != 0 && errno == ENOENT) aside = name;
        }
        if (!aside.empty() && renameFile(path.c_str(), aside.c_str()) != 0) aside.clear();
    }
    folderUnlock(lock);
    if (aside.empty()) {
        fprintf(stderr, "lanternward: %s %s and could not be set aside; playing without saving so it is not lost\n",
                path.c_str(), why.c_str());
        s_saveUnreadable = true;
    } else {
        fprintf(stderr, "lanternward: %s %s; it was kept as %s and the game starts from a new save\n", path.c_str(),
                why.c_str(), aside.c_str());
    }
    noteProblem(trKey("セーブデータが壊れていたため、別の名前で残して新しく始めます"), false);
}

// This copy's changes since the base, applied to the record on disk: the best scores it added go
// among the file's, cleared marks and open stages only grow, and the settings are this copy's when it
// changed them, else the file's.
SaveData merged(const SaveData& disk, const SaveData& base, const SaveData& ours) {
    SaveData out = ours;
    out.unlockedStages = std::max(disk.unlockedStages, ours.unlockedStages);
    bool settingsChanged = ours.bgmVolume != base.bgmVolume || ours.seVolume != base.seVolume ||
                           ours.darknessOption != base.darknessOption;
    if (!settingsChanged) {
        out.bgmVolume = disk.bgmVolume;
        out.seVolume = disk.seVolume;
        out.darknessOption = disk.darknessOption;
    }
    for (int i = 0; i < 64; ++i)
        for (int m = 0; m < 2; ++m) {
            const ModeRecord &d = disk.stageRecords[i].modes[m], &b = base.stageRecords[i].modes[m],
                             &o = ours.stageRecords[i].modes[m];
            ModeRecord& r = out.stageRecords[i].modes[m];
            r.cleared = d.cleared | o.cleared;
            // The scores this copy added: its three less the base's three, as multisets.
            std::vector<int32_t> left(b.bestScores, b.bestScores + 3), added;
            for (int32_t v : o.bestScores) {
                auto hit = std::find(left.begin(), left.end(), v);
                if (hit != left.end()) left.erase(hit);
                else added.push_back(v);
            }
            std::memcpy(r.bestScores, d.bestScores, sizeof r.bestScores);
            for (int32_t v : added) {
                int place = bestScorePlace(r.bestScores, v);
                if (place < 0) continue;
                for (int j = 2; j > place; --j) r.bestScores[j] = r.bestScores[j - 1];
                r.bestScores[place] = v;
            }
        }
    return out;
}

} // namespace

void readSaveFile() {
    std::string path = userFilePath(kSaveName);
    SaveData file;
    std::string why;
    int state = readRecord(path, file, &why);
    s_saveUnreadable = state == -1;
    if (state == -1)
        fprintf(stderr, "lanternward: cannot read %s: %s; playing without saving so it is not lost\n", path.c_str(),
                strerror(errno));
    if (state == -2) setAside(path, why);
    if (state == 1) g_saveData = file;
    else setMissingFileDefaults(g_saveData);
    s_base = g_saveData;
}

int writeSaveFile() {
    std::string path = userFilePath(kSaveName);
    std::string folder = path.substr(0, path.rfind('/'));
    auto report = [](const char* what, const std::string& name) {
        fprintf(stderr, "lanternward: progress not saved: %s %s: %s\n", what, name.c_str(), strerror(errno));
        noteProblem(trKey("セーブできませんでした。この進行状況はゲームを終えると失われます"), true);
        s_pending = ClearTotal{};
        return -1;
    };
    if (s_saveUnreadable) {
        errno = EACCES;
        return report("will not replace the unreadable", path);
    }
    if (createFolders(folder) != 0) return report("cannot create the folder", folder);
    // Read, changed and written under the folder's lock: what another copy of the game saved in the
    // meantime stays, and this copy's changes go on top of it.
    int lock = folderLock(folder);
    if (lock < 0) return report("cannot lock the folder", folder);
    SaveData disk;
    std::string why;
    int state = readRecord(path, disk, &why);
    if (state == -1 || state == -2) {
        int error = errno;
        folderUnlock(lock);
        errno = state == -1 ? error : EINVAL;
        return report(state == -1 ? "cannot read again" : "the file changed to a damaged one:", path);
    }
    SaveData result = state == 1 ? merged(disk, s_base, g_saveData) : g_saveData;
    int written = writeFileWholeLocked(path.c_str(), &result, sizeof result, lock);
    int error = errno;
    folderUnlock(lock);
    errno = error;
    if (written != 0) return report("cannot write", path);
    g_saveData = result;
    s_base = result;
    // Where the clear's total stands among the file's three: the last of its equals.
    s_written = s_pending;
    s_writtenPlace = -1;
    if (s_pending.stage >= 0)
        for (int i = 0; i < 3; ++i)
            if (result.stageRecords[s_pending.stage].modes[s_pending.mode].bestScores[i] == s_pending.total)
                s_writtenPlace = i;
    s_pending = ClearTotal{};
    return 0;
}

int savedClearPlace(int stageIndex, int mode, int total) {
    bool same = s_written.stage == stageIndex && s_written.mode == mode && s_written.total == total;
    return same ? s_writtenPlace : -1;
}

int saveFailures() { return s_failures; }
const char* lastSaveProblem() { return s_problem; }
int saveProblemsTold() { return s_problemsShown; }

void noteSettingsNotSaved() {
    noteProblem(trKey("設定を保存できませんでした"), true);
}

int bestScorePlace(const int32_t scores[3], int total) {
    for (int i = 0; i < 3; ++i)
        if (scores[i] < total) return i;
    return -1;
}

int insertBestScore(int stageIndex, int mode, int total) {
    if (stageIndex < 0 || stageIndex >= 64 || mode < 0 || mode > 1) return -1;
    int32_t* scores = g_saveData.stageRecords[stageIndex].modes[mode].bestScores;
    int i = bestScorePlace(scores, total);
    if (i < 0) return -1;
    for (int j = 2; j > i; --j) scores[j] = scores[j - 1];
    scores[i] = total;
    s_pending = ClearTotal{stageIndex, mode, total};
    return i;
}

std::string keptReplayPath(int stageIndex, int mode, int rank) {
    char name[64];
    std::snprintf(name, sizeof name, "save/stage%02d-%s-%d.replay", stageIndex, mode ? "hard" : "normal", rank);
    return userFilePath(name);
}

bool replayKept(int stageIndex, int mode, int rank) {
    char byte = 0;
    size_t got = 0;
    return readFileBytes(keptReplayPath(stageIndex, mode, rank).c_str(), &byte, 1, &got) == 0 && got == 1;
}

void saveStageCleared(int stageIndex, int mode) {
    if (stageIndex < 0 || stageIndex >= kStageCount || mode < 0 || mode > 1) return;
    g_saveData.stageRecords[stageIndex].modes[mode].cleared = 1;
    if (stageIndex < kStageCount - 1)
        g_saveData.unlockedStages = std::max<int32_t>(g_saveData.unlockedStages, stageIndex + 2);
    writeSaveFile();
}
