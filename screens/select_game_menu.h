// Game selection: the second step of a new local game. A family, a game of
// that family (from the loaded rule modules, in module order), one of its
// tables, the frames and, for games played to a score, the points. OK
// stores them and starts the game; back stores them and returns to the
// player menu.
#pragma once

#include <vector>

#include "platform/d3d8/d3d8.h"
#include "screens/game_catalog.h"
#include "screens/menu_choices.h"
#include "screens/menu_widgets.h"
#include "ui/base_menu.h"

namespace ui {
class Button;
class ComboBox;
class EditBox;
class ListBox;
class Sprite;
}  // namespace ui

namespace screens {

class SelectGameMenu : public ui::BaseMenu {
 public:
  SelectGameMenu();
  // hosting: the create-network-game screen, the same choices with another
  // OK (open the host side, publish the offer, wait) and back (the lobby).
  explicit SelectGameMenu(bool hosting);
  int Init() override;
  int Render(int keepTransforms) override;
  int OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
              const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
              int* y, int* wheel, ui::MouseCursor* cursor) override;
  int OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
             const uint8_t* released, int length) override;
  int Animate(int direction, float dt) override;
  void Release() override;
  void PrepareEnterForward() override;
  void PrepareEnterBack() override;
  ~SelectGameMenu() override;

  // Fills the game list with the family's games and picks the first.
  void FamilySelected(int row);
  // Shows the game's picture, fills its tables, picks the first.
  void GameSelected(int row);
  // Shows the table's picture.
  void TableSelected(int row);
  SelectGameChoices Choices() const;

  GameCatalog catalog;
  ui::Sprite* panel = nullptr;
  ui::Button* okButton = nullptr;
  ui::Button* backButton = nullptr;
  ui::ListBox* gameList = nullptr;
  ui::ListBox* tableList = nullptr;
  ui::ComboBox* familyBox = nullptr;
  ui::Button* namePanel = nullptr;
  ui::Button* tableLabel = nullptr;
  ui::Button* framesLabel = nullptr;
  ui::Button* pointsLabel = nullptr;
  ui::EditBox* framesBox = nullptr;
  ui::EditBox* pointsBox = nullptr;
  ui::Sprite* gameFrame = nullptr;
  ui::Sprite* tableFrame = nullptr;
  ui::Sprite* gamePicture = nullptr;
  ui::Sprite* tablePicture = nullptr;
  std::vector<IDirect3DTexture8*> gameTextures;   // by module index; null: no picture
  std::vector<IDirect3DTexture8*> tableTextures;  // by table id
  const bool hosting = false;
  int pointsOn = 0;
  int lastFamilyRow = -1;
  int lastGameRow = -1;

 private:
  bool Idle() const;
  void UpdateButtons(bool idle);
  void SetPointsOn(bool on);
  MenuSlide slide_;
};

extern SelectGameMenu* TheSelectGameMenu;
// The hosting screen (MENU_CREATE_NETWORK_GAME).
extern SelectGameMenu* TheCreateNetworkGameMenu;
class CreateNetworkGameMenu : public SelectGameMenu {
 public:
  CreateNetworkGameMenu() : SelectGameMenu(true) {}
};
// The hosting screen's choices into the settings file.
void StoreCreateGameSettings();

// The frames and points boxes' input end: 0 or less becomes "1".
void CheckEditNumber(ui::EditBox* box);

}  // namespace screens
