#pragma once
// The launcher's sequence: black backdrop, two splash pictures, the game
// program started and waited for, then the web shortcut and the side
// program. All file names are relative to the current folder.

#include <optional>
#include <string>

namespace launcher {

// The address of a web shortcut file: the URL= line of its
// [InternetShortcut] section (or of a file without sections). Only a
// regular file of at most 64 KB is read; nullopt when none is found.
std::optional<std::string> ReadShortcutAddress(const std::string& name);

class CPelluxApp {
 public:
  // Runs the whole sequence and returns false, as the program then ends.
  bool InitInstance();
};

}  // namespace launcher
