// The screens the program builds, in MenuId order. The two network screens
// are not built yet: their entries stay null, and the main menu's button for
// them only clicks.
#include "screens/credits_menu.h"
#include "screens/interface_manager.h"
#include "screens/load_game_menu.h"
#include "screens/main_menu.h"
#include "screens/options_menu.h"
#include "screens/player_menu.h"
#include "screens/screen_settings.h"
#include "screens/select_game_menu.h"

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
  parts.makers[MENU_PLAYER] = Make<PlayerMenu>;
  parts.makers[MENU_LOAD_GAME] = Make<LoadGameMenu>;
  parts.makers[MENU_OPTIONS] = Make<OptionsMenu>;
  parts.makers[MENU_CREDITS] = Make<CreditsMenu>;
  parts.makers[MENU_SELECT_GAME] = Make<SelectGameMenu>;
  parts.storePlayer = StorePlayerSettings;
  parts.storeOptions = StoreOptions;
  parts.storeSelectGame = StoreSelectGameSettings;
  return parts;
}

}  // namespace screens
