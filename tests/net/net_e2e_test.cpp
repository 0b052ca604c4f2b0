// Two real programs on two private X servers meet over loopback: one hosts
// a one-frame three-ball match, the other finds it in the lobby and joins;
// they chat once, play to the result panel, and the joiner's Continue takes
// both back to the menus. Every wait polls the screens with a bound; the
// pictures stay in the build folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "picture.h"
#include "platform/net/udp_socket.h"
#include "process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using e2e::Rect;
using e2e::Shows;
using e2e::ClothShare;

constexpr Rect kMenuPanel{57, 81, 659, 683};
constexpr Rect kResultPanel{312, 100, 712, 500};

fs::path BuildFolder() { return fs::path(TARNVIK_TEST_TMP).parent_path(); }

// Pixels of the host's chat colour (#FFE0A0) in the chat lines' band.
int ChatPixels(const e2e::Picture& s) {
  int n = 0;
  for (int y = 470; y < 525; ++y) {
    for (int x = 10; x < 700; ++x) {
      const uint8_t* p = s.At(x, y);
      n += p[0] > 235 && p[1] > 200 && p[1] < 240 && p[2] > 130 && p[2] < 190 ? 1 : 0;
    }
  }
  return n;
}

// A port no other suite holds now: the lobby of these two programs.
uint16_t FreePort() {
  int s = platform::OpenUdpSocket();
  platform::BindUdpSocket(s, platform::SocketAddress{0, 0});
  const uint16_t port = platform::LocalAddress(s)->port;
  platform::CloseSocket(s);
  return port;
}

// One X server and one program on it.
struct Side {
  std::string name;
  int display = 0;
  fs::path run;
  e2e::Process x, app;
  e2e::Picture last;
  e2e::Pointer pointer;  // on this side's display, once it runs

  std::string Display() const { return ":" + std::to_string(display); }

  void Run(const std::vector<std::string>& argv) {
    std::vector<std::string> all = {"env", "DISPLAY=" + Display()};
    all.insert(all.end(), argv.begin(), argv.end());
    const auto code = e2e::RunCommand(all, 10s);
    ASSERT_TRUE(code && *code == 0) << argv[0];
  }
  void Click(int x, int y, int button = 1, e2e::Pointer::Shown shown = e2e::Pointer::Shown::kDrawn) {
    ASSERT_TRUE(pointer.Click(x, y, button, shown));
  }
  void Key(const std::string& key) {
    Run({"xdotool", "key", key});
    std::this_thread::sleep_for(150ms);
  }
  e2e::Picture Grab(const fs::path& file) { return e2e::GrabScreen(file.string(), Display()); }
  // The keyboard focus goes to the bare screen and comes back, as when the
  // player switches to another program and back.
  void Unfocus() { Run({"xdotool", "search", "--maxdepth", "0", "--name", "", "windowfocus"}); }
  void Refocus() { Run({"xdotool", "search", "--name", "Tarnvik", "windowfocus"}); }
};

class TwoProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lossy run has its own folder and pictures, so the plain run's
    // logs and pictures outlive it when it failed.
    lossy_ = std::getenv("TARNVIK_NET_LOSS") != nullptr;
    root_ = fs::path(TARNVIK_TEST_TMP) / (lossy_ ? "e2e_net_lossy" : "e2e_net");
    fs::remove_all(root_);
    fs::create_directories(root_);
    main_ = e2e::InterfacePicture(TARNVIK_RUN_DIR, "panel001.jpg");
    result_ = e2e::InterfacePicture(TARNVIK_RUN_DIR, "panel004.jpg");
    ASSERT_FALSE(main_.Empty() || result_.Empty());
    host_.name = "host";
    joiner_.name = "joiner";
  }
  void TearDown() override {
    for (Side* s : {&host_, &joiner_}) {
      s->app.Kill();
      StopX(*s);
    }
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(root_, ec);
  }

  // A private X server on a display number it picks itself (-displayfd):
  // numbers that other suites hold, or that a killed server left its lock
  // on, are passed over by the server, not guessed at here.
  bool StartX(Side& s) {
    const fs::path out = root_ / ("x" + s.name + ".out");
    if (!s.x.Start({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "+extension", "GLX", "-nolisten",
                    "tcp", "-noreset"},
                   root_.string(), {}, (root_ / ("x" + s.name)).string())) {
      return false;
    }
    for (int i = 0; i < 200 && s.x.Running(); ++i) {
      const std::string text = e2e::ReadFile(out.string());
      if (!text.empty() && text.back() == '\n') {
        s.display = std::atoi(text.c_str());
        s.pointer = e2e::Pointer(s.Display(), (root_ / ("pointer-" + s.name + ".png")).string());
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(s.display))) return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    s.x.Kill();
    return false;
  }

  // The X server ends on SIGTERM, taking its lock and socket with it.
  static void StopX(Side& s) {
    if (!s.x.Running()) return;
    s.x.Signal(SIGTERM);
    if (!s.x.Wait(10s)) s.x.Kill();
  }

  bool StartProgram(Side& s) {
    s.run = root_ / s.name;
    e2e::CopyRunFolder(TARNVIK_RUN_DIR, s.run.string());
    auto env = e2e::QuietProgramEnvironment();
    env["DISPLAY"] = s.Display();
    env["LIBGL_ALWAYS_SOFTWARE"] = "1";
    env["TARNVIK_BROADCAST"] = "127.255.255.255";
    env["TARNVIK_LAN_PORT"] = std::to_string(port_);
    return s.app.Start({(s.run / "tarnvik.dat").string()}, s.run.string(), env, (root_ / ("app-" + s.name)).string());
  }

  bool WaitFor(Side& s, const std::string& name, const std::function<bool(const e2e::Picture&)>& shows,
               std::chrono::seconds limit = 60s, const std::function<void()>& between = nullptr) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end && s.app.Running()) {
      const fs::path file = root_ / ("grab-" + s.name + ".bmp");
      s.last = s.Grab(file);
      if (!s.last.Empty() && shows(s.last)) {
        std::error_code ec;
        fs::copy_file(file, BuildFolder() / (Prefix() + s.name + "-" + name + ".bmp"),
                      fs::copy_options::overwrite_existing, ec);
        return true;
      }
      if (between) between();
      std::this_thread::sleep_for(250ms);
    }
    // What the side showed instead, for whoever reads the failure.
    std::error_code ec;
    fs::copy_file(root_ / ("grab-" + s.name + ".bmp"),
                  BuildFolder() / (Prefix() + s.name + "-" + name + "-missed.bmp"),
                  fs::copy_options::overwrite_existing, ec);
    return false;
  }

  bool MainMenu(const e2e::Picture& s) { return Shows(s, main_, kMenuPanel, {70, 600, 640, 670}); }
  // The lobby's empty host list: a dark box where the main menu has its title.
  bool Lobby(const e2e::Picture& s) { return e2e::MeanLevel(s, 130, 300, 500, 430) < 28.0f; }
  bool Table(const e2e::Picture& s) { return ClothShare(s, {200, 250, 824, 650}) > 0.25f; }
  bool ResultPanel(const e2e::Picture& s) {
    return Shows(s, result_, kResultPanel, {316, 200, 336, 470}, true) &&
           Shows(s, result_, kResultPanel, {690, 200, 708, 470}, true);
  }
  std::string Log(const Side& s) { return e2e::ReadFile((s.run / "syslog.log").string()); }

  std::string LogTail(const Side& s) {
    const std::string log = Log(s);
    return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
  }
  std::string Prefix() const { return lossy_ ? "net-lossy-" : "net-"; }

  bool lossy_ = false;
  fs::path root_;
  Side host_, joiner_;
  uint16_t port_ = FreePort();
  e2e::Picture main_, result_;
};

TEST_F(TwoProgramsTest, FindJoinChatPlayToTheEndAndLeave) {
  ASSERT_TRUE(StartX(host_));
  ASSERT_TRUE(StartX(joiner_));
  ASSERT_TRUE(StartProgram(host_));
  ASSERT_TRUE(StartProgram(joiner_));
  for (Side* s : {&host_, &joiner_}) {
    ASSERT_TRUE(WaitFor(*s, "main", [&](auto& p) { return MainMenu(p); }, 120s))
        << e2e::ReadFile((root_ / ("app-" + s->name + ".err")).string());
  }

  // Both open the lobby; the host goes on to host a one-frame three-ball game.
  // A click the busy program did not take is given again, but only while
  // the screen it was meant for still shows, at rest.
  for (Side* s : {&host_, &joiner_}) {
    s->Click(883, 197);
    e2e::ClickAgain again([&](auto& p) { return MainMenu(p); });
    ASSERT_TRUE(WaitFor(*s, "lobby", [&](auto& p) { return Lobby(p); }, 90s, [&] {
      if (again.Due(s->last)) s->Click(883, 197);
    }));
  }
  std::this_thread::sleep_for(1500ms);
  host_.Click(883, 198);
  e2e::ClickAgain hostAgain([&](auto& p) { return Lobby(p); });
  ASSERT_TRUE(WaitFor(host_, "hosting", [&](auto& p) { return !Lobby(p); }, 90s, [&] {
    if (hostAgain.Due(host_.last)) host_.Click(883, 198);
  }));
  std::this_thread::sleep_for(2500ms);
  host_.Click(315, 620);
  host_.Key("BackSpace");
  host_.Key("BackSpace");
  host_.Key("1");
  host_.Key("Return");
  // Play, with the host's screen as it was just before the button.
  ASSERT_TRUE(host_.pointer.GoTo(883, 122));
  const e2e::Picture create = e2e::SettledScreen((root_ / "grab-host.bmp").string(), e2e::kWholeScreen, 10s,
                                                 host_.Display());
  ASSERT_TRUE(host_.pointer.Press());

  // The joiner sees the host in its list, picks it and joins.
  const e2e::Picture before = joiner_.Grab(root_ / "joiner-before.bmp");
  // Play again while nobody is listed and the host's screen is unchanged
  // (but for the button's hint under the pointer): a click the host did
  // not take.
  e2e::ClickAgain playAgain([&](auto& p) { return e2e::AtRest(create, p, e2e::kWholeScreen, 132, 212); });
  ASSERT_TRUE(WaitFor(joiner_, "lobby-host", [&](auto& p) {
    return e2e::MeanLevel(p, 140, 270, 400, 300) > e2e::MeanLevel(before, 140, 270, 400, 300) + 8.0f;
  }, 90s, [&] {
    host_.last = host_.Grab(root_ / "grab-host.bmp");
    if (playAgain.Due(host_.last)) host_.Click(883, 122);
  }));
  joiner_.Click(230, 285);
  joiner_.Click(883, 122);
  e2e::ClickAgain joinAgain([&](auto& p) { return Lobby(p); });
  ASSERT_TRUE(WaitFor(joiner_, "table", [&](auto& p) { return Table(p); }, 120s, [&] {
    if (!joinAgain.Due(joiner_.last)) return;
    joiner_.Click(230, 285);
    joiner_.Click(883, 122);
  }));
  ASSERT_TRUE(WaitFor(host_, "table", [&](auto& p) { return Table(p); }, 120s));
  EXPECT_NE(Log(host_).find("Network game started as host"), std::string::npos);
  EXPECT_NE(Log(joiner_).find("Network game started as joiner"), std::string::npos);

  // One chat line from the host shows on the joiner's screen in the host's
  // colour, while the joiner's window is in the background: a program
  // without focus still runs its side of the match.
  const int chatBefore = ChatPixels(joiner_.last);
  joiner_.Unfocus();
  host_.Key("grave");
  host_.Key("h");
  host_.Key("i");
  host_.Key("Return");
  ASSERT_TRUE(WaitFor(joiner_, "chat", [&](auto& p) { return ChatPixels(p) > chatBefore + 20; }, 30s));
  joiner_.Refocus();

  // Turns until the match is over: clicks of the side not shooting do nothing.
  auto moves = [&] {
    // No pointer is drawn over the bare table.
    for (Side* s : {&host_, &joiner_}) s->Click(512, 400, 1, e2e::Pointer::Shown::kHidden);
    std::this_thread::sleep_for(1200ms);
    for (Side* s : {&host_, &joiner_}) s->Click(512, 400, 3, e2e::Pointer::Shown::kHidden);
    std::this_thread::sleep_for(3s);
  };
  ASSERT_TRUE(WaitFor(host_, "result", [&](auto& p) { return ResultPanel(p); }, 600s, moves))
      << "host log ends:\n" << LogTail(host_) << "\njoiner log ends:\n" << LogTail(joiner_);
  ASSERT_TRUE(WaitFor(joiner_, "result", [&](auto& p) { return ResultPanel(p); }, 60s));

  // The joiner closes its panel and leaves; the host follows it to the menus.
  // A click a slow frame missed is made again while the panel still shows.
  std::this_thread::sleep_for(1500ms);
  joiner_.Click(512, 438);
  e2e::ClickAgain closeAgain([&](auto& p) { return ResultPanel(p); }, kResultPanel, 8s);
  ASSERT_TRUE(WaitFor(joiner_, "menus-again", [&](auto& p) { return MainMenu(p); }, 60s, [&] {
    if (closeAgain.Due(joiner_.last)) joiner_.Click(512, 438);
  }));
  ASSERT_TRUE(WaitFor(host_, "menus-again", [&](auto& p) { return MainMenu(p); }, 60s));
  EXPECT_TRUE(host_.app.Running());
  EXPECT_TRUE(joiner_.app.Running());
}

}  // namespace
