/*
 * Gives the shared globals their storage and their idle start values: null pointers, zero sizes
 * and scales, state None. The one function passes a line on to the log object.
 */
#include "core/globals.h"

#include "outside/brintor/brintor.h"

namespace core {

HWND MainWindow = nullptr;
void* AppInstance = nullptr;
char AppCaption[100] = {};

int CurrentGameState = GameState::None;
int PendingGameState = GameState::None;
int DeviceResetRequest = kResetNone;
int CanContinueGame = 0;
FixedString LoadGamePath;

int ScreenWidth = 0;
int ScreenHeight = 0;
float ScaleX = 0.0f;
float ScaleY = 0.0f;

int SoundOn = 0;
int SoundVolume = 0;

lumetra::Direct3DInterface* Direct3DUnit = nullptr;
kinnel::InputSystem* InputUnit = nullptr;
kinnel::InputDevice* KeyboardUnit = nullptr;
kinnel::InputDevice* MouseUnit = nullptr;
brintor::Utility* UtilityUnit = nullptr;

ui::MouseCursor* TheCursor = nullptr;
screens::ExitToWindowsMenu* TheExitMenu = nullptr;
screens::ScreenZastavka* TheZastavka = nullptr;
ui::MP3Player* TheMP3Player = nullptr;

// Until UtilityUnit is assigned the line is simply dropped; a null text goes out as an empty
// string.
void LogError(const char* text) {
  if (UtilityUnit != nullptr) UtilityUnit->LogText(text != nullptr ? text : "");
}

}  // namespace core
