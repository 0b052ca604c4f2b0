/*
 * Runs a child program by fork and exec and keeps its pid until the child is reaped. Start
 * prepares the child between those two calls, Wait polls for its end and stores the exit code, and
 * Kill ends it by force. A pid of -1 means there is nothing to signal or reap, so Signal and Kill
 * do nothing once the end has been collected.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/run_folder.h"

namespace e2e {

Process::~Process() { Kill(); }

bool Process::Start(const std::vector<std::string>& argv, const std::string& folder,
                    const std::map<std::string, std::string>& env, const std::string& outputBase) {
  if (argv.empty()) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Comes before the output files are opened, so a relative outputBase is taken from folder.
    // _exit ends the forked copy without running the exit handlers it got from the parent.
    if (chdir(folder.c_str()) != 0) _exit(127);
    for (const auto& [name, value] : env) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    const std::string outName = outputBase.empty() ? "/dev/null" : outputBase + ".out";
    const std::string errName = outputBase.empty() ? "/dev/null" : outputBase + ".err";
    const int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp failed; Start still returns true in the parent, and Wait then
    // reports 127.
    _exit(127);
  }
  pid_ = pid;
  status_.reset();
  return true;
}

std::optional<int> Process::Wait(std::chrono::milliseconds limit) {
  if (status_) return status_;
  if (pid_ < 0) return std::nullopt;
  const auto end = std::chrono::steady_clock::now() + limit;
  // The body runs once even with a limit of zero, which is how Running asks without waiting.
  do {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      // Once reaped, the number may go to another process, so it must not be signalled again.
      pid_ = -1;
      return status_;
    }
    if (r < 0) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

bool Process::Running() { return pid_ > 0 && !Wait(std::chrono::milliseconds(0)); }

void Process::Signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

void Process::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
}

std::optional<int> RunCommand(const std::vector<std::string>& argv,
                              std::chrono::milliseconds limit) {
  Process p;
  if (!p.Start(argv, ".", {}, "")) return std::nullopt;
  auto code = p.Wait(limit);
  if (!code) p.Kill();
  return code;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void CopyRunFolder(const std::string& from, const std::string& to) {
  test_support::ShipRunFolder(from, to, test_support::Files::kCopied);
}

std::map<std::string, std::string> QuietProgramEnvironment() {
  return {{"TARNVIK_WINDOW", ""},
          {"TARNVIK_NO_MESSAGE_BOX", "1"},
          {"ALSOFT_DRIVERS", "null"},
          {"SDL_AUDIODRIVER", "dummy"}};
}

}  // namespace e2e
