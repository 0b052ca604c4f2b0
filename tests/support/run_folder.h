#pragma once
// Folders of the tests' own in place of the player's run folder. The code
// reads "data\..." and "Games\" below the current folder and writes its
// settings, saved games, logs and playlists there too, so no test makes the
// run folder its current folder or hands it to the program.

#include <errno.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

// What the player's own play leaves in the run folder, by its path there:
// settings, logs, the single instance's lock and socket, saved games and
// the stored playlist. A test's folder starts without them.
inline bool PlayersOwn(const std::filesystem::path& relative) {
  for (const char* own : {"Tarnvik.bin", "Tarnvik.log", "syslog.log", "tarnvik.lock", "tarnvik.sock",
                          "Save", "data/textures/interface/mp3player/list.pl3"}) {
    if (relative == own) return true;
  }
  return false;
}

enum class Files { kLinked, kCopied };

// The run folder `from` as the build made it, again at `to`: its folders
// made anew, each regular file linked or copied; links, other kinds of
// entry and the player's own left out. The code writes a file as a new one
// renamed over its name, so a write in a linked tree replaces the link and
// never reaches `from`, and a test may take a file or folder away without
// touching the real one.
inline void ShipRunFolder(const std::filesystem::path& from, const std::filesystem::path& to, Files files) {
  namespace fs = std::filesystem;
  fs::create_directories(to);
  for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), from);
    if (it->is_symlink() || PlayersOwn(relative)) {
      it.disable_recursion_pending();
    } else if (it->is_directory()) {
      fs::create_directory(to / relative);
    } else if (it->is_regular_file() && files == Files::kLinked) {
      fs::create_symlink(it->path(), to / relative);
    } else if (it->is_regular_file()) {
      fs::copy_file(it->path(), to / relative);
    }
  }
}

// While it lives, the current folder is a run folder of its own under the
// test area, linked to the built one; when it ends, the folder before is
// current again and this one is removed.
class RunFolder {
 public:
  RunFolder() : previous_(std::filesystem::current_path()) {
    static int made = 0;
    folder_ = std::filesystem::path(TARNVIK_TEST_TMP) / "run" /
              (std::string(program_invocation_short_name) + "." + std::to_string(::getpid()) + "." +
               std::to_string(++made));
    std::filesystem::remove_all(folder_);
    ShipRunFolder(TARNVIK_RUN_DIR, folder_, Files::kLinked);
    std::filesystem::current_path(folder_);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  ~RunFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::filesystem::path& Path() const { return folder_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

}  // namespace test_support
