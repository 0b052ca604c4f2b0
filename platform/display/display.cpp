/*
 * Opens an SDL window with its OpenGL context and answers questions about its size, focus and
 * display modes. CreateMainWindow, DesktopMode and ListDisplayModes each consult
 * RequestedWindowSize, so they agree on whether the program runs in a plain window or full screen.
 * VideoReady starts SDL's video part on demand, which lets modes be queried before a window
 * exists. The handle from CreateMainWindow belongs to the caller until DestroyMainWindow frees it.
 */
#include "platform/display/display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/text/window_title.h"

namespace platform {

class DisplayWindow {
 public:
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool fullScreen = false;
};

namespace {

// Starts video on the first call only; later calls see the flag and return at once. `error` may be
// null, as the mode queries pass it.
bool VideoReady(std::string* error) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  if (error != nullptr) *error = SDL_GetError();
  return false;
}

D3DFORMAT FormatOfPixels(Uint32 format) {
  // Reduces SDL's many formats to two by depth, so a 15-bit mode is reported as R5G6B5 too.
  return SDL_BITSPERPIXEL(format) <= 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
}

}  // namespace

bool HasVisibleDisplay(std::string* reason) {
  const char* driver = SDL_GetCurrentVideoDriver();
  // No driver means video has not been started, so there is nothing to judge yet.
  if (driver == nullptr) return true;
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy") return true;
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested != nullptr && name == requested) return true;
  if (reason != nullptr) *reason = "no display found (is DISPLAY set?)";
  return false;
}

bool RequestedWindowSize(int* width, int* height) {
  const char* text = std::getenv("TARNVIK_WINDOW");
  if (text == nullptr) return false;
  int w = 0, h = 0;
  char tail = 0;
  // `tail` catches trailing text: "800x600" converts two fields and passes, "800x600a" converts
  // three and "800" one, so both fail.
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2) return false;
  // The outputs are written only after this check, so a false return leaves the caller's values
  // alone.
  if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
  *width = w;
  *height = h;
  return true;
}

DisplayWindow* CreateMainWindow(const char* title, std::string* error) {
  if (!VideoReady(error)) return nullptr;
  // SDL picks the window's pixel format from these attributes when the window is created, so they
  // must be set before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

  const std::string titleText = WindowTitleText(title);
  auto* d = new DisplayWindow;
  int w = 0, h = 0;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  if (RequestedWindowSize(&w, &h)) {
    d->fullScreen = false;
  } else {
    const D3DDISPLAYMODE desktop = DesktopMode();
    w = static_cast<int>(desktop.Width);
    h = static_cast<int>(desktop.Height);
    // This flag covers the desktop at its current mode; no mode switch takes place.
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    d->fullScreen = true;
  }
  d->window = SDL_CreateWindow(titleText.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, w, h, flags);
  // Some servers offer no destination alpha, or no stencil: ask for less.
  if (d->window == nullptr) {
    // Attributes persist between attempts, so the concessions add up: this try drops alpha, and
    // the next one drops both alpha and stencil.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    d->window = SDL_CreateWindow(titleText.c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, w, h, flags);
  }
  if (d->window == nullptr) {
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    d->window = SDL_CreateWindow(titleText.c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, w, h, flags);
  }
  if (d->window == nullptr) {
    if (error != nullptr) *error = SDL_GetError();
    delete d;
    return nullptr;
  }
  d->context = SDL_GL_CreateContext(d->window);
  if (d->context == nullptr) {
    // The message is copied before the clean-up, whose own SDL calls could replace it.
    if (error != nullptr) *error = SDL_GetError();
    SDL_DestroyWindow(d->window);
    delete d;
    return nullptr;
  }
  SDL_GL_MakeCurrent(d->window, d->context);
  // Frames follow the display's refresh, as a full-screen device does;
  // TARNVIK_SWAP_INTERVAL=0 draws as fast as it can (frame benchmarks).
  const char* interval = std::getenv("TARNVIK_SWAP_INTERVAL");
  // The interval applies to the current context, so this follows SDL_GL_MakeCurrent. Only the
  // exact text "0" turns waiting off; unset or any other value gives 1.
  SDL_GL_SetSwapInterval(interval != nullptr && std::strcmp(interval, "0") == 0 ? 0 : 1);
  return d;
}

void DestroyMainWindow(DisplayWindow* window) {
  if (window == nullptr) return;
  // The context goes before the window it was created for.
  if (window->context != nullptr) SDL_GL_DeleteContext(window->context);
  if (window->window != nullptr) SDL_DestroyWindow(window->window);
  delete window;
}

void GetWindowSize(DisplayWindow* window, int* width, int* height) {
  int w = 0, h = 0;
  // Asks for the GL drawable size, which is what a viewport needs and can differ from the window
  // size in screen units. A null window reports 0 x 0.
  if (window != nullptr && window->window != nullptr) SDL_GL_GetDrawableSize(window->window, &w, &h);
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

void SetWindowSize(DisplayWindow* window, int width, int height) {
  if (window == nullptr || window->fullScreen || width <= 0 || height <= 0) return;
  SDL_SetWindowSize(window->window, width, height);
}

bool IsFullScreen(DisplayWindow* window) { return window != nullptr && window->fullScreen; }

bool WindowHasFocus(DisplayWindow* window) {
  return window != nullptr &&
         (SDL_GetWindowFlags(window->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool WindowIsMinimised(DisplayWindow* window) {
  return window != nullptr && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_MINIMIZED) != 0;
}

void RaiseWindow(DisplayWindow* window) {
  if (window == nullptr) return;
  // Restoring comes first so that a minimised window is back on screen when it is raised.
  SDL_RestoreWindow(window->window);
  SDL_RaiseWindow(window->window);
}

void SetWindowTitle(DisplayWindow* window, const char* title) {
  if (window != nullptr && title != nullptr) {
    SDL_SetWindowTitle(window->window, WindowTitleText(title).c_str());
  }
}

void ShowSystemCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void* NativeWindow(DisplayWindow* window) { return window != nullptr ? window->window : nullptr; }

void MakeCurrent(DisplayWindow* window) {
  if (window != nullptr) SDL_GL_MakeCurrent(window->window, window->context);
}

void SwapBuffers(DisplayWindow* window) {
  if (window != nullptr) SDL_GL_SwapWindow(window->window);
}

// Tries three sources in turn: the TARNVIK_WINDOW size, the desktop of display 0, then a fixed
// 1024 x 768. Callers therefore get a nonzero size even when video cannot start.
D3DDISPLAYMODE DesktopMode() {
  int w = 0, h = 0;
  if (RequestedWindowSize(&w, &h))
    return {static_cast<UINT>(w), static_cast<UINT>(h), 60, D3DFMT_X8R8G8B8};
  SDL_DisplayMode m{};
  if (VideoReady(nullptr) && SDL_GetDesktopDisplayMode(0, &m) == 0 && m.w > 0 && m.h > 0) {
    return {static_cast<UINT>(m.w), static_cast<UINT>(m.h),
            static_cast<UINT>(m.refresh_rate > 0 ? m.refresh_rate : 60), FormatOfPixels(m.format)};
  }
  return {1024, 768, 60, D3DFMT_X8R8G8B8};
}

std::vector<D3DDISPLAYMODE> ListDisplayModes() {
  std::vector<D3DDISPLAYMODE> modes;
  int w = 0, h = 0;
  if (!RequestedWindowSize(&w, &h) && VideoReady(nullptr)) {
    // A negative count signals an error; the loop then does not run and the fallback below fills
    // the list.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode m{};
      if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w < 640 || m.h < 480) continue;
      const D3DDISPLAYMODE mode{static_cast<UINT>(m.w), static_cast<UINT>(m.h),
                                static_cast<UINT>(m.refresh_rate > 0 ? m.refresh_rate : 60),
                                FormatOfPixels(m.format)};
      // Compares the converted values, because different SDL modes can become equal: rates 0 and
      // 60 both end up as 60. Keeping the first of each preserves SDL's order.
      const bool seen = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& o) {
        return o.Width == mode.Width && o.Height == mode.Height &&
               o.RefreshRate == mode.RefreshRate && o.Format == mode.Format;
      });
      if (!seen) modes.push_back(mode);
    }
  }
  // Keeps the result from ever being empty, and supplies the single entry when a window size was
  // requested.
  if (modes.empty()) modes.push_back(DesktopMode());
  return modes;
}

}  // namespace platform
