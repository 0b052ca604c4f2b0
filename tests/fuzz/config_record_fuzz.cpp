// Any bytes as the settings file in a private start folder; a record that is
// refused is replaced by the defaults, which must then read back as sound.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/config_record.h"

namespace {

// A private folder for the run, removed when the fuzzer exits normally.
struct Folder {
  std::string path;
  Folder() {
    path = (std::filesystem::temp_directory_path() / "tarnvik-fuzz-XXXXXX").string();
    if (::mkdtemp(path.data()) == nullptr) {
      std::abort();
    }
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Folder run;
  const std::string& folder = run.path;
  std::snprintf(core::StartDirectory, sizeof core::StartDirectory, "%s", folder.c_str());
  std::snprintf(core::ConfigFileName, sizeof core::ConfigFileName, "config.bin");
  const std::string path = folder + "/config.bin";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::abort();
  }
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  core::ConfigRecord record;
  const bool fromFile = record.LoadOrDefaults("First", "Second");
  if (fromFile && (size != sizeof(core::ConfigRecord) ||
                   std::memcmp(static_cast<const void*>(&record), data, size) != 0)) {
    std::abort();
  }
  if (!record.IsSound()) {
    std::abort();
  }
  return 0;
}
