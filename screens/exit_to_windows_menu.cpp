#include "screens/exit_to_windows_menu.h"

#include "core/app.h"
#include "screens/interface_manager.h"

namespace screens {

void (*GameExitRequest)() = nullptr;

ExitToWindowsMenu::ExitToWindowsMenu() = default;

ExitToWindowsMenu::~ExitToWindowsMenu() { Release(); }

int ExitToWindowsMenu::Init() {
  Release();
  return 1;
}

int ExitToWindowsMenu::Render(int keepTransforms) {
  (void)keepTransforms;
  return 0;
}

int ExitToWindowsMenu::OnMouse(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                               const uint8_t*, int, int*, int*, int*, ui::MouseCursor*) {
  return 0;
}

int ExitToWindowsMenu::OnKeys(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                              int) {
  return 0;
}

void ExitToWindowsMenu::SetAlpha(float) {}

void ExitToWindowsMenu::Release() {}

void ExitToWindowsMenu::ShowAsking() {
  visible = 1;
  SetHighlights(0, 1);
}

int ExitToWindowsMenu::YesHighlighted() const { return yesHighlight_; }

int ExitToWindowsMenu::NoHighlighted() const { return noHighlight_; }

void ExitToWindowsMenu::SetHighlights(int yes, int no) {
  yesHighlight_ = yes ? 1 : 0;
  noHighlight_ = no ? 1 : 0;
}

void ExitToWindowsYesClick() {
  switch (core::CurrentGameState) {
    case core::GameState::Interface:
      CurrentMenu = MENU_EXIT;
      MenuTransition = 0;
      break;
    case core::GameState::Game:
    case core::GameState::LoadGame:
    case core::GameState::NetworkGame:
      if (GameExitRequest != nullptr) GameExitRequest();
      break;
    default:
      break;
  }
  if (core::TheExitMenu != nullptr) core::TheExitMenu->visible = 0;
  PlayMenuClick();
}

void ExitToWindowsNoClick() {
  if (core::TheExitMenu != nullptr) core::TheExitMenu->visible = 0;
  PlayMenuClick();
}

}  // namespace screens
