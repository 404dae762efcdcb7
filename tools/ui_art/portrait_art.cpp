// portrait_art.cpp — the talk portraits: each speaker painted as one 600-pixel-tall figure whose
// lower half is cell 0 of the first sheet and whose upper half, once per expression, fills the
// other cells. Shapes are cairo paths with soft gradients, coloured outlines and a warm key light
// from the upper left; only the face changes between expressions, so the halves always join.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "groups.h"

namespace {

// Paints each speaker as a vector figure and cuts it into sheets of six cells. makePortraitGroup
// reads the cast into g_cast, and for each cell paintFigure draws the complete figure with one
// entry of kExpr, after which blit copies the upper or lower half. paintFigure stacks the parts
// from back to front, and most shapes go through paint, which fills and outlines the current path.
// The parts share one coordinate system with cx as the middle of the body, so moving one usually
// means moving its neighbours. Outfits, hair and accessories are chosen by comparing words from
// the cast table.
struct Speaker {
  // Used in the output file name and also compared in the drawing code: obrey and gaddo get
  // smaller eyes and heavy brows, obrey a smaller iris, gaddo stubble. Renaming a speaker
  // therefore changes the face.
  std::string name;
  Col hair, hairDark, skin, eyes, main, trim, accent;
  // Matched against fixed words without an error for unknown ones. An unknown hair style gets the
  // longflow fringe, an unknown outfit the plain torso and arms, an unknown accessory nothing.
  std::string hairStyle, outfit, accessory;
  // width is the width of one cell in pixels; a sheet is twice as wide. sheets is 1 for the first
  // five expressions or 2 for all eleven.
  int width, sheets;
};

// kExpr fills this by position, so inserting or moving a field shifts the meaning of its rows.
struct Expr {
  double eyeOpen;     // 0 closed (happy arcs), 1 normal, > 1 wide
  double browTilt;    // > 0 angry (inner ends down), < 0 worried
  double browLift;    // pixels up
  int mouth;          // 0 calm, 1 smile, 2 open smile, 3 O, 4 frown, 5 shout, 6 smirk, 7 wavy, 8 flat
  double blush;
  bool sweat, tears, anger;
  double look;        // iris shift in pixels (+ right)
  double lookUp;
  // Closes just the eye on the right side of the picture, whatever eyeOpen says.
  bool wink;
};

// _00 cells 1..5 and _01 cells 0..5
const Expr kExpr[11] = {
    {1.0, 0.0, 0, 0, 0.15, false, false, false, 0, 0, false},    // calm
    {0.85, -0.1, 2, 2, 0.45, false, false, false, 0, 0, false},  // smile
    {1.3, -0.2, 9, 3, 0.1, false, false, false, 0, 0, false},    // surprised
    {0.9, 0.55, -2, 4, 0.0, false, false, true, 0, 0, false},    // cross
    {0.85, -0.55, 3, 4, 0.1, true, false, false, -3, 2, false},  // worried
    {0.0, -0.1, 3, 2, 0.6, false, false, false, 0, 0, false},    // laughing
    {0.95, -0.35, 2, 7, 0.9, true, false, false, 5, 0, false},   // flustered
    {0.9, 0.1, 5, 8, 0.0, false, false, false, 5, -4, false},    // thinking
    {1.1, 0.6, 0, 5, 0.2, false, false, true, 0, 0, false},      // shouting
    {0.8, -0.6, 4, 4, 0.35, false, true, false, 0, 3, false},    // tearful
    {0.6, 0.15, 2, 6, 0.2, false, false, false, 2, 0, true},     // sly
};

// Filled by loadCast and never cleared, so the cast can be loaded once per run.
std::vector<Speaker> g_cast;

void loadCast(const std::string& path) {
  for (const TableRow& row : readTable(path)) {
    if (row.cells.size() != 13) dataError(path, row.line, "expected 13 columns");
    Speaker s;
    s.name = row.cells[0];
    // The pointers stand in column order, 1 to 7, so the loop can check and store the seven
    // colours alike. Reordering the list would swap colours without any error.
    Col* cols[7] = {&s.hair, &s.hairDark, &s.skin, &s.eyes, &s.main, &s.trim, &s.accent};
    for (int i = 0; i < 7; i++) {
      // Only the length and the leading # are checked here, not the six digits.
      if (row.cells[1 + i].size() != 7 || row.cells[1 + i][0] != '#') dataError(path, row.line, "bad colour");
      *cols[i] = hex(row.cells[1 + i].c_str());
    }
    s.hairStyle = row.cells[8];
    s.outfit = row.cells[9];
    s.accessory = row.cells[10];
    s.width = cellInt(path, row, 11);
    s.sheets = cellInt(path, row, 12);
    if (s.width < 300 || s.width > 600 || s.sheets < 1 || s.sheets > 2)
      dataError(path, row.line, "width 300..600 and 1 or 2 sheets");
    g_cast.push_back(s);
  }
  // This also catches a second load in the same run: the list would then hold eighteen entries and
  // fail the test.
  if (g_cast.size() != 9) dataError(path, 0, "the nine speakers are needed");
}

// Fill the current path with a light-to-shadow gradient of c and outline it in a darker hue.
void paint(cairo_t* cr, Col c, double x0, double y0, double x1, double y1, double outline = 2.0,
           double alpha = 1.0) {
  // The gradient runs between the two given points, independent of the path. Callers often pass
  // the box of the whole body, so that separate pieces such as an arm and the torso share one fall
  // of light.
  cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
  Col hi = shade(c, 1.18), lo = shade(c, 0.68);
  cairo_pattern_add_color_stop_rgba(g, 0, hi.r, hi.g, hi.b, alpha);
  cairo_pattern_add_color_stop_rgba(g, 0.55, c.r, c.g, c.b, alpha);
  cairo_pattern_add_color_stop_rgba(g, 1, lo.r, lo.g, lo.b, alpha);
  cairo_set_source(cr, g);
  // The path is kept for the outline. Both branches below then use it up or clear it, so a caller
  // always starts its next shape with an empty path.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  if (outline > 0) {
    // The outline is a dark shade of the fill colour and not black, and it follows alpha, so a
    // see-through shape gets a see-through edge.
    Col o = shade(c, 0.35);
    cairo_set_source_rgba(cr, o.r, o.g, o.b, 0.9 * alpha);
    cairo_set_line_width(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  } else {
    cairo_new_path(cr);
  }
}

// Adds an ellipse to the path without drawing it. The scale is undone before anyone strokes, so
// the line keeps an even width; the path itself is not part of the saved state and survives the
// restore. Neither radius may be zero, as that would make the matrix singular.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  // Without a new sub-path, cairo would join the arc to the current point by a straight line, for
  // instance between two highlights filled together.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// ---- Body -------------------------------------------------------------------------------------

void torsoPath(cairo_t* cr, double cx, double half) {
  // Starts at the neck, 34 to either side at y 236, widens to half at the shoulders at 290 and
  // runs down to 600. The right side mirrors the left, so a change to one curve needs its
  // counterpart changed too.
  cairo_move_to(cr, cx - 34, 236);
  cairo_curve_to(cr, cx - 60, 252, cx - half + 10, 258, cx - half, 290);
  cairo_curve_to(cr, cx - half - 14, 380, cx - half - 10, 500, cx - half + 2, 600);
  cairo_line_to(cr, cx + half - 2, 600);
  cairo_curve_to(cr, cx + half + 10, 500, cx + half + 14, 380, cx + half, 290);
  cairo_curve_to(cr, cx + half - 10, 258, cx + 60, 252, cx + 34, 236);
  cairo_close_path(cr);
}

void armPath(cairo_t* cr, double cx, double half, int side) {
  // side is -1 or 1 and mirrors the arm. The shoulder starts 8 inside the torso's edge so that no
  // gap shows: with half 112, the right arm starts at cx + 104 and reaches cx + 146 at the bottom.
  double sx = cx + side * (half - 8);
  cairo_move_to(cr, sx, 268);
  cairo_curve_to(cr, sx + side * 30, 280, sx + side * 44, 360, sx + side * 42, 600);
  cairo_line_to(cr, sx - side * 22, 600);
  cairo_curve_to(cr, sx - side * 20, 450, sx - side * 14, 340, sx - side * 4, 300);
  cairo_close_path(cr);
}

void drawBody(cairo_t* cr, const Speaker& s, double cx) {
  // Half the shoulder width. The outfit shapes below are mostly measured from it, so they follow
  // the broader or slimmer build.
  double half = s.outfit == "harness" ? 128 : (s.outfit == "spirit" ? 104 : 112);
  Col skinShadow = shade(s.skin, 0.8);
  // neck
  cairo_rectangle(cr, cx - 19, 195, 38, 60);
  // The neck is longer than what stays visible: the torso, from 236, and the chin, down to 228,
  // are painted over its ends.
  paint(cr, skinShadow, cx - 19, 195, cx + 19, 255, 1.5);
  if (s.outfit == "spirit") {
    // a robe of pale flame that thins out into wisps
    cairo_push_group(cr);
    torsoPath(cr, cx, half);
    paint(cr, s.main, cx - half, 240, cx + half, 600, 2);
    for (int side = -1; side <= 1; side += 2) {
      armPath(cr, cx, half, side);
      paint(cr, shade(s.main, 0.9), cx - half, 260, cx + half, 600, 2);
    }
    for (int i = 0; i < 7; i++) {  // flame tongues of the robe
      double x = cx - 90 + i * 30;
      cairo_move_to(cr, x - 16, 430);
      // The tongues' tips alternate between y 320 and 340, so the seven do not form a straight
      // row.
      cairo_curve_to(cr, x - 10, 380, x + 6, 360, x + 2, 320 + (i % 2) * 20);
      cairo_curve_to(cr, x + 14, 370, x + 18, 400, x + 16, 430);
      cairo_close_path(cr);
      setCol(cr, withAlpha(s.trim, 0.35));
      cairo_fill(cr);
    }
    // Only the alpha of this gradient counts, as it serves as a mask: full down to y 360, then
    // falling to 0.05 at 600. Halfway, at 480, it is 0.525.
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 360, 0, 600);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0.05);
    // The robe was collected in a group so that it fades as one picture. Fading the pieces one by
    // one would let the torso show through the arms.
    cairo_pop_group_to_source(cr);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
    // the collar of light
    ellipse(cr, cx, 246, 46, 14);
    // Painted after the group is closed, so the collar keeps its full strength.
    paint(cr, s.trim, cx - 46, 232, cx + 46, 260, 1.5);
    // The spirit brings its own arms and torso, so the common ones below must be skipped.
    return;
  }
  for (int side = -1; side <= 1; side += 2) {
    // Arms come before the torso, which then covers their inner edges.
    armPath(cr, cx, half, side);
    // Vest and harness leave the arms bare, hence the skin colour. The haori takes the undarkened
    // main colour; other outfits take a slightly darker one, which sets the arm off from the body.
    Col sleeve = s.outfit == "vest" || s.outfit == "harness" ? shade(s.skin, 0.92) : shade(s.main, 0.9);
    if (s.outfit == "haori") sleeve = s.main;
    paint(cr, sleeve, cx - half, 260, cx + half, 600, 2);
  }
  torsoPath(cr, cx, half);
  // For some outfits the torso is an undergarment that the branches below partly cover, so its
  // colour is not always the main one.
  Col body = s.main;
  if (s.outfit == "vest") body = s.accent;        // the shirt under the vest
  if (s.outfit == "harness") body = shade(s.main, 1.1);
  if (s.outfit == "cloak") body = hex("#d9ccb0");  // the warden's shirt under the cloak
  paint(cr, body, cx - half, 240, cx + half, 600, 2.2);

  if (s.outfit == "cloak") {
    // shirt opening, then a cloak over both shoulders with a hood bunched at the neck
    cairo_move_to(cr, cx - 30, 240);
    cairo_line_to(cr, cx, 330);
    cairo_line_to(cr, cx + 30, 240);
    cairo_close_path(cr);
    paint(cr, hex("#efe4cc"), cx, 240, cx, 330, 1.5);
    cairo_rectangle(cr, cx - 60, 430, 120, 16);  // belt with a brass buckle
    paint(cr, hex("#5a3a22"), cx, 430, cx, 446, 1.5);
    roundRect(cr, cx - 9, 428, 18, 20, 3);
    paint(cr, s.trim, cx - 9, 428, cx + 9, 448, 1.5);
    for (int side = -1; side <= 1; side += 2) {
      // The cloak halves come after the belt and cover its ends: near y 424 their front edge is
      // about 47 from the middle, while the belt reaches 60.
      cairo_move_to(cr, cx + side * 28, 238);
      cairo_curve_to(cr, cx + side * 90, 246, cx + side * (half + 16), 262, cx + side * (half + 22), 320);
      cairo_curve_to(cr, cx + side * (half + 30), 420, cx + side * (half + 30), 520, cx + side * (half + 34), 600);
      cairo_line_to(cr, cx + side * 56, 600);
      cairo_curve_to(cr, cx + side * 60, 470, cx + side * 40, 360, cx + side * 24, 300);
      cairo_close_path(cr);
      paint(cr, s.main, cx - half, 240, cx + half, 600, 2.2);
      // amber trim along the cloak's front edge
      cairo_move_to(cr, cx + side * 56, 600);
      // These points repeat the inner edge of the cloak half above. If one is changed without the
      // other, the trim leaves the edge.
      cairo_curve_to(cr, cx + side * 60, 470, cx + side * 40, 360, cx + side * 24, 300);
      setCol(cr, s.trim);
      cairo_set_line_width(cr, 5);
      cairo_stroke(cr);
    }
    // The hood follows both halves because it hides where they begin at the neck.
    ellipse(cr, cx, 240, 62, 20);  // hood
    paint(cr, shade(s.main, 0.85), cx - 60, 224, cx + 60, 262, 2);
    // lantern clasp
    roundRect(cr, cx - 9, 292, 18, 24, 4);
    paint(cr, s.trim, cx - 9, 292, cx + 9, 316, 1.5);
    ellipse(cr, cx, 304, 5, 7);
    setCol(cr, s.accent);
    cairo_fill(cr);
  } else if (s.outfit == "vest") {
    for (int side = -1; side <= 1; side += 2) {
      cairo_move_to(cr, cx + side * 24, 240);
      cairo_curve_to(cr, cx + side * 70, 250, cx + side * half, 270, cx + side * (half + 4), 330);
      // The vest is 4 to 6 pixels wider than the torso, so the shirt does not show along its outer
      // side. The opening between the halves starts at 24 and widens to 34 from the middle.
      cairo_line_to(cr, cx + side * (half + 6), 600);
      cairo_line_to(cr, cx + side * 34, 600);
      cairo_line_to(cr, cx + side * 24, 330);
      cairo_close_path(cr);
      paint(cr, s.main, cx - half, 240, cx + half, 600, 2.2);
      // flame embroidery along the opening
      for (int i = 0; i < 6; i++) {
        double y = 350 + i * 40, x = cx + side * 30;
        cairo_move_to(cr, x, y + 18);
        // The horizontal offsets are multiplied by side, so the flames on both halves lean
        // outwards.
        cairo_curve_to(cr, x + side * 10, y + 8, x + side * 2, y + 4, x + side * 8, y - 8);
        cairo_curve_to(cr, x + side * 18, y + 6, x + side * 16, y + 14, x + side * 6, y + 20);
        cairo_close_path(cr);
        setCol(cr, s.trim);
        cairo_fill(cr);
      }
    }
  } else if (s.outfit == "haori") {
    // crossed collar of the white robe and the rose skirt from the waist
    cairo_move_to(cr, cx - 36, 238);
    cairo_line_to(cr, cx + 28, 380);
    // A second move_to starts a separate line in the same path, so one stroke draws both collar
    // edges. The first runs on past the middle, to y 380, and gives the crossed look.
    cairo_move_to(cr, cx + 36, 238);
    cairo_line_to(cr, cx - 6, 330);
    setCol(cr, s.trim);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // The skirt is 6 wider than half at the waist and 16 at the hem, which hides the torso's
    // outline beneath it.
    cairo_move_to(cr, cx - half - 6, 440);
    cairo_line_to(cr, cx + half + 6, 440);
    cairo_line_to(cr, cx + half + 16, 600);
    cairo_line_to(cr, cx - half - 16, 600);
    cairo_close_path(cr);
    paint(cr, s.trim, cx - half, 440, cx + half, 600, 2);
    for (int i = -2; i <= 2; i++) {  // pleats
      cairo_move_to(cr, cx + i * 40, 445);
      // Pleats are 40 apart at the waist and 46 at the hem, so they spread with the skirt.
      cairo_line_to(cr, cx + i * 46, 600);
      setCol(cr, withAlpha(shade(s.trim, 0.6), 0.6));
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
    // The sash spans y 424 to 444 and is painted last, because it covers the top edge of the skirt
    // at 440.
    cairo_rectangle(cr, cx - half - 4, 424, 2 * half + 8, 20);  // sash
    paint(cr, shade(s.trim, 0.7), cx, 424, cx, 444, 1.5);
  } else if (s.outfit == "coat") {
    cairo_move_to(cr, cx - 44, 226);
    cairo_line_to(cr, cx - 20, 270);
    cairo_line_to(cr, cx, 250);
    cairo_line_to(cr, cx + 20, 270);
    cairo_line_to(cr, cx + 44, 226);
    cairo_line_to(cr, cx + 40, 250);
    cairo_line_to(cr, cx, 290);
    cairo_line_to(cr, cx - 40, 250);
    cairo_close_path(cr);
    paint(cr, shade(s.main, 0.8), cx, 226, cx, 290, 1.5);
    for (int i = 0; i < 6; i++) {
      ellipse(cr, cx + 22, 320 + i * 45, 5, 5);
      paint(cr, s.trim, cx + 18, 316 + i * 45, cx + 26, 324 + i * 45, 1);
    }
    cairo_move_to(cr, cx, 290);
    cairo_line_to(cr, cx, 600);
    setCol(cr, shade(s.main, 0.5));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // a brass gear pendant
    cairo_save(cr);
    cairo_translate(cr, cx - 36, 350);
    for (int t = 0; t < 10; t++) {
      // The rotation adds up: ten steps of 36 degrees place ten teeth around the gear. Teeth reach
      // from 9 to 15 and the disc to 11, so they overlap and fill as one piece.
      cairo_rotate(cr, M_PI / 5);
      cairo_rectangle(cr, -3, -15, 6, 6);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 11, 0, 2 * M_PI);
    paint(cr, s.trim, -12, -12, 12, 12, 1.2);
    cairo_arc(cr, 0, 0, 4, 0, 2 * M_PI);
    setCol(cr, shade(s.main, 0.6));
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_move_to(cr, cx - 20, 262);
    // The chain ends at y 335, where the teeth do: the gear's centre at 350 less 15.
    cairo_line_to(cr, cx - 36, 335);
    setCol(cr, s.trim);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  } else if (s.outfit == "harlequin") {
    // a ruff of diamonds and a ribbon bow
    for (int i = -4; i <= 4; i++) {
      // The diamonds are 22 wide at a spacing of 20, so neighbours overlap by 2. Each step away
      // from the middle lowers them by 3, from 250 to 262, which curves the ruff around the neck.
      double x = cx + i * 20, y = 250 + std::abs(i) * 3;
      cairo_move_to(cr, x, y - 14);
      cairo_line_to(cr, x + 11, y);
      cairo_line_to(cr, x, y + 16);
      cairo_line_to(cr, x - 11, y);
      cairo_close_path(cr);
      // i & 1 picks out odd positions for negative i as well, where i % 2 would give -1.
      paint(cr, (i & 1) ? s.trim : s.accent, x - 10, y - 14, x + 10, y + 16, 1.2);
    }
    for (int side = -1; side <= 1; side += 2) {
      cairo_move_to(cr, cx, 285);
      cairo_curve_to(cr, cx + side * 20, 265, cx + side * 40, 270, cx + side * 36, 290);
      cairo_curve_to(cr, cx + side * 34, 305, cx + side * 14, 300, cx, 285);
      paint(cr, s.accent, cx - 36, 270, cx + 36, 300, 1.5);
    }
    for (int i = 0; i < 5; i++) {
      ellipse(cr, cx, 330 + i * 50, 4, 4);
      setCol(cr, s.trim);
      cairo_fill(cr);
    }
  } else if (s.outfit == "seacoat") {
    for (int side = -1; side <= 1; side += 2) {
      cairo_move_to(cr, cx + side * 10, 250);
      cairo_line_to(cr, cx + side * 60, 250);
      cairo_line_to(cr, cx + side * 40, 330);
      cairo_close_path(cr);
      paint(cr, shade(s.main, 1.2), cx, 250, cx, 330, 1.5);
      for (int i = 0; i < 5; i++) {
        ellipse(cr, cx + side * 34, 350 + i * 46, 5, 5);
        paint(cr, hex("#d8c080"), cx - 40, 340, cx + 40, 600, 1);
      }
    }
    // the yellow scarf, knotted with one end hanging
    ellipse(cr, cx, 238, 52, 18);
    // The scarf comes after the lapels and hides their upper corners; its hanging end is added
    // after that.
    paint(cr, s.trim, cx - 50, 220, cx + 50, 256, 2);
    cairo_move_to(cr, cx + 10, 246);
    cairo_curve_to(cr, cx + 30, 290, cx + 22, 340, cx + 40, 380);
    cairo_line_to(cr, cx + 12, 384);
    cairo_curve_to(cr, cx + 4, 330, cx + 4, 290, cx - 6, 252);
    cairo_close_path(cr);
    paint(cr, s.trim, cx, 246, cx + 40, 384, 2);
    // a lens on a chain
    cairo_move_to(cr, cx - 40, 262);
    cairo_curve_to(cr, cx - 50, 320, cx - 60, 340, cx - 56, 370);
    setCol(cr, hex("#c8b070"));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    ellipse(cr, cx - 56, 384, 13, 13);
    // At 0.85 alpha some of the coat shows through the lens. Its centre is at y 384 with radius
    // 13, so its rim meets the chain's end at 370.
    paint(cr, s.accent, cx - 68, 372, cx - 44, 396, 2.5, 0.85);
  } else if (s.outfit == "harness") {
    for (int side = -1; side <= 1; side += 2) {  // crossing straps with rivets
      cairo_move_to(cr, cx + side * 70, 252);
      cairo_line_to(cr, cx - side * 80, 560);
      setCol(cr, hex("#3a2616"));
      cairo_set_line_width(cr, 18);
      cairo_stroke(cr);
      for (int i = 0; i < 5; i++) {
        double t = (i + 0.5) / 5;
        // Uses the strap's own line: from (70, 252) it moves by (-150, 308), mirrored by side. t
        // takes 0.1, 0.3, 0.5, 0.7 and 0.9, so the first rivet sits 55 from the middle at about y
        // 283. Changing the strap's ends means changing these numbers.
        rivet(cr, cx + side * 70 + (-side * 150) * t, 252 + 308 * t, 3);
      }
    }
    // brass shoulder plate
    cairo_move_to(cr, cx - half - 20, 300);
    // The plate exists only on the left of the picture and is painted over the strap there. The
    // neckerchief follows because it lies on top of both.
    cairo_curve_to(cr, cx - half - 16, 250, cx - 70, 240, cx - 50, 256);
    cairo_line_to(cr, cx - 70, 330);
    cairo_curve_to(cr, cx - 100, 320, cx - half - 10, 330, cx - half - 20, 300);
    cairo_close_path(cr);
    paint(cr, s.accent, cx - half, 240, cx - 50, 330, 2);
    rivet(cr, cx - 96, 280, 4);
    // mint neckerchief
    cairo_move_to(cr, cx - 40, 238);
    cairo_line_to(cr, cx + 40, 238);
    cairo_line_to(cr, cx, 290);
    cairo_close_path(cr);
    paint(cr, s.trim, cx - 40, 238, cx + 40, 290, 2);
  } else if (s.outfit == "armour") {
    // red scarf round the neck and a cuirass with light pauldrons
    cairo_move_to(cr, cx - half + 20, 310);
    cairo_curve_to(cr, cx - 60, 300, cx + 60, 300, cx + half - 20, 310);
    cairo_line_to(cr, cx + half - 10, 470);
    cairo_curve_to(cr, cx + 40, 490, cx - 40, 490, cx - half + 10, 470);
    cairo_close_path(cr);
    paint(cr, hex("#4a4c58"), cx - half, 300, cx + half, 490, 2);
    for (int side = -1; side <= 1; side += 2) {
      ellipse(cr, cx + side * (half - 6), 290, 40, 28);
      // The pauldrons are centred just inside the shoulder's edge and painted after the cuirass,
      // whose upper corners they cover; the scarf then goes over everything.
      paint(cr, s.accent, cx - half, 262, cx + half, 318, 2);
    }
    ellipse(cr, cx, 240, 58, 20);
    paint(cr, s.trim, cx - 56, 222, cx + 56, 260, 2);
    cairo_move_to(cr, cx - 30, 250);
    cairo_curve_to(cr, cx - 60, 320, cx - 90, 380, cx - 130, 420);
    cairo_line_to(cr, cx - 100, 430);
    cairo_curve_to(cr, cx - 70, 380, cx - 40, 320, cx - 10, 256);
    cairo_close_path(cr);
    paint(cr, s.trim, cx - 130, 250, cx, 430, 2);
  }
}

// ---- Head -------------------------------------------------------------------------------------

void facePath(cairo_t* cr, double cx) {
  // The outline is 58 to either side at y 118 and has its chin at 228. The top control points at
  // 56 pull the crown to about 71.5, since a curve reaches three quarters of the way to them.
  cairo_move_to(cr, cx - 58, 118);
  cairo_curve_to(cr, cx - 60, 176, cx - 42, 212, cx, 228);
  cairo_curve_to(cr, cx + 42, 212, cx + 60, 176, cx + 58, 118);
  cairo_curve_to(cr, cx + 58, 56, cx - 58, 56, cx - 58, 118);
  cairo_close_path(cr);
}

// The hair mass behind the head (drawn before the face).
void backHair(cairo_t* cr, const Speaker& s, double cx) {
  const std::string& h = s.hairStyle;
  // The height at which the hair behind the head ends. Zero means no such mass, as for the short
  // styles, where the fringe alone makes the hair.
  double bottom = 210;
  if (h == "longtied") bottom = 400;
  if (h == "longflow") bottom = 470;
  if (h == "short" || h == "spiky" || h == "beard") bottom = 0;
  if (h == "twintail") {
    for (int side = -1; side <= 1; side += 2) {
      double x = cx + side * 78;
      cairo_move_to(cr, x, 120);
      // The tails hang outside the head, from 78 to either side, and their ribbon knots are
      // painted over the upper ends.
      cairo_curve_to(cr, x + side * 50, 170, x + side * 54, 300, x + side * 20, 400);
      cairo_curve_to(cr, x + side * 4, 330, x - side * 10, 230, x - side * 8, 150);
      cairo_close_path(cr);
      paint(cr, s.hair, x - 40, 120, x + 40, 400, 2);
      ellipse(cr, x, 128, 12, 10);  // ribbon knots
      paint(cr, s.accent, x - 12, 118, x + 12, 138, 1.5);
    }
    bottom = 200;
  }
  if (bottom > 0) {
    cairo_move_to(cr, cx - 74, 110);
    cairo_curve_to(cr, cx - 84, 50, cx + 84, 50, cx + 74, 110);
    // The lower control points are given relative to bottom, so one outline serves a bob ending at
    // 210 as well as hair down to 470.
    cairo_curve_to(cr, cx + 88, 170, cx + 84, bottom - 40, cx + 70, bottom);
    cairo_curve_to(cr, cx + 56, bottom - 14, cx + 44, bottom - 6, cx + 30, bottom - 18);
    cairo_line_to(cr, cx - 30, bottom - 18);
    cairo_curve_to(cr, cx - 44, bottom - 6, cx - 56, bottom - 14, cx - 70, bottom);
    cairo_curve_to(cr, cx - 84, bottom - 40, cx - 88, 170, cx - 74, 110);
    cairo_close_path(cr);
    // The darker hair colour sets this mass apart from the fringe, which uses the lighter one.
    paint(cr, s.hairDark, cx - 80, 60, cx + 80, bottom, 2);
  }
  if (h == "beard") {  // wisps of white hair at the sides
    for (int side = -1; side <= 1; side += 2) {
      cairo_move_to(cr, cx + side * 50, 100);
      cairo_curve_to(cr, cx + side * 92, 110, cx + side * 96, 160, cx + side * 80, 190);
      cairo_curve_to(cr, cx + side * 74, 160, cx + side * 66, 140, cx + side * 54, 140);
      cairo_close_path(cr);
      paint(cr, s.hair, cx - 90, 100, cx + 90, 190, 1.5);
    }
  }
}

// Hair over the forehead (drawn after the face).
void frontHair(cairo_t* cr, const Speaker& s, double cx) {
  const std::string& h = s.hairStyle;
  if (h == "beard") {  // a bald crown with a sheen; the beard itself comes with the mouth
    // Leaving here skips the sheen as well, since it belongs to hair and this style has none on
    // the crown.
    return;
  }
  // Lower edge points of the fringe, from the left temple to the right one.
  std::vector<std::pair<double, double>> edge;
  if (h == "bob" || h == "twintail")
    edge = {{-72, 190}, {-62, 130}, {-44, 142}, {-30, 118}, {-10, 138}, {6, 116}, {24, 136}, {40, 114}, {58, 138}, {66, 126}, {72, 190}};
  else if (h == "bobside")
    edge = {{-72, 200}, {-64, 120}, {-40, 112}, {-10, 118}, {20, 128}, {44, 142}, {60, 156}, {70, 170}, {76, 200}};
  else if (h == "longtied")
    edge = {{-74, 250}, {-62, 240}, {-58, 130}, {-30, 126}, {0, 126}, {30, 126}, {58, 130}, {62, 240}, {74, 250}};
  else if (h == "spiky")
    edge = {{-66, 150}, {-60, 116}, {-40, 128}, {-24, 104}, {-6, 124}, {14, 100}, {30, 122}, {48, 102}, {60, 120}, {66, 150}};
  else if (h == "messy")
    edge = {{-70, 176}, {-62, 124}, {-46, 136}, {-34, 112}, {-14, 132}, {0, 108}, {18, 134}, {34, 110}, {50, 132}, {64, 120}, {70, 176}};
  else if (h == "short")
    edge = {{-64, 140}, {-56, 110}, {-30, 104}, {0, 102}, {30, 104}, {56, 110}, {64, 140}};
  else  // longflow
    edge = {{-76, 260}, {-64, 200}, {-60, 130}, {-36, 118}, {-12, 132}, {10, 110}, {34, 120}, {56, 146}, {66, 210}, {76, 280}};
  double top = h == "spiky" ? 44 : 56;
  cairo_move_to(cr, cx + edge.front().first, edge.front().second);
  // The path goes from the left temple over the crown to the right one and then returns along the
  // fringe points. Each list needs at least two points, with the temples at its ends.
  cairo_curve_to(cr, cx - 90, 110, cx - 70, top, cx, top);
  cairo_curve_to(cr, cx + 70, top, cx + 90, 110, cx + edge.back().first, edge.back().second);
  // The last point is already the current position, so the way back starts at the one before it
  // and ends at the left temple.
  for (int i = (int)edge.size() - 2; i >= 0; i--) {
    auto [ex, ey] = edge[i];
    auto [px, py] = edge[i + 1];
    // Control points lie 0.3 of the way in x but just 0.1 in y, so each strand leaves its points
    // almost level and turns steep between them. From (24, 136) to (6, 116) they are (18.6, 134)
    // and (11.4, 118).
    cairo_curve_to(cr, cx + px - (px - ex) * 0.3, py + (ey - py) * 0.1, cx + ex + (px - ex) * 0.3,
                   ey - (ey - py) * 0.1, cx + ex, ey);
  }
  cairo_close_path(cr);
  paint(cr, s.hair, cx - 60, top, cx + 60, 200, 2.2);
  if (h == "spiky")  // flames of hair rising above the head
    for (int i = -3; i <= 3; i++) {
      double x = cx + i * 22;
      cairo_move_to(cr, x - 16, 80);
      // The middle flame is the tallest, with its tip at y 6; the outermost end at 30. The tips
      // lean outwards by 8 for each step from the middle.
      cairo_line_to(cr, x + i * 8, 30 - (3 - std::abs(i)) * 8);
      cairo_line_to(cr, x + 16, 80);
      cairo_close_path(cr);
      paint(cr, s.hair, x - 16, 20, x + 16, 80, 2);
    }
  // sheen: a soft arc of light across the crown
  cairo_save(cr);
  // With y pointing down, the angles run from about 202 to 292 degrees, from the left over the top
  // to just past it, which is the side the warm light comes from.
  cairo_arc(cr, cx - 8, 120, 54, M_PI * 1.12, M_PI * 1.62);
  setCol(cr, withAlpha(shade(s.hair, 1.6), 0.45));
  cairo_set_line_width(cr, 7);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void drawEye(cairo_t* cr, const Speaker& s, const Expr& e, double ex, double ey, int side) {
  double w = 17, open = e.eyeOpen;
  if (s.name == "obrey" || s.name == "gaddo") w = 14;
  // side is positive for the eye on the right of the picture, the one that winks.
  if (e.wink && side > 0) open = 0;
  Col lash = shade(s.hairDark, 0.5);
  // A closed eye has no height to fill, so it is drawn as a single arc and the rest is skipped.
  if (open <= 0.01) {  // closed: a happy arc
    cairo_move_to(cr, ex - w, ey + 2);
    cairo_curve_to(cr, ex - w * 0.5, ey - 9, ex + w * 0.5, ey - 9, ex + w, ey + 2);
    setCol(cr, lash);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    return;
  }
  // Half-height of the opening: 12 at the normal 1.0, 15.6 for the surprised 1.3. The lids and the
  // lower line are scaled by it.
  double hgt = 12 * open;
  // white
  cairo_move_to(cr, ex - w, ey);
  cairo_curve_to(cr, ex - w * 0.6, ey - hgt * 1.1, ex + w * 0.6, ey - hgt * 1.1, ex + w, ey - 1);
  cairo_curve_to(cr, ex + w * 0.6, ey + hgt * 0.9, ex - w * 0.6, ey + hgt * 0.9, ex - w, ey);
  cairo_close_path(cr);
  cairo_save(cr);
  setCol(cr, hex("#fbf8f4"));
  cairo_fill_preserve(cr);
  // The white's outline becomes the clip, so the iris, pupil, highlights and lid shadow are cut
  // off at the lids. A wide sideways look then cannot push the iris out of the eye.
  cairo_clip(cr);
  // iris with a dark top and a bright lower glow
  double ix = ex + e.look, iy = ey + e.lookUp;
  double ir = s.name == "obrey" ? 7 : 9.5;
  // The gradient follows the iris up and down, so the dark top and bright bottom stay in place on
  // it when lookUp shifts the eye.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, iy - ir * 1.2, 0, iy + ir * 1.2);
  Col dark = shade(s.eyes, 0.4), light = shade(s.eyes, 1.4);
  cairo_pattern_add_color_stop_rgb(g, 0, dark.r, dark.g, dark.b);
  cairo_pattern_add_color_stop_rgb(g, 0.5, s.eyes.r, s.eyes.g, s.eyes.b);
  cairo_pattern_add_color_stop_rgb(g, 1, light.r, light.g, light.b);
  ellipse(cr, ix, iy, ir * 0.9, ir * 1.15);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  ellipse(cr, ix, iy + 1, ir * 0.38, ir * 0.55);
  setCol(cr, shade(s.eyes, 0.2));
  cairo_fill(cr);
  ellipse(cr, ix - ir * 0.35, iy - ir * 0.45, 2.6, 2.6);
  ellipse(cr, ix + ir * 0.35, iy + ir * 0.45, 1.3, 1.3);
  setCol(cr, hex("#ffffff", 0.95));
  cairo_fill(cr);
  // lid shadow
  cairo_rectangle(cr, ex - w, ey - hgt * 1.2, 2 * w, hgt * 0.45);
  setCol(cr, withAlpha(shade(s.skin, 0.6), 0.35));
  cairo_fill(cr);
  // The clip has to end before the lashes, which run along and beyond the opening.
  cairo_restore(cr);
  // upper lash line, heavier at the outer corner
  cairo_move_to(cr, ex - w - 1, ey + 1);
  cairo_curve_to(cr, ex - w * 0.6, ey - hgt * 1.15, ex + w * 0.6, ey - hgt * 1.15, ex + w + 1, ey - 2);
  setCol(cr, lash);
  cairo_set_line_width(cr, 3.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  // The outer corner is the one away from the nose, so it depends on side. The short flick added
  // there points outwards and up.
  double ox = side > 0 ? ex + w : ex - w;
  cairo_move_to(cr, ox, ey - 1);
  cairo_line_to(cr, ox + side * 5, ey - 5);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_move_to(cr, ex - w * 0.6, ey + hgt * 0.75);
  cairo_curve_to(cr, ex - w * 0.2, ey + hgt * 0.9, ex + w * 0.2, ey + hgt * 0.9, ex + w * 0.6, ey + hgt * 0.75);
  setCol(cr, withAlpha(lash, 0.35));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

void drawBrow(cairo_t* cr, const Speaker& s, const Expr& e, double ex, double ey, int side) {
  double inner = ex - side * 14, outer = ex + side * 16;
  double y = ey - 24 - e.browLift;
  // y grows downwards, so a positive tilt lowers the inner end and raises the outer one. For 0.55
  // the inner end moves down by 5.5 and the outer one ends 0.2 above y; for -0.55 the inner end
  // rises by 5.5.
  double innerY = y + e.browTilt * 10, outerY = y - e.browTilt * 4 + 2;
  bool bushy = s.name == "obrey" || s.name == "gaddo";
  cairo_move_to(cr, inner, innerY);
  cairo_curve_to(cr, inner + side * 10, innerY - 4, outer - side * 8, outerY - 4, outer, outerY);
  // Heavy brows take the hair colour and twice the line width, the others the dark hair shade.
  setCol(cr, bushy ? shade(s.hair, 0.85) : shade(s.hairDark, 0.8));
  cairo_set_line_width(cr, bushy ? 7 : 3.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void drawMouth(cairo_t* cr, const Speaker& s, const Expr& e, double cx) {
  double my = 204;
  Col line = shade(s.skin, 0.45), inside = hex("#7a2a2a"), tongue = hex("#e07a7a");
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 2.4);
  // Builds an open mouth around the middle; top and bottom are offsets from my. The curve reaches
  // three quarters of the way to its control points, so the smile with top -3 and bottom 12 is
  // lowest at about my + 8.
  auto openShape = [&](double w, double top, double bottom) {
    cairo_move_to(cr, cx - w, my + top);
    cairo_curve_to(cr, cx - w * 0.4, my + top + 2, cx + w * 0.4, my + top + 2, cx + w, my + top);
    cairo_curve_to(cr, cx + w * 0.6, my + bottom, cx - w * 0.6, my + bottom, cx - w, my + top);
    cairo_close_path(cr);
    setCol(cr, inside);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    ellipse(cr, cx, my + bottom, w * 0.6, (bottom - top) * 0.45);
    setCol(cr, tongue);
    cairo_fill(cr);
    cairo_restore(cr);
    setCol(cr, line);
    cairo_stroke(cr);
  };
  // The numbers are those listed at Expr::mouth. The last branch draws 8, and any number without a
  // case of its own would end there too.
  switch (e.mouth) {
    case 0:
      cairo_move_to(cr, cx - 8, my);
      cairo_curve_to(cr, cx - 3, my + 3, cx + 3, my + 3, cx + 8, my);
      setCol(cr, line);
      cairo_stroke(cr);
      break;
    case 1:
      cairo_move_to(cr, cx - 12, my - 2);
      cairo_curve_to(cr, cx - 5, my + 6, cx + 5, my + 6, cx + 12, my - 2);
      setCol(cr, line);
      cairo_stroke(cr);
      break;
    case 2: openShape(13, -3, 12); break;
    case 3: ellipse(cr, cx, my + 3, 7, 9); setCol(cr, inside); cairo_fill_preserve(cr); setCol(cr, line); cairo_stroke(cr); break;
    case 4:
      cairo_move_to(cr, cx - 10, my + 4);
      cairo_curve_to(cr, cx - 4, my - 3, cx + 4, my - 3, cx + 10, my + 4);
      setCol(cr, line);
      cairo_stroke(cr);
      break;
    case 5: openShape(15, -6, 16); break;
    case 6:
      cairo_move_to(cr, cx - 8, my + 1);
      // Only the right corner is pulled up, by 6 pixels against the left one, which makes the
      // smile one-sided.
      cairo_curve_to(cr, cx, my + 3, cx + 8, my + 1, cx + 13, my - 5);
      setCol(cr, line);
      cairo_stroke(cr);
      break;
    case 7:
      cairo_move_to(cr, cx - 12, my + 1);
      for (int i = 0; i < 4; i++) cairo_curve_to(cr, cx - 12 + i * 6 + 2, my - 3 + (i % 2) * 6, cx - 12 + i * 6 + 4, my - 3 + (i % 2) * 6, cx - 12 + (i + 1) * 6, my + 1);
      setCol(cr, line);
      cairo_stroke(cr);
      break;
    default:
      cairo_move_to(cr, cx - 9, my + 1);
      cairo_line_to(cr, cx + 6, my - 1);
      setCol(cr, line);
      cairo_stroke(cr);
  }
}

void drawFace(cairo_t* cr, const Speaker& s, const Expr& e, double cx) {
  // Height of the eye line. The glasses in drawAccessory repeat this 162 and the 27 to either
  // side, so they have to move together.
  double ey = 162;
  // ears
  for (int side = -1; side <= 1; side += 2) {
    // Ears come first so that the face covers their inner halves.
    ellipse(cr, cx + side * 57, 166, 9, 16);
    paint(cr, shade(s.skin, 0.95), cx - 60, 150, cx + 60, 182, 1.8);
  }
  facePath(cr, cx);
  cairo_pattern_t* g = cairo_pattern_create_radial(cx - 18, 150, 10, cx, 160, 90);
  Col hi = shade(s.skin, 1.08), lo = shade(s.skin, 0.82);
  cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(g, 0.6, s.skin.r, s.skin.g, s.skin.b);
  cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  setCol(cr, withAlpha(shade(s.skin, 0.5), 0.9));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // blush
  double blush = std::max(e.blush, 0.12);
  for (int side = -1; side <= 1; side += 2) {
    cairo_pattern_t* b = cairo_pattern_create_radial(cx + side * 32, 186, 0, cx + side * 32, 186, 16);
    cairo_pattern_add_color_stop_rgba(b, 0, 1, 0.45, 0.45, 0.5 * blush);
    cairo_pattern_add_color_stop_rgba(b, 1, 1, 0.45, 0.45, 0);
    ellipse(cr, cx + side * 32, 186, 18, 12);
    cairo_set_source(cr, b);
    cairo_fill(cr);
    cairo_pattern_destroy(b);
    // Slanted strokes are added for a strong blush; in kExpr just the flustered face, with 0.9,
    // passes this limit.
    if (e.blush > 0.7)
      for (int i = 0; i < 3; i++) {
        cairo_move_to(cr, cx + side * 24 + i * 6, 181);
        cairo_line_to(cr, cx + side * 24 + i * 6 - 3, 189);
        setCol(cr, hex("#e05050", 0.7));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
      }
  }
  // nose
  cairo_move_to(cr, cx + 2, 178);
  cairo_line_to(cr, cx - 2, 188);
  cairo_line_to(cr, cx + 3, 189);
  setCol(cr, withAlpha(shade(s.skin, 0.55), 0.7));
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  for (int side = -1; side <= 1; side += 2) {
    // The same height is passed for eye and brow, and 27 to either side is their shared middle;
    // the brow moves itself up from there.
    drawEye(cr, s, e, cx + side * 27, ey, side);
    drawBrow(cr, s, e, cx + side * 27, ey, side);
  }
  if (s.hairStyle == "beard") {
    // a long white beard and moustache over the chin; the mouth shows through a gap
    cairo_move_to(cr, cx - 56, 170);
    cairo_curve_to(cr, cx - 60, 260, cx - 30, 320, cx, 350);
    cairo_curve_to(cr, cx + 30, 320, cx + 60, 260, cx + 56, 170);
    cairo_curve_to(cr, cx + 40, 200, cx + 20, 196, cx, 196);
    cairo_curve_to(cr, cx - 20, 196, cx - 40, 200, cx - 56, 170);
    cairo_close_path(cr);
    // The beard covers the chin and the area of the mouth, so the mouth is drawn after it and the
    // moustache after the mouth.
    paint(cr, s.hair, cx - 50, 170, cx + 50, 350, 1.8);
    for (int i = -2; i <= 2; i++) {
      cairo_move_to(cr, cx + i * 14, 214);
      cairo_curve_to(cr, cx + i * 16, 260, cx + i * 12, 300, cx + i * 6, 330);
      setCol(cr, withAlpha(s.hairDark, 0.5));
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
    }
    drawMouth(cr, s, e, cx);
    for (int side = -1; side <= 1; side += 2) {  // moustache
      cairo_move_to(cr, cx, 194);
      cairo_curve_to(cr, cx + side * 20, 186, cx + side * 36, 192, cx + side * 40, 206);
      cairo_curve_to(cr, cx + side * 26, 200, cx + side * 14, 202, cx, 200);
      cairo_close_path(cr);
      paint(cr, s.hair, cx - 40, 186, cx + 40, 206, 1.5);
    }
  } else {
    drawMouth(cr, s, e, cx);
  }
  if (s.name == "gaddo") {  // stubble
    for (int i = 0; i < 60; i++) {
      // The inputs are just the loop counter and constants, so the dots do not depend on the
      // expression. With hash01 in 0..1, the angle stays within half a turn, and as y points down
      // the dots lie below y 180.
      double a = hash01(i, 1, 77) * M_PI, r = 40 + hash01(i, 2, 77) * 14;
      double x = cx + std::cos(a) * r * 0.9, y = 180 + std::sin(a) * r * 0.8;
      cairo_rectangle(cr, x, y, 1.5, 1.5);
    }
    setCol(cr, withAlpha(s.hairDark, 0.45));
    // The sixty dots are filled as one path, so places where two overlap do not turn darker.
    cairo_fill(cr);
  }
}

void drawMarks(cairo_t* cr, const Expr& e, double cx) {
  if (e.sweat) {
    cairo_move_to(cr, cx + 66, 110);
    cairo_curve_to(cr, cx + 58, 128, cx + 62, 138, cx + 68, 138);
    cairo_curve_to(cr, cx + 76, 138, cx + 76, 126, cx + 66, 110);
    paint(cr, hex("#bfe6ff"), cx + 58, 110, cx + 76, 138, 1.5);
  }
  // Each tear starts at y 172, just below the eye line, and is slightly see-through so that the
  // cheek shows behind it.
  if (e.tears)
    for (int side = -1; side <= 1; side += 2) {
      double x = cx + side * 34;
      cairo_move_to(cr, x, 172);
      cairo_curve_to(cr, x - 3, 190, x - 4, 200, x, 206);
      cairo_curve_to(cr, x + 4, 200, x + 3, 190, x, 172);
      paint(cr, hex("#cfeeff"), x - 4, 172, x + 4, 206, 1.2, 0.85);
    }
  if (e.anger) {
    cairo_save(cr);
    cairo_translate(cr, cx - 56, 84);
    setCol(cr, hex("#e0303a"));
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int q = 0; q < 4; q++) {
      // One bent stroke is repeated at four quarter turns around the mark's centre. It must be
      // drawn inside the loop, as each turn builds on the last.
      cairo_rotate(cr, M_PI / 2);
      cairo_move_to(cr, 3, -10);
      cairo_curve_to(cr, 4, -4, 4, -4, 10, -3);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  }
}

// Called twice for a figure: first with front false, before the hair and body, where just the
// sword is drawn, and again with front true, when the things worn in front are drawn. A new
// accessory has to choose its pass.
void drawAccessory(cairo_t* cr, const Speaker& s, double cx, bool front) {
  const std::string& a = s.accessory;
  if (a == "sword" && !front) {
    // a long blade on the back: grip over the right shoulder, tip past the left hip
    cairo_save(cr);
    cairo_translate(cr, cx + 150, 110);
    // The angle is about 32 degrees, so 480 down the blade's slope goes with 300 to the left. The
    // grip, guard and blade can then be laid out along a straight local y axis, with negative y
    // towards the pommel.
    cairo_rotate(cr, std::atan2(300, 480));  // local +y points down and to the left
    cairo_rectangle(cr, -14, 60, 28, 520);
    paint(cr, hex("#d8dce8"), -14, 0, 14, 0, 2);
    cairo_rectangle(cr, -3, 64, 6, 500);
    setCol(cr, withAlpha(hex("#ffffff"), 0.6));
    cairo_fill(cr);
    cairo_rectangle(cr, -40, 44, 80, 16);
    paint(cr, hex("#b89040"), -40, 44, 40, 60, 2);
    cairo_rectangle(cr, -8, -40, 16, 84);
    paint(cr, s.trim, -8, 0, 8, 0, 2);
    ellipse(cr, 0, -46, 12, 12);
    paint(cr, hex("#d0a848"), -12, -58, 12, -34, 2);
    cairo_restore(cr);
  }
  if (!front) return;
  if (a == "lanternclip") {
    double x = cx + 58, y = 106;
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y + 8, 0, x, y + 8, 30);
    // The halo fades to zero alpha at its radius of 30, so it has no visible rim. It is painted
    // before the lantern's body to lie behind it.
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.8, 0.4, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.8, 0.4, 0);
    cairo_arc(cr, x, y + 8, 30, 0, 2 * M_PI);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    roundRect(cr, x - 8, y - 4, 16, 24, 4);
    paint(cr, s.trim, x - 8, y - 4, x + 8, y + 20, 1.5);
    ellipse(cr, x, y + 8, 5, 7);
    setCol(cr, s.accent);
    cairo_fill(cr);
  } else if (a == "flame") {
    double x = cx, y = 38;
    cairo_pattern_t* f = cairo_pattern_create_radial(x, y + 10, 0, x, y, 34);
    cairo_pattern_add_color_stop_rgba(f, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(f, 0.4, s.accent.r, s.accent.g, s.accent.b, 0.9);
    // The outermost colour has zero alpha, so the flame dissolves at its edge and needs no
    // outline.
    cairo_pattern_add_color_stop_rgba(f, 1, s.main.r, s.main.g, s.main.b, 0);
    cairo_move_to(cr, x, y - 30);
    cairo_curve_to(cr, x + 10, y - 10, x + 26, y, x + 20, y + 18);
    cairo_curve_to(cr, x + 14, y + 32, x - 14, y + 32, x - 20, y + 18);
    cairo_curve_to(cr, x - 26, y, x - 8, y - 8, x, y - 30);
    cairo_set_source(cr, f);
    cairo_fill(cr);
    cairo_pattern_destroy(f);
  } else if (a == "headband") {
    cairo_move_to(cr, cx - 66, 104);
    cairo_curve_to(cr, cx - 30, 88, cx + 30, 88, cx + 66, 104);
    cairo_line_to(cr, cx + 64, 118);
    cairo_curve_to(cr, cx + 30, 104, cx - 30, 104, cx - 64, 118);
    cairo_close_path(cr);
    paint(cr, s.trim, cx - 66, 88, cx + 66, 118, 2);
    // Two tails with the same root and different ends: the second is lower at its tip by 22, so
    // they spread apart.
    for (int i = 0; i < 2; i++) {  // tails fluttering at the left
      cairo_move_to(cr, cx - 64, 108);
      cairo_curve_to(cr, cx - 90, 100 + i * 14, cx - 110, 120 + i * 16, cx - 128, 112 + i * 22);
      cairo_curve_to(cr, cx - 108, 132 + i * 16, cx - 88, 120 + i * 14, cx - 62, 118);
      cairo_close_path(cr);
      paint(cr, s.trim, cx - 128, 100, cx - 62, 140, 1.8);
    }
  } else if (a == "talisman") {
    double x = cx + 62, y = 110;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, 0.15);
    cairo_rectangle(cr, -9, 0, 18, 64);
    paint(cr, s.accent, -9, 0, 9, 64, 1.5);
    cairo_move_to(cr, 0, 8);
    cairo_line_to(cr, 0, 54);
    cairo_move_to(cr, -5, 20);
    cairo_line_to(cr, 5, 26);
    cairo_move_to(cr, -5, 36);
    cairo_line_to(cr, 5, 32);
    setCol(cr, s.trim);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    ellipse(cr, 0, -2, 10, 7);
    paint(cr, s.trim, -10, -9, 10, 5, 1.5);
    cairo_restore(cr);
  } else if (a == "goggles") {
    cairo_move_to(cr, cx - 70, 96);
    cairo_curve_to(cr, cx - 30, 78, cx + 30, 78, cx + 70, 96);
    setCol(cr, hex("#3a2a1c"));
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    for (int side = -1; side <= 1; side += 2) {
      // The lenses are painted over the strap, each as a rim, a glass and a small reflection. The
      // reflection is shifted left in both, to agree with one light source.
      ellipse(cr, cx + side * 24, 84, 20, 16);
      paint(cr, s.accent, cx - 44, 68, cx + 44, 100, 2);
      ellipse(cr, cx + side * 24, 84, 13, 10);
      paint(cr, hex("#9fd8e8"), cx - 40, 74, cx + 40, 94, 1.5);
      ellipse(cr, cx + side * 24 - 4, 81, 4, 3);
      setCol(cr, hex("#ffffff", 0.8));
      cairo_fill(cr);
    }
  } else if (a == "tophat") {
    cairo_save(cr);
    cairo_translate(cr, cx + 10, 76);
    cairo_rotate(cr, 0.12);
    // The hat is laid out upright and then flattened to 0.8 of its height and tilted by about 7
    // degrees. Its outlines are stroked under the same scale.
    cairo_scale(cr, 1, 0.8);
    ellipse(cr, 0, 8, 86, 14);
    paint(cr, hex("#22263a"), -86, -6, 86, 22, 2);
    cairo_move_to(cr, -48, 6);
    cairo_line_to(cr, -42, -74);
    cairo_curve_to(cr, -20, -80, 20, -80, 42, -74);
    cairo_line_to(cr, 48, 6);
    cairo_close_path(cr);
    paint(cr, hex("#2c3250"), -48, -80, 48, 6, 2);
    cairo_rectangle(cr, -47, -18, 94, 14);
    paint(cr, s.hair, -47, -18, 47, -4, 1.5);
    ellipse(cr, 30, -12, 10, 10);  // a paper flower
    paint(cr, s.accent, 20, -22, 40, -2, 1.5);
    cairo_restore(cr);
  } else if (a == "glasses") {
    for (int side = -1; side <= 1; side += 2) {
      ellipse(cr, cx + side * 27, 162, 21, 18);
      // At 0.18 alpha the glass only tints the eye beneath, which has already been painted when
      // this runs.
      setCol(cr, hex("#dff2ff", 0.18));
      cairo_fill_preserve(cr);
      setCol(cr, hex("#6a5020"));
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      cairo_move_to(cr, cx + side * 18, 152);
      cairo_line_to(cr, cx + side * 26, 148);
      setCol(cr, hex("#ffffff", 0.7));
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
    cairo_move_to(cr, cx - 6, 160);
    cairo_curve_to(cr, cx - 2, 156, cx + 2, 156, cx + 6, 160);
    setCol(cr, hex("#6a5020"));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  } else if (a == "bandana") {
    cairo_move_to(cr, cx - 68, 120);
    cairo_curve_to(cr, cx - 76, 50, cx + 76, 50, cx + 68, 120);
    cairo_curve_to(cr, cx + 30, 104, cx - 30, 104, cx - 68, 120);
    cairo_close_path(cr);
    paint(cr, s.trim, cx - 70, 56, cx + 70, 120, 2.2);
    for (int i = 0; i < 12; i++) {  // white dots
      // Two rows of six dots, the second 18 lower and shifted by 10, half the spacing. Dot 7 lands
      // at cx - 20, y 96.
      ellipse(cr, cx - 50 + (i % 6) * 20 + (i / 6) * 10, 78 + (i / 6) * 18, 3, 3);
      setCol(cr, hex("#ffffff", 0.8));
      cairo_fill(cr);
    }
    cairo_move_to(cr, cx + 64, 104);  // knot
    cairo_curve_to(cr, cx + 96, 96, cx + 104, 120, cx + 96, 134);
    cairo_curve_to(cr, cx + 86, 120, cx + 76, 116, cx + 66, 118);
    cairo_close_path(cr);
    paint(cr, s.trim, cx + 64, 96, cx + 104, 134, 1.8);
  }
}

// Warm light from the upper left and a cool rim on the right, over the whole figure only.
void lightFigure(Pic& fig, double cx) {
  cairo_t* cr = fig.cr;
  cairo_save(cr);
  // ATOP colours just the pixels the figure already covers and leaves their alpha alone, so the
  // background stays transparent. For that reason this has to run after the last part is drawn.
  cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
  cairo_pattern_t* warm = cairo_pattern_create_radial(cx - 140, 60, 20, cx - 140, 60, 420);
  cairo_pattern_add_color_stop_rgba(warm, 0, 1, 0.85, 0.55, 0.18);
  cairo_pattern_add_color_stop_rgba(warm, 1, 1, 0.85, 0.55, 0);
  cairo_set_source(cr, warm);
  cairo_paint(cr);
  cairo_pattern_destroy(warm);
  // The second layer darkens the figure towards the bottom: nothing at y 300, 0.3 alpha at 600.
  cairo_pattern_t* dusk = cairo_pattern_create_linear(0, 300, 0, 600);
  cairo_pattern_add_color_stop_rgba(dusk, 0, 0.1, 0.08, 0.2, 0);
  cairo_pattern_add_color_stop_rgba(dusk, 1, 0.1, 0.08, 0.2, 0.3);
  cairo_set_source(cr, dusk);
  cairo_paint(cr);
  cairo_pattern_destroy(dusk);
  cairo_restore(cr);
}

// Returns a complete figure that the caller must release with freePic.
Pic paintFigure(const Speaker& s, const Expr& e) {
  Pic fig = newPic(s.width, 600);
  cairo_t* cr = fig.cr;
  // The middle is fixed and does not follow s.width: it halves a 410-wide cell, and a wider one
  // gains its room on the right.
  double cx = 205;
  // the figure is laid out at a base size, then enlarged about a point above the head
  cairo_translate(cr, cx, 80);
  cairo_scale(cr, 1.15, 1.15);
  cairo_translate(cr, -cx, -80);
  // Back to front: what hangs behind, hair mass, body, face, fringe, worn items, marks, light. The
  // transformation stays in force for all of them, so lightFigure uses the same layout
  // coordinates.
  drawAccessory(cr, s, cx, false);
  backHair(cr, s, cx);
  drawBody(cr, s, cx);
  drawFace(cr, s, e, cx);
  frontHair(cr, s, cx);
  drawAccessory(cr, s, cx, true);
  drawMarks(cr, e, cx);
  lightFigure(fig, cx);
  return fig;
}

// Copies a band of src, h high and starting at sy, across its full width. The source is moved up
// by sy and the clip cuts off the rest: with sy 300 the figure's lower half lands at dy, and
// without the clip the other half would run into the neighbouring cell.
void blit(Pic& dst, const Pic& src, double dx, double dy, double sy, double h) {
  cairo_save(dst.cr);
  cairo_rectangle(dst.cr, dx, dy, src.w, h);
  cairo_clip(dst.cr);
  cairo_set_source_surface(dst.cr, src.surface, dx, dy - sy);
  cairo_paint(dst.cr);
  cairo_restore(dst.cr);
}

}  // namespace

// Loads the cast itself, so it works once per run. The caller closes the group with endGroup.
void makePortraitGroup(const std::string& contentDir) {
  beginGroup("portraits");
  loadCast(contentDir + "/cast.txt");
  for (const Speaker& s : g_cast) {
    int w = s.width;
    for (int sheet = 0; sheet < s.sheets; sheet++) {
      // Two columns by three rows of cells, each s.width by 300.
      Pic p = newPic(2 * w, 900);
      for (int cell = 0; cell < 6; cell++) {
        // Cells are numbered along the rows: cell 3 is at x w, y 300.
        double x = (cell % 2) * w, y = (cell / 2) * 300;
        if (sheet == 0 && cell == 0) {
          // The lower half is needed once, because the expression changes nothing below y 300:
          // even enlarged, the tears end near 225. Any expression stands in for it, and the calm
          // one is used.
          Pic fig = paintFigure(s, kExpr[0]);
          blit(p, fig, x, y, 300, 300);
          freePic(fig);
        } else {
          // The first sheet's cells 1..5 take expressions 0..4, since cell 0 holds the lower half.
          // The second sheet has no lower half, so its cells 0..5 take 5..10. Changing the length
          // of kExpr means changing this sum.
          Pic fig = paintFigure(s, kExpr[sheet == 0 ? cell - 1 : 5 + cell]);
          blit(p, fig, x, y, 0, 300);
          freePic(fig);
        }
      }
      char path[128];
      // The two-digit number is the sheet, 00 or 01. snprintf never writes past the buffer, but a
      // path longer than 127 characters would be cut short.
      std::snprintf(path, sizeof path, "%scg_%s_%02d_img.png", kCgDir, s.name.c_str(), sheet);
      savePng(p, path);
      freePic(p);
    }
  }
}
