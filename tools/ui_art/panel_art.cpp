// panel_art.cpp — the tower panel (frame, kind buttons, action buttons, cursor, information cards)
// and the pause menu and settings screen.
#include <cmath>
#include <cstdio>

#include "groups.h"

// ---- Buttons --------------------------------------------------------------------------------

// A kind entry's price sits between these columns of the entry: the panel's pointer is drawn at
// x 172 of the frame (165 of the entry) and must never cover a digit; 4 digits and the unit fit.
constexpr double kEntryPriceLeft = 104, kEntryPriceRight = 160;

void drawButtonCell(cairo_t* cr, double x, double y, double w, double h, const std::string& label,
                    bool lit, const ButtonLook& look) {
  cairo_save(cr);
  if (look.frame) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    if (lit) {
      Col a = pal("amber_pale"), b = pal("amber"), c = pal("amber_glow");
      cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
      cairo_pattern_add_color_stop_rgb(g, 0.5, b.r, b.g, b.b);
      cairo_pattern_add_color_stop_rgb(g, 1, shade(c, 0.75).r, shade(c, 0.75).g, shade(c, 0.75).b);
    } else {
      Col a = pal("wood_light"), b = pal("wood"), c = pal("wood_dark");
      cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
      cairo_pattern_add_color_stop_rgb(g, 0.55, b.r, b.g, b.b);
      cairo_pattern_add_color_stop_rgb(g, 1, c.r, c.g, c.b);
    }
    roundRect(cr, x + 1, y + 1, w - 2, h - 2, look.radius);
    if (look.radius == 0) { cairo_new_path(cr); cairo_rectangle(cr, x, y, w, h); }
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 1);
    setCol(cr, lit ? pal("brass_light") : pal("brass_dark"));
    roundRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, look.radius);
    cairo_stroke(cr);
    setCol(cr, pal("ink"));
    roundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, look.radius ? look.radius + 0.5 : 0);
    cairo_stroke(cr);
    if (lit) {  // a bright rim of lamp light along the top
      setCol(cr, withAlpha(hex("#ffffff"), 0.55));
      cairo_move_to(cr, x + 5, y + 2.5);
      cairo_line_to(cr, x + w - 5, y + 2.5);
      cairo_stroke(cr);
    }
  }
  double textX = x + w / 2;
  Align align = alignCentre;
  if (look.figure) {
    // a dark niche the golem stands in, lit from above when the entry is lit
    double nx = x + 4, ny = y + 3, nw = look.figure->w + 4, nh = h - 6;
    cairo_pattern_t* g = cairo_pattern_create_linear(0, ny, 0, ny + nh);
    Col top = lit ? pal("amber_glow") : pal("wood_dark"), bottom = pal("ink");
    cairo_pattern_add_color_stop_rgb(g, 0, shade(top, 0.8).r, shade(top, 0.8).g, shade(top, 0.8).b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    roundRect(cr, nx, ny, nw, nh, 3);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    roundRect(cr, nx, ny, nw, nh, 3);
    cairo_clip(cr);
    cairo_set_source_surface(cr, look.figure->surface, nx + 2, ny + 1);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_set_line_width(cr, 1);
    setCol(cr, lit ? pal("brass_light") : pal("brass_dark"));
    roundRect(cr, nx + 0.5, ny + 0.5, nw - 1, nh - 1, 3);
    cairo_stroke(cr);
    textX = nx + nw + 6;
    align = alignLeft;
  }
  TextStyle ts;
  ts.size = look.fontSize;
  ts.bold = true;
  if (lit) {
    ts.fill = pal("cream");
    ts.edge = pal("wood_dark");
    ts.edgeWidth = look.fontSize < 14 ? 1 : 2;
    ts.glow = withAlpha(pal("amber_glow"), look.frame ? 0.0 : 0.9);
    ts.glowRadius = look.frame ? 0 : 5;
  } else {
    ts.fill = look.frame ? shade(pal("parchment"), 0.85) : pal("muted");
    ts.edge = withAlpha(pal("ink"), 0.9);
    ts.edgeWidth = look.fontSize < 14 ? 0.8 : (look.frame ? 1.5 : 1);
  }
  if (align == alignCentre && !look.sub.empty())  // the label at the left, the small text at the right
    drawTextBox(cr, label, x + 14, y, w / 2 - 14, h, alignLeft, ts);
  else if (align == alignCentre)
    drawTextBox(cr, label, x, y, w, h, alignCentre, ts);
  else
    drawTextBox(cr, label, textX, y, (look.sub.empty() ? x + w - 6 : x + kEntryPriceLeft) - textX, h, alignLeft, ts);
  if (!look.sub.empty()) {
    TextStyle ss = ts;
    ss.size = look.fontSize * 0.8;
    ss.glow = {0, 0, 0, 0};
    double right = look.subRight > 0 ? look.subRight : w - 10;
    drawTextBox(cr, look.sub, x, y, right, h, alignRight, ss);
  }
  cairo_restore(cr);
}

// Writes a picture of two cells, lit above unlit. Users of the strip rely on that order, with cell
// 0 as the lit one; a 190 x 33 button gives a 190 x 66 picture.
static void buttonStrip(const std::string& path, int w, int h, const std::string& label, ButtonLook look) {
  Pic p = newPic(w, h * 2);
  drawButtonCell(p.cr, 0, 0, w, h, label, true, look);
  drawButtonCell(p.cr, 0, h, w, h, label, false, look);
  savePng(p, path);
  freePic(p);
}

// ---- Tower panel ----------------------------------------------------------------------------

// Panel at (4, 60): the card field at (7, 65) 190 x 100 and nine button rows from y 169.
static void panelFrame() {
  Pic p = newPic(196, 412);
  cairo_t* cr = p.cr;
  framedPanel(cr, 0, 0, 196, 412, 3, 601, false);
  // card field: an empty inset with a hint
  setCol(cr, withAlpha(pal("wood_dark"), 0.18));
  roundRect(cr, 3, 5, 190, 100, 4);
  cairo_fill(cr);
  setCol(cr, withAlpha(pal("wood_dark"), 0.5));
  cairo_set_line_width(cr, 1);
  roundRect(cr, 3.5, 5.5, 189, 99, 4);
  cairo_stroke(cr);
  // Nothing with words under the cards: a card fading in or out would show them through. The
  // field carries a faint soul lamp instead, and the way to close the panel is on its back button.
  Col engraving = withAlpha(pal("wood_dark"), 0.35);
  setCol(cr, engraving);
  cairo_set_line_width(cr, 1.5);
  cairo_arc(cr, 98, 55, 30, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, 98, 33);  // the flame
  cairo_curve_to(cr, 104, 43, 110, 50, 104, 60);
  cairo_curve_to(cr, 101, 65, 95, 65, 92, 60);
  cairo_curve_to(cr, 86, 50, 92, 43, 98, 33);
  cairo_fill(cr);
  cairo_rectangle(cr, 88, 68, 20, 4);  // its stand
  cairo_rectangle(cr, 84, 74, 28, 3);
  cairo_fill(cr);
  // button rows' recesses
  for (int b = 0; b < 9; b++) {
    setCol(cr, withAlpha(pal("wood_dark"), 0.25));
    roundRect(cr, 3, 109 + 33 * b, 190, 33, 4);
    cairo_fill(cr);
  }
  brassCorners(cr, 0, 0, 196, 412, 10);
  savePng(p, std::string(kSystemDir) + "tower_select_frame_img.png");
  freePic(p);
}

static void panelCursor() {
  Pic p = newPic(20, 16);
  cairo_t* cr = p.cr;
  // A left-pointing arrow, mirrored about y 8, with its tip at x 1 and its head ending at x 9. The
  // margin of 1 pixel leaves room for the 1.2-wide outline.
  cairo_move_to(cr, 1, 8);
  cairo_line_to(cr, 9, 1);
  cairo_line_to(cr, 9, 5);
  cairo_line_to(cr, 19, 5);
  cairo_line_to(cr, 19, 11);
  cairo_line_to(cr, 9, 11);
  cairo_line_to(cr, 9, 15);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 1, 0, 15);
  Col hi = pal("brass_light"), lo = pal("amber_glow");
  cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  cairo_set_line_width(cr, 1.2);
  setCol(cr, pal("ink"));
  cairo_stroke(cr);
  saveBmp(p, std::string(kSystemDir) + "tower_select_cursor_img.bmp");
  freePic(p);
}

// towerCards casts its loop counter to this type, so the order must match its list of file name
// prefixes.
enum CardKind { cardPerformance, cardSell, cardImpossible };

static std::string num(int v) { return std::to_string(v); }

// One information card (190 x 100). The game draws the cost figure at (89, 39) of the card.
static void drawCard(cairo_t* cr, double y0, const TowerCard& t, int level, CardKind kind) {
  cairo_save(cr);
  cairo_translate(cr, 0, y0);
  // square under the rounded parchment: the card hides the whole field of the panel beneath it
  setCol(cr, pal("wood_dark"));
  cairo_rectangle(cr, 0, 0, 190, 100);
  cairo_fill(cr);
  parchment(cr, 0, 0, 190, 100, 4, 700 + t.kind * 10 + level + kind * 3);
  cairo_set_line_width(cr, 2);
  setCol(cr, pal("wood"));
  roundRect(cr, 1, 1, 188, 98, 4);
  cairo_stroke(cr);
  // header band in the kind's colour
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 2, 190, 2);
  Col c = t.colour;
  cairo_pattern_add_color_stop_rgba(g, 0, shade(c, 0.55).r, shade(c, 0.55).g, shade(c, 0.55).b, 1);
  cairo_pattern_add_color_stop_rgba(g, 1, shade(c, 0.3).r, shade(c, 0.3).g, shade(c, 0.3).b, 1);
  roundRect(cr, 2, 2, 186, 26, 3);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  TextStyle name;
  name.size = 16;
  name.bold = true;
  name.fill = pal("cream");
  name.edge = pal("ink");
  name.edgeWidth = 1.5;
  drawTextBox(cr, t.label, 8, 2, 120, 26, alignLeft, name);
  static const char* actions[3] = {"建設", "強化", "売却"};
  std::string action = kind == cardSell ? actions[2] : kind == cardImpossible ? "最大" : actions[level > 0 ? 1 : 0];
  TextStyle badge = name;
  badge.size = 13;
  badge.fill = kind == cardImpossible ? hex("#ffb0a0") : pal("amber_pale");
  drawTextBox(cr, words(action) + " Lv" + num(level + 1), 60, 2, 124, 26, alignRight, badge);

  TextStyle label;
  label.size = 14;
  label.bold = true;
  label.fill = pal("ink");
  if (kind == cardImpossible) {
    TextStyle warn = label;
    warn.fill = pal("danger");
    drawTextBox(cr, "これ以上強化できません", 0, 36, 190, 22, alignCentre, warn);
  } else {
    drawTextBox(cr, kind == cardSell ? "売却額" : "費用", 10, 37, 70, 20, alignLeft, label);
    setCol(cr, pal("wood_dark"));  // a clean field: the digits and the unit on one colour
    roundRect(cr, 85, 36, 97, 21, 3);
    cairo_fill(cr);
    TextStyle unit = label;
    unit.size = 13;
    unit.fill = pal("amber_pale");
    drawTextBox(cr, "P", 150, 37, 28, 20, alignRight, unit);
  }
  setCol(cr, withAlpha(pal("brass_dark"), 0.6));
  cairo_rectangle(cr, 8, 61, 174, 1);
  cairo_fill(cr);
  // stats: range, damage (the slow's length for vexa), interval, and the other price
  TextStyle key;
  key.size = 12;
  key.fill = pal("ink_soft");
  TextStyle val = key;
  val.fill = pal("ink");
  val.bold = true;
  std::string damageKey = t.kind == 3 ? "減速" : "威力";
  // the sale card shows what the tower has cost so far, the others what it would sell for
  std::string other = kind == cardSell ? "累計" : "売値";
  int paid = 0;
  for (int l = 0; l <= level; l++) paid += t.price[l];
  int otherValue = kind == cardSell ? paid : t.sale[level];
  struct {
    std::string k, v;
  } stats[4] = {{"射程", num(t.range[level])},
                {damageKey, num(t.damage[level])},
                {"間隔", num(t.interval[level])},
                {other, num(otherValue)}};
  for (int i = 0; i < 4; i++) {
    double sx = 10 + (i % 2) * 90, sy = 66 + (i / 2) * 16;
    drawTextBox(cr, stats[i].k, sx, sy, 30, 14, alignLeft, key);
    drawTextBox(cr, stats[i].v, sx + 30, sy, 52, 14, alignRight, val);
  }
  cairo_restore(cr);
}

static void towerCards() {
  const char* prefixes[3] = {"tower_performance_", "tower_sell_", "tower_impossible_"};
  for (int k = 0; k < 8; k++)
    for (int c = 0; c < 3; c++) {
      Pic p = newPic(190, 300);
      // One strip holds the three levels from top to bottom, 100 pixels each, so the level is also
      // the cell number.
      for (int level = 0; level < 3; level++) drawCard(p.cr, 100 * level, g_towers[k], level, (CardKind)c);
      savePng(p, std::string(kSystemDir) + prefixes[c] + g_towers[k].name + "_img.png");
      freePic(p);
    }
}

// The golem of a kind as the map shows it, facing the viewer: the head and body of the front cell of
// its sprite strip (4 x 2 facings), at its own pixels, cropped to the entry's niche.
static Pic golemFigure(const std::string& kind, int w, int h) {
  Pic strip = readBmp("data/img/game/tower/dot_tower_" + kind + "_img.bmp");
  int cellW = strip.w / 4, cellH = strip.h / 2, cellY = cellH;  // facing 4: the second row's first cell
  cairo_surface_flush(strip.surface);
  const unsigned char* data = cairo_image_surface_get_data(strip.surface);
  int stride = cairo_image_surface_get_stride(strip.surface);
  int top = cellH;
  for (int y = 0; y < cellH && top == cellH; y++)
    for (int x = 0; x < cellW; x++)
      if (data[(cellY + y) * stride + x * 4 + 3] != 0) { top = y; break; }
  Pic p = newPic(w, h);
  cairo_set_source_surface(p.cr, strip.surface, (w - cellW) / 2.0, -double(cellY + top) + 1);
  cairo_pattern_set_filter(cairo_get_source(p.cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(p.cr, 0, 0, w, h);
  cairo_fill(p.cr);
  freePic(strip);
  return p;
}

static void towerButtons() {
  for (int k = 0; k < 8; k++) {
    Pic golem = golemFigure(g_towers[k].name, 28, 26);
    ButtonLook look;
    look.fontSize = 16;
    look.figure = &golem;
    look.sub = num(g_towers[k].price[0]) + "P";
    look.subRight = kEntryPriceRight;
    buttonStrip(std::string(kSystemDir) + "tower_select_" + g_towers[k].name + "_img.png", 190, 33,
                g_towers[k].label, look);
    freePic(golem);
  }
  ButtonLook plain;
  plain.fontSize = 16;
  buttonStrip(std::string(kSystemDir) + "tower_select_upgrade_img.png", 190, 33, "強化する", plain);
  buttonStrip(std::string(kSystemDir) + "tower_select_scrap_img.png", 190, 33, "売却する", plain);
  ButtonLook back = plain;
  back.sub = words("右クリック・ESC");
  buttonStrip(std::string(kSystemDir) + "tower_select_back_img.png", 190, 33, "戻る", back);
}

// The tower table must be loaded before this, since names, colours and prices come from g_towers.
// The caller closes the group with endGroup.
void makePanelGroup() {
  beginGroup("panel");
  panelFrame();
  panelCursor();
  towerButtons();
  towerCards();
}

// ---- Pause menu and settings ----------------------------------------------------------------

// Settings screen at (220, 120): sliders on y 143 and 173 from x 314 to 569, darkness row on
// y 191..209 (ON hit 375..402, OFF 480..512), buttons on y 226..240.
static void settingsScreen() {
  Pic p = newPic(360, 140);
  cairo_t* cr = p.cr;
  framedPanel(cr, 0, 0, 360, 140, 5, 801);
  TextStyle ls;
  ls.size = 14;
  ls.bold = true;
  ls.fill = pal("ink");
  const char* labels[3] = {"音楽", "効果音", "暗がり"};
  const int ys[3] = {143, 173, 200};
  for (int i = 0; i < 3; i++) drawTextBox(cr, labels[i], 14, ys[i] - 120 - 9, 70, 18, alignLeft, ls);
  for (int i = 0; i < 2; i++) {
    double y = ys[i] - 120;
    // the knob's centre runs from x 94 to 349 of the picture; the groove holds the whole knob
    // (radius 4.5) at both ends, inside the frame
    setCol(cr, pal("wood_dark"));
    roundRect(cr, 88, y - 3, 266, 6, 3);
    cairo_fill(cr);
    setCol(cr, withAlpha(pal("brass"), 0.8));
    cairo_set_line_width(cr, 1);
    roundRect(cr, 87.5, y - 3.5, 267, 7, 3.5);
    cairo_stroke(cr);
    for (int t = 0; t <= 4; t++) {  // quarter ticks
      double tx = 94 + t * 255 / 4.0;
      setCol(cr, withAlpha(pal("ink_soft"), 0.7));
      cairo_rectangle(cr, std::round(tx), y + 6, 1, 3);
      cairo_fill(cr);
    }
  }
  setCol(cr, withAlpha(pal("brass_dark"), 0.5));
  cairo_rectangle(cr, 12, 101, 336, 1);
  cairo_fill(cr);
  savePng(p, std::string(kSystemDir) + "setting_screen_img.png");
  freePic(p);

  Pic knob = newPic(16, 16);
  cairo_pattern_t* g = cairo_pattern_create_radial(6.5, 6, 0, 8, 8, 5);
  Col hi = pal("brass_light"), lo = pal("brass_dark");
  cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
  cairo_arc(knob.cr, 8, 8, 4.5, 0, 2 * M_PI);
  cairo_set_source(knob.cr, g);
  cairo_fill_preserve(knob.cr);
  cairo_pattern_destroy(g);
  setCol(knob.cr, pal("ink"));
  cairo_set_line_width(knob.cr, 1);
  cairo_stroke(knob.cr);
  // a notch so the roll of the knob shows
  setCol(knob.cr, pal("wood_dark"));
  cairo_set_line_width(knob.cr, 2);
  cairo_move_to(knob.cr, 8, 4.5);
  cairo_line_to(knob.cr, 8, 7.5);
  cairo_stroke(knob.cr);
  savePng(knob, std::string(kSystemDir) + "setting_knob_img.png");
  freePic(knob);

  // Small text buttons 110 x 14
  struct {
    const char* file;
    const char* label;
  } small[3] = {{"setting_select_back_img.png", "もどる"},
                {"setting_select_default_img.png", "初期設定"},
                {"setting_select_decide_img.png", "決定"}};
  for (auto& s : small) {
    ButtonLook look;
    look.fontSize = 12;
    buttonStrip(std::string(kSystemDir) + s.file, 110, 14, s.label, look);
  }
  // ON / OFF 149 x 19 with the word where the hit area is (60..90 of the picture)
  struct {
    const char* file;
    const char* label;
    double at, w;
  } toggles[2] = {{"setting_select_on_img.png", "ON", 56, 36}, {"setting_select_off_img.png", "OFF", 54, 40}};
  for (auto& t : toggles) {
    Pic tp = newPic(149, 38);
    for (int cell = 0; cell < 2; cell++) {
      ButtonLook look;
      look.fontSize = 13;
      drawButtonCell(tp.cr, t.at, cell * 19, t.w, 19, t.label, cell == 0, look);
    }
    savePng(tp, std::string(kSystemDir) + t.file);
    freePic(tp);
  }
}

void makeMenuGroup() {
  beginGroup("menus");
  ButtonLook look;
  look.fontSize = 18;
  look.radius = 0;  // drawn without transparency: the cell is filled to its corners
  buttonStrip(std::string(kSystemDir) + "config_select_restart_img.png", 192, 32, "ゲームに戻る", look);
  buttonStrip(std::string(kSystemDir) + "config_select_setting_img.png", 192, 32, "設定", look);
  buttonStrip(std::string(kSystemDir) + "config_select_go_to_title_img.png", 192, 32, "タイトルへ戻る", look);
  settingsScreen();
}
