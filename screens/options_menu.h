// Options: display mode, quality, interface sounds, sound and music volume.
// Apply stores them and asks the core to re-create the device in the chosen
// mode (the interface comes back on this screen); back stores them and
// returns to the main menu.
#pragma once

#include "screens/menu_choices.h"
#include "screens/menu_widgets.h"
#include "ui/base_menu.h"

namespace ui {
class Button;
class CheckBox;
class ListBox;
class Slayder;
class Sprite;
}  // namespace ui

namespace screens {

class OptionsMenu : public ui::BaseMenu {
 public:
  OptionsMenu();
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
  ~OptionsMenu() override;

  OptionsChoices Choices() const;

  ui::Sprite* panel = nullptr;
  ui::Button* namePanel = nullptr;
  ui::Button* musicLabel = nullptr;
  ui::Button* soundLabel = nullptr;
  ui::Button* modeListLabel = nullptr;
  ui::Slayder* musicSlider = nullptr;
  ui::Slayder* soundSlider = nullptr;
  ui::ListBox* modeList = nullptr;
  ui::Button* backButton = nullptr;
  ui::Button* applyButton = nullptr;
  ui::CheckBox* soundBox = nullptr;
  ui::Button* soundBoxLabel = nullptr;
  ui::CheckBox* qualityBox = nullptr;
  ui::Button* qualityBoxLabel = nullptr;

 private:
  void CopySoundSettings();
  void UpdateButtons(bool arm);
  MenuSlide slide_;
};

extern OptionsMenu* TheOptionsMenu;

}  // namespace screens
