// layout_sheets.cpp — review frames: the written pictures put together at the positions the game
// draws them (title screens, the play screen's HUD and panel, a talk scene, the menus), so that
// sizes and alignment can be judged at a glance. Only the contact sheets use these.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "groups.h"

namespace {

// Builds six 800 x 600 frames out of PNGs that are already on disk and writes each one as a PNG of
// its own. makeLayoutSheets stores the root in g_root, which load needs for its paths, then walks
// a table of draw functions and hands each a fresh black picture. Those functions paste back to
// front: put places a whole picture, putCell one cell of a strip, and digits a number made of such
// cells. The stage frames index g_stages, so the stage table has to be loaded first. A picture
// that cannot be read ends the program.
std::string g_root;

// The caller owns the returned surface and must destroy it. Cairo reports a missing or broken PNG
// through the surface's status and not with a null pointer, so the status is what gets tested.
cairo_surface_t* load(const std::string& gamePath) {
  std::string full = g_root + "/" + gamePath;
  cairo_surface_t* s = cairo_image_surface_create_from_png(full.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "ui_art: cannot read back %s\n", full.c_str());
    std::exit(1);
  }
  return s;
}

void put(cairo_t* cr, const std::string& path, double x, double y, double alpha = 1.0,
         cairo_operator_t op = CAIRO_OPERATOR_OVER) {
  cairo_surface_t* s = load(path);
  cairo_save(cr);
  // The operator is changed inside save/restore, so a fog layer drawn with MULTIPLY does not
  // affect the next put.
  cairo_set_operator(cr, op);
  cairo_set_source_surface(cr, s, x, y);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  cairo_surface_destroy(s);
}

// One cell of a strip laid out row by row.
void putCell(cairo_t* cr, const std::string& path, int cellW, int cellH, int across, int cell, double x,
             double y, double bright = 1.0) {
  cairo_surface_t* s = load(path);
  cairo_save(cr);
  cairo_rectangle(cr, x, y, cellW, cellH);
  cairo_clip(cr);
  // The whole strip is shifted so that the wanted cell lands on the clip rectangle. With 410 x 300
  // cells, 2 across, cell 2 is column 0 of row 1, so the picture starts 300 above y.
  cairo_set_source_surface(cr, s, x - (cell % across) * cellW, y - (cell / across) * cellH);
  cairo_paint(cr);
  if (bright < 1.0) {  // the listener is drawn darker
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    // bright is the share of light kept: 100/255 lays black over the cell at about 0.61 alpha. The
    // clip is still active and confines it to this cell.
    cairo_set_source_rgba(cr, 0, 0, 0, 1 - bright);
    cairo_paint(cr);
  }
  cairo_restore(cr);
  cairo_surface_destroy(s);
}

// Draws from the units digit leftwards, so unitsX stays fixed whatever the length: 980 at 447 with
// step 10 puts 0 at 447, 8 at 437 and 9 at 427. The test comes after the drawing, so zero still
// shows one digit. value is expected to be zero or more.
void digits(cairo_t* cr, const std::string& font, int cellW, int cellH, int value, int unitsX, int y, int step) {
  int x = unitsX;
  do {
    putCell(cr, font, cellW, cellH, 10, value % 10, x, y);
    value /= 10;
    x -= step;
  } while (value > 0);
}

std::string sys(const char* stem) { return std::string(kSystemDir) + stem; }
std::string title(const char* stem) { return std::string(kTitleDir) + stem; }

void titleTop(cairo_t* cr) {
  put(cr, title("top_background_img.png"), 0, 0);
  // MULTIPLY tints what is already painted, so the fog and grid follow the background and come
  // before the title and buttons. The two copies of a fog picture are 800 apart, one frame width.
  put(cr, title("top_fog_1_img.png"), -200, 0, 1, CAIRO_OPERATOR_MULTIPLY);
  put(cr, title("top_fog_1_img.png"), 600, 0, 1, CAIRO_OPERATOR_MULTIPLY);
  put(cr, title("top_fog_2_img.png"), -500, 40, 1, CAIRO_OPERATOR_MULTIPLY);
  put(cr, title("top_fog_2_img.png"), 300, 40, 1, CAIRO_OPERATOR_MULTIPLY);
  put(cr, title("top_grid_img.png"), 0, 0, 1, CAIRO_OPERATOR_MULTIPLY);
  put(cr, title("top_title_str_img.png"), 224, 242);
  put(cr, title("top_start01_img.png"), 0, 396);
  put(cr, title("top_end02_img.png"), 0, 449);
}

void selectionBack(cairo_t* cr) {
  put(cr, title("stage_select_game_mode_select_background_img.png"), 0, 0);
  put(cr, title("stage_select_game_mode_select_fog_1_img.png"), -300, 0, 1, CAIRO_OPERATOR_MULTIPLY);
  put(cr, title("stage_select_game_mode_select_fog_1_img.png"), 500, 0, 1, CAIRO_OPERATOR_MULTIPLY);
  put(cr, title("stage_select_game_mode_select_fog_2_img.png"), 0, 0, 1, CAIRO_OPERATOR_MULTIPLY);
}

void titleStage(cairo_t* cr, int stage) {
  selectionBack(cr);
  // stage is used as an index without a check and must be 0..21. The area and number read here
  // form the file names of the stage's pictures.
  const StageName& s = g_stages[stage];
  std::string stem = std::string(kTitleDir) + s.area + "_" + std::to_string(s.number);
  put(cr, title("stage_select_str_img.png"), 0, 53);
  put(cr, title("stage_str_frame_img.png"), 195, 120);
  put(cr, stem + "_str_img.png", 234, 152);
  put(cr, title("map_preview_frame_img.png"), 217, 282);
  put(cr, stem + "_map_preview_img.png", 220, 285);
  put(cr, title("decide_return01_img.png"), 5, 461);
  put(cr, title("backward_dark_img.png"), 75, 140);
  put(cr, title("forward_img.png"), 625, 140);
}

void titleMode(cairo_t* cr, int stage) {
  selectionBack(cr);
  const StageName& s = g_stages[stage];
  std::string stem = std::string(kTitleDir) + s.area + "_" + std::to_string(s.number);
  put(cr, title("game_mode_select_stage_str_mini_frame_img.png"), 0, 51);
  put(cr, stem + "_str_mini_img.png", 234, 52);
  put(cr, title("game_mode_select_str_img.png"), 0, 108);
  put(cr, title("game_mode_str_frame_img.png"), 170, 175);
  put(cr, title("game_mode_hard_str_img.png"), 184, 201);
  put(cr, title("game_mode_select_score_frame_img.png"), 295, 312);
  std::string font = title("game_mode_select_score_font_img.png");
  // Samples of five, three and one digits show the right alignment; 12345 reaches back from 427 to
  // 387.
  digits(cr, font, 10, 15, 12345, 427, 353, 10);
  digits(cr, font, 10, 15, 980, 447, 380, 10);
  digits(cr, font, 10, 15, 0, 462, 406, 10);
  put(cr, title("decide_return02_img.png"), 5, 461);
  put(cr, title("backward_img.png"), 50, 190);
  put(cr, title("forward_dark_img.png"), 649, 190);
}

void mapBackdrop(cairo_t* cr, int stage) {
  const StageName& s = g_stages[stage];
  cairo_surface_t* m = load(std::string(kTitleDir) + s.area + "_" + std::to_string(s.number) + "_map_preview_img.png");
  cairo_save(cr);
  // Both factors are 2.22, so a 360 x 270 preview fills the frame undistorted.
  cairo_scale(cr, 800.0 / 360, 600.0 / 270);
  cairo_set_source_surface(cr, m, 0, 0);
  // The filter belongs to the current source pattern, so it has to be set after
  // cairo_set_source_surface, which installs a new one.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(m);
}

void gameHud(cairo_t* cr) {
  mapBackdrop(cr, 6);
  put(cr, sys("center_cursor_00_img.png"), 384, 284);
  // tower panel: build list with tovra hovered
  put(cr, sys("tower_select_frame_img.png"), 4, 60);
  const char* kinds[8] = {"tovra", "quendo", "balso", "vexa", "horla", "fenno", "gaddo", "zirel"};
  // Cell 0 of a button strip is the lit state and cell 1 the unlit one, so row 0 appears hovered.
  // Rows are 33 high; the back button at 433 is the ninth, 169 + 33 * 8.
  for (int i = 0; i < 8; i++)
    putCell(cr, sys((std::string("tower_select_") + kinds[i] + "_img.png").c_str()), 190, 33, 1, i == 0 ? 0 : 1, 7, 169 + 33 * i);
  putCell(cr, sys("tower_performance_tovra_img.png"), 190, 100, 1, 0, 7, 65);
  // The card sits at (7, 65) and its cost figure at (89, 39) inside it, hence 96 and 104. The 28
  // is two steps of 14, which moves from the first of three digits to the units.
  digits(cr, sys("tower_cost_font_img.png"), 14, 17, 100, 96 + 28, 104, 14);
  putCell(cr, sys("tower_select_back_img.png"), 190, 33, 1, 1, 7, 433);
  // P counter, progress meter, gauge
  put(cr, sys("resource_frame_img.png"), 10, 7);
  digits(cr, sys("font_00_img.png"), 11, 17, 98765, 139, 12, 11);
  cairo_rectangle(cr, 175, 1, 449, 39);
  cairo_set_source_rgba(cr, 0, 0, 0, 180 / 255.0);
  cairo_fill(cr);
  put(cr, sys("progress_meter_frame.png"), 175, 1);
  digits(cr, sys("font_01_img.png"), 7, 10, 12, 594, 7, 7);
  digits(cr, sys("font_01_img.png"), 7, 10, 30, 609, 23, 7);
  put(cr, sys("gauge_base_img.png"), 632, 9);
  // Cells 0..16 are green, 17 and 18 yellow, 19 red. Each is 5 wide on a pitch of 7, leaving 2
  // pixels between them.
  for (int i = 0; i < 20; i++) {
    const char* g = i < 17 ? "gauge_green_img.png" : i < 19 ? "gauge_yellow_img.png" : "gauge_red_img.png";
    putCell(cr, sys(g), 5, 15, 20, i, 649 + 7 * i, 12);
  }
}

void talkScene(cairo_t* cr) {
  mapBackdrop(cr, 0);
  std::string left = std::string(kCgDir) + "cg_tovra_00_img.png";
  std::string right = std::string(kCgDir) + "cg_obrey_00_img.png";
  // Cell 2 is an upper half and cell 0 the lower half shared by the expressions, so they stack at
  // y 0 and 300. The 410 must equal the speaker's cell width, or the wrong columns are cut out.
  putCell(cr, left, 410, 300, 2, 2, 0, 0);
  putCell(cr, left, 410, 300, 2, 0, 0, 300);
  putCell(cr, right, 410, 300, 2, 1, 400, 0, 100 / 255.0);
  putCell(cr, right, 410, 300, 2, 0, 400, 300, 100 / 255.0);
  put(cr, sys("talk_frame_img.png"), 95, 490);
  TextStyle ts;
  ts.size = 22;
  ts.fill = hex("#ffffff");
  ts.edge = hex("#000000");
  ts.edgeWidth = 2;
  drawText(cr, "オーブリー、灯の魂たちは無事？", 102, 502 + 20, alignLeft, ts);
  drawText(cr, "今夜はやけに霧が濃いね。", 102, 533 + 20, alignLeft, ts);
  put(cr, sys("result_frame_img.png"), 287, 215);
  // The last value is the sum of the other three: 1520 + 975 + 20000 = 22495.
  const int rows[4] = {261, 292, 322, 356}, values[4] = {1520, 975, 20000, 22495};
  for (int i = 0; i < 4; i++) digits(cr, sys("font_00_img.png"), 11, 17, values[i], 496, rows[i], 11);
}

void menus(cairo_t* cr) {
  mapBackdrop(cr, 12);
  cairo_rectangle(cr, 0, 0, 800, 600);
  cairo_set_source_rgba(cr, 0, 0, 0, 190 / 255.0);
  cairo_fill(cr);
  put(cr, sys("setting_screen_img.png"), 220, 120);
  // A knob's x is the slider value plus 314, less 8 to centre the 16-pixel picture. The values
  // here are 200 and, below, 255, the right end at 569.
  put(cr, sys("setting_knob_img.png"), 200 + 314 - 8, 143 - 8);
  put(cr, sys("setting_knob_img.png"), 255 + 314 - 8, 173 - 8);
  putCell(cr, sys("setting_select_on_img.png"), 149, 19, 1, 0, 315, 191);
  putCell(cr, sys("setting_select_off_img.png"), 149, 19, 1, 1, 422, 191);
  putCell(cr, sys("setting_select_back_img.png"), 110, 14, 1, 1, 230, 226);
  putCell(cr, sys("setting_select_default_img.png"), 110, 14, 1, 0, 346, 226);
  putCell(cr, sys("setting_select_decide_img.png"), 110, 14, 1, 1, 462, 226);
  putCell(cr, sys("config_select_restart_img.png"), 192, 32, 1, 1, 304, 300);
  putCell(cr, sys("config_select_setting_img.png"), 192, 32, 1, 0, 304, 350);
  putCell(cr, sys("config_select_go_to_title_img.png"), 192, 32, 1, 1, 304, 400);
  put(cr, sys("game_over_frame_img.png"), 247, 440, 0.9);
}

}  // namespace

// Call this after the picture groups have been written under root, since the frames are assembled
// from those files.
void makeLayoutSheets(const std::string& root, const std::string& sheetFolder) {
  g_root = root;
  // The entries are plain function pointers; a lambda without captures converts to one and fixes
  // the stage number.
  struct {
    const char* name;
    void (*draw)(cairo_t*);
  } frames[] = {
      {"layout_title_top", titleTop},
      {"layout_title_stage", [](cairo_t* cr) { titleStage(cr, 2); }},
      {"layout_title_mode", [](cairo_t* cr) { titleMode(cr, 21); }},
      {"layout_game_hud", gameHud},
      {"layout_talk", talkScene},
      {"layout_menus", menus},
  };
  std::filesystem::create_directories(sheetFolder);
  for (auto& f : frames) {
    Pic p = newPic(800, 600);
    // An opaque black base keeps spots that no picture covers from staying see-through.
    cairo_set_source_rgb(p.cr, 0, 0, 0);
    cairo_paint(p.cr);
    f.draw(p.cr);
    std::string path = sheetFolder + "/" + f.name + ".png";
    cairo_surface_write_to_png(p.surface, path.c_str());
    freePic(p);
  }
  std::printf("ui_art: layouts    %3d review frames\n", (int)(sizeof frames / sizeof frames[0]));
}
