/*
 * Runs other programs as child processes through posix_spawn and follows them by pid. StartProcess
 * stores the child's pid in a Process, WaitProcess collects its exit status and puts the pid back
 * to -1, and KillProcess ends the child and leaves the collecting to WaitProcess. A child whose
 * wait timed out keeps its pid, so it can be waited for again. Web addresses must pass
 * IsWebAddress before they reach the desktop's opener.
 */
#include "platform/process/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform {

namespace {

// Folds a waitpid status into one number: a normal exit gives its own code, a death by signal 128
// plus the signal, so SIGKILL (9) reads as 137.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return -1;
}

// Only text is folded to lower case, so prefix must already be lower case or its capitals never
// match.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != prefix[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder, Process* process, int* error) {
  process->pid = -1;
  auto fail = [&](int code) {
    if (error) {
      *error = code;
    }
    return false;
  };
  if (program.empty() || program.find('\0') != std::string::npos) {
    return fail(EINVAL);
  }
  // argv borrows the strings' own storage, so program and arguments must stay unchanged until the
  // spawn call returns; the closing null marks its end.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with default signal handling and an empty mask,
  // whatever this process has blocked or ignored.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  // Both calls return the error number instead of setting errno, so the result itself is what fail
  // reports.
  int result =
      program.find('/') == std::string::npos
          ? ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
          : ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    return fail(result);
  }
  process->pid = pid;
  return true;
}

int WaitProcess(Process& process, int timeoutMs) {
  // waitpid takes -1 to mean any child, so a cleared pid must not get that far.
  if (process.pid <= 0) {
    return -1;
  }
  int status = 0;
  if (timeoutMs < 0) {
    pid_t done;
    do {
      done = ::waitpid(process.pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    process.pid = -1;
    return done < 0 ? -1 : ExitCodeOf(status);
  }
  // Polled, so a bounded wait needs neither a signal handler nor a thread.
  timespec start;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    pid_t done = ::waitpid(process.pid, &status, WNOHANG);
    if (done == process.pid) {
      // Once reaped, the number may be given to another process, so it is forgotten at once.
      process.pid = -1;
      return ExitCodeOf(status);
    }
    if (done < 0 && errno != EINTR) {
      process.pid = -1;
      return -1;
    }
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative: from 10.9 s to 12.1 s gives 2000 - 800 = 1200 ms.
    long elapsedMs = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsedMs >= timeoutMs) {
      return kStillRunning;
    }
    timespec pause{0, 5 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

void KillProcess(Process& process) {
  // kill with -1 would signal every process this user may signal, hence the check.
  if (process.pid <= 0) {
    return;
  }
  ::kill(process.pid, SIGKILL);
  WaitProcess(process, -1);
}

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

bool IsWebAddress(std::string_view address) {
  size_t schemeLength;
  if (StartsWithIgnoringCase(address, "https://")) {
    schemeLength = 8;
  } else if (StartsWithIgnoringCase(address, "http://")) {
    schemeLength = 7;
  } else {
    return false;
  }
  if (address.size() <= schemeLength || address.size() > 2048) {
    return false;
  }
  char first = address[schemeLength];
  if (first == '/' || first == '?' || first == '#') {
    return false;  // no host
  }
  for (char c : address) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) {
      return false;
    }
    // The range check above has already turned NUL away; strchr would otherwise match it against
    // the string's terminator.
    if (std::strchr("\"<>\\^`{|}", c) != nullptr) {
      return false;
    }
  }
  return true;
}

bool OpenWebAddress(std::string_view address) {
  if (!IsWebAddress(address)) {
    return false;
  }
  Process opener;
  if (!StartProcess("xdg-open", {std::string(address)}, "", &opener)) {
    return false;
  }
  // The opener hands the address on and returns; one that hangs is left
  // to run rather than holding up the caller.
  int code = WaitProcess(opener, 5000);
  return code == 0;
}

}  // namespace platform
