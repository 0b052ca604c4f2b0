// Replacing a file through a new one beside it, and reading only regular
// files. The full-disk case runs on a small file system of the test's own.
#include "platform/files/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "tests/core/restricted_folder.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a scratch folder of its own and the helpers to fill and inspect it. What a test
// leaves behind is judged on the folder's listing, so stray files show up as well as wrong
// contents.
class SafeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and the process id are both in the path, so tests running at the same time
    // in separate processes do not remove each other's files.
    folder_ = fs::path(TARNVIK_TEST_TMP) / "platform" /
              (std::string("safe.") + info->name() + "." + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a failed clean-up cannot turn into a test
    // failure.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // A file that cannot be opened reads as an empty string, so comparing with "" does not prove
  // that the file exists.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const std::string& path, const std::string& bytes) {
    // The unnamed stream closes at the end of the statement, so the bytes have left its buffer
    // before the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Only the named entries are in the folder: no temporary file was left.
  void ExpectOnly(std::initializer_list<const char*> names) const {
    // The count is needed beside the name check: a stranger fails the name check, while a missing
    // file shows only as too small a count.
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      ++count;
      bool known = false;
      for (const char* n : names) known = known || entry.path().filename() == n;
      EXPECT_TRUE(known) << entry.path();
    }
    EXPECT_EQ(count, names.size());
  }
  fs::path folder_;
};

TEST_F(SafeFile, ReplacesKeepingPermissionsAndLeavesNothingElse) {
  Write(Path("settings.bin"), "old contents");
  ::chmod(Path("settings.bin").c_str(), 0640);
  std::string error;
  ASSERT_TRUE(platform::ReplaceFile(Path("settings.bin"), "new", 3, &error)) << error;
  EXPECT_EQ(Read(Path("settings.bin")), "new");
  struct stat info;
  ASSERT_EQ(::stat(Path("settings.bin").c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries and keeps the permission and
  // set-id bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // No file of this name exists yet and the length is zero: the result must still be an empty
  // file, which the listing below proves.
  ASSERT_TRUE(platform::ReplaceFile(Path("fresh.bin"), "", 0));
  EXPECT_EQ(Read(Path("fresh.bin")), "");
  ExpectOnly({"settings.bin", "fresh.bin"});
}

TEST_F(SafeFile, LinkIsReplacedNotWrittenThrough) {
  fs::create_directories(folder_ / "elsewhere");
  Write(Path("elsewhere/victim"), "user's own file");
  fs::create_symlink(folder_ / "elsewhere" / "victim", folder_ / "Tarnvik.bin");
  // This link dangles. Writing through it would create "other", which is checked at the end.
  fs::create_symlink(folder_ / "elsewhere" / "other", folder_ / "Tarnvik.log");
  ASSERT_TRUE(platform::ReplaceFile(Path("Tarnvik.bin"), "settings", 8));
  std::FILE* log = platform::CreateReplacing(Path("Tarnvik.log"));
  ASSERT_NE(log, nullptr);
  std::fputs("a line\n", log);
  // Closing flushes the line out of the stdio buffer; the file is read back by name further down.
  std::fclose(log);
  EXPECT_FALSE(fs::is_symlink(folder_ / "Tarnvik.bin"));
  EXPECT_FALSE(fs::is_symlink(folder_ / "Tarnvik.log"));
  EXPECT_EQ(Read(Path("Tarnvik.bin")), "settings");
  EXPECT_EQ(Read(Path("Tarnvik.log")), "a line\n");
  EXPECT_EQ(Read(Path("elsewhere/victim")), "user's own file");
  EXPECT_FALSE(fs::exists(folder_ / "elsewhere" / "other"));
}

TEST_F(SafeFile, WhatMayNotBeReplacedStaysAsItWas) {
  Write(Path("readonly.bin"), "keep me");
  ::chmod(Path("readonly.bin").c_str(), 0444);  // root too: the bits, not access()
  // The inner folder shows later that the refused call did not empty the directory either.
  fs::create_directories(folder_ / "folder.bin" / "inside");
  ASSERT_EQ(::mkfifo(Path("fifo.bin").c_str(), 0600), 0);
  for (const char* name : {"readonly.bin", "folder.bin", "fifo.bin"}) {
    std::string error;
    EXPECT_FALSE(platform::ReplaceFile(Path(name), "x", 1, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_EQ(platform::CreateReplacing(Path(name)), nullptr) << name;
  }
  EXPECT_EQ(Read(Path("readonly.bin")), "keep me");
  EXPECT_TRUE(fs::is_directory(folder_ / "folder.bin" / "inside"));
  EXPECT_TRUE(fs::is_fifo(folder_ / "fifo.bin"));
  ExpectOnly({"readonly.bin", "folder.bin", "fifo.bin"});
  std::string error;
  // Here the parent folder does not exist, so there is nowhere to put the new file; the message
  // has to carry the path.
  EXPECT_FALSE(platform::ReplaceFile(Path("missing/x.bin"), "x", 1, &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(SafeFile, ReadsRegularFilesOnlyAndNeverBlocks) {
  Write(Path("menu.xml"), "<Root/>");
  ASSERT_EQ(::mkfifo(Path("fifo.xml").c_str(), 0600), 0);
  fs::create_directories(folder_ / "dir.xml");
  Write(Path("big.xml"), std::string(5000, 'x'));
  fs::create_symlink(folder_ / "menu.xml", folder_ / "link.xml");
  // Links are judged by what they lead to: the one to a regular file reads, this one to an endless
  // device must be refused.
  fs::create_symlink("/dev/zero", folder_ / "zero.xml");

  // Bounded: a read that blocked would be ended by opening the FIFO for
  // writing after the wait.
  auto reading = std::async(std::launch::async, [&] {
    std::string bytes;
    return platform::ReadRegularFile(Path("fifo.xml"), 1000, &bytes);
  });
  bool finished = reading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Both get() and the future's destructor wait for the thread, so without this a blocked read
  // would hang the whole test program instead of failing one check.
  if (!finished) std::ofstream(Path("fifo.xml")) << "unblock";
  EXPECT_TRUE(finished) << "a FIFO blocked the read";
  EXPECT_FALSE(reading.get());

  struct Case {
    const char* name;
    bool ok;
    const char* bytes;
  };
  const Case cases[] = {
      {"menu.xml", true, "<Root/>"}, {"link.xml", true, "<Root/>"}, {"dir.xml", false, ""},
      {"big.xml", false, ""},        {"zero.xml", false, ""},       {"missing.xml", false, ""},
  };
  for (const Case& c : cases) {
    // The old contents prove that a refused read empties the output and does not leave the caller
    // with stale bytes.
    std::string bytes = "stale", error;
    EXPECT_EQ(platform::ReadRegularFile(Path(c.name), 1000, &bytes, &error), c.ok) << c.name;
    EXPECT_EQ(bytes, c.bytes) << c.name;
    EXPECT_EQ(error.empty(), c.ok) << c.name << ": " << error;
  }
}

TEST_F(SafeFile, FullDiskKeepsTheOldFile) {
  const std::string folder = folder_.string();
  // The assertions inside the lambda return from the lambda alone; the test itself goes on to look
  // at the reason.
  std::string reason = RunWithRestrictedFolder(folder, Restriction::SmallFileSystem, [&] {
    const std::string file = folder + "/settings.bin";
    // The good file has to be written before the disk is filled, or there would be nothing to
    // preserve.
    ASSERT_TRUE(platform::ReplaceFile(file, "good settings", 13));
    ASSERT_TRUE(FillFileSystem(folder));
    std::string big(8192, 'n'), error;
    EXPECT_FALSE(platform::ReplaceFile(file, big.data(), big.size(), &error));
    // Matches the system's text for ENOSPC, "No space left on device", so a failure for some other
    // reason does not pass.
    EXPECT_NE(error.find("space"), std::string::npos) << error;
    EXPECT_EQ(Read(file), "good settings");
    int entries = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
      ++entries;
      EXPECT_TRUE(e.path().filename() == "settings.bin" || e.path().filename() == "filler")
          << e.path();
    }
    // The settings and the filler make two; a half-written temporary file would be a third.
    EXPECT_EQ(entries, 2);
  });
  // A non-empty reason means the restricted folder could not be set up, which is skipped and not
  // counted as a failure.
  if (!reason.empty()) GTEST_SKIP() << "cannot make a full file system here: " << reason;
}

}  // namespace
