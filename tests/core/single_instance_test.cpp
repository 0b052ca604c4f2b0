/*
 * Checks how copies of a program settle which one is first in a folder. Start claims the role for
 * a folder and a name; a later Start on the same pair gets Second and leaves a request, which the
 * first copy collects with Poll. Stop gives the role up and removes tarnvik.sock. Tests that pass
 * an empty folder name rely on the fixture having made its folder the current one.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "restricted_folder.h"
#include "test_folder.h"

using platform::SingleInstance;
using SingleCopy = TestFolder;

TEST_F(SingleCopy, SecondCopyIsToldAndFirstIsAskedToRaise) {
  SingleInstance first;
  ASSERT_EQ(first.Start(folder_.string(), "tarnvik"), SingleInstance::Role::First);
  int raised = 0;
  EXPECT_EQ(first.Poll([&] { ++raised; }), 0);

  SingleInstance second;
  EXPECT_EQ(second.Start(folder_.string(), "tarnvik"), SingleInstance::Role::Second);
  // The request left by second waits until Poll takes it, and is taken once: the counts run 0, 1,
  // 0 and raised stays at 1.
  EXPECT_EQ(first.Poll([&] { ++raised; }), 1);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(first.Poll([&] { ++raised; }), 0);

  first.Stop();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "tarnvik.sock"));
  SingleInstance third;
  EXPECT_EQ(third.Start(folder_.string(), "tarnvik"), SingleInstance::Role::First);
}

TEST_F(SingleCopy, AnotherProcessIsSecond) {
  SingleInstance first;
  ASSERT_EQ(first.Start("", "tarnvik"), SingleInstance::Role::First);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so its inherited copy of first is not destroyed there and the
  // test runner's exit handlers do not run in it.
  if (child == 0) {
    SingleInstance copy;
    ::_exit(copy.Start("", "tarnvik") == SingleInstance::Role::Second ? 0 : 1);
  }
  int status = 0;
  // Once the child has ended, its Start has finished too, so one Poll below is enough.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(first.Poll(nullptr), 1);
}

TEST_F(SingleCopy, StaleSocketFromAKilledCopyIsReplaced) {
  WriteFile("tarnvik.sock", "left over");
  SingleInstance first;
  ASSERT_EQ(first.Start("", "tarnvik"), SingleInstance::Role::First);
  SingleInstance second;
  EXPECT_EQ(second.Start("", "tarnvik"), SingleInstance::Role::Second);
  EXPECT_EQ(first.Poll(nullptr), 1);
}

TEST_F(SingleCopy, DeepFolderStillWorks) {
  std::filesystem::path deep = folder_;
  for (int i = 0; i < 6; ++i) {
    // Six names of 30 letters with their separators add 186 characters, more than the 108 bytes a
    // Linux socket address has for a path.
    deep /= std::string(30, static_cast<char>('a' + i));
  }
  std::filesystem::create_directories(deep);
  SingleInstance first;
  ASSERT_EQ(first.Start(deep.string(), "tarnvik"), SingleInstance::Role::First);
  SingleInstance second;
  EXPECT_EQ(second.Start(deep.string(), "tarnvik"), SingleInstance::Role::Second);
  EXPECT_EQ(first.Poll(nullptr), 1);
}

TEST_F(SingleCopy, MissingFolderIsAnError) {
  SingleInstance copy;
  EXPECT_EQ(copy.Start((folder_ / "no" / "such").string(), "tarnvik"), SingleInstance::Role::Error);
}

TEST_F(SingleCopy, StopRemovesTheSocketAfterAChangeOfFolder) {
  SingleInstance first;
  ASSERT_EQ(first.Start("", "tarnvik"), SingleInstance::Role::First);
  std::filesystem::create_directory("sub");
  std::filesystem::current_path("sub");
  // first was started with a relative folder and the current folder is now sub, so Stop must still
  // reach the file one level up.
  first.Stop();
  std::filesystem::current_path("..");
  EXPECT_FALSE(std::filesystem::exists("tarnvik.sock"));
}

TEST_F(SingleCopy, WithoutALockFileTheSecondCopyStillFindsTheFirst) {
  std::filesystem::create_directory("tarnvik.lock");  // the lock file's name is taken
  SingleInstance first;
  ASSERT_EQ(first.Start("", "tarnvik"), SingleInstance::Role::First) << first.Problem();
  SingleInstance second;
  EXPECT_EQ(second.Start("", "tarnvik"), SingleInstance::Role::Second);
  EXPECT_EQ(first.Poll(nullptr), 1);
  first.Stop();
  SingleInstance third;
  EXPECT_EQ(third.Start("", "tarnvik"), SingleInstance::Role::First);
}

TEST_F(SingleCopy, ReadOnlyFolderStillAllowsOneCopy) {
  const std::string folder = folder_.string();
  // A failed ASSERT inside the lambda leaves only the lambda. A non-empty reason turns the test
  // into a skip.
  const std::string reason = RunWithRestrictedFolder(folder, Restriction::ReadOnly, [&] {
    SingleInstance first;
    ASSERT_EQ(first.Start(folder, "tarnvik"), SingleInstance::Role::First) << first.Problem();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SingleInstance copy;
      ::_exit(copy.Start(folder, "tarnvik") == SingleInstance::Role::Second ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(first.Poll(nullptr), 1);
  });
  if (!reason.empty()) {
    GTEST_SKIP() << "no read-only folder here: " << reason;
  }
}

TEST_F(SingleCopy, ErrorSaysWhy) {
  SingleInstance copy;
  ASSERT_EQ(copy.Start((folder_ / "no" / "such").string(), "tarnvik"), SingleInstance::Role::Error);
  EXPECT_NE(copy.Problem().find("tarnvik.lock"), std::string::npos) << copy.Problem();
}
