// lw_balance: the balance report from the build folder, for tuning the rosters.
//   lw_balance [stage [mode [plan]]]   (plan 1 autoplay, 2 no towers; none: everything)
#include "autoplay/autoplay.h"
#include "autoplay/balance_report.h"

#include <cstdio>
#include <initializer_list>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc == 1) return runBalanceReport(LW_BINARY_DIR, stdout);
    if (balanceOpen(LW_BINARY_DIR) != 0) return 1;
    int stage = std::atoi(argv[1]);
    printBalanceHeader(stdout);
    for (int mode = 0; mode < 2; mode++) {
        if (argc > 2 && std::atoi(argv[2]) != mode) continue;
        for (int plan : {AUTOPLAY_DEFEND, AUTOPLAY_NO_TOWERS}) {
            if (argc > 3 && std::atoi(argv[3]) != plan) continue;
            printBalanceRow(stdout, balanceRunStage(stage, mode, plan));
            std::fflush(stdout);
        }
    }
    balanceClose();
    return 0;
}
