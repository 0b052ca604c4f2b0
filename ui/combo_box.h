// ComboBox: a drop-down choice made of a value field (image button) that
// shows the chosen item's text and icon, an arrow button, and a list box
// that opens below them. The current value is always the list's selection.
#pragma once

#include <memory>

#include "ui/button.h"
#include "ui/list_box.h"

namespace ui {

// Only the rect, device, visible flag, hint and callbacks of the SpriteDesc
// part are used: the combo has no picture of its own.
class ComboBoxDesc : public SpriteDesc {
 public:
  ComboBoxDesc();

  ImageButtonDesc valueField;  // rect relative to the combo's top-left corner
  ButtonDesc arrow;            // rect relative to the combo's top-left corner
  ListBoxDesc list;            // rect in screen pixels
  int initialSelection = -1;
  int partsHint = 0;  // the parts offer the combo's hint text
  SelectCallback onSelect = nullptr;
};

class ComboBox : public Control {
 public:
  ComboBox() = default;
  ~ComboBox() override;

  // desc must be a ComboBoxDesc; false without a device or when a part
  // fails. Does not call OnCreate.
  int Create(const ControlDesc& desc) override;
  // Value field, arrow, then the list while open.
  int Render(int keepTransforms) override;
  int HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                  const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
                  int* y, int* wheel, MouseCursor* cursor) override;
  // Down opens; while open Home/Up/End/Down move, Esc or Enter choose and close.
  void HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                 const uint8_t* released, int length) override;
  // Moving closes an open list and reports its selection.
  void Move(float dx, float dy) override;
  void SetPos(float x, float y) override;
  void SetRect(const core::FloatRect& r) override;  // does nothing
  void SetAlpha(float alpha) override;
  void Release() override;
  virtual void Clear();
  virtual void AddItem(int value, const core::FixedString& text);
  virtual void AddItemIcon(const core::FixedString& file);

  bool IsOpen() const { return list && list->visible; }

  core::FloatRect arrowRect;  // screen pixels
  core::FloatRect valueRect;  // screen pixels
  int active = 0;
  std::unique_ptr<ListBox> list;
  std::unique_ptr<ImageButton> valueField;
  std::unique_ptr<Button> arrow;
  SelectCallback onSelect = nullptr;

 private:
  void Open();
  void Close();
  // Icon file shown in the value field, so it is loaded only on a change.
  core::FixedString shownIcon;
};

}  // namespace ui
