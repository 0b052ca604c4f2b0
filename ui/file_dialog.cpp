/*
 * Builds and runs a window for picking a file or folder or, when saving, for naming a file. The
 * record's constructor lays out the parts from design coordinates; Create turns them into
 * controls, lists the drives and fills the file list. Folder logic lives in view: ListDir and GoUp
 * copy currentPath into it, and the folder it moves to is copied back. Mouse and keys go to the
 * parts, with focus naming the active one, and lead to OpenSelected, GoUp or OkAction. Choose
 * leaves the result in currentPath, sets done and hides the dialog, while Cancel only hides it.
 */
#include "ui/file_dialog.h"

#include <algorithm>

#include "core/globals.h"
#include "outside/lumetra/lumetra.h"
#include "platform/files/folder.h"

namespace ui {

namespace {

constexpr const char* kInterface = "data\\textures\\interface\\";

core::FixedString Picture(const char* name) { return core::FixedString(kInterface).ConcatText(name); }

// Only the first entry of a list is tested, and a null list counts as no event.
bool Has(const uint8_t* list) { return list != nullptr && (list[0] & kButtonEvent) != 0; }

// Edges count as inside here, for the buttons and the name box; the file list and its rows use
// StrictlyInside, which leaves them out.
bool Inside(const core::FloatRect& r, float x, float y) {
  return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}
bool StrictlyInside(const core::FloatRect& r, float x, float y) {
  return r.left < x && x < r.right && r.top < y && y < r.bottom;
}

// The rows of a list: the selection picture's width, from where it last
// stood down by as many of its heights as rows are shown.
bool OnRows(const ListBox& list, float x, float y) {
  const core::FloatRect& row = list.selectionRect;
  // A list with room for 8 rows that holds 3 gives an area three rows high, so the blank space
  // below them does not count. An empty list has no area at all.
  const int shown = std::min(list.rows, list.count);
  const core::FloatRect rows(row.left, row.top, row.right, row.top + row.height * static_cast<float>(shown));
  return shown > 0 && StrictlyInside(rows, x, y);
}

void White(D3DMATERIAL8& m) {
  m.Diffuse = {1, 1, 1, 1};
  m.Ambient = {1, 1, 1, 1};
}

core::FloatRect Design(float l, float t, float r, float b) {
  // The scales are read when the record is built, so they must be set by then; a later change does
  // not reach rects already made.
  return core::FloatRect(l, t, r, b).Scale(core::ScaleX, core::ScaleY);
}

// A caption-only part: no picture, no icon.
void LabelPart(ImageButtonDesc& d, IDirect3DDevice8* device, const core::FloatRect& rect, const char* caption) {
  d.device = device;
  d.rect = rect;
  d.caption = caption;
  d.face = "arial";
  d.size = 18;
  d.bold = 1;
  // The same colour for all three states keeps a label from changing its look.
  d.colourEnabled = d.colourDisabled = d.colourHighlight = 0xFFFFFFFF;
  d.textFlags = kAlignCentreX | kAlignCentreY;
}

void ButtonPart(ImageButtonDesc& d, IDirect3DDevice8* device, const core::FloatRect& rect, const char* caption,
                const char* icon) {
  LabelPart(d, device, rect, caption);
  d.hasNormalPicture = 1;
  d.normalFile = Picture("but001.tga");
  d.normalBlendMode = 1;
  d.normalAlphaTexture = 1;
  White(d.normalMaterial);
  d.hasIcon = true;
  // Both states start with the same icon; a caller that wants a different one on hover replaces
  // hoverIconFile afterwards, as is done for butUp.
  d.normalIconFile = d.hoverIconFile = Picture(icon);
  const float margins[6] = {0.2f, 0.1f, 0.2f, 0.9f, 0.1f, 0.1f};
  std::copy(margins, margins + 6, d.margins);
  d.placement = 0;
  d.hasHint = 1;
  d.hint = caption;
  // The top byte is alpha: the plain colours carry 0 and the highlight colour FF.
  d.colourEnabled = d.colourDisabled = 0x00FF0000;
  d.colourHighlight = 0xFFFFFFFF;
}

// Holds what the file list and the drive box's drop-down share. Rects, text area and alphaTexture
// differ between them and are left to the caller.
void ListDefaults(ListBoxDesc& d, IDirect3DDevice8* device, const char* background) {
  d.device = device;
  d.textureFile = Picture(background);
  d.hasBackground = 1;
  d.blendMode = 1;
  White(d.material);
  d.showIcons = 1;
  d.hasScrollBar = 1;
  d.scrollBar.device = device;
  d.scrollBar.thumbFile = Picture("slay001.tga");
  d.scrollBar.thumbBlendMode = 1;
  d.scrollBar.thumbAlphaTexture = 1;
  White(d.scrollBar.thumbMaterial);
  d.scrollBar.hasDecreaseArrow = d.scrollBar.hasIncreaseArrow = 1;
  d.hasSelectionPicture = 1;
  d.selectionFile = Picture("sel001.tga");
  d.selectionBlendMode = 1;
  d.selectionAlphaTexture = 1;
  White(d.selectionMaterial);
  d.font.device = device;
  d.font.bold = 1;
}

}  // namespace

FileDialogDesc::FileDialogDesc(bool saving, IDirect3DDevice8* device) {
  // Without a device from the caller the global one is used. If that is missing too, the field
  // stays null and Create refuses the record.
  if (device == nullptr && core::Direct3DUnit != nullptr) device = core::Direct3DUnit->GetDevice();
  this->device = device;
  const float sx = core::ScaleX, sy = core::ScaleY;
  const core::FloatRect dialog = Design(30, 50, 400, 611);
  // Both rects are scaled before the offset is added, so the dialog's corner is not scaled twice.
  // At scale 1, relative(20, 83, 340, 398) with the corner at 30, 50 gives 50, 133, 370, 448.
  auto relative = [&](float l, float t, float r, float b) { return Design(l, t, r, b).OffsetBy(dialog); };

  background.device = device;
  background.rect = dialog;
  background.textureFile = Picture("panel.jpg");
  background.blendMode = 1;
  White(background.material);
  rect = dialog;

  ListDefaults(fileList, device, "lb001.jpg");
  fileList.alphaTexture = saving ? 1 : 0;
  fileList.rect = relative(20, 83, 340, 398);
  // The rects of the list's own pieces are only scaled; they carry no dialog offset.
  fileList.scrollBar.rect = Design(248, 0, 312, 312);
  fileList.scrollBar.thumbRect = Design(17, 10, 48, 40);
  fileList.scrollBar.trackRect = Design(0, 50, 64, 264);
  fileList.scrollBar.decreaseArrow.rect = Design(21, 4, 45, 26);
  fileList.scrollBar.increaseArrow.rect = Design(21, 285, 45, 307);
  fileList.textArea = Design(21, 33, 248, 293);
  fileList.selectionRect = Design(7, 8, 251, 42);
  fileList.font.face = "Arial";
  // Font size and indent follow the horizontal scale alone and are cut to whole numbers: 25 at a
  // scale of 1.25 gives 31.
  fileList.font.size = static_cast<int>(25 * sx);
  fileList.textColour = 0xFFFFFFFF;
  fileList.textIndent = static_cast<int>(35 * sx);

  ButtonPart(butCancel, device, relative(179, 474, 353, 536), "Cancel", "cancel.tga");
  ButtonPart(butOK, device, relative(15, 474, 189, 536), "OK", "chbc001.tga");

  driveBox.device = device;
  driveBox.visible = 1;
  driveBox.rect = relative(115, 15, 343, 285);
  driveBox.valueField.device = device;
  driveBox.valueField.rect = Design(0, 0, 195, 62);
  driveBox.valueField.textFlags = kAlignCentreY;
  driveBox.valueField.bold = 1;
  driveBox.valueField.hasNormalPicture = 1;
  driveBox.valueField.normalFile = Picture("ebox001.tga");
  driveBox.valueField.normalAlphaTexture = 1;
  driveBox.valueField.normalBlendMode = 1;
  White(driveBox.valueField.normalMaterial);
  driveBox.valueField.hasIcon = true;
  const float fieldMargins[6] = {0.05f, 0.3f, 0.1f, 0.4f, 0.05f, 0.0f};
  std::copy(fieldMargins, fieldMargins + 6, driveBox.valueField.margins);
  driveBox.arrow.device = device;
  driveBox.arrow.rect = Design(186, 10, 228, 52);
  driveBox.arrow.hasNormalPicture = 1;
  driveBox.arrow.normalFile = Picture("down.jpg");
  White(driveBox.arrow.normalMaterial);
  ListDefaults(driveBox.list, device, "lb001.tga");
  driveBox.list.alphaTexture = 1;
  // Unlike the value field and the arrow, the drop-down is placed on the screen. At scale 1 the
  // drive box's corner is 145, 65, so the list covers 145, 112 to 383, 265.
  driveBox.list.rect = Design(0, 47, 238, 200).OffsetBy(driveBox.rect);
  driveBox.list.scrollBar.rect = Design(192, 10, 225, 138);
  driveBox.list.scrollBar.thumbRect = Design(3, 0, 26, 23);
  driveBox.list.scrollBar.trackRect = Design(0, 25, 33, 100);
  driveBox.list.scrollBar.decreaseArrow.rect = Design(0, 0, 33, 25);
  driveBox.list.scrollBar.increaseArrow.rect = Design(0, 100, 33, 125);
  driveBox.list.textArea = Design(20, 20, 180, 137);
  driveBox.list.selectionRect = Design(20, 30, 180, 58);
  driveBox.list.textIndent = static_cast<int>(40 * sx);

  typeBox.device = device;
  // A hidden type box is neither drawn nor given the mouse, but its list's selection still goes to
  // view in ListDir.
  typeBox.visible = 0;
  // The combo record's empty rect, placed like the other relative rects.
  typeBox.rect = relative(0, 0, 0, 0);

  // Shows the selected entry's name when opening. When saving, Create makes fileNameBox instead.
  LabelPart(nameField, device, relative(22, 417, 342, 460), "");
  nameField.textFlags = kAlignCentreY;
  nameField.hasIcon = true;
  nameField.normalIconFile = nameField.hoverIconFile = Picture("Name.jpg");
  const float nameMargins[6] = {0.2f, 0.1f, 0, 0, 0.1f, 0};
  std::copy(nameMargins, nameMargins + 6, nameField.margins);

  fileNameBox.device = device;
  fileNameBox.rect = relative(125, 407, 353, 469);
  fileNameBox.textureFile = Picture("ebox001.tga");
  fileNameBox.hasBackground = 1;
  fileNameBox.blendMode = 1;
  fileNameBox.alphaTexture = 1;
  White(fileNameBox.material);
  // Relative to the name box, whose Create adds the box's own corner.
  fileNameBox.textRect = Design(21, 20, 220, 40);
  fileNameBox.idleColour = fileNameBox.editingColour = fileNameBox.caretColour = 0xFFFFFFFF;
  fileNameBox.face = "arial";
  fileNameBox.size = 20;
  fileNameBox.bold = 1;

  ButtonPart(butUp, device, relative(20, 15, 60, 55), "", "Up_u.tga");
  // ButtonPart gave both states the same icon and took the hint from the empty caption, so both
  // are set again here.
  butUp.hoverIconFile = Picture("Up.tga");
  butUp.swapIcon = true;
  butUp.hint = "Up";
  // Only a saving dialog shows this button; HandleMouse and Render pass over it when it is hidden.
  butUp.visible = saving ? 1 : 0;
  const float upMargins[6] = {0, 0, 1, 1, 0.1f, 0.1f};
  std::copy(upMargins, upMargins + 6, butUp.margins);

  LabelPart(labelDisc, device, relative(15, 25, 115, 75), "Disc");
  LabelPart(labelName, device, saving ? relative(25, 417, 125, 459) : relative(25, 437, 125, 479), "File name");
  LabelPart(labelType, device, relative(20, 445, 120, 485), "Files type");
  (void)sy;
}

FileDialog::~FileDialog() { Release(); }

int FileDialog::Create(const ControlDesc& base) {
  const auto* desc = dynamic_cast<const FileDialogDesc*>(&base);
  if (desc == nullptr || desc->device == nullptr) return 0;
  // Done after the record is checked, so a refused record leaves the present parts alone. It also
  // clears what an earlier failed Create left behind.
  Release();
  dialogRect = desc->background.rect;
  rect = dialogRect;

  background = std::make_unique<Sprite>();
  if (!background->Create(desc->background)) return 0;
  auto makeButton = [](std::unique_ptr<ImageButton>& out, const ImageButtonDesc& d) {
    ImageButtonDesc copy = d;
    // Ownership passes to the member before Create runs, so a part that fails is still freed by
    // Release.
    out = std::make_unique<ImageButton>();
    return out->Create(copy) != 0;
  };
  if (!makeButton(butCancel, desc->butCancel) || !makeButton(butOK, desc->butOK)) return 0;
  fileList = std::make_unique<ListBox>();
  if (!fileList->Create(desc->fileList)) return 0;
  // AddExtension appends to this same icon list later, so these three come first.
  for (const char* icon : {"dr.tga", "up.tga", "file.bmp"}) fileList->AddItemIcon(Picture(icon));

  driveBox = std::make_unique<ComboBox>();
  if (!driveBox->Create(desc->driveBox)) return 0;
  for (const char* icon : {"a.tga", "c.tga", "cd.tga"}) driveBox->AddItemIcon(Picture(icon));
  currentPath = "";
  view.drives.clear();
  int firstFixed = -1;
  for (const platform::Drive& d : platform::ListDrives()) {
    // A root too long for a dialog path is skipped in both the combo box and view.drives, so their
    // indices stay equal.
    if (d.root.size() > kMaxDialogPath) continue;
    driveBox->AddItem(static_cast<int>(d.kind), d.root.c_str());
    view.drives.push_back(d.root);
    // The drive was just pushed, so size minus one is its index: a removable drive followed by a
    // fixed one gives 1. Later fixed drives do not replace it.
    if (firstFixed < 0 && d.kind == platform::DriveKind::Fixed) firstFixed = static_cast<int>(view.drives.size()) - 1;
  }
  // With no fixed drive the path stays empty.
  if (firstFixed >= 0) {
    currentPath = view.drives[static_cast<size_t>(firstFixed)].c_str();
    driveBox->list->selection = firstFixed;
  }

  typeBox = std::make_unique<ComboBox>();
  if (!typeBox->Create(desc->typeBox)) return 0;
  // The type box's drop-down opens 100 pixels shorter than its record says.
  if (typeBox->list) {
    core::FloatRect dropDown;
    typeBox->list->GetRect(&dropDown);
    dropDown.Set(dropDown.left, dropDown.top, dropDown.right, dropDown.bottom - 100.0f);
    typeBox->list->SetRect(dropDown);
  }
  // Only one of fileNameBox and nameField exists at a time, so the other methods test the pointer
  // before using it.
  if (saving_) {
    fileNameBox = std::make_unique<EditBox>();
    if (!fileNameBox->Create(desc->fileNameBox)) return 0;
  } else if (!makeButton(nameField, desc->nameField)) {
    return 0;
  }
  if (!makeButton(butUp, desc->butUp) || !makeButton(labelDisc, desc->labelDisc) ||
      !makeButton(labelName, desc->labelName) || !makeButton(labelType, desc->labelType)) {
    return 0;
  }
  ListDir();
  // Has to follow the creation of the last part, because SetAlpha reaches only parts that exist.
  SetAlpha(0.0f);
  // A successful listing leaves focus at 2, so this step moves on to 3, the drive box, if
  // FocusCount allows that position.
  SetFocus(-10);
  return 1;
}

void FileDialog::ListDir() {
  if (!fileList) return;
  view.currentPath = currentPath.CStr();
  // The folders-only choice has no effect when saving.
  view.foldersOnly = !saving_ && foldersOnly != 0;
  // -1 stands for no type list.
  view.typeSelection = typeBox && typeBox->list ? typeBox->list->selection : -1;
  // A folder that cannot be read leaves the list empty and the rest alone.
  fileList->count = 0;
  // After a failure the old selection can lie beyond the count of 0, which is why code reading
  // texts or values by selection compares it with count first.
  if (!view.ListDir()) return;
  // Rows are added in the order of view.entries, so a row's index is also its entry's index;
  // OpenSelected and OkAction depend on this.
  for (const FolderEntry& e : view.entries) fileList->AddItem(e.kind, e.name.c_str());
  SetFocus(2);
  fileList->selection = fileList->count > 0 ? 0 : -1;
  fileList->top = 0;
  if (fileList->scrollBar) fileList->scrollBar->SetValue(0.0f);
}

void FileDialog::AddExtension(const core::FixedString& extension, const core::FixedString& icon) {
  // An extension that view refuses adds no icon and causes no new listing.
  if (!view.AddExtension(extension.CStr())) return;
  if (fileList) fileList->AddItemIcon(icon);
  ListDir();
}

void FileDialog::AddFileType(int first, const core::FixedString& name, const core::FixedString& icon, int last) {
  if (!view.AddFileType(first, name.CStr(), last)) return;
  if (typeBox) {
    typeBox->AddItemIcon(icon.Length() > 0 ? icon : Picture("file.bmp"));
    // The item's value is the index of the type just added: the first gets 0, the second 1.
    typeBox->AddItem(static_cast<int>(view.types.size()) - 1, name);
    // Each added type puts the selection back on the first one, and the listing below then uses
    // it.
    if (typeBox->list) typeBox->list->selection = 0;
  }
  ListDir();
}

void FileDialog::SetFocus(int position) {
  // Nothing is set again when the position stays the same, so flags changed elsewhere are not
  // repaired by a repeated call.
  if (position == focus) return;
  // -10 asks for the next position. A step past the last one, or another negative number, ends at
  // 0.
  focus = position == -10 ? focus + 1 : position;
  if (focus >= FocusCount() || focus < 0) focus = 0;
  // All flags are cleared before one part is lit, so two parts never hold the focus together.
  ImageButton* buttons[] = {butCancel.get(), butOK.get(), butUp.get()};
  for (ImageButton* b : buttons) {
    if (b) b->highlight = b->armed = 0;
  }
  if (fileList) fileList->highlight = fileList->keyboardFocus = 0;
  for (ComboBox* c : {driveBox.get(), typeBox.get()}) {
    if (c) c->highlight = c->active = 0;
  }
  // This also ends typing in the name box, without a call to its onEditEnd.
  if (fileNameBox) fileNameBox->highlight = fileNameBox->editing = fileNameBox->enabled = 0;
  switch (focus) {
    case 0: if (butCancel) butCancel->highlight = butCancel->armed = 1; break;
    case 1: if (butOK) butOK->highlight = butOK->armed = 1; break;
    case 2: if (fileList) fileList->highlight = fileList->keyboardFocus = 1; break;
    case 3: if (driveBox) driveBox->highlight = driveBox->active = 1; break;
    case 4: if (typeBox) typeBox->highlight = typeBox->active = 1; break;
    case 5: if (butUp) butUp->highlight = butUp->armed = 1; break;
    // Switches editing on without a click, so keys go into the name at once.
    case 6: if (fileNameBox) fileNameBox->highlight = fileNameBox->editing = fileNameBox->enabled = 1; break;
    default: break;
  }
}

void FileDialog::Choose(const std::string& path) {
  // From here currentPath holds the chosen path and no longer the folder on show.
  currentPath = path.c_str();
  done = 1;
  visible = 0;
}

void FileDialog::OpenSelected() {
  if (!fileList || fileList->count == 0 || fileList->selection < 0) return;
  std::string chosen;
  switch (view.Open(fileList->selection, &chosen)) {
    case FolderView::Opened::Entered:
      // view has already moved. ListDir copies currentPath into view, so without this line it
      // would put the old folder back.
      currentPath = view.currentPath.c_str();
      ListDir();
      break;
    case FolderView::Opened::Chosen:
      Choose(chosen);
      break;
    case FolderView::Opened::Nothing:
      break;
  }
}

void FileDialog::GoUp() {
  // view may still hold the last folder listed while currentPath holds a chosen path, so the step
  // up must start from currentPath.
  view.currentPath = currentPath.CStr();
  view.GoUp();
  currentPath = view.currentPath.c_str();
  ListDir();
}

void FileDialog::Show() {
  if (visible) return;
  done = 0;
  // Steps from the path Choose left to the folder that holds it, and lists that folder afresh.
  GoUp();
  visible = 1;
}

void FileDialog::OkAction() {
  if (saving_) {
    if (fileNameBox && fileNameBox->text.Length() > 0) {
      // The root already ends in a slash: "/" and "a" give "/a", while "/music" and "a" give
      // "/music/a".
      const std::string path = view.currentPath + (view.currentPath == "/" ? "" : "/") + fileNameBox->text.CStr();
      // A typed name never leaves the folder shown, and fits the text limit.
      // Wildcards are a pattern, not a name: the default "*.pl3" would
      // otherwise become a file of that name.
      const std::string typed = fileNameBox->text.CStr();
      if (typed.find_first_of("/*?") == std::string::npos && typed != "." && typed != ".." &&
          path.size() <= kMaxDialogPath) {
        Choose(path);
      }
      // A refused name does nothing more, and the dialog stays open for another try.
      return;
    }
    // With no name typed, OK acts on the selected row, so it can enter a folder.
    OpenSelected();
    return;
  }
  if (!foldersOnly) {
    OpenSelected();
    return;
  }
  if (!fileList || fileList->selection < 0 || fileList->selection >= fileList->count) return;
  const int kind = fileList->values[fileList->selection];
  // In folders-only mode OK takes the selected folder itself as the result and does not enter it.
  // The up entry still moves up, and other kinds do nothing.
  if (kind == kEntryUp) {
    GoUp();
  } else if (kind == kEntryFolder) {
    const std::string path = view.PathOf(fileList->selection);
    if (!path.empty()) Choose(path);
  }
}

int FileDialog::HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                            const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
                            int* y, int* wheel, MouseCursor* cursor) {
  if (!visible || x == nullptr || y == nullptr) return 0;
  const float px = static_cast<float>(*x), py = static_cast<float>(*y);
  // Passes the whole event to a part unchanged and skips parts that were not created.
  auto feed = [&](Control* c) {
    if (c) c->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel, cursor);
  };
  feed(butCancel.get());
  if (butCancel && Inside(butCancel->rect, px, py)) {
    // Pointing at the button moves the focus only when opening. When saving, that would end typing
    // in the name box.
    if (!saving_) SetFocus(0);
    if (Has(released)) {
      visible = 0;
      return 0;
    }
  }
  feed(butOK.get());
  if (butOK && Inside(butOK->rect, px, py)) {
    if (!saving_) SetFocus(1);
    if (Has(pressed)) {
      OkAction();
      // OkAction may have hidden the dialog or filled the list anew, so this press must not reach
      // the parts below.
      return 0;
    }
  }
  if (fileList && StrictlyInside(fileList->rect, px, py)) {
    // Tested before the press moves the focus, so a press on a list without focus only activates
    // it and leaves the selection alone.
    if (focus == 2) feed(fileList.get());
    if (Has(pressed)) {
      SetFocus(2);
      // Keeps the rows of the last two presses. Pressing row 3 and then row 4 leaves 3 and 4, and
      // the double click below opens nothing because they differ.
      previousPress_ = lastPress_;
      lastPress_ = fileList->selection;
      // Entries of a kind below kEntryOtherFile leave the typed name as it is.
      if (saving_ && fileNameBox && fileList->selection >= 0 && fileList->selection < fileList->count &&
          fileList->values[fileList->selection] >= kEntryOtherFile) {
        fileNameBox->text = fileList->texts[fileList->selection];
        // The text was replaced directly, so the caret index and line must be brought into step
        // with it.
        fileNameBox->MoveCaret(0);
      }
    }
  }
  // Only a double click on the rows opens the entry: one on the scroll bar
  // must not enter a folder or choose a file.
  if (fileList && Has(doubleClicked) && OnRows(*fileList, px, py) && previousPress_ == lastPress_ &&
      lastPress_ >= 0) {
    OpenSelected();
  }
  if (driveBox) {
    // The choice is noticed by comparing the selection before and after the event, so picking the
    // current drive again lists nothing.
    const int before = driveBox->list ? driveBox->list->selection : -1;
    feed(driveBox.get());
    if (driveBox->IsOpen()) SetFocus(3);
    const int after = driveBox->list ? driveBox->list->selection : -1;
    if (after != before && after >= 0 && after < driveBox->list->count) {
      currentPath = driveBox->list->texts[after];
      ListDir();
    }
  }
  if (typeBox && typeBox->visible) {
    const int before = typeBox->list ? typeBox->list->selection : -1;
    feed(typeBox.get());
    if (typeBox->IsOpen()) SetFocus(4);
    // The selected type is handed to view in ListDir, so a change needs a new listing.
    if (typeBox->list && typeBox->list->selection != before) ListDir();
  }
  if (butUp && butUp->visible) {
    feed(butUp.get());
    if (Inside(butUp->rect, px, py)) {
      SetFocus(5);
      if (Has(released)) GoUp();
    }
  }
  if (fileNameBox) {
    feed(fileNameBox.get());
    // Comes after the feed, in which the box switches editing on for a click inside; SetFocus then
    // clears the other parts' flags.
    if (Has(pressed) && Inside(fileNameBox->rect, px, py)) SetFocus(6);
  }
  if (fileList) fileList->markedRow = fileList->selection;
  return 0;
}

void FileDialog::HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                           const uint8_t* released, int length) {
  if (!visible) return;
  // When opening, the file list gets the keys wherever the focus is. When saving it gets them only
  // with the focus, at the end of this method.
  if (!saving_ && fileList) fileList->HandleKey(pressed, held, repeated, released, length);
  if (focus == 3 && driveBox) {
    const int before = driveBox->list ? driveBox->list->selection : -1;
    driveBox->HandleKey(pressed, held, repeated, released, length);
    const int after = driveBox->list ? driveBox->list->selection : -1;
    if (after != before && after >= 0 && after < driveBox->list->count) {
      currentPath = driveBox->list->texts[after];
      ListDir();
      SetFocus(2);
      // Focus is now on the file list, so reading on would let an Enter in the same lists open its
      // selected row as well.
      return;
    }
  }
  if (focus == 4 && typeBox) {
    const int before = typeBox->list ? typeBox->list->selection : -1;
    typeBox->HandleKey(pressed, held, repeated, released, length);
    if (typeBox->list && typeBox->list->selection != before) {
      ListDir();
      SetFocus(2);
      return;
    }
  }
  if (focus == 6 && fileNameBox) fileNameBox->HandleKey(pressed, held, repeated, released, length);
  // The list ends at a zero or at length, whichever comes first.
  for (int i = 0; pressed != nullptr && i < length && pressed[i] != 0; ++i) {
    const uint8_t key = pressed[i];
    if (key == 14) {  // Backspace
      // When saving, Backspace must stay free for the name box, so it goes up only while the list
      // has the focus.
      if (!saving_ || focus == 2) GoUp();
    } else if (key == 28 || key == 156) {  // Enter, keypad Enter
      // The highlight set by SetFocus decides what Enter does. With the focus on the name box none
      // of these three parts is highlighted, so Enter does nothing here.
      if (butCancel && butCancel->highlight) {
        visible = 0;
        return;
      }
      if (butOK && butOK->highlight) {
        OkAction();
        return;
      }
      if (fileList && fileList->highlight) OpenSelected();
    }
  }
  // Runs after the loop, so Enter and Backspace above act on the row selected before these keys
  // move it.
  if (saving_ && focus == 2 && fileList) {
    fileList->HandleKey(pressed, held, repeated, released, length);
    const int s = fileList->selection;
    if (fileNameBox && s >= 0 && s < fileList->count && fileList->values[s] >= kEntryOtherFile) {
      // No MoveCaret here: with the focus on the list the name box is not editing and draws no
      // caret, and it clamps its index before the next key.
      fileNameBox->text = fileList->texts[s];
    }
  }
  if (fileList) fileList->markedRow = fileList->selection;
}

int FileDialog::Render(int keepTransforms) {
  if (!visible) return 0;
  // Parts are drawn in this order, so the background goes first and an open drive list lies over
  // the file list.
  for (Control* c : {static_cast<Control*>(background.get()), static_cast<Control*>(butCancel.get()),
                     static_cast<Control*>(butOK.get()), static_cast<Control*>(fileList.get()),
                     static_cast<Control*>(driveBox.get())}) {
    if (c) c->Render(keepTransforms);
  }
  if (typeBox && typeBox->visible) typeBox->Render(keepTransforms);
  if (nameField) {
    const bool selected = fileList && fileList->selection >= 0 && fileList->selection < fileList->count;
    // Taken from the selection on every frame, so the code that changes the selection need not
    // update the caption.
    nameField->caption = selected ? fileList->texts[fileList->selection] : core::FixedString("");
    nameField->Render(keepTransforms);
  }
  if (fileNameBox) fileNameBox->Render(keepTransforms);
  if (butUp && butUp->visible) butUp->Render(keepTransforms);
  for (Control* c : {labelDisc.get(), labelName.get(), labelType.get()}) {
    if (c && c->visible) c->Render(keepTransforms);
  }
  return 0;
}

void FileDialog::Move(float dx, float dy) {
  // dialogRect and rect are kept equal, and the parts hold screen positions of their own, so each
  // has to move by the same amount.
  dialogRect = dialogRect.Translate(dx, dy);
  rect = dialogRect;
  for (Control* c : {static_cast<Control*>(background.get()), static_cast<Control*>(fileList.get()),
                     static_cast<Control*>(butCancel.get()), static_cast<Control*>(butOK.get()),
                     static_cast<Control*>(driveBox.get()), static_cast<Control*>(typeBox.get()),
                     static_cast<Control*>(nameField.get()), static_cast<Control*>(fileNameBox.get()),
                     static_cast<Control*>(butUp.get()), static_cast<Control*>(labelDisc.get()),
                     static_cast<Control*>(labelName.get()), static_cast<Control*>(labelType.get())}) {
    if (c) c->Move(dx, dy);
  }
}

// Turns the target corner into a shift: from a left edge of 30, an x of 100 moves everything by
// 70.
void FileDialog::SetPos(float x, float y) { Move(x - dialogRect.left, y - dialogRect.top); }

void FileDialog::SetAlpha(float alpha) {
  for (Control* c : {static_cast<Control*>(background.get()), static_cast<Control*>(butCancel.get()),
                     static_cast<Control*>(butOK.get()), static_cast<Control*>(fileList.get()),
                     static_cast<Control*>(driveBox.get()), static_cast<Control*>(typeBox.get()),
                     static_cast<Control*>(nameField.get()), static_cast<Control*>(fileNameBox.get()),
                     static_cast<Control*>(butUp.get()), static_cast<Control*>(labelDisc.get()),
                     static_cast<Control*>(labelName.get()), static_cast<Control*>(labelType.get())}) {
    if (c) c->SetAlpha(alpha);
  }
}

// Works on a dialog that was never created or only partly so, since resetting an empty pointer
// does nothing. The path, view and focus keep their values.
void FileDialog::Release() {
  background.reset();
  butCancel.reset();
  butOK.reset();
  fileList.reset();
  driveBox.reset();
  typeBox.reset();
  nameField.reset();
  fileNameBox.reset();
  butUp.reset();
  labelDisc.reset();
  labelName.reset();
  labelType.reset();
}

}  // namespace ui
