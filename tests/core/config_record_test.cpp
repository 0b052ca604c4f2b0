#include "core/config_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "restricted_folder.h"
#include "test_folder.h"

using core::ConfigRecord;

namespace {

class SettingsRecord : public TestFolder {
 protected:
  void SetUp() override {
    TestFolder::SetUp();
    std::snprintf(core::StartDirectory, sizeof core::StartDirectory, "%s", folder_.c_str());
    core::SetConfigFileName("Tarnvik");
    // Run from another folder: the record must use the start folder.
    std::filesystem::create_directories("elsewhere");
    std::filesystem::current_path("elsewhere");
  }
  void TearDown() override {
    core::StartDirectory[0] = '\0';
    core::SetConfigFileName("config");
    TestFolder::TearDown();
  }
  std::string SettingsFile() const { return (folder_ / "Tarnvik.bin").string(); }

  static void ExpectDefaults(const ConfigRecord& r, const char* first, const char* second) {
    EXPECT_EQ(r.DisplayWidth, 0u);
    EXPECT_EQ(r.DisplayHeight, 0u);
    EXPECT_EQ(r.DisplayFormat, 22u);
    EXPECT_EQ(r.SoundOn, 1);
    EXPECT_EQ(r.SoundVolume, 0);
    EXPECT_EQ(r.MusicVolume, 5000);
    EXPECT_EQ(r.ComputerLevel, 3);
    EXPECT_EQ(r.Points, 20);
    EXPECT_EQ(r.Frames, 3);
    EXPECT_STREQ(r.NamePlayer1.CStr(), first);
    EXPECT_STREQ(r.NameNetHost.CStr(), first);
    EXPECT_STREQ(r.NameNetOwn.CStr(), first);
    EXPECT_STREQ(r.NamePlayer2.CStr(), second);
    EXPECT_STREQ(r.NameNetJoiner.CStr(), second);
    EXPECT_STREQ(r.NamePlayer2Human.CStr(), second);
  }

  // Only the settings file and the folder we stand in exist in the start folder.
  void ExpectNothingElse() const {
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "Tarnvik.bin" || name == "elsewhere") << name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "elsewhere"));
  }
};

}  // namespace

TEST_F(SettingsRecord, FirstStartWritesTheDefaults) {
  auto before = std::filesystem::current_path();
  ConfigRecord record;
  EXPECT_FALSE(record.LoadOrDefaults("Anna", "Bert"));
  ExpectDefaults(record, "Anna", "Bert");
  EXPECT_EQ(std::filesystem::current_path(), before);
  ASSERT_EQ(std::filesystem::file_size(SettingsFile()), 1636u);
  ExpectNothingElse();

  std::string bytes = ReadFile(SettingsFile());
  int32_t format;
  std::memcpy(&format, bytes.data() + 12, 4);
  EXPECT_EQ(format, 22);
  EXPECT_STREQ(bytes.data() + 36, "Anna");
  EXPECT_STREQ(bytes.data() + 36 + 260 * 4, "Bert");
}

TEST_F(SettingsRecord, EachStoreKeepsTheOthersChanges) {
  {
    ConfigRecord options;
    options.LoadOrDefaults("Player1", "Player2");
    options.MusicVolume = 1234;
    options.Quality = 1;
    ASSERT_TRUE(options.Write());
  }
  {
    ConfigRecord names;
    EXPECT_TRUE(names.LoadOrDefaults("Player1", "Player2"));
    names.NamePlayer1 = "Clara";
    ASSERT_TRUE(names.Write());
  }
  ConfigRecord record;
  EXPECT_TRUE(record.Read());
  EXPECT_EQ(record.MusicVolume, 1234);
  EXPECT_EQ(record.Quality, 1);
  EXPECT_STREQ(record.NamePlayer1.CStr(), "Clara");
}

TEST_F(SettingsRecord, BadFilesGiveTheDefaults) {
  ConfigRecord good;
  good.SetDefaults("Good1", "Good2");
  good.MusicVolume = 777;
  std::string valid(reinterpret_cast<const char*>(&good), sizeof good);

  std::string unterminated = valid;
  std::memset(unterminated.data() + 296, 'x', 260);
  std::string badLevel = valid;
  int32_t nine = 9;
  std::memcpy(badLevel.data() + 1608, &nine, 4);
  std::string badTable = valid;
  std::memcpy(badTable.data() + 1624, &nine, 4);

  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short", valid.substr(0, 100)},
      {"one byte short", valid.substr(0, 1635)},
      {"long", valid + "x"},
      {"unterminated name", unterminated},
      {"computer level 9", badLevel},
      {"table type 9", badTable},
      {"noise", std::string(1636, '\xA5')},
  };
  for (const Case& c : cases) {
    WriteFile(SettingsFile(), c.bytes);
    ConfigRecord record;
    EXPECT_FALSE(record.LoadOrDefaults("Anna", "Bert")) << c.what;
    ExpectDefaults(record, "Anna", "Bert");
    EXPECT_EQ(std::filesystem::file_size(SettingsFile()), 1636u) << c.what;
    ExpectNothingElse();
  }

  WriteFile(SettingsFile(), valid);
  ConfigRecord record;
  EXPECT_TRUE(record.LoadOrDefaults("Anna", "Bert"));
  EXPECT_EQ(record.MusicVolume, 777);
  EXPECT_STREQ(record.NamePlayer1.CStr(), "Good1");
}

TEST_F(SettingsRecord, UnwritableFileLeavesDefaultsInMemory) {
  std::filesystem::create_directory(SettingsFile());  // a folder where the file should be
  ConfigRecord record;
  EXPECT_FALSE(record.LoadOrDefaults("Anna", "Bert"));
  ExpectDefaults(record, "Anna", "Bert");
  EXPECT_FALSE(record.Write());
  EXPECT_TRUE(std::filesystem::is_directory(SettingsFile()));
}

TEST_F(SettingsRecord, ReadOnlyFolderFailsQuietly) {
  auto check = [&] {
    ConfigRecord record;
    EXPECT_FALSE(record.LoadOrDefaults("Anna", "Bert"));
    ExpectDefaults(record, "Anna", "Bert");
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
  };
  // A read-only mount holds for root too; permissions are the fallback
  // where no mount namespace can be made.
  const std::string reason =
      RunWithRestrictedFolder(folder_.string(), Restriction::ReadOnly, check);
  if (reason.empty()) {
    return;
  }
  if (::geteuid() == 0) {
    GTEST_SKIP() << "no read-only folder for root here: " << reason;
  }
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  check();
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

// A record that differs from the defaults in one field.
static std::string GoodRecordBytes(int32_t music) {
  ConfigRecord good;
  good.SetDefaults("Good1", "Good2");
  good.MusicVolume = music;
  return std::string(reinterpret_cast<const char*>(&good), sizeof good);
}

TEST_F(SettingsRecord, FullDiskKeepsTheGoodSettings) {
  const std::string reason =
      RunWithRestrictedFolder(folder_.string(), Restriction::SmallFileSystem, [&] {
        ConfigRecord good;
        good.SetDefaults("Good1", "Good2");
        good.MusicVolume = 777;
        ASSERT_TRUE(good.Write());
        ASSERT_TRUE(FillFileSystem(folder_.string()));
        ConfigRecord changed = good;
        changed.MusicVolume = 1;
        std::string error;
        EXPECT_FALSE(changed.Write(&error));
        EXPECT_NE(error.find("No space"), std::string::npos) << error;
        ConfigRecord back;
        EXPECT_TRUE(back.LoadOrDefaults("Anna", "Bert"));
        EXPECT_EQ(back.MusicVolume, 777);
        EXPECT_EQ(ReadFile(SettingsFile()), GoodRecordBytes(777));
      });
  if (!reason.empty()) GTEST_SKIP() << "no file system of our own here: " << reason;
}

TEST_F(SettingsRecord, ReadOnlySettingsFileStaysAsItIs) {
  WriteFile(SettingsFile(), GoodRecordBytes(777));
  // The permission bits hold for root too: the record never replaces a
  // file its owner made read-only.
  std::filesystem::permissions(SettingsFile(), std::filesystem::perms::owner_read);
  ConfigRecord record;
  EXPECT_TRUE(record.LoadOrDefaults("Anna", "Bert"));
  EXPECT_EQ(record.MusicVolume, 777);
  record.MusicVolume = 5;
  std::string error;
  EXPECT_FALSE(record.Write(&error));
  EXPECT_NE(error.find("read-only"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(SettingsFile()), GoodRecordBytes(777));

  WriteFile("garbled", std::string(100, 'x'));
  std::filesystem::remove(SettingsFile());
  std::filesystem::copy_file("garbled", SettingsFile());
  std::filesystem::permissions(SettingsFile(), std::filesystem::perms::owner_read);
  EXPECT_FALSE(record.LoadOrDefaults("Anna", "Bert"));
  ExpectDefaults(record, "Anna", "Bert");
  EXPECT_EQ(ReadFile(SettingsFile()), std::string(100, 'x'));
  std::filesystem::remove("garbled");
}

TEST_F(SettingsRecord, LinkedSettingsFileIsReplacedNotWrittenThrough) {
  const auto target = folder_ / "elsewhere" / "target.bin";
  WriteFile(target.string(), GoodRecordBytes(777));
  std::filesystem::create_symlink(target, SettingsFile());
  ConfigRecord record;
  EXPECT_TRUE(record.LoadOrDefaults("Anna", "Bert"));
  EXPECT_EQ(record.MusicVolume, 777);
  record.MusicVolume = 5;
  ASSERT_TRUE(record.Write());
  EXPECT_FALSE(std::filesystem::is_symlink(SettingsFile()));
  EXPECT_EQ(ReadFile(target.string()), GoodRecordBytes(777));
  EXPECT_EQ(ReadFile(SettingsFile()), GoodRecordBytes(5));
  std::filesystem::remove(target);
}

TEST_F(SettingsRecord, FifoSettingsFileNeverBlocks) {
  ASSERT_EQ(::mkfifo(SettingsFile().c_str(), 0600), 0);
  auto loading = std::async(std::launch::async, [] {
    ConfigRecord record;
    return record.LoadOrDefaults("Anna", "Bert");
  });
  const bool finished = loading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!finished) std::ofstream(SettingsFile()) << "unblock";  // ends the wait, never for ever
  ASSERT_TRUE(finished) << "reading the settings waited on a FIFO";
  EXPECT_FALSE(loading.get());
  ConfigRecord record;
  record.SetDefaults("Anna", "Bert");
  std::string error;
  EXPECT_FALSE(record.Write(&error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_fifo(SettingsFile()));
}

TEST(SettingsFileName, CaptionIsCutAndKeptInsideTheFolder) {
  struct Case {
    const char* caption;
    const char* name;
  } cases[] = {
      {"Tarnvik", "Tarnvik.bin"},
      {"", ".bin"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz0.bin"},
      {"../../etc/x", ".._.._etc_x.bin"},
      {"C:\\x", "C__x.bin"},
  };
  for (const Case& c : cases) {
    core::SetConfigFileName(c.caption);
    EXPECT_STREQ(core::ConfigFileName, c.name);
  }
  core::SetConfigFileName("config");
}
