// stage_map.cpp — reading the compiled stage maps and the areas' chip palettes.
#include "stage_map.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

// Reads strictly line by line: a header, then kMapBlocks blocks of m.rows lines. The code after a
// dataError call relies on it not returning, so a failed open or check never reaches the parsing
// below it.
StageMap readStageMap(const std::string& path) {
  std::ifstream in(path);
  if (!in) dataError(path, 0, "cannot open the stage map (is content_stages built?)");
  std::string text;
  int line = 0;
  // Splits the current text line at commas and appends to out, so calling it row after row builds
  // the row-major block that at() indexes. One comma at the end of a line adds no cell.
  auto numbers = [&](int expect, std::vector<int>& out) {
    std::stringstream cells(text);
    std::string cell;
    int n = 0;
    while (std::getline(cells, cell, ',')) {
      char* end = nullptr;
      long v = std::strtol(cell.c_str(), &end, 10);
      // strtol stops at the first character it can't use, so "12x" is refused while "12" before a
      // carriage return passes. Huge numbers saturate and fail the range test.
      if (cell.empty() || (*end && *end != '\r') || v < -1 || v > 1023)
        dataError(path, line, "expected a number -1..1023, found \"" + cell + "\"");
      out.push_back(int(v));
      n++;
    }
    if (expect > 0 && n != expect)
      dataError(path, line, "expected " + std::to_string(expect) + " numbers, found " + std::to_string(n));
  };
  StageMap m;
  if (!std::getline(in, text)) dataError(path, 1, "the file is empty");
  line = 1;
  std::vector<int> head;
  // The header must hold four numbers, though just the first two, columns and rows, are used here.
  numbers(4, head);
  m.cols = head[0];
  m.rows = head[1];
  // Checked before the sizes are multiplied: 512 x 512 is 262144, which fits an int.
  if (m.cols < 1 || m.rows < 1 || m.cols > 512 || m.rows > 512) dataError(path, 1, "map size out of range");
  for (int b = 0; b < kMapBlocks; b++) {
    if (b > 0) {  // the one-line separator before every block but the first
      if (!std::getline(in, text)) dataError(path, line + 1, "the file ends before block " + std::to_string(b));
      line++;
    }
    m.blocks[b].reserve(size_t(m.cols * m.rows));
    for (int r = 0; r < m.rows; r++) {
      if (!std::getline(in, text)) dataError(path, line + 1, "the file ends inside block " + std::to_string(b));
      line++;
      numbers(m.cols, m.blocks[b]);
    }
  }
  // The last column and row are the border the stage compiler adds past the camera's reach; the
  // preview shows the stage as the player can see it.
  if (m.cols < 2 || m.rows < 2) dataError(path, 1, "the map has no room for its border column and row");
  StageMap inner;
  inner.cols = m.cols - 1;
  inner.rows = m.rows - 1;
  for (int b = 0; b < kMapBlocks; b++) {
    // Blank differs by block: 1 in the two kinds blocks, -1 in the mark blocks from marksSpawn on,
    // 255 in the planes.
    int blank = b == kindsGround || b == kindsUpper ? 1 : b >= marksSpawn ? -1 : 255;
    for (int r = 0; r < m.rows; r++)
      for (int c = 0; c < m.cols; c++) {
        // For errors the file line is rebuilt from block and row: with 20 rows, block 1 row 0 is 2
        // + 1 * 21 + 0 = 23, after the header, 20 rows and a separator.
        int v = m.at(b, c, r);
        if (c < inner.cols && r < inner.rows) inner.blocks[b].push_back(v);
        else if (v != blank)
          dataError(path, 2 + b * (m.rows + 1) + r, "the border column and row must be blank (" +
                                                       std::to_string(blank) + "), found " + std::to_string(v));
      }
  }
  return inner;
}

// Uses the first table row whose first cell is the area; its other cells read name=value, and
// cells without '=' are skipped.
AreaColours readAreaColours(const std::string& path, const std::string& area) {
  for (const TableRow& row : readTable(path)) {
    if (row.cells.empty() || row.cells[0] != area) continue;
    AreaColours a{};
    int found = 0;
    struct Role { const char* name; Col* four; };
    // The pointers lead into a, so parsed colours land in the result directly.
    const Role roles[] = {{"ground", a.ground}, {"path", a.path}, {"water", a.water}, {"wall", a.wall},
                          {"upper", a.upper}, {"cliff", a.cliff}, {"stone", a.stone}, {"lamp", a.lamp}};
    for (size_t i = 1; i < row.cells.size(); i++) {
      const std::string& cell = row.cells[i];
      size_t eq = cell.find('=');
      if (eq == std::string::npos) continue;
      std::string key = cell.substr(0, eq), value = cell.substr(eq + 1);
      auto colour = [&](const std::string& h) {
        if (h.size() != 7 || h[0] != '#') dataError(path, row.line, "bad colour \"" + h + "\" in " + key);
        return hex(h.c_str());
      };
      if (key == "mist") { a.mist = colour(value); found++; continue; }
      for (const Role& role : roles) {
        if (key != role.name) continue;
        std::stringstream parts(value);
        std::string part;
        int k = 0;
        while (std::getline(parts, part, ',')) {
          // Tested before the write, since a fifth colour would run past the array.
          if (k == 4) dataError(path, row.line, key + " lists more than four colours");
          role.four[k++] = colour(part);
        }
        if (k != 4) dataError(path, row.line, key + " needs four colours: dark, base, light, bright");
        found++;
      }
    }
    // Eight four-colour roles and mist make nine.
    if (found != 9) dataError(path, row.line, "area " + area + " lacks a colour role (ground path water wall upper cliff stone lamp mist)");
    return a;
  }
  dataError(path, 0, "no palette line for area " + area);
}
