// The quit question window (leave the program, yes or no), owned by the
// application core as TheExitMenu: built at start-up and after a device
// reset, shown by the main menu's exit button, by Escape on the main menu
// and by the pause menu. While shown it alone takes the input.
#pragma once

#include "ui/base_menu.h"

namespace ui {
class YesNoMenu;
}

namespace screens {

class ExitToWindowsMenu : public ui::BaseMenu {
 public:
  ExitToWindowsMenu();

  // Builds the yes/no panel from its menu.xml keys; 0 on failure.
  int Init() override;
  int Render(int keepTransforms) override;
  int OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
              const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
              int* y, int* wheel, ui::MouseCursor* cursor) override;
  int OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
             const uint8_t* released, int length) override;
  void SetAlpha(float alpha) override;
  void Release() override;
  ~ExitToWindowsMenu() override;

  // Shows the question with No highlighted and Yes not.
  void ShowAsking();
  // The Yes and No buttons' highlight flags (the window's focus state).
  int YesHighlighted() const;
  int NoHighlighted() const;
  void SetHighlights(int yes, int no);

  ui::YesNoMenu* panel = nullptr;

 private:
  // Kept here while no panel exists (before Init, or when it failed).
  int yesHighlight_ = 0;
  int noHighlight_ = 0;
};

// Yes: ends the program the way the current application state ends;
// No: closes the window. Both hide it and click.
void ExitToWindowsYesClick();
void ExitToWindowsNoClick();

}  // namespace screens
