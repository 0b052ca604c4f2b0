/*
 * Draws the pointer picture and, once the pointer has rested, a hint box sized to its text just
 * below it. Each frame SetPos lays out both parts and a widget may call SetHint, and Render must
 * come after them: it draws, uses up the frame's offer and records the position that the next
 * frame is compared with. Rest time is summed in Render from a clock giving seconds since its last
 * call, so RestartWait also has to restart that clock.
 */
#include "ui/mouse_cursor.h"

#include <cstring>

#include "ui/font.h"
#include "ui/sprite.h"

namespace ui {

MouseCursorDesc::MouseCursorDesc() {
  std::memset(&pointerMaterial, 0, sizeof pointerMaterial);
  std::memset(&hintMaterial, 0, sizeof hintMaterial);
  hintFace.Assign("Arial");
}
MouseCursorDesc::~MouseCursorDesc() = default;

MouseCursor::MouseCursor() = default;
MouseCursor::~MouseCursor() { Release(); }

int MouseCursor::Create(const MouseCursorDesc& desc) {
  pointer.reset();
  hintBox.reset();
  hintFont.reset();
  if (hintPlate_ != nullptr) {
    hintPlate_->Release();
    hintPlate_ = nullptr;
  }
  if (desc.device == nullptr) return 0;

  SpriteDesc sd;
  sd.device = desc.device;
  sd.alphaTexture = desc.pointerAlpha;
  sd.material = desc.pointerMaterial;
  sd.textureFile = desc.pointerFile;
  sd.blendMode = desc.pointerBlendMode;
  sd.rect = desc.pointerRect;
  pointer = std::make_unique<Sprite>();
  if (!pointer->Create(sd)) return 0;

  // The same record serves the second sprite, so the box starts with the pointer's rect until
  // SetPos gives it its own.
  sd.material = desc.hintMaterial;
  sd.alphaTexture = desc.hintAlpha;
  sd.textureFile = desc.hintFile;
  sd.blendMode = desc.hintBlendMode;
  hintBox = std::make_unique<Sprite>();
  if (!hintBox->Create(sd)) return 0;
  if (desc.hintFile.Length() == 0) MakeHintPlate(desc.device);

  FontDesc fd;
  fd.size = desc.hintSize;
  fd.bold = 0;
  fd.face = desc.hintFace;
  fd.device = desc.device;
  hintFont = std::make_unique<Font>();
  if (!hintFont->Create(fd)) return 0;

  hintColour = desc.hintColour;
  shown = 0;
  pointerRect = desc.pointerRect;
  hintText.Assign("");
  IDirect3DSurface8* depth = nullptr;
  if (SUCCEEDED(desc.device->GetDepthStencilSurface(&depth)) && depth != nullptr) {
    D3DSURFACE_DESC surface;
    std::memset(&surface, 0, sizeof surface);
    depth->GetDesc(&surface);
    // GetDepthStencilSurface adds a reference, which must be given back here or the surface stays
    // alive across a device reset.
    depth->Release();
    screenWidth = static_cast<int>(surface.Width);
    screenHeight = static_cast<int>(surface.Height);
  }
  return 1;
}

void MouseCursor::MakeHintPlate(IDirect3DDevice8* device) {
  constexpr uint32_t kPlate = 0xE0181410;  // dark brown, slightly see-through
  if (FAILED(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &hintPlate_)) ||
      hintPlate_ == nullptr) {
    hintPlate_ = nullptr;
    return;
  }
  D3DLOCKED_RECT locked;
  if (SUCCEEDED(hintPlate_->LockRect(0, &locked, nullptr, 0)) && locked.pBits != nullptr) {
    for (int y = 0; y < 2; ++y) {
      // Rows are Pitch bytes apart, which may be more than the 8 bytes of two pixels.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      row[0] = row[1] = kPlate;
    }
    hintPlate_->UnlockRect(0);
  }
  hintBox->ShareTexture(hintPlate_);
  hintBox->texture.alphaTexture = 1;
}

void MouseCursor::Release() {
  pointer.reset();
  hintBox.reset();
  hintFont.reset();
  if (hintPlate_ != nullptr) {
    hintPlate_->Release();
    hintPlate_ = nullptr;
  }
  restTimer.Reset();
  hintText.Assign("");
  shown = 0;
  waiting = 0;
  hintColour = 0xFFFFFFFF;
}

void MouseCursor::RestartWait() {
  waiting = 1;
  restTime = 0.0f;
  restTimer.Reset();
  // The returned seconds are dropped on purpose, since they belong to the time before the restart.
  if (restClock) restClock();  // starts the injected clock's interval afresh
}

void MouseCursor::SetPos(float x, float y) {
  pointerRect.Set(x, y, x + pointerRect.width, y + pointerRect.height);
  if (pointer) pointer->SetPos(x, y);
  float w = 0.0f;
  float h = 0.0f;
  if (hintFont) hintFont->renderer.MeasureText(hintText, &w, &h);
  const float boxW = w + 8.0f;
  const float boxH = h + 4.0f;
  // A 32 by 32 pointer at (100, 50) with text measuring 60 by 12 gives a box from (116, 83) to
  // (184, 99).
  const float left = pointerRect.left + pointerRect.width / 2.0f;
  const float top = pointerRect.bottom + 1.0f;
  hintRect.Set(left, top, left + boxW, top + boxH);
  if (hintBox) hintBox->SetRect(hintRect);
}

void MouseCursor::SetHint(const core::FixedString& text) {
  hintOffered = 1;
  // Offering the same text every frame must not restart the wait, or the hint would never fall
  // due.
  if (text.Equals(hintText)) return;
  hintText = text;
  RestartWait();
}

bool MouseCursor::HintDue() const {
  return shown && hintOffered && !waiting && pointerRect.left == lastX &&
         pointerRect.top == lastY && hintText.Length() > 0;
}

void MouseCursor::Render() {
  if (!shown) return;
  if (waiting) {
    restTime += static_cast<float>(restClock ? restClock() : restTimer.Elapsed());
    // With frames of 0.25 s the fourth reaches exactly 1.0 and still waits; the fifth ends it.
    if (restTime > kHintDelay) waiting = 0;
  }
  if (pointer) pointer->Render(1);

  if (HintDue() && hintBox && hintFont) {
    const float w = hintRect.width;
    float left = pointerRect.left + pointerRect.width / 2.0f;
    // On a screen 800 wide, a box 68 wide starting at 780 is moved left to 732.
    if (left + w > static_cast<float>(screenWidth)) left = static_cast<float>(screenWidth) - w;
    hintRect.Set(left, hintRect.top, left + w, hintRect.bottom);
    hintBox->SetRect(hintRect);
    hintBox->Render(1);
    hintFont->DrawText(hintText, hintRect, hintColour, 5);
  }
  // Forgetting a text nobody offered makes its next offer count as new, so it waits its full time
  // again.
  if (!hintOffered) hintText.Assign("");
  if (pointerRect.left != lastX || pointerRect.top != lastY) RestartWait();
  hintOffered = 0;
  lastX = pointerRect.left;
  lastY = pointerRect.top;
}

}  // namespace ui
