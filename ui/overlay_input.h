// Which overlay window gets the frame's input: decided here, once, for the
// menus and for a game, so no screen keeps its own order.
//
// The owner of each window registers its hooks when it makes the window: the
// spine for the quit question and the MP3 player (app/device_windows.cpp),
// the game session for its pause menu and help screen. The interface manager
// calls RouteInterfaceOverlayInput and the game session RouteGameOverlayInput,
// each once per frame after its window keys (F1-F3, Escape) were handled;
// when either returns true the screen below gets no input this frame.
// Main thread only.
#pragma once

namespace ui {

enum class Overlay : int {
  ExitQuestion = 0,  // TheExitMenu
  MP3Player,         // TheMP3Player
  PauseMenu,         // the game's Escape menu
  HelpScreen,        // the game's F1 help
  Count
};

struct OverlayHooks {
  bool (*visible)() = nullptr;    // null: never shown
  void (*takeInput)() = nullptr;  // the window's mouse and key handling for this frame
};

// Replaces the hooks of one overlay; out-of-range values are ignored.
void RegisterOverlay(Overlay which, const OverlayHooks& hooks);
// True while the overlay's visible hook says so.
bool OverlayVisible(Overlay which);

// Menus: the quit question, else the MP3 player, takes the input alone.
// true when one of them was shown.
bool RouteInterfaceOverlayInput();
// A game: the MP3 player, the quit question, the pause menu and the help
// screen, in this order, each while shown, all in the same frame. true when
// any was shown.
bool RouteGameOverlayInput();

}  // namespace ui
