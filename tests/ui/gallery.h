#pragma once
// A picture of every widget in every state, drawn on a real device under
// Xvfb. Each exhibit builds its widgets into one cell of a grid; the board
// draws them all, captures the screen and writes it as a PNG. To show a new
// widget, add an exhibit (see gallery_test.cpp).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/device.h"
#include "platform/display/display.h"
#include "ui/control.h"
#include "ui/label.h"

namespace gallery {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// What an exhibit builds on: the device, and ownership of its widgets.
class Board {
 public:
  explicit Board(IDirect3DDevice8* device) : device_(device) {}
  IDirect3DDevice8* Device() const { return device_; }
  // Keeps the widget until the board goes and draws it with the others, in
  // the order added; before each draw, prepare (if given) sets its state
  // (drawing clears the hover state of buttons).
  template <typename W>
  W* Keep(std::unique_ptr<W> widget, std::function<void(W&)> prepare = nullptr) {
    W* raw = widget.get();
    std::shared_ptr<W> owner(std::move(widget));
    Add(owner, [raw, prepare]() {
      if (prepare) prepare(*raw);
      raw->Render(1);
    });
    return raw;
  }
  // Something that is not a widget: kept alive by owner, drawn by draw.
  void Add(std::shared_ptr<void> owner, std::function<void()> draw) {
    items_.push_back(Item{std::move(owner), std::move(draw)});
  }
  // A small caption in grey under a cell's top edge.
  ui::Label* Caption(const core::FloatRect& where, const char* text);
  void RenderAll();

 private:
  struct Item {
    std::shared_ptr<void> owner;
    std::function<void()> draw;
  };
  IDirect3DDevice8* device_;
  std::vector<Item> items_;
};

// A kWidth x kHeight window with the given title; null (and error) when it
// cannot be made.
platform::DisplayWindow* OpenWindow(const char* title, std::string* error);
// Its device, lit as the interface draws (material colours in blend mode 1);
// null when it cannot be made.
IDirect3DDevice8* OpenDevice(platform::DisplayWindow* window);
// Releases both and leaves them null.
void Close(IDirect3DDevice8** device, platform::DisplayWindow** window);
// The board drawn over the background colour (0xRRGGBB), captured, then shown.
platform::ScreenImage Draw(Board& board, uint32_t background);

// Where one lit (non-background) region lies in a picture.
struct Extent {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
  bool Empty() const { return count == 0; }
};
// Lit pixels inside the area: any channel above threshold over the
// background colour (0xRRGGBB).
Extent LitExtent(const platform::ScreenImage& image, const core::FloatRect& area,
                 uint32_t background, int threshold = 40);

}  // namespace gallery
