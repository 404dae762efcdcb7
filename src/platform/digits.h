// digits.h — figures drawn from ten digit pictures: the HUD's counters, the result panel and the
// title's best scores.
#pragma once

// Number of decimal digits of v (0 has one); negative values count as 0.
int digitCount(long long v);
// `value` right-aligned: the units digit at unitsX, each further digit `step` pixels left of the one
// before, drawn from digits[0..9]. A negative value shows as 0.
void drawDigits(long long value, int unitsX, int y, int step, const int* digits);
