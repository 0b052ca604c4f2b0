// The MP3 player window. Owned by the application core (TheMP3Player):
// made at start-up and after a device reset, stepped once in every frame
// whether shown or not, so music goes on behind the menus and the game.
// It plays the tracks of its panel through libSonex.so. The list is read
// from the panel folder's "list.pl3" at Init and written back at Release
// only when it was changed, so a start that fails, or a playlist that could
// not be read, never costs the player the file they had.
#pragma once

#include <memory>

#include "ui/base_menu.h"
#include "ui/mp3/music_output.h"
#include "ui/mp3/player_state.h"

namespace ui {

class MP3PlayerPanel;
class MP3PlayerPanelDesc;

// Texts, fonts and colours of the panel from the settings tree; a key that
// is missing leaves the default.
void ApplyMenuSettings(MP3PlayerPanelDesc& d);

// The stored list, in the panel folder.
inline constexpr const char* kPlaylistFile = "data\\textures\\interface\\mp3player\\list.pl3";

class MP3Player : public BaseMenu {
 public:
  MP3Player();
  // For tests: a player over another engine.
  explicit MP3Player(std::unique_ptr<MusicOutput> output);
  ~MP3Player() override;

  // Reads the stored list, builds the panel (when there is a device) and
  // opens the MP3 engine; always 1.
  int Init() override;
  // Draws the panel while visible.
  int Render(int keepTransforms) override;
  // Buttons, dialogs, and a double click on a track to play it; 1.
  int OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated, const uint8_t* released,
              const uint8_t* doubleClicked, int listLength, int* x, int* y, int* wheel,
              MouseCursor* cursor) override;
  // Enter plays the selected track; the rest goes to the panel.
  int OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated, const uint8_t* released,
             int length) override;
  // Stops the music, writes the list back when it changed, closes the engine.
  void Release() override;
  // One playback step; runs whether the window is shown or not.
  virtual void UpdatePlayback();
  // Playback volume 0..10000 (10000 loudest), applied at once.
  virtual void SetVolume(int volume);
  // Hides the open and save dialogs; true when one was shown.
  bool HideDialogs();
  // An open or save dialog is shown (Escape closes it before the window).
  bool DialogShown() const;

  int& Visible = visible;  // the name the program's other parts use
  int volume = 10000;
  PlayerState state;
  Playback playback;
  std::unique_ptr<MP3PlayerPanel> panel;

 private:
  std::unique_ptr<MusicOutput> output_;
  bool open_ = false;
  bool keepStoredList_ = false;  // list.pl3 is there but could not be read
  int lastPress_ = -1;
  int previousPress_ = -2;
};

}  // namespace ui
