// The spine's frame driver and state switch. The states themselves are rows
// of one table (app/states.h); the globals every layer reads live in
// core/globals.h. Main thread only.
#pragma once

#include "core/globals.h"
#include "core/value_types.h"
#include "platform/com/com.h"

namespace ui {
class Sprite;
}

namespace app {

// ---- Start-up pictures (owned here, null while absent) ----
extern ui::Sprite* TheLogo;        // start-up only
extern ui::Sprite* TheStartPanel;  // start-up only
extern core::Timer FrameTimer;     // times the logo fades
extern core::FloatRect LogoRect;   // (-300, -300, 300, 300) design units

// ---- Frame and states ----
// One frame: input, device loss and reset, the state's frame hook, drawing.
// Called by the main loop once per idle pass and by the start-up fades.
// 0, or E_FAIL after a fatal drawing error (the engine is then shut down).
// Throws a text when a state change or a device reset fails.
HRESULT DoFrame();
// Leaves the current state and enters another; 1, or 0 with the error
// logged (CurrentGameState then already holds the new state).
int ChangeGameState(int newState);
// Frees the current state's objects (its leave hook).
void LeaveGameState();
// Asks the main loop to end after this frame with the given exit code.
void PostQuit(int exitCode);
// True once PostQuit ran; *exitCode gets its code.
bool QuitRequested(int* exitCode);
// Enters the loading screen for one frame, then pending with the caption.
// Throws the state change's error text when it fails.
void GoToLoadingScreen(int pending, int caption);
// The text the last failed ChangeGameState logged.
const char* LastStateError();

}  // namespace app
