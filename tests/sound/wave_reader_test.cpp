#include "platform/sound/wave_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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
    EXPECT_EQ(image.samples, soundtest::SineSamples(shape));
  }
}

TEST(WaveReader, RefusesDamagedHeaders) {
  for (const auto& broken : soundtest::BrokenWaves()) {
    platform::WaveImage image;
    std::string why;
    EXPECT_FALSE(platform::ParseWave(broken.bytes.data(), broken.bytes.size(), &image, &why))
        << broken.name;
    EXPECT_FALSE(why.empty()) << broken.name;
  }
  platform::WaveImage image;
  EXPECT_FALSE(platform::ParseWave(nullptr, 100, &image));
}

TEST(WaveReader, DataCutShortKeepsWholeFrames) {
  WaveShape shape;
  shape.channels = 2;
  auto bytes = MakeWave(shape);
  bytes.resize(bytes.size() - 4 * 10 - 3);  // ten frames and part of another gone
  platform::WaveImage image;
  ASSERT_TRUE(platform::ParseWave(bytes.data(), bytes.size(), &image));
  EXPECT_EQ(image.samples.size(), (shape.frames - 11) * 4u);
}

TEST(WaveReader, FilesOnlyRegularAndBounded) {
  // The suite runs twice at once (with and without a device).
  const std::filesystem::path dir =
      std::filesystem::path(TARNVIK_TEST_TMP) / ("wave_reader-" + std::to_string(::getpid()));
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
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(platform::ReadWaveFile(fifo, &image));
  // Larger than the cap: refused before it is read (a sparse file).
  const std::string huge = (dir / "huge.wav").string();
  ASSERT_TRUE(soundtest::WriteFile(huge, MakeWave()));
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(platform::kMaxWaveFileBytes + 1)), 0);
  EXPECT_FALSE(platform::ReadWaveFile(huge, &image));
  std::filesystem::remove_all(dir);
}

}  // namespace
