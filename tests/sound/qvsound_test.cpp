// The sound object built in, so the library's counts can be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "sound/qvsound/counters.h"
#include "sound/qvsound/make_sound.h"
#include "tests/sound/wave_bytes.h"

namespace {

namespace fs = std::filesystem;

// {00000000-0000-0000-0000-000000000001}: an identifier nobody answers to.
constexpr GUID kOther = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

// A run folder of its own with sound files, made current for the test.
class QvSound : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    // The same suite runs twice at once (with and without a device).
    dir_ = fs::path(TARNVIK_TEST_TMP) / ("qvsound-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data" / "sound");
    soundtest::WaveShape shortShape;
    shortShape.frames = 2205;
    ASSERT_TRUE(soundtest::WriteFile((dir_ / "data/sound/click.wav").string(),
                                     soundtest::MakeWave(shortShape)));
    auto broken = soundtest::MakeWave();
    // A PCM wave has 44 bytes of headers before its first sample (12 RIFF, 24 format, 8 data), so
    // a file of 30 bytes ends inside them.
    broken.resize(30);
    ASSERT_TRUE(soundtest::WriteFile((dir_ / "data/sound/broken.wav").string(), broken));
    fs::current_path(dir_);
    // The tests compare against these starting counts instead of zero, so objects already alive in
    // the process don't disturb them.
    objectsBefore_ = qvsound::LiveSoundObjects();
    factoriesBefore_ = qvsound::LiveFactories();
  }
  // A leak check for each test in the suite: a sound or factory still referenced at the end shows
  // here. The old folder is made current before the removal, or the next SetUp would ask for a
  // current folder that no longer exists.
  void TearDown() override {
    EXPECT_EQ(qvsound::LiveSoundObjects(), objectsBefore_);
    EXPECT_EQ(qvsound::LiveFactories(), factoriesBefore_);
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

  // Hands the caller one reference, to be released by the caller. A failure is recorded but does
  // not stop the test, so the result may be null.
  static IClassFactory* Factory() {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(
        m_GetClassObject(CLSID_SoundObject, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    return factory;
  }

  fs::path old_, dir_;
  int objectsBefore_ = 0, factoriesBefore_ = 0;
};

TEST_F(QvSound, ClassObjectAnswersOnlyItsClass) {
  // A marker that is neither null nor a real object. It tells the two failures apart: an unknown
  // class leaves the pointer as it was, while a known class without the interface sets it to null.
  void* out = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(m_GetClassObject(kOther, IID_IClassFactory, &out), E_FAIL);
  EXPECT_EQ(out, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(m_GetClassObject(kOther, IID_IUnknown, &out), E_FAIL);

  EXPECT_EQ(m_GetClassObject(CLSID_SoundObject, IID_ISoundObject, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // The refused request must not leave a half-made factory behind.
  EXPECT_EQ(qvsound::LiveFactories(), factoriesBefore_);

  IUnknown* unknown = nullptr;
  ASSERT_EQ(m_GetClassObject(CLSID_SoundObject, IID_IUnknown, reinterpret_cast<void**>(&unknown)),
            S_OK);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  // Both interfaces lead to one object with one count: a reference from m_GetClassObject and one
  // from the query make 2, so the AddRef below gives 3.
  EXPECT_EQ(static_cast<IUnknown*>(factory), unknown);
  EXPECT_EQ(factory->QueryInterface(IID_ISoundObject, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory->AddRef(), 3u);
  EXPECT_EQ(factory->Release(), 2u);
  EXPECT_EQ(factory->Release(), 1u);
  // Two of the three references are gone, and the factory must live until the last one, held
  // through the other pointer, is dropped.
  EXPECT_EQ(qvsound::LiveFactories(), factoriesBefore_ + 1);
  EXPECT_EQ(unknown->Release(), 0u);
}

TEST_F(QvSound, CreateInstanceAndReferenceCounts) {
  IClassFactory* factory = Factory();
  ASSERT_NE(factory, nullptr);
  void* out = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(qvsound::LiveSoundObjects(), objectsBefore_);

  // The outer object is not looked at: it is neither used nor refused.
  IUnknown* unknown = nullptr;
  ASSERT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IUnknown,
                                    reinterpret_cast<void**>(&unknown)),
            S_OK);
  // Zero although the new object is alive and was given this factory as its outer object: it took
  // no reference to it.
  EXPECT_EQ(factory->Release(), 0u);
  ISoundObject* sound = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_ISoundObject, reinterpret_cast<void**>(&sound)), S_OK);
  EXPECT_EQ(static_cast<IUnknown*>(sound), unknown);
  EXPECT_EQ(sound->QueryInterface(kOther, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(qvsound::LiveSoundObjects(), objectsBefore_ + 1);
  // The query added a second reference, so this release leaves the object alive and the one
  // through the IUnknown pointer destroys it.
  EXPECT_EQ(sound->Release(), 1u);
  EXPECT_EQ(qvsound::LiveSoundObjects(), objectsBefore_ + 1);
  EXPECT_EQ(unknown->Release(), 0u);
  EXPECT_EQ(qvsound::LiveSoundObjects(), objectsBefore_);
}

TEST_F(QvSound, LockServerCounts) {
  IClassFactory* factory = Factory();
  const int32_t before = qvsound::ServerLockCount();
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  // A nonzero value takes a single lock whatever its size: TRUE and 5 together raise the count by
  // 2, not by 6.
  EXPECT_EQ(factory->LockServer(5), S_OK);
  EXPECT_EQ(qvsound::ServerLockCount(), before + 2);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(qvsound::ServerLockCount(), before);
  factory->Release();
}

TEST_F(QvSound, LoadGoodMissingAndBroken) {
  ISoundObject* sound = nullptr;
  // The program spells paths with backslashes and any case.
  EXPECT_TRUE(sound::MakeSoundObject(sound, "data\\sound\\Click.wav", nullptr));
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->IsPlaying(), S_FALSE);
  // With 0 as the second argument the call starts nothing; with 1 it does.
  sound::PlaySoundObject(sound, 0, 0);
  EXPECT_EQ(sound->IsPlaying(), S_FALSE);
  sound::PlaySoundObject(sound, 1, -600);
  EXPECT_EQ(sound->IsPlaying(), S_OK);
  EXPECT_EQ(sound->Stop(), S_OK);
  EXPECT_EQ(sound->IsPlaying(), S_FALSE);
  EXPECT_EQ(sound->SetMuted(TRUE), S_OK);
  // Play on a muted sound reports success yet starts nothing, so a caller can't tell from the
  // result. After unmuting, Play is called again.
  EXPECT_EQ(sound->Play(), S_OK);
  EXPECT_EQ(sound->IsPlaying(), S_FALSE);
  EXPECT_EQ(sound->SetMuted(FALSE), S_OK);
  EXPECT_EQ(sound->Play(), S_OK);
  // The sound should end by itself. The time limit keeps one that never ends from hanging the
  // test, and the check after the loop then fails.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (sound->IsPlaying() == S_OK && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(sound->IsPlaying(), S_FALSE);

  // Making it again releases the one held before.
  EXPECT_FALSE(sound::MakeSoundObject(sound, "data\\sound\\missing.wav", nullptr));
  // A failed load still leaves the caller an object, which must be released like any other. It has
  // no sound in it, so Play succeeds and nothing is heard.
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(qvsound::LiveSoundObjects(), objectsBefore_ + 1);
  EXPECT_EQ(sound->Play(), S_OK);
  EXPECT_EQ(sound->IsPlaying(), S_FALSE);
  EXPECT_EQ(sound->Load("data\\sound\\broken.wav"), E_FAIL);
  // A folder, a null path and an empty path are refused with the same result as a damaged file.
  EXPECT_EQ(sound->Load("data\\sound"), E_FAIL);
  EXPECT_EQ(sound->Load(nullptr), E_FAIL);
  EXPECT_EQ(sound->Load(""), E_FAIL);
  // A good load after failed ones works; a second load replaces the first.
  EXPECT_EQ(sound->Load("data/sound/click.wav"), S_OK);
  EXPECT_EQ(sound->Load("data/sound/click.wav"), S_OK);
  sound::ReleaseSoundObject(sound);
  EXPECT_EQ(sound, nullptr);
}

TEST_F(QvSound, LoadBeforeInitAndOverlongPath) {
  ISoundObject* sound = nullptr;
  // This object goes through MakeSoundObject and can load; the one named fresh comes straight from
  // the factory and never gets Init.
  sound::MakeSoundObject(sound, "data\\sound\\click.wav", nullptr);
  ASSERT_NE(sound, nullptr);
  IClassFactory* factory = Factory();
  ISoundObject* fresh = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISoundObject, reinterpret_cast<void**>(&fresh)),
            S_OK);
  factory->Release();
  // The file exists, so the refusal comes from the missing Init. Play and Stop still succeed on
  // such an object and do nothing.
  EXPECT_EQ(fresh->Load("data\\sound\\click.wav"), E_FAIL);
  EXPECT_EQ(fresh->Play(), S_OK);
  EXPECT_EQ(fresh->IsPlaying(), S_FALSE);
  EXPECT_EQ(fresh->Stop(), S_OK);
  EXPECT_EQ(fresh->Release(), 0u);

  // 134 bytes name a sound; 135 and more never do.
  std::string name = "data/sound/";
  while (name.size() < 134 - 4) name += 'a';
  // The loop stops at 130 bytes (11 of folder and 119 letters), and the ending brings the name to
  // 134.
  name += ".wav";
  ASSERT_EQ(name.size(), 134u);
  ASSERT_TRUE(soundtest::WriteFile(name, soundtest::MakeWave()));
  EXPECT_EQ(sound->Load(name.c_str()), S_OK);
  // The same file by a name of 136 bytes. Since the file is there and loads by the shorter name,
  // the length alone explains the refusal.
  const std::string longer = "./" + name;
  EXPECT_EQ(sound->Load(longer.c_str()), E_FAIL);
  sound::ReleaseSoundObject(sound);
}

// Four threads share one object, each making 50 rounds of paired AddRef and Release around volume
// and play calls. If a count update were lost between threads, the last Release would not return
// 0.
TEST_F(QvSound, PlaysFromManyThreads) {
  ISoundObject* sound = nullptr;
  ASSERT_TRUE(sound::MakeSoundObject(sound, "data\\sound\\click.wav", nullptr));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([sound] {
      for (int i = 0; i < 50; ++i) {
        sound->AddRef();
        sound->SetVolume(-100 * i);
        sound->Play();
        sound->Release();
      }
    });
  }
  // The threads hold a plain pointer, so the test's own reference has to last until all of them
  // have ended.
  for (auto& t : threads) t.join();
  EXPECT_EQ(sound->Release(), 0u);
}

}  // namespace
