// The in-game overlay: each player's panel with the name and the points,
// fouls and frames rows, the marker with the ball on over the player to
// move, the nominated ball and pocket, a message line that fades within five
// seconds, the network and help lines, and the head string or baulk line
// drawn on the cloth while the cue ball is in hand.
//
// The game session owns the one instance: InitGame constructs it, sets
// ruleModuleIndex and typeShar, and calls Init with the game's flags; every
// frame it calls Animate and Render; it calls Refresh, ShowBallOn and
// SetChoiceBall when the match changes, and writes the shown flags, the
// message age and the captions of NetLabel and HelpLabel directly. The
// overlay takes no input. Main thread, except Refresh and ShowBallOn, which
// the network threads call under the session's lock.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/value_types.h"
#include "platform/d3d8/d3d8.h"
#include "rules/common/records.h"
#include "ui/base_menu.h"
#include "ui/label.h"
#include "ui/sprite.h"

namespace screens {

class GameScreen : public ui::BaseMenu {
 public:
  static constexpr int kMessageCount = 200;
  static constexpr int kMessageLength = 199;
  static constexpr int kBallTextureCount = 40;
  // Texture of a snooker red (file shar38, the red of the table's balls).
  static constexpr int kSnookerRedPicture = 37;
  static constexpr int kMaxMarkingVertices = 1000;
  static constexpr float kMessageLife = 5.0f;  // seconds

  // The row numbers of the captions and values: 2 x row + player.
  enum Row { kPoints = 0, kFouls = 1, kFrames = 2 };

  struct MarkingVertex {
    float x, y, z;     // table millimetres
    D3DCOLOR colour;
  };

  GameScreen();
  ~GameScreen() override;

  // Builds everything; false at the first widget that cannot be made.
  // points and fouls: the first two flags of the game's Game_GetOchkFol;
  // tableType 0-8; the table's geometry for the markings.
  bool Init(uint8_t points, uint8_t fouls, int tableType, rules::TableGeometry table,
            IDirect3DDevice8* device);
  // The overlay needs the game's values: always 0 without them.
  int Init() override { return 0; }
  // Draws the overlay; drawMarkings 1 also draws the head string or the
  // baulk line and D (the session asks while the cue ball is in hand).
  int Render(int drawMarkings) override;
  // No input: 1.
  int OnMouse(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
              int, int*, int*, int*, ui::MouseCursor*) override {
    return 1;
  }
  int OnKeys(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int) override {
    return 0;
  }
  // The message fade; dt in seconds. 1.
  int Animate(int direction, float dt) override;
  void Release() override;

  // Names, colours, marker, rows and message from the match; then ShowBallOn.
  int Refresh(const rules::MatchState* match);
  // The ball on of the player to move, or none (BallOnShown 0).
  int ShowBallOn(const rules::MatchState* match);
  // The picture of the ball being nominated (shown while ChoiceBallShown).
  void SetChoiceBall(const rules::MatchState* match);

  // Steps of Init.
  int LoadTexts();
  int LoadBallTextures();
  int BuildTableMarkings(int tableType, const rules::TableGeometry& table);

  // The ball texture shown for ball v of the player to move; -1 for none
  // (a ball number that has no picture, as a peer could send).
  int BallTextureIndex(int ball) const;

  // ---- Read and written by the game session ----
  std::unique_ptr<ui::Label> NetLabel;      // drawn by the session itself
  std::unique_ptr<ui::Label> MessageLabel;
  std::unique_ptr<ui::Label> HelpLabel;     // drawn while HelpShown
  int ChoiceBallShown = 0;
  // The ball under the pointing cursor may not be called: the help line
  // says so instead of its usual text.
  int ChoiceRefused = 0;
  int PocketShown = 0;
  int BallOnShown = 0;
  uint8_t HelpShown = 0;
  float MessageAge = 0.0f;
  core::FixedString ExitText;
  // The network line's other texts: the peer paused, has not become
  // ready, or is not answering.
  core::FixedString PauseText;
  core::FixedString NotReadyText;
  core::FixedString SilentText;
  core::FixedString HelpText;
  // The help line over a ball that may not be called, and what it adds
  // while the ball on is shown.
  core::FixedString RefusedText;
  core::FixedString RefusedBallOnText;
  // Set before Init: the settings record's rule-module index (chooses the
  // help line) and the game's Game_GetTypeShar (plain pyramid balls use
  // other pictures). Without typeShar the numbered pictures are used.
  int ruleModuleIndex = 0;
  std::function<int()> typeShar;

  // ---- Widgets and layout ----
  IDirect3DDevice8* device = nullptr;
  std::unique_ptr<ui::Label> nameLabels[2];
  std::unique_ptr<ui::Label> captionLabels[6];
  std::unique_ptr<ui::Label> valueLabels[6];
  std::unique_ptr<ui::Sprite> ballOnPicture;
  std::unique_ptr<ui::Sprite> choiceBallPicture;
  std::unique_ptr<ui::Sprite> pocketPicture;
  std::unique_ptr<ui::Sprite> panels[2];
  std::unique_ptr<ui::Sprite> marker;
  core::FloatRect markerRects[2];
  core::FloatRect ballOnRects[2];
  IDirect3DTexture8* ballTextures[kBallTextureCount] = {};
  std::vector<core::FixedString> messages;
  uint8_t foulsFlag = 0;
  uint8_t pointsFlag = 0;
  D3DCOLOR colourToMove = 0xFFFFFFFF;
  D3DCOLOR colourWaiting = 0xFFFFFFFF;
  float messageColour[4] = {1, 1, 1, 1};  // r, g, b, a
  MarkingVertex markings[kMaxMarkingVertices] = {};
  int markingCount = 0;

 private:
  bool RowOn(int row) const;
  void ColourPlayer(int k, D3DCOLOR colour);
  void ReleaseBallTextures();
};

}  // namespace screens
