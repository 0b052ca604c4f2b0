// Player menu: the first step of a new local game. The two names, whether
// the second player is a person or the computer, and the computer's level;
// next stores them and goes on to the game selection, back stores them and
// returns to the main menu.
#pragma once

#include "core/value_types.h"
#include "screens/menu_choices.h"
#include "screens/menu_widgets.h"
#include "ui/base_menu.h"

namespace ui {
class Button;
class CheckBox;
class EditBox;
class Sprite;
}  // namespace ui

namespace screens {

class PlayerMenu : public ui::BaseMenu {
 public:
  PlayerMenu();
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
  ~PlayerMenu() override;

  // The widgets' present choices.
  PlayerChoices Choices() const;

  ui::Button* backButton = nullptr;
  ui::Button* nextButton = nullptr;
  ui::Sprite* panel = nullptr;
  ui::Button* namePanel = nullptr;
  ui::Button* name1Label = nullptr;
  ui::EditBox* name1Box = nullptr;
  ui::Button* name2Label = nullptr;
  ui::EditBox* name2Box = nullptr;
  ui::CheckBox* humanBox = nullptr;
  ui::Button* computerLabel = nullptr;
  ui::CheckBox* computerBox = nullptr;
  ui::Button* novichekLabel = nullptr;
  ui::CheckBox* novichekBox = nullptr;
  ui::Button* masterLabel = nullptr;
  ui::CheckBox* masterBox = nullptr;
  ui::Button* expertLabel = nullptr;
  ui::CheckBox* expertBox = nullptr;

 private:
  bool Editing() const;
  void UpdateButtons(bool idle);
  MenuSlide slide_;
};

extern PlayerMenu* ThePlayerMenu;
extern core::FixedString DefaultNamePlayer1;
extern core::FixedString DefaultNamePlayer2;

}  // namespace screens
