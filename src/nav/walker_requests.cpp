// Facing sectors and the re-route requests of walkers.
#include "nav/path_search.h"

int angleToSector(double a) {
    // Slightly below the odd multiples of pi/8, as decimal constants.
    if (a > -1.9625 && a <= -1.1775) return 0;
    if (a > -1.1775 && a <= -0.3925) return 1;
    if (a > -0.3925 && a <= 0.3925) return 2;
    if (a > 0.3925 && a <= 1.1775) return 3;
    if (a > 1.1775 && a <= 1.9625) return 4;
    if (a > 1.9625 && a <= 2.7475) return 5;
    // Sector 6 straddles the wrap at pi, so it takes both ends.
    if ((a > 2.7475 && a <= 3.15) || (a > -3.15 && a <= -2.7475)) return 6;
    if (a > -2.7475 && a <= -1.9625) return 7;
    return -1;
}

// ---- Route requests ---------------------------------------------------------------------------------

int rerouteDelayFor(double d2, int index) {
    if (index < 0) index = -index;
    // Squared limits for 33, 48 and 66 units; index 10 at d2 2000 waits 10 % 4 = 2.
    if (d2 <= 1089) return 0;
    if (d2 <= 2304) return index % 4;
    if (d2 <= 4356) return index % 9;
    return index % 15;
}

void requestReroute(byte* reroutePending, byte* rerouteNow, int* rerouteDelay, double cellX, double cellY, double x,
                    double y, int index) {
    double dx = cellX - x, dy = cellY - y;
    *reroutePending = 1;
    *rerouteNow = 0;
    *rerouteDelay = rerouteDelayFor(dx * dx + dy * dy, index);
}

// The check precedes the decrement, so a delay of 2 fires on the third call.
int advanceReroute(byte* reroutePending, byte* rerouteNow, int* rerouteDelay, double z) {
    if (*reroutePending) {
        if (*rerouteDelay <= 0) {
            *reroutePending = 0;
            *rerouteNow = 1;
        }
        (*rerouteDelay)--;
    }
    // While z is strictly between 0 and 32, rerouteNow stays set for a later call.
    if (*rerouteNow && !(z > 0 && z < 32)) {
        *rerouteNow = 0;
        return 1;
    }
    return 0;
}
