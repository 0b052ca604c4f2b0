/*
 * Shows the saved games in a list, previews the selected one, and lets the player load it, delete
 * it or go back. Init builds the widgets and hands them to the slide; mouse and key input goes to
 * the widgets, whose callbacks return to the screen through TheLoadGameMenu. SelectRow turns the
 * selected file into preview lines or an error, kept as two flags that Render reads to choose the
 * text to draw. Loading happens elsewhere: LoadClick only checks the file, stores its path and
 * leaves a request in CurrentMenu.
 */
#include "screens/load_game_menu.h"

#include <string>

#include "core/globals.h"
#include "core/settings_tree.h"
#include "screens/interface_manager.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/list_box.h"
#include "ui/sprite.h"

namespace screens {

// The screen the widget callbacks act on. The constructor sets it and the destructor clears it, so
// it can be null.
LoadGameMenu* TheLoadGameMenu = nullptr;

namespace {

constexpr const char* kProperty = "Interface.LoadGame.Buttons.Property";
constexpr const char* kMenuKey = "Interface.LoadGame.LoadGameMenu";
const core::FloatRect kPanelRect(57, 81, 659, 683);
const core::FloatRect kNamePanelRect(160, 110, 540, 180);
const core::FloatRect kListRect(100, 180, 620, 500);
// Shares its index with kClicks, kHovers and the buttons array, so a reordering has to be made in
// all of them.
const core::FloatRect kButtonRects[LoadGameMenu::kEntryCount] = {
    {775, 89, 992, 155}, {775, 165, 992, 231}, {775, 241, 992, 307}};
// Inside the panel's frame, under the list.
const core::FloatRect kLineRects[3] = {{100, 492, 616, 532}, {100, 542, 616, 582}, {100, 592, 616, 632}};
// A refusal stands in place of the three preview lines and may take their room.
const core::FloatRect kErrorRect(100, 492, 616, 632);
// Same order as the texts array in SelectRow: player, opponent, game.
constexpr const char* kLineKeys[3] = {"LPlayer", "LOpponent", "LGame"};

// One pair for all three buttons, passed by address so that HoverMenuButton can keep values
// between calls.
float LastX = 0.0f, LastY = 0.0f;

// The callbacks are plain functions with no object of their own, hence the detour through the
// global pointer.
void LoadClicked(ui::Control*, float, float) {
  if (TheLoadGameMenu != nullptr) TheLoadGameMenu->LoadClick();
}
void DeleteClicked(ui::Control*, float, float) {
  if (TheLoadGameMenu != nullptr) TheLoadGameMenu->DeleteClick();
}
void BackClicked(ui::Control*, float, float) {
  if (TheLoadGameMenu != nullptr) TheLoadGameMenu->BackClick();
}
void Hover(ui::Control* widget, float x, float y, int index) {
  HoverMenuButton(widget, x, y, &LastX, &LastY, TheLoadGameMenu, index);
}
// onHover carries no index, so each button gets its own wrapper that adds it.
void HoverLoad(ui::Control* w, float x, float y) { Hover(w, x, y, LoadGameMenu::kLoad); }
void HoverDelete(ui::Control* w, float x, float y) { Hover(w, x, y, LoadGameMenu::kDelete); }
void HoverBack(ui::Control* w, float x, float y) { Hover(w, x, y, LoadGameMenu::kBack); }

void Picked(ui::Control*, float, float, int row) {
  if (TheLoadGameMenu != nullptr) TheLoadGameMenu->SelectRow(row);
}

const ui::PointerCallback kClicks[LoadGameMenu::kEntryCount] = {LoadClicked, DeleteClicked, BackClicked};
const ui::PointerCallback kHovers[LoadGameMenu::kEntryCount] = {HoverLoad, HoverDelete, HoverBack};

std::string LineKey(const char* name) { return std::string(kMenuKey) + "." + name; }

// Rectangles come in unscaled and are scaled here. The one colour read goes to the enabled,
// disabled and highlighted states, so a line looks the same in each.
ui::Label* MakeLine(const std::string& key, const core::FloatRect& rect, int codePage = platform::kCodePageWestern) {
  ui::LabelDesc desc;
  desc.device = MenuDevice();
  desc.codePage = codePage;
  desc.textFlags = ui::kAlignCentreX | ui::kAlignCentreY;
  desc.fitCaption = 1;
  desc.bold = 1;
  desc.visible = 1;
  desc.rect = Scaled(rect);
  core::GetMenuString(key.c_str(), "FontName", &desc.face);
  core::GetMenuInt(key.c_str(), "FontSize", &desc.size);
  uint32_t colour = 0xFFFFFFFF;
  core::GetMenuColour(key.c_str(), "Color", &colour);
  desc.colourEnabled = desc.colourDisabled = desc.colourHighlight = colour;
  return MakeWidget<ui::Label>(desc);
}

}  // namespace

LoadGameMenu::LoadGameMenu() : previewRecord_(std::make_unique<game::SavedGameRecord>()) { TheLoadGameMenu = this; }

// The pointer is cleared only while it still names this object; if a newer screen has already
// taken it over, that one stays reachable.
LoadGameMenu::~LoadGameMenu() {
  Release();
  if (TheLoadGameMenu == this) TheLoadGameMenu = nullptr;
}

// Can be called again, since Release drops the earlier widgets first. It returns 0 at the first
// widget that cannot be made; those already built stay until the next Release, at the latest in
// the destructor.
int LoadGameMenu::Init() {
  Release();
  focusIndex = kLoad;
  panel = MakeSprite("panel002.jpg", Scaled(kPanelRect), 0);
  if (panel == nullptr) return 0;
  ui::ButtonDesc desc;
  // The shared look is filled in once; the loop then replaces only caption, hint, rectangle and
  // callbacks.
  FillMenuButton(&desc, kProperty, kProperty);
  for (int i = 0; i < kEntryCount; ++i) {
    // Setting names count from 1: button 0 reads But1, button 2 reads But3.
    FillCaptionAndHint(&desc, ("Interface.LoadGame.Buttons.But" + std::to_string(i + 1)).c_str());
    desc.rect = Scaled(kButtonRects[i]);
    desc.callbacks.onClick = kClicks[i];
    desc.callbacks.onHover = kHovers[i];
    buttons[i] = MakeButton(desc);
    if (buttons[i] == nullptr) return 0;
  }
  ui::ButtonDesc plate;
  namePanel = MakePlate(LineKey("NamePanel").c_str(), "lab001.tga", Scaled(kNamePanelRect), &plate);
  if (namePanel == nullptr) return 0;
  for (int i = 0; i < 3; ++i) {
    // The player and opponent lines show names.
    previewLines[i] = MakeLine(LineKey(kLineKeys[i]), kLineRects[i],
                               i < 2 ? ui::kPlayerCodePage : platform::kCodePageWestern);
    if (previewLines[i] == nullptr) return 0;
    // Kept apart from the label, because SelectRow overwrites the label's own caption with prefix
    // and value.
    core::GetMenuString(LineKey(kLineKeys[i]).c_str(), "Caption", &captions_[i]);
  }
  errorLine = MakeLine(LineKey("LError"), kErrorRect);
  if (errorLine == nullptr) return 0;
  core::GetMenuString(LineKey("LError").c_str(), "Caption", &errorLine->caption);
  // Uses the same settings and place as errorLine and differs only in its text; Render draws at
  // most one of the two.
  folderLine = MakeLine(LineKey("LError"), kErrorRect);
  if (folderLine == nullptr) return 0;
  core::GetMenuString("Interface.LoadGame.LoadGameMenu.LError", "Folder", &folderLine->caption);
  ui::ListBoxDesc listDesc;
  FillSavedGameList(&listDesc, MenuDevice(), Scaled(kListRect), LineKey("ListBoxProperty").c_str());
  listDesc.onSelect = Picked;
  list = MakeWidget<ui::ListBox>(listDesc);
  if (list == nullptr) return 0;
  // Has to follow the preview lines, since it ends in SelectRow, which may write their captions.
  ListSavedGames();
  ReadGameNames(gameNames_);
  // Buttons leave and arrive Back first, then Delete, then Load.
  slide_.Setup({panel, list, namePanel, previewLines[0], previewLines[1], previewLines[2], errorLine,
                folderLine},
               {buttons[kBack], buttons[kDelete], buttons[kLoad]}, {0, 1, 2}, Scaled(kButtonRects[0]).left);
  slideTime = 0.0f;
  return 1;
}

// Each pointer is nulled after its delete, so a second call does no harm; Init and the destructor
// both rely on that.
void LoadGameMenu::Release() {
  // Goes first because the slide was set up with the pointers deleted below.
  slide_.Clear();
  delete panel;
  panel = nullptr;
  delete namePanel;
  namePanel = nullptr;
  delete list;
  list = nullptr;
  for (ui::Button*& b : buttons) {
    delete b;
    b = nullptr;
  }
  for (ui::Label*& l : previewLines) {
    delete l;
    l = nullptr;
  }
  delete errorLine;
  errorLine = nullptr;
  delete folderLine;
  folderLine = nullptr;
  // Render draws the preview lines without a null check, so the flag must not outlive them.
  previewShown_ = errorShown_ = false;
}

int LoadGameMenu::SelectedRow() const { return list != nullptr ? list->selection : -1; }

// With 3 rows it accepts -1 to 2 and ignores the rest; -1 removes the selection and with it the
// preview.
void LoadGameMenu::SetSelectedRow(int row) {
  if (list == nullptr || row < -1 || row >= list->count) return;
  list->selection = row;
  SelectRow(row);
}

void LoadGameMenu::ListSavedGames() {
  if (list == nullptr) return;
  // Asked anew at each refill, so the folder notice follows the folder's present state.
  folderRefused_ = !game::SavedGameFolderReady();
  RefillSavedGameList(list);
  // The files may have changed since the last preview: read the row again.
  SelectRow(list->selection);
}

// A row outside the list clears both flags, which leaves room for the folder notice; a valid row
// sets exactly one of them.
void LoadGameMenu::SelectRow(int row) {
  if (list == nullptr || row < 0 || row >= list->count) {
    previewShown_ = errorShown_ = false;
    return;
  }
  SavedGamePreview preview;
  std::string error;
  previewShown_ = PreviewSavedGame(SavedGamePath(list->texts[row].CStr()), gameNames_, previewRecord_.get(),
                                   &preview, &error);
  errorShown_ = !previewShown_;
  // After a refusal the labels keep their old text, but Render does not draw them while
  // previewShown_ is false.
  if (!previewShown_) return;
  const std::string* texts[3] = {&preview.player, &preview.opponent, &preview.game};
  for (int i = 0; i < 3; ++i) {
    // Prefix, blank, value: a caption "Player:" and a name "Ann" give "Player: Ann".
    previewLines[i]->caption = core::FixedString((std::string(captions_[i].CStr()) + " " + *texts[i]).c_str());
  }
}

void LoadGameMenu::LoadClick() {
  PlayMenuClick();
  const int row = SelectedRow();
  if (row < 0) return;
  const std::string path = SavedGamePath(list->texts[row].CStr());
  // A file the reader refuses is not handed on: the screen says so.
  std::string error;
  // The file is read again at the click, so one that changed after its preview is still refused.
  // previewRecord_ is only the buffer for this check; what is passed on is the path.
  if (!game::ReadSavedGameFile(path, game::LoadedGameLimits(), previewRecord_.get(), &error)) {
    previewShown_ = false;
    errorShown_ = true;
    return;
  }
  // The request itself names no file, so the path must be in place before the core acts on
  // MENU_START_LOAD.
  core::LoadGamePath = core::FixedString(path.c_str());
  CurrentMenu = MENU_START_LOAD;
}

void LoadGameMenu::DeleteClick() {
  PlayMenuClick();
  const int row = SelectedRow();
  if (row < 0) return;
  // List rows carry no extension: the row "game1" deletes "game1.sav".
  DeleteSavedGame(std::string(list->texts[row].CStr()) + ".sav");
  ListSavedGames();
}

void LoadGameMenu::BackClick() {
  PlayMenuClick();
  // While a slide is running the button only clicks; a second slide is not started over the first.
  if (MenuTransition == 0) SlideBackTo(MENU_MAIN, this);
}

int LoadGameMenu::Render(int keep) {
  if (!visible) return 0;
  if (panel != nullptr) panel->Render(keep);
  if (namePanel != nullptr) namePanel->Render(keep);
  if (list != nullptr) list->Render(keep);
  for (int i : {kBack, kLoad, kDelete}) {
    if (buttons[i] != nullptr) buttons[i]->Render(keep);
  }
  // At most one text is drawn, since the three share the same room. The folder notice comes last
  // and shows when no row is selected.
  if (SelectedRow() >= 0 && previewShown_) {
    for (ui::Label* l : previewLines) l->Render(keep);
  } else if (SelectedRow() >= 0 && errorShown_ && errorLine != nullptr) {
    errorLine->Render(keep);
  } else if (folderRefused_ && folderLine != nullptr) {
    folderLine->Render(keep);
  }
  return 0;
}

// Passing false does not disarm the buttons; it only leaves armed as it was.
void LoadGameMenu::Highlight(bool arm) {
  for (int i = 0; i < kEntryCount; ++i) {
    if (buttons[i] == nullptr) continue;
    buttons[i]->highlight = focusIndex == i ? 1 : 0;
    if (arm) buttons[i]->armed = 1;
  }
}

int LoadGameMenu::OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                          const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x, int* y,
                          int* wheel, ui::MouseCursor* cursor) {
  for (ui::Control* c : {static_cast<ui::Control*>(buttons[kBack]), static_cast<ui::Control*>(buttons[kLoad]),
                         static_cast<ui::Control*>(buttons[kDelete]), static_cast<ui::Control*>(list)}) {
    if (c != nullptr) c->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel, cursor);
  }
  // Runs after the handlers, so it sees a focus change made by this very mouse event.
  Highlight(list == nullptr || !list->keyboardFocus);
  return 0;
}

int LoadGameMenu::OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                         const uint8_t* released, int length) {
  // Taken before the keys are handed out: while the list has the keyboard, they must not move the
  // button focus as well.
  const bool listKeys = list != nullptr && list->keyboardFocus;
  if (!listKeys) MoveFocusByKeys(pressed, repeated, length, kEntryCount, &focusIndex);
  Highlight(!listKeys);
  for (ui::Control* c : {static_cast<ui::Control*>(buttons[kBack]), static_cast<ui::Control*>(buttons[kLoad]),
                         static_cast<ui::Control*>(buttons[kDelete]), static_cast<ui::Control*>(list)}) {
    if (c != nullptr) c->HandleKey(pressed, held, repeated, released, length);
  }
  // Repeated because a handler may have moved the keyboard focus into or out of the list.
  Highlight(list == nullptr || !list->keyboardFocus);
  return 0;
}

// slideTime is passed by address, so the progress lives in the screen and the Prepare methods can
// restart it.
int LoadGameMenu::Animate(int direction, float dt) { return slide_.Animate(direction, dt, &slideTime); }

// Covers the panel, the buttons, the name plate and the list; the text lines are not included.
void LoadGameMenu::SetAlpha(float alpha) {
  for (ui::Control* c : {static_cast<ui::Control*>(panel), static_cast<ui::Control*>(buttons[kBack]),
                         static_cast<ui::Control*>(buttons[kLoad]), static_cast<ui::Control*>(buttons[kDelete]),
                         static_cast<ui::Control*>(namePanel), static_cast<ui::Control*>(list)}) {
    if (c != nullptr) c->SetAlpha(alpha);
  }
}

// A forward slide enters from below and a backward one from above; zeroing slideTime makes Animate
// begin at the start.
void LoadGameMenu::PrepareEnterForward() {
  slide_.PrepareEnter(SlideStartBelow);
  slideTime = 0.0f;
}

void LoadGameMenu::PrepareEnterBack() {
  slide_.PrepareEnter(SlideStartAbove);
  slideTime = 0.0f;
}

}  // namespace screens
