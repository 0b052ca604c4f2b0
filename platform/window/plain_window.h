#pragma once
// Small borderless windows that show one picture, for the launcher: its
// black backdrop and its splash pictures. No message loop of their own; the
// owner calls Pump during its waits so the desktop sees a live program.

#include <cstdint>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

// Starts the video system; false when there is no display. Windows made
// without it do nothing, so the caller goes on without them.
bool StartWindowSystem();
void StopWindowSystem();
// The desktop's size in pixels; false without a display.
bool DesktopSize(int* width, int* height);
// Handles what the desktop sent (paint, ping); input is dropped.
void PumpWindowEvents();
// Sleeps for ms milliseconds, pumping window events about every 20 ms.
void WaitPumping(int ms);

class PlainWindow {
 public:
  PlainWindow() = default;
  PlainWindow(const PlainWindow&) = delete;
  PlainWindow& operator=(const PlainWindow&) = delete;
  ~PlainWindow();  // Destroy

  // A hidden borderless window over the whole desktop. onTop keeps it
  // above other windows and out of the task bar. False without a display.
  bool Create(const std::string& title, bool onTop);
  bool IsCreated() const { return window_ != nullptr; }
  // Loads a BMP file as the picture (stretched over the window when
  // drawn). False when the file cannot be read; the old picture stays.
  bool LoadBitmap(const std::string& path);
  int PictureWidth() const { return pictureWidth_; }
  int PictureHeight() const { return pictureHeight_; }
  // Shows the window and draws the picture at level 0 (black) .. 1 (full).
  void Show(float level);
  // Fades the picture from one level to another over ms milliseconds.
  void Fade(float from, float to, int ms);
  void Hide();
  void Destroy();

 private:
  void Draw(float level);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
};

}  // namespace platform
