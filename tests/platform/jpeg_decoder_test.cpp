#include "platform/picture/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "jpeg_test_util.h"

namespace {

// Left half red, right half blue; a clean edge on a block boundary.
uint32_t Halves(int x, int) { return x < 16 ? 0xFF0000u : 0x0000FFu; }

bool Near(int a, int b) { return std::abs(a - b) <= 8; }

TEST(JpegDecoder, ColourPictureComesOutAsRgbRowsTopFirst) {
  auto bytes = EncodeJpeg(32, 16, 3, [](int x, int y) { return y < 8 ? Halves(x, y) : 0x00FF00u; });
  platform::JpegPicture picture;
  ASSERT_TRUE(platform::DecodeJpeg(bytes.data(), bytes.size(), {}, &picture));
  ASSERT_EQ(picture.width, 32);
  ASSERT_EQ(picture.height, 16);
  ASSERT_EQ(picture.channels, 3);
  ASSERT_EQ(picture.pixels.size(), 32u * 16u * 3u);
  auto pixel = [&](int x, int y, int c) {
    return static_cast<int>(picture.pixels[(y * 32 + x) * 3 + c]);
  };
  EXPECT_TRUE(Near(pixel(2, 2, 0), 255) && Near(pixel(2, 2, 1), 0) && Near(pixel(2, 2, 2), 0));
  EXPECT_TRUE(Near(pixel(29, 2, 0), 0) && Near(pixel(29, 2, 2), 255));
  EXPECT_TRUE(Near(pixel(5, 13, 1), 255) && Near(pixel(5, 13, 0), 0));

  int w = 0, h = 0, c = 0;
  ASSERT_TRUE(platform::ReadJpegHeader(bytes.data(), bytes.size(), &w, &h, &c));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(c, 3);
}

TEST(JpegDecoder, GreyAndProgressivePictures) {
  auto grey = EncodeJpeg(8, 8, 1, [](int, int) { return 0x80u; });
  platform::JpegPicture picture;
  ASSERT_TRUE(platform::DecodeJpeg(grey.data(), grey.size(), {}, &picture));
  EXPECT_EQ(picture.channels, 1);
  EXPECT_EQ(picture.pixels.size(), 64u);
  EXPECT_TRUE(Near(picture.pixels[0], 0x80));

  auto progressive = EncodeJpeg(32, 16, 3, Halves, true);
  ASSERT_TRUE(platform::DecodeJpeg(progressive.data(), progressive.size(), {}, &picture));
  EXPECT_EQ(picture.channels, 3);
}

TEST(JpegDecoder, BrokenFilesAreRefusedAndLeaveNothing) {
  auto good = EncodeJpeg(32, 16, 3, Halves);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  std::vector<uint8_t> noFrame = {0xFF, 0xD8, 0xFF, 0xD9};
  std::vector<uint8_t> garbage(good.size(), 0xAB);
  std::vector<uint8_t> badHeader = good;
  for (size_t i = 2; i < 40 && i < badHeader.size(); ++i) badHeader[i] = 0xFF;
  const Case cases[] = {
      {"empty", {}},           {"cut in half", cut},         {"no frame", noFrame},
      {"not a jpeg", garbage}, {"broken header", badHeader}, {"three bytes", {0xFF, 0xD8, 0xFF}},
  };
  for (const Case& c : cases) {
    platform::JpegPicture picture;
    picture.pixels.assign(10, 1);
    std::string error;
    EXPECT_FALSE(platform::DecodeJpeg(c.bytes.data(), c.bytes.size(), {}, &picture, &error))
        << c.what;
    EXPECT_TRUE(picture.pixels.empty()) << c.what;
    EXPECT_EQ(picture.width, 0) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(JpegDecoder, LargePicturesAreRefusedOrScaledBeforeDecoding) {
  auto bytes = EncodeJpeg(64, 32, 3, [](int x, int) { return x < 32 ? 0xFF0000u : 0x0000FFu; });
  platform::JpegPicture picture;
  EXPECT_FALSE(platform::DecodeJpeg(bytes.data(), bytes.size(), {63, false}, &picture));
  ASSERT_TRUE(platform::DecodeJpeg(bytes.data(), bytes.size(), {64, false}, &picture));
  EXPECT_EQ(picture.width, 64);

  struct Case {
    int maxSide;
    int width, height;  // 0: refused
  };
  const Case cases[] = {{64, 64, 32}, {32, 32, 16}, {20, 16, 8}, {8, 8, 4}, {7, 0, 0}};
  for (const Case& c : cases) {
    bool ok = platform::DecodeJpeg(bytes.data(), bytes.size(), {c.maxSide, true}, &picture);
    EXPECT_EQ(ok, c.width != 0) << c.maxSide;
    EXPECT_EQ(picture.width, c.width) << c.maxSide;
    EXPECT_EQ(picture.height, c.height) << c.maxSide;
    EXPECT_EQ(picture.pixels.size(), static_cast<size_t>(c.width) * c.height * 3) << c.maxSide;
  }
}

}  // namespace
