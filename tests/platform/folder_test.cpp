/*
 * Checks how folders are listed, how names match wildcard patterns and which drives are reported,
 * using real files rather than mocks. The fixture gives each test an empty scratch folder; tests
 * fill it with Write or direct file system calls and read it back through List, which indexes the
 * result by name. The drive test works without the fixture: it points HOME at temporary paths and
 * puts the old value back before it ends.
 */
#include "platform/files/folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::FolderEntry;

class FolderListing : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id together keep tests running at the same time out of each
    // other's folder. A folder left by an earlier process with the same id is removed first.
    folder_ = fs::path(TARNVIK_TEST_TMP) / "platform" /
              (std::string(info->name()) + "." + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // With the error_code overload a failed cleanup is ignored instead of throwing out of
    // TearDown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::map<std::string, FolderEntry> List(const std::string& pattern = "*.*") {
    std::vector<FolderEntry> entries;
    EXPECT_TRUE(platform::ListFolder(folder_.string(), pattern, &entries));
    std::map<std::string, FolderEntry> byName;
    for (auto& e : entries) {
      // Checked before the assignment below, which would silently overwrite a duplicate name and
      // hide it.
      EXPECT_EQ(byName.count(e.name), 0u) << e.name;
      byName[e.name] = e;
    }
    return byName;
  }
  fs::path folder_;
};

TEST_F(FolderListing, AttributeWordsOfEachKindOfEntry) {
  fs::create_directory(folder_ / "A");
  fs::create_directory(folder_ / "b");
  fs::create_directory(folder_ / ".hidden");
  fs::create_directory(folder_ / "locked");
  fs::permissions(folder_ / "locked", fs::perms::owner_write, fs::perm_options::remove);
  Write("c.mp3", "12345");
  Write("B.MP3", "");
  Write(".dotfile", "x");
  // Opening a FIFO for reading normally waits for a writer, so a listing that opened its entries
  // could hang here.
  ASSERT_EQ(::mkfifo((folder_ / "pipe.mp3").c_str(), 0600), 0);
  // The link leads back to its own parent, so code that followed it downwards would never finish.
  fs::create_directory_symlink(folder_, folder_ / "loop");
  fs::create_symlink(folder_ / "c.mp3", folder_ / "link.mp3");
  fs::create_symlink(folder_ / "missing", folder_ / "dangling.mp3");

  auto entries = List();
  struct Case {
    const char* name;
    uint32_t attributes;
    uint64_t size;
  };
  const Case cases[] = {
      {".", platform::kAttrDirectory, 0},
      {"..", platform::kAttrDirectory, 0},
      {"A", platform::kAttrDirectory, 0},
      {"b", platform::kAttrDirectory, 0},
      {".hidden", platform::kAttrDirectory | platform::kAttrHidden, 0},
      {"locked", platform::kAttrDirectory | platform::kAttrReadOnly, 0},
      {"c.mp3", platform::kAttrArchive, 5},
      {"B.MP3", platform::kAttrArchive, 0},
      {".dotfile", platform::kAttrArchive | platform::kAttrHidden, 1},
      {"pipe.mp3", platform::kAttrSystem, 0},
      {"loop", platform::kAttrDirectory | platform::kAttrLink, 0},
      {"link.mp3", platform::kAttrArchive | platform::kAttrLink, 5},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(entries.count(c.name), 1u) << c.name;
    EXPECT_EQ(entries[c.name].attributes, c.attributes) << c.name;
    EXPECT_EQ(entries[c.name].size, c.size) << c.name;
  }
  EXPECT_EQ(entries.count("dangling.mp3"), 0u);
  // The table has 12 rows, including the two dot entries, so this also catches an entry that
  // nobody expected.
  EXPECT_EQ(entries.size(), std::size(cases));
  fs::permissions(folder_ / "locked", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(FolderListing, PatternsMatchWithLetterCase) {
  Write("game.sav", "");
  Write("GAME2.SAV", "");
  Write("savec.sav", "");
  Write("notes", "");
  Write("x.sav.bak", "");
  auto sav = List("*.sav");
  // GAME2.SAV differs in letter case, and x.sav.bak goes on after the matched part, so two names
  // remain.
  EXPECT_EQ(sav.size(), 2u);
  EXPECT_EQ(sav.count("game.sav"), 1u);
  EXPECT_EQ(sav.count("savec.sav"), 1u);
  EXPECT_EQ(List("*.*").count("notes"), 1u);

  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  // The long run of a's makes a matcher that retries every star explode in steps: the final c
  // never fits the final b.
  const Case cases[] = {
      {"a.mp3", "*.mp3", true}, {"a.MP3", "*.mp3", false},
      {"readme", "*.*", true},  {"readme", "*", true},
      {"abc", "a?c", true},     {"ac", "a?c", false},
      {"aXbXc", "a*b*c", true}, {"aXbX", "a*b*c", false},
      {"", "*", true},          {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "a*a*a*a*a*a*a*a*a*c", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
  }
}

TEST_F(FolderListing, MissingOrNonFolderCannotBeListedAndTheCapHolds) {
  // The list starts with a stale entry, so finding it empty after the failed call proves that
  // ListFolder cleared it.
  std::vector<FolderEntry> entries{FolderEntry{"stale", 0, 0}};
  EXPECT_FALSE(platform::ListFolder((folder_ / "nothing").string(), "*.*", &entries));
  EXPECT_TRUE(entries.empty());
  Write("file", "x");
  EXPECT_FALSE(platform::ListFolder((folder_ / "file").string(), "*.*", &entries));
  ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(platform::ListFolder((folder_ / "fifo").string(), "*.*", &entries));

  for (int i = 0; i < 30; ++i) {
    Write("f" + std::to_string(i), "");
  }
  // The folder holds 32 files by now. Reaching the cap shortens the list to 10 entries but still
  // counts as success.
  EXPECT_TRUE(platform::ListFolder(folder_.string(), "*.*", &entries, 10));
  EXPECT_EQ(entries.size(), 10u);
}

TEST_F(FolderListing, BackslashNamesAndLetterCaseOfFoldersResolve) {
  fs::create_directories(folder_ / "Music" / "Rock");
  Write("Music/Rock/song.mp3", "");
  std::vector<FolderEntry> entries;
  // Folder parts resolve despite backslashes and wrong letter case, while patterns stay
  // case-sensitive.
  ASSERT_TRUE(platform::ListFolder(folder_.string() + "\\music\\ROCK", "*.mp3", &entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "song.mp3");
}

TEST(FolderDrives, HomeFirstThenRootAndRootHasNoUpEntry) {
  const char* saved = std::getenv("HOME");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string keep = saved ? saved : "";
  fs::path home = fs::path(TARNVIK_TEST_TMP) / ("home." + std::to_string(::getpid()));
  fs::create_directories(home);
  // The trailing slash must be gone from the reported root.
  setenv("HOME", (home.string() + "/").c_str(), 1);
  auto drives = platform::ListDrives();
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].root, home.string());
  EXPECT_EQ(drives[1].root, "/");
  EXPECT_EQ(drives[0].kind, platform::DriveKind::Fixed);

  // A HOME that does not exist is left out, so the root moves up to the first place.
  setenv("HOME", (home / "gone").c_str(), 1);
  drives = platform::ListDrives();
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].root, "/");
  // An unset variable is restored as unset, not as an empty string.
  if (saved) {
    setenv("HOME", keep.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  fs::remove_all(home);

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(platform::ListFolder("/", "*.*", &entries));
  for (const auto& e : entries) {
    EXPECT_NE(e.name, ".");
    EXPECT_NE(e.name, "..");
  }
}

}  // namespace
