/*
 * Turns a text record into finished sprite sheets for enemies and towers. A builder chosen by the
 * record's body or kind assembles a Rig from balls, cones, sticks and dots, placed by distance
 * forward, distance sideways and height; the rig is then drawn for one facing, outlined and copied
 * into its cell. Enemy rigs are rebuilt for each animation frame, while a tower has a single pose.
 * Enemy builders also store the head's position in the rig, and enemyFace needs it to find the
 * portrait.
 */
#include "characters.h"

#include <cmath>
#include <cstdio>

namespace {

struct Colours {
  Rgba main, second, accent, skin, eye;
  bool glow;
};

Colours coloursOf(const Record& r) {
  Colours c;
  c.main = r.color("main");
  c.second = r.color("second");
  c.accent = r.color("accent");
  // The skin falls back to c.main, so main has to be read before this line.
  c.skin = r.color("skin", c.main);
  c.eye = r.color("eye");
  c.glow = r.num("glow", 0) != 0;
  return c;
}

// Leg swing over the four-frame walk: frames 0 and 2 are the passing poses, 1 and 3 the opposite
// strides. It is indexed by frame unchecked, so frame must stay within 0..3.
constexpr double kSwing[4] = {0, 1, 0, -1};

void eyes(Rig& g, double headZ, double head, Rgba eye, bool tall) {
  for (int side : {-1, 1}) {
    // Eyes sit at fixed shares of the head radius, so they follow its size: head = 5 puts them 4.5
    // forward and 2.1 to each side.
    double b = side * head * 0.42;
    g.dot(head * 0.9, b, headZ - head * 0.05, eye, 0, 0);
    if (tall) g.dot(head * 0.9, b, headZ - head * 0.05 - 1, eye, 0, 0);
  }
}

void humanoid(Rig& g, const Record& r, const Colours& c, int frame) {
  double head = r.num("head", 4.5), legs = r.num("legs", 3);
  double tw = 6, th = 5;
  // Both numbers must be read: "7x" converts only one and fails, while a record without torso gets
  // 6 by 5.
  if (std::sscanf(r.str("torso", "6x5").c_str(), "%lfx%lf", &tw, &th) != 2) r.fail("torso= wants WxH");
  bool robe = r.num("robe", 0) != 0;
  std::string hat = r.str("hat", "none"), carry = r.str("carry", "none");
  // Short legs still take a visible step: legs = 3 gives a reach of 1.35, but legs = 2 would give
  // 0.9 and is raised to 1.
  double swing = kSwing[frame] * std::max(1.0, legs * 0.45);
  double lift = (frame % 2 == 0) ? 0.5 : 0;  // the body rides higher as the legs pass
  double td = tw * 0.7;
  // Heights stack from the ground up, so a change to legs or torso carries everything above along.
  // With the defaults, frame 0 has hip 3.5, shoulder 8.5 and headZ 12.325.
  double hip = legs + lift, shoulder = hip + th;
  double headZ = shoulder + head * 0.85;
  g.headA = 0, g.headB = 0, g.headZ = headZ;

  if (robe) {
    for (int side : {-1, 1})
      g.ball(side * swing * 0.6 + 0.5, side * tw * 0.2, 0.8, 1.3, 1.2, 0.9, shade(c.second, 0.8));
    // The skirt's centre and radius are tied together so that its lower end stays 0.6 below ground
    // level at any hip height, hiding all but the feet.
    g.ball(0, kSwing[frame] * 0.3, hip * 0.55, td * 0.62, tw * 0.62, hip * 0.55 + 0.6, c.main);
    g.ball(0, 0, hip + th * 0.5, td * 0.5, tw * 0.5, th * 0.55, c.main, 0.01);
  } else {
    for (int side : {-1, 1}) {
      double s = side * swing;
      // Only the foot that is forward in a stride frame is raised: side 1 in frame 1, side -1 in
      // frame 3.
      double up = (s > 0 && frame % 2 == 1) ? 0.6 : 0;
      // The extra 0.6 of radius makes the leg reach past the hip line, which closes the gap when
      // lift raises the body by 0.5.
      g.ball(s * 0.8, side * tw * 0.22, legs * 0.5 + up, 1.2, 1.2, legs * 0.5 + 0.6, c.second);
    }
    g.ball(0, 0, hip + th * 0.5, td * 0.5, tw * 0.5, th * 0.55, c.main);
  }
  // arms swing against the legs
  for (int side : {-1, 1}) {
    double s = -side * swing * 0.7;
    double b = side * (tw * 0.5 + 0.6);
    g.ball(s, b, hip + th * 0.55, 1.1, 1.1, th * 0.38, shade(c.main, 0.9));
    g.ball(s * 1.1, b, hip + th * 0.15, 0.8, 0.8, 0.8, c.skin, 0.02);
  }
  // Carried items are optional extras: a value that matches none of these tests draws nothing and
  // is not rejected.
  if (carry == "sack") g.ball(-td * 0.5 - head * 0.45, 0, hip + th * 0.75, head * 0.7, head * 0.8, head * 0.8, rgb(150, 118, 70));
  if (carry == "sword") {
    double b = tw * 0.5 + 1.2;
    g.stick(swing * 0.3 + 0.5, b, hip + th * 0.2, head * 1.6, b + 0.5, hip + th + head * 1.3, rgb(220, 226, 236), 1, 0.2);
    g.stick(0.2, b - 1.2, hip + th * 0.35, 0.2, b + 1.2, hip + th * 0.35, c.accent, 1, 0.21);
  }
  if (carry == "spear" || carry == "staff") {
    double b = tw * 0.5 + 1.2;
    // Spear and staff share this shaft, from just above the ground to over the head; only the tip
    // differs.
    g.stick(0.8, b, 0.5, 0.8, b, headZ + head * 1.4, rgb(120, 86, 50), 1, 0.2);
    if (carry == "spear") g.cone(0.8, b, headZ + head * 1.2, 1.1, 0.8, b, headZ + head * 2.4, rgb(220, 226, 236), 0.21);
    else g.ball(0.8, b, headZ + head * 1.5, 1.4, 1.4, 1.4, c.accent, 0.21);
  }

  Rgba headCol = c.skin;
  if (hat == "hood") headCol = c.main;
  if (hat == "helm") headCol = c.accent;
  if (hat == "skull") headCol = c.skin;
  g.ball(0, 0, headZ, head, head, head * 0.95, headCol, 0.03);
  // The default head of 4.5 gets a single dot per eye; from 5 up a second one goes below it.
  bool tallEyes = head >= 5;
  if (hat == "hood") {
    g.ball(-head * 0.65, 0, headZ + head * 0.55, head * 0.55, head * 0.45, head * 0.45, c.main, -0.2);
    Part face;
    g.ball(head * 0.55, 0, headZ - head * 0.12, head * 0.45, head * 0.62, head * 0.58, c.skin, 0.06);
    // The flags apply to the part added last, so no other part may be added between the ball and
    // these two lines.
    g.parts.back().facingOnly = true;
    g.parts.back().flat = true;
    eyes(g, headZ, head, c.eye, tallEyes);
  } else if (hat == "pointy") {
    eyes(g, headZ, head, c.eye, tallEyes);
    g.ball(0, 0, headZ + head * 0.5, head * 1.3, head * 1.3, head * 0.18, shade(c.main, 0.85), 0.3);
    g.cone(0, 0, headZ + head * 0.55, head * 0.75, -head * 0.55, 0, headZ + head * 1.75, c.main, 0.31);
    g.ball(0, 0, headZ + head * 0.62, head * 0.8, head * 0.8, head * 0.16, c.accent, 0.305);
    g.parts.back().flat = true;
  } else if (hat == "brim") {
    eyes(g, headZ, head, c.eye, tallEyes);
    g.ball(0, 0, headZ + head * 0.62, head * 1.3, head * 1.3, head * 0.12, c.accent, 0.3);
    g.ball(-0.3, 0, headZ + head * 0.95, head * 0.7, head * 0.7, head * 0.45, shade(c.accent, 0.92), 0.31);
  } else if (hat == "helm") {
    for (int side : {-1, 1}) {
      // A helm skips eyes() and shows two dots per side at one height instead, which read as a
      // slit.
      g.dot(head * 0.92, side * head * 0.3, headZ, c.eye, 0, 0);
      g.dot(head * 0.92, side * head * 0.6, headZ, c.eye, 0, 0);
    }
    g.ball(-0.2, 0, headZ + head * 0.95, head * 0.3, head * 0.3, head * 0.45, c.main, 0.3);
  } else if (hat == "hair") {
    g.ball(-head * 0.3, 0, headZ + head * 0.3, head * 1.02, head * 1.08, head * 0.82, c.accent, 0.04);
    g.ball(-head * 0.9, 0, headZ - head * 0.6, head * 0.5, head * 0.8, head * 0.8, shade(c.accent, 0.85), -0.3);
    eyes(g, headZ, head, c.eye, tallEyes);
  } else if (hat == "ears") {
    for (int side : {-1, 1})
      g.cone(-0.3, side * head * 0.6, headZ + head * 0.55, head * 0.38, -0.6, side * head * 0.85, headZ + head * 1.7, c.main, 0.2);
    eyes(g, headZ, head, c.eye, tallEyes);
  } else if (hat == "horns") {
    for (int side : {-1, 1})
      g.cone(0, side * head * 0.7, headZ + head * 0.5, head * 0.3, -0.4, side * head * 1.2, headZ + head * 1.6, c.accent, 0.2);
    eyes(g, headZ, head, c.eye, tallEyes);
  } else if (hat == "skull") {
    for (int side : {-1, 1}) {
      g.dot(head * 0.9, side * head * 0.4, headZ, c.eye, 0, 0);
      g.dot(head * 0.9, side * head * 0.4, headZ - 1, rgb(30, 20, 30), 0, 0);
    }
  } else {
    // Any other hat value, "none" included, ends here with a bare head; unlike an unknown body, it
    // is not an error.
    eyes(g, headZ, head, c.eye, tallEyes);
  }
}

void beast(Rig& g, const Record& r, const Colours& c, int frame) {
  double len = r.num("len", 14), wid = r.num("wid", 8), bh = r.num("bodyh", 6), legs = r.num("legs", 4);
  double head = r.num("head", 4.5);
  double s = kSwing[frame] * 1.6;
  double lift = (frame % 2 == 0) ? 0.5 : 0;
  for (int fa : {-1, 1})
    for (int side : {-1, 1}) {
      // Diagonal pairs move together, as in a trot: the front leg on one side has the same sign as
      // the rear leg on the other.
      double sw = (fa * side > 0 ? s : -s);
      g.ball(fa * len * 0.3 + sw, side * wid * 0.3, legs * 0.5, 1.3, 1.3, legs * 0.5 + 0.6, shade(c.main, 0.8));
    }
  double bodyZ = legs + bh * 0.5 + lift;
  g.ball(0, 0, bodyZ, len * 0.5, wid * 0.5, bh * 0.5, c.main);
  g.ball(0.5, 0, bodyZ - bh * 0.25, len * 0.35, wid * 0.35, bh * 0.3, c.second, 0.02);
  // The tail's tip rises and falls with the stride, by up to 0.64 either way.
  g.stick(-len * 0.5, 0, bodyZ + 1, -len * 0.5 - 3, 0, bodyZ + 3 + s * 0.4, c.accent, 1, -0.1);
  double headA = len * 0.5 + head * 0.1, headZ = bodyZ + bh * 0.35;
  g.headA = headA, g.headZ = headZ;
  g.ball(headA, 0, headZ, head, head * 0.95, head * 0.9, c.main, 0.1);
  g.ball(headA + head * 0.8, 0, headZ - head * 0.35, head * 0.55, head * 0.5, head * 0.45, c.second, 0.12);
  for (int side : {-1, 1}) {
    g.cone(headA - head * 0.2, side * head * 0.55, headZ + head * 0.6, head * 0.3, headA - head * 0.5, side * head * 0.7, headZ + head * 1.5, c.accent, 0.11);
    // The two values after the colour match the centre of the head ball, here headA and 0. Bodies
    // whose head sits over the middle pass 0, 0, so moving a head means changing both.
    g.dot(headA + head * 0.8, side * head * 0.45, headZ + head * 0.2, c.eye, headA, 0, 0.13);
  }
}

void bird(Rig& g, const Record& r, const Colours& c, int frame) {
  double len = r.num("len", 9), wid = r.num("wid", 7), bh = r.num("bodyh", 5), head = r.num("head", 3.5);
  // The body bobs once per cycle: with hover = 4 the four frames give 4.5, 5, 4.5 and 4.
  double hover = r.num("hover", 4) + (frame == 1 ? 1 : frame == 3 ? -0 : 0.5);
  // Wing height relative to the body, highest in frame 0 and lowest in frame 2.
  constexpr double flap[4] = {2.5, 0.5, -1.5, 0.5};
  g.stick(0.5, -1, hover - bh * 0.5, 0.5, -1, 0.5, shade(c.accent, 0.8));
  g.stick(0.5, 1, hover - bh * 0.5, 0.5, 1, 0.5, shade(c.accent, 0.8));
  double bodyZ = hover + bh * 0.5;
  g.ball(-len * 0.55, 0, bodyZ + 0.5, 2.2, 1.6, 1.0, shade(c.main, 0.85), -0.05);
  g.ball(0, 0, bodyZ, len * 0.5, wid * 0.5, bh * 0.5, c.main);
  g.ball(0.8, 0, bodyZ - 0.8, len * 0.3, wid * 0.3, bh * 0.3, c.second, 0.02);
  // Each wing's centre lies 1.8 outside the body but its half width is 2.6, so the two overlap and
  // no gap shows while flapping.
  for (int side : {-1, 1})
    g.ball(-0.5, side * (wid * 0.5 + 1.8), bodyZ + flap[frame], len * 0.38, 2.6, 1.0, shade(c.main, 1.1), 0.03);
  double headA = len * 0.45, headZ = bodyZ + bh * 0.55;
  g.headA = headA, g.headZ = headZ;
  g.ball(headA, 0, headZ, head, head, head * 0.95, c.main, 0.1);
  g.cone(headA + head * 0.7, 0, headZ - head * 0.2, 1.0, headA + head * 1.9, 0, headZ - head * 0.4, c.accent, 0.12);
  for (int side : {-1, 1}) g.dot(headA + head * 0.75, side * head * 0.5, headZ + head * 0.2, c.eye, headA, 0, 0.13);
}

void blob(Rig& g, const Record& r, const Colours& c, int frame) {
  double rad = r.num("r", 7);
  constexpr double sq[4] = {1.0, 1.12, 1.0, 0.9};
  // Squash and stretch: the width is multiplied and the height divided by the same factor. For r =
  // 7, frame 1 is 7.84 wide and 5 high in radius, frame 3 is 6.3 and about 6.2. Using rz as the
  // centre height as well keeps the underside on the ground.
  double rx = rad * sq[frame], rz = rad / sq[frame] * 0.8;
  g.headA = 0, g.headZ = rz;
  g.ball(0, 0, rz, rx, rx, rz, c.main);
  g.ball(rad * 0.3, 0, rz * 0.6, rx * 0.6, rx * 0.7, rz * 0.45, c.second, 0.02);
  g.ball(-rad * 0.2, -rad * 0.3, rz * 1.75, 1.2, 1.2, 1.2, c.accent, -0.5);
  g.parts.back().flat = true;
  for (int side : {-1, 1}) {
    g.dot(rx * 0.85, side * rad * 0.35, rz * 1.05, c.eye, 0, 0);
    g.dot(rx * 0.85, side * rad * 0.35, rz * 1.05 - 1, c.eye, 0, 0);
  }
}

void wisp(Rig& g, const Record& r, const Colours& c, int frame) {
  double rad = r.num("r", 6.5);
  constexpr double bob[4] = {0, 1, 2, 1};
  // Adding the radius makes hover the clearance under the body rather than the height of its
  // centre.
  double z = r.num("hover", 5) + rad + bob[frame];
  // Any value other than "up" makes the tail trail downwards.
  bool up = r.str("tail", "up") == "up";
  g.headA = 0, g.headZ = z;
  for (int k = 3; k >= 1; --k) {
    // Neighbouring tail balls are a quarter turn apart, so the wobble travels along the tail as
    // frames advance. Four frames make a full turn, which lets the animation loop without a jump.
    double wob = std::sin((frame + k) * M_PI / 2) * 1.2;
    double tz = up ? z + rad * 0.55 * k : z - rad * 0.45 * k;
    g.ball(-rad * 0.45 * k, wob, tz, rad * (1 - 0.22 * k), rad * (1 - 0.22 * k), rad * (1 - 0.22 * k), k == 1 ? c.main : c.accent, -0.3 * k);
  }
  g.ball(0, 0, z, rad, rad, rad * 0.95, c.main);
  g.ball(rad * 0.3, 0, z - rad * 0.15, rad * 0.55, rad * 0.55, rad * 0.5, c.second, 0.02);
  g.parts.back().flat = true;
  for (int side : {-1, 1}) {
    g.dot(rad * 0.92, side * rad * 0.38, z, c.eye, 0, 0);
    g.dot(rad * 0.92, side * rad * 0.38, z - 1, c.eye, 0, 0);
  }
}

}  // namespace

Rig enemyRig(const Record& r, int frame) {
  Colours c = coloursOf(r);
  Rig g;
  std::string body = r.need("body");
  if (body == "humanoid") humanoid(g, r, c, frame);
  else if (body == "beast") beast(g, r, c, frame);
  else if (body == "bird") bird(g, r, c, frame);
  else if (body == "blob") blob(g, r, c, frame);
  else if (body == "wisp") wisp(g, r, c, frame);
  else r.fail("unknown body=" + body);
  return g;
}

// Glowing eyes stay bright after the outline pass: they are re-set on top.
static Canvas renderEnemy(const Record& r, int facing, int frame, int w, int h) {
  Canvas cell(w, h);
  drawRig(cell, enemyRig(r, frame), facing, w / 2.0, h - 6);
  // The outline is drawn while the cell is still separate, so a sprite near the border cannot put
  // a rim into its neighbour's cell.
  outline(cell, kInk);
  return cell;
}

Canvas enemyStrip(const Record& r, int w, int h) {
  // Frames run across and facings down: with 48-pixel cells, facing 2 and frame 3 start at x =
  // 144, y = 96.
  Canvas strip(w * 4, h * 8);
  for (int facing = 0; facing < 8; ++facing)
    for (int frame = 0; frame < 4; ++frame) copyInto(strip, renderEnemy(r, facing, frame, w, h), frame * w, facing * h);
  return strip;
}

Canvas enemyFace(const Record& r, int w, int h) {
  // The margin gives a large head or hat more room than a normal cell has. The result is 16 by 16
  // whatever w and h are.
  Canvas big(w + 16, h + 16);
  Rig g = enemyRig(r, 0);
  drawRig(big, g, 4, big.w / 2.0, big.h - 14);
  outline(big, kInk);
  double sx, sy;
  // Facing and anchor must equal those given to drawRig above, or the cut misses the head. The
  // projected point lands in the middle of the crop, and any part of it beyond the canvas comes
  // out clear.
  projectPoint(4, g.headA, g.headB, g.headZ, big.w / 2.0, big.h - 14, &sx, &sy);
  Canvas face = crop(big, int(std::lround(sx)) - 8, int(std::lround(sy)) - 8, 16, 16);
  // keep the cut clean: pixels on the border that belong to the body below are cleared
  return face;
}

static Rig towerRig(const Record& r) {
  Rgba body = r.color("body"), trim = r.color("trim"), accent = r.color("accent"), glow = r.color("glow");
  std::string kind = r.need("kind");
  bool tall = r.num("tall", 0) != 0;
  Rig g;
  double legs = 5, tw = 12, th = tall ? 15 : 11, head = 5.5;
  // Body parts and tools are placed from these two heights, so tall lifts them together: shoulder
  // goes from 18.5 to 22.5 and headZ from 22.625 to 26.625.
  double shoulder = 2.5 + legs + th, headZ = shoulder + head * 0.75;
  g.ball(0, 0, 1.0, 9, 9, 1.0, trim);  // the stone plinth it rises with
  g.ball(0, 0, 2.0, 7, 7, 0.6, shade(body, 0.85), 0.01);
  for (int side : {-1, 1}) g.ball(0, side * 3, 2.5 + legs * 0.5, 2.2, 2.2, legs * 0.5 + 0.5, trim, 0.02);
  g.ball(0, 0, 2.5 + legs + th * 0.5, 4.2, tw * 0.5, th * 0.55, body, 0.03);
  g.ball(2.8, 0, 2.5 + legs + th * 0.55, 1.2, 2.0, 1.6, glow, 0.04);  // core rune on the chest
  g.parts.back().flat = true;
  g.parts.back().facingOnly = true;
  for (int side : {-1, 1}) {
    g.ball(0.5, side * (tw * 0.5 + 1.8), shoulder - 1, 2.3, 2.3, 2.0, trim, 0.05);
    g.ball(1.0, side * (tw * 0.5 + 2.0), shoulder - th * 0.55, 2.0, 2.0, th * 0.35, body, 0.05);
  }
  g.ball(0, 0, shoulder - 1.5, 2.6, tw * 0.5 + 0.5, 1.2, accent, 0.055);  // the maker's sash
  g.ball(0, 0, headZ, head, head, head * 0.85, shade(body, 1.1), 0.06);
  g.ball(-0.5, 0, headZ + head * 0.6, head * 0.8, head * 0.9, head * 0.35, accent, 0.07);  // the maker's colour
  g.ball(head * 0.72, 0, headZ + 0.2, 0.6, head * 0.62, 1.1, rgb(30, 24, 36), 0.08);  // the visor the eyes shine from
  g.parts.back().facingOnly = true;
  g.parts.back().flat = true;
  // Each eye is two dots, one unit apart in height, set on the dark visor added just before.
  g.dot(head * 0.95, -1.2, headZ - 0.3, glow, 0, 0, 0.1);
  g.dot(head * 0.95, 1.2, headZ - 0.3, glow, 0, 0, 0.1);
  g.dot(head * 0.95, -1.2, headZ + 0.7, glow, 0, 0, 0.1);
  g.dot(head * 0.95, 1.2, headZ + 0.7, glow, 0, 0, 0.1);
  // Slightly outside the arm, whose centre is at tw * 0.5 + 2.0; the lantern, launcher and blade
  // are placed from it.
  double hb = tw * 0.5 + 2.2;  // right hand
  if (kind == "lantern") {
    // The pole ends exactly where the lamp is centred, so both heights have to change together.
    g.stick(3, hb, 3, 3, hb, headZ + 9, rgb(110, 80, 50), 1, 0.2);
    g.ball(3, hb, headZ + 9, 2.4, 2.4, 2.4, glow, 0.21);
    g.ball(3, hb, headZ + 9, 1.2, 1.2, 1.2, rgb(255, 255, 255), 0.22);
    g.parts.back().flat = true;
  } else if (kind == "brazier") {
    g.ball(0, 0, headZ + head * 0.9, 3.4, 3.4, 1.2, trim, 0.2);
    g.ball(0, 0, headZ + head * 0.9 + 2.5, 2.6, 2.6, 2.6, glow, 0.21);
    g.cone(0, 0, headZ + head * 0.9 + 3, 1.8, -0.5, 0, headZ + head * 0.9 + 8, accent, 0.22);
  } else if (kind == "talisman") {
    // Three paper strips at -3, 0 and 3 hang from the cord, which runs a little wider, from -5 to
    // 5.
    for (int k = -1; k <= 1; ++k)
      g.stick(2.5, k * 3.0, shoulder - 1, 2.8, k * 3.0, shoulder - 6, rgb(250, 244, 220), 2, 0.2);
    g.stick(2.4, -5, shoulder, 2.4, 5, shoulder, accent, 1, 0.21);
  } else if (kind == "clock") {
    // The dial has the same height as the chest rune but lies further forward and is larger, so it
    // takes the rune's place. Both hands start from its centre.
    g.ball(3.6, 0, 2.5 + legs + th * 0.55, 1.0, 3.4, 3.2, rgb(250, 246, 226), 0.2);
    g.parts.back().facingOnly = true;
    g.stick(4.4, 0, 2.5 + legs + th * 0.55, 4.4, 0, 2.5 + legs + th * 0.55 + 2.5, rgb(40, 30, 50), 1, 0.3);
    g.stick(4.4, 0, 2.5 + legs + th * 0.55, 4.4, 1.8, 2.5 + legs + th * 0.55, rgb(40, 30, 50), 1, 0.3);
    g.cone(-0.5, 0, headZ + head * 0.7, 3.2, -2.5, 0, headZ + head * 2.6, accent, 0.2);
  } else if (kind == "puppet") {
    g.stick(1, -6, headZ + 6, 1, 6, headZ + 6, rgb(120, 86, 50), 1, 0.2);
    // Both strings hang from the ends of the bar, but only the one at +6 carries a doll, whose top
    // overlaps the string's end.
    for (int side : {-1, 1}) g.stick(1, side * 6, headZ + 6, 1, side * 6, shoulder - 4, rgb(230, 230, 240), 1, 0.21);
    g.ball(1, 6, shoulder - 5, 1.6, 1.6, 2.0, accent, 0.22);
  } else if (kind == "lens") {
    g.stick(0, 0, headZ, head + 3, 0, headZ, trim, 3, 0.2);
    g.ball(head + 3.5, 0, headZ + 1, 1.0, 2.6, 2.6, glow, 0.21);
  } else if (kind == "launcher") {
    g.ball(-0.5, hb - 0.5, shoulder + 2, 5.0, 2.4, 2.2, trim, 0.2);
    g.ball(4.2, hb - 0.5, shoulder + 2, 1.0, 1.6, 1.6, accent, 0.21);
  } else if (kind == "blade") {
    g.stick(2, hb + 1, shoulder - 3, 6, hb + 2, shoulder + 16, rgb(226, 232, 244), 2, 0.2);
    g.stick(1, hb - 1, shoulder - 2, 3, hb + 3, shoulder - 2, accent, 1, 0.21);
  } else {
    // The name is checked only here, after the shared body is built, so a new kind needs its own
    // branch above.
    r.fail("unknown kind=" + kind);
  }
  return g;
}

Canvas towerStrip(const Record& r, int w, int h) {
  // The rig depends on neither facing nor frame, so one serves all eight cells.
  Rig g = towerRig(r);
  Canvas strip(w * 4, h * 2);
  for (int facing = 0; facing < 8; ++facing) {
    Canvas cell(w, h);
    drawRig(cell, g, facing, w / 2.0, h - 8);
    outline(cell, kInk);
    // Facings fill two rows of four: facing 5 goes to column 1 of the second row.
    copyInto(strip, cell, (facing % 4) * w, (facing / 4) * h);
  }
  return strip;
}
