// lw_balance: the balance report from the build folder, for tuning the rosters.
//   lw_balance [stage [mode [plan]]]   (plan 1 autoplay, 2 no towers; none: everything)
#include "shell/balance_report.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    int stage = argc > 1 ? std::atoi(argv[1]) : -1;
    int mode = argc > 2 ? std::atoi(argv[2]) : -1;
    int plan = argc > 3 ? std::atoi(argv[3]) : -1;
    return runBalanceReport(LW_BINARY_DIR, stdout, stage, mode, plan);
}
