// Pictures of the game scene: ball skins, overlay ball icons, highlight and
// shadow, score panels, and the textures the models name.

#include <cmath>
#include <string>

#include "tools/assetgen/art.h"
#include "tools/assetgen/output.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;
// File names are appended directly to these prefixes, so the trailing slash is needed.
const std::string kGame = "data/textures/game/";
const std::string kBalls = "data/textures/game/Balls/";

// What BallSkin and BallIcon need to paint one ball. A number of 0 leaves out both the digits and,
// on the skin, the white discs behind them.
struct BallLook {
  Colour base;
  bool striped = false;
  int number = 0;  // 0: none
  Colour ink = Hex(0x151515);
  bool spot = false;  // a small red spot (second cue ball of carom)
};

// Skin of a ball: an equirectangular map, u round the y axis and v from the
// top pole, matching the ball model. Numbers sit in discs on the equator on
// opposite sides; stripes are a band round the equator.
Canvas BallSkin(const BallLook& look) {
  const int w = 256, h = 128;
  Canvas c(w, h);
  Colour white = Hex(0xF5F1E4);
  TextStyle s;
  std::string text = look.number > 0 ? std::to_string(look.number) : "";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
      float theta = v * kPi, phi = u * 2 * kPi;
      float px = std::sin(theta) * std::cos(phi), py = std::cos(theta),
            pz = std::sin(theta) * std::sin(phi);
      Colour col = look.base;
      // py is the cosine of the angle from the pole, so the coloured band runs from 60 to 120
      // degrees, rows 43 to 84 of 128.
      if (look.striped && std::fabs(py) > 0.5f) col = white;
      // Comes after the stripe test, so the discs cover the band. The absolute value serves both
      // discs at once, and the min stops rounding from pushing acos out of its domain.
      if (look.number > 0) {
        // Discs centred on +x and -x.
        float d = std::acos(std::min(1.0f, std::fabs(px)));
        if (d < 0.5f) col = white;
        // Softens the rim over 0.03 radians: at d = 0.515 the colour is half white.
        if (d >= 0.5f && d < 0.53f) col = Mix(col, white, (0.53f - d) / 0.03f);
      }
      // The spots sit on +z and -z, a quarter turn away from the number discs, so the two cannot
      // overlap.
      if (look.spot) {
        float d = std::acos(std::min(1.0f, std::fabs(pz)));
        if (d < 0.2f) col = Hex(0xC0201A);
      }
      // Faint mottling so the ball's turning shows.
      float n = Fbm(u * 16, v * 8, 77, 3) * 0.035f - 0.017f;
      c.At(x, y) = {std::min(1.0f, col.r + n), std::min(1.0f, col.g + n), std::min(1.0f, col.b + n),
                    1};
    }
  // Has to follow the pass above, which assigns every pixel and would wipe out the digits.
  if (look.number > 0) {
    // Print the number into each disc, drawn in the disc's tangent plane
    // and mapped back, so it reads undistorted on the ball.
    const int tile = 64;
    // The tile starts transparent, so only the strokes are carried over and the disc shows between
    // them.
    Canvas glyph(tile, tile);
    s.cap_height = text.size() > 1 ? 24 : 28;
    s.stroke = 4.2f;
    s.spacing = 1.0f;
    s.colour = look.ink;
    DrawTextCentred(glyph, text, tile * 0.5f, tile * 0.5f, s, false);
    for (int side = -1; side <= 1; side += 2)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
          float theta = v * kPi, phi = u * 2 * kPi;
          float px = std::sin(theta) * std::cos(phi), py = std::cos(theta),
                pz = std::sin(theta) * std::sin(phi);
          // Keeps to the ball's side being printed, within about 37 degrees of its axis. That is
          // wider than the disc, and it also keeps the division by px well away from zero.
          if (px * side < 0.8f) continue;
          // Tangent plane at (side, 0, 0): axes z (right) and -y (down).
          float gx = pz / std::fabs(px) * side, gy = -py / std::fabs(px);
          // Maps tangent offsets of -0.48..0.48 onto the 64-pixel tile: 0 lands at 32 and 0.48 at
          // the far edge. The factor side in gx flips the horizontal axis for the -x disc, where
          // the digits would otherwise be mirrored.
          float tx = (gx / 0.48f * 0.5f + 0.5f) * tile, ty = (gy / 0.48f * 0.5f + 0.5f) * tile;
          int ix = int(tx), iy = int(ty);
          if (ix < 0 || iy < 0 || ix >= tile || iy >= tile) continue;
          const Colour& g = glyph.At(ix, iy);
          if (g.a > 0) c.Blend(x, y, g, 1.0f);
        }
  }
  return c;
}

// Ball 0 has its own cream colour and keeps number 0, so it is painted plain; 9 and up are
// striped.
BallLook PoolLook(int n) {
  BallLook b;
  b.base = n == 0 ? Hex(0xF4F1E6) : PoolBallColour(n);
  b.striped = n >= 9;
  b.number = n;
  return b;
}

// The skins by file number.
BallLook SkinLook(int file) {
  // The ranges are tested in rising order, so each branch relies on the earlier ones having
  // returned: 0..15 pool, 16..22 plain snooker colours, 23 the spotted ball, and the rest pyramid.
  if (file <= 15) return PoolLook(file);
  static const uint32_t kSnooker[7] = {0xC21A14, 0xF2D21B, 0x127A34, 0x7A4A1E,
                                       0x1C3FB0, 0xF08AB8, 0x111111};
  if (file <= 22) {
    BallLook b;
    // File 16 takes entry 0 and file 22 takes entry 6, the last one.
    b.base = Hex(kSnooker[file - 16]);
    return b;
  }
  if (file == 23) {
    BallLook b;
    b.base = Hex(0xF2D890);
    b.spot = true;
    return b;
  }
  BallLook b;  // 24..38: pyramid balls 1..15, ivory with red numbers
  b.base = Hex(0xF3EBD6);
  // File 24 becomes number 1 and file 38 becomes 15; callers must not go past 38.
  b.number = file - 23;
  b.ink = Hex(0x9A1810);
  return b;
}

// Round ball icon with alpha for the overlay.
Canvas BallIcon(const BallLook& look) {
  Canvas c(64, 64);
  // The shadow is centred 1 pixel right and 3 down from the ball, so only a crescent shows at the
  // lower right. DrawBall is then told to leave out its own.
  c.FillCircle(33, 35, 29, {0, 0, 0, 0.35f});
  DrawBall(c, 32, 32, 29, look.base, look.striped, look.number, false);
  if (look.spot) c.FillCircle(32, 32, 6, Hex(0xC0201A));
  return c;
}

// Pure white throughout, with the shape held only in alpha: a tight Gaussian spot plus a wide
// faint glow. At the centre they add up to 0.95 + 0.35 = 1.3, which is why the sum is capped at 1.
Canvas Highlight() {
  Canvas c(128, 128);
  c.Map([](float x, float y, const Colour&) {
    float u = x / 128, v = y / 128;
    float d = std::hypot(u - 0.40f, v - 0.30f);
    float spot = std::exp(-d * d / (2 * 0.045f * 0.045f));
    float glow = std::exp(-d * d / (2 * 0.14f * 0.14f)) * 0.35f;
    float a = std::min(1.0f, spot * 0.95f + glow);
    return Colour{1, 1, 1, a};
  });
  return c;
}

Canvas Shadow() {
  Canvas c(64, 64);
  c.Map([](float x, float y, const Colour&) {
    float d = std::hypot(x - 32, y - 32) / 31;
    // The test for d >= 1 also keeps pow from a negative base, which with exponent 1.4 would give
    // NaN. Alpha falls from 0.5 at the centre to 0 at radius 31, inside the tile.
    float a = d >= 1 ? 0 : 0.5f * std::pow(1 - d * d, 1.4f);
    return Colour{0, 0, 0, a};
  });
  return c;
}

// rows only moves the separator: 0 puts it at y = 57.6, 1 at 51.2 and other values at 44.8. The
// ground is slightly see-through and the corners stay transparent.
Canvas ScorePanel(int rows) {
  Canvas c(256, 128);
  c.FillRoundRectGradient(3, 3, 253, 125, 14, Hex(0x20140C, 0.88f), Hex(0x0C0805, 0.9f));
  c.StrokeRoundRect(6, 6, 250, 122, 11, 2, Hex(0xC9A24E, 0.95f));
  c.StrokeRoundRect(2, 2, 254, 126, 14, 1.5f, Hex(0x000000, 0.8f));
  // Name band and row separators.
  float top = rows == 0 ? 0.45f : (rows == 1 ? 0.40f : 0.35f);
  c.Line({20, 128 * top}, {236, 128 * top}, 1.5f, Hex(0xC9A24E, 0.6f));
  return c;
}

Canvas Marker() {
  Canvas c(64, 64);
  c.FillPolygon({{22, 50}, {42, 50}, {32, 63}}, palette::kBrass);
  // The wide dark ring goes first and the narrow bright one on top, leaving 1.25 pixels of dark
  // edge on either side. Both also cover the top of the pointer.
  c.StrokeCircle(32, 29, 22, 5, palette::kBrassDark);
  c.StrokeCircle(32, 29, 22, 2.5f, Hex(0xF3DB8C));
  return c;
}

Canvas PocketIcon() {
  Canvas c(64, 64);
  c.FillRoundRect(4, 4, 60, 60, 10, Hex(0x1F6A33, 0.9f));
  c.FillCircle(32, 32, 20, palette::kBrassDark);
  // Drawn over the brass disc, 3 pixels smaller in radius, so a ring of that width remains.
  c.FillCircle(32, 32, 17, Hex(0x050505));
  c.StrokeRoundRect(4, 4, 60, 60, 10, 2, Hex(0xC9A24E));
  return c;
}

Canvas ClothTexture() {
  Canvas c(256, 256);
  c.Map([](float x, float y, const Colour&) {
    // Combines broad patches about 17 pixels across with grain at roughly pixel size, in equal
    // parts.
    float n = Fbm(x * 0.06f, y * 0.06f, 5, 3) * 0.5f + Noise2(x * 0.8f, y * 0.8f, 9) * 0.5f;
    // Brightness starts at 0.86, and red and blue are held 4% under green, so the cloth comes out
    // pale with a faint green cast.
    float k = 0.86f + 0.16f * n;
    return Colour{k * 0.96f, k, k * 0.96f, 1};
  });
  return c;
}

Canvas WoodTexture(uint32_t seed, float scale) {
  Canvas c(512, 256);
  PaintWood(c, 0, 0, 512, 256, seed, scale);
  return c;
}

Canvas CueTexture() {
  Canvas c(64, 256);
  c.Map([](float x, float y, const Colour&) {
    // y is scaled five times less than x, which stretches the noise along the cue's long side.
    float g = Fbm(x * 0.05f, y * 0.01f, 31, 3);
    // The stripes repeat about every 21 pixels, and the noise shifts their phase so that they
    // waver.
    float stripe = 0.5f + 0.5f * std::sin(x * 0.3f + g * 6);
    Colour a = Hex(0xE8D2A0), b = Hex(0xC8A468);
    return Mix(a, b, 0.3f * stripe + 0.3f * g);
  });
  return c;
}

Canvas FloorTexture() {
  Canvas c(512, 512);
  Canvas wood(512, 512);
  PaintWood(wood, 0, 0, 512, 512, 41, 0.6f);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      int plank = y / 64;
      // Moves the end joints from plank to plank. Plank 1 gets 170 + 37 = 207, so its joints begin
      // at x = 133 and x = 473.
      int offset = (plank % 2) * 170 + plank * 37;
      int seam = (x + offset) % 340;
      // Shifts the sample per plank so neighbours don't share their grain; y * 3 packs the grain
      // three times closer, and the remainders keep both indices inside the 512-pixel source.
      Colour col = wood.At((x + plank * 97) % 512, (y * 3 + plank * 31) % 512);
      // The remainder gives one of five tones from 0.9 to 1.02: plank 0 gets 0.9 and plank 1 gets
      // 0.96.
      col = Scale(col, 0.9f + 0.12f * ((plank * 7) % 5) / 4.0f);
      if (y % 64 < 2 || seam < 2) col = Scale(col, 0.45f);
      c.At(x, y) = col;
    }
  return c;
}

Canvas WallTexture() {
  Canvas c(256, 256);
  c.Map([](float x, float y, const Colour&) {
    Colour base = Hex(0x3C1E1E);
    float stripe = std::fmod(x, 64.0f) < 32 ? 1.0f : 0.9f;
    float motif = 0;
    // Coordinates relative to the motif's centre in a 64-pixel cell; odd columns are shifted down
    // by half a cell.
    float cx = std::fmod(x, 64.0f) - 32, cy = std::fmod(y + (int(x / 64) % 2) * 32, 64.0f) - 32;
    float r = std::hypot(cx, cy);
    if (r < 14 && r > 9) motif = 0.25f;
    // Tested after the ring, so where the upright bar crosses it the bar's weaker 0.2 wins.
    if (std::fabs(cx) < 2 && std::fabs(cy) < 20) motif = 0.2f;
    float n = Fbm(x * 0.05f, y * 0.05f, 3, 2) * 0.1f;
    Colour col = Scale(base, stripe + n);
    return Mix(col, Hex(0xB08A4A), motif);
  });
  return c;
}

Canvas CeilingTexture() {
  Canvas c(256, 256);
  c.Map([](float x, float y, const Colour&) {
    float n = Fbm(x * 0.04f, y * 0.04f, 12, 4);
    return Scale(Hex(0xE8DFCB), 0.85f + 0.15f * n);
  });
  return c;
}

Canvas RugTexture() {
  Canvas c(512, 512);
  // Two equal colours make this a flat, opaque ground.
  c.FillVertical(Hex(0x5A1414), Hex(0x5A1414));
  c.StrokeRoundRect(20, 20, 492, 492, 6, 24, Hex(0x1C2A4A));
  c.StrokeRoundRect(44, 44, 468, 468, 4, 6, Hex(0xC9A24E));
  for (int i = 0; i < 12; ++i) {
    // Twelve medallions, 30 degrees apart, on a circle of radius 150.
    float t = i / 12.0f * 2 * kPi;
    c.FillCircle(256 + 150 * std::cos(t), 256 + 150 * std::sin(t), 16, Hex(0xC9A24E, 0.8f));
  }
  c.FillPolygon({{256, 120}, {392, 256}, {256, 392}, {120, 256}}, Hex(0x1C2A4A));
  c.FillPolygon({{256, 160}, {352, 256}, {256, 352}, {160, 256}}, Hex(0x8A2A1A));
  c.FillCircle(256, 256, 40, Hex(0xC9A24E));
  // Runs last so the woven unevenness covers the pattern as well as the ground.
  c.Map([](float x, float y, const Colour& old) {
    float n = Noise2(x * 0.7f, y * 0.7f, 55) * 0.12f;
    return Scale(old, 0.9f + n);
  });
  return c;
}

// Paints from back to front, so later shapes hide earlier ones, then adds light noise over the
// whole picture.
Canvas Landscape(bool sea) {
  Canvas c(256, 256);
  c.FillVertical(sea ? Hex(0xF0B070) : Hex(0x88A8C8), sea ? Hex(0xC86040) : Hex(0xD8E0D0));
  if (sea) {
    c.FillCircle(128, 130, 30, Hex(0xFFE0A0));
    // Must follow the sun, which spans y = 100 to 160: the water hides everything below 140 and
    // leaves it setting on the horizon.
    c.FillPolygon({{0, 140}, {256, 140}, {256, 256}, {0, 256}}, Hex(0x284860));
    for (int i = 0; i < 12; ++i)
      c.Line({float(20 + i * 19), 150.f + i * 8}, {float(50 + i * 19), 150.f + i * 8}, 2,
             Hex(0xF0B070, 0.5f));
  } else {
    c.FillPolygon({{0, 150}, {70, 90}, {140, 140}, {200, 80}, {256, 130}, {256, 256}, {0, 256}},
                  Hex(0x50607A));
    c.FillPolygon({{0, 190}, {256, 170}, {256, 256}, {0, 256}}, Hex(0x3A6A2A));
    for (int i = 0; i < 7; ++i) {
      float x = 20 + i * 35.f;
      c.FillPolygon({{x, 200}, {x + 12, 160}, {x + 24, 200}}, Hex(0x1E4A1E));
    }
  }
  c.Map([](float x, float y, const Colour& old) {
    float n = Noise2(x * 0.5f, y * 0.5f, 8) * 0.08f;
    return Scale(old, 0.95f + n);
  });
  return c;
}

Canvas NightWindow() {
  Canvas c(256, 512);
  c.FillVertical(Hex(0x0A1430), Hex(0x26324A));
  for (int i = 0; i < 60; ++i) {
    // Star positions come from seeded noise, so they are the same on every run.
    float x = Noise2(i * 3.1f, 1, 5) * 256, y = Noise2(i * 1.7f, 2, 6) * 300;
    c.FillCircle(x, y, 1.2f, Hex(0xFFFFF0, 0.8f));
  }
  c.FillCircle(180, 90, 22, Hex(0xF4F0D8));
  c.FillPolygon({{0, 400},
                 {40, 380},
                 {40, 330},
                 {90, 330},
                 {90, 390},
                 {150, 360},
                 {150, 300},
                 {200, 300},
                 {200, 380},
                 {256, 370},
                 {256, 512},
                 {0, 512}},
                Hex(0x080A12));
  for (int i = 0; i < 14; ++i) {
    // Lights fill blocks of 4 columns by 2 rows, and i / 8 picks the building. The first gets 8
    // lights and the second the other 6; i = 13 lands at x = 169, y = 354.
    float x = 50 + (i % 4) * 9.f + (i / 8) * 110, y = 340 + (i / 4 % 2) * 14.f;
    c.FillRoundRect(x, y, x + 5, y + 8, 1, Hex(0xF0C860, 0.9f));
  }
  return c;
}

Canvas StoneTexture() {
  Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      int row = y / 32;
      // Odd rows move half a brick sideways for the bond: at x = 40 in row 1, bx is 72 % 64 = 8.
      int bx = (x + (row % 2) * 32) % 64;
      float n = Fbm(x * 0.1f, y * 0.1f, 21, 3);
      // The integer divisions give whole-number coordinates, where Noise2 returns a single lattice
      // value, so a brick has one even tone.
      float tone = Noise2(float((x + (row % 2) * 32) / 64), float(row), 23);
      Colour brick = Mix(Hex(0x8A4A32), Hex(0xA86A48), tone);
      Colour col = Scale(brick, 0.8f + 0.3f * n);
      if (y % 32 < 3 || bx < 3) col = Hex(0xB8AE9C);
      c.At(x, y) = col;
    }
  return c;
}

Canvas MarbleTexture() {
  Canvas c(256, 256);
  c.Map([](float x, float y, const Colour&) {
    float n = Fbm(x * 0.02f, y * 0.02f, 61, 5);
    // The sine is zero along wavy lines bent by the noise, and those become the dark veins.
    float vein = std::fabs(std::sin((x * 0.02f + y * 0.01f + n * 6) * 3));
    // The small exponent keeps the veins thin: 0.1 already rises to 0.56, so only values close to
    // zero stay dark.
    float k = std::pow(vein, 0.25f);
    return Mix(Hex(0x9A9890), Hex(0xF2F0EA), k);
  });
  return c;
}

Canvas Crosshair() {
  Canvas c(64, 64);
  c.StrokeCircle(32, 32, 20, 6, Hex(0x000000, 0.6f));
  c.StrokeCircle(32, 32, 20, 3, Hex(0xFFE060));
  // Only the first entry names its type, because a list of bare braces would leave the compiler
  // nothing to deduce it from.
  for (auto [a, b] : {std::pair<Point, Point>{{32, 2}, {32, 18}},
                      {{32, 46}, {32, 62}},
                      {{2, 32}, {18, 32}},
                      {{46, 32}, {62, 32}}}) {
    // The wider dark stroke goes under the bright one, leaving 1.25 pixels of outline on either
    // side.
    c.Line(a, b, 5, Hex(0x000000, 0.6f));
    c.Line(a, b, 2.5f, Hex(0xFFE060));
  }
  c.FillCircle(32, 32, 3, Hex(0xFF4020));
  return c;
}

}  // namespace

void WriteGamePictures(Output& out) {
  for (int i = 0; i <= 38; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "ball%02d.jpg", i);
    out.Picture(kBalls + name, BallSkin(SkinLook(i)));
  }
  for (int i = 0; i <= 40; ++i) {
    // Icon numbers part from skin numbers here: 17..22 match, 23..37 use skins 24..38, and the
    // skins left over (16, 23 and 0) go to 38, 39 and 40. Icon 40 therefore looks the same as icon
    // 0.
    if (i == 16) continue;
    BallLook look;
    if (i <= 15)
      look = PoolLook(i);
    else if (i <= 22)
      look = SkinLook(i);
    else if (i <= 37)
      look = SkinLook(i + 1);
    else if (i == 38)
      look = SkinLook(16);
    else if (i == 39)
      look = SkinLook(23);
    else
      look = SkinLook(0);
    char name[32];
    std::snprintf(name, sizeof(name), "shar%02d.tga", i);
    out.Picture(kBalls + name, BallIcon(look));
  }
  // Pictures with transparent parts are written as .tga, since JPEG carries no alpha.
  out.Picture(kGame + "ballblik.tga", Highlight());
  out.Picture(kGame + "ballshadow.tga", Shadow());
  for (int i = 1; i <= 3; ++i)
    out.Picture(kGame + "pdl00" + std::to_string(i) + ".tga", ScorePanel(i - 1));
  out.Picture(kGame + "shar_pdl001.tga", Marker());
  out.Picture(kGame + "Luza001.tga", PocketIcon());

  out.Picture(kGame + "cloth001.jpg", ClothTexture());
  out.Picture(kGame + "wood001.jpg", WoodTexture(13, 1.0f));
  out.Picture(kGame + "cue001.jpg", CueTexture());
  out.Picture(kGame + "floor001.jpg", FloorTexture());
  out.Picture(kGame + "wall001.jpg", WallTexture());
  out.Picture(kGame + "ceiling001.jpg", CeilingTexture());
  out.Picture(kGame + "rug001.jpg", RugTexture());
  out.Picture(kGame + "picture1.jpg", Landscape(false));
  out.Picture(kGame + "picture2.jpg", Landscape(true));
  out.Picture(kGame + "window001.jpg", NightWindow());
  out.Picture(kGame + "stone001.jpg", StoneTexture());
  out.Picture(kGame + "marble001.jpg", MarbleTexture());
  out.Picture(kGame + "cursor3d.tga", Crosshair());
}

}  // namespace assetgen
