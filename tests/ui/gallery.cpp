#include "tests/ui/gallery.h"

#include <algorithm>
#include <cstdlib>

namespace gallery {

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

Extent LitExtent(const platform::ScreenImage& image, const core::FloatRect& area,
                 uint32_t background, int threshold) {
  Extent e;
  const int x0 = std::max(0, static_cast<int>(area.left));
  const int y0 = std::max(0, static_cast<int>(area.top));
  const int x1 = std::min(image.width, static_cast<int>(area.right) + 1);
  const int y1 = std::min(image.height, static_cast<int>(area.bottom) + 1);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = image.Pixel(x, y);
      int diff = 0;
      for (int shift = 0; shift < 24; shift += 8)
        diff = std::max(diff, std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                       static_cast<int>((background >> shift) & 0xFF)));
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
