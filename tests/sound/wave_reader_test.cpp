/*
 * Checks the WAVE reader from both sides: what it must read and what it must refuse, with the
 * reason it gives. Images come from the soundtest builders, are changed in memory and go through
 * ParseWave; the last test writes them to disk for ReadWaveFile. Good images are compared with the
 * samples they were built from, damaged ones must fail, and the table of edges ties a refusal to a
 * particular check by a part of its text. The tests share no state, and the one that needs files
 * makes and removes its own folder.
 */
#include "platform/sound/wave_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/sound/wave_bytes.h"

namespace {

using soundtest::MakeWave;
using soundtest::WaveShape;

TEST(WaveReader, ReadsPcmFormats) {
  struct Case {
    uint16_t channels, bits;
    uint32_t rate, frames;
    bool dataFirst;
  };
  // The third row has 7 bytes of data ahead of the format, so the reader must step over a pad byte
  // to find "fmt ". The LIST chunk stays on in these rows, since junkChunk keeps its default.
  const Case cases[] = {{1, 16, 22050, 2205, false},
                        {2, 16, 44100, 100, false},
                        {1, 8, 11025, 7, true},
                        {2, 8, 8000, 1, false}};
  for (const Case& c : cases) {
    WaveShape shape;
    shape.channels = c.channels;
    shape.bits = c.bits;
    shape.rate = c.rate;
    shape.frames = c.frames;
    shape.dataFirst = c.dataFirst;
    const auto bytes = MakeWave(shape);
    platform::WaveImage image;
    std::string why;
    ASSERT_TRUE(platform::ParseWave(bytes.data(), bytes.size(), &image, &why)) << why;
    EXPECT_EQ(image.format.tag, 1);
    EXPECT_EQ(image.format.channels, c.channels);
    EXPECT_EQ(image.format.bitsPerSample, c.bits);
    EXPECT_EQ(image.format.samplesPerSec, c.rate);
    // An exact match also shows that the pad byte is left out: the 7-frame case must give 7 bytes,
    // not 8.
    EXPECT_EQ(image.samples, soundtest::SineSamples(shape));
  }
}

TEST(WaveReader, RefusesDamagedHeaders) {
  for (const auto& broken : soundtest::BrokenWaves()) {
    platform::WaveImage image;
    std::string why;
    EXPECT_FALSE(platform::ParseWave(broken.bytes.data(), broken.bytes.size(), &image, &why))
        << broken.name;
    // A refusal must say why, but these rows do not pin down the reason. Some break two rules at
    // once: six channels also disagree with the block align left in place.
    EXPECT_FALSE(why.empty()) << broken.name;
  }
  // A null pointer with a size that is not 0 must be refused before a byte is read. The reason
  // argument is left out here.
  platform::WaveImage image;
  EXPECT_FALSE(platform::ParseWave(nullptr, 100, &image));
}

// Every check of the header at its edges: the last value inside reads,
// the first one outside is refused by that very check. Images are 16-bit
// stereo (4-byte frames) with "data" before "fmt " unless a row changes it.
TEST(WaveReader, EveryCheckHoldsAtItsEdges) {
  using soundtest::SetLe16;
  using soundtest::SetLe32;
  WaveShape stereo;
  stereo.channels = 2;
  stereo.frames = 10;
  stereo.dataFirst = true;
  // Layout: LIST at 12, "data" at 24 with 40 bytes of samples from 32, "fmt " at 72, and the end
  // at 96.
  const std::vector<uint8_t> good = MakeWave(stereo);
  const size_t fmt = soundtest::FindChunk(good, "fmt ");
  const size_t data = soundtest::FindChunk(good, "data");
  // longFormat appends its extra bytes at the end of the image, which extends the format chunk
  // only while that chunk comes last.
  ASSERT_EQ(fmt + 8 + 16, good.size()) << "the format chunk ends the image";
  // A format chunk of 16 + n bytes: the PCM fields, then n more bytes.
  auto longFormat = [fmt](std::vector<uint8_t>& b, uint16_t tag, std::vector<uint8_t> more) {
    SetLe16(b, fmt + 8, tag);
    // The first two of the added bytes are the extra size, low byte first: {3, 0, 7, 7} makes a
    // chunk of 20 bytes that claims 3 extra and holds 2.
    SetLe32(b, fmt + 4, static_cast<uint32_t>(16 + more.size()));
    b.insert(b.end(), more.begin(), more.end());
    // Set after the insert, because it is taken from the new length. With the old size the added
    // bytes would lie outside the RIFF form.
    SetLe32(b, 4, static_cast<uint32_t>(b.size() - 8));
  };
  auto rate = [fmt](std::vector<uint8_t>& b, uint32_t perSecond) {
    SetLe32(b, fmt + 12, perSecond);
    // Kept in step with the rate at 4 bytes a frame, so that a refused rate is refused for itself
    // and not for the bytes per second.
    SetLe32(b, fmt + 16, perSecond * 4);
  };
  // One sample frame of `bits` per channel, the other fields to match.
  auto sampleBits = [fmt](std::vector<uint8_t>& b, uint16_t bits) {
    SetLe16(b, fmt + 22, bits);
    // Whole-number division: 8 bits give 2, 9 bits also 2, 15 bits 3 and 17 bits 4. Block align
    // and bytes per second agree with each other, which leaves the sample size as the thing to
    // refuse.
    SetLe16(b, fmt + 20, static_cast<uint16_t>(2 * bits / 8));
    SetLe32(b, fmt + 16, 22050u * (2 * bits / 8));
  };
  // The data chunk cut to n bytes (and its pad byte); the format follows it.
  auto dataBytes = [data](std::vector<uint8_t>& b, uint32_t n) {
    // Takes n up to 40, the length of the samples in the good image. The format chunk moves down,
    // from 72 to 36 for n = 3 or 4, so the offset in fmt no longer fits afterwards.
    const auto from = b.begin() + static_cast<long>(data + 8 + n);
    b.erase(from, b.begin() + static_cast<long>(data + 8 + 40));
    // Without the pad byte "fmt " would start at the odd offset 35, and a reader that steps over
    // padding would miss it.
    if (n & 1) b.insert(b.begin() + static_cast<long>(data + 8 + n), 0);
    SetLe32(b, data + 4, n);
    SetLe32(b, 4, static_cast<uint32_t>(b.size() - 8));
  };
  // Where a row breaks two rules, its reason also fixes the order of the checks. Three channels
  // leave the block align at 4, yet the channel count must be named; a non-PCM tag with its extra
  // size cut short must be refused for the extra size, not for the tag.
  struct Edge {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
    const char* refusal;  // part of the reason, or nullptr when it reads
  } cases[] = {
      {"header alone, twelve bytes", [](auto& b) { b.resize(12); SetLe32(b, 4, 4); },
       "no format chunk"},
      {"RIFF size 4", [](auto& b) { SetLe32(b, 4, 4); }, "no format chunk"},
      {"RIFF size 3", [](auto& b) { SetLe32(b, 4, 3); }, "RIFF size too small"},
      {"form ends with the format's 16th byte, the file goes on", [](auto& b) { b.push_back(0); },
       nullptr},
      {"form ends one byte before the format's 16th byte",
       [](auto& b) { SetLe32(b, 4, static_cast<uint32_t>(b.size() - 8 - 1)); },
       "format chunk shorter than 16 bytes"},
      {"format chunk size 15", [fmt](auto& b) { SetLe32(b, fmt + 4, 15); },
       "format chunk shorter than 16 bytes"},
      {"not PCM, extra size field of 2 bytes with 0 extra",
       [&](auto& b) { longFormat(b, 2, {0, 0}); }, "not PCM"},
      {"not PCM, extra size field cut to 1 byte", [&](auto& b) { longFormat(b, 2, {0}); },
       "format extra size missing"},
      {"not PCM, 2 extra bytes all there", [&](auto& b) { longFormat(b, 2, {2, 0, 7, 7}); },
       "not PCM"},
      {"not PCM, 3 extra bytes claimed, 2 there", [&](auto& b) { longFormat(b, 2, {3, 0, 7, 7}); },
       "format extra bytes missing"},
      {"1 channel", [fmt](auto& b) {
         // All three fields change together: a mono frame is 2 bytes, so the 40 bytes of samples
         // now count as 20 frames.
         SetLe16(b, fmt + 10, 1);
         SetLe16(b, fmt + 20, 2);
         SetLe32(b, fmt + 16, 22050u * 2);
       }, nullptr},
      {"3 channels", [fmt](auto& b) { SetLe16(b, fmt + 10, 3); }, "unsupported channel count"},
      {"8 bits", [&](auto& b) { sampleBits(b, 8); }, nullptr},
      {"7 bits", [&](auto& b) { sampleBits(b, 7); }, "unsupported sample size"},
      {"9 bits", [&](auto& b) { sampleBits(b, 9); }, "unsupported sample size"},
      {"15 bits", [&](auto& b) { sampleBits(b, 15); }, "unsupported sample size"},
      {"17 bits", [&](auto& b) { sampleBits(b, 17); }, "unsupported sample size"},
      {"1 sample a second", [&](auto& b) { rate(b, 1); }, nullptr},
      {"0 samples a second", [&](auto& b) { rate(b, 0); }, "unsupported sample rate"},
      {"384000 samples a second", [&](auto& b) { rate(b, 384000); }, nullptr},
      {"384001 samples a second", [&](auto& b) { rate(b, 384001); }, "unsupported sample rate"},
      {"block align one under", [fmt](auto& b) { SetLe16(b, fmt + 20, 3); }, "block align"},
      {"block align one over", [fmt](auto& b) { SetLe16(b, fmt + 20, 5); }, "block align"},
      {"bytes a second one under", [fmt](auto& b) { SetLe32(b, fmt + 16, 22050u * 4 - 1); },
       "bytes per second"},
      {"bytes a second one over", [fmt](auto& b) { SetLe32(b, fmt + 16, 22050u * 4 + 1); },
       "bytes per second"},
      {"data of one whole frame", [&](auto& b) { dataBytes(b, 4); }, nullptr},
      {"data one byte short of a frame", [&](auto& b) { dataBytes(b, 3); }, "no sample data"},
  };
  for (const Edge& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each row, as the changes resize the image and move its chunks.
    std::vector<uint8_t> bytes = good;
    c.change(bytes);
    platform::WaveImage image;
    std::string why;
    const bool read = platform::ParseWave(bytes.data(), bytes.size(), &image, &why);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(read) << why;
      EXPECT_FALSE(image.samples.empty());
    } else {
      EXPECT_FALSE(read);
      // Looks for a part of the text, so the reader may add detail around it.
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    }
  }
}

TEST(WaveReader, DataCutShortKeepsWholeFrames) {
  WaveShape shape;
  shape.channels = 2;
  auto bytes = MakeWave(shape);
  // The size fields stay as they were and claim more than is there. Of 8820 sample bytes 8777
  // remain, which is 2194 whole frames and one byte over.
  bytes.resize(bytes.size() - 4 * 10 - 3);  // ten frames and part of another gone
  platform::WaveImage image;
  ASSERT_TRUE(platform::ParseWave(bytes.data(), bytes.size(), &image));
  // 2205 - 11 = 2194 frames of 4 bytes, so 8776 bytes; the odd byte must be dropped.
  EXPECT_EQ(image.samples.size(), (shape.frames - 11) * 4u);
}

TEST(WaveReader, FilesOnlyRegularAndBounded) {
  // The suite runs twice at once (with and without a device).
  const std::filesystem::path dir =
      std::filesystem::path(TARNVIK_TEST_TMP) / ("wave_reader-" + std::to_string(::getpid()));
  // A process id can come round again, so clear what an earlier run may have left; mkfifo would
  // fail on an existing name.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "good.wav").string();
  ASSERT_TRUE(soundtest::WriteFile(good, MakeWave()));
  platform::WaveImage image;
  EXPECT_TRUE(platform::ReadWaveFile(good, &image));

  EXPECT_FALSE(platform::ReadWaveFile((dir / "missing.wav").string(), &image));
  EXPECT_FALSE(platform::ReadWaveFile(dir.string(), &image));
  // A FIFO with no writer would block a plain open for ever.
  const std::string fifo = (dir / "fifo.wav").string();
  // Must succeed, or the refusal below would only repeat the case of the missing file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(platform::ReadWaveFile(fifo, &image));
  // Larger than the cap: refused before it is read (a sparse file).
  const std::string huge = (dir / "huge.wav").string();
  // Starts from a good image, so its size is the one reason to refuse it, and the same file can be
  // read once it is cut back to the cap.
  ASSERT_TRUE(soundtest::WriteFile(huge, MakeWave()));
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(platform::kMaxWaveFileBytes + 1)), 0);
  std::string why;
  EXPECT_FALSE(platform::ReadWaveFile(huge, &image, &why));
  // Checks the reason too, since a refusal on other grounds would not show that the cap works.
  EXPECT_NE(why.find("acceptable size"), std::string::npos) << why;
  // Exactly the cap: read, the bytes past the RIFF form ignored.
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(platform::kMaxWaveFileBytes)), 0);
  EXPECT_TRUE(platform::ReadWaveFile(huge, &image, &why)) << why;
  // A failed ASSERT returns before this line and leaves the folder behind.
  std::filesystem::remove_all(dir);
}

}  // namespace
