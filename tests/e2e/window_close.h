// The program's X windows: finding them, and asking one to close as a
// window manager does.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "picture.h"

namespace e2e {

// The X window of a process (xdotool search --pid); none when not found.
std::optional<unsigned long> WindowOfProcess(pid_t pid, const std::string& scratchFile);

// A mapped top-level dialog window (_NET_WM_WINDOW_TYPE_DIALOG) of that
// name, as a message box is: its id and where it is on the screen. Such a
// window names no process, and xdotool does not find it by its name.
struct Dialog {
  unsigned long window = 0;
  Rect rect{};
};
std::optional<Dialog> FindDialog(const std::string& name);

// Sends the window manager's close request (WM_DELETE_WINDOW) to window;
// false when it could not be sent (the window is gone).
bool SendCloseRequest(unsigned long window);

}  // namespace e2e
