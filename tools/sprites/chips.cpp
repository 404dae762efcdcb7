// The map chip sheets (1024 chips of 32 x 32 per area) and the area lamps. Which chip is what is written
// down in content/chip_legend.md and content/chip_legend.txt, shared with the stage compiler.
#include <cmath>
#include <cstdio>
#include <functional>

#include "../stages/blob47.h"
#include "characters.h"
#include "groups.h"
#include "record_file.h"

namespace {

constexpr int T = 32;

struct Area {
  std::string name;
  std::vector<Rgba> ground, path, water, wall, upper, cliff, stone, deco, lamp, floor;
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
  a.floor = r.colors("floor", 4);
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

// A floor of 16-pixel flagstones in a running bond (four to a chip, wrapping at 32 pixels) laid over
// the speckled base already in `t`, from the ramp c (joint, body, light, highlight). Each stone has its
// own tone and a bevel; a variant splits some stones in two, wears pale patches into the floor and
// cracks a stone or two, so that a wide floor reads as laid stone rather than one tile repeated.
// Variant 0 also fills every edge tile along a floor's rim, so it stays unsplit and uncracked: a crack
// there would repeat cell after cell. Neighbouring cells may hold other variants, so what crosses a cell's border stays the same in all of
// them: the wear fades out towards the border, and the stone that straddles it keeps one look.
void flagstones(Canvas& t, const std::vector<Rgba>& c, int variant, int seed) {
  auto at = [](int v) { return ((v % T) + T) % T; };
  double wear = 0.62 + 0.1 * (variant % 2);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double n = smoothNoise(x, y, 16, seed + variant * 7) * 0.7 + smoothNoise(x, y, 8, seed + variant + 1) * 0.3;
      n = 0.5 + (n - 0.5) * std::sqrt(std::sin(3.14159265 * (x + 0.5) / T) * std::sin(3.14159265 * (y + 0.5) / T));
      Rgba p = t.get(x, y);
      if (n > wear) p = mix(p, mix(c[1], c[2], 0.55), 0.7);  // worn smooth and pale
      else if (n < 0.3) p = shade(p, 0.93);                   // a dip where grime settles
      t.set(x, y, p);
    }
  struct Stone { int x0, y0, w, h; };  // in the order drawn; the last one straddles the east border
  std::vector<Stone> stones;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col) {
      int x0 = col * 16 + row * 8, y0 = row * 16;
      bool straddles = x0 + 16 > T;
      uint32_t h = hash3(col + row * 2, straddles ? 0 : variant, seed);
      if (variant > 0 && h % 5 == 0) stones.push_back({x0, y0, 8, 16}), stones.push_back({x0 + 8, y0, 8, 16});
      else if (variant > 0 && h % 5 == 1) stones.push_back({x0, y0, 16, 8}), stones.push_back({x0, y0 + 8, 16, 8});
      else stones.push_back({x0, y0, 16, 16});
    }
  for (size_t k = 0; k < stones.size(); ++k) {
    const Stone& st = stones[k];
    bool straddles = st.x0 + st.w > T;
    uint32_t h = hash3(int(k), straddles ? 0 : variant + 11, seed);
    double tone = (h % 7) / 6.0;  // each stone a little lighter or darker than the next
    double f = 0.93 + 0.12 * tone;
    for (int j = 0; j < st.h; ++j)
      for (int i = 0; i < st.w; ++i) {
        int x = at(st.x0 + i), y = st.y0 + j;
        Rgba p = shade(t.get(x, y), f);
        if (i == 0 || j == 0) p = c[0];                                   // the joint
        else if (j == 1 || i == 1) p = mix(p, c[2], 0.45);                // lit edge
        else if (j == st.h - 1 || i == st.w - 1) p = shade(p, 0.88);      // shaded edge
        t.set(x, y, p);
      }
    if ((h >> 4) % 4 == 0) t.set(at(st.x0 + st.w - 1), st.y0 + st.h - 1, c[0]), t.set(at(st.x0 + st.w - 2), st.y0 + st.h - 1, c[0]);  // a chipped corner
    bool cracked = variant > 0 && ((h >> 7) % 5 == 0 || (variant % 3 == 1 && k == 1));
    if (cracked && !straddles && st.w > 8 && st.h > 8) {  // a crack wandering across the stone, its far lip catching light
      int x = 3 + int((h >> 10) % 4), y = 3 + int((h >> 13) % 6);
      for (int step = 0; step < 13 && x < st.w - 2 && y < st.h - 2 && y > 1; ++step) {
        t.set(at(st.x0 + x), st.y0 + y, c[0]);
        t.set(at(st.x0 + x), st.y0 + y + 1, mix(t.get(at(st.x0 + x), st.y0 + y + 1), c[3], 0.35));
        uint32_t r = hash3(step, int(k) + variant * 13, seed + 5) % 4;
        x += r == 3 ? 0 : 1, y += r == 0 ? -1 : r == 1 ? 1 : 0;
      }
    }
  }
}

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
    flagstones(t, g, variant, s);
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

double bayer(int x, int y);

// The cloud sea: soft round billows packed together, the lower ones in front, each faintly lit on its
// crown; they wrap round the cell, so neighbouring cells join into one calm mass whose rims (drawn with
// the shore) carry the rose-lit tops and the shadowed undersides. The fill variants put one more billow
// among the others, well inside the cell, so the sea does not read as a repeated pattern.
void cloudSurface(Canvas& t, const Area& a, int variant) {
  const auto& w = a.water;
  struct Billow { double x, y, r; };
  std::vector<Billow> puffs = {{5, 5, 11}, {22, 3, 10}, {13, 17, 12}, {29, 16, 9},
                               {4, 27, 10}, {21, 28, 11}};
  if (variant >= 1) {
    const double at[5][3] = {{12, 12, 9}, {19, 14, 9.5}, {15, 19, 9}, {13, 17, 8.5}, {18, 11, 9}};
    const double* v = at[(variant - 1) % 5];
    puffs.push_back({v[0], v[1], v[2]});
  }
  Rgba body = w[2], lit = mix(w[2], w[3], 0.4), crease = mix(w[2], w[1], 0.5);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double frontY = -1e9, u = 0, v = 0, rad = 1;
      for (const auto& p : puffs)
        for (int oy = -T; oy <= T; oy += T)
          for (int ox = -T; ox <= T; ox += T) {
            double dx = x + 0.5 - (p.x + ox), dy = y + 0.5 - (p.y + oy);
            if (dx * dx + dy * dy > p.r * p.r || p.y + oy <= frontY) continue;
            frontY = p.y + oy, u = dx / p.r, v = dy / p.r, rad = p.r;
          }
      Rgba c = crease;
      if (frontY > -1e8) {
        double edge = (1 - std::sqrt(u * u + v * v)) * rad;  // pixels in from the billow's rim
        double light = -0.6 * u - 0.8 * v;                  // the dawn comes from the upper left
        if (edge < 1.0 && v > -0.1) c = crease;             // the crease under the billow in front
        else if (light > 0.45) c = lit;
        else c = body;
      }
      t.set(x, y, c);
    }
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
    // short turf: fine speckle only, so the plateau shows no blotch repeating every cell
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x)
        if (noise01(x, y, s + 3) > 0.8) t.set(x, y, mix(u[1], u[2], 0.6));
    for (int k = 0; k < 8; ++k) {
      int x = int(hash3(k, 5, s) % 30) + 1, y = int(hash3(k, 6, s) % 29) + 2;
      t.set(x, y, u[3]), t.set(x, y - 1, u[3]), t.set(x - 1, y, u[0]);
    }
  } else if (a.upperStyle == "flag") {
    flagstones(t, u, variant, s);
  } else {  // ruin: big worn slabs with moss in the cracks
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

// Tower floors: rune slabs whose four 16 x 16 quarters each carry a bevel and a quarter of the ring. A dark
// cut round the slab and a ring in the lamp's own light make a floor read as a floor on any ground: the
// slab's stone is picked per area to stand apart from that area's rocks and ruins.
Canvas towerFloor(const Area& a, int variant) {
  Canvas t(T, T);
  const auto& s = a.floor;
  Rgba rune = a.lamp[2], glow = a.lamp[3];
  Rgba cut = mix(kInk, s[0], 0.35);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      int qx = x % 16, qy = y % 16;
      Rgba c = s[1];
      if (noise01(x, y, 29 + variant) > 0.9) c = s[2];
      if (qx == 0 || qy == 0) c = s[3];
      if (qx == 15 || qy == 15) c = s[0];
      if (x == 0 || y == 0 || x == T - 1 || y == T - 1) c = cut;
      t.set(x, y, c);
    }
  if (variant == 1)  // moss creeping over the slab
    for (int k = 0; k < 14; ++k) t.set(2 + int(hash3(k, 1, 30) % 28), 2 + int(hash3(k, 2, 30) % 28), a.ground[2]);
  if (variant == 3)  // a crack across one quarter
    for (int k = 0; k < 8; ++k) t.set(20 + k / 2, 4 + k, s[0]);
  ellipseRing(t, 16, 16, 10.5, 10.5, 2.6, shade(s[0], 0.55));  // the groove the light sits in
  ellipseRing(t, 16, 16, 10.5, 10.5, 1.3, rune);
  if (variant == 0 || variant == 3) ellipseRing(t, 16, 16, 5, 5, 1, shade(rune, 0.8));
  if (variant == 2) {
    drawLine(t, 11, 11, 21, 21, shade(rune, 0.8));
    drawLine(t, 21, 11, 11, 21, shade(rune, 0.8));
  }
  for (int k = 0; k < 4; ++k) {  // the ring's four lit studs, one to a quarter
    int x = (k % 2) ? 23 : 8, y = (k / 2) ? 23 : 8;
    t.set(x, y, glow), t.set(x + 1, y, rune), t.set(x, y + 1, rune);
  }
  for (int k = 0; k < 4; ++k) {  // bolts in the corners
    int x = (k % 2) ? 28 : 3, y = (k / 2) ? 28 : 3;
    t.set(x, y, s[0]), t.set(x - 1, y - 1, s[3]);
  }
  return t;
}

Canvas mistChip(const Area& a) {
  // Drawn at half opacity over a whole bank of cells: only slow, low swells of light (repeating every
  // 32 pixels, so neighbouring cells meet) and no edges of its own; the fog edge chips round it off.
  Canvas t(T, T);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double n = smoothNoise(x, y, 16, a.seed * 31) * 0.7 + smoothNoise(x, y, 8, a.seed * 37) * 0.3;
      t.set(x, y, shade(a.mist, 0.9 + 0.22 * n));
    }
  return t;
}

// A dithered fade: a pixel is drawn where the wanted density beats an ordered threshold stirred by
// soft four-pixel clumps, so thin fog reads as tufts thinning out rather than as a checkerboard or grain.
double bayer(int x, int y);
static bool fogPixel(int x, int y, double density, int seed) {
  return 0.5 * bayer(x, y) + 0.5 * smoothNoise(x, y, 4, seed) < density;
}

Canvas canopy(const Area& a, int variant) {
  Canvas t(T, T);
  if (variant == 2) {  // a drifting wisp of mist: two long streaks, thinning to nothing at the cell's rim
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x) {
        double px = (x + 0.5) / T, py = (y + 0.5) / T;
        double rim = std::min({px, 1 - px, py, 1 - py}) * 4;  // 0 at the rim, 1 a quarter cell in
        double s1 = std::exp(-std::pow((py - 0.38 - 0.08 * std::sin(px * 5.5)) / 0.11, 2));
        double s2 = std::exp(-std::pow((py - 0.7 + 0.06 * std::sin(px * 4 + 1)) / 0.08, 2)) * 0.7;
        double d = std::max(s1, s2) * std::min(1.0, rim) * (0.7 + 0.3 * smoothNoise(x, y, 8, a.seed * 41));
        if (fogPixel(x, y, d * 0.95, a.seed * 47)) t.set(x, y, shade(a.mist, d > 0.6 ? 0.95 : d > 0.35 ? 0.82 : 0.7));
      }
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

// ---- blob-autotiled masses (47 tiles from tools/stages/blob47.h) -------------------------------

// How deep a pixel lies inside a blob tile: its distance in pixels to the nearest side, outer corner
// or inner corner that leaves the surface (m: reduced neighbour bits). `round` rounds the outer
// corners; `rag` roughens the straight edges by up to that many pixels, fading to nothing at the cell
// corners so that neighbouring tiles always meet.
double blobDepth(int x, int y, int m, double round, double rag, int seed) {
  using namespace blob;
  double px = x + 0.5, py = y + 0.5;
  auto taper = [](double along) { return std::sin(3.14159265 * along / T); };
  auto edge = [&](double dist, double along, int side) {
    return dist - (rag > 0 ? rag * smoothNoise(int(along), side * 7, 4, seed) * taper(along) : 0);
  };
  double d = 99;
  if (!(m & N)) d = std::min(d, edge(py, px, 0));
  if (!(m & S)) d = std::min(d, edge(T - py, px, 1));
  if (!(m & W)) d = std::min(d, edge(px, py, 2));
  if (!(m & E)) d = std::min(d, edge(T - px, py, 3));
  auto outer = [&](bool open, double cx, double cy) {
    if (!open || round <= 0) return;
    double dx = px - cx, dy = py - cy;
    if ((cx < 16 ? dx < 0 : dx > 0) && (cy < 16 ? dy < 0 : dy > 0)) d = std::min(d, round - std::sqrt(dx * dx + dy * dy));
  };
  outer(!(m & N) && !(m & W), round, round);
  outer(!(m & N) && !(m & E), T - round, round);
  outer(!(m & S) && !(m & W), round, T - round);
  outer(!(m & S) && !(m & E), T - round, T - round);
  auto inner = [&](bool notch, double cx, double cy) {
    if (notch) d = std::min(d, std::hypot(px - cx, py - cy));
  };
  inner((m & N) && (m & W) && !(m & NW), 0, 0);
  inner((m & N) && (m & E) && !(m & NE), T, 0);
  inner((m & S) && (m & W) && !(m & SW), 0, T);
  inner((m & S) && (m & E) && !(m & SE), T, T);
  return d;
}

// An ordered-dither threshold in 0..1, for edges that fade instead of stopping.
double bayer(int x, int y) {
  static const int k[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (k[y & 3][x & 3] + 0.5) / 16;
}

// A round blob drawn so that the tile repeats every 32 pixels (copies across each border).
void wrapEllipse(Canvas& t, double cx, double cy, double rx, double ry, Rgba c) {
  for (int oy = -T; oy <= T; oy += T)
    for (int ox = -T; ox <= T; ox += T) fillEllipse(t, cx + ox, cy + oy, rx, ry, c);
}

// Forest crowns, repeating every 32 pixels: overlapping rounded crowns, lit from the upper left.
Canvas crownTexture(const Area& a, int variant) {
  Canvas t(T, T, shade(a.deco[2], 0.42));
  Rgba leaf = a.deco[2];
  int count = 7;
  for (int k = 0; k < count; ++k) {
    // the shared base (variant 0) keeps its crowns; fills add or move a few
    int s = k < 4 ? 0 : variant;
    double cx = hash3(k, 1, 512 + s) % 32, cy = hash3(k, 2, 512 + s) % 32, r = 6.5 + hash3(k, 3, 512 + s) % 4;
    wrapEllipse(t, cx + 1.5, cy + 2, r, r * 0.9, shade(leaf, 0.45));  // shadow of the crown
    wrapEllipse(t, cx, cy, r, r * 0.9, shade(leaf, 0.72 + 0.1 * (k % 3)));
    wrapEllipse(t, cx - r * 0.3, cy - r * 0.3, r * 0.55, r * 0.5, shade(leaf, 0.95 + 0.05 * (k % 2)));
    wrapEllipse(t, cx - r * 0.45, cy - r * 0.45, 1.6, 1.4, shade(leaf, 1.25));
  }
  if (variant == 3)  // a flowering crown
    for (int k = 0; k < 6; ++k) t.set(hash3(k, 4, 9) % 28 + 2, hash3(k, 5, 9) % 28 + 2, a.deco[1]);
  if (variant == 5) {  // a small clearing: the ground shows through a gap in the crowns
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x) {
        double d = std::hypot(x - 16.0, (y - 17.0) * 1.2);
        if (d < 7 + smoothNoise(x, y, 4, 55) * 2) t.set(x, y, kClear);
      }
  }
  return t;
}

Canvas forestTile(const Area& a, int index, int variant) {
  int m = blob::maskOf(index);
  Canvas tex = crownTexture(a, variant), t(T, T);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      // the crowns reach the top of an open north side (the eave over the cell above continues them)
      // and stop short of an open south side, where trunks and shade show
      double d = blobDepth(x, y, m | blob::N, 5, 3, a.seed * 19);
      if (!(m & blob::N)) d = std::min(d, blobDepth(x, y, m, 0, 0, 0) + 40);
      double south = (m & blob::S) ? 99 : (T - 0.5 - y) - 9 - 3 * smoothNoise(x, 0, 4, a.seed * 23);
      double depth = std::min(d, south);
      if (depth < 0 && !(m & blob::S) && y > T - 12 && d >= 0) {
        // under the crowns: shade and trunks
        if (depth > -9) t.set(x, y, x % 11 == 4 || x % 11 == 5 ? shade(a.deco[3], 0.8) : withAlpha(shade(a.ground[0], 0.6), 255 * (bayer(x, y) < 0.5)));
        continue;
      }
      if (depth < 0) continue;
      Rgba c = tex.get(x, y);
      if (c.a == 0) continue;
      if (depth < 1.2) c = shade(a.deco[2], 0.35);  // the rim of the mass
      t.set(x, y, c);
    }
  for (Rgba& p : t.px)
    if (p.a < 128) p = kClear;
  return t;
}

// Crowns of the forest to the south reaching over the lower edge of the cell (plane 3).
Canvas forestEave(const Area& a, int k) {
  Canvas tex = crownTexture(a, 0), t(T, T);
  int m = blob::S | blob::E | blob::W | ((k & 1) ? blob::SW : 0) | ((k & 2) ? blob::SE : 0);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double top = (T - 0.5 - y) - 6 - 4 * smoothNoise(x, 1, 4, a.seed * 29);
      // the ends round off where the forest below stops
      double side = 99;
      if (!(k & 1)) side = std::min(side, x + 0.5 - 4);
      if (!(k & 2)) side = std::min(side, T - x - 0.5 - 4);
      (void)m;
      double d = std::min(-top, side);
      if (d < 0) continue;
      t.set(x, y, d < 1.2 ? shade(a.deco[2], 0.35) : tex.get(x, y));
    }
  return t;
}

void surfaceFor(Canvas& t, const Area& a, const std::string& family, int variant);

// Path, water, raised floor, wall: the family's surface inside, its rim or shore along the depth.
Canvas blobTile(const Area& a, const std::string& family, int index, int variant) {
  int m = blob::maskOf(index);
  Canvas surf(T, T), t(T, T);
  surfaceFor(surf, a, family, variant);
  if (family == "path") {
    bool soft = a.pathStyle == "dirt" || a.pathStyle == "plank" ? a.pathStyle == "dirt" : false;
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x) {
        double d = blobDepth(x, y, m, 7, soft ? 2.5 : 0, a.seed * 11) - (soft ? 1 : 2);
        if (d < 0) continue;
        if (soft && d < 2.5 && bayer(x, y) > d / 2.5) continue;  // the dirt frays into the grass
        Rgba c = surf.get(x, y);
        if (!soft && d < 1.5) c = a.stone[d < 0.75 ? 0 : 2];     // a kerb
        else if (soft && d < 3.5) c = mix(c, a.path[0], 0.45);
        t.set(x, y, c);
      }
  } else if (family == "water") {
    groundSurface(t, a, int(hash3(index, 0, 3) % 4));
    bool canal = a.waterKind == "canal", cloud = a.waterKind == "cloud";
    // which open side of the mass a pixel is nearest: the cloud's crown faces north, its underside south
    auto nearestSide = [&](int x, int y) {
      double best = 99;
      int side = -1;
      const int bits[4] = {blob::N, blob::S, blob::W, blob::E};
      const double dist[4] = {y + 0.5, T - y - 0.5, x + 0.5, T - x - 0.5};
      for (int k = 0; k < 4; ++k)
        if (!(m & bits[k]) && dist[k] < best) best = dist[k], side = k;
      return side;
    };
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x) {
        double d = blobDepth(x, y, m, 8, canal || cloud ? 0 : 3, a.seed * 13) - (cloud ? 1 : 3);
        int side = cloud ? nearestSide(x, y) : -1;
        if (cloud && side >= 0) {  // billows along the rim, three to a cell so the rims of neighbours meet
          double along = side < 2 ? x + 0.5 : y + 0.5;
          d -= 3.5 * (1 - std::fabs(std::sin(3.14159265 * 2 * along / T)));
        }
        if (canal && d >= -3 && d < 0) t.set(x, y, d < -2 ? a.stone[0] : d < -1 ? a.stone[2] : a.stone[1]);  // the kerb
        if (d < 0) continue;
        Rgba c = surf.get(x, y);
        if (cloud) {
          // rose-lit crowns along the north rim, shadowed undersides along the south, a soft line elsewhere
          if (side == 0 && d < 3.5) c = d < 1.5 ? mix(a.water[3], a.deco[1], 0.3) : mix(a.water[3], a.deco[1], 0.12);
          else if (side == 1 && d < 6) c = d < 1.2 ? a.water[0] : d < 3.5 ? a.water[1] : (bayer(x, y) < 0.5 ? a.water[1] : c);
          else if (d < 1.2) c = a.water[1];
        } else {
          if (d < 1.2) c = a.waterKind == "bog" ? a.ground[0] : a.water[3];  // the wet line of the shore
          else if (d < 4) c = mix(c, a.water[0], 0.45);
        }
        t.set(x, y, c);
      }
    if (a.name == "ostmere" || a.name == "delmoor") {  // reeds along the shore
      for (int k = 0; k < 5; ++k) {
        int x = 3 + hash3(index, k, 31) % 26, y = 4 + hash3(index, k + 9, 31) % 24;
        double d = blobDepth(x, y, m, 8, 0, 0) - 3;
        if (d < 0 || d > 4 || (index == 46)) continue;
        for (int j = 0; j < 3; ++j) drawLine(t, x + j * 2 - 2, y + 3, x + j * 2 - 2 + (j - 1), y - 4 + j, a.deco[2]);
        t.set(x, y - 5, a.deco[3]);
      }
    }
  } else if (family == "upper") {
    const auto& u = a.upper;
    bool cliff = a.upperStyle == "grass";
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x) {
        double d = blobDepth(x, y, m, 3, 0, 0);
        if (d < 0) continue;
        Rgba c = surf.get(x, y);
        if (d < 1) c = !(m & blob::S) && y > 24 ? a.cliff[0] : u[0];
        else if (d < (cliff ? 4 : 2)) {
          // the lit northern rim, rock faces on the sides of a plateau, the lip along the south
          bool north = !(m & blob::N) && y < 6;
          c = north ? u[3] : cliff ? (((x + y) % 5) ? a.cliff[2] : a.cliff[1]) : u[2];
        }
        t.set(x, y, c);
      }
    if (a.wallStyle == "rampart" && !(m & blob::S))  // crenellations along the open south edge
      for (int x = 0; x < T; x += 8) fillRect(t, x + 1, T - 7, 5, 4, u[2]), fillRect(t, x + 1, T - 4, 5, 1, u[0]);
  } else {  // wall
    const auto& w = a.wall;
    int s = a.seed * 1100 + index;
    bool hedge = a.wallStyle == "hedge", roofs = a.wallStyle == "brick";
    Canvas walk(T, T);
    if (a.wallStyle == "rampart") {
      for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
          double n = noise01(x, y, s);
          walk.set(x, y, n > 0.97 ? w[3] : n < 0.05 ? shade(w[1], 0.95) : mix(w[1], w[2], 0.5));
        }
      flagstones(walk, {w[0], mix(w[1], w[2], 0.5), w[2], w[3]}, variant, a.seed * 97);
    }
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x) {
        bool faceRow = !(m & blob::S) && y >= 20;
        double d = blobDepth(x, y, m | blob::S, 4, hedge ? 2 : 0, a.seed * 17) - 1;
        if (d < 0) continue;
        Rgba c;
        if (!faceRow && roofs) {
          // shingles in overlapping rows, a light ridge cap along the top of the roof
          int row = y % 5, off = (y / 5) % 2 * 3;
          c = row == 4 ? w[0] : (x + off) % 6 == 0 ? w[1] : row == 0 ? w[3] : w[2];
          if (noise01(x / 6, y / 5, s % 7) > 0.8 && row != 4) c = shade(c, 0.88);
          if (!(m & blob::N) && y < 3) c = y == 2 ? w[0] : a.stone[2];
          if (d < 1) c = w[0];
        } else if (!faceRow && a.wallStyle == "rampart") {
          // the walk on top of the rampart: laid flagstones (drawn below), a parapet where it ends
          c = walk.get(x, y);
          if (d < 3) c = d < 1 ? w[0] : w[3];
        } else if (!faceRow) {
          c = hedge ? (smoothNoise(x, y, 4, a.seed) > 0.55 ? w[2] : w[1])
                    : (y % 8 == 0 || (x + (y / 8) * 4) % 8 == 0) ? w[1] : w[2];
          if (noise01(x, y, s) > 0.95) c = w[3];
          if (d < 1) c = w[0];
        } else {
          c = hedge ? (noise01(x, y, s) > 0.5 ? w[0] : w[1])
                    : ((y - 20) % 4 == 3 || (x + ((y - 20) / 4) * 3) % 6 == 0 ? w[0] : w[1]);
          if (y == 20) c = w[3];
        }
        t.set(x, y, c);
      }
    if (a.wallStyle == "rampart" && !(m & blob::N))  // merlons on the north rim
      for (int x = 2; x < T; x += 8) fillRect(t, x, 0, 4, 3, w[3]);
    if (roofs && index == 46 && (variant == 1 || variant == 3)) {  // a brick chimney, lit from the west
      int x0 = variant == 1 ? 8 : 19;
      fillRect(t, x0, 6, 7, 12, a.upper[1]);
      fillRect(t, x0, 6, 2, 12, a.upper[2]);
      fillRect(t, x0 - 1, 5, 9, 3, a.upper[0]);
      fillRect(t, x0 + 1, 6, 5, 1, shade(a.ground[0], 0.4));
      fillRect(t, x0, 18, 7, 2, shade(w[0], 0.7));  // its shadow on the shingles
    }
    if (roofs && index == 46 && variant == 2) {  // a dormer with a lit window
      fillRect(t, 11, 10, 10, 10, w[1]);
      fillPolygon(t, {9, 11, 23, 11, 16, 5}, w[3]);
      fillRect(t, 13, 12, 6, 6, a.lamp[2]);
      fillRect(t, 13, 12, 6, 2, a.lamp[3]);
      fillRect(t, 15, 12, 1, 6, w[0]);
    }
    if (roofs && index == 46 && variant == 4)  // a ridge across the roof
      for (int x = 0; x < T; ++x) t.set(x, 14, a.stone[2]), t.set(x, 15, w[0]);
  }
  return t;
}

// The raised floor's edge or eave hanging over the top of the cell south of it (plane 3).
Canvas roofEave(const Area& a, int k) {
  Canvas t(T, T);
  bool roof = a.upperStyle == "roof";
  int depth = roof ? 6 : 3;
  for (int y = 0; y < depth + 4; ++y)
    for (int x = 0; x < T; ++x) {
      double side = 99;
      if (!(k & 1)) side = std::min(side, x + 0.5 - 3);
      if (!(k & 2)) side = std::min(side, T - x - 0.5 - 3);
      if (side < 0) continue;
      if (y < depth) t.set(x, y, roof ? (y == depth - 1 ? a.upper[0] : (x + (y % 2) * 3) % 6 == 0 ? a.upper[0] : a.upper[1]) : a.cliff[y == 0 ? 1 : 0]);
      else if (bayer(x, y) < 0.5 - 0.12 * (y - depth)) t.set(x, y, shade(a.cliff[0], 0.6));  // its shadow
    }
  return t;
}

// The fog fading out over a cell next to the mist veil: pixels of the veil's colour, thinning with the
// distance from the veil (plane 4 draws them solid; the veil itself is chip 31 at half opacity).
Canvas fogEdge(const Area& a, int index) {
  int m = blob::maskOf(index);
  Canvas veil = mistChip(a), t(T, T);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      // depth from the open side, with ragged straight edges
      double d = blobDepth(x, y, m, 0, 10, a.seed * 43);
      // where the fog lies on two sides of the cell (a step in the bank's outline), it fills the step up
      // to the line between the bank's two corners, so a stepped bank reads as one slanting rim instead of
      // a staircase of square corners
      double px = x + 0.5, py = y + 0.5;
      auto step = [&](bool fogX, bool fogY, double u, double v) {
        if (fogX && fogY) d = std::min(d, (u + v - T) / std::sqrt(2.0));
      };
      step(!(m & blob::W), !(m & blob::N), px, py);
      step(!(m & blob::E), !(m & blob::N), T - px, py);
      step(!(m & blob::W), !(m & blob::S), px, T - py);
      step(!(m & blob::E), !(m & blob::S), T - px, T - py);
      // how far the fog drifts out here: long tongues and short bays, so the bank's rim wanders across
      // the cells instead of following them; always thin to nothing before the far side of the cell
      double n = smoothNoise(x, y, 8, a.seed * 43) * 0.65 + smoothNoise(x, y, 16, a.seed * 47) * 0.35;
      double fade = std::clamp(1 - d / (12 + 19 * n), 0.0, 1.0);
      double density = 0.8 * std::pow(fade, 1.1);
      // at the rim most of the pixels, well darker than the veil: about the weight of the veil drawn
      // at half opacity over the marsh, so the bank neither glows nor stops at its cells' edge
      if (fogPixel(x, y, density, a.seed * 53)) t.set(x, y, shade(veil.get(x, y), 0.6 + 0.1 * fade));
    }
  return t;
}

// Rocks that lean towards their neighbours (mask4), so that a row of them reads as one pile.
Canvas rockPile(const Area& a, int m, bool crates) {
  Canvas t(T, T);
  double bx = 16 + ((m & 2) ? 4 : 0) - ((m & 8) ? 4 : 0), by = 18 + ((m & 4) ? 3 : 0) - ((m & 1) ? 3 : 0);
  if (!crates) {
    const auto& s = a.stone;
    fillEllipse(t, bx + 1, by + 3, 10, 6, shade(a.ground[0], 0.6));
    fillEllipse(t, bx, by, 9 + (m % 3), 7, s[1]);
    fillEllipse(t, bx - 3, by - 3, 5, 3, s[2]);
    fillEllipse(t, bx - 4, by - 4, 1.5, 1, s[3]);
    for (int k = 0; k < 2 + (m % 2); ++k) {  // smaller stones around the big one
      double x = 5 + hash3(m, k, 656) % 22, y = 8 + hash3(m, k + 5, 656) % 18;
      fillEllipse(t, x, y, 3.5, 2.6, s[k % 2 ? 1 : 0]);
      t.set(int(x) - 1, int(y) - 1, s[2]);
    }
  } else {
    const auto& d = a.deco;
    auto crate = [&](int x, int y, int w) {
      fillRect(t, x, y, w, w, d[3]);
      fillRect(t, x, y, w, 3, shade(d[3], 1.35));
      drawLine(t, x + 1, y + 4, x + w - 2, y + w - 1, shade(d[3], 0.7));
    };
    auto barrel = [&](int x, int y) {
      fillRect(t, x, y, 10, 13, shade(d[3], 1.1));
      fillEllipse(t, x + 5, y, 5, 2, shade(d[3], 1.4));
      fillRect(t, x, y + 4, 10, 1, a.stone[0]), fillRect(t, x, y + 9, 10, 1, a.stone[0]);
    };
    crate(int(bx) - 8, int(by) - 6, 14);
    if (m % 3 != 1) barrel(int(bx) + 5 - (m & 2 ? 0 : 12), int(by) - 2);
    if (m & 1) crate(int(bx) - 4, 1, 10);
  }
  outline(t, shade(a.ground[0], 0.5));
  return t;
}


// The area's own prop grown into fields and beds (blob47): wheat behind hedgerows in velden, reed beds
// by the water in ostmere and delmoor, barrel yards in harrowby, rubble heaps in crestfall.
Canvas propTexture(const Area& a, int variant) {
  const auto& d = a.deco;
  Canvas t(T, T);
  if (a.name == "velden") {
    // Standing wheat: ears in loose staggered rows, each a short stalk with a lit head, drawn back to
    // front so the rows overlap; the gaps show the shade under the crop. The gold is softened towards
    // the field green so it sits with the grass, and patches of light and shade cross it as wind does
    // (small ones: patches as large as a cell would show the grid). Everything wraps at 32 pixels.
    Rgba gold = mix(d[0], a.ground[3], 0.3);
    Rgba deep = mix(gold, a.ground[0], 0.52), low = mix(gold, a.ground[1], 0.38), lit = mix(gold, a.lamp[3], 0.45);
    int s = a.seed * 53 + variant * 11;
    auto wrapSet = [&](int x, int y, Rgba c) { t.set(((x % T) + T) % T, ((y % T) + T) % T, c); };
    auto sway = [&](int x, int y) { return 0.88 + 0.22 * smoothNoise(((x % T) + T) % T, ((y % T) + T) % T, 8, s + 3); };
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x) t.set(x, y, noise01(x, y, s) > 0.7 ? mix(deep, low, 0.5) : deep);
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 11; ++col) {
        uint32_t h = hash3(col, row, s);
        int x = col * 3 + (row % 2) + int(h % 3) - 1, y = row * 4 + int((h >> 3) % 3) + 3;
        int tall = 4 + int((h >> 6) % 3), lean = (h >> 9) % 4 == 0 ? 1 : 0;
        double f = sway(x, y) * (row % 2 ? 0.92 : 1.0);  // drills of two rows, the back one in shade
        for (int j = 0; j < tall; ++j) {
          int hx = x + (j >= tall - 2 ? lean : 0), hy = y - j;
          bool head = j >= tall - 3;
          Rgba c = !head ? low : j == tall - 1 ? lit : gold;
          wrapSet(hx, hy, shade(c, f));
          if (head) wrapSet(hx + 1, hy, shade(j == tall - 1 ? gold : low, f * 0.96));  // the shaded side of the head
        }
        if ((h >> 12) % 5 == 0) wrapSet(x + lean + 1, y - tall, shade(lit, f));  // an awn catching the light
      }
    // now and then a poppy or a cornflower among the ears
    for (int k = 0; k < (variant % 3 == 2 ? 2 : variant == 0 ? 0 : 1); ++k) {
      uint32_t h = hash3(k, variant, s + 9);
      int x = int(h % T), y = int((h >> 5) % T);
      Rgba c = k % 2 ? a.floor[3] : d[1];
      wrapSet(x, y, c), wrapSet(x + 1, y, c), wrapSet(x, y + 1, shade(c, 0.7)), wrapSet(x + 1, y - 1, shade(c, 1.3));
    }
  } else if (a.name == "ostmere" || a.name == "delmoor") {
    for (Rgba& p : t.px) p = shade(a.ground[0], 0.85);
    for (int k = 0; k < 22; ++k) {
      int x = hash3(k, variant, 71) % 32, y = hash3(k, variant + 7, 71) % 32, h = 6 + hash3(k, 3, 71) % 6;
      for (int j = 0; j < h; ++j) t.set(((x + (j > h / 2 ? 1 : 0)) % T), ((y - j) % T + T) % T, j == 0 ? shade(d[2], 0.6) : d[2]);
      t.set((x + 1) % T, ((y - h) % T + T) % T, d[3]), t.set((x + 1) % T, ((y - h + 1) % T + T) % T, d[3]);
    }
  } else if (a.name == "harrowby") {
    for (Rgba& p : t.px) p = a.stone[0];
    for (int k = 0; k < 4; ++k) {
      int x0 = (k % 2) * 16 + 2 + (variant % 2) * (k / 2), y0 = (k / 2) * 16 + 1;
      fillRect(t, x0, y0 + 2, 12, 12, shade(d[3], 0.7));
      fillEllipse(t, x0 + 6, y0 + 6, 6, 5, d[3]);
      ellipseRing(t, x0 + 6, y0 + 6, 6, 5, 1, a.stone[0]);
      ellipseRing(t, x0 + 6, y0 + 6, 3.5, 3, 1, shade(d[3], 0.75));
      t.set(x0 + 4, y0 + 3, shade(d[3], 1.4));
    }
  } else {  // rubble
    for (Rgba& p : t.px) p = shade(a.ground[0], 0.9);
    for (int k = 0; k < 16; ++k) {
      double x = hash3(k, variant, 72) % 32, y = hash3(k, variant + 5, 72) % 32, r = 2 + hash3(k, 9, 72) % 4;
      wrapEllipse(t, x + 1, y + 1, r, r * 0.8, a.stone[0]);
      wrapEllipse(t, x, y, r, r * 0.8, a.stone[1 + k % 2]);
      t.set(int(x) - 1, int(y) - 1, a.stone[3]);
    }
  }
  return t;
}

Canvas propTile(const Area& a, int index, int variant) {
  int m = blob::maskOf(index);
  Canvas tex = propTexture(a, variant), t(T, T);
  bool hedge = a.name == "velden", reeds = a.name == "ostmere" || a.name == "delmoor";
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double d = blobDepth(x, y, m, 6, 2, a.seed * 37) - (hedge ? 0 : 2);
      if (d < 0) continue;
      if (reeds && d < 3 && bayer(x, y) > d / 3) continue;
      Rgba c = tex.get(x, y);
      if (hedge) {
        // A hedgerow of uneven bushes: its width swells and narrows, the crowns are lit from the upper
        // left, the ears lean over its inner edge, and it throws a soft shade onto the wheat.
        double w = 4 + 4 * smoothNoise(x, y, 8, a.seed * 29);
        double crown = smoothNoise(x, y, 4, a.seed * 3), fine = noise01(x, y, a.seed * 31);
        // only the ears lean over: they are well brighter than the hedge, the shade between them is not
        bool overhang = d > w - 1.5 && bayer(x, y) < 0.5 && c.r + c.g > 1.2 * (a.wall[3].r + a.wall[3].g);
        if (d < w && !overhang) {
          c = d < 1 ? a.wall[0] : crown > 0.62 ? (fine > 0.8 ? a.wall[3] : a.wall[2]) : crown < 0.3 || d > w - 1 ? a.wall[0] : a.wall[1];
          if (d < 1.6 && crown > 0.5 && fine > 0.55) c = a.wall[1];  // the outer edge breaks into leaves
        } else if (d < w + 2.5 && bayer(x, y) < (w + 2.5 - d) / 2.5) c = shade(c, 0.72);
      } else if (!hedge && !reeds && d < 1.2) c = shade(a.ground[0], 0.5);
      t.set(x, y, c);
    }
  return t;
}

// Darker ground fading into the ground around it through a dithered band, so shade has no hard square.
Canvas shadeTile(const Area& a, int index, int variant) {
  int m = blob::maskOf(index);
  Canvas light(T, T), dark(T, T);
  groundSurface(light, a, int(hash3(index, variant, 768) % 4));
  groundSurface(dark, a, 6 + variant % 2);
  for (Rgba& p : dark.px) p = shade(p, 0.85);
  for (int y = 0; y < T; ++y)
    for (int x = 0; x < T; ++x) {
      double d = blobDepth(x, y, m, 8, 3, a.seed * 41) + 1;
      if (d >= 5 || (d > 0 && bayer(x, y) < d / 5)) light.set(x, y, dark.get(x, y));
    }
  return light;
}

// A street lantern on an iron bracket, hanging on the face at the bottom of a wall cell.
Canvas wallLantern(const Area& a) {
  Canvas t(T, T);
  const auto& l = a.lamp;
  fillRect(t, 14, 18, 9, 2, l[0]);        // bracket
  fillRect(t, 21, 18, 2, 4, l[0]);
  fillRect(t, 18, 22, 8, 8, l[0]);        // cage
  fillRect(t, 19, 23, 6, 6, l[2]);
  fillRect(t, 20, 24, 4, 3, l[3]);
  fillPolygon(t, {17, 22, 27, 22, 22, 19}, l[0]);
  outline(t, kInk);
  for (int y = 20; y < T; ++y)  // its light on the wall around it
    for (int x = 12; x < T; ++x)
      if (t.get(x, y).a == 0 && std::hypot(x - 22.0, y - 26.0) < 9 && bayer(x, y) < 0.25) t.set(x, y, shade(l[2], 0.8));
  return t;
}

// A windmill over 2 x 2 cells (quarter k: 0 north-west, 1 north-east, 2 south-west, 3 south-east):
// a whitewashed tower with a thatched cap and four sails.
Canvas windmillQuarter(const Area& a, int k) {
  Canvas big(2 * T, 2 * T);
  Rgba wall = a.stone[3], wood = a.deco[3], thatch = a.deco[0];
  fillEllipse(big, 33, 58, 16, 5, withAlpha(shade(a.ground[0], 0.5), 255));  // shadow
  fillPolygon(big, {22, 58, 44, 58, 40, 26, 26, 26}, wall);
  fillPolygon(big, {36, 58, 44, 58, 40, 26, 37, 26}, shade(wall, 0.8));
  fillRect(big, 30, 46, 6, 12, wood);
  fillRect(big, 31, 34, 4, 5, a.lamp[2]);
  fillPolygon(big, {22, 28, 44, 28, 33, 14}, thatch);
  fillPolygon(big, {33, 14, 44, 28, 37, 28}, shade(thatch, 0.75));
  for (int s = 0; s < 4; ++s) {  // sails, turned a little off the diagonals
    double ang = 0.35 + s * 1.5708, cx = 33, cy = 22;
    double ex = cx + std::cos(ang) * 21, ey = cy + std::sin(ang) * 21;
    drawLine(big, int(cx), int(cy), int(ex), int(ey), wood);
    double px = -std::sin(ang) * 4, py = std::cos(ang) * 4;
    fillPolygon(big, {cx + (ex - cx) * 0.3, cy + (ey - cy) * 0.3, ex, ey, ex + px, ey + py, cx + (ex - cx) * 0.3 + px, cy + (ey - cy) * 0.3 + py},
                shade(a.stone[3], 1.05));
    drawLine(big, int(cx + (ex - cx) * 0.3 + px), int(cy + (ey - cy) * 0.3 + py), int(ex + px), int(ey + py), wood);
  }
  fillEllipse(big, 33, 22, 2, 2, wood);
  outline(big, kInk);
  return crop(big, (k % 2) * T, (k / 2) * T, T, T);
}

// The inside of a large pile: stones of several sizes scattered over the cell, four ways.
Canvas rockField(const Area& a, int v) {
  Canvas t(T, T);
  const auto& s = a.stone;
  for (int k = 0; k < 4 + v % 2; ++k) {
    double x = 5 + hash3(v, k, 688) % 22, y = 6 + hash3(v, k + 5, 688) % 20, r = 3 + hash3(v, k + 9, 688) % 5;
    fillEllipse(t, x + 1, y + 2, r, r * 0.7, shade(a.ground[0], 0.6));
    fillEllipse(t, x, y, r, r * 0.75, s[1 + (k % 2)]);
    fillEllipse(t, x - r * 0.3, y - r * 0.3, r * 0.4, r * 0.3, s[3]);
  }
  outline(t, shade(a.ground[0], 0.5));
  return t;
}

void surfaceFor(Canvas& t, const Area& a, const std::string& family, int variant) {
  if (family == "path") {
    pathSurface(t, a, 0);
    if (variant >= 1) {  // fills: pebbles, a puddle, ruts, leaves, a worn patch
      if (variant == 1) for (int k = 0; k < 5; ++k) t.set(6 + hash3(k, 1, 7) % 20, 6 + hash3(k, 2, 7) % 20, a.stone[2]);
      if (variant == 2) fillEllipse(t, 15, 17, 6, 3, a.water[1]), fillEllipse(t, 13, 16, 2, 1, a.water[3]);
      if (variant == 3) for (int x = 6; x < 26; ++x) t.set(x, 11 + (x / 7) % 2, a.path[0]), t.set(x, 21 - (x / 9) % 2, a.path[0]);
      if (variant == 4) for (int k = 0; k < 6; ++k) fillEllipse(t, 6 + hash3(k, 3, 8) % 20, 6 + hash3(k, 4, 8) % 20, 1.5, 1, a.deco[k % 2 ? 3 : 0]);
      if (variant == 5) for (int y = 9; y < 23; ++y) for (int x = 9; x < 23; ++x) if (bayer(x, y) < 0.3) t.set(x, y, a.path[2]);
    }
  } else if (family == "water" && a.waterKind == "cloud") {
    cloudSurface(t, a, variant);
  } else if (family == "water") {
    waterSurface(t, a, 0);
    if (variant == 1 || variant == 4) {  // lily pads, a floating leaf, a cloud tuft
      Rgba pad = a.waterKind == "cloud" ? a.water[3] : a.deco[2];
      fillEllipse(t, 10 + variant, 12, 3.5, 2.2, pad), fillEllipse(t, 20, 20 - variant, 2.5, 1.6, pad);
    }
    if (variant == 2) for (int i = 0; i < 6; ++i) t.set(8 + i, 22, a.water[3]), t.set(18 + i, 9, a.water[2]);
    if (variant == 3) fillEllipse(t, 16, 16, 6, 3, a.waterKind == "cloud" ? a.water[3] : a.water[2]);
    if (variant == 5 && a.name == "ostmere") {  // a small moored boat
      fillEllipse(t, 16, 17, 9, 3.5, a.deco[3]);
      fillEllipse(t, 16, 16, 7, 2, shade(a.deco[3], 1.4));
      drawLine(t, 16, 17, 16, 8, shade(a.deco[3], 0.7));
    }
  } else if (family == "upper") {
    upperSurface(t, a, variant);
  }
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
  for (int chip : {16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 48, 49, 50, 51, 52, 53}) put(chip, decoration(a, chip));
  put(19, lampBase(a, false));
  put(83, lampBase(a, true));
  put(29, towerFloor(a, 0));
  put(30, towerFloor(a, 1));
  put(61, towerFloor(a, 2));
  put(62, towerFloor(a, 3));
  put(31, mistChip(a));
  put(63, mistChip(a));
  // the autotiled families: 47 edge tiles, then five more interior fills each
  const std::pair<const char*, int> families[] = {{"path", 256}, {"water", 320}, {"upper", 384}, {"wall", 448}};
  for (auto [family, first] : families)
    for (int i = 0; i < 52; ++i) put(first + i, blobTile(a, family, std::min(i, 46), std::max(0, i - 46)));
  for (int i = 0; i < 52; ++i) put(512 + i, forestTile(a, std::min(i, 46), std::max(0, i - 46)));
  for (int i = 0; i < 46; ++i) put(576 + i, fogEdge(a, i));
  for (int k = 0; k < 4; ++k) put(640 + k, forestEave(a, k)), put(644 + k, roofEave(a, k));
  for (int m = 0; m < 16; ++m) put(656 + m, rockPile(a, m, false)), put(672 + m, rockPile(a, m, true));
  for (int v = 0; v < 4; ++v) put(688 + v, rockField(a, v));
  put(692, wallLantern(a));
  for (int k = 0; k < 4; ++k) put(696 + k, windmillQuarter(a, k));
  for (int i = 0; i < 52; ++i) put(768 + i, shadeTile(a, std::min(i, 46), std::max(0, i - 46)));
  for (int i = 0; i < 52; ++i) put(704 + i, propTile(a, std::min(i, 46), std::max(0, i - 46)));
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
    return blob::indexOf(blob::neighbours(c, r, cols, rows, false, [&](int cc, int rr) { return same.find(at(cc, rr)) != std::string::npos; }));
  };
  Canvas scene(cols * T, rows * T, rgb(0, 0, 0));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      char k = at(c, r);
      chip(scene, int(hash3(c, r, 5) % 4), c, r);
      if (k == 'P' || k == 'L') chip(scene, 256 + mask(c, r, "PLS"), c, r);
      if (k == '~') chip(scene, 320 + mask(c, r, "~#"), c, r);
      if (k == '#') chip(scene, 448 + mask(c, r, "#"), c, r);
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
        chip(scene, 384 + mask(c, r, "UF"), c, r);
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
    Canvas used = crop(sheet, 0, 0, 32 * T, 22 * T);
    for (Rgba& px : used.px)
      if (px.a == 0) px = rgb(40, 0, 40);
    writeContactSheet(p.sheets + "/chips_" + a.name + ".png", {{a.name + " chips 0-703", used}}, rgb(20, 20, 24), 1, 1100);
    writeContactSheet(p.sheets + "/scene_" + a.name + ".png", {{a.name + " sample", reviewScene(p, a, sheet, lamp)}},
                      rgb(20, 20, 24), 1, 1400);
    lamps.push_back({a.name, lamp});
  }
  writeContactSheet(p.sheets + "/lamps.png", lamps, rgb(40, 50, 40), 3);
  return n;
}
