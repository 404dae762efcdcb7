/*
 * Counts the digits, then peels them off from the units leftward, so 120 draws 0, 2, 1.
 */
#include "platform/digits.h"

#include "platform/kit.h"

int digitCount(long long v) {
    int n = 1;
    for (long long p = 10; v >= p; p *= 10) {
        n++;
        if (p > 900000000000000000LL) break; // the next power would not fit
    }
    return n;
}

void drawDigits(long long value, int unitsX, int y, int step, const int* digits) {
    // A negative remainder would index before digits[0].
    if (value < 0) value = 0;
    int n = digitCount(value);
    for (int k = 0; k < n; k++) {
        drawImage(unitsX - step * k, y, digits[value % 10], 1);
        value /= 10;
    }
}
