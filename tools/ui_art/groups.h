// groups.h — the picture groups of the interface art and the readable tables they draw from.
#pragma once

#include "art.h"

#include <string>

#include "state/game.h" // kStageCount

constexpr const char* kSystemDir = "data/img//game/system/";
constexpr const char* kCgDir = "data/img/game/cg/";
constexpr const char* kTitleDir = "data/img/title/";

struct TowerCard {
  int kind;
  std::string name, label, shot;
  Col colour;
  int price[3], sale[3], range[3], damage[3], interval[3];
};
extern TowerCard g_towers[8];

struct StageName {
  int index;
  std::string area;
  int number;
  std::string name;
  int seed;
};
extern StageName g_stages[kStageCount];

void loadTowerTable(const std::string& path);
void loadStageTable(const std::string& path);

// Digit strips: cell k shows digit k.
enum DigitLook { digitsBig, digitsSmall, digitsCost, digitsScore };
void drawDigitStrip(Pic& p, DigitLook look, int cellW, int cellH);

// Shared small pieces.
void goldPlaque(cairo_t* cr, double x, double y, double size);   // the P sign
// A two-cell button strip: cell 0 lit (amber glow), cell 1 muted; label in the game font.
struct ButtonLook {
  double fontSize = 18;
  bool frame = true;        // wooden plate behind the label
  double radius = 4;        // 0: square plate filling the whole cell
  std::string sub;          // small text at the right (for example a price)
  const Pic* figure = nullptr;  // a small picture in a niche at the left (a golem)
  double subRight = 0;      // right edge of the small text from the cell's left; 0: 10 from the right
};
void drawButtonCell(cairo_t* cr, double x, double y, double w, double h, const std::string& label,
                    bool lit, const ButtonLook& look);

// The title's stone soul lamp with its souls circling above: base centre (x, y), scale s (1: 200
// pixels from the base to the highest soul's glow). The game's icon is drawn from it too.
void soulLamp(cairo_t* cr, double x, double y, double s);
// The game's icon, scalable SVG and PNG at the hicolor sizes, under iconRoot/hicolor/.
void makeIcons(const std::string& iconRoot);

void makeFontsGroup();
void makeHudGroup();
void makePanelGroup();
void makeMenuGroup();
void makePortraitGroup(const std::string& contentDir);
void makeTitleGroup();
// The map previews come from the compiled maps (data/stage) in the chip sheets' area palettes.
void makeStageGroup(const std::string& mapDir, const std::string& areasPath);
void makeLayoutSheets(const std::string& root, const std::string& sheetFolder);
