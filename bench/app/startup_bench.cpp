// Start-up of the real program: the time from exec to its first presented
// frame (the logo), taken from the line the program appends to the file
// named by TARNVIK_FRAME_MARK. Each run starts in a fresh copy's start
// folder with the settings of the run before, as a player's second start
// does. Runs itself under tests/with-display.sh when no display is set.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

void WarmUp() {
  const fs::path folder = RunCopy();
  const fs::path mark = folder / "first_frame.mark";
  fs::remove(mark);
  Child child;
  if (Start(&child, folder, mark)) WaitForMark(&child, mark, "state ", std::chrono::seconds(60));
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    // Run again under a private Xvfb that ends with us.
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
