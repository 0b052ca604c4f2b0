#pragma once
// A headless device with the real font layer, and one frame of mouse or key
// input for a widget, for the tests of the input widgets.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/d3d8/device.h"
#include "ui/control.h"
#include "ui/font.h"
#include "ui/font_cache.h"

namespace inputs {

// Mouse events of the left button in one frame.
enum Button : int {
  kNone = 0,
  kPress = 1,
  kHold = 2,
  kRepeat = 4,
  kRelease = 8,
  kDouble = 16,
};

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = platform::CreateHeadlessDevice(1024, 768);
    ASSERT_NE(device, nullptr);
  }
  void TearDown() override {
    // Widgets are gone by now (members of the test body); the cache with them.
    EXPECT_EQ(ui::TheFontCache, nullptr) << "a font is still held";
    device->Release();
  }

  // One frame of mouse input at (x, y); the position may be moved by the
  // widget and is left in mouseX, mouseY. Returns HandleMouse's result.
  int Mouse(ui::Control& w, int x, int y, int buttons = kNone) {
    uint8_t p[8] = {}, h[8] = {}, rep[8] = {}, rel[8] = {}, d[8] = {};
    if (buttons & kPress) p[0] = ui::kButtonEvent;
    if (buttons & kHold) h[0] = ui::kButtonEvent;
    if (buttons & kRepeat) rep[0] = ui::kButtonEvent;
    if (buttons & kRelease) rel[0] = ui::kButtonEvent;
    if (buttons & kDouble) d[0] = ui::kButtonEvent;
    mouseX = x;
    mouseY = y;
    return w.HandleMouse(p, h, rep, rel, d, 8, &mouseX, &mouseY, &wheel, nullptr);
  }

  // One frame of keys: scan codes pressed and repeated in this frame.
  static void Keys(ui::Control& w, std::initializer_list<int> pressed,
                   std::initializer_list<int> repeated = {}) {
    uint8_t p[256] = {}, h[256] = {}, rep[256] = {}, rel[256] = {};
    int i = 0;
    for (int c : pressed) p[i++] = static_cast<uint8_t>(c);
    i = 0;
    for (int c : repeated) rep[i++] = static_cast<uint8_t>(c);
    w.HandleKey(p, h, rep, rel, 50);
  }

  // Height of "T" in a font, as the list box measures its rows.
  float TextHeight(const char* face, int size) {
    ui::Font font;
    ui::FontDesc desc;
    desc.device = device;
    desc.face = face;
    desc.size = size;
    EXPECT_EQ(font.Create(desc), 1);
    float w = 0, h = 0;
    font.renderer.MeasureText("T", &w, &h);
    return h;
  }

  IDirect3DDevice8* device = nullptr;
  int mouseX = 0;
  int mouseY = 0;
  int wheel = 0;  // WheelTotal
};

}  // namespace inputs
