// TextArea: a long text word-wrapped into at most 200 lines of its width,
// scrolled by an optional vertical Slayder, the wheel and the arrow keys.
// Text is added paragraph by paragraph or continued on the last line;
// nothing is edited.
#pragma once

#include <memory>

#include "ui/font.h"
#include "ui/slayder.h"
#include "ui/sprite.h"

namespace ui {

// The SpriteDesc part is the background picture and the area's rect.
class TextAreaDesc : public SpriteDesc {
 public:
  TextAreaDesc();

  int hasScrollBar = 0;
  SlayderDesc scrollBar;  // rect relative to the area
  int hasBackground = 0;
  core::FloatRect textArea;  // relative
  FontDesc font;             // "Arial" 20
  int textFlags = 0;         // unused: lines are always centred vertically
  uint32_t textColour = 0xFFFFFFFF;
  int indent = 5;  // pixels, left and right of each line
};

class TextArea : public Control {
 public:
  static constexpr int kMaxLines = 200;

  TextArea();
  ~TextArea() override;

  // desc must be a TextAreaDesc; false without a device or when a part fails.
  int Create(const ControlDesc& desc) override;
  int Render(int keepTransforms) override;
  int HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                  const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
                  int* y, int* wheel, MouseCursor* cursor) override;
  // Home, Up, End, Down scroll while the area has focus.
  void HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                 const uint8_t* released, int length) override;
  void Move(float dx, float dy) override;
  void SetPos(float x, float y) override;
  void SetRect(const core::FloatRect& r) override;
  void SetAlpha(float alpha) override;
  void Release() override;
  virtual void Clear();
  // Continues the current line after one space.
  virtual void AppendText(const char* text);
  // Starts a new paragraph (a new line unless the current one is empty).
  virtual void AddLine(const char* text);
  // Line i as it is drawn.
  const char* DrawnText(int i) const;

  core::FloatRect scrollBarRect;     // relative
  core::FloatRect textArea;          // screen pixels
  core::FloatRect relativeTextArea;  // relative
  int rows = 0;
  int top = 0;
  std::unique_ptr<Font> font;
  int indent = 5;
  float rowHeight = 0.0f;
  float lastWheel = 0.0f;
  int currentLineLength = 0;
  int currentLine = 0;
  std::unique_ptr<Sprite> background;
  std::unique_ptr<Slayder> scrollBar;
  core::FixedString lines[kMaxLines];
  // Set where a line carries on a paragraph the width broke: its leading
  // space separated it from the line above and is not drawn.
  bool continued[kMaxLines] = {};
  int lineCount = 0;
  int keyboardFocus = 0;
  uint32_t textColour = 0xFFFFFFFF;

 private:
  // Wraps text's words onto the lines, starting from `line`.
  void Wrap(core::FixedString line, const char* text);
  float Width(const char* text) const;
  void SetScrollValue(int v);
};

}  // namespace ui
