// Pixel canvas for the sprite generator: straight-alpha RGBA pixels, a few crisp drawing primitives,
// and writers for PNG (through cairo) and 24-bit BMP (with the game's transparent key colour).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kKey{0, 117, 117, 255};  // shown transparent in pictures without alpha

Rgba rgb(int r, int g, int b, int a = 255);
Rgba parseColor(const std::string& hex);  // "#rrggbb" or "#rrggbbaa"; exits with a message when bad
Rgba mix(Rgba a, Rgba b, double t);        // t = 0 gives a, 1 gives b (alpha mixed too)
Rgba shade(Rgba c, double f);              // f < 1 darker, > 1 lighter (towards white)
Rgba withAlpha(Rgba c, int a);

struct Canvas {
  int w = 0, h = 0;
  std::vector<Rgba> px;

  Canvas() = default;
  Canvas(int width, int height, Rgba fill = kClear) : w(width), h(height), px(size_t(width) * height, fill) {}
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  Rgba get(int x, int y) const { return inside(x, y) ? px[size_t(y) * w + x] : kClear; }
  void set(int x, int y, Rgba c) {
    if (inside(x, y)) px[size_t(y) * w + x] = c;
  }
  void blend(int x, int y, Rgba c);  // source-over in straight alpha
};

// Primitives: all crisp (no anti-aliasing) unless the name says otherwise.
void fillRect(Canvas& c, int x, int y, int w, int h, Rgba col);
void fillEllipse(Canvas& c, double cx, double cy, double rx, double ry, Rgba col);
void ellipseRing(Canvas& c, double cx, double cy, double rx, double ry, double thick, Rgba col);
void drawLine(Canvas& c, int x0, int y0, int x1, int y1, Rgba col);
void fillPolygon(Canvas& c, const std::vector<double>& xy, Rgba col);  // x0,y0,x1,y1,...
void outline(Canvas& c, Rgba col, bool diagonals = false);  // dark rim around every opaque shape
void blit(Canvas& dst, const Canvas& src, int x, int y);           // source-over
void copyInto(Canvas& dst, const Canvas& src, int x, int y);       // replaces pixels
Canvas flipH(const Canvas& src);
Canvas crop(const Canvas& src, int x, int y, int w, int h);
Canvas scaleNearest(const Canvas& src, int factor);
void hardenAlpha(Canvas& c, int threshold = 128);                  // alpha to 0 or 255

uint32_t hash3(int x, int y, int seed);  // deterministic noise
double noise01(int x, int y, int seed);

// Writers; both create the folders on the way and exit with a message naming the file on failure.
void writePng(const std::string& path, const Canvas& c);
void writePngOpaque(const std::string& path, const Canvas& c);  // RGB without alpha channel
void writeBmp(const std::string& path, const Canvas& c);       // alpha < 128 becomes the key colour
void fatal(const std::string& message);
