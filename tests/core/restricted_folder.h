#pragma once
// Makes a folder unwritable in a way root cannot ignore: the test's body
// runs with a mount namespace of its own, in which the folder is a read-only
// bind mount of itself, or a small file system of its own that the body can
// fill. Nothing outside sees the mounts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

enum class Restriction { ReadOnly, SmallFileSystem };

// Gives the calling thread its own mount namespace with the folder
// restricted. Returns an empty text, or why the machine cannot.
inline std::string RestrictFolderForThisThread(const std::string& folder, Restriction how) {
  auto refuse = [](const char* step) { return std::string(step) + ": " + std::strerror(errno); };
  if (::unshare(CLONE_NEWNS) != 0) return refuse("no mount namespace of our own");
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return refuse("mounts cannot be made private");
  if (how == Restriction::ReadOnly) {
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return refuse("bind mount");
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return refuse("read-only remount");
  } else if (::mount("tarnvik-test", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
    return refuse("small file system");
  }
  return "";
}

// Runs body() (returning nothing; it uses EXPECT_*) on a thread of its own
// that alone sees the restricted folder; the namespace goes with the thread.
// A thread, not a forked child: a child of a process whose audio library
// mixes on a thread of its own can inherit that library's lock held, and
// then waits for it forever. Returns an empty text when body ran; otherwise
// the reason the machine cannot make the folder so.
template <typename Body>
std::string RunWithRestrictedFolder(const std::string& folder, Restriction how, Body body) {
  std::string reason;
  std::thread runner([&] {
    reason = RestrictFolderForThisThread(folder, how);
    if (reason.empty()) body();
  });
  runner.join();
  return reason;
}

// The same in a child process, for a body that changes what the whole
// process holds (the environment, the window, the working folder). Only
// while the process has no threads of its own: see above.
template <typename Body>
std::string RunInChildWithRestrictedFolder(const std::string& folder, Restriction how, Body body) {
  int channel[2];
  if (::pipe(channel) != 0) {
    return "no pipe";
  }
  ::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return "cannot fork";
  }
  if (child == 0) {
    ::close(channel[0]);
    const std::string why = RestrictFolderForThisThread(folder, how);
    if (!why.empty()) {
      (void)!::write(channel[1], why.data(), why.size());
      ::_exit(3);
    }
    ::close(channel[1]);
    body();
    ::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  ::close(channel[1]);
  std::string reason;
  char buffer[256];
  ssize_t got;
  while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0) {
    reason.append(buffer, static_cast<size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!reason.empty()) {
    return reason;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the restricted part failed (output above)";
  return "";
}

// Fills the file system holding `folder` until a write fails; the filler
// file is left in place. True when the file system is then full.
inline bool FillFileSystem(const std::string& folder) {
  int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  std::vector<char> block(4096, 'f');
  bool full = false;
  // Bounded: 64 KB of file system takes 16 blocks; then single bytes.
  for (int i = 0; i < 10000 && !full; ++i) {
    if (::write(fd, block.data(), block.size()) < 0) {
      full = errno == ENOSPC;
      break;
    }
  }
  for (int i = 0; i < 8192 && full; ++i) {
    if (::write(fd, block.data(), 1) < 0) {
      break;
    }
  }
  ::close(fd);
  return full;
}
