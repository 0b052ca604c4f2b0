/*
 * Turns a rectangle in 1024 x 768 design units into a text label, or null without a device or when
 * the label cannot be created.
 */
#include "game/ingame_windows.h"

#include <string>

#include "core/globals.h"

namespace game {

namespace {

// With no scale set yet, the screen width gives it, so 1280 pixels make 1.25; with no width
// either, it is 1.
float ScaleX() { return core::ScaleX > 0.0f ? core::ScaleX : (core::ScreenWidth > 0 ? core::ScreenWidth / 1024.0f : 1.0f); }
float ScaleY() { return core::ScaleY > 0.0f ? core::ScaleY : (core::ScreenHeight > 0 ? core::ScreenHeight / 768.0f : 1.0f); }

}  // namespace

std::unique_ptr<ui::Label> MakeTextLine(IDirect3DDevice8* device, float left, float top, float right, float bottom,
                                        int size, uint32_t colour, int flags) {
  if (device == nullptr) return nullptr;
  ui::LabelDesc desc;
  desc.device = device;
  desc.rect = core::FloatRect(left * ScaleX(), top * ScaleY(), right * ScaleX(), bottom * ScaleY());
  desc.size = size;
  desc.bold = 1;
  desc.colourEnabled = desc.colourDisabled = desc.colourHighlight = colour;
  desc.textFlags = flags;
  auto label = std::make_unique<ui::Label>();
  if (!label->Create(desc)) return nullptr;
  return label;
}

}  // namespace game
