/*
 * Finds X windows and asks one to close. WindowOfProcess gets its answer from xdotool, run as a
 * Process, through the output file, while FindDialog looks through the root window's children
 * itself. FindDialog and SendCloseRequest each open their own display connection and put NoteError
 * in place while they work. The error handler and RequestFailed belong to the whole process, so
 * the old handler is put back before returning.
 */
#include "window_close.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "process.h"

namespace e2e {

std::optional<unsigned long> WindowOfProcess(pid_t pid, const std::string& scratchFile) {
  Process search;
  if (!search.Start({"xdotool", "search", "--pid", std::to_string(pid)}, ".", {}, scratchFile)) {
    return std::nullopt;
  }
  // When the limit passes, the destructor of search kills the tool on return.
  const auto code = search.Wait(std::chrono::seconds(10));
  if (!code || *code != 0) return std::nullopt;
  std::istringstream lines(ReadFile(scratchFile + ".out"));
  unsigned long window = 0;
  // Takes the first id when the tool lists several.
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

// A property's items when it has that type and format (32: longs, as
// Xlib hands them out); none otherwise.
template <typename Item>
std::vector<Item> PropertyOf(Display* display, Window window, Atom property, Atom type, int format) {
  Atom actualType = None;
  int actualFormat = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Item> items;
  // The length counts units of 32 bits, so at most 4096 bytes of a name or 1024 atoms are read. A
  // missing property or one of another type also returns Success, hence the checks that follow.
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &actualFormat,
                         &count, &after, &data) == Success &&
      data != nullptr && actualType == type && actualFormat == format) {
    const Item* values = reinterpret_cast<const Item*>(data);
    items.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

// The window's _NET_WM_NAME, else its WM_NAME.
std::string NameOf(Display* display, Window window) {
  const std::vector<char> name = PropertyOf<char>(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                                                  XInternAtom(display, "UTF8_STRING", False), 8);
  if (!name.empty()) return std::string(name.begin(), name.end());
  char* plain = nullptr;
  std::string text;
  if (XFetchName(display, window, &plain) != 0 && plain != nullptr) {
    text = plain;
    XFree(plain);
  }
  return text;
}

}  // namespace

std::optional<Dialog> FindDialog(const std::string& name) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  // A window may go between the listing and the questions about it.
  const auto previous = XSetErrorHandler(NoteError);
  const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialogAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  const Window root = DefaultRootWindow(display);
  Window rootBack = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::optional<Dialog> found;
  if (XQueryTree(display, root, &rootBack, &parent, &children, &count) != 0) {
    // XQueryTree lists children from bottom to top; with a count of 3 this visits 2, 1, 0.
    for (unsigned int i = count; i-- > 0 && !found;) {  // topmost first
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
          attributes.map_state != IsViewable || NameOf(display, children[i]) != name)
        continue;
      const std::vector<Atom> types = PropertyOf<Atom>(display, children[i], typeAtom, XA_ATOM, 32);
      if (std::find(types.begin(), types.end(), dialogAtom) == types.end()) continue;
      int x = 0, y = 0;
      Window child = 0;
      // The attributes place a window relative to its parent, so its corner is translated to the
      // root. A window of 300 by 100 at 50, 40 gives the rect 50, 40, 350, 140.
      if (!XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child)) continue;
      found = Dialog{children[i], Rect{x, y, x + attributes.width, y + attributes.height}};
    }
  }
  if (children != nullptr) XFree(children);
  // Brings in outstanding errors while NoteError is still the handler.
  XSync(display, False);
  XCloseDisplay(display);
  XSetErrorHandler(previous);
  return found;
}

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
  // With an empty event mask the server delivers the event to the client that created the window.
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  // XSendEvent only queues the request, so its result says nothing of whether the window exists.
  // The round trip makes the server's error arrive now, before RequestFailed is read.
  XSync(display, False);
  XCloseDisplay(display);
  XSetErrorHandler(previous);
  return sent != 0 && !RequestFailed;
}

}  // namespace e2e
