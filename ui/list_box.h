// ListBox: up to 200 text items in rows of equal height, one selected,
// scrolled by an optional vertical Slayder, the wheel and the arrow keys.
// Each item has a value, which also names its icon among the added icons.
#pragma once

#include <memory>

#include "ui/font.h"
#include "ui/slayder.h"
#include "ui/sprite.h"

namespace ui {

class ListBox;
// index is the new selection (-1 none); x, y the pointer, or 0, 0 for a key.
using SelectCallback = void (*)(Control* widget, float x, float y, int index);

// The SpriteDesc part is the background picture and the list's rect.
class ListBoxDesc : public SpriteDesc {
 public:
  ListBoxDesc();

  int showIcons = 0;
  int hasScrollBar = 0;
  SlayderDesc scrollBar;  // rect relative to the list
  int hasBackground = 0;
  core::FloatRect textArea;  // relative: where rows are drawn
  int hasSelectionPicture = 0;
  D3DMATERIAL8 selectionMaterial;
  int selectionBlendMode = 0;
  core::FloatRect selectionRect;  // relative
  core::FixedString selectionFile;
  int selectionAlphaTexture = 0;
  FontDesc font;  // "Arial" 20
  int textFlags = 0;  // unused: rows are always centred vertically
  uint32_t textColour = 0xFFFFFFFF;
  uint32_t markedColour = 0xFFFFFFFF;
  int markRow = 0;
  int textIndent = 5;  // pixels
  SelectCallback onSelect = nullptr;
  int rowHints = 0;
};

class ListBox : public Control {
 public:
  static constexpr int kMaxItems = 200;

  ListBox();
  ~ListBox() override;

  // desc must be a ListBoxDesc; false without a device or when a part fails.
  int Create(const ControlDesc& desc) override;
  int Render(int keepTransforms) override;
  // Rows are picked by press, hold and double click; the wheel scrolls.
  int HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                  const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
                  int* y, int* wheel, MouseCursor* cursor) override;
  // Home, Up, End, Down move the selection while the list has focus.
  void HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                 const uint8_t* released, int length) override;
  void Move(float dx, float dy) override;
  void SetPos(float x, float y) override;
  // Scales the parts by the change of the background picture's size.
  void SetRect(const core::FloatRect& r) override;
  void SetAlpha(float alpha) override;
  void Release() override;
  // Empties the items; icon pictures stay until their slot is reused.
  virtual void Clear();
  // Appends an item; ignored once 200 are held.
  virtual void AddItem(int value, const core::FixedString& text);
  // Adds icon number iconCount from a picture file; ignored once 200 exist.
  virtual void AddItemIcon(const core::FixedString& file);

  // The rect of shown row i (an item index), in screen pixels.
  core::FloatRect RowRect(int i) const;

  core::FloatRect scrollBarRect;     // relative
  core::FloatRect textArea;          // screen pixels
  core::FloatRect relativeTextArea;  // relative
  core::FloatRect relativeSelectionRect;
  core::FloatRect selectionRect;     // screen pixels
  int rows = 0;
  int top = 0;
  std::unique_ptr<Font> font;
  int textIndent = 5;
  float rowHeight = 0.0f;
  float lastWheel = 0.0f;
  std::unique_ptr<Sprite> background;
  std::unique_ptr<Sprite> selectionPicture;
  std::unique_ptr<Slayder> scrollBar;
  int showIcons = 0;
  float iconAlpha = 0.0f;
  int markRow = 0;
  int markedRow = -1;  // set by the owner
  SelectCallback onSelect = nullptr;
  std::unique_ptr<Sprite> icons[kMaxItems];
  core::FixedString texts[kMaxItems];
  core::FixedString iconFiles[kMaxItems];
  int values[kMaxItems] = {};
  int count = 0;
  int iconCount = 0;
  int selection = -1;  // owners read it directly
  int keyboardFocus = 0;
  uint32_t textColour = 0xFFFFFFFF;
  uint32_t markedColour = 0xFFFFFFFF;
  SpriteDesc iconDesc;
  int rowHints = 0;

 private:
  void PickRow(float x, float y);
  void SetScrollRange(float maximum);
  void SetScrollValue(int v);
  void ClampTop();
};

}  // namespace ui
