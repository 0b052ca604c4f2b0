// The game list: families from the Type keys, games in rule-module order
// matched to the Level keys, tables from the Table keys; the real twelve
// modules against the real menu.xml.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/rule_loader.h"
#include "core/settings_tree.h"
#include "screens/game_catalog.h"

using namespace screens;

namespace {

// Fake modules: family and tables per index.
struct FakeModule {
  // Index into the families named by the Type keys, from 0; tests also use values outside them.
  int family;
  int tableCount;
  int firstTable;
  uint8_t target;
};
// The position in this list is the module's plugin index. The fake callbacks capture nothing and
// read their data from these globals.
std::vector<FakeModule> modules;
int current = 0;
std::map<std::string, std::string> names;
std::vector<std::string> logLines;

int GetName(const char* key, core::FixedString* out) {
  auto it = names.find(key);
  if (it == names.end()) return 0;
  *out = it->second.c_str();
  return 1;
}

int GetPlugin(int index, core::RulePlugin* out) {
  // Returning 0 past the last module is how the list of modules ends.
  if (index < 0 || index >= static_cast<int>(modules.size())) return 0;
  *out = core::RulePlugin();
  // Each call binds the module the catalog asks for next.
  current = index;
  // These functions answer for the module fetched last, even through an older binding, so they
  // must be called before the next GetPlugin.
  out->Game_GetGameType = [] { return modules[static_cast<size_t>(current)].family; };
  out->Game_GetTables = [](int32_t* count, int32_t* ids) {
    const FakeModule& m = modules[static_cast<size_t>(current)];
    *count = m.tableCount;
    // At most nine ids are written although the count is reported uncut, so a test can claim 40
    // tables without overrunning the caller's array.
    for (int i = 0; i < m.tableCount && i < 9; ++i) ids[i] = m.firstTable + i;
  };
  out->Game_GetOchkFol = [](uint8_t* a, uint8_t* b, uint8_t* t) {
    *a = *b = 1;
    *t = modules[static_cast<size_t>(current)].target;
  };
  return 1;
}

CatalogSource Source() {
  CatalogSource s;
  s.getName = GetName;
  s.getPlugin = GetPlugin;
  s.log = [](const char* line) { logLines.push_back(line); };
  return s;
}

std::string Key(const char* group, int n) {
  // Key("Type", 2) gives the select-game key followed by ".Type.Type2".
  return std::string(kSelectGameKey) + "." + group + "." + group + std::to_string(n);
}

void Names(int families, int games, int tables) {
  // Old names go first, so each call leaves exactly the given keys, numbered from 1 without gaps.
  names.clear();
  for (int k = 1; k <= families; ++k) names[Key("Type", k)] = "Family" + std::to_string(k);
  for (int i = 1; i <= games; ++i) names[Key("Level", i)] = "Game" + std::to_string(i);
  for (int t = 1; t <= tables; ++t) names[Key("Table", t)] = "Table" + std::to_string(t);
}

}  // namespace

TEST(GameCatalog, GamesGoToTheirFamilyInModuleOrder) {
  // Each row is family, table count, first table id and target. Modules 0, 2 and 5 belong to
  // family 0.
  modules = {{0, 2, 0, 0}, {1, 2, 2, 0}, {0, 2, 0, 1}, {3, 3, 6, 0}, {2, 2, 4, 1}, {0, 1, 0, 0}};
  Names(4, 6, 9);
  GameCatalog c = BuildGameCatalog(Source());
  ASSERT_EQ(c.familyNames.size(), 4u);
  EXPECT_STREQ(c.familyNames[2].CStr(), "Family3");
  EXPECT_EQ(c.gameCount, 6);
  ASSERT_EQ(c.families[0].size(), 3u);
  EXPECT_EQ(c.families[0][0].pluginIndex, 0);
  EXPECT_EQ(c.families[0][1].pluginIndex, 2);
  EXPECT_EQ(c.families[0][2].pluginIndex, 5);
  // Level keys count from 1 and modules from 0, so module 2 takes its name from Level3.
  EXPECT_STREQ(c.families[0][1].name.CStr(), "Game3");
  EXPECT_EQ(c.families[0][1].targetScore, 1);
  ASSERT_EQ(c.families[3].size(), 1u);
  EXPECT_EQ(c.families[3][0].tableCount, 3);
  // Module 3 starts at table 6 and has three, so its ids are 6, 7 and 8; id 8 is named by Table9.
  EXPECT_EQ(c.families[3][0].tableIds[2], 8);
  EXPECT_STREQ(c.TableName(8).CStr(), "Table9");
  EXPECT_STREQ(c.TableName(9).CStr(), "");
  // Null for a row past the family's three games, for a negative family and for a family past the
  // fourth.
  EXPECT_EQ(c.Entry(0, 3), nullptr);
  EXPECT_EQ(c.Entry(-1, 0), nullptr);
  EXPECT_EQ(c.Entry(4, 0), nullptr);
}

TEST(GameCatalog, ListsEndAtTheFirstMissingKeyOrModule) {
  // Three modules stay in place while the keys vary: the shorter of the two lists sets the number
  // of games.
  modules = {{0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}};
  Names(1, 2, 0);
  EXPECT_EQ(BuildGameCatalog(Source()).gameCount, 2) << "two Level keys";
  Names(1, 5, 0);
  EXPECT_EQ(BuildGameCatalog(Source()).gameCount, 3) << "three modules";
  Names(0, 5, 5);
  GameCatalog none = BuildGameCatalog(Source());
  EXPECT_EQ(none.gameCount, 0) << "no families: nothing";
  EXPECT_TRUE(none.tableNames.empty());
}

TEST(GameCatalog, AModuleOutsideTheFamiliesIsLeftOutWithALogLine) {
  // Only families 0 and 1 have names, so modules 1 and 2, with families 7 and -1, are dropped with
  // one log line each.
  modules = {{0, 1, 0, 0}, {7, 1, 0, 0}, {-1, 1, 0, 0}, {1, 1, 0, 0}};
  Names(2, 4, 1);
  logLines.clear();
  GameCatalog c = BuildGameCatalog(Source());
  EXPECT_EQ(c.gameCount, 2);
  EXPECT_EQ(c.families[1][0].pluginIndex, 3) << "the later games keep their module index";
  EXPECT_EQ(logLines.size(), 2u);
}

TEST(GameCatalog, TableCountsAndIdsAreCut) {
  // A count of 40 is cut to 9 and -5 is raised to 0. The third module asks for ids 7, 8 and 9; the
  // last is outside 0 to 8 and becomes 0.
  modules = {{0, 40, 0, 0}, {0, -5, 0, 0}, {0, 3, 7, 0}};
  Names(1, 3, 9);
  GameCatalog c = BuildGameCatalog(Source());
  EXPECT_EQ(c.families[0][0].tableCount, 9);
  EXPECT_EQ(c.families[0][1].tableCount, 0);
  EXPECT_EQ(c.families[0][2].tableIds[2], 0) << "id 9 is no table";
}

TEST(GameCatalog, EachModuleHasItsOwnPicture) {
  EXPECT_EQ(GamePictureNumber(0), 1);
  EXPECT_EQ(GamePictureNumber(1), 2);
  EXPECT_EQ(GamePictureNumber(2), 3);
  EXPECT_EQ(GamePictureNumber(3), 4);
  EXPECT_EQ(GamePictureNumber(11), 12);
}

// The twelve built modules and the shipped menu.xml agree: every module is
// listed once, under the family its descriptor gives, in module order.
TEST(GameCatalog, TheTwelveModulesAndMenuXml) {
  std::filesystem::path run(TARNVIK_RUN_DIR);
  if (!std::filesystem::exists(run / "Games")) GTEST_SKIP() << "no built modules";
  ASSERT_EQ(core::LoadRulePluginsFrom(run / "Games"), 1);
  core::XmlTree tree;
  ASSERT_TRUE(tree.Load((std::string(TARNVIK_SOURCE_DIR) + "/data/menu.xml").c_str()));
  // The global points at a local tree, so it is set just for the build and cleared before the tree
  // goes out of scope.
  core::TheMenuXml = &tree;
  GameCatalog c = BuildGameCatalog(DefaultCatalogSource());
  core::TheMenuXml = nullptr;
  EXPECT_EQ(c.gameCount, 12);
  EXPECT_EQ(c.familyNames.size(), 4u);
  EXPECT_EQ(c.tableNames.size(), 9u);
  std::vector<int> seen;
  for (size_t f = 0; f < c.families.size(); ++f) {
    // Starts again for each family; -1 lets module 0 come first.
    int last = -1;
    for (const GameEntry& e : c.families[f]) {
      core::RulePlugin p;
      ASSERT_EQ(core::GetRulePlugin(e.pluginIndex, &p), 1);
      EXPECT_EQ(p.Game_GetGameType(), static_cast<int>(f));
      EXPECT_GT(e.pluginIndex, last) << "module order within a family";
      last = e.pluginIndex;
      EXPECT_GT(e.tableCount, 0);
      seen.push_back(e.pluginIndex);
    }
  }
  // Indices rise strictly within a family and each module reports the family it is listed under,
  // so none can repeat: twelve entries are twelve different modules.
  EXPECT_EQ(seen.size(), 12u);
  core::FreeRulePlugins();
}
