// The screens the program builds, in MenuId order.
#include "screens/credits_menu.h"
#include "screens/interface_manager.h"
#include "screens/load_game_menu.h"
#include "screens/main_menu.h"
#include "screens/network_game_menu.h"
#include "screens/options_menu.h"
#include "screens/player_menu.h"
#include "screens/screen_settings.h"
#include "screens/select_game_menu.h"
#include "ui/list_box.h"

namespace screens {

namespace {

// Wraps a screen's constructor in a plain function, because ScreenMaker is a function pointer and
// a constructor has no address to take. The caller owns the new object.
template <class Screen>
ui::BaseMenu* Make() {
  return new Screen();
}

// Row -2 only reads the selection; another value is stored first, so HostRow(3) selects row 3 and
// returns 3. Without the network screen or its list nothing is stored and the answer is -1, the
// same as no selection.
int HostRow(int row) {
  if (TheNetworkGame == nullptr || TheNetworkGame->hostList == nullptr) return -1;
  if (row != -2) TheNetworkGame->hostList->selection = row;
  return TheNetworkGame->hostList->selection;
}

}  // namespace

// Makers are placed by MenuId, so the order of these lines is free; background and sounds keep
// their default of true.
InterfaceParts DefaultInterfaceParts() {
  InterfaceParts parts;
  parts.makers[MENU_MAIN] = Make<MainMenu>;
  parts.makers[MENU_PLAYER] = Make<PlayerMenu>;
  parts.makers[MENU_LOAD_GAME] = Make<LoadGameMenu>;
  parts.makers[MENU_OPTIONS] = Make<OptionsMenu>;
  parts.makers[MENU_CREDITS] = Make<CreditsMenu>;
  parts.makers[MENU_SELECT_GAME] = Make<SelectGameMenu>;
  parts.makers[MENU_NETWORK_GAME] = Make<NetworkGameMenu>;
  parts.makers[MENU_CREATE_NETWORK_GAME] = Make<CreateNetworkGameMenu>;
  parts.storeCreateGame = StoreCreateGameSettings;
  parts.storeNetworkGame = StoreNetworkGameSettings;
  parts.hostRow = HostRow;
  parts.storePlayer = StorePlayerSettings;
  parts.storeOptions = StoreOptions;
  parts.storeSelectGame = StoreSelectGameSettings;
  return parts;
}

}  // namespace screens
