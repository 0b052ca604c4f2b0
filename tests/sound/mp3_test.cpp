// MP3 decoding through libmpg123 on MP3s the test encodes itself, and the
// Sonex MP3 exports over the wexlor engine.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "outside/wexlor/decoder.h"
#include "outside/wexlor/wexlor.h"
#include "sound/sonex/sonex.h"
#include "tests/sound/mp3_bytes.h"
#include "tests/sound/wave_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The condition is tried once more after the deadline, so a thread held up past the limit still
// succeeds if the condition has come true meanwhile. `done` is called many times and must bear
// that.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

// Decodes a whole image; false when the decoder refuses it.
bool DecodeAll(const std::vector<uint8_t>& image, std::vector<int16_t>* pcm,
               platform::audio::PcmFormat* format) {
  wexlor::Decoder decoder;
  std::vector<uint8_t> block;
  if (!decoder.OpenMemory(image.data(), image.size()) || !decoder.Start(&block, 16384))
    return false;
  *format = decoder.Format();
  // Start has already decoded the opening block, so its bytes go in front of what ReadBlock
  // delivers; without them the tone would come out short.
  std::vector<uint8_t> bytes = block;
  // Start may leave the block shorter than asked for, so it is brought back to full size before it
  // serves as the read buffer.
  block.resize(16384);
  // Bounded: the images here decode to well under 1000 blocks.
  for (int i = 0; i < 1000; ++i) {
    size_t got = 0;
    const bool ended = decoder.ReadBlock(block, &got);
    // The call that reports the end can still deliver bytes, so they are appended before `ended`
    // is looked at.
    bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<long>(got));
    if (ended) break;
  }
  pcm->resize(bytes.size() / 2);
  std::memcpy(pcm->data(), bytes.data(), pcm->size() * 2);
  return true;
}

// A scratch folder that is emptied on creation and removed with the object. The process id in its
// name keeps test programs running side by side apart, but two of these alive in one process would
// share, and clear, the same folder.
class TempFolder {
 public:
  TempFolder() : path_(fs::path(TARNVIK_TEST_TMP) / ("mp3-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  std::string operator/(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

TEST(Mp3Decoding, SineKeepsLengthAndPitch) {
  const struct {
    int rate, channels;
    double seconds;
  } cases[] = {{44100, 1, 0.5}, {22050, 2, 0.3}, {48000, 2, 1.0}};
  for (const auto& c : cases) {
    soundtest::Mp3Tone shape;
    shape.rate = c.rate;
    shape.channels = c.channels;
    shape.seconds = c.seconds;
    std::vector<int16_t> pcm;
    platform::audio::PcmFormat format;
    ASSERT_TRUE(DecodeAll(soundtest::EncodeMp3(shape), &pcm, &format)) << c.rate;
    EXPECT_EQ(format.sampleRate, c.rate);
    EXPECT_EQ(format.channels, c.channels);
    const size_t frames = pcm.size() / c.channels;
    const auto expected = static_cast<size_t>(c.seconds * c.rate);
    // The encoder's delay and padding are taken off by the decoder
    // through the LAME tag; allow one granule either way.
    EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(expected), 576.0) << c.rate;

    // A 440 Hz sine at half scale: its zero crossings and loudness.
    int crossings = 0;
    // Summed as double, since squares of 16-bit samples over a whole track would overflow an int.
    double sum = 0;
    for (size_t i = 1; i < frames; ++i) {
      const int16_t a = pcm[(i - 1) * c.channels], b = pcm[i * c.channels];
      if ((a < 0) != (b < 0)) ++crossings;
      sum += double(b) * b;
    }
    // A sine crosses zero twice a cycle, so 0.5 s at 440 Hz gives 440 crossings, with about 13
    // allowed either way. A track decoded at the wrong speed would miss this.
    EXPECT_NEAR(crossings, 2 * 440 * c.seconds, 2 * 440 * c.seconds * 0.03) << c.rate;
    // The root mean square of a sine is its peak over the square root of 2: 16383.5 / 1.414 is
    // about 11585, give or take 10%.
    EXPECT_NEAR(std::sqrt(sum / frames), 0.5 * 32767 / std::sqrt(2.0),
                0.5 * 32767 / std::sqrt(2.0) * 0.1);
    if (c.channels == 2) {
      // SinePcm gives both channels the same samples, so they should decode nearly alike; the
      // margin is for lossy coding.
      for (size_t i = 0; i < frames; i += 97) EXPECT_NEAR(pcm[2 * i], pcm[2 * i + 1], 600) << i;
    }
  }
}

TEST(Mp3Decoding, RefusesWhatIsNoMp3) {
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
  cases.push_back({"text", std::vector<uint8_t>(std::begin("just some words, not music"),
                                                std::end("just some words, not music"))});
  cases.push_back({"zeros", std::vector<uint8_t>(200000, 0)});
  cases.push_back({"wave", soundtest::MakeWave()});
  cases.push_back({"one byte", {0xFF}});
  // ID3 sizes use seven bits of each byte, so four bytes of 0x7F claim 2^28 - 1 bytes in an image
  // of ten.
  std::vector<uint8_t> tag = {'I', 'D',  '3',  4,    0,
                              0,   0x7F, 0x7F, 0x7F, 0x7F};  // a 256 MB tag, no body
  cases.push_back({"ID3 tag claiming more than there is", tag});
  auto header = soundtest::EncodeMp3({});
  // An MPEG frame header takes four bytes, so three cannot hold even one.
  header.resize(3);
  cases.push_back({"three bytes of an MP3", header});
  for (const auto& [name, bytes] : cases) {
    std::vector<int16_t> pcm;
    platform::audio::PcmFormat format;
    EXPECT_FALSE(DecodeAll(bytes, &pcm, &format)) << name;
  }
  wexlor::Decoder decoder;
  EXPECT_FALSE(decoder.OpenMemory(nullptr, 10));
  EXPECT_FALSE(decoder.OpenMemory(cases[0].second.data(), 0));
}

// The decoder's own limits at their edges. The image cap is checked before
// any byte is read, so one byte past it is claimed over a small buffer; an
// image of the whole cap (512 MB, copied) is too much for a test.
TEST(Mp3Decoding, LimitsAtTheirEdges) {
  const auto image = soundtest::EncodeMp3({});
  wexlor::Decoder past;
  EXPECT_FALSE(past.OpenMemory(image.data(), wexlor::kMaxImageBytes + 1));
  // Four bytes hold one 16-bit stereo frame and are the smallest block taken here. Three are
  // refused although this image is mono and its frames need only two.
  for (size_t blockBytes : {size_t{3}, size_t{4}}) {
    SCOPED_TRACE(blockBytes);
    wexlor::Decoder decoder;
    ASSERT_TRUE(decoder.OpenMemory(image.data(), image.size()));
    std::vector<uint8_t> first;
    EXPECT_EQ(decoder.Start(&first, blockBytes), blockBytes == 4);
    if (blockBytes == 4) {
      EXPECT_EQ(first.size() % static_cast<size_t>(decoder.Format().BlockBytes()), 0u);
    }
  }
}

TEST(Mp3Decoding, TruncatedTrackEndsEarly) {
  soundtest::Mp3Tone shape;
  shape.seconds = 1.0;
  auto image = soundtest::EncodeMp3(shape);
  image.resize(image.size() / 2 + 7);  // cut inside a frame
  std::vector<int16_t> pcm;
  platform::audio::PcmFormat format;
  ASSERT_TRUE(DecodeAll(image, &pcm, &format));
  // The whole track would be 44100 samples and half the image gives roughly 22050. The bounds show
  // that the decoder keeps what came before the cut and makes up nothing after it.
  EXPECT_GT(pcm.size(), 10000u);
  EXPECT_LT(pcm.size(), 44100u * 3 / 4);
}

TEST(Mp3Decoding, FilesMustBeRegular) {
  TempFolder dir;
  ASSERT_TRUE(soundtest::WriteFile(dir / "song.mp3", soundtest::EncodeMp3({})));
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so
  // a decoder that opened it plainly would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo.mp3").c_str(), 0600), 0);
  std::vector<uint8_t> first;
  {
    wexlor::Decoder d;
    EXPECT_TRUE(d.OpenFile((dir / "song.mp3").c_str()) && d.Start(&first, 4096));
  }
  // `dir / ""` is the folder's own path with a slash at the end, so a directory is among the
  // refused names.
  for (const std::string& name : {dir / "fifo.mp3", dir / "missing.mp3", dir / "", std::string()}) {
    wexlor::Decoder d;
    EXPECT_FALSE(d.OpenFile(name.c_str())) << name;
  }
  wexlor::Decoder d;
  EXPECT_FALSE(d.OpenFile(nullptr));
  // A huge file of nothing is refused at once, without being read through.
  const std::string huge = dir / "huge.mp3";
  ASSERT_TRUE(soundtest::WriteFile(huge, {}));
  // Growing a file with truncate leaves a hole, so the 8 GiB take up almost no disk space. The
  // cast to off_t keeps the shift from overflowing an int.
  ASSERT_EQ(::truncate(huge.c_str(), off_t{8} << 30), 0);
  wexlor::Decoder h;
  // Either call may be the one that refuses; the test asks only that they don't both succeed.
  EXPECT_FALSE(h.OpenFile(huge.c_str()) && h.Start(&first, 4096));
}

// Ended by exit() while music plays, as when the display goes away: the
// decoding threads have stopped before the exit code registered first (the
// audio library's own) runs. The child reports through its exit status.
void NoDecoderLeftAtExit() {
  // _exit leaves at once with the code, since calling exit() again from inside an exit handler is
  // undefined. Code 3 means a decoder was still running, 4 that the engine did not start, 5 that
  // loading failed or did not leave exactly one running stream.
  if (wexlor::RunningStreams() != 0) ::_exit(3);
}

TEST(SonexMp3Exit, DecodingStopsOnEveryWayOut) {
  const auto image = soundtest::EncodeMp3({});
  ::fflush(nullptr);
  // Output is flushed before the fork because the child's exit() would otherwise write its copy of
  // the buffered text a second time.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit handlers run in reverse order of registration, so this has to come before the engine
    // starts: its check then runs after any handler registered from here on.
    std::atexit(NoDecoderLeftAtExit);
    if (Sonex_InitializeMP3() != S_OK) ::_exit(4);
    wexlor::Mp3Stream* s = Sonex_LoadMP3FromMemory(image.data(), image.size());
    // A stream counts as running once it is loaded, before it is played.
    if (s == nullptr || wexlor::RunningStreams() != 1) ::_exit(5);
    Sonex_PlayMP3(s);
    std::exit(0);
  }
  int status = 0;
  // Polled with WNOHANG, so a child stuck in its exit is noticed after 20 s and killed instead of
  // blocking the test run.
  bool ended = WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 20000ms);
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---- The Sonex MP3 exports -------------------------------------------------------

class SonexMp3 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Sonex_InitializeMP3(), S_OK); }
  void TearDown() override { Sonex_ShutdownMP3(); }
  // Made anew for each test and destroyed after TearDown, so the engine is shut down before the
  // files go.
  TempFolder dir_;
};

TEST(SonexMp3NoEngine, LoadsNothing) {
  // Shut down first so that the result doesn't depend on an earlier test. The image is valid, so
  // the missing engine alone explains the null below.
  Sonex_ShutdownMP3();
  const auto image = soundtest::EncodeMp3({});
  EXPECT_EQ(Sonex_LoadMP3FromMemory(image.data(), image.size()), nullptr);
  EXPECT_EQ(Sonex_LoadMP3FromFile("song.mp3"), nullptr);
}

TEST_F(SonexMp3, NullAndDeletedStreamsAreIgnored) {
  const auto image = soundtest::EncodeMp3({});
  wexlor::Mp3Stream* deleted = Sonex_LoadMP3FromMemory(image.data(), image.size());
  ASSERT_NE(deleted, nullptr);
  Sonex_DeleteMP3(deleted);
  // The deleted pointer dangles, so the exports must recognize it as dead without reading through
  // it. No stream is loaded in between, as a new one could get the same address and be taken for
  // it.
  for (wexlor::Mp3Stream* s : {static_cast<wexlor::Mp3Stream*>(nullptr), deleted}) {
    Sonex_DeleteMP3(s);
    EXPECT_EQ(Sonex_PlayMP3(s), 0);
    EXPECT_EQ(Sonex_PauseMP3(s), 0);
    EXPECT_EQ(Sonex_StopMP3(s), 0);
    EXPECT_EQ(Sonex_RewindMP3(s), 0);
    EXPECT_EQ(Sonex_IsPlayingMP3(s), 0);
    EXPECT_EQ(Sonex_GetFrequencyMP3(s), 0);
    EXPECT_EQ(Sonex_SetFrequencyMP3(s, 22050), 0);
    EXPECT_EQ(Sonex_GetVolumeMP3(s), 0);
    EXPECT_EQ(Sonex_SetVolumeMP3(s, 5000), 0);
  }
  EXPECT_EQ(Sonex_LoadMP3FromFile(""), nullptr);
  EXPECT_EQ(Sonex_LoadMP3FromFile(nullptr), nullptr);
  EXPECT_EQ(Sonex_LoadMP3FromMemory(nullptr, 100), nullptr);
  EXPECT_EQ(Sonex_LoadMP3FromMemory(image.data(), 0), nullptr);
}

TEST_F(SonexMp3, PlayPauseStopAndTheEndOfATrack) {
  soundtest::Mp3Tone shape;
  shape.seconds = 0.4;
  ASSERT_TRUE(soundtest::WriteFile(dir_ / "song.mp3", soundtest::EncodeMp3(shape)));
  wexlor::Mp3Stream* s = Sonex_LoadMP3FromFile((dir_ / "song.mp3").c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Sonex_IsPlayingMP3(s), 0);
  EXPECT_EQ(Sonex_GetFrequencyMP3(s), 44100);
  Sonex_PlayMP3(s);
  EXPECT_EQ(Sonex_IsPlayingMP3(s), 1);
  Sonex_PauseMP3(s);
  EXPECT_EQ(Sonex_IsPlayingMP3(s), 0);
  Sonex_PlayMP3(s);
  EXPECT_EQ(Sonex_IsPlayingMP3(s), 1);
  // The state leaves playing by itself at the end of the track.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitFor([&] { return Sonex_IsPlayingMP3(s) == 0; }));
  // The track lasts 0.4 s and hardly any of it was heard before the pause. Ending sooner than 250
  // ms would mean the state follows the decoding and not the sound.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
  // Played again, it starts over; stop and rewind.
  Sonex_PlayMP3(s);
  EXPECT_EQ(Sonex_IsPlayingMP3(s), 1);
  EXPECT_EQ(Sonex_StopMP3(s), wexlor::kOk);
  EXPECT_EQ(Sonex_IsPlayingMP3(s), 0);
  EXPECT_EQ(Sonex_RewindMP3(s), wexlor::kOk);
  // Rewinding also starts a stopped stream.
  EXPECT_EQ(Sonex_IsPlayingMP3(s), 1);
  // Streams outlive the engine.
  Sonex_ShutdownMP3();
  // The shutdown leaves the stream playing, so the caller still has to delete it. TearDown then
  // shuts the engine down a second time, which must do no harm.
  EXPECT_EQ(Sonex_IsPlayingMP3(s), 1);
  Sonex_StopMP3(s);
  Sonex_DeleteMP3(s);
}

TEST_F(SonexMp3, VolumeAndFrequency) {
  const auto image = soundtest::EncodeMp3({});
  wexlor::Mp3Stream* s = Sonex_LoadMP3FromMemory(image.data(), image.size());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Sonex_GetVolumeMP3(s), 10000);
  // Volumes outside 0 to 10000 are clamped, not refused: 12000 reads back as 10000 and -5 as 0.
  const struct {
    int32_t set, get;
  } volumes[] = {{5000, 5000}, {0, 0}, {10000, 10000}, {12000, 10000}, {-5, 0}, {2500, 2500}};
  for (const auto& c : volumes) {
    Sonex_SetVolumeMP3(s, c.set);
    EXPECT_EQ(Sonex_GetVolumeMP3(s), c.get) << c.set;
  }
  // The stream's own scale runs to 1, so 0.33333 comes to 3333.3 on the export's scale and reads
  // as 3333.
  s->SetVolume(0.33333f);
  EXPECT_EQ(Sonex_GetVolumeMP3(s), 3333);
  // Unlike volumes, rates out of range are refused and the previous one stays, so the order of the
  // cases matters: 440 is turned down right after 441 was set, and 441 is read back. The limits
  // tried are a hundredth of the track's 44100 and four times it.
  const struct {
    int32_t set;
    int ok;
    int32_t get;
  } rates[] = {{22050, 1, 22050},   {441, 1, 441},       {440, 0, 441},
               {176400, 1, 176400}, {176401, 0, 176400}, {0, 0, 176400}};
  for (const auto& c : rates) {
    EXPECT_EQ(Sonex_SetFrequencyMP3(s, c.set), c.ok) << c.set;
    EXPECT_EQ(Sonex_GetFrequencyMP3(s), c.get) << c.set;
  }
  Sonex_DeleteMP3(s);
}

TEST_F(SonexMp3, BadFilesAreRefusedAndCutOnesEnd) {
  // The name ends in .mp3 but the bytes are a wave, so the refusal has to come from the content.
  ASSERT_TRUE(soundtest::WriteFile(dir_ / "wave.mp3", soundtest::MakeWave()));
  EXPECT_EQ(Sonex_LoadMP3FromFile((dir_ / "wave.mp3").c_str()), nullptr);
  EXPECT_EQ(Sonex_LoadMP3FromFile((dir_ / "missing.mp3").c_str()), nullptr);
  ASSERT_EQ(::mkfifo((dir_ / "fifo.mp3").c_str(), 0600), 0);
  EXPECT_EQ(Sonex_LoadMP3FromFile((dir_ / "fifo.mp3").c_str()), nullptr);

  // A good start followed by gigabytes of nothing: plays, then ends.
  soundtest::Mp3Tone shape;
  shape.seconds = 0.3;
  const std::string padded = dir_ / "padded.mp3";
  ASSERT_TRUE(soundtest::WriteFile(padded, soundtest::EncodeMp3(shape)));
  ASSERT_EQ(::truncate(padded.c_str(), off_t{4} << 30), 0);
  wexlor::Mp3Stream* s = Sonex_LoadMP3FromFile(padded.c_str());
  ASSERT_NE(s, nullptr);
  Sonex_PlayMP3(s);
  // The decoder must give up on the zeros after the 0.3 s tone; reading through 4 GiB of them
  // could outlast the 5 s limit.
  EXPECT_TRUE(WaitFor([&] { return Sonex_IsPlayingMP3(s) == 0; }));
  Sonex_DeleteMP3(s);
}

TEST_F(SonexMp3, ManyStreamsAtOnce) {
  const auto image = soundtest::EncodeMp3({});
  std::vector<wexlor::Mp3Stream*> streams;
  for (int i = 0; i < 8; ++i) {
    streams.push_back(Sonex_LoadMP3FromMemory(image.data(), image.size()));
    ASSERT_NE(streams.back(), nullptr);
    Sonex_PlayMP3(streams.back());
  }
  // Released while playing, in another order than made.
  for (int i = 7; i >= 0; i -= 2) Sonex_DeleteMP3(streams[static_cast<size_t>(i)]);
  // The full order is 7, 5, 3, 1, 0, 2, 4, 6, so streams go from the end, the middle and the front
  // while others still play.
  for (int i = 0; i < 8; i += 2) Sonex_DeleteMP3(streams[static_cast<size_t>(i)]);
}

}  // namespace
