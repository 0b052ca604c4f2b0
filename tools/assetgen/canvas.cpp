/*
 * Paints colours into a grid of floating-point RGBA pixels by working out how much of a pixel a
 * shape covers and compositing by that share. Simple shapes are expressed as signed distances in
 * pixels, which FillDistance turns into coverage and passes to Blend, where Over mixes by alpha.
 * FillPolygon counts sample hits instead, and Draw averages source pixels. FillVertical,
 * FillRadial and Map overwrite what is there, so they suit a base layer, while blended shapes
 * stack in call order. Alpha is straight, not premultiplied, and y grows downward.
 */
#include "tools/assetgen/canvas.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Source-over for straight alpha: both colours are weighted by their alpha, then divided by the
// resulting alpha. White at coverage 0.5 over opaque black gives a = 0.5, out_a = 1 and grey 0.5;
// over a fully transparent pixel it keeps pure white with alpha 0.5.
Colour Over(const Colour& dst, const Colour& src, float coverage) {
  float a = Clamp01(src.a * coverage);
  if (a <= 0) return dst;
  float out_a = a + dst.a * (1 - a);
  if (out_a <= 1e-6f) return {0, 0, 0, 0};
  Colour o;
  o.r = (src.r * a + dst.r * dst.a * (1 - a)) / out_a;
  o.g = (src.g * a + dst.g * dst.a * (1 - a)) / out_a;
  o.b = (src.b * a + dst.b * dst.a * (1 - a)) / out_a;
  o.a = out_a;
  return o;
}

// Unsigned arithmetic wraps by definition, so negative coordinates and large products hash the
// same way on each run.
uint32_t HashInt(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^
               static_cast<uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

}  // namespace

Colour Hex(uint32_t rgb, float alpha) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

Colour Mix(const Colour& a, const Colour& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Colour Scale(const Colour& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

float Noise2(float x, float y, uint32_t seed) {
  // floor, not a plain cast, because truncation would put -0.5 and 0.5 in the same cell and break
  // the noise at zero.
  int xi = static_cast<int>(std::floor(x));
  int yi = static_cast<int>(std::floor(y));
  float fx = x - xi, fy = y - yi;
  auto v = [&](int dx, int dy) { return (HashInt(xi + dx, yi + dy, seed) & 0xFFFF) / 65535.0f; };
  // The smoothstep weights have zero slope at both ends, so neighbouring cells join without
  // creases; fx = 0.25 becomes 0.156.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = v(0, 0) + (v(1, 0) - v(0, 0)) * sx;
  float b = v(0, 1) + (v(1, 1) - v(0, 1)) * sx;
  return a + (b - a) * sy;
}

// Adds octaves of halving strength and divides by the total weight, which keeps the result in
// 0..1; three octaves give norm 0.875. octaves must be at least 1, or norm stays 0 in the
// division.
float Fbm(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    // A different seed per octave keeps the finer layers from being shrunken copies of the first.
    sum += amp * Noise2(x, y, seed + i * 101u);
    norm += amp;
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}

// Folds the point into one quadrant about the centre and measures to the inner rectangle shrunk by
// radius. For (0, 0)-(10, 10) with radius 2, the centre gives -3 - 2 = -5, while the corner (10,
// 10) gives 2.83 - 2 = 0.83, so it is outside. The radius must not exceed half the shorter side,
// or hx or hy turns negative.
float RoundRectDistance(float x, float y, float x0, float y0, float x1, float y1, float radius) {
  float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
  float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SegmentDistance(Point p, Point a, Point b) {
  float vx = b.x - a.x, vy = b.y - a.y;
  float wx = p.x - a.x, wy = p.y - a.y;
  float len2 = vx * vx + vy * vy;
  // Clamping t measures to an end point beyond the segment, which gives Line its round caps. A
  // zero-length segment uses t = 0, so it acts as the point a.
  float t = len2 > 0 ? Clamp01((wx * vx + wy * vy) / len2) : 0.0f;
  float dx = wx - vx * t, dy = wy - vy * t;
  return std::sqrt(dx * dx + dy * dy);
}

Canvas::Canvas(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::Blend(int x, int y, const Colour& c, float coverage) {
  // At does no range check, so this test is what lets shapes hang over the canvas edge.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Colour& d = At(x, y);
  d = Over(d, c, coverage);
}

// Composites, so the alpha of the returned colour decides how much of the old pixel stays; Map
// stores its result outright, alpha included.
void Canvas::Shade(const std::function<Colour(float, float)>& shade) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) Blend(x, y, shade(x + 0.5f, y + 0.5f), 1.0f);
}

void Canvas::Map(const std::function<Colour(float, float, const Colour&)>& map) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) At(x, y) = map(x + 0.5f, y + 0.5f, At(x, y));
}

void Canvas::FillVertical(Colour top, Colour bottom) {
  for (int y = 0; y < height_; ++y) {
    // Dividing by height_ - 1 makes the last row exactly bottom; a canvas one row high takes top
    // rather than dividing by zero.
    Colour c = Mix(top, bottom, height_ > 1 ? y / float(height_ - 1) : 0.0f);
    for (int x = 0; x < width_; ++x) At(x, y) = c;
  }
}

void Canvas::FillRadial(float cx, float cy, float radius, Colour inner, Colour outer) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
      At(x, y) = Mix(inner, outer, Clamp01(d));
    }
}

// The box is half-open and is only a bound on the work: a shape reaching outside it is cut off, so
// callers must allow for the soft edge as well.
void Canvas::FillDistance(const std::function<float(float, float)>& distance, const Colour& c,
                          int x0, int y0, int x1, int y1) {
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  x1 = std::min(width_, x1);
  y1 = std::min(height_, y1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      float d = distance(x + 0.5f, y + 0.5f);
      // A pixel centre on the outline (d = 0) gets half coverage, d = -0.5 or less gets full, and
      // d = 0.5 or more gets none.
      float cov = Clamp01(0.5f - d);
      if (cov > 0) Blend(x, y, c, cov);
    }
}

void Canvas::FillRoundRect(float x0, float y0, float x1, float y1, float radius, const Colour& c) {
  // The margins make up for the cast dropping fractions and for the exclusive end: x1 = 10.7 gives
  // 12, so column 11 is the last one tested.
  FillDistance([=](float x, float y) { return RoundRectDistance(x, y, x0, y0, x1, y1, radius); }, c,
               int(x0) - 1, int(y0) - 1, int(x1) + 2, int(y1) + 2);
}

void Canvas::FillRoundRectGradient(float x0, float y0, float x1, float y1, float radius, Colour top,
                                   Colour bottom) {
  int ya = std::max(0, int(y0) - 1), yb = std::min(height_, int(y1) + 2);
  int xa = std::max(0, int(x0) - 1), xb = std::min(width_, int(x1) + 2);
  for (int y = ya; y < yb; ++y) {
    // The clamp holds the end colours in the margin rows, and the lower limit of 1 avoids dividing
    // by a zero height.
    Colour c = Mix(top, bottom, Clamp01((y + 0.5f - y0) / std::max(1.0f, y1 - y0)));
    for (int x = xa; x < xb; ++x) {
      float d = RoundRectDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1, radius);
      float cov = Clamp01(0.5f - d);
      if (cov > 0) Blend(x, y, c, cov);
    }
  }
}

void Canvas::StrokeRoundRect(float x0, float y0, float x1, float y1, float radius, float width,
                             const Colour& c) {
  float half = width * 0.5f;
  FillDistance(
      [=](float x, float y) {
        // The absolute distance makes a band centred on the outline, half the width inside and
        // half outside.
        return std::fabs(RoundRectDistance(x, y, x0, y0, x1, y1, radius)) - half;
      },
      c, int(x0 - width) - 1, int(y0 - width) - 1, int(x1 + width) + 2, int(y1 + width) + 2);
}

void Canvas::FillCircle(float cx, float cy, float radius, const Colour& c) {
  FillDistance([=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; }, c,
               int(cx - radius) - 1, int(cy - radius) - 1, int(cx + radius) + 2,
               int(cy + radius) + 2);
}

void Canvas::StrokeCircle(float cx, float cy, float radius, float width, const Colour& c) {
  float r = radius + width;
  FillDistance(
      [=](float x, float y) {
        return std::fabs(std::hypot(x - cx, y - cy) - radius) - width * 0.5f;
      },
      c, int(cx - r) - 1, int(cy - r) - 1, int(cx + r) + 2, int(cy + r) + 2);
}

void Canvas::Line(Point a, Point b, float width, const Colour& c) {
  float half = width * 0.5f;
  FillDistance(
      [=](float x, float y) {
        return SegmentDistance({x, y}, a, b) - half;
      },
      c, int(std::min(a.x, b.x) - width) - 1, int(std::min(a.y, b.y) - width) - 1,
      int(std::max(a.x, b.x) + width) + 2, int(std::max(a.y, b.y) + width) + 2);
}

void Canvas::FillPolygon(const std::vector<Point>& pts, const Colour& c) {
  // Fewer than three points enclose nothing, and an empty list would also break the pts[0] read
  // below.
  if (pts.size() < 3) return;
  float minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
  for (const Point& p : pts) {
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  int xa = std::max(0, int(minx) - 1), xb = std::min(width_, int(maxx) + 2);
  int ya = std::max(0, int(miny) - 1), yb = std::min(height_, int(maxy) + 2);
  auto inside = [&](float px, float py) {
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const Point& a = pts[i];
      const Point& b = pts[j];
      // Toggles for each edge crossed to the right of the point. The first test passes only if the
      // ends lie on different sides of py, so the division never meets a horizontal edge and a
      // shared vertex is not counted twice.
      if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  };
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          if (inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4)) ++hits;
      if (hits) Blend(x, y, c, hits / 16.0f);
    }
}

void Canvas::Bevel(float x0, float y0, float x1, float y1, float radius, Colour body_top,
                   Colour body_bottom, float rim, bool sunken) {
  // Light comes from the top colour and dark from the bottom one; sunken swaps only these two,
  // leaving the body gradient as it was.
  Colour light = Mix(body_top, Hex(0xFFFFFF), 0.55f);
  Colour dark = Scale(body_bottom, 0.35f);
  if (sunken) std::swap(light, dark);
  // Rim: light from the upper left, dark to the lower right.
  int xa = std::max(0, int(x0) - 1), xb = std::min(width_, int(x1) + 2);
  int ya = std::max(0, int(y0) - 1), yb = std::min(height_, int(y1) + 2);
  float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float d = RoundRectDistance(px, py, x0, y0, x1, y1, radius);
      float cov = Clamp01(0.5f - d);
      if (cov <= 0) continue;
      float t = Clamp01((y + 0.5f - y0) / std::max(1.0f, y1 - y0));
      Colour c = Mix(body_top, body_bottom, t);
      if (d > -rim) {
        // Direction from centre decides light or dark rim.
        float nx = (px - cx) / std::max(1.0f, x1 - x0), ny = (py - cy) / std::max(1.0f, y1 - y0);
        // At the upper left corner nx + ny is about -1, so k clamps to 0 (light); at the lower
        // right it clamps to 1 (dark), and the other two corners sit at 0.5.
        float k = Clamp01(0.5f + (nx + ny) * 1.6f);
        Colour edge = Mix(light, dark, k);
        // Rises from 0 at depth rim to 1 at the outline, so the edge colour's share grows from
        // 0.35 to 1.
        float inner = Clamp01((d + rim) / rim);
        c = Mix(c, edge, 0.35f + 0.65f * inner * inner);
      }
      Blend(x, y, c, cov);
    }
}

void Canvas::MaskRoundRect(float x0, float y0, float x1, float y1, float radius) {
  // Visits the whole canvas, since pixels outside the rectangle must have their alpha cleared too.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      float d = RoundRectDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1, radius);
      At(x, y).a *= Clamp01(0.5f - d);
    }
}

void Canvas::Draw(const Canvas& src, float x0, float y0, float x1, float y1) {
  int xa = std::max(0, int(std::floor(x0))), xb = std::min(width_, int(std::ceil(x1)));
  int ya = std::max(0, int(std::floor(y0))), yb = std::min(height_, int(std::ceil(y1)));
  float sx = src.Width() / std::max(1e-3f, x1 - x0), sy = src.Height() / std::max(1e-3f, y1 - y0);
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      // The span of source pixels under this target pixel. Halving a 128-wide source gives sx = 2,
      // so x = 3 covers source columns 6 and 7.
      float u0 = (x - x0) * sx, u1 = (x + 1 - x0) * sx;
      float v0 = (y - y0) * sy, v1 = (y + 1 - y0) * sy;
      Colour acc{0, 0, 0, 0};
      float n = 0;
      // At least one column is taken, so enlarging repeats the nearest source pixel instead of
      // finding none.
      int iu0 = std::max(0, int(u0)),
          iu1 = std::min(src.Width(), std::max(iu0 + 1, int(std::ceil(u1))));
      int iv0 = std::max(0, int(v0)),
          iv1 = std::min(src.Height(), std::max(iv0 + 1, int(std::ceil(v1))));
      for (int v = iv0; v < iv1; ++v)
        for (int u = iu0; u < iu1; ++u) {
          const Colour& s = src.At(u, v);
          // Weighting by alpha keeps the hidden colour of transparent pixels from tinting the
          // edges; dividing by acc.a below undoes the weight, while alpha itself is averaged over
          // all n.
          acc.r += s.r * s.a;
          acc.g += s.g * s.a;
          acc.b += s.b * s.a;
          acc.a += s.a;
          n += 1;
        }
      if (n == 0 || acc.a <= 0) continue;
      Colour c{acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, acc.a / n};
      Blend(x, y, c, 1.0f);
    }
}

Canvas Canvas::Resized(int width, int height) const {
  Canvas out(width, height);
  // The new canvas starts transparent, so compositing onto it amounts to a plain scaled copy.
  out.Draw(*this, 0, 0, float(width), float(height));
  return out;
}

}  // namespace assetgen
