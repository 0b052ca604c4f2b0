// The real program in a copy of the run folder on a private 1024 x 768 X
// server: logo, start panel, its files, a second copy, Alt+F4 and a clean
// end, and start-up with bad input.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "picture.h"
#include "process.h"
#include "window_close.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The logo is 600 x 600 design units and the start panel 400 x 400, both
// centred; on a 1024 x 768 screen design units are pixels.
constexpr int kLogoRect[4] = {212, 84, 812, 684};
constexpr int kPanelRect[4] = {312, 184, 712, 584};
constexpr char kSettingsFile[] = "Tarnvik.bin";
constexpr size_t kSettingsSize = 1636;

// A fresh copy of the run folder without files of earlier runs.
class RunFolder {
 public:
  explicit RunFolder(const std::string& name) {
    root_ = fs::path(TARNVIK_TEST_TMP) / ("e2e_" + name);
    fs::remove_all(root_);
    fs::create_directories(root_);
    run_ = root_ / "run";
    e2e::CopyRunFolder(TARNVIK_RUN_DIR, run_.string());
    fs::create_directories(root_ / "shots");
  }
  ~RunFolder() {
    std::error_code ec;
    if (!::testing::Test::HasFailure()) fs::remove_all(root_, ec);
  }

  fs::path Run() const { return run_; }
  fs::path Shots() const { return root_ / "shots"; }
  fs::path Root() const { return root_; }

  // Starts the program in the copy, full screen (no TARNVIK_WINDOW).
  bool Start(e2e::Process& p, const std::string& tag) const {
    std::map<std::string, std::string> env = {
        {"TARNVIK_WINDOW", ""},
        {"TARNVIK_SCREENSHOT_DIR", Shots().string()},
        {"TARNVIK_NO_MESSAGE_BOX", "1"},
        {"ALSOFT_DRIVERS", "null"},
        {"SDL_AUDIODRIVER", "dummy"},
    };
    return p.Start({(run_ / "tarnvik.dat").string()}, run_.string(), env,
                   (root_ / tag).string());
  }

  // Starts argv (a wrapper that ends by running the program) in the copy,
  // with the environment of Start.
  bool StartCommand(e2e::Process& p, const std::vector<std::string>& argv,
                    const std::string& tag) const {
    std::map<std::string, std::string> env = {
        {"TARNVIK_WINDOW", ""},
        {"TARNVIK_SCREENSHOT_DIR", Shots().string()},
        {"TARNVIK_NO_MESSAGE_BOX", "1"},
        {"ALSOFT_DRIVERS", "null"},
        {"SDL_AUDIODRIVER", "dummy"},
    };
    return p.Start(argv, run_.string(), env, (root_ / tag).string());
  }

  std::string Err(const std::string& tag) const {
    return e2e::ReadFile((root_ / (tag + ".err")).string());
  }

 private:
  fs::path root_;
  fs::path run_;
};

e2e::Picture InterfacePicture(const char* name) {
  return e2e::LoadPicture(
      (fs::path(TARNVIK_RUN_DIR) / "data" / "textures" / "interface" / name).string());
}

bool ShowsPicture(const e2e::Picture& screen, const int (&rect)[4], const e2e::Picture& picture,
                  float minAlpha, e2e::Match* out = nullptr) {
  const e2e::Match m = e2e::CompareRegion(screen, rect[0], rect[1], rect[2], rect[3], picture);
  if (out != nullptr) *out = m;
  return m.alpha >= minAlpha && m.alpha <= 1.1f && m.residual < 14.0f;
}

// The program's own frame pictures, by state, in frame order.
std::vector<std::pair<int, fs::path>> ProgramFrames(const fs::path& folder) {
  std::vector<std::pair<int, fs::path>> frames;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    int index = 0, state = 0;
    if (std::sscanf(name.c_str(), "frame%d-state%d.png", &index, &state) == 2) {
      frames.emplace_back(index * 100 + state, entry.path());
    }
  }
  std::sort(frames.begin(), frames.end());
  for (auto& f : frames) f.first %= 100;
  return frames;
}

bool HasFrameOfState(const fs::path& folder, int state) {
  for (const auto& f : ProgramFrames(folder)) {
    if (f.first == state) return true;
  }
  return false;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset) {
  int32_t v = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&v, &bytes[offset], 4);
  return v;
}

// Default settings as the program writes them.
void ExpectDefaultSettings(const fs::path& file) {
  const std::vector<uint8_t> bytes = ReadBytes(file);
  ASSERT_EQ(bytes.size(), kSettingsSize);
  EXPECT_EQ(IntAt(bytes, 24), 1);      // sound on
  EXPECT_EQ(IntAt(bytes, 28), 0);      // sound volume
  EXPECT_EQ(IntAt(bytes, 32), 5000);   // music
  EXPECT_EQ(IntAt(bytes, 1608), 3);    // computer level
  EXPECT_EQ(IntAt(bytes, 1616), 20);   // points
  EXPECT_EQ(IntAt(bytes, 1620), 3);    // frames
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[36]), "Player1");
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[296]), "Player2");
}

// Waits until the program has drawn a frame of the state. An unfocused
// window draws only when events come, so side-by-side runs wait for the
// start panel (1), which start-up draws by itself, not for the menus (2).
bool WaitForState(const RunFolder& folder, e2e::Process& p, int state,
                  std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (HasFrameOfState(folder.Shots(), state)) return true;
    if (!p.Running()) return false;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// A start that must fail: the program ends by itself, with a non-zero code of
// its own (not a signal) and a message naming the cause. `afterEnd` runs as
// soon as the program has ended, before the checks.
void ExpectFailedStart(const RunFolder& folder, e2e::Process& app, const char* cause,
                       std::chrono::seconds limit, const std::function<void()>& afterEnd = {}) {
  const auto code = app.Wait(limit);
  if (afterEnd) afterEnd();
  ASSERT_TRUE(code.has_value()) << "program did not end";
  EXPECT_NE(*code, 0);
  EXPECT_LT(*code, 128) << "ended by a signal";
  EXPECT_NE(folder.Err("app").find(cause), std::string::npos) << folder.Err("app");
}

TEST(AppEndToEnd, LogoStartPanelFilesSecondCopyAndCleanEnd) {
  RunFolder folder("main");
  const e2e::Picture logo = InterfacePicture("zr_logo001.jpg");
  const e2e::Picture panel = InterfacePicture("panel001.jpg");
  ASSERT_FALSE(logo.Empty());
  ASSERT_FALSE(panel.Empty());

  e2e::Process app;
  ASSERT_TRUE(folder.Start(app, "app"));

  // Screen pictures while the logo fades in and out (6 s), until the menus.
  int logoSeen = 0;
  e2e::Match best;
  const auto end = std::chrono::steady_clock::now() + 30s;
  for (int shot = 0; std::chrono::steady_clock::now() < end; ++shot) {
    if (HasFrameOfState(folder.Shots(), 2) || !app.Running()) break;
    const fs::path file = folder.Root() / ("screen" + std::to_string(shot) + ".bmp");
    const e2e::Picture screen = e2e::GrabScreen(file.string());
    if (screen.Empty()) continue;
    e2e::Match m;
    if (ShowsPicture(screen, kLogoRect, logo, 0.3f, &m)) ++logoSeen;
    if (m.alpha > best.alpha && m.residual < 14.0f) best = m;
    if (!HasFailure()) fs::remove(file);
  }
  ASSERT_TRUE(app.Running()) << folder.Err("app");
  ASSERT_TRUE(WaitForState(folder, app, 2, 20s)) << folder.Err("app");
  // A loaded machine grabs the screen only now and then: one grab with the
  // logo tells it reached the screen; how long it stayed, the program's own
  // frames tell.
  EXPECT_GE(logoSeen, 1) << "best alpha " << best.alpha;

  // The program's own frames: the logo (over half a second at least), then
  // the start panel, then the menus.
  const auto frames = ProgramFrames(folder.Shots());
  int firstPanel = -1, lastLogo = -1, firstMenu = -1, logoFrames = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].first == 8) lastLogo = static_cast<int>(i);
    if (frames[i].first == 8) ++logoFrames;
    if (frames[i].first == 1 && firstPanel < 0) firstPanel = static_cast<int>(i);
    if (frames[i].first == 2 && firstMenu < 0) firstMenu = static_cast<int>(i);
  }
  ASSERT_GE(firstPanel, 0);
  EXPECT_GE(logoFrames, 2);
  EXPECT_LT(lastLogo, firstPanel);
  EXPECT_LT(firstPanel, firstMenu);
  const e2e::Picture panelFrame = e2e::LoadPicture(frames[firstPanel].second.string());
  e2e::Match panelMatch;
  EXPECT_TRUE(ShowsPicture(panelFrame, kPanelRect, panel, 0.9f, &panelMatch))
      << "alpha " << panelMatch.alpha << " residual " << panelMatch.residual;
  EXPECT_LT(e2e::MeanLevel(panelFrame, 0, 0, 300, 180), 1.0f);  // black around it

  // Files in the start folder: the log is there, and a clean start logged
  // no error in it.
  ASSERT_TRUE(fs::is_regular_file(folder.Run() / "Tarnvik.log"));
  const std::string log = e2e::ReadFile((folder.Run() / "Tarnvik.log").string());
  EXPECT_EQ(log.find("rror"), std::string::npos) << log;
  ExpectDefaultSettings(folder.Run() / kSettingsFile);

  // A second copy hands over to the first and ends at once.
  e2e::Process second;
  ASSERT_TRUE(folder.Start(second, "second"));
  const auto secondCode = second.Wait(15s);
  ASSERT_TRUE(secondCode.has_value()) << "second copy still runs";
  EXPECT_EQ(*secondCode, 0) << folder.Err("second");
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(app.Running());

  // The window manager's close request with Alt held is Alt+F4: swallowed.
  const auto window = e2e::WindowOfProcess(app.Pid(), (folder.Root() / "search").string());
  ASSERT_TRUE(window.has_value());
  ASSERT_EQ(e2e::RunCommand({"xdotool", "keydown", "alt"}, 10s), 0);
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(e2e::SendCloseRequest(*window)) << "the window is gone: " << folder.Err("app");
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(app.Running());
  ASSERT_EQ(e2e::RunCommand({"xdotool", "keyup", "alt"}, 10s), 0);
  std::this_thread::sleep_for(300ms);

  // A plain close request ends the program cleanly with code 0.
  ASSERT_TRUE(e2e::SendCloseRequest(*window)) << "the window is gone: " << folder.Err("app");
  const auto code = app.Wait(15s);
  ASSERT_TRUE(code.has_value()) << "program did not end";
  EXPECT_EQ(*code, 0) << folder.Err("app");
  EXPECT_FALSE(fs::exists(folder.Run() / "tarnvik.sock"));
}

TEST(AppEndToEnd, MissingMenuXmlEndsWithAMessage) {
  RunFolder folder("nomenu");
  fs::remove(folder.Run() / "data" / "menu.xml");
  e2e::Process app;
  ASSERT_TRUE(folder.Start(app, "app"));
  ExpectFailedStart(folder, app, "menu.xml", 15s);
  EXPECT_FALSE(fs::exists(folder.Run() / kSettingsFile));
}

// The rule modules load beside the window's creation; a Games folder with
// nothing loadable still ends the start with its message and no settings.
TEST(AppEndToEnd, NoLoadableRuleModuleEndsWithAMessage) {
  RunFolder folder("nogames");
  fs::remove_all(folder.Run() / "Games");
  fs::create_directories(folder.Run() / "Games");
  std::ofstream(folder.Run() / "Games" / "broken.so", std::ios::trunc) << "not a module";
  e2e::Process app;
  ASSERT_TRUE(folder.Start(app, "app"));
  ExpectFailedStart(folder, app, "Error initialize games subsystem", 30s);
  EXPECT_FALSE(fs::exists(folder.Run() / kSettingsFile));
  const std::string log = e2e::ReadFile((folder.Run() / "Tarnvik.log").string());
  EXPECT_NE(log.find("broken.so"), std::string::npos) << log;
}

TEST(AppEndToEnd, BrokenMenuXmlEndsWithAMessage) {
  RunFolder folder("badmenu");
  std::ofstream(folder.Run() / "data" / "menu.xml", std::ios::trunc)
      << "<?xml version=\"1.0\"?>\n<Root>\n<Interface>\n<Hint FontName=\"Arial";
  e2e::Process app;
  ASSERT_TRUE(folder.Start(app, "app"));
  ExpectFailedStart(folder, app, "menu.xml", 15s);
}

TEST(AppEndToEnd, BrokenSettingsFileIsReplacedByDefaults) {
  struct Case {
    const char* name;
    std::vector<uint8_t> content;
    bool replaced;  // false: the file is sound and must be kept as it is
  };
  std::vector<uint8_t> garbled(kSettingsSize);
  for (size_t i = 0; i < garbled.size(); ++i) garbled[i] = static_cast<uint8_t>(i * 37 + 11);
  // A sound record that differs from the defaults: kept at its own size, so
  // the same bytes with more after them are refused for their length alone.
  std::vector<uint8_t> sound(kSettingsSize, 0);
  auto putInt = [&](size_t at, int32_t v) { std::memcpy(&sound[at], &v, 4); };
  putInt(24, 1);
  putInt(32, 4000);
  putInt(1608, 2);
  putInt(1616, 7);
  putInt(1620, 5);
  std::memcpy(&sound[36], "Keeper", 7);
  std::vector<uint8_t> longer = sound;
  longer.resize(kSettingsSize + 500, 0x20);
  const Case cases[] = {
      {"garbled", garbled, true},
      {"short", std::vector<uint8_t>(100, 0x41), true},
      {"long", longer, true},
      {"sound", sound, false},
  };
  // The starts run side by side, each in its own folder.
  std::vector<std::unique_ptr<RunFolder>> folders;
  std::vector<std::unique_ptr<e2e::Process>> apps;
  for (const Case& c : cases) {
    folders.push_back(std::make_unique<RunFolder>(std::string("settings_") + c.name));
    const RunFolder& folder = *folders.back();
    std::ofstream(folder.Run() / kSettingsFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.content.data()),
               static_cast<std::streamsize>(c.content.size()));
    fs::create_directories(folder.Run() / "Save");
    std::ofstream(folder.Run() / "Save" / "keep.sav") << "player's game";
    apps.push_back(std::make_unique<e2e::Process>());
    ASSERT_TRUE(folder.Start(*apps.back(), "app"));
  }
  for (size_t i = 0; i < apps.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const RunFolder& folder = *folders[i];
    e2e::Process& app = *apps[i];
    ASSERT_TRUE(WaitForState(folder, app, 1, 40s)) << folder.Err("app");
    if (cases[i].replaced) {
      ExpectDefaultSettings(folder.Run() / kSettingsFile);
      EXPECT_NE(folder.Err("app").find("settings"), std::string::npos) << folder.Err("app");
    } else {
      // Kept: the start fills in the screen mode but leaves the rest.
      const std::vector<uint8_t> kept = ReadBytes(folder.Run() / kSettingsFile);
      ASSERT_EQ(kept.size(), kSettingsSize);
      EXPECT_EQ(IntAt(kept, 32), 4000);
      EXPECT_EQ(IntAt(kept, 1608), 2);
      EXPECT_EQ(IntAt(kept, 1616), 7);
      EXPECT_EQ(IntAt(kept, 1620), 5);
      EXPECT_STREQ(reinterpret_cast<const char*>(&kept[36]), "Keeper");
    }
    EXPECT_EQ(e2e::ReadFile((folder.Run() / "Save" / "keep.sav").string()), "player's game");
    app.Signal(SIGTERM);
    const auto code = app.Wait(15s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << folder.Err("app");
  }
}

// Whether this machine lets a test give the program a mount namespace of
// its own (root in CI; a user with user namespaces elsewhere).
std::string MountNamespaceProblem() {
  const auto code = e2e::RunCommand({"unshare", "--mount", "--propagation", "private", "true"}, 10s);
  if (code && *code == 0) return "";
  return "unshare --mount is not allowed here";
}

// The program in a mount and process namespace of its own, after `script`
// (sh) has prepared it; $0 is the run folder, $1 the test's own folder. The
// namespace ends with unshare, so a killed test leaves nothing behind.
bool StartInNamespace(const RunFolder& folder, e2e::Process& app, const std::string& script) {
  return folder.StartCommand(app,
                             {"unshare", "--mount", "--propagation", "private", "--pid", "--fork",
                              "--kill-child", "sh", "-c", script, folder.Run().string(),
                              folder.Root().string()},
                             "app");
}

// A settings record as the program writes it, with one field changed.
std::vector<uint8_t> PlayersSettings() {
  std::vector<uint8_t> bytes(kSettingsSize, 0);
  auto put = [&](size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); };
  put(12, 22);
  put(24, 1);
  put(32, 1234);  // the player's music volume
  put(1608, 3);
  put(1616, 20);
  put(1620, 3);
  for (size_t name : {36, 296, 556, 816, 1076, 1336}) std::memcpy(&bytes[name], "Ann", 3);
  return bytes;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}


TEST(AppEndToEnd, UnwritableStartFolderEndsWithAMessage) {
  RunFolder folder("readonly");
  e2e::Process app;
  // A read-only mount holds for root too; permissions where no mount
  // namespace can be made.
  const std::string problem = MountNamespaceProblem();
  if (problem.empty()) {
    ASSERT_TRUE(StartInNamespace(folder, app,
                                 "mount --bind \"$0\" \"$0\" && "
                                 "mount -o remount,bind,ro \"$0\" && cd \"$0\" || exit 90\n"
                                 "exec ./tarnvik.dat\n"));
    ExpectFailedStart(folder, app, "start folder", 15s);
    return;
  }
  if (geteuid() == 0) GTEST_SKIP() << "no read-only start folder for root here: " << problem;
  fs::permissions(folder.Run(), fs::perms::owner_write | fs::perms::group_write |
                                    fs::perms::others_write,
                  fs::perm_options::remove);
  ASSERT_TRUE(folder.Start(app, "app"));
  ExpectFailedStart(folder, app, "start folder", 15s, [&] {
    fs::permissions(folder.Run(), fs::perms::owner_write, fs::perm_options::add);
  });
}

TEST(AppEndToEnd, LogThatCannotBeWrittenEndsWithAMessage) {
  RunFolder folder("blocked_log");
  fs::create_directories(folder.Run() / "Tarnvik.log" / "inside");
  e2e::Process app;
  ASSERT_TRUE(folder.Start(app, "app"));
  ExpectFailedStart(folder, app, "Tarnvik.log", 15s);
  EXPECT_FALSE(fs::exists(folder.Run() / kSettingsFile));
}

TEST(AppEndToEnd, UnwritableSettingsFileEndsWithAMessage) {
  RunFolder folder("settings_dir");
  // A folder in the settings file's place cannot be opened as a file, also
  // not by root.
  fs::create_directories(folder.Run() / kSettingsFile / "inside");
  e2e::Process app;
  ASSERT_TRUE(folder.Start(app, "app"));
  ExpectFailedStart(folder, app, "settings", 30s);
  EXPECT_TRUE(fs::exists(folder.Run() / kSettingsFile / "inside"));
  // Nothing was replaced, and the message says so.
  const std::string err = folder.Err("app");
  EXPECT_EQ(err.find("replaced"), std::string::npos) << err;
  EXPECT_NE(err.find("left as it is"), std::string::npos) << err;
}

TEST(AppEndToEnd, NoDisplayEndsWithAMessage) {
  RunFolder folder("nodisplay");
  e2e::Process app;
  std::map<std::string, std::string> env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                                            {"TARNVIK_NO_MESSAGE_BOX", "1"}};
  ASSERT_TRUE(app.Start({(folder.Run() / "tarnvik.dat").string()}, folder.Run().string(), env,
                        (folder.Root() / "app").string()));
  ExpectFailedStart(folder, app, "Error create window", 15s);
}

TEST(AppEndToEnd, FullDiskKeepsTheSettingsAndSaysWhy) {
  const std::string problem = MountNamespaceProblem();
  if (!problem.empty()) GTEST_SKIP() << "no file system of the test's own: " << problem;
  RunFolder folder("fulldisk");
  WriteBytes(folder.Run() / kSettingsFile, PlayersSettings());
  fs::create_directories(folder.Root() / "full");
  // The run folder copied onto a small file system of its own, filled up.
  const std::string script =
      "mount -t tmpfs -o size=48m tarnvik-full \"$1/full\" && cp -a \"$0/.\" \"$1/full/\" && "
      "cd \"$1/full\" || exit 90\n"
      "dd if=/dev/zero of=filler bs=65536 2>/dev/null\n"
      "dd if=/dev/zero of=filler2 bs=512 2>/dev/null\n"
      "dd if=/dev/zero of=filler3 bs=1 count=70000 2>/dev/null\n"
      "./tarnvik.dat; code=$?\n"
      "cp Tarnvik.bin \"$1/after.bin\"\n"
      "exit $code\n";
  e2e::Process app;
  ASSERT_TRUE(StartInNamespace(folder, app, script));
  ExpectFailedStart(folder, app, "No space left", 60s);
  EXPECT_EQ(ReadBytes(folder.Root() / "after.bin"), PlayersSettings());
}

TEST(AppEndToEnd, ReadOnlySettingsFileStaysAndIsNamed) {
  RunFolder folder("readonly_settings");
  WriteBytes(folder.Run() / kSettingsFile, PlayersSettings());
  fs::permissions(folder.Run() / kSettingsFile, fs::perms::owner_read);
  e2e::Process app;
  ASSERT_TRUE(folder.Start(app, "app"));
  ExpectFailedStart(folder, app, "read-only", 30s);
  EXPECT_EQ(ReadBytes(folder.Run() / kSettingsFile), PlayersSettings());
  fs::permissions(folder.Run() / kSettingsFile, fs::perms::owner_write, fs::perm_options::add);
}

TEST(AppEndToEnd, FifoSettingsFileOrMenuNeverHoldsTheStart) {
  struct Case {
    const char* name;
    fs::path fifo;
    const char* cause;
  };
  const Case cases[] = {
      {"fifo_settings", kSettingsFile, "not a regular file"},
      {"fifo_menu", fs::path("data") / "menu.xml", "menu.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFolder folder(c.name);
    fs::remove(folder.Run() / c.fifo);
    ASSERT_EQ(::mkfifo((folder.Run() / c.fifo).c_str(), 0600), 0);
    e2e::Process app;
    ASSERT_TRUE(folder.Start(app, "app"));
    ExpectFailedStart(folder, app, c.cause, 30s);
    EXPECT_TRUE(fs::is_fifo(folder.Run() / c.fifo));
    EXPECT_EQ(folder.Err("app").find("replaced"), std::string::npos) << folder.Err("app");
  }
}

TEST(AppEndToEnd, LinkedSettingsFileIsReplacedNotWrittenThrough) {
  RunFolder folder("linked_settings");
  fs::create_directories(folder.Root() / "elsewhere");
  const fs::path target = folder.Root() / "elsewhere" / "target.bin";
  WriteBytes(target, PlayersSettings());
  fs::create_symlink(target, folder.Run() / kSettingsFile);
  e2e::Process app;
  ASSERT_TRUE(folder.Start(app, "app"));
  ASSERT_TRUE(WaitForState(folder, app, 1, 40s)) << folder.Err("app");
  app.Signal(SIGTERM);
  ASSERT_TRUE(app.Wait(15s).has_value());
  EXPECT_EQ(ReadBytes(target), PlayersSettings());
  EXPECT_FALSE(fs::is_symlink(folder.Run() / kSettingsFile));
  const std::vector<uint8_t> now = ReadBytes(folder.Run() / kSettingsFile);
  ASSERT_EQ(now.size(), kSettingsSize);
  EXPECT_EQ(IntAt(now, 32), 1234) << "the player's settings were read through the link";
}

}  // namespace
