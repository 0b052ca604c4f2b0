// Texts fitted to their place: any bytes as a message or a name (names come
// from settings files, saved games and network partners), in any box. No
// line of what is drawn may be wider than the box, and nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/d3d8/device.h"
#include "platform/font/glyph_font.h"
#include "ui/font.h"

namespace {

IDirect3DDevice8* Device() {
  static IDirect3DDevice8* device = platform::CreateHeadlessDevice(640, 480);
  return device;
}

// One renderer a code page, kept between inputs.
ui::FontRenderer& Renderer(int codePage) {
  static ui::FontRenderer western, cyrillic;
  static bool made = false;
  if (!made) {
    western.Init(Device(), core::FixedString("Arial"), 16, 1, 0, platform::kCodePageWestern);
    cyrillic.Init(Device(), core::FixedString("Arial"), 16, 0, 0, platform::kCodePageCyrillic);
    made = true;
  }
  return codePage == platform::kCodePageCyrillic ? cyrillic : western;
}

// Every line of text no wider than width.
void CheckLines(const ui::FontRenderer& font, const core::FixedString& fitted, float width) {
  for (const char* line = fitted.CStr(); line != nullptr; line = std::strchr(line, '\n')) {
    if (*line == '\n') ++line;
    if (font.LineWidth(line) > width + 0.001f) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int codePage = (data[0] & 1) ? platform::kCodePageCyrillic : platform::kCodePageWestern;
  ui::FontRenderer& font = Renderer(codePage);
  const float width = static_cast<float>(data[1]) * 4.0f;   // up to about 1000 pixels
  const float height = static_cast<float>(data[2]) * 0.5f;  // up to about seven lines
  const size_t split = 4 + (size - 4) * data[3] / 256;
  // The text ends at its first zero byte, as a stored name does.
  const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
  const std::string name(reinterpret_cast<const char*>(data + 4), split - 4);
  const std::string rest(reinterpret_cast<const char*>(data + split), size - split);

  CheckLines(font, ui::FitText(font, core::FixedString(text.c_str()), width, height), width);
  const core::FixedString shortened =
      ui::FitName(font, core::FixedString(name.c_str()), core::FixedString(rest.c_str()), width, height);
  CheckLines(font, shortened, width);
  return 0;
}
