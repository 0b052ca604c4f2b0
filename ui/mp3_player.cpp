/*
 * Runs a music player window around one PlayerState: mouse and keys change that state, and
 * UpdatePlayback, called every frame, turns it into calls on the MusicOutput and then has the
 * panel show the result. Init reads the stored list, builds the panel when there is a device and
 * opens the engine; Release takes these down again and writes a changed list back. A missing panel
 * is tolerated throughout, so playback can run without one. Menu settings are laid over the
 * panel's description before the panel is created from it.
 */
#include "ui/mp3_player.h"

#include <algorithm>
#include <filesystem>

#include "core/globals.h"
#include "core/settings_tree.h"
#include "outside/lumetra/lumetra.h"
#include "platform/paths.h"
#include "ui/mp3_panel.h"

namespace ui {

namespace {

// Looks only at the first entry and its kButtonEvent bit; a null list means no event.
bool Has(const uint8_t* list) { return list != nullptr && (list[0] & kButtonEvent) != 0; }

// The edges count as outside: with left 10 and right 20, both x = 10 and x = 20 fail.
bool StrictlyInside(const core::FloatRect& r, float x, float y) {
  return r.left < x && x < r.right && r.top < y && y < r.bottom;
}

}  // namespace

void ApplyMenuSettings(MP3PlayerPanelDesc& d) {
  auto text = [](const char* key, const char* attribute, core::FixedString* out) {
    core::GetMenuString(key, attribute, out);
  };
  auto number = [](const char* key, const char* attribute, int* out) { core::GetMenuInt(key, attribute, out); };
  auto colour = [](const char* key, const char* attribute, uint32_t* out) {
    core::GetMenuColour(key, attribute, out);
  };
  text("MP3Player.PlayList", "FontName", &d.playList.font.face);
  number("MP3Player.PlayList", "FontSize", &d.playList.font.size);
  colour("MP3Player.PlayList", "ColorText", &d.playList.textColour);
  colour("MP3Player.PlayList", "ColorInsertText", &d.playList.markedColour);

  // The two arrays run in step, as do plays and playKeys below, so their order is what ties each
  // button to its settings key.
  ImageButtonDesc* files[] = {&d.addDir, &d.addFile, &d.load, &d.save};
  const char* fileKeys[] = {"MP3Player.DirPanel.Buttons.But1", "MP3Player.DirPanel.Buttons.But2",
                            "MP3Player.DirPanel.Buttons.But3", "MP3Player.DirPanel.Buttons.But4"};
  for (int i = 0; i < 4; ++i) {
    ImageButtonDesc& b = *files[i];
    text("MP3Player.DirPanel.Labels", "FontName", &b.face);
    // Must be read before the scaling below, which cuts to a whole number: 12 at a ScaleY of
    // 0.78125 is 9.375 and becomes 9.
    number("MP3Player.DirPanel.Labels", "FontSize", &b.size);
    // Points at 1024 x 768, scaled with the buttons: at 12 points "Add File"
    // is wider than its button at 800 x 600 and loses its outer letters.
    b.size = static_cast<int>(static_cast<float>(b.size) * core::ScaleY);
    colour("MP3Player.DirPanel.Labels", "ColorEnable", &b.colourEnabled);
    b.colourHighlight = b.colourEnabled;
    colour("MP3Player.DirPanel.Labels", "ColorDisable", &b.colourDisabled);
    // Cleared first, so a button whose Caption key is missing shows no text instead of its
    // default.
    b.caption = "";
    text(fileKeys[i], "Caption", &b.caption);
    text(fileKeys[i], "HintText", &b.hint);
  }
  ImageButtonDesc* plays[] = {&d.prew, &d.playPause, &d.stop, &d.next};
  const char* playKeys[] = {"MP3Player.PlayPanel.But1", "MP3Player.PlayPanel.But2", "MP3Player.PlayPanel.But3",
                            "MP3Player.PlayPanel.But4"};
  for (int i = 0; i < 4; ++i) text(playKeys[i], "HintText", &plays[i]->hint);
  text("MP3Player.PlayPanel.Mas1", "Status", &d.statusPlay);
  text("MP3Player.PlayPanel.Mas2", "Status", &d.statusStop);
  text("MP3Player.PlayPanel.Mas3", "Status", &d.statusPause);
  number("MP3Player.PlayPanel.Label", "FontSize", &d.statusField.size);
  text("MP3Player.PlayPanel.Label", "FontName", &d.statusField.face);
  colour("MP3Player.PlayPanel.Label", "Color", &d.statusField.colourEnabled);
  // The status field is a button used as a label, so it gets one colour whichever state it is
  // drawn in.
  d.statusField.colourDisabled = d.statusField.colourHighlight = d.statusField.colourEnabled;

  for (FileDialogDesc* dialog : {&d.openDialog, &d.saveDialog}) {
    text("MP3Player.OpenSaveDialog.List", "FontName", &dialog->fileList.font.face);
    number("MP3Player.OpenSaveDialog.List", "FontSize", &dialog->fileList.font.size);
    colour("MP3Player.OpenSaveDialog.List", "ColorText", &dialog->fileList.textColour);
    colour("MP3Player.OpenSaveDialog.List", "ColorInsertText", &dialog->fileList.markedColour);
    // The drive box's value field takes the button look here. ComboBox.Label further down sets its
    // font again and must stay after this loop to win; the colours remain the buttons'.
    for (ImageButtonDesc* b : {&dialog->butCancel, &dialog->butOK, &dialog->driveBox.valueField}) {
      text("MP3Player.OpenSaveDialog.Buttons.Property", "FontName", &b->face);
      number("MP3Player.OpenSaveDialog.Buttons.Property", "FontSize", &b->size);
      colour("MP3Player.OpenSaveDialog.Buttons.Property", "ColorEnable", &b->colourEnabled);
      b->colourHighlight = b->colourEnabled;
      colour("MP3Player.OpenSaveDialog.Buttons.Property", "ColorDisable", &b->colourDisabled);
    }
    // A fallback for the drive list: ColorText of ComboBox.List, read later, replaces it when
    // present.
    colour("MP3Player.OpenSaveDialog.Buttons.Property", "ColorDisable", &dialog->driveBox.list.textColour);
    text("MP3Player.OpenSaveDialog.Buttons.ButOK", "Caption", &dialog->butOK.caption);
    text("MP3Player.OpenSaveDialog.Buttons.ButOK", "HintText", &dialog->butOK.hint);
    text("MP3Player.OpenSaveDialog.Buttons.ButCancel", "Caption", &dialog->butCancel.caption);
    text("MP3Player.OpenSaveDialog.Buttons.ButCancel", "HintText", &dialog->butCancel.hint);
    ImageButtonDesc& disc = dialog->labelDisc;
    text("MP3Player.OpenSaveDialog.Labels.LabelDisc", "FontName", &disc.face);
    number("MP3Player.OpenSaveDialog.Labels.LabelDisc", "FontSize", &disc.size);
    colour("MP3Player.OpenSaveDialog.Labels.LabelDisc", "Color", &disc.colourDisabled);
    disc.colourEnabled = disc.colourHighlight = disc.colourDisabled;
    text("MP3Player.OpenSaveDialog.Labels.LabelDisc", "Caption", &disc.caption);
    // The same style goes to a different widget in each dialog: nameField when opening, labelName
    // when saving.
    ImageButtonDesc& name = dialog == &d.openDialog ? dialog->nameField : dialog->labelName;
    text("MP3Player.OpenSaveDialog.Labels.LabelName", "FontName", &name.face);
    number("MP3Player.OpenSaveDialog.Labels.LabelName", "FontSize", &name.size);
    colour("MP3Player.OpenSaveDialog.Labels.LabelName", "Color", &name.colourDisabled);
    name.colourEnabled = name.colourHighlight = name.colourDisabled;
    text("MP3Player.OpenSaveDialog.ComboBox.Label", "FontName", &dialog->driveBox.valueField.face);
    number("MP3Player.OpenSaveDialog.ComboBox.Label", "FontSize", &dialog->driveBox.valueField.size);
    text("MP3Player.OpenSaveDialog.ComboBox.List", "FontName", &dialog->driveBox.list.font.face);
    number("MP3Player.OpenSaveDialog.ComboBox.List", "FontSize", &dialog->driveBox.list.font.size);
    colour("MP3Player.OpenSaveDialog.ComboBox.List", "ColorText", &dialog->driveBox.list.textColour);
    dialog->butUp.visible = 0;
  }
  text("MP3Player.OpenSaveDialog.Labels.LabelName", "Caption", &d.saveDialog.labelName.caption);
  // Only the save dialog takes the LabelName caption; the open dialog's field starts empty.
  d.openDialog.nameField.caption = "";
  EditBoxDesc& box = d.saveDialog.fileNameBox;
  text("MP3Player.OpenSaveDialog.EditBox", "FontName", &box.face);
  number("MP3Player.OpenSaveDialog.EditBox", "FontSize", &box.size);
  colour("MP3Player.OpenSaveDialog.EditBox", "ColorEnable", &box.editingColour);
  colour("MP3Player.OpenSaveDialog.EditBox", "ColorDisable", &box.idleColour);
  text("MP3Player.OpenSaveDialog.EditBox", "HintText", &box.hint);
  box.hasHint = 1;
}

MP3Player::MP3Player() : MP3Player(MakeSonexOutput()) {}

// Takes ownership of the engine without starting it; Init does that.
MP3Player::MP3Player(std::unique_ptr<MusicOutput> output) : output_(std::move(output)) {}

// output_ still exists while the destructor's body runs, so Release can end the stream and shut
// the engine down.
MP3Player::~MP3Player() { Release(); }

// May be called on a player that is already open: Release first saves a changed list and ends the
// music, and only then is the state replaced, so the read below finds what was just saved.
int MP3Player::Init() {
  Release();
  visible = 0;
  state = PlayerState();
  playback = Playback();
  // A new Playback knows nothing of an earlier SetVolume, so the level is handed over from the
  // member that outlives it.
  playback.volume = volume;
  std::string why;
  // A stored list that is there but cannot be read (too large, not a file)
  // is never written over: the player's tracks are in it.
  std::error_code ec;
  // True only when the read failed, left no tracks and nothing in Unread(), and something is at
  // the path. A missing file gives not_found, hence false, so a first list can still be written.
  // The link itself is examined, so a dangling one counts as there, as does a path whose status
  // cannot be determined.
  keepStoredList_ =
      !state.list.ReadPlaylistFile(kPlaylistFile, &why) && state.list.Count() == 0 &&
      state.list.Unread().empty() &&
      std::filesystem::symlink_status(platform::ResolvePath(kPlaylistFile), ec).type() !=
          std::filesystem::file_type::not_found;
  if (keepStoredList_) core::LogError(("The stored playlist is kept as it is: " + why).c_str());
  // Whatever reading did to the flag is dropped: only later changes lead to a write in Release.
  state.changed = false;
  IDirect3DDevice8* device = core::Direct3DUnit != nullptr ? core::Direct3DUnit->GetDevice() : nullptr;
  if (device != nullptr) {
    MP3PlayerPanelDesc desc(device);
    ApplyMenuSettings(desc);
    panel = std::make_unique<MP3PlayerPanel>(state);
    panel->Create(desc);
    panel->SetAlpha(1.0f);
  }
  output_->Initialize();
  // Tells Release that there is a list to consider and an engine to shut down.
  open_ = true;
  return 1;
}

int MP3Player::Render(int keepTransforms) {
  if (visible && panel) panel->Render(keepTransforms);
  return 0;
}

bool MP3Player::DialogShown() const { return panel && panel->DialogShown(); }

bool MP3Player::HideDialogs() {
  if (!panel || !panel->DialogShown()) return false;
  if (panel->openDialog) panel->openDialog->visible = 0;
  if (panel->saveDialog) panel->saveDialog->visible = 0;
  return true;
}

// The panel handles the input first, so the dialog test and the selection used afterwards are
// those this frame's input left behind.
int MP3Player::OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                       const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x, int* y,
                       int* wheel, MouseCursor* cursor) {
  if (!panel || x == nullptr || y == nullptr) return 1;
  panel->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel, cursor);
  if (panel->DialogShown() || !panel->playList) return 1;
  ListBox& list = *panel->playList;
  const float px = static_cast<float>(*x), py = static_cast<float>(*y);
  // Remembers the rows of the last two presses, because a double click plays only when both hit
  // the same one: rows 3 and 3 play, rows 2 and 3 do not. The starting values -2 and -1 differ, so
  // nothing matches before a press.
  if (Has(pressed) && StrictlyInside(list.rect, px, py)) {
    previousPress_ = lastPress_;
    lastPress_ = list.selection;
  }
  if (Has(doubleClicked) && StrictlyInside(list.textArea, px, py) && previousPress_ == lastPress_ &&
      list.count > 0 && list.selection >= 0) {
    state.selection = list.selection;
    state.PlaySelected(&playback.playState);
  }
  return 1;
}

int MP3Player::OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated, const uint8_t* released,
                      int length) {
  // Sampled before the panel sees the keys, so an Enter meant for a shown dialog does not also
  // start a track.
  const bool dialog = panel && panel->DialogShown();
  for (int i = 0; pressed != nullptr && i <= length && pressed[i] != 0; ++i) {
    // Enter and the numpad's Enter as DirectInput key codes; the list ends at the first zero.
    if ((pressed[i] == 0x1C || pressed[i] == 0x9C) && !dialog) state.PlaySelected(&playback.playState);
  }
  if (panel) panel->HandleKey(pressed, held, repeated, released, length);
  return 0;
}

// Can be repeated: after the first call open_ is false, so the list is not saved and the engine
// not shut down twice. The panel goes first because it holds a reference to state.
void MP3Player::Release() {
  panel.reset();
  state.StopWalk();
  if (!open_) return;
  open_ = false;
  // An unreadable stored file takes precedence over saving: the changes are lost with a log entry,
  // and the file stays untouched.
  if (state.changed && keepStoredList_) {
    core::LogError(
        "The stored playlist could not be read, so the changed list is not written over it");
  } else if (state.changed && !state.list.Save(kPlaylistFile)) {
    core::LogError("Error save playlist list.pl3; the old file stays");
  }
  state.changed = false;
  // Streams outlive the engine: the one playing is ended here, or the music
  // would go on with nobody holding it.
  if (playback.stream != nullptr) output_->Delete(playback.stream);
  playback.stream = nullptr;
  playback.playState = 0;
  output_->Shutdown();
}

void MP3Player::UpdatePlayback() {
  // Comes before the open_ test, so a notice is logged even while the player is closed, and
  // cleared so that it appears once.
  if (!state.notice.empty()) {
    core::LogError(state.notice.c_str());
    state.notice.clear();
  }
  if (!open_) return;
  // Add Dir goes on a slice a frame while the window is open; closing the
  // window ends it with what it has added.
  if (visible) {
    state.StepWalk();
  } else {
    state.StopWalk();
  }
  // Runs after the folder step, so playback sees tracks added this frame, and before Sync, so the
  // panel shows the state playback has just left.
  playback.Update(state, *output_);
  if (panel) panel->Sync();
}

void MP3Player::SetVolume(int v) {
  // Out-of-range values are pulled to the nearest end: 12000 becomes 10000 and -5 becomes 0.
  volume = std::clamp(v, 0, 10000);
  playback.SetVolume(volume, *output_);
}

}  // namespace ui
