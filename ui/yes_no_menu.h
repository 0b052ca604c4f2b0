// Yes/no panel: a background picture, a question and the Yes and No buttons.
// Tab moves the focus between the two with the move sound; Enter acts on the
// focused one. The owner plays the panel's click sound from its Yes and No
// handlers. Keys act only once the panel has seen the mouse.
#pragma once

#include <memory>

#include "ui/button.h"
#include "ui/sprite.h"

class ISoundObject;

namespace ui {

// Creation record: the SpriteDesc part is the panel's rect and background.
// The button rects are relative to the panel; Create places them at the
// panel's corner and leaves the placed rects in the record.
class YesNoMenuDesc : public SpriteDesc {
 public:
  YesNoMenuDesc();
  ~YesNoMenuDesc() override;

  int hasBackground = 0;
  ButtonDesc yes;
  ButtonDesc no;
  ButtonDesc caption;  // shows the question; takes no mouse input
};

class YesNoMenu : public Control {
 public:
  static constexpr uint8_t kScanTab = 15;

  YesNoMenu();
  ~YesNoMenu() override;

  // desc must be a YesNoMenuDesc. 0 when a part cannot be made or a sound
  // cannot be opened or loaded; throws the sound library's text when a
  // sound object cannot be made at all.
  int Create(const ControlDesc& desc) override;
  // Background, Yes, No, caption; the OnRender result.
  int Render(int keepTransforms) override;
  // Yes, then No (each armed afterwards), then the panel's own rules.
  int HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                  const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
                  int* y, int* wheel, MouseCursor* cursor) override;
  // Tab (pressed, then repeated) toggles the focus; then Enter via the buttons.
  void HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                 const uint8_t* released, int length) override;
  void Move(float dx, float dy) override;
  void SetPos(float x, float y) override;
  void SetRect(const core::FloatRect& r) override;
  void SetAlpha(float alpha) override;
  void Release() override;

  core::FloatRect captionRect;  // relative to the panel
  core::FloatRect yesRect;
  core::FloatRect noRect;
  std::unique_ptr<Sprite> background;
  std::unique_ptr<Button> yesButton;
  std::unique_ptr<Button> noButton;
  std::unique_ptr<Button> captionButton;
  int keysActive = 0;
  ISoundObject* clickSound = nullptr;  // one reference each
  ISoundObject* moveSound = nullptr;

 private:
  void PlaceParts();
  void ReleaseSounds();
};

}  // namespace ui
