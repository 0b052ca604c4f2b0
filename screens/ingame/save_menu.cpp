/*
 * Runs the in-game window that lists saved games and lets the player save, load or delete one.
 * InitOn builds the widgets and points Active at the window, because their callbacks are plain
 * functions that find it only through that pointer. Input enters through OnMouse and OnKeys, goes
 * on to the widgets, and comes back through the callbacks to the click methods. Deleting and
 * overwriting first store what is pending and show a yes/no question; while it is shown it takes
 * the input, and Answer then carries the action out. Animate times out the messages, and Render
 * draws whatever is present and visible.
 */
#include "screens/ingame/save_menu.h"

#include <sys/stat.h>

#include <string>

#include "core/globals.h"
#include "core/settings_tree.h"
#include "outside/lumetra/lumetra.h"
#include "platform/paths.h"
#include "sound/qvsound/make_sound.h"

namespace screens {

namespace {

// The one save window: the widgets' callbacks carry no owner.
SaveMenu* Active = nullptr;

constexpr const char* kPictures = "data\\textures\\interface\\";
// Indexed like the buttons array: entry i takes its caption, hint and place from key i, so the
// order here must match the entry constants that Clicked switches on.
constexpr const char* kButtonKeys[SaveMenu::kEntryCount] = {
    "Games.SaveMenu.Buttons.But1", "Games.SaveMenu.Buttons.But2", "Games.SaveMenu.Buttons.But3",
    "Games.SaveMenu.Buttons.But4"};
// The order must match the texts array in SelectRow: player, opponent, game.
constexpr const char* kLineKeys[3] = {"Games.SaveMenu.LPlayer", "Games.SaveMenu.LOpponent", "Games.SaveMenu.LGame"};
constexpr float kMessageSeconds = 2.0f;

core::FixedString Picture(const char* name) { return core::FixedString((std::string(kPictures) + name).c_str()); }

// Scales a rect from design units to screen units. Callers translate afterwards, since the screen
// size and the panel's corner are already in screen units.
core::FloatRect Design(float l, float t, float r, float b) {
  return core::FloatRect(l, t, r, b).Scale(core::ScaleX, core::ScaleY);
}

// Gives the label one colour in all three states, white unless the key supplies another. It leaves
// the caption alone, so callers set that themselves.
void FillText(ui::LabelDesc* desc, const char* key) {
  core::GetMenuString(key, "FontName", &desc->face);
  core::GetMenuInt(key, "FontSize", &desc->size);
  uint32_t colour = 0xFFFFFFFF;
  core::GetMenuColour(key, "Color", &colour);
  desc->colourEnabled = desc->colourDisabled = desc->colourHighlight = colour;
}

// Finds the entry by comparing addresses. The result is -1 when no window is active or the control
// is not one of its four buttons, and callers must handle that before using it as an index.
int EntryOf(ui::Control* button) {
  if (Active == nullptr) return -1;
  for (int i = 0; i < SaveMenu::kEntryCount; ++i) {
    if (Active->buttons[i].get() == button) return i;
  }
  return -1;
}

void Clicked(ui::Control* button, float, float) {
  switch (EntryOf(button)) {
    case SaveMenu::kSave: Active->SaveClick(); break;
    case SaveMenu::kLoad: Active->LoadClick(); break;
    case SaveMenu::kDelete: Active->DeleteClick(); break;
    case SaveMenu::kClose: Active->CloseClick(); break;
    default: break;
  }
}

// The pointer position of the last hover that moved the focus, shared by the window's buttons and
// the question's answers. A hover at the same spot does not move the focus, so a resting pointer
// cannot undo a choice made with the arrow keys.
float LastX = 0.0f, LastY = 0.0f;

void Hovered(ui::Control* button, float x, float y) {
  const int entry = EntryOf(button);
  if (entry < 0) return;
  if (x == LastX && y == LastY) {
    button->enabled = 0;
    return;
  }
  button->highlight = 1;
  // Highlight later rebuilds every button's highlight from focusIndex, so this assignment, not the
  // flag above, is what makes the hover last.
  Active->focusIndex = entry;
  LastX = x;
  LastY = y;
}

void YesClicked(ui::Control*, float, float) {
  if (Active != nullptr) Active->Answer(true);
}
void NoClicked(ui::Control*, float, float) {
  if (Active != nullptr) Active->Answer(false);
}

// Moves the highlight between the two answers when the pointer has moved. The yes flag tells which
// answer is the hovered one.
void AnswerHovered(ui::Control* button, float x, float y, bool yes) {
  if (Active == nullptr || !Active->question) return;
  ui::YesNoMenu& q = *Active->question;
  ui::Button* self = yes ? q.yesButton.get() : q.noButton.get();
  ui::Button* other = yes ? q.noButton.get() : q.yesButton.get();
  if (x == LastX && y == LastY) {
    button->enabled = 1;
    return;
  }
  // Tested before the highlight is set, so the sound plays once on entering an answer and not
  // again while the pointer moves about inside it.
  if (self != nullptr && !self->highlight)
    sound::PlaySoundObject(q.moveSound, core::SoundOn, core::SoundVolume);
  if (self != nullptr) self->highlight = 1;
  if (other != nullptr) other->highlight = 0;
  LastX = x;
  LastY = y;
}
void YesHovered(ui::Control* b, float x, float y) { AnswerHovered(b, x, y, true); }
void NoHovered(ui::Control* b, float x, float y) { AnswerHovered(b, x, y, false); }

void Picked(ui::Control*, float, float, int row) {
  if (Active != nullptr) Active->SelectRow(row);
}

// Fills in what both answers share; the caller adds the callbacks. The ColorEnable value goes to
// the highlighted state and ColorDisable to the other two, so the chosen answer stands out by its
// colour.
void FillAnswer(ui::ButtonDesc* desc, IDirect3DDevice8* device, const char* key, const core::FloatRect& rect) {
  const char* property = "Games.SaveMenu.YesNoMenu.Buttons.Property";
  desc->device = device;
  desc->visible = 1;
  desc->bold = 1;
  desc->hasNormalPicture = 1;
  desc->normalFile = Picture("but001.tga");
  desc->normalAlphaTexture = 1;
  desc->rect = rect;
  core::GetMenuString(key, "Caption", &desc->caption);
  core::GetMenuString(property, "FontName", &desc->face);
  core::GetMenuInt(property, "FontSize", &desc->size);
  core::GetMenuColour(property, "ColorEnable", &desc->colourHighlight);
  // Starts from the descriptor's own colour, so that one remains if the key supplies nothing.
  uint32_t other = desc->colourDisabled;
  core::GetMenuColour(property, "ColorDisable", &other);
  desc->colourEnabled = desc->colourDisabled = other;
}

}  // namespace

// One record is allocated for the window's whole life and reused as scratch space by SelectRow and
// LoadClick. Its contents last only until the next of these calls.
SaveMenu::SaveMenu() : previewRecord_(std::make_unique<game::SavedGameRecord>()) {}

SaveMenu::~SaveMenu() {
  Release();
  // Clears the pointer only if it is still this window, so destroying an older window does not cut
  // off a newer one that has since been initialised.
  if (Active == this) Active = nullptr;
}

int SaveMenu::Init() {
  return InitOn(core::Direct3DUnit != nullptr ? core::Direct3DUnit->GetDevice() : nullptr);
}

// Builds all widgets and returns 1, or 0 at the first one that cannot be made. What was built by
// then stays until the next Release, which is why the other methods test the pointers before use.
int SaveMenu::InitOn(IDirect3DDevice8* device) {
  Release();
  Active = this;
  focusIndex = kSave;
  // The rect is laid out around the origin, scaled, then moved to the middle of the screen. At
  // scale 1 on a screen 1024 wide, the left edge is 512 - 350 = 162.
  const core::FloatRect centred =
      Design(-350, -300, 350, 300).Translate(core::ScreenWidth / 2.0f, core::ScreenHeight / 2.0f);
  // Places a widget by its distance from the panel's top left corner. With the panel's left edge
  // at 162 and scale 1, a left of 20 becomes 182.
  auto onPanel = [&](float l, float t, float r, float b) {
    return Design(l, t, r, b).Translate(centred.left, centred.top);
  };

  ui::SpriteDesc pd;
  pd.device = device;
  pd.textureFile = Picture("panel002.jpg");
  pd.blendMode = 1;
  pd.material.Diffuse.a = 1.0f;
  pd.material.Ambient.a = 1.0f;
  pd.rect = centred;
  pd.visible = 1;
  panel = std::make_unique<ui::Sprite>();
  if (!panel->Create(pd)) return 0;

  ui::ListBoxDesc ld;
  FillSavedGameList(&ld, device, Design(100, 180, 620, 500), "Games.SaveMenu.ListBoxProperty");
  ld.onSelect = Picked;
  list = std::make_unique<ui::ListBox>();
  if (!list->Create(ld)) return 0;
  // Replaces the rect given at creation with the list's place on the panel, left of the button
  // column that starts at 464.
  list->SetRect(onPanel(20, 100, 464, 470));
  ListSavedGames();

  ui::ButtonDesc bd;
  bd.device = device;
  bd.visible = 1;
  bd.bold = 1;
  bd.hasNormalPicture = 1;
  bd.normalFile = Picture("but001.tga");
  bd.normalAlphaTexture = 1;
  bd.hasHint = 1;
  const char* property = "Games.SaveMenu.Buttons.Property";
  core::GetMenuString(property, "FontName", &bd.face);
  core::GetMenuInt(property, "FontSize", &bd.size);
  core::GetMenuColour(property, "ColorEnable", &bd.colourEnabled);
  core::GetMenuColour(property, "ColorDisable", &bd.colourDisabled);
  bd.callbacks.onClick = Clicked;
  bd.callbacks.onHover = Hovered;
  // The descriptor is reused, so only caption, hint and rect change per button. Each is 70 units
  // high and they touch: entry 0 spans 170 to 240, entry 3 spans 380 to 450. The name box fills
  // 100 to 170 above them.
  for (int i = 0; i < kEntryCount; ++i) {
    core::GetMenuString(kButtonKeys[i], "Caption", &bd.caption);
    core::GetMenuString(kButtonKeys[i], "HintText", &bd.hint);
    bd.rect = onPanel(464, 170 + 70.0f * i, 680, 240 + 70.0f * i);
    buttons[i] = std::make_unique<ui::Button>();
    if (!buttons[i]->Create(bd)) return 0;
  }

  ui::LabelDesc sd;
  sd.device = device;
  sd.textFlags = ui::kAlignCentreX | ui::kAlignCentreY;
  sd.fitCaption = 1;
  sd.bold = 1;
  sd.visible = 1;
  // Measured from the screen's corner and not the panel's, unlike the widgets placed with onPanel.
  // Both message labels share this rect, so ShowError and SaveTo hide one when they show the
  // other.
  sd.rect = Design(212, 572, 812, 612);
  core::GetMenuString("Games.SaveMenu.LSuccess", "Caption", &sd.caption);
  FillText(&sd, "Games.SaveMenu.LSuccess");
  successLabel = std::make_unique<ui::Label>();
  if (!successLabel->Create(sd)) return 0;
  successLabel->visible = 0;
  // The error label starts without text, because ShowError loads the one that fits the problem
  // each time.
  sd.caption = core::FixedString("");
  FillText(&sd, "Games.SaveMenu.LError");
  errorLabel = std::make_unique<ui::Label>();
  if (!errorLabel->Create(sd)) return 0;
  errorLabel->visible = 0;

  for (int i = 0; i < 3; ++i) {
    ui::LabelDesc line;
    line.device = device;
    line.textFlags = ui::kAlignCentreX | ui::kAlignCentreY;
    line.fitCaption = 1;
    line.bold = 1;
    line.visible = 1;
    // One line each inside the panel's frame: a rect taller than the 40
    // between them would let a long name wrap into the next.
    line.rect = onPanel(45, 455 + 40.0f * i, 655, 495 + 40.0f * i);
    if (i < 2) line.codePage = ui::kPlayerCodePage;  // player and opponent names
    FillText(&line, kLineKeys[i]);
    // Kept apart from the label, because SelectRow joins this caption with the value from the
    // selected game every time.
    core::GetMenuString(kLineKeys[i], "Caption", &captions_[i]);
    previewLines[i] = std::make_unique<ui::Label>();
    if (!previewLines[i]->Create(line)) return 0;
  }

  ui::ButtonDesc nd;
  nd.device = device;
  nd.visible = 1;
  nd.bold = 1;
  nd.hasNormalPicture = 1;
  nd.normalFile = Picture("lab001.tga");
  nd.normalAlphaTexture = 1;
  nd.rect = onPanel(150, 20, 550, 100);
  const char* title = "Games.SaveMenu.NamePanel";
  core::GetMenuString(title, "Caption", &nd.caption);
  core::GetMenuString(title, "FontName", &nd.face);
  core::GetMenuInt(title, "FontSize", &nd.size);
  uint32_t colour = 0xFFFFFFFF;
  core::GetMenuColour(title, "Color", &colour);
  nd.colourEnabled = nd.colourDisabled = nd.colourHighlight = colour;
  namePanel = std::make_unique<ui::Button>();
  if (!namePanel->Create(nd)) return 0;

  ui::EditBoxDesc ed;
  ed.device = device;
  ed.visible = 1;
  ed.hasBackground = 1;
  ed.textureFile = Picture("ebox001.tga");
  ed.alphaTexture = 1;
  ed.bold = 1;
  ed.hasHint = 1;
  ed.rect = onPanel(464, 100, 680, 170);
  ed.textRect = Design(25, 20, 230, 50);
  const char* box = "Games.SaveMenu.EditBox";
  core::GetMenuString(box, "HintText", &ed.hint);
  core::GetMenuString(box, "FontName", &ed.face);
  core::GetMenuInt(box, "FontSize", &ed.size);
  core::GetMenuColour(box, "ColorEnable", &ed.editingColour);
  core::GetMenuColour(box, "ColorDisable", &ed.idleColour);
  nameBox = std::make_unique<ui::EditBox>();
  if (!nameBox->Create(ed)) return 0;

  if (!sound::MakeSoundObject(clickSound, "data\\sound\\Click.wav", core::MainWindow)) return 0;
  if (!sound::MakeSoundObject(moveSound, "data\\sound\\Move.wav", core::MainWindow)) return 0;
  ReadGameNames(gameNames_);

  ui::YesNoMenuDesc qd;
  qd.device = device;
  qd.visible = 0;
  qd.hasBackground = 1;
  qd.textureFile = Picture("yesno001.jpg");
  qd.rect = Design(-200, -100, 200, 100).Translate(core::ScreenWidth / 2.0f, core::ScreenHeight / 2.0f);
  qd.caption.device = device;
  qd.caption.codePage = ui::kPlayerCodePage;  // the questions name a saved game
  qd.caption.fitCaption = 1;
  qd.caption.visible = 1;
  qd.caption.bold = 1;
  qd.caption.hasNormalPicture = 1;
  qd.caption.normalFile = Picture("lab001.tga");
  qd.caption.normalAlphaTexture = 1;
  // The caption and both answers are laid out within the question's 400 by 200 units and are not
  // translated here, unlike the question's own rect.
  qd.caption.rect = Design(50, 25, 350, 85);
  const char* questionKey = "Games.SaveMenu.YesNoMenu.NamePanel";
  core::GetMenuString(questionKey, "FontName", &qd.caption.face);
  core::GetMenuInt(questionKey, "FontSize", &qd.caption.size);
  colour = 0xFFFFFFFF;
  core::GetMenuColour(questionKey, "Color", &colour);
  qd.caption.colourEnabled = qd.caption.colourDisabled = qd.caption.colourHighlight = colour;
  // Only the opening words of each question; Ask appends the game's name and the question mark.
  core::GetMenuString(questionKey, "Caption1", &deleteQuestion_);
  core::GetMenuString(questionKey, "Caption2", &overwriteQuestion_);
  FillAnswer(&qd.yes, device, "Games.SaveMenu.YesNoMenu.Buttons.But1", Design(30, 115, 170, 165));
  qd.yes.callbacks.onClick = YesClicked;
  qd.yes.callbacks.onHover = YesHovered;
  FillAnswer(&qd.no, device, "Games.SaveMenu.YesNoMenu.Buttons.But2", Design(230, 115, 370, 165));
  qd.no.callbacks.onClick = NoClicked;
  qd.no.callbacks.onHover = NoHovered;
  question = std::make_unique<ui::YesNoMenu>();
  if (!question->Create(qd)) return 0;
  question->visible = 0;
  return 1;
}

// Drops the widgets and the one reference held on each sound. Setting the sound pointers to null
// makes a repeated call harmless, which matters as both InitOn and the destructor call this.
void SaveMenu::Release() {
  panel.reset();
  list.reset();
  nameBox.reset();
  for (auto& b : buttons) b.reset();
  for (auto& l : previewLines) l.reset();
  successLabel.reset();
  errorLabel.reset();
  namePanel.reset();
  question.reset();
  if (clickSound != nullptr) clickSound->Release();
  if (moveSound != nullptr) moveSound->Release();
  clickSound = moveSound = nullptr;
}

void SaveMenu::PlayClick() { sound::PlaySoundObject(clickSound, core::SoundOn, core::SoundVolume); }
void SaveMenu::PlayMove() { sound::PlaySoundObject(moveSound, core::SoundOn, core::SoundVolume); }

// Empty during a network game, where the name box is neither drawn nor fed.
std::string SaveMenu::TypedName() const {
  if (networkGame || !nameBox) return std::string();
  return nameBox->text.CStr();
}

void SaveMenu::ShowError(Problem problem) {
  if (!errorLabel) return;
  // One literal key per text, so the check of menu.xml sees each of them.
  switch (problem) {
    case kWriteFailed: core::GetMenuString("Games.SaveMenu.LError", "Failed", &errorLabel->caption); break;
    case kNameRefused: core::GetMenuString("Games.SaveMenu.LError", "BadName", &errorLabel->caption); break;
    case kUnreadable: core::GetMenuString("Games.SaveMenu.LError", "Unreadable", &errorLabel->caption); break;
  }
  // Restarting the time gives each message its full period, even if an earlier one was still
  // showing.
  errorLabel->visible = 1;
  errorTime = 0.0f;
  if (successLabel) successLabel->visible = 0;
}

// The window is opened first, because Render draws nothing, the message included, while it is
// hidden.
void SaveMenu::ShowWriteFailed() {
  visible = 1;
  ShowError(kWriteFailed);
}

void SaveMenu::ListSavedGames() {
  if (!list) return;
  RefillSavedGameList(list.get());
  // With no row selected there is nothing to preview. If a row is still selected, the flag keeps
  // its old value, and callers select that row again to refresh the preview.
  if (list->selection < 0) previewShown_ = false;
}

// Copies the row's name into the name box and loads its preview. Rows outside the list are
// ignored. Besides being the list's callback, it is called after saving and deleting to bring both
// up to date.
void SaveMenu::SelectRow(int row) {
  if (!list || row < 0 || row >= list->count) return;
  const std::string name = list->texts[row].CStr();
  if (nameBox && !networkGame) {
    nameBox->text = core::FixedString(name.c_str());
    nameBox->MoveCaret(0);
  }
  SavedGamePreview preview;
  std::string error;
  // On failure the labels keep the previous game's text, but the cleared flag stops Render from
  // drawing them.
  previewShown_ = PreviewSavedGame(SavedGamePath(name), gameNames_, previewRecord_.get(), &preview, &error);
  if (!previewShown_) {
    ShowError(kUnreadable);
    return;
  }
  if (errorLabel) errorLabel->visible = 0;
  const std::string* texts[3] = {&preview.player, &preview.opponent, &preview.game};
  for (int i = 0; i < 3; ++i) {
    if (previewLines[i])
      previewLines[i]->caption = core::FixedString((std::string(captions_[i].CStr()) + " " + *texts[i]).c_str());
  }
}

// Writes through the save callback, where a missing callback counts as a failed write, then
// refreshes the list and shows the outcome.
void SaveMenu::SaveTo(const std::string& path) {
  // Closed while writing, so the saved game records the window closed.
  visible = 0;
  const bool written = save ? save(path) : false;
  visible = 1;
  ListSavedGames();
  // Must come before the outcome is shown: SelectRow hides the error label when the preview works
  // and raises its own error when it does not, so either could displace the message.
  if (list && list->selection >= 0) SelectRow(list->selection);
  if (!written) {
    ShowError(kWriteFailed);
    return;
  }
  if (errorLabel) errorLabel->visible = 0;
  if (successLabel) successLabel->visible = 1;
  successTime = 0.0f;
}

// Saves under the typed name. An empty name does nothing, a refused one shows an error, and one
// already on disk waits for the player's answer before SaveTo runs.
void SaveMenu::SaveClick() {
  PlayClick();
  if (networkGame) return;
  const std::string name = TypedName();
  if (name.empty()) return;
  if (!IsSaveNameAllowed(name)) {
    ShowError(kNameRefused);
    return;
  }
  const std::string path = SavedGamePath(name);
  const auto resolved = platform::ResolveInside("Save", name + ".sav");
  struct stat info{};
  // lstat does not follow a link in the last part of the path, so even a link whose target is gone
  // counts as existing and brings up the question.
  if (resolved && ::lstat(resolved->c_str(), &info) == 0) {
    pending = kOverwrite;
    pendingOverwritePath = path;
    Ask(overwriteQuestion_, name);
    if (question) question->visible = 1;
    return;
  }
  SaveTo(path);
}

void SaveMenu::LoadClick() {
  PlayClick();
  if (!list || list->selection < 0 || list->selection >= list->count) return;
  const std::string name = list->texts[list->selection].CStr();
  if (name.empty()) return;
  // Checked here too, so a refused file keeps this game and says why.
  std::string error;
  if (!game::ReadSavedGameFile(SavedGamePath(name), game::LoadedGameLimits(), previewRecord_.get(), &error)) {
    previewShown_ = false;
    ShowError(kUnreadable);
    return;
  }
  // Hidden before the callback runs. Only the path is handed over, not the record just read for
  // the check.
  visible = 0;
  if (load) load(SavedGamePath(name));
}

void SaveMenu::DeleteClick() {
  PlayClick();
  if (!list || list->selection < 0 || list->selection >= list->count) return;
  const std::string name = list->texts[list->selection].CStr();
  pending = kDeleteRow;
  // The list shows names without the extension, while deletion takes the file name: "duel" becomes
  // "duel.sav". It is stored now, so the answer applies to this row whatever is selected later.
  pendingDeleteName = name + ".sav";
  Ask(deleteQuestion_, name);
  if (question) question->visible = 1;
}

void SaveMenu::Ask(const core::FixedString& text, const std::string& name) {
  if (!question || !question->captionButton) return;
  ui::Button& caption = *question->captionButton;
  const std::string before = std::string(text.CStr()) + " ";
  // The name is fitted with the surrounding words taken into account, so a long name gives way and
  // not the question. The words "Delete" and the name "duel" give "Delete duel?".
  const std::string shown = caption.FitName(name.c_str(), (before + "?").c_str()).CStr();
  caption.caption = core::FixedString((before + shown + "?").c_str());
}

void SaveMenu::CloseClick() { visible = 0; }

// Closes the question on either answer, then carries out whichever action was stored as pending. A
// no changes nothing else.
void SaveMenu::Answer(bool yes) {
  if (question) {
    question->visible = 0;
    sound::PlaySoundObject(question->clickSound, core::SoundOn, core::SoundVolume);
  }
  if (!yes) return;
  if (pending == kDeleteRow) {
    DeleteSavedGame(pendingDeleteName);
    ListSavedGames();
    if (list && list->selection >= 0) SelectRow(list->selection);
  } else if (pending == kOverwrite) {
    SaveTo(pendingOverwritePath);
  }
}

int SaveMenu::Animate(int, float dt) {
  if (successLabel && successLabel->visible) {
    successTime += dt;
    // The limit itself still counts as shown: with steps of 0.5 seconds the fourth reaches 2.0 and
    // keeps the message, and the fifth hides it.
    if (successTime > kMessageSeconds) successLabel->visible = 0;
  }
  if (errorLabel && errorLabel->visible) {
    errorTime += dt;
    if (errorTime > kMessageSeconds) errorLabel->visible = 0;
  }
  return 1;
}

int SaveMenu::Render(int keep) {
  if (!visible) return 0;
  if (panel) panel->Render(keep);
  if (list) list->Render(keep);
  if (buttons[kLoad]) buttons[kLoad]->Render(keep);
  if (buttons[kSave] && !networkGame) buttons[kSave]->Render(keep);
  if (buttons[kDelete]) buttons[kDelete]->Render(keep);
  if (buttons[kClose]) buttons[kClose]->Render(keep);
  // The preview lines give way while a message is up and return once Animate has hidden it.
  const bool messageShown = (successLabel && successLabel->visible) || (errorLabel && errorLabel->visible);
  if (list && list->selection >= 0 && previewShown_ && !messageShown) {
    for (auto& l : previewLines) {
      if (l) l->Render(keep);
    }
  }
  if (namePanel) namePanel->Render(keep);
  if (nameBox && !networkGame) nameBox->Render(keep);
  // Drawn after the panel's widgets so that it covers them; the two messages follow and lie on top
  // of everything.
  if (question && question->visible) question->Render(keep);
  if (successLabel && successLabel->visible) successLabel->Render(keep);
  if (errorLabel && errorLabel->visible) errorLabel->Render(keep);
  return 0;
}

// True while the list has the keyboard or the name box is being edited. The arrow keys then do not
// move the button focus, and the buttons are not armed again after input.
bool SaveMenu::ListHasKeys() const {
  return (list && list->keyboardFocus) || (nameBox && nameBox->editing && !networkGame);
}

void SaveMenu::Highlight() {
  for (int i = 0; i < kEntryCount; ++i) {
    if (buttons[i]) buttons[i]->highlight = focusIndex == i ? 1 : 0;
  }
}

int SaveMenu::OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                      const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x, int* y,
                      int* wheel, ui::MouseCursor* cursor) {
  if (!visible) return 1;
  // The question takes all mouse input while shown, so nothing behind it can be clicked.
  if (QuestionShown()) {
    question->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel, cursor);
    return 1;
  }
  const int before = focusIndex;
  auto feed = [&](ui::Control* c) {
    // An action may close the window: the rest then take no input.
    if (c != nullptr && visible && !QuestionShown())
      c->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel, cursor);
  };
  if (!networkGame) feed(buttons[kSave].get());
  feed(buttons[kLoad].get());
  feed(buttons[kDelete].get());
  feed(buttons[kClose].get());
  if (!networkGame) feed(nameBox.get());
  feed(list.get());
  if (!ListHasKeys()) {
    for (auto& b : buttons) {
      if (b) b->armed = 1;
    }
  }
  Highlight();
  // Compared over the whole pass, so the move sound plays at most once per call however many
  // hovers ran.
  if (focusIndex != before) PlayMove();
  return 1;
}

int SaveMenu::OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                     const uint8_t* released, int length) {
  if (!visible) return 0;
  auto has = [&](uint8_t code) {
    // The key arrays end at the first zero or at length, whichever comes first.
    for (int i = 0; i < length && pressed[i] != 0; ++i) {
      if (pressed[i] == code) return true;
    }
    return false;
  };
  if (QuestionShown()) {
    if (has(1)) visible = 0;
    question->HandleKey(pressed, held, repeated, released, length);
    return 0;
  }
  if (has(1)) visible = 0;
  if (!ListHasKeys()) {
    // Held arrows arrive in the repeated list, so going through both lists lets the focus keep
    // moving. It wraps at both ends: up from entry 0 goes to the last, down from the last goes to
    // 0.
    for (const uint8_t* keys : {pressed, repeated}) {
      for (int i = 0; i < length && keys[i] != 0; ++i) {
        if (keys[i] == ui::kScanUp) {
          PlayMove();
          focusIndex = focusIndex == 0 ? kEntryCount - 1 : focusIndex - 1;
        } else if (keys[i] == ui::kScanDown) {
          PlayMove();
          focusIndex = focusIndex == kEntryCount - 1 ? 0 : focusIndex + 1;
        }
      }
    }
  }
  // Applied before the keys are passed on, so the buttons already carry the new focus when they
  // handle them. It is repeated at the end in case a handler changed it.
  Highlight();
  auto feed = [&](ui::Control* c) {
    // Tested again for each widget: once a button has opened the question, the remaining widgets
    // do not get the same key press.
    if (c != nullptr && !QuestionShown()) c->HandleKey(pressed, held, repeated, released, length);
  };
  if (!networkGame) feed(buttons[kSave].get());
  feed(buttons[kLoad].get());
  feed(buttons[kDelete].get());
  feed(buttons[kClose].get());
  feed(list.get());
  if (!networkGame) feed(nameBox.get());
  if (!ListHasKeys()) {
    for (auto& b : buttons) {
      if (b) b->armed = 1;
    }
  }
  Highlight();
  return 0;
}

}  // namespace screens
