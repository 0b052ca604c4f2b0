/*
 * Runs the rule plugin loader on real shared libraries copied into a private Games folder and
 * checks what ends up in its global table. A test fills that folder, calls one of the load
 * functions and reads the table back, through GetRulePlugin or directly. Table and log callback
 * are shared by the whole process, so the fixture installs its own log before a test, then frees
 * the table and removes the callback after it. The collected lines show how many files the loader
 * complained about.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/rule_loader.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBuiltGames = fs::path(TARNVIK_RUN_DIR) / "Games";

class RuleLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the running test's name, so tests do not see each other's modules.
    root_ = fs::path(TARNVIK_TEST_TMP) / "rules_loader" /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an aborted run may have left, since a stray module would change the counts.
    fs::remove_all(root_);
    games_ = root_ / "Games";
    fs::create_directories(games_);
    core::SetRuleLoaderLog([this](const std::string& line) { log_.push_back(line); });
  }
  void TearDown() override {
    // The table is freed while the files still exist, and the log is unset because its lambda
    // holds this fixture, which is destroyed next.
    core::FreeRulePlugins();
    core::SetRuleLoaderLog(nullptr);
    fs::remove_all(root_);
  }

  // Takes the built name without extension but the target name in full, so a test can choose one
  // that does not end in .so.
  void CopyModule(const std::string& built, const std::string& as) {
    fs::copy_file(kBuiltGames / (built + ".so"), games_ / as, fs::copy_options::overwrite_existing);
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < core::GetRulePluginCount(); ++i) {
      core::RulePlugin copy;
      EXPECT_EQ(core::GetRulePlugin(i, &copy), 1);
      names.push_back(core::RulePluginGameName(copy));
    }
    return names;
  }

  fs::path root_;
  fs::path games_;
  std::vector<std::string> log_;
};

// Sorted by file name the result would be 13, 02, 01, exactly the reverse of the order by game
// name.
TEST_F(RuleLoaderTest, SortsByGameNameNotByFileName) {
  CopyModule("carom", "a_first.so");
  CopyModule("eightball", "m_middle.so");
  CopyModule("threeball", "z_last.so");
  ASSERT_EQ(core::LoadRulePluginsFrom(games_), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"01_threeball", "02_eightball", "13_carom"}));
  EXPECT_TRUE(log_.empty());
}

// Five decoys stand beside one real module, yet three log lines are expected, so not each decoy
// earns a line.
TEST_F(RuleLoaderTest, SkipsFilesThatAreNotFullModules) {
  CopyModule("nineball", "nineball.so");
  { std::ofstream(games_ / "junk.so") << "not a library at all"; }
  { std::ofstream(games_ / "empty.so"); }
  fs::copy_file(PARTIAL_MODULE_PATH, games_ / "partial.so");
  fs::create_directory(games_ / "folder.so");
  CopyModule("tenball", "tenball.so.bak");
  ASSERT_EQ(core::LoadRulePluginsFrom(games_), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"03_nineball"}));
  ASSERT_EQ(log_.size(), 3u);
  bool partialNamed = false;
  for (const std::string& line : log_) partialNamed |= line.find("partial.so") != std::string::npos;
  EXPECT_TRUE(partialNamed);
}

// With nothing loaded the table pointer is null rather than an empty array, and a missing folder
// gives the same 0 as one without modules.
TEST_F(RuleLoaderTest, NoModuleAtAllGivesZero) {
  { std::ofstream(games_ / "junk.so") << "junk"; }
  EXPECT_EQ(core::LoadRulePluginsFrom(games_), 0);
  EXPECT_EQ(core::GetRulePluginCount(), 0);
  EXPECT_EQ(core::RulePluginTable, nullptr);
  EXPECT_EQ(core::LoadRulePluginsFrom(root_ / "missing"), 0);
}

TEST_F(RuleLoaderTest, CopiesCarryTheEntryPointsButNoModule) {
  CopyModule("snooker", "snooker.so");
  ASSERT_EQ(core::LoadRulePluginsFrom(games_), 1);
  ASSERT_EQ(core::GetRulePluginCount(), 1);
  // The table entry keeps the library handle while copies get a null one, so nobody can close the
  // library through a copy.
  const core::RulePlugin& stored = core::RulePluginTable[0];
  EXPECT_NE(stored.module, nullptr);
  EXPECT_EQ(stored.loaded, 1);

  core::RulePlugin copy;
  ASSERT_EQ(core::GetRulePlugin(0, &copy), 1);
  EXPECT_EQ(copy.module, nullptr);
  EXPECT_EQ(copy.loaded, 1);
  EXPECT_EQ(copy.Game_Recalc, stored.Game_Recalc);
  EXPECT_EQ(copy.Game_IsEnd, stored.Game_IsEnd);
  EXPECT_EQ(copy.Game_GetCountShar(), 22);

  core::RulePlugin untouched;
  // A marker value: with one module loaded, indexes 1 and -1 are out of range and must leave the
  // output as it was.
  untouched.loaded = 7;
  EXPECT_EQ(core::GetRulePlugin(1, &untouched), 0);
  EXPECT_EQ(core::GetRulePlugin(-1, &untouched), 0);
  EXPECT_EQ(untouched.loaded, 7);
  EXPECT_EQ(core::GetRulePlugin(0, nullptr), 0);
}

TEST_F(RuleLoaderTest, ReloadAndFree) {
  CopyModule("carom", "carom.so");
  ASSERT_EQ(core::LoadRulePluginsFrom(games_), 1);
  CopyModule("threeball", "threeball.so");
  // The second load replaces the table instead of adding to it: two files give 2 entries, where
  // appending would give 3.
  ASSERT_EQ(core::LoadRulePluginsFrom(games_), 1);
  EXPECT_EQ(core::GetRulePluginCount(), 2);
  EXPECT_LT(core::CompareRulePlugins(&core::RulePluginTable[0], &core::RulePluginTable[1]), 0);
  core::FreeRulePlugins();
  EXPECT_EQ(core::GetRulePluginCount(), 0);
  EXPECT_EQ(core::RulePluginTable, nullptr);
}

TEST_F(RuleLoaderTest, GamesFolderOfTheCurrentFolder) {
  CopyModule("tenball", "tenball.so");
  { std::ofstream(games_ / "junk.so") << "junk"; }
  const fs::path previous = fs::current_path();
  // The current folder belongs to the whole process, so it is put back below. The checks in
  // between are EXPECTs, so a failed one still lets the test reach that line.
  fs::current_path(root_);
  EXPECT_EQ(core::CountRulePlugins(), 1);
  core::RulePlugin one;
  EXPECT_EQ(core::LoadRulePlugin("tenball.so", &one), 1);
  EXPECT_NE(one.module, nullptr);
  // Seen from Games, this path leads to the same existing file, so the expected 0 is not a case of
  // a missing file.
  EXPECT_EQ(core::LoadRulePlugin("../Games/tenball.so", &one), 0);
  EXPECT_EQ(core::LoadRulePlugin("missing.so", &one), 0);
  EXPECT_EQ(core::LoadRulePlugins(), 1);
  fs::current_path(previous);
  EXPECT_EQ(Names(), (std::vector<std::string>{"04_tenball"}));
}

TEST_F(RuleLoaderTest, GameNamesAreCutToTheirBuffer) {
  core::RulePlugin plugin;
  ASSERT_EQ(core::LoadRulePluginFile(LONG_NAME_MODULE_PATH, &plugin), 1);
  char buffer[rules::kGameNameBytes];
  // The fill shows where writing stops: 49 characters and the terminator take indexes 0 to 49, so
  // index 50 must still hold 'q'.
  std::memset(buffer, 'q', sizeof(buffer));
  EXPECT_EQ(plugin.Game_GetGameName(buffer), 49);
  EXPECT_EQ(std::strlen(buffer), 49u);
  EXPECT_EQ(buffer[50], 'q');
  // This module was loaded into a local record, not the table, so the test closes its handle
  // itself.
  dlclose(plugin.module);

  ASSERT_EQ(core::LoadRulePluginsFrom(kBuiltGames), 1);
  for (int i = 0; i < core::GetRulePluginCount(); ++i) {
    std::memset(buffer, 'q', sizeof(buffer));
    const int n = core::RulePluginTable[i].Game_GetGameName(buffer);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer)));
    EXPECT_LT(n, 50);
  }
}

// The names skip 07 and 12, so a game's number does not give its index: 08_rupyramid sits at index
// 6.
TEST_F(RuleLoaderTest, TheTwelveBuiltModulesInGameOrder) {
  ASSERT_EQ(core::LoadRulePluginsFrom(kBuiltGames), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{
                         "01_threeball", "02_eightball", "03_nineball", "04_tenball", "05_fourteenone",
                         "06_fifteenball", "08_rupyramid", "09_moscowpyramid", "10_american", "11_snooker",
                         "13_carom", "14_caromcushion"}));
  EXPECT_TRUE(log_.empty());
}

}  // namespace
