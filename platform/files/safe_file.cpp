#include "platform/files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/paths.h"

namespace platform {

namespace {

bool Fail(std::string* error, const std::string& what, int code) {
  if (error) {
    *error = what + ": " + std::strerror(code);
  }
  return false;
}

// The new file: in the same folder, so the rename never crosses file
// systems; created exclusively, so nothing existing is ever opened.
int CreateTemporary(const std::string& path, std::string* temporary, std::string* error) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    Fail(error, "cannot write " + path, EISDIR);
    return -1;
  }
  *temporary = folder + "." + name + ".XXXXXX";
  int fd = ::mkostemp(temporary->data(), O_CLOEXEC);
  if (fd < 0) {
    Fail(error, "cannot create a file beside " + path, errno);
    return -1;
  }
  // The old file's permissions, when it is a regular file; else the
  // usual ones for a new file.
  struct stat old;
  mode_t mode = 0666;
  if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  ::fchmod(fd, mode);
  return fd;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t wrote = ::write(fd, bytes + done, size - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      if (wrote == 0) {
        errno = ENOSPC;
      }
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// A folder, a FIFO or a device at the name is not ours to replace, and a
// file the user made read-only stays as it is, as it would for an in-place
// write (the permission bits, not access(), so this holds for root too).
bool MayReplace(const std::string& path, std::string* error) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) {
    return true;
  }
  if (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return Fail(error, "read-only file: " + path, EACCES);
  }
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    return Fail(error, "not a regular file: " + path, EEXIST);
  }
  return true;
}

}  // namespace

bool ReplaceFile(const std::string& name, const void* data, size_t size, std::string* error) {
  const std::string path = ResolvePath(name);
  if (path.empty() || (size > 0 && data == nullptr)) {
    return Fail(error, "cannot write " + name, EINVAL);
  }
  if (!MayReplace(path, error)) {
    return false;
  }
  std::string temporary;
  int fd = CreateTemporary(path, &temporary, error);
  if (fd < 0) {
    return false;
  }
  int code = 0;
  if (!WriteAll(fd, data, size) || ::fsync(fd) != 0) {
    code = errno;
  }
  if (::close(fd) != 0 && code == 0) {
    code = errno;
  }
  if (code == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
    code = errno;
  }
  if (code != 0) {
    ::unlink(temporary.c_str());
    return Fail(error, "cannot write " + path, code);
  }
  return true;
}

std::FILE* CreateReplacing(const std::string& name, std::string* error) {
  const std::string path = ResolvePath(name);
  if (path.empty()) {
    Fail(error, "cannot write " + name, EINVAL);
    return nullptr;
  }
  if (!MayReplace(path, error)) {
    return nullptr;
  }
  std::string temporary;
  int fd = CreateTemporary(path, &temporary, error);
  if (fd < 0) {
    return nullptr;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int code = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    Fail(error, "cannot write " + path, code);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "w");
  if (!file) {
    Fail(error, "cannot write " + path, errno);
    ::close(fd);
  }
  return file;
}

bool ReadRegularFile(const std::string& name, size_t maxBytes, std::string* bytes,
                     std::string* error) {
  bytes->clear();
  const std::string path = ResolvePath(name);
  // Non-blocking: opening a FIFO for reading would otherwise wait for a
  // writer for ever.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    return Fail(error, "cannot read " + name, errno);
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    int code = errno;
    ::close(fd);
    return Fail(error, "cannot read " + name, code);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return Fail(error, "not a regular file: " + name, EINVAL);
  }
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    ::close(fd);
    return Fail(error, "file too large: " + name, EFBIG);
  }
  try {
    bytes->resize(static_cast<size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return Fail(error, "cannot read " + name, ENOMEM);
  }
  size_t done = 0;
  int code = 0;
  // The size may change under us; never read past the cap either way.
  while (done < bytes->size()) {
    ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      code = errno;
      break;
    }
    if (got == 0) {
      break;
    }
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  bytes->resize(done);
  if (code != 0) {
    bytes->clear();
    return Fail(error, "cannot read " + name, code);
  }
  return true;
}

}  // namespace platform
