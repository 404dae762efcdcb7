// The picture groups the sprite tool makes; each returns how many pictures it wrote.
#pragma once
#include <string>

#include "canvas.h"

struct Paths {
  std::string content;  // content/ of the source tree
  std::string data;     // the folder that receives data/
  std::string sheets;   // contact sheets for review
};

int makeMapPictures(const Paths& p);
int makeEnemies(const Paths& p);
int makeTowers(const Paths& p);
int makeShots(const Paths& p);
int makeMarkers(const Paths& p);

// A review picture: items laid out in rows on a backdrop, scaled up without smoothing.
struct SheetItem {
  std::string label;
  Canvas picture;
};
void writeContactSheet(const std::string& path, const std::vector<SheetItem>& items, Rgba backdrop, int scale,
                       int maxWidth = 1400);

constexpr const char* kAreas[5] = {"ostmere", "velden", "harrowby", "delmoor", "crestfall"};
