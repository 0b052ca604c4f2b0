// Main menu: the first screen after start-up and after every game; a
// picture panel and seven buttons (new game, network game, load game,
// options, credits, exit, and continue while a game is kept).
#pragma once

#include "ui/base_menu.h"
#include "screens/menu_widgets.h"

namespace ui {
class Button;
class Sprite;
}  // namespace ui

namespace screens {

class MainMenu : public ui::BaseMenu {
 public:
  MainMenu();
  int Init() override;
  int Render(int keepTransforms) override;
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
  ~MainMenu() override;

  static constexpr int kButtons = 7;
  ui::Sprite* panel = nullptr;
  ui::Button* buttons[kButtons] = {};  // But1 .. But7

 private:
  void UpdateHighlights();
  MenuSlide slide_;
};

extern MainMenu* TheMainMenu;

}  // namespace screens
