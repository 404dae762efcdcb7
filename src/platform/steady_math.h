#pragma once
// The elementary functions the simulation uses, computed by the game itself, so that every build
// (the desktop's and the browser's, whatever C library is under them) gives the same last bit and a
// recorded run replays everywhere. Each is within 1 ulp of the exact result. Drawing may go on using
// the C library's own functions.
//
// steadySin and steadyCos are accurate for |x| < 823550 (2^19 times pi/2), far past any angle of the
// game; beyond that the argument is first reduced modulo the double nearest 2 pi, deterministic but no
// longer the true sine. A NaN or an infinity gives NaN. steadyAtan2 keeps the C library's rules for
// zeros, infinities and NaN.

double steadySin(double x);
double steadyCos(double x);
double steadyAtan2(double y, double x);
