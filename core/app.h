// The application spine: the globals every subsystem reads, the application
// states, the frame driver and the state switch. The window, the settings
// file name and the start folder are in platform/display and
// core/config_record.h; the input lists in core/input_state.h.
#pragma once

#include <cstdint>

#include "core/value_types.h"
#include "platform/com/com.h"

namespace brintor { class Utility; }
namespace kinnel { class InputSystem; class InputDevice; }
namespace lumetra { class Direct3DInterface; }
namespace ui { class MouseCursor; class Sprite; class MP3Player; }
namespace screens { class ExitToWindowsMenu; class ScreenZastavka; }

namespace core {

// Application states (CurrentGameState, PendingGameState).
struct GameState {
  enum : int {
    None = 0,
    StartPanel = 1,   // the start panel picture (start-up only)
    Interface = 2,    // the menus
    Game = 3,
    Quit = 4,
    LoadGame = 5,     // a game read from LoadGamePath
    Zastavka = 6,     // the loading screen, one frame between menus and game
    NetworkGame = 7,
    Logo = 8,         // the logo fades (start-up only)
  };
};

// DeviceResetRequest values.
constexpr int kResetNone = 0;
constexpr int kResetSave = 1;      // the next frame saves the state and draws nothing
constexpr int kResetRecreate = 2;  // the next frame re-creates the device objects

// ---- Window and identity ----
extern HWND MainWindow;            // the program's one window
extern void* AppInstance;          // passed to the input system
extern char AppCaption[100];       // "Caption" of menu.xml key "ApplicationName"

// ---- States ----
extern int CurrentGameState;
extern int PendingGameState;       // entered after the loading screen
extern int DeviceResetRequest;     // kReset*
extern int CanContinueGame;        // "Save\savec.sav" holds a game to resume
extern FixedString LoadGamePath;   // save file chosen in the load-game screen

// ---- Display ----
extern int ScreenWidth;            // pixels of the device's display mode
extern int ScreenHeight;
extern float ScaleX;               // design units (1024 x 768) to pixels
extern float ScaleY;

// ---- Sound settings (copies of the settings record) ----
extern int SoundOn;
extern int SoundVolume;            // hundredths of a decibel

// ---- Outside engine objects (null while absent) ----
extern lumetra::Direct3DInterface* Direct3DUnit;
extern kinnel::InputSystem* InputUnit;
extern kinnel::InputDevice* KeyboardUnit;
extern kinnel::InputDevice* MouseUnit;
extern brintor::Utility* UtilityUnit;

// ---- Objects the application owns (null while absent) ----
extern ui::MouseCursor* TheCursor;
extern ui::Sprite* TheLogo;                    // start-up only
extern ui::Sprite* TheStartPanel;              // start-up only
extern screens::ExitToWindowsMenu* TheExitMenu;
extern screens::ScreenZastavka* TheZastavka;
extern ui::MP3Player* TheMP3Player;
extern Timer FrameTimer;                       // times the logo fades
extern FloatRect LogoRect;                     // (-300, -300, 300, 300) design units

// Writes a line to the error log when it is open.
void LogError(const char* text);

// ---- Frame and states ----
// One frame: input, device loss and reset, the state step, drawing.
// 0, or E_FAIL after a fatal drawing error (the engine is then shut down).
// Throws a text when a state change or a device reset fails.
HRESULT DoFrame();
// Leaves the current state and enters another; 1, or 0 with the error
// logged (CurrentGameState then already holds the new state).
int ChangeGameState(int newState);
// Frees the current state's objects.
void LeaveGameState();
// Asks the main loop to end after this frame with the given exit code.
void PostQuit(int exitCode);
// True once PostQuit ran; *exitCode gets its code.
bool QuitRequested(int* exitCode);

}  // namespace core
