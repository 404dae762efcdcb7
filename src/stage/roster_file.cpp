// The game's roster reader: the kit's file reading and message boxes around the text reader.
#include <cstdio>
#include <string>

#include "platform/kit.h"
#include "state/data_file.h"
#include "stage/roster.h"

void readRoster(const char* path, const PointMarks* marks) {
    std::string text;
    readDataFileOrExit(path, &text);
    RosterReport report{};
    DataError error{};
    int result = readRosterText(g_stage, text.data(), text.size(), &report, &error, marks);
    // Unknown keys keep their rows with kind or draw type 0; the player is told once per key.
    for (int i = 0; i < report.keysNoted; i++) {
        if (report.unknownKeyIsDraw[i]) {
            debugPrint("未知の描画の種類です : %s", report.unknownKeys[i]);
            messageBoxOk(tr("未知の描画の種類です"), tr("確認"));
        } else {
            debugPrint("未知の敵の種類です : %s", report.unknownKeys[i]);
            messageBoxOk(tr("未知の敵の種類です"), tr("確認"));
        }
    }
    if (result == 0) return;
    if (report.tooManyRows) {
        fatalMessageBox(tr("g_game.enemyListA.elementAmtが255を超えました。"), tr("確認"), path);
    }
    fatalDataError(path, error.line, error.what);
}

void expandRoster() {
    if (expandRoster(g_stage) == 0) return;
    char detail[64];
    std::snprintf(detail, sizeof detail, "the roster lists more than %d enemies", kSpawnEntries - 1);
    fatalMessageBox(tr("enemyListB.enemyAmt:バッファオーバーラン"), tr("確認"), detail);
}
