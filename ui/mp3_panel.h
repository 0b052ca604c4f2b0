// MP3PlayerPanel: the widget the MP3 player window shows: the track list,
// the play buttons (Prew, Play/Pause, Stop, Next) with a status field, the
// file buttons (Add Dir, Add File, Load, Save), an open dialog and a save
// dialog. It plays nothing itself: its buttons change the PlayerState the
// window's playback step reads.
#pragma once

#include <memory>

#include "ui/button.h"
#include "ui/file_dialog.h"
#include "ui/list_box.h"
#include "ui/mp3/player_state.h"
#include "ui/sprite.h"

namespace ui {

// The panel folder: its pictures and its own "list.pl3".
inline constexpr const char* kPanelFolder = "data\\textures\\interface\\mp3player\\";
// The status field after a Load that kept the old list.
inline constexpr const char* kLoadFailedText = "NOT LOADED";
// Shown while Add Dir walks its folder.
inline constexpr const char* kAddingText = "ADDING";

// Default layout (design units scaled by ScaleX, ScaleY) on `device`, or on
// the program's device when null.
class MP3PlayerPanelDesc : public SpriteDesc {
 public:
  explicit MP3PlayerPanelDesc(IDirect3DDevice8* device = nullptr);

  ListBoxDesc playList;
  SpriteDesc bottomStrip, topStrip;
  ImageButtonDesc stop, playPause, next, prew, addDir, addFile, load, save;
  FileDialogDesc openDialog{false};
  FileDialogDesc saveDialog{true};
  ImageButtonDesc statusField;
  core::FixedString statusPlay = "PLAY", statusStop = "STOP", statusPause = "PAUSE";
};

class MP3PlayerPanel : public Control {
 public:
  explicit MP3PlayerPanel(PlayerState& state) : state(state) {}
  ~MP3PlayerPanel() override;

  int Create(const ControlDesc& desc) override;
  int Render(int keepTransforms) override;
  int HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                  const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
                  int* y, int* wheel, MouseCursor* cursor) override;
  // Delete removes the selected track, F8 empties the list, F9 sorts it.
  void HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                 const uint8_t* released, int length) override;
  void Move(float, float) override {}
  void SetPos(float, float) override {}
  void GetRect(core::FloatRect*) const override {}
  void SetRect(const core::FloatRect&) override {}
  void SetAlpha(float alpha) override;
  void Release() override;

  // kind 0 a track, 1 a folder, 2 a playlist file.
  virtual void AddPath(int kind, const core::FixedString& path);
  // Writes the list to a playlist file; the old file stays when that fails.
  virtual bool SavePlaylist(const core::FixedString& path);
  bool DialogShown() const;
  // The list box and the status field follow the state.
  void Sync();

  PlayerState& state;
  std::unique_ptr<ListBox> playList;
  std::unique_ptr<Sprite> bottomStrip, topStrip;
  std::unique_ptr<ImageButton> stop, playPause, next, prew, addDir, addFile, load, save;
  std::unique_ptr<OpenDialog> openDialog;
  std::unique_ptr<SaveDialog> saveDialog;
  std::unique_ptr<ImageButton> statusField;
  int dialogMode = 0;  // why the open dialog is shown: 0 a file, 1 a folder, 2 a playlist
  core::FixedString statusTexts[5];

 private:
  // The open dialog's choice: add it, or in Load mode replace the list.
  void ChooseFromOpenDialog();
  void RebuildList();
  int shownTracks_ = -1;
};

}  // namespace ui
