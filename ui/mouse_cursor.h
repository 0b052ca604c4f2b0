// Mouse pointer picture with widget hints. Owned by the application core
// (TheCursor): created at start-up and after a device reset, moved to the
// input position every frame, drawn last. Widgets offer their hint text
// from HandleMouse; it appears under the pointer once the pointer has
// rested more than a second, and goes as soon as it moves.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/value_types.h"
#include "platform/d3d8/d3d8.h"

namespace ui {

class Font;
class Sprite;

// Creation record of the MouseCursor.
class MouseCursorDesc {
 public:
  MouseCursorDesc();
  virtual ~MouseCursorDesc();

  D3DMATERIAL8 pointerMaterial;
  int pointerBlendMode = 0;
  core::FloatRect pointerRect;          // pointer size in pixels, at (0, 0)
  core::FixedString pointerFile;
  IDirect3DDevice8* device = nullptr;   // required; not owned
  int pointerAlpha = 0;                 // blend the picture's alpha channel
  D3DMATERIAL8 hintMaterial;
  int hintBlendMode = 0;
  core::FixedString hintFile;
  int hintAlpha = 0;
  uint32_t hintColour = 0xFFFFFFFF;     // ARGB
  core::FixedString hintFace;           // "Arial"
  int hintSize = 10;                    // points
};

class MouseCursor {
 public:
  // A hint appears after the pointer has rested longer than this (s).
  static constexpr float kHintDelay = 1.0f;

  MouseCursor();
  MouseCursor(const MouseCursor&) = delete;
  MouseCursor& operator=(const MouseCursor&) = delete;

  // Builds pointer, hint box and hint font; 0 without a device or when a
  // part cannot be made. Not shown yet.
  virtual int Create(const MouseCursorDesc& desc);
  // Frees the parts; the hint is forgotten and the cursor hidden.
  virtual void Release();
  // Draws pointer and hint while shown, and steps the rest timing.
  virtual void Render();
  // A widget under the pointer offers its hint for this frame.
  virtual void SetHint(const core::FixedString& text);
  // Pointer top-left corner in pixels.
  virtual void SetPos(float x, float y);
  virtual ~MouseCursor();

  // Whether Render would draw the hint now (shown, offered, rested, still).
  bool HintDue() const;

  core::FloatRect hintRect;
  core::Timer restTimer;
  int waiting = 0;
  int hintOffered = 0;
  float restTime = 0.0f;
  core::FloatRect pointerRect;
  core::FixedString hintText;
  int screenWidth = 0;
  int screenHeight = 0;
  float lastX = 0.0f;
  float lastY = 0.0f;
  int shown = 0;  // set by the application core; nothing is drawn while 0
  std::unique_ptr<Sprite> pointer;
  std::unique_ptr<Sprite> hintBox;
  std::unique_ptr<Font> hintFont;
  uint32_t hintColour = 0xFFFFFFFF;

  // Seconds since its previous call; restTimer when empty. Tests give a
  // clock of their own.
  std::function<double()> restClock;

 private:
  void RestartWait();
  // A dark plate behind the hint when no hint picture is given: a box left
  // without a picture draws blank white, and the light hint text on it
  // could not be read.
  void MakeHintPlate(IDirect3DDevice8* device);

  IDirect3DTexture8* hintPlate_ = nullptr;
};

}  // namespace ui
