// The real program in a copy of the run folder. Start-up: the time from
// exec to its first presented frame (the logo), taken from the line the
// program appends to the file named by TARNVIK_FRAME_MARK; each start keeps
// the settings of the one before, as a player's second start does. Memory:
// nine-ball against the computer chosen through the menus with xdotool,
// then the peak resident size (VmHWM) after some seconds at the table.
// Frames: the same game aimed, struck and rolling, in frames a second.
// Runs itself under tests/with-display.sh on a private Xvfb.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/config_record.h"
#include "core/globals.h"
#include "core/rule_loader.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path RunCopy() {
  static const fs::path copy = [] {
    const fs::path to = fs::temp_directory_path() / ("tarnvik_startup_" + std::to_string(getpid()));
    fs::remove_all(to);
    fs::copy(TARNVIK_RUN_DIR, to, fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    for (const char* stale : {"Tarnvik.bin", "Tarnvik.log", "syslog.log", "tarnvik.lock", "tarnvik.sock"})
      fs::remove(to / stale);
    fs::remove_all(to / "Save");
    return to;
  }();
  return copy;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Seconds of CPU the process has used so far (all its threads).
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stoull(f);
    if (i == 15) stime = std::stoull(f);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

struct Child {
  pid_t pid = -1;
  ~Child() { End(); }
  void End() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      pid = -1;
    }
  }
  bool Running() {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
  }
};

bool Start(Child* child, const fs::path& folder, const fs::path& mark) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("TARNVIK_FRAME_MARK", mark.c_str(), 1);
    setenv("TARNVIK_NO_MESSAGE_BOX", "1", 1);
    unsetenv("TARNVIK_WINDOW");
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execl("./tarnvik.dat", "tarnvik.dat", static_cast<char*>(nullptr));
    _exit(127);
  }
  child->pid = pid;
  return true;
}

// Polls the mark file until it holds `line`; false after the limit or when
// the program ends first.
bool WaitForMark(Child* child, const fs::path& mark, const std::string& line,
                 std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    struct stat info {};
    if (stat(mark.c_str(), &info) == 0 && info.st_size > 0 &&
        ReadText(mark).find(line) != std::string::npos)
      return true;
    if (!child->Running()) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

void BM_FirstFrame(benchmark::State& state) {
  const fs::path folder = RunCopy();
  const fs::path mark = folder / "first_frame.mark";
  double cpu = 0;
  for (auto _ : state) {
    fs::remove(mark);
    Child child;
    const auto start = Clock::now();
    if (!Start(&child, folder, mark)) {
      state.SkipWithError("cannot start the program");
      return;
    }
    if (!WaitForMark(&child, mark, "state ", std::chrono::seconds(60))) {
      state.SkipWithError("no frame was presented");
      return;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    cpu = CpuSeconds(child.pid);
    child.End();
    state.SetIterationTime(seconds);
  }
  state.counters["cpu_s"] = cpu;
}
// One start per repetition; a first, unmeasured start warms the caches.
BENCHMARK(BM_FirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// A "kB" line of the process's status in megabytes; 0 when missing.
double StatusMegabytes(pid_t pid, const std::string& key) {
  std::istringstream lines(ReadText("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
  }
  return 0;
}

bool Run(const std::vector<std::string>& argv) {
  Child child;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  child.pid = pid;
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      child.pid = -1;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The program reads the mouse as motion alone, so its drawn pointer is
// moved by relative steps from where it starts, (0, 0), kept on the screen
// as the program keeps it.
struct Pointer {
  int x = 0, y = 0;
  bool MoveTo(int toX, int toY) {
    const bool ok = Run({"xdotool", "mousemove_relative", "--", std::to_string(toX - x), std::to_string(toY - y)});
    x = std::clamp(toX, 0, 992);
    y = std::clamp(toY, 0, 736);
    return ok;
  }
  // A click at a point of the 1024 x 768 screen, with the small move first
  // that makes the buttons notice the pointer.
  bool Click(int toX, int toY) {
    using namespace std::chrono_literals;
    const bool ok = MoveTo(toX, toY) && (std::this_thread::sleep_for(200ms), true) && MoveTo(toX + 1, toY) &&
                    (std::this_thread::sleep_for(200ms), true) && Run({"xdotool", "click", "1"});
    std::this_thread::sleep_for(300ms);
    return ok;
  }
};

// Settings that make the menus' play button start nine-ball against the
// computer: the module's place in the sorted table, as the program sorts it.
bool WriteNineBallSettings(const fs::path& folder) {
  if (core::LoadRulePluginsFrom(folder / "Games") == 0) return false;
  int nineBall = -1;
  for (int i = 0; i < core::GetRulePluginCount(); ++i) {
    rules::RulePlugin p;
    if (core::GetRulePlugin(i, &p) == 1 && core::RulePluginGameName(p).ends_with("_nineball"))
      nineBall = i;
  }
  core::FreeRulePlugins();
  if (nineBall < 0) return false;
  std::snprintf(core::StartDirectory, sizeof core::StartDirectory, "%s", folder.c_str());
  std::snprintf(core::ConfigFileName, sizeof core::ConfigFileName, "%s", "Tarnvik.bin");
  core::ConfigRecord record;
  record.SetDefaults(core::FixedString("Player1"), core::FixedString("Player2"));
  record.RuleModule = nineBall;
  record.TableType = 0;
  record.ComputerPlays = 1;
  return record.Write();
}

// Starts the program with nine-ball against the computer chosen through the
// menus; false, with the reason, when the game was not reached.
bool ReachGame(Child* child, const fs::path& folder, const fs::path& mark, Pointer* pointer,
               const char** reason) {
  using namespace std::chrono_literals;
  constexpr int kMenus = 2, kGame = 3;
  fs::remove(mark);
  if (!WriteNineBallSettings(folder)) {
    *reason = "cannot write the settings";
    return false;
  }
  if (!Start(child, folder, mark) || !WaitForMark(child, mark, "state " + std::to_string(kMenus), 60s)) {
    *reason = "the menus did not come";
    return false;
  }
  // Main menu, player menu, game selection: the first button of each,
  // once its buttons have slid home.
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(2500ms);
    if (!pointer->Click(883, 122)) {
      *reason = "xdotool failed";
      return false;
    }
  }
  if (!WaitForMark(child, mark, "state " + std::to_string(kGame), 60s)) {
    *reason = "the game did not start";
    return false;
  }
  return true;
}

void BM_GamePeakMemory(benchmark::State& state) {
  using namespace std::chrono_literals;
  const fs::path folder = RunCopy();
  const fs::path mark = folder / "game.mark";
  for (auto _ : state) {
    Child child;
    Pointer pointer;
    const char* reason = nullptr;
    if (!ReachGame(&child, folder, mark, &pointer, &reason)) {
      state.SkipWithError(reason);
      return;
    }
    std::this_thread::sleep_for(5s);
    state.counters["peak_rss_MB"] = StatusMegabytes(child.pid, "VmHWM:");
    state.counters["anon_MB"] = StatusMegabytes(child.pid, "RssAnon:");
    state.counters["file_MB"] = StatusMegabytes(child.pid, "RssFile:");
  }
}
BENCHMARK(BM_GamePeakMemory)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);

// The numbers of a Mesa HUD dump file, one a period.
std::vector<double> HudFigures(const fs::path& file) {
  std::vector<double> figures;
  std::istringstream lines(ReadText(file));
  double f = 0;
  while (lines >> f) figures.push_back(f);
  return figures;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Frames a second in the same game as the player sees them: the cue ball
// placed and aimed at, then struck, the balls rolling and the computer's
// turn. Counted by Mesa's own frame counter (its HUD, hidden, dumping one
// figure every half second), so the program runs as it always does, with
// its refresh wait, which a virtual screen does not hold it to.
void BM_GameFrames(benchmark::State& state) {
  using namespace std::chrono_literals;
  const fs::path folder = RunCopy();
  const fs::path mark = folder / "frames.mark";
  const fs::path hud = folder / "hud";
  for (auto _ : state) {
    fs::remove_all(hud);
    fs::create_directories(hud);
    setenv("GALLIUM_HUD", "fps", 1);
    setenv("GALLIUM_HUD_VISIBLE", "false", 1);
    setenv("GALLIUM_HUD_PERIOD", "0.5", 1);
    setenv("GALLIUM_HUD_DUMP_DIR", hud.c_str(), 1);
    Child child;
    Pointer pointer;
    const char* reason = nullptr;
    const bool reached = ReachGame(&child, folder, mark, &pointer, &reason);
    for (const char* name : {"GALLIUM_HUD", "GALLIUM_HUD_VISIBLE", "GALLIUM_HUD_PERIOD", "GALLIUM_HUD_DUMP_DIR"})
      unsetenv(name);
    if (!reached) {
      state.SkipWithError(reason);
      return;
    }
    // The camera settles on the break; the cue ball is placed where the
    // pointer is, then aimed with the pointer moving, the cue following.
    std::this_thread::sleep_for(4s);
    Run({"xdotool", "click", "1"});
    std::this_thread::sleep_for(1500ms);
    // The figures dumped since a count of them was taken.
    auto since = [&hud](size_t from) {
      std::vector<double> all = HudFigures(hud / "fps");
      all.erase(all.begin(), all.begin() + static_cast<long>(std::min(from, all.size())));
      return all;
    };
    size_t from = HudFigures(hud / "fps").size();
    for (int i = 0; i < 16; ++i) {
      pointer.MoveTo(883 + (i % 2) * 6, 122);
      std::this_thread::sleep_for(250ms);
    }
    const std::vector<double> aiming = since(from);
    // Draw the cue back with the left button and strike with the right;
    // then the balls roll and the computer takes its turn.
    Run({"xdotool", "mousedown", "1"});
    for (int i = 0; i < 4; ++i) {
      pointer.MoveTo(883, 142 + 40 * i);
      std::this_thread::sleep_for(100ms);
    }
    Run({"xdotool", "click", "3"});
    Run({"xdotool", "mouseup", "1"});
    from = HudFigures(hud / "fps").size();
    std::this_thread::sleep_for(8s);
    const std::vector<double> play = since(from);
    if (aiming.empty() || play.empty()) {
      state.SkipWithError("no frame counts (Mesa's HUD dump)");
      return;
    }
    state.counters["aiming_fps"] = Median(aiming);
    state.counters["aiming_min_fps"] = *std::min_element(aiming.begin(), aiming.end());
    state.counters["play_fps"] = Median(play);
    state.counters["play_min_fps"] = *std::min_element(play.begin(), play.end());
  }
}
BENCHMARK(BM_GameFrames)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);

void WarmUp() {
  const fs::path folder = RunCopy();
  const fs::path mark = folder / "first_frame.mark";
  fs::remove(mark);
  Child child;
  if (Start(&child, folder, mark)) WaitForMark(&child, mark, "state ", std::chrono::seconds(60));
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("TARNVIK_BENCH_XVFB") == nullptr) {
    // Run again under a private Xvfb that ends with us, always: the game is
    // driven with xdotool, which must never move a desktop's own pointer.
    setenv("TARNVIK_BENCH_XVFB", "1", 1);
    setenv("TARNVIK_OWN_XVFB", "1", 1);
    const std::string wrapper = std::string(TARNVIK_SOURCE_DIR) + "/tests/with-display.sh";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<char*> args;
    args.push_back(const_cast<char*>(wrapper.c_str()));
    args.push_back(const_cast<char*>(self.c_str()));
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(wrapper.c_str(), args.data());
    std::perror("with-display.sh");
    return 1;
  }
  WarmUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(RunCopy(), ec);
  return 0;
}
