// The Sonex exports with the library built in, so the buffers' own values can
// be read. Runs on OpenAL's null device and again with no device at all.
#include "sound/sonex/sonex.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/sound/audio.h"
#include "sound/sonex/output_device.h"
#include "sound/sonex/sound_buffer.h"
#include "tests/sound/wave_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using sonex::SoundBuffer;

// Polls the condition every 2 ms until it holds or the limit passes. The extra call after the loop
// gives a last chance when the thread was held up past the limit, and makes sure that even a limit
// of zero tests the condition once.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = 3000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return done();
}

// Builds a wave image in memory. Playing time is frames divided by rate: 22050 frames at 22050 Hz
// last one second, 4410 last 0.2 s.
std::vector<uint8_t> Wave(uint32_t rate, uint32_t frames, uint16_t channels = 1) {
  soundtest::WaveShape shape;
  shape.rate = rate;
  shape.frames = frames;
  shape.channels = channels;
  return soundtest::MakeWave(shape);
}

class Sonex : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Sonex_Initialize(nullptr), S_OK); }
  void TearDown() override { Sonex_Shutdown(); }

  // The caller owns the returned sound and ends it with Sonex_DeleteSound. A refused image gives
  // null.
  static SoundBuffer* Load(const std::vector<uint8_t>& image, int with3D = 0) {
    return Sonex_LoadSoundFromMemory(image.data(), image.size(), with3D);
  }
};

TEST(SonexNoDevice, EveryDeviceExportRefusesBeforeInitialize) {
  // This test does not use the fixture, so no device is opened for it. Shutting down first makes
  // the result independent of tests that ran earlier, and also shows that the call is harmless
  // without a device.
  Sonex_Shutdown();
  const D3DVECTOR v{1, 2, 3};
  EXPECT_EQ(Sonex_SetEarsPosition(&v, &v, &v), E_FAIL);
  EXPECT_EQ(Sonex_RolloffFactor(1.0f), E_FAIL);
  EXPECT_EQ(Sonex_DopplerFactor(1.0f), E_FAIL);
  EXPECT_EQ(Sonex_DistanceFactor(1.0f), E_FAIL);
  EXPECT_EQ(Sonex_SetGlobalVolume(50), E_FAIL);
  int32_t percent = 77;
  EXPECT_EQ(Sonex_GetGlobalVolume(&percent), E_FAIL);
  // A failed query leaves the caller's variable alone; 77 is a value no answer would give by
  // chance.
  EXPECT_EQ(percent, 77);
  EXPECT_EQ(Sonex_GetDirectSound(), nullptr);
  Sonex_Commit();
  Sonex_Shutdown();
  const auto wave = Wave(22050, 100);
  EXPECT_EQ(Sonex_LoadSoundFromMemory(wave.data(), wave.size(), 0), nullptr);
}

TEST_F(Sonex, NullAndDeletedHandlesAreIgnored) {
  SoundBuffer* deleted = Load(Wave(22050, 100));
  ASSERT_NE(deleted, nullptr);
  Sonex_DeleteSound(deleted);
  // A deleted handle has to behave just like null: calls with a result report an error, null or
  // zero, and the rest return quietly.
  for (SoundBuffer* h : {static_cast<SoundBuffer*>(nullptr), deleted}) {
    D3DVECTOR v{5, 5, 5};
    Sonex_DeleteSound(h);
    EXPECT_EQ(Sonex_CloneSound(h), nullptr);
    EXPECT_EQ(Sonex_SetLooped(h, 1), E_INVALIDARG);
    for (int mode = 0; mode <= 7; ++mode) EXPECT_EQ(Sonex_Play(h, mode), E_INVALIDARG);
    Sonex_SetFrequency(h, 50);
    Sonex_SetVolume(h, 50);
    Sonex_SetDistances(h, 1, 2);
    Sonex_SetPosition(h, &v);
    Sonex_SetVelocity(h, &v);
    Sonex_GetPosition(h, &v);
    Sonex_GetVelocity(h, &v);
    // The getters left the vector as it was. A live sound without 3D control differs: there they
    // write zeros.
    EXPECT_FLOAT_EQ(v.x, 5);
    Sonex_Enable3D(h, 1);
    EXPECT_EQ(Sonex_Get3DEnabled(h), 0);
    EXPECT_EQ(Sonex_IsPlaying(h), 0);
    EXPECT_EQ(Sonex_GetProgress(h), 0u);
    Sonex_SetProgress(h, 10);
    Sonex_SetTime(h, 10);
    EXPECT_EQ(Sonex_GetLength(h), 0u);
  }
  // Null vectors on a live sound do nothing.
  SoundBuffer* live = Load(Wave(22050, 100), 1);
  ASSERT_NE(live, nullptr);
  Sonex_SetPosition(live, nullptr);
  Sonex_GetPosition(live, nullptr);
  Sonex_SetVelocity(live, nullptr);
  Sonex_GetVelocity(live, nullptr);
  Sonex_DeleteSound(live);
}

// The rows run in order and build on each other, because a refused row must keep the volume of the
// last accepted one. The volume is percent * 50 - 5000, so 33 gives -3350 and -100 gives -10000,
// the lowest accepted. -101 would be -10050 and is refused. INT32_MAX guards against overflow:
// wrapped to 32 bits, the product would be -50 and the volume -5050, which is within range and
// would be accepted.
TEST_F(Sonex, GlobalVolumeTable) {
  const struct {
    int32_t percent;
    HRESULT result;
    LONG volume;   // primary volume afterwards
    int32_t back;  // what Sonex_GetGlobalVolume reports
  } cases[] = {{100, S_OK, 0, 100},
               {0, S_OK, -5000, 0},
               {50, S_OK, -2500, 50},
               {150, E_INVALIDARG, -2500, 50},  // +2500: the device refuses, the volume stays
               {33, S_OK, -3350, 33},
               {-100, S_OK, -10000, -100},
               {-101, E_INVALIDARG, -10000, -100},
               {INT32_MAX, E_INVALIDARG, -10000, -100}};
  for (const auto& c : cases) {
    EXPECT_EQ(Sonex_SetGlobalVolume(c.percent), c.result) << c.percent;
    EXPECT_EQ(Sonex_GetDirectSound()->PrimaryVolume(), c.volume) << c.percent;
    int32_t back = 0;
    EXPECT_EQ(Sonex_GetGlobalVolume(&back), S_OK);
    EXPECT_EQ(back, c.back) << c.percent;
    EXPECT_NEAR(platform::audio::ListenerGain(), platform::audio::GainFromHundredthsDb(c.volume),
                1e-6);
  }
  EXPECT_EQ(Sonex_GetGlobalVolume(nullptr), E_FAIL);
  // Full volume again, so that nothing quieter is left for later tests.
  Sonex_SetGlobalVolume(100);
}

// Rolloff and Doppler take 0 to 10 with both ends included. NaN is listed because it compares
// false with every number, so a check that only asks whether the value is too low or too high
// would let it through. For the distance factor zero is refused with another code than negative
// values, and callers may tell the two apart.
TEST_F(Sonex, ListenerFactorLimits) {
  const float nan = std::nanf("");
  const struct {
    HRESULT (*set)(float);
    float value;
    HRESULT result;
  } cases[] = {{Sonex_RolloffFactor, 10.0f, S_OK},    {Sonex_RolloffFactor, 0.0f, S_OK},
               {Sonex_RolloffFactor, 10.5f, E_FAIL},  {Sonex_RolloffFactor, -0.1f, E_FAIL},
               {Sonex_RolloffFactor, nan, E_FAIL},    {Sonex_DopplerFactor, 0.0f, S_OK},
               {Sonex_DopplerFactor, 10.0f, S_OK},    {Sonex_DopplerFactor, 10.5f, E_FAIL},
               {Sonex_DopplerFactor, -0.1f, E_FAIL},  {Sonex_DopplerFactor, nan, E_FAIL},
               {Sonex_DistanceFactor, 1000.0f, S_OK}, {Sonex_DistanceFactor, -1.0f, E_FAIL},
               {Sonex_DistanceFactor, nan, E_FAIL},   {Sonex_DistanceFactor, 0.0f, E_INVALIDARG}};
  for (const auto& c : cases) EXPECT_EQ(c.set(c.value), c.result) << c.value;
  // The last accepted rolloff was 0; the refused 10.5, -0.1 and NaN after it changed nothing.
  EXPECT_FLOAT_EQ(Sonex_GetDirectSound()->RolloffFactor(), 0.0f);
  Sonex_RolloffFactor(1.0f);
  Sonex_DistanceFactor(1.0f);
  Sonex_DopplerFactor(1.0f);
}

TEST_F(Sonex, EarsMoveOnlyAtCommit) {
  const D3DVECTOR at{1, 2, 3}, front{1, 0, 0}, top{0, 1, 0};
  EXPECT_EQ(Sonex_SetEarsPosition(&at, &front, &top), S_OK);
  platform::audio::Vec3 p = platform::audio::ListenerPosition();
  // The call above succeeded, yet the listener is still at the origin: the new values wait for
  // Sonex_Commit.
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.z, 0);
  Sonex_Commit();
  p = platform::audio::ListenerPosition();
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 2);
  EXPECT_FLOAT_EQ(p.z, 3);
  platform::audio::Vec3 f, t;
  // The orientation was held back together with the position and arrives with the same commit.
  platform::audio::GetListenerOrientation(&f, &t);
  EXPECT_FLOAT_EQ(f.x, 1);
  EXPECT_FLOAT_EQ(t.y, 1);
  // A new device puts the listener back at the origin.
  Sonex_Initialize(nullptr);
  EXPECT_FLOAT_EQ(platform::audio::ListenerPosition().x, 0);
}

TEST_F(Sonex, WaveFilesGoodAndBroken) {
  for (const auto& broken : soundtest::BrokenWaves()) {
    EXPECT_EQ(Load(broken.bytes), nullptr) << broken.name;
  }
  // A null image with a length and a good image with length zero are both refused.
  EXPECT_EQ(Sonex_LoadSoundFromMemory(nullptr, 10, 0), nullptr);
  const auto good = Wave(22050, 100);
  EXPECT_EQ(Sonex_LoadSoundFromMemory(good.data(), 0, 0), nullptr);
  // 3D control takes one channel only.
  EXPECT_EQ(Load(Wave(22050, 100, 2), 1), nullptr);
  SoundBuffer* stereo = Load(Wave(22050, 100, 2), 0);
  EXPECT_NE(stereo, nullptr);
  Sonex_DeleteSound(stereo);

  const fs::path dir = fs::path(TARNVIK_TEST_TMP) / ("sonex-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Sound");
  ASSERT_TRUE(soundtest::WriteFile((dir / "Sound" / "Good.wav").string(), good));
  auto cut = good;
  cut.resize(20);
  ASSERT_TRUE(soundtest::WriteFile((dir / "Sound" / "cut.wav").string(), cut));
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  // The file on disk is Sound/Good.wav. The request differs in case and uses a backslash, and must
  // still find it.
  SoundBuffer* file = Sonex_LoadSoundFromFile("sound\\good.wav", 1);
  EXPECT_NE(file, nullptr);
  // Length is in whole milliseconds, rounded down: 100000 / 22050 gives 4.
  EXPECT_EQ(Sonex_GetLength(file), 100u * 1000 / 22050);
  Sonex_DeleteSound(file);
  EXPECT_EQ(Sonex_LoadSoundFromFile("sound\\cut.wav", 0), nullptr);
  EXPECT_EQ(Sonex_LoadSoundFromFile("sound\\missing.wav", 0), nullptr);
  EXPECT_EQ(Sonex_LoadSoundFromFile("sound", 0), nullptr);
  EXPECT_EQ(Sonex_LoadSoundFromFile("", 0), nullptr);
  EXPECT_EQ(Sonex_LoadSoundFromFile(nullptr, 0), nullptr);
  fs::current_path(old);
  fs::remove_all(dir);
}

// Volume is percent * 100 - 10000, so 75 gives -2500. Percentages outside 0 to 100 are ignored,
// which is why 101 and -1 follow 75 and expect its value. Frequency is a percentage of the rate
// the sound was loaded with, not of the current one: 200 after 50 gives 44100. Values below 1
// count as 1, and 1 percent of 22050 is 220 after rounding down.
TEST_F(Sonex, VolumeAndFrequencyConversions) {
  SoundBuffer* s = Load(Wave(22050, 100));
  ASSERT_NE(s, nullptr);
  const struct {
    int32_t percent;
    LONG volume;
  } volumes[] = {{100, 0},     {50, -5000}, {0, -10000}, {75, -2500},
                 {101, -2500}, {-1, -2500}, {1, -9900}};
  for (const auto& c : volumes) {
    Sonex_SetVolume(s, c.percent);
    EXPECT_EQ(s->BufferVolume(), c.volume) << c.percent;
  }
  const struct {
    int32_t percent;
    DWORD frequency;
  } rates[] = {// above 200000 Hz the device refuses and the rate stays
               {100, 22050}, {50, 11025},   {200, 44100},   {0, 220},
               {-5, 220},    {900, 198450}, {1000, 198450}, {1000000, 198450}};
  for (const auto& c : rates) {
    Sonex_SetFrequency(s, c.percent);
    EXPECT_EQ(s->BufferFrequency(), c.frequency) << c.percent;
  }
  Sonex_DeleteSound(s);
  // 1 percent of 8000 Hz is below what the device plays: refused, kept.
  SoundBuffer* low = Load(Wave(8000, 100));
  Sonex_SetFrequency(low, 0);
  EXPECT_EQ(low->BufferFrequency(), 8000u);
  Sonex_DeleteSound(low);
}

TEST_F(Sonex, LengthProgressAndTime) {
  // 22050 Hz 16-bit mono, 44100 data bytes: one second.
  SoundBuffer* s = Load(Wave(22050, 22050));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Sonex_GetLength(s), 1000u);
  Sonex_SetTime(s, 500);
  // The cursor counts bytes, not samples: half a second at 44100 bytes per second is 22050.
  EXPECT_EQ(s->Cursor(), 22050u);
  Sonex_SetProgress(s, 50);
  EXPECT_EQ(s->Cursor(), 22050u);
  EXPECT_EQ(Sonex_GetProgress(s), 50u);
  Sonex_SetProgress(s, 20);
  EXPECT_EQ(Sonex_GetProgress(s), 20u);
  // Positions fall on whole sample frames.
  Sonex_SetProgress(s, 25);
  // A quarter of 44100 is 11025, which would split a 2-byte sample, so it is rounded down to
  // 11024.
  EXPECT_EQ(s->Cursor(), 11024u);
  // Past the end: refused, the cursor stays.
  Sonex_SetProgress(s, 100);
  // 100 percent is byte 44100, one past the last byte, and so already counts as beyond the end.
  EXPECT_EQ(s->Cursor(), 11024u);
  Sonex_SetTime(s, 0xFFFFFFFFu);
  EXPECT_EQ(s->Cursor(), 11024u);
  Sonex_DeleteSound(s);
  // 88200 data bytes at 44100 Hz.
  SoundBuffer* t = Load(Wave(44100, 44100));
  Sonex_SetProgress(t, 50);
  EXPECT_EQ(t->Cursor(), 44100u);
  EXPECT_EQ(Sonex_GetProgress(t), 50u);
  Sonex_DeleteSound(t);
}

TEST_F(Sonex, PlayModes) {
  SoundBuffer* s = Load(Wave(22050, 22050));  // one second
  ASSERT_NE(s, nullptr);
  // Modes 5 and 7 are accepted on a live sound but start nothing.
  EXPECT_EQ(Sonex_Play(s, 5), S_OK);
  EXPECT_EQ(Sonex_Play(s, 7), S_OK);
  EXPECT_EQ(Sonex_IsPlaying(s), 0);

  // 3 saves the position and rewinds; 1 goes on from it.
  Sonex_Play(s, 0);
  EXPECT_EQ(Sonex_IsPlaying(s), 1);
  // 4000 bytes are about 90 ms of sound. Waiting for them makes the saved position clearly
  // different from the start, so the later checks can tell resuming from rewinding.
  ASSERT_TRUE(WaitFor([&] { return s->Cursor() > 4000; }));
  Sonex_Play(s, 3);
  EXPECT_EQ(Sonex_IsPlaying(s), 0);
  EXPECT_EQ(s->Cursor(), 0u);
  Sonex_Play(s, 1);
  EXPECT_EQ(Sonex_IsPlaying(s), 1);
  EXPECT_GT(s->Cursor(), 4000u);
  const DWORD resumedAt = s->Cursor();
  // 1 on a playing sound changes nothing.
  Sonex_Play(s, 1);
  // The sound keeps running between the two readings, so the cursor can be compared with a lower
  // bound but not with an exact value.
  EXPECT_GE(s->Cursor(), resumedAt);

  // 4 pauses where it is; 0 goes on from there.
  Sonex_Play(s, 4);
  const DWORD pausedAt = s->Cursor();
  EXPECT_EQ(Sonex_IsPlaying(s), 0);
  EXPECT_GE(pausedAt, resumedAt);
  Sonex_Play(s, 0);
  EXPECT_GE(s->Cursor(), pausedAt);

  // 0 on a playing sound starts over.
  ASSERT_TRUE(WaitFor([&] { return s->Cursor() > pausedAt + 2000; }));
  Sonex_Play(s, 0);
  EXPECT_LT(s->Cursor(), pausedAt);

  // 6 rewinds without stopping.
  Sonex_Play(s, 6);
  EXPECT_EQ(Sonex_IsPlaying(s), 1);
  Sonex_Play(s, 3);
  Sonex_DeleteSound(s);

  // 2 returns when the sound has ended.
  SoundBuffer* blip = Load(Wave(22050, 4410));  // 0.2 s
  Sonex_SetLooped(blip, 1);
  const auto start = std::chrono::steady_clock::now();
  // Mode 2 plays once even though looping is set; if it looped, this call would never return.
  EXPECT_EQ(Sonex_Play(blip, 2), S_OK);
  // The sound lasts 200 ms; the limit of 150 leaves room for timing that is not exact.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
  EXPECT_EQ(Sonex_IsPlaying(blip), 0);
  // Looped, it plays on until stopped.
  Sonex_Play(blip, 0);
  // Longer than the 0.2 s of the sound, so if it still plays afterwards it has started over at
  // least once.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Sonex_IsPlaying(blip), 1);
  Sonex_Play(blip, 3);
  EXPECT_EQ(Sonex_IsPlaying(blip), 0);
  Sonex_DeleteSound(blip);
}

TEST_F(Sonex, Settings3DRoundTrip) {
  SoundBuffer* s = Load(Wave(22050, 22050), 1);
  ASSERT_NE(s, nullptr);
  const D3DVECTOR p{1.5f, -2, 30}, v{0, 0, -4};
  Sonex_SetPosition(s, &p);
  Sonex_SetVelocity(s, &v);
  Sonex_SetDistances(s, 2, 500);
  D3DVECTOR out{};
  Sonex_GetPosition(s, &out);
  EXPECT_FLOAT_EQ(out.x, 1.5f);
  EXPECT_FLOAT_EQ(out.y, -2);
  EXPECT_FLOAT_EQ(out.z, 30);
  Sonex_GetVelocity(s, &out);
  EXPECT_FLOAT_EQ(out.z, -4);

  // 3D processing follows play: off while stopped, on while playing, and
  // Enable3D switches it at once only while playing.
  auto* device = Sonex_GetDirectSound();
  (void)device;
  EXPECT_EQ(Sonex_Get3DEnabled(s), 0);
  Sonex_Play(s, 0);
  Sonex_Enable3D(s, 0);
  EXPECT_EQ(Sonex_Get3DEnabled(s), 0);
  Sonex_Enable3D(s, 1);
  EXPECT_EQ(Sonex_Get3DEnabled(s), 1);
  Sonex_Play(s, 3);

  // A sound without 3D control ignores the setters; its getters give zero.
  SoundBuffer* flat = Load(Wave(22050, 100), 0);
  Sonex_SetPosition(flat, &p);
  Sonex_SetDistances(flat, 1, 2);
  // The nines show that the getters really write zeros and do not just leave the vector alone.
  out = {9, 9, 9};
  Sonex_GetPosition(flat, &out);
  EXPECT_FLOAT_EQ(out.x, 0);
  EXPECT_FLOAT_EQ(out.z, 0);
  out = {9, 9, 9};
  Sonex_GetVelocity(flat, &out);
  EXPECT_FLOAT_EQ(out.y, 0);
  Sonex_DeleteSound(flat);
  Sonex_DeleteSound(s);
}

// The settings are made on the first sound and read from a clone of its clone, so they must
// survive two copies. After that, changes to one must not reach another.
TEST_F(Sonex, ClonesAreIndependent) {
  SoundBuffer* a = Load(Wave(22050, 22050), 1);
  ASSERT_NE(a, nullptr);
  Sonex_SetLooped(a, 1);
  Sonex_SetVolume(a, 50);
  Sonex_Enable3D(a, 1);
  SoundBuffer* b = Sonex_CloneSound(a);
  ASSERT_NE(b, nullptr);
  SoundBuffer* c = Sonex_CloneSound(b);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Sonex_GetLength(c), 1000u);
  // The clone reports 3D on before it has ever played, while a freshly loaded sound reports it
  // off.
  EXPECT_EQ(Sonex_Get3DEnabled(c), 1);
  EXPECT_EQ(c->BufferVolume(), -5000);
  Sonex_SetVolume(c, 100);
  // Full volume and half the rate were set on the last clone only; the first sound keeps -5000 and
  // 22050 Hz.
  EXPECT_EQ(a->BufferVolume(), -5000);
  Sonex_SetFrequency(c, 50);
  EXPECT_EQ(a->BufferFrequency(), 22050u);
  Sonex_Play(c, 0);
  // The clone is playing while both sounds it came from are deleted. Its sample data must stay
  // valid without them.
  Sonex_DeleteSound(a);
  Sonex_DeleteSound(b);
  EXPECT_EQ(Sonex_IsPlaying(c), 1);
  // Moving the position of a playing sound does not stop it.
  Sonex_SetProgress(c, 10);
  EXPECT_EQ(Sonex_IsPlaying(c), 1);
  // Sounds outlive the library's device.
  Sonex_Shutdown();
  EXPECT_EQ(Sonex_IsPlaying(c), 1);
  Sonex_Play(c, 3);
  // Stopping and deleting must still work after the shutdown, and the fixture then shuts down a
  // second time.
  Sonex_DeleteSound(c);
}

}  // namespace
