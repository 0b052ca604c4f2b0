#include "launcher/pellux_app.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "launcher/splash.h"
#include "platform/paths.h"
#include "platform/process/process.h"
#include "platform/window/plain_window.h"

namespace launcher {

namespace {

constexpr off_t kMaxShortcutFile = 64 << 10;

std::string Trim(std::string text) {
  size_t begin = text.find_first_not_of(" \t\r");
  size_t end = text.find_last_not_of(" \t\r");
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) {
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    char d = b[i];
    if (d >= 'A' && d <= 'Z') {
      d = static_cast<char>(d - 'A' + 'a');
    }
    if (c != d) {
      return false;
    }
  }
  return true;
}

// The splash for one picture: shown, kept for its period, faded out.
void RunSplash(const char* className, const char* picture) {
  CSplashScreenEx splash;
  CreateSplashWindow(&splash, className);
  if (LoadSplashImage(picture, &splash) == 1) {
    ShowSplash(&splash);
    platform::WaitPumping(splash.timerPeriod);
    CloseSplash(&splash);
  }
}

}  // namespace

std::optional<std::string> ReadShortcutAddress(const std::string& name) {
  int fd =
      ::open(platform::ResolvePath(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat info;
  std::string text;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxShortcutFile) {
    text.resize(static_cast<size_t>(info.st_size));
    ssize_t got = text.empty() ? 0 : ::read(fd, text.data(), text.size());
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  }
  ::close(fd);

  bool inShortcut = true;  // until a section header says otherwise
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string line = Trim(text.substr(at, end - at));
    at = end + 1;
    if (!line.empty() && line.front() == '[') {
      inShortcut = SameIgnoringCase(line, "[InternetShortcut]");
      continue;
    }
    size_t equals = line.find('=');
    if (inShortcut && equals != std::string::npos &&
        SameIgnoringCase(Trim(line.substr(0, equals)), "url")) {
      return Trim(line.substr(equals + 1));
    }
  }
  return std::nullopt;
}

bool CPelluxApp::InitInstance() {
  // Without a display the windows stay away and the game still starts.
  platform::StartWindowSystem();
  platform::PlainWindow frame;
  if (frame.Create("Tarnvik", false)) {
    frame.Show(1.0f);
  }

  RunSplash("Splash Screen Class", "splash2.jpg");
  platform::WaitPumping(100);
  RunSplash("Class Splash of 2", "splash1.jpg");

  // Never looked up in PATH: only the game program of this folder runs.
  platform::Process game;
  int error = 0;
  if (!platform::StartProcess("./tarnvik.dat", {}, "", &game, &error)) {
    std::printf("CreateProcess failed (%d)\n", error);
    std::fflush(stdout);
    return false;
  }
  while (platform::WaitProcess(game, 100) == platform::kStillRunning) {
    platform::PumpWindowEvents();
  }

  // Anything but an http or https address is ignored, and then there is
  // no browser to wait for.
  auto address = ReadShortcutAddress("play.url");
  if (address && platform::IsWebAddress(*address)) {
    platform::OpenWebAddress(*address);
    platform::WaitPumping(2000);
  }
  const std::string sideFolder = platform::ResolvePath("fscommand");
  if (platform::IsExecutableFile(platform::ResolvePath("fscommand\\Ferlo.exe"))) {
    platform::Process side;
    platform::StartProcess("./Ferlo.exe", {}, sideFolder, &side);
  }
  frame.Destroy();
  // The video system stays up until the program ends: shutting it down
  // unloads the X libraries, whose one-time allocations would then read as
  // leaks of unknown origin.
  return false;
}

}  // namespace launcher
