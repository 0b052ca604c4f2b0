// Any bytes as Save\saveint.si: the reader accepts only a record this
// program could have written, and an accepted record encodes back to the
// same forty bytes. The file goes to a memory folder when there is one.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "screens/saved_interface_state.h"

namespace {

struct Folder {
  std::string path;
  Folder() {
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    path = (base / "tarnvik-fuzz-XXXXXX").string();
    if (::mkdtemp(path.data()) == nullptr) std::abort();
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

bool IsMenu(int32_t v) { return (v >= 0 && v <= 7) || (v >= 9 && v <= 12) || (v >= 14 && v <= 16); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Folder run;
  const std::string path = run.path + "/saveint.si";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  screens::SavedInterfaceState state;
  bool accepted = screens::ReadInterfaceStateFile(path.c_str(), &state);
  screens::SavedInterfaceState direct;
  if (accepted != screens::DecodeInterfaceState(data, size, &direct)) std::abort();
  if (!accepted) return 0;
  if (size != screens::kSavedInterfaceStateSize) std::abort();
  if (!IsMenu(state.currentMenu) || !IsMenu(state.targetMenu)) std::abort();
  if (state.menuTransition < -1 || state.menuTransition > 1) std::abort();
  if (!std::isfinite(state.slideTime) || state.loadGameRow < -1 || state.hostRow < -1) std::abort();
  uint8_t again[screens::kSavedInterfaceStateSize];
  screens::EncodeInterfaceState(state, again);
  if (std::memcmp(again, data, size) != 0) std::abort();
  return 0;
}
