#include "screens/saved_interface_state.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace screens {

namespace {

bool IsMenuValue(int32_t v) { return (v >= 0 && v <= 7) || (v >= 9 && v <= 12) || (v >= 14 && v <= 16); }

bool IsFlag(int32_t v) { return v == 0 || v == 1; }

// Temporary file beside the target, then rename: the old file survives any
// failure, and a symbolic link at path is replaced, never written through.
bool WriteReplacing(const std::string& path, const void* bytes, size_t size) {
  std::string temp = path + ".tmp" + std::to_string(::getpid());
  FILE* file = std::fopen(temp.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes, 1, size, file) == size;
  ok = std::fflush(file) == 0 && ok;
  ok = ::fsync(::fileno(file)) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

}  // namespace

void EncodeInterfaceState(const SavedInterfaceState& state, uint8_t out[kSavedInterfaceStateSize]) {
  std::memcpy(out, &state, kSavedInterfaceStateSize);
}

bool DecodeInterfaceState(const uint8_t* data, size_t size, SavedInterfaceState* out) {
  if (data == nullptr || out == nullptr || size != kSavedInterfaceStateSize) return false;
  SavedInterfaceState s;
  std::memcpy(&s, data, kSavedInterfaceStateSize);
  bool sound = IsMenuValue(s.currentMenu) && IsMenuValue(s.targetMenu) && s.menuTransition >= -1 &&
               s.menuTransition <= 1 && std::isfinite(s.slideTime) && s.slideTime >= 0.0f &&
               s.slideTime <= 1000.0f && IsFlag(s.exitShown) && IsFlag(s.exitYes) &&
               IsFlag(s.exitNo) && IsFlag(s.mp3Shown) && s.loadGameRow >= -1 && s.hostRow >= -1;
  if (!sound) return false;
  *out = s;
  return true;
}

bool ReadInterfaceStateFile(const char* path, SavedInterfaceState* out) {
  if (path == nullptr) return false;
  // Non-blocking open and a regular-file test: a FIFO or device of that
  // name must not hang the reset.
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  uint8_t bytes[kSavedInterfaceStateSize + 1];
  ssize_t got = -1;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) got = ::read(fd, bytes, sizeof bytes);
  ::close(fd);
  return got >= 0 && DecodeInterfaceState(bytes, static_cast<size_t>(got), out);
}

bool WriteInterfaceStateFile(const char* path, const SavedInterfaceState& state) {
  if (path == nullptr) return false;
  uint8_t bytes[kSavedInterfaceStateSize];
  EncodeInterfaceState(state, bytes);
  return WriteReplacing(path, bytes, sizeof bytes);
}

}  // namespace screens
