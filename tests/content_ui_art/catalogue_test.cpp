// Every interface picture the game and the title load exists, decodes, and has the size its
// strip layout (or its place on the screen) needs; two-form pictures really differ between forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture_file.h"

namespace {

const std::string kSys = "data/img//game/system/";
const std::string kTitle = "data/img/title/";
const std::string kCg = "data/img/game/cg/";
const char* kKinds[8] = {"tovra", "quendo", "balso", "vexa", "horla", "fenno", "gaddo", "zirel"};

struct Expect {
  std::string path;
  int w, h;
};

std::vector<Expect> catalogue() {
  std::vector<Expect> c = {
      // strips: cells across x cell width, cells down x cell height
      {kSys + "font_00_img.png", 10 * 11, 17},
      {kSys + "font_01_img.png", 10 * 7, 10},
      {kSys + "tower_cost_font_img.png", 10 * 14, 17},
      {kTitle + "game_mode_select_score_font_img.png", 10 * 10, 15},
      {kSys + "gauge_green_img.png", 20 * 5, 15},
      {kSys + "gauge_yellow_img.png", 20 * 5, 15},
      {kSys + "gauge_red_img.png", 20 * 5, 15},
      {kSys + "tower_select_back_img.png", 190, 2 * 33},
      {kSys + "tower_select_upgrade_img.png", 190, 2 * 33},
      {kSys + "tower_select_scrap_img.png", 190, 2 * 33},
      {kSys + "config_select_restart_img.png", 192, 2 * 32},
      {kSys + "config_select_setting_img.png", 192, 2 * 32},
      {kSys + "config_select_go_to_title_img.png", 192, 2 * 32},
      {kSys + "setting_select_decide_img.png", 110, 2 * 14},
      {kSys + "setting_select_default_img.png", 110, 2 * 14},
      {kSys + "setting_select_back_img.png", 110, 2 * 14},
      {kSys + "setting_select_on_img.png", 149, 2 * 19},
      {kSys + "setting_select_off_img.png", 149, 2 * 19},
      // single pictures, sized by where the game draws them
      {kSys + "resource_frame_img.png", 150, 28},         // (10, 7), figures end at x 150
      {kSys + "resource_frame_p_img.png", 16, 16},        // the P sign at rest: (17, 12)-(33, 28)
      {kSys + "dot_collect_p_img.bmp", 18, 18},           // pivot (9, 9)
      {kSys + "progress_meter_frame.png", 450, 40},       // over the band (175, 1)-(624, 40)
      {kSys + "dot_mark_shield_img.bmp", 10, 12},
      {kSys + "talk_frame_img.png", 610, 106},            // (95, 490), page arrow at (672, 574) inside
      {kSys + "turn_page_arrow_img.bmp", 20, 14},
      {kSys + "gauge_base_img.png", 160, 21},             // (632, 9), segments to x 787
      {kSys + "center_cursor_00_img.png", 32, 32},        // one cell around the frame centre
      {kSys + "center_cursor_01_img.png", 32, 32},
      {kSys + "tower_select_frame_img.png", 196, 412},    // (4, 60) around cards and nine rows
      {kSys + "tower_select_cursor_img.bmp", 20, 16},     // (172, y - 8)
      {kSys + "setting_screen_img.png", 360, 140},        // (220, 120), sliders to x 569
      {kSys + "setting_knob_img.png", 16, 16},            // pivot (8, 8)
      {kSys + "result_frame_img.png", 240, 180},          // (287, 215), figures end at x 507
      {kSys + "game_over_frame_img.png", 306, 180},       // (247, 210), centred
      {kTitle + "top_background_img.png", 800, 600},
      {kTitle + "top_grid_img.png", 800, 600},
      {kTitle + "top_title_str_img.png", 352, 150},       // (224, 242), centred, above the start row
      {kTitle + "top_start01_img.png", 800, 30},          // (0, 396), hit 343..456 x 396..424
      {kTitle + "top_start02_img.png", 800, 30},
      {kTitle + "top_end01_img.png", 800, 30},            // (0, 449), hit 312..487 x 450..477
      {kTitle + "top_end02_img.png", 800, 30},
      {kTitle + "top_fog_1_img.png", 800, 600},
      {kTitle + "top_fog_2_img.png", 800, 600},
      {kTitle + "stage_select_game_mode_select_background_img.png", 800, 600},
      {kTitle + "stage_select_game_mode_select_fog_1_img.png", 800, 600},
      {kTitle + "stage_select_game_mode_select_fog_2_img.png", 800, 600},
      {kTitle + "stage_select_str_img.png", 320, 56},
      {kTitle + "stage_str_frame_img.png", 406, 110},     // (195, 120) around the clip to (601, 225)
      {kTitle + "map_preview_frame_img.png", 366, 276},   // (217, 282) around the preview clip
      {kTitle + "decide_return01_img.png", 790, 76},      // (5, 461), hits up to x 761, y 516
      {kTitle + "decide_return02_img.png", 790, 76},
      {kTitle + "decide_return03_img.png", 790, 76},
      {kTitle + "backward_img.png", 101, 70},             // triangle and bar of the hit areas
      {kTitle + "backward_dark_img.png", 101, 70},
      {kTitle + "forward_img.png", 101, 70},
      {kTitle + "forward_dark_img.png", 101, 70},
      {kTitle + "game_mode_select_stage_str_mini_frame_img.png", 800, 54},
      {kTitle + "game_mode_select_str_img.png", 320, 56},
      {kTitle + "game_mode_str_frame_img.png", 460, 100}, // (170, 175) around the clip to (626, 270)
      {kTitle + "game_mode_normal_str_img.png", 432, 64},
      {kTitle + "game_mode_normal_str_dark_img.png", 432, 64},
      {kTitle + "game_mode_hard_str_img.png", 432, 64},
      {kTitle + "game_mode_hard_str_dark_img.png", 432, 64},
      {kTitle + "game_mode_select_score_frame_img.png", 210, 125},
  };
  for (const char* k : kKinds) {
    c.push_back({kSys + "tower_select_" + k + "_img.png", 190, 2 * 33});
    for (const char* card : {"tower_performance_", "tower_sell_", "tower_impossible_"})
      c.push_back({kSys + card + k + "_img.png", 190, 3 * 100});
  }
  const char* speakers[9] = {"tovra", "obrey", "quendo", "balso", "vexa", "horla", "fenno", "gaddo", "zirel"};
  for (int i = 0; i < 9; i++) {
    int cellW = std::string(speakers[i]) == "zirel" ? 470 : 410;
    c.push_back({kCg + "cg_" + speakers[i] + "_00_img.png", 2 * cellW, 3 * 300});
    if (i < 4) c.push_back({kCg + "cg_" + speakers[i] + "_01_img.png", 2 * cellW, 3 * 300});
  }
  const struct {
    const char* area;
    int stages;
  } areas[5] = {{"ostmere", 6}, {"velden", 4}, {"harrowby", 4}, {"delmoor", 4}, {"crestfall", 4}};
  for (auto& a : areas)
    for (int n = 1; n <= a.stages; n++) {
      std::string stem = kTitle + a.area + "_" + std::to_string(n);
      for (const char* s : {"_str_img.png", "_str_dark_img.png", "_str_mini_img.png"})
        c.push_back({stem + s, 336, 48});  // drawn centred at (x + 168, y + 24)
      c.push_back({stem + "_map_preview_img.png", 360, 270});
    }
  return c;
}

double meanDifference(const Picture& a, int ax, int ay, const Picture& b, int bx, int by, int w, int h) {
  double sum = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int ch = 0; ch < 4; ch++) sum += std::abs(a.at(ax + x, ay + y)[ch] - b.at(bx + x, by + y)[ch]);
  return sum / (w * h * 4.0);
}

bool hasInk(const Picture& p, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++)
      if (p.at(x, y)[3] > 0) return true;
  return false;
}

}  // namespace

TEST(UiArtCatalogue, EveryPictureExistsDecodesAndHasItsSize) {
  std::vector<Expect> all = catalogue();
  for (const Expect& e : all) {
    Picture p = readPicture(e.path);
    ASSERT_TRUE(p.ok) << e.path << " is missing or does not decode (data root: " << dataRoot() << ")";
    EXPECT_EQ(p.w, e.w) << e.path;
    EXPECT_EQ(p.h, e.h) << e.path;
    EXPECT_TRUE(hasInk(p, 0, 0, p.w, p.h)) << e.path << " is empty";
  }
}

// Cell 0 is the lit form and cell 1 the normal one: they must look different.
TEST(UiArtCatalogue, TwoFormButtonsDifferBetweenForms) {
  struct {
    std::string path;
    int w, h;
  } strips[] = {{kSys + "tower_select_tovra_img.png", 190, 33},  {kSys + "tower_select_back_img.png", 190, 33},
                {kSys + "config_select_setting_img.png", 192, 32}, {kSys + "setting_select_decide_img.png", 110, 14},
                {kSys + "setting_select_on_img.png", 149, 19}};
  for (auto& s : strips) {
    Picture p = readPicture(s.path);
    ASSERT_TRUE(p.ok) << s.path;
    EXPECT_GT(meanDifference(p, 0, 0, p, 0, s.h, s.w, s.h), 5.0) << s.path;
  }
  const std::string pairs[][2] = {{"top_start01_img.png", "top_start02_img.png"},
                                  {"top_end01_img.png", "top_end02_img.png"},
                                  {"backward_img.png", "backward_dark_img.png"},
                                  {"decide_return01_img.png", "decide_return03_img.png"},
                                  {"ostmere_1_str_img.png", "ostmere_1_str_dark_img.png"}};
  for (auto& pr : pairs) {
    Picture a = readPicture(kTitle + pr[0]), b = readPicture(kTitle + pr[1]);
    ASSERT_TRUE(a.ok && b.ok) << pr[0];
    EXPECT_GT(meanDifference(a, 0, 0, b, 0, 0, a.w, a.h), 0.5) << pr[0] << " vs " << pr[1];
  }
}

// The labels sit where the player clicks: the start and end buttons have their ink inside the hit
// areas, and the decide and return buttons light up inside theirs.
TEST(UiArtCatalogue, TitleButtonsDrawInsideTheirHitAreas) {
  Picture start = readPicture(kTitle + "top_start02_img.png");
  ASSERT_TRUE(start.ok);
  EXPECT_TRUE(hasInk(start, 343, 0, 114, 29));
  EXPECT_FALSE(hasInk(start, 0, 0, 300, 30));
  EXPECT_FALSE(hasInk(start, 500, 0, 300, 30));
  Picture lit = readPicture(kTitle + "decide_return01_img.png"), none = readPicture(kTitle + "decide_return03_img.png");
  ASSERT_TRUE(lit.ok && none.ok);
  EXPECT_GT(meanDifference(lit, 55, 22, none, 55, 22, 100, 34), 5.0);      // decide lit
  EXPECT_LT(meanDifference(lit, 616, 22, none, 616, 22, 141, 34), 0.01);  // return unchanged
}

// Fog layers are drawn at x and x + 800: column 799 must run on into column 0.
TEST(UiArtCatalogue, FogsWrapEvery800Pixels) {
  for (const char* f : {"top_fog_1_img.png", "top_fog_2_img.png", "stage_select_game_mode_select_fog_1_img.png",
                        "stage_select_game_mode_select_fog_2_img.png"}) {
    Picture p = readPicture(kTitle + f);
    ASSERT_TRUE(p.ok) << f;
    double seam = meanDifference(p, 799, 0, p, 0, 0, 1, 600);
    double inner = meanDifference(p, 399, 0, p, 400, 0, 1, 600);
    EXPECT_LE(seam, inner * 2 + 0.5) << f;
    EXPECT_TRUE(hasInk(p, 0, 0, 800, 600)) << f;
  }
}

// A portrait is drawn as an upper cell at y 0 and the lower cell 0 at y 300: the figure must run
// on across the seam for every upper cell of every sheet.
TEST(UiArtCatalogue, PortraitHalvesJoinAtTheSeam) {
  const char* sheets[] = {"cg_tovra_00_img.png", "cg_tovra_01_img.png", "cg_obrey_00_img.png",
                          "cg_gaddo_00_img.png", "cg_zirel_00_img.png"};
  for (const char* s : sheets) {
    Picture p = readPicture(kCg + s);
    ASSERT_TRUE(p.ok) << s;
    int w = p.w / 2;
    Picture lower = readPicture(kCg + std::string(s).replace(std::string(s).find("_0"), 3, "_00"));
    ASSERT_TRUE(lower.ok);
    bool first = std::string(s).find("_00_") != std::string::npos;
    for (int cell = first ? 1 : 0; cell < 6; cell++) {
      int ux = (cell % 2) * w, uy = (cell / 2) * 300;
      double seam = meanDifference(p, ux, uy + 299, lower, 0, 0, w, 1);
      EXPECT_LT(seam, 12.0) << s << " cell " << cell;
      EXPECT_TRUE(hasInk(p, ux, uy, w, 300)) << s << " cell " << cell;
    }
  }
}
