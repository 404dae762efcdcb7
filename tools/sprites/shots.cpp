// Souls, the eight kinds of shots, hit effects, shadows, route markers, floor glows, range previews,
// the lamp's magic circle and the darkness light.
#include <cmath>
#include <functional>

#include "characters.h"
#include "groups.h"

namespace {

// Calls fn with the distance (in pixels) of every pixel centre from (cx, cy) inside radius r.
void radial(Canvas& c, double cx, double cy, double r, const std::function<Rgba(double d, double ang)>& fn) {
  // The box is one pixel wider than the circle on each side, because int() drops fractions and
  // could otherwise lose a border row or column. The distance test below trims it back to a
  // circle.
  for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
    for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
      // Since y grows downwards, the angle handed to fn runs clockwise on screen: 0 is right,
      // positive values lie below the centre and -pi/2 is straight up. Callbacks such as the one
      // in pyraCell depend on this.
      if (d <= r) c.blend(x, y, fn(d, std::atan2(dy, dx)));
    }
}

// Lays cells out left to right, then top to bottom. The list must not be empty, and all cells must
// share the size of the first, which sets the grid. The row count rounds up: 10 cells, 4 across,
// give (10 + 3) / 4 = 3 rows.
Canvas strip(const std::vector<Canvas>& cells, int across) {
  int w = cells[0].w, h = cells[0].h, down = int(cells.size() + across - 1) / across;
  Canvas out(w * across, h * down);
  for (size_t k = 0; k < cells.size(); ++k) copyInto(out, cells[k], int(k % across) * w, int(k / across) * h);
  return out;
}

Canvas soulCell(int k) {  // a small soul flame, flickering over the 16 cells
  Canvas c(16, 16);
  // One full sine wave over 16 cells, so cell 15 leads back into cell 0. The lean is 0 at k = 0,
  // +1.5 at k = 4 and -1.5 at k = 12.
  double flick = std::sin(k * M_PI / 8) * 1.5;
  Rgba outer = rgb(70, 140, 235), mid = rgb(160, 225, 255), core = rgb(255, 255, 255);
  // The tip sinks as it leans either way: upright it sits at y 1.5, at full lean at 1.5 + 1.5 *
  // 0.4 = 2.1.
  fillPolygon(c, {3.5, 10, 12.5, 10, 8 + flick, 1.5 + std::fabs(flick) * 0.4}, outer);
  fillEllipse(c, 8, 10, 4.5, 4.2, outer);
  fillPolygon(c, {5.5, 10, 10.5, 10, 8 + flick * 0.7, 4.5}, mid);
  fillEllipse(c, 8, 10.5, 3, 2.8, mid);
  fillEllipse(c, 8, 11, 1.6, 1.6, core);
  return c;
}

Canvas missileCell(int k) {  // tovra's bolt, pointing right: a gold arrowhead with a white core and a short flame trail
  Canvas c(16, 16);
  // The trail grows and pales towards the head: the half width goes from 0.8 at x 2.5 to 2.05 at x
  // 7.5. The arrowhead is drawn later and covers its front end.
  for (int i = 0; i < 6; ++i)
    fillEllipse(c, 2.5 + i, 8, 0.8 + i * 0.25, 0.7 + i * 0.22, rgb(255, 190 + i * 10, 70 + i * 25));
  // Only the parity of k matters, so the four cells are two pictures shown in turn, with the
  // sparks swapping sides.
  if (k % 2) c.set(1, 7, rgb(255, 230, 140)), c.set(0, 9, rgb(255, 200, 100));
  else c.set(1, 9, rgb(255, 230, 140)), c.set(0, 8, rgb(255, 200, 100));
  fillPolygon(c, {6.5, 3.5, 14.5, 8, 6.5, 12.5, 8.5, 8}, rgb(255, 206, 70));
  fillPolygon(c, {8, 5.8, 13.2, 8, 8, 10.2, 9.5, 8}, rgb(255, 248, 200));
  fillEllipse(c, 11, 8, 1.4, 1.1, rgb(255, 255, 255));
  outline(c, rgb(110, 50, 10));
  return c;
}

Canvas pyraCell(int level, int k) {  // quendo's fireball: a blazing ball ringed by seven tongues that turn as it flies
  Canvas c(16, 16);
  // A seventh of a turn is exactly the spacing of the tongues, so a tenth cell would equal the
  // first and the loop has no jump. The ball radius r is 2.6, 3.3 or 4.0 by level.
  double r = 2.6 + level * 0.7, phase = k * 2 * M_PI / 63;  // the tongues turn a seventh over the nine cells
  Rgba outer = level == 2 ? rgb(255, 70, 150) : rgb(255, 90, 130);
  Rgba mid = level == 0 ? rgb(255, 160, 60) : rgb(255, 185, 70);
  radial(c, 8, 10, 7.9, [&](double d, double ang) {
    double up = 0.5 - 0.5 * std::sin(ang);  // 1 straight up, 0 straight down: fire leans upwards
    // The max cuts off the negative half of the cosine, leaving seven separate peaks, and the cube
    // makes them narrow.
    double tongue = std::pow(std::max(0.0, std::cos(7 * (ang - phase))), 3);
    // The caps keep the fire inside the cell: below the centre at y 10 only 5.4 pixels fit, and
    // 7.9 matches the radius given to radial. At level 2 a tongue pointing straight up would reach
    // 4 + 1 + 4 = 9 and is cut to 7.9.
    double edge = std::min(r + 1 + tongue * (1.4 + 2.6 * up), ang > 0 ? 5.4 : 7.9);
    if (d > edge) return kClear;
    // The colour bands are fractions of the local edge, not fixed distances, so the core and
    // middle stretch into the tongues too.
    double t = d / edge;
    return t < 0.38 ? rgb(255, 252, 225) : t < 0.68 ? mid : outer;
  });
  outline(c, rgb(110, 20, 50));
  return c;
}

Canvas talisman() {  // balso's paper talisman: a wide slip with a red seal and red bands at its ends
  Canvas c(16, 16);
  // The slip spans x 1 to 14, which leaves one free column on each side for the outline.
  fillRect(c, 1, 4, 14, 8, rgb(252, 246, 222));
  fillRect(c, 1, 4, 14, 1, rgb(255, 255, 250));
  fillRect(c, 1, 4, 2, 8, rgb(225, 35, 55));
  fillRect(c, 13, 4, 2, 8, rgb(225, 35, 55));
  fillEllipse(c, 8, 8, 2.6, 2.6, rgb(225, 35, 55));
  c.set(7, 7, rgb(255, 220, 200)), c.set(8, 8, rgb(255, 220, 200));
  outline(c, rgb(90, 20, 30));
  return c;
}

Canvas doll() {
  Canvas c(24, 24);
  fillEllipse(c, 12, 14, 5, 6, rgb(90, 150, 230));        // dress
  fillEllipse(c, 12, 7, 4, 4, rgb(250, 226, 200));        // head
  // Drawn after the head to cover its crown. The hair ends near y 7.6, so the eyes at y 8 stay on
  // the bare face.
  fillEllipse(c, 12, 5, 4.5, 2.6, rgb(240, 200, 80));     // hair
  for (int side : {-1, 1}) fillEllipse(c, 12 + side * 6, 13, 1.6, 3, rgb(250, 226, 200));
  c.set(10, 8, rgb(30, 20, 40)), c.set(13, 8, rgb(30, 20, 40));
  fillRect(c, 10, 19, 2, 3, rgb(60, 40, 50)), fillRect(c, 13, 19, 2, 3, rgb(60, 40, 50));
  drawLine(c, 12, 1, 12, 3, rgb(220, 230, 250));  // the string it hangs on
  outline(c, kInk);
  return c;
}

// Laser cells: the muzzle flash (even) and the beam (odd), 9 frames from steady to gone.
Canvas laserCell(int frame, bool flash) {
  Canvas c(32, 32);
  // The floor takes effect only in the last frame, where 1 - 8 / 8.5 is about 0.059. Frame 4 gives
  // about 0.53.
  double f = frame == 0 ? 1.0 : std::max(0.06, 1.0 - frame / 8.5);  // frame 8: a last faint trace
  double width = frame == 0 ? 1.0 : 1.0 - frame * 0.09;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // v is 0 on the centre line and 1 at the beam's edge. It does not depend on x, so beam cells
      // placed side by side join without a seam. By frame 8 the half height has shrunk to 15.5 *
      // 0.28 = 4.3 pixels.
      double v = std::fabs(y + 0.5 - 16) / (15.5 * width);
      // The flash is an oval around x 8, merged by taking the smaller v, so it can only brighten
      // or widen the beam and never cuts into it.
      if (flash) v = std::min(v, std::sqrt(std::pow((x + 0.5 - 8) / 9.0, 2) + std::pow((y + 0.5 - 16) / (15.5 * width), 2)) * 0.8);
      if (v >= 1) continue;
      double i = std::pow(1 - v, 1.6) * f;
      Rgba col = v < 0.18 ? rgb(255, 255, 255) : v < 0.45 ? rgb(255, 248, 160) : rgb(255, 200, 60);
      // The factor 1.3 with the cap makes the middle of the first frame fully solid instead of a
      // single bright line. In frame 8 the alpha stays below 20.
      c.set(x, y, withAlpha(col, int(std::lround(255 * std::min(1.0, i * 1.3)))));
    }
  return c;
}

Canvas gaddoMissile(int k) {
  Canvas c(48, 48);
  // Puffs shrink from radius 4 at x 12 to 1.6 at x 2, and odd cells shift them back one pixel for
  // a flicker. The hull follows so that it hides the front of the exhaust.
  for (int i = 0; i < 5; ++i)  // exhaust
    fillEllipse(c, 12 - i * 2.5 - (k % 2), 24, 4 - i * 0.6, 3 - i * 0.4, i < 2 ? rgb(255, 230, 120) : rgb(255, 140, 60));
  fillRect(c, 14, 20, 20, 9, rgb(150, 156, 150));
  fillRect(c, 14, 20, 20, 2, rgb(200, 206, 200));
  fillRect(c, 22, 20, 3, 9, rgb(110, 230, 180));
  fillPolygon(c, {34, 20, 42, 24.5, 34, 29}, rgb(200, 70, 50));
  fillPolygon(c, {14, 20, 10, 15, 19, 20}, rgb(100, 106, 100));
  fillPolygon(c, {14, 29, 10, 34, 19, 29}, rgb(100, 106, 100));
  outline(c, kInk);
  return c;
}

Canvas brandCell(int k) {  // the blade along the bottom, its sweep trailing above in streaks
  Canvas c(128, 32);
  const Rgba trail[4] = {rgb(255, 220, 140), rgb(255, 160, 90), rgb(240, 90, 70), rgb(170, 40, 60)};
  for (int band = 0; band < 4; ++band) {
    int y = 24 - band * 4;
    // Higher streaks start later and end sooner, so the trail tapers: the lowest runs from x 24 to
    // 123, the highest from 84 to 105.
    int x0 = 24 + band * 20, x1 = 124 - band * 6;
    for (int x = x0; x < x1; ++x) {
      // Adding k * 9 moves the gaps nine pixels left per cell, and band * 5 staggers them between
      // streaks so that they do not line up.
      bool gap = ((x + k * 9 + band * 5) % 23) < 3;  // gaps run along the streaks as the cells advance
      if (gap) continue;
      c.set(x, y, trail[band]);
      // A darker second row, shortened at both ends, gives the streak pointed tips.
      if (x > x0 + 4 && x < x1 - 4) c.set(x, y + 1, shade(trail[band], 0.8));
    }
  }
  fillPolygon(c, {0, 28, 10, 25, 124, 28.5, 127, 30.5, 124, 32, 10, 32, 0, 32}, rgb(230, 236, 248));
  // The highlight steps down one row past x 120 to follow the blade's sloping tip.
  for (int x = 10; x < 124; ++x) c.set(x, 27 + (x > 120), rgb(255, 255, 255));
  fillRect(c, 0, 24, 4, 8, rgb(200, 40, 40));
  fillRect(c, 8, 22, 2, 10, rgb(240, 200, 80));
  // The glint starts at x 16, 44, 72 and 100 over the four cells. It is six pixels long, so it
  // ends at 105 at the latest, still on the blade.
  int shine = 16 + k * 28;
  for (int i = 0; i < 6; ++i) c.set(shine + i, 29, rgb(255, 240, 200));
  return c;
}

Canvas shotFade(Rgba tint, int k) {  // a hit: a white-hot core, eight rays and a ring that widens and fades
  Canvas c(24, 24);
  // Made for k 0 to 3: the radius goes 4.5, 6.7, 8.9, 11.1, which just fits the 24-pixel cell,
  // while alpha drops from 255 to 105.
  double r = 4.5 + k * 2.2;
  int alpha = 255 - k * 50;
  Rgba hot = shade(tint, 1.7);
  if (k < 2) fillEllipse(c, 12, 12, 4.5 - k * 1.5, 4.5 - k * 1.5, withAlpha(rgb(255, 255, 255), alpha));
  ellipseRing(c, 12, 12, r, r, k < 2 ? 2.4 : 1.6, withAlpha(tint, alpha));
  for (int s = 0; s < 8; ++s) {
    // Even rays are longer than odd ones until the cap at 11.5, which holds them inside the cell.
    // The slow turn of 0.15 per cell keeps the burst moving.
    double a = s * M_PI / 4 + k * 0.15, len = std::min(11.5, s % 2 ? r + 1 : r + 3);
    for (double t = r * 0.4; t < len; t += 0.5)
      c.blend(int(12 + std::cos(a) * t), int(12 + std::sin(a) * t), withAlpha(hot, alpha));
  }
  return c;
}

Canvas disappearCell(int k) {
  Canvas c(54, 54);
  // t runs from 0 in the first of 16 cells to 1 in the last, where alpha is still about a tenth,
  // so the smoke never quite vanishes within the strip.
  double t = k / 15.0;
  int a = int(255 * (1 - t * 0.9));
  for (int p = 0; p < 7; ++p) {  // smoke puffs rising from the foot point (27, 34)
    double ang = p * 2 * M_PI / 7;
    double r = 3 + t * 14;
    double cx = 27 + std::cos(ang) * r, cy = 28 + std::sin(ang) * r * 0.5 - t * 12;
    fillEllipse(c, cx, cy, 6 - t * 3, 5.5 - t * 2.5, withAlpha(mix(rgb(240, 232, 252), rgb(150, 140, 170), t), a));
  }
  for (int s = 0; s < 6; ++s) {  // sparkles drifting up
    double x = 27 + std::sin(s * 2.1 + t * 4) * (6 + s * 2), y = 30 - t * 26 - s * 2;
    // Sparkles that have risen out of the cell are dropped. The limit is 1 rather than 0 because a
    // pixel is also drawn one row above.
    if (y < 1) continue;
    c.blend(int(x), int(y), withAlpha(rgb(255, 250, 200), a));
    c.blend(int(x) + 1, int(y), withAlpha(rgb(255, 220, 140), a / 2));
    c.blend(int(x), int(y) - 1, withAlpha(rgb(255, 220, 140), a / 2));
  }
  if (k < 4) {  // the flash of the defeat over the puffs: a white star, gone in four cells
    double fr = 9 + k * 4;
    int fa = 255 - k * 60;
    radial(c, 27, 24, fr, [&](double d, double ang) {
      // The tenth power gives four thin points, right, down, left and up, at full length fr, and
      // pulls the star in to 0.3 * fr between them.
      double ray = 0.3 + 0.7 * std::pow(std::fabs(std::cos(ang * 2)), 10);
      if (d > fr * ray) return kClear;
      return withAlpha(d < fr * 0.25 ? rgb(255, 255, 255) : rgb(255, 244, 200), int(fa * (1 - 0.5 * d / fr)));
    });
  }
  return c;
}

Canvas dollExplosion(int k) {
  Canvas c(100, 100);
  // Starting from k + 1 means the first of the nine cells already shows a burst of radius 14. The
  // last reaches 48, inside the 50 available.
  double t = (k + 1) / 9.0;
  double r = 10 + t * 38;
  int a = int(255 * std::min(1.0, 1.3 - t));
  radial(c, 50, 50, r, [&](double d, double) {
    if (d > r - 4) return withAlpha(rgb(140, 200, 255), a);
    // Only the first three cells have a filled middle; after that just the four-pixel rim and the
    // ribbons remain.
    if (k < 3) return withAlpha(rgb(230, 245, 255), int(a * (1 - d / r)));
    return kClear;
  });
  for (int s = 0; s < 14; ++s) {  // ribbons and stars
    double ang = s * 2 * M_PI / 14 + 0.3;
    // The noise does not take k, so each piece keeps its share of the radius and flies outwards
    // with the ring instead of jumping about.
    double rr = r * (0.5 + 0.5 * noise01(s, 1, 3));
    int x = int(50 + std::cos(ang) * rr), y = int(50 + std::sin(ang) * rr);
    Rgba col = s % 3 == 0 ? rgb(255, 230, 90) : s % 3 == 1 ? rgb(255, 130, 180) : rgb(120, 190, 255);
    fillRect(c, x - 1, y - 1, 3, 3, withAlpha(col, a));
    c.blend(x, y - 2, withAlpha(col, a)), c.blend(x, y + 2, withAlpha(col, a));
  }
  return c;
}

Canvas missileExplosion(int k) {
  Canvas c(64, 64);
  double t = k / 24.0;
  // The blast reaches its full radius of 30 at t = 0.4, by cell 10; the rest of the 25 cells only
  // burn out and drift up.
  double r = 6 + std::min(1.0, t * 2.5) * 24;
  int smokeA = int(200 * (1 - t)) + 24;
  for (int p = 0; p < 9; ++p) {
    double ang = p * 2 * M_PI / 9 + 0.4;
    double rr = r * 0.55;
    double cx = 32 + std::cos(ang) * rr, cy = 32 + std::sin(ang) * rr - t * 6;
    double pr = r * 0.45;
    Rgba col = t < 0.25 ? rgb(255, 230, 140) : t < 0.5 ? rgb(250, 140, 60) : rgb(90, 84, 90);
    // Puffs are solid while yellow (k under 6) and orange (k under 12), then turn to grey smoke,
    // starting at alpha 124 and thinning to 24.
    fillEllipse(c, cx, cy, pr, pr, withAlpha(col, t < 0.5 ? 255 : smokeA));
  }
  if (t < 0.6) {
    // The core shrinks to nothing as t nears 0.6, so cell 14 is the last to show it. The check
    // above also keeps the radius from going negative.
    double core = r * (0.6 - t);
    fillEllipse(c, 32, 32, core + 2, core + 2, rgb(255, 180, 80));
    fillEllipse(c, 32, 32, core, core, rgb(255, 250, 220));
  }
  return c;
}

Canvas shieldBubble() {
  Canvas c(32, 32);
  radial(c, 16, 16, 14.5, [](double d, double) {
    if (d > 13) return rgb(120, 190, 255, 220);
    return rgb(100, 170, 255, int(40 + 50 * (d / 13)));
  });
  fillEllipse(c, 10, 9, 3, 2, rgb(240, 250, 255, 220));
  return c;
}

Canvas stillclock() {
  Canvas c(128, 128);
  radial(c, 64, 64, 63.5, [](double d, double ang) {
    if (d > 60) return rgb(200, 170, 255, 230);
    // Adding a full turn makes the angle positive, since fmod keeps the sign of its input. The
    // remainder repeats every 30 degrees, giving twelve marks, and both ends are tested because
    // each mark straddles the point where it wraps.
    double tick = std::fmod(ang + 2 * M_PI, M_PI / 6);
    if (d > 52 && (tick < 0.05 || tick > M_PI / 6 - 0.05)) return rgb(255, 240, 190, 230);
    return rgb(150, 120, 230, int(30 + 70 * d / 60));
  });
  for (int i = 0; i < 3; ++i) {
    // Three lines side by side make each hand three pixels thick: the long one points up, the
    // short one right.
    drawLine(c, 64 + i - 1, 64, 64 + i - 1, 22, rgb(255, 245, 200, 230));
    drawLine(c, 64, 64 + i - 1, 96, 64 + i - 1, rgb(255, 245, 200, 230));
  }
  fillEllipse(c, 64, 64, 4, 4, rgb(255, 250, 220, 240));
  return c;
}

Canvas shadowEllipse(int w, int h) {
  Canvas c(w, h);
  fillEllipse(c, w / 2.0, h / 2.0, w / 2.0, h / 2.0, rgb(0, 0, 0, 110));
  return c;
}

Canvas darknessLight() {  // multiplied onto the darkness: dark where the light falls, white outside
  Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      double d = std::sqrt(std::pow(x + 0.5 - 128, 2) + std::pow(y + 0.5 - 128, 2)) / 128.0;
      // A smooth step with no slope at either end, so no ring shows at the centre or the rim.
      // Halfway out it gives 0.25 * 2 = 0.5, and the corners beyond the circle stay white.
      double v = d >= 1 ? 1.0 : d * d * (3 - 2 * d);
      int g = int(std::lround(255 * v));
      c.set(x, y, rgb(g, g, g));
    }
  return c;
}

Canvas arrow(Rgba col, bool twin) {
  int w = twin ? 64 : 48;
  Canvas c(w, 32);
  auto head = [&](double x0) {
    fillPolygon(c, {x0, 4, x0 + 18, 16, x0, 28, x0 + 4, 16}, col);
    fillPolygon(c, {x0 + 1, 6, x0 + 15, 16, x0 + 4, 16}, shade(col, 1.3));
  };
  if (twin) {
    fillRect(c, 4, 12, 22, 8, col);
    fillRect(c, 4, 12, 22, 2, shade(col, 1.3));
    head(24), head(40);
  } else {
    fillRect(c, 4, 12, 24, 8, col);
    fillRect(c, 4, 12, 24, 2, shade(col, 1.3));
    head(26);
  }
  outline(c, kInk);
  // The order counts: the ink line goes on first, and the pale line is then applied to the already
  // inked picture.
  outline(c, rgb(255, 255, 255, 160));
  return c;
}

Canvas floorGlow(Rgba col) {  // added over the floor under a standing tower: black adds nothing
  Canvas c(32, 32, rgb(0, 0, 0));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      int e = std::min(std::min(x, y), std::min(31 - x, 31 - y));
      // e is the distance to the nearest border. The glow peaks one pixel in, then falls from 0.28
      // at e = 3 to 0.07 at e = 6 and to nothing from 7 on.
      double v = e == 1 ? 1.0 : e == 2 ? 0.7 : e == 0 ? 0.45 : (e < 7 ? 0.35 * (7 - e) / 5.0 : 0);
      double d = std::sqrt(std::pow(x + 0.5 - 16, 2) + std::pow(y + 0.5 - 16, 2));
      // A ring of radius 9; taking the maximum means it never darkens the border glow.
      if (std::fabs(d - 9) < 0.8) v = std::max(v, 0.8);
      c.set(x, y, rgb(int(col.r * v), int(col.g * v), int(col.b * v)));
    }
  return c;
}

Canvas rangeDisc(Rgba col) {
  Canvas c(512, 512);
  // Tests run from the rim inwards, so their order matters. The fill rises from alpha 36 at the
  // centre to 66 at the bright edge.
  radial(c, 256, 256, 256, [&](double d, double) {
    if (d > 249) return withAlpha(shade(col, 1.2), 200);
    if (d > 245) return withAlpha(col, 120);
    return withAlpha(col, int(36 + 30 * d / 245));
  });
  return c;
}

Canvas pentagram() {
  Canvas c(28, 28);
  Rgba gold = rgb(255, 190, 90), pale = rgb(255, 235, 170);
  ellipseRing(c, 14, 14, 13.5, 13.5, 1.2, gold);
  ellipseRing(c, 14, 14, 11, 11, 1.0, shade(gold, 0.7));
  for (int k = 0; k < 5; ++k) {
    // Each line advances 144 degrees, joining every second of the five points. Five steps make two
    // full turns, so the star closes at the top where it began.
    double a0 = -M_PI / 2 + k * 4 * M_PI / 5, a1 = -M_PI / 2 + (k + 1) * 4 * M_PI / 5;
    drawLine(c, int(14 + 10.5 * std::cos(a0)), int(14 + 10.5 * std::sin(a0)), int(14 + 10.5 * std::cos(a1)),
             int(14 + 10.5 * std::sin(a1)), pale);
  }
  return c;
}

}  // namespace

int makeShots(const Paths& p) {
  const std::string b = p.data + "/data/img/game/bullet/", e = p.data + "/data/img/game/effect/";
  std::vector<SheetItem> sheet;
  int n = 0;
  // Both helpers write the file, add the picture to the contact sheet and count it, so n covers
  // game pictures only, 17 in all, and not the sheet itself.
  auto bmp = [&](const std::string& path, const std::string& label, const Canvas& c) {
    writeBmp(path, c), sheet.push_back({label, c}), ++n;
  };
  auto png = [&](const std::string& path, const std::string& label, const Canvas& c) {
    writePng(path, c), sheet.push_back({label, c}), ++n;
  };
  std::vector<Canvas> cells;
  for (int k = 0; k < 16; ++k) cells.push_back(soulCell(k));
  bmp(p.data + "/data/img/game/etc/dot_soul_img.bmp", "soul", strip(cells, 4));
  cells.clear();
  for (int k = 0; k < 4; ++k) cells.push_back(missileCell(k));
  bmp(b + "dot_missile_img.bmp", "missile", strip(cells, 2));
  for (int level = 0; level < 3; ++level) {
    cells.clear();
    for (int k = 0; k < 9; ++k) cells.push_back(pyraCell(level, k));
    bmp(b + "dot_pyra_0" + std::to_string(level) + "_img.bmp", "pyra " + std::to_string(level), strip(cells, 3));
  }
  bmp(b + "dot_talisman_img.bmp", "talisman", talisman());
  png(b + "dot_bullet_doll_img.png", "doll", doll());
  cells.clear();
  // Two cells per frame, flash then beam: k = 5 is the beam of frame 2. Nine frames fill 18 cells,
  // and two empty ones complete the grid of 4 by 5.
  for (int k = 0; k < 20; ++k) cells.push_back(k < 18 ? laserCell(k / 2, k % 2 == 0) : Canvas(32, 32));
  png(b + "fenno_laser_img.png", "laser", strip(cells, 4));
  cells.clear();
  for (int k = 0; k < 4; ++k) cells.push_back(gaddoMissile(k));
  bmp(b + "gaddo_missile_img.bmp", "gaddo missile", strip(cells, 2));
  cells.clear();
  for (int k = 0; k < 4; ++k) cells.push_back(brandCell(k));
  bmp(b + "zirel_brand_img.bmp", "brand", strip(cells, 1));

  for (int red = 0; red < 2; ++red) {
    cells.clear();
    for (int k = 0; k < 4; ++k) cells.push_back(shotFade(red ? rgb(255, 90, 70) : rgb(110, 255, 120), k));
    png(e + (red ? "dot_4F_red_shot_fade_img.png" : "dot_4F_green_shot_fade_img.png"), red ? "red hit" : "green hit", strip(cells, 2));
  }
  cells.clear();
  for (int k = 0; k < 16; ++k) cells.push_back(disappearCell(k));
  png(e + "effect_enemy_disappear_img.png", "disappear", strip(cells, 4));
  png(e + "dot_shield_img.png", "shield", shieldBubble());
  png(e + "vexa_stillclock_img.png", "stillclock", stillclock());
  cells.clear();
  for (int k = 0; k < 9; ++k) cells.push_back(dollExplosion(k));
  png(e + "effect_doll_explosion_img.png", "doll burst", strip(cells, 3));
  cells.clear();
  for (int k = 0; k < 25; ++k) cells.push_back(missileExplosion(k));
  png(e + "effect_missile_explosion_img.png", "blast", strip(cells, 5));
  writeContactSheet(p.sheets + "/shots_effects.png", sheet, rgb(52, 60, 70), 1);
  return n;
}

int makeMarkers(const Paths& p) {
  const std::string sys = p.data + "/data/img//game/system/";
  std::vector<SheetItem> sheet;
  int n = 0;
  auto png = [&](const std::string& path, const std::string& label, const Canvas& c, bool opaque = false) {
    // The opaque form is for pictures that are multiplied or added, where white or black already
    // means no change and alpha has no part.
    opaque ? writePngOpaque(path, c) : writePng(path, c);
    sheet.push_back({label, c}), ++n;
  };
  png(sys + "shadow_lamp_00_img.png", "darkness light", darknessLight(), true);
  png(sys + "shadow_chara_small_img.png", "shadow small", shadowEllipse(16, 8));
  png(sys + "shadow_chara_big_img.png", "shadow big", shadowEllipse(34, 22));
  const char* names[4] = {"red", "green", "blue", "yellow"};
  const Rgba cols[4] = {rgb(230, 60, 50), rgb(70, 200, 80), rgb(70, 130, 240), rgb(250, 210, 50)};
  for (int k = 0; k < 4; ++k) {
    png(sys + "arrow_" + names[k] + "_img.png", std::string("arrow ") + names[k], arrow(cols[k], false));
    png(sys + "double_arrow_" + names[k] + "_img.png", std::string("double ") + names[k], arrow(cols[k], true));
  }
  const char* levels[3] = {"green", "yellow", "red"};
  const Rgba lc[3] = {rgb(80, 255, 120), rgb(255, 230, 80), rgb(255, 90, 80)};
  for (int k = 0; k < 3; ++k) {
    png(sys + "tower_floor_" + levels[k] + "_img.png", std::string("floor ") + levels[k], floorGlow(lc[k]), true);
    png(sys + "tower_range_" + levels[k] + "_img.png", std::string("range ") + levels[k], rangeDisc(lc[k]));
  }
  png(p.data + "/data/img//game/map/pentagram_img.png", "pentagram", pentagram());
  writeContactSheet(p.sheets + "/markers.png", sheet, rgb(60, 80, 60), 1, 1800);
  return n;
}
