// Runs twice: on OpenAL's null device and with no device at all (silent).
#include "platform/sound/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace platform::audio;
using namespace std::chrono_literals;

// Polls until `done` or the time is up; true when done.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = 3000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

std::shared_ptr<const Clip> SilenceClip(double seconds, int rate = 22050) {
  std::vector<uint8_t> bytes(static_cast<size_t>(seconds * rate) * 2, 0);
  return MakeClip({1, 16, rate}, bytes.data(), bytes.size());
}

TEST(Audio, DeviceAsExpected) {
  const char* drivers = std::getenv("ALSOFT_DRIVERS");
  const bool expectDevice = drivers != nullptr && std::string(drivers) == "null";
  EXPECT_EQ(HasDevice(), expectDevice);
}

TEST(Audio, GainFromHundredthsDb) {
  const struct {
    int32_t hundredths;
    float gain;
  } cases[] = {{0, 1.0f},      {-2000, 0.1f},  {-4000, 0.01f}, {-600, 0.501187f},
               {-10000, 0.0f}, {-20000, 0.0f}, {2000, 10.0f}};
  for (const auto& c : cases)
    EXPECT_NEAR(GainFromHundredthsDb(c.hundredths), c.gain, 1e-5) << c.hundredths;
}

TEST(Audio, ClipRefusesBadInput) {
  const uint8_t bytes[8] = {};
  EXPECT_EQ(MakeClip({1, 16, 22050}, bytes, 1), nullptr);
  EXPECT_EQ(MakeClip({3, 16, 22050}, bytes, 8), nullptr);
  EXPECT_EQ(MakeClip({1, 12, 22050}, bytes, 8), nullptr);
  EXPECT_EQ(MakeClip({1, 16, 0}, bytes, 8), nullptr);
  EXPECT_EQ(MakeClip({1, 16, 22050}, nullptr, 8), nullptr);
  auto clip = MakeClip({2, 16, 22050}, bytes, 7);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(ClipBytes(*clip), 4u);
}

TEST(Audio, VoiceHaltKeepsCursorAndEndRewinds) {
  Voice voice(SilenceClip(0.3));
  EXPECT_FALSE(voice.Playing());
  voice.SetCursor(1000);
  EXPECT_EQ(voice.Cursor(), 1000u);
  voice.SetCursor(1001);  // whole frames only
  EXPECT_EQ(voice.Cursor(), 1000u);
  voice.Play(false);
  EXPECT_TRUE(voice.Playing());
  ASSERT_TRUE(WaitFor([&] { return voice.Cursor() > 1000; }));
  voice.Halt();
  EXPECT_FALSE(voice.Playing());
  const uint64_t at = voice.Cursor();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(voice.Cursor(), at);
  voice.Play(false);
  EXPECT_GE(voice.Cursor(), at);
  ASSERT_TRUE(WaitFor([&] { return !voice.Playing(); }));
  EXPECT_EQ(voice.Cursor(), 0u);
  voice.SetCursor(uint64_t{1} << 40);
  EXPECT_EQ(voice.Cursor(), static_cast<uint64_t>(ClipBytes(*voice.GetClip()) - 2));
}

TEST(Audio, VoiceLoopsUntilHalted) {
  Voice voice(SilenceClip(0.05));
  voice.Play(true);
  std::this_thread::sleep_for(150ms);
  EXPECT_TRUE(voice.Playing());
  voice.Halt();
  EXPECT_FALSE(voice.Playing());
}

// Which of two voices, started together, the mixer ends first; "" while
// no poll could tell (both were seen ended at once).
std::string FirstToEnd(Voice& a, Voice& b) {
  a.Play(false);
  b.Play(false);
  std::string first;
  WaitFor([&] {
    const bool aBefore = a.Playing();
    const bool bPlaying = b.Playing();
    const bool aAfter = a.Playing();
    if (!aBefore && bPlaying) first = "a";
    if (!bPlaying && aAfter) first = "b";
    return !first.empty() || (!aAfter && !bPlaying);
  });
  return first;
}

// Timed against a voice at its own rate in the same mixer, so a busy
// machine slows both alike: a clip twice as long at pitch 4 ends first.
TEST(Audio, VoicePitchShortensPlay) {
  std::string first;
  // A poll held up past both ends tells nothing; the race is run again.
  for (int run = 0; run < 5 && first.empty(); ++run) {
    Voice fast(SilenceClip(1.6));
    fast.SetPitch(4.0f);
    EXPECT_FLOAT_EQ(fast.Pitch(), 4.0f);
    fast.SetPitch(0.0f);  // refused
    EXPECT_FLOAT_EQ(fast.Pitch(), 4.0f);
    Voice reference(SilenceClip(0.8));
    first = FirstToEnd(fast, reference);
  }
  EXPECT_EQ(first, "a") << "the pitched voice did not end before one at its own rate";
}

TEST(Audio, StreamPlaysQueueAndRunsDry) {
  Stream stream({2, 16, 44100});
  std::vector<uint8_t> block(4410 * 4, 0);  // 0.1 s each
  EXPECT_FALSE(stream.Queue(block.data(), 3));
  EXPECT_FALSE(stream.Queue(block.data(), 0));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(stream.Queue(block.data(), block.size()));
  EXPECT_EQ(stream.Pending(), 3);
  stream.Play();
  EXPECT_TRUE(stream.Playing());
  int reclaimed = 0;
  ASSERT_TRUE(WaitFor([&] {
    reclaimed += stream.Reclaim();
    return reclaimed >= 1;
  }));
  stream.Pause();
  EXPECT_FALSE(stream.Playing());
  stream.Play();
  ASSERT_TRUE(WaitFor([&] { return !stream.Playing(); }));
  reclaimed += stream.Reclaim();
  EXPECT_EQ(reclaimed, 3);
  EXPECT_EQ(stream.Pending(), 0);
  // A dry stream starts again when fed.
  ASSERT_TRUE(stream.Queue(block.data(), block.size()));
  stream.Play();
  EXPECT_TRUE(stream.Playing());
  stream.Stop();
  EXPECT_FALSE(stream.Playing());
  EXPECT_EQ(stream.Pending(), 0);
}

TEST(Audio, ListenerRoundTrip) {
  SetListenerPosition({1, 2, 3});
  const Vec3 p = ListenerPosition();
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 2);
  EXPECT_FLOAT_EQ(p.z, 3);
  SetListenerOrientation({0, 0, 1}, {0, 1, 0});
  Vec3 front, top;
  GetListenerOrientation(&front, &top);
  EXPECT_FLOAT_EQ(front.z, 1);
  EXPECT_FLOAT_EQ(top.y, 1);
  SetListenerGain(0.5f);
  EXPECT_FLOAT_EQ(ListenerGain(), 0.5f);
  SetListenerGain(1.0f);
}

}  // namespace
