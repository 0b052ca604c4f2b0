// Child processes are small scripts the tests write; every one is waited
// for or killed. The desktop opener is always a fake put first in PATH.
#include "platform/process/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own for scripts and their output, and puts PATH back afterwards
// because FakeOpener changes it for the whole process.
class ChildProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id together keep test programs running at the same time out of
    // each other's folders.
    folder_ = fs::path(TARNVIK_TEST_TMP) / "platform" /
              (std::string(info->name()) + "." + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "bin");
    const char* path = std::getenv("PATH");
    // Kept as a copy, since the pointer from getenv may become invalid once setenv is called;
    // getenv gives null when PATH is unset.
    savedPath_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed clean-up cannot break the
    // teardown.
    fs::remove_all(folder_, ignored);
  }
  fs::path Script(const std::string& name, const std::string& body, bool executable = true) {
    fs::path path = folder_ / name;
    // The stream is a temporary, so the file is closed at the end of this statement. Linux refuses
    // to execute a file that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(
        path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return path;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A fake xdg-open first in PATH that appends each argument it gets.
  fs::path FakeOpener() {
    fs::path log = folder_ / "opened.txt";
    // The quoted "$@" keeps each argument whole and each gets its own line, so an address split in
    // two would show as an extra line in the log.
    Script("bin/xdg-open",
           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.string() + "'; done\n");
    setenv("PATH", ((folder_ / "bin").string() + ":" + savedPath_).c_str(), 1);
    return log;
  }
  fs::path folder_;
  std::string savedPath_;
};

TEST_F(ChildProcess, ArgumentsReachTheProgramUnchangedInItsFolder) {
  fs::create_directories(folder_ / "work");
  fs::path out = folder_ / "args.txt";
  fs::path program = Script("show", "pwd > '" + out.string() +
                                        "'; for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" +
                                        out.string() + "'; done; exit 7\n");
  platform::Process child;
  // A shell would change every one of these: split the first, run the commands in the next three
  // and expand the star. The script prints each in brackets to show where it begins and ends.
  ASSERT_TRUE(platform::StartProcess(program.string(), {"a b", "$(touch pwned)", ";ls", "`x`", "*"},
                                     (folder_ / "work").string(), &child));
  EXPECT_EQ(platform::WaitProcess(child), 7);
  // Waiting clears the pid, which is how the second wait below can answer -1 instead of an exit
  // code.
  EXPECT_EQ(child.pid, -1);
  EXPECT_EQ(Read(out),
            (folder_ / "work").string() + "\n[a b]\n[$(touch pwned)]\n[;ls]\n[`x`]\n[*]\n");
  EXPECT_FALSE(fs::exists(folder_ / "work" / "pwned"));
  EXPECT_EQ(platform::WaitProcess(child), -1);  // already waited for
}

TEST_F(ChildProcess, FailuresAreReportedWithTheirCode) {
  platform::Process child;
  int error = 0;
  EXPECT_FALSE(platform::StartProcess((folder_ / "missing").string(), {}, "", &child, &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(child.pid, -1);
  // Written without the execute permission, so the file is found but cannot be started: EACCES,
  // not ENOENT.
  fs::path plain = Script("plain", "exit 0\n", false);
  EXPECT_FALSE(platform::StartProcess(plain.string(), {}, "", &child, &error));
  EXPECT_EQ(error, EACCES);
  fs::path ok = Script("ok", "exit 0\n");
  // The program itself is fine here; only the working folder is missing, and that too must fail
  // the start and not surface later as an exit code.
  EXPECT_FALSE(
      platform::StartProcess(ok.string(), {}, (folder_ / "nofolder").string(), &child, &error));
  EXPECT_NE(error, 0);
}

TEST_F(ChildProcess, BoundedWaitThenKill) {
  // With exec, sleep takes over the shell's process, so killing the child's pid leaves no sleep
  // running behind it.
  fs::path slow = Script("slow", "exec sleep 30\n");
  platform::Process child;
  ASSERT_TRUE(platform::StartProcess(slow.string(), {}, "", &child));
  // A wait that runs out leaves the child untouched: its pid stays set, so it can still be waited
  // for or killed.
  EXPECT_EQ(platform::WaitProcess(child, 50), platform::kStillRunning);
  EXPECT_GT(child.pid, 0);
  platform::KillProcess(child);
  EXPECT_EQ(child.pid, -1);

  ASSERT_TRUE(platform::StartProcess(slow.string(), {}, "", &child));
  ::kill(child.pid, SIGTERM);
  // Death by a signal is reported as 128 plus its number, as shells do: SIGTERM is 15, so 143.
  EXPECT_EQ(platform::WaitProcess(child, 10000), 128 + SIGTERM);
}

TEST_F(ChildProcess, ExecutableFiles) {
  fs::path yes = Script("yes", "exit 0\n");
  fs::path no = Script("no", "exit 0\n", false);
  fs::create_directories(folder_ / "dir");
  // A folder also carries the execute permission, so only a check of the file type can refuse it.
  fs::permissions(folder_ / "dir", fs::perms::owner_all);
  EXPECT_TRUE(platform::IsExecutableFile(yes.string()));
  EXPECT_FALSE(platform::IsExecutableFile(no.string()));
  EXPECT_FALSE(platform::IsExecutableFile((folder_ / "dir").string()));
  EXPECT_FALSE(platform::IsExecutableFile((folder_ / "missing").string()));
  EXPECT_FALSE(platform::IsExecutableFile(""));
}

TEST_F(ChildProcess, OnlyWebAddressesReachTheOpener) {
  fs::path log = FakeOpener();
  struct Case {
    const char* address;
    bool opened;
  };
  const Case cases[] = {
      {"http://example.com/", true},
      {"https://example.com/a?b=c&d=e#f", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"https://example.com/a;b&c=$(id)", true},  // handed over as one argument
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {"http://", false},
      {"https:///path", false},
      {"http://a b", false},
      {"http://a`touch pwned`", false},
      {"http://a|b", false},
      {"http://a\nfile:///x", false},
      {"-https://x", false},
      {"/usr/bin/xterm", false},
      {"", false},
  };
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsWebAddress(c.address), c.opened) << c.address;
    EXPECT_EQ(platform::OpenWebAddress(c.address), c.opened) << c.address;
    if (c.opened) {
      expected += std::string(c.address) + "\n";
    }
  }
  // Refused addresses must leave no trace in the log. It is read right after the loop, so the test
  // relies on the opener having finished by then.
  EXPECT_EQ(Read(log), expected);
  EXPECT_FALSE(fs::exists("pwned"));
  // All letters after a valid scheme, so only its length of 2107 characters can be the reason for
  // refusal.
  EXPECT_FALSE(platform::IsWebAddress("http://" + std::string(2100, 'a')));
}

}  // namespace
