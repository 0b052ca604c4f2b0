#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/planner/rule_module.h"
#include "tests/planner/scenes.h"

namespace planner_test {
namespace {

using rules::Vec3;

struct PocketGame {
  const char* name;
  float radius;
  bool writesCall;  // a planned pot names ball and pocket
  bool flat;        // heights dropped: the direct power is exact
};

const PocketGame kPocketGames[] = {
    {"threeball", 29, false, false}, {"nineball", 29, false, false},    {"tenball", 29, false, false},
    {"eightball", 29, true, true},   {"fifteenball", 29, false, false}, {"fourteenone", 29, true, true},
    {"snooker", 29, false, false},   {"rupyramid", 34, true, true},     {"moscowpyramid", 34, false, false},
    {"american", 34, false, false},
};

// The layout's rules for the ball tried: eight-ball needs a group holding it.
void MakeBallOneLegal(const std::string& game, Scene& s) {
  if (game == "eightball") {
    s.match.Score[1] = 1;
  }
}

struct Plan {
  Vec3 out{};
  int32_t cueBall = -7;
};

Plan PlanWith(RuleModule& m, Scene& s, int32_t shotCount, int32_t random) {
  Plan p;
  m.GetDir(&p.out, &s.table, s.balls, &shotCount, &p.cueBall, &s.match, random);
  return p;
}

float AngleDegrees(Vec3 a, Vec3 b) {
  const float cross = a.x * b.z - a.z * b.x;
  const float dot = a.x * b.x + a.z * b.z;
  return std::atan2(cross, dot) * 180.0f / 3.14159265f;
}

class PocketPlanner : public ::testing::TestWithParam<PocketGame> {};

TEST_P(PocketPlanner, StraightPotGivesItsDirectionPocketAndPower) {
  const PocketGame& g = GetParam();
  RuleModule m(g.name);
  ASSERT_TRUE(m.Loaded()) << g.name;
  for (int k : {2, 3, 5}) {
    Scene s(0, g.radius);
    s.table = m.FirstTable();
    s.Shooter(7);  // not a computer level: no aim error
    MakeBallOneLegal(g.name, s);
    s.StraightPot(0, 1, k, 300.0f, 400.0f);
    const Plan p = PlanWith(m, s, 5, 1234);
    const Vec3 axis = Scene::Axis(k);
    EXPECT_NEAR(p.out.x * axis.x + p.out.z * axis.z, 1.0f, 1e-5f) << g.name << " pocket " << k;
    const float direct = 700.0f * 4000.0f / (2.2f * s.table.HalfLength) + 2000.0f;
    EXPECT_GE(p.out.y, direct - 0.5f) << g.name;
    EXPECT_LE(p.out.y, g.flat ? direct + 0.5f : direct * 1.01f) << g.name;
    EXPECT_EQ(p.cueBall, 0) << g.name;
    if (g.writesCall) {
      EXPECT_EQ(s.match.BallOn[1], 1) << g.name;
      EXPECT_EQ(s.match.CalledPocket[1], k) << g.name;
    }
  }
}

TEST_P(PocketPlanner, BreakFollowsTheGamesOpening) {
  const PocketGame& g = GetParam();
  const std::string name = g.name;
  RuleModule m(g.name);
  ASSERT_TRUE(m.Loaded());
  for (int32_t random : {1, 777, 32000}) {
    Scene s(0, g.radius);
    s.table = m.FirstTable();
    s.match.FramesToWin = 3;
    int32_t inHand = 0;
    m.StartPos(&s.table, s.balls, &s.match, &inHand, random);
    s.Shooter(-1);
    const Vec3 cue = s.balls[0].Position;
    const Plan p = PlanWith(m, s, 0, random);
    ASSERT_TRUE(std::isfinite(p.out.x) && std::isfinite(p.out.y) && std::isfinite(p.out.z));
    EXPECT_NEAR(p.out.x * p.out.x + p.out.z * p.out.z, 1.0f, 1e-5f);
    EXPECT_EQ(p.cueBall, 0);
    Vec3 aim{0.0f, 0.0f, 1.0f};
    float sigma = 1.5f;
    if (name == "american" || name == "rupyramid" || name == "moscowpyramid") {
      EXPECT_EQ(p.out.y, 6500.0f) << name;
    } else {
      EXPECT_GE(p.out.y, 4000.0f) << name;
      EXPECT_LE(p.out.y, 6000.0f) << name;
      const int target = name == "snooker" ? (cue.x > 0.0f ? 3 : 2) : 1;
      const Vec3 b = s.balls[target].Position;
      const float len = std::hypot(b.x - cue.x, b.z - cue.z);
      aim = Vec3{(b.x - cue.x) / len, 0.0f, (b.z - cue.z) / len};
      sigma = name == "snooker" ? 0.3f : (name == "eightball" || name == "nineball") ? 1.5f : 0.5f;
    }
    EXPECT_LT(std::fabs(AngleDegrees(aim, p.out)), 5.0f * sigma) << name;
    if (name == "eightball") {
      EXPECT_EQ(s.match.BallOn[1], -1);
      EXPECT_EQ(s.match.CalledPocket[1], -1);
    }
  }
}

TEST_P(PocketPlanner, NothingNonFiniteOnAwkwardLayouts) {
  const PocketGame& g = GetParam();
  RuleModule m(g.name);
  ASSERT_TRUE(m.Loaded());
  const int balls = m.GetCountShar();
  std::vector<Scene> scenes;
  {
    Scene s(0, g.radius);  // every ball on one spot
    for (int i = 0; i < balls; ++i) {
      s.Put(i, 100.0f, 200.0f);
    }
    scenes.push_back(s);
  }
  {
    Scene s(0, g.radius);  // touching balls in a line along z, on the cushion line
    for (int i = 0; i < balls; ++i) {
      s.Put(i, 0.0f, -600.0f + i * 2.0f * g.radius);
    }
    scenes.push_back(s);
  }
  {
    Scene s(0, g.radius);  // balls at the pocket mouths and cushion corners
    for (int i = 0; i < balls; ++i) {
      const Vec3 mouth = s.Mouth(i % 6);
      s.Put(i, mouth.x * (1.0f - 0.01f * (i / 6)), mouth.z);
    }
    scenes.push_back(s);
  }
  {
    // Ball 1 where its mirror in the right cushion line lies level in x
    // with the right middle pocket's mouth: a bank with no bank point.
    Scene s(0, g.radius);
    s.table = m.FirstTable();
    s.Put(0, -200.0f, -300.0f);
    s.Put(1, 2.0f * (s.table.CornerJawSideX - g.radius) - s.table.HalfWidth, 300.0f);
    s.Put(2, 0.0f, s.table.HalfLength - g.radius);
    scenes.push_back(s);
  }
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    Scene s(0, g.radius);
    Strewn(s, 1, balls - 1, seed);
    scenes.push_back(s);
  }
  for (Scene& base : scenes) {
    base.table = m.FirstTable();
    for (int level : {-1, -2, -3}) {
      for (int32_t shots : {0, 3}) {
        Scene s = base;
        s.Shooter(level);
        s.match.ColourOn[0] = level == -2 ? 1 : -1;
        const Plan p = PlanWith(m, s, shots, 99);
        ASSERT_TRUE(std::isfinite(p.out.x) && std::isfinite(p.out.y) && std::isfinite(p.out.z)) << g.name;
        EXPECT_NEAR(p.out.x * p.out.x + p.out.z * p.out.z, 1.0f, 1e-4f) << g.name;
        EXPECT_GE(p.cueBall, 0);
        EXPECT_LT(p.cueBall, balls);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, PocketPlanner, ::testing::ValuesIn(kPocketGames),
                         [](const ::testing::TestParamInfo<PocketGame>& info) {
                           return std::string(info.param.name);
                         });

TEST(PocketPlannerLevels, AimErrorSpreadsByLevel) {
  struct Case {
    const char* game;
    int level;
    float sigma;
  };
  const Case cases[] = {
      {"threeball", -1, 0.6f},  {"threeball", -2, 0.25f}, {"threeball", -3, 0.05f},
      {"eightball", -1, 0.36f}, {"eightball", -2, 0.15f}, {"eightball", -3, 0.05f},
  };
  for (const Case& c : cases) {
    RuleModule m(c.game);
    ASSERT_TRUE(m.Loaded());
    Scene base(0);
    MakeBallOneLegal(c.game, base);
    base.StraightPot(0, 1, 2, 300.0f, 400.0f);
    Scene exact = base;
    exact.Shooter(7);
    const Vec3 aim = PlanWith(m, exact, 5, 1).out;
    double sumSq = 0.0;
    const int kRuns = 400;
    for (int seed = 1; seed <= kRuns; ++seed) {
      Scene s = base;
      s.Shooter(c.level);
      const Plan p = PlanWith(m, s, 5, seed * 7919);
      const float a = AngleDegrees(aim, p.out);
      sumSq += double(a) * a;
      Scene again = base;
      again.Shooter(c.level);
      const Plan q = PlanWith(m, again, 5, seed * 7919);
      ASSERT_EQ(p.out.x, q.out.x) << "the same seed gives the same shot";
      ASSERT_EQ(p.out.z, q.out.z);
    }
    const double spread = std::sqrt(sumSq / kRuns);
    EXPECT_NEAR(spread, c.sigma, 0.2 * c.sigma) << c.game << " level " << c.level;
  }
}

TEST(PocketPlannerLevels, WeakestLevelPlaysOnlyDirectPotsWhereTheGameSaysSo) {
  // Ball 1 frozen to the foot cushion straight in front of the cue ball:
  // every direct pot is a cut of more than 84 degrees, so a kick, bank or
  // combination (fixed power) wins wherever those passes run.
  struct Case {
    const char* game;
    float strongPower;
    bool noviceToo;  // the passes run at every level
  };
  const Case cases[] = {{"eightball", 6000.0f, false},   {"fifteenball", 7000.0f, false},
                        {"rupyramid", 7000.0f, false},   {"moscowpyramid", 6000.0f, false},
                        {"fourteenone", 6000.0f, false}, {"snooker", 6000.0f, true},
                        {"threeball", 6000.0f, true}};
  for (const Case& c : cases) {
    RuleModule m(c.game);
    ASSERT_TRUE(m.Loaded());
    const float r = m.GetRadius();
    Scene base(0, r);
    base.table = m.FirstTable();
    base.Put(0, 0.0f, base.table.HalfLength / 2.0f);
    base.Put(1, 0.0f, base.table.HalfLength - r - 1.0f);
    Scene weak = base;
    weak.Shooter(-1);
    const float novicePower = PlanWith(m, weak, 5, 3).out.y;
    if (c.noviceToo) {
      EXPECT_EQ(novicePower, c.strongPower) << c.game;
    } else {
      EXPECT_NE(novicePower, c.strongPower) << c.game;
    }
    Scene strong = base;
    strong.Shooter(-3);
    EXPECT_EQ(PlanWith(m, strong, 5, 3).out.y, c.strongPower) << c.game;
  }
}

TEST(PocketPlannerTies, EqualCostsKeepTheLowerBallAndPocket) {
  // Mirror-image layouts cost the same to the last bit: the search order decides.
  RuleModule m("fourteenone");
  ASSERT_TRUE(m.Loaded());
  Scene s(0);
  s.Shooter(7);
  s.Put(0, 0.0f, -400.0f);
  s.Put(1, -250.0f, 300.0f);
  s.Put(2, 250.0f, 300.0f);
  PlanWith(m, s, 5, 1);
  EXPECT_EQ(s.match.BallOn[1], 1);

  Scene centre(0);
  centre.Shooter(7);
  centre.Put(0, 0.0f, -400.0f);
  centre.Put(1, 0.0f, 700.0f);
  PlanWith(m, centre, 5, 1);
  // Pockets 1 and 2 mirror each other across the long axis and give the
  // cheapest pots: the lower one is kept.
  EXPECT_EQ(centre.match.CalledPocket[1], 1);

}

TEST(PocketPlannerBallChoice, RotationGamesPreferTheBallOn) {
  // Ball 2 sits straight in front of a pocket, ball 1 needs a cut: the
  // rotation planner still plays ball 1.
  RuleModule m("nineball");
  ASSERT_TRUE(m.Loaded());
  Scene s(0);
  s.Shooter(-3);
  s.StraightPot(0, 2, 2, 200.0f, 300.0f);
  s.Put(1, -300.0f, 0.0f);
  const Plan p = PlanWith(m, s, 5, 5);
  const Vec3 c = s.balls[0].Position;
  const Vec3 b = s.balls[1].Position;
  const float len = std::hypot(b.x - c.x, b.z - c.z);
  EXPECT_LT(std::fabs(AngleDegrees(Vec3{(b.x - c.x) / len, 0, (b.z - c.z) / len}, p.out)), 8.0f);
}

TEST(PocketPlannerCalls, SnookerNamesTheColourButNoPocket) {
  RuleModule m("snooker");
  ASSERT_TRUE(m.Loaded());
  Scene reds(6);
  reds.StraightPot(0, 1, 2, 300.0f, 400.0f);
  PlanWith(m, reds, 5, 1);
  EXPECT_EQ(reds.match.BallOn[1], -1);
  EXPECT_EQ(reds.match.CalledPocket[1], -1);

  Scene colours(6);
  colours.StraightPot(0, 18, 2, 300.0f, 400.0f);
  colours.Put(17, -400.0f, -300.0f);
  PlanWith(m, colours, 5, 1);
  // No red on the table: the lowest colour is named and the colours are on.
  EXPECT_EQ(colours.match.BallOn[1], 17);
  EXPECT_EQ(colours.match.ColourOn[0], 1);
  EXPECT_EQ(colours.match.CalledPocket[1], -1);
}

TEST(PocketPlannerCueBall, AmericanMayStrikeAnotherBall) {
  RuleModule m("american");
  ASSERT_TRUE(m.Loaded());
  Scene s(2, 34.0f);
  s.Shooter(-3);
  // Ball 0 is far from everything; ball 5 sits straight behind ball 9 on
  // the line into pocket 2.
  s.Put(0, -500.0f, -1000.0f);
  s.StraightPot(5, 9, 2, 250.0f, 300.0f);
  const Plan p = PlanWith(m, s, 5, 11);
  EXPECT_EQ(p.cueBall, 5);
  const Vec3 axis = Scene::Axis(2);
  EXPECT_GT(p.out.x * axis.x + p.out.z * axis.z, 0.999f);

  // On the break only ball 0 may be struck.
  const Plan opening = PlanWith(m, s, 0, 11);
  EXPECT_EQ(opening.cueBall, 0);
}

TEST(PocketPlannerPower, ANearlySquareCutDoesNotAskForARunawayStroke) {
  // A nine-ball position met in self-play: the chosen direct pot of ball 2
  // is cut so close to 90 degrees that the travel estimate alone would ask
  // for a stroke of hundreds of metres per second.
  RuleModule m("nineball");
  ASSERT_TRUE(m.Loaded());
  Scene s(0);
  s.match.IdA = -1;
  s.match.IdB = -2;
  s.match.Shooter = -1;
  const float spots[][3] = {{0, -379.843506f, -467.644897f}, {2, 511.098938f, -510.278687f},
                            {3, 283.657043f, 830.562378f},   {4, -434.286743f, -532.586243f},
                            {7, -101.110634f, 875.243591f},  {8, -334.017944f, 957.027466f},
                            {9, -177.681122f, 1148.12585f}};
  for (const auto& spot : spots) {
    s.Put(static_cast<int>(spot[0]), spot[1], spot[2]);
  }
  const Plan p = PlanWith(m, s, 4, 1003);
  ASSERT_TRUE(std::isfinite(p.out.y));
  EXPECT_LE(p.out.y, 20000.0f);
  EXPECT_GT(p.out.y, 7000.0f) << "still a hard stroke, only not a runaway one";
}

TEST(CueBallInHand, ComputerPlacesAFreeSpotWithAShotOnTheBallOn) {
  for (const char* game : {"threeball", "nineball", "tenball", "eightball"}) {
    RuleModule m(game);
    ASSERT_TRUE(m.Loaded());
    for (uint32_t seed = 1; seed <= 5; ++seed) {
      Scene s(0);
      s.Shooter(-3);
      const int count = m.GetCountShar();
      Strewn(s, 1, count - 1, seed);
      Vec3 out{};
      m.SetPosBitok(&out, s.balls, &s.table, 2, &s.match, 0.0f, 0.0f, 4321);
      EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.z));
      EXPECT_LE(std::fabs(out.x), s.table.HalfWidth - 29.0f) << game;
      EXPECT_LE(std::fabs(out.z), s.table.HalfLength - 29.0f) << game;
      for (int i = 1; i < count; ++i) {
        const Vec3 b = s.balls[i].Position;
        EXPECT_GT(std::hypot(b.x - out.x, b.z - out.z), 58.0f) << game << " ball " << i;
      }
      int on = 1;
      if (std::string(game) == "eightball") {
        // Its placement score leaves the call of the best shot it found.
        EXPECT_GE(s.match.BallOn[1], 1);
        EXPECT_NE(s.match.BallOn[1], 8);
        EXPECT_GE(s.match.CalledPocket[1], 0);
        // That call comes from the last spot that found any shot, not
        // necessarily the one kept: no ball on to check the line to.
        on = -1;
      }
      // Nothing stands between the spot and the ball on: no other ball's
      // centre within two radii of the segment between them.
      if (on >= 1 && on < count) {
        const Vec3 b = s.balls[on].Position;
        const float ux = b.x - out.x;
        const float uz = b.z - out.z;
        const float len2 = ux * ux + uz * uz;
        for (int i = 1; i < count; ++i) {
          if (i == on || s.balls[i].InPlay == 0) {
            continue;
          }
          const Vec3 p = s.balls[i].Position;
          const float t = std::clamp(((p.x - out.x) * ux + (p.z - out.z) * uz) / len2, 0.0f, 1.0f);
          EXPECT_GE(std::hypot(p.x - out.x - t * ux, p.z - out.z - t * uz), 58.0f)
              << game << " seed " << seed << ": ball " << i << " in the way from (" << out.x << ", " << out.z
              << ") to ball " << on;
        }
      }
    }
  }
}

}  // namespace
}  // namespace planner_test
