// The loading screen shown for one frame between the menus and a game.
#pragma once

namespace screens {

class ScreenZastavka {
 public:
  ScreenZastavka();
  ScreenZastavka(const ScreenZastavka&) = delete;
  ScreenZastavka& operator=(const ScreenZastavka&) = delete;
  ~ScreenZastavka();

  // Builds the background picture and the caption; false on failure.
  bool Init();
  // Draws the background and the caption chosen by captionIndex.
  void Render();

  int captionIndex = 0;  // 0..4, chosen by the application core
};

}  // namespace screens
