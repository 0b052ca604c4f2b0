// The pause menu: a panel in the middle of the screen with the save menu,
// save and leave, quit, resume and (against a second player or the
// computer's first level) replay-the-last-shot buttons, with its own click
// and move sounds.
//
// The game session owns the one instance: it stores the opponent's id, calls
// Init once per game, shows and hides it with Escape (setting focusIndex),
// feeds it the mouse and keys while visible, draws it, and every frame takes
// ReplayRequested. The session wires the actions that reach into the game
// (showSaveMenu, saveAndLeave, replay); an entry whose action is not wired
// only clicks and leaves the menu open.
#pragma once

#include <functional>
#include <memory>

#include "ui/base_menu.h"
#include "ui/button.h"
#include "ui/sprite.h"

class ISoundObject;

namespace screens {

class EscMenu : public ui::BaseMenu {
 public:
  // Buttons by focus index.
  enum Entry { kSaveMenu = 0, kSaveAndLeave = 1, kQuit = 2, kResume = 3, kReplay = 4 };
  static constexpr int kEntryCount = 5;

  EscMenu();
  ~EscMenu() override;

  // Builds panel, buttons and sounds on the program's device. False when a
  // widget cannot be made or a sound cannot be opened or loaded; throws the
  // sound library's text when a sound object cannot be made at all.
  int Init() override;
  int InitOn(IDirect3DDevice8* device);
  int Render(int keepTransforms) override;
  int OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
              const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
              int* y, int* wheel, ui::MouseCursor* cursor) override;
  // Up and Down move the focus over all five entries; Enter clicks.
  int OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
             const uint8_t* released, int length) override;
  int Animate(int, float) override { return 0; }
  void SetAlpha(float alpha) override;
  void Release() override;

  // What an entry does (the OnClick of its button), and the hover rule.
  void Activate(int entry);
  void Hover(int entry, float x, float y);

  std::unique_ptr<ui::Sprite> panel;
  std::unique_ptr<ui::Button> buttons[kEntryCount];
  ISoundObject* clickSound = nullptr;  // one reference each
  ISoundObject* moveSound = nullptr;
  int opponentId = -1;         // set before Init: player B's id
  uint8_t replayOffered = 0;   // against a second player or the first computer level
  uint8_t ReplayRequested = 0; // taken and cleared by the session

  // Wired by the game session; empty: the entry only clicks.
  std::function<void()> showSaveMenu;
  std::function<void()> saveAndLeave;
  std::function<void()> replay;
  // Shows the quit question (the session wires it to the window host).
  std::function<void()> showExitQuestion;

 private:
  void PlayClick();
  void PlayMove();
  void SyncHighlights();

  float lastHoverX_ = 0.0f;
  float lastHoverY_ = 0.0f;
};

}  // namespace screens
