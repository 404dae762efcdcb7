// stage_art.cpp — per-stage title pictures: the name (lit, darkened, small) and a map preview.
// The previews are miniatures of the compiled normal-mode maps in the area's chip palette: ground,
// paths, water, walls and the raised floor, the tower floors, the lamps glowing, and where the
// thieves come in and leave.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "groups.h"
#include "stage/stage_tables.h"
#include "stage_map.h"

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
  // A translated name longer than the picture gets a smaller face, so badge and name stay inside.
  for (; artTranslating() && numW + 10 + nameW > 320 && nameSize > 14; nameSize -= 1)
    nameW = textWidth(s.name, nameSize - 1, true);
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

constexpr int kPreviewW = 360, kPreviewH = 270;

// What a map cell shows, read from its planes the way the game lays them.
enum Surface { ground, groundDark, pathCell, water, wall, face, obstacle };

Surface surfaceAt(const StageMap& m, int c, int r) {
  int p0 = m.at(planeGround, c, r), p1 = m.at(planeLaid, c, r), p2 = m.at(planeObjects, c, r);
  for (int chip : {p1, p2}) {
    if (chip >= 448 && chip <= 499) return wall;
    if (chip >= 87 && chip <= 91) return face;
  }
  for (int chip : {p1, p2})
    if (chip == 20 || chip == 21 || chip == 22 || chip == 24 || chip == 28 || chip == 50 || chip == 51 ||
        (chip >= 512 && chip <= 563) || (chip >= 656 && chip <= 767))
      return obstacle;
  if ((p1 >= 256 && p1 <= 307) || p2 == 118) return pathCell;
  if (p0 >= 320 && p0 <= 371) return water;
  if (p0 == 6 || p0 == 7 || (p0 >= 768 && p0 <= 819)) return groundDark;
  return ground;
}

bool isFloor(int chip) { return chip == 29 || chip == 30 || chip == 61 || chip == 62; }
bool isUpper(int chip) { return (chip >= 384 && chip <= 435) || chip == 86 || isFloor(chip) || chip == 19; }
bool isLamp(const StageMap& m, int stage, int c, int r, bool* upper) {
  int p2 = m.at(planeObjects, c, r), p3 = m.at(planeUpper, c, r);
  *upper = p3 == 19;
  return p2 == 19 || p3 == 19 || (p2 == 83 && stageHasStreetLamps(stage));
}

void tileBlock(cairo_t* cr, double x, double y, double w, double h, Col col, bool edges) {
  cairo_rectangle(cr, x, y, w + 0.5, h + 0.5);  // the half pixel hides seams between cells
  setCol(cr, col);
  cairo_fill(cr);
  if (!edges) return;
  setCol(cr, withAlpha(shade(col, 1.25), 0.5));  // a lighter top and darker bottom: cells read as blocks
  cairo_rectangle(cr, x, y, w, 1);
  cairo_fill(cr);
  setCol(cr, withAlpha(shade(col, 0.6), 0.5));
  cairo_rectangle(cr, x, y + h - 1, w, 1);
  cairo_fill(cr);
}

void floorMark(cairo_t* cr, double x, double y, double s) {
  double in = s > 8 ? 2 : 1;
  roundRect(cr, x + in, y + in, s - 2 * in, s - 2 * in, s > 8 ? 2 : 1);
  setCol(cr, hex("#e8e0c8"));
  cairo_fill_preserve(cr);
  setCol(cr, hex("#5a4a30"));
  cairo_set_line_width(cr, s > 8 ? 1 : 0.6);
  cairo_stroke(cr);
}

// The normal-mode map of the stage in miniature: the whole grid fitted into the preview.
void drawPreview(const StageName& s, const std::string& mapDir, const AreaColours& a) {
  char name[32];
  std::snprintf(name, sizeof name, "/map_%02d_00.csv", s.index);
  StageMap m = readStageMap(mapDir + name);
  int seed = s.seed;
  double cs = std::min(double(kPreviewW) / m.cols, double(kPreviewH) / m.rows);
  double ox = (kPreviewW - cs * m.cols) / 2, oy = (kPreviewH - cs * m.rows) / 2;
  int c0 = -int(std::ceil(ox / cs)), c1 = m.cols + int(std::ceil(ox / cs));
  int r0 = -int(std::ceil(oy / cs)), r1 = m.rows + int(std::ceil(oy / cs));
  bool edges = cs >= 10;
  Pic p = newPic(kPreviewW, kPreviewH);
  cairo_t* cr = p.cr;

  // the ground layer; cells beyond the map continue its edge in shade so the frame shows no empty band
  for (int r = r0; r < r1; r++)
    for (int c = c0; c < c1; c++) {
      int mc = std::clamp(c, 0, m.cols - 1), mr = std::clamp(r, 0, m.rows - 1);
      bool outside = mc != c || mr != r;
      Surface t = surfaceAt(m, mc, mr);
      Col col = a.ground[1];
      if (t == ground && hash01(mc, mr, seed) > 0.8) col = a.ground[2];
      if (t == groundDark) col = a.ground[0];
      if (t == pathCell) col = a.path[3];
      if (t == water) col = a.water[1];
      if (t == wall) col = a.wall[1];
      if (t == face) col = a.cliff[1];
      if (t == obstacle) col = a.ground[1];
      col = shade(col, 0.92 + 0.12 * hash01(mc, mr, seed + 3));
      if (outside) col = shade(mix(a.ground[0], col, 0.3), 0.8);  // the land beyond the map, in shade
      double x = ox + c * cs, y = oy + r * cs;
      tileBlock(cr, x, y, cs, cs, col, edges);
      if (t == obstacle) {  // trees, bushes, boulders, props: a dark knot on the ground
        cairo_arc(cr, x + cs / 2, y + cs / 2, cs * 0.34, 0, 2 * M_PI);
        setCol(cr, withAlpha(a.wall[0], outside ? 0.25 : 0.55));
        cairo_fill(cr);
      }
      if (t == water && !outside && hash01(mc, mr, seed + 5) > 0.75 && cs >= 5) {
        setCol(cr, withAlpha(a.water[3], 0.45));  // glints
        cairo_rectangle(cr, x + cs * 0.2, y + cs * 0.45, cs * 0.45, std::max(1.0, cs / 12));
        cairo_fill(cr);
      }
      if (outside) continue;
      if (t == wall && m.rows > mr + 1 && surfaceAt(m, mc, mr + 1) != wall) {
        setCol(cr, withAlpha(a.wall[0], 0.9));  // the wall's south face
        cairo_rectangle(cr, x, y + cs * 0.6, cs, cs * 0.4);
        cairo_fill(cr);
      }
      if (isFloor(m.at(planeObjects, mc, mr))) floorMark(cr, x, y, cs);
      if (m.at(planeObjects, mc, mr) == 118) {  // stair: a few steps
        setCol(cr, withAlpha(a.stone[3], 0.8));
        for (int k = 1; k < 4; k++) cairo_rectangle(cr, x + cs * 0.15, y + cs * k / 4.0, cs * 0.7, std::max(0.8, cs / 14));
        cairo_fill(cr);
      }
    }
  // the upper floor, casting a short shadow south
  for (int r = 0; r < m.rows; r++)
    for (int c = 0; c < m.cols; c++) {
      if (!isUpper(m.at(planeUpper, c, r)) || r + 1 >= m.rows || isUpper(m.at(planeUpper, c, r + 1))) continue;
      setCol(cr, hex("#000000", 0.35));
      cairo_rectangle(cr, ox + c * cs, oy + (r + 1) * cs, cs, cs * 0.35);
      cairo_fill(cr);
    }
  for (int r = 0; r < m.rows; r++)
    for (int c = 0; c < m.cols; c++) {
      int chip = m.at(planeUpper, c, r);
      if (!isUpper(chip)) continue;
      double x = ox + c * cs, y = oy + r * cs;
      tileBlock(cr, x, y, cs, cs, shade(a.upper[2], 0.94 + 0.1 * hash01(c, r, seed + 7)), edges);
      if (isFloor(chip)) floorMark(cr, x, y, cs);
      if (chip == 86) {
        setCol(cr, withAlpha(a.stone[3], 0.8));
        cairo_rectangle(cr, x + cs * 0.15, y + cs * 0.7, cs * 0.7, std::max(0.8, cs / 14));
        cairo_fill(cr);
      }
    }
  // canopies and mist over everything
  for (int r = 0; r < m.rows; r++)
    for (int c = 0; c < m.cols; c++) {
      int chip = m.at(planeTop, c, r);
      double x = ox + c * cs, y = oy + r * cs;
      if (chip == 120 || chip == 121) {
        cairo_arc(cr, x + cs / 2, y + cs / 2, cs * 0.62, 0, 2 * M_PI);
        setCol(cr, withAlpha(a.wall[1], 0.75));
        cairo_fill(cr);
      } else if (chip == 63 || chip == 122) {
        tileBlock(cr, x, y, cs, cs, withAlpha(a.mist, chip == 63 ? 0.35 : 0.2), false);
      }
    }
  // where the thieves come in (a red ember) and where they leave with a soul (a dark gate)
  double mark = std::max(3.0, cs * 0.55);
  for (int r = 0; r < m.rows; r++)
    for (int c = 0; c < m.cols; c++) {
      double x = ox + (c + 0.5) * cs, y = oy + (r + 0.5) * cs;
      if (m.at(marksExit, c, r) >= 0) {
        cairo_arc(cr, x, y, mark, 0, 2 * M_PI);
        setCol(cr, hex("#14101c", 0.8));
        cairo_fill_preserve(cr);
        setCol(cr, hex("#b8a8d8"));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
      }
      if (m.at(marksSpawn, c, r) >= 0) {
        cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, mark * 2.2);
        cairo_pattern_add_color_stop_rgba(g, 0, 0.9, 0.2, 0.15, 0.7);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.9, 0.2, 0.15, 0);
        cairo_arc(cr, x, y, mark * 2.2, 0, 2 * M_PI);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_arc(cr, x, y, mark * 0.6, 0, 2 * M_PI);
        setCol(cr, hex("#ff6a4a"));
        cairo_fill_preserve(cr);
        setCol(cr, hex("#3a1010"));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
      }
    }
  // night over the town before the lamps, so they glow through it
  if (s.area == "harrowby") {
    cairo_rectangle(cr, 0, 0, kPreviewW, kPreviewH);
    setCol(cr, hex("#101830", 0.3));
    cairo_fill(cr);
  }
  // the lamps' glow
  double glow = std::clamp(cs * 5, 36.0, 60.0);
  for (int r = 0; r < m.rows; r++)
    for (int c = 0; c < m.cols; c++) {
      bool upper = false;
      if (!isLamp(m, s.index, c, r, &upper)) continue;
      double lx = ox + (c + 0.5) * cs, ly = oy + (r + 0.5) * cs;
      cairo_pattern_t* g = cairo_pattern_create_radial(lx, ly, 0, lx, ly, glow);
      Col l = a.lamp[2];
      cairo_pattern_add_color_stop_rgba(g, 0, l.r, l.g, l.b, 0.85);
      cairo_pattern_add_color_stop_rgba(g, 0.4, l.r, l.g, l.b, 0.3);
      cairo_pattern_add_color_stop_rgba(g, 1, l.r, l.g, l.b, 0);
      cairo_arc(cr, lx, ly, glow, 0, 2 * M_PI);
      cairo_set_source(cr, g);
      cairo_fill(cr);
      cairo_pattern_destroy(g);
      cairo_arc(cr, lx, ly, std::max(3.0, cs * 0.4), 0, 2 * M_PI);
      setCol(cr, a.lamp[3]);
      cairo_fill_preserve(cr);
      setCol(cr, withAlpha(a.lamp[1], 0.9));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  if (s.area == "delmoor")  // drifting fog banks
    for (int i = 0; i < 6; i++) {
      double fx = hash01(i, 1, seed) * kPreviewW, fy = hash01(i, 2, seed) * kPreviewH;
      cairo_pattern_t* f = cairo_pattern_create_radial(fx, fy, 0, fx, fy, 80);
      Col fc = pal("delmoor_fog");
      cairo_pattern_add_color_stop_rgba(f, 0, fc.r, fc.g, fc.b, 0.25);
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
  cairo_rectangle(cr, 0, 0, kPreviewW, kPreviewH);
  cairo_set_source(cr, v);
  cairo_fill(cr);
  cairo_pattern_destroy(v);
  savePng(p, stageStem(s, "map_preview_img"));
  freePic(p);
}

}  // namespace

void makeStageGroup(const std::string& mapDir, const std::string& areasPath) {
  beginGroup("stages");
  for (const StageName& s : g_stages) {
    AreaColours colours = readAreaColours(areasPath, s.area);
    namePicture(s, "str_img", 1.0, false);
    namePicture(s, "str_dark_img", 1.0, true);
    namePicture(s, "str_mini_img", 0.75, false);
    drawPreview(s, mapDir, colours);
  }
}
