// Typed input into the edit box: any default text, mask, layout and key
// lists, frame after frame. The text and caret must stay inside the buffer
// and the mask, and nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/device.h"
#include "platform/font/glyph_font.h"
#include "platform/keyboard_layout.h"
#include "ui/edit_box.h"
#include "ui/font.h"

namespace {

// Reads the input front to back; zeros once it runs out.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
  bool Done() const { return at >= size; }
};

IDirect3DDevice8* Device() {
  static IDirect3DDevice8* device = platform::CreateHeadlessDevice(640, 480);
  return device;
}

// Keeps the font cache alive between inputs so each box reuses the slot.
ui::Font& Keeper() {
  static ui::Font font;
  static bool made = false;
  if (!made) {
    ui::FontDesc d;
    d.device = Device();
    font.Create(d);
    made = true;
  }
  return font;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Keeper();
  Reader in{data, size};
  const uint16_t languages[] = {platform::kLanguageEnglishUS, platform::kLanguageGerman,
                                platform::kLanguageRussian, 2055};
  const uint8_t setup = in.Next();
  platform::OverrideKeyboardLanguage(languages[setup & 3]);

  ui::EditBoxDesc desc;
  desc.device = Device();
  desc.rect = core::FloatRect(10, 10, 630, 50);
  const float width = static_cast<float>(in.Next()) * 8.0f;  // up to about 2000 pixels
  desc.textRect = core::FloatRect(4, 4, 4 + width, 36);
  const char maskKinds[] = {'9', 'A', '#', 'X', 'Z'};
  const int maskLength = in.Next() % 64 * ((setup >> 2) & 1) * 5;
  char mask[400] = {};
  for (int i = 0; i < maskLength; ++i) mask[i] = maskKinds[(setup >> 3) % 5];
  if ((setup >> 6) & 1 && maskLength > 1) mask[maskLength / 2] = '9';  // a mixed mask
  desc.mask = mask;
  char text[400] = {};
  for (int i = 0; i < 399; ++i) {
    const uint8_t c = in.Next();
    if (c == 0) break;
    text[i] = static_cast<char>(c);
  }
  desc.defaultText = text;

  ui::EditBox box;
  Check(box.Create(desc) == 1);
  box.editing = 1;
  for (int frame = 0; frame < 64 && !in.Done(); ++frame) {
    uint8_t pressed[256] = {}, held[256] = {}, repeated[256] = {}, released[256] = {};
    const int np = in.Next() % 12, nr = in.Next() % 12;
    for (int i = 0; i < np; ++i) pressed[i] = in.Next();
    for (int i = 0; i < nr; ++i) repeated[i] = in.Next();
    const uint8_t action = in.Next();
    if (action & 1) {
      uint8_t down[8] = {ui::kButtonEvent}, none[8] = {};
      int x = (action & 2) ? 100 : 700, y = 30, wheel = 0;
      box.HandleMouse(down, none, none, none, none, 8, &x, &y, &wheel, nullptr);
    }
    if (action & 4) box.editing = 1;
    if (action & 8) box.caretIndex = in.Next() - 128;  // an owner's stray caret
    // The player switches layouts between frames: the text's code page and
    // font may change under the typed bytes.
    if (action & 32) platform::OverrideKeyboardLanguage(languages[(action >> 6) & 3]);
    const bool typing = box.editing != 0;
    box.HandleKey(pressed, held, repeated, released, 50);
    if (action & 16) box.Render(1);
    const int length = box.text.Length();
    Check(length <= core::FixedString::MaxLength);
    // A caret an owner put astray is pulled back when the box next types.
    if (typing) Check(box.caretIndex >= 0 && box.caretIndex <= length);
    if (box.mask.Length() > 0) Check(length <= box.mask.Length());
    Check(box.font != nullptr);
    Check(box.codePage == platform::kCodePageWestern || box.codePage == platform::kCodePageCyrillic);
  }
  return 0;
}
