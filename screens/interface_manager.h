// Interface manager: the menu part of the program (GameState::Interface).
// It owns the background picture, the eight menu screens and the two menu
// sounds. The menus sit above the game session and below the spine.
//
// Who calls it, all on the main thread, through the spine's state row for
// GameState::Interface (app/state_rows.cpp):
//   enter        InitInterface
//   every frame  UpdateInterface, then RenderInterface between BeginScene
//                and EndScene; the spine acts on the InterfaceResult
//                (loading screen, then a game state; or quit)
//   leave        FreeInterface (also before a device reset and at shut-down)
//   device lost  SaveInterfaceState with the start folder current; after
//                the reset RestoreInterfaceState instead of InitInterface
// The menus never change the application state themselves.
//
// A screen's button asks for another screen with SwitchMenu, or writes a
// request (MENU_START_GAME and up) into CurrentMenu; a request stays there,
// so UpdateInterface answers the same result every frame until the core
// changes state.
#pragma once

#include "core/value_types.h"

namespace ui {
class BaseMenu;
class Sprite;
}  // namespace ui

namespace screens {

// ---- Menu ids: 0-7 name the screens and index ScreenTable; 9-16 are requests ----
enum MenuId : int {
  MENU_MAIN = 0,
  MENU_PLAYER = 1,
  MENU_NETWORK_GAME = 2,
  MENU_LOAD_GAME = 3,
  MENU_OPTIONS = 4,
  MENU_CREDITS = 5,
  MENU_SELECT_GAME = 6,
  MENU_CREATE_NETWORK_GAME = 7,
  MENU_NETWORK_READY = 9,   // host and joiner have met: start the network game
  MENU_HOST_WAIT = 10,      // no screen: the host waits, the lobby ticks
  MENU_CLIENT_JOIN = 11,    // no screen: the joiner connects
  MENU_START_GAME = 12,
  MENU_START_LOAD = 14,     // load the game in LoadGamePath
  MENU_CONTINUE = 15,       // resume the kept game
  MENU_EXIT = 16,
};
inline constexpr int kScreenCount = 8;

// What the menus ask the application core to do after a frame.
enum InterfaceResult : int {
  IR_NONE = 0,
  IR_NEW_GAME = 1,      // a new game, or the resumed one when CanContinueGame is set
  IR_QUIT = 2,
  IR_LOAD_GAME = 3,     // the file in LoadGamePath
  IR_NETWORK_GAME = 4,
};

// ---- State ----
extern int CurrentMenu;       // the shown screen, or a request
extern int TargetMenu;        // the screen being slid to
extern int MenuTransition;    // 0 idle, 1 forward slide, -1 backward slide
extern ui::BaseMenu* ScreenTable[kScreenCount];  // null where a screen is not built
extern ui::Sprite* InterfaceBackground;
extern core::Timer InterfaceTimer;
extern float SlideStartBelow;  // 845 x ScaleY: slide start below the screen
extern float SlideStartAbove;  // -683 x ScaleY: slide start above it
inline constexpr float SlideSpeed = 500.0f;  // pixels per slide time unit (dt = 2 x seconds)

// ---- Entry points of the application core ----
// Builds the interface; 1, or 0 with the error logged and nothing left built.
int InitInterface();
// One interface frame; its InterfaceResult.
int UpdateInterface();
// Draws the background, the screens, the windows over them and the cursor.
void RenderInterface();
// Deletes the screens, the sounds and the background; every pointer null.
void FreeInterface();
// Writes "Save\saveint.si" below the current folder and stores every
// screen's settings. Nothing when the file cannot be written.
void SaveInterfaceState();
// The next InitInterface opens on the network-game screen instead of the
// main menu, once: a network game that could not start goes back to the
// lobby.
void OpenLobbyNext();
// Rebuilds the interface and puts the saved state back. A missing or broken
// file brings the main menu back (logged). 0 with the error logged when the
// screens cannot be built.
int RestoreInterfaceState();

// ---- For the screens ----
// The click sound (when SoundOn), then, only while no slide runs, starts a
// slide to target (direction 1 forward, -1 backward): prepares the target,
// zeroes both slide times. A target that is not built only clicks. True when
// a slide started.
bool SwitchMenu(int target, int direction);
// The screen a menu id names, or null (a request, or a screen not built).
ui::BaseMenu* ScreenFor(int menu);
// Each plays when SoundOn is set, at SoundVolume.
void PlayMenuClick();
void PlayMenuMove();

// ---- Building, for tests ----
using ScreenMaker = ui::BaseMenu* (*)();
struct InterfaceParts {
  ScreenMaker makers[kScreenCount] = {};  // null: that screen is not built
  bool background = true;                 // the full-screen picture (needs a device)
  bool sounds = true;                     // the click and move sounds
  // The screens' store functions that Escape and SaveInterfaceState call.
  void (*storePlayer)() = nullptr;
  void (*storeOptions)() = nullptr;
  void (*storeSelectGame)() = nullptr;
  void (*storeCreateGame)() = nullptr;
  void (*storeNetworkGame)() = nullptr;
  // The host list's selection kept in the saved interface state: called
  // with -2 it answers the row (-1 none); with a row it puts that row back.
  int (*hostRow)(int row) = nullptr;
};
// The screens the program builds.
InterfaceParts DefaultInterfaceParts();
int InitInterfaceWith(const InterfaceParts& parts);
int RestoreInterfaceStateWith(const InterfaceParts& parts);
// Replaces the clock of the slide step (seconds since its previous call);
// null restores InterfaceTimer.
void SetInterfaceClock(double (*elapsedSeconds)());
// Receives every played menu sound (0 click, 1 move) besides the speaker.
void SetMenuSoundListener(void (*listener)(int which));

}  // namespace screens
