// Credits: the makers of the game as a column of lines that rise over a
// panel, fading in from the bottom of the text area and out at its top;
// Back returns to the main menu.
#pragma once

#include "core/value_types.h"
#include "screens/menu_widgets.h"
#include "ui/base_menu.h"

namespace ui {
class Button;
class Font;
class Sprite;
}  // namespace ui

namespace screens {

struct CreditLine {
  core::FloatRect rect;     // screen pixels
  core::FixedString text;
  int title = 0;            // 1: role line (title font and colour)
  float alpha = 0.0f;       // 0..255
  uint32_t colour = 0;      // ARGB; alpha byte follows `alpha`
};

class CreditsMenu : public ui::BaseMenu {
 public:
  CreditsMenu();
  int Init() override;
  int Render(int keepTransforms) override;
  // The Back button, then one scroll step.
  int OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
              const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
              int* y, int* wheel, ui::MouseCursor* cursor) override;
  int OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
             const uint8_t* released, int length) override;
  int Animate(int direction, float dt) override;
  void SetAlpha(float alpha) override;
  void Release() override;
  void PrepareEnterForward() override;
  void PrepareEnterBack() override;
  ~CreditsMenu() override;

  // One scroll step of dt seconds (the mouse pass calls it with the timer).
  void Scroll(float dt);

  static constexpr int kLines = 18;
  core::FloatRect textArea;
  ui::Sprite* panel = nullptr;
  ui::Button* backButton = nullptr;
  ui::Font* titleFont = nullptr;
  ui::Font* textFont = nullptr;
  uint32_t titleColour = 0xFFFFFFFF;
  uint32_t textColour = 0xFFFFFFFF;
  CreditLine lines[kLines];
  int lineCount = 0;
  float scrollSpeed = 50.0f;  // pixels per second
  int firstShown = 0;
  int lastShown = -1;

 private:
  void LayOutLines();
  void Prepare(float startTop);
  float fadeRate_ = 0.0f;
  MenuSlide slide_;
  core::Timer timer_;
};

extern CreditsMenu* TheCreditsMenu;

}  // namespace screens
