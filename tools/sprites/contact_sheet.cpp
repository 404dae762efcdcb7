// Review pictures: every picture of a group on one backdrop, enlarged without smoothing and labelled.
#include <cairo.h>

#include <algorithm>

#include "groups.h"

// Places the pictures left to right in wrapping rows, paints them onto one canvas and writes it as
// a PNG. Cairo then reopens that file, draws the labels and overwrites it, so path must be
// readable too.
void writeContactSheet(const std::string& path, const std::vector<SheetItem>& items, Rgba backdrop, int scale,
                       int maxWidth) {
  constexpr int kGap = 8, kLabel = 12;
  struct Placed {
    int x, y;
  };
  std::vector<Placed> at;
  int x = kGap, y = kGap, rowH = 0, width = 0;
  for (const SheetItem& it : items) {
    int w = it.picture.w * scale, h = it.picture.h * scale + kLabel;
    // The first item of a row never wraps, so a picture wider than maxWidth still gets placed.
    if (x + w + kGap > maxWidth && x > kGap) x = kGap, y += rowH + kGap, rowH = 0;
    at.push_back({x, y});
    // Narrow pictures advance by 40 for their label: 16 wide at scale 2 takes 40, not 32.
    x += std::max(w, 40) + kGap;
    rowH = std::max(rowH, h);
    width = std::max(width, x);
  }
  // y excludes the last row's height until here; no items gives 64 by 16.
  Canvas sheet(std::max(width, 64), y + rowH + kGap, backdrop);
  for (size_t i = 0; i < items.size(); ++i) blit(sheet, scaleNearest(items[i].picture, scale), at[i].x, at[i].y + kLabel);
  writePngOpaque(path, sheet);

  // labels, drawn with cairo's own small font over the written picture
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) fatal("cannot reopen " + path);
  cairo_t* cr = cairo_create(s);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 10);
  for (size_t i = 0; i < items.size(); ++i) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Text sits on its baseline, leaving 3 pixels below it for descenders.
    cairo_move_to(cr, at[i].x, at[i].y + 9);
    cairo_show_text(cr, items[i].label.c_str());
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}
