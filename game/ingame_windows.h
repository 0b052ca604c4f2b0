#pragma once
// The in-game windows as the session names them (save menu, chat), a quiet
// window base that keeps its state and draws nothing, and the seam to the
// windows the application owns (quit question, MP3 player, pointer).

#include <cstdint>
#include <memory>

#include "core/value_types.h"
#include "platform/d3d8/d3dx8.h"
#include "rules/common/contract.h"
#include "screens/ingame/chat.h"
#include "screens/ingame/save_menu.h"
#include "ui/base_menu.h"
#include "ui/label.h"

namespace game {

// A line of text in design units (1024 x 768) scaled to the screen; null
// (nothing drawn) when no font can be set up.
std::unique_ptr<ui::Label> MakeTextLine(IDirect3DDevice8* device, float left, float top, float right, float bottom,
                                        int size, uint32_t colour, int flags);

// The windows the application owns and both the menus and the game draw.
class WindowHost {
 public:
  enum Window { kExitQuestion = 0, kMp3Player = 1 };
  virtual ~WindowHost() = default;
  virtual bool IsShown(Window w) = 0;
  virtual void SetShown(Window w, bool shown) = 0;
  // Escape in a game: the quit question's focus goes to No.
  virtual void FocusExitNo() {}
  // The MP3 player's file dialogs.
  virtual bool Mp3DialogShown() { return false; }
  virtual void HideMp3Dialogs() {}
  // Mouse and keys of this frame to a shown window.
  virtual void Input(Window) {}
  virtual void Render(Window) {}
  virtual void RenderCursor() {}
};

// A window with no input of its own.
class QuietWindow : public ui::BaseMenu {
 public:
  int Init() override { return 1; }
  int Render(int) override { return 1; }
  int OnMouse(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int, int*, int*, int*,
              ui::MouseCursor*) override {
    return 0;
  }
  int OnKeys(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int) override { return 0; }
  void Release() override {}
};

using SaveMenu = screens::SaveMenu;

using screens::Chat;

}  // namespace game
