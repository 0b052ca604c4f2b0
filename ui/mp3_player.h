// The MP3 player window. Owned by the application core (TheMP3Player):
// made at start-up and after a device reset, stepped once in every frame.
#pragma once

namespace ui {

class MP3Player {
 public:
  MP3Player();
  MP3Player(const MP3Player&) = delete;
  MP3Player& operator=(const MP3Player&) = delete;

  // Builds the panel and starts playback support; callers ignore the result.
  virtual bool Init();
  // Draws the window while visible.
  virtual int Render(int keepTransforms);
  virtual void Release();
  // One playback step; runs whether the window is shown or not.
  virtual void UpdatePlayback();
  // Playback volume 0..10000 (10000 loudest).
  virtual void SetVolume(int volume);
  virtual ~MP3Player();

  int Visible = 0;
  int volume = 10000;
};

}  // namespace ui
