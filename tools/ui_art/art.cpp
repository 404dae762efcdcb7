// art.cpp — the shared drawing kit: colours, tables, output, frames, noise and text.
#include "art.h"

#include "platform/kit.h"
#include "../shared/japanese_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// ---- Colours --------------------------------------------------------------------------------

Col hex(const char* text, double alpha) {
  // Reads up to six hex digits after an optional '#'; without any digit v stays 0 and the colour
  // is black. "#c08040" gives 192, 128 and 64, so about 0.75, 0.50 and 0.25.
  unsigned v = 0;
  if (text[0] == '#') text++;
  std::sscanf(text, "%6x", &v);
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, alpha};
}

// Blends in a straight line, alpha included. t is not limited, so values outside 0..1 run past the
// two colours.
Col mix(Col a, Col b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Up to 1 the factor darkens towards black; above 1 the excess is the share of the way to white,
// so 1.08 goes 8% of the way and 2 or more is white. Alpha is kept.
Col shade(Col c, double f) {
  if (f <= 1) return {c.r * f, c.g * f, c.b * f, c.a};
  double t = std::min(1.0, f - 1);
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Col withAlpha(Col c, double alpha) { return {c.r, c.g, c.b, alpha}; }

void setCol(cairo_t* cr, Col c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// ---- Pictures -------------------------------------------------------------------------------

Pic newPic(int w, int h) {
  // Cairo clears a new image surface, so the picture starts fully transparent. Whoever receives it
  // has to release it with freePic().
  Pic p;
  p.w = w;
  p.h = h;
  p.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  p.cr = cairo_create(p.surface);
  return p;
}

void freePic(Pic& p) {
  if (p.cr) cairo_destroy(p.cr);
  if (p.surface) cairo_surface_destroy(p.surface);
  p = Pic{};
}

// Copies the pixels only, not the drawing state of the context. The copy has its own surface, so
// it outlives the original.
Pic copyPic(const Pic& p) {
  Pic c = newPic(p.w, p.h);
  cairo_surface_flush(p.surface);
  cairo_set_source_surface(c.cr, p.surface, 0, 0);
  cairo_paint(c.cr);
  return c;
}

// ---- Tables ---------------------------------------------------------------------------------

void dataError(const std::string& path, int line, const std::string& message) {
  std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, message.c_str());
  std::exit(1);
}

std::vector<TableRow> readTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) dataError(path, 0, "cannot open the file");
  std::vector<TableRow> rows;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    line++;
    size_t hashAt = text.find('#');
    // A colour like "#c08040" is a value, not a comment: comments start a line or follow a space
    // and are followed by a space.
    while (hashAt != std::string::npos) {
      // In "gold #c08040 # trim" the first mark is followed by a digit or letter and stays, while
      // the second has spaces around it and cuts the rest. A doubled mark also starts a comment.
      bool startsComment = (hashAt == 0 || text[hashAt - 1] == ' ' || text[hashAt - 1] == '\t') &&
                           (hashAt + 1 >= text.size() || text[hashAt + 1] == ' ' || text[hashAt + 1] == '#');
      if (startsComment) break;
      hashAt = text.find('#', hashAt + 1);
    }
    if (hashAt != std::string::npos) text.resize(hashAt);
    std::istringstream cells(text);
    TableRow row{line, {}};
    std::string cell;
    while (cells >> cell) row.cells.push_back(cell);
    // Blank and comment-only lines leave no row, yet they were counted, so row.line still matches
    // the file in error messages.
    if (!row.cells.empty()) rows.push_back(row);
  }
  return rows;
}

int cellInt(const std::string& path, const TableRow& row, size_t index) {
  if (index >= row.cells.size()) dataError(path, row.line, "too few columns");
  const std::string& s = row.cells[index];
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // strtol stops at the first character it cannot use; anything left over, as in "12px", makes the
  // cell invalid.
  if (s.empty() || *end != 0) dataError(path, row.line, "not a whole number: " + s);
  return (int)v;
}

static std::map<std::string, Col> g_palette;
static std::string g_palettePath;

void loadPalette(const std::string& path) {
  // Kept so that pal() can name the file when a colour is missing later.
  g_palettePath = path;
  for (const TableRow& row : readTable(path)) {
    if (row.cells.size() != 2 || row.cells[1].size() != 7 || row.cells[1][0] != '#')
      dataError(path, row.line, "expected: name #rrggbb");
    // A later row with the same name replaces the earlier one, and a second palette adds to the
    // first.
    g_palette[row.cells[0]] = hex(row.cells[1].c_str());
  }
}

Col pal(const char* name, double alpha) {
  auto it = g_palette.find(name);
  if (it == g_palette.end()) dataError(g_palettePath, 0, std::string("no colour named ") + name);
  return withAlpha(it->second, alpha);
}

// ---- Output ---------------------------------------------------------------------------------

static std::string g_root;
// An entry owns its picture. remember() fills the list with copies, and endGroup() draws them on
// the sheet, frees them and empties the list.
struct SheetEntry {
  std::string name;
  Pic pic;
};
static std::string g_group;
static std::vector<SheetEntry> g_sheet;
static int g_groupCount = 0;

void setOutputRoot(const std::string& root) { g_root = root; }

static std::string g_language = "ja";
static std::string g_face = "IPAGothic";

void setArtLanguage(const std::string& code) {
  // The catalogue is looked up under g_root, so setOutputRoot() has to be called first.
  setDataRoot(g_root.c_str());
  if (setLanguage(code.c_str()) != 0) {
    std::fprintf(stderr, "ui_art: %s/data/lang/%s.mo: cannot read the catalogue\n", g_root.c_str(), code.c_str());
    std::exit(1);
  }
  g_language = code;
  // The catalogue also chooses the typeface: its entry for the font name is the font used from
  // here on. The lookup must come after setLanguage().
  g_face = tr("IPAGothic");
}

bool artTranslating() { return g_language != "ja"; }

std::string words(const std::string& japanese) {
  if (!artTranslating()) return japanese;
  std::string text = tr(japanese.c_str());
  // A text that still has Japanese in it after the lookup counts as untranslated, and the run
  // stops rather than draw it into a picture.
  if (hasJapanese(text)) {
    std::fprintf(stderr, "po/%s.po: no words for \"%s\" (a picture needs them)\n", g_language.c_str(), japanese.c_str());
    std::exit(1);
  }
  return text;
}

// The full path a picture is written to: its own path for Japanese, under data/lang/<code>/ else.
static std::string languagePath(const std::string& gamePath) {
  // With the language "en", data/ui/a.png becomes data/lang/en/ui/a.png; paths outside data/ stay
  // as they are.
  if (!artTranslating() || gamePath.rfind("data/", 0) != 0) return gamePath;
  return "data/lang/" + g_language + "/" + gamePath.substr(5);
}

static std::string prepare(const std::string& gamePath) {
  std::string full = g_root + "/" + languagePath(gamePath);
  fs::create_directories(fs::path(full).parent_path());
  return full;
}

// A file that cannot be opened gives an empty string instead of an error. readBmp() then fails on
// the size, and sameAsJapanese() sees a difference.
static std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

// The path is used without languagePath(), so a translated run reads the same source picture as
// the Japanese one.
Pic readBmp(const std::string& gamePath) {
  std::string full = g_root + "/" + gamePath;
  std::string f = readBytes(full);
  auto u16 = [&](size_t at) { return unsigned((uint8_t)f[at]) | unsigned((uint8_t)f[at + 1]) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  // The size test has to stand first, because the byte readers do not check their positions. 54
  // bytes are the file header of 14 and the info header of 40; the fields at 28 and 30 are the bit
  // depth and the compression.
  if (f.size() < 54 || f[0] != 'B' || f[1] != 'M' || u16(28) != 24 || u32(30) != 0) {
    std::fprintf(stderr, "ui_art: %s: not a 24-bit BMP (made by the sprites tool before the art)\n", full.c_str());
    std::exit(1);
  }
  int w = int(u32(18)), h = int(u32(22));
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as 16.
  size_t offset = u32(10), rowBytes = (size_t(w) * 3 + 3) & ~size_t(3);
  // Checked before any pixel is read. A negative height, which in a BMP means rows stored from the
  // top, is refused here as well.
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || offset + rowBytes * h > f.size()) {
    std::fprintf(stderr, "ui_art: %s: the picture is cut short or has a bad size\n", full.c_str());
    std::exit(1);
  }
  Pic p = newPic(w, h);
  cairo_surface_flush(p.surface);
  unsigned char* data = cairo_image_surface_get_data(p.surface);
  int stride = cairo_image_surface_get_stride(p.surface);
  for (int y = 0; y < h; y++) {
    const uint8_t* row = (const uint8_t*)f.data() + offset + size_t(h - 1 - y) * rowBytes;  // bottom-up
    for (int x = 0; x < w; x++) {
      uint8_t b = row[x * 3], g = row[x * 3 + 1], r = row[x * 3 + 2];
      // The key colour turns into a fully transparent pixel; it is the one saveBmp() writes for
      // transparency. The other pixels are opaque, so their colours need no premultiplying.
      bool key = r == 0 && g == 117 && b == 117;
      uint32_t v = key ? 0 : 0xff000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
      std::memcpy(data + y * stride + x * 4, &v, 4);
    }
  }
  // Cairo has to be told that the pixels were changed behind its back, or it may go on using older
  // contents.
  cairo_surface_mark_dirty(p.surface);
  return p;
}

// A translated picture is kept only where it differs from the Japanese one beside it.
static bool sameAsJapanese(const std::string& bytes, const std::string& gamePath) {
  if (!artTranslating()) return false;
  std::string own = g_root + "/" + languagePath(gamePath);
  // Compares with the Japanese file on disk, so that file must be written before the translated
  // run. If it is absent the bytes differ and the translated picture is kept.
  if (readBytes(g_root + "/" + gamePath) != bytes) return false;
  // An equal picture left by an earlier run is removed; the error code form keeps a missing file
  // from throwing.
  std::error_code ec;
  fs::remove(own, ec);
  return true;
}

// Cairo delivers a PNG in several pieces, so each call appends.
static cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append((const char*)data, length);
  return CAIRO_STATUS_SUCCESS;
}

static void remember(const Pic& p, const std::string& gamePath) {
  if (artTranslating()) return;  // the contact sheets show the Japanese pictures
  std::string name = fs::path(gamePath).filename().string();
  // The sheet is drawn only in endGroup(), and by then the caller may have changed or freed its
  // picture.
  g_sheet.push_back({name, copyPic(p)});
  g_groupCount++;
}

void savePng(const Pic& p, const std::string& gamePath) {
  cairo_surface_flush(p.surface);
  // The PNG is built in memory first, so that it can be compared with the Japanese file before
  // anything is written.
  std::string bytes;
  cairo_surface_write_to_png_stream(p.surface, appendBytes, &bytes);
  if (sameAsJapanese(bytes, gamePath)) return;
  std::string full = prepare(gamePath);
  std::ofstream f(full, std::ios::binary);
  f.write(bytes.data(), (std::streamsize)bytes.size());
  // Opening is not checked separately: a stream that failed to open also fails the write and is
  // caught here. Empty bytes mean that cairo encoded nothing.
  if (bytes.empty() || !f) {
    std::fprintf(stderr, "ui_art: cannot write %s\n", full.c_str());
    std::exit(1);
  }
  remember(p, gamePath);
}

void saveBmp(const Pic& p, const std::string& gamePath) {
  cairo_surface_flush(p.surface);
  const unsigned char* data = cairo_image_surface_get_data(p.surface);
  int stride = cairo_image_surface_get_stride(p.surface);
  int rowBytes = (p.w * 3 + 3) & ~3;
  uint32_t imageBytes = (uint32_t)(rowBytes * p.h);
  // Zero-filled, so the header fields not set below and the padding at the end of each row are
  // already right.
  std::vector<unsigned char> out(54 + imageBytes, 0);
  // Writes the low byte first, as the BMP format demands, whatever the byte order of the machine.
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; i++) out[at + i] = (unsigned char)(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, 54 + imageBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, (uint32_t)p.w);
  put32(22, (uint32_t)p.h);
  out[26] = 1;
  out[28] = 24;
  put32(34, imageBytes);
  // The resolution in pixels per metre, across and down; 2835 is about 72 per inch.
  put32(38, 2835);
  put32(42, 2835);
  for (int y = 0; y < p.h; y++) {
    const uint32_t* src = (const uint32_t*)(data + y * stride);
    // BMP rows run from the bottom up, so picture row 0 goes to the end of the file.
    unsigned char* dst = out.data() + 54 + (p.h - 1 - y) * rowBytes;
    for (int x = 0; x < p.w; x++) {
      uint32_t v = src[x];
      int a = v >> 24;
      int r = 0, g = 117, b = 117;
      // The file has no alpha, so a pixel is either at least half opaque and kept, or it becomes
      // the key colour. Cairo stores colours multiplied by alpha: a stored red of 64 at alpha 128
      // gives 64 * 255 / 128 = 127.
      if (a >= 128) {  // un-premultiply
        r = ((v >> 16) & 255) * 255 / a;
        g = ((v >> 8) & 255) * 255 / a;
        b = (v & 255) * 255 / a;
        // One step of blue is enough for readBmp() to take the pixel as opaque.
        if (r == 0 && g == 117 && b == 117) b = 118;  // never the key colour by accident
      }
      dst[x * 3 + 0] = (unsigned char)b;
      dst[x * 3 + 1] = (unsigned char)g;
      dst[x * 3 + 2] = (unsigned char)r;
    }
  }
  if (sameAsJapanese(std::string(out.begin(), out.end()), gamePath)) return;
  std::string full = prepare(gamePath);
  std::ofstream f(full, std::ios::binary);
  f.write((const char*)out.data(), (std::streamsize)out.size());
  if (!f) {
    std::fprintf(stderr, "ui_art: cannot write %s\n", full.c_str());
    std::exit(1);
  }
  remember(p, gamePath);
}

void beginGroup(const char* name) {
  // Only the name and the counter start anew; the list of pictures was emptied by the endGroup()
  // before.
  g_group = name;
  g_groupCount = 0;
}

// The overview: pictures in rows on a checkerboard, large ones scaled down to fit 420 x 320.
void endGroup(const std::string& sheetFolder) {
  if (artTranslating()) {  // the contact sheets show the Japanese pictures only
    std::printf("ui_art: %-10s (%s)\n", g_group.c_str(), tr("日本語"));
    return;
  }
  const int sheetW = 1700, cellMaxW = 400, cellMaxH = 320, pad = 10, label = 14;
  struct Place {
    double x, y, s;
  };
  // Places are worked out in a first pass, because the height of the sheet must be known before
  // its surface is created.
  std::vector<Place> places;
  double x = pad, y = pad, rowH = 0;
  for (const SheetEntry& e : g_sheet) {
    double s = std::min({1.0, (double)cellMaxW / e.pic.w, (double)cellMaxH / e.pic.h});
    // Whole factors from 1 to 3 are used, limited by the cell's width and a height of 120. A 32 x
    // 32 picture is shown three times as large, 100 x 50 twice, and 200 x 200 stays as it is.
    if (s == 1.0)  // small pictures are shown enlarged, pixel for pixel
      s = std::max(1.0, std::min({3.0, std::floor((double)cellMaxW / e.pic.w), std::floor(120.0 / e.pic.h)}));
    double w = e.pic.w * s, h = e.pic.h * s + label;
    // A narrow picture still takes 120 pixels, which leaves room for its name.
    double cw = std::max(w, 120.0);
    // A new row starts below the tallest picture of the row just finished.
    if (x + cw > sheetW - pad) {
      x = pad;
      y += rowH + pad;
      rowH = 0;
    }
    places.push_back({x, y, s});
    x += cw + pad;
    rowH = std::max(rowH, h);
  }
  int sheetH = (int)(y + rowH + pad);
  Pic sheet = newPic(sheetW, std::max(sheetH, 40));
  cairo_t* cr = sheet.cr;
  cairo_set_source_rgb(cr, 0.16, 0.16, 0.18);
  cairo_paint(cr);
  for (size_t i = 0; i < g_sheet.size(); i++) {
    const SheetEntry& e = g_sheet[i];
    const Place& pl = places[i];
    double w = e.pic.w * pl.s, h = e.pic.h * pl.s;
    // checkerboard behind, to show transparency
    for (int cy = 0; cy < (int)std::ceil(h / 8); cy++)
      for (int cx = 0; cx < (int)std::ceil(w / 8); cx++) {
        double v = ((cx + cy) & 1) ? 0.42 : 0.34;
        cairo_set_source_rgb(cr, v, v, v);
        // The squares in the last column and row are cut to the picture's edge.
        cairo_rectangle(cr, pl.x + cx * 8, pl.y + label + cy * 8, std::min(8.0, w - cx * 8),
                        std::min(8.0, h - cy * 8));
        cairo_fill(cr);
      }
    cairo_save(cr);
    cairo_translate(cr, pl.x, pl.y + label);
    cairo_scale(cr, pl.s, pl.s);
    cairo_set_source_surface(cr, e.pic.surface, 0, 0);
    // The filter belongs to the source pattern, so it must be set after the source. Enlarged
    // pictures keep hard pixel edges, reduced ones are smoothed.
    cairo_pattern_set_filter(cairo_get_source(cr), pl.s < 1 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    TextStyle ts;
    ts.size = 11;
    ts.fill = {0.85, 0.85, 0.85, 1};
    drawText(cr, e.name, pl.x, pl.y + 11, alignLeft, ts);
  }
  fs::create_directories(sheetFolder);
  std::string path = sheetFolder + "/" + g_group + ".png";
  cairo_surface_write_to_png(sheet.surface, path.c_str());
  freePic(sheet);
  // The copies made by remember() end here, and the empty list is ready for the next group.
  for (SheetEntry& e : g_sheet) freePic(e.pic);
  g_sheet.clear();
  std::printf("ui_art: %-10s %3d pictures\n", g_group.c_str(), g_groupCount);
  std::fflush(stdout);
}

// ---- Shapes ---------------------------------------------------------------------------------

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // The radius is cut to half the shorter side, beyond which the corner arcs would overlap.
  r = std::min({r, w / 2, h / 2});
  // Without a new sub-path cairo would draw a line from the current point to the first arc. It
  // also lets woodFrame() put two rectangles into one path.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A fixed scramble of its three inputs, with unsigned arithmetic that may wrap. The result lies in
// 0..1, both ends included. The same inputs give the same value in every run, so textures repeat
// exactly and sameAsJapanese() can compare pictures byte by byte.
double hash01(int x, int y, int seed) {
  uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + (uint32_t)seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffffff) / double(0xffffff);
}

double valueNoise(double x, double y, int seed, int periodX) {
  // floor, not a cast, so that negative coordinates fall into the cell to their left and fx and fy
  // stay in 0..1.
  int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
  double fx = x - x0, fy = y - y0;
  auto at = [&](int ix, int iy) {
    // The remainder is taken twice because % keeps the sign in C++: with a period of 8, column -1
    // becomes 7.
    if (periodX > 0) ix = ((ix % periodX) + periodX) % periodX;
    return hash01(ix, iy, seed);
  };
  // The smoothed fractions have no slope at the grid points, which hides the borders between
  // cells.
  double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

double fbm(double x, double y, int seed, int octaves, int periodX) {
  // norm adds up the weights, so the result stays in 0..1 for any number of octaves; three give
  // 0.5 + 0.25 + 0.125 = 0.875. octaves must be at least 1, or this divides zero by zero.
  double sum = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < octaves; o++) {
    // Each octave has its own seed, so its grid does not repeat the values of the one before.
    sum += amp * valueNoise(x, y, seed + o * 101, periodX);
    norm += amp;
    x *= 2;
    y *= 2;
    // x doubles with every octave, so the period must double too for the noise to repeat at the
    // same width.
    if (periodX) periodX *= 2;
    amp *= 0.5;
  }
  return sum / norm;
}

// Grain: short horizontal strokes of varying darkness, drawn inside the current clip.
static void grain(cairo_t* cr, double x, double y, double w, double h, Col c, int seed, int count) {
  cairo_set_line_width(cr, 1);
  for (int i = 0; i < count; i++) {
    // The second argument of hash01 picks an independent value for each property of stroke i:
    // place, length and strength.
    double gx = x + hash01(i, 1, seed) * w, gy = y + hash01(i, 2, seed) * h;
    double len = 4 + hash01(i, 3, seed) * w * 0.25;
    setCol(cr, withAlpha(c, 0.05 + 0.12 * hash01(i, 4, seed)));
    // The half pixel puts a line of width 1 on the middle of a pixel row; on a whole number it
    // would smear over two rows. Strokes may run past the right edge, where the caller's clip cuts
    // them.
    cairo_move_to(cr, gx, std::floor(gy) + 0.5);
    cairo_line_to(cr, gx + len, std::floor(gy) + 0.5);
    cairo_stroke(cr);
  }
}

void parchment(cairo_t* cr, double x, double y, double w, double h, double r, int seed) {
  // The clip holds for everything up to the matching restore, so specks, grain and shadow cannot
  // leave the rounded shape.
  cairo_save(cr);
  roundRect(cr, x, y, w, h, r);
  cairo_clip(cr);
  Col base = pal("parchment"), dark = pal("parchment_dark");
  cairo_pattern_t* g = cairo_pattern_create_radial(x + w / 2, y + h / 2, 0, x + w / 2, y + h / 2,
                                                   std::max(w, h) * 0.7);
  cairo_pattern_add_color_stop_rgb(g, 0, shade(base, 1.08).r, shade(base, 1.08).g, shade(base, 1.08).b);
  cairo_pattern_add_color_stop_rgb(g, 0.7, base.r, base.g, base.b);
  cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  // Fibres and blotches
  for (int i = 0; i < (int)(w * h / 60); i++) {
    double px = x + hash01(i, 7, seed) * w, py = y + hash01(i, 8, seed) * h;
    setCol(cr, withAlpha(dark, 0.05 + 0.08 * hash01(i, 9, seed)));
    cairo_rectangle(cr, std::floor(px), std::floor(py), 1, 1);
    cairo_fill(cr);
  }
  grain(cr, x, y, w, h, pal("ink"), seed + 5, (int)(w * h / 400));
  // Inner shadow along the rim
  cairo_set_line_width(cr, 4);
  setCol(cr, withAlpha(pal("ink"), 0.18));
  // The 4-pixel line is centred 1 pixel inside the edge, so the clip cuts its outermost pixel and
  // 3 remain.
  roundRect(cr, x + 1, y + 1, w - 2, h - 2, r);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void woodFrame(cairo_t* cr, double x, double y, double w, double h, double t, double r, int seed) {
  cairo_save(cr);
  // With the even-odd rule the inner rectangle becomes a hole and the clip is only the ring of the
  // frame. The rule must be set before cairo_clip(), which uses the one in force.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  roundRect(cr, x, y, w, h, r);
  roundRect(cr, x + t, y + t, w - 2 * t, h - 2 * t, std::max(0.0, r - t));
  cairo_clip(cr);
  Col wood = pal("wood"), light = pal("wood_light"), dark = pal("wood_dark");
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(g, 0, light.r, light.g, light.b);
  cairo_pattern_add_color_stop_rgb(g, 0.5, wood.r, wood.g, wood.b);
  cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  grain(cr, x, y, w, h, dark, seed, (int)((w + h) * t / 6));
  grain(cr, x, y, w, h, light, seed + 1, (int)((w + h) * t / 14));
  // Bevel: light top-left edge, dark inner edge
  cairo_set_line_width(cr, 1);
  setCol(cr, withAlpha(shade(light, 1.3), 0.7));
  roundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
  cairo_stroke(cr);
  setCol(cr, withAlpha(pal("ink"), 0.8));
  // This line covers the innermost pixel of the ring, from t - 1 to t.
  roundRect(cr, x + t - 0.5, y + t - 0.5, w - 2 * t + 1, h - 2 * t + 1, std::max(0.0, r - t));
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_save(cr);
  cairo_set_line_width(cr, 1);
  setCol(cr, pal("ink"));
  roundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void rivet(cairo_t* cr, double x, double y, double r) {
  // The light spot sits up and to the left of the middle, so the rivet looks lit from the top left
  // like the frames.
  cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, 0, x, y, r);
  Col hi = pal("brass_light"), lo = pal("brass_dark");
  cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void brassCorner(cairo_t* cr, double x, double y, int dx, int dy, double s) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // dx and dy are 1 or -1 and mirror the drawing, so one path serves all four corners. The
  // gradient is mirrored too, which puts its bright end at the outer corner of each plate.
  cairo_scale(cr, dx, dy);
  // An L-shaped plate with a rounded inner notch
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, s, 0);
  cairo_line_to(cr, s, s * 0.32);
  cairo_curve_to(cr, s * 0.55, s * 0.32, s * 0.32, s * 0.55, s * 0.32, s);
  cairo_line_to(cr, 0, s);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, s, s);
  Col hi = pal("brass_light"), mid = pal("brass"), lo = pal("brass_dark");
  cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(g, 0.5, mid.r, mid.g, mid.b);
  cairo_pattern_add_color_stop_rgb(g, 1, lo.r, lo.g, lo.b);
  cairo_set_source(cr, g);
  // The path is kept so that the ink outline can follow the same shape.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  cairo_set_line_width(cr, 1);
  setCol(cr, withAlpha(pal("ink"), 0.85));
  cairo_stroke(cr);
  cairo_restore(cr);
  // Drawn after the restore, in unmirrored coordinates, so that its light spot stays at the top
  // left in every corner. Plates smaller than 9 get no rivet.
  if (s >= 9) rivet(cr, x + dx * s * 0.2, y + dy * s * 0.2, std::max(1.2, s * 0.1));
}

void brassCorners(cairo_t* cr, double x, double y, double w, double h, double s) {
  brassCorner(cr, x, y, 1, 1, s);
  brassCorner(cr, x + w, y, -1, 1, s);
  brassCorner(cr, x, y + h, 1, -1, s);
  brassCorner(cr, x + w, y + h, -1, -1, s);
}

void framedPanel(cairo_t* cr, double x, double y, double w, double h, double t, int seed, bool corners) {
  // The parchment reaches 1 pixel under the frame on every side, so no gap shows at the inner
  // edge. It has to be drawn before the frame that covers it.
  parchment(cr, x + t - 1, y + t - 1, w - 2 * t + 2, h - 2 * t + 2, 2, seed);
  woodFrame(cr, x, y, w, h, t, std::min(6.0, t), seed + 17);
  // A frame of 6 gets plates of 13.2; a frame of 3 would give 6.6 and is raised to 7.
  if (corners) brassCorners(cr, x, y, w, h, std::max(7.0, t * 2.2));
}

void glassPanel(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
  Col top = pal("glass_top"), bottom = pal("glass_bottom");
  // opaque: the figures on it must never show the map through
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  roundRect(cr, x, y, w, h, r);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // The brass line covers the outer 2 pixels and the ink line then takes the outermost one, so 1
  // pixel of brass shows. The order of the two strokes matters.
  cairo_set_line_width(cr, 2);
  setCol(cr, pal("brass"));
  roundRect(cr, x + 1, y + 1, w - 2, h - 2, r);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1);
  setCol(cr, pal("ink"));
  roundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
  cairo_stroke(cr);
  setCol(cr, withAlpha(pal("brass_light"), 0.5));
  // The highlight lies in the third pixel row, just inside the brass, and stops short of the
  // rounded corners.
  cairo_move_to(cr, x + r, y + 2.5);
  cairo_line_to(cr, x + w - r, y + 2.5);
  cairo_stroke(cr);
}

void blurPic(Pic& p, int radius) {
  if (radius <= 0) return;
  cairo_surface_flush(p.surface);
  unsigned char* data = cairo_image_surface_get_data(p.surface);
  int stride = cairo_image_surface_get_stride(p.surface);
  // Holds the untouched values of one row or column: results are written in place, but the running
  // sum still needs the old ones.
  std::vector<int> tmp(std::max(p.w, p.h) * 4);
  // Three box blurs in a row come close to a Gaussian one. All four bytes of a pixel are averaged
  // alike, which suits premultiplied colours and makes their order irrelevant.
  for (int pass = 0; pass < 3; pass++) {
    for (int dir = 0; dir < 2; dir++) {
      int lines = dir == 0 ? p.h : p.w, len = dir == 0 ? p.w : p.h;
      for (int l = 0; l < lines; l++) {
        auto px = [&](int i) -> unsigned char* {
          return dir == 0 ? data + l * stride + i * 4 : data + i * stride + l * 4;
        };
        for (int i = 0; i < len; i++)
          for (int c = 0; c < 4; c++) tmp[i * 4 + c] = px(i)[c];
        for (int c = 0; c < 4; c++) {
          int sum = 0, n = 2 * radius + 1;
          // The window is 2 * radius + 1 wide; beyond the ends the edge pixel is repeated.
          for (int i = -radius; i <= radius; i++) sum += tmp[std::clamp(i, 0, len - 1) * 4 + c];
          for (int i = 0; i < len; i++) {
            px(i)[c] = (unsigned char)(sum / n);
            // Moving the window by one adds the entering value and drops the leaving one, so the
            // cost does not grow with the radius.
            sum += tmp[std::min(i + radius + 1, len - 1) * 4 + c] - tmp[std::max(i - radius, 0) * 4 + c];
          }
        }
      }
    }
  }
  cairo_surface_mark_dirty(p.surface);
}

// ---- Text -----------------------------------------------------------------------------------

static void useFace(cairo_t* cr, const char* face, double size, bool bold) {
  cairo_select_font_face(cr, face, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* o = cairo_font_options_create();
  // Grey smoothing avoids the coloured fringes of subpixel rendering, which would be baked into
  // transparent pictures.
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

void useGameFont(cairo_t* cr, double size, bool bold) { useFace(cr, g_face.c_str(), size, bold); }

static double faceWidth(const char* face, const std::string& text, double size, bool bold) {
  // A tiny surface made once and kept for the whole run, just for measuring. It goes through the
  // same useFace() as the drawing, so measured and drawn widths agree.
  static cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  static cairo_t* cr = cairo_create(s);
  useFace(cr, face, size, bold);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // The advance, not the inked width: spaces at the ends count too.
  return e.x_advance;
}

// Measures the text as it will be drawn, so in a translated run it takes the Japanese and gives
// the width of its translation.
double textWidth(const std::string& text, double size, bool bold) {
  return faceWidth(g_face.c_str(), words(text), size, bold);
}

double drawText(cairo_t* cr, const std::string& given, double x, double y, Align align,
                const TextStyle& style) {
  TextStyle st = style;
  // Ornaments keep the Japanese face and skip the translation, as they serve as shapes rather than
  // words.
  const char* face = st.ornament ? "IPAGothic" : g_face.c_str();
  std::string text = st.ornament ? given : words(given);
  double w = faceWidth(face, text, st.size, st.bold);
  if (artTranslating() && !st.ornament && st.maxWidth > 0 && w > st.maxWidth) {
    // The size is rounded down to quarters so that the text does not grow past the limit: size 16
    // at width 120 for a room of 100 gives 13.33, so 13.25. The width is then measured again for
    // the alignment.
    st.size = std::floor(st.size * st.maxWidth / w * 4) / 4;
    w = faceWidth(face, text, st.size, st.bold);
  }
  if (align == alignCentre) x -= w / 2;
  if (align == alignRight) x -= w;
  // Rounded after the alignment, since half of a width can end on a fraction.
  x = std::round(x);
  y = std::round(y);
  if (st.glow.a > 0 && st.glowRadius > 0) {
    // Glow drawn on a side picture, blurred, then laid under the text.
    double pad = st.glowRadius * 3 + st.edgeWidth;
    int gw = (int)(w + 2 * pad), gh = (int)(st.size * 1.6 + 2 * pad);
    // The side picture has a margin for the blur on every side. The text starts at pad, pad + 1.1
    // * size in it, and the same amounts are subtracted when it is laid on the target.
    Pic g = newPic(gw, gh);
    useFace(g.cr, face, st.size, st.bold);
    cairo_move_to(g.cr, pad, pad + st.size * 1.1);
    cairo_text_path(g.cr, text.c_str());
    setCol(g.cr, st.glow);
    cairo_set_line_width(g.cr, st.glowRadius + st.edgeWidth * 2);
    cairo_set_line_join(g.cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(g.cr);
    cairo_fill(g.cr);
    blurPic(g, (int)std::max(1.0, st.glowRadius / 2));
    cairo_set_source_surface(cr, g.surface, x - pad, y - pad - st.size * 1.1);
    cairo_paint(cr);
    // A second, weaker layer strengthens the glow: where the first gives an alpha of 0.5, both
    // together give 0.65.
    cairo_set_source_surface(cr, g.surface, x - pad, y - pad - st.size * 1.1);
    cairo_paint_with_alpha(cr, 0.6);
    freePic(g);
  }
  useFace(cr, face, st.size, st.bold);
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text.c_str());
  if (st.edge.a > 0 && st.edgeWidth > 0) {
    setCol(cr, st.edge);
    // Twice the edge width, because the inner half of the stroke is covered by the fill drawn
    // after it.
    cairo_set_line_width(cr, st.edgeWidth * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  if (st.gradient) {
    // The gradient runs from 0.85 of the size above the baseline down to the baseline; parts of
    // letters below it keep the bottom colour.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y - st.size * 0.85, 0, y);
    cairo_pattern_add_color_stop_rgba(g, 0, st.fill.r, st.fill.g, st.fill.b, st.fill.a);
    cairo_pattern_add_color_stop_rgba(g, 1, st.fillBottom.r, st.fillBottom.g, st.fillBottom.b,
                                      st.fillBottom.a);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  } else {
    setCol(cr, st.fill);
    cairo_fill(cr);
  }
  return w;
}

void drawTextBox(cairo_t* cr, const std::string& text, double x, double y, double w, double h,
                 Align align, const TextStyle& st) {
  // A translated text wider than its box gets a smaller face, centred in the box like any other.
  TextStyle fitted = st;
  // The fitting is done here, before drawText() could do it, because the baseline depends on the
  // final size.
  if (artTranslating()) {
    double width = textWidth(text, st.size, st.bold), room = st.maxWidth > 0 ? std::min(w, st.maxWidth) : w;
    if (width > room) fitted.size = std::floor(st.size * room / width * 4) / 4;
  }
  // IPAGothic: the em box sits about 0.88 above the baseline; centre the em box.
  double baseline = y + h / 2 + fitted.size * 0.36;
  // drawText() expects the point its alignment refers to: the left edge, the middle or the right
  // edge of the box. For the height, a box at y 10, 30 high, with size 20 gives 10 + 15 + 7.2 =
  // 32.2, which drawText() rounds to 32.
  double tx = align == alignLeft ? x : align == alignCentre ? x + w / 2 : x + w;
  drawText(cr, text, tx, baseline, align, fitted);
}
