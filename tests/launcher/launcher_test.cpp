// The launcher without a display: picture fitting, the bitmap file, JPEG
// decoding, the shortcut file, and the whole sequence against a fake game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "launcher/dib.h"
#include "launcher/pellux_app.h"
#include "launcher/splash.h"
#include "launcher_fixture.h"
#include "tests/platform/jpeg_test_util.h"

namespace {

TEST(SplashFit, PictureKeepsItsShapeWithBlackBars) {
  struct Case {
    int screenW, screenH, w, h;
    float scale;
    int x0, y0, x1, y1;
  };
  const Case cases[] = {
      {1024, 768, 640, 480, 1.6f, 0, 0, 1024, 768},
      {1024, 768, 512, 512, 1.5f, 128, 0, 896, 768},
      {1024, 768, 800, 600, 1.28f, 0, 0, 1023, 767},  // the float scale is a hair below 1.28
      {1024, 768, 1024, 768, 1.0f, 0, 0, 1024, 768},
      {1920, 1080, 640, 480, 2.25f, 240, 0, 1680, 1080},
      {1024, 768, 100, 400, 1.92f, 416, 0, 607, 767},  // 1.92f is a hair below 1.92 too
      {1024, 768, 2048, 512, 0.5f, 0, 256, 1024, 512},
  };
  for (const Case& c : cases) {
    launcher::Fit fit = launcher::FitPicture(c.screenW, c.screenH, c.w, c.h);
    std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_FLOAT_EQ(fit.scale, c.scale) << what;
    EXPECT_EQ(fit.x0, c.x0) << what;
    EXPECT_EQ(fit.y0, c.y0) << what;
    EXPECT_EQ(fit.x1, c.x1) << what;
    EXPECT_EQ(fit.y1, c.y1) << what;
  }
  // A picture without width has no ratio to divide by, so the result must be an empty rectangle.
  launcher::Fit none = launcher::FitPicture(1024, 768, 0, 480);
  EXPECT_EQ(none.x1, 0);
}

// Reads a little-endian number by starting at its highest byte: 42 4D gives 0x4D, then 0x4D42.
// There is no bounds check, so the caller must know that at + bytes lies within b, and bytes may
// be at most 4.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

TEST(SplashBitmap, FileHeaderAndRowsBottomFirst) {
  launcher::CDib dib;
  ASSERT_TRUE(dib.Create(3, 2));
  // Three pixels take 9 bytes, and bitmap rows are padded to a multiple of four.
  EXPECT_EQ(dib.Stride(), 12);
  dib.SetPixel(0, 0, 0x112233);  // top left
  dib.SetPixel(2, 1, 0xAABBCC);  // bottom right
  dib.SetPixel(3, 0, 0xFFFFFF);  // outside: nothing written
  dib.SetPixel(-1, 0, 0xFFFFFF);
  dib.SetPixel(0, 2, 0xFFFFFF);

  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(dib.WriteBmp(file));
  // The buffer is larger than the expected 78 bytes, so surplus output would show in the size
  // instead of being cut off.
  std::vector<uint8_t> bytes(200);
  std::rewind(file);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);

  // Headers of 14 + 40 bytes, then two rows of 12. This must be an ASSERT, because the reads below
  // index up to byte 77 unchecked.
  ASSERT_EQ(bytes.size(), 54u + 24u);
  struct Field {
    size_t offset;
    int width;
    uint32_t value;
  };
  const Field fields[] = {
      {0, 2, 0x4D42}, {2, 4, 78}, {6, 2, 0},  {8, 2, 0},   {10, 4, 54}, {14, 4, 40},
      {18, 4, 3},     {22, 4, 2}, {26, 2, 1}, {28, 2, 24}, {30, 4, 0},  {34, 4, 24},
      {38, 4, 0},     {42, 4, 0}, {46, 4, 0}, {50, 4, 0},
  };
  for (const Field& f : fields) {
    EXPECT_EQ(Le(bytes, f.offset, f.width), f.value) << "offset " << f.offset;
  }
  // Row 0 of the file is the bottom row: its last pixel is B, G, R.
  const uint8_t bottom[12] = {0, 0, 0, 0, 0, 0, 0xCC, 0xBB, 0xAA, 0, 0, 0};
  // The zeros at the end also guard the bounds check: a write to x = 3 in row 0 would land at
  // bytes 9 to 11, in the row's padding, and still be inside the buffer.
  const uint8_t top[12] = {0x33, 0x22, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&bytes[54], bottom, 12), 0);
  EXPECT_EQ(std::memcmp(&bytes[66], top, 12), 0);

  launcher::CDib none;
  EXPECT_FALSE(none.WriteBmp(stdout));
  EXPECT_FALSE(none.Create(0, 5));
  EXPECT_FALSE(none.Create(5, -1));
  // Each side is positive, but the pixel bytes come to about 3.3 million million, far past 32
  // bits, so the size must be refused and not wrap.
  EXPECT_FALSE(none.Create(1 << 20, 1 << 20));
}

// Decoded pixels come in R, G, B order. JPEG is lossy, so even a flat colour is compared with a
// tolerance of 6.
TEST(SplashJpeg, ColourGreyAndBrokenPictures) {
  auto colour = EncodeJpeg(16, 8, 3, [](int, int) { return 0x20C040u; });
  launcher::DecodedJpeg picture;
  ASSERT_TRUE(launcher::DecodeJpeg(colour.data(), colour.size(), &picture));
  EXPECT_EQ(picture.width, 16);
  EXPECT_EQ(picture.height, 8);
  EXPECT_EQ(picture.channels, 3);
  ASSERT_EQ(picture.pixels.size(), 16u * 8u * 3u);
  EXPECT_NEAR(picture.pixels[0], 0x20, 6);
  EXPECT_NEAR(picture.pixels[1], 0xC0, 6);
  EXPECT_NEAR(picture.pixels[2], 0x40, 6);

  auto grey = EncodeJpeg(8, 8, 1, [](int, int) { return 0x80u; });
  ASSERT_TRUE(launcher::DecodeJpeg(grey.data(), grey.size(), &picture));
  EXPECT_EQ(picture.channels, 1);

  // The last ten bytes include the end marker. A picture that breaks off must fail as a whole, and
  // the grey pixels left from the previous call must be cleared too.
  std::vector<uint8_t> cut(colour.begin(), colour.begin() + static_cast<long>(colour.size() - 10));
  EXPECT_FALSE(launcher::DecodeJpeg(cut.data(), cut.size(), &picture));
  EXPECT_TRUE(picture.pixels.empty());
  const uint8_t junk[] = "not a picture at all";
  EXPECT_FALSE(launcher::DecodeJpeg(junk, sizeof junk, &picture));
  EXPECT_FALSE(launcher::DecodeJpeg(nullptr, 0, &picture));
}

class Shortcut : public LauncherRun {};

TEST_F(Shortcut, AddressFromTheShortcutFile) {
  struct Case {
    const char* text;
    const char* address;  // nullptr: none
  };
  // The key matches in any letter case and with spaces around it. A URL under another section is
  // passed over, while one before any section header counts.
  const Case cases[] = {
      {"[InternetShortcut]\r\nURL=https://tarnvik.example/\r\n", "https://tarnvik.example/"},
      {"[Other]\nURL=http://wrong/\n[InternetShortcut]\nIconIndex=0\nurl = http://right/ \n",
       "http://right/"},
      {"URL=http://nosection/\n", "http://nosection/"},
      {"[InternetShortcut]\nNothing=here\n", nullptr},
      {"[Other]\nURL=http://wrong/\n", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    Write("play.url", c.text);
    auto got = launcher::ReadShortcutAddress((folder_ / "play.url").string());
    EXPECT_EQ(got.has_value(), c.address != nullptr) << c.text;
    if (got && c.address) {
      EXPECT_EQ(*got, c.address);
    }
  }
  EXPECT_FALSE(launcher::ReadShortcutAddress((folder_ / "missing.url").string()).has_value());
  std::filesystem::create_directory(folder_ / "dir.url");
  EXPECT_FALSE(launcher::ReadShortcutAddress((folder_ / "dir.url").string()).has_value());
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
  ASSERT_EQ(::mkfifo((folder_ / "fifo.url").c_str(), 0600), 0);
  EXPECT_FALSE(
      launcher::ReadShortcutAddress((folder_ / "fifo.url").string()).has_value());  // never blocks
  // The address stands on the first line, so the refusal comes from the file's total size of 70014
  // bytes, not from a failed search.
  Write("big.url", "URL=http://x/\n" + std::string(70000, '#'));
  EXPECT_FALSE(launcher::ReadShortcutAddress((folder_ / "big.url").string()).has_value());
}

// The sequence without a display: no splash can show, the game still runs.
class Sequence : public LauncherRun {
 protected:
  // The launcher inherits this process's environment, so the changes must be made before
  // StartLauncher.
  void SetUp() override {
    LauncherRun::SetUp();
    const char* display = std::getenv("DISPLAY");
    savedDisplay_ = display ? display : "";
    // Tells an unset DISPLAY from an empty one, so that TearDown doesn't create a variable that
    // wasn't there.
    hadDisplay_ = display != nullptr;
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Only the X11 driver: no other video driver may be tried instead.
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  void TearDown() override {
    LauncherRun::TearDown();
    unsetenv("SDL_VIDEODRIVER");
    if (hadDisplay_) setenv("DISPLAY", savedDisplay_.c_str(), 1);
  }
  std::string savedDisplay_;
  bool hadDisplay_ = false;
};

TEST_F(Sequence, GameStartsOnceInTheRunFolderAndIsWaitedFor) {
  // The game ends with 5 but the launcher is expected to end with 0: the game's code is not passed
  // on.
  FakeGame(5);
  Write("play.url", "[InternetShortcut]\nURL=https://tarnvik.example/news\n");
  Script("fscommand/Ferlo.exe", "pwd > '" + Log("side") + "'\n");
  StartLauncher();
  // StartLauncher returns at once, so the game's log line is the sign that the launcher has
  // reached its wait.
  ASSERT_TRUE(WaitFor([&] { return !Read(Log("game")).empty(); }, 30));
  // Still waiting for the game: nothing opened yet.
  EXPECT_EQ(WaitLauncher(0.3), platform::kStillRunning);
  EXPECT_TRUE(Read(Log("opened")).empty());
  Release();
  EXPECT_EQ(WaitLauncher(30), 0);
  // The log is appended to, so exactly one line proves a single start, with no arguments.
  EXPECT_EQ(Read(Log("game")), folder_.string() + "|./tarnvik.dat|0\n");
  EXPECT_EQ(Read(Log("opened")), "https://tarnvik.example/news\n");
  // Polls for content, not existence: the shell creates the file empty before pwd writes to it.
  ASSERT_TRUE(WaitFor([&] { return !Read(Log("side")).empty(); }, 10));
  EXPECT_EQ(Read(Log("side")), (folder_ / "fscommand").string() + "\n");
}

TEST_F(Sequence, OnlyWebShortcutsAreOpened) {
  // Four addresses have a scheme other than web or none; the http one would run a command if it
  // ever passed through a shell.
  const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "http://x/`touch pwned`",
                           "/bin/sh", "smb://server/share"};
  for (const char* address : refused) {
    FakeGame(0);
    Write("play.url", std::string("[InternetShortcut]\nURL=") + address + "\n");
    // With the release file in place before the start, the fake game ends without sleeping.
    Release();
    StartLauncher();
    EXPECT_EQ(WaitLauncher(30), 0) << address;
    std::filesystem::remove(folder_ / "release");
  }
  // The log gathers over all rounds, so one check after the loop covers every address.
  EXPECT_TRUE(Read(Log("opened")).empty());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "pwned"));
}

TEST_F(Sequence, MissingGameIsReportedAndNothingElseRuns) {
  Write("play.url", "[InternetShortcut]\nURL=https://tarnvik.example/\n");
  Script("fscommand/Ferlo.exe", "pwd > '" + Log("side") + "'\n");
  // The launcher's output goes to a file through a wrapper script.
  Script("run-launcher",
         "exec '" + std::string(TARNVIK_RUN_DIR) + "/Pellux' > '" + Log("out") + "'\n");
  // The wrapper's exec replaces the shell, so launcher_ is the launcher itself and waiting for it
  // or killing it works as usual.
  ASSERT_TRUE(platform::StartProcess((folder_ / "run-launcher").string(), {}, folder_.string(),
                                     &launcher_));
  EXPECT_EQ(WaitLauncher(30), 0);
  EXPECT_EQ(Read(Log("out")), "CreateProcess failed (2)\n");
  EXPECT_TRUE(Read(Log("opened")).empty());
  EXPECT_FALSE(std::filesystem::exists(Log("side")));
}

TEST_F(Sequence, SideProgramOnlyWhenExecutableAndGameNeverFromPath) {
  // A tarnvik.dat in PATH must never be what runs.
  Script("bin/tarnvik.dat", "touch '" + Log("frompath") + "'\n");
  FakeGame(0);
  Release();
  // Write sets no execute permission, unlike Script, so only the file mode keeps this valid script
  // from running.
  Write("fscommand/Ferlo.exe", "#!/bin/sh\ntouch '" + Log("side") + "'\n");  // not executable
  StartLauncher();
  EXPECT_EQ(WaitLauncher(30), 0);
  EXPECT_FALSE(std::filesystem::exists(Log("side")));
  EXPECT_FALSE(std::filesystem::exists(Log("frompath")));
  EXPECT_EQ(Read(Log("game")), folder_.string() + "|./tarnvik.dat|0\n");
}

}  // namespace
