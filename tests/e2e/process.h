// Child processes for the end-to-end tests: started in a folder with extra
// environment, output to files, waited for with a time limit, always ended.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();  // kills a child that still runs

  // Starts argv in folder; env entries are set ("" value unsets); stdout and
  // stderr go to outputBase + ".out" / ".err". False when it cannot start.
  bool Start(const std::vector<std::string>& argv, const std::string& folder,
             const std::map<std::string, std::string>& env, const std::string& outputBase);
  // The exit code once it ended within the limit (128 + signal when killed).
  std::optional<int> Wait(std::chrono::milliseconds limit);
  bool Running();
  void Signal(int signal);
  // SIGKILL and reap.
  void Kill();
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Runs a short command to the end (killed after limit); its exit code.
std::optional<int> RunCommand(const std::vector<std::string>& argv,
                              std::chrono::milliseconds limit);

std::string ReadFile(const std::string& path);

// The program reads the mouse as motion alone while its window holds the
// pointer, so an absolute move of the X pointer tells it nothing; and a
// position followed here across screens drifts from the program's once a
// loaded frame lost a motion or clamped a sum of them. So every way to a
// place starts at home: a long move up and left, which the program clamps
// to its corner whatever it made of the moves before, then the way from
// there. A move merged with the next one into a single frame leaves the
// pointer in that corner, where a click hits nothing.
class Pointer {
 public:
  // display: ":N" for that X server, "" for the one in the environment.
  explicit Pointer(std::string display = "") : display_(std::move(display)) {}
  // Relative motion; false when xdotool failed.
  bool Move(int dx, int dy);
  // The long move into the corner.
  bool Home();
  // Home, then onto (x, y) and one pixel on, so the widget there sees the
  // pointer move over it.
  bool GoTo(int x, int y);
  // A click of the button (1 left, 3 right) where the pointer is.
  bool Press(int button = 1);
  // GoTo, then Press.
  bool Click(int x, int y, int button = 1) { return GoTo(x, y) && Press(button); }

 private:
  bool Run(const std::vector<std::string>& argv);
  std::string display_;
};

// A copy of the run folder from at to, without what an earlier run left
// there: settings, logs, lock, socket and saved games.
void CopyRunFolder(const std::string& from, const std::string& to);

// The program under test in a window, without message boxes, on silent
// sound drivers.
std::map<std::string, std::string> QuietProgramEnvironment();

}  // namespace e2e
