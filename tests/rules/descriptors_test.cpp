/*
 * Checks the answers that the rule modules give about themselves through their tables of function
 * pointers. One parameterised test compares the fixed properties of twelve modules with a table of
 * expected values, and two plain tests cover queries whose answer depends on the module or the
 * shot count. Each test fetches its module by key from the shared fixture, calls it directly and
 * compares what comes back, either as a return value or through output pointers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/rules/module_fixture.h"

namespace {

using rules_test::Module;

// One row of expected answers. The rows below fill it by position, so a new or moved field means
// changing each of them.
struct Descriptor {
  const char* key;
  const char* name;
  int type;
  float radius;
  int ballSet;
  int balls;
  // At most three entries, because the test receives the ids in an array of three.
  std::vector<int32_t> tables;
  uint8_t points, fouls, target;
};

class DescriptorTest : public ::testing::TestWithParam<Descriptor> {};

TEST_P(DescriptorTest, MatchesTheGame) {
  const Descriptor& d = GetParam();
  const core::RulePlugin& m = Module(d.key);
  ASSERT_NE(m.Game_GetGameName, nullptr);
  char name[rules::kGameNameBytes];
  // Filling the buffer first makes a missing terminator visible: the comparison would run on into
  // the 'q's. The returned length leaves the terminator out, so "01_threeball" gives 12.
  std::memset(name, 'q', sizeof(name));
  EXPECT_EQ(m.Game_GetGameName(name), static_cast<int>(std::strlen(d.name)));
  EXPECT_STREQ(name, d.name);
  EXPECT_EQ(m.Game_GetVersion(), 0);
  EXPECT_EQ(m.Game_GetGameType(), d.type);
  // Exact comparison works because 29 and 34 have exact float values.
  EXPECT_EQ(m.Game_GetRadius(), d.radius);
  EXPECT_EQ(m.Game_GetTypeShar(), d.ballSet);
  EXPECT_EQ(m.Game_GetCountShar(), d.balls);
  // The outputs start with values no row expects (-1 here, 9 below), so a module that leaves one
  // unwritten fails instead of matching by chance.
  int32_t count = -1;
  int32_t ids[3] = {-1, -1, -1};
  m.Game_GetTables(&count, ids);
  // ASSERT, because the count is used as a range length on the next line and a wrong one could run
  // past `ids`.
  ASSERT_EQ(count, static_cast<int32_t>(d.tables.size()));
  EXPECT_EQ(std::vector<int32_t>(ids, ids + count), d.tables);
  uint8_t points = 9, fouls = 9, target = 9;
  m.Game_GetOchkFol(&points, &fouls, &target);
  EXPECT_EQ(points, d.points);
  EXPECT_EQ(fouls, d.fouls);
  EXPECT_EQ(target, d.target);
}

// The lambda at the end names each case after its key, so keys must be unique and made of letters,
// digits or underscores. Read by position, the snooker row means type 3, radius 29, ball set 2, 22
// balls, tables 6, 7 and 8, then points 1, fouls 0 and target 0.
INSTANTIATE_TEST_SUITE_P(
    TwelveModules, DescriptorTest,
    ::testing::Values(Descriptor{"threeball", "01_threeball", 0, 29, 1, 4, {0, 1}, 0, 1, 0},
                      Descriptor{"eightball", "02_eightball", 0, 29, 1, 16, {0, 1}, 0, 0, 0},
                      Descriptor{"nineball", "03_nineball", 0, 29, 1, 10, {0, 1}, 0, 1, 0},
                      Descriptor{"tenball", "04_tenball", 0, 29, 1, 11, {0, 1}, 0, 1, 0},
                      Descriptor{"fourteenone", "05_fourteenone", 0, 29, 1, 16, {0, 1}, 1, 1, 1},
                      Descriptor{"fifteenball", "06_fifteenball", 0, 29, 1, 16, {0, 1}, 1, 0, 0},
                      Descriptor{"rupyramid", "08_rupyramid", 1, 34, 1, 16, {2, 3}, 1, 0, 0},
                      Descriptor{"moscowpyramid", "09_moscowpyramid", 1, 34, 0, 16, {2, 3}, 1, 0, 0},
                      Descriptor{"american", "10_american", 1, 34, 0, 16, {2, 3}, 1, 0, 0},
                      Descriptor{"snooker", "11_snooker", 3, 29, 2, 22, {6, 7, 8}, 1, 0, 0},
                      Descriptor{"carom", "13_carom", 2, 29, 3, 3, {4, 5}, 1, 0, 1},
                      Descriptor{"caromcushion", "14_caromcushion", 2, 29, 3, 3, {4, 5}, 1, 0, 1}),
    [](const ::testing::TestParamInfo<Descriptor>& info) { return std::string(info.param.key); });

// The answer depends on both module and shot count: eleven modules refuse at 0, 1 and 5 shots,
// while american refuses at 0 and accepts at 1.
TEST(Descriptors, TabOnlyInAmericanAfterTheBreak) {
  const char* keys[] = {"threeball", "eightball", "nineball", "tenball", "fourteenone", "fifteenball",
                        "rupyramid", "moscowpyramid", "snooker", "carom", "caromcushion"};
  for (int32_t shots : {0, 1, 5}) {
    for (const char* key : keys) EXPECT_FALSE(Module(key).Game_IsTab(&shots)) << key;
  }
  int32_t shots = 0;
  EXPECT_FALSE(Module("american").Game_IsTab(&shots));
  shots = 1;
  EXPECT_TRUE(Module("american").Game_IsTab(&shots));
}

TEST(Descriptors, NominationAnswersOfTheGamesWithoutNominations) {
  rules::TableGeometry table = rules_test::Table(0);
  rules_test::Shot shot;
  shot.match = rules_test::NewMatch();
  for (int32_t query = 0; query <= 2; ++query) {
    for (const char* key : {"threeball", "nineball", "tenball", "fifteenball"}) {
      const core::RulePlugin& m = Module(key);
      // The same records are passed for both ball arguments, so no shot is described; the answer
      // must be false for queries 0 to 2 regardless. The fourteenone module must say true for the
      // same queries, at 0 shots and at 3.
      EXPECT_FALSE(m.Game_IsChooseSharLusa(query, shot.after, &table, &shot.match, &shot.shotCount, shot.after))
          << key;
    }
    for (int32_t shots : {0, 3}) {
      EXPECT_TRUE(Module("fourteenone").Game_IsChooseSharLusa(query, shot.after, &table, &shot.match, &shots,
                                                              shot.after));
    }
  }
}

}  // namespace
