// The tower panel and the head-up display as built: opaque wherever they carry figures, no words
// of the panel frame under the cards, and the widest figures clear of their icons and the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "picture_file.h"

namespace {

const std::string kSys = "data/img//game/system/";
const char* kKinds[8] = {"tovra", "quendo", "balso", "vexa", "horla", "fenno", "gaddo", "zirel"};
const char* kLanguages[2] = {"data/", "data/lang/en/"};

// A built picture in a language: the English tree holds only the pictures whose words differ.
Picture pictureIn(const std::string& prefix, const std::string& path) {
  std::string own = prefix + path.substr(5);
  if (std::filesystem::exists(dataRoot() + "/" + own)) return readPicture(own);
  return readPicture(path);
}

struct Area {
  std::string path;
  int x1, y1, x2, y2;  // right and bottom exclusive
  const char* what;
};

std::vector<Area> figureAreas() {
  std::vector<Area> a = {
      {kSys + "tower_select_frame_img.png", 0, 0, 196, 412, "the whole panel frame"},
      // the P figure: up to six digits right-aligned at x 139 of the frame, from y 12 (frame at (10, 7))
      {kSys + "resource_frame_img.png", 74, 5, 141, 22, "the P figure"},
      // the wave counter: two digits at x 587..601 / 602..616 of the frame, y 7..17 / 23..33 (meter at (175, 1))
      {kSys + "progress_meter_frame.png", 412, 6, 427, 16, "the waves begun"},
      {kSys + "progress_meter_frame.png", 420, 22, 442, 32, "the waves in all"},
      {kSys + "gauge_base_img.png", 16, 3, 157, 18, "the soul segments"},
  };
  for (const char* k : kKinds) {
    for (const char* card : {"tower_performance_", "tower_sell_", "tower_impossible_"})
      a.push_back({kSys + card + k + "_img.png", 0, 0, 190, 300, "every card, to its corners"});
    for (int cell = 0; cell < 2; cell++)
      a.push_back({kSys + "tower_select_" + k + "_img.png", 4, 33 * cell + 4, 186, 33 * cell + 29, "the entry's plate"});
  }
  for (const char* b : {"upgrade", "scrap", "back"})
    for (int cell = 0; cell < 2; cell++)
      a.push_back({kSys + "tower_select_" + b + "_img.png", 4, 33 * cell + 4, 186, 33 * cell + 29, "the button's plate"});
  return a;
}

}  // namespace

TEST(UiArtPanelAndHud, OpaqueWhereTheyCarryFigures) {
  for (const char* lang : kLanguages)
    for (const Area& a : figureAreas()) {
      Picture p = pictureIn(lang, a.path);
      ASSERT_TRUE(p.ok) << a.path << " (data root: " << dataRoot() << ")";
      int seeThrough = 0, firstX = -1, firstY = -1;
      for (int y = a.y1; y < a.y2; y++)
        for (int x = a.x1; x < a.x2; x++)
          if (x < p.w && y < p.h && p.at(x, y)[3] != 255 && seeThrough++ == 0) firstX = x, firstY = y;
      EXPECT_EQ(seeThrough, 0) << lang << " " << a.path << ", " << a.what << ": first at (" << firstX << ", "
                               << firstY << ")";
    }
}

// A card fades in and out with the panel: had the frame words under the card's field, they would
// show through. The frame carries no words at all, so no language has a frame of its own.
TEST(UiArtPanelAndHud, ThePanelFrameHasNoWordsUnderTheCards) {
  ASSERT_TRUE(readPicture(kSys + "tower_select_frame_img.png").ok);
  EXPECT_FALSE(std::filesystem::exists(dataRoot() + "/data/lang/en/img//game/system/tower_select_frame_img.png"))
      << "the English build drew its own panel frame: the frame has words";
}

// The game draws the cost figure from x 96 of the frame (89 of the card), 14 pixels a digit, at y 104
// (39 of the card): four digits end at x 145 of the card. The unit there stays clear of them, and an
// entry's price stays clear of the panel pointer, drawn from x 172 of the frame (165 of the entry).
TEST(UiArtPanelAndHud, TheWidestFiguresTouchNoIcon) {
  for (const char* lang : kLanguages)
    for (const char* k : kKinds) {
      for (const char* card : {"tower_performance_", "tower_sell_"}) {
        std::string path = kSys + card + k + "_img.png";
        Picture p = pictureIn(lang, path);
        ASSERT_TRUE(p.ok) << path;
        for (int cell = 0; cell < 3; cell++) {
          // the figure's box: one colour wherever four digits and a gap of two pixels go
          const uint8_t* ground = p.at(89, 100 * cell + 39);
          for (int y = 39; y < 56; y++)
            for (int x = 89; x < 147; x++) {
              const uint8_t* px = p.at(x, 100 * cell + y);
              ASSERT_TRUE(px[0] == ground[0] && px[1] == ground[1] && px[2] == ground[2])
                  << lang << " " << path << " cell " << cell << ": something drawn at (" << x << ", " << y
                  << ") where a 4-digit figure goes";
            }
        }
      }
      // the entry's plate is shaded top to bottom only: each row is one colour under the pointer
      std::string entry = kSys + "tower_select_" + k + "_img.png";
      Picture e = pictureIn(lang, entry);
      ASSERT_TRUE(e.ok) << entry;
      for (int y = 4; y < 62; y++) {
        if (y % 33 < 4 || y % 33 > 29) continue;  // the plate's rims
        const uint8_t* first = e.at(163, y);
        for (int x = 163; x < 186; x++) {
          const uint8_t* px = e.at(x, y);
          ASSERT_TRUE(px[0] == first[0] && px[1] == first[1] && px[2] == first[2])
              << lang << " " << entry << ": something drawn at (" << x << ", " << y << ") under the panel pointer";
        }
      }
    }
}

// The volume knob rolls with its centre from x 94 to x 349 of the settings picture (314 to 569 on
// screen) on the rows 23 and 53: at both ends its whole disc lies on the groove, inside the frame.
TEST(UiArtPanelAndHud, TheKnobStaysInsideItsGrooveAtBothEnds) {
  Picture knob = readPicture(kSys + "setting_knob_img.png");
  Picture screen = readPicture(kSys + "setting_screen_img.png");
  ASSERT_TRUE(knob.ok && screen.ok);
  int left = 16, right = -1;
  for (int y = 0; y < knob.h; y++)
    for (int x = 0; x < knob.w; x++)
      if (knob.at(x, y)[3] > 0) left = std::min(left, x), right = std::max(right, x);
  ASSERT_LE(left, right) << "the knob is empty";
  auto dark = [&](int x, int y) {
    const uint8_t* px = screen.at(x, y);
    return px[3] == 255 && 0.3 * px[0] + 0.59 * px[1] + 0.11 * px[2] < 100;
  };
  for (int row : {23, 53})
    for (int x : {94 + left - 8, 349 + right - 8}) EXPECT_TRUE(dark(x, row)) << "the knob's edge at x " << x << " row " << row << " is off the groove";
  EXPECT_LT(349 + right - 8, 355) << "the knob at its right end reaches the frame (from x 355)";
}
