/*
 * Tests the helpers the rule modules share: the random generator, vector arithmetic, the searches
 * for a free place to put a ball back, frame counting and racking. The respot tests take real
 * table sizes from the catalogue, park the balls out of the way and then move a few into the path
 * of the search. Expected places are worked out from the ball radius, as two balls of radius 29
 * need 58 mm between centres. Generator state belongs to a thread, so tests that need a fresh one
 * start their own.
 */
#include <gtest/gtest.h>

#include <thread>

#include "rules/common/generator.h"
#include "rules/common/rack.h"
#include "rules/common/referee_kit.h"
#include "physics/table_catalog.h"
#include "rules/common/vec3.h"

namespace {

using rules::RuleBallRecord;
using rules::TableGeometry;

TableGeometry Table(int type) {
  TableGeometry t;
  rules::TableCatalog().GetGeometry(type, &t);
  return t;
}

// Balls parked far off the table so they block nothing.
void Park(RuleBallRecord* balls, int count) {
  for (int n = 0; n < count; ++n) {
    balls[n] = RuleBallRecord{};
    // Parked balls are 100 mm apart, so they don't overlap each other either.
    balls[n].Position = {5000.0f + 100.0f * n, 0, 5000.0f};
  }
}

TEST(Generator, FollowsTheCLibrarySequence) {
  // A new thread has an unseeded generator, whatever earlier tests did on this one. The second
  // thread shows that seed 1 starts with the same number, 41.
  std::thread([] {
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int v : expected) EXPECT_EQ(rules::DrawRandom(), v);
  }).join();
  std::thread([] {
    rules::SeedRandom(1);
    EXPECT_EQ(rules::DrawRandom(), 41);
    rules::SeedRandom(12345);
    const int first = rules::DrawRandom();
    rules::SeedRandom(12345);
    EXPECT_EQ(rules::DrawRandom(), first);
    EXPECT_GE(first, 0);
    EXPECT_LE(first, rules::kRandomMax);
  }).join();
}

TEST(Generator, EachThreadHasItsOwnState) {
  rules::SeedRandom(777);
  const int a = rules::DrawRandom();
  // The new thread starts at 41 although this one was seeded with 777.
  std::thread([] { EXPECT_EQ(rules::DrawRandom(), 41); }).join();
  rules::SeedRandom(777);
  EXPECT_EQ(rules::DrawRandom(), a);
}

TEST(VectorHelpers, ResultsGoThroughThePointer) {
  rules::Vec3 v;
  EXPECT_EQ(rules::MakeVec3(&v, 3, 0, 4), &v);
  // (3, 0, 4) has length 5, which gives 0.6 and 0.8. The zero vector below has no direction and
  // must stay zero rather than become NaN through a division by zero.
  rules::NormalizeVec3(&v);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  rules::Vec3 zero{0, 0, 0};
  rules::NormalizeVec3(&zero);
  EXPECT_EQ(zero.x, 0.0f);
  rules::Vec3 r;
  // The flat versions clear y: 7 - 2 would be 5, but the result is 0.
  rules::SubVec3Flat(&r, {5, 7, 9}, {1, 2, 3});
  EXPECT_EQ(r.y, 0.0f);
  EXPECT_EQ(r.z, 6.0f);
  rules::ScaleVec3Flat(&r, 2, {1, 2, 3});
  EXPECT_EQ(r.y, 0.0f);
  EXPECT_EQ(r.x, 2.0f);
  rules::CrossVec3(&r, {1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(r.z, 1.0f);
  EXPECT_EQ(rules::DotVec3({1, 2, 3}, {4, 5, 6}), 32.0f);
}

TEST(RespotSearch, LongAxisLandsOneMillimetreBeyondTheFirstClearPoint) {
  const TableGeometry t = Table(0);
  RuleBallRecord balls[16];
  Park(balls, 16);
  const float foot = t.HalfLength / 2.0f;
  EXPECT_FLOAT_EQ(rules::LongAxisRespotZ(t, balls, 1, 15, 29.0f), foot + 1.0f);

  balls[3].Position = {0, 29, foot};
  // A ball on the foot spot makes foot + 58 the first clear point, and the extra millimetre gives
  // foot + 59. Without a blocker the result is foot + 1.
  EXPECT_FLOAT_EQ(rules::LongAxisRespotZ(t, balls, 1, 15, 29.0f), foot + 59.0f);
  // Balls outside the checked range do not count.
  EXPECT_FLOAT_EQ(rules::LongAxisRespotZ(t, balls, 4, 15, 29.0f), foot + 1.0f);
}

TEST(RespotSearch, LongAxisFullOfBallsEndsAtTheLimit) {
  const TableGeometry t = Table(0);
  RuleBallRecord balls[16];
  Park(balls, 16);
  const float foot = t.HalfLength / 2.0f;
  // Fifteen balls 50 mm apart leave no gap, as a ball needs 116 mm between the centres of its
  // neighbours. The search then gives up one radius short of the cushion.
  for (int n = 1; n <= 15; ++n) balls[n].Position = {0, 29, foot + 50.0f * (n - 1)};
  EXPECT_FLOAT_EQ(rules::LongAxisRespotZ(t, balls, 1, 15, 29.0f), t.HalfLength - 29.0f);
}

TEST(RespotSearch, TwoWayMovesToTheNextColumnWhenOneIsFull) {
  const TableGeometry t = Table(0);
  RuleBallRecord balls[16];
  Park(balls, 16);
  const float foot = t.HalfLength / 2.0f;
  rules::SpotXZ spot = rules::TwoWayRespot(t, balls, 0, 15, 29.0f);
  EXPECT_FLOAT_EQ(spot.x, 1.0f);
  EXPECT_FLOAT_EQ(spot.z, foot + 1.0f);

  // A wall of balls across x = 0..40 from the foot spot to the foot cushion.
  int n = 0;
  // Between two wall balls the nearest centre is at most 20 mm away in z, so each still blocks
  // about 54 mm in x (the root of 3364 - 400). From x = -20 that covers x = 0 and reaches about
  // 34.
  for (float z = foot; z < t.HalfLength && n < 16; z += 40.0f) balls[n++].Position = {-20.0f, 29, z};
  spot = rules::TwoWayRespot(t, balls, 0, 15, 29.0f);
  EXPECT_GT(spot.x, 1.0f);
  // 3364 is 58 squared, the limit for the squared distance between centres. Taking 1 from each
  // coordinate steps back to the clear point the search found.
  EXPECT_TRUE(rules::SpotIsClear(balls, 0, 15, spot.x - 1.0f, spot.z - 1.0f, 3364.0f));
}

// The landing a millimetre beyond the first clear point must not put the
// ball into another: a ball just beside that step keeps it on the clear point.
TEST(RespotSearch, LandingBeyondTheClearPointNeverOverlapsABall) {
  const TableGeometry t = Table(0);
  const float foot = t.HalfLength / 2.0f;
  {
    RuleBallRecord balls[16];
    Park(balls, 16);
    balls[1].Position = {0, 29, foot};                 // on the foot spot
    // From (0, foot + 58) the squared distance is 58.5² + 1 = 3423.25, which is clear; from (1,
    // foot + 59) it is 57.5² = 3306.25, below 3364.
    balls[2].Position = {58.5f, 29, foot + 59.0f};     // clear of (0, foot + 58), not of (1, foot + 59)
    const rules::SpotXZ spot = rules::TwoWayRespot(t, balls, 0, 15, 29.0f);
    EXPECT_TRUE(rules::SpotIsClear(balls, 0, 15, spot.x, spot.z, 3364.0f)) << spot.x << ", " << spot.z;
    EXPECT_FLOAT_EQ(spot.x, 0.0f);
    EXPECT_FLOAT_EQ(spot.z, foot + 58.0f);
  }
  {
    RuleBallRecord balls[16];
    Park(balls, 16);
    balls[1].Position = {0, 29, foot};            // on the foot spot
    // The gap is 58.5 from the clear point but 57.5 after the extra millimetre, so the step has to
    // be left out.
    balls[2].Position = {0, 29, foot + 116.5f};   // clear of foot + 58, not of foot + 59
    const float z = rules::LongAxisRespotZ(t, balls, 1, 15, 29.0f);
    EXPECT_TRUE(rules::SpotIsClear(balls, 1, 15, 0.0f, z, 3364.0f)) << z;
    EXPECT_FLOAT_EQ(z, foot + 58.0f);
  }
}

TEST(RespotSearch, FootRowSpreadsOutAndMovesUpWhenFull) {
  const TableGeometry t = Table(2);
  RuleBallRecord balls[16];
  Park(balls, 16);
  // The first row lies 35 mm from the foot cushion. Places in it are 70 mm apart and tried from
  // the middle outwards: 0, then +70, then -70.
  const float row0 = t.HalfLength - 35.0f;
  rules::SpotXZ spot{};
  ASSERT_TRUE(rules::FootRowPlace(t, balls, 15, 5, &spot));
  EXPECT_EQ(spot.x, 0.0f);
  EXPECT_EQ(spot.z, row0);

  balls[1].Position = {0, 34, row0};
  ASSERT_TRUE(rules::FootRowPlace(t, balls, 15, 5, &spot));
  EXPECT_EQ(spot.x, 70.0f);
  balls[2].Position = {70, 34, row0};
  ASSERT_TRUE(rules::FootRowPlace(t, balls, 15, 5, &spot));
  EXPECT_EQ(spot.x, -70.0f);
  // The ball being placed does not block itself.
  balls[5].Position = {-70, 34, row0};
  ASSERT_TRUE(rules::FootRowPlace(t, balls, 15, 5, &spot));
  EXPECT_EQ(spot.x, -70.0f);

  // Every place of the foot row taken (x 0, +-70 .. +-560 on this table):
  // the next row, 70 mm further up.
  RuleBallRecord crowd[18];
  Park(crowd, 18);
  crowd[0].Position = {0, 34, row0};
  // Ball 0 and these eight pairs fill 17 places with balls 0 to 16, so ball 17 is the one being
  // placed.
  for (int u = 1; u <= 8; ++u) {
    crowd[2 * u - 1].Position = {70.0f * u, 34, row0};
    crowd[2 * u].Position = {-70.0f * u, 34, row0};
  }
  ASSERT_TRUE(rules::FootRowPlace(t, crowd, 16, 17, &spot));
  EXPECT_EQ(spot.z, t.HalfLength - 105.0f);
  EXPECT_EQ(spot.x, 0.0f);
}

TEST(FrameCount, FrameThenMatch) {
  rules::MatchState m;
  m.FramesToWin = 2;
  // AwardFrame returns 1 while the match goes on and 2 when it is won. The other player's frame in
  // between must not count towards the two that player 1 needs.
  EXPECT_EQ(rules::AwardFrame(m, 1), 1);
  EXPECT_EQ(m.Message, rules::MES_FRAME_WON);
  EXPECT_EQ(rules::AwardFrame(m, 0), 1);
  EXPECT_EQ(rules::AwardFrame(m, 1), 2);
  EXPECT_EQ(m.Message, rules::MES_MATCH_WON);
  EXPECT_EQ(m.Frames[0], 1);
  EXPECT_EQ(m.Frames[1], 2);

  rules::MatchState unset;
  // With FramesToWin left at its default, the first frame already decides the match.
  EXPECT_EQ(rules::AwardFrame(unset, 0), 2);
}

TEST(RackTriangle, RowsAndPitch) {
  RuleBallRecord balls[16];
  const rules::RackRow rows[] = {{1, {1}}, {2, {2, 3}}, {3, {4, 5, 6}}};
  // With a pitch of 60, rows are 60 × √3 / 2 = 51.9615 apart, and the return value is the z of the
  // last row. Each row is centred on x = 0: the second lies at -30 and 30, the third at -60, 0 and
  // 60.
  const float last = rules::RackTriangle(balls, rows, 3, 60.0f, 30.0f, 100.0f, 29.0f);
  EXPECT_NEAR(last, 100.0f + 2 * 51.9615f, 1e-3);
  EXPECT_EQ(balls[2].Position.x, -30.0f);
  EXPECT_EQ(balls[6].Position.x, 60.0f);
  EXPECT_NEAR(balls[3].Position.z, 151.9615f, 1e-3);
  EXPECT_EQ(balls[5].Position.y, 29.0f);
  EXPECT_EQ(balls[5].Pocket, -1);
  EXPECT_EQ(balls[5].InPlay, 1);
}

}  // namespace
