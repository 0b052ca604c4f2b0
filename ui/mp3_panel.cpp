/*
 * Lays out the MP3 player's window from a description, builds its controls and carries events
 * between them and the player state. Mouse and key events go first to the child controls; the
 * panel then reads the list's selection, the buttons and the dialogs' done flags and calls the
 * matching method of state. Sync carries the result the other way, from state into the list rows,
 * the marked row and the status caption, and runs after each event and before drawing. Create must
 * succeed before the panel has anything to show, and it can be called again, as it releases the
 * old controls first. The track list and the playback command live in state and outlast the
 * controls.
 */
#include "ui/mp3_panel.h"

#include "core/globals.h"
#include "outside/lumetra/lumetra.h"

namespace ui {

namespace {

// Looks at the first entry alone: a null list, or one whose first byte lacks the kButtonEvent bit,
// counts as no button press.
bool Has(const uint8_t* list) { return list != nullptr && (list[0] & kButtonEvent) != 0; }

core::FixedString Interface(const char* name) {
  return core::FixedString("data\\textures\\interface\\").ConcatText(name);
}
core::FixedString Panel(const char* name) { return core::FixedString(kPanelFolder).ConcatText(name); }

void White(D3DMATERIAL8& m) {
  m.Diffuse = {1, 1, 1, 1};
  m.Ambient = {1, 1, 1, 1};
}

// Layout numbers are in design units and become screen units here, so a rectangle built without
// this would not follow the screen scale.
core::FloatRect Design(float l, float t, float r, float b) {
  return core::FloatRect(l, t, r, b).Scale(core::ScaleX, core::ScaleY);
}

// Sets the fields both button kinds share. The normal and hover icons are the same file here, so a
// button that needs two pictures has to replace them afterwards, as FileButton does.
void PlayButton(ImageButtonDesc& d, IDirect3DDevice8* device, const core::FloatRect& rect, const char* icon,
                const char* hint) {
  d.device = device;
  d.rect = rect;
  d.hasIcon = true;
  d.normalIconFile = d.hoverIconFile = Panel(icon);
  const float margins[6] = {0.01f, 0, 1.0f, 1.0f, 0.1f, 0};
  std::copy(margins, margins + 6, d.margins);
  d.placement = 0;
  d.hasHint = 1;
  d.hint = hint;
  d.face = "arial";
  d.size = static_cast<int>(16 * core::ScaleY);
  d.bold = 1;
  d.colourEnabled = d.colourDisabled = 0x00FF0000;
  d.colourHighlight = 0xFFFFFFFF;
}

// Starts from PlayButton's settings and overrides what differs, so the call to it has to stay
// first. The empty icon name passed there is never loaded, because both icon files are set again
// below.
void FileButton(ImageButtonDesc& d, IDirect3DDevice8* device, const core::FloatRect& rect, const char* caption,
                const core::FixedString& icon, const core::FixedString& hoverIcon, const char* hint) {
  PlayButton(d, device, rect, "", hint);
  d.caption = caption;
  d.normalIconFile = icon;
  d.hoverIconFile = hoverIcon;
  d.swapIcon = true;
  d.placement = 2;
  // At the play buttons' size "Add File" is wider than its 71-pixel button
  // and loses its outer letters.
  d.size = static_cast<int>(12 * core::ScaleY);
  const float margins[6] = {0.2f, 0, 0.5f, 0.5f, 0.1f, 0};
  std::copy(margins, margins + 6, d.margins);
}

}  // namespace

// A null device falls back to the one of the global Direct3D unit. If that is missing too, the
// description is still filled in, but its device stays null and Create refuses it.
MP3PlayerPanelDesc::MP3PlayerPanelDesc(IDirect3DDevice8* device) {
  if (device == nullptr && core::Direct3DUnit != nullptr) device = core::Direct3DUnit->GetDevice();
  this->device = device;
  // Everything else hangs on this rectangle: the strips take their edges from it and the strip
  // buttons take their positions from the strips, so it is set first.
  rect = Design(350, 200, 750, 600);

  playList.device = device;
  playList.rect = rect;
  playList.textureFile = Interface("lb001.jpg");
  playList.hasBackground = 1;
  playList.blendMode = 1;
  White(playList.material);
  // These inner rectangles count from zero, not from the list's own 350, 200. The scroll bar's 0
  // to 400, for example, covers the same 400 design units as the list's height.
  playList.textArea = Design(14, 45, 310, 376);
  playList.hasSelectionPicture = 1;
  playList.selectionFile = Interface("sel001.tga");
  playList.selectionBlendMode = 1;
  playList.selectionAlphaTexture = 1;
  White(playList.selectionMaterial);
  playList.selectionRect = Design(14, 22, 318, 56);
  playList.hasScrollBar = 1;
  playList.scrollBar.device = device;
  playList.scrollBar.rect = Design(331, 0, 389, 400);
  playList.scrollBar.trackRect = Design(0, 60, 30, 340);
  playList.scrollBar.thumbRect = Design(13, 10, 45, 40);
  playList.scrollBar.thumbFile = Interface("slay001.tga");
  playList.scrollBar.thumbBlendMode = 1;
  playList.scrollBar.thumbAlphaTexture = 1;
  White(playList.scrollBar.thumbMaterial);
  playList.scrollBar.hasDecreaseArrow = playList.scrollBar.hasIncreaseArrow = 1;
  playList.scrollBar.decreaseArrow.rect = Design(15, 5, 52, 32);
  playList.scrollBar.increaseArrow.rect = Design(15, 368, 52, 395);
  playList.font.device = device;
  playList.font.face = "Arial";
  playList.font.size = static_cast<int>(25 * core::ScaleX);
  playList.textIndent = static_cast<int>(15 * core::ScaleX);
  playList.textColour = 0x00FF0000;
  playList.markedColour = 0xFFFFFFFF;
  playList.markRow = 1;
  playList.rowHints = 1;

  topStrip.device = bottomStrip.device = device;
  // The strips touch the list above and below. At scale 1 the top one runs from 200 - 169 = 31 to
  // 200 and the bottom one from 600 to 700, so the whole panel is 669 units high.
  topStrip.rect = core::FloatRect(rect.left, rect.top - 169 * core::ScaleY, rect.right, rect.top);
  topStrip.textureFile = Panel("korvane001.jpg");
  bottomStrip.rect = core::FloatRect(rect.left, rect.bottom, rect.right, rect.bottom + 100 * core::ScaleY);
  bottomStrip.textureFile = Panel("winpanel.jpg");
  for (SpriteDesc* s : {&topStrip, &bottomStrip}) {
    s->blendMode = 1;
    White(s->material);
  }

  // Button positions are given relative to their strip: scaled first, then moved by the strip's
  // rectangle, which is already in screen units. At scale 1 the "Prew" button's left edge is 31 +
  // 350 = 381. Both strip rectangles must be final before these are called.
  auto onTop = [&](float l, float t, float r, float b) { return Design(l, t, r, b).OffsetBy(topStrip.rect); };
  auto onBottom = [&](float l, float t, float r, float b) { return Design(l, t, r, b).OffsetBy(bottomStrip.rect); };
  PlayButton(prew, device, onTop(31, 27, 86, 74), "ap_prew.tga", "Prew");
  PlayButton(playPause, device, onTop(120, 27, 185, 74), "ap_play.tga", "Play/Pause");
  PlayButton(stop, device, onTop(225, 27, 270, 74), "ap_stop.tga", "Stop");
  PlayButton(next, device, onTop(314, 27, 369, 74), "ap_next.tga", "Next");
  FileButton(addDir, device, onBottom(19, 20, 90, 90), "Add Dir", Interface("dr.tga"), Panel("dr1.tga"), "Add Dir");
  FileButton(addFile, device, onBottom(119, 20, 190, 90), "Add File", Panel("file.tga"), Panel("file1.tga"),
             "Add File");
  FileButton(load, device, onBottom(210, 20, 283, 90), "Load", Panel("load.tga"), Panel("load1.tga"),
             "Load Playlist");
  FileButton(save, device, onBottom(310, 20, 383, 90), "Save", Panel("A.tga"), Panel("A1.tga"), "Save Playlist");
  // The status field is an image button used as a label: its icon and hint are switched off below,
  // and HandleMouse leaves it out of its loop. Sync replaces the caption given here.
  FileButton(statusField, device, onTop(32, 100, 275, 140), "AAAA", Panel("A.tga"), Panel("A.tga"), "");
  statusField.hasIcon = false;
  statusField.hasHint = 0;
  statusField.size = 25;
  statusField.bold = 1;
  statusField.fitCaption = 1;

  openDialog = FileDialogDesc(false, device);
  saveDialog = FileDialogDesc(true, device);
  // The type box is hidden from the user, but the code still chooses the file type through its
  // list when a dialog is opened.
  for (FileDialogDesc* d : {&openDialog, &saveDialog}) {
    d->typeBox.visible = 0;
    d->labelType.visible = 0;
    d->fileList.rowHints = 1;
  }
}

MP3PlayerPanel::~MP3PlayerPanel() { Release(); }

// Returns 1 on success and 0 when the description is of another type, has no device, or a control
// fails. The first two are checked before Release, so they leave an existing panel as it was. A
// later failure leaves the members not yet reached null, which is why the other methods test the
// pointers.
int MP3PlayerPanel::Create(const ControlDesc& base) {
  const auto* desc = dynamic_cast<const MP3PlayerPanelDesc*>(&base);
  if (desc == nullptr || desc->device == nullptr) return 0;
  Release();
  rect = desc->rect;
  playList = std::make_unique<ListBox>();
  if (!playList->Create(desc->playList)) return 0;
  bottomStrip = std::make_unique<Sprite>();
  topStrip = std::make_unique<Sprite>();
  if (!bottomStrip->Create(desc->bottomStrip) || !topStrip->Create(desc->topStrip)) return 0;
  // The pointer is set before the button's own Create runs, so after a failure it holds a button
  // that was not fully created. The description is copied, which keeps the caller's unchanged.
  auto make = [](std::unique_ptr<ImageButton>& out, const ImageButtonDesc& d) {
    ImageButtonDesc copy = d;
    out = std::make_unique<ImageButton>();
    return out->Create(copy) != 0;
  };
  if (!make(stop, desc->stop) || !make(playPause, desc->playPause) || !make(prew, desc->prew) ||
      !make(next, desc->next) || !make(addDir, desc->addDir) || !make(addFile, desc->addFile) ||
      !make(load, desc->load) || !make(save, desc->save)) {
    return 0;
  }
  openDialog = std::make_unique<OpenDialog>();
  if (!openDialog->Create(desc->openDialog)) return 0;
  openDialog->AddExtension("mp3", Panel("mp3_ico.tga"));
  openDialog->AddExtension("pl3", Panel("mp3_pl.tga"));
  // The type numbers match the ones HandleMouse selects: 0 when adding a file, 1 when loading a
  // playlist. Renumbering here means changing the calls there.
  openDialog->AddFileType(0, "File MP3", Panel("mp3_ico.tga"), 1);
  openDialog->AddFileType(1, "File PL3", Panel("mp3_pl.tga"), 1);
  if (openDialog->nameField) openDialog->nameField->visible = 1;
  if (openDialog->labelName) openDialog->labelName->visible = 0;
  saveDialog = std::make_unique<SaveDialog>();
  if (!saveDialog->Create(desc->saveDialog)) return 0;
  saveDialog->AddExtension("pl3", Panel("mp3_pl.tga"));
  saveDialog->AddFileType(0, "File pl3", Panel("mp3_pl.tga"), 0);
  if (!make(statusField, desc->statusField)) return 0;
  // Indexed by PlayerCommand. Next and previous share the play text, so all five values Sync
  // accepts have an entry.
  statusTexts[MP3_PLAY] = desc->statusPlay;
  statusTexts[MP3_STOP] = desc->statusStop;
  statusTexts[MP3_PAUSE] = desc->statusPause;
  statusTexts[MP3_NEXT] = statusTexts[MP3_PREVIOUS] = desc->statusPlay;
  // No list has -1 tracks, so the Sync below always fills the new list box, even when state still
  // holds the same tracks as before a second Create.
  shownTracks_ = -1;
  Sync();
  return 1;
}

void MP3PlayerPanel::RebuildList() {
  playList->Clear();
  for (int i = 0; i < state.list.Count(); ++i) playList->AddItem(0, state.list.At(i).title.c_str());
  // Keeps the selection on a row that exists. With selection 4 and four rows left it becomes 3;
  // with no rows it becomes -1, meaning nothing is selected.
  if (state.selection >= playList->count) state.selection = playList->count - 1;
  playList->selection = state.selection;
  shownTracks_ = state.list.Count();
}

void MP3PlayerPanel::Sync() {
  if (playList) {
    // Titles change only with the list; a changed count or a changed flag
    // since the last look means the rows are rebuilt.
    if (shownTracks_ != state.list.Count() || state.listEdited) {
      // Sorting leaves the count unchanged, so it can be noticed only through listEdited. The flag
      // is cleared after the rebuild, or the rows would be rebuilt on every call.
      RebuildList();
      state.listEdited = false;
    }
    // Set on every call, since the mark can move to another track without the rows changing.
    playList->markedRow = state.markedRow;
  }
  // The order is the priority: a running folder walk hides a failed load, and a failed load hides
  // the play status. The range test guards the five-entry text table; an out-of-range status keeps
  // the last caption.
  if (statusField && state.Adding()) {
    statusField->caption = kAddingText;
  } else if (statusField && state.loadFailed) {
    statusField->caption = kLoadFailedText;
  } else if (statusField && state.status >= 0 && state.status < 5) {
    statusField->caption = statusTexts[state.status];
  }
}

bool MP3PlayerPanel::DialogShown() const {
  return (openDialog && openDialog->visible) || (saveDialog && saveDialog->visible);
}

// A hidden panel skips Sync as well. Nothing is lost by that, because shownTracks_ and listEdited
// still show that the rows are out of date when it is next drawn.
int MP3PlayerPanel::Render(int keepTransforms) {
  if (!visible) return 0;
  Sync();
  if (playList) playList->Render(keepTransforms);
  if (bottomStrip) bottomStrip->Render(keepTransforms);
  if (topStrip) topStrip->Render(keepTransforms);
  // The strip's picture carries no play buttons of its own, so they are
  // always drawn (lit while the pointer is over them).
  for (ImageButton* b : {stop.get(), playPause.get(), prew.get(), next.get(), addDir.get(), addFile.get(),
                         load.get(), save.get(), statusField.get()}) {
    if (b) b->Render(keepTransforms);
  }
  // The dialogs are drawn last so that they lie over the list and the buttons.
  if (openDialog) openDialog->Render(keepTransforms);
  if (saveDialog) saveDialog->Render(keepTransforms);
  return 0;
}

int MP3PlayerPanel::HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                                const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
                                int* y, int* wheel, MouseCursor* cursor) {
  // While a dialog is shown, the panel's own controls get no mouse events, so a click in the
  // dialog cannot also press a button underneath.
  if (!DialogShown()) {
    for (Control* c : {static_cast<Control*>(playList.get()), static_cast<Control*>(stop.get()),
                       static_cast<Control*>(playPause.get()), static_cast<Control*>(prew.get()),
                       static_cast<Control*>(next.get()), static_cast<Control*>(addDir.get()),
                       static_cast<Control*>(addFile.get()), static_cast<Control*>(load.get()),
                       static_cast<Control*>(save.get())}) {
      if (c) c->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel, cursor);
    }
    // Copied before the buttons act, so that state works with the row just clicked. The other
    // direction happens only in RebuildList.
    if (playList) state.selection = playList->selection;
    if (Has(pressed)) {
      // A button's enabled flag is taken to mean that the pointer is on it. The controls have
      // already handled this event in the loop above, so the order matters.
      auto over = [](const std::unique_ptr<ImageButton>& b) { return b && b->enabled; };
      // One dialog serves three buttons, and dialogMode remembers which one opened it: 0 adds a
      // file, 1 adds a folder, 2 loads a playlist. The first two are also the kinds AddPath takes.
      auto showOpen = [&](int mode, int type, int folders) {
        dialogMode = mode;
        openDialog->foldersOnly = folders;
        if (openDialog->typeBox && openDialog->typeBox->list) openDialog->typeBox->list->selection = type;
        if (openDialog->nameField) openDialog->nameField->caption = "";
        openDialog->Show();
      };
      if (over(addFile) && openDialog) showOpen(0, 0, 0);
      if (over(addDir) && openDialog) showOpen(1, -1, 1);
      if (over(load) && openDialog) showOpen(2, 1, 0);
      if (over(save) && saveDialog) {
        if (saveDialog->typeBox && saveDialog->typeBox->list) saveDialog->typeBox->list->selection = 0;
        if (saveDialog->fileNameBox) saveDialog->fileNameBox->text = "*.pl3";
        saveDialog->Show();
      }
      if (over(playPause)) state.PressPlayPause();
      if (over(stop)) state.PressStop();
      if (over(next)) state.PressNext();
      if (over(prew)) state.PressPrevious();
    }
  }
  for (FileDialog* d : {static_cast<FileDialog*>(openDialog.get()), static_cast<FileDialog*>(saveDialog.get())}) {
    if (d && d->visible) d->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel, cursor);
  }
  // A dialog reports its choice through done, which can be set by the mouse or by a key, so
  // HandleKey polls it too. The handler has to clear the flag, or the same choice would be carried
  // out again at the next event.
  if (openDialog && openDialog->done) ChooseFromOpenDialog();
  if (saveDialog && saveDialog->done) SavePlaylist(saveDialog->currentPath);
  Sync();
  return 0;
}

void MP3PlayerPanel::HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                               const uint8_t* released, int length) {
  if (playList) {
    playList->HandleKey(pressed, held, repeated, released, length);
    state.selection = playList->selection;
  }
  if (openDialog && openDialog->visible) openDialog->HandleKey(pressed, held, repeated, released, length);
  if (saveDialog && saveDialog->visible) saveDialog->HandleKey(pressed, held, repeated, released, length);
  if (openDialog && openDialog->done) ChooseFromOpenDialog();
  if (saveDialog && saveDialog->done) SavePlaylist(saveDialog->currentPath);
  // With a dialog open these keys belong to it: Delete in a file name must not remove a track.
  if (!DialogShown()) {
    // A zero byte ends the key list early, and a null list is skipped. Each key found acts in
    // turn: Delete, F8 and F9 by their DirectInput codes.
    for (int i = 0; pressed != nullptr && i <= length && pressed[i] != 0; ++i) {
      if (pressed[i] == 0xD3) state.RemoveSelected();
      if (pressed[i] == 0x42) state.ClearList();
      if (pressed[i] == 0x43) state.SortByTitle();
    }
  }
  Sync();
}

void MP3PlayerPanel::ChooseFromOpenDialog() {
  // AddPath clears the done flag itself; the load branch below does not go through it and clears
  // the flag on its own.
  if (dialogMode != 2) {
    AddPath(dialogMode, openDialog->currentPath);
    return;
  }
  // Load reads the new list before the old one goes.
  openDialog->done = 0;
  // The result is not needed here: a failed load sets loadFailed in state, and the Sync that
  // follows turns that into the status caption.
  state.LoadPlaylist(openDialog->currentPath.CStr());
  Sync();
}

void MP3PlayerPanel::AddPath(int kind, const core::FixedString& path) {
  if (openDialog) openDialog->done = 0;
  state.AddPath(kind, path.CStr());
  Sync();
}

// Returns false when the file could not be written. A chosen name "mix" is saved as "mix.pl3",
// while "mix.old" keeps its name; a dot in a folder's name does not count as an extension.
bool MP3PlayerPanel::SavePlaylist(const core::FixedString& path) {
  if (saveDialog) saveDialog->done = 0;
  // Load lists only ".pl3" files: a name typed without an extension gets it.
  return state.list.Save(WithPlaylistExtension(path.CStr()));
}

// The value is passed on but not stored, so controls made by a later Create do not receive it.
void MP3PlayerPanel::SetAlpha(float alpha) {
  for (Control* c : {static_cast<Control*>(playList.get()), static_cast<Control*>(bottomStrip.get()),
                     static_cast<Control*>(topStrip.get()), static_cast<Control*>(stop.get()),
                     static_cast<Control*>(playPause.get()), static_cast<Control*>(next.get()),
                     static_cast<Control*>(prew.get()), static_cast<Control*>(addDir.get()),
                     static_cast<Control*>(addFile.get()), static_cast<Control*>(load.get()),
                     static_cast<Control*>(save.get()), static_cast<Control*>(openDialog.get()),
                     static_cast<Control*>(saveDialog.get()), static_cast<Control*>(statusField.get())}) {
    if (c) c->SetAlpha(alpha);
  }
}

// Frees the controls only and leaves state alone. Resetting an empty pointer does nothing, so this
// can run before the first Create, after a failed one, or twice in a row.
void MP3PlayerPanel::Release() {
  playList.reset();
  bottomStrip.reset();
  topStrip.reset();
  stop.reset();
  playPause.reset();
  next.reset();
  prew.reset();
  addDir.reset();
  addFile.reset();
  load.reset();
  save.reset();
  openDialog.reset();
  saveDialog.reset();
  statusField.reset();
}

}  // namespace ui
