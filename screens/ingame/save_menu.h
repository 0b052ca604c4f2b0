#pragma once
// The in-game save window: a name box, the saved games with the preview of
// the chosen one, Save, Load, Delete and Close, a message line after a save,
// and a yes/no question before overwriting or deleting.
//
// The game session owns the one instance: it sets networkGame and wires
// save and load before Init, shows it (F2, the pause menu), feeds it the
// mouse and the keys while it is visible, calls Animate every frame and
// draws it. In a network game Save and the name box are neither drawn nor
// reachable.

#include <functional>
#include <memory>
#include <string>

#include "physics/saved_game.h"
#include "screens/ingame/saved_game_browser.h"
#include "ui/base_menu.h"
#include "ui/button.h"
#include "ui/edit_box.h"
#include "ui/label.h"
#include "ui/list_box.h"
#include "ui/sprite.h"
#include "ui/yes_no_menu.h"

class ISoundObject;

namespace screens {

class SaveMenu : public ui::BaseMenu {
 public:
  enum Entry { kSave = 0, kLoad = 1, kDelete = 2, kClose = 3 };
  static constexpr int kEntryCount = 4;
  enum Pending { kNothing = 0, kDeleteRow = 1, kOverwrite = 2 };

  SaveMenu();
  ~SaveMenu() override;

  int Init() override;
  int InitOn(IDirect3DDevice8* device);
  int Render(int keepTransforms) override;
  int OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
              const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
              int* y, int* wheel, ui::MouseCursor* cursor) override;
  int OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
             const uint8_t* released, int length) override;
  // The message line's timer (seconds); 1.
  int Animate(int direction, float dt) override;
  void Release() override;

  // The button actions and the question's answers.
  void SaveClick();
  void LoadClick();
  void DeleteClick();
  void CloseClick();
  void Answer(bool yes);
  // Refills the list from Save; keeps the selection when it still fits.
  void ListSavedGames();
  // Row picked: its name into the name box, then its preview.
  void SelectRow(int row);
  // Opens the window with its message that the game could not be written
  // (a "save and leave" whose write failed).
  void ShowWriteFailed();

  // The name box's text (empty in a network game).
  std::string TypedName() const;
  bool QuestionShown() const { return question && question->visible; }

  // Set by the session before Init.
  int networkGame = 0;
  // Writes the running game to a path; false when nothing was written.
  std::function<bool(const std::string& path)> save;
  // Asks the session to read a checked saved game in place of this one.
  std::function<void(const std::string& path)> load;

  std::unique_ptr<ui::Sprite> panel;
  std::unique_ptr<ui::ListBox> list;
  std::unique_ptr<ui::EditBox> nameBox;
  std::unique_ptr<ui::Button> buttons[kEntryCount];
  std::unique_ptr<ui::Label> previewLines[3];  // player, opponent, game
  std::unique_ptr<ui::Label> successLabel;
  std::unique_ptr<ui::Label> errorLabel;  // a refused name, file or write
  std::unique_ptr<ui::Button> namePanel;
  std::unique_ptr<ui::YesNoMenu> question;
  ISoundObject* clickSound = nullptr;
  ISoundObject* moveSound = nullptr;
  float successTime = 0.0f;
  float errorTime = 0.0f;
  int pending = kNothing;
  std::string pendingDeleteName;  // "<name>.sav"
  std::string pendingOverwritePath;

 private:
  void PlayClick();
  void PlayMove();
  enum Problem { kWriteFailed, kNameRefused, kUnreadable };
  void ShowError(Problem problem);
  // The question's caption: the text, the saved game's name (shortened
  // when the plate has no room for all of it) and a question mark.
  void Ask(const core::FixedString& text, const std::string& name);
  void Highlight();
  void SaveTo(const std::string& path);
  bool ListHasKeys() const;

  core::FixedString captions_[3];
  core::FixedString gameNames_[kGameNameEntries];
  core::FixedString deleteQuestion_, overwriteQuestion_;
  std::unique_ptr<game::SavedGameRecord> previewRecord_;
  bool previewShown_ = false;
};

}  // namespace screens
