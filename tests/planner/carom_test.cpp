/*
 * Asks the two carom rule modules for shots and checks the vector they return. Each test lays out
 * three balls in a Scene, sets the shooter's level and calls Plan, which hands the scene to the
 * module's GetDir. In the result x and z form a unit direction, while y is a separate positive
 * value and stays out of the length check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/planner/rule_module.h"
#include "tests/planner/scenes.h"

namespace planner_test {
namespace {

using rules::Vec3;

// Both counters are by-value parameters passed on by address, so whatever the module writes stays
// in this call. The cue ball index is compared afterwards; the shot count is not.
Vec3 Plan(RuleModule& m, Scene& s, int32_t shotCount, int32_t cueBall, int32_t random) {
  Vec3 out{};
  const int32_t before = cueBall;
  m.GetDir(&out, &s.table, s.balls, &shotCount, &cueBall, &s.match, random);
  EXPECT_EQ(cueBall, before) << "the carom planner only reads the cue ball";
  return out;
}

class CaromPlanner : public ::testing::TestWithParam<const char*> {};

TEST_P(CaromPlanner, ShotsAreFiniteUnitDirections) {
  RuleModule m(GetParam());
  ASSERT_TRUE(m.Loaded());
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Scene s(4);
    Strewn(s, 1, 2, seed);
    for (int level : {-1, -2, -3, 2}) {
      for (int32_t cue : {0, 1}) {
        s.Shooter(level);
        // Every third seed plans with a shot count of 0, the others with 4, so both cases run at
        // each level and with either cue ball.
        const Vec3 out = Plan(m, s, seed % 3 == 0 ? 0 : 4, cue, static_cast<int32_t>(seed));
        ASSERT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
        EXPECT_NEAR(out.x * out.x + out.z * out.z, 1.0f, 1e-4f);
        EXPECT_GT(out.y, 0.0f);
        EXPECT_LE(out.y, 7000.0f);
      }
    }
  }
}

TEST_P(CaromPlanner, TouchingAndStackedBallsStayFinite) {
  RuleModule m(GetParam());
  ASSERT_TRUE(m.Loaded());
  // Each row holds x and z for balls 0, 1 and 2. Balls on one spot have distance zero, which
  // cannot be normalised, and 58 is exactly two radii, the limit between touching and apart.
  const float layouts[][6] = {
      {0, 0, 58, 0, 0, 58},            // all touching
      {0, 0, 0, 0, 0, 0},              // all on one spot
      {0, 0, 30, 0, 500, 300},         // cue ball overlapping ball 1
      {621, 1261, -621, -1261, 0, 0},  // in the corners of the cushion lines
  };
  for (const auto& l : layouts) {
    Scene s(4);
    s.Put(0, l[0], l[1]);
    s.Put(1, l[2], l[3]);
    s.Put(2, l[4], l[5]);
    s.Shooter(-3);
    const Vec3 out = Plan(m, s, 4, 0, 5);
    ASSERT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
    EXPECT_NEAR(out.x * out.x + out.z * out.z, 1.0f, 1e-4f);
  }
}

TEST_P(CaromPlanner, NoAimErrorOutsideTheComputerLevelsAndSameSeedSameShot) {
  RuleModule m(GetParam());
  ASSERT_TRUE(m.Loaded());
  Scene s(4);
  s.Put(0, -200.0f, -600.0f);
  s.Put(1, 300.0f, 400.0f);
  s.Put(2, -100.0f, 500.0f);
  s.Shooter(2);
  const Vec3 a = Plan(m, s, 4, 0, 10);
  const Vec3 b = Plan(m, s, 4, 0, 10);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.z, b.z);
  EXPECT_EQ(a.y, b.y);
  s.Shooter(-1);
  // The random argument is still 10 and no ball has moved, so the different x comes from the
  // change of level. The earlier pair is compared exactly, without tolerance, since equal input
  // must repeat the shot.
  const Vec3 c = Plan(m, s, 4, 0, 10);
  EXPECT_NE(a.x, c.x);
}

INSTANTIATE_TEST_SUITE_P(Modules, CaromPlanner, ::testing::Values("carom", "caromcushion"));

}  // namespace
}  // namespace planner_test
