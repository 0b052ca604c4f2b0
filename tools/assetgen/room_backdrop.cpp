// The menus' background: the billiard room rendered by a small ray tracer:
// a table under its lamp, balls racked for a break, panelled walls, a plank
// floor and the warm glow of the fire from the left.

#include "tools/assetgen/room_backdrop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {

// Holds positions, directions and colours alike, which is why two of them can also be multiplied
// component by component. It is separate from the V3 of mesh_builder.h; including that header here
// would make the name ambiguous.
struct V3 {
  float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
V3 operator*(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The argument must not be zero, as there is no fallback direction here.
V3 Unit(V3 a) { return a * (1.0f / std::sqrt(Dot(a, a))); }
V3 Rgb(uint32_t hex) { Colour c = Hex(hex); return {c.r, c.g, c.b}; }

enum Material { kFloor, kBackWall, kSideWall, kCeiling, kCloth, kCushion, kRail, kApron, kLeg, kShade,
                kRod, kFrame, kPainting, kBall, kHearth, kNone };

struct Box {
  V3 lo, hi;
  Material m;
};
struct Ball {
  V3 c;
  V3 colour;
};

// The nearest surface met so far. The huge starting t lets any real hit replace it. The index
// points into balls when m is kBall and into boxes for other solids; the room's own planes leave
// it at -1.
struct Hit {
  float t = 1e30f;
  V3 n;
  Material m = kNone;
  int index = -1;
};

// Room: x across, y up, z towards the viewer; the table stands at the origin.
constexpr float kRoomX = 5.2f, kBackZ = -3.6f, kFrontZ = 6.0f, kCeilingY = 3.3f;
constexpr float kClothY = 0.80f, kHalfL = 1.27f, kHalfW = 0.635f, kBallR = 0.0286f;

struct Scene {
  std::vector<Box> boxes;
  std::vector<Ball> balls;
  std::vector<V3> lamps;  // points under the shade
  V3 fire{-kRoomX + 0.35f, 0.45f, -1.2f};
  std::vector<V3> pictureLights;
};

Scene Build() {
  Scene s;
  // Bed, cushions, rails, apron and legs.
  s.boxes.push_back({{-kHalfL, 0.70f, -kHalfW}, {kHalfL, kClothY, kHalfW}, kCloth});
  // c is the cushion's depth and r the distance from the cloth's edge to the outer edge of the
  // rail, so the table reaches 1.27 + 0.16 = 1.43 along x.
  const float c = 0.05f, r = 0.16f;
  s.boxes.push_back({{-kHalfL - c, kClothY, -kHalfW - c}, {kHalfL + c, kClothY + 0.035f, -kHalfW}, kCushion});
  s.boxes.push_back({{-kHalfL - c, kClothY, kHalfW}, {kHalfL + c, kClothY + 0.035f, kHalfW + c}, kCushion});
  s.boxes.push_back({{-kHalfL - c, kClothY, -kHalfW}, {-kHalfL, kClothY + 0.035f, kHalfW}, kCushion});
  s.boxes.push_back({{kHalfL, kClothY, -kHalfW}, {kHalfL + c, kClothY + 0.035f, kHalfW}, kCushion});
  const float ox = kHalfL + r, oz = kHalfW + r;
  s.boxes.push_back({{-ox, 0.62f, -oz}, {ox, kClothY + 0.04f, -kHalfW - c}, kRail});
  s.boxes.push_back({{-ox, 0.62f, kHalfW + c}, {ox, kClothY + 0.04f, oz}, kRail});
  s.boxes.push_back({{-ox, 0.62f, -kHalfW - c}, {-kHalfL - c, kClothY + 0.04f, kHalfW + c}, kRail});
  s.boxes.push_back({{kHalfL + c, 0.62f, -kHalfW - c}, {ox, kClothY + 0.04f, kHalfW + c}, kRail});
  s.boxes.push_back({{-ox + 0.06f, 0.42f, -oz + 0.06f}, {ox - 0.06f, 0.62f, oz - 0.06f}, kApron});
  for (float x : {-ox + 0.2f, 0.0f, ox - 0.2f})
    for (float z : {-oz + 0.2f, oz - 0.2f})
      s.boxes.push_back({{x - 0.09f, 0.0f, z - 0.09f}, {x + 0.09f, 0.42f, z + 0.09f}, kLeg});
  // Lamp: a long shade on two rods.
  s.boxes.push_back({{-0.95f, 1.72f, -0.22f}, {0.95f, 1.86f, 0.22f}, kShade});
  // Brass rims round the shade's lower and upper edges.
  s.boxes.push_back({{-0.97f, 1.70f, -0.24f}, {0.97f, 1.725f, 0.24f}, kRod});
  s.boxes.push_back({{-0.96f, 1.855f, -0.23f}, {0.96f, 1.87f, 0.23f}, kRod});
  for (float x : {-0.6f, 0.6f}) s.boxes.push_back({{x - 0.008f, 1.86f, -0.008f}, {x + 0.008f, kCeilingY, 0.008f}, kRod});
  // The lamps hang at 1.66, just below the lower rim at 1.70, so light going down to the table
  // doesn't have to pass through the shade.
  for (float x : {-0.7f, -0.23f, 0.23f, 0.7f}) s.lamps.push_back({x, 1.66f, 0.0f});
  // Two paintings on the back wall and a hearth on the left wall.
  for (float x : {-2.6f, 2.6f}) {
    s.boxes.push_back({{x - 0.75f, 1.45f, kBackZ}, {x + 0.75f, 2.45f, kBackZ + 0.05f}, kFrame});
    // The canvas stands 0.01 further out than the frame behind it. That makes it the nearer hit,
    // leaving only a border of the frame visible.
    s.boxes.push_back({{x - 0.64f, 1.56f, kBackZ}, {x + 0.64f, 2.34f, kBackZ + 0.06f}, kPainting});
    s.boxes.push_back({{x - 0.3f, 2.52f, kBackZ}, {x + 0.3f, 2.56f, kBackZ + 0.14f}, kRod});
    s.pictureLights.push_back({x, 2.5f, kBackZ + 0.2f});
  }
  s.boxes.push_back({{-kRoomX, 0.0f, -2.0f}, {-kRoomX + 0.25f, 1.2f, -0.4f}, kHearth});
  // Balls: a rack on the foot spot, the cue ball at the head, two strays.
  const float spot = kHalfL / 2;
  int n = 1;
  for (int row = 0; row < 5; ++row)
    for (int k = 0; k <= row; ++k, ++n) {
      // Touching rows would be about 1.732 radii apart and touching neighbours 2, so 1.75 and 2.02
      // leave a hair's gap between the balls. The count n runs from 1 to 15, and number 8, second
      // in the fourth row, is the black one.
      float x = spot + row * kBallR * 1.75f;
      float z = (k - row * 0.5f) * kBallR * 2.02f;
      s.balls.push_back({{x, kClothY + kBallR, z}, Rgb(n == 8 ? 0x111111 : (n % 2 ? 0xC21A14 : 0xF2C21B))});
    }
  s.balls.push_back({{-spot - 0.1f, kClothY + kBallR, 0.12f}, Rgb(0xF4F1E6)});
  s.balls.push_back({{-0.25f, kClothY + kBallR, -0.3f}, Rgb(0x1C4FC4)});
  s.balls.push_back({{0.15f, kClothY + kBallR, 0.38f}, Rgb(0x137A3E)});
  return s;
}

// Narrows the stretch of the ray that lies between each pair of opposite faces: t0 is the latest
// entry and t1 the earliest exit, and the box is missed once they cross. A ray from 0 along +x
// meets a box from 2 to 3 at t = 2 with normal -1. t and n are set only on a hit.
bool HitBox(const Box& b, V3 o, V3 d, float& t, V3& n) {
  float t0 = 1e-4f, t1 = 1e30f;
  V3 nn;
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
  const float lo[3] = {b.lo.x, b.lo.y, b.lo.z}, hi[3] = {b.hi.x, b.hi.y, b.hi.z};
  for (int a = 0; a < 3; ++a) {
    // A ray parallel to these faces can't cross them, so it either lies between them throughout or
    // misses. This also avoids dividing by zero.
    if (std::fabs(ds[a]) < 1e-9f) {
      if (os[a] < lo[a] || os[a] > hi[a]) return false;
      continue;
    }
    float ta = (lo[a] - os[a]) / ds[a], tb = (hi[a] - os[a]) / ds[a];
    float sign = -1;
    // Travelling in the negative direction, the ray enters through the hi face, so the two
    // distances change places and the normal becomes positive.
    if (ta > tb) {
      std::swap(ta, tb);
      sign = 1;
    }
    if (ta > t0) {
      t0 = ta;
      nn = {0, 0, 0};
      (a == 0 ? nn.x : a == 1 ? nn.y : nn.z) = sign;
    }
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  if (Dot(nn, nn) == 0) return false;  // started inside
  t = t0;
  n = nn;
  return true;
}

bool HitSphere(V3 c, float r, V3 o, V3 d, float& t) {
  V3 oc = o - c;
  // Solves the quadratic for a unit-length d, which lets its leading factor be dropped. Callers
  // must pass a normalised direction.
  float b = Dot(oc, d), q = Dot(oc, oc) - r * r, disc = b * b - q;
  if (disc < 0) return false;
  float s = std::sqrt(disc);
  t = -b - s;
  // If the nearer crossing lies behind the start, the ray may have begun inside the ball, so the
  // far crossing is tried.
  if (t < 1e-4f) t = -b + s;
  return t > 1e-4f;
}

Hit Trace(const Scene& s, V3 o, V3 d, bool room = true) {
  Hit h;
  for (size_t i = 0; i < s.boxes.size(); ++i) {
    float t;
    V3 n;
    if (HitBox(s.boxes[i], o, d, t, n) && t < h.t) h = {t, n, s.boxes[i].m, int(i)};
  }
  for (size_t i = 0; i < s.balls.size(); ++i) {
    float t;
    if (HitSphere(s.balls[i].c, kBallR, o, d, t) && t < h.t)
      h = {t, Unit(o + d * t - s.balls[i].c), kBall, int(i)};
  }
  // Shadow rays pass room = false: the lights all lie within the room, so its walls, floor and
  // ceiling can't come between them and a surface.
  if (!room) return h;
  auto wall = [&](float t, V3 n, Material m) {
    if (t > 1e-4f && t < h.t) h = {t, n, m, -1};
  };
  // Each plane is tested only when the ray heads towards it, which also keeps the divisor from
  // being zero. The wall behind the viewer shares the back wall's material.
  if (d.y < 0) wall(-o.y / d.y, {0, 1, 0}, kFloor);
  if (d.y > 0) wall((kCeilingY - o.y) / d.y, {0, -1, 0}, kCeiling);
  if (d.z < 0) wall((kBackZ - o.z) / d.z, {0, 0, 1}, kBackWall);
  if (d.z > 0) wall((kFrontZ - o.z) / d.z, {0, 0, -1}, kBackWall);
  if (d.x < 0) wall((-kRoomX - o.x) / d.x, {1, 0, 0}, kSideWall);
  if (d.x > 0) wall((kRoomX - o.x) / d.x, {-1, 0, 0}, kSideWall);
  return h;
}

float Wood(float u, float v, uint32_t seed) {
  // Slow noise bends the sine bands so that they wander like growth rings; the second, much finer
  // noise adds grain across them.
  float warp = Fbm(u * 0.6f, v * 3.0f, seed, 2) * 5.0f;
  float ring = 0.5f + 0.5f * std::sin((v * 9.0f + warp) * 2.0f);
  return 0.55f * ring + 0.45f * Fbm(u * 6.0f, v * 40.0f, seed + 5, 2);
}

// Surface colour and gloss at a point.
V3 Albedo(const Scene& s, const Hit& h, V3 p, float& gloss) {
  // Cleared first because several materials below never set it, and Shade reads it in every case.
  // Zero means no highlight at all.
  gloss = 0;
  const V3 mahogany = Rgb(0x5A2410), darkWood = Rgb(0x2E140A);
  switch (h.m) {
    case kFloor: {
      // The plank's number, for instance 2 at z = 0.4, drives the noise below, so each board gets
      // its own tint and its end joints are shifted against its neighbours'.
      float plank = std::floor(p.z / 0.16f);
      float shift = Noise2(plank * 3.1f, 0.5f, 31) * 3.0f;
      float seam = std::fabs(std::fmod(p.x + shift + 100.0f, 1.8f));
      float w = Wood(p.x + shift, p.z * 0.3f + plank, 33);
      V3 col = Rgb(0x4A2814) * (0.55f + 0.5f * w) * (0.8f + 0.35f * Noise2(plank, 1.7f, 35));
      if (seam < 0.01f || std::fabs(p.z - (plank + 1) * 0.16f) < 0.006f) col = col * 0.45f;
      gloss = 0.25f;
      return col;
    }
    case kBackWall:
    case kSideWall: {
      float along = h.m == kBackWall ? p.x : p.z;
      if (p.y < 1.05f) {  // wainscot panels
        // fmod keeps the sign of its first argument, so 100 is added to stay positive on the
        // negative side of the room. At along = -0.2 this gives fmod(99.8, 0.9) = 0.8, which is
        // still inside a panel, just short of the frame at 0.83.
        float u = std::fmod(along + 100.0f, 0.9f), v = p.y;
        bool frame = u < 0.07f || u > 0.83f || v < 0.12f || v > 0.93f;
        V3 col = mahogany * (0.5f + 0.45f * Wood(along * 0.5f, p.y * 0.2f, 41)) * (frame ? 0.85f : 0.65f);
        if (std::fabs(v - 1.0f) < 0.05f) col = mahogany * 1.05f;  // chair rail
        gloss = 0.2f;
        return col;
      }
      // Damask wallpaper: deep green with a faint pattern.
      float u = along * 7.0f, v = p.y * 5.0f;
      float motif = 0.5f + 0.5f * std::sin(u) * std::sin(v + 0.6f * std::sin(u * 0.5f));
      V3 col = Rgb(0x143A26) * (0.75f + 0.25f * motif + 0.1f * Fbm(u * 0.3f, v * 0.3f, 43, 2));
      if (p.y > kCeilingY - 0.25f) col = Rgb(0x3A2414) * 0.8f;  // cornice
      return col;
    }
    case kCeiling:
      return Rgb(0x2A1E16);
    case kCloth:
      return Rgb(0x1E7A3A) * (0.92f + 0.12f * Noise2(p.x * 300, p.z * 300, 51));
    case kCushion:
      return Rgb(0x17602C);
    case kRail:
      gloss = 0.5f;
      // On the rail's flat top p.y is constant, so the grain is taken from x and z; the sides use
      // the height instead.
      if (h.n.y > 0.5f) return mahogany * (0.6f + 0.5f * Wood(p.x * 0.8f + p.z, p.z * 0.3f, 61));
      return mahogany * (0.55f + 0.4f * Wood(p.x + p.z, p.y, 62));
    case kApron:
    case kLeg:
      gloss = 0.3f;
      return darkWood * (0.7f + 0.5f * Wood(p.x + p.z, p.y * 0.3f, 63));
    case kShade:
      gloss = 0.4f;
      return Rgb(0x0F4020);
    case kRod:
      gloss = 0.6f;
      return Rgb(0x8A6A26);
    case kFrame:
      gloss = 0.6f;
      return Rgb(0xB08A3A);
    case kPainting: {
      // A dim landscape: sky, hills and a darker foreground.
      float u = p.x, v = p.y;
      float hill = 1.85f + 0.12f * std::sin(u * 4.0f) + 0.05f * Fbm(u * 3, 0.5f, 71, 2);
      if (v > hill) return Rgb(0x5A6A70) * (0.8f + 0.3f * Fbm(u * 4, v * 4, 72, 2));
      return Rgb(0x3A4A22) * (0.6f + 0.4f * Fbm(u * 6, v * 6, 73, 2));
    }
    case kBall:
      gloss = 1.0f;
      return s.balls[size_t(h.index)].colour;
    case kHearth:
      return Rgb(0x2A1A12);
    default:
      return {0, 0, 0};
  }
}

// Pockets aren't modelled as holes. Shade paints cloth and rail tops nearly black inside these six
// circles. The two middle ones are moved out by 0.02, so less of them cuts into the cloth.
bool InPocket(V3 p) {
  const float px[6] = {-kHalfL, 0, kHalfL, -kHalfL, 0, kHalfL};
  const float pz[6] = {-kHalfW, -kHalfW - 0.02f, -kHalfW, kHalfW, kHalfW + 0.02f, kHalfW};
  for (int i = 0; i < 6; ++i)
    if (std::hypot(p.x - px[i], p.z - pz[i]) < 0.062f) return true;
  return false;
}

// Follows one ray and returns its light before tone mapping, so values may exceed 1. Glowing
// surfaces and pockets return early with a fixed colour; everything else adds up a dim base and
// each light that reaches it. There are no mirrored rays: gloss only shapes the highlights.
V3 Shade(const Scene& s, V3 o, V3 d) {
  Hit h = Trace(s, o, d);
  if (h.m == kNone) return {0, 0, 0};
  V3 p = o + d * h.t;
  if (h.m == kShade && h.n.y < -0.5f) return Rgb(0xFFE6B0) * 2.2f;  // the lit underside
  // The lower rim is wider than the shade and lies beneath it, so its underside must glow too. The
  // height limit picks out that rim, at 1.70, from the other brass parts higher up.
  if (h.m == kRod && h.n.y < -0.5f && p.y < 1.73f) return Rgb(0xFFE6B0) * 1.6f;
  // Leaves a dark surround 0.15 wide at either side of the fire. The flames weaken with height:
  // halfway up, at 0.4, the flicker counts half, and it is gone at 0.8.
  if (h.m == kHearth && h.n.x > 0.5f && p.y < 0.8f && p.z > -1.85f && p.z < -0.55f) {
    float flick = Fbm(p.z * 6, p.y * 5, 81, 3);
    return Rgb(0xFF7A20) * (0.6f + 1.6f * flick * (1 - p.y / 0.8f));
  }
  if ((h.m == kCloth || h.m == kRail) && h.n.y > 0.5f && InPocket(p)) return {0.01f, 0.008f, 0.006f};
  float gloss;
  V3 albedo = Albedo(s, h, p, gloss);
  V3 n = h.n;
  V3 sum = albedo * Rgb(0x3A2A20) * 0.5f;
  if (h.m == kShade) sum = sum + Rgb(0x2A7A40) * (0.08f + 0.12f * std::max(0.0f, -h.n.y + 0.5f));  // light through the green glass  // light bounced round the room
  // Adds one point light, weakened by the square of its distance and by the angle at which it
  // strikes. Surfaces turned away are skipped before the costly shadow ray.
  auto light = [&](V3 at, V3 colour, float power) {
    V3 l = at - p;
    float dist2 = Dot(l, l), dist = std::sqrt(dist2);
    l = l * (1 / dist);
    float ndl = Dot(n, l);
    if (ndl <= 0) return;
    // Starting slightly off the surface keeps the ray from hitting the very point it left.
    Hit blocker = Trace(s, p + n * 1e-3f, l, false);
    if (blocker.t < dist - 1e-3f && blocker.m != kShade) return;
    // The shade blocks only lights above y = 1. The fire, at 0.45, shines past it as if it weren't
    // there.
    if (blocker.t < dist - 1e-3f && blocker.m == kShade && at.y > 1.0f) return;
    V3 hv = Unit(l - d);
    // A glossier surface gets a smaller and stronger highlight: gloss 1 uses the exponent 200 and
    // factor 1.5, gloss 0.25 uses 65 and 0.75. It is added apart from the albedo, so it takes the
    // light's colour.
    float shine = gloss * std::pow(std::max(0.0f, Dot(n, hv)), 20 + 180 * gloss) * (0.5f + gloss);
    sum = sum + (albedo * ndl + V3{shine, shine, shine}) * colour * (power / dist2);
  };
  // Points more than 0.02 above a lamp, so beyond 1.68, get nothing from it, which leaves the
  // ceiling and upper walls dim. Brass is exempt so that the rods still catch light.
  for (V3 lamp : s.lamps) {
    // The shade lets light out only downwards.
    if (p.y > lamp.y + 0.02f && h.m != kRod) continue;
    light(lamp, Rgb(0xFFD8A0), 0.55f);
  }
  light(s.fire, Rgb(0xFF8A3A), 2.2f);
  for (V3 at : s.pictureLights) light(at, Rgb(0xFFE0B0), 0.06f);
  return sum;
}

}  // namespace

Canvas RoomBackdrop(int w, int h) {
  const Scene s = Build();
  const V3 eye{0.3f, 1.85f, 3.7f}, target{0.1f, 0.8f, 0.0f};
  // Builds the camera's axes from the viewing direction. fwd and right are perpendicular unit
  // vectors, so up needs no scaling.
  const V3 fwd = Unit(target - eye), right = Unit(Cross(fwd, {0, 1, 0})), up = Cross(right, fwd);
  // Half of a 52 degree vertical field of view. Only u is multiplied by the aspect ratio, so a
  // wider picture shows more of the room at the sides without stretching it.
  const float tanHalf = std::tan(0.5f * 52.0f * 3.14159265f / 180.0f);
  const float aspect = float(w) / float(h);
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      V3 sum;
      // Four rays per pixel, at 0.25 and 0.75 of its width and height, smooth the edges. v is
      // flipped because picture rows count downwards.
      for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 2; ++sx) {
          float u = ((x + 0.25f + 0.5f * sx) / w * 2 - 1) * tanHalf * aspect;
          float v = (1 - (y + 0.25f + 0.5f * sy) / h * 2) * tanHalf;
          sum = sum + Shade(s, eye, Unit(fwd + right * u + up * v));
        }
      // Averaging comes before the curve, so light is mixed in its linear form. The curve stays
      // below 1 however bright the input: 1 becomes about 0.80, and about 0.87 after gamma.
      sum = sum * 0.25f;
      // Filmic curve, then gamma.
      auto tone = [](float v) { return std::pow(1 - std::exp(-1.6f * std::max(0.0f, v)), 1 / 1.6f); };
      c.At(x, y) = {tone(sum.x), tone(sum.y), tone(sum.z), 1};
    }
  // A soft glow round the lamp's light.
  c.Shade([&](float x, float y) {
    // The glow is centred in the width and 30% down. Its strength is 0.10 in the middle and about
    // 0.037 where dx is 1, so it fades out without an edge.
    float dx = (x - w * 0.5f) / (w * 0.32f), dy = (y - h * 0.30f) / (h * 0.16f);
    float k = std::exp(-(dx * dx + dy * dy));
    return Colour{1.0f, 0.85f, 0.55f, 0.10f * k};
  });
  Vignette(c, 0.35f);
  return c;
}

}  // namespace assetgen
