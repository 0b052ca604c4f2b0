#pragma once
// A headless game session: the real rule modules and physics, a headless
// device, a fake clock and input written straight into the frame's lists.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/session.h"
#include "game/session_state.h"
#include "tests/support/run_folder.h"

namespace session_test {

struct GameSettings {
  std::string game;      // module file name without .so
  int computerPlays = 1;
  int computerLevel = 3;  // 1 expert, 2 master, 3 novice
  int table = -1;         // -1: the module's first table
  int frames = 1;
  int points = 3;
};

// A run folder for one test alone, the current folder and the settings
// folder while it lives, for tests that save games or settings: the
// suite's own run folder is shared by all its tests.
class TestRunFolder {
 public:
  TestRunFolder();
  ~TestRunFolder();
  const std::filesystem::path& Path() const { return folder_.Path(); }

 private:
  test_support::RunFolder folder_;
  std::string startFolder_;
};

// The index of a rule module by its file name without .so; -1 when not loaded.
int ModuleIndex(const std::string& name);

class SessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Writes the settings and starts a session; false when InitGame failed.
  bool Start(const GameSettings& s, int playerId = 1);
  // Start for two people at one machine, the module's first table, one frame.
  bool StartTwoPlayers(const std::string& game);
  // One frame: the input given for it, UpdateGame, RenderGame, input cleared.
  int Frame();
  // Frames until pred holds or the bound runs out; true when it held.
  template <typename Pred>
  bool RunUntil(Pred pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      lastResult = Frame();
    }
    return pred();
  }
  // Input for the next frame only.
  void PressKey(int scanCode);
  void HoldKey(int scanCode);
  void Mouse(int dx, int dy, int wheel = 0);
  void PressButton(int button);
  void HoldButton(int button);

  int lastResult = 0;

 public:
  static double frameSeconds;
};

}  // namespace session_test
