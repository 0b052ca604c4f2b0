// The result panel: slides down from above the screen at the end of a frame
// or of the match with a title, the outcome line, both names and their
// frames won, and a button that closes it.
//
// The game session owns the one instance (Init once per game). After the
// referee ends a frame or the match it calls SetResults; while the panel is
// visible it feeds it the mouse and keys and calls Animate every frame, and
// reads visible and MatchOver to learn that it was closed and what follows.
// A network thread may call Reset under the session's lock.
#pragma once

#include <memory>

#include "core/value_types.h"
#include "rules/common/records.h"
#include "ui/base_menu.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/sprite.h"

namespace screens {

class WinsMenu : public ui::BaseMenu {
 public:
  static constexpr int kTextLength = 99;
  static constexpr int kLineLength = 199;
  static constexpr int kWidgetCount = 8;

  WinsMenu();
  ~WinsMenu() override;

  // Hidden; builds the eight widgets and reads the texts. False at the
  // first widget that cannot be made.
  int Init() override;
  // Init on a given device (the program's device is Direct3DUnit's).
  int InitOn(IDirect3DDevice8* device);
  int Render(int keepTransforms) override;
  // A press strictly inside the close button closes the panel. 1.
  int OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
              const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
              int* y, int* wheel, ui::MouseCursor* cursor) override;
  // Enter, keypad Enter or Space closes the panel.
  int OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
             const uint8_t* released, int length) override;
  // The slide in: one second of frame time. Always 0.
  int Animate(int direction, float dt) override;
  void SetAlpha(float alpha) override;
  void Release() override;

  // Fills and shows the panel; matchOver 1 after the match, 0 after a frame.
  void SetResults(const rules::MatchState* match, int matchOver);
  // Closes the panel and puts every widget back above the screen.
  void Reset();
  void LoadTexts();

  std::unique_ptr<ui::Sprite> panel;
  std::unique_ptr<ui::Button> closeButton;
  std::unique_ptr<ui::Label> title;
  std::unique_ptr<ui::Label> resultLine;
  std::unique_ptr<ui::Label> names[2];
  std::unique_ptr<ui::Label> frames[2];
  int MatchOver = 0;
  // mes1, mes2, mes4, mes3, mes6, mes5, in this order.
  core::FixedString texts[6];
  float slideProgress = 0.0f;
  float slideEnd = 1.0f;

 private:
  // The widgets in layout order, with their design rects.
  ui::Control* Widget(int i) const;
  void Place(float offset);
};

}  // namespace screens
