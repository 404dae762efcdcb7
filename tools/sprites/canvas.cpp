/*
 * Draws sprites pixel by pixel into an in-memory canvas and saves the result as PNG or BMP. Shapes
 * and blit go through Canvas::blend, while the copying helpers and the outline go through
 * Canvas::set; both drop coordinates off the canvas and get() reads those as clear, so the loops
 * here never clip. Bad colours, folders or output files end in fatal(), which exits the process,
 * so nothing here returns an error code.
 */
#include "canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

void fatal(const std::string& message) {
  std::fprintf(stderr, "sprites: %s\n", message.c_str());
  std::exit(1);
}

Rgba rgb(int r, int g, int b, int a) {
  auto cl = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
  return {cl(r), cl(g), cl(b), cl(a)};
}

Rgba parseColor(const std::string& hex) {
  if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') fatal("bad colour '" + hex + "'");
  // Digits are checked one by one because strtol would accept a sign or stop quietly at the first
  // bad character.
  for (size_t i = 1; i < hex.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(hex[i]))) fatal("bad colour '" + hex + "'");
  auto byte = [&](int i) { return int(std::strtol(hex.substr(size_t(i), 2).c_str(), nullptr, 16)); };
  return rgb(byte(1), byte(3), byte(5), hex.size() == 9 ? byte(7) : 255);
}

Rgba mix(Rgba a, Rgba b, double t) {
  auto m = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  return rgb(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a));
}

Rgba shade(Rgba c, double f) {
  if (f <= 1.0) return rgb(int(c.r * f), int(c.g * f), int(c.b * f), c.a);
  // White takes c's alpha, so only the colour moves: f = 1.2 goes a fifth of the way and turns 200
  // into 211. From f = 2 the result is white.
  return mix(c, rgb(255, 255, 255, c.a), std::min(1.0, f - 1.0));
}

Rgba withAlpha(Rgba c, int a) { return rgb(c.r, c.g, c.b, a); }

void Canvas::blend(int x, int y, Rgba s) {
  if (!inside(x, y) || s.a == 0) return;
  Rgba& d = px[size_t(y) * w + x];
  // An empty target takes the source as it is, so its leftover colour never tints the result.
  if (s.a == 255 || d.a == 0) {
    d = s;
    return;
  }
  double sa = s.a / 255.0, da = d.a / 255.0;
  double oa = sa + da * (1 - sa);
  // Dividing by the combined alpha turns the weighted sum back into straight colour; oa is above
  // zero because s.a is. Alpha 128 over alpha 128 gives 192.
  auto ch = [&](int sc, int dc) { return int(std::lround((sc * sa + dc * da * (1 - sa)) / oa)); };
  d = rgb(ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b), int(std::lround(oa * 255)));
}

void fillRect(Canvas& c, int x, int y, int w, int h, Rgba col) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) c.blend(i, j, col);
}

void fillEllipse(Canvas& c, double cx, double cy, double rx, double ry, Rgba col) {
  if (rx <= 0 || ry <= 0) return;
  int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
  int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Pixels are tested at their centres, hence the 0.5: cx = 2 with rx = 2 fills columns 0 to 3
      // at the widest row.
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) c.blend(x, y, col);
    }
}

void ellipseRing(Canvas& c, double cx, double cy, double rx, double ry, double thick, Rgba col) {
  int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
  int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      double d = std::sqrt(dx * dx + dy * dy);
      // The band is a share of the smaller radius, so it widens along the longer axis: radii 10
      // and 5 with thick 1 give inner = 0.8, a band of 2 sideways and 1 vertically.
      double inner = 1.0 - thick / std::max(1.0, std::min(rx, ry));
      if (d <= 1.0 && d >= inner) c.blend(x, y, col);
    }
}

void drawLine(Canvas& c, int x0, int y0, int x1, int y1, Rgba col) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    c.blend(x0, y0, col);
    if (x0 == x1 && y0 == y1) break;
    // Both tests must use the error from before either step, since passing both is what makes a
    // diagonal move.
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
}

void fillPolygon(Canvas& c, const std::vector<double>& xy, Rgba col) {
  size_t n = xy.size() / 2;
  if (n < 3) return;
  double ymin = 1e9, ymax = -1e9;
  for (size_t i = 0; i < n; ++i) ymin = std::min(ymin, xy[2 * i + 1]), ymax = std::max(ymax, xy[2 * i + 1]);
  for (int y = int(std::floor(ymin)); y <= int(std::ceil(ymax)); ++y) {
    double sy = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < n; ++i) {
      double ax = xy[2 * i], ay = xy[2 * i + 1];
      double bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
      // Each edge owns its smaller-y end but not the other, so a vertex on the sample row counts
      // once where the border passes through it and the crossings stay even. Horizontal edges
      // never match, which also keeps by - ay from being zero.
      if ((ay <= sy && by > sy) || (by <= sy && ay > sy)) xs.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
    }
    std::sort(xs.begin(), xs.end());
    // Crossings are taken in pairs, so overlapping areas follow the even-odd rule. Between 1.2 and
    // 4.0 the centres inside are those of pixels 1 to 3.
    for (size_t k = 0; k + 1 < xs.size(); k += 2)
      for (int x = int(std::ceil(xs[k] - 0.5)); x <= int(std::floor(xs[k + 1] - 0.5)); ++x) c.blend(x, y, col);
  }
}

void outline(Canvas& c, Rgba col, bool diagonals) {
  // The tests read this copy; otherwise rim pixels just written would count as shape and the rim
  // would spread.
  Canvas src = c;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      if (src.get(x, y).a >= 128) continue;
      bool edge = src.get(x - 1, y).a >= 128 || src.get(x + 1, y).a >= 128 || src.get(x, y - 1).a >= 128 ||
                  src.get(x, y + 1).a >= 128;
      if (!edge && diagonals)
        edge = src.get(x - 1, y - 1).a >= 128 || src.get(x + 1, y - 1).a >= 128 ||
               src.get(x - 1, y + 1).a >= 128 || src.get(x + 1, y + 1).a >= 128;
      if (edge) c.set(x, y, col);
    }
}

void blit(Canvas& dst, const Canvas& src, int x, int y) {
  for (int j = 0; j < src.h; ++j)
    for (int i = 0; i < src.w; ++i) dst.blend(x + i, y + j, src.get(i, j));
}

void copyInto(Canvas& dst, const Canvas& src, int x, int y) {
  for (int j = 0; j < src.h; ++j)
    for (int i = 0; i < src.w; ++i) dst.set(x + i, y + j, src.get(i, j));
}

Canvas flipH(const Canvas& src) {
  Canvas out(src.w, src.h);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) out.set(src.w - 1 - x, y, src.get(x, y));
  return out;
}

Canvas crop(const Canvas& src, int x, int y, int w, int h) {
  Canvas out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.set(i, j, src.get(x + i, y + j));
  return out;
}

Canvas scaleNearest(const Canvas& src, int f) {
  Canvas out(src.w * f, src.h * f);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.set(x, y, src.get(x / f, y / f));
  return out;
}

void hardenAlpha(Canvas& c, int threshold) {
  for (Rgba& p : c.px) p.a = p.a >= threshold ? 255 : 0;
}

uint32_t hash3(int x, int y, int seed) {
  // Unsigned arithmetic wraps by definition, so negative coordinates are fine and equal inputs
  // give equal values on every run.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Keeps the low 24 bits, so the result is at least 0 and always below 1.
double noise01(int x, int y, int seed) { return (hash3(x, y, seed) & 0xffffff) / double(0x1000000); }

static void makeFolders(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) fatal("cannot create the folder for " + path + ": " + ec.message());
}

static void writeCairo(const std::string& path, const Canvas& c, bool alpha) {
  makeFolders(path);
  cairo_surface_t* s = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, c.w, c.h);
  // cairo needs a flush before its pixels are touched directly and mark_dirty afterwards, or it
  // may work from stale data.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < c.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < c.w; ++x) {
      Rgba p = c.get(x, y);
      uint32_t a = alpha ? p.a : 255;
      uint32_t r = p.r * a / 255, g = p.g * a / 255, b = p.b * a / 255;  // cairo wants premultiplied
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) fatal("cannot write " + path + ": " + cairo_status_to_string(st));
}

void writePng(const std::string& path, const Canvas& c) { writeCairo(path, c, true); }
void writePngOpaque(const std::string& path, const Canvas& c) { writeCairo(path, c, false); }

void writeBmp(const std::string& path, const Canvas& c) {
  makeFolders(path);
  // Rows are padded to a multiple of four bytes: width 5 needs 15 and gets 16.
  int rowBytes = (c.w * 3 + 3) & ~3;
  uint32_t dataSize = uint32_t(rowBytes) * c.h;
  // Header fields not written below rely on this zero fill, such as compression, where 0 means
  // uncompressed.
  std::vector<uint8_t> f(54 + dataSize, 0);
  auto put16 = [&](size_t at, uint32_t v) { f[at] = uint8_t(v); f[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xffff); put16(at + 2, v >> 16); };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, uint32_t(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(c.w));
  put32(22, uint32_t(c.h));  // bottom-up rows
  put16(26, 1);
  put16(28, 24);
  put32(34, dataSize);
  put32(38, 2835);
  put32(42, 2835);
  for (int y = 0; y < c.h; ++y) {
    uint8_t* row = f.data() + 54 + size_t(c.h - 1 - y) * rowBytes;
    for (int x = 0; x < c.w; ++x) {
      Rgba p = c.get(x, y);
      if (p.a < 128) p = kKey;
      else if (p.r == kKey.r && p.g == kKey.g && p.b == kKey.b) p.g = 118;  // never the key by accident
      row[x * 3] = p.b;
      row[x * 3 + 1] = p.g;
      row[x * 3 + 2] = p.r;
    }
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) fatal("cannot open " + path + " for writing");
  bool ok = std::fwrite(f.data(), 1, f.size(), out) == f.size();
  // fclose comes first in the test so the file is closed even after a short write, and its result
  // counts because buffered data may fail only there.
  ok = std::fclose(out) == 0 && ok;
  if (!ok) fatal("cannot write " + path);
}
