// The loading screen: a full-screen picture with one line saying what is
// being prepared, drawn alone in the one frame of GameState::Zastavka
// between the menus and a game. Owned by the application core (TheZastavka).
#pragma once

#include "core/value_types.h"

namespace ui {
class Label;
class Sprite;
}  // namespace ui

namespace screens {

class ScreenZastavka {
 public:
  ScreenZastavka();
  ScreenZastavka(const ScreenZastavka&) = delete;
  ScreenZastavka& operator=(const ScreenZastavka&) = delete;
  ~ScreenZastavka();

  // Builds the background picture and the caption; false when either
  // cannot be made (a missing picture is no failure).
  bool Init();
  // Draws the background and the caption chosen by captionIndex.
  void Render();
  // Deletes both widgets.
  void Release();

  static constexpr int kCaptions = 5;
  core::FixedString captions[kCaptions];  // "ScreenZastavka.Label.Lab1" .. "Lab5"
  int captionIndex = 0;                   // 0..4, chosen by the application core
  ui::Sprite* background = nullptr;
  ui::Label* label = nullptr;
};

}  // namespace screens
