// Load game screen (MENU_LOAD_GAME): the saved games in the folder Save, a
// preview of the chosen one (player, opponent, game) and Load, Delete and
// Back. Load puts "Save\<name>.sav" in LoadGamePath and asks the core for
// MENU_START_LOAD; a file the reader refuses is not handed on: the screen
// says so and stays.
#pragma once

#include <memory>
#include <string>

#include "physics/saved_game.h"
#include "screens/ingame/saved_game_browser.h"
#include "screens/menu_widgets.h"
#include "ui/base_menu.h"

namespace ui {
class Button;
class Label;
class ListBox;
class Sprite;
}  // namespace ui

namespace screens {

class LoadGameMenu : public ui::BaseMenu {
 public:
  enum Entry { kLoad = 0, kDelete = 1, kBack = 2 };
  static constexpr int kEntryCount = 3;

  LoadGameMenu();
  ~LoadGameMenu() override;

  int Init() override;
  int Render(int keepTransforms) override;
  int OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
              const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
              int* y, int* wheel, ui::MouseCursor* cursor) override;
  int OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
             const uint8_t* released, int length) override;
  int Animate(int direction, float dt) override;
  void SetAlpha(float alpha) override;
  void Release() override;
  void PrepareEnterForward() override;
  void PrepareEnterBack() override;

  void LoadClick();
  void DeleteClick();
  void BackClick();
  // Refills the list from Save, keeps the selected file selected (or the
  // row number when it is gone) and previews that row again.
  void ListSavedGames();
  // Previews the row, or says the file cannot be read.
  void SelectRow(int row);
  // The list's selection, -1 none; restored after a device reset.
  int SelectedRow() const;
  void SetSelectedRow(int row);

  ui::Sprite* panel = nullptr;
  ui::Button* namePanel = nullptr;
  ui::ListBox* list = nullptr;
  ui::Button* buttons[kEntryCount] = {};
  ui::Label* previewLines[3] = {};  // player, opponent, game
  ui::Label* errorLine = nullptr;   // shown in place of the preview
  ui::Label* folderLine = nullptr;  // the folder Save is refused
  // The folder Save is a link or not a folder: nothing is listed from it.
  bool FolderRefused() const { return folderRefused_; }

 private:
  void Highlight(bool arm);

  MenuSlide slide_;
  core::FixedString captions_[3];
  core::FixedString gameNames_[kGameNameEntries];
  std::unique_ptr<game::SavedGameRecord> previewRecord_;
  bool previewShown_ = false;
  bool errorShown_ = false;
  bool folderRefused_ = false;
};

extern LoadGameMenu* TheLoadGameMenu;

}  // namespace screens
