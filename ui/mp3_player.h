// The MP3 player window. Owned by the application core (TheMP3Player):
// made at start-up and after a device reset, stepped once in every frame.
// It plays the tracks of its list through libSonex.so; the list is read
// from the panel folder's "list.pl3" at Init and written back at Release
// only when it was changed, so a start that fails, or a playlist that could
// not be read, never costs the player the file they had.
#pragma once

#include <memory>

#include "ui/mp3/music_output.h"
#include "ui/mp3/player_state.h"

namespace ui {

// The stored list, in the panel folder.
inline constexpr const char* kPlaylistFile = "data\\textures\\interface\\mp3player\\list.pl3";

class MP3Player {
 public:
  MP3Player();
  // For tests: a player over another engine.
  explicit MP3Player(std::unique_ptr<MusicOutput> output);
  MP3Player(const MP3Player&) = delete;
  MP3Player& operator=(const MP3Player&) = delete;

  // Reads the stored list and opens the MP3 engine; callers ignore the result.
  virtual bool Init();
  // Draws the window while visible.
  virtual int Render(int keepTransforms);
  // Stops the music, writes the list back when it changed, closes the engine.
  virtual void Release();
  // One playback step; runs whether the window is shown or not.
  virtual void UpdatePlayback();
  // Playback volume 0..10000 (10000 loudest), applied at once.
  virtual void SetVolume(int volume);
  virtual ~MP3Player();

  int Visible = 0;
  int volume = 10000;
  PlayerState state;
  Playback playback;

 private:
  std::unique_ptr<MusicOutput> output_;
  bool open_ = false;
};

}  // namespace ui
