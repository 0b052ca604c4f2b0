#include "window_close.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "process.h"

namespace e2e {

std::optional<unsigned long> WindowOfProcess(pid_t pid, const std::string& scratchFile) {
  Process search;
  if (!search.Start({"xdotool", "search", "--pid", std::to_string(pid)}, ".", {}, scratchFile)) {
    return std::nullopt;
  }
  const auto code = search.Wait(std::chrono::seconds(10));
  if (!code || *code != 0) return std::nullopt;
  std::istringstream lines(ReadFile(scratchFile + ".out"));
  unsigned long window = 0;
  if (!(lines >> window) || window == 0) return std::nullopt;
  return window;
}

namespace {

// Xlib's own handler ends the whole test process on an error; a window
// already gone is a failed request here, not the end of the suite.
bool RequestFailed = false;

int NoteError(Display*, XErrorEvent*) {
  RequestFailed = true;
  return 0;
}

}  // namespace

bool SendCloseRequest(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  RequestFailed = false;
  const auto previous = XSetErrorHandler(NoteError);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  XSetErrorHandler(previous);
  return sent != 0 && !RequestFailed;
}

}  // namespace e2e
