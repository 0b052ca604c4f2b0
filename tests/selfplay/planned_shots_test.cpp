// The computer's shots played through the real ball physics in layouts
// where a plan that looks fine on paper can still touch nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "physics/physics.h"
#include "tests/planner/scenes.h"
#include "tests/selfplay/loaded_module.h"

namespace selfplay {
namespace {

// Plays the planned stroke of scene s and returns the balls at rest.
struct PlayedShot {
  rules::Vec3 plan{};
  int32_t cue = 0;
  std::vector<rules::BallState> balls;
  bool atRest = false;
};

// cue: the ball the shooter is to strike, as the game passes it.
PlayedShot PlayPlanFrom(const LoadedModule& m, planner_test::Scene& s, int32_t cue, int32_t random) {
  PlayedShot shot;
  shot.cue = cue;
  const int count = m.plugin.Game_GetCountShar();
  int32_t shots = 5;
  shot.plan = rules::Vec3{0.0f, 0.0f, 1.0f};
  m.plugin.Game_GetDir(&shot.plan, &s.table, s.balls, &shots, &shot.cue, &s.match, random);
  shot.balls.resize(rules::kMaxBallRecords);
  game::PhysicsContext world;
  world.Balls = shot.balls.data();
  world.Table = &s.table;
  world.BallRadius = s.radius;
  std::vector<rules::Vec3> positions(count);
  std::vector<int32_t> inPlay(count);
  for (int i = 0; i < count; ++i) {
    positions[i] = s.balls[i].Position;
    inPlay[i] = s.balls[i].InPlay;
  }
  game::PlaceBalls(world, positions.data(), count, inPlay.data());
  const float len = std::hypot(shot.plan.x, shot.plan.z);
  if (len > 0.0f && shot.cue >= 0 && shot.cue < count) {
    game::StrikeBall(world, shot.cue, rules::Vec3{shot.plan.y * shot.plan.x / len, 0.0f, shot.plan.y * shot.plan.z / len},
                     rules::Vec3{0, 0, 0});
    shot.atRest = game::AdvanceToRest(world, 60.0f).AtRest;
  }
  return shot;
}

PlayedShot PlayPlan(const LoadedModule& m, planner_test::Scene& s, int32_t random) {
  return PlayPlanFrom(m, s, 0, random);
}

struct JawGame {
  const char* name;
  int ballOn;  // the only ball the shooter may strike in the layout
};

const JawGame kJawGames[] = {
    {"threeball", 1}, {"nineball", 1},       {"tenball", 1},       {"eightball", 8},       {"fifteenball", 1},
    {"fourteenone", 1}, {"snooker", 21},     {"rupyramid", 1},     {"moscowpyramid", 1},   {"american", 1},
};

// Where a ball can come to rest in pocket k's mouth: past the cushion line
// but outside the capture radius, clear of the jaw points.
rules::Vec3 InTheJaws(const rules::TableGeometry& t, int k, float r) {
  const float px = t.PocketX[k];
  const float pz = t.PocketZ[k];
  if (k == 0 || k == 3) {
    const float sx = px > 0 ? 1.0f : -1.0f;
    const float inner = t.HalfWidth - r;
    const float outer = std::fabs(px) - t.CaptureRadius;
    return rules::Vec3{sx * 0.5f * (inner + outer), r, 0.0f};
  }
  const float sx = px > 0 ? 1.0f : -1.0f;
  const float sz = pz > 0 ? 1.0f : -1.0f;
  // Halfway between the mouth line and the capture circle, along the line
  // from the mouth's centre to the pocket's.
  const float mx = sx * 0.5f * (t.CornerJawSideX + t.CornerJawEndX);
  const float mz = sz * 0.5f * (t.CornerJawSideZ + t.HalfLength);
  const float dx = px - mx;
  const float dz = pz - mz;
  const float d = std::hypot(dx, dz);
  const float along = 0.5f * (d - t.CaptureRadius);
  return rules::Vec3{mx + along * dx / d, r, mz + along * dz / d};
}

class JawBall : public ::testing::TestWithParam<JawGame> {};

// The only ball the computer may strike lies in a pocket's jaws. From
// anywhere on the table, at every level, the planned stroke has a real
// power, and the expert's stroke always touches a ball: a plan aimed at a
// ghost inside the jaw creeps or touches nothing, the same foul on every
// visit. The lower levels' aim error may spoil an occasional thin cut.
TEST_P(JawBall, TheComputerStillHitsABallInThePocketJaws) {
  const JawGame& g = GetParam();
  LoadedModule m(g.name);
  ASSERT_TRUE(m.ok) << g.name;
  const float r = m.plugin.Game_GetRadius();
  const rules::Vec3 cueSpots[] = {{0, 0, 0}, {-300, 0, -700}, {250, 0, 600}, {-400, 0, 300}};
  int misses = 0;
  int tried = 0;
  int wideMisses = 0;  // at the levels with a wide aim error
  int wideTried = 0;
  for (int table : m.Tables()) {
    for (int k = 0; k < 6; ++k) {
      for (const rules::Vec3& spot : cueSpots) {
        for (int level : {-1, -2, -3}) {
          planner_test::Scene s(table, r);
          s.Shooter(level);
          const rules::Vec3 jaw = InTheJaws(s.table, k, r);
          // The layout is what it claims to be.
          ASSERT_GT(std::hypot(jaw.x - s.table.PocketX[k], jaw.z - s.table.PocketZ[k]), s.table.CaptureRadius);
          ASSERT_TRUE(std::fabs(jaw.x) > s.table.HalfWidth - r || std::fabs(jaw.z) > s.table.HalfLength - r);
          s.Put(g.ballOn, jaw.x, jaw.z);
          s.Put(0, spot.x, spot.z);
          if (std::string(g.name) == "eightball") {
            s.match.Score[1] = 1;  // solids, all down: the 8 is on
          }
          const PlayedShot shot = PlayPlan(m, s, 1234 + k);
          ++tried;
          wideTried += level == -3 ? 0 : 1;
          const std::string where = std::string(g.name) + " table " + std::to_string(table) + " pocket " +
                                    std::to_string(k) + " level " + std::to_string(level) + " cue at (" +
                                    std::to_string(spot.x) + ", " + std::to_string(spot.z) + ")";
          EXPECT_TRUE(shot.atRest) << where;
          // Power to roll at least to the ball: the direct stroke's base.
          EXPECT_GE(shot.plan.y, 2000.0f) << where;
          if (shot.balls[shot.cue].HitCount == 0) {
            ++misses;
            if (level != -3) {
              ++wideMisses;
              continue;
            }
            ADD_FAILURE() << where << ": the stroke (" << shot.plan.x << ", " << shot.plan.z << ") at "
                          << shot.plan.y << " mm/s touched no ball";
          }
        }
      }
    }
  }
  EXPECT_LE(wideMisses * 10, wideTried) << g.name << ": " << wideMisses << " of the " << wideTried
                                        << " novice and master strokes touched no ball";
  std::printf("%-14s %d of %d strokes at a ball in the jaws touched it\n", g.name, tried - misses, tried);
}

INSTANTIATE_TEST_SUITE_P(Modules, JawBall, ::testing::ValuesIn(kJawGames),
                         [](const ::testing::TestParamInfo<JawGame>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace selfplay

namespace selfplay {
namespace {

struct LoopLayout {
  const char* name;
  const char* module;
  int table;
  int level;
  int groupOfShooter;  // eight-ball: 1 solids, 2 stripes; 0 otherwise
  std::vector<std::pair<int, rules::Vec3>> balls;  // ball number and (x, 0, z)
};

// Layouts in which self-play once repeated the same touch-nothing foul
// visit after visit.
const LoopLayout kLoopLayouts[] = {
    // The last ball on rests against the side jaw of a corner pocket.
    {"FifteenBallSevenInTheCornerJaw", "fifteenball", 0, -1, 0,
     {{0, {499.54f, 0, -816.652f}}, {7, {-570.332f, 0, 1137.15f}}}},
    // The black in the jaws of a corner pocket at the far end.
    {"SnookerBlackInTheCornerJaw", "snooker", 6, -2, 0,
     {{0, {573.37f, 0, 1001.37f}}, {21, {632.362f, 0, -1252.26f}}}},
    // The cue ball itself rests in a middle pocket's mouth.
    {"PyramidCueBallInTheMiddleMouth", "moscowpyramid", 3, -1, 0,
     {{0, {-878.363f, 0, 19.7126f}},   {1, {114.615f, 0, -1731.08f}},  {2, {-838.721f, 0, 1746.6f}},
      {3, {-70, 0, 1747}},             {4, {-234.379f, 0, 1722.92f}},  {5, {-423.956f, 0, 1445.3f}},
      {6, {-803.162f, 0, 1682.71f}},   {7, {-200.886f, 0, 1608.9f}},   {8, {103.227f, 0, 1173.16f}},
      {9, {70, 0, 1747}},              {10, {851.026f, 0, 595.135f}},  {11, {-370.173f, 0, 1521.88f}},
      {12, {-372.155f, 0, -1733.6f}},  {13, {823.184f, 0, 1259.01f}},  {14, {-139.827f, 0, 1726.66f}},
      {15, {0, 0, 1747}}}},
};

class LoopLayouts : public ::testing::TestWithParam<LoopLayout> {};

TEST_P(LoopLayouts, ThePlannedStrokeTouchesABall) {
  const LoopLayout& c = GetParam();
  LoadedModule m(c.module);
  ASSERT_TRUE(m.ok) << c.module;
  int touched = 0;
  const int tries = 10;
  for (int random = 0; random < tries; ++random) {
    planner_test::Scene s(c.table, m.plugin.Game_GetRadius());
    s.Shooter(c.level);
    for (const auto& [ball, at] : c.balls) {
      s.Put(ball, at.x, at.z);
    }
    const PlayedShot shot = PlayPlan(m, s, 1000 + random);
    EXPECT_TRUE(shot.atRest);
    EXPECT_GE(shot.plan.y, 2000.0f) << "random " << random;
    touched += shot.balls[shot.cue].HitCount > 0 ? 1 : 0;
  }
  // Whatever the aim error draws, the stroke is one that meets a ball.
  EXPECT_EQ(touched, tries) << c.name;
}

INSTANTIATE_TEST_SUITE_P(FoundInSelfPlay, LoopLayouts, ::testing::ValuesIn(kLoopLayouts),
                         [](const ::testing::TestParamInfo<LoopLayout>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace selfplay

namespace selfplay {
namespace {

class CaromShots : public ::testing::TestWithParam<const char*> {};

// The carom planner's stroke, played through the physics from strewn
// layouts, sends the struck ball into both other balls in a good share of
// them. Its model leaves the struck ball along the rigid-body rebound and
// ignores the cloth's pull on a spinning ball, so the share is about two
// in five; a stroke aimed at the wrong side of a ball meets both in few.
TEST_P(CaromShots, MostPlannedStrokesMeetBothObjectBalls) {
  LoadedModule m(GetParam());
  ASSERT_TRUE(m.ok) << GetParam();
  int both = 0;
  int tried = 0;
  for (int table : m.Tables()) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
      for (int32_t cue : {0, 1}) {
        planner_test::Scene s(table, m.plugin.Game_GetRadius());
        s.Shooter(-3);
        planner_test::Strewn(s, 1, 2, seed * 7919u + static_cast<uint32_t>(table));
        PlayedShot shot = PlayPlanFrom(m, s, cue, static_cast<int32_t>(seed));
        ASSERT_TRUE(shot.atRest);
        ++tried;
        const rules::BallState& struck = shot.balls[cue];
        bool met[3] = {false, false, false};
        for (int k = 0; k < struck.HitCount && k < rules::kContactListSize; ++k) {
          if (struck.Hits[k] >= 0 && struck.Hits[k] < 3) {
            met[struck.Hits[k]] = true;
          }
        }
        const int other1 = cue == 0 ? 1 : 0;
        both += met[other1] && met[2] ? 1 : 0;
      }
    }
  }
  std::printf("%-14s %d of %d planned strokes met both balls\n", GetParam(), both, tried);
  EXPECT_GE(both * 3, tried) << GetParam() << ": " << both << " of " << tried;
}

INSTANTIATE_TEST_SUITE_P(Modules, CaromShots, ::testing::Values("carom", "caromcushion"));

}  // namespace
}  // namespace selfplay

namespace selfplay {
namespace {

struct BlockGame {
  const char* name;
  int object;   // the ball on
  int blocker;  // a ball the shooter may not play first
};

const BlockGame kBlockGames[] = {
    {"threeball", 1, 2}, {"nineball", 1, 2}, {"tenball", 1, 2}, {"eightball", 1, 9}, {"snooker", 16, 21},
};

enum class Blocker { None, ObjectPath, CuePath };

struct BlockLayout {
  const char* name;
  Blocker where;
  int wantPocket;
};

// The ball on sits on the long axis with the cue ball straight behind it,
// so its pots into the two foot corners mirror each other and cost the
// same: the lower pocket, 1, wins the tie. A ball on the way of the pot
// into pocket 1, the object ball's or the cue ball's, must send it to 2.
const BlockLayout kBlockLayouts[] = {
    {"Clear", Blocker::None, 1},
    {"ObjectBallsWayBlocked", Blocker::ObjectPath, 2},
    {"CueBallsWayBlocked", Blocker::CuePath, 2},
};

class BlockedPot : public ::testing::TestWithParam<BlockGame> {};

TEST_P(BlockedPot, TheClearPotIsPlayed) {
  const BlockGame& g = GetParam();
  LoadedModule m(g.name);
  ASSERT_TRUE(m.ok) << g.name;
  const float r = m.plugin.Game_GetRadius();
  for (const BlockLayout& layout : kBlockLayouts) {
    planner_test::Scene s(m.FirstTable(), r);
    s.Shooter(-3);
    if (std::string(g.name) == "eightball") {
      s.match.Score[1] = 1;  // solids
    }
    const rules::Vec3 b{0.0f, r, 0.45f * s.table.HalfLength};
    const rules::Vec3 c{0.0f, r, b.z - 700.0f};
    s.Put(g.object, b.x, b.z);
    s.Put(0, c.x, c.z);
    const rules::Vec3 mouth = s.Mouth(1);
    const float mx = mouth.x - b.x;
    const float mz = mouth.z - b.z;
    const float ml = std::hypot(mx, mz);
    // The path test lets through a ball exactly on the centre line (both
    // edges only graze it); a real blocker is a little to one side.
    const float side = 10.0f;
    if (layout.where == Blocker::ObjectPath) {
      s.Put(g.blocker, b.x + 0.5f * mx - side * mz / ml, b.z + 0.5f * mz + side * mx / ml);
    } else if (layout.where == Blocker::CuePath) {
      // On the cue ball's line to the ghost of the pot into pocket 1, near
      // the ghost, where the line to the mirror ghost has moved away.
      const float gx = b.x - 2.0f * r * mx / ml;
      const float gz = b.z - 2.0f * r * mz / ml;
      const float gl = std::hypot(gx - c.x, gz - c.z);
      const float t = 4.0f * r / gl;
      // To the side away from the mirror ghost.
      s.Put(g.blocker, gx + (c.x - gx) * t + side * (gz - c.z) / gl, gz + (c.z - gz) * t - side * (gx - c.x) / gl);
    }
    const PlayedShot shot = PlayPlan(m, s, 99);
    ASSERT_TRUE(shot.atRest);
    EXPECT_EQ(shot.balls[g.object].Pocket, layout.wantPocket)
        << g.name << " " << layout.name << ": the ball on ended at (" << shot.balls[g.object].Position.x << ", "
        << shot.balls[g.object].Position.z << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, BlockedPot, ::testing::ValuesIn(kBlockGames),
                         [](const ::testing::TestParamInfo<BlockGame>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace selfplay
