/*
 * Builds the screen for the two names, the second player's kind and the computer level, and moves
 * those choices between the settings file and the widgets. Init loads the stored record into the
 * widgets; until the player leaves through one of the two buttons, the choices live in the widgets
 * alone, and StorePlayerSettings then copies them back. The callbacks are free functions with no
 * context argument, so they reach the screen through ThePlayerMenu, which the constructor sets.
 * Widget pointers can be null before Init or after it fails, which is why handlers and methods
 * test them.
 */
#include "screens/player_menu.h"

#include "core/globals.h"
#include "core/config_record.h"
#include "core/settings_tree.h"
#include "screens/interface_manager.h"
#include "screens/screen_settings.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/edit_box.h"
#include "ui/sprite.h"

namespace screens {

PlayerMenu* ThePlayerMenu = nullptr;
// Filled by Init from the menu texts. Name1End and Name2End put them in for an emptied name, so
// those two depend on Init having got that far.
core::FixedString DefaultNamePlayer1;
core::FixedString DefaultNamePlayer2;

namespace {

constexpr const char* kKey = "Interface.NewGame.PlayerMenu";
const core::FloatRect kPanel(57, 81, 659, 683);
const core::FloatRect kNext(775, 89, 992, 155);
const core::FloatRect kBack(775, 165, 992, 231);
const core::FloatRect kNamePanel(160, 110, 540, 180);
const core::FloatRect kName1Label(140, 175, 436, 237);
const core::FloatRect kName1Box(430, 164, 610, 246);
const core::FloatRect kName2Label(140, 237, 436, 297);
const core::FloatRect kName2Box(430, 226, 610, 308);
// Measured from the name box's own corner, not from the screen: 20..160 fits inside the 180 units
// between 430 and 610.
const core::FloatRect kNameText(20, 26, 160, 56);
const core::FloatRect kHumanBox(94, 242, 146, 292);
const core::FloatRect kComputerLabel(140, 299, 436, 359);
const core::FloatRect kComputerBox(94, 304, 146, 354);
const core::FloatRect kExpertLabel(237, 360, 407, 410);
const core::FloatRect kExpertBox(205, 365, 245, 405);
const core::FloatRect kMasterLabel(448, 400, 616, 450);
const core::FloatRect kMasterBox(414, 405, 454, 445);
const core::FloatRect kNovichekLabel(164, 450, 332, 500);
const core::FloatRect kNovichekBox(130, 455, 170, 495);
// Marks are relative to their box as well; 52 spans the width of the human and computer boxes, 146
// - 94.
const core::FloatRect kBigMark(0, 0, 52, 52);
const core::FloatRect kSmallMark(0, 0, 42, 42);

// One pair serves both buttons and is handed over by address, so a position kept there lasts from
// one hover callback to the next.
float LastX = 0.0f, LastY = 0.0f;

std::string Key(const char* item) { return std::string(kKey) + "." + item; }

void NextClick(ui::Control*, float, float) {
  PlayMenuClick();
  // A click while a slide is running makes its sound and nothing else; going on would reset the
  // slide times halfway.
  if (MenuTransition != 0) return;
  // Stored before the next screen is looked up, so the choices are saved even when ScreenFor finds
  // none and the player stays here.
  StorePlayerSettings();
  ui::BaseMenu* target = ScreenFor(MENU_SELECT_GAME);
  if (target == nullptr) return;
  TargetMenu = MENU_SELECT_GAME;
  target->PrepareEnterForward();
  target->slideTime = 0.0f;
  if (ThePlayerMenu != nullptr) ThePlayerMenu->slideTime = 0.0f;
  // Set last, once the target and both slide times are ready, because a nonzero value marks a
  // slide as running.
  MenuTransition = 1;
}

void BackClick(ui::Control*, float, float) {
  PlayMenuClick();
  if (MenuTransition != 0) return;
  StorePlayerSettings();
  SlideBackTo(MENU_MAIN, ThePlayerMenu);
}

void NextHover(ui::Control* w, float x, float y) {
  // The last argument is the button's focus index, 0 for next and 1 for back.
  HoverMenuButton(w, x, y, &LastX, &LastY, ThePlayerMenu, 0);
}
void BackHover(ui::Control* w, float x, float y) {
  HoverMenuButton(w, x, y, &LastX, &LastY, ThePlayerMenu, 1);
}

// Writes both boxes outright instead of toggling, so clicking the one already on leaves it on and
// exactly one of the pair is checked. The level boxes keep their marks.
void HumanClick(ui::Control*, float, float) {
  PlayerMenu* m = ThePlayerMenu;
  if (m == nullptr || m->humanBox == nullptr || m->computerBox == nullptr) return;
  m->humanBox->checked = 1;
  m->computerBox->checked = 0;
}

void ComputerClick(ui::Control*, float, float) {
  PlayerMenu* m = ThePlayerMenu;
  if (m == nullptr || m->humanBox == nullptr || m->computerBox == nullptr) return;
  m->computerBox->checked = 1;
  m->humanBox->checked = 0;
}

// The level boxes are radio buttons while the computer plays, and locked
// (only an empty choice can be filled) while a person does.
void LevelClick(ui::CheckBox* self, ui::CheckBox* other1, ui::CheckBox* other2) {
  PlayerMenu* m = ThePlayerMenu;
  if (m == nullptr || self == nullptr || other1 == nullptr || other2 == nullptr ||
      m->computerBox == nullptr)
    return;
  // The clicked box wins whatever it showed before: with expert on, a click on master gives expert
  // 0, master 1, novichek 0.
  if (m->computerBox->checked) {
    self->checked = 1;
    other1->checked = 0;
    other2->checked = 0;
  } else {
    // With expert on, a click on master writes master 0 and a click on expert writes expert 1
    // again, so the level stays. With none on, the clicked box becomes 1.
    self->checked = other1->checked || other2->checked ? 0 : 1;
  }
}
void ExpertClick(ui::Control*, float, float) {
  if (PlayerMenu* m = ThePlayerMenu) LevelClick(m->expertBox, m->masterBox, m->novichekBox);
}
void MasterClick(ui::Control*, float, float) {
  if (PlayerMenu* m = ThePlayerMenu) LevelClick(m->masterBox, m->expertBox, m->novichekBox);
}
void NovichekClick(ui::Control*, float, float) {
  if (PlayerMenu* m = ThePlayerMenu) LevelClick(m->novichekBox, m->masterBox, m->expertBox);
}

// Takes the second name box out of editing unless the human box is checked. The cast holds because
// Init installs this handler on an edit box only.
void Name2Click(ui::Control* widget, float, float) {
  PlayerMenu* m = ThePlayerMenu;
  if (m == nullptr || m->humanBox == nullptr || m->humanBox->checked) return;
  auto* box = static_cast<ui::EditBox*>(widget);
  box->highlight = 0;
  box->editing = 0;
}

// Serves both as the end-of-edit callback and as a last step before storing. Only a length of zero
// counts as empty.
void Name1End(ui::EditBox* box) {
  if (box != nullptr && box->text.Length() == 0) box->text = DefaultNamePlayer1;
}
void Name2End(ui::EditBox* box) {
  if (box != nullptr && box->text.Length() == 0) box->text = DefaultNamePlayer2;
}

// Both name boxes are made from one description: rectangles and texts are overwritten here, while
// the callbacks must be set by the caller beforehand. Init treats a null result as failure.
ui::EditBox* MakeNameBox(ui::EditBoxDesc* desc, const core::FloatRect& rect, const char* key,
                         const core::FixedString& text) {
  desc->rect = Scaled(rect);
  desc->textRect = Scaled(kNameText);
  desc->defaultText = text;
  FillEditBoxTexts(desc, key);
  return MakeWidget<ui::EditBox>(*desc);
}

// Also works on a shared description. The hint fields are not touched, so the caller has to set
// them before each call.
ui::CheckBox* MakeCheck(ui::CheckBoxDesc* desc, const core::FloatRect& rect,
                        const core::FloatRect& mark, ui::PointerCallback onClick, int checked) {
  desc->rect = Scaled(rect);
  desc->markRect = Scaled(mark);
  desc->callbacks.onClick = onClick;
  desc->checked = checked;
  return MakeWidget<ui::CheckBox>(*desc);
}

}  // namespace

// A menu built later takes the place of an earlier one as the target of the callbacks.
PlayerMenu::PlayerMenu() { ThePlayerMenu = this; }

PlayerMenu::~PlayerMenu() {
  Release();
  // Compared first, so that destroying an older menu does not unhook a newer one.
  if (ThePlayerMenu == this) ThePlayerMenu = nullptr;
}

// Returns 0 at the first widget that cannot be made and leaves the ones already built in their
// members; the next Init or the destructor frees them through Release.
int PlayerMenu::Init() {
  Release();
  core::ConfigRecord record;
  record.LoadOrDefaults("Player1", "Player2");

  panel = MakeSprite("panel003.jpg", Scaled(kPanel), 0);
  if (panel == nullptr) return 0;

  if (!MakeSideButtons("Interface.NewGame.Buttons.Property", "Interface.NewGame.Buttons.Property",
                       {"Interface.NewGame.Buttons.But1", kNext, NextClick, NextHover},
                       {"Interface.NewGame.Buttons.But2", kBack, BackClick, BackHover},
                       &nextButton, &backButton))
    return 0;

  ui::ButtonDesc plate;
  if (!(namePanel = MakePlate(Key("NamePanel").c_str(), "lab001.tga", Scaled(kNamePanel), &plate)))
    return 0;
  if (!(name1Label = MakePlate(Key("LabelNamePlayer1").c_str(), "lab002.tga", Scaled(kName1Label),
                               &plate)))
    return 0;
  if (!(name2Label = MakePlate(Key("LabelNamePlayer2").c_str(), "lab002.tga", Scaled(kName2Label),
                               &plate)))
    return 0;
  if (!(computerLabel = MakePlate(Key("LabelComputer").c_str(), "lab002.tga",
                                  Scaled(kComputerLabel), &plate)))
    return 0;
  if (!(expertLabel = MakePlate(Key("LabelExpert").c_str(), "lab002.tga", Scaled(kExpertLabel),
                                &plate)))
    return 0;
  if (!(masterLabel = MakePlate(Key("LabelMaster").c_str(), "lab002.tga", Scaled(kMasterLabel),
                                &plate)))
    return 0;
  if (!(novichekLabel = MakePlate(Key("LabelNovichek").c_str(), "lab002.tga",
                                  Scaled(kNovichekLabel), &plate)))
    return 0;

  // The defaults have to be read before the names are tested, because an empty stored name is
  // replaced from them.
  core::GetMenuString(Key("EditNamePlayer1").c_str(), "DefaultValue", &DefaultNamePlayer1);
  core::GetMenuString(Key("EditNamePlayer2").c_str(), "DefaultValue", &DefaultNamePlayer2);
  if (record.NamePlayer1.Length() == 0) record.NamePlayer1 = DefaultNamePlayer1;
  if (record.NamePlayer2.Length() == 0) record.NamePlayer2 = DefaultNamePlayer2;
  record.Write();

  ui::EditBoxDesc edit;
  FillMenuEditBox(&edit);
  edit.onEditEnd = Name1End;
  name1Box = MakeNameBox(&edit, kName1Box, Key("EditNamePlayer1").c_str(), record.NamePlayer1);
  if (name1Box == nullptr) return 0;
  // The first box is already made at this point. Setting Name2Click earlier would give it a
  // handler that ends editing while the computer plays.
  edit.onEditEnd = Name2End;
  edit.callbacks.onClick = Name2Click;
  edit.callbacks.onDoubleClick = Name2Click;
  // NamePlayer2Human is shown while the computer plays, NamePlayer2 when a person does.
  name2Box = MakeNameBox(&edit, kName2Box, Key("EditNamePlayer2").c_str(),
                         record.ComputerPlays ? record.NamePlayer2Human : record.NamePlayer2);
  if (name2Box == nullptr) return 0;

  ui::CheckBoxDesc check;
  FillMenuCheckBox(&check);
  core::GetMenuString(Key("CheckNamePlayer2").c_str(), "HintText", &check.hint);
  // The two boxes start as opposites: ComputerPlays 1 gives human 0 and computer 1, while 0 gives
  // human 1 and computer 0.
  humanBox = MakeCheck(&check, kHumanBox, kBigMark, HumanClick, record.ComputerPlays ? 0 : 1);
  if (humanBox == nullptr) return 0;
  core::GetMenuString(Key("CheckComputer").c_str(), "HintText", &check.hint);
  computerBox = MakeCheck(&check, kComputerBox, kBigMark, ComputerClick, record.ComputerPlays);
  if (computerBox == nullptr) return 0;
  // The shared description still carries the computer box's hint, so it is switched off and
  // emptied before the level boxes are made.
  check.hasHint = 0;
  check.hint = "";
  // A stored 2 checks the master box alone; a value outside 1..3 checks none of the three.
  int level = record.ComputerLevel;
  if (!(expertBox = MakeCheck(&check, kExpertBox, kSmallMark, ExpertClick, level == 1))) return 0;
  if (!(masterBox = MakeCheck(&check, kMasterBox, kSmallMark, MasterClick, level == 2))) return 0;
  if (!(novichekBox = MakeCheck(&check, kNovichekBox, kSmallMark, NovichekClick, level == 3)))
    return 0;

  // Has to follow the last widget, because the pointers are passed as they stand at this moment.
  slide_.Setup({panel, namePanel, name1Label, name2Label, computerLabel, expertLabel, masterLabel,
                novichekLabel, name1Box, name2Box, humanBox, computerBox, expertBox, masterBox,
                novichekBox},
               {backButton, nextButton}, {5, 6}, Scaled(kNext).left);
  slideTime = 0.0f;
  focusIndex = 0;
  return 1;
}

int PlayerMenu::Render(int) {
  if (!visible) return 0;
  // Drawn back to front, panel first. A check box follows its label because the two overlap: the
  // computer box reaches x 146 and its label starts at 140.
  ui::Control* order[] = {panel,         namePanel,   name1Label, name1Box,     name2Label,
                          name2Box,      humanBox,    computerLabel, computerBox, expertLabel,
                          expertBox,     masterLabel, masterBox,  novichekLabel, novichekBox,
                          nextButton,    backButton};
  for (ui::Control* c : order) {
    if (c != nullptr) c->Render(1);
  }
  return 0;
}

bool PlayerMenu::Editing() const {
  return (name1Box != nullptr && name1Box->editing) || (name2Box != nullptr && name2Box->editing);
}

void PlayerMenu::UpdateButtons(bool idle) {
  LightMenuButtons(nextButton, backButton, idle, focusIndex);
}

int PlayerMenu::OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                        const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                        int* x, int* y, int* wheel, ui::MouseCursor* cursor) {
  ui::Control* order[] = {nextButton, backButton,  name1Box,  name2Box,   humanBox,
                          computerBox, expertBox, masterBox, novichekBox};
  for (ui::Control* c : order) {
    if (c != nullptr)
      c->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel,
                     cursor);
  }
  // Lit after the widgets have seen the event, since a click may just have started or ended
  // editing.
  UpdateButtons(!Editing());
  // Only one name box takes input at a time.
  if (name1Box != nullptr && name1Box->editing && name2Box != nullptr) {
    // The first box wins if both are editing. Name2End is called directly so that an empty second
    // name gets its default here too; it changes nothing once there is text.
    name2Box->editing = 0;
    name2Box->highlight = 0;
    Name2End(name2Box);
  }
  return 0;
}

int PlayerMenu::OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                       const uint8_t* released, int length) {
  // Arrow keys stay with the text while a name is edited. The 2 is the number of side buttons, so
  // the focus is either 0 or 1.
  if (!Editing()) MoveFocusByKeys(pressed, repeated, length, 2, &focusIndex);
  UpdateButtons(!Editing());  // Enter with an arrow in one frame: the new button
  ui::Control* order[] = {nextButton, backButton,  name1Box,  name2Box,   humanBox,
                          computerBox, expertBox, masterBox, novichekBox};
  for (ui::Control* c : order) {
    if (c != nullptr) c->HandleKey(pressed, held, repeated, released, length);
  }
  // Repeated because a key handled just above can begin or end editing.
  UpdateButtons(!Editing());
  return 0;
}

int PlayerMenu::Animate(int direction, float dt) {
  // The slide time goes in by address, so progress is kept in the menu, where the Prepare methods
  // and NextClick set it back to zero.
  return slide_.Animate(direction, dt, &slideTime);
}

void PlayerMenu::SetAlpha(float alpha) {
  ui::Control* all[] = {panel,       nextButton,  backButton,  namePanel,     name1Label,
                        name1Box,    name2Label,  name2Box,    humanBox,      computerLabel,
                        computerBox, expertLabel, expertBox,   masterLabel,   masterBox,
                        novichekLabel, novichekBox};
  for (ui::Control* c : all) {
    if (c != nullptr) c->SetAlpha(alpha);
  }
}

void PlayerMenu::Release() {
  // The slide was set up with the pointers deleted below, so it has to let go of them first.
  slide_.Clear();
  Delete(nextButton);
  Delete(backButton);
  Delete(panel);
  Delete(namePanel);
  Delete(name1Label);
  Delete(name1Box);
  Delete(name2Label);
  Delete(name2Box);
  Delete(humanBox);
  Delete(computerLabel);
  Delete(computerBox);
  Delete(expertLabel);
  Delete(expertBox);
  Delete(masterLabel);
  Delete(masterBox);
  Delete(novichekLabel);
  Delete(novichekBox);
}

// A forward entry starts from below and a back entry from above; zero time makes the slide begin
// at its start.
void PlayerMenu::PrepareEnterForward() {
  slide_.PrepareEnter(SlideStartBelow);
  slideTime = 0.0f;
}

void PlayerMenu::PrepareEnterBack() {
  slide_.PrepareEnter(SlideStartAbove);
  slideTime = 0.0f;
}

// Missing widgets still give an answer: without a human box a person is taken to play, and a level
// without its box counts as unchecked.
PlayerChoices PlayerMenu::Choices() const {
  PlayerChoices c;
  if (name1Box != nullptr) c.firstName = name1Box->text;
  if (name2Box != nullptr) c.secondName = name2Box->text;
  c.humanChecked = humanBox != nullptr ? humanBox->checked : 1;
  c.expert = expertBox != nullptr && expertBox->checked;
  c.master = masterBox != nullptr && masterBox->checked;
  c.novichek = novichekBox != nullptr && novichekBox->checked;
  if (expertLabel != nullptr) c.expertCaption = expertLabel->caption;
  if (masterLabel != nullptr) c.masterCaption = masterLabel->caption;
  if (novichekLabel != nullptr) c.novichekCaption = novichekLabel->caption;
  return c;
}

void StorePlayerSettings() {
  PlayerMenu* m = ThePlayerMenu;
  if (m == nullptr || m->name1Box == nullptr || m->name2Box == nullptr) return;
  // Both names are filled in before Choices reads them, because a box may still be in the middle
  // of editing with no text.
  Name2End(m->name2Box);
  Name1End(m->name1Box);
  core::ConfigRecord record;
  // Loaded anew instead of kept from Init: other screens write the same file, and a stale copy
  // would undo their fields.
  record.LoadOrDefaults("Player1", "Player2");
  ApplyPlayerChoices(m->Choices(), &record);
  record.Write();
}

}  // namespace screens
