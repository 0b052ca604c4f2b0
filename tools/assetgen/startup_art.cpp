// The pictures shown while the program starts: logo, start panel, the
// loading-screen background and the mouse pointer.

#include <cmath>

#include "tools/assetgen/art.h"
#include "tools/assetgen/output.h"
#include "tools/assetgen/room_backdrop.h"

namespace assetgen {

namespace {

const char* const kInterface = "data/textures/interface/";

Canvas Logo() {
  const int n = 512;
  Canvas c(n, n, Hex(0x000000));
  // Soft warm glow behind the emblem; the edges stay black so the sprite
  // blends into the cleared screen.
  c.Shade([&](float x, float y) {
    float d = std::hypot(x - n * 0.5f, y - n * 0.44f) / (n * 0.5f);
    float k = std::max(0.0f, 1 - d);
    return Colour{0.35f, 0.2f, 0.08f, k * k * 0.8f};
  });
  float cx = n * 0.5f, cy = n * 0.40f;
  c.StrokeCircle(cx, cy, 150, 10, palette::kBrassDark);
  c.StrokeCircle(cx, cy, 150, 5, palette::kBrass);
  c.StrokeCircle(cx, cy, 136, 2, Hex(0xC9A24E, 0.7f));
  c.FillCircle(cx, cy, 133, Hex(0x0F4A24));
  c.Shade([&](float x, float y) {
    float d = std::hypot(x - cx, y - cy);
    if (d > 133) return Colour{0, 0, 0, 0};
    return Colour{0, 0, 0, 0.55f * (d / 133) * (d / 133)};
  });
  DrawBall(c, cx - 48, cy + 30, 52, PoolBallColour(1), false, 1);
  DrawBall(c, cx + 52, cy + 22, 52, PoolBallColour(11), true, 11);
  DrawBall(c, cx + 4, cy - 48, 56, PoolBallColour(8), false, 8);
  BrassTitle(c, "TARNVIK", cx, n * 0.80f, 54, 9);
  TextStyle sub;
  sub.cap_height = 16;
  sub.stroke = 2.4f;
  sub.spacing = 2.4f;
  sub.colour = Hex(0xD8C08A);
  DrawTextCentred(c, "BILLIARDS CLUB", cx, n * 0.91f, sub);
  return c;
}

Canvas StartPanel() {
  const int n = 512;
  Canvas c(n, n, Hex(0x000000));
  PanelPlate(c, 0, 0, n, n, 0, 11);
  WoodFrame(c, 0, 0, n, n, 34, 26, 5, 0);
  float cx = n * 0.5f;
  BrassTitle(c, "TARNVIK", cx, 150, 58, 10);
  TextStyle sub;
  sub.cap_height = 18;
  sub.stroke = 2.6f;
  sub.spacing = 2.2f;
  sub.colour = Hex(0xE8D6A6);
  DrawTextCentred(c, "3D BILLIARDS", cx, 214, sub);
  c.Line({120, 244}, {392, 244}, 2, Hex(0xC9A24E, 0.8f));
  // Balls 3, 7 and 11 as the table has them: 9 and above are striped.
  for (int i = 0; i < 3; ++i) {
    const int number = 3 + i * 4;
    DrawBall(c, cx - 70 + i * 70, 320, 30, PoolBallColour(number), number >= 9, number);
  }
  // The main menu shows this panel too, so it carries no start-up words.
  sub.cap_height = 14;
  sub.stroke = 2.2f;
  sub.colour = Hex(0xBFA878);
  DrawTextCentred(c, "BILLIARDS CLUB", cx, 420, sub);
  return c;
}

// Drawn at the screen's 1024x768 and stretched to the texture's square.
Canvas Backdrop() { return RoomBackdrop(1024, 768).Resized(1024, 1024); }

Canvas Pointer() {
  Canvas c(32, 32);
  std::vector<Point> arrow = {{2, 1},      {2, 25},  {8, 19.5f}, {12.5f, 29},
                              {16.5f, 27}, {12, 18}, {20, 18}};
  std::vector<Point> shadow;
  for (Point p : arrow) shadow.push_back({p.x + 1.5f, p.y + 1.5f});
  c.FillPolygon(shadow, {0, 0, 0, 0.45f});
  c.FillPolygon(arrow, Hex(0x1A1008));
  std::vector<Point> inner = {{3.6f, 4.8f},   {3.6f, 21.4f}, {8.4f, 17.0f}, {13.2f, 26.8f},
                              {14.5f, 26.1f}, {9.8f, 16.4f}, {16.3f, 16.4f}};
  c.FillPolygon(inner, palette::kBrass);
  c.Line({4.5f, 6.5f}, {4.5f, 17}, 1.0f, Hex(0xFFF0C0, 0.8f));
  return c;
}

}  // namespace

void WriteStartupPictures(Output& out) {
  std::string dir = kInterface;
  out.Picture(dir + "zr_logo001.jpg", Logo());
  out.Picture(dir + "panel001.jpg", StartPanel());
  out.Picture(dir + "fon001.jpg", Backdrop());
  out.Picture(dir + "mcursor.tga", Pointer());
}

}  // namespace assetgen
