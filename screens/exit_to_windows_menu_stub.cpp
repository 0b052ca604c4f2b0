// Placeholder until the quit question is written: never shown.
#include "screens/exit_to_windows_menu.h"

namespace screens {

ExitToWindowsMenu::ExitToWindowsMenu() = default;
ExitToWindowsMenu::~ExitToWindowsMenu() { Release(); }
bool ExitToWindowsMenu::Init() { return true; }
int ExitToWindowsMenu::Render(int) { return 0; }
void ExitToWindowsMenu::Release() {}

}  // namespace screens
