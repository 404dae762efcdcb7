// art.h — shared drawing kit of the interface-art generator.
//
// Every picture is drawn with cairo on an ARGB surface (premultiplied inside cairo) and written
// as PNG (straight alpha) or as 24-bit BMP where transparent pixels become the key colour
// (0, 117, 117). Texts use the game's gothic face found through fontconfig. Everything here is
// deterministic: no clocks, no global random state, only hashed noise.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Col {
  double r, g, b, a;
};

Col hex(const char* text, double alpha = 1.0);            // "#rrggbb"
Col mix(Col a, Col b, double t);                          // a..b by t in 0..1
Col shade(Col c, double f);                               // f < 1 darker, f > 1 lighter (towards white)
Col withAlpha(Col c, double alpha);
void setCol(cairo_t* cr, Col c);

// A picture being drawn.
struct Pic {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int w = 0, h = 0;
};

Pic newPic(int w, int h);                                 // transparent
void freePic(Pic& p);
Pic copyPic(const Pic& p);

// ---- Readable sources ----------------------------------------------------------------------

// Whitespace-separated rows of a text table; '#' starts a comment. A bad file ends the tool
// with "file:line: message".
struct TableRow {
  int line;
  std::vector<std::string> cells;
};
std::vector<TableRow> readTable(const std::string& path);
[[noreturn]] void dataError(const std::string& path, int line, const std::string& message);
int cellInt(const std::string& path, const TableRow& row, size_t index);

// Named colours of content/ui_art/palette.txt.
void loadPalette(const std::string& path);
Col pal(const char* name, double alpha = 1.0);            // fatal when the name is missing

// ---- Output ---------------------------------------------------------------------------------

// Root folder that holds data/; paths are written exactly as the game names them.
void setOutputRoot(const std::string& root);

// The language of the words drawn: "ja" draws the Japanese pictures into data/; another language
// looks every text up in its catalogue (data/lang/<code>.mo under the root), refuses a text it has
// no words for, shrinks a text to its box, and writes into data/lang/<code>/ only the pictures that
// differ from the Japanese ones (the ones with words). The face of the words is the catalogue's
// word for "IPAGothic".
void setArtLanguage(const std::string& code);
bool artTranslating();
std::string words(const std::string& japanese);  // the text in the art's language (checked)
void savePng(const Pic& p, const std::string& gamePath);
void saveBmp(const Pic& p, const std::string& gamePath);  // alpha < 0.5 becomes the key colour
// A 24-bit BMP another content tool wrote under the root (the key colour becomes transparent); a
// missing or unreadable file ends the tool naming it.
Pic readBmp(const std::string& gamePath);

// Contact sheets: every saved picture is also remembered for the group's overview.
void beginGroup(const char* name);
void endGroup(const std::string& sheetFolder);

// ---- Shapes ---------------------------------------------------------------------------------

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
double hash01(int x, int y, int seed);                    // 0..1
double valueNoise(double x, double y, int seed, int periodX = 0); // smooth 0..1, optional x period
double fbm(double x, double y, int seed, int octaves, int periodX = 0);

// Parchment panel with soft grain and darker rim.
void parchment(cairo_t* cr, double x, double y, double w, double h, double r, int seed);
// Dark wood frame of thickness t around (x, y, w, h) (outer rectangle), with grain.
void woodFrame(cairo_t* cr, double x, double y, double w, double h, double t, double r, int seed);
// Brass corner plate at a corner; dx, dy = +1/-1 point into the picture.
void brassCorner(cairo_t* cr, double x, double y, int dx, int dy, double size);
void brassCorners(cairo_t* cr, double x, double y, double w, double h, double size);
void rivet(cairo_t* cr, double x, double y, double r);
// A complete framed panel: wood, parchment inside, brass corners.
void framedPanel(cairo_t* cr, double x, double y, double w, double h, double t, int seed,
                 bool corners = true);
// Dark translucent glass panel (for HUD bars over the map) with a brass rim.
void glassPanel(cairo_t* cr, double x, double y, double w, double h, double r);

// Soft blur of the whole picture (three box passes); used for glows and painted shading.
void blurPic(Pic& p, int radius);

// ---- Text -----------------------------------------------------------------------------------

enum Align { alignLeft, alignCentre, alignRight };
struct TextStyle {
  double size = 20;
  Col fill{1, 1, 1, 1};
  Col edge{0, 0, 0, 0};      // alpha 0: no edge
  double edgeWidth = 0;
  bool bold = false;
  Col glow{0, 0, 0, 0};      // alpha 0: no glow
  double glowRadius = 0;
  bool gradient = false;     // fill from fill (top) to fillBottom
  Col fillBottom{1, 1, 1, 1};
  bool ornament = false;     // drawn as given in the Japanese face, in every language
  double maxWidth = 0;       // > 0: a translated text is made smaller to fit this width
};
// Text with its baseline at y; x by alignment. Returns the advance width.
double drawText(cairo_t* cr, const std::string& text, double x, double y, Align align,
                const TextStyle& style);
double textWidth(const std::string& text, double size, bool bold = false);
// Text vertically centred in a box (by the face's cap height).
void drawTextBox(cairo_t* cr, const std::string& text, double x, double y, double w, double h,
                 Align align, const TextStyle& style);
void useGameFont(cairo_t* cr, double size, bool bold);
