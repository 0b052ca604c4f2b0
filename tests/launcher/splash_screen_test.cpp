// The launcher on a private X server: the splash pictures are on the screen
// in turn, the game starts after them, and the launcher ends after it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "launcher_fixture.h"
#include "tests/platform/jpeg_test_util.h"

// After gtest: the X11 headers define None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct Rgb {
  int r = -1, g = -1, b = -1;
};

class SplashOnScreen : public LauncherRun {
 protected:
  void SetUp() override {
    LauncherRun::SetUp();
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X display";
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
    LauncherRun::TearDown();
  }
  Rgb PixelAt(int x, int y) {
    Rgb out;
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return out;
    unsigned long p = XGetPixel(image, 0, 0);
    out.r = static_cast<int>((p >> 16) & 255);
    out.g = static_cast<int>((p >> 8) & 255);
    out.b = static_cast<int>(p & 255);
    XDestroyImage(image);
    return out;
  }
  static bool Is(Rgb c, int r, int g, int b) {
    return std::abs(c.r - r) < 24 && std::abs(c.g - g) < 24 && std::abs(c.b - b) < 24;
  }
  Display* display_ = nullptr;
};

TEST_F(SplashOnScreen, BothPicturesShowThenTheGameRunsAndTheLauncherEnds) {
  const int width = DisplayWidth(display_, DefaultScreen(display_));
  const int height = DisplayHeight(display_, DefaultScreen(display_));
  // A square picture: black bars left and right on a wide screen.
  auto first = EncodeJpeg(64, 64, 3, [](int, int) { return 0xE02020u; });
  auto second = EncodeJpeg(64, 64, 3, [](int, int) { return 0x20E020u; });
  Write("splash2.jpg", std::string(first.begin(), first.end()));
  Write("splash1.jpg", std::string(second.begin(), second.end()));
  Write("tempx1.bmp", "the user's own file");
  FakeGame(0);
  StartLauncher();

  const int cx = width / 2, cy = height / 2;
  EXPECT_TRUE(WaitFor([&] { return Is(PixelAt(cx, cy), 0xE0, 0x20, 0x20); }, 20)) << "first splash";
  // The bars beside the square picture stay black.
  EXPECT_TRUE(Is(PixelAt(2, cy), 0, 0, 0));
  EXPECT_TRUE(Read(Log("game")).empty()) << "the game starts after the splashes";
  EXPECT_TRUE(WaitFor([&] { return Is(PixelAt(cx, cy), 0x20, 0xE0, 0x20); }, 20))
      << "second splash";
  EXPECT_TRUE(WaitFor([&] { return !Read(Log("game")).empty(); }, 20)) << "game started";
  // Behind the game the screen is black: the splash has gone.
  EXPECT_TRUE(WaitFor([&] { return Is(PixelAt(cx, cy), 0, 0, 0); }, 10));
  EXPECT_EQ(WaitLauncher(0.2), platform::kStillRunning);
  Release();
  EXPECT_EQ(WaitLauncher(30), 0);
  EXPECT_EQ(Read((folder_ / "tempx1.bmp").string()), "the user's own file");
  EXPECT_EQ(Read(Log("game")), folder_.string() + "|./tarnvik.dat|0\n");
}

TEST_F(SplashOnScreen, BrokenAndGreyPicturesAreSkipped) {
  auto grey = EncodeJpeg(32, 32, 1, [](int, int) { return 0xFFu; });
  Write("splash2.jpg", std::string(grey.begin(), grey.end()));
  Write("splash1.jpg", "\xFF\xD8\xFF broken");
  FakeGame(0);
  StartLauncher();
  EXPECT_TRUE(WaitFor([&] { return !Read(Log("game")).empty(); }, 10)) << "game starts at once";
  Release();
  EXPECT_EQ(WaitLauncher(30), 0);
}

}  // namespace
