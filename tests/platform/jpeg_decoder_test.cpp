/*
 * Tests decoding JPEG data in memory into pixel rows, the refusal of broken or oversized pictures,
 * and a second interface in ijl that writes into a buffer supplied by the caller. Most inputs come
 * from EncodeJpeg, so the expected colours and sizes are known; broken ones are made by damaging a
 * good file or written by hand. Limits go in with each DecodeJpeg call, and a refused picture must
 * come back empty. The ijl calls go in a fixed order: Init, read the parameters, describe the
 * output, read the image, Free.
 */
#include "platform/picture/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "jpeg_test_util.h"
#include "outside/ijl/ijl.h"

namespace {

// Left half red, right half blue; a clean edge on a block boundary.
uint32_t Halves(int x, int) { return x < 16 ? 0xFF0000u : 0x0000FFu; }

// JPEG is lossy, so colours come back close to the input rather than equal.
bool Near(int a, int b) { return std::abs(a - b) <= 8; }

TEST(JpegDecoder, ColourPictureComesOutAsRgbRowsTopFirst) {
  // Red and blue fill the top eight rows and green the rest, so swapped channels, mirrored columns
  // and upside-down rows would each be noticed.
  auto bytes = EncodeJpeg(32, 16, 3, [](int x, int y) { return y < 8 ? Halves(x, y) : 0x00FF00u; });
  platform::JpegPicture picture;
  ASSERT_TRUE(platform::DecodeJpeg(bytes.data(), bytes.size(), {}, &picture));
  ASSERT_EQ(picture.width, 32);
  ASSERT_EQ(picture.height, 16);
  ASSERT_EQ(picture.channels, 3);
  ASSERT_EQ(picture.pixels.size(), 32u * 16u * 3u);
  auto pixel = [&](int x, int y, int c) {
    // Rows are packed without padding: x 5, y 13, channel 1 is byte (13 * 32 + 5) * 3 + 1 = 1264.
    return static_cast<int>(picture.pixels[(y * 32 + x) * 3 + c]);
  };
  // The samples lie away from the colour edges, where compression blurs most.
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
  // The same picture object is used again, so its one-channel contents must be replaced
  // completely.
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
  // Just a start marker and an end marker, with no picture between them.
  std::vector<uint8_t> noFrame = {0xFF, 0xD8, 0xFF, 0xD9};
  std::vector<uint8_t> garbage(good.size(), 0xAB);
  std::vector<uint8_t> badHeader = good;
  // The start marker in the first two bytes survives, so the file still looks like a JPEG until
  // its header is parsed.
  for (size_t i = 2; i < 40 && i < badHeader.size(); ++i) badHeader[i] = 0xFF;
  const Case cases[] = {
      {"empty", {}},           {"cut in half", cut},         {"no frame", noFrame},
      {"not a jpeg", garbage}, {"broken header", badHeader}, {"three bytes", {0xFF, 0xD8, 0xFF}},
  };
  for (const Case& c : cases) {
    platform::JpegPicture picture;
    // Old pixels are put in first, to show that a failed decode clears the picture.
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
  // The limit includes its own value: a side of 64 fails at 63 and passes at 64.
  EXPECT_FALSE(platform::DecodeJpeg(bytes.data(), bytes.size(), {63, false}, &picture));
  ASSERT_TRUE(platform::DecodeJpeg(bytes.data(), bytes.size(), {64, false}, &picture));
  EXPECT_EQ(picture.width, 64);

  struct Case {
    int maxSide;
    int width, height;  // 0: refused
  };
  // Scaling goes down by halves to one eighth at most. For 20 the width drops from 64 through 32
  // to 16, not to 20 itself; for 7 even one eighth leaves 8, so the picture is refused.
  const Case cases[] = {{64, 64, 32}, {32, 32, 16}, {20, 16, 8}, {8, 8, 4}, {7, 0, 0}};
  for (const Case& c : cases) {
    bool ok = platform::DecodeJpeg(bytes.data(), bytes.size(), {c.maxSide, true}, &picture);
    EXPECT_EQ(ok, c.width != 0) << c.maxSide;
    EXPECT_EQ(picture.width, c.width) << c.maxSide;
    EXPECT_EQ(picture.height, c.height) << c.maxSide;
    // A refused picture expects zero pixels here, although the object still held those of the case
    // before.
    EXPECT_EQ(picture.pixels.size(), static_cast<size_t>(c.width) * c.height * 3) << c.maxSide;
  }
}

// A progressive grey script of exactly `scans` scans: the DC scan, then each
// AC coefficient in a scan of its own, the first few refined bit by bit.
std::vector<jpeg_scan_info> ScanScript(int scans) {
  std::vector<jpeg_scan_info> script;
  script.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
  // One DC scan and 63 first AC scans are fixed, so 500 scans leave 436 to place. The count must
  // lie between 64 and 694: below that depth turns negative, above it some scans find no place.
  int left = scans - 1 - 63;  // refinement scans still to place
  for (int k = 1; k < 64; ++k) {
    // The earliest coefficients take as many as they can: 436 gives ten each to 43 of them and six
    // to the next.
    const int depth = std::min(left, 10);  // the deepest bit the encoder takes
    left -= depth;
    script.push_back({1, {0, 0, 0, 0}, k, k, 0, depth});
    // Each refinement scan adds one lower bit. A depth of 2 sends the coefficient without its two
    // lowest bits, then bit 1, then bit 0.
    for (int bit = depth; bit > 0; --bit) script.push_back({1, {0, 0, 0, 0}, k, k, bit, bit - 1});
  }
  return script;
}

// The decoder's limits at their edges: the raw sides, the number of scans
// and how far the end marker may lie before the end of the file.
TEST(JpegDecoder, LimitsHoldAtTheirEdges) {
  const auto wide = EncodeJpeg(64, 32, 3, Halves);
  const auto tall = EncodeJpeg(32, 64, 3, Halves);
  const auto grey = [](int, int) { return 0x80u; };
  std::vector<uint8_t> trailing = EncodeJpeg(8, 8, 1, grey);
  const size_t end = trailing.size();
  // The end marker takes two bytes, so 4094 zeros after it put it exactly within the last 4096
  // bytes. One more zero pushes its first byte out.
  auto followedBy = [&](size_t bytes) {
    std::vector<uint8_t> b = trailing;
    b.resize(end + bytes, 0);
    return b;
  };
  constexpr int kWide = 1 << 20;  // no limit after scaling
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    platform::JpegLimits limits;
    bool ok;
  } cases[] = {
      {"raw width at the limit", wide, {kWide, false, 64}, true},
      {"raw width one past", wide, {kWide, false, 63}, false},
      {"raw height at the limit", tall, {kWide, false, 64}, true},
      {"raw height one past", tall, {kWide, false, 63}, false},
      {"most scans", EncodeJpeg(8, 8, 1, grey, false, ScanScript(500)), {}, true},
      {"one scan too many", EncodeJpeg(8, 8, 1, grey, false, ScanScript(501)), {}, false},
      {"end marker in the last 4096 bytes", followedBy(4094), {}, true},
      {"end marker one byte earlier", followedBy(4095), {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::JpegPicture picture;
    std::string error;
    EXPECT_EQ(platform::DecodeJpeg(c.bytes.data(), c.bytes.size(), c.limits, &picture, &error), c.ok)
        << error;
    // Pixels must be present exactly when decoding succeeded.
    EXPECT_EQ(picture.pixels.empty(), !c.ok);
  }
}

// The launcher's JPEG library: the output record must match the picture
// exactly (one pixel more or less is refused), and the picture's sides hold
// at the decoder's raw limit.
TEST(IntelJpegLibrary, OutputRecordAndSidesAtTheirEdges) {
  const auto picture = EncodeJpeg(32, 16, 3, Halves);
  // Taken from the default limits, so the two widest cases follow if that limit changes.
  const int rawLimit = platform::JpegLimits{}.maxRawSide;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int dw, dh, dChannels, pad;  // changes to the matching output record
    int status;
  } cases[] = {
      {"matching record", picture, 0, 0, 0, 0, ijl::kOk},
      {"one pixel narrower", picture, -1, 0, 0, 0, ijl::kBufferTooSmall},
      {"one pixel wider", picture, 1, 0, 0, 0, ijl::kBufferTooSmall},
      {"one row fewer", picture, 0, -1, 0, 0, ijl::kBufferTooSmall},
      {"one row more", picture, 0, 1, 0, 0, ijl::kBufferTooSmall},
      {"one channel fewer", picture, 0, 0, -1, 0, ijl::kBufferTooSmall},
      {"one pad byte", picture, 0, 0, 0, 1, ijl::kBufferTooSmall},
      {"widest picture", EncodeJpeg(rawLimit, 8, 1, [](int, int) { return 0x80u; }), 0, 0, 0, 0,
       ijl::kOk},
      {"one pixel past the widest", EncodeJpeg(rawLimit + 1, 8, 1, [](int, int) { return 0x80u; }),
       0, 0, 0, 0, ijl::kDecodeFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ijl::Properties p;
    ASSERT_EQ(ijl::Init(&p), ijl::kOk);
    p.buffer = c.bytes.data();
    p.bufferSize = c.bytes.size();
    // The first read fills in the size and channels from which the output record is built. If it
    // fails, its status is the one compared below.
    int status = ijl::Read(&p, ijl::kReadParamsFromBuffer);
    std::vector<uint8_t> out;
    if (status == ijl::kOk) {
      p.outputWidth = p.width + c.dw;
      p.outputHeight = p.height + c.dh;
      p.outputChannels = p.channels + c.dChannels;
      p.outputPad = c.pad;
      // One column, row and channel larger than the picture, so even the oversized records fit in
      // memory. A refusal therefore comes from comparing the record, not from a short buffer.
      out.assign(static_cast<size_t>(p.width + 1) * (p.height + 1) * (p.channels + 1), 0);
      p.output = out.data();
      status = ijl::Read(&p, ijl::kReadWholeImageFromBuffer);
    }
    EXPECT_EQ(status, c.status);
    // Free must succeed after a failed read as well.
    EXPECT_EQ(ijl::Free(&p), ijl::kOk);
  }
}

}  // namespace
