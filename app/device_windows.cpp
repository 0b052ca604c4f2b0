/*
 * Binds each device window's global pointer in core to plain functions that test, build and delete
 * it, so one table can drive them all. A null pointer is the only record that a window is absent.
 * Creation skips windows that are already there, which lets the cursor be built early during
 * start-up and the same walk serve again after a reset. The overlay hooks read the same globals.
 */
#include "app/device_windows.h"

#include <array>

#include "app/engine.h"
#include "core/globals.h"
#include "core/input_state.h"
#include "core/settings_tree.h"
#include "screens/exit_to_windows_menu.h"
#include "screens/screen_zastavka.h"
#include "ui/mouse_cursor.h"
#include "ui/mp3_player.h"
#include "ui/overlay_input.h"

namespace app {
namespace {

template <typename T>
void DeleteObject(T*& object) {
  // Deleting null does nothing, so a repeated release is harmless; the null stored next makes
  // exists() report the window as gone.
  delete object;
  object = nullptr;
}

int CreateExitMenu() {
  DeleteObject(core::TheExitMenu);
  // The global is set before Init runs, so a menu whose Init fails is still found and deleted by
  // the release walk.
  core::TheExitMenu = new screens::ExitToWindowsMenu();
  return core::TheExitMenu->Init() ? 1 : 0;
}

int CreateZastavka() {
  DeleteObject(core::TheZastavka);
  core::TheZastavka = new screens::ScreenZastavka();
  return core::TheZastavka->Init() ? 1 : 0;
}

int CreateMP3Player() {
  DeleteObject(core::TheMP3Player);
  core::TheMP3Player = new ui::MP3Player();
  core::TheMP3Player->Init();
  return 1;
}

const std::array<DeviceWindow, 4> kWindows = {{
    {"exit question", [] { return core::TheExitMenu != nullptr; }, CreateExitMenu,
     [] { DeleteObject(core::TheExitMenu); }, "Error init exit to windows menu"},
    {"loading screen", [] { return core::TheZastavka != nullptr; }, CreateZastavka,
     [] { DeleteObject(core::TheZastavka); }, "Error init screen zastavka"},
    {"mouse cursor", [] { return core::TheCursor != nullptr; }, CreateMouseCursor,
     [] { DeleteObject(core::TheCursor); }, "Error init mouse cursor"},
    {"MP3 player", [] { return core::TheMP3Player != nullptr; }, CreateMP3Player,
     [] { DeleteObject(core::TheMP3Player); }, nullptr},
}};

// Key list entries a window looks at.
constexpr int kWindowKeyLength = 50;

bool ExitQuestionShown() { return core::TheExitMenu != nullptr && core::TheExitMenu->visible != 0; }

// The frame's mouse and key lists, as every window takes them.
void ExitQuestionInput() {
  using namespace core;
  // There is no null check here: ExitQuestionShown must have returned true first.
  TheExitMenu->OnMouse(MouseButtonsPressed, MouseButtonsHeld, MouseButtonsRepeated,
                       MouseButtonsReleased, MouseButtonsDoubleClicked, kButtonListSize, &CursorX,
                       &CursorY, &WheelTotal, TheCursor);
  TheExitMenu->OnKeys(KeysPressed, KeysHeld, KeysRepeated, KeysReleased, kWindowKeyLength);
}

bool MP3PlayerShown() { return core::TheMP3Player != nullptr && core::TheMP3Player->Visible != 0; }

}  // namespace

void CreateDeviceWindows() {
  // The hooks look up the globals on each call, so they stay valid when a reset replaces the
  // windows.
  ui::RegisterOverlay(ui::Overlay::ExitQuestion, {ExitQuestionShown, ExitQuestionInput});
  ui::RegisterOverlay(ui::Overlay::MP3Player, {MP3PlayerShown, nullptr});
  for (const DeviceWindow& w : kWindows) {
    if (w.exists()) continue;
    // A throw ends the walk, leaving later entries uncreated.
    if (!w.create() && w.failure != nullptr) throw w.failure;
  }
}

void ReleaseDeviceWindows() {
  // The MP3 player goes first and the exit question last.
  for (auto it = kWindows.rbegin(); it != kWindows.rend(); ++it) it->release();
}

int CreateMouseCursor() {
  DeleteObject(core::TheCursor);
  core::TheCursor = new ui::MouseCursor();
  ui::MouseCursorDesc desc;
  desc.device = CurrentDevice();
  desc.pointerFile.Assign("data\\textures\\interface\\mcursor.tga");
  desc.pointerAlpha = 1;
  desc.pointerRect.Set(0.0f, 0.0f, 30.0f, 30.0f);
  core::GetMenuString("Interface.Hint", "FontName", &desc.hintFace);
  core::GetMenuInt("Interface.Hint", "FontSize", &desc.hintSize);
  core::GetMenuColour("Interface.Hint", "Color", &desc.hintColour);
  if (!core::TheCursor->Create(desc)) return 0;
  // Reached only after Create succeeds.
  core::TheCursor->shown = 1;
  return 1;
}

}  // namespace app
