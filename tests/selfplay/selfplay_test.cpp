/*
 * Drives the computer players and the ball physics together and checks the state they leave
 * behind. Whole matches run through MatchRunner at several level pairings, and each must end its
 * frames within a shot limit and report no problems or overlapping balls. One recorded snooker
 * break is replayed directly in the physics to check the spacing of the resting balls. Single
 * planned pots go from a built scene through the module's Game_GetDir into a PhysicsContext, where
 * balls are placed, struck and advanced to rest, in that order. The physics works on the caller's
 * ball and table storage, so the results are read from those same arrays.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "physics/physics.h"
#include "physics/table_catalog.h"
#include "tests/planner/scenes.h"
#include "tests/selfplay/loaded_module.h"
#include "tests/selfplay/match_runner.h"

namespace selfplay {
namespace {

struct GameCase {
  const char* name;
  int maxShots;  // a frame between two computers ends well within this
};

// The limits are per frame, not per match, so a pairing that plays three frames of snooker may use
// up to 1800 shots.
const GameCase kGames[] = {
    {"threeball", 100},     {"nineball", 200},    {"tenball", 200}, {"eightball", 250},
    {"fifteenball", 250},   {"fourteenone", 250}, {"snooker", 600}, {"rupyramid", 600},
    {"moscowpyramid", 600}, {"american", 400},    {"carom", 500},   {"caromcushion", 500},
};

class SelfPlay : public ::testing::TestWithParam<GameCase> {};

TEST_P(SelfPlay, FramesEndAndTheTableStaysSound) {
  const GameCase& g = GetParam();
  LoadedModule m(g.name);
  ASSERT_TRUE(m.ok) << g.name;
  struct Pairing {
    int levelA;
    int levelB;
    uint32_t seed;
  };
  // The two levels differ in every pairing, because the referees tell the players apart by level.
  // The seeds are fixed, so a failure message names the run to repeat.
  const Pairing pairings[] = {
      {-1, -3, 20261217u}, {-2, -3, 7u}, {-3, -1, 99u}, {-3, -2, 4242u}, {-2, -1, 31u}};
  for (const Pairing& pairing : pairings) {
    const auto start = std::chrono::steady_clock::now();
    MatchRunner runner(m.plugin, m.FirstTable(), pairing.levelA, pairing.levelB, pairing.seed);
    int shots = 0;
    int frames = 0;
    // At most three frames are played, and only end code 1 leads on to the next. Code 0 means the
    // shot limit ran out, which fails the test and also stops the match.
    for (; frames < 3; ++frames) {
      const FrameOutcome frame = runner.PlayFrame(g.maxShots);
      shots += frame.shots;
      EXPECT_NE(frame.endCode, 0) << g.name << " seed " << pairing.seed << ": frame " << frames + 1
                                  << " did not end within " << g.maxShots << " shots";
      if (frame.endCode != 1) {
        // The break skips the loop's own increment, so the frame just played is counted here. A
        // match that stops in its first frame is then reported as 1 frame, not 0.
        ++frames;
        break;
      }
    }
    // The runner is asked once, after its last frame, so a message here carries the seed but not
    // the frame number.
    for (const std::string& p : runner.Problems()) {
      ADD_FAILURE() << g.name << " seed " << pairing.seed << ": " << p;
    }
    // Balls the physics leaves at rest inside each other, after a break too.
    for (const std::string& p : runner.RestOverlaps()) {
      ADD_FAILURE() << g.name << " seed " << pairing.seed << ": " << p;
    }
    // The time is only printed; no limit is checked against it.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-14s levels %d/%d: %d frames, %4d shots, %.2f s\n", g.name, pairing.levelA, pairing.levelB,
                frames, shots, seconds);
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, SelfPlay, ::testing::ValuesIn(kGames),
                         [](const ::testing::TestParamInfo<GameCase>& info) {
                           return std::string(info.param.name);
                         });

// A snooker break met in self-play after which reds 1 and 2 once came to
// rest 54 mm apart (radius 29).
TEST(PhysicsAtRest, RestingBallsStayApartAfterABreak) {
  // The index is the ball number, with the cue ball at 0, reds from 1 to 15 and the colours from
  // 16 to 21. The digits are kept as recorded because a break is sensitive to small changes in the
  // start positions.
  const rules::Vec3 rack[22] = {{145, 29, -779.149841f},
                                {-60, 30, 907.846069f},
                                {-120, 30, 907.846069f},
                                {120, 30, 907.846069f},
                                {0, 30, 700},
                                {-30, 30, 751.961548f},
                                {30, 30, 751.961548f},
                                {-60, 30, 803.923035f},
                                {60, 30, 803.923035f},
                                {-90, 30, 855.884583f},
                                {90, 30, 855.884583f},
                                {60, 30, 907.846069f},
                                {0, 30, 907.846069f},
                                {30, 30, 855.884583f},
                                {-30, 30, 855.884583f},
                                {0, 30, 803.923035f},
                                {292, 30, -580},
                                {-292, 30, -580},
                                {0, 30, -580},
                                {0, 30, 0},
                                {0, 30, 640},
                                {0, 30, 1108.9231f}};
  rules::TableGeometry table;
  rules::TableCatalog().GetGeometry(6, &table);
  std::vector<rules::BallState> balls(rules::kMaxBallRecords);
  game::PhysicsContext world;
  world.Balls = balls.data();
  world.Table = &table;
  world.BallRadius = 29.0f;
  game::PlaceBalls(world, rack, 22);
  // About 5843 mm/s, almost straight along +z from z = -779 into the pack, which starts at z =
  // 700.
  game::StrikeBall(world, 0, rules::Vec3{-95.6483841f, 0.0f, 5842.29102f}, rules::Vec3{0, 0, 0});
  ASSERT_TRUE(game::AdvanceToRest(world, 120.0f).AtRest);
  for (int i = 0; i < 22; ++i) {
    for (int j = i + 1; j < 22; ++j) {
      // Pocket is -1 while a ball is still on the table. Potted balls and balls out of play have
      // no resting place on the cloth, so they are left out of the pairs.
      if (balls[i].InPlay == 0 || balls[j].InPlay == 0 || balls[i].Pocket != -1 || balls[j].Pocket != -1) {
        continue;
      }
      const float gap =
          std::hypot(balls[i].Position.x - balls[j].Position.x, balls[i].Position.z - balls[j].Position.z);
      // Two balls of radius 29 touch at 58 mm. Half a millimetre is allowed for the solver's
      // rounding, so a gap of 57.6 passes and the earlier 54 fails.
      EXPECT_GE(gap, 57.5f) << "balls " << i << " and " << j;
    }
  }
}

struct PotGame {
  const char* name;
  float radius;
  // True where the planned pocket is read back from the match state after planning; otherwise the
  // pocket the layout was built for is expected.
  bool writesCall;
};

const PotGame kPotGames[] = {
    {"threeball", 29, false},     {"nineball", 29, false},   {"tenball", 29, false}, {"eightball", 29, true},
    {"fifteenball", 29, false},   {"fourteenone", 29, true}, {"snooker", 29, false}, {"rupyramid", 34, true},
    {"moscowpyramid", 34, false}, {"american", 34, false},
};

class PlannedPots : public ::testing::TestWithParam<PotGame> {};

// The top level's plan of a straight or gently cut pot, played through the
// real physics, drops the ball in the pocket it was planned for.
TEST_P(PlannedPots, StraightAndGentleCutsDropInThePlannedPocket) {
  const PotGame& g = GetParam();
  LoadedModule m(g.name);
  ASSERT_TRUE(m.ok) << g.name;
  const int count = m.plugin.Game_GetCountShar();
  std::vector<rules::BallState> live(rules::kMaxBallRecords);
  int dropped = 0;
  int tried = 0;
  for (int k = 0; k < 6; ++k) {
    // Five cuts at each of six pockets give thirty strokes per module. The signed pairs test both
    // sides of the straight line.
    for (float cut : {0.0f, 8.0f, -8.0f, 15.0f, -15.0f}) {
      planner_test::Scene s(m.FirstTable(), g.radius);
      s.Shooter(-3);
      if (std::string(g.name) == "eightball") {
        // Puts the shooter on solids, so that ball 1 is a ball he may play.
        s.match.Score[1] = 1;
      }
      s.StraightPot(0, 1, k, 250.0f, 350.0f, cut);
      rules::Vec3 plan{};
      int32_t shots = 5;
      int32_t cue = 0;
      m.plugin.Game_GetDir(&plan, &s.table, s.balls, &shots, &cue, &s.match, 77 + k);
      // A module that calls its pocket may prefer another one than k. The ball must then drop
      // where the call says, not where the layout pointed.
      const int planned = g.writesCall ? s.match.CalledPocket[1] : k;
      game::PhysicsContext world;
      world.Balls = live.data();
      world.Table = &s.table;
      world.BallRadius = g.radius;
      std::vector<rules::Vec3> positions(count);
      std::vector<int32_t> inPlay(count);
      for (int i = 0; i < count; ++i) {
        positions[i] = s.balls[i].Position;
        inPlay[i] = s.balls[i].InPlay;
      }
      game::PlaceBalls(world, positions.data(), count, inPlay.data());
      const float len = std::hypot(plan.x, plan.z);
      // The plan holds a direction in x and z and the speed in y, so the direction is scaled to
      // unit length first. A plan of (3, 2000, 4) has length 5 and becomes the velocity (1200, 0,
      // 1600).
      game::StrikeBall(world, cue, rules::Vec3{plan.y * plan.x / len, 0.0f, plan.y * plan.z / len},
                       rules::Vec3{0, 0, 0});
      ASSERT_TRUE(game::AdvanceToRest(world, 60.0f).AtRest);
      // The cue index was passed by pointer and the module may have changed it, so the ball to be
      // potted is whichever of 0 and 1 was not struck.
      const int object = cue == 0 ? 1 : 0;
      ++tried;
      if (live[object].Pocket == planned) {
        ++dropped;
      } else {
        ADD_FAILURE() << g.name << " pocket " << k << " cut " << cut << ": planned " << planned
                      << ", ball ended in " << live[object].Pocket << " at (" << live[object].Position.x
                      << ", " << live[object].Position.z << ") power " << plan.y;
      }
    }
  }
  std::printf("%-14s %d of %d planned pots dropped\n", g.name, dropped, tried);
}

INSTANTIATE_TEST_SUITE_P(Modules, PlannedPots, ::testing::ValuesIn(kPotGames),
                         [](const ::testing::TestParamInfo<PotGame>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace selfplay
