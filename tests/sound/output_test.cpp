// What a played sound gives the device: OpenAL's wave writer stands in for
// the speakers, and the file it writes is read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sound/audio.h"
#include "sound/qvsound/make_sound.h"
#include "tests/sound/wave_bytes.h"

namespace {

namespace fs = std::filesystem;

struct Heard {
  int frames = 0;      // frames written by the device
  int rate = 0;        // its frames per second
  int firstLoud = -1;  // first and last frame above a tenth of full scale
  int lastLoud = -1;
  int crossings = 0;  // sign changes of the first channel between them
  double peak = 0;
  double Seconds() const {
    return rate > 0 && firstLoud >= 0 ? double(lastLoud - firstLoud) / rate : 0;
  }
};

// Reads the device's wave file: 16-bit PCM or 32-bit float, any channels.
Heard Listen(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  Heard h;
  const size_t fmt = soundtest::FindChunk(bytes, "fmt ");
  const size_t data = soundtest::FindChunk(bytes, "data");
  if (fmt == 0 || data == 0 || bytes.size() < fmt + 24) return h;
  auto le16 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
  const int tag = le16(fmt + 8), channels = le16(fmt + 10), bits = le16(fmt + 22);
  h.rate = le16(fmt + 12) | le16(fmt + 14) << 16;
  const bool isFloat = tag == 3 || (tag == 0xFFFE && bits == 32);
  const size_t frameBytes = static_cast<size_t>(channels) * bits / 8;
  if (frameBytes == 0) return h;
  std::vector<double> first;
  for (size_t at = data + 8; at + frameBytes <= bytes.size(); at += frameBytes) {
    double v;
    if (isFloat) {
      float f;
      std::memcpy(&f, &bytes[at], 4);
      v = f;
    } else {
      v = static_cast<int16_t>(le16(at)) / 32768.0;
    }
    if (std::fabs(v) > 0.1) {
      if (h.firstLoud < 0) h.firstLoud = h.frames;
      h.lastLoud = h.frames;
    }
    h.peak = std::max(h.peak, std::fabs(v));
    first.push_back(v);
    ++h.frames;
  }
  for (int i = std::max(h.firstLoud, 1); i <= h.lastLoud; ++i) {
    if ((first[static_cast<size_t>(i)] < 0) != (first[static_cast<size_t>(i) - 1] < 0))
      ++h.crossings;
  }
  return h;
}

TEST(SoundOutput, PlayedSoundReachesTheDevice) {
  const fs::path dir = fs::path(TARNVIK_TEST_TMP) / ("output-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data" / "sound");
  const std::string out = (dir / "out.wav").string();
  std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=wave\n[wave]\nfile=" << out << "\n";
  // Read by OpenAL when it first opens a device.
  setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  // A quarter second of 1 kHz at half scale.
  soundtest::WaveShape shape;
  shape.rate = 44100;
  shape.frames = 11025;
  std::vector<uint8_t> wave;
  {
    wave = soundtest::MakeWave(shape);
    // Put a 1 kHz tone in place of the 440 Hz one the helper writes.
    const size_t data = soundtest::FindChunk(wave, "data") + 8;
    for (uint32_t i = 0; i < shape.frames; ++i) {
      const auto v = static_cast<int16_t>(std::sin(2 * M_PI * 1000.0 * i / shape.rate) * 16384);
      soundtest::SetLe16(wave, data + 2 * i, static_cast<uint16_t>(v));
    }
  }
  ASSERT_TRUE(soundtest::WriteFile((dir / "data/sound/tone.wav").string(), wave));
  const fs::path old = fs::current_path();
  fs::current_path(dir);

  auto playOnce = [&](bool muted) {
    ISoundObject* s = nullptr;
    EXPECT_TRUE(sound::MakeSoundObject(s, "data\\sound\\tone.wav", nullptr));
    EXPECT_TRUE(platform::audio::HasDevice());
    s->SetMuted(muted ? TRUE : FALSE);
    sound::PlaySoundObject(s, 1, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (s->IsPlaying() == S_OK && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Some more mixing after the end, then the file is complete.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sound::ReleaseSoundObject(s);
    EXPECT_TRUE(platform::audio::Close());
    return Listen(out);
  };

  const Heard played = playOnce(false);
  EXPECT_GT(played.frames, 0);
  EXPECT_GT(played.peak, 0.2);
  // A quarter second of the 1 kHz tone, at whatever rate the device runs.
  EXPECT_NEAR(played.Seconds(), 0.25, 0.02);
  EXPECT_NEAR(played.crossings / 2.0 / std::max(played.Seconds(), 1e-3), 1000.0, 30.0);

  const Heard muted = playOnce(true);
  EXPECT_LT(muted.peak, 0.01);
  fs::current_path(old);
  fs::remove_all(dir);
}

}  // namespace
