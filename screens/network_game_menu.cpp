/*
 * Builds and runs the lobby screen. Init creates the widgets and loads the names and pictures,
 * OnMouse keeps the host search going and feeds the widgets, and Render copies the chosen host's
 * details from core::TheClient.entries into the labels and pictures. The list rows are filled in
 * the order of those entries, so a row number doubles as an entry index, and ChosenHost checks it
 * before use. The button callbacks are plain functions without an object, so they reach the screen
 * through TheNetworkGame. Release undoes Init and also runs at its start, so the screen can be
 * built again.
 */
#include "screens/network_game_menu.h"

#include <string>

#include "core/config_record.h"
#include "core/globals.h"
#include "core/lan_link.h"
#include "core/settings_tree.h"
#include "platform/d3d8/d3dx8.h"
#include "screens/game_catalog.h"
#include "screens/interface_manager.h"
#include "screens/select_game_menu.h"
#include "ui/button.h"
#include "ui/edit_box.h"
#include "ui/font.h"
#include "ui/label.h"
#include "ui/list_box.h"
#include "ui/sprite.h"

namespace screens {

// Set by the constructor and reset by the destructor; null while no such screen exists, which is
// why the code that reads it tests it first.
NetworkGameMenu* TheNetworkGame = nullptr;

namespace {

constexpr const char* kKey = "Interface.NetworkGame";
// Corners as left, top, right, bottom in unscaled layout units; Scaled converts them when a widget
// is made. Each picture sits 10 units inside its frame: the game frame runs from 170 to 290, its
// picture from 180 to 280.
const core::FloatRect kPanel(57, 81, 659, 683);
const core::FloatRect kJoin(775, 89, 992, 155);
const core::FloatRect kCreate(775, 165, 992, 231);
const core::FloatRect kBack(775, 241, 992, 307);
const core::FloatRect kNamePanel(160, 110, 540, 180);
const core::FloatRect kNamePlate(140, 175, 436, 237);
const core::FloatRect kNameBox(430, 164, 610, 246);
const core::FloatRect kNameText(20, 26, 160, 56);
const MenuListLayout kHostList{{100, 240, 620, 450}, {38, 32, 390, 180}, {34, 44, 400, 80},
                               {410, 0, 484, 195},   {25, 10, 55, 40},   {0, 42, 80, 164},
                               {15, 2, 65, 28},      {15, 174, 65, 190}};
const core::FloatRect kGameLabel(80, 440, 380, 480);
const core::FloatRect kTableLabel(380, 440, 580, 480);
const core::FloatRect kPointsLabel(207, 610, 507, 650);
const core::FloatRect kGameFrame(170, 480, 290, 600);
const core::FloatRect kTableFrame(420, 480, 540, 600);
const core::FloatRect kGamePicture(180, 490, 280, 590);
const core::FloatRect kTablePicture(430, 490, 530, 590);

// One pair for all three buttons: the hover callbacks hand the addresses to HoverMenuButton, so
// what it stores for one button is there for the next.
float LastX = 0.0f, LastY = 0.0f;

// The item brings its own leading dot: ".Buttons.But1" gives "Interface.NetworkGame.Buttons.But1".
std::string Key(const char* item) { return std::string(kKey) + item; }

void JoinClick(ui::Control*, float, float) {
  PlayMenuClick();
  StoreNetworkGameSettings();
  NetworkGameMenu* m = TheNetworkGame;
  // The name is already stored here, so a click with no host chosen still saves it. During a
  // transition the click stops here and leaves its target alone.
  if (m == nullptr || MenuTransition != 0) return;
  const int host = m->ChosenHost();
  if (host < 0) return;
  // ChosenHost has checked the index against entries, so the cast and the access are in range.
  // joinAsked is cleared along with the new address, so a value left from an earlier join does not
  // carry over.
  core::TheClient.secondAddress = core::TheClient.entries[static_cast<size_t>(host)].address;
  core::TheClient.joinAsked = false;
  TargetMenu = MENU_CLIENT_JOIN;
  // Animate advances slideTime, so it has to be back at zero before the transition begins.
  m->slideTime = 0.0f;
  MenuTransition = 1;
}

void CreateClick(ui::Control*, float, float) {
  StoreNetworkGameSettings();
  SwitchMenu(MENU_CREATE_NETWORK_GAME, 1);
}

void BackClick(ui::Control*, float, float) {
  PlayMenuClick();
  // Tested before StopClient, so a second click during the slide does not stop the client again.
  // The name is written only if SlideBackTo returns true.
  if (MenuTransition != 0) return;
  core::StopClient();
  if (SlideBackTo(MENU_MAIN, TheNetworkGame)) StoreNetworkGameSettings();
}

// The last argument is the button's focusIndex value and must agree with the array in
// LightButtons: 0 join, 1 create, 2 back.
void JoinHover(ui::Control* w, float x, float y) { HoverMenuButton(w, x, y, &LastX, &LastY, TheNetworkGame, 0); }
void CreateHover(ui::Control* w, float x, float y) { HoverMenuButton(w, x, y, &LastX, &LastY, TheNetworkGame, 1); }
void BackHover(ui::Control* w, float x, float y) { HoverMenuButton(w, x, y, &LastX, &LastY, TheNetworkGame, 2); }

// The three buttons share one property node for their look; the item's own node supplies caption
// and hint.
ui::Button* MakeSideButton(const char* item, const core::FloatRect& rect, ui::PointerCallback click,
                           ui::PointerCallback hover) {
  ui::ButtonDesc desc;
  const std::string property = Key(".Buttons.Property");
  FillMenuButton(&desc, property.c_str(), property.c_str());
  FillCaptionAndHint(&desc, Key(item).c_str());
  desc.rect = Scaled(rect);
  desc.callbacks.onClick = click;
  desc.callbacks.onHover = hover;
  return MakeButton(desc);
}

// Sets no caption: Render fills it in once a host is chosen. One colour serves all three states,
// so the label looks the same in each of them.
ui::Label* MakeDetail(const char* item, const core::FloatRect& rect) {
  ui::LabelDesc desc;
  desc.device = MenuDevice();
  desc.visible = 1;
  desc.bold = 1;
  desc.fitCaption = 1;
  desc.rect = Scaled(rect);
  const std::string key = Key(item);
  core::GetMenuString(key.c_str(), "FontName", &desc.face);
  core::GetMenuInt(key.c_str(), "FontSize", &desc.size);
  uint32_t colour = 0xFFFFFFFF;
  core::GetMenuColour(key.c_str(), "Color", &colour);
  desc.colourEnabled = desc.colourDisabled = desc.colourHighlight = colour;
  return MakeWidget<ui::Label>(desc);
}

// Returns null without a device or when the file cannot be loaded. Otherwise the caller owns one
// reference, which ReleaseTextures gives back.
IDirect3DTexture8* LoadPicture(const std::string& name) {
  IDirect3DTexture8* texture = nullptr;
  if (MenuDevice() == nullptr) return nullptr;
  if (FAILED(D3DXCreateTextureFromFileA(MenuDevice(), InterfacePicture(name.c_str()).CStr(), &texture))) {
    return nullptr;
  }
  return texture;
}

// Null slots stand for pictures that failed to load and are skipped. Clearing the vector
// afterwards keeps a later call from releasing the same textures twice.
void ReleaseTextures(std::vector<IDirect3DTexture8*>* textures) {
  for (IDirect3DTexture8*& t : *textures) {
    if (t != nullptr) t->Release();
  }
  textures->clear();
}

// Reads nodes numbered from 1 and stops at the first without a name, so a gap ends the list: with
// 1, 2 and 4 present, two names are read. Number n lands at index n - 1, and 99 is the highest
// number tried.
void ReadNames(const char* listKey, std::vector<core::FixedString>* out) {
  out->clear();
  for (int n = 1; n < 100; ++n) {
    core::FixedString name;
    const std::string key = std::string(kSelectGameKey) + listKey + std::to_string(n);
    if (!core::GetMenuString(key.c_str(), "Name", &name)) break;
    out->push_back(name);
  }
}

}  // namespace

std::string HostRowText(const std::string& name, uint32_t ip) { return name + "   " + platform::DottedAddress(ip); }

NetworkGameMenu::NetworkGameMenu() { TheNetworkGame = this; }

NetworkGameMenu::~NetworkGameMenu() {
  Release();
  // A screen constructed later has already replaced the pointer, and destroying the older one must
  // not reset it.
  if (TheNetworkGame == this) TheNetworkGame = nullptr;
}

// Returns 1 when everything was made and 0 at the first widget that fails; those made before it
// stay in their members until Release. The Release at the start also empties the name and texture
// vectors, which would otherwise grow by a second set.
int NetworkGameMenu::Init() {
  Release();
  core::ConfigRecord record;
  record.LoadOrDefaults("Player1", "Player2");
  focusIndex = 0;
  if (!(panel = MakeSprite("panel002.jpg", Scaled(kPanel), 0))) return 0;
  if (!(gameFrame = MakeSprite("pdkl001.tga", Scaled(kGameFrame), 1))) return 0;
  if (!(tableFrame = MakeSprite("pdkl001.tga", Scaled(kTableFrame), 1))) return 0;
  // No file of their own: they show the chosen host's pictures.
  if (!(gamePicture = MakeSprite("", Scaled(kGamePicture), 0))) return 0;
  if (!(tablePicture = MakeSprite("", Scaled(kTablePicture), 0))) return 0;
  if (!(joinButton = MakeSideButton(".Buttons.But1", kJoin, JoinClick, JoinHover))) return 0;
  if (!(createButton = MakeSideButton(".Buttons.But2", kCreate, CreateClick, CreateHover))) return 0;
  if (!(backButton = MakeSideButton(".Buttons.But3", kBack, BackClick, BackHover))) return 0;
  ui::ButtonDesc plate;
  if (!(namePanel = MakePlate(Key(".NamePanel").c_str(), "lab001.tga", Scaled(kNamePanel), &plate))) return 0;
  if (!(namePlate = MakePlate(Key(".LabelNamePlayer").c_str(), "lab002.tga", Scaled(kNamePlate), &plate))) return 0;
  if (!(gameLabel = MakeDetail(".LabelNameGame", kGameLabel))) return 0;
  if (!(tableLabel = MakeDetail(".LabelNameTable", kTableLabel))) return 0;
  if (!(pointsLabel = MakeDetail(".LabelNamePoint", kPointsLabel))) return 0;
  // Kept apart from the label, because Render overwrites the caption with this prefix plus the
  // number.
  core::GetMenuString(Key(".LabelNamePoint").c_str(), "Caption", &pointsPrefix);

  ui::EditBoxDesc box;
  FillMenuEditBox(&box);
  box.rect = Scaled(kNameBox);
  box.textRect = Scaled(kNameText);
  FillEditBoxTexts(&box, Key(".EditNamePlayer").c_str());
  // Whole, as stored: the name is cut only where it is published.
  box.defaultText = record.NameNetOwn;
  if (!(nameBox = MakeWidget<ui::EditBox>(box))) return 0;

  ui::ListBoxDesc list;
  FillMenuList(&list, kHostList, Key(".ListBoxProperty").c_str(), 10.0f);
  list.font.codePage = ui::kPlayerCodePage;  // the hosts' names
  if (!(hostList = MakeWidget<ui::ListBox>(list))) return 0;

  ReadNames(".Level.Level", &gameNames);
  ReadNames(".Table.Table", &tableNames);
  // One slot per name, even when the picture fails to load and the slot is null, so a single index
  // fits both vectors. Table files are numbered from 1: index 0 loads "table1.jpg".
  for (size_t k = 0; k < gameNames.size(); ++k) {
    gameTextures.push_back(LoadPicture("game" + std::to_string(GamePictureNumber(static_cast<int>(k))) + ".jpg"));
  }
  for (size_t t = 0; t < tableNames.size(); ++t) {
    tableTextures.push_back(LoadPicture("table" + std::to_string(t + 1) + ".jpg"));
  }
  // The slide receives the widget pointers themselves, so this has to follow the creation of the
  // last widget.
  slide_.Setup({panel, hostList, namePanel, gameLabel, tableLabel, pointsLabel, namePlate, nameBox, gameFrame,
                tableFrame, gamePicture, tablePicture},
               {backButton, createButton, joinButton}, {4, 5, 6}, Scaled(kJoin).left);
  slideTime = 0.0f;
  return 1;
}

// The selection can outlive the entry it named: with three entries left, a selection of 3 gives
// -1, as does no selection.
int NetworkGameMenu::ChosenHost() const {
  if (hostList == nullptr) return -1;
  const int s = hostList->selection;
  return s >= 0 && s < static_cast<int>(core::TheClient.entries.size()) ? s : -1;
}

// The shortening happens on the returned string; the box keeps the whole text, which
// StoreNetworkGameSettings saves.
std::string NetworkGameMenu::OwnName() const {
  if (nameBox == nullptr) return std::string();
  return core::LanName(nameBox->text.CStr(), nameBox->text.Length());
}

// Saves the selection before Clear and puts it back after the refill. What is kept is the row
// number, not the host; if the list became shorter the number may lie past its end, and ChosenHost
// then answers -1.
void NetworkGameMenu::RefreshHostList() {
  if (hostList == nullptr) return;
  const int kept = hostList->selection;
  hostList->Clear();
  for (const core::HostEntry& e : core::TheClient.entries) {
    std::string name = core::LanName(e.info.Name, core::kLanNameBytes);
    // A long name gives way, so the row still ends with the host's address.
    if (hostList->font != nullptr) {
      // HostRowText with an empty name yields the row's tail, three blanks and the address, so
      // FitName can leave room for it. Row 0's width stands for every row. Without a font the name
      // goes in unshortened.
      ui::FontRenderer& font = hostList->font->renderer;
      name = ui::FitName(font, name.c_str(), HostRowText("", e.address.ip).c_str(), hostList->RowRect(0).width,
                         font.LineHeight())
                 .CStr();
    }
    hostList->AddItem(0, HostRowText(name, e.address.ip).c_str());
  }
  hostList->selection = kept;
}

int NetworkGameMenu::Render(int) {
  if (!visible) return 0;
  const int chosen = ChosenHost();
  const bool shown = chosen >= 0;
  // Visibility is set afresh each frame before the details are filled in, because the code below
  // may hide single items again, such as a picture without a texture.
  for (ui::Control* c : {static_cast<ui::Control*>(gameLabel), static_cast<ui::Control*>(tableLabel),
                         static_cast<ui::Control*>(pointsLabel), static_cast<ui::Control*>(gamePicture),
                         static_cast<ui::Control*>(tablePicture)}) {
    if (c != nullptr) c->visible = shown ? 1 : 0;
  }
  if (shown) {
    const core::HostInfo& info = core::TheClient.entries[static_cast<size_t>(chosen)].info;
    // The unsigned cast lets one comparison cover both ends: a negative value turns into a huge
    // one and fails the size test, giving an empty caption and no picture.
    const size_t game = static_cast<size_t>(info.RuleModule), table = static_cast<size_t>(info.TableType);
    if (gameLabel != nullptr) gameLabel->caption = game < gameNames.size() ? gameNames[game] : core::FixedString("");
    if (tableLabel != nullptr) {
      tableLabel->caption = table < tableNames.size() ? tableNames[table] : core::FixedString("");
    }
    if (gamePicture != nullptr) {
      IDirect3DTexture8* t = game < gameTextures.size() ? gameTextures[game] : nullptr;
      if (t != nullptr) gamePicture->ShareTexture(t); else gamePicture->visible = 0;
    }
    if (tablePicture != nullptr) {
      IDirect3DTexture8* t = table < tableTextures.size() ? tableTextures[table] : nullptr;
      if (t != nullptr) tablePicture->ShareTexture(t); else tablePicture->visible = 0;
    }
    if (pointsLabel != nullptr) {
      // Zero points hide the line. With 500 the caption is the prefix, three blanks and "500".
      pointsLabel->visible = info.Points != 0;
      pointsLabel->caption = (std::string(pointsPrefix.CStr()) + "   " + std::to_string(info.Points)).c_str();
    }
  }
  // Drawn in array order, so the panel comes before what lies on it and the frames come after the
  // pictures they surround.
  ui::Control* order[] = {panel,      namePanel,  namePlate,    nameBox,     hostList,
                          backButton, createButton, joinButton, gameLabel,   tableLabel,
                          pointsLabel, gamePicture, tablePicture, gameFrame, tableFrame};
  for (ui::Control* c : order) {
    if (c != nullptr) c->Render(1);
  }
  return 0;
}

// True when neither the host list nor the name box is taking the keys; the arrows may then move
// between the buttons.
bool NetworkGameMenu::Idle() const {
  return !(hostList != nullptr && hostList->keyboardFocus) && !(nameBox != nullptr && nameBox->editing);
}

// The array order gives focusIndex its meaning. With arm false the armed flags stay as they are,
// while the highlight is updated either way.
void NetworkGameMenu::LightButtons(bool arm) {
  ui::Button* buttons[3] = {joinButton, createButton, backButton};
  for (int i = 0; i < 3; ++i) {
    if (buttons[i] == nullptr) continue;
    if (arm) buttons[i]->armed = 1;
    buttons[i]->highlight = focusIndex == i;
  }
}

int NetworkGameMenu::OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                             const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x, int* y,
                             int* wheel, ui::MouseCursor* cursor) {
  if (tickLobby) {
    // Back from the hosting screen the host side may have replaced the
    // joiner's: the search starts again.
    if (core::NetRole != 0 || core::TheClient.socket == platform::kNoSocket) core::StartClient();
    if (core::NetSessionTick() == 1) RefreshHostList();
  }
  ui::Control* order[] = {backButton, createButton, joinButton, hostList, nameBox};
  for (ui::Control* c : order) {
    if (c != nullptr) c->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel, cursor);
  }
  // Comes after the widgets, since a click may just have moved the focus or begun editing.
  LightButtons(Idle());
  return 0;
}

int NetworkGameMenu::OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                            const uint8_t* released, int length) {
  if (Idle()) MoveFocusByKeys(pressed, repeated, length, 3, &focusIndex);
  // Done before the keys are handed out, so an Enter arriving with an arrow meets the newly
  // focused button. It is repeated below because handling the keys can change what Idle returns.
  LightButtons(Idle());
  ui::Control* order[] = {backButton, joinButton, createButton, hostList, nameBox};
  for (ui::Control* c : order) {
    if (c != nullptr) c->HandleKey(pressed, held, repeated, released, length);
  }
  LightButtons(Idle());
  return 0;
}

int NetworkGameMenu::Animate(int direction, float dt) { return slide_.Animate(direction, dt, &slideTime); }

// The slide goes first because it holds pointers to the widgets, and the textures go last because
// the picture sprites share them. It must also cope with a half-built screen, as Init may have
// stopped midway.
void NetworkGameMenu::Release() {
  slide_.Clear();
  Delete(panel);
  Delete(joinButton);
  Delete(createButton);
  Delete(backButton);
  Delete(hostList);
  Delete(gameLabel);
  Delete(namePanel);
  Delete(tableLabel);
  Delete(pointsLabel);
  Delete(namePlate);
  Delete(nameBox);
  Delete(gameFrame);
  Delete(tableFrame);
  Delete(gamePicture);
  Delete(tablePicture);
  ReleaseTextures(&gameTextures);
  ReleaseTextures(&tableTextures);
  gameNames.clear();
  tableNames.clear();
}

// Entering forward starts from below and entering back from above; both reset the time so that
// Animate begins at the start.
void NetworkGameMenu::PrepareEnterForward() {
  slide_.PrepareEnter(SlideStartBelow);
  slideTime = 0.0f;
}

void NetworkGameMenu::PrepareEnterBack() {
  slide_.PrepareEnter(SlideStartAbove);
  slideTime = 0.0f;
}

// Loads the stored record first, so that writing it back changes the name and leaves the other
// settings alone. Does nothing when the screen or its name box does not exist.
void StoreNetworkGameSettings() {
  if (TheNetworkGame == nullptr || TheNetworkGame->nameBox == nullptr) return;
  core::ConfigRecord record;
  record.LoadOrDefaults("Player1", "Player2");
  record.NameNetOwn = TheNetworkGame->nameBox->text;
  record.Write();
}

}  // namespace screens
