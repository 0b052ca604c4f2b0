/*
 * Drives ConfigRecord through its file: each test puts something at the settings path, loads it
 * with LoadOrDefaults or Read, and checks the record in memory, the returned flag or message, and
 * what is left on disk. The file is the record's raw bytes, 1636 in all, so tests forge good and
 * bad files by copying a record into a string and patching it at byte offsets. The fixture points
 * the global start folder and file name at a test folder, then moves the process elsewhere. The
 * later tests put a folder, a link, a FIFO or a read-only file in the way.
 */
#include "core/config_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <string>

#include "restricted_folder.h"
#include "test_folder.h"

using core::ConfigRecord;

namespace {

// The start folder and the file name are globals of core, so the fixture has to set them before a
// record is loaded and put them back afterwards.
class SettingsRecord : public TestFolder {
 protected:
  // The base class goes first because folder_ is copied into StartDirectory here. The relative
  // "elsewhere" is made inside that folder, where ExpectNothingElse looks for it.
  void SetUp() override {
    TestFolder::SetUp();
    std::snprintf(core::StartDirectory, sizeof core::StartDirectory, "%s", folder_.c_str());
    core::SetConfigFileName("Tarnvik");
    // Run from another folder: the record must use the start folder.
    std::filesystem::create_directories("elsewhere");
    std::filesystem::current_path("elsewhere");
  }
  // An empty start folder and the name "config" are put back so that later tests in the same
  // process don't inherit the test folder's path.
  void TearDown() override {
    core::StartDirectory[0] = '\0';
    core::SetConfigFileName("config");
    TestFolder::TearDown();
  }
  std::string SettingsFile() const { return (folder_ / "Tarnvik.bin").string(); }

  // The two names are spread over six slots: first goes to NamePlayer1, NameNetHost and
  // NameNetOwn, second to the other three. Several numeric defaults are not zero, so a record that
  // was merely cleared fails here. EXPECT is used throughout, so one run reports each wrong field.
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
    // A leftover beside the settings file fails here, and so does a file written relative to the
    // current folder instead of the start folder.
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
  // Starts with text so that the empty string below proves LoadOrDefaults cleared it.
  std::string note = "unset";
  // False means the defaults were used, not that saving failed: the file is expected to exist
  // right after this call.
  EXPECT_FALSE(record.LoadOrDefaults("Anna", "Bert", &note));
  EXPECT_EQ(note, "") << "a missing file is no news";
  ExpectDefaults(record, "Anna", "Bert");
  EXPECT_EQ(std::filesystem::current_path(), before);
  // Has to be an ASSERT, since the reads below go to fixed offsets as far as 1076 and beyond.
  ASSERT_EQ(std::filesystem::file_size(SettingsFile()), 1636u);
  ExpectNothingElse();

  // Checks the layout on disk without going through the struct. The first name slot starts at 36
  // and each slot takes 260 bytes, so the fifth starts at 36 + 4 * 260 = 1076 and holds the second
  // name. Moving a field would make existing settings files unreadable, and this is where it
  // shows.
  std::string bytes = ReadFile(SettingsFile());
  int32_t format;
  std::memcpy(&format, bytes.data() + 12, 4);
  EXPECT_EQ(format, 22);
  EXPECT_STREQ(bytes.data() + 36, "Anna");
  EXPECT_STREQ(bytes.data() + 36 + 260 * 4, "Bert");
}

// Write stores the whole record, not just the changed fields. Changes made through another record
// survive only because each one loads the file before it edits and writes.
TEST_F(SettingsRecord, EachStoreKeepsTheOthersChanges) {
  {
    ConfigRecord options;
    // The result is not checked: no file exists yet, so this call makes one from the defaults.
    options.LoadOrDefaults("Player1", "Player2");
    options.MusicVolume = 1234;
    options.Quality = 1;
    ASSERT_TRUE(options.Write());
  }
  {
    // A fresh record, so the music volume and quality checked at the end can only have come
    // through the file.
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
  // The record's memory is the file format, so these bytes are a valid settings file and a base
  // for the damaged ones.
  std::string valid(reinterpret_cast<const char*>(&good), sizeof good);

  std::string unterminated = valid;
  // Offset 296 is 36 + 260, the second name slot. All 260 bytes are filled, which leaves no
  // terminator in it.
  std::memset(unterminated.data() + 296, 'x', 260);
  std::string badLevel = valid;
  // One number serves both fields, as 9 lies above the highest computer level, 3, and the highest
  // table type, 8.
  int32_t nine = 9;
  std::memcpy(badLevel.data() + 1608, &nine, 4);
  std::string badTable = valid;
  std::memcpy(badTable.data() + 1624, &nine, 4);

  // The cases fall into two groups: wrong lengths, such as 1635 and 1637 bytes, and files of
  // exactly 1636 bytes whose contents break a rule. The second group gets past a size check and
  // has to be caught field by field.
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
    // Written anew for each case, because the load before it replaced the file with the defaults.
    WriteFile(SettingsFile(), c.bytes);
    ConfigRecord record;
    std::string note;
    EXPECT_FALSE(record.LoadOrDefaults("Anna", "Bert", &note)) << c.what;
    EXPECT_EQ(note, "damaged settings file replaced by the defaults") << c.what;
    ExpectDefaults(record, "Anna", "Bert");
    // The damaged file must be replaced on disk too, so the next start finds a whole record.
    EXPECT_EQ(std::filesystem::file_size(SettingsFile()), 1636u) << c.what;
    ExpectNothingElse();
  }

  // The unpatched bytes load, so the refusals above come from the single edits and not from the
  // way the file was forged.
  WriteFile(SettingsFile(), valid);
  ConfigRecord record;
  EXPECT_TRUE(record.LoadOrDefaults("Anna", "Bert"));
  EXPECT_EQ(record.MusicVolume, 777);
  EXPECT_STREQ(record.NamePlayer1.CStr(), "Good1");
}

// A record that differs from the defaults in one field.
static std::string GoodRecordBytes(int32_t music) {
  // Serves both as file contents and as the expected result of byte-for-byte comparisons. That
  // works only while SetDefaults gives the same bytes each time, including those behind the name
  // terminators.
  ConfigRecord good;
  good.SetDefaults("Good1", "Good2");
  good.MusicVolume = music;
  return std::string(reinterpret_cast<const char*>(&good), sizeof good);
}

// Each range check at its edges: the last value inside is read back as it
// was, the first one outside gives the defaults.
TEST_F(SettingsRecord, EveryRangeHoldsAtItsEdges) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kRow = 1 << 20;  // the largest list row or module index
  // Low and high are the last accepted values, not the first refused ones. The offset lets one
  // loop patch and read back any of these fields as four raw bytes.
  struct Range {
    const char* field;
    size_t offset;
    int32_t low, high;  // the last values inside
  } ranges[] = {
      {"quality", offsetof(ConfigRecord, Quality), 0, 1},
      {"sound on", offsetof(ConfigRecord, SoundOn), 0, 1},
      {"sound volume", offsetof(ConfigRecord, SoundVolume), -10000, 10000},
      {"music volume", offsetof(ConfigRecord, MusicVolume), 0, 10000},
      {"rule module", offsetof(ConfigRecord, RuleModule), -1, kRow},
      {"game family", offsetof(ConfigRecord, GameFamily), -1, kRow},
      {"computer plays", offsetof(ConfigRecord, ComputerPlays), 0, 1},
      {"computer level", offsetof(ConfigRecord, ComputerLevel), 1, 3},
      {"game list row", offsetof(ConfigRecord, GameListIndex), -1, kRow},
      {"points", offsetof(ConfigRecord, Points), 0, kMax},
      {"frames", offsetof(ConfigRecord, Frames), 0, kMax},
      {"table type", offsetof(ConfigRecord, TableType), 0, 8},
      {"table list row", offsetof(ConfigRecord, TableListIndex), -1, kRow},
  };
  // 777 is inside the music range and differs from the default 5000, so it tells a loaded record
  // from a defaulted one.
  const std::string valid = GoodRecordBytes(777);
  for (const Range& r : ranges) {
    // Held in 64 bits so that one step past high can't overflow. For the table type the edges are
    // -1 refused, 0 and 8 kept, 9 refused. For points the upper one would be 2147483648, which the
    // field can't hold, so three edges remain.
    struct Edge {
      int64_t value;
      bool inside;
    } edges[] = {{int64_t{r.low} - 1, false},
                 {r.low, true},
                 {r.high, true},
                 {int64_t{r.high} + 1, false}};
    for (const Edge& e : edges) {
      if (e.value > kMax) continue;  // no value past the type's own end
      SCOPED_TRACE(std::string(r.field) + " " + std::to_string(e.value));
      const int32_t value = static_cast<int32_t>(e.value);
      std::string bytes = valid;
      std::memcpy(bytes.data() + r.offset, &value, 4);
      WriteFile(SettingsFile(), bytes);
      ConfigRecord record;
      EXPECT_EQ(record.LoadOrDefaults("Anna", "Bert"), e.inside);
      int32_t back;
      std::memcpy(&back, reinterpret_cast<const char*>(&record) + r.offset, 4);
      if (e.inside) {
        EXPECT_EQ(back, value);
        // A neighbouring field must come through unchanged as well. When the music volume is
        // itself under test, it holds the edge value instead of 777.
        EXPECT_EQ(record.MusicVolume, r.offset == offsetof(ConfigRecord, MusicVolume) ? value : 777);
      } else {
        ExpectDefaults(record, "Anna", "Bert");
      }
    }
  }
}

// A name slot holds 259 bytes and its terminator: a terminator in the last
// byte is a good name, none at all is not.
TEST_F(SettingsRecord, EveryNameSlotHoldsAtItsEdge) {
  const size_t slots[] = {offsetof(ConfigRecord, NamePlayer1),   offsetof(ConfigRecord, NamePlayer2),
                          offsetof(ConfigRecord, NameNetHost),   offsetof(ConfigRecord, NameNetJoiner),
                          offsetof(ConfigRecord, NamePlayer2Human), offsetof(ConfigRecord, NameNetOwn)};
  const std::string valid = GoodRecordBytes(777);
  for (size_t slot : slots) {
    // For the slot at 36, bytes 36 to 295 are filled. With the terminator at 295 the name is 259
    // long and accepted; without it the record is refused, even though a zero may follow in a
    // later field.
    for (bool terminated : {true, false}) {
      SCOPED_TRACE(std::to_string(slot) + (terminated ? " 259 bytes" : " 260 bytes"));
      std::string bytes = valid;
      std::memset(bytes.data() + slot, 'n', 260);
      if (terminated) bytes[slot + 259] = '\0';
      WriteFile(SettingsFile(), bytes);
      ConfigRecord record;
      EXPECT_EQ(record.LoadOrDefaults("Anna", "Bert"), terminated);
      // Read as a string only when terminated; in the other case the record must already hold the
      // defaults.
      const char* name = reinterpret_cast<const char*>(&record) + slot;
      if (terminated) {
        EXPECT_EQ(std::string(name), std::string(259, 'n'));
      } else {
        ExpectDefaults(record, "Anna", "Bert");
      }
    }
  }
}

// Something that is no regular file must be neither read nor replaced. The caller still gets
// usable defaults, and the message says the path was left alone instead of claiming a replacement.
TEST_F(SettingsRecord, UnwritableFileLeavesDefaultsInMemory) {
  std::filesystem::create_directory(SettingsFile());  // a folder where the file should be
  ConfigRecord record;
  std::string note;
  EXPECT_FALSE(record.LoadOrDefaults("Anna", "Bert", &note));
  EXPECT_NE(note.find("left as it is (not a regular file"), std::string::npos) << note;
  EXPECT_EQ(note.find("replaced"), std::string::npos) << note;
  ExpectDefaults(record, "Anna", "Bert");
  // A direct Write is refused as well, not only the one LoadOrDefaults might try.
  EXPECT_FALSE(record.Write());
  EXPECT_TRUE(std::filesystem::is_directory(SettingsFile()));
}

TEST_F(SettingsRecord, ReadOnlyFolderFailsQuietly) {
  // Kept as a lambda because it runs either inside the restricted folder or, when that can't be
  // set up, directly under changed permissions.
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
  // An empty reason means the check has run under the restriction, so the fallback is not needed.
  if (reason.empty()) {
    return;
  }
  // Root may write despite the permission bits, so the fallback would prove nothing.
  if (::geteuid() == 0) {
    GTEST_SKIP() << "no read-only folder for root here: " << reason;
  }
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  check();
  // Given back so that the test folder can be emptied afterwards: removing entries needs write
  // permission on the folder.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

TEST_F(SettingsRecord, FullDiskKeepsTheGoodSettings) {
  // The good record is written while there is room, then the file system is filled and a second
  // Write has to fail. A Write that emptied the old file before storing the new bytes would lose
  // the 777 here.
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
        // Compared after the load, so neither the failed Write nor LoadOrDefaults may have touched
        // a byte.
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

  // The settings file can't simply be overwritten now that it is read-only. Removing it needs
  // write permission on the folder only, so the damaged contents are prepared under another name
  // and copied in.
  WriteFile("garbled", std::string(100, 'x'));
  std::filesystem::remove(SettingsFile());
  std::filesystem::copy_file("garbled", SettingsFile());
  std::filesystem::permissions(SettingsFile(), std::filesystem::perms::owner_read);
  std::string note;
  // The record still holds music volume 5 from above, so this also shows that LoadOrDefaults
  // overwrites old contents when it falls back.
  EXPECT_FALSE(record.LoadOrDefaults("Anna", "Bert", &note));
  EXPECT_NE(note.find("left as it is (read-only"), std::string::npos) << note;
  ExpectDefaults(record, "Anna", "Bert");
  EXPECT_EQ(ReadFile(SettingsFile()), std::string(100, 'x'));
  std::filesystem::remove("garbled");
}

// Loading follows the link, but Write puts a regular file in the link's place. The target must
// keep 777 while the new file holds 5.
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
  std::string note;
  // Opening a FIFO for reading normally waits for a writer, so the load runs on its own thread
  // with a time limit. The note is shared by reference and is read only after get() has ended the
  // wait.
  auto loading = std::async(std::launch::async, [&note] {
    ConfigRecord record;
    return record.LoadOrDefaults("Anna", "Bert", &note);
  });
  const bool finished = loading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Has to come before the ASSERT: the future from std::async waits for its thread when destroyed,
  // so leaving the test with a blocked reader would hang it.
  if (!finished) std::ofstream(SettingsFile()) << "unblock";  // ends the wait, never for ever
  ASSERT_TRUE(finished) << "reading the settings waited on a FIFO";
  EXPECT_FALSE(loading.get());
  EXPECT_NE(note.find("left as it is (not a regular file"), std::string::npos) << note;
  EXPECT_EQ(note.find("replaced"), std::string::npos) << note;
  ConfigRecord record;
  record.SetDefaults("Anna", "Bert");
  std::string error;
  EXPECT_FALSE(record.Write(&error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_fifo(SettingsFile()));
}

TEST(SettingsFileName, CaptionIsCutAndKeptInsideTheFolder) {
  // At most 27 characters of the caption are kept, giving 31 with ".bin". Slashes, backslashes and
  // colons each become an underscore while dots stay, so "../../etc/x" turns into one plain file
  // name that can't lead out of the folder.
  struct Case {
    const char* caption;
    const char* name;
  } cases[] = {
      {"Tarnvik", "Tarnvik.bin"},
      {"", ".bin"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz0.bin"},
      {"abcdefghijklmnopqrstuvwxyz0", "abcdefghijklmnopqrstuvwxyz0.bin"},   // 27: whole
      {"abcdefghijklmnopqrstuvwxyz01", "abcdefghijklmnopqrstuvwxyz0.bin"},  // 28: cut
      {"../../etc/x", ".._.._etc_x.bin"},
      {"C:\\x", "C__x.bin"},
  };
  for (const Case& c : cases) {
    core::SetConfigFileName(c.caption);
    EXPECT_STREQ(core::ConfigFileName, c.name);
  }
  // The name is a global, and this test has no fixture to put it back.
  core::SetConfigFileName("config");
}
