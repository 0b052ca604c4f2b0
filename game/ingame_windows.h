#pragma once
// The in-game windows as the session drives them: the overlay, the pause
// menu, the result panel, the help and save screens, the chat and the
// power indicator. These are stand-ins with the fields and operations the
// session uses, kept until the toolkit's in-game screens exist: they keep
// the state and the keys that open and close them, and draw only what
// needs no font (the zone outline, the result panel's plate). Also the seam to the
// windows the application owns (quit question, MP3 player, pointer).

#include <cstdint>

#include <memory>

#include "core/value_types.h"
#include "platform/d3d8/d3dx8.h"
#include "rules/common/contract.h"
#include "ui/label.h"

namespace game {

// A line of text in design units (1024 x 768) scaled to the screen; null
// (nothing drawn) when no font can be set up.
std::unique_ptr<ui::Label> MakeTextLine(IDirect3DDevice8* device, float left, float top, float right, float bottom,
                                        int size, uint32_t colour, int flags);

// The windows the application owns and both the menus and the game draw.
class WindowHost {
 public:
  enum Window { kExitQuestion = 0, kMp3Player = 1 };
  virtual ~WindowHost() = default;
  virtual bool IsShown(Window w) = 0;
  virtual void SetShown(Window w, bool shown) = 0;
  // Escape in a game: the quit question's focus goes to No.
  virtual void FocusExitNo() {}
  // The MP3 player's file dialogs.
  virtual bool Mp3DialogShown() { return false; }
  virtual void HideMp3Dialogs() {}
  // Mouse and keys of this frame to a shown window.
  virtual void Input(Window) {}
  virtual void Render(Window) {}
  virtual void RenderCursor() {}
};

class InGameWindow {
 public:
  virtual ~InGameWindow() = default;
  // Mouse and keys of this frame (the application's input lists).
  virtual void OnMouse() {}
  virtual void OnKeys() {}
  virtual int Animate(int /*direction*/, float /*dt*/) { return 1; }
  virtual int Render(int /*keepTransforms*/) { return 1; }
  int Visible = 0;
};

class GameScreen : public InGameWindow {
 public:
  bool Init(uint8_t points, uint8_t fouls, int tableType, rules::TableGeometry table, IDirect3DDevice8* device);
  int LoadTexts() { return 1; }
  // zone 1 also draws the outline of the cue ball's in-hand zone.
  int Render(int zone) override;
  int Animate(int direction, float dt) override;
  int Refresh(const rules::MatchState* match);
  int ShowBallOn(const rules::MatchState* match);
  void SetChoiceBall(const rules::MatchState* match);

  int ChoiceBallShown = 0;
  int PocketShown = 0;
  uint8_t HelpShown = 0;
  float MessageAge = 5.0f;
  int32_t Message = 0;      // the message code on the line, 0 none
  int32_t BallOnShown = -1; // the ball picture shown, -1 none
  int32_t ChoiceBall = -1;
  int Refreshes = 0;
  ~GameScreen() override;

 private:
  void Fill(const rules::MatchState* match);
  IDirect3DDevice8* device_ = nullptr;
  std::unique_ptr<ui::Label> players_[2];
  std::unique_ptr<ui::Label> message_;
  std::unique_ptr<ui::Label> hint_;
  uint8_t points_ = 0;
  uint8_t fouls_ = 0;
  char names_[2][rules::kNameBytes] = {};
  uint32_t messageColour_ = 0xFFFFE890u;
  struct LineVertex {
    float x, y, z;
    uint32_t colour;
  };
  LineVertex zone_[84] = {};
  int zoneVertices_ = 0;
};

class EscMenu : public InGameWindow {
 public:
  bool Init(IDirect3DDevice8* device = nullptr);
  ~EscMenu() override;
  // Enter leaves the game for the menus while the menu is shown.
  void OnKeys() override;
  int Render(int keepTransforms) override;
  std::unique_ptr<ui::Label> Text;
  IDirect3DDevice8* Device = nullptr;
  int FocusIndex = 3;
  int32_t OpponentId = -1;
  uint8_t ReplayRequest = 0;
};

class WinsMenu : public InGameWindow {
 public:
  bool Init();
  ~WinsMenu() override;
  void SetResults(const rules::MatchState* match, int matchOver);
  void Reset() { Visible = 0; }
  // Enter, keypad Enter, Space or a left click closes the panel.
  void OnKeys() override;
  void OnMouse() override;
  int Render(int keepTransforms) override;
  int MatchOver = 0;
  int Shown = 0;                 // panels shown so far
  char Winner[rules::kNameBytes] = {};

  IDirect3DDevice8* Device = nullptr;
  std::unique_ptr<ui::Label> Title;
  std::unique_ptr<ui::Label> Score;
  std::unique_ptr<ui::Label> Prompt;
};

// The controls, one line each, over a dark plate.
class HelpMenu : public InGameWindow {
 public:
  bool Init(int ruleModuleIndex, IDirect3DDevice8* device = nullptr);
  int Render(int keepTransforms) override;
  int RuleModuleIndex = 0;
  IDirect3DDevice8* Device = nullptr;
  std::unique_ptr<ui::Label> Lines[12];
};

class SaveMenu : public InGameWindow {
 public:
  bool Init() { return true; }
};

class Chat : public InGameWindow {
 public:
  bool Init() { return true; }
};

}  // namespace game
