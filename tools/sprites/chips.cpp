// The map chip sheets (1024 chips of 32 x 32 per area) and the area lamps. Which chip is what is written
// down in content/chip_legend.md and content/chip_legend.txt, shared with the stage compiler.
#include <cmath>
#include <cstdio>
#include <functional>

#include "characters.h"
#include "groups.h"
#include "record_file.h"

namespace {

constexpr int T = 32;

struct Area {
  std::string name;
  std::vector<Rgba> ground, path, water, wall, upper, cliff, stone, deco, lamp;
  Rgba mist;
  std::string style, pathStyle, upperStyle, wallStyle, waterKind;
  int seed = 0;
};

Area readArea(const Record& r, int seed) {
  Area a;
  a.name = r.name;
  a.ground = r.colors("ground", 4), a.path = r.colors("path", 4), a.water = r.colors("water", 4);
  a.wall = r.colors("wall", 4), a.upper = r.colors("upper", 4), a.cliff = r.colors("cliff", 4);
  a.stone = r.colors("stone", 4), a.deco = r.colors("deco", 4), a.lamp = r.colors("lamp", 4);
  a.mist = r.color("mist");
  a.style = r.need("style"), a.pathStyle = r.need("pathstyle"), a.upperStyle = r.need("upperstyle");
  a.wallStyle = r.need("wallstyle"), a.waterKind = r.need("waterkind");
  a.seed = seed;
  return a;
}

// Value noise that wraps every 32 pixels, so every chip tiles with itself and its neighbours.
double smoothNoise(int x, int y, int cell, int seed) {
  int n = T / cell;
  double fx = double(x) / cell, fy = double(y) / cell;
  int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
  double tx = fx - x0, ty = fy - y0;
  tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
  auto v = [&](int i, int j) { return noise01(((i % n) + n) % n, ((j % n) + n) % n, seed); };
  double a = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * tx;
  double b = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * tx;
  return a + (b - a) * ty;
}

// ---- surfaces ----------------------------------------------------------------------------------

void groundSurface(Canvas& t, const Area& a, int variant) {
  const auto& g = a.ground;
  int s = a.seed * 100 + variant;
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double low = smoothNoise(x, y, 16, a.seed * 7 + variant) * 0.6 + smoothNoise(x, y, 8, a.seed * 5 + variant) * 0.4;
      double n = noise01(x, y, s);
      Rgba c = low > 0.64 ? mix(g[1], g[2], 0.5) : low < 0.34 ? mix(g[1], g[0], 0.3) : g[1];
      if (a.style == "cobble") c = g[1];
      if (n > 0.93) c = g[2];
      else if (n < 0.06) c = g[0];
      t.set(x, y, c);
    }
  if (a.style == "grass" || a.style == "field" || a.style == "marsh") {
    int tufts = a.style == "marsh" ? 5 : 9;
    for (int k = 0; k < tufts; ++k) {
      int x = int(hash3(k, variant, s) % 30) + 1, y = int(hash3(k, variant + 9, s) % 29) + 2;
      Rgba c = a.style == "field" && k % 3 == 0 ? g[3] : g[2];
      t.set(x, y, c), t.set(x, y - 1, c), t.set(x - 1, y, g[0] /*shadow*/), t.set(x + 1, y - 1, c);
    }
  } else if (a.style == "cobble") {
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 5; ++col) {
        int x0 = col * 8 - (row % 2) * 4, y0 = row * 8;
        double n = noise01(col + variant * 5, row, s);
        Rgba c = n > 0.7 ? g[2] : n < 0.25 ? mix(g[1], g[0], 0.4) : g[1];
        for (int y = 1; y < 7; ++y)
          for (int x = 1; x < 7; ++x) {
            bool corner = (x == 1 || x == 6) && (y == 1 || y == 6);
            if (!corner) t.set(((x0 + x) % T + T) % T, y0 + y, y == 1 ? shade(c, 1.1) : y == 6 ? shade(c, 0.8) : c);
          }
        for (int x = 0; x < 8; ++x) t.set(((x0 + x) % T + T) % T, y0, g[0]);
        for (int y = 0; y < 8; ++y) t.set(((x0) % T + T) % T, y0 + y, g[0]);
      }
  } else if (a.style == "flag") {
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 3; ++col) {
        int x0 = col * 16 - (row % 2) * 8, y0 = row * 16;
        for (int i = 0; i < 16; ++i) {
          t.set(((x0 + i) % T + T) % T, y0, g[0]);
          t.set(((x0) % T + T) % T, y0 + i, g[0]);
          t.set(((x0 + i) % T + T) % T, y0 + 1, g[2]);
        }
      }
    if (variant % 3 == 1)  // a crack
      for (int k = 0; k < 7; ++k) t.set(10 + k, 20 + (k * k) % 3, g[0]);
  }
}

void pathSurface(Canvas& t, const Area& a, int variant) {
  const auto& p = a.path;
  int s = a.seed * 300 + variant;
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double n = noise01(x, y, s);
      Rgba c = smoothNoise(x, y, 8, s) > 0.6 ? p[2] : p[1];
      if (n > 0.95) c = p[3];
      else if (n < 0.07) c = p[0];
      t.set(x, y, c);
    }
  if (a.pathStyle == "brick") {
    for (int row = 0; row < 8; ++row) {
      int off = (row % 2) * 4;
      for (int x = 0; x < T; ++x) t.set(x, row * 4 + 3, p[0]);
      for (int k = 0; k < 4; ++k) {
        int x = (k * 8 + off) % T;
        for (int y = 0; y < 3; ++y) t.set(x, row * 4 + y, p[0]);
        Rgba c = noise01(k, row, s) > 0.6 ? p[2] : p[1];
        for (int i = 1; i < 8; ++i) t.set((x + i) % T, row * 4, shade(c, 1.12));
      }
    }
  } else if (a.pathStyle == "plank") {
    for (int row = 0; row < 4; ++row) {
      Rgba c = noise01(row, variant, s) > 0.5 ? p[2] : p[1];
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < T; ++x) {
          Rgba v = y == 0 ? shade(c, 1.15) : y == 7 ? p[0] : c;
          if (noise01(x / 3, y + row * 8, s) > 0.9 && y > 1 && y < 6) v = shade(c, 0.9);
          t.set(x, row * 8 + y, v);
        }
      t.set(3, row * 8 + 3, p[0]), t.set(28, row * 8 + 3, p[0]);
    }
  } else if (a.pathStyle == "flag") {
    for (int row = 0; row < 4; ++row) {
      int off = (row % 2) * 6;
      for (int x = 0; x < T; ++x) t.set(x, row * 8 + 7, p[0]), t.set(x, row * 8, shade(t.get(x, row * 8), 1.1));
      for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 7; ++y) t.set((k * 11 + off) % T, row * 8 + y, p[0]);
    }
  } else {  // dirt: pebbles and wheel ruts
    for (int k = 0; k < 6; ++k) {
      int x = int(hash3(k, 1, s) % 30) + 1, y = int(hash3(k, 2, s) % 30) + 1;
      t.set(x, y, a.stone[2]), t.set(x + 1, y, a.stone[1]), t.set(x, y + 1, p[0]);
    }
  }
}

void waterSurface(Canvas& t, const Area& a, int variant) {
  const auto& w = a.water;
  int s = a.seed * 500 + variant;
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double low = smoothNoise(x, y, 16, s);
      Rgba c = low > 0.55 ? w[1] : mix(w[0], w[1], 0.4);
      if (a.waterKind == "cloud") c = low > 0.5 ? w[2] : w[1];
      t.set(x, y, c);
    }
  for (int k = 0; k < 4; ++k) {  // ripples
    int x = int(hash3(k, 3, s) % 26) + 2, y = int(hash3(k, 4, s) % 28) + 2;
    Rgba c = a.waterKind == "cloud" ? w[3] : w[2];
    for (int i = 0; i < 4; ++i) t.set(x + i, y, c);
    t.set(x + 1, y - 1, w[3]);
  }
  if (a.waterKind == "bog")
    for (int k = 0; k < 3; ++k) fillEllipse(t, 6 + 10 * k, 8 + 7 * (k % 2), 2, 1.2, a.ground[0]);
}

// Mask bits: 1 north, 2 east, 4 south, 8 west are set when that neighbour continues the same surface.
bool hasN(int m) { return m & 1; }
bool hasE(int m) { return m & 2; }
bool hasS(int m) { return m & 4; }
bool hasW(int m) { return m & 8; }

// Inside test for an autotiled surface with a ragged (or straight) edge on the open sides and rounded
// outer corners. Returns the distance to the nearest open edge (negative: outside).
double insideDepth(int x, int y, int m, double inset, bool ragged, int seed) {
  auto edge = [&](int along, int side) { return inset + (ragged ? noise01(along / 3, side, seed) * 2.2 : 0); };
  double d = 99;
  if (!hasN(m)) d = std::min(d, y - edge(x, 0));
  if (!hasS(m)) d = std::min(d, (T - 1 - y) - edge(x, 1));
  if (!hasW(m)) d = std::min(d, x - edge(y, 2));
  if (!hasE(m)) d = std::min(d, (T - 1 - x) - edge(y, 3));
  const double r = 6;
  auto corner = [&](bool open, double cx, double cy) {
    if (!open) return;
    double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    if ((cx < 16 ? dx < 0 : dx > 0) && (cy < 16 ? dy < 0 : dy > 0)) d = std::min(d, r - std::sqrt(dx * dx + dy * dy));
  };
  corner(!hasN(m) && !hasW(m), inset + r, inset + r);
  corner(!hasN(m) && !hasE(m), T - inset - r, inset + r);
  corner(!hasS(m) && !hasW(m), inset + r, T - inset - r);
  corner(!hasS(m) && !hasE(m), T - inset - r, T - inset - r);
  return d;
}

Canvas pathTile(const Area& a, int m) {
  Canvas surf(T, T), t(T, T);
  pathSurface(surf, a, m % 3);
  bool ragged = a.pathStyle == "dirt";
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double d = insideDepth(x, y, m, 2, ragged, a.seed * 11);
      if (d < 0) continue;
      t.set(x, y, d < 1 ? a.path[0] : surf.get(x, y));
    }
  return t;
}

Canvas waterTile(const Area& a, int m) {
  Canvas t(T, T);
  groundSurface(t, a, 0);
  Canvas w(T, T);
  waterSurface(w, a, m % 2);
  Rgba shore = a.waterKind == "cloud" ? a.stone[0] : a.water[3];
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double d = insideDepth(x, y, m, 3, a.waterKind != "canal", a.seed * 13);
      if (d < 0) continue;
      Rgba c = w.get(x, y);
      if (d < 1) c = shore;
      else if (d < 2.5) c = mix(c, a.water[0], 0.5);
      t.set(x, y, c);
    }
  if (a.waterKind == "canal")  // stone kerb along the open sides
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x) {
        double d = insideDepth(x, y, m, 3, false, 0);
        if (d >= -3 && d < 0) t.set(x, y, d < -2 ? a.stone[1] : a.stone[2]);
      }
  return t;
}

void upperSurface(Canvas& t, const Area& a, int variant) {
  const auto& u = a.upper;
  int s = a.seed * 700 + variant;
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double n = noise01(x, y, s);
      t.set(x, y, n > 0.94 ? u[2] : n < 0.05 ? u[0] : u[1]);
    }
  if (a.upperStyle == "plank") {  // pier deck: boards running north-south
    for (int col = 0; col < 4; ++col) {
      Rgba c = noise01(col, variant, s) > 0.5 ? u[2] : u[1];
      for (int y = 0; y < T; ++y)
        for (int x = 0; x < 8; ++x) {
          Rgba v = x == 0 ? shade(c, 1.12) : x == 7 ? u[0] : c;
          if (y == (col * 11 + variant * 5) % T) v = u[0];
          t.set(col * 8 + x, y, v);
        }
      t.set(col * 8 + 4, 4, u[0]), t.set(col * 8 + 4, 27, u[0]);
    }
  } else if (a.upperStyle == "roof") {  // clay roof tiles in rows
    for (int row = 0; row < 8; ++row)
      for (int x = 0; x < T; ++x) {
        int off = (row % 2) * 3;
        bool gap = (x + off) % 6 == 0;
        for (int y = 0; y < 4; ++y) {
          Rgba c = y == 3 ? u[0] : y == 0 ? u[2] : u[1];
          if (gap) c = u[0];
          t.set(x, row * 4 + y, c);
        }
      }
  } else if (a.upperStyle == "grass") {
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x)
        if (smoothNoise(x, y, 8, s) > 0.62) t.set(x, y, u[2]);
    for (int k = 0; k < 8; ++k) {
      int x = int(hash3(k, 5, s) % 30) + 1, y = int(hash3(k, 6, s) % 29) + 2;
      t.set(x, y, u[3]), t.set(x, y - 1, u[3]), t.set(x - 1, y, u[0]);
    }
  } else {  // ruin and flag: big worn slabs
    int cell = a.upperStyle == "ruin" ? 16 : 16;
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 3; ++col) {
        int x0 = col * cell - (row % 2) * 8, y0 = row * cell;
        for (int i = 0; i < cell; ++i) {
          t.set(((x0 + i) % T + T) % T, y0, u[0]);
          t.set(((x0) % T + T) % T, y0 + i, u[0]);
          t.set(((x0 + i) % T + T) % T, y0 + 1, u[2]);
        }
      }
    if (a.upperStyle == "ruin")
      for (int k = 0; k < 10; ++k) {
        int x = int(hash3(k, 7, s) % 30), y = int(hash3(k, 8, s) % 30);
        t.set(x, y, a.ground[1]), t.set(x + 1, y, a.ground[2]);  // moss in the cracks
      }
  }
}

Canvas upperTile(const Area& a, int m, int variant) {
  Canvas t(T, T);
  upperSurface(t, a, variant);
  const auto& u = a.upper;
  for (int i = 0; i < T; ++i) {
    if (!hasN(m)) t.set(i, 0, u[3]), t.set(i, 1, u[2]);
    if (!hasW(m)) t.set(0, i, u[0]), t.set(1, i, shade(u[1], 0.85));
    if (!hasE(m)) t.set(T - 1, i, u[0]), t.set(T - 2, i, shade(u[1], 0.85));
    if (!hasS(m)) t.set(i, T - 1, a.cliff[0]), t.set(i, T - 2, u[3]), t.set(i, T - 3, u[2]);
  }
  if (a.wallStyle == "rampart" && !hasS(m))  // crenellations along the open south edge
    for (int x = 0; x < T; x += 8) fillRect(t, x + 1, T - 7, 5, 4, u[2]), fillRect(t, x + 1, T - 4, 5, 1, u[0]);
  return t;
}

// The face below the upper floor's south edge: 0 west end, 1 middle, 2 east end, 3 middle variant, 4 single.
Canvas cliffFace(const Area& a, int kind) {
  Canvas t(T, T);
  const auto& c = a.cliff;
  int s = a.seed * 900 + kind;
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double n = noise01(x, y, s);
      t.set(x, y, n > 0.9 ? c[2] : n < 0.08 ? c[0] : c[1]);
    }
  if (a.upperStyle == "plank") {  // pier posts standing in the water
    for (int k = 0; k < 4; ++k) {
      int x0 = k * 8 + 1;
      for (int y = 0; y < T; ++y)
        for (int x = 0; x < 6; ++x) t.set(x0 + x, y, x == 0 ? c[2] : x >= 4 ? c[0] : c[1]);
    }
    for (int x = 0; x < T; ++x) t.set(x, 26, a.water[3]), t.set(x, 27, a.water[2]);
    for (int y = 28; y < T; ++y)
      for (int x = 0; x < T; ++x) t.set(x, y, mix(t.get(x, y), a.water[1], 0.6));
  } else if (a.upperStyle == "roof") {  // house front with a lit window
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x)
        if (y % 6 == 5 || (x + (y / 6) * 5) % 10 == 0) t.set(x, y, c[0]);
    if (kind != 0 && kind != 2) {
      fillRect(t, 10, 9, 12, 12, c[0]);
      fillRect(t, 11, 10, 10, 10, a.lamp[2]);
      fillRect(t, 11, 10, 10, 2, a.lamp[3]);
      fillRect(t, 15, 10, 2, 10, c[0]);
      fillRect(t, 11, 14, 10, 1, c[0]);
    }
  } else if (a.upperStyle == "grass") {  // layered earth and rock
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x) {
        int band = (y + int(noise01(x / 4, 0, s) * 3)) / 7;
        t.set(x, y, band % 2 ? c[1] : c[2]);
        if ((y + int(noise01(x / 4, 0, s) * 3)) % 7 == 0) t.set(x, y, c[0]);
      }
  } else {  // cut stone blocks (ruin, citadel)
    for (int row = 0; row < 4; ++row) {
      int off = (row % 2) * 8;
      for (int x = 0; x < T; ++x) t.set(x, row * 8 + 7, c[0]), t.set(x, row * 8, c[2]);
      for (int k = 0; k < 2; ++k)
        for (int y = 0; y < 8; ++y) t.set((k * 16 + off) % T, row * 8 + y, c[0]);
    }
    if (a.upperStyle == "ruin")
      for (int k = 0; k < 6; ++k) t.set(int(hash3(k, 1, s) % 32), int(hash3(k, 2, s) % 32), a.ground[2]);
  }
  for (int x = 0; x < T; ++x) t.set(x, 0, shade(c[0], 0.7)), t.set(x, 1, c[0]);  // shadow under the lip
  if (kind == 0 || kind == 4)
    for (int y = 0; y < T; ++y) t.set(0, y, shade(c[0], 0.7)), t.set(1, y, c[2]);
  if (kind == 2 || kind == 4)
    for (int y = 0; y < T; ++y) t.set(T - 1, y, shade(c[0], 0.7)), t.set(T - 2, y, c[0]);
  return t;
}

Canvas stairTile(const Area& a, bool head) {
  Canvas t(T, T);
  if (head) upperSurface(t, a, 0);
  const auto& s = a.stone;
  int top = head ? 16 : 0;
  for (int y = top; y < T; ++y) {
    int step = (y - top) % 5;
    for (int x = 4; x < 28; ++x) t.set(x, y, step == 0 ? s[3] : step == 4 ? s[0] : s[1 + (step < 2)]);
    for (int x = 0; x < 4; ++x) t.set(x, y, x == 3 ? a.cliff[0] : a.cliff[1]);
    for (int x = 28; x < 32; ++x) t.set(x, y, x == 28 ? a.cliff[0] : a.cliff[1]);
  }
  if (head)
    for (int x = 0; x < T; ++x) t.set(x, 15, a.upper[0]);
  return t;
}

Canvas wallTile(const Area& a, int m) {
  Canvas t(T, T);
  const auto& w = a.wall;
  int s = a.seed * 1100 + m;
  int faceTop = hasS(m) ? T : 20;  // the south face shows where the wall ends
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double d = insideDepth(x, y, m | 4, 1, a.wallStyle == "hedge", a.seed * 17);
      if (d < 0) continue;
      Rgba c;
      if (y < faceTop) {
        double n = noise01(x, y, s);
        if (a.wallStyle == "hedge") c = smoothNoise(x, y, 4, s) > 0.55 ? w[2] : w[1];
        else c = (y % 8 == 0 || (x + (y / 8) * 4) % 8 == 0) ? w[1] : w[2];
        if (n > 0.93) c = w[3];
        if (d < 1) c = w[0];
      } else {
        c = a.wallStyle == "hedge" ? (noise01(x, y, s) > 0.5 ? w[0] : w[1])
                                   : ((y - faceTop) % 4 == 3 || (x + ((y - faceTop) / 4) * 3) % 6 == 0 ? w[0] : w[1]);
        if (y == faceTop) c = w[3];
      }
      t.set(x, y, c);
    }
  if (a.wallStyle == "rampart")  // merlons on the north rim
    for (int x = 2; x < T; x += 8)
      if (!hasN(m)) fillRect(t, x, 0, 4, 3, w[3]);
  return t;
}

// ---- small pictures laid over the ground -------------------------------------------------------

Canvas decoration(const Area& a, int chip) {
  Canvas t(T, T);
  const auto& d = a.deco;
  Rgba ink = shade(a.ground[0], 0.55);
  switch (chip) {
    case 16:  // tuft
      for (int k = -3; k <= 3; ++k) drawLine(t, 16 + k, 24, 16 + k * 2, 17 + std::abs(k), k % 2 ? a.ground[2] : a.ground[3]);
      break;
    case 17:  // flowers
      for (int k = 0; k < 5; ++k) {
        int x = 6 + int(hash3(k, 1, 17) % 20), y = 8 + int(hash3(k, 2, 17) % 18);
        drawLine(t, x, y, x, y + 3, d[2]);
        fillEllipse(t, x + 0.5, y, 1.6, 1.6, k % 2 ? d[0] : d[1]);
      }
      break;
    case 18:  // pebbles
      fillEllipse(t, 12, 18, 3, 2, a.stone[1]), fillEllipse(t, 19, 21, 2.5, 1.8, a.stone[2]);
      fillEllipse(t, 15, 24, 2, 1.4, a.stone[1]);
      break;
    case 20:  // bush
      for (int k = 0; k < 5; ++k) fillEllipse(t, 9 + k * 3.5, 18 - (k % 2) * 3, 6, 6, k % 2 ? shade(d[2], 1.1) : d[2]);
      fillEllipse(t, 12, 14, 2, 2, shade(d[2], 1.3));
      break;
    case 21:  // boulder
      fillEllipse(t, 16, 20, 11, 8, a.stone[1]);
      fillEllipse(t, 13, 17, 6, 4, a.stone[2]);
      fillEllipse(t, 12, 15, 2, 1.4, a.stone[3]);
      break;
    case 22:  // small tree
      fillRect(t, 14, 20, 4, 9, d[3]);
      fillEllipse(t, 16, 13, 11, 10, shade(d[2], 0.85));
      fillEllipse(t, 13, 10, 6, 5, d[2]);
      fillEllipse(t, 11, 8, 2, 2, shade(d[2], 1.3));
      break;
    case 23:  // stump
      fillEllipse(t, 16, 22, 7, 5, d[3]);
      fillEllipse(t, 16, 19, 7, 3, shade(d[3], 1.3));
      ellipseRing(t, 16, 19, 4, 1.6, 1, shade(d[3], 0.8));
      break;
    case 24: {  // the area's own prop: reeds, haystack, barrel, dead tree, banner
      if (a.name == "ostmere" || a.name == "delmoor")
        for (int k = 0; k < 6; ++k) {
          int x = 8 + k * 3;
          drawLine(t, x, 28, x + (k % 3) - 1, 10 + (k * 7) % 8, d[2]);
          fillRect(t, x + (k % 3) - 1, 10 + (k * 7) % 8, 1, 3, d[3]);
        }
      else if (a.name == "velden") {
        fillEllipse(t, 16, 20, 11, 9, d[0]);
        for (int k = 0; k < 6; ++k) drawLine(t, 8 + k * 3, 14, 8 + k * 3, 27, shade(d[0], 0.8));
      } else if (a.name == "harrowby") {
        fillRect(t, 9, 9, 14, 18, d[3]);
        for (int y : {11, 17, 24}) fillRect(t, 9, y, 14, 1, a.stone[0]);
        fillEllipse(t, 16, 9, 7, 2, shade(d[3], 1.3));
      } else {
        fillRect(t, 15, 4, 2, 25, d[3]);
        fillPolygon(t, {17, 5, 28, 8, 17, 16}, d[1]);
      }
      break;
    }
    case 25:  // post with a lantern hook
      fillRect(t, 14, 8, 4, 20, d[3]);
      fillRect(t, 13, 8, 9, 2, shade(d[3], 0.8));
      fillRect(t, 19, 10, 3, 4, a.lamp[2]);
      break;
    case 26:  // mushrooms
      for (int k = 0; k < 3; ++k) {
        int x = 10 + k * 6, y = 20 + (k % 2) * 4;
        fillRect(t, x, y, 2, 4, rgb(232, 224, 200));
        fillEllipse(t, x + 1, y, 3.5, 2.2, k % 2 ? d[1] : d[0]);
      }
      break;
    case 27:  // signpost
      fillRect(t, 15, 10, 2, 18, d[3]);
      fillRect(t, 8, 10, 16, 6, shade(d[3], 1.3));
      fillRect(t, 10, 12, 11, 1, shade(d[3], 0.7));
      break;
    case 28:  // grave stone
      fillRect(t, 10, 12, 12, 16, a.stone[1]);
      fillEllipse(t, 16, 12, 6, 4, a.stone[1]);
      fillRect(t, 15, 14, 2, 7, a.stone[0]), fillRect(t, 13, 16, 6, 2, a.stone[0]);
      break;
    case 48:  // puddle
      fillEllipse(t, 16, 20, 10, 5, a.water[1]);
      fillEllipse(t, 13, 19, 4, 1.5, a.water[3]);
      break;
    case 49:  // fallen leaves
      for (int k = 0; k < 8; ++k)
        fillEllipse(t, 5 + hash3(k, 4, 49) % 22, 6 + hash3(k, 5, 49) % 22, 1.6, 1, k % 2 ? d[0] : d[3]);
      break;
    case 50:  // log
      fillRect(t, 4, 16, 24, 8, d[3]);
      fillRect(t, 4, 16, 24, 2, shade(d[3], 1.3));
      fillEllipse(t, 27, 20, 2.5, 4, shade(d[3], 1.5));
      break;
    case 51:  // crate
      fillRect(t, 8, 10, 16, 16, d[3]);
      fillRect(t, 8, 10, 16, 3, shade(d[3], 1.35));
      drawLine(t, 9, 14, 22, 25, shade(d[3], 0.7));
      drawLine(t, 22, 14, 9, 25, shade(d[3], 0.7));
      break;
    case 52:  // flower bed
      for (int k = 0; k < 9; ++k)
        fillEllipse(t, 6 + (k % 3) * 9 + (k / 3) % 2 * 4, 9 + (k / 3) * 7, 2, 2, k % 3 == 1 ? d[1] : d[0]);
      break;
    case 53:  // bones
      drawLine(t, 9, 22, 22, 17, rgb(236, 230, 214));
      fillEllipse(t, 9, 22, 1.5, 1.5, rgb(236, 230, 214)), fillEllipse(t, 22, 17, 1.5, 1.5, rgb(236, 230, 214));
      fillEllipse(t, 16, 12, 3.5, 3, rgb(236, 230, 214));
      t.set(15, 12, ink), t.set(17, 12, ink);
      break;
    default:
      break;
  }
  outline(t, ink);
  return t;
}

// Lamp bases: 19 a round rune plinth, 83 a street-lantern foot.
Canvas lampBase(const Area& a, bool street) {
  Canvas t(T, T);
  const auto& l = a.lamp;
  if (street) {
    fillRect(t, 8, 14, 16, 14, l[0]);
    fillRect(t, 8, 14, 16, 4, l[1]);
    fillRect(t, 10, 20, 12, 2, l[2]);
  } else {
    fillEllipse(t, 16, 20, 14, 9, l[0]);
    fillEllipse(t, 16, 18, 14, 8, l[1]);
    ellipseRing(t, 16, 18, 10, 5.5, 1, l[2]);
    fillEllipse(t, 16, 18, 4, 2.2, shade(l[1], 0.8));
  }
  outline(t, kInk);
  return t;
}

// Tower floors: rune slabs whose four 16 x 16 quarters each carry a bevel and a quarter of the ring.
Canvas towerFloor(const Area& a, int variant) {
  Canvas t(T, T);
  const auto& s = a.stone;
  Rgba rune = a.lamp[2];
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      int qx = x % 16, qy = y % 16;
      Rgba c = s[1];
      if (noise01(x, y, 29 + variant) > 0.9) c = s[2];
      if (qx == 0 || qy == 0) c = s[3];
      if (qx == 15 || qy == 15) c = s[0];
      t.set(x, y, c);
    }
  ellipseRing(t, 16, 16, 11, 11, 1.2, shade(rune, 0.85));
  if (variant == 0 || variant == 3) ellipseRing(t, 16, 16, 6, 6, 1, shade(rune, 0.7));
  if (variant == 2) {
    drawLine(t, 9, 9, 22, 22, shade(rune, 0.7));
    drawLine(t, 22, 9, 9, 22, shade(rune, 0.7));
  }
  for (int k = 0; k < 4; ++k) {  // bolts in the corners
    int x = (k % 2) ? 27 : 4, y = (k / 2) ? 27 : 4;
    t.set(x, y, s[0]), t.set(x - 1, y - 1, s[3]);
  }
  if (variant == 1)  // moss creeping over the slab
    for (int k = 0; k < 14; ++k) t.set(int(hash3(k, 1, 30) % 32), int(hash3(k, 2, 30) % 32), a.ground[2]);
  if (variant == 3)
    for (int k = 0; k < 8; ++k) t.set(20 + k / 2, 5 + k, s[0]);
  return t;
}

Canvas mistChip(const Area& a) {
  Canvas t(T, T);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double n = smoothNoise(x, y, 8, a.seed * 31) * 0.6 + smoothNoise(x, y, 16, a.seed * 37) * 0.4;
      t.set(x, y, n > 0.55 ? shade(a.mist, 1.12) : n < 0.4 ? shade(a.mist, 0.82) : a.mist);
    }
  return t;
}

Canvas canopy(const Area& a, int variant) {
  Canvas t(T, T);
  if (variant == 2) {  // a drifting wisp of mist
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x)
        if (smoothNoise(x, y, 8, a.seed * 41) > 0.6) t.set(x, y, a.mist);
    return t;
  }
  if (variant == 3) {  // a beam or lintel across the top of the cell
    fillRect(t, 0, 2, T, 8, a.cliff[1]);
    fillRect(t, 0, 2, T, 2, a.cliff[2]);
    fillRect(t, 0, 9, T, 1, a.cliff[0]);
    return t;
  }
  for (int k = 0; k < 7; ++k)
    fillEllipse(t, 5 + hash3(k, variant, 120) % 22, 5 + hash3(k, variant + 3, 120) % 22, 8, 7, k % 2 ? shade(a.deco[2], 0.8) : a.deco[2]);
  for (int k = 0; k < 5; ++k) t.set(4 + hash3(k, 9, 121) % 24, 4 + hash3(k, 8, 121) % 24, shade(a.deco[2], 1.3));
  return t;
}

// The soul lamp, 32 x 64, standing on its cell and rising one cell above it; each area builds it its own
// way (stone lantern, orchard post, iron street lamp, ruin pillar, citadel brazier) around the same
// caged soul flame.
Canvas lampPicture(const Area& a) {
  Canvas t(32, 64);
  const auto& l = a.lamp;
  auto flame = [&](int cx, int cy) {
    fillRect(t, cx - 6, cy - 7, 12, 14, shade(l[0], 0.7));
    fillRect(t, cx - 5, cy - 6, 10, 12, shade(l[2], 0.75));
    fillPolygon(t, {cx - 3.5, cy + 1.0, cx + 3.5, cy + 1.0, cx + 0.5, cy - 6.0}, l[2]);
    fillEllipse(t, cx, cy + 2, 3.5, 3.2, l[2]);
    fillEllipse(t, cx, cy + 2.5, 1.8, 1.8, l[3]);
    fillRect(t, cx - 1, cy - 7, 2, 14, l[0]);  // the cage bar in front
  };
  if (a.name == "velden") {  // a wooden orchard post with the cage hanging from an arm
    Rgba wood = a.deco[3];
    fillRect(t, 6, 8, 4, 54, wood);
    fillRect(t, 6, 8, 1, 54, shade(wood, 1.25));
    fillRect(t, 6, 8, 22, 3, shade(wood, 0.85));
    drawLine(t, 10, 18, 16, 11, shade(wood, 0.85));
    fillRect(t, 20, 11, 1, 4, l[0]);
    flame(20, 22);
    fillPolygon(t, {13, 15, 27, 15, 20, 11}, l[0]);
    fillRect(t, 3, 58, 10, 4, shade(wood, 0.7));
  } else if (a.name == "harrowby") {  // an iron street lamp
    fillRect(t, 14, 20, 4, 40, l[0]);
    fillRect(t, 15, 20, 1, 40, l[1]);
    fillRect(t, 10, 56, 12, 5, l[0]);
    fillRect(t, 12, 30, 8, 2, l[1]);
    flame(16, 12);
    fillPolygon(t, {7, 5, 25, 5, 16, 0}, l[0]);
    fillRect(t, 8, 19, 16, 2, l[0]);
  } else if (a.name == "delmoor") {  // a broken bone-white pillar, the soul floating over it
    Rgba bone = a.stone[2];
    fillRect(t, 9, 30, 14, 30, bone);
    fillRect(t, 9, 30, 3, 30, shade(bone, 1.15));
    fillRect(t, 20, 30, 3, 30, shade(bone, 0.8));
    fillPolygon(t, {9, 30, 14, 25, 17, 29, 23, 26, 23, 30}, bone);
    fillRect(t, 7, 56, 18, 5, a.stone[1]);
    for (int k = 0; k < 6; ++k) t.set(10 + k * 2, 40 + (k * 5) % 14, a.ground[2]);
    fillEllipse(t, 16, 14, 6, 6.5, shade(l[2], 0.7));
    fillPolygon(t, {11.5, 15, 20.5, 15, 16.5, 3}, l[2]);
    fillEllipse(t, 16, 15, 4.5, 4.5, l[2]);
    fillEllipse(t, 16, 16, 2.2, 2.2, l[3]);
  } else if (a.name == "crestfall") {  // a gilded brazier on a pedestal
    Rgba gold = a.deco[0];
    fillRect(t, 11, 30, 10, 28, l[1]);
    fillRect(t, 11, 30, 2, 28, shade(l[1], 1.2));
    fillRect(t, 8, 55, 16, 6, l[0]);
    fillRect(t, 8, 27, 16, 4, gold);
    fillRect(t, 8, 40, 16, 2, gold);
    fillPolygon(t, {5, 17, 27, 17, 22, 27, 10, 27}, shade(gold, 0.8));
    fillRect(t, 5, 17, 22, 2, gold);
    fillPolygon(t, {9, 18, 23, 18, 17, 3}, l[2]);
    fillEllipse(t, 16, 16, 5.5, 3.5, l[2]);
    fillPolygon(t, {12, 18, 20, 18, 16.5, 8}, l[3]);
  } else {  // ostmere: a squat stone lantern with a wide roof, moss on its foot
    fillRect(t, 9, 52, 14, 8, l[1]);
    fillRect(t, 7, 58, 18, 4, l[0]);
    fillRect(t, 12, 30, 8, 23, l[1]);
    fillRect(t, 12, 30, 2, 23, shade(l[1], 1.2));
    fillRect(t, 7, 26, 18, 4, l[0]);
    flame(16, 18);
    fillPolygon(t, {2, 11, 30, 11, 21, 4, 11, 4}, l[0]);
    fillRect(t, 14, 1, 4, 3, l[1]);
    for (int k = 0; k < 7; ++k) t.set(8 + k * 2, 53 + (k * 3) % 5, a.ground[2]);
  }
  outline(t, kInk);
  return t;
}

}  // namespace

// Fills one area's sheet; the chip numbers follow content/chip_legend.txt.
static Canvas chipSheet(const Area& a) {
  Canvas sheet(32 * T, 32 * T);  // unused chips stay transparent (key colour)
  auto put = [&](int chip, const Canvas& t) { copyInto(sheet, t, (chip % 32) * T, (chip / 32) * T); };
  for (int v = 0; v < 8; ++v) {
    Canvas t(T, T);
    groundSurface(t, a, v);
    if (v >= 6)
      for (Rgba& p : t.px) p = shade(p, 0.85);
    if (v == 4) blit(t, decoration(a, 17), 0, 0);
    if (v == 5) blit(t, decoration(a, 18), 0, 0);
    put(v, t);
  }
  for (int v = 0; v < 4; ++v) {
    Canvas t(T, T);
    pathSurface(t, a, v);
    put(8 + v, t);
  }
  for (int v = 0; v < 2; ++v) {
    Canvas t(T, T);
    waterSurface(t, a, v);
    put(12 + v, t);
  }
  for (int chip : {16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 48, 49, 50, 51, 52, 53}) put(chip, decoration(a, chip));
  put(19, lampBase(a, false));
  put(83, lampBase(a, true));
  put(29, towerFloor(a, 0));
  put(30, towerFloor(a, 1));
  put(61, towerFloor(a, 2));
  put(62, towerFloor(a, 3));
  put(31, mistChip(a));
  put(63, mistChip(a));
  for (int m = 0; m < 16; ++m) {
    put(32 + m, pathTile(a, m));
    put(64 + m, waterTile(a, m));
    put(96 + m, upperTile(a, m, m % 2));
    put(128 + m, wallTile(a, m));
  }
  for (int v = 0; v < 4; ++v) put(112 + v, upperTile(a, 15, v + 2));
  for (int k = 0; k < 5; ++k) put(87 + k, cliffFace(a, k));
  put(86, stairTile(a, true));
  put(118, stairTile(a, false));
  for (int v = 0; v < 4; ++v) put(120 + v, canopy(a, v));
  return sheet;
}

// A small made-up stage for review, laid with the legend's chips, with the area's enemies and a golem.
static Canvas reviewScene(const Paths& p, const Area& a, const Canvas& sheet, const Canvas& lamp) {
  static const char* kRows[] = {
      "####################",
      "#..t.....UUUUUU...~#",
      "#..r.....UUUUUU..~~#",
      "#...PPPP.UUUFUU.~~~#",
      "#...P..P.ffffSf..~~#",
      "#.F.P..P....P......#",
      "#...P..PPPPPPPPPP.b#",
      "#.e.P...F...L...P..#",
      "#...PPPPPPPPPPPPP..#",
      "#..F.....F.....v...#",
      "#..........x.......#",
      "####################",
  };
  const int rows = 12, cols = 20;
  auto at = [&](int c, int r) { return (c < 0 || r < 0 || c >= cols || r >= rows) ? '#' : kRows[r][c]; };
  auto chip = [&](Canvas& dst, int n, int c, int r) { blit(dst, crop(sheet, (n % 32) * T, (n / 32) * T, T, T), c * T, r * T); };
  auto mask = [&](int c, int r, const std::string& same) {
    auto is = [&](int cc, int rr) { return same.find(at(cc, rr)) != std::string::npos; };
    return (is(c, r - 1) ? 1 : 0) | (is(c + 1, r) ? 2 : 0) | (is(c, r + 1) ? 4 : 0) | (is(c - 1, r) ? 8 : 0);
  };
  Canvas scene(cols * T, rows * T, rgb(0, 0, 0));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      char k = at(c, r);
      chip(scene, int(hash3(c, r, 5) % 4), c, r);
      if (k == 'P' || k == 'L') chip(scene, 32 + mask(c, r, "PLS"), c, r);
      if (k == '~') chip(scene, 64 + mask(c, r, "~#"), c, r);
      if (k == '#') chip(scene, 128 + mask(c, r, "#"), c, r);
      if (k == 'F') chip(scene, 29 + (c % 2), c, r);
      if (k == 'f') chip(scene, at(c - 1, r) != 'f' ? 87 : at(c + 1, r) != 'f' && at(c + 1, r) != 'S' ? 89 : 88, c, r);
      if (k == 'S') chip(scene, 118, c, r);
      if (k == 'L') chip(scene, 19, c, r);
      if (k == 't') chip(scene, 22, c, r);
      if (k == 'r') chip(scene, 21, c, r);
      if (k == 'b') chip(scene, 24, c, r);
      if (k == 'e') chip(scene, 17, c, r);
      if (k == 'x') chip(scene, 27, c, r);
      if (k == 'v') chip(scene, 28, c, r);
    }
  std::vector<Record> enemies = readRecords(p.content + "/sprites/enemies.txt");
  std::vector<Record> towers = readRecords(p.content + "/sprites/towers.txt");
  // ground units, then the upper floor over them, then the units standing on it
  int k = 0;
  for (const Record& e : enemies) {
    if (e.need("area") != a.name) continue;
    int w = 24, h = 24;
    std::sscanf(e.need("cell").c_str(), "%dx%d", &w, &h);
    Canvas s = enemyStrip(e, w, h);
    int facing = k % 2 ? 2 : 6, frame = k % 4;
    int fx = (5 + k * 2) * T + 16, fy = (k < 3 ? 6 : 8) * T + 16;
    Canvas sh(16, 8);
    fillEllipse(sh, 8, 4, 8, 4, rgb(0, 0, 0, 110));
    blit(scene, sh, fx - 8, fy - 4);
    blit(scene, crop(s, frame * w, facing * h, w, h), fx - w / 2, fy - h + 6);
    ++k;
  }
  blit(scene, lamp, 12 * T, 7 * T - 32);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (at(c, r) == 'U' || (at(c, r) == 'F' && r < 4)) {
        chip(scene, 96 + mask(c, r, "UF"), c, r);
        if (at(c, r) == 'F') chip(scene, 61, c, r);
      }
  chip(scene, 86, 13, 3);
  int t = 0;
  for (auto [c, r] : std::vector<std::pair<int, int>>{{2, 5}, {8, 7}, {3, 9}, {9, 9}, {12, 3}}) {
    const Record& tr = towers[size_t(t++ % towers.size())];
    int w = 32, h = 48;
    std::sscanf(tr.need("cell").c_str(), "%dx%d", &w, &h);
    Canvas s = towerStrip(tr, w, h);
    blit(scene, crop(s, (3 % 4) * w, 0 * h + h, w, h), c * T + 16 - w / 2, r * T + 16 + 12 - h);
  }
  for (int c = 2; c < 5; ++c) chip(scene, 120 + (c % 2), c, 1);
  return scene;
}

int makeMapPictures(const Paths& p) {
  std::string src = p.content + "/sprites/areas.txt";
  std::vector<Record> recs = readRecords(src);
  int n = 0, seed = 1;
  std::vector<SheetItem> lamps;
  for (const char* name : kAreas) {
    Area a = readArea(findRecord(recs, name, src), seed++);
    Canvas sheet = chipSheet(a);
    writeBmp(p.data + "/data/img/game/map/dot_map_chip_" + a.name + "_00_img.bmp", sheet);
    Canvas lamp = lampPicture(a);
    writeBmp(p.data + "/data/img//game/map/dot_hitodama_lamp_" + a.name + "_img.bmp", lamp);
    n += 2;
    // review: the used part of the sheet, and a small sample map built from the legend
    Canvas used = crop(sheet, 0, 0, 32 * T, 5 * T);
    for (Rgba& px : used.px)
      if (px.a == 0) px = rgb(40, 0, 40);
    writeContactSheet(p.sheets + "/chips_" + a.name + ".png", {{a.name + " chips 0-159", used}}, rgb(20, 20, 24), 1, 1100);
    writeContactSheet(p.sheets + "/scene_" + a.name + ".png", {{a.name + " sample", reviewScene(p, a, sheet, lamp)}},
                      rgb(20, 20, 24), 1, 1400);
    lamps.push_back({a.name, lamp});
  }
  writeContactSheet(p.sheets + "/lamps.png", lamps, rgb(40, 50, 40), 3);
  return n;
}
