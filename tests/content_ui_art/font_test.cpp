// Digit strips: cell k looks like the digit k. Each cell's light fill (the digits are light on a
// dark edge) is compared with the game face's own rendering of every digit; the closest one must
// be k.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "picture_file.h"

namespace {

// Both tests look at the light, opaque pixels of strips that hold ten equal cells side by side.
// The first turns every cell, and a FreeType rendering of every digit in the face fontconfig
// finds, into a Shape. Both sides must go through normalise, because correlation is a bare dot
// product that relies on its centring and scaling. The second test needs no shapes and reads the
// cells' outer columns directly.
constexpr int kGridW = 10, kGridH = 16;
using Shape = std::array<double, kGridW * kGridH>;

// Crop the ink to its bounding box and resample it onto a fixed grid, then centre it.
Shape normalise(const std::vector<double>& ink, int w, int h) {
  // The box starts inside out, so x1 is still -1 when no pixel exceeds 0.3. Such a cell returns as
  // all zeros and correlates 0 with every digit.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (ink[y * w + x] > 0.3) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  Shape s{};
  if (x1 < 0) return s;
  // keep the aspect of narrow glyphs (the 1): scale by height, centre across
  double bh = y1 - y0 + 1, bw = x1 - x0 + 1, scale = bh / kGridH;
  // Ink 3 wide and 12 high gives scale 0.75, so it covers 4 grid columns and starts at column 3.
  // Ink too wide for the grid makes offX negative and loses both sides equally.
  double offX = (kGridW - bw / scale) / 2;
  for (int gy = 0; gy < kGridH; gy++)
    for (int gx = 0; gx < kGridW; gx++) {
      double sx = x0 + (gx + 0.5 - offX) * scale - 0.5, sy = y0 + (gy + 0.5) * scale - 0.5;
      // The sample point can be negative: -0.25 must floor to -1 with fraction 0.75. A bare cast
      // would give 0 and a negative weight.
      int ix = (int)std::floor(sx), iy = (int)std::floor(sy);
      double fx = sx - ix, fy = sy - iy, v = 0;
      for (int dy = 0; dy < 2; dy++)
        for (int dx = 0; dx < 2; dx++) {
          int px = ix + dx, py = iy + dy;
          double wgt = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
          // Neighbours outside the box count as blank, which also keeps the index inside ink.
          if (px >= x0 && px <= x1 && py >= y0 && py <= y1) v += wgt * ink[py * w + px];
        }
      s[gy * kGridW + gx] = v;
    }
  // soften by one grid cell so stroke weight matters less than the shape
  Shape soft{};
  for (int gy = 0; gy < kGridH; gy++)
    for (int gx = 0; gx < kGridW; gx++) {
      double sum = 0, n = 0;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
          int x = gx + dx, y = gy + dy;
          if (x < 0 || y < 0 || x >= kGridW || y >= kGridH) continue;
          double wgt = (dx == 0 && dy == 0) ? 2 : 1;
          sum += wgt * s[y * kGridW + x];
          // Dividing by the weights actually used keeps border cells comparable: a corner sums to
          // 5, an inner cell to 10.
          n += wgt;
        }
      soft[gy * kGridW + gx] = sum / n;
    }
  s = soft;
  // Zero mean and unit length make the dot product of two shapes a correlation between -1 and 1,
  // whatever their overall ink strength.
  double mean = 0, norm = 0;
  for (double v : s) mean += v;
  mean /= s.size();
  for (double& v : s) {
    v -= mean;
    norm += v * v;
  }
  norm = std::sqrt(norm);
  if (norm > 0)
    for (double& v : s) v /= norm;
  return s;
}

double correlation(const Shape& a, const Shape& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); i++) sum += a[i] * b[i];
  return sum;
}

std::string gameFontFile() {
  FcInit();
  FcPattern* pat = FcNameParse((const FcChar8*)"IPAGothic");
  // Both substitutions have to be done on the pattern before FcFontMatch.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  std::string file;
  FcChar8* path = nullptr;
  // The path belongs to match, so it is copied before match is destroyed. Without a match the
  // result is an empty string.
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = (const char*)path;
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pat);
  FcFini();  // fontconfig keeps its configuration until told to let go
  return file;
}

std::array<Shape, 10> referenceDigits() {
  std::array<Shape, 10> ref{};
  FT_Library lib;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  std::string file = gameFontFile();
  EXPECT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0) << "game face " << file;
  FT_Set_Pixel_Sizes(face, 0, 64);
  for (int d = 0; d < 10; d++) {
    FT_Load_Char(face, '0' + d, FT_LOAD_RENDER);
    FT_Bitmap& bm = face->glyph->bitmap;
    std::vector<double> ink(bm.width * bm.rows);
    // Bitmap rows lie pitch bytes apart, which can be more than the width, while ink is packed.
    // The glyph slot is reused by the next FT_Load_Char, so the pixels are taken out here.
    for (unsigned y = 0; y < bm.rows; y++)
      for (unsigned x = 0; x < bm.width; x++) ink[y * bm.width + x] = bm.buffer[y * bm.pitch + x] / 255.0;
    ref[d] = normalise(ink, bm.width, bm.rows);
  }
  // The face goes first, since closing the library would destroy it too.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return ref;
}

}  // namespace

TEST(UiArtFonts, EachDigitCellShowsItsDigit) {
  const std::array<Shape, 10> ref = referenceDigits();
  struct {
    std::string path;
    int cellW, cellH;
  } fonts[] = {{"data/img//game/system/font_00_img.png", 11, 17},
               {"data/img//game/system/font_01_img.png", 7, 10},
               {"data/img//game/system/tower_cost_font_img.png", 14, 17},
               {"data/img/title/game_mode_select_score_font_img.png", 10, 15}};
  for (auto& f : fonts) {
    Picture p = readPicture(f.path);
    ASSERT_TRUE(p.ok) << f.path << " (data root: " << dataRoot() << ")";
    ASSERT_EQ(p.w, f.cellW * 10) << f.path;
    for (int k = 0; k < 10; k++) {
      std::vector<double> ink(f.cellW * f.cellH);
      for (int y = 0; y < f.cellH; y++)
        for (int x = 0; x < f.cellW; x++) {
          const uint8_t* px = p.at(k * f.cellW + x, y);
          double lum = (0.3 * px[0] + 0.59 * px[1] + 0.11 * px[2]) / 255.0;
          // A grey of 200 (0.78) counts as fill and one of 100 (0.39) as edge. Alpha stays as the
          // strength, so faint fill can still fall under normalise's 0.3.
          ink[y * f.cellW + x] = (px[3] / 255.0) * (lum > 0.45 ? 1.0 : 0.0);
        }
      Shape cell = normalise(ink, f.cellW, f.cellH);
      int best = -1;
      // Lies below any correlation, so digit 0 is always taken first. A blank cell therefore ends
      // with best 0 and score 0, and for cell 0 only the 0.5 check below catches it.
      double bestScore = -2;
      for (int d = 0; d < 10; d++) {
        double c = correlation(cell, ref[d]);
        if (c > bestScore) {
          bestScore = c;
          best = d;
        }
      }
      EXPECT_EQ(best, k) << f.path << " cell " << k << " looks like " << best << " (" << bestScore << " against " << correlation(cell, ref[k]) << ")";
      EXPECT_GT(bestScore, 0.5) << f.path << " cell " << k;
    }
  }
}

// Neighbouring cells stay apart: no digit's fill touches its cell's left or right edge, so that
// right-aligned figures never run together.
TEST(UiArtFonts, DigitsKeepClearOfTheirCellEdges) {
  for (auto& f : {std::pair<std::string, int>{"data/img//game/system/font_00_img.png", 11},
                  {"data/img//game/system/tower_cost_font_img.png", 14}}) {
    Picture p = readPicture(f.first);
    ASSERT_TRUE(p.ok) << f.first;
    for (int k = 0; k < 10; k++)
      for (int y = 0; y < p.h; y++)
        for (int x : {k * f.second, k * f.second + f.second - 1}) {
          const uint8_t* px = p.at(x, y);
          double lum = (0.3 * px[0] + 0.59 * px[1] + 0.11 * px[2]) / 255.0;
          // The dark edge may touch the border; only light pixels more than half opaque fail. For
          // digit 1 in an 11-wide cell, the columns checked are 11 and 21.
          EXPECT_FALSE(px[3] > 128 && lum > 0.45) << f.first << " digit " << k << " at x " << x << " y " << y;
        }
  }
}
