// Interface manager: builds, steps and draws the menu screens, and saves and
// restores their state around a device reset.
#pragma once

namespace screens {

// What the menus ask the application core to do after a frame.
enum InterfaceResult : int {
  IR_NONE = 0,
  IR_NEW_GAME = 1,      // a new game, or the resumed one when CanContinueGame is set
  IR_QUIT = 2,
  IR_LOAD_GAME = 3,     // the file in LoadGamePath
  IR_NETWORK_GAME = 4,
};

// The interface's current screen (a menu id).
extern int CurrentMenu;

// Builds the interface; 1, or 0 with the error already logged.
int InitInterface();
// One interface frame; its InterfaceResult.
int UpdateInterface();
// Draws the interface and the windows over it.
void RenderInterface();
// Releases everything InitInterface made.
void FreeInterface();
// Writes the interface state below the current directory before a reset.
void SaveInterfaceState();
// Rebuilds the interface from the saved state; 1, or 0 with the error logged.
int RestoreInterfaceState();

}  // namespace screens
