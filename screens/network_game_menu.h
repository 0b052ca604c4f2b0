// The lobby of a network game: the player types the name the partner will
// see, picks one of the hosts found on the local network and joins it, or
// goes on to host a game (the hosting screen), or back to the main menu.
// While the screen is current and idle each frame's mouse handling first
// runs one lobby tick (core::NetSessionTick), which looks for hosts, and then
// refills the host list. The chosen host's game, table and points are shown
// under the list with the game's and the table's pictures.
#pragma once

#include <string>
#include <vector>

#include "core/value_types.h"
#include "platform/d3d8/d3d8.h"
#include "screens/menu_widgets.h"
#include "ui/base_menu.h"

namespace ui {
class Button;
class EditBox;
class Label;
class ListBox;
class Sprite;
}  // namespace ui

namespace screens {

class NetworkGameMenu : public ui::BaseMenu {
 public:
  NetworkGameMenu();
  ~NetworkGameMenu() override;
  int Init() override;
  int Render(int keepTransforms) override;
  int OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated, const uint8_t* released,
              const uint8_t* doubleClicked, int listLength, int* x, int* y, int* wheel,
              ui::MouseCursor* cursor) override;
  int OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated, const uint8_t* released,
             int length) override;
  int Animate(int direction, float dt) override;
  void Release() override;
  void PrepareEnterForward() override;
  void PrepareEnterBack() override;

  // The rows from the found hosts: name, three blanks, dotted address; the
  // selection is kept.
  void RefreshHostList();
  // The found host the selection names, or -1.
  int ChosenHost() const;
  // The typed name, at most 99 characters.
  std::string OwnName() const;

  ui::Sprite* panel = nullptr;
  ui::Button* joinButton = nullptr;
  ui::Button* createButton = nullptr;
  ui::Button* backButton = nullptr;
  ui::Button* namePanel = nullptr;
  ui::Button* namePlate = nullptr;
  ui::EditBox* nameBox = nullptr;
  ui::ListBox* hostList = nullptr;
  ui::Label* gameLabel = nullptr;
  ui::Label* tableLabel = nullptr;
  ui::Label* pointsLabel = nullptr;
  ui::Sprite* gameFrame = nullptr;
  ui::Sprite* tableFrame = nullptr;
  ui::Sprite* gamePicture = nullptr;
  ui::Sprite* tablePicture = nullptr;
  std::vector<IDirect3DTexture8*> gameTextures;   // by module index
  std::vector<IDirect3DTexture8*> tableTextures;  // by table type
  std::vector<core::FixedString> gameNames;       // by module index
  std::vector<core::FixedString> tableNames;      // by table type
  core::FixedString pointsPrefix;
  // The lobby tick of OnMouse; tests turn it off to drive the list alone.
  bool tickLobby = true;

 private:
  bool Idle() const;
  void LightButtons(bool arm);
  MenuSlide slide_;
};

extern NetworkGameMenu* TheNetworkGame;
// NameNetOwn := the name box's text.
void StoreNetworkGameSettings();
// The lobby's row text of a host.
std::string HostRowText(const std::string& name, uint32_t ip);

}  // namespace screens
