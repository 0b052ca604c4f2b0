#pragma once
// A run folder of its own for each launcher test, with a fake game program
// (a script that logs how it was started and waits for the test's word),
// and a fake desktop opener first in PATH. The launcher runs as a child of
// the test and is always waited for or killed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process/process.h"

class LauncherRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::path(TARNVIK_TEST_TMP) / "launcher" /
              (std::string(info->name()) + "." + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "bin");
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    Script("bin/xdg-open",
           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + Log("opened") + "'; done\n");
    setenv("PATH", ((folder_ / "bin").string() + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override {
    platform::KillProcess(launcher_);
    Release();
    setenv("PATH", savedPath_.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string Log(const std::string& name) const { return (folder_ / (name + ".log")).string(); }

  void Script(const std::string& name, const std::string& body) {
    std::filesystem::path path = folder_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories((folder_ / name).parent_path());
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The fake game: logs its folder and arguments, then waits (at most
  // about 30 s) for the test's release file and ends with `code`.
  void FakeGame(int code) {
    Script("tarnvik.dat", "printf '%s|%s|%s\\n' \"$(pwd)\" \"$0\" \"$#\" >> '" + Log("game") +
                              "'\ni=0\nwhile [ ! -e '" + (folder_ / "release").string() +
                              "' ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\nexit " +
                              std::to_string(code) + "\n");
  }
  void Release() { std::ofstream(folder_ / "release") << "go"; }

  void StartLauncher() {
    ASSERT_TRUE(platform::StartProcess(std::string(TARNVIK_RUN_DIR) + "/Pellux", {},
                                       folder_.string(), &launcher_));
  }
  // Polls until `done` holds, at most `seconds`.
  template <typename Done>
  static bool WaitFor(Done done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  }
  // The launcher's exit code, or kStillRunning after `seconds`.
  int WaitLauncher(double seconds) {
    return platform::WaitProcess(launcher_, static_cast<int>(seconds * 1000));
  }

  std::filesystem::path folder_;
  std::string savedPath_;
  platform::Process launcher_;
};
