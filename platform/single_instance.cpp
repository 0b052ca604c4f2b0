#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

constexpr char kRaiseRequest[] = "raise";

std::string InFolder(const std::string& folder, const std::string& file) {
  if (folder.empty()) {
    return file;
  }
  return folder.back() == '/' ? folder + file : folder + "/" + file;
}

// Socket addresses hold about 100 bytes; a deeper run folder is reached
// through the folder's descriptor instead of its full path.
bool MakeAddress(const std::string& path, int folderFd, const std::string& file,
                 sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::string name = path;
  if (name.size() >= sizeof address->sun_path) {
    name = "/proc/self/fd/" + std::to_string(folderFd) + "/" + file;
  }
  if (name.size() >= sizeof address->sun_path) {
    return false;
  }
  std::memcpy(address->sun_path, name.c_str(), name.size());
  return true;
}

// An abstract socket address (no file) that names the run folder by its
// device and inode, so copies started through other paths still meet.
socklen_t AbstractAddress(const struct stat& folder, const std::string& name,
                          sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::string id =
      "tarnvik-" + name + "-" + std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino);
  if (id.size() > sizeof address->sun_path - 2) {
    id.resize(sizeof address->sun_path - 2);
  }
  std::memcpy(address->sun_path + 1, id.data(), id.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + id.size());
}

void SendRaise(const sockaddr_un& address, socklen_t length) {
  int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (sender >= 0) {
    ::sendto(sender, kRaiseRequest, sizeof kRaiseRequest - 1, MSG_DONTWAIT,
             reinterpret_cast<const sockaddr*>(&address), length);
    ::close(sender);
  }
}

// The lock file, made if need be; an existing one that cannot be written
// (a read-only file or folder) still serves, as flock needs no write access.
int OpenLockFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd >= 0) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      errno = EISDIR;
      return -1;
    }
  }
  return fd;
}

}  // namespace

SingleInstance::~SingleInstance() { Stop(); }

SingleInstance::Role SingleInstance::Start(const std::string& folder, const std::string& name) {
  Stop();
  problem_.clear();
  std::string lockPath = InFolder(folder, name + ".lock");
  std::string socketFile = name + ".sock";
  std::string socketPath = InFolder(folder, socketFile);

  int fd = OpenLockFile(lockPath);
  if (fd < 0) {
    return StartWithoutLockFile(
        folder, name, "the lock file " + lockPath + " cannot be made: " + std::strerror(errno));
  }
  int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  sockaddr_un address;
  bool haveAddress = MakeAddress(socketPath, folderFd, socketFile, &address);

  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    if (haveAddress) {
      SendRaise(address, sizeof address);
    }
    // A first copy that could not make its socket file listens on the
    // abstract address instead; asking both is harmless.
    struct stat info;
    if (folderFd >= 0 && ::fstat(folderFd, &info) == 0) {
      sockaddr_un abstract;
      socklen_t length = AbstractAddress(info, name, &abstract);
      SendRaise(abstract, length);
    }
    if (folderFd >= 0) {
      ::close(folderFd);
    }
    return Role::Second;
  }
  lockFd_ = fd;

  // A socket file left by a copy that was killed is stale: we hold the lock.
  ::unlink(socketPath.c_str());
  if (haveAddress) {
    int listener = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener >= 0 &&
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      socketFd_ = listener;
      // Absolute, so Stop removes the right file after a change of folder.
      std::error_code ignored;
      socketPath_ = std::filesystem::absolute(socketPath, ignored).string();
    } else if (listener >= 0) {
      ::close(listener);
    }
  }
  struct stat info;
  if (socketFd_ < 0 && folderFd >= 0 && ::fstat(folderFd, &info) == 0) {
    int listener = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un abstract;
    socklen_t length = AbstractAddress(info, name, &abstract);
    if (listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&abstract), length) == 0) {
      socketFd_ = listener;
    } else if (listener >= 0) {
      ::close(listener);
    }
  }
  if (folderFd >= 0) {
    ::close(folderFd);
  }
  return Role::First;
}

SingleInstance::Role SingleInstance::StartWithoutLockFile(const std::string& folder,
                                                          const std::string& name,
                                                          const std::string& why) {
  struct stat info;
  if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    problem_ = why + "; the folder cannot be read either";
    return Role::Error;
  }
  sockaddr_un abstract;
  socklen_t length = AbstractAddress(info, name, &abstract);
  int listener = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0) {
    problem_ = why + "; no local socket either: " + std::strerror(errno);
    return Role::Error;
  }
  if (::bind(listener, reinterpret_cast<sockaddr*>(&abstract), length) == 0) {
    socketFd_ = listener;
    return Role::First;
  }
  int code = errno;
  ::close(listener);
  if (code == EADDRINUSE) {
    SendRaise(abstract, length);
    return Role::Second;
  }
  problem_ = why + "; no local socket either: " + std::strerror(code);
  return Role::Error;
}

int SingleInstance::Poll(const std::function<void()>& onRaise) {
  if (socketFd_ < 0) {
    return 0;
  }
  int requests = 0;
  char buffer[64];
  // Bounded: a flood of requests is handled over several frames.
  for (int i = 0; i < 16; ++i) {
    ssize_t got = ::recv(socketFd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0) {
      break;
    }
    if (static_cast<size_t>(got) == sizeof kRaiseRequest - 1 &&
        std::memcmp(buffer, kRaiseRequest, sizeof kRaiseRequest - 1) == 0) {
      ++requests;
      if (onRaise) {
        onRaise();
      }
    }
  }
  return requests;
}

void SingleInstance::Stop() {
  if (socketFd_ >= 0) {
    ::close(socketFd_);
    socketFd_ = -1;
    if (!socketPath_.empty()) {
      ::unlink(socketPath_.c_str());
    }
    socketPath_.clear();
  }
  if (lockFd_ >= 0) {
    ::flock(lockFd_, LOCK_UN);
    ::close(lockFd_);
    lockFd_ = -1;
  }
}

}  // namespace platform
