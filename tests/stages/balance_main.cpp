// lw_balance: the balance report from the build folder, for tuning the rosters.
//   lw_balance [stage [mode [plan]]]   (plan 1 autoplay, 2 no towers; none: everything)
// It plays the data of $LANTERNWARD_TEST_DATA when that is set (a scratch copy of the stages, say),
// else this build's own.
#include "shell/balance_report.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    int stage = argc > 1 ? std::atoi(argv[1]) : -1;
    int mode = argc > 2 ? std::atoi(argv[2]) : -1;
    int plan = argc > 3 ? std::atoi(argv[3]) : -1;
    const char* data = std::getenv("LANTERNWARD_TEST_DATA");
    return runBalanceReport(data && *data ? data : LW_BINARY_DIR, stdout, stage, mode, plan);
}
