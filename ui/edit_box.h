// EditBox: the one-line text input (player names, chat line, save names,
// playlist names). It turns scan codes into characters by the key table of
// the player's keyboard layout, keeps the text inside its text rect by glyph
// widths, and shows a blinking caret while editing. The text is drawn in the
// code page its letters were typed in (Windows-1251 on a Russian layout,
// else Windows-1252); its bytes are kept as typed. Editing starts with a
// click inside and ends with Enter or a click outside (both report through
// OnEditEnd), with Esc (no report) or when the box is moved.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/font.h"
#include "ui/keyboard_layouts.h"
#include "ui/sprite.h"

namespace ui {

class EditBox;
using EditEndCallback = void (*)(EditBox* box);

// The SpriteDesc part is the background picture and the box's rect.
class EditBoxDesc : public SpriteDesc {
 public:
  core::FixedString defaultText;
  core::FloatRect textRect;  // relative to the box's top-left corner
  uint32_t editingColour = 0xFFFFFFFF;
  uint32_t idleColour = 0xFFFFFFFF;
  uint32_t caretColour = 0xFFFFFFFF;
  core::FixedString face = "Arial";
  int size = 18;
  int bold = 0;
  int textFlags = 0;  // unused: the text is always centred vertically
  // Empty, or one of "#", "9", "A", "X" repeated: its length is the longest
  // text typing gives; "9" takes digits only, "A" anything but digits.
  core::FixedString mask;
  int hasBackground = 0;
  EditEndCallback onEditEnd = nullptr;
};

// True while some edit box is being typed in: the frame's keys are text
// then, not commands.
bool AnyEditBoxEditing();

class EditBox : public Control {
 public:
  // Entries of the glyph-width table: characters 32-127, then 192-255.
  static constexpr int kWidthEntries = 160;

  EditBox();
  ~EditBox() override;

  // desc must be an EditBoxDesc; false without a device, font or background.
  int Create(const ControlDesc& desc) override;
  int Render(int keepTransforms) override;
  int HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                  const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
                  int* y, int* wheel, MouseCursor* cursor) override;
  // Types the frame's keys while editing: pressed list first, then repeated.
  // A key that types nothing, or a character the mask refuses, ends the frame's typing.
  void HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                 const uint8_t* released, int length) override;
  void Move(float dx, float dy) override;
  void SetPos(float x, float y) override;
  void SetRect(const core::FloatRect& r) override;
  void SetAlpha(float alpha) override;
  void Release() override;

  // Cuts the last character when the text no longer fits and places the
  // caret line; delta is not used to move the caret.
  void MoveCaret(int delta);
  // The next character or editing code of the current key lists, or 0.
  int TranslateKey();
  // Drawn width of one character byte; bytes with no glyph (control
  // characters) are not drawable and take no width.
  float GlyphWidth(unsigned char c) const;

  struct CaretVertex {
    float x, y, z, rhw;
    uint32_t colour;
  };

  IDirect3DDevice8* device = nullptr;
  int caretIndex = 0;
  float glyphWidths[kWidthEntries] = {};
  CaretVertex caret[2] = {};
  core::FloatRect textRect;          // screen pixels
  core::FloatRect relativeTextRect;  // relative
  core::Timer blinkTimer;
  int pressedPosition = 0;
  int repeatedPosition = 0;
  double blinkPhase = 0.0;
  uint16_t keyboardLayout = 0;
  // Code page the text is drawn in: the player's (PlayerCodePage) at
  // Create, then the layout's that last typed a letter above 127.
  int codePage = platform::kCodePageWestern;
  core::FixedString mask;
  std::unique_ptr<Font> font;
  int editing = 0;
  core::FixedString text;  // owners read (and may set) it directly
  std::unique_ptr<Sprite> background;
  uint32_t editingColour = 0xFFFFFFFF;
  uint32_t idleColour = 0xFFFFFFFF;
  uint32_t caretColour = 0xFFFFFFFF;
  EditEndCallback onEditEnd = nullptr;

 private:
  void RebuildWidths();
  // Draws the text in another code page; the old font stays when the new
  // one cannot be made.
  void SetCodePage(int page);
  void ResetBlink();
  void Insert(int at, char c);
  void Erase(int at);
  void ClampCaret();

  // The key lists of the HandleKey call in progress.
  const uint8_t* keysPressed_ = nullptr;
  const uint8_t* keysRepeated_ = nullptr;
  int keysLength_ = 0;
};

}  // namespace ui
