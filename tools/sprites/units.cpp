// Enemies with their progress faces, and the golem towers.
#include <cstdio>

#include "characters.h"
#include "groups.h"
#include "record_file.h"

// Background for an area's contact sheet: the second of its four ground colours. An unlisted area
// gives dark grey, but a listed one with a missing or malformed ground entry ends the tool.
static Rgba groundOf(const Paths& p, const std::string& area) {
  std::vector<Record> areas = readRecords(p.content + "/sprites/areas.txt");
  for (const Record& r : areas)
    if (r.name == area) return r.colors("ground", 4)[1];
  return rgb(60, 60, 60);
}

int makeEnemies(const Paths& p) {
  std::string src = p.content + "/sprites/enemies.txt";
  std::vector<Record> list = readRecords(src);
  // Checked before drawing, so a wrong count leaves the pictures untouched.
  if (list.size() != 30) fatal(src + ": expected 30 characters, found " + std::to_string(list.size()));
  int n = 0;
  std::vector<SheetItem> faces;
  // Areas form the outer loop so that each gets its own contact sheet, while faces gathers the
  // faces of all these passes for one sheet at the end.
  for (const char* area : kAreas) {
    std::vector<SheetItem> sheet;
    for (const Record& r : list) {
      if (r.need("area") != area) continue;
      int w = 0, h = 0;
      // sscanf has to report two numbers before w and h are tested. "32x24" passes, while "32" and
      // "32x4" end the tool.
      if (std::sscanf(r.need("cell").c_str(), "%dx%d", &w, &h) != 2 || w < 8 || h < 8) r.fail("cell= wants WxH");
      Canvas strip = enemyStrip(r, w, h);
      Canvas face = enemyFace(r, w, h);
      writeBmp(p.data + "/data/img/game/enemy/dot_enemy_" + r.name + "_small_img.bmp", strip);
      writeBmp(p.data + "/data/img/game/enemy/dot_progress_face_" + r.name + "_img.bmp", face);
      sheet.push_back({r.name, strip});
      sheet.push_back({"face", face});
      faces.push_back({r.name, face});
      // Two files per enemy, the strip and the face; contact sheets are not counted.
      n += 2;
    }
    writeContactSheet(p.sheets + "/enemies_" + area + ".png", sheet, groundOf(p, area), 2);
  }
  writeContactSheet(p.sheets + "/faces.png", faces, rgb(30, 30, 34), 4, 1000);
  return n;
}

int makeTowers(const Paths& p) {
  std::string src = p.content + "/sprites/towers.txt";
  std::vector<SheetItem> sheet;
  int n = 0;
  for (const Record& r : readRecords(src)) {
    int w = 0, h = 0;
    if (std::sscanf(r.need("cell").c_str(), "%dx%d", &w, &h) != 2 || w < 8 || h < 8) r.fail("cell= wants WxH");
    Canvas strip = towerStrip(r, w, h);
    writeBmp(p.data + "/data/img/game/tower/dot_tower_" + r.name + "_img.bmp", strip);
    sheet.push_back({r.name, strip});
    ++n;
  }
  // The count comes from the loop, so the strips are already written when a wrong number ends the
  // tool, but the contact sheet is not.
  if (n != 8) fatal(src + ": expected 8 towers, found " + std::to_string(n));
  writeContactSheet(p.sheets + "/towers.png", sheet, rgb(70, 96, 60), 2);
  return n;
}
