/*
 * Shows one picture in a borderless, desktop-sized SDL window with software drawing.
 * StartWindowSystem must succeed before Create, because DesktopSize refuses without it; LoadBitmap
 * then needs the renderer that Create made, and Show or Fade put the picture on screen. Events are
 * handled only while one of these calls pumps them. Windows should be destroyed before
 * StopWindowSystem, as SDL destroys the ones left when its video system shuts down.
 */
#include "platform/window/plain_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {

namespace {
// SDL counts subsystem starts; this flag keeps repeated calls down to one start and one matching
// quit. A failed start leaves it false, so the next call tries again.
bool videoStarted = false;
}

bool StartWindowSystem() {
  if (!videoStarted) {
    videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  return videoStarted;
}

void StopWindowSystem() {
  if (videoStarted) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
  }
}

bool DesktopSize(int* width, int* height) {
  SDL_DisplayMode mode;
  if (!videoStarted || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
    return false;
  }
  *width = mode.w;
  *height = mode.h;
  return true;
}

void PumpWindowEvents() {
  if (!videoStarted) {
    return;
  }
  SDL_Event event;
  // Bounded: a flood of input is dropped over several calls.
  for (int i = 0; i < 256 && SDL_PollEvent(&event); ++i) {
  }
}

// Pumps before looking at the clock, so even a wait of 0 handles events once. The last sleep is
// shortened to fit: 50 ms is slept as about 20, 20 and 10.
void WaitPumping(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    PumpWindowEvents();
    auto now = std::chrono::steady_clock::now();
    if (now >= end) {
      return;
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(20)));
  }
}

PlainWindow::~PlainWindow() { Destroy(); }

bool PlainWindow::Create(const std::string& title, bool onTop) {
  // Drops the old picture too, so LoadBitmap has to be called again after a second Create.
  Destroy();
  int width = 0, height = 0;
  if (!DesktopSize(&width, &height)) {
    return false;
  }
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  if (onTop) {
    flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
  }
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, flags);
  if (!window_) {
    return false;
  }
  // Software drawing: the launcher needs no 3D driver.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    // Releases the window as well, so IsCreated does not report one that cannot draw.
    Destroy();
    return false;
  }
  return true;
}

bool PlainWindow::LoadBitmap(const std::string& path) {
  if (!renderer_) {
    return false;
  }
  SDL_Surface* surface = SDL_LoadBMP(path.c_str());
  if (!surface) {
    return false;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  int width = surface->w, height = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) {
    return false;
  }
  // The old picture goes only once the new texture exists; every failure above leaves it in place.
  if (picture_) {
    SDL_DestroyTexture(picture_);
  }
  picture_ = texture;
  pictureWidth_ = width;
  pictureHeight_ = height;
  return true;
}

void PlainWindow::Draw(float level) {
  if (!renderer_) {
    return;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (picture_) {
    // Over the black backdrop, blending towards black is a fade.
    auto mod = static_cast<Uint8>(std::clamp(level, 0.0f, 1.0f) * 255.0f + 0.5f);
    // Multiplies each colour channel by mod/255. Level 0.5 gives 128, so a white pixel is drawn at
    // about half brightness.
    SDL_SetTextureColorMod(picture_, mod, mod, mod);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer_);
}

void PlainWindow::Show(float level) {
  if (!window_) {
    return;
  }
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  PumpWindowEvents();
  Draw(level);
}

void PlainWindow::Fade(float from, float to, int ms) {
  if (!window_) {
    return;
  }
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
    // Progress comes from the clock, not from a count of steps, so slow drawing skips levels
    // instead of lengthening the fade. From 1 to 0 over 500 ms, the level at 125 ms is 0.75. With
    // ms at 0 or below, `to` is drawn once.
    float t = ms > 0 ? std::min(1.0f, static_cast<float>(elapsed) / static_cast<float>(ms)) : 1.0f;
    Draw(from + (to - from) * t);
    PumpWindowEvents();
    if (t >= 1.0f) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
}

void PlainWindow::Hide() {
  if (window_) {
    SDL_HideWindow(window_);
    PumpWindowEvents();
  }
}

// The order matters: destroying a renderer frees its textures, so the picture must go first, and
// the window last. Cleared pointers let Create, the destructor and the owner all call this, in any
// state.
void PlainWindow::Destroy() {
  if (picture_) {
    SDL_DestroyTexture(picture_);
    picture_ = nullptr;
  }
  if (renderer_) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  pictureWidth_ = pictureHeight_ = 0;
}

}  // namespace platform
