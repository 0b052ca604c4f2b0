/*
 * Checks the planner's plane geometry: whether a rolling ball's corridor is blocked, whether two
 * segments meet, and whether a leg runs through a cushion. Directions and crossings are judged in
 * x and z; a ball's height matters only for leaving out those that lie below the cloth. The
 * blocking tests start from a Layout with all balls out of the way and put back the few they need,
 * so a result can be traced to those balls.
 */
#include "rules/common/planner/geometry.h"

#include <gtest/gtest.h>

#include "physics/table_catalog.h"

namespace rules {
namespace {

// Balls parked far below the cloth never block; a test puts the ones it
// needs on the cloth.
struct Layout {
  RuleBallRecord balls[kMaxBallRecords];
  // Clears both InPlay and the height, and Put restores both, so a record that a test does not
  // mention cannot block a path. The default height of 29 is a ball resting on the cloth.
  Layout() {
    for (auto& b : balls) {
      b.InPlay = 0;
      b.Position = Vec3{0.0f, -1000.0f, 0.0f};
    }
  }
  void Put(int i, float x, float z, float y = 29.0f) {
    balls[i].InPlay = 1;
    balls[i].Position = Vec3{x, y, z};
  }
};

// Varies the clearance and the far limit and fixes the rest, so two cases with different results
// differ in nothing hidden here.
PathTestConfig Instance(float clearance, bool farLimit) {
  return PathTestConfig{16, clearance, farLimit, 29.0f, true};
}

// A zero direction has no length to normalise and no corridor to test. Ball 1 lies on the start
// and is not skipped, yet the answer must still be false.
TEST(IsPathBlocked, ZeroDirectionNeverBlocks) {
  Layout l;
  l.Put(0, 0.0f, 0.0f);
  l.Put(1, 0.0f, 0.0f);  // even a ball on top of the start
  EXPECT_FALSE(IsPathBlocked(Instance(29.0f, false), l.balls, PlanVec{0, 29, 0}, PlanVec{0, 0, 0}, 0, -1));
}

TEST(IsPathBlocked, BallOnTheCentreLineIsTangentToBothEdges) {
  struct Case {
    float x;
    bool farLimit;
    bool blocked;
  };
  // The corridor's edges are at x = 29 and -29. A ball at x = 0 just touches both, which does not
  // count; at x = 10 it spans -19 to 39 and cuts the edge at 29. With the far limit on, the same
  // offset blocks at -10 but not at 10.
  const Case cases[] = {
      {0.0f, false, false}, {10.0f, false, true}, {-10.0f, false, true},
      {0.0f, true, false},  {10.0f, true, false}, {-10.0f, true, true},
  };
  for (const Case& c : cases) {
    Layout l;
    l.Put(1, c.x, 500.0f);
    EXPECT_EQ(
        IsPathBlocked(Instance(29.0f, c.farLimit), l.balls, PlanVec{0, 29, 0}, PlanVec{0, 0, 1}, -1, -1),
        c.blocked)
        << "x " << c.x << " far limit " << c.farLimit;
  }
}

TEST(IsPathBlocked, CorridorEdgesAndHeights) {
  struct Case {
    float x;
    float z;
    float y;
    float clearance;
    bool blocked;
    const char* what;
  };
  // At a clearance of 29 the blocked band reaches 58, which 57 and 59 bracket. At 34 it begins
  // slightly off the centre line, so 0.2 is clear while 67 blocks. The ball at z = -10 is behind
  // the start but only 22 mm from it, so it overlaps.
  const Case cases[] = {
      {57.0f, 300.0f, 29.0f, 29.0f, true, "inside 2r of the line"},
      {59.0f, 300.0f, 29.0f, 29.0f, false, "beyond 2r"},
      {20.0f, -10.0f, 29.0f, 29.0f, true, "overlaps the start from behind"},
      {20.0f, -200.0f, 29.0f, 29.0f, false, "wholly behind the start"},
      {20.0f, 5000.0f, 29.0f, 29.0f, true, "far beyond the target"},
      {20.0f, 300.0f, -300.0f, 29.0f, false, "at the bottom of a pocket"},
      {67.0f, 300.0f, 29.0f, 34.0f, true, "34-mm corridor, 29-mm ball"},
      {0.2f, 300.0f, 29.0f, 34.0f, false, "34-mm corridor, near the line"},
      {68.0f, 300.0f, 29.0f, 34.0f, false, "34-mm corridor, beyond 67.63"},
  };
  for (const Case& c : cases) {
    Layout l;
    l.Put(3, c.x, c.z, c.y);
    EXPECT_EQ(
        IsPathBlocked(Instance(c.clearance, false), l.balls, PlanVec{0, 29, 0}, PlanVec{0, 0, 100}, 0, -1),
        c.blocked)
        << c.what;
  }
}

TEST(IsPathBlocked, SkippedBallsNeverBlock) {
  Layout l;
  l.Put(0, 5.0f, 0.0f);
  l.Put(2, 10.0f, 300.0f);
  const PathTestConfig cfg = Instance(29.0f, false);
  // The last two arguments are ball indices to leave out, and -1 leaves out none. Ball 2 stands in
  // the path and ball 0 over the start, so the path is clear only when both are named, in either
  // order.
  EXPECT_TRUE(IsPathBlocked(cfg, l.balls, PlanVec{0, 29, 0}, PlanVec{0, 0, 1}, 0, -1));
  EXPECT_FALSE(IsPathBlocked(cfg, l.balls, PlanVec{0, 29, 0}, PlanVec{0, 0, 1}, 0, 2));
  EXPECT_FALSE(IsPathBlocked(cfg, l.balls, PlanVec{0, 29, 0}, PlanVec{0, 0, 1}, 2, 0));
  // The rolling ball itself overlaps the start: it must be skipped to pass.
  EXPECT_TRUE(IsPathBlocked(cfg, l.balls, PlanVec{0, 29, 0}, PlanVec{0, 0, 1}, 2, -1));
}

TEST(IsPathBlocked, NonFiniteInputsDoNotBlock) {
  Layout l;
  l.Put(1, 10.0f, 300.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With a valid direction along z this ball would block. Comparisons with NaN are false, so the
  // expected answer is a plain false rather than a block.
  EXPECT_FALSE(
      IsPathBlocked(Instance(29.0f, false), l.balls, PlanVec{0, 29, 0}, PlanVec{nan, 0, nan}, -1, -1));
}

TEST(SegmentsIntersect, EndsCountAndAxisParallelLegsNever) {
  struct Case {
    PlanVec p1, p2, q1, q2;
    bool meet;
    const char* what;
  };
  // The first two cases meet at (5, 5), the second with its end exactly there. The legs parallel
  // to an axis do cross their partners, for example at (0, 5), but are expected to report false,
  // so a caller cannot rely on this function for such legs.
  const Case cases[] = {
      {{0, 0, 0}, {10, 0, 10}, {0, 0, 10}, {10, 0, 0}, true, "crossing"},
      {{0, 0, 0}, {5, 0, 5}, {0, 0, 10}, {10, 0, 0}, true, "ends on the segment"},
      {{0, 0, 0}, {4, 0, 4}, {0, 0, 10}, {10, 0, 0}, false, "stops short"},
      {{0, 0, 0}, {0, 0, 10}, {-5, 0, 5}, {5, 0, 5}, false, "leg parallel to z"},
      {{0, 0, 0}, {10, 0, 0}, {5, 0, -5}, {5, 0, 5}, false, "leg parallel to x"},
      {{0, 0, 0}, {10, 0, 10}, {1, 0, 0}, {11, 0, 10}, false, "parallel segments"},
      {{0, 0, 0}, {10, 0, 10}, {0, 0, 0}, {10, 0, 10}, false, "the same segment"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentsIntersect(c.p1, c.p2, c.q1, c.q2), c.meet) << c.what;
  }
}

TEST(CrossesRail, InsideLegsAndLegsBesideTheMouth) {
  TableGeometry table;
  // Stops the test if the catalogue does not supply the geometry, since the legs below are chosen
  // for this table's pockets and cushions. The 29 passed to each call moves the cushion lines
  // inward by a ball radius, so the legs are paths of the ball's centre.
  ASSERT_EQ(TableCatalog().GetGeometry(0, &table), 1);
  // Both ends well inside the inset cushion lines.
  EXPECT_FALSE(CrossesRail(PlanVec{-100, 0, -300}, PlanVec{200, 0, 400}, table, 29.0f));
  // Into the foot-right corner mouth: crosses no cushion line.
  EXPECT_FALSE(CrossesRail(PlanVec{300, 0, 900}, PlanVec{560, 0, 1170}, table, 29.0f));
  // Beside the mouth, through the foot cushion line.
  EXPECT_TRUE(CrossesRail(PlanVec{100, 0, 900}, PlanVec{300, 0, 1190}, table, 29.0f));
  // Through the right side cushion, away from the pockets.
  EXPECT_TRUE(CrossesRail(PlanVec{300, 0, 400}, PlanVec{600, 0, 500}, table, 29.0f));
  // Through the middle pocket's mouth: no cushion there.
  EXPECT_FALSE(CrossesRail(PlanVec{300, 0, -10}, PlanVec{600, 0, 10}, table, 29.0f));
}

}  // namespace
}  // namespace rules
