#pragma once
// Makes a folder unwritable in a way root cannot ignore: the test's body
// runs in a child process with a mount namespace of its own, in which the
// folder is a read-only bind mount of itself, or a small file system of its
// own that the body can fill. Nothing outside the child sees the mounts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

enum class Restriction { ReadOnly, SmallFileSystem };

// Runs body() (returning nothing; it uses EXPECT_*) in the child. Returns
// an empty text when it ran, and reports its failures as this test's;
// otherwise the reason the machine cannot make the folder so.
template <typename Body>
std::string RunWithRestrictedFolder(const std::string& folder, Restriction how, Body body) {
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
    auto refuse = [&](const char* step) {
      std::string why = std::string(step) + ": " + std::strerror(errno);
      (void)!::write(channel[1], why.data(), why.size());
      ::_exit(3);
    };
    if (::unshare(CLONE_NEWNS) != 0) refuse("no mount namespace of our own");
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      refuse("mounts cannot be made private");
    if (how == Restriction::ReadOnly) {
      if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        refuse("bind mount");
      if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
          0) {
        refuse("read-only remount");
      }
    } else if (::mount("tarnvik-test", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
      refuse("small file system");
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
