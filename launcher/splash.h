#pragma once
// The launcher's splash: a borderless window above all others, covering the
// desktop, that shows one picture fitted to the screen with black bars,
// fades in, stays, fades out and goes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/plain_window.h"

namespace launcher {

struct Fit {
  float scale = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the picture's rect on the screen, end exclusive
};

// Where a w x h picture goes on a W x H screen: the smaller of the two
// ratios as a 32-bit float, the rect from it with the products in double
// precision, so 800x600 on 1024x768 leaves the last column and row black.
Fit FitPicture(int screenWidth, int screenHeight, int width, int height);

struct DecodedJpeg {
  std::vector<uint8_t> pixels;  // rows top first, RGB or grey, not padded
  int width = 0, height = 0, channels = 0;
};
// Decodes a JPEG held in memory through the JPEG library; false on any
// failure.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedJpeg* picture);

class CSplashScreenEx {
 public:
  static constexpr int kFadeIn = 1;
  static constexpr int kFadeOut = 2;

  platform::PlainWindow window;
  int style = 0;
  int timerPeriod = 0;  // ms the picture stays
  int pictureWidth = 0;
  int pictureHeight = 0;
};

// Makes the hidden window; false without a display (later calls then show
// nothing).
bool CreateSplashWindow(CSplashScreenEx* splash, const std::string& className);
// 1 when a picture was loaded into the splash, else 0. Missing, unreadable,
// broken or non-colour pictures give 0: the caller goes on without them.
int LoadSplashImage(const std::string& name, CSplashScreenEx* splash);
// Shows the splash over the whole screen, fading in when its style says so.
void ShowSplash(CSplashScreenEx* splash);
// Fades out (or hides) and destroys the window.
void CloseSplash(CSplashScreenEx* splash);

constexpr int kFadeMs = 500;

}  // namespace launcher
