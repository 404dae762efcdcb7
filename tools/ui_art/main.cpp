// ui_art — draws every interface picture of the game (digits, HUD, tower panel, menus, talk
// portraits, title screens) from the readable sources in content/ui_art/ into data/.
//
//   ui_art --content <content/ui_art> --root <folder holding data/> --sheets <contact-sheet folder>
//          --maps <compiled data/stage> --areas <content/sprites/areas.txt> [--lang <code>]...
//   ui_art --content <content/ui_art> --icons <folder>     (only the desktop icon, under hicolor/)
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "groups.h"
#include "stage/stage_tables.h"

TowerCard g_towers[8];
StageName g_stages[kStageCount];

void loadTowerTable(const std::string& path) {
  int seen = 0;
  for (const TableRow& row : readTable(path)) {
    if (row.cells.size() != 20) dataError(path, row.line, "expected 20 columns");
    int k = cellInt(path, row, 0);
    // seen keeps one bit per kind, so kind 3 sets 8 and all eight make 255. The range is tested
    // before the shift, which would be undefined for a negative k.
    if (k < 0 || k > 7 || (seen & (1 << k))) dataError(path, row.line, "kind must be 0..7, once each");
    seen |= 1 << k;
    TowerCard& t = g_towers[k];
    t.kind = k;
    t.name = row.cells[1];
    t.label = row.cells[2];
    t.colour = hex(row.cells[3].c_str());
    // Five runs of three columns, one per level: price 4..6, sale 7..9, range 10..12, damage
    // 13..15, interval 16..18.
    for (int l = 0; l < 3; l++) {
      t.price[l] = cellInt(path, row, 4 + l);
      t.sale[l] = cellInt(path, row, 7 + l);
      t.range[l] = cellInt(path, row, 10 + l);
      t.damage[l] = cellInt(path, row, 13 + l);
      t.interval[l] = cellInt(path, row, 16 + l);
    }
    t.shot = row.cells[19];
  }
  if (seen != 255) dataError(path, 0, "all eight kinds 0..7 are needed");
}

void loadStageTable(const std::string& path) {
  int count = 0;
  for (const TableRow& row : readTable(path)) {
    if (row.cells.size() != 5) dataError(path, row.line, "expected: index area n name seed");
    int i = cellInt(path, row, 0);
    if (i != count || i >= kStageCount) dataError(path, row.line, "stages must be listed 0..21 in order");
    // the game's stage table decides the area; this list only repeats it for the art
    if (row.cells[1] != kAreaNames[kStages[i].area])
      dataError(path, row.line, "stage " + std::to_string(i) + " is in " + row.cells[1] + ", the game's table puts it in " +
                                    kAreaNames[kStages[i].area]);
    g_stages[i] = {i, row.cells[1], cellInt(path, row, 2), row.cells[3], cellInt(path, row, 4)};
    count++;
  }
  if (count != kStageCount) dataError(path, 0, "22 stages are needed");
}

int main(int argc, char** argv) {
  std::string content, root, sheets, maps, areas, icons;
  std::vector<std::string> languages;
  // Options are read in pairs, so a last option without a value is ignored, and so is an unknown
  // pair. --lang accumulates; for the others the last one wins.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lang")) languages.push_back(argv[i + 1]);
    if (!std::strcmp(argv[i], "--content")) content = argv[i + 1];
    else if (!std::strcmp(argv[i], "--root")) root = argv[i + 1];
    else if (!std::strcmp(argv[i], "--sheets")) sheets = argv[i + 1];
    else if (!std::strcmp(argv[i], "--maps")) maps = argv[i + 1];
    else if (!std::strcmp(argv[i], "--areas")) areas = argv[i + 1];
    else if (!std::strcmp(argv[i], "--icons")) icons = argv[i + 1];
  }
  if (!content.empty() && !icons.empty()) {
    loadPalette(content + "/palette.txt");
    makeIcons(icons);
    return 0;
  }
  if (content.empty() || root.empty() || sheets.empty() || maps.empty() || areas.empty()) {
    std::fprintf(stderr, "usage: ui_art --content DIR --root DIR --sheets DIR --maps DIR --areas FILE\n"
                         "       ui_art --content DIR --icons DIR\n");
    return 2;
  }
  loadPalette(content + "/palette.txt");
  loadTowerTable(content + "/towers.txt");
  loadStageTable(content + "/stages.txt");
  setOutputRoot(root);

  makeFontsGroup();
  endGroup(sheets);
  makeHudGroup();
  endGroup(sheets);
  makePanelGroup();
  endGroup(sheets);
  makeMenuGroup();
  endGroup(sheets);
  makePortraitGroup(content);
  endGroup(sheets);
  makeTitleGroup();
  endGroup(sheets);
  makeStageGroup(maps, areas);
  endGroup(sheets);
  // Runs before the language loop, so the frames show the pictures of the first pass.
  makeLayoutSheets(root, sheets);

  // Every other language redraws the groups that carry words; only pictures that differ are kept.
  for (const std::string& code : languages) {
    std::printf("ui_art: the pictures with words in %s\n", code.c_str());
    std::fflush(stdout);
    setArtLanguage(code);
    makeHudGroup();
    endGroup(sheets);
    makePanelGroup();
    endGroup(sheets);
    makeMenuGroup();
    endGroup(sheets);
    makeTitleGroup();
    endGroup(sheets);
    makeStageGroup(maps, areas);
    endGroup(sheets);
  }
  return 0;
}
