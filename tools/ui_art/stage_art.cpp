// stage_art.cpp — per-stage title pictures: the name (lit, darkened, small) and a map preview.
// The previews are tile miniatures drawn from the area's palette: ground, a route from the map's
// edge to the lamp, the area's features (water, fields, roofs, marsh, cloud gaps) and the tower
// floors along the route.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "groups.h"

namespace {

std::string stageStem(const StageName& s, const char* suffix) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s%s_%d_%s.png", kTitleDir, s.area.c_str(), s.number, suffix);
  return buf;
}

Col areaAccent(const std::string& area) {
  if (area == "ostmere") return pal("ostmere_accent");
  if (area == "velden") return pal("velden_field");
  if (area == "harrowby") return pal("harrowby_lantern");
  if (area == "delmoor") return pal("delmoor_fog");
  return pal("crestfall_gold");
}

int areaIndex(const std::string& area) {
  const char* areas[5] = {"ostmere", "velden", "harrowby", "delmoor", "crestfall"};
  for (int i = 0; i < 5; i++)
    if (area == areas[i]) return i + 1;
  return 1;
}

// Name picture 336 x 48, drawn centred at (x + 168, y + 24). scale < 1 for the small name.
void namePicture(const StageName& s, const char* suffix, double scale, bool dark) {
  Pic p = newPic(336, 48);
  cairo_t* cr = p.cr;
  cairo_translate(cr, 168, 24);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -168, -24);
  Col accent = areaAccent(s.area);
  char number[16];
  std::snprintf(number, sizeof number, "%d-%d", areaIndex(s.area), s.number);
  double nameSize = s.name.size() > 24 ? 23 : 26;  // the long names get a smaller face
  double nameW = textWidth(s.name, nameSize, true);
  double numW = textWidth(number, 16, true) + 14;
  double total = numW + 10 + nameW, x0 = 168 - total / 2;
  // number badge
  roundRect(cr, x0, 12, numW, 24, 5);
  setCol(cr, dark ? shade(accent, 0.3) : shade(accent, 0.75));
  cairo_fill_preserve(cr);
  setCol(cr, pal("ink"));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  TextStyle ns;
  ns.size = 16;
  ns.bold = true;
  ns.fill = dark ? pal("muted") : pal("cream");
  ns.edge = pal("ink");
  ns.edgeWidth = 1.5;
  drawTextBox(cr, number, x0, 12, numW, 24, alignCentre, ns);
  TextStyle ts;
  ts.size = nameSize;
  ts.bold = true;
  ts.gradient = true;
  ts.fill = dark ? shade(pal("cream"), 0.45) : hex("#ffffff");
  ts.fillBottom = dark ? shade(accent, 0.35) : shade(accent, 1.1);
  ts.edge = pal("ink");
  ts.edgeWidth = 2.5;
  if (!dark) {
    ts.glow = withAlpha(accent, 0.55);
    ts.glowRadius = 5;
  }
  drawTextBox(cr, s.name, x0 + numW + 10, 0, nameW + 4, 48, alignLeft, ts);
  savePng(p, stageStem(s, suffix));
  freePic(p);
}

// ---- Previews ----------------------------------------------------------------------------------

constexpr int kCols = 24, kRows = 18, kTile = 15;  // 360 x 270

enum Tile { ground, ground2, feature, feature2, route, floorTile, lampTile, wall };

struct Look {
  Col ground, ground2, feature, feature2, route, wall;
};

Look areaLook(const std::string& area) {
  if (area == "ostmere")
    return {pal("ostmere_ground"), shade(pal("ostmere_ground"), 0.85), pal("ostmere_water"),
            shade(pal("ostmere_water"), 1.2), pal("ostmere_path"), hex("#6a6258")};
  if (area == "velden")
    return {pal("velden_leaf"), pal("velden_ground"), pal("velden_field"), shade(pal("velden_leaf"), 0.7),
            pal("velden_path"), hex("#8a7a60")};
  if (area == "harrowby")
    return {pal("harrowby_cobble"), shade(pal("harrowby_cobble"), 0.85), pal("harrowby_brick"),
            pal("harrowby_slate"), shade(pal("harrowby_cobble"), 1.3), hex("#2a2a36")};
  if (area == "delmoor")
    return {pal("delmoor_olive"), shade(pal("delmoor_olive"), 0.8), pal("delmoor_water"),
            shade(pal("delmoor_fog"), 0.7), hex("#8a7454"), pal("delmoor_bone")};
  return {pal("crestfall_stone"), pal("crestfall_dark"), pal("crestfall_cloud"), mix(pal("crestfall_cloud"), pal("crestfall_rose"), 0.35),
          shade(pal("crestfall_gold"), 0.8), hex("#3a3c44")};
}

void drawPreview(const StageName& s) {
  std::vector<int> map(kCols * kRows, ground);
  int seed = s.seed;
  auto at = [&](int c, int r) -> int& { return map[r * kCols + c]; };
  // features: blobs from noise, the threshold differing per area
  double thresh = s.area == "velden" ? 0.52 : s.area == "harrowby" ? 0.5 : 0.56;
  for (int r = 0; r < kRows; r++)
    for (int c = 0; c < kCols; c++) {
      double n = fbm(c / 6.0, r / 6.0, seed, 3);
      if (n > thresh) at(c, r) = feature;
      else if (n > thresh - 0.05) at(c, r) = feature2;
      else if (hash01(c, r, seed) > 0.8) at(c, r) = ground2;
    }
  if (s.area == "harrowby")  // streets on a grid between blocks
    for (int r = 0; r < kRows; r++)
      for (int c = 0; c < kCols; c++)
        if (c % 6 == 2 || r % 5 == 1) at(c, r) = ground;
  // the lamp near the middle, the route from an edge to it with turns
  int lampC = 9 + (int)(hash01(1, 1, seed) * 6), lampR = 6 + (int)(hash01(2, 2, seed) * 6);
  int c = 0, r = 2 + (int)(hash01(3, 3, seed) * (kRows - 4));
  int startSide = (int)(hash01(4, 4, seed) * 3);
  if (startSide == 1) { c = kCols - 1; }
  if (startSide == 2) { c = 2 + (int)(hash01(5, 5, seed) * (kCols - 4)); r = 0; }
  int step = 0;
  while ((c != lampC || r != lampR) && step < 400) {
    at(c, r) = route;
    bool horizontal = (step / (3 + seed % 4)) % 2 == 0;
    if (horizontal && c != lampC) c += c < lampC ? 1 : -1;
    else if (r != lampR) r += r < lampR ? 1 : -1;
    else c += c < lampC ? 1 : -1;
    step++;
  }
  // a second route from the opposite side on the later stages of an area
  if (s.number >= 3) {
    int c2 = kCols - 1 - (startSide == 1 ? kCols - 1 : 0), r2 = kRows - 2;
    while ((c2 != lampC || r2 != lampR) && step < 800) {
      at(c2, r2) = route;
      if (r2 != lampR && (step % 5) < 3) r2 += r2 < lampR ? 1 : -1;
      else if (c2 != lampC) c2 += c2 < lampC ? 1 : -1;
      else r2 += r2 < lampR ? 1 : -1;
      step++;
    }
  }
  at(lampC, lampR) = lampTile;
  // tower floors beside the route
  for (int rr = 1; rr < kRows - 1; rr++)
    for (int cc = 1; cc < kCols - 1; cc++) {
      if (at(cc, rr) == route || at(cc, rr) == lampTile) continue;
      bool nextToRoute = at(cc - 1, rr) == route || at(cc + 1, rr) == route || at(cc, rr - 1) == route ||
                         at(cc, rr + 1) == route;
      if (nextToRoute && hash01(cc, rr, seed + 9) > 0.72) at(cc, rr) = floorTile;
    }
  // walls along the map's rim on the walled areas
  if (s.area == "harrowby" || s.area == "crestfall")
    for (int cc = 0; cc < kCols; cc++) {
      if (at(cc, 0) != route) at(cc, 0) = wall;
      if (at(cc, kRows - 1) != route) at(cc, kRows - 1) = wall;
    }

  Look look = areaLook(s.area);
  Pic p = newPic(kCols * kTile, kRows * kTile);
  cairo_t* cr = p.cr;
  for (int rr = 0; rr < kRows; rr++)
    for (int cc = 0; cc < kCols; cc++) {
      int t = at(cc, rr);
      Col col = look.ground;
      if (t == ground2) col = look.ground2;
      if (t == feature) col = look.feature;
      if (t == feature2) col = look.feature2;
      if (t == route || t == floorTile || t == lampTile) col = look.route;
      if (t == wall) col = look.wall;
      col = shade(col, 0.92 + 0.12 * hash01(cc, rr, seed + 3));
      double x = cc * kTile, y = rr * kTile;
      cairo_rectangle(cr, x, y, kTile, kTile);
      setCol(cr, col);
      cairo_fill(cr);
      // a lighter top edge and darker bottom edge: each tile reads as a block
      setCol(cr, withAlpha(shade(col, 1.25), 0.5));
      cairo_rectangle(cr, x, y, kTile, 1);
      cairo_fill(cr);
      setCol(cr, withAlpha(shade(col, 0.6), 0.5));
      cairo_rectangle(cr, x, y + kTile - 1, kTile, 1);
      cairo_fill(cr);
      if (t == feature && (s.area == "ostmere" || s.area == "delmoor") && hash01(cc, rr, seed + 5) > 0.7) {
        setCol(cr, withAlpha(hex("#ffffff"), 0.35));  // glints on water
        cairo_rectangle(cr, x + 3, y + 6, 6, 1);
        cairo_fill(cr);
      }
      if (t == feature && s.area == "velden") {  // furrows
        setCol(cr, withAlpha(shade(col, 0.7), 0.6));
        for (int k = 2; k < kTile; k += 4) cairo_rectangle(cr, x, y + k, kTile, 1);
        cairo_fill(cr);
      }
      if (t == feature && s.area == "harrowby") {  // roofs: a ridge line
        setCol(cr, withAlpha(shade(col, 1.4), 0.7));
        cairo_rectangle(cr, x, y + 7, kTile, 1);
        cairo_fill(cr);
      }
      if (t == floorTile) {
        roundRect(cr, x + 2, y + 2, kTile - 4, kTile - 4, 2);
        setCol(cr, hex("#e8e0c8"));
        cairo_fill_preserve(cr);
        setCol(cr, hex("#5a4a30"));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
      }
    }
  // the lamp's glow and the souls' light
  double lx = lampC * kTile + kTile / 2.0, ly = lampR * kTile + kTile / 2.0;
  cairo_pattern_t* g = cairo_pattern_create_radial(lx, ly, 0, lx, ly, 60);
  Col a = pal("amber");
  cairo_pattern_add_color_stop_rgba(g, 0, a.r, a.g, a.b, 0.8);
  cairo_pattern_add_color_stop_rgba(g, 1, a.r, a.g, a.b, 0);
  cairo_arc(cr, lx, ly, 60, 0, 2 * M_PI);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_arc(cr, lx, ly, 4, 0, 2 * M_PI);
  setCol(cr, hex("#fffbe8"));
  cairo_fill(cr);
  // night and fog over the later areas
  if (s.area == "harrowby") {
    cairo_rectangle(cr, 0, 0, 360, 270);
    setCol(cr, hex("#101830", 0.35));
    cairo_fill(cr);
  }
  if (s.area == "delmoor")
    for (int i = 0; i < 6; i++) {
      double fx = hash01(i, 1, seed) * 360, fy = hash01(i, 2, seed) * 270;
      cairo_pattern_t* f = cairo_pattern_create_radial(fx, fy, 0, fx, fy, 80);
      Col fc = pal("delmoor_fog");
      cairo_pattern_add_color_stop_rgba(f, 0, fc.r, fc.g, fc.b, 0.35);
      cairo_pattern_add_color_stop_rgba(f, 1, fc.r, fc.g, fc.b, 0);
      cairo_arc(cr, fx, fy, 80, 0, 2 * M_PI);
      cairo_set_source(cr, f);
      cairo_fill(cr);
      cairo_pattern_destroy(f);
    }
  // a soft vignette so the preview sits in its frame
  cairo_pattern_t* v = cairo_pattern_create_radial(180, 135, 120, 180, 135, 240);
  cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.45);
  cairo_rectangle(cr, 0, 0, 360, 270);
  cairo_set_source(cr, v);
  cairo_fill(cr);
  cairo_pattern_destroy(v);
  savePng(p, stageStem(s, "map_preview_img"));
  freePic(p);
}

}  // namespace

void makeStageGroup() {
  beginGroup("stages");
  for (const StageName& s : g_stages) {
    namePicture(s, "str_img", 1.0, false);
    namePicture(s, "str_dark_img", 1.0, true);
    namePicture(s, "str_mini_img", 0.75, false);
    drawPreview(s);
  }
}
