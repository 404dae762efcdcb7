// hud_art.cpp — digit strips and the head-up display: P counter, progress meter, soul gauge,
// centre markers, talk box, page arrow, result and game-over frames.
#include <algorithm>
#include <cmath>
#include <vector>

#include "groups.h"

// ---- Digits ---------------------------------------------------------------------------------

// The smallest digits are drawn by hand on a 5 x 10 grid, the whole height of their cell: at that
// size a rendered face blurs. They sit on the counter's opaque plaque, so they need no edge above
// or below.
static const char* kSmallDigits[10][10] = {
    {".###.", "#...#", "#...#", "#..##", "#.#.#", "#.#.#", "##..#", "#...#", "#...#", ".###."},  // slashed
    {"..#..", ".##..", "#.#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "....#", "...#.", "..#..", ".#...", "#....", "#....", "#####"},
    {".###.", "#...#", "....#", "....#", "..##.", "....#", "....#", "....#", "#...#", ".###."},
    {"...#.", "..##.", "..##.", ".#.#.", ".#.#.", "#..#.", "#####", "...#.", "...#.", "...#."},
    {"#####", "#....", "#....", "####.", "....#", "....#", "....#", "....#", "#...#", ".###."},
    {"..##.", ".#...", "#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"#####", "....#", "....#", "...#.", "...#.", "..#..", "..#..", "..#..", "..#..", "..#.."},
    {".###.", "#...#", "#...#", "#...#", ".###.", "#...#", "#...#", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", "#...#", "#...#", ".####", "....#", "....#", "...#.", ".##.."},
};

// Coverage of digit d rendered in the game face, scaled so that every digit has the height gh and
// sits centred in gw; then cut at half coverage so that every pixel is either ink or not.
static std::vector<float> renderedDigit(int d, int gw, int gh, double boldness, bool boxZero) {
  // Drawing happens at 6 times the final size and each 6 x 6 block is averaged at the end. An 11 x
  // 17 cell asks for a 9 x 15 glyph, so the work surface is 54 x 90.
  const int ss = 6;
  int W = gw * ss, H = gh * ss;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, W, H);
  cairo_t* cr = cairo_create(s);
  useGameFont(cr, 100, false);
  cairo_text_extents_t zero;
  cairo_text_extents(cr, "0", &zero);
  // The outline stroke straddles the glyph's contour and adds lw / 2 on every side, so lw is taken
  // off the height before scaling. With boldness 1.3, lw is 7.8 and the zero's ink is scaled to 90
  // - 7.8 = 82.2 high.
  double lw = boldness * ss;
  double scale = (H - lw) / zero.height;
  cairo_set_font_size(cr, 100 * scale);
  char text[2] = {(char)('0' + d), 0};
  cairo_text_extents_t e, z;
  // Extents are measured again because the ones above belong to size 100. Both the digit and the
  // zero are needed: the digit for centring, the zero for the common top line and width limit.
  cairo_text_extents(cr, text, &e);
  cairo_text_extents(cr, "0", &z);
  if (d == 0 && boxZero) {
    // The face's zero is a narrow oval that reads as a coin next to the P mark: the counter draws it
    // instead as a full-width rounded box with a slash, like the small digits.
    double ring = std::max(lw * 1.6, W * 0.2), x0 = ring / 2, y0 = ring / 2, w = W - ring, h = H - ring, r = w * 0.42;
    // A stroke is centred on its path, so the box is inset by half the ring to keep the whole line
    // on the surface. For a 54 x 90 surface with lw 7.8 the ring is max(12.48, 10.8) = 12.48,
    // which leaves a path 41.52 wide starting at 6.24.
    cairo_new_sub_path(cr);
    // Four quarter arcs form the box; cairo_arc joins each one to the previous point with a
    // straight line, which supplies the sides.
    cairo_arc(cr, x0 + w - r, y0 + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x0 + w - r, y0 + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x0 + r, y0 + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
    cairo_move_to(cr, x0 + w * 0.78, y0 + h * 0.22);
    cairo_line_to(cr, x0 + w * 0.22, y0 + h * 0.78);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, ring);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  } else {
    // Digits are squeezed to fit but never stretched. Taking the wider of digit and zero gives
    // every digit no wider than the zero the same squeeze, so stems and proportions match across
    // the strip.
    double widthScale = std::min(1.0, (W - lw) / std::max(e.width, z.width));
    cairo_translate(cr, W / 2.0, 0);
    cairo_scale(cr, widthScale, 1);
    // Subtracting the bearing centres the ink itself rather than the advance box. The vertical
    // position uses the zero's bearing for all digits, so they share one baseline and the zero's
    // top lies lw / 2 below the edge, leaving room for the stroke.
    cairo_move_to(cr, -e.width / 2 - e.x_bearing, lw / 2 - z.y_bearing);
    cairo_text_path(cr, text);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill_preserve(cr);
    // The pen is distorted by the current scale as well, so dividing by widthScale keeps upright
    // stems lw thick after the horizontal squeeze.
    cairo_set_line_width(cr, lw / widthScale);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  // cairo may still hold pending drawing; the flush is required before the pixel memory is read
  // directly.
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  // Rows are padded, so the stride and not W has to step from row to row: 54 bytes of A8 pixels
  // take 56 bytes in memory.
  int stride = cairo_image_surface_get_stride(s);
  std::vector<float> out(gw * gh);
  for (int y = 0; y < gh; y++)
    for (int x = 0; x < gw; x++) {
      int sum = 0;
      for (int sy = 0; sy < ss; sy++)
        for (int sx = 0; sx < ss; sx++) sum += data[(y * ss + sy) * stride + x * ss + sx];
      float c = sum / (255.0f * ss * ss);
      // Coverage becomes one of three levels. Of 36 samples, 16 fully inked ones (0.44) give solid
      // ink, 11 to 15 (0.31 to 0.42) give a half pixel that softens curves, and 10 or fewer give
      // nothing.
      out[y * gw + x] = c >= 0.42f ? 1.0f : (c >= 0.3f ? 0.5f : 0.0f);
    }
  // data points into the surface, so it may be released only after the last block has been summed.
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return out;
}

// The two ends of the vertical fill gradient and the colour of the one-pixel outline around the
// glyph.
struct DigitColours {
  Col top, bottom, edge;
};

// One cell: the glyph mask at (1, 1), an edge one pixel around it, the fill a vertical gradient.
static void paintDigit(Pic& p, int cellX, int cellW, int cellH, const std::vector<float>& mask, int gw,
                       int gh, const DigitColours& c) {
  // Integer division centres the mask in its cell; an odd spare pixel goes to the right or bottom.
  // The 14-pixel cost cell with its 10-pixel glyph starts at 2, the other looks at 1.
  int ox = cellX + (cellW - gw) / 2, oy = (cellH - gh) / 2;
  // Reads outside the mask count as empty, which lets the loops below run one pixel beyond it on
  // every side and still sample all eight neighbours.
  auto ink = [&](int x, int y) { return (x < 0 || y < 0 || x >= gw || y >= gh) ? 0.0f : mask[y * gw + x]; };
  cairo_t* cr = p.cr;
  for (int y = -1; y <= gh; y++)
    for (int x = -1; x <= gw; x++) {
      // The edge is the strongest ink among a pixel and its neighbours, so the glyph grows by one
      // pixel in all directions, diagonals included. Pixels with no ink nearby stay transparent.
      float edge = 0;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) edge = std::max(edge, ink(x + dx, y + dy));
      float fill = ink(x, y);
      if (edge <= 0) continue;
      int px = ox + x, py = oy + y;
      // Clipping to the cell keeps an outline from leaking into the neighbouring digit, which
      // would show up when the strip is cut into cells.
      if (px < cellX || px >= cellX + cellW || py < 0 || py >= cellH) continue;
      cairo_rectangle(cr, px, py, 1, 1);
      setCol(cr, withAlpha(c.edge, std::min(1.0f, edge * 1.0f)));
      cairo_fill(cr);
      // The fill goes over the edge colour already painted here, so a half-covered pixel blends
      // fill and edge instead of letting the background through.
      if (fill > 0) {
        // Fill implies that y is inside the mask, so the blend stays in 0..1: row 7 of a 15-row
        // glyph gives 7 / 14 = 0.5. The test on gh avoids dividing by zero for a one-row mask.
        Col f = mix(c.top, c.bottom, gh > 1 ? (double)y / (gh - 1) : 0);
        cairo_rectangle(cr, px, py, 1, 1);
        setCol(cr, withAlpha(f, fill));
        cairo_fill(cr);
      }
    }
}

void drawDigitStrip(Pic& p, DigitLook look, int cellW, int cellH) {
  DigitColours c{pal("digit_top"), pal("digit_bottom"), pal("digit_edge")};
  if (look == digitsSmall) c = {pal("cream"), hex("#d8e6ff"), pal("digit_edge")};
  if (look == digitsCost) c = {pal("amber_pale"), pal("amber_glow"), pal("ink")};
  if (look == digitsScore) c = {pal("cream"), pal("brass_light"), pal("ink")};
  for (int d = 0; d < 10; d++) {
    std::vector<float> mask;
    int gw, gh;
    if (look == digitsSmall) {
      gw = 5;
      gh = 10;
      mask.assign(gw * gh, 0);
      for (int y = 0; y < gh; y++)
        for (int x = 0; x < 5; x++) mask[y * 5 + x] = kSmallDigits[d][y][x] == '#' ? 1.0f : 0.0f;
    } else {
      gh = cellH - 2;
      gw = look == digitsCost ? cellW - 4 : cellW - 2;
      mask = renderedDigit(d, gw, gh, look == digitsScore ? 0.9 : 1.3, look == digitsBig);
    }
    paintDigit(p, d * cellW, cellW, cellH, mask, gw, gh, c);
  }
}

// Opens the group before saving, so that savePng can remember the strips for its contact sheet.
// The group is still open on return; endGroup has to follow.
void makeFontsGroup() {
  beginGroup("fonts");
  struct {
    const char* path;
    DigitLook look;
    int w, h;
  } fonts[] = {
      {"font_00_img.png", digitsBig, 11, 17},
      {"font_01_img.png", digitsSmall, 7, 10},
      {"tower_cost_font_img.png", digitsCost, 14, 17},
  };
  // Ten cells side by side make pictures of 110 x 17, 70 x 10 and 140 x 17 pixels. A Pic does not
  // free itself, so each is released once saved.
  for (auto& f : fonts) {
    Pic p = newPic(f.w * 10, f.h);
    drawDigitStrip(p, f.look, f.w, f.h);
    savePng(p, std::string(kSystemDir) + f.path);
    freePic(p);
  }
  // The score strip is drawn apart from the table because it belongs in the title folder, while
  // the loop above writes to the system folder.
  Pic score = newPic(100, 15);
  drawDigitStrip(score, digitsScore, 10, 15);
  savePng(score, std::string(kTitleDir) + "game_mode_select_score_font_img.png");
  freePic(score);
}

// ---- HUD ------------------------------------------------------------------------------------

void goldPlaque(cairo_t* cr, double x, double y, double s) {
  cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + s, y + s);
  Col hi = pal("brass_light"), mid = pal("amber"), lo = pal("brass_dark");
  cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(g, 0.45, mid.r, mid.g, mid.b);
  cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
  cairo_rectangle(cr, x, y, s, s);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_set_line_width(cr, 1);
  setCol(cr, pal("ink"));
  // The half-pixel inset puts the one-pixel line on whole pixels, so the rim stays crisp when x, y
  // and s are whole numbers.
  cairo_rectangle(cr, x + 0.5, y + 0.5, s - 1, s - 1);
  cairo_stroke(cr);
  // A light line along the left and top, just inside the rim, makes the plaque look raised.
  setCol(cr, withAlpha(pal("cream"), 0.7));
  cairo_move_to(cr, x + 1.5, y + s - 2);
  cairo_line_to(cr, x + 1.5, y + 1.5);
  cairo_line_to(cr, x + s - 2, y + 1.5);
  cairo_stroke(cr);
  // The letter P, drawn as strokes so that it stays sharp at 12 pixels
  double u = s / 16.0;
  // All measures of the letter are in sixteenths of the plaque. At size 12, u is 0.75 and the line
  // is 1.5 wide; the lower bound of 1 keeps the strokes visible on still smaller plaques.
  cairo_set_line_width(cr, std::max(1.0, 2.0 * u));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  setCol(cr, pal("wood_dark"));
  // At size 16 from the origin, the stem stands at x 5.5 between y 4 and 12, and the bowl is a
  // half circle of radius 2.25 around (9, 6.25). Its ends meet the bars at top and mid2, so the
  // path stays continuous.
  double px = x + 5.5 * u, top = y + 4 * u, bottom = y + 12 * u, mid2 = y + 8.5 * u;
  cairo_move_to(cr, px, bottom);
  cairo_line_to(cr, px, top);
  cairo_line_to(cr, px + 3.5 * u, top);
  cairo_arc(cr, px + 3.5 * u, (top + mid2) / 2, (mid2 - top) / 2, -M_PI / 2, M_PI / 2);
  cairo_line_to(cr, px, mid2);
  cairo_stroke(cr);
  // The context is the caller's, so the line cap goes back to cairo's default. Line width and
  // colour are left changed; callers set their own before drawing on.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// A flame with its tip at cy - s, its widest part about 0.6 s to either side and its base near cy
// + 0.75 s. The gradient's white core sits a quarter of s below the centre, and the colour fades
// to nothing at distance s, so the tip dissolves.
static void soulFlame(cairo_t* cr, double cx, double cy, double s, Col c) {
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy + s * 0.25, 0, cx, cy, s);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(g, 0.45, c.r, c.g, c.b, 1);
  cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
  cairo_move_to(cr, cx, cy - s);
  cairo_curve_to(cr, cx + s * 0.2, cy - s * 0.4, cx + s * 0.75, cy - s * 0.1, cx + s * 0.6, cy + s * 0.45);
  cairo_curve_to(cr, cx + s * 0.45, cy + s * 0.85, cx - s * 0.45, cy + s * 0.85, cx - s * 0.6, cy + s * 0.45);
  cairo_curve_to(cr, cx - s * 0.75, cy - s * 0.05, cx - s * 0.1, cy - s * 0.4, cx, cy - s);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

static void resourceFrame() {
  Pic p = newPic(150, 28);
  glassPanel(p.cr, 0, 0, 150, 28, 6);
  goldPlaque(p.cr, 7, 5, 16);
  // a faint engraved rule under the figures
  setCol(p.cr, withAlpha(pal("brass"), 0.35));
  cairo_rectangle(p.cr, 30, 23, 112, 1);
  cairo_fill(p.cr);
  savePng(p, std::string(kSystemDir) + "resource_frame_img.png");
  freePic(p);

  Pic s = newPic(16, 16);
  goldPlaque(s.cr, 0, 0, 16);
  savePng(s, std::string(kSystemDir) + "resource_frame_p_img.png");
  freePic(s);

  // The coin a defeated enemy drops: the HUD's P plaque, larger and brighter, inside an ink ring and a
  // white rim so that it stands out on fields and forest alike and can be followed at fast-forward.
  Pic c = newPic(18, 18);
  setCol(c.cr, pal("cream"));
  cairo_rectangle(c.cr, 0, 0, 18, 18);
  cairo_fill(c.cr);
  setCol(c.cr, pal("ink"));
  cairo_rectangle(c.cr, 1, 1, 16, 16);
  cairo_fill(c.cr);
  goldPlaque(c.cr, 2, 2, 14);
  cairo_set_operator(c.cr, CAIRO_OPERATOR_ADD);
  setCol(c.cr, withAlpha(pal("cream"), 0.2));  // lift the plaque's gold towards white
  cairo_rectangle(c.cr, 3, 3, 12, 12);
  cairo_fill(c.cr);
  cairo_set_operator(c.cr, CAIRO_OPERATOR_OVER);
  saveBmp(c, std::string(kSystemDir) + "dot_collect_p_img.bmp");
  freePic(c);
}

// The progress meter covers the dark band at (175, 1): a window for the faces (180..580 across),
// the amber "now" mark at x 260 where a group starts, and the wave counter at the right.
static void progressMeter() {
  Pic p = newPic(450, 40);
  cairo_t* cr = p.cr;
  // With the even-odd rule the inner rectangle cuts a hole in the rounded plate. That hole is the
  // window from x 5 to 405, which is 180 to 580 on the screen.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  roundRect(cr, 0, 0, 450, 40, 5);
  cairo_rectangle(cr, 5, 3, 400, 32);
  Col wood = pal("wood");
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 40);
  cairo_pattern_add_color_stop_rgb(g, 0, pal("wood_light").r, pal("wood_light").g, pal("wood_light").b);
  cairo_pattern_add_color_stop_rgb(g, 1, pal("wood_dark").r, pal("wood_dark").g, pal("wood_dark").b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // Back to the default rule, so that overlapping shapes drawn later on this context do not cut
  // holes in each other.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  (void)wood;
  cairo_set_line_width(cr, 1);
  setCol(cr, pal("brass"));
  // The line's centre lies half a pixel outside the window, so the brass takes the pixels next to
  // it and hides none of the opening.
  cairo_rectangle(cr, 4.5, 2.5, 401, 33);
  cairo_stroke(cr);
  setCol(cr, pal("ink"));
  roundRect(cr, 0.5, 0.5, 449, 39, 5);
  cairo_stroke(cr);
  // counter plaque
  glassPanel(cr, 409, 3, 38, 34, 4);
  setCol(cr, pal("brass_light"));
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, 418, 33);
  cairo_line_to(cr, 440, 7);
  cairo_stroke(cr);
  // the "now" mark: small amber wedges at the top and bottom edge and a faint line
  setCol(cr, withAlpha(pal("amber"), 0.35));
  // The mark's column is 260 - 175 = 85 in picture coordinates; it must move together with the
  // group's starting position. The wedges point at 85.5, the middle of this one-pixel column.
  cairo_rectangle(cr, 85, 3, 1, 32);
  cairo_fill(cr);
  setCol(cr, pal("amber"));
  cairo_move_to(cr, 81, 3);
  cairo_line_to(cr, 90, 3);
  cairo_line_to(cr, 85.5, 8);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_move_to(cr, 81, 35);
  cairo_line_to(cr, 90, 35);
  cairo_line_to(cr, 85.5, 30);
  cairo_close_path(cr);
  cairo_fill(cr);
  brassCorners(cr, 0, 0, 450, 40, 7);
  savePng(p, std::string(kSystemDir) + "progress_meter_frame.png");
  freePic(p);
}

// The outline runs half a pixel inside the 10 x 12 picture, so its one-pixel stroke is not cut
// off. Being a BMP, the soft outer pixels end up either opaque or in the key colour.
static void shieldMark() {
  Pic p = newPic(10, 12);
  cairo_t* cr = p.cr;
  cairo_move_to(cr, 0.5, 1.5);
  cairo_line_to(cr, 5, 0.5);
  cairo_line_to(cr, 9.5, 1.5);
  cairo_line_to(cr, 9.5, 6);
  cairo_curve_to(cr, 9.5, 8.5, 7, 10.5, 5, 11.5);
  cairo_curve_to(cr, 3, 10.5, 0.5, 8.5, 0.5, 6);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 10, 12);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.85, 0.93, 1);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.25, 0.45, 0.85);
  cairo_set_source(cr, g);
  // The path is kept so that the same shape can be outlined after the gradient is gone.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  setCol(cr, hex("#0d1a3a"));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  setCol(cr, hex("#ffffff", 0.9));
  cairo_rectangle(cr, 4, 3, 2, 5);
  cairo_fill(cr);
  saveBmp(p, std::string(kSystemDir) + "dot_mark_shield_img.bmp");
  freePic(p);
}

// Soul gauge: a glass bar at (632, 9) with twenty recesses at (649 + 7 i, 12).
static void soulGauge() {
  Pic p = newPic(160, 21);
  cairo_t* cr = p.cr;
  glassPanel(cr, 0, 0, 160, 21, 5);
  soulFlame(cr, 9, 10.5, 7, pal("amber"));
  for (int i = 0; i < 20; i++) {
    // Picture coordinates of the recesses: 649 - 632 = 17 for the first, then every 7 pixels, the
    // last at 150. Each recess is 6 x 16, half a pixel larger on all sides than the 5 x 15 segment
    // placed at (x, 3).
    double x = 17 + 7 * i;
    setCol(cr, hex("#050305", 0.85));
    roundRect(cr, x - 0.5, 2.5, 6, 16, 2);
    cairo_fill(cr);
  }
  savePng(p, std::string(kSystemDir) + "gauge_base_img.png");
  freePic(p);

  // File names and colours are paired by index, so both lists must keep the same order.
  const char* names[3] = {"gauge_green_img.png", "gauge_yellow_img.png", "gauge_red_img.png"};
  Col colours[3] = {pal("soul_green"), pal("soul_yellow"), pal("soul_red")};
  for (int k = 0; k < 3; k++) {
    Pic s = newPic(100, 15);
    for (int i = 0; i < 20; i++) {
      // Segments are packed without the gauge's gaps: segment i occupies x 5 i to 5 i + 5 here,
      // but sits at a step of 7 in the base picture.
      double x = i * 5;
      // a slight swell along the gauge so the twenty segments read as one flame bar
      Col c = shade(colours[k], 0.85 + 0.2 * i / 19.0);
      cairo_pattern_t* g = cairo_pattern_create_linear(x, 0, x + 5, 0);
      // Dark, light, dark across five pixels gives each segment a rounded look. The factors apply
      // on top of the swell, which runs from 0.85 at the first segment to 1.05 at the last.
      cairo_pattern_add_color_stop_rgb(g, 0, shade(c, 0.7).r, shade(c, 0.7).g, shade(c, 0.7).b);
      cairo_pattern_add_color_stop_rgb(g, 0.4, shade(c, 1.35).r, shade(c, 1.35).g, shade(c, 1.35).b);
      cairo_pattern_add_color_stop_rgb(g, 1, shade(c, 0.6).r, shade(c, 0.6).g, shade(c, 0.6).b);
      roundRect(s.cr, x, 0, 5, 15, 1.5);
      cairo_set_source(s.cr, g);
      cairo_fill(s.cr);
      cairo_pattern_destroy(g);
      setCol(s.cr, withAlpha(pal("cream"), 0.6));
      cairo_rectangle(s.cr, x + 1, 1, 2, 2);
      cairo_fill(s.cr);
    }
    savePng(s, std::string(kSystemDir) + names[k]);
    freePic(s);
  }
}

// Centre markers: amber brackets over a tower floor, pale thin ones elsewhere.
static void centreCursors() {
  // Picture 00 is the tower-floor marker and 01 the one for elsewhere; k also becomes the number
  // in the file name.
  for (int k = 0; k < 2; k++) {
    Pic p = newPic(32, 32);
    cairo_t* cr = p.cr;
    bool floor = k == 0;
    Col c = floor ? pal("amber") : hex("#e8e4dc", 0.8);
    double len = floor ? 9 : 7;
    // The first pass lays a wider dark line, the second the colour over it. The widths differ by
    // two (4 and 2, or 3 and 1), which leaves a one-pixel dark border on both sides.
    for (int pass = 0; pass < 2; pass++) {
      cairo_set_line_width(cr, pass == 0 ? (floor ? 4 : 3) : (floor ? 2 : 1));
      setCol(cr, pass == 0 ? hex("#1a0e05", 0.75) : c);
      // Lines of even width are sharp on whole coordinates and lines of odd width on half ones,
      // hence 2 for the amber brackets and 2.5 for the pale ones.
      double a = floor ? 2 : 2.5, b = 32 - a;
      double pts[4][2] = {{a, a}, {b, a}, {a, b}, {b, b}};
      for (int i = 0; i < 4; i++) {
        // The signs turn both arms towards the middle: corner 3 at the bottom right gets -1 and
        // -1, so its arms run up and to the left.
        double sx = i % 2 == 0 ? 1 : -1, sy = i < 2 ? 1 : -1;
        cairo_move_to(cr, pts[i][0], pts[i][1] + sy * len);
        cairo_line_to(cr, pts[i][0], pts[i][1]);
        cairo_line_to(cr, pts[i][0] + sx * len, pts[i][1]);
        cairo_stroke(cr);
      }
      if (floor) {
        cairo_move_to(cr, 16, 11);
        cairo_line_to(cr, 16, 21);
        cairo_move_to(cr, 11, 16);
        cairo_line_to(cr, 21, 16);
        cairo_stroke(cr);
      } else {
        cairo_rectangle(cr, 14.5, 14.5, 3, 3);
        cairo_stroke(cr);
      }
    }
    char name[64];
    std::snprintf(name, sizeof name, "center_cursor_%02d_img.png", k);
    savePng(p, std::string(kSystemDir) + name);
    freePic(p);
  }
}

// The talk box at (95, 490): a dark inner field for white text, wood frame, brass corners.
static void talkFrame() {
  Pic p = newPic(610, 106);
  cairo_t* cr = p.cr;
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 106);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.20, 0.13, 0.09, 0.88);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.08, 0.05, 0.04, 0.92);
  // The field starts at 4 while the wood is 5 thick, so it reaches one pixel under the frame and
  // no gap can show. For the same reason the frame is drawn after the field and its light, and the
  // brass corners last.
  roundRect(cr, 4, 4, 602, 98, 4);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // soft lamp-light from the left edge
  cairo_pattern_t* r = cairo_pattern_create_radial(40, 53, 0, 40, 53, 260);
  Col a = pal("amber");
  cairo_pattern_add_color_stop_rgba(r, 0, a.r, a.g, a.b, 0.10);
  cairo_pattern_add_color_stop_rgba(r, 1, a.r, a.g, a.b, 0);
  roundRect(cr, 4, 4, 602, 98, 4);
  cairo_set_source(cr, r);
  cairo_fill(cr);
  cairo_pattern_destroy(r);
  woodFrame(cr, 0, 0, 610, 106, 5, 6, 301);
  setCol(cr, withAlpha(pal("brass"), 0.6));
  cairo_set_line_width(cr, 1);
  roundRect(cr, 7.5, 7.5, 595, 91, 3);
  cairo_stroke(cr);
  brassCorners(cr, 0, 0, 610, 106, 13);
  savePng(p, std::string(kSystemDir) + "talk_frame_img.png");
  freePic(p);

  // page-turn arrow, drawn additively: bright on black key
  Pic arrow = newPic(20, 14);
  // A wedge pointing down, 16 wide and 10 high; the gradient spans the same y 2 to 12, pale at the
  // top and deep orange at the tip.
  cairo_move_to(arrow.cr, 2, 2);
  cairo_line_to(arrow.cr, 18, 2);
  cairo_line_to(arrow.cr, 10, 12);
  cairo_close_path(arrow.cr);
  cairo_pattern_t* ag = cairo_pattern_create_linear(0, 2, 0, 12);
  cairo_pattern_add_color_stop_rgb(ag, 0, 1, 0.93, 0.7);
  cairo_pattern_add_color_stop_rgb(ag, 1, 1, 0.6, 0.12);
  cairo_set_source(arrow.cr, ag);
  cairo_fill(arrow.cr);
  cairo_pattern_destroy(ag);
  saveBmp(arrow, std::string(kSystemDir) + "turn_page_arrow_img.bmp");
  freePic(arrow);
}

// A small emblem for a result row, centred on (cx, cy): the P coin, a golem, a soul's flame, the lamp.
static void resultEmblem(cairo_t* cr, int row, double cx, double cy) {
  cairo_save(cr);
  if (row == 0) {  // a brass coin with the P sign
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - 2, cy - 2, 0, cx, cy, 7);
    Col hi = pal("brass_light"), lo = pal("brass");
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
    cairo_arc(cr, cx, cy, 7, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setCol(cr, pal("brass_dark"));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    TextStyle p;
    p.size = 10;
    p.bold = true;
    p.fill = pal("brass_dark");
    drawText(cr, "P", cx, cy + 4, alignCentre, p);
  } else if (row == 1) {  // a golem's head and shoulders, as on the tower floors
    setCol(cr, pal("ink_soft"));
    roundRect(cr, cx - 7, cy - 1, 14, 8, 2);
    cairo_fill(cr);
    roundRect(cr, cx - 4.5, cy - 8, 9, 8, 2);
    cairo_fill(cr);
    setCol(cr, pal("amber"));
    cairo_rectangle(cr, cx - 2.5, cy - 5, 1.5, 1.5);
    cairo_rectangle(cr, cx + 1, cy - 5, 1.5, 1.5);
    cairo_fill(cr);
  } else {  // a flame: a soul's (pale) or the lamp's (amber) for the total
    Col outer = row == 2 ? hex("#9fd8ff") : pal("amber_glow"), inner = row == 2 ? hex("#f2fbff") : pal("amber_pale");
    for (int k = 0; k < 2; k++) {
      double s = k == 0 ? 1.0 : 0.55;
      cairo_move_to(cr, cx, cy - 8 * s);
      cairo_curve_to(cr, cx + 3 * s, cy - 4 * s, cx + 6 * s, cy - 1 * s, cx + 5 * s, cy + 3 * s);
      cairo_curve_to(cr, cx + 4 * s, cy + 7 * s, cx - 4 * s, cy + 7 * s, cx - 5 * s, cy + 3 * s);
      cairo_curve_to(cr, cx - 6 * s, cy - 1 * s, cx - 3 * s, cy - 4 * s, cx, cy - 8 * s);
      setCol(cr, k == 0 ? outer : inner);
      cairo_fill(cr);
    }
    if (row == 3) {  // the lamp's stand
      setCol(cr, pal("brass_dark"));
      cairo_rectangle(cr, cx - 5, cy + 7, 10, 2);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

// Result frame at (287, 215); the game writes the four values right-aligned ending at x 507 on
// the rows y 261, 292, 322, 356.
static void resultFrame() {
  Pic p = newPic(240, 180);
  cairo_t* cr = p.cr;
  framedPanel(cr, 0, 0, 240, 180, 6, 401);
  // the heading on a warm glow, between two rules with a diamond, like the title's
  cairo_pattern_t* glow = cairo_pattern_create_radial(120, 26, 4, 120, 26, 70);
  Col a = pal("amber_pale");
  cairo_pattern_add_color_stop_rgba(glow, 0, a.r, a.g, a.b, 0.55);
  cairo_pattern_add_color_stop_rgba(glow, 1, a.r, a.g, a.b, 0);
  cairo_rectangle(cr, 8, 8, 224, 32);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  TextStyle title;
  title.size = 21;
  title.bold = true;
  title.gradient = true;
  title.fill = pal("cream");
  title.fillBottom = pal("amber");
  title.edge = pal("wood_dark");
  title.edgeWidth = 2.5;
  title.glow = withAlpha(pal("amber_glow"), 0.6);
  title.glowRadius = 4;
  drawText(cr, "リザルト", 120, 32, alignCentre, title);
  for (int side : {-1, 1}) {  // the rules beside the heading
    double inner = 120 + side * 52, outer = 120 + side * 100;
    cairo_pattern_t* rule = cairo_pattern_create_linear(inner, 0, outer, 0);
    Col b = pal("brass");
    cairo_pattern_add_color_stop_rgba(rule, 0, b.r, b.g, b.b, 1);
    cairo_pattern_add_color_stop_rgba(rule, 1, b.r, b.g, b.b, 0);
    cairo_rectangle(cr, std::min(inner, outer), 24.5, std::abs(outer - inner), 1.5);
    cairo_set_source(cr, rule);
    cairo_fill(cr);
    cairo_pattern_destroy(rule);
    setCol(cr, pal("brass_dark"));
    cairo_move_to(cr, inner - side * 1, 21.5);
    cairo_line_to(cr, inner + side * 3, 25.25);
    cairo_line_to(cr, inner - side * 1, 29);
    cairo_line_to(cr, inner - side * 5, 25.25);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  const char* labels[4] = {"所持P", "タワー", "魂", "合計"};
  const int rows[4] = {261, 292, 322, 356};
  TextStyle ls;
  ls.size = 15;
  ls.fill = pal("ink");
  for (int i = 0; i < 4; i++) {
    int y = rows[i] - 215;
    bool total = i == 3;
    // a dark well behind the figures, lit from below, with a brass rim (amber for the total)
    cairo_pattern_t* well = cairo_pattern_create_linear(0, y - 2, 0, y + 19);
    Col top = shade(pal("wood_dark"), 0.7), bottom = pal("wood_dark");
    cairo_pattern_add_color_stop_rgb(well, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(well, 1, bottom.r, bottom.g, bottom.b);
    roundRect(cr, 98, y - 2, 128, 21, 3);
    cairo_set_source(cr, well);
    cairo_fill(cr);
    cairo_pattern_destroy(well);
    setCol(cr, total ? pal("amber") : withAlpha(pal("brass"), 0.8));
    cairo_set_line_width(cr, 1);
    roundRect(cr, 98.5, y - 1.5, 127, 20, 3);
    cairo_stroke(cr);
    resultEmblem(cr, i, 23, y + 8);
    TextStyle rowStyle = ls;
    if (total) rowStyle.bold = true;
    drawTextBox(cr, labels[i], 34, y, 62, 17, alignLeft, rowStyle);
  }
  setCol(cr, pal("brass_dark"));
  cairo_rectangle(cr, 14, 346 - 215, 212, 1.5);
  cairo_fill(cr);
  savePng(p, std::string(kSystemDir) + "result_frame_img.png");
  freePic(p);
}

static void gameOverFrame() {
  Pic p = newPic(306, 180);
  cairo_t* cr = p.cr;
  framedPanel(cr, 0, 0, 306, 180, 7, 501);
  // a darkened centre, as if the lamp went out
  cairo_pattern_t* r = cairo_pattern_create_radial(153, 90, 10, 153, 90, 150);
  // Both stops share one colour and differ only in alpha. With matching colours the shade fades
  // out evenly: 0.55 within 10 pixels of the centre, nothing at 150.
  cairo_pattern_add_color_stop_rgba(r, 0, 0.1, 0.05, 0.05, 0.55);
  cairo_pattern_add_color_stop_rgba(r, 1, 0.1, 0.05, 0.05, 0.0);
  // The rectangle is inset by the frame's thickness of 7, so the shade falls on the parchment and
  // not on the wood.
  cairo_rectangle(cr, 7, 7, 292, 166);
  cairo_set_source(cr, r);
  cairo_fill(cr);
  cairo_pattern_destroy(r);
  TextStyle big;
  big.size = 34;
  big.bold = true;
  big.gradient = true;
  big.fill = hex("#ffd0c0");
  big.fillBottom = pal("soul_red");
  big.edge = hex("#2a0806");
  big.edgeWidth = 3;
  big.glow = hex("#ff3020", 0.7);
  big.glowRadius = 6;
  drawText(cr, "ゲームオーバー", 153, 88, alignCentre, big);
  TextStyle small;
  small.size = 16;
  small.fill = pal("cream");
  small.edge = pal("ink");
  small.edgeWidth = 2;
  drawText(cr, "魂の灯は奪われた……", 153, 130, alignCentre, small);
  savePng(p, std::string(kSystemDir) + "game_over_frame_img.png");
  freePic(p);
}

// The group must be opened before the first picture is saved. The calls share no picture, since
// each function creates, saves and frees its own; endGroup is not called here.
void makeHudGroup() {
  beginGroup("hud");
  resourceFrame();
  progressMeter();
  shieldMark();
  soulGauge();
  centreCursors();
  talkFrame();
  resultFrame();
  gameOverFrame();
}
