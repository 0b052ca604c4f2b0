// The launcher's two splash pictures (three-channel JPEG).

#include "tools/assetgen/art.h"
#include "tools/assetgen/output.h"

namespace assetgen {

namespace {

// Builds either splash in the same order: background glow, frame, balls, then lettering. The flag
// picks the tint, wood seed, ball layout and text.
Canvas Splash(bool second) {
  const int w = 512, h = 384;
  Canvas c(w, h);
  c.FillRadial(w * 0.5f, h * 0.45f, w * 0.7f, second ? Hex(0x24402A) : Hex(0x3A2414),
               Hex(0x050505));
  WoodFrame(c, 0, 0, w, h, 16, 6, second ? 7 : 3);
  if (second) {
    // Centres run from 150 to 362 in steps of 53, so the middle ball sits at 256, half the width.
    // Each is 48 pixels across, leaving five between neighbours. Colour and number both use i + 1,
    // giving balls 1 to 5.
    for (int i = 0; i < 5; ++i)
      DrawBall(c, 150 + i * 53.f, 150, 24, PoolBallColour(i + 1), false, i + 1);
    BrassTitle(c, "TARNVIK", w * 0.5f, 250, 40, 7);
    TextStyle s;
    s.cap_height = 13;
    s.stroke = 2.2f;
    s.spacing = 2;
    s.colour = Hex(0xD8C08A);
    DrawTextCentred(c, "LOADING THE CLUB...", w * 0.5f, 312, s);
  } else {
    DrawBall(c, w * 0.5f, 140, 60, PoolBallColour(8), false, 8);
    BrassTitle(c, "TARNVIK", w * 0.5f, 260, 46, 8);
    TextStyle s;
    s.cap_height = 14;
    s.stroke = 2.4f;
    s.spacing = 2.2f;
    s.colour = Hex(0xD8C08A);
    DrawTextCentred(c, "3D BILLIARDS", w * 0.5f, 320, s);
  }
  return c;
}

}  // namespace

void WriteLauncherPictures(Output& out) {
  out.Picture("splash1.jpg", Splash(false));
  out.Picture("splash2.jpg", Splash(true));
}

}  // namespace assetgen
