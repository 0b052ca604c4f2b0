// The computer's search for a cue-ball spot with the ball in hand anywhere:
// it must keep the spot its score likes best, and only free spots on the
// table may be scored.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rules/common/placement.h"
#include "tests/planner/scenes.h"

namespace planner_test {
namespace {

struct Scored {
  float x, z, cost;
};

std::vector<Scored> g_scored;
// Where the scorer likes the cue ball best; the cost is the distance to it.
float g_likeX = 0.0f;
float g_likeZ = 0.0f;
bool g_flat = false;  // every spot costs the same

float SpyScore(const rules::TableGeometry&, rules::RuleBallRecord* balls, int32_t*, int32_t*, rules::MatchState&,
               int32_t) {
  const rules::Vec3 p = balls[0].Position;
  const float cost = g_flat ? 5.0f : std::hypot(p.x - g_likeX, p.z - g_likeZ);
  g_scored.push_back(Scored{p.x, p.z, cost});
  return cost;
}

struct SpotCase {
  const char* name;
  float likeX, likeZ;
  int angleStep;
};

const SpotCase kSpotCases[] = {
    {"LikesTheFootSide", 0.0f, 900.0f, 3},
    {"LikesTheLeftCushion", -700.0f, 300.0f, 3},
    {"LikesTheHeadSideInFiveDegreeSteps", 100.0f, -900.0f, 5},
};

class CueSpotSearch : public ::testing::TestWithParam<SpotCase> {};

TEST_P(CueSpotSearch, KeepsTheSpotItsScoreLikesBest) {
  const SpotCase& c = GetParam();
  Scene s(0);
  s.Shooter(-3);
  s.Put(0, 0.0f, -800.0f);
  s.Put(1, 200.0f, 300.0f);
  s.Put(2, 260.0f, 380.0f);  // close enough to rule out some spots round ball 1
  s.Put(3, -500.0f, 1000.0f);
  g_scored.clear();
  g_likeX = c.likeX;
  g_likeZ = c.likeZ;
  g_flat = false;
  const int targets[] = {1, 3};
  const rules::Vec3 spot = rules::SearchCueSpot(s.balls, s.table, s.match, targets, 2, c.angleStep, 3, SpyScore);
  ASSERT_FALSE(g_scored.empty());
  const Scored* best = &g_scored[0];
  for (const Scored& t : g_scored) {
    // Only free spots on the table are scored.
    EXPECT_LE(std::fabs(t.x), s.table.HalfWidth - 29.0f);
    EXPECT_LE(std::fabs(t.z), s.table.HalfLength - 29.0f);
    for (int n = 1; n <= 3; ++n) {
      EXPECT_GT(std::hypot(t.x - s.balls[n].Position.x, t.z - s.balls[n].Position.z), 58.0f);
    }
    if (t.cost < best->cost) {
      best = &t;
    }
  }
  EXPECT_EQ(spot.x, best->x) << c.name;
  EXPECT_EQ(spot.z, best->z) << c.name;
  EXPECT_EQ(s.balls[0].Position.x, best->x);
  EXPECT_EQ(s.balls[0].Position.z, best->z);
  // Round two targets, one full turn each.
  EXPECT_LE(g_scored.size(), static_cast<size_t>(2 * 360 / c.angleStep));
  EXPECT_GT(g_scored.size(), static_cast<size_t>(360 / c.angleStep));
}

INSTANTIATE_TEST_SUITE_P(Cases, CueSpotSearch, ::testing::ValuesIn(kSpotCases),
                         [](const ::testing::TestParamInfo<SpotCase>& info) { return std::string(info.param.name); });

TEST(CueSpotSearchTies, EqualScoresKeepTheFirstSpotTried) {
  Scene s(0);
  s.Put(0, 0.0f, -800.0f);
  s.Put(1, 0.0f, 300.0f);
  g_scored.clear();
  g_flat = true;
  const int target = 1;
  const rules::Vec3 spot = rules::SearchCueSpot(s.balls, s.table, s.match, &target, 1, 3, 1, SpyScore);
  g_flat = false;
  ASSERT_FALSE(g_scored.empty());
  EXPECT_EQ(spot.x, g_scored.front().x);
  EXPECT_EQ(spot.z, g_scored.front().z);
}

}  // namespace
}  // namespace planner_test
