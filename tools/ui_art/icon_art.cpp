// icon_art.cpp — the game's icon for the desktop: the title's soul lamp on a dusk tile, written
// as a scalable SVG and as PNGs at the sizes of the hicolor icon theme. Every size is drawn from
// the same paths, so they cannot disagree.
#include <cairo-svg.h>

#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "groups.h"

namespace {

constexpr double kTile = 256;  // the drawing's own size; each output scales it
constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

// The tile in 256 units: a rounded square of dusk sky over a dark lake, the lamp in the middle.
// Small icons leave out the stars and draw the lamp larger, so it still reads at 16 pixels.
void drawIcon(cairo_t* cr, bool small) {
  roundRect(cr, 8, 8, kTile - 16, kTile - 16, 44);
  cairo_clip_preserve(cr);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 8, 0, kTile - 8);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.05, 0.05, 0.15);
  cairo_pattern_add_color_stop_rgb(sky, 0.5, 0.22, 0.14, 0.32);
  cairo_pattern_add_color_stop_rgb(sky, 0.78, 0.72, 0.38, 0.36);
  cairo_pattern_add_color_stop_rgb(sky, 0.80, 0.14, 0.16, 0.26);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.04, 0.06, 0.12);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  if (!small) {
    for (int i = 0; i < 24; i++) {
      double x = 20 + hash01(i, 1, 5) * 216, y = 20 + hash01(i, 2, 5) * 90;
      cairo_arc(cr, x, y, 0.8 + hash01(i, 3, 5) * 1.2, 0, 2 * M_PI);
      cairo_set_source_rgba(cr, 1, 0.95, 0.85, 0.4 + 0.5 * hash01(i, 4, 5));
      cairo_fill(cr);
    }
  }
  if (small)
    soulLamp(cr, 128, 238, 1.12);
  else
    soulLamp(cr, 128, 226, 1.0);
  cairo_reset_clip(cr);
  // a dark rim keeps the tile apart from light and dark panels alike
  roundRect(cr, 8.5, 8.5, kTile - 17, kTile - 17, 44);
  cairo_set_source_rgba(cr, 0.03, 0.02, 0.06, 0.9);
  cairo_set_line_width(cr, small ? 10 : 5);
  cairo_stroke(cr);
}

void check(cairo_status_t status, const std::string& path) {
  if (status == CAIRO_STATUS_SUCCESS) return;
  std::fprintf(stderr, "ui_art: cannot write %s: %s\n", path.c_str(), cairo_status_to_string(status));
  std::exit(1);
}

std::string iconFolder(const std::string& root, const std::string& size) {
  std::string folder = root + "/hicolor/" + size + "/apps";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "ui_art: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
    std::exit(1);
  }
  return folder;
}

}  // namespace

void makeIcons(const std::string& iconRoot) {
  std::string svg = iconFolder(iconRoot, "scalable") + "/lanternward.svg";
  cairo_surface_t* vector = cairo_svg_surface_create(svg.c_str(), kTile, kTile);
  cairo_t* cr = cairo_create(vector);
  drawIcon(cr, false);
  cairo_destroy(cr);
  cairo_surface_finish(vector);
  check(cairo_surface_status(vector), svg);
  cairo_surface_destroy(vector);

  for (int size : kSizes) {
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    std::string png = iconFolder(iconRoot, name) + "/lanternward.png";
    Pic p = newPic(size, size);
    cairo_scale(p.cr, size / kTile, size / kTile);
    drawIcon(p.cr, size <= 32);
    cairo_surface_flush(p.surface);
    check(cairo_surface_write_to_png(p.surface, png.c_str()), png);
    freePic(p);
  }
  std::printf("ui_art: the icon, scalable and at 16 to 256 pixels, in %s/hicolor\n", iconRoot.c_str());
}
