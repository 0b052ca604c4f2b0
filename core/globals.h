// The program-wide globals the spine writes and every layer above the
// foundation reads: window, application state, display size and scale,
// sound settings and the outside engine objects. They live here, below the
// toolkit and the screens, so that reading them never links the spine.
// Main thread only.
#pragma once

#include <cstdint>

#include "core/value_types.h"
#include "platform/com/com.h"

namespace brintor {
class Utility;
}
namespace kinnel {
class InputSystem;
class InputDevice;
}  // namespace kinnel
namespace lumetra {
class Direct3DInterface;
}
namespace ui {
class MouseCursor;
class MP3Player;
}  // namespace ui
namespace screens {
class ExitToWindowsMenu;
class ScreenZastavka;
}  // namespace screens

namespace core {

// Application states (CurrentGameState, PendingGameState). Each has one row
// in the spine's state table (app/states.h).
struct GameState {
  enum : int {
    None = 0,
    StartPanel = 1,  // the start panel picture (start-up only)
    Interface = 2,   // the menus
    Game = 3,
    Quit = 4,
    LoadGame = 5,  // a game read from LoadGamePath
    Zastavka = 6,  // the loading screen, one frame between menus and game
    NetworkGame = 7,
    Logo = 8,  // the logo fades (start-up only)
  };
  static constexpr int Count = 9;
};

// DeviceResetRequest values.
constexpr int kResetNone = 0;
constexpr int kResetSave = 1;      // the next frame saves the state and draws nothing
constexpr int kResetRecreate = 2;  // the next frame re-creates the device objects

// ---- Window and identity ----
extern HWND MainWindow;       // the program's one window
extern void* AppInstance;     // passed to the input system
extern char AppCaption[100];  // "Caption" of menu.xml key "ApplicationName"

// ---- States (written by the spine; the menus write LoadGamePath and
// DeviceResetRequest) ----
extern int CurrentGameState;
extern int PendingGameState;      // entered after the loading screen
extern int DeviceResetRequest;    // kReset*
extern int CanContinueGame;       // "Save\savec.sav" holds a game to resume
extern FixedString LoadGamePath;  // save file chosen in the load-game screen

// ---- Display (set by the spine after the device is made) ----
extern int ScreenWidth;  // pixels of the device's display mode
extern int ScreenHeight;
extern float ScaleX;  // design units (1024 x 768) to pixels
extern float ScaleY;

// ---- Sound settings (copies of the settings record) ----
extern int SoundOn;
extern int SoundVolume;  // hundredths of a decibel

// ---- Outside engine objects (null while absent) ----
extern lumetra::Direct3DInterface* Direct3DUnit;
extern kinnel::InputSystem* InputUnit;
extern kinnel::InputDevice* KeyboardUnit;
extern kinnel::InputDevice* MouseUnit;
extern brintor::Utility* UtilityUnit;

// ---- Windows the spine owns (app/device_windows.h), null while absent ----
// Only pointers: the foundation never calls them. The menus and the game
// session show, step and draw them.
extern ui::MouseCursor* TheCursor;               // the mouse pointer, drawn last
extern screens::ExitToWindowsMenu* TheExitMenu;  // the quit question
extern screens::ScreenZastavka* TheZastavka;     // the loading screen
extern ui::MP3Player* TheMP3Player;              // the music player window

// Writes a line to the error log when it is open.
void LogError(const char* text);

}  // namespace core
