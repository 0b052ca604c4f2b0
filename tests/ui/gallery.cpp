/*
 * Draws a board of widgets on a real window and measures what became visible. OpenWindow comes
 * first, OpenDevice builds on its window, and Draw renders the board's items and returns the
 * captured picture. LitExtent then works on that picture alone, without the device. Close ends the
 * run.
 */
#include "tests/ui/gallery.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace gallery {

// The board owns the label, so the returned pointer is good only while the board lives; it is null
// if Create fails.
ui::Label* Board::Caption(const core::FloatRect& where, const char* text) {
  auto label = std::make_unique<ui::Label>();
  ui::LabelDesc d;
  d.device = device_;
  d.rect = core::FloatRect(where.left, where.top, where.right, where.top + 16);
  d.caption = text;
  d.size = 9;
  d.textFlags = 0;
  d.colourEnabled = 0xFF9098A0;
  if (!label->Create(d)) return nullptr;
  return Keep(std::move(label));
}

void Board::RenderAll() {
  for (Item& item : items_) item.draw();
}

platform::DisplayWindow* OpenWindow(const char* title, std::string* error) {
  // The size repeats kWidth and kHeight as text and has to change with them.
  setenv("TARNVIK_WINDOW", "1024x768", 1);
  return platform::CreateMainWindow(title, error);
}

IDirect3DDevice8* OpenDevice(platform::DisplayWindow* window) {
  D3DDISPLAYMODE mode{kWidth, kHeight, 60, D3DFMT_X8R8G8B8};
  IDirect3DDevice8* device = platform::CreateDevice(window, mode);
  if (device == nullptr) return nullptr;
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  return device;
}

void Close(IDirect3DDevice8** device, platform::DisplayWindow** window) {
  // The device was created on the window, so it goes first.
  if (*device != nullptr) (*device)->Release();
  *device = nullptr;
  if (*window != nullptr) platform::DestroyMainWindow(*window);
  *window = nullptr;
}

platform::ScreenImage Draw(Board& board, uint32_t background) {
  IDirect3DDevice8* device = board.Device();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | background, 1.0f, 0);
  device->BeginScene();
  board.RenderAll();
  device->EndScene();
  platform::ScreenImage image;
  // Captured before Present, after which the back buffer's contents may no longer be defined.
  EXPECT_TRUE(SUCCEEDED(device->CaptureBackBuffer(&image)));
  device->Present(nullptr, nullptr, nullptr, nullptr);
  return image;
}

Extent LitExtent(const platform::ScreenImage& image, const core::FloatRect& area,
                 uint32_t background, int threshold) {
  Extent e;
  const int x0 = std::max(0, static_cast<int>(area.left));
  const int y0 = std::max(0, static_cast<int>(area.top));
  // The end is exclusive, hence the added 1: a right edge of 10.5 still includes column 10.
  const int x1 = std::min(image.width, static_cast<int>(area.right) + 1);
  const int y1 = std::min(image.height, static_cast<int>(area.bottom) + 1);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = image.Pixel(x, y);
      int diff = 0;
      for (int shift = 0; shift < 24; shift += 8)
        diff = std::max(diff, std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                       static_cast<int>((background >> shift) & 0xFF)));
      // The largest channel difference decides: 0x4A against 0x20 is 42, lit at a threshold of 40.
      if (diff <= threshold) continue;
      e.left = std::min(e.left, x);
      e.right = std::max(e.right, x);
      e.top = std::min(e.top, y);
      e.bottom = std::max(e.bottom, y);
      ++e.count;
    }
  }
  return e;
}

}  // namespace gallery
