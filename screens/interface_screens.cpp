// The screens the program builds, in MenuId order. The load-game and the two
// network screens are not built yet: their entries stay null, and the main
// menu's buttons for them only click.
#include "screens/credits_menu.h"
#include "screens/interface_manager.h"
#include "screens/main_menu.h"
#include "screens/screen_settings.h"

namespace screens {

namespace {

template <class Screen>
ui::BaseMenu* Make() {
  return new Screen();
}

}  // namespace

InterfaceParts DefaultInterfaceParts() {
  InterfaceParts parts;
  parts.makers[MENU_MAIN] = Make<MainMenu>;
  parts.makers[MENU_CREDITS] = Make<CreditsMenu>;
  parts.storePlayer = StorePlayerSettings;
  parts.storeOptions = StoreOptions;
  parts.storeSelectGame = StoreSelectGameSettings;
  return parts;
}

void StorePlayerSettings() {}
void StoreOptions() {}
void StoreSelectGameSettings() {}

}  // namespace screens
