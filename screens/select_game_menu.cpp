/*
 * Runs one screen class in two roles, choosing a local game or setting up a hosted one; the
 * hosting flag decides which callbacks Init installs and which global pointer they go through.
 * Choices cascade: a family fills the game list, a game fills the table list and switches the
 * points field, and a table sets its picture. The lists hold only rows, which the catalog turns
 * into module and table ids. On leaving, the choices are written to the settings file, and the
 * hosting role also publishes them as the server's offer.
 */
#include "screens/select_game_menu.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/globals.h"
#include "core/config_record.h"
#include "core/lan_link.h"
#include "core/settings_tree.h"
#include "physics/saved_game.h"
#include "platform/d3d8/d3dx8.h"
#include "screens/interface_manager.h"
#include "screens/network_game_menu.h"
#include "screens/screen_settings.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/sprite.h"

namespace screens {

// Two objects of the same class can exist at once, one for each role, and each callback is tied to
// one of these pointers.
SelectGameMenu* TheSelectGameMenu = nullptr;
SelectGameMenu* TheCreateNetworkGameMenu = nullptr;

namespace {

const core::FloatRect kPanel(57, 81, 659, 683);
const core::FloatRect kOk(775, 89, 992, 155);
const core::FloatRect kBack(775, 165, 992, 231);
const core::FloatRect kNamePanel(160, 110, 540, 180);
const core::FloatRect kTableLabel(390, 185, 600, 245);
const core::FloatRect kFramesLabel(90, 590, 270, 650);
const core::FloatRect kPointsLabel(380, 590, 540, 650);
const core::FloatRect kFramesBox(275, 590, 355, 650);
const core::FloatRect kFramesText(15, 17, 50, 43);
const core::FloatRect kPointsBox(545, 590, 620, 650);
const core::FloatRect kPointsText(13, 17, 63, 43);
const core::FloatRect kGameFrame(105, 245, 295, 435);
const core::FloatRect kTableFrame(400, 245, 590, 435);
const core::FloatRect kGamePicture(125, 265, 275, 415);
const core::FloatRect kTablePicture(420, 265, 570, 415);

const MenuListLayout kGameList{{78, 440, 370, 600}, {20, 24, 218, 135}, {18, 35, 226, 65},
                           {231, 5, 275, 168},  {12, 10, 32, 30},   {0, 25, 44, 120},
                           {12, 3, 32, 20},     {12, 129, 32, 144}};
const MenuListLayout kTableList{{375, 440, 630, 600}, {20, 24, 198, 135}, {20, 40, 196, 70},
                            {203, 5, 241, 168},   {9, 10, 29, 30},    {0, 25, 38, 120},
                            {8, 3, 29, 20},       {8, 129, 29, 144}};
const MenuListLayout kDropList{{78, 240, 370, 400}, {18, 23, 220, 133}, {20, 30, 222, 70},
                           {230, 4, 276, 153},  {13, 10, 33, 30},   {0, 26, 46, 122},
                           {12, 5, 34, 18},     {12, 130, 34, 144}};
const core::FloatRect kFamilyBox(80, 180, 360, 250);
// The face, caption and arrow rectangles start from the family box's own corner: the arrow ends at
// 280, the box's width from 80 to 360.
const core::FloatRect kFamilyFace(0, 0, 238, 70);
const core::FloatRect kFamilyCaption(30, 0, 212, 70);
const core::FloatRect kFamilyArrow(230, 12, 280, 62);

float LastX = 0.0f, LastY = 0.0f;

std::string Key(const char* item) { return std::string(kSelectGameKey) + item; }

void OkClick(ui::Control*, float, float) {
  PlayMenuClick();
  // Moves on by setting the current menu directly, with no slide, unlike the other buttons of this
  // screen.
  CurrentMenu = MENU_START_GAME;
  StoreSelectGameSettings();
  // A new game sets the kept one aside for good.
  game::ForgetKeptGame();
}

void BackClick(ui::Control*, float, float) {
  PlayMenuClick();
  if (MenuTransition != 0) return;
  // The settings are written only if the slide back really started.
  if (SlideBackTo(MENU_PLAYER, TheSelectGameMenu)) StoreSelectGameSettings();
}

// OK of the hosting screen: the host side opens with the offer filled in,
// and the screen leaves forward into the wait for a partner.
void CreateGameOkClick(ui::Control*, float, float) {
  PlayMenuClick();
  SelectGameMenu* m = TheCreateNetworkGameMenu;
  if (m == nullptr || MenuTransition != 0) return;
  // Taken once, so the checks and the offer below work from the same rows and texts.
  const SelectGameChoices c = m->Choices();
  const GameEntry* entry = m->catalog.Entry(c.familyRow, c.gameRow);
  // Nothing has been changed up to this point, so a missing game or a table row outside the game's
  // own list simply leaves the screen as it is.
  if (entry == nullptr || c.tableRow < 0 || c.tableRow >= entry->tableCount) return;
  core::HostInfo info;
  const std::string name = TheNetworkGame != nullptr ? TheNetworkGame->OwnName() : std::string();
  std::memcpy(info.Name, name.data(), name.size());
  info.RuleModule = entry->pluginIndex;
  // The list row is only a position; the game's own table maps it to the id that is sent. With ids
  // 0 and 3, row 1 sends 3.
  info.TableType = entry->tableIds[c.tableRow];
  // At least one frame is offered, so a text reading as 0 becomes 1, and large numbers stop at
  // kMaxFrames.
  info.Frames = std::clamp(TextAsNumber(c.framesText.CStr()), 1, core::kMaxFrames);
  // A game without a target score is offered with 0 points whatever the dimmed box still shows.
  info.Points = entry->targetScore != 0 ? std::clamp(TextAsNumber(c.pointsText.CStr()), 0, core::kMaxPoints) : 0;
  // A host side that cannot open leaves the published offer as it was.
  if (!core::StartServer()) return;
  TargetMenu = MENU_HOST_WAIT;
  StoreCreateGameSettings();
  core::CanContinueGame = 0;
  // The offer was put together in a local record and is published only now that the server side is
  // open.
  core::TheServer.info = info;
  MenuTransition = 1;
  m->slideTime = 0.0f;
}

void CreateGameBackClick(ui::Control*, float, float) {
  PlayMenuClick();
  if (MenuTransition != 0) return;
  if (SlideBackTo(MENU_NETWORK_GAME, TheCreateNetworkGameMenu)) StoreCreateGameSettings();
}

// The menu is a template argument because the callback type has no room for a context. Passing the
// address of the global pointer means it is read at the time of the call, so a rebuilt menu is
// found as well.
template <SelectGameMenu** Menu, int Index>
void ButtonHover(ui::Control* w, float x, float y) {
  HoverMenuButton(w, x, y, &LastX, &LastY, *Menu, Index);
}

template <SelectGameMenu** Menu>
void FamilyPicked(ui::Control*, float, float, int row) {
  // The menu may be gone or not yet built, hence the test on each call.
  if (*Menu != nullptr) (*Menu)->FamilySelected(row);
}
template <SelectGameMenu** Menu>
void GamePicked(ui::Control*, float, float, int row) {
  if (*Menu != nullptr) (*Menu)->GameSelected(row);
}
template <SelectGameMenu** Menu>
void TablePicked(ui::Control*, float, float, int row) {
  if (*Menu != nullptr) (*Menu)->TableSelected(row);
}

// Both number boxes come from here and share CheckEditNumber as their end-of-edit check, so
// neither is left at zero or below after editing.
ui::EditBox* MakeNumberBox(const core::FloatRect& rect, const core::FloatRect& text,
                           const char* key, const char* mask, int value, int blendMode) {
  ui::EditBoxDesc desc;
  FillMenuEditBox(&desc);
  desc.blendMode = blendMode;
  desc.rect = Scaled(rect);
  desc.textRect = Scaled(text);
  FillEditBoxTexts(&desc, key);
  desc.mask = mask;
  desc.defaultText = std::to_string(value).c_str();
  desc.onEditEnd = CheckEditNumber;
  return MakeWidget<ui::EditBox>(desc);
}

// Drops this menu's reference to each texture. Null entries are normal, since a picture that
// failed to load still has its place in the vector.
void ReleaseTextures(std::vector<IDirect3DTexture8*>* textures) {
  for (IDirect3DTexture8*& t : *textures) {
    if (t != nullptr) t->Release();
    t = nullptr;
  }
  textures->clear();
}

// Null means no device or no loadable file. Init stores the null all the same, because the
// position in the vector is the module or table index.
IDirect3DTexture8* LoadPicture(const std::string& name) {
  IDirect3DTexture8* texture = nullptr;
  if (MenuDevice() == nullptr) return nullptr;
  if (FAILED(D3DXCreateTextureFromFileA(MenuDevice(), InterfacePicture(name.c_str()).CStr(),
                                        &texture)))
    return nullptr;
  return texture;
}

}  // namespace

// A text that reads as zero or less becomes "1"; so "0" turns into "1" and "15" stays.
void CheckEditNumber(ui::EditBox* box) {
  if (box != nullptr && TextAsNumber(box->text.CStr()) <= 0) box->text = "1";
}

SelectGameMenu::SelectGameMenu() { TheSelectGameMenu = this; }

SelectGameMenu::SelectGameMenu(bool hostingScreen) : hosting(hostingScreen) {
  (hosting ? TheCreateNetworkGameMenu : TheSelectGameMenu) = this;
}

SelectGameMenu::~SelectGameMenu() {
  Release();
  // Both are compared, as the object may be registered under either, and a pointer that has since
  // moved to another menu is left alone.
  if (TheSelectGameMenu == this) TheSelectGameMenu = nullptr;
  if (TheCreateNetworkGameMenu == this) TheCreateNetworkGameMenu = nullptr;
}

// Works in two stages: first the widgets, where any failure returns 0, then the catalog, pictures
// and stored rows. Whatever was built before a failure stays in its member until Release.
int SelectGameMenu::Init() {
  Release();
  core::ConfigRecord record;
  record.LoadOrDefaults("Player1", "Player2");
  // Points start switched off; GameSelected turns them on when the first game with a target score
  // is shown.
  pointsOn = 0;
  focusIndex = 0;

  if (!(panel = MakeSprite("panel002.jpg", Scaled(kPanel), 0))) return 0;
  if (!(gameFrame = MakeSprite("pdkl001.tga", Scaled(kGameFrame), 1))) return 0;
  if (!(tableFrame = MakeSprite("pdkl001.tga", Scaled(kTableFrame), 1))) return 0;
  if (!(gamePicture = MakeSprite("game1.jpg", Scaled(kGamePicture), 0))) return 0;
  if (!(tablePicture = MakeSprite("game1.jpg", Scaled(kTablePicture), 0))) return 0;

  // Named strings, because the button descriptions below hold only character pointers into them.
  const std::string but1 = Key(".Buttons.But1"), but2 = Key(".Buttons.But2");
  if (!MakeSideButtons(Key(".Buttons.Property").c_str(), Key(".Property").c_str(),
                       {but1.c_str(), kOk, hosting ? CreateGameOkClick : OkClick,
                        hosting ? ButtonHover<&TheCreateNetworkGameMenu, 0> : ButtonHover<&TheSelectGameMenu, 0>},
                       {but2.c_str(), kBack, hosting ? CreateGameBackClick : BackClick,
                        hosting ? ButtonHover<&TheCreateNetworkGameMenu, 1> : ButtonHover<&TheSelectGameMenu, 1>},
                       &okButton, &backButton))
    return 0;

  ui::ButtonDesc plate;
  if (!(namePanel = MakePlate(Key(".NamePanel").c_str(), "lab001.tga", Scaled(kNamePanel), &plate)))
    return 0;
  if (!(tableLabel = MakePlate(Key(".LTable").c_str(), "lab001.tga", Scaled(kTableLabel), &plate)))
    return 0;
  if (!(framesLabel = MakePlate(Key(".LPartii").c_str(), "lab002.tga", Scaled(kFramesLabel),
                                &plate)))
    return 0;
  plate.normalBlendMode = 1;  // dims with SetAlpha while the game has no target score
  if (!(pointsLabel = MakePlate(Key(".LPoint").c_str(), "lab002.tga", Scaled(kPointsLabel),
                                &plate)))
    return 0;

  if (!(framesBox = MakeNumberBox(kFramesBox, kFramesText, Key(".EditPartii").c_str(), "99",
                                  record.Frames, 0)))
    return 0;
  if (!(pointsBox = MakeNumberBox(kPointsBox, kPointsText, Key(".EditPoint").c_str(), "999",
                                  record.Points, 1)))
    return 0;

  ui::ListBoxDesc list;
  FillMenuList(&list, kGameList, Key(".ListBoxGameProperty").c_str(), 10.0f);
  list.rowHints = 1;
  list.onSelect = hosting ? GamePicked<&TheCreateNetworkGameMenu> : GamePicked<&TheSelectGameMenu>;
  // Stored in the member before Create is tried, so a list that fails is still freed by Release.
  gameList = new ui::ListBox();
  if (!gameList->Create(list)) return 0;
  ui::ListBoxDesc tables;
  FillMenuList(&tables, kTableList, Key(".ListBoxTableProperty").c_str(), 10.0f);
  tables.rowHints = 1;
  tables.onSelect = hosting ? TablePicked<&TheCreateNetworkGameMenu> : TablePicked<&TheSelectGameMenu>;
  tableList = new ui::ListBox();
  if (!tableList->Create(tables)) return 0;

  ui::ComboBoxDesc combo;
  std::string comboKey = Key(".ComboBoxGameProperty");
  combo.device = MenuDevice();
  combo.visible = 1;
  combo.rect = Scaled(kFamilyBox);
  combo.valueField.device = MenuDevice();
  combo.valueField.visible = 1;
  combo.valueField.rect = Scaled(kFamilyFace);
  combo.valueField.captionFills = 0;
  combo.valueField.captionRect = Scaled(kFamilyCaption);
  combo.valueField.textFlags = 4;
  combo.valueField.bold = 1;
  core::GetMenuString(comboKey.c_str(), "FontName", &combo.valueField.face);
  core::GetMenuInt(comboKey.c_str(), "FontSize", &combo.valueField.size);
  uint32_t colour = 0xFFFFFFFF;
  core::GetMenuColour(comboKey.c_str(), "Color", &colour);
  combo.valueField.colourEnabled = combo.valueField.colourDisabled =
      combo.valueField.colourHighlight = colour;
  combo.valueField.hasNormalPicture = 1;
  combo.valueField.normalFile = InterfacePicture("ebox001.tga");
  combo.valueField.normalAlphaTexture = 1;
  combo.arrow.device = MenuDevice();
  combo.arrow.visible = 1;
  combo.arrow.rect = Scaled(kFamilyArrow);
  combo.arrow.hasNormalPicture = 1;
  combo.arrow.normalFile = InterfacePicture("down.jpg");
  FillMenuList(&combo.list, kDropList, comboKey.c_str(), 10.0f);
  // The handler must match the role; otherwise a pick on one screen would refill the lists of the
  // other.
  combo.onSelect = hosting ? FamilyPicked<&TheCreateNetworkGameMenu> : FamilyPicked<&TheSelectGameMenu>;
  familyBox = new ui::ComboBox();
  if (!familyBox->Create(combo)) return 0;

  // Placed after the last widget is made, because the slide receives the pointers themselves.
  slide_.Setup({panel, familyBox, gameList, tableList, namePanel, tableLabel, gameFrame,
                tableFrame, gamePicture, tablePicture, framesLabel, pointsLabel, framesBox,
                pointsBox},
               {backButton, okButton}, {5, 6}, Scaled(kOk).left);
  slideTime = 0.0f;

  catalog = BuildGameCatalog(DefaultCatalogSource());
  for (const core::FixedString& name : catalog.familyNames) familyBox->AddItem(0, name);
  // An empty catalog is not a failure: the screen opens with empty lists, and Choices reports rows
  // that lead to no game.
  if (catalog.familyNames.empty()) return 1;
  // One picture per listed module, indexed by module index.
  int pictures = 0;
  for (const std::vector<GameEntry>& games : catalog.families) {
    // Takes the highest module index plus one, not the number of games: indices 0, 2 and 5 need
    // six places, including those no listed game uses.
    for (const GameEntry& entry : games) pictures = std::max(pictures, entry.pluginIndex + 1);
  }
  for (int i = 0; i < pictures; ++i)
    gameTextures.push_back(LoadPicture("game" + std::to_string(GamePictureNumber(i)) + ".jpg"));
  for (size_t t = 0; t < catalog.tableNames.size(); ++t)
    tableTextures.push_back(LoadPicture("table" + std::to_string(t + 1) + ".jpg"));

  // Stored rows from the settings file are checked against what is listed.
  int family = ClampRow(record.GameFamily, static_cast<int>(catalog.familyNames.size()));
  // Set before FamilySelected, because the GameSelected call inside it reads the family from this
  // list and not from an argument.
  if (familyBox->list) familyBox->list->selection = family;
  FamilySelected(family);
  // The stored game row can be checked only now, when the list holds the chosen family's games.
  // With stored rows 1, 2, 1, family 1 first shows game 0, then game 2 refills the tables, and
  // only then is table row 1 selected.
  int game = ClampRow(record.GameListIndex, gameList->count);
  gameList->selection = game;
  GameSelected(game);
  int table = ClampRow(record.TableListIndex, tableList->count);
  // Comes after GameSelected, which refills the table list and puts its selection back to the
  // first row.
  tableList->selection = table;
  TableSelected(table);
  return 1;
}

void SelectGameMenu::FamilySelected(int row) {
  // Picking the family already shown does nothing, so the game and table chosen within it are
  // kept.
  if (row < 0 || row == lastFamilyRow || gameList == nullptr || tableList == nullptr) return;
  if (row >= static_cast<int>(catalog.families.size())) return;
  lastFamilyRow = row;
  // Without this reset, a new family whose first game has the same row as the last one would be
  // ignored by GameSelected and get no tables.
  lastGameRow = -1;
  gameList->Clear();
  tableList->Clear();
  for (const GameEntry& entry : catalog.families[static_cast<size_t>(row)])
    gameList->AddItem(0, entry.name);
  if (gameList->count > 0) {
    // The selection is set by hand along with the call, because TableSelected looks up the game
    // through it.
    gameList->selection = 0;
    GameSelected(0);
  }
}

// Shows a game's picture and refills the tables from its ids. The row is remembered only once the
// catalog has an entry for it, so a failed lookup can be tried again.
void SelectGameMenu::GameSelected(int row) {
  if (row < 0 || row == lastGameRow || tableList == nullptr) return;
  int family = familyBox != nullptr && familyBox->list ? familyBox->list->selection : -1;
  const GameEntry* entry = catalog.Entry(family, row);
  if (entry == nullptr) return;
  lastGameRow = row;
  // A game whose picture did not load leaves the previous one on display.
  if (gamePicture != nullptr && entry->pluginIndex < static_cast<int>(gameTextures.size()) &&
      gameTextures[static_cast<size_t>(entry->pluginIndex)] != nullptr)
    gamePicture->ShareTexture(gameTextures[static_cast<size_t>(entry->pluginIndex)]);
  tableList->Clear();
  for (int t = 0; t < entry->tableCount; ++t)
    tableList->AddItem(0, catalog.TableName(entry->tableIds[t]));
  // A game without tables gets selection -1, which TableSelected ignores, so the table picture
  // does not change.
  tableList->selection = entry->tableCount > 0 ? 0 : -1;
  TableSelected(tableList->selection);
  SetPointsOn(entry->targetScore != 0);
}

// Turns the list row into a table id before choosing the picture: with ids 0 and 3, row 1 shows
// entry 3, loaded from table4.jpg.
void SelectGameMenu::TableSelected(int row) {
  if (row < 0 || tablePicture == nullptr || gameList == nullptr) return;
  int family = familyBox != nullptr && familyBox->list ? familyBox->list->selection : -1;
  const GameEntry* entry = catalog.Entry(family, gameList->selection);
  // The row must lie within this game's own tables, otherwise the id below would be read past the
  // valid ones.
  if (entry == nullptr || row >= entry->tableCount) return;
  int id = entry->tableIds[row];
  if (id >= 0 && id < static_cast<int>(tableTextures.size()) &&
      tableTextures[static_cast<size_t>(id)] != nullptr)
    tablePicture->ShareTexture(tableTextures[static_cast<size_t>(id)]);
}

// Half alpha marks the field as out of use, and pointsOn makes OnMouse and OnKeys leave the box
// out.
void SelectGameMenu::SetPointsOn(bool on) {
  pointsOn = on ? 1 : 0;
  if (pointsLabel != nullptr) pointsLabel->SetAlpha(on ? 1.0f : 0.5f);
  if (pointsBox != nullptr) {
    pointsBox->SetAlpha(on ? 1.0f : 0.5f);
    // A box that gets no more input could not end its own editing, and Idle would then keep the
    // arrow keys away from the buttons.
    pointsBox->editing = 0;
  }
}

int SelectGameMenu::Render(int) {
  if (!visible) return 0;
  ui::Control* order[] = {panel,       namePanel,   gamePicture, gameFrame,  gameList,
                          tableLabel,  tableList,   tablePicture, tableFrame, framesLabel,
                          pointsLabel, framesBox,   pointsBox,   backButton, okButton,
                          familyBox};
  // The family box comes last here so that its drop-down list lies over the
  // game list below it.
  for (ui::Control* c : order) {
    if (c != nullptr) c->Render(1);
  }
  return 0;
}

// True when no list, combo box or number box holds the keyboard. Only then do the arrow keys move
// between the two buttons.
bool SelectGameMenu::Idle() const {
  return !(gameList != nullptr && gameList->keyboardFocus) &&
         !(tableList != nullptr && tableList->keyboardFocus) &&
         !(familyBox != nullptr && (familyBox->active || familyBox->IsOpen())) &&
         !(framesBox != nullptr && framesBox->editing) &&
         !(pointsBox != nullptr && pointsBox->editing);
}

void SelectGameMenu::UpdateButtons(bool idle) {
  LightMenuButtons(okButton, backButton, idle, focusIndex);
}

int SelectGameMenu::OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                            const uint8_t* released, const uint8_t* doubleClicked,
                            int listLength, int* x, int* y, int* wheel,
                            ui::MouseCursor* cursor) {
  // An open drop-down list lies over the game list: it alone takes clicks.
  bool dropped = familyBox != nullptr && familyBox->IsOpen();
  ui::Control* order[] = {okButton, backButton, familyBox, gameList, tableList, framesBox,
                          pointsOn ? pointsBox : nullptr};
  for (ui::Control* c : order) {
    if (c == nullptr) continue;
    // Everything else is skipped, the side buttons included, until the drop-down closes. The state
    // was read before the loop, so the click that closes the list does not also reach a widget
    // after it.
    if (dropped && c != familyBox) continue;
    c->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel,
                   cursor);
  }
  // Worked out after the widgets ran, because the event may have opened a list or started editing.
  UpdateButtons(Idle());
  return 0;
}

int SelectGameMenu::OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                           const uint8_t* released, int length) {
  // Two buttons share the focus: 0 is OK and 1 is back, as in the hover callbacks.
  if (Idle()) MoveFocusByKeys(pressed, repeated, length, 2, &focusIndex);
  UpdateButtons(Idle());  // Enter with an arrow in one frame: the new button
  ui::Control* order[] = {backButton, okButton, familyBox, gameList, tableList, framesBox,
                          pointsOn ? pointsBox : nullptr};
  for (ui::Control* c : order) {
    if (c != nullptr) c->HandleKey(pressed, held, repeated, released, length);
  }
  // A key may have handed the keyboard to a list or given it back, so the lighting is brought up
  // to date once more.
  UpdateButtons(Idle());
  return 0;
}

int SelectGameMenu::Animate(int direction, float dt) {
  // Progress is stored in slideTime, which both Prepare methods set to zero before an entry.
  return slide_.Animate(direction, dt, &slideTime);
}

void SelectGameMenu::Release() {
  // Cleared before the deletes, since the slide was given these same pointers.
  slide_.Clear();
  // Forgotten as well, or the next Init would take the same family row for a repeat and leave the
  // new lists empty.
  lastFamilyRow = -1;
  lastGameRow = -1;
  Delete(panel);
  Delete(okButton);
  Delete(backButton);
  Delete(gameList);
  Delete(tableList);
  Delete(familyBox);
  Delete(tableLabel);
  Delete(namePanel);
  Delete(gameFrame);
  Delete(tableFrame);
  Delete(gamePicture);
  Delete(tablePicture);
  Delete(framesLabel);
  Delete(pointsLabel);
  Delete(framesBox);
  Delete(pointsBox);
  // Freed after the picture sprites, so that no sprite is left holding a texture given up here.
  ReleaseTextures(&gameTextures);
  ReleaseTextures(&tableTextures);
  catalog = GameCatalog();
}

void SelectGameMenu::PrepareEnterForward() {
  slide_.PrepareEnter(SlideStartBelow);
  slideTime = 0.0f;
}

void SelectGameMenu::PrepareEnterBack() {
  slide_.PrepareEnter(SlideStartAbove);
  slideTime = 0.0f;
}

// A missing widget or list gives row -1, which callers can tell from a real row; the texts are
// passed on unparsed.
SelectGameChoices SelectGameMenu::Choices() const {
  SelectGameChoices c;
  c.familyRow = familyBox != nullptr && familyBox->list ? familyBox->list->selection : -1;
  c.gameRow = gameList != nullptr ? gameList->selection : -1;
  c.tableRow = tableList != nullptr ? tableList->selection : -1;
  if (framesBox != nullptr) c.framesText = framesBox->text;
  if (pointsBox != nullptr) c.pointsText = pointsBox->text;
  return c;
}

namespace {

void StoreGameSettingsOf(SelectGameMenu* m) {
  if (m == nullptr || m->framesBox == nullptr || m->pointsBox == nullptr) return;
  // Run again here because a box may still be in editing, with its end-of-edit check not yet
  // called.
  CheckEditNumber(m->framesBox);
  CheckEditNumber(m->pointsBox);
  core::ConfigRecord record;
  // The whole record is read first and written back after the change, so settings that belong to
  // other screens are carried through.
  record.LoadOrDefaults("Player1", "Player2");
  ApplySelectGameChoices(m->Choices(), m->catalog, &record);
  record.Write();
}

}  // namespace

// The two roles share one routine and the same settings file; a role whose menu does not exist
// writes nothing.
void StoreSelectGameSettings() { StoreGameSettingsOf(TheSelectGameMenu); }
void StoreCreateGameSettings() { StoreGameSettingsOf(TheCreateNetworkGameMenu); }

}  // namespace screens
