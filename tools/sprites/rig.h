// A small 2.5D paper-doll rig: parts are placed in a character's own ground frame (a forward, b to its
// right, z up) and projected for one of the eight facings, then drawn far to near with banded shading.
// Every character, enemy or golem, is a list of such parts, so one look holds across all its pictures.
#pragma once
#include <vector>

#include "canvas.h"

struct View {
  double fx, fy;  // forward on the ground (screen x, screen y before foreshortening)
  double rx, ry;  // the character's right
};
View viewOf(int facing);  // 0 north, then clockwise

enum PartShape { kBall, kStick, kCone, kDot };

struct Part {
  PartShape shape = kBall;
  double a = 0, b = 0, z = 0;     // centre (ball, dot), base (cone), first end (stick)
  double ra = 1, rb = 1, hz = 1;  // half sizes along forward, right and up (ball); base radius (cone)
  double a2 = 0, b2 = 0, z2 = 0;  // second end (stick), apex (cone)
  Rgba col;
  double bias = 0;          // added to the depth: small values keep attached details above their base
  bool facingOnly = false;  // drawn only when its point faces the viewer more than `anchor`
  double anchorA = 0, anchorB = 0;
  bool flat = false;        // no shading bands
  int width = 1;            // stick thickness
};

struct Rig {
  std::vector<Part> parts;
  double headA = 0, headB = 0, headZ = 0;  // where the face picture is cut from
  void ball(double a, double b, double z, double ra, double rb, double hz, Rgba c, double bias = 0);
  void stick(double a, double b, double z, double a2, double b2, double z2, Rgba c, int width = 1, double bias = 0);
  void cone(double a, double b, double z, double r, double a2, double b2, double z2, Rgba c, double bias = 0);
  void dot(double a, double b, double z, Rgba c, double anchorA, double anchorB, double bias = 0.05);
};

// Draws the rig for one facing with its foot point at (footX, footY) of the canvas.
void drawRig(Canvas& c, const Rig& rig, int facing, double footX, double footY);
// Screen position of a rig point for one facing.
void projectPoint(int facing, double a, double b, double z, double footX, double footY, double* sx, double* sy);
