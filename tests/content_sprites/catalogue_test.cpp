// The map pictures made by the sprite tool: each exists, decodes, has exactly the size its strip layout
// needs, and the cells and chips the game draws are not empty.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kit.h"

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;  // key-coloured BMP pixels come out with alpha 0
  uint8_t alpha(int x, int y) const { return rgba[(size_t(y) * w + x) * 4 + 3]; }
  uint8_t red(int x, int y) const { return rgba[(size_t(y) * w + x) * 4]; }
};

std::string dataRoot() {
  if (const char* env = std::getenv("LANTERNWARD_TEST_DATA")) return env;
  return LW_BINARY_DIR;
}

bool readPng(const std::string& path, Picture* out) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_RGBA;
  out->w = int(img.width), out->h = int(img.height);
  out->rgba.assign(PNG_IMAGE_SIZE(img), 0);
  bool ok = png_image_finish_read(&img, nullptr, out->rgba.data(), 0, nullptr) != 0;
  png_image_free(&img);
  return ok;
}

bool readBmp(const std::string& path, Picture* out) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') return false;
  auto u32 = [&](size_t at) { return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24; };
  uint32_t offset = u32(10);
  int w = int(u32(18)), h = int(int32_t(u32(22)));
  int bpp = f[28] | f[29] << 8;
  if (bpp != 24 || w <= 0 || h <= 0) return false;
  size_t rowBytes = (size_t(w) * 3 + 3) & ~size_t(3);
  if (offset + rowBytes * h > f.size()) return false;
  out->w = w, out->h = h;
  out->rgba.assign(size_t(w) * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &f[offset + size_t(h - 1 - y) * rowBytes + size_t(x) * 3];
      uint8_t* q = &out->rgba[(size_t(y) * w + x) * 4];
      q[0] = p[2], q[1] = p[1], q[2] = p[0];
      q[3] = (p[2] == 0 && p[1] == 117 && p[0] == 117) ? 0 : 255;
    }
  return true;
}

bool load(const std::string& rel, Picture* out) {
  std::string path = dataRoot() + "/" + rel;
  return rel.size() > 4 && rel.substr(rel.size() - 4) == ".png" ? readPng(path, out) : readBmp(path, out);
}

int inkIn(const Picture& p, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += p.alpha(x, y) > 0;
  return n;
}

struct Entry {
  std::string path;
  int across, down, cellW, cellH;
};

const char* kAreas[] = {"ostmere", "velden", "harrowby", "delmoor", "crestfall"};

struct Enemy {
  const char* key;
  int w, h;
};
const Enemy kEnemies[] = {
    {"pell", 24, 24},    {"wisk", 32, 32},    {"quendo", 24, 24},  {"vexa", 24, 24},   {"duvane", 32, 32},
    {"zirel", 32, 32},   {"cresh", 24, 32},   {"trelm", 24, 32},   {"oskel", 24, 32},  {"vantle", 24, 32},
    {"kesset", 24, 24},  {"brume", 24, 24},   {"holtz", 32, 32},   {"parvo", 32, 32},  {"skellig", 24, 24},
    {"wendle", 24, 24},  {"corvane", 24, 24}, {"jissa", 32, 32},   {"tollis", 24, 24}, {"grenna", 24, 24},
    {"vulcet", 24, 24},  {"embrik", 32, 32},  {"lothe", 24, 24},   {"drissel", 24, 24}, {"gaddo", 24, 24},
    {"barrow", 24, 24},  {"quiss", 24, 24},   {"felwyn", 24, 24},  {"hestor", 32, 32}, {"pimble", 24, 24},
};

std::vector<Entry> catalogue() {
  std::vector<Entry> c;
  const std::string map = "data/img/game/map/", map2 = "data/img//game/map/", sys = "data/img//game/system/";
  const std::string bul = "data/img/game/bullet/", eff = "data/img/game/effect/";
  for (const char* a : kAreas) {
    c.push_back({map + "dot_map_chip_" + a + "_00_img.bmp", 32, 32, 32, 32});
    c.push_back({map2 + "dot_hitodama_lamp_" + a + "_img.bmp", 1, 1, 32, 64});
  }
  c.push_back({map2 + "pentagram_img.png", 1, 1, 28, 28});
  for (const Enemy& e : kEnemies) {
    c.push_back({std::string("data/img/game/enemy/dot_enemy_") + e.key + "_small_img.bmp", 4, 8, e.w, e.h});
    c.push_back({std::string("data/img/game/enemy/dot_progress_face_") + e.key + "_img.bmp", 1, 1, 16, 16});
  }
  for (const char* k : {"tovra", "quendo", "balso", "vexa", "horla", "fenno", "gaddo", "zirel"}) {
    std::string kind = k;
    int w = kind == "zirel" ? 48 : 32, h = kind == "tovra" || kind == "zirel" ? 56 : 48;
    c.push_back({"data/img/game/tower/dot_tower_" + kind + "_img.bmp", 4, 2, w, h});
  }
  c.push_back({"data/img/game/etc/dot_soul_img.bmp", 4, 4, 16, 16});
  c.push_back({bul + "dot_missile_img.bmp", 2, 2, 16, 16});
  for (const char* p : {"dot_pyra_00_img.bmp", "dot_pyra_01_img.bmp", "dot_pyra_02_img.bmp"}) c.push_back({bul + p, 3, 3, 16, 16});
  c.push_back({bul + "dot_talisman_img.bmp", 1, 1, 16, 16});
  c.push_back({bul + "dot_bullet_doll_img.png", 1, 1, 24, 24});
  c.push_back({bul + "fenno_laser_img.png", 4, 5, 32, 32});
  c.push_back({bul + "gaddo_missile_img.bmp", 2, 2, 48, 48});
  c.push_back({bul + "zirel_brand_img.bmp", 1, 4, 128, 32});
  c.push_back({eff + "dot_4F_green_shot_fade_img.png", 2, 2, 24, 24});
  c.push_back({eff + "dot_4F_red_shot_fade_img.png", 2, 2, 24, 24});
  c.push_back({eff + "effect_enemy_disappear_img.png", 4, 4, 54, 54});
  c.push_back({eff + "dot_shield_img.png", 1, 1, 32, 32});
  c.push_back({eff + "vexa_stillclock_img.png", 1, 1, 128, 128});
  c.push_back({eff + "effect_doll_explosion_img.png", 3, 3, 100, 100});
  c.push_back({eff + "effect_missile_explosion_img.png", 5, 5, 64, 64});
  c.push_back({sys + "shadow_lamp_00_img.png", 1, 1, 256, 256});
  c.push_back({sys + "shadow_chara_small_img.png", 1, 1, 16, 8});
  c.push_back({sys + "shadow_chara_big_img.png", 1, 1, 34, 22});
  for (const char* col : {"red", "green", "blue", "yellow"}) {
    c.push_back({sys + "arrow_" + col + "_img.png", 1, 1, 48, 32});
    c.push_back({sys + "double_arrow_" + col + "_img.png", 1, 1, 64, 32});
  }
  for (const char* col : {"green", "yellow", "red"}) {
    c.push_back({sys + "tower_floor_" + col + "_img.png", 1, 1, 32, 32});
    c.push_back({sys + "tower_range_" + col + "_img.png", 1, 1, 512, 512});
  }
  return c;
}

class SpritePictures : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef LW_CONTENT_BUILT
    if (!std::getenv("LANTERNWARD_TEST_DATA")) GTEST_SKIP() << "content is not built in this configuration";
#endif
    kitUseHeadless(1);
    ASSERT_EQ(kitInit(), 0);
    setDataRoot(dataRoot().c_str());
  }
  void TearDown() override {
    freeAllImages(0);
    kitEnd();
  }
};

// The game's own loader reads the picture the way the stage set-up does: whole, or cut into its cells.
void expectKitLoads(const Entry& e) {
  int whole = loadImage(e.path.c_str(), 0);
  ASSERT_GE(whole, 0) << "the kit cannot load it";
  int w = 0, h = 0;
  ASSERT_EQ(imageSize(whole, &w, &h), 0);
  EXPECT_EQ(w, e.across * e.cellW);
  EXPECT_EQ(h, e.down * e.cellH);
  if (e.across * e.down == 1) return;
  std::vector<int> cells(size_t(e.across * e.down), -1);
  ASSERT_EQ(loadImageStrip(e.path.c_str(), int(cells.size()), e.across, e.down, e.cellW, e.cellH, cells.data(), 0), 0);
  int cw = 0, ch = 0;
  ASSERT_EQ(imageSize(cells.back(), &cw, &ch), 0);
  EXPECT_EQ(cw, e.cellW);
  EXPECT_EQ(ch, e.cellH);
}

// Every cell of a strip is drawn: an empty cell would show as a blinking gap in the game.
TEST_F(SpritePictures, EveryPictureDecodesWithItsLayoutSizeAndNoEmptyCell) {
  std::vector<Entry> all = catalogue();
  EXPECT_EQ(all.size(), 10u + 1 + 60 + 8 + 1 + 9 + 7 + 3 + 8 + 6);
  for (const Entry& e : all) {
    SCOPED_TRACE(e.path);
    expectKitLoads(e);
    Picture p;
    ASSERT_TRUE(load(e.path, &p)) << "missing or broken";
    EXPECT_EQ(p.w, e.across * e.cellW);
    EXPECT_EQ(p.h, e.down * e.cellH);
    if (p.w != e.across * e.cellW || p.h != e.down * e.cellH) continue;
    bool chips = e.path.find("dot_map_chip_") != std::string::npos;
    bool laser = e.path.find("fenno_laser") != std::string::npos;
    bool opaque = e.path.find("shadow_lamp") != std::string::npos || e.path.find("tower_floor_") != std::string::npos;
    for (int k = 0; k < e.across * e.down && !chips; ++k) {
      if (laser && k >= 18) break;  // the beam uses cells 0-17 (nine frames of flash and beam)
      if (opaque) break;
      EXPECT_GT(inkIn(p, (k % e.across) * e.cellW, (k / e.across) * e.cellH, e.cellW, e.cellH), 0) << "cell " << k;
    }
  }
}

struct LegendChips {
  std::vector<int> used;
};

LegendChips readLegend() {
  std::ifstream in(std::string(LW_SOURCE_DIR) + "/content/chip_legend.txt");
  LegendChips l;
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string word;
    if (!(ss >> word)) continue;
    if (word == "chip") {
      int n;
      ss >> n;
      l.used.push_back(n);
    } else if (word == "family") {
      std::string name;
      int first, count;
      ss >> name >> first >> count;
      for (int k = 0; k < count; ++k) l.used.push_back(first + k);
    }
  }
  return l;
}

// The stage compiler places the chips of the legend; each must be drawn in every area, and every chip
// the legend does not name stays empty so a wrong number shows nothing rather than a stray picture.
TEST_F(SpritePictures, ChipSheetsDrawExactlyTheLegendsChips) {
  LegendChips legend = readLegend();
  ASSERT_GT(legend.used.size(), 100u);
  for (int special : {19, 83, 118, 29, 30, 61, 62, 31, 86})
    EXPECT_NE(std::find(legend.used.begin(), legend.used.end(), special), legend.used.end()) << special;
  for (const char* area : kAreas) {
    SCOPED_TRACE(area);
    Picture p;
    ASSERT_TRUE(load(std::string("data/img/game/map/dot_map_chip_") + area + "_00_img.bmp", &p));
    ASSERT_EQ(p.w, 1024);
    for (int chip = 0; chip < 1024; ++chip) {
      bool listed = std::find(legend.used.begin(), legend.used.end(), chip) != legend.used.end();
      int ink = inkIn(p, (chip % 32) * 32, (chip / 32) * 32, 32, 32);
      if (listed) EXPECT_GT(ink, 0) << "chip " << chip << " is in the legend but empty";
      else EXPECT_EQ(ink, 0) << "chip " << chip << " is drawn but not in the legend";
    }
    // tower floors are drawn without transparency when a tower rises, so they must be fully opaque,
    // and so must the mist chip drawn at half opacity and the ground chips
    for (int chip : {29, 30, 61, 62, 31, 0, 1, 2, 3, 4, 5}) EXPECT_EQ(inkIn(p, (chip % 32) * 32, (chip / 32) * 32, 32, 32), 1024) << chip;
  }
}

// The darkness overlay multiplies the light picture onto a white canvas: it must be dark where the light
// falls (the centre) and white at its edges, or the lit areas would be darker than the rest.
TEST_F(SpritePictures, DarknessLightIsDarkInTheCentreAndWhiteAtTheEdges) {
  Picture p;
  ASSERT_TRUE(load("data/img//game/system/shadow_lamp_00_img.png", &p));
  EXPECT_LT(p.red(p.w / 2, p.h / 2), 20);
  EXPECT_EQ(p.red(0, 0), 255);
  EXPECT_EQ(p.red(p.w - 1, p.h / 2), 255);
  EXPECT_LT(p.red(p.w / 2, p.h / 2), p.red(p.w / 2 + p.w / 4, p.h / 2));
}

// Tower floors are added over the map: black adds nothing, so the border glows and the middle stays dark.
TEST_F(SpritePictures, TowerFloorGlowsAtItsBorderOnly) {
  for (const char* col : {"green", "yellow", "red"}) {
    Picture p;
    ASSERT_TRUE(load(std::string("data/img//game/system/tower_floor_") + col + "_img.png", &p));
    auto sum = [&](int x, int y) { return p.rgba[(size_t(y) * p.w + x) * 4] + p.rgba[(size_t(y) * p.w + x) * 4 + 1] + p.rgba[(size_t(y) * p.w + x) * 4 + 2]; };
    EXPECT_GT(sum(1, 16), 150) << col;
    EXPECT_EQ(sum(16, 16), 0) << col;
  }
}

}  // namespace
