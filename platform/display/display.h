#pragma once
// The program's one window with its OpenGL context. Full screen at the
// desktop size, or a plain window of W x H pixels when the environment
// variable TARNVIK_WINDOW=WxH is set. Main thread only.

#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/d3d8/d3d8types.h"

namespace platform {

class DisplayWindow;

// Creates the window and its GL context (made current); null on failure
// with the reason in *error. The window is shown.
DisplayWindow* CreateMainWindow(const char* title, std::string* error = nullptr);
void DestroyMainWindow(DisplayWindow* window);

// Size of the window's drawing area in pixels.
void GetWindowSize(DisplayWindow* window, int* width, int* height);
// Resizes a plain window (a full-screen window keeps its size).
void SetWindowSize(DisplayWindow* window, int width, int height);
bool IsFullScreen(DisplayWindow* window);
bool WindowHasFocus(DisplayWindow* window);
// True while the window is minimised (the device then reports itself lost).
bool WindowIsMinimised(DisplayWindow* window);
void RaiseWindow(DisplayWindow* window);
void SetWindowTitle(DisplayWindow* window, const char* title);
void ShowSystemCursor(bool show);
// The SDL_Window* of the window, for the outside libraries (input).
void* NativeWindow(DisplayWindow* window);
// Makes the window's GL context current on this thread and shows the back buffer.
void MakeCurrent(DisplayWindow* window);
void SwapBuffers(DisplayWindow* window);

// SDL falls back to an invisible off-screen driver when there is no
// display; a player would see nothing, so that counts as no display unless
// that driver was asked for (SDL_VIDEODRIVER). false with the reason.
// Call after CreateMainWindow.
bool HasVisibleDisplay(std::string* reason);

// The desktop mode: the full-screen size, or the TARNVIK_WINDOW size.
D3DDISPLAYMODE DesktopMode();
// The modes offered to the player: the display's modes when full screen
// (largest first, one per size and refresh rate), or only the window size.
std::vector<D3DDISPLAYMODE> ListDisplayModes();
// The TARNVIK_WINDOW size; false when unset or malformed.
bool RequestedWindowSize(int* width, int* height);

}  // namespace platform
