/*
 * Draws a list of solid parts as a picture for one of eight facings. The Rig methods append parts
 * and draw nothing; drawRig later turns the facing into ground axes, sorts the parts by depth,
 * projects their points and paints them in that order, so nearer parts cover farther ones. Depth
 * comes from the ground position plus the part's bias and leaves out height.
 */
#include "rig.h"

#include <algorithm>
#include <cmath>

// Screen y grows downwards, so facing 0 looks along (0, -1) with the right hand at (1, 0). Facing
// 2 looks along (1, 0), which turns the right side, (0, 1), towards the viewer.
View viewOf(int facing) {
  double t = facing * M_PI / 4.0;
  return {std::sin(t), -std::cos(t), std::cos(t), std::sin(t)};
}

void Rig::ball(double a, double b, double z, double ra, double rb, double hz, Rgba c, double bias) {
  Part p;
  p.shape = kBall, p.a = a, p.b = b, p.z = z, p.ra = ra, p.rb = rb, p.hz = hz, p.col = c, p.bias = bias;
  parts.push_back(p);
}

void Rig::stick(double a, double b, double z, double a2, double b2, double z2, Rgba c, int width, double bias) {
  Part p;
  p.shape = kStick, p.a = a, p.b = b, p.z = z, p.a2 = a2, p.b2 = b2, p.z2 = z2, p.col = c, p.width = width;
  p.bias = bias, p.flat = true;
  parts.push_back(p);
}

void Rig::cone(double a, double b, double z, double r, double a2, double b2, double z2, Rgba c, double bias) {
  Part p;
  p.shape = kCone, p.a = a, p.b = b, p.z = z, p.ra = r, p.a2 = a2, p.b2 = b2, p.z2 = z2, p.col = c, p.bias = bias;
  parts.push_back(p);
}

void Rig::dot(double a, double b, double z, Rgba c, double anchorA, double anchorB, double bias) {
  Part p;
  p.shape = kDot, p.a = a, p.b = b, p.z = z, p.col = c, p.bias = bias, p.flat = true;
  p.facingOnly = true, p.anchorA = anchorA, p.anchorB = anchorB;
  parts.push_back(p);
}

// Ground distance is halved on the way down the screen but height is not: at facing 4, a = 4 and z
// = 10 give sy = footY + 2 - 10.
void projectPoint(int facing, double a, double b, double z, double footX, double footY, double* sx, double* sy) {
  View v = viewOf(facing);
  *sx = footX + a * v.fx + b * v.rx;
  *sy = footY + 0.5 * (a * v.fy + b * v.ry) - z;
}

// Larger means nearer the viewer. The halving in projectPoint is left out because it would not
// change the order.
static double depthOf(const View& v, double a, double b) { return a * v.fy + b * v.ry; }

// An ellipse with three tone bands lit from the upper left.
static void shadedEllipse(Canvas& c, double cx, double cy, double rx, double ry, Rgba col, bool flat) {
  Rgba dark = shade(col, 0.7), light = shade(col, 1.16);
  int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
  int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
      double d = nx * nx + ny * ny;
      if (d > 1.0) continue;
      Rgba t = col;
      if (!flat && rx >= 1.4 && ry >= 1.4) {
        // Grows towards the upper left: nx = -0.5, ny = -0.6 gives 0.675 and the light tone, the
        // opposite point gives -0.675 and the dark one.
        double light01 = -0.45 * nx - 0.75 * ny;
        if (light01 < -0.42) t = dark;
        else if (light01 > 0.5 && d > 0.15) t = light;
      }
      c.blend(x, y, t);
    }
}

void drawRig(Canvas& c, const Rig& rig, int facing, double footX, double footY) {
  View v = viewOf(facing);
  std::vector<size_t> order(rig.parts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&](size_t i) {
    const Part& p = rig.parts[i];
    double a = p.a, b = p.b;
    if (p.shape == kStick) a = (p.a + p.a2) / 2, b = (p.b + p.b2) / 2;
    // Rounding to thousandths makes depths that differ by sine and cosine noise compare equal; the
    // stable sort then keeps such parts in the order they were added.
    return std::round((depthOf(v, a, b) + p.bias) * 1000.0);
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return key(x) < key(y); });
  for (size_t i : order) {
    const Part& p = rig.parts[i];
    // Hides details on the far side: a dot at a = 3, b = 0 with its anchor at 0, 0 has depth 3 at
    // facing 4 and is drawn, but -3 at facing 0 and is skipped.
    if (p.facingOnly && depthOf(v, p.a, p.b) <= depthOf(v, p.anchorA, p.anchorB) + 0.12) continue;
    double sx, sy;
    projectPoint(facing, p.a, p.b, p.z, footX, footY, &sx, &sy);
    switch (p.shape) {
      case kBall: {
        // Half width of the turned ellipsoid's outline. At facing 0 with ra 4, rb 2 and hz 3 it is
        // 2, and ry below becomes sqrt(9 + 4), about 3.6.
        double rx = std::sqrt(std::pow(v.fx * p.ra, 2) + std::pow(v.rx * p.rb, 2));
        double dy = 0.5 * std::sqrt(std::pow(v.fy * p.ra, 2) + std::pow(v.ry * p.rb, 2));
        double ry = std::sqrt(p.hz * p.hz + dy * dy);
        // The floor of 0.6 keeps thin parts visible and keeps shadedEllipse from dividing by zero.
        shadedEllipse(c, sx, sy, std::max(0.6, rx), std::max(0.6, ry), p.col, p.flat);
        break;
      }
      case kStick: {
        double ex, ey;
        projectPoint(facing, p.a2, p.b2, p.z2, footX, footY, &ex, &ey);
        // Thickness is made of copies shifted sideways, so it widens upright sticks but mostly
        // overlaps itself on level ones.
        for (int w = 0; w < p.width; ++w)
          drawLine(c, int(std::floor(sx)) + w, int(std::floor(sy)), int(std::floor(ex)) + w, int(std::floor(ey)), p.col);
        break;
      }
      case kCone: {
        double ex, ey;
        projectPoint(facing, p.a2, p.b2, p.z2, footX, footY, &ex, &ey);
        double r = p.ra;
        fillPolygon(c, {sx - r, sy, sx + r, sy, ex + 0.5, ey}, p.col);
        // Drawn after the body so the darker base covers the polygon's straight lower edge.
        fillEllipse(c, sx, sy, r, std::max(0.8, r * 0.35), shade(p.col, 0.8));
        break;
      }
      case kDot:
        c.blend(int(std::floor(sx)), int(std::floor(sy)), p.col);
        break;
    }
  }
}
