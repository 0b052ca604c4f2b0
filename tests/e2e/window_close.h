// Asking a program's window to close as a window manager does.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace e2e {

// The X window of a process (xdotool search --pid); none when not found.
std::optional<unsigned long> WindowOfProcess(pid_t pid, const std::string& scratchFile);

// Sends the window manager's close request (WM_DELETE_WINDOW) to window;
// false when it could not be sent (the window is gone).
bool SendCloseRequest(unsigned long window);

}  // namespace e2e
