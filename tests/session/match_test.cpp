// Whole matches played through the session, the computer on both sides.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/input_state.h"
#include "tests/session/session_fixture.h"

namespace session_test {
namespace {

// Plays each listed game from start to finish and fails if no match end comes within the limits.
// The loop steps the session frame by frame, counts strokes from phase changes and stops once a
// frame returns GR_TO_INTERFACE.
struct MatchCase {
  const char* game;
  int maxShots;
};

class WholeMatch : public SessionTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(WholeMatch, EndsWithAWinner) {
  const MatchCase& c = GetParam();
  frameSeconds = 0.1;
  GameSettings s;
  s.game = c.game;
  s.computerLevel = 1;
  s.frames = 1;
  s.points = 3;
  ASSERT_TRUE(Start(s, -2)) << c.game;
  const auto start = std::chrono::steady_clock::now();
  int shots = 0;
  int previous = game::CurrentPhase;
  bool over = false;
  // The frame cap ends a match stuck in a phase where no stroke is counted: nineball gets 200 *
  // 400 = 80000 frames.
  for (int frame = 0; frame < c.maxShots * 400 && !over; ++frame) {
    // The result panel holds the table still, so without this key press play would stop at the
    // first frame won.
    if (game::TheWinsMenu->visible) PressKey(core::DIK_RETURN);
    const int result = Frame();
    // Only the change into the stroke phase counts, so a stroke lasting several frames is one
    // shot.
    if (previous != game::PHASE_STROKE && game::CurrentPhase == game::PHASE_STROKE) ++shots;
    previous = game::CurrentPhase;
    over = result == game::GR_TO_INTERFACE;
    // Nineball breaks off at stroke 201; over is already set above, so a match ending on that very
    // frame still passes.
    if (shots > c.maxShots) break;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120)) break;
  }
  std::printf("%-14s %d shots, frames %d:%d, score %d:%d\n", c.game, shots, game::TheMatch.Frames[0], game::TheMatch.Frames[1], game::TheMatch.Score[0], game::TheMatch.Score[1]);
  EXPECT_TRUE(over) << c.game << " after " << shots << " shots, phase " << game::CurrentPhase;
  EXPECT_EQ(game::TheWinsMenu->MatchOver, 1) << c.game;
  EXPECT_GE(game::TheMatch.Frames[0] + game::TheMatch.Frames[1], 1) << c.game;
  for (int i = 0; i < game::BallCount; ++i) {
    EXPECT_TRUE(std::isfinite(game::LiveBalls[i].Position.x)) << c.game << " ball " << i;
  }
}

// The game string becomes the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Games, WholeMatch,
                         ::testing::Values(MatchCase{"threeball", 100}, MatchCase{"nineball", 200},
                                           MatchCase{"tenball", 200}, MatchCase{"eightball", 250},
                                           MatchCase{"fifteenball", 250}, MatchCase{"fourteenone", 250},
                                           MatchCase{"snooker", 600}, MatchCase{"rupyramid", 600},
                                           MatchCase{"moscowpyramid", 600}, MatchCase{"american", 400},
                                           MatchCase{"carom", 500}, MatchCase{"caromcushion", 500}),
                         [](const auto& info) { return std::string(info.param.game); });

}  // namespace
}  // namespace session_test
