// title_art.cpp — the title screens: the dusk lake behind the logo, fogs that wrap every 800
// pixels, the lattice, logo and buttons, and the selection screens' frames, headings, arrows and
// mode items. Positions follow the title's hit areas (see the comments at each picture).
#include <algorithm>
#include <cmath>

#include "groups.h"

namespace {

std::string titlePath(const char* stem) { return std::string(kTitleDir) + stem + ".png"; }

// The second argument of hash01 picks a separate value for x, y, radius and opacity of star i.
// Opacity fades downwards: up to 1.0 at the top of the picture, 0.3 at maxY.
void stars(cairo_t* cr, int seed, double maxY, int count) {
  for (int i = 0; i < count; i++) {
    double x = hash01(i, 1, seed) * 800, y = hash01(i, 2, seed) * maxY;
    double r = 0.4 + hash01(i, 3, seed) * 1.1, a = 0.3 + 0.7 * hash01(i, 4, seed) * (1 - y / maxY);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 0.95, 0.85, a);
    cairo_fill(cr);
  }
}

// The light drops fast near the centre, to 45% of alpha at 35% of the radius, then slowly to zero.
// The circle has the gradient's own radius, so no rim shows. Cairo keeps its own reference to a
// source pattern, so destroying g here just gives up ours.
void glowDisc(cairo_t* cr, double x, double y, double r, Col c, double alpha) {
  cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
  cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, alpha);
  cairo_pattern_add_color_stop_rgba(g, 0.35, c.r, c.g, c.b, alpha * 0.45);
  cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// A ridge line across the picture from fbm noise.
void ridge(cairo_t* cr, double base, double height, int seed, Col c, double scale) {
  // The outline starts and ends at the bottom of the picture, so the ridge is a solid shape that
  // hides what was drawn before it. Noise lifts the line above base; a larger scale makes broader
  // hills.
  cairo_move_to(cr, 0, 600);
  for (int x = 0; x <= 800; x += 4) cairo_line_to(cr, x, base - height * fbm(x / scale, 0.5, seed, 4));
  cairo_line_to(cr, 800, 600);
  cairo_close_path(cr);
  setCol(cr, c);
  cairo_fill(cr);
}

}  // namespace

// The stone soul lamp with its floating souls, standing on the lake shore.
void soulLamp(cairo_t* cr, double x, double y, double s) {
  // All offsets are multiplied by s around (x, y), with y near the foot: the base reaches from 10
  // * s above it to 4 * s below. The wide glow goes first so that the stone stands in front of it.
  glowDisc(cr, x, y - 70 * s, 170 * s, pal("amber"), 0.45);
  Col stone = hex("#4a4650");
  // Base, post and roof are gathered into one path and filled together in the same stone colour.
  cairo_rectangle(cr, x - 26 * s, y - 10 * s, 52 * s, 14 * s);   // base
  cairo_rectangle(cr, x - 10 * s, y - 60 * s, 20 * s, 52 * s);   // post
  cairo_move_to(cr, x - 36 * s, y - 92 * s);                     // roof
  cairo_line_to(cr, x + 36 * s, y - 92 * s);
  cairo_line_to(cr, x + 20 * s, y - 108 * s);
  cairo_line_to(cr, x - 20 * s, y - 108 * s);
  cairo_close_path(cr);
  setCol(cr, stone);
  cairo_fill(cr);
  cairo_rectangle(cr, x - 22 * s, y - 90 * s, 44 * s, 30 * s);  // fire box
  setCol(cr, shade(stone, 0.8));
  cairo_fill(cr);
  cairo_rectangle(cr, x - 14 * s, y - 86 * s, 28 * s, 22 * s);
  setCol(cr, pal("amber_pale"));
  cairo_fill(cr);
  // Drawn after the fire box so that its light spills over the darker stone around the opening.
  glowDisc(cr, x, y - 75 * s, 40 * s, pal("amber_pale"), 0.9);
  // Nine souls stand 40 degrees apart with radii cycling through 46, 60 and 74 times s. The factor
  // 0.45 flattens the circle into an ellipse, as if seen from the side.
  for (int i = 0; i < 9; i++) {  // souls circling above
    double a = i * 2 * M_PI / 9 + 0.3, r = (46 + 14 * (i % 3)) * s;
    double sx = x + std::cos(a) * r, sy = y - 150 * s + std::sin(a) * r * 0.45;
    glowDisc(cr, sx, sy, 14 * s, hex("#bff0ff"), 0.9);
    cairo_arc(cr, sx, sy, 3.2 * s, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_fill(cr);
  }
}

namespace {

// Painted from back to front: sky, stars, sunset, ridges, lake, shore, reeds, lamp. Each layer
// relies on covering the ones before it, so the order matters.
void topBackground() {
  Pic p = newPic(800, 600);
  cairo_t* cr = p.cr;
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 360);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.05, 0.05, 0.15);
  cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.22, 0.14, 0.32);
  cairo_pattern_add_color_stop_rgb(sky, 0.85, 0.72, 0.38, 0.36);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.95, 0.62, 0.38);
  cairo_rectangle(cr, 0, 0, 800, 360);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  stars(cr, 9, 260, 220);
  glowDisc(cr, 560, 350, 260, hex("#ffb070"), 0.35);  // the last light of the sun
  // The far, higher ridge comes before the near, darker one. Both fill down to y 600, and the near
  // one's base of 362 lies below the waterline; the lake painted next from y 360 cuts both off
  // cleanly.
  ridge(cr, 350, 110, 3, hex("#3a2a4a"), 180);
  ridge(cr, 362, 60, 7, hex("#271c36"), 90);
  // the lake: a mirrored sky, darker, with ripples
  cairo_pattern_t* lake = cairo_pattern_create_linear(0, 360, 0, 600);
  cairo_pattern_add_color_stop_rgb(lake, 0, 0.45, 0.30, 0.34);
  cairo_pattern_add_color_stop_rgb(lake, 0.3, 0.14, 0.16, 0.26);
  cairo_pattern_add_color_stop_rgb(lake, 1, 0.04, 0.06, 0.12);
  cairo_rectangle(cr, 0, 360, 800, 240);
  cairo_set_source(cr, lake);
  cairo_fill(cr);
  cairo_pattern_destroy(lake);
  for (int i = 0; i < 160; i++) {
    // The power crowds the ripples towards the horizon: a hash of 0.5 becomes about 0.33, so y is
    // about 442 and not 482. Length grows with y as the water comes nearer, at y 442 up to about
    // 35 pixels.
    double y = 364 + std::pow(hash01(i, 1, 21), 1.6) * 236;
    double x = hash01(i, 2, 21) * 800, len = 10 + (y - 360) * 0.3 * hash01(i, 3, 21);
    // A bell curve around x 400, the lamp's column, makes its reflection: opacity is 0.43 in the
    // middle and sinks to 0.08 far to the sides. At 120 pixels away warm is about 0.37.
    double warm = std::exp(-std::pow((x - 400) / 120.0, 2));
    cairo_rectangle(cr, x, std::floor(y), len, 1);
    cairo_set_source_rgba(cr, 1, 0.75 + 0.1 * warm, 0.45, 0.08 + 0.35 * warm);
    cairo_fill(cr);
  }
  // the shore in the foreground with reeds and the lamp
  cairo_move_to(cr, 0, 600);
  cairo_curve_to(cr, 120, 520, 260, 500, 400, 505);
  cairo_curve_to(cr, 560, 510, 700, 540, 800, 520);
  cairo_line_to(cr, 800, 600);
  cairo_close_path(cr);
  setCol(cr, hex("#120d14"));
  cairo_fill(cr);
  for (int i = 0; i < 70; i++) {
    double x = hash01(i, 5, 33) * 800, h = 30 + hash01(i, 6, 33) * 70;
    // Keeps the middle, from about x 270 to 530, free of reeds. Skipping gives fewer than 70 reeds
    // but leaves the others where they were, since their values depend on i alone.
    if (std::abs(x - 400) < 130) continue;
    double base = 600 - 60 * hash01(i, 7, 33);
    // The upper control point sways up to 12 pixels sideways and the tip up to 4, so each stalk
    // bends differently.
    cairo_move_to(cr, x, base);
    cairo_curve_to(cr, x + 2, base - h * 0.5, x + 6 * (hash01(i, 8, 33) - 0.5) * 4, base - h * 0.8,
                   x + 8 * (hash01(i, 9, 33) - 0.5), base - h);
    cairo_set_source_rgba(cr, 0.06, 0.05, 0.07, 1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  // With its foot at y 232 the lamp ends just under y 236, above the logo picture that starts at y
  // 242.
  soulLamp(cr, 400, 232, 0.9);
  savePng(p, titlePath("top_background_img"));
  freePic(p);
}

// Multiply layers: transparent where they change nothing.
void fogLayer(const char* stem, int seed, Col tint, double density, double top) {
  // The pixels are written directly into the surface, so cairo must be flushed before the access
  // and told with mark_dirty afterwards; otherwise it could save stale contents. Rows are stepped
  // by stride, which counts bytes and may exceed the row's width.
  Pic p = newPic(800, 600);
  cairo_surface_flush(p.surface);
  unsigned char* data = cairo_image_surface_get_data(p.surface);
  int stride = cairo_image_surface_get_stride(p.surface);
  for (int y = 0; y < 600; y++)
    for (int x = 0; x < 800; x++) {
      // x wraps with period 800: the noise lattice has 8 cells across (period 8 at scale 100)
      double n = fbm(x / 100.0, y / 70.0, seed, 4, 8);
      // Fades the fog in downwards: with top 300 there is none at y 300, half at 380 and the full
      // amount from 460 on.
      double band = std::clamp((y - top) / 160.0, 0.0, 1.0);
      // Noise under 0.42 leaves clear gaps, and from about 0.84 the fog is at its thickest, which
      // density then limits.
      double a = std::clamp((n - 0.42) * 2.4, 0.0, 1.0) * density * band;
      // The colour is premultiplied by alpha, as cairo's ARGB32 format requires. With density 0.55
      // the highest A is 140, and a green of 0x80 is then stored as 70. Truncating keeps a channel
      // from exceeding A.
      uint32_t A = (uint32_t)(a * 255 + 0.5);
      uint32_t R = (uint32_t)(tint.r * A), G = (uint32_t)(tint.g * A), B = (uint32_t)(tint.b * A);
      ((uint32_t*)(data + y * stride))[x] = (A << 24) | (R << 16) | (G << 8) | B;
    }
  cairo_surface_mark_dirty(p.surface);
  savePng(p, titlePath(stem));
  freePic(p);
}

void topGrid() {
  Pic p = newPic(800, 600);
  cairo_t* cr = p.cr;
  // a fine lantern-lattice, strongest at the edges, plus a vignette
  cairo_set_line_width(cr, 1);
  // Starts 600 pixels left of the picture because each diagonal runs 600 across while going 600
  // down; starting at 0 would leave the lower left corner without falling lines. Each pass adds
  // one line in either direction.
  for (int i = -600; i < 800; i += 24) {
    cairo_move_to(cr, i, 0);
    cairo_line_to(cr, i + 600, 600);
    cairo_move_to(cr, i + 600, 0);
    cairo_line_to(cr, i, 600);
  }
  // The whole lattice is still one path and is stroked once, so crossings don't come out brighter.
  // The gradient is the stroke's source: lines are invisible within 180 pixels of the centre and
  // strengthen outwards.
  cairo_pattern_t* edge = cairo_pattern_create_radial(400, 300, 180, 400, 300, 520);
  cairo_pattern_add_color_stop_rgba(edge, 0, 0.35, 0.3, 0.45, 0.0);
  cairo_pattern_add_color_stop_rgba(edge, 1, 0.35, 0.3, 0.45, 0.35);
  cairo_set_source(cr, edge);
  cairo_stroke(cr);
  cairo_pattern_destroy(edge);
  // Drawn over the lattice. A corner is 500 pixels from the centre, so its opacity is about 250 /
  // 310 * 0.75 = 0.6.
  cairo_pattern_t* v = cairo_pattern_create_radial(400, 300, 250, 400, 300, 560);
  cairo_pattern_add_color_stop_rgba(v, 0, 0.1, 0.05, 0.15, 0);
  cairo_pattern_add_color_stop_rgba(v, 1, 0.1, 0.05, 0.15, 0.75);
  cairo_rectangle(cr, 0, 0, 800, 600);
  cairo_set_source(cr, v);
  cairo_fill(cr);
  cairo_pattern_destroy(v);
  savePng(p, titlePath("top_grid_img"));
  freePic(p);
}

// Logo at (224, 242): 352 x 150.
void logo() {
  // Centred on x 176, half the picture's width. The 336 limit on the large title leaves 8 pixels
  // at either side.
  Pic p = newPic(352, 150);
  cairo_t* cr = p.cr;
  TextStyle big;
  big.size = 58;
  big.bold = true;
  big.gradient = true;
  big.fill = hex("#fff6d8");
  big.fillBottom = pal("amber");
  big.edge = hex("#2a1408");
  big.edgeWidth = 4;
  big.glow = withAlpha(pal("amber_glow"), 0.85);
  big.glowRadius = 10;
  big.maxWidth = 336;  // the English title is the longer word
  drawText(cr, "灯守り", 176, 82, alignCentre, big);
  TextStyle sub;
  sub.size = 22;
  sub.bold = true;
  sub.fill = pal("cream");
  sub.edge = hex("#2a1408");
  sub.edgeWidth = 2.5;
  sub.glow = withAlpha(pal("amber_glow"), 0.5);
  sub.glowRadius = 5;
  if (artTranslating()) {
    sub.ornament = true;  // the kanji stay under the translated title
    drawText(cr, "灯　守　り", 176, 122, alignCentre, sub);
  } else {
    drawText(cr, "L A N T E R N W A R D", 176, 122, alignCentre, sub);
  }
  cairo_set_line_width(cr, 1.5);
  setCol(cr, pal("brass_light"));
  // Mirrors one rule to both sides: x 26 to 156 and 196 to 326. The 40 pixel gap between them
  // holds the diamond, which spans 170 to 182.
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, 176 + side * 150, 134);
    cairo_line_to(cr, 176 + side * 20, 134);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, 176, 128);
  cairo_line_to(cr, 182, 134);
  cairo_line_to(cr, 176, 140);
  cairo_line_to(cr, 170, 134);
  cairo_close_path(cr);
  cairo_fill(cr);
  savePng(p, titlePath("top_title_str_img"));
  freePic(p);
}

// Text buttons of the top screen: 800 wide, the label centred on x 400 inside the hit area.
void topButton(const char* litStem, const char* darkStem, const char* label, double hitW) {
  // Makes both states of a button in one size with the label in the same place, so swapping the
  // pictures moves nothing. Just the lit one gets the light bar and the glow around the text.
  for (int lit = 1; lit >= 0; lit--) {
    Pic p = newPic(800, 30);
    cairo_t* cr = p.cr;
    if (lit) {
      // The bar reaches 60 pixels past the hit area on both sides and fades to nothing at its
      // ends: a hitW of 114 gives x 283 to 517. hitW has no effect on the label or the marks.
      cairo_pattern_t* g = cairo_pattern_create_linear(400 - hitW / 2 - 60, 0, 400 + hitW / 2 + 60, 0);
      Col a = pal("amber_glow");
      cairo_pattern_add_color_stop_rgba(g, 0, a.r, a.g, a.b, 0);
      cairo_pattern_add_color_stop_rgba(g, 0.5, a.r, a.g, a.b, 0.45);
      cairo_pattern_add_color_stop_rgba(g, 1, a.r, a.g, a.b, 0);
      cairo_rectangle(cr, 400 - hitW / 2 - 60, 4, hitW + 120, 22);
      cairo_set_source(cr, g);
      cairo_fill(cr);
      cairo_pattern_destroy(g);
    }
    TextStyle ts;
    ts.size = 22;
    ts.bold = true;
    ts.fill = lit ? pal("cream") : hex("#b8a890");
    ts.edge = hex("#1a0e08");
    ts.edgeWidth = 2;
    if (lit) {
      ts.glow = withAlpha(pal("amber_glow"), 0.9);
      ts.glowRadius = 6;
    }
    drawTextBox(cr, label, 0, 0, 800, 30, alignCentre, ts);
    // small lantern marks either side of the label
    double half = textWidth(label, 22, true) / 2 + 16;
    for (int side = -1; side <= 1; side += 2) {
      double x = 400 + side * half;
      cairo_move_to(cr, x, 9);
      cairo_line_to(cr, x + 5, 15);
      cairo_line_to(cr, x, 21);
      cairo_line_to(cr, x - 5, 15);
      cairo_close_path(cr);
      setCol(cr, lit ? pal("amber") : pal("muted"));
      cairo_fill(cr);
    }
    savePng(p, titlePath(lit ? litStem : darkStem));
    freePic(p);
  }
}

void selectionBackground() {
  Pic p = newPic(800, 600);
  cairo_t* cr = p.cr;
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 600);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.07, 0.06, 0.14);
  cairo_pattern_add_color_stop_rgb(g, 0.6, 0.16, 0.10, 0.20);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.10, 0.06, 0.08);
  cairo_paint(cr);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  // Spread over the full height here, unlike the top screen, where the stars stop at y 260.
  stars(cr, 41, 600, 160);
  // an old chart under everything: faint contour lines
  for (int k = 0; k < 14; k++) {
    // Fourteen heights from 0.30 to 0.69. Every third pixel whose noise lies within 0.004 of the
    // height becomes a dot, and the dots join into a contour line. The 0.03 step is wider than
    // that band, so no point belongs to two lines.
    double level = 0.3 + k * 0.03;
    cairo_set_line_width(cr, 1);
    for (int y = 0; y < 600; y += 3)
      for (int x = 0; x < 800; x += 3) {
        double n = fbm(x / 160.0, y / 160.0, 5, 3);
        if (std::abs(n - level) < 0.004) {
          cairo_rectangle(cr, x, y, 1.5, 1.5);
        }
      }
    cairo_set_source_rgba(cr, 0.9, 0.75, 0.5, 0.10);
    cairo_fill(cr);
  }
  glowDisc(cr, 400, 330, 360, pal("amber"), 0.16);
  // Comes last so that it darkens stars and contour lines too: clear within 260 pixels of the
  // centre, about 0.48 black in the corners.
  cairo_pattern_t* v = cairo_pattern_create_radial(400, 300, 260, 400, 300, 560);
  cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.6);
  cairo_set_source(cr, v);
  cairo_paint(cr);
  cairo_pattern_destroy(v);
  savePng(p, titlePath("stage_select_game_mode_select_background_img"));
  freePic(p);
}

// A heading ribbon from the left edge.
void heading(const char* stem, const char* label) {
  // The shape starts at x 0 so that it seems to come out of the screen's edge, and narrows to a
  // point at x 300. Filling preserves the path, which the brass outline then strokes.
  Pic p = newPic(320, 56);
  cairo_t* cr = p.cr;
  cairo_move_to(cr, 0, 8);
  cairo_line_to(cr, 280, 8);
  cairo_line_to(cr, 300, 28);
  cairo_line_to(cr, 280, 48);
  cairo_line_to(cr, 0, 48);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 8, 0, 48);
  Col a = pal("wood_light"), b = pal("wood_dark");
  cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  setCol(cr, pal("brass"));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  TextStyle ts;
  ts.size = 24;
  ts.bold = true;
  ts.fill = pal("cream");
  ts.edge = pal("ink");
  ts.edgeWidth = 2;
  ts.glow = withAlpha(pal("amber_glow"), 0.5);
  ts.glowRadius = 4;
  // The text box ends at x 274, before the slanted end begins at 280 and clear of the rivet.
  drawTextBox(cr, label, 24, 8, 250, 40, alignLeft, ts);
  rivet(cr, 282, 28, 4);
  savePng(p, titlePath(stem));
  freePic(p);
}

// An empty frame of wood and brass: the inside stays see-through unless solid.
void openFrame(const char* stem, int w, int h, double t, bool solid) {
  Pic p = newPic(w, h);
  cairo_t* cr = p.cr;
  // A solid frame is filled to the picture's very edge. The other kind gets a 45% tint inset by
  // the border width t, so the screen behind shows through the opening.
  if (solid) {
    setCol(cr, hex("#0c0a10"));
    cairo_paint(cr);
  } else {
    setCol(cr, hex("#0c0a10", 0.45));
    roundRect(cr, t, t, w - 2 * t, h - 2 * t, 3);
    cairo_fill(cr);
  }
  // The last argument is computed from the size, so the three frames made here pass different
  // values: 406 x 110 gives 2952, 366 x 276 gives 2838, 460 x 100 gives 3320.
  woodFrame(cr, 0, 0, w, h, t, solid ? 0 : 6, w * 7 + h);
  brassCorners(cr, 0, 0, w, h, t * 2.6);
  savePng(p, titlePath(stem));
  freePic(p);
}

// decide/return at (5, 461): decide over x 55..154, return over 616..756, both y 22..55.
void decideReturn() {
  // One strip holds both buttons, so each state needs a full picture: the first passes true for
  // decide, the second for return, the third for neither. Widths count both end pixels: x 55 to
  // 154 is 100.
  const char* stems[3] = {"decide_return01_img", "decide_return02_img", "decide_return03_img"};
  for (int k = 0; k < 3; k++) {
    Pic p = newPic(790, 76);
    ButtonLook look;
    look.fontSize = 20;
    drawButtonCell(p.cr, 55, 22, 100, 34, "決定", k == 0, look);
    drawButtonCell(p.cr, 616, 22, 141, 34, "戻る", k == 1, look);
    savePng(p, titlePath(stems[k]));
    freePic(p);
  }
}

// Arrows 101 x 70: a triangle and a bar, matching the hit triangle and rectangle.
void arrows() {
  for (int forward = 0; forward < 2; forward++)
    for (int lit = 1; lit >= 0; lit--) {
      Pic p = newPic(101, 70);
      cairo_t* cr = p.cr;
      // The outline below describes the backward arrow. For the forward one x becomes 101 - x, so
      // the tip moves from 1 to 100 and the rivet from 86 to 15. The gradient runs vertically and
      // is unaffected.
      if (forward) {
        cairo_translate(cr, 101, 0);
        cairo_scale(cr, -1, 1);
      }
      cairo_move_to(cr, 1, 34.5);
      cairo_line_to(cr, 47, 1);
      cairo_line_to(cr, 47, 18);
      cairo_line_to(cr, 99, 18);
      cairo_line_to(cr, 99, 51);
      cairo_line_to(cr, 47, 51);
      cairo_line_to(cr, 47, 68);
      cairo_close_path(cr);
      cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 70);
      Col a = lit ? pal("amber_pale") : pal("wood_light"), b = lit ? pal("amber_glow") : pal("wood_dark");
      cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
      cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
      cairo_set_source(cr, g);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(g);
      setCol(cr, lit ? pal("brass_light") : pal("brass_dark"));
      cairo_set_line_width(cr, 2.5);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
      rivet(cr, 86, 34.5, 4);
      const char* stem = forward ? (lit ? "forward_img" : "forward_dark_img") : (lit ? "backward_img" : "backward_dark_img");
      savePng(p, titlePath(stem));
      freePic(p);
    }
}

// Mode items 432 x 64 at (184, 201).
void modeItems() {
  // The label and its note share one picture, centred on x 216. The dark state keeps the mode's
  // hue but lowers both ends of the gradient and drops the glow.
  struct {
    const char* stem;
    const char* label;
    const char* note;
    Col colour;
  } items[2] = {{"game_mode_normal_str", "ノーマル", "物語とともに進む", hex("#ffe6a8")},
                {"game_mode_hard_str", "ハード", "会話なし・手強い敵", hex("#ffb0a0")}};
  for (auto& it : items)
    for (int dark = 0; dark < 2; dark++) {
      Pic p = newPic(432, 64);
      cairo_t* cr = p.cr;
      TextStyle ts;
      ts.size = 34;
      ts.bold = true;
      ts.gradient = true;
      ts.fill = dark ? shade(it.colour, 0.45) : shade(it.colour, 1.2);
      ts.fillBottom = dark ? shade(it.colour, 0.3) : it.colour;
      ts.edge = pal("ink");
      ts.edgeWidth = 3;
      if (!dark) {
        ts.glow = withAlpha(pal("amber_glow"), 0.6);
        ts.glowRadius = 6;
      }
      drawText(cr, it.label, 216, 38, alignCentre, ts);
      TextStyle note;
      note.size = 14;
      note.fill = dark ? pal("muted") : pal("cream");
      note.edge = pal("ink");
      note.edgeWidth = 1.5;
      drawText(cr, it.note, 216, 59, alignCentre, note);
      // The state goes between the stem and the ending: game_mode_normal_str_img when lit,
      // game_mode_normal_str_dark_img when dark.
      std::string stem = std::string(it.stem) + (dark ? "_dark_img" : "_img");
      savePng(p, titlePath(stem.c_str()));
      freePic(p);
    }
}

// Best-score panel at (295, 312): figures end at x 427 / 447 / 462 on rows y 353 / 380 / 406.
void scoreFrame() {
  Pic p = newPic(210, 125);
  cairo_t* cr = p.cr;
  framedPanel(cr, 0, 0, 210, 125, 5, 901);
  TextStyle head;
  head.size = 16;
  head.bold = true;
  head.fill = pal("ink");
  drawTextBox(cr, "ベストスコア", 0, 7, 210, 24, alignCentre, head);
  const char* ranks[3] = {"1位", "2位", "3位"};
  // Screen positions of the figures, kept as such so they can be compared with the title's layout;
  // the loop turns them into panel positions by subtracting the origin (295, 312).
  const int rows[3] = {353, 380, 406}, rights[3] = {427, 447, 462};
  TextStyle rs;
  rs.size = 14;
  rs.bold = true;
  for (int i = 0; i < 3; i++) {
    // For the first row y is 353 - 312 = 41 and right is 427 - 295 + 10 = 142. The dark box then
    // spans x 46 to 146, which leaves 14 pixels after the figure's end at 132.
    int y = rows[i] - 312, right = rights[i] - 295 + 10;
    Col medal = i == 0 ? hex("#e8b830") : i == 1 ? hex("#b8c0c8") : hex("#c08050");
    rs.fill = shade(medal, 0.55);
    // Rank labels step 12 pixels to the right per row, following the boxes, which start at 46, 66
    // and 81.
    drawTextBox(cr, ranks[i], 14 + i * 12, y - 1, 40, 17, alignLeft, rs);
    setCol(cr, withAlpha(pal("wood_dark"), 0.8));
    roundRect(cr, right - 96, y - 2, 100, 19, 3);
    cairo_fill(cr);
  }
  savePng(p, titlePath("game_mode_select_score_frame_img"));
  freePic(p);
}

// The plaque behind the chosen stage's small name: drawn at (0, 51), name centred at (402, 76).
void badgeFrame() {
  Pic p = newPic(800, 54);
  cairo_t* cr = p.cr;
  // The tint is inset by the frame's 4 pixel border, and both shapes are centred on x 402 like the
  // name. The rest of the 800 pixel strip stays transparent.
  setCol(cr, hex("#0c0a10", 0.55));
  roundRect(cr, 236, 3, 332, 46, 6);
  cairo_fill(cr);
  woodFrame(cr, 232, 0, 340, 52, 4, 7, 77);
  brassCorners(cr, 232, 0, 340, 52, 10);
  savePng(p, titlePath("game_mode_select_stage_str_mini_frame_img"));
  freePic(p);
}

}  // namespace

// Each call starts from new pictures and reads nothing another call made. A stem is the file's
// name, so it must be unique or one picture would overwrite another.
void makeTitleGroup() {
  beginGroup("title");
  topBackground();
  topGrid();
  logo();
  topButton("top_start01_img", "top_start02_img", "ゲーム開始", 114);
  topButton("top_end01_img", "top_end02_img", "ゲーム終了", 176);
  // The second fog of each pair starts lower and is thinner, and its own seed gives it a different
  // pattern, so the two don't line up.
  fogLayer("top_fog_1_img", 61, hex("#8a80b0"), 0.55, 300);
  fogLayer("top_fog_2_img", 62, hex("#a090c0"), 0.40, 380);
  selectionBackground();
  fogLayer("stage_select_game_mode_select_fog_1_img", 63, hex("#9088b0"), 0.45, 250);
  fogLayer("stage_select_game_mode_select_fog_2_img", 64, hex("#b0a0c8"), 0.35, 340);
  heading("stage_select_str_img", "ステージ選択");
  openFrame("stage_str_frame_img", 406, 110, 6, false);
  // A 3 pixel border on every side of 366 x 276 leaves 360 x 270, exactly kPreviewW x kPreviewH in
  // stage_art.cpp; the sizes must change together.
  openFrame("map_preview_frame_img", 366, 276, 3, true);
  decideReturn();
  arrows();
  badgeFrame();
  heading("game_mode_select_str_img", "モード選択");
  openFrame("game_mode_str_frame_img", 460, 100, 6, false);
  modeItems();
  scoreFrame();
}
