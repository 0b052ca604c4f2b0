// Sprites drawn on a real device: where the picture lands, opacity, the
// visible flag, missing pictures and shared textures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/d3d8/device.h"
#include "platform/display/display.h"
#include "ui/sprite.h"

namespace {

// The size has to agree with the window size set in SetUpTestSuite. The picture test also checks
// the captured image against it.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Picture colours (ARGB as read back, alpha forced to opaque).
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;

// Compares blue, green and red separately and leaves the top byte, alpha, out. Each channel may
// differ by the tolerance, which allows for rounding and filtering in drawing.
bool Near(uint32_t a, uint32_t b, int tolerance = 8) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

std::string Hex(uint32_t v) {
  // Eight digits and the terminator need nine bytes.
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

class SpriteTest : public ::testing::Test {
 protected:
  // Window, device and pictures are made once for the whole suite. An ASSERT that fails here
  // leaves the rest undone, with device still null if it was not reached.
  static void SetUpTestSuite() {
    // Set before the window is created, and the last argument replaces any value already in the
    // environment.
    setenv("TARNVIK_WINDOW", "320x240", 1);
    std::string error;
    window = platform::CreateMainWindow("sprite test", &error);
    ASSERT_NE(window, nullptr) << error;
    D3DDISPLAYMODE mode{kWidth, kHeight, 60, D3DFMT_X8R8G8B8};
    device = platform::CreateDevice(window, mode);
    ASSERT_NE(device, nullptr);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);

    folder = std::filesystem::path(TARNVIK_TEST_TMP) / "ui_sprite";
    std::filesystem::create_directories(folder);
    // Left half red, right half blue.
    platform::ScreenImage halves;
    halves.width = 64;
    halves.height = 64;
    // The resize fills with zeros, so the green channel, which the loop never writes, stays 0.
    halves.rgba.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        uint8_t* p = &halves.rgba[(y * 64 + x) * 4];
        // The colours change at column 32 of 64, so however the picture is stretched the edge lies
        // in the middle of the sprite.
        p[0] = x < 32 ? 255 : 0;
        p[2] = x < 32 ? 0 : 255;
        p[3] = 255;
      }
    }
    ASSERT_TRUE(platform::WritePng(halves, (folder / "halves.png").string()));
    // Red with half-transparent pixels.
    platform::ScreenImage glass = halves;
    // Every pixel becomes red with alpha 128, about half, in place of the copied halves.
    for (int i = 0; i < 64 * 64; ++i) {
      glass.rgba[i * 4 + 0] = 255;
      glass.rgba[i * 4 + 2] = 0;
      glass.rgba[i * 4 + 3] = 128;
    }
    ASSERT_TRUE(platform::WritePng(glass, (folder / "glass.png").string()));
  }

  static void TearDownTestSuite() {
    // The device goes before the window it was created on. Both may be null if the set-up stopped
    // early.
    if (device != nullptr) device->Release();
    device = nullptr;
    if (window != nullptr) platform::DestroyMainWindow(window);
    window = nullptr;
  }

  void SetUp() override {
    if (device == nullptr) GTEST_SKIP() << "no device";
  }

  // The rectangle is in pixels of the back buffer as left, top, right, bottom. Tests change single
  // fields of the result before passing it to Create.
  static ui::SpriteDesc Desc(const char* picture, float l, float t, float r, float b) {
    ui::SpriteDesc desc;
    desc.device = device;
    desc.textureFile.Assign((folder / picture).string().c_str());
    desc.rect.Set(l, t, r, b);
    return desc;
  }

  // Clears to black, draws the sprites and reads the back buffer.
  static platform::ScreenImage Draw(std::initializer_list<ui::Sprite*> sprites) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    for (ui::Sprite* s : sprites) s->Render(1);
    device->EndScene();
    platform::ScreenImage image;
    // The picture is read before Present, after which the back buffer need not keep its contents.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(SUCCEEDED(device->CaptureBackBuffer(&image)));
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return image;
  }

  // Static because the framework builds a new fixture object for each test, while these have to
  // last for the whole suite.
  static inline platform::DisplayWindow* window = nullptr;
  static inline IDirect3DDevice8* device = nullptr;
  static inline std::filesystem::path folder;
};

TEST_F(SpriteTest, PictureLandsInItsRectangle) {
  ui::Sprite sprite;
  ASSERT_EQ(sprite.Create(Desc("halves.png", 40, 30, 140, 130)), 1);
  const platform::ScreenImage image = Draw({&sprite});
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  // The probes sit two pixels inside and outside each edge of the rectangle. The colour edge falls
  // at x 90, halfway from 40 to 140, and is probed five pixels to either side, clear of blending
  // between the halves.
  struct Probe {
    int x, y;
    uint32_t colour;
  } probes[] = {
      {42, 32, kRed},    {85, 80, kRed},    {95, 80, kBlue},   {138, 128, kBlue},
      {38, 80, kBlack},  {142, 80, kBlack}, {90, 28, kBlack},  {90, 132, kBlack},
  };
  for (const Probe& p : probes) {
    EXPECT_TRUE(Near(image.Pixel(p.x, p.y), p.colour))
        << p.x << "," << p.y << " is " << Hex(image.Pixel(p.x, p.y));
  }
}

TEST_F(SpriteTest, MoveAndSetPosMoveThePicture) {
  ui::Sprite sprite;
  ASSERT_EQ(sprite.Create(Desc("halves.png", 40, 30, 140, 130)), 1);
  // Move is relative: the sprite now spans 140 to 240 with its colour edge at 190, so 160 is red,
  // 230 is blue and the old place at 60 is black.
  sprite.Move(100, 0);
  platform::ScreenImage image = Draw({&sprite});
  EXPECT_TRUE(Near(image.Pixel(60, 80), kBlack));
  EXPECT_TRUE(Near(image.Pixel(160, 80), kRed));
  EXPECT_TRUE(Near(image.Pixel(230, 80), kBlue));
  // SetPos is absolute, whatever was moved before: the sprite spans 0 to 100 and the edge is at
  // 50.
  sprite.SetPos(0, 0);
  image = Draw({&sprite});
  EXPECT_TRUE(Near(image.Pixel(10, 10), kRed));
  EXPECT_TRUE(Near(image.Pixel(98, 98), kBlue));
  EXPECT_TRUE(Near(image.Pixel(110, 50), kBlack));
}

TEST_F(SpriteTest, OpacityByBlendMode) {
  // In mode 1 the alpha scales the picture over black, so 0.5 of 255 gives 128. Mode 0 ignores it,
  // and even alpha 0 leaves the red at 255.
  struct Case {
    int blendMode;
    float alpha;
    int red;  // expected red channel over black
  } cases[] = {
      {1, 1.0f, 255}, {1, 0.5f, 128}, {1, 0.0f, 0}, {0, 0.5f, 255}, {0, 0.0f, 255},
  };
  for (const Case& c : cases) {
    ui::Sprite sprite;
    ui::SpriteDesc desc = Desc("halves.png", 0, 0, 100, 100);
    desc.blendMode = c.blendMode;
    ASSERT_EQ(sprite.Create(desc), 1);
    sprite.SetAlpha(c.alpha);
    // The probe is in the left half, as the sprite's colour edge is at x 50. The shift by 16 below
    // takes out the red byte.
    const uint32_t pixel = Draw({&sprite}).Pixel(20, 50);
    const int red = static_cast<int>((pixel >> 16) & 0xFF);
    EXPECT_NEAR(red, c.red, 10) << "blend " << c.blendMode << " alpha " << c.alpha;
  }
}

TEST_F(SpriteTest, PictureAlphaBlendsWhenAsked) {
  // With alphaTexture set, the picture's own alpha of 128 lets half of the red through over black.
  // Without it the same pixels are drawn opaque.
  struct Case {
    int alphaTexture;
    int red;
  } cases[] = {{1, 128}, {0, 255}};
  for (const Case& c : cases) {
    ui::Sprite sprite;
    ui::SpriteDesc desc = Desc("glass.png", 0, 0, 100, 100);
    desc.alphaTexture = c.alphaTexture;
    ASSERT_EQ(sprite.Create(desc), 1);
    const int red = static_cast<int>((Draw({&sprite}).Pixel(50, 50) >> 16) & 0xFF);
    EXPECT_NEAR(red, c.red, 10) << "alphaTexture " << c.alphaTexture;
  }
}

TEST_F(SpriteTest, InvisibleSpriteDrawsNothing) {
  ui::Sprite sprite;
  ui::SpriteDesc desc = Desc("halves.png", 0, 0, 100, 100);
  desc.visible = 0;
  ASSERT_EQ(sprite.Create(desc), 1);
  EXPECT_TRUE(Near(Draw({&sprite}).Pixel(20, 50), kBlack));
  // The flag is looked at on each Render, so the sprite appears without being created again.
  sprite.visible = 1;
  EXPECT_TRUE(Near(Draw({&sprite}).Pixel(20, 50), kRed));
}

TEST_F(SpriteTest, MissingPictureStillCreates) {
  ui::Sprite sprite;
  ASSERT_EQ(sprite.Create(Desc("no_such_picture.jpg", 0, 0, 50, 50)), 1);
  EXPECT_EQ(sprite.texture.Get(), nullptr);
  EXPECT_EQ(sprite.visible, 1);
  // Nothing is probed here; the call shows that a sprite without a texture gets through a whole
  // frame.
  Draw({&sprite});
}

TEST_F(SpriteTest, GarbledPictureStillCreates) {
  const std::filesystem::path bad = folder / "garbled.jpg";
  FILE* f = std::fopen(bad.string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The text starts with the two bytes that open a JPEG file, followed by nothing a decoder can
  // use. The space after them also ends the hex escape.
  std::fputs("\xFF\xD8 this is not a picture", f);
  // Closing flushes the text to disk, so it is there when Create reads the file.
  std::fclose(f);
  ui::Sprite sprite;
  ASSERT_EQ(sprite.Create(Desc("garbled.jpg", 0, 0, 50, 50)), 1);
  EXPECT_EQ(sprite.texture.Get(), nullptr);
}

TEST_F(SpriteTest, SharedTextureOutlivesTheSharer) {
  ui::Sprite owner;
  ASSERT_EQ(owner.Create(Desc("halves.png", 0, 0, 100, 100)), 1);
  {
    ui::Sprite sharer;
    // The missing file leaves the sharer without a texture of its own, so the red drawn from it
    // can only come from the owner's.
    ASSERT_EQ(sharer.Create(Desc("no_such_picture.jpg", 150, 0, 250, 100)), 1);
    sharer.ShareTexture(owner.texture.Get());
    EXPECT_TRUE(Near(Draw({&sharer}).Pixel(170, 50), kRed));
    // The sharer loads another picture in place of the shared one and is then destroyed at the end
    // of the block. The owner's texture has to survive both.
    sharer.texture.Load((folder / "glass.png").string().c_str());
  }
  ASSERT_NE(owner.texture.Get(), nullptr);
  EXPECT_TRUE(Near(Draw({&owner}).Pixel(20, 50), kRed));
}

TEST_F(SpriteTest, ReleaseThenCreateAgain) {
  ui::Sprite sprite;
  ASSERT_EQ(sprite.Create(Desc("halves.png", 0, 0, 100, 100)), 1);
  // Release also clears the flags and callbacks, so a released sprite may still be handed to
  // Render and draws nothing. The second Create makes it visible again.
  sprite.Release();
  EXPECT_EQ(sprite.visible, 0);
  EXPECT_EQ(sprite.enabled, 0);
  EXPECT_EQ(sprite.callbacks.onClick, nullptr);
  EXPECT_TRUE(Near(Draw({&sprite}).Pixel(20, 50), kBlack));
  ASSERT_EQ(sprite.Create(Desc("halves.png", 0, 0, 100, 100)), 1);
  EXPECT_TRUE(Near(Draw({&sprite}).Pixel(20, 50), kRed));
}

}  // namespace
