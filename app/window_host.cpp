// The windows the application owns (the quit question and the MP3 player)
// as the game session reaches them: shown flags, the frame's input, drawing.
#include "app/window_host.h"

#include "core/globals.h"
#include "core/input_state.h"
#include "game/session_state.h"
#include "screens/exit_to_windows_menu.h"
#include "ui/mouse_cursor.h"
#include "ui/mp3_player.h"

namespace app {

using namespace core;

namespace {

// Holds no window pointers of its own: each call reads the globals afresh, so a window created or
// replaced later is picked up without installing the host again.
class AppWindows final : public game::WindowHost {
 public:
  bool IsShown(Window w) override {
    ui::BaseMenu* window = Of(w);
    return window != nullptr && window->visible != 0;
  }
  void SetShown(Window w, bool shown) override {
    // With no window the request is dropped, not remembered: SetShown(w, true) then still leaves
    // IsShown(w) false.
    if (ui::BaseMenu* window = Of(w)) window->visible = shown ? 1 : 0;
  }
  void FocusExitNo() override {
    if (TheExitMenu != nullptr) TheExitMenu->SetHighlights(0, 1);
  }
  bool Mp3DialogShown() override { return TheMP3Player != nullptr && TheMP3Player->DialogShown(); }
  void HideMp3Dialogs() override {
    if (TheMP3Player != nullptr) TheMP3Player->HideDialogs();
  }
  // The visible flag is not tested here, so a hidden window is handed the input too; callers that
  // mind ask IsShown first.
  void Input(Window w) override {
    ui::BaseMenu* window = Of(w);
    if (window == nullptr) return;
    // The cursor position and wheel total go by address, so the window works on the shared values,
    // not on copies.
    window->OnMouse(MouseButtonsPressed, MouseButtonsHeld, MouseButtonsRepeated,
                    MouseButtonsReleased, MouseButtonsDoubleClicked, kButtonListSize, &CursorX,
                    &CursorY, &WheelTotal, TheCursor);
    window->OnKeys(KeysPressed, KeysHeld, KeysRepeated, KeysReleased, 50);
  }
  void Render(Window w) override {
    if (ui::BaseMenu* window = Of(w)) window->Render(1);
  }
  void RenderCursor() override {
    if (TheCursor != nullptr) TheCursor->Render();
  }

 private:
  // Null means not created or an unknown id; callers must test for it.
  static ui::BaseMenu* Of(Window w) {
    if (w == kExitQuestion) return TheExitMenu;
    if (w == kMp3Player) return TheMP3Player;
    return nullptr;
  }
};

}  // namespace

void InstallWindowHost() {
  // Static because the session is given its address, which must stay valid after this function
  // returns.
  static AppWindows host;
  game::SetWindowHost(&host);
}

}  // namespace app
