/*
 * Runs the log classes and the message box for real and compares what lands in files, stdout and
 * stderr with exact text. The log tests end the stream's scope or release the utility before they
 * read the file back, so closing output such as the footer is already there. The message box tests
 * steer the code through environment variables, which belong to the whole process, and capture
 * stderr around the call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/net_log.h"
#include "outside/brintor/brintor.h"
#include "platform/message_box.h"
#include "test_folder.h"

namespace {

// Splits at newlines and keeps blank lines, but a final newline adds no extra element: "a\n\nb\n"
// gives "a", "", "b". The line counts below rely on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST(NetLog, DateLineFormat) {
  // 2026-03-04 05:06:07 UTC
  std::time_t when = 1772600767;
  // Month comes first and the year has two digits. The name starts at column 45, after 25
  // characters of date and 20 spaces, so the whole line is 55 characters long.
  EXPECT_EQ(core::LogStream::DateLine(when, "syslog.log"),
            "DATE: 03/04/26 - 05:06:07                    syslog.log");
}

using NetLogFile = TestFolder;

TEST_F(NetLogFile, HeaderMessagesAndFooter) {
  {
    // The inner scope ends the stream before the file is read; the second date line and the run
    // time are written at that point.
    core::LogStream log;
    log << "lobby started" << std::endl;
    // Moving the start back fakes a run of 125 seconds, which is 2 * 60 + 5, without waiting. The
    // footer is worked out from the same field, hence its "2 minutes 5 seconds".
    log.startTime -= 125;
    int minutes = 0;
    int seconds = 0;
    log.GetRunTime(&minutes, &seconds);
    EXPECT_EQ(minutes, 2);
    EXPECT_EQ(seconds, 5);
  }
  auto lines = Lines(ReadFile("syslog.log"));
  // Header, blank, message, blank, closing date, blank, run time. The assertion stops the test
  // before a shorter file could be indexed past its end.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].rfind("DATE: ", 0), 0u);
  EXPECT_EQ(lines[0].size(), 55u);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "lobby started");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4].rfind("DATE: ", 0), 0u);
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "Execution time: 2 minutes 5 seconds");
}

// Each stream is a temporary that dies at the end of its statement, so the first log is finished
// before the second opens the same name.
TEST_F(NetLogFile, EachStartTruncates) {
  { core::LogStream("syslog.log") << "first run" << std::endl; }
  { core::LogStream("syslog.log") << "second run" << std::endl; }
  std::string text = ReadFile("syslog.log");
  EXPECT_EQ(text.find("first run"), std::string::npos);
  EXPECT_NE(text.find("second run"), std::string::npos);
}

TEST_F(NetLogFile, UnwritableLogFallsSilent) {
  std::filesystem::create_directory("syslog.log");  // cannot be opened as a file
  // Capturing has to begin before the stream is constructed, as opening the log is what prints the
  // error.
  testing::internal::CaptureStdout();
  {
    core::LogStream log;
    EXPECT_EQ(log.level, 4);
    log << "lost" << std::endl;
  }
  std::string out = testing::internal::GetCapturedStdout();
  // An exact match also proves that neither the message nor a footer is diverted to stdout when
  // there is no file.
  EXPECT_EQ(out, "ERROR: Log file syslog.log could not be opened for write access.\n");
  EXPECT_TRUE(std::filesystem::is_directory("syslog.log"));
}

using UtilityLog = TestFolder;

TEST_F(UtilityLog, OneLinePerCall) {
  brintor::Utility* utility = nullptr;
  brintor::InterfaceId wrong = brintor::kUtilityId;
  // Flipping one bit is enough to make the id a different one; creation must then fail and leave
  // the pointer null.
  wrong.Data1 ^= 1;
  EXPECT_NE(brintor::CreateUtility(wrong, &utility), 0);
  EXPECT_EQ(utility, nullptr);
  ASSERT_EQ(brintor::CreateUtility(brintor::kUtilityId, &utility), 0);
  ASSERT_NE(utility, nullptr);
  ASSERT_EQ(utility->OpenLog("Tarnvik.log"), 0);
  // The three init steps add no lines of their own: the four lines counted below come from the
  // four log calls that follow.
  utility->InitStep1();
  utility->InitStep2();
  utility->InitStep3();
  utility->LogText("ChangeGameState :Error init interface");
  utility->LogFormat("Fatal error. %s\n", "Error clear");
  utility->LogText("two\nlines");
  utility->LogText(nullptr);
  // A result of 0 means this was the last reference; the file is read after that.
  EXPECT_EQ(utility->Release(), 0u);

  auto lines = Lines(ReadFile("Tarnvik.log"));
  // Four calls give four lines: the format's own trailing newline adds no blank line, and the
  // newline inside "two\nlines" becomes a space.
  ASSERT_EQ(lines.size(), 4u);
  // Each line: "YYYY-MM-DD HH:MM:SS " then the text.
  EXPECT_EQ(lines[0].substr(20), "ChangeGameState :Error init interface");
  EXPECT_EQ(lines[1].substr(20), "Fatal error. Error clear");
  EXPECT_EQ(lines[2].substr(20), "two lines");
  // Null text still yields a line, holding just the 20 character time stamp: 10 for the date, 8
  // for the time and 2 spaces.
  EXPECT_EQ(lines[3].size(), 20u);
}

// Both log names start as links to one file. Opening a log must remove the link and create a new
// file in its place, so the target keeps its text while the messages turn up under the log names.
TEST_F(UtilityLog, LinkedLogsAreReplacedNotWrittenThrough) {
  std::filesystem::create_directory("elsewhere");
  WriteFile("elsewhere/victim", "user's own file");
  std::filesystem::create_symlink(std::filesystem::absolute("elsewhere/victim"), "Tarnvik.log");
  std::filesystem::create_symlink(std::filesystem::absolute("elsewhere/victim"), "syslog.log");
  brintor::Utility* utility = nullptr;
  ASSERT_EQ(brintor::CreateUtility(brintor::kUtilityId, &utility), 0);
  ASSERT_EQ(utility->OpenLog("Tarnvik.log"), 0);
  utility->LogText("a line");
  utility->Release();
  { core::LogStream("syslog.log") << "network" << std::endl; }
  EXPECT_EQ(ReadFile("elsewhere/victim"), "user's own file");
  EXPECT_FALSE(std::filesystem::is_symlink("Tarnvik.log"));
  EXPECT_FALSE(std::filesystem::is_symlink("syslog.log"));
  EXPECT_NE(ReadFile("Tarnvik.log").find("a line"), std::string::npos);
  EXPECT_NE(ReadFile("syslog.log").find("network"), std::string::npos);
}

TEST(MessageBox, StderrOnlyWhenBoxesAreOff) {
  ::setenv("TARNVIK_NO_MESSAGE_BOX", "1", 1);
  // With the variable set, the call returns without waiting for a click, and the title comes
  // before the text on stderr.
  testing::internal::CaptureStderr();
  platform::ShowMessageBox("Error create window", "Error", platform::MessageBoxIcon::Error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Error create window\n");
}

// A display that is set but cannot be reached gets no box: stderr says why
// besides the text, so nobody waits for a box that never comes.
TEST(MessageBox, NoBoxIsToldWithSdlsReason) {
  const char* names[] = {"TARNVIK_NO_MESSAGE_BOX", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  // Keeps copies, since setenv may invalidate what getenv returned, and tells an unset variable
  // (nullopt) from one set to empty text. The entries run parallel to names.
  std::vector<std::optional<std::string>> saved;
  for (const char* name : names) {
    const char* value = ::getenv(name);
    saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
  }
  ::unsetenv("TARNVIK_NO_MESSAGE_BOX");
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("DISPLAY", ":64999", 1);  // no server listens there
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  testing::internal::CaptureStderr();
  platform::ShowMessageBox("The saved game cannot be played.", "Tarnvik", platform::MessageBoxIcon::Warning);
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
  // Restoring comes before the assertions, because a failed ASSERT returns at once and would leave
  // later tests with the changed environment.
  for (size_t i = 0; i < saved.size(); ++i) {
    if (saved[i]) {
      ::setenv(names[i], saved[i]->c_str(), 1);
    } else {
      ::unsetenv(names[i]);
    }
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Tarnvik: The saved game cannot be played.");
  const std::string lead = "No message box could be shown: ";
  EXPECT_EQ(lines[1].rfind(lead, 0), 0u) << lines[1];
  // SDL's wording varies, so it is enough that some text follows the lead.
  EXPECT_GT(lines[1].size(), lead.size()) << "no reason given";
}
