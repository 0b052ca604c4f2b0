// OpenDialog and SaveDialog: the MP3 player's file browsers, drawn with the
// toolkit's widgets. The owner shows a dialog, feeds it the frame's input
// while it is visible, and reads `done` and `currentPath` once it has hidden
// itself; the dialogs fire no callbacks. Drives are the user's home folder
// and "/"; folders are listed by ui/mp3/folder_view.h.
#pragma once

#include <memory>

#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/mp3/folder_view.h"
#include "ui/sprite.h"

namespace ui {

// The creation record of both dialogs. The constructor fills the default
// layout (design units scaled by ScaleX, ScaleY) on `device`, or on the
// program's device when null. Relative rects are placed by Create.
class FileDialogDesc : public SpriteDesc {
 public:
  explicit FileDialogDesc(bool saving, IDirect3DDevice8* device = nullptr);

  SpriteDesc background;  // rect in screen pixels
  ListBoxDesc fileList;
  ImageButtonDesc butCancel;
  ImageButtonDesc butOK;
  ComboBoxDesc driveBox;  // rect in screen pixels
  ComboBoxDesc typeBox;
  ImageButtonDesc nameField;  // the open dialog's
  EditBoxDesc fileNameBox;    // the save dialog's
  ImageButtonDesc butUp;
  ImageButtonDesc labelDisc;
  ImageButtonDesc labelName;
  ImageButtonDesc labelType;
};

class FileDialog : public Control {
 public:
  explicit FileDialog(bool saving) : saving_(saving) { visible = 0; }
  ~FileDialog() override;

  // desc must be a FileDialogDesc; 0 when a part cannot be made.
  int Create(const ControlDesc& desc) override;
  int Render(int keepTransforms) override;
  int HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                  const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
                  int* y, int* wheel, MouseCursor* cursor) override;
  void HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                 const uint8_t* released, int length) override;
  void GetRect(core::FloatRect* out) const override { *out = dialogRect; }
  void SetRect(const core::FloatRect&) override {}
  void Move(float dx, float dy) override;
  void SetPos(float x, float y) override;
  void SetAlpha(float alpha) override;
  void Release() override;

  // Lists currentPath into the file list.
  virtual void ListDir();
  // Extension without the dot and its icon file; ignored after 200.
  virtual void AddExtension(const core::FixedString& extension, const core::FixedString& icon);
  // Type accepting extensions first..last (-1: all); ignored after 200.
  virtual void AddFileType(int first, const core::FixedString& name, const core::FixedString& icon,
                           int last);
  // Focus position; -10 the next one.
  virtual void SetFocus(int position);
  // Enters the selected folder, goes up, or chooses the selected file.
  virtual void OpenSelected();
  virtual void GoUp();
  // Hidden: done := 0, one folder up, shown.
  virtual void Show();

  std::unique_ptr<Sprite> background;
  std::unique_ptr<ImageButton> butCancel, butOK;
  std::unique_ptr<ListBox> fileList;
  std::unique_ptr<ComboBox> driveBox, typeBox;
  std::unique_ptr<ImageButton> nameField;
  std::unique_ptr<EditBox> fileNameBox;
  std::unique_ptr<ImageButton> butUp, labelDisc, labelName, labelType;
  core::FixedString currentPath;
  int focus = -1;
  int foldersOnly = 0;
  int done = 0;
  core::FloatRect dialogRect;
  FolderView view;

 protected:
  void OkAction();
  void Choose(const std::string& path);
  int FocusCount() const { return saving_ ? 7 : 6; }

  bool saving_;
  int lastPress_ = -1;
  int previousPress_ = -2;
};

class OpenDialog : public FileDialog {
 public:
  OpenDialog() : FileDialog(false) {}
};

class SaveDialog : public FileDialog {
 public:
  SaveDialog() : FileDialog(true) {}
};

}  // namespace ui
