/*
 * Keeps one focus index in step with keys and pointer for a menu's column of buttons. StepFocus
 * and HoverFocus change the index and play the move sound if a player is set; SyncHighlights
 * copies the index onto the buttons' highlight flags.
 */
#include "ui/base_menu.h"

#include "ui/control.h"

namespace ui {

void (*MenuMoveSoundPlayer)() = nullptr;

namespace {

void PlayMove() {
  if (MenuMoveSoundPlayer != nullptr) MenuMoveSoundPlayer();
}

}  // namespace

int BaseMenu::StepFocus(const uint8_t* pressed, const uint8_t* repeated, int length,
                              int count) {
  if (count <= 0) return 0;
  int steps = 0;
  for (const uint8_t* list : {pressed, repeated}) {
    if (list == nullptr) continue;
    for (int i = 0; i < length && list[i] != 0; ++i) {
      if (list[i] == kScanUp) {
        PlayMove();
        // An index left outside the range also lands on an end: with count = 4, Up from 0 or from
        // 9 gives 3, and Down from 9 gives 0.
        focusIndex = focusIndex - 1 < 0 || focusIndex - 1 > count - 1 ? count - 1 : focusIndex - 1;
        ++steps;
      } else if (list[i] == kScanDown) {
        PlayMove();
        focusIndex = focusIndex + 1 < 0 || focusIndex + 1 > count - 1 ? 0 : focusIndex + 1;
        ++steps;
      }
    }
  }
  return steps;
}

void BaseMenu::HoverFocus(Control* button, int index, float x, float y) {
  if (button == nullptr) return;
  if (x == lastHoverX && y == lastHoverY) {
    button->enabled = 0;
    return;
  }
  // Tested before highlight is set, or the sound would never play.
  if (!button->highlight) PlayMove();
  button->highlight = 1;
  focusIndex = index;
  lastHoverX = x;
  lastHoverY = y;
}

void BaseMenu::SyncHighlights(Control* const* buttons, int count) const {
  if (buttons == nullptr) return;
  for (int i = 0; i < count; ++i)
    if (buttons[i] != nullptr) buttons[i]->highlight = focusIndex == i ? 1 : 0;
}

int BaseMenu::CountFocusable(Control* const* buttons, int count) {
  int n = 0;
  if (buttons == nullptr) return 0;
  for (int i = 0; i < count; ++i)
    if (buttons[i] != nullptr && buttons[i]->visible) ++n;
  return n;
}

}  // namespace ui
