// Child processes for the end-to-end tests: started in a folder with extra
// environment, output to files, waited for with a time limit, always ended.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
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

// A copy of the run folder from at to, without what the player's own play
// left there: settings, logs, lock, socket, saved games and playlist.
void CopyRunFolder(const std::string& from, const std::string& to);

// The program under test in a window, without message boxes, on silent
// sound drivers.
std::map<std::string, std::string> QuietProgramEnvironment();

}  // namespace e2e
