/*
 * Paints pool balls, wood, cloth, panels, frames and titles by calculation, straight into a canvas
 * the caller owns. Coordinates are in pixels with y growing downwards, and the loops over a region
 * are clipped to the canvas before they touch a pixel. The seed goes into the noise functions that
 * give wood, cloth and panels their texture. Layers are laid from back to front, and several steps
 * scale the colour already there, so their order decides the result. The wooden frame reuses the
 * wood painter on a scratch canvas and blends only the band into the target.
 */
#include "tools/assetgen/art.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace assetgen {

// Balls 9 to 15 repeat the colours of 1 to 7, so 9 takes entry 1. The 8 is answered first because
// the table ends at entry 7, and numbers outside 1 to 15 get entry 0.
Colour PoolBallColour(int n) {
  static const uint32_t kColours[8] = {0xF4F1E6, 0xF2C21B, 0x1C4FC4, 0xD7261E,
                                       0x5B2A86, 0xF07A1A, 0x137A3E, 0x7A1E1E};
  if (n == 8) return Hex(0x111111);
  if (n <= 0 || n > 15) return Hex(kColours[0]);
  return Hex(kColours[n > 8 ? n - 8 : n]);
}

void DrawBall(Canvas& c, float cx, float cy, float r, Colour base, bool striped, int number,
              bool shadow, Colour ink) {
  // Six faint discs, from 0.97 down to 0.62 of the radius, lie over each other below the centre,
  // so the shadow is darkest in its middle and fades outwards.
  if (shadow) {
    for (int i = 6; i >= 1; --i)
      c.FillCircle(cx + r * 0.18f, cy + r * 0.9f, r * (0.55f + i * 0.07f), {0, 0, 0, 0.06f});
  }
  // The light's direction, from the upper left and towards the viewer. Its length is very nearly
  // 1, which the products with the surface normal below rely on.
  const float lx = -0.42f, ly = -0.58f, lz = 0.70f;
  Colour white = Hex(0xF6F3E8);
  // A black disc goes down first. The loop below writes only pixels whose centre is inside the
  // circle, so what this leaves on the rim stays as the edge.
  c.FillDistance([=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, {0, 0, 0, 1},
                 int(cx - r) - 1, int(cy - r) - 1, int(cx + r) + 2, int(cy + r) + 2);
  int xa = std::max(0, int(cx - r) - 1), xb = std::min(c.Width(), int(cx + r) + 2);
  int ya = std::max(0, int(cy - r) - 1), yb = std::min(c.Height(), int(cy + r) + 2);
  float disc_r = 0.42f;
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      // The offset from the centre in units of the radius gives the x and y of the sphere's
      // normal. Skipping d2 above 1 also keeps the square root's argument from going negative.
      float nx = (x + 0.5f - cx) / r, ny = (y + 0.5f - cy) / r;
      float d2 = nx * nx + ny * ny;
      if (d2 > 1.0f) continue;
      float nz = std::sqrt(1 - d2);
      Colour albedo = base;
      // A striped ball keeps its colour in the band up to 0.52 of the radius above and below the
      // middle. The number's white disc comes second, so it covers the stripe.
      if (striped && std::fabs(ny) > 0.52f) albedo = white;
      if (number > 0 && nx * nx + ny * ny < disc_r * disc_r) albedo = white;
      float diff = std::max(0.0f, nx * lx + ny * ly + nz * lz);
      // The z part of the light mirrored at the surface, which is how directly it shines at the
      // viewer. On the side turned away it is negative and is cut to 0 before the power.
      float hz = nz * 2 * (nx * lx + ny * ly + nz * lz) - lz;
      float shine = std::pow(std::max(0.0f, hz), 40.0f);
      // Grows from 0 at the centre to 0.25 at the edge, where the normal is at right angles to the
      // view.
      float rim = std::pow(1 - nz, 3.0f) * 0.25f;
      Colour col = Scale(albedo, 0.22f + 0.85f * diff);
      col.r += shine * 0.9f + rim * 0.4f;
      col.g += shine * 0.9f + rim * 0.4f;
      col.b += shine * 0.9f + rim * 0.45f;
      // Full light alone gives a factor of 1.07, and shine and rim are added on top, so the
      // channels have to be limited to 1.
      col.r = std::min(col.r, 1.0f);
      col.g = std::min(col.g, 1.0f);
      col.b = std::min(col.b, 1.0f);
      c.At(x, y) = col;
    }
  if (number > 0) {
    TextStyle s;
    std::string text = std::to_string(number);
    // Two digits are drawn smaller so that they fit the same white disc.
    s.cap_height = r * (text.size() > 1 ? 0.42f : 0.48f);
    s.stroke = std::max(1.2f, r * 0.11f);
    s.spacing = 1.0f;
    s.colour = ink;
    DrawTextCentred(c, text, cx, cy, s, false);
  }
}

void PaintWood(Canvas& c, float x0, float y0, float x1, float y1, uint32_t seed, float scale) {
  int xa = std::max(0, int(x0)), xb = std::min(c.Width(), int(std::ceil(x1)));
  int ya = std::max(0, int(y0)), yb = std::min(c.Height(), int(std::ceil(y1)));
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      // Noise is stretched ten times further along x than along y, so the grain runs horizontally.
      // It uses canvas coordinates, not the rectangle's corner, so neighbouring areas with the
      // same seed and scale continue each other.
      float u = x / (60.0f * scale), v = y / (6.0f * scale);
      float warp = Fbm(u * 0.7f, v * 0.15f, seed, 3) * 6.0f;
      float ring = 0.5f + 0.5f * std::sin((v + warp) * 2.1f);
      float grain = Fbm(u * 8.0f, v * 1.3f, seed + 7, 2);
      float t = 0.55f * ring + 0.45f * grain;
      Colour col = Mix(palette::kWoodDark, palette::kWood, t);
      col = Mix(col, Hex(0x8C5230), 0.25f * grain * ring);
      c.At(x, y) = col;
    }
}

void PaintCloth(Canvas& c, Colour base, uint32_t seed) {
  // The old pixel is ignored, so the cloth replaces the whole canvas and has to be painted before
  // anything that lies on it.
  c.Map([&](float x, float y, const Colour&) {
    float n =
        Fbm(x * 0.05f, y * 0.05f, seed, 3) * 0.5f + Noise2(x * 0.9f, y * 0.9f, seed + 3) * 0.5f;
    return Scale(base, 0.88f + 0.2f * n);
  });
}

void Vignette(Canvas& c, float strength) {
  float cx = c.Width() * 0.5f, cy = c.Height() * 0.5f;
  c.Map([&](float x, float y, const Colour& old) {
    float dx = (x - cx) / cx, dy = (y - cy) / cy;
    // Half the sum of squares is 1 in a corner and 0.5 at the middle of an edge. A strength of 0.4
    // thus leaves 0.6 of the brightness in the corners and 0.8 at the edge middles.
    float k = 1 - strength * std::min(1.0f, 0.5f * (dx * dx + dy * dy));
    return Scale(old, k);
  });
}

void WoodFrame(Canvas& c, float x0, float y0, float x1, float y1, float band, float radius,
               uint32_t seed, float outer_radius) {
  // A negative outer radius means the same rounding as the inner one is based on.
  if (outer_radius < 0) outer_radius = radius;
  // The wood is painted at full canvas size so that both canvases share the same coordinates.
  Canvas wood(c.Width(), c.Height());
  PaintWood(wood, 0, 0, float(c.Width()), float(c.Height()), seed);
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float outer = RoundRectDistance(px, py, x0, y0, x1, y1, outer_radius);
      float inner = RoundRectDistance(px, py, x0 + band, y0 + band, x1 - band, y1 - band,
                                      std::max(0.0f, radius - band * 0.5f));
      // Coverage is the smaller of being inside the outer shape and outside the inner one. Each
      // ramps over one pixel around its border, which smooths both edges of the band.
      float cov = std::min(std::max(0.0f, std::min(1.0f, 0.5f - outer)),
                           std::max(0.0f, std::min(1.0f, 0.5f + inner)));
      if (cov <= 0) continue;
      // Rounded profile: lighter along the middle of the band.
      float depth = std::min(-outer, inner) / std::max(1.0f, band * 0.5f);
      // Depth is 0 at either edge and 1 in the middle of the band, so the factor climbs a quarter
      // sine wave from 0.7 to 1.15. For a band of 40, ten pixels in gives about 1.02.
      float prof = 0.7f + 0.45f * std::sin(std::min(1.0f, std::max(0.0f, depth)) * 1.5708f);
      c.Blend(x, y, Scale(wood.At(x, y), prof), cov);
    }
  c.StrokeRoundRect(x0 + band - 2.5f, y0 + band - 2.5f, x1 - band + 2.5f, y1 - band + 2.5f,
                    std::max(0.0f, radius - band * 0.5f), 2.2f, palette::kBrass);
}

void PanelPlate(Canvas& c, float x0, float y0, float x1, float y1, float radius, uint32_t seed) {
  c.FillRoundRectGradient(x0, y0, x1, y1, radius, Hex(0x3A2616), Hex(0x1C110A));
  int xa = std::max(0, int(x0)), xb = std::min(c.Width(), int(x1) + 1);
  int ya = std::max(0, int(y0)), yb = std::min(c.Height(), int(y1) + 1);
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      float d = RoundRectDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1, radius);
      if (d > 0) continue;
      float n = Fbm(x * 0.08f, y * 0.08f, seed, 3);
      Colour& p = c.At(x, y);
      // Scales the gradient filled in above, so it must run after it. The border lines are stroked
      // last and stay free of the mottling.
      p = Scale(p, 0.85f + 0.3f * n);
    }
  c.StrokeRoundRect(x0 + 5, y0 + 5, x1 - 5, y1 - 5, std::max(0.0f, radius - 4), 2.0f,
                    Hex(0xC9A24E, 0.9f));
  c.StrokeRoundRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, radius, 2.0f, Hex(0x000000, 0.6f));
}

void BrassTitle(Canvas& c, const std::string& text, float cx, float cy, float cap, float stroke) {
  // One style serves three passes, so the letters keep the same size and spacing and line up: a
  // shadow down and to the right, the full dark stroke, then a bright one at 0.6 of the width. The
  // bright one is shifted up and left, which leaves a wider dark rim at the lower right.
  TextStyle s;
  s.cap_height = cap;
  s.stroke = stroke;
  s.spacing = 1.6f;
  s.colour = {0, 0, 0, 0.6f};
  DrawTextCentred(c, text, cx + stroke * 0.35f, cy + stroke * 0.45f, s, false);
  s.colour = palette::kBrassDark;
  DrawTextCentred(c, text, cx, cy, s, false);
  s.stroke = stroke * 0.6f;
  s.colour = Hex(0xF3DB8C);
  DrawTextCentred(c, text, cx - stroke * 0.12f, cy - stroke * 0.12f, s, false);
}

}  // namespace assetgen
