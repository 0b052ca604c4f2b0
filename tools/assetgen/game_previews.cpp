// Game-selection pictures: each game's table seen from above under the lamp,
// with the balls where its rule module racks them, in its own ball set.

#include "tools/assetgen/game_previews.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/assetgen/art.h"
#include "tools/assetgen/preview_views.h"

namespace assetgen {

namespace {

// A ball number within the picture's set, and its centre in table coordinates with the origin at
// the middle of the table.
struct Placed {
  int ball;
  float x, z;
};

struct Row {
  std::vector<int> balls;
};

// Rows from the apex away from the players, as the modules rack them: balls
// `pitch` apart in a row, rows halfPitch * sqrt(3) apart.
void Triangle(std::vector<Placed>& out, const std::vector<Row>& rows, float pitch, float halfPitch,
              float apexZ) {
  // With halfPitch 30 the rows are 51.96 apart. It is separate from pitch so that rows can close
  // up: 29.1 gives 50.4 while neighbours in a row stay 60 apart.
  const float spacing = halfPitch * std::sqrt(3.0f);
  for (size_t n = 0; n < rows.size(); ++n) {
    // Centres the row on x = 0: three balls at pitch 60 start at -60 and end at 60.
    const float first = -pitch / 2 * float(rows[n].balls.size() - 1);
    for (size_t k = 0; k < rows[n].balls.size(); ++k)
      out.push_back({rows[n].balls[k], first + float(k) * pitch, apexZ + float(n) * spacing});
  }
}

// Racks are listed from the apex row, and within a row by rising x.
const std::vector<Row> kFifteen = {{{15}}, {{13, 14}}, {{10, 11, 12}}, {{6, 7, 8, 9}}, {{1, 2, 3, 4, 5}}};
const std::vector<Row> kPyramid = {{{4}}, {{5, 6}}, {{7, 15, 8}}, {{9, 14, 13, 10}}, {{2, 1, 12, 11, 3}}};

std::vector<Placed> Balls(int picture, const rules::TableGeometry& t) {
  std::vector<Placed> b;
  // The two spots lie a quarter of the table's length either side of the centre, the foot at
  // positive z.
  const float foot = t.HalfLength / 2, head = -t.HalfLength / 2;
  switch (picture) {
    case 1:
      Triangle(b, {{{1}}, {{2, 3}}}, 60, 29.1f, foot);
      b.push_back({0, 0, head - 29});
      break;
    case 2:
      Triangle(b, {{{1}}, {{2, 9}}, {{13, 8, 6}}, {{4, 12, 5, 11}}, {{3, 7, 15, 14, 10}}}, 60.02f, 30.01f,
               foot);
      b.push_back({0, 0, head - 31});
      break;
    case 3:
      Triangle(b, {{{1}}, {{2, 3}}, {{4, 9, 5}}, {{6, 7}}, {{8}}}, 60, 30, foot);
      b.push_back({0, 0, head - 29});
      break;
    case 4:
      Triangle(b, {{{1}}, {{2, 3}}, {{4, 10, 5}}, {{6, 7, 8, 9}}}, 60, 30, foot);
      b.push_back({0, 0, head - 29});
      break;
    case 5:
    case 6:
      Triangle(b, kFifteen, 60, 30, foot);
      b.push_back({0, 0, head - 29});
      break;
    case 7:
    case 8:
    case 9:
      Triangle(b, kPyramid, 70.02f, 35.01f, foot);
      b.push_back({0, 0, head - 34});
      break;
    case 10: {
      // Starts one pitch beyond the foot, leaving room for ball 20, which is placed on the foot
      // itself.
      Triangle(b, kPyramid, 60, 30, foot + 60);
      // 700 units in from the end at negative z. GamePreview repeats this formula, and the 292
      // below, to draw the line and the D, so the values must change together.
      const float baulk = 700 - t.HalfLength;
      // The z of the fifth row, four spacings (207.8) past the apex.
      const float lastRow = foot + 60 + 4 * 30 * std::sqrt(3.0f);
      b.push_back({16, 292, baulk});
      b.push_back({17, -292, baulk});
      b.push_back({18, 0, baulk});
      b.push_back({19, 0, 0});
      b.push_back({20, 0, foot});
      // Halfway between the back edge of the rack, taken as 30 past the last row's centres, and
      // the end of the bed.
      b.push_back({21, 0, (lastRow + 30 + t.HalfLength) / 2});
      b.push_back({0, 0, baulk - 90});
      break;
    }
    default:
      b.push_back({0, 0, head});
      b.push_back({1, -110, head});
      b.push_back({2, 0, foot});
      break;
  }
  return b;
}

struct Look {
  Colour base;
  bool striped = false;
  int number = 0;
  Colour ink = Hex(0x151515);
  bool spot = false;
};

// The ball's look in its set, as the game skins it.
Look BallLook(BallSet set, int ball) {
  Look l;
  // The default is a plain cream ball, which is what ball 0 keeps when it leaves the switch early.
  l.base = Hex(0xF4F1E6);
  switch (set) {
    case BallSet::Pool:
      if (ball == 0) break;
      l.base = PoolBallColour(ball);
      l.striped = ball >= 9;
      l.number = ball;
      break;
    case BallSet::Pyramid:
      if (ball == 0) break;
      l.base = Hex(0xF3EBD6);
      l.number = ball;
      l.ink = Hex(0x9A1810);
      break;
    case BallSet::Snooker: {
      static const uint32_t kColours[6] = {0xF2D21B, 0x127A34, 0x7A4A1E, 0x1C3FB0, 0xF08AB8, 0x111111};
      if (ball == 0) break;
      // 1..15 share one red and carry no number; 16 takes entry 0, and the min holds anything
      // above 21 at the last entry.
      l.base = ball <= 15 ? Hex(0xC21A14) : Hex(kColours[std::min(ball - 16, 5)]);
      break;
    }
    case BallSet::Carom:
      if (ball == 1) {
        l.base = Hex(0xF2D890);
        l.spot = true;
      } else if (ball == 2) {
        l.base = Hex(0xC21A14);
      }
      break;
  }
  return l;
}

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Composites src over c through a rounded-rectangle coverage.
void PaintThrough(Canvas& c, const Canvas& src, float x0, float y0, float x1, float y1, float radius) {
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      float cov = Clamp01(0.5f - RoundRectDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1, radius));
      if (cov > 0) c.Blend(x, y, src.At(x, y), cov);
    }
}

}  // namespace

// Builds the picture from the floor up: rails, sights, cushions, bed, pockets, markings, then
// balls. Later layers cover earlier ones, so the order matters.
Canvas GamePreview(int picture) {
  const PreviewView v = GamePreviewView(picture);
  rules::TableGeometry t;
  rules::TableCatalog().GetGeometry(v.table, &t);
  const int n = kPreviewSize;
  // Map table units to pixels. Larger z lands higher in the picture, which is why the positive end
  // is passed as the top edge below.
  auto px = [&](float x) { return PreviewX(v, x); };
  auto py = [&](float z) { return PreviewY(v, z); };
  const float s = v.scale;

  // Dark floor of the room round the table, warm where the lamp falls.
  Canvas c(n, n, Hex(0x0E0906));
  c.FillRadial(n * 0.5f, n * 0.5f, n * 0.9f, Hex(0x3A2414), Hex(0x0C0805));

  // Wooden rails with rounded outer corners.
  const float rx0 = px(-t.RailHalfWidth), rx1 = px(t.RailHalfWidth);
  const float ry0 = py(t.RailHalfLength), ry1 = py(-t.RailHalfLength);
  // Painted on a full-size canvas of its own, because PaintWood fills plain rectangles;
  // PaintThrough then cuts the rounded outline.
  Canvas wood(n, n);
  PaintWood(wood, 0, 0, float(n), float(n), 40u + uint32_t(v.table), std::max(0.35f, s * 2.2f));
  wood.Map([&](float x, float y, const Colour& old) {
    // A rounded top edge: lighter along the rail's middle.
    float dx = std::min(x - rx0, rx1 - x), dy = std::min(y - ry0, ry1 - y);
    float edge = std::min(dx, dy);
    return Scale(old, 0.8f + 0.35f * Clamp01(edge / std::max(2.0f, 40 * s)));
  });
  // Laid before the rails and offset by (2, 3), so only a strip shows at the right and bottom.
  c.FillRoundRect(rx0 + 2, ry0 + 3, rx1 + 2, ry1 + 3, 60 * s, {0, 0, 0, 0.5f});
  PaintThrough(c, wood, rx0, ry0, rx1, ry1, 60 * s);

  // Sights: pearl dots down the middle of the rails.
  const float midX = (t.HalfWidth + t.RailHalfWidth) / 2, midZ = (t.HalfLength + t.RailHalfLength) / 2;
  const float dot = std::max(1.2f, 9 * s);
  for (int k = -3; k <= 3; ++k) {
    // On tables with pockets the middle sight is left out, as a pocket takes its place.
    if (k == 0 && t.CaptureRadius > 0) continue;
    for (float side : {-midX, midX}) c.FillCircle(px(side), py(t.HalfLength * k / 4), dot, Hex(0xEDE6D2));
  }
  for (int k = -1; k <= 1; ++k)
    for (float end : {-midZ, midZ}) c.FillCircle(px(t.HalfWidth * k / 2), py(end), dot, Hex(0xEDE6D2));

  // Cushions, then the bed under the lamp.
  const float cush = 42;
  const Colour cloth = Hex(0x23884A);
  // Reaches 42 table units past the bed on every side; the bed then covers the middle and leaves a
  // darker strip as the cushion.
  c.FillRoundRect(px(-t.HalfWidth - cush), py(t.HalfLength + cush), px(t.HalfWidth + cush),
                  py(-t.HalfLength - cush), 4 * s, Scale(cloth, 0.7f));
  const float bx0 = px(-t.HalfWidth), bx1 = px(t.HalfWidth), by0 = py(t.HalfLength), by1 = py(-t.HalfLength);
  Canvas bed(n, n);
  bed.Map([&](float x, float y, const Colour&) {
    float dx = (x - n * 0.5f) / (n * 0.75f), dy = (y - n * 0.5f) / (n * 0.75f);
    // Falls from 1 at the centre to about 0.49 at the middle of a picture edge, so the cloth's
    // light factor goes from 1.15 down to 0.87.
    float lamp = std::exp(-(dx * dx + dy * dy) * 1.6f);
    float nap = Fbm(x * 0.08f, y * 0.08f, 7, 3) * 0.5f + Noise2(x * 0.9f, y * 0.9f, 9) * 0.5f;
    // Under the cushion nose the bed lies in shadow.
    float edge = std::min(std::min(x - bx0, bx1 - x), std::min(y - by0, by1 - y));
    float shade = 0.78f + 0.22f * Clamp01(edge / 5.0f);
    return Scale(cloth, (0.6f + 0.55f * lamp) * (0.92f + 0.12f * nap) * shade);
  });
  PaintThrough(c, bed, bx0, by0, bx1, by1, 0);
  c.StrokeRoundRect(bx0 - 1, by0 - 1, bx1 + 1, by1 + 1, 0, 1.0f, Hex(0x6AC080, 0.35f));

  // Pockets: leather-lined holes where the table's pockets are.
  if (t.CaptureRadius > 0) {
    // Drawn a quarter wider than the capture radius, after cushions and bed so that the holes cut
    // into both.
    const float r = t.CaptureRadius * 1.25f * s;
    for (int k = 0; k < rules::kPocketCount; ++k) {
      const float cx = px(t.PocketX[k]), cy = py(t.PocketZ[k]);
      c.FillCircle(cx, cy, r + std::max(1.0f, 6 * s), Hex(0x2A1A0E));
      c.FillCircle(cx, cy, r, Hex(0x050403));
      c.StrokeCircle(cx, cy, r, std::max(0.8f, 3 * s), Hex(0x5A3A1E));
    }
  }

  // Markings: spots, and snooker's baulk line and D.
  const Colour chalk = Hex(0xE8F0E0, 0.55f);
  if (v.set == BallSet::Snooker) {
    const float baulk = 700 - t.HalfLength;
    c.Line({bx0, py(baulk)}, {bx1, py(baulk)}, 1.0f, chalk);
    std::vector<Point> d;
    for (int i = 0; i <= 24; ++i) {
      float a = 3.14159265f * float(i) / 24;
      // Subtracting the sine bends the arc towards the near end: i = 12 gives (0, baulk - 292),
      // while i = 0 and 24 meet the line at x = 292 and -292.
      d.push_back({px(292 * std::cos(a)), py(baulk - 292 * std::sin(a))});
    }
    for (size_t i = 1; i < d.size(); ++i) c.Line(d[i - 1], d[i], 1.0f, chalk);
  } else {
    c.FillCircle(px(0), py(t.HalfLength / 2), std::max(1.0f, 8 * s), chalk);
    c.FillCircle(px(0), py(-t.HalfLength / 2), std::max(1.0f, 8 * s), chalk);
  }

  // The balls with their shadows, lit from the lamp above.
  const std::vector<Placed> balls = Balls(picture, t);
  const float r = v.radius * s;
  // All shadows go down before any ball, so none falls across a neighbour. Four discs from 1.12r
  // to 0.88r overlap into a soft edge, building up to about 40% black in the middle.
  for (const Placed& b : balls)
    for (int i = 4; i >= 1; --i)
      c.FillCircle(px(b.x) + r * 0.25f, py(b.z) + r * 0.3f, r * (0.8f + i * 0.08f), {0, 0, 0, 0.12f});
  for (const Placed& b : balls) {
    const Look l = BallLook(v.set, b.ball);
    const float cx = px(b.x), cy = py(b.z);
    // Numbers are dropped when the ball's radius is under 6 pixels, and DrawBall's own shadow is
    // off because the loop above has painted it.
    DrawBall(c, cx, cy, r, l.base, l.striped, r >= 6 ? l.number : 0, false, l.ink);
    if (l.spot) c.FillCircle(cx + r * 0.2f, cy + r * 0.1f, std::max(0.8f, r * 0.22f), Hex(0xC21A14));
  }
  // Comes last so that the darkened edges affect the table and balls as well as the floor.
  Vignette(c, 0.35f);
  return c;
}

}  // namespace assetgen
