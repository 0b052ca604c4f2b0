/*
 * Gives tests small file helpers whose relative names resolve inside a private folder, which SetUp
 * enters and TearDown leaves before deleting it.
 */
#pragma once
// A fresh folder per test under the build's test area, made the current
// folder while the fixture lives.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class TestFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps parallel runs apart, as in SingleCopy.ErrorSaysWhy.4242; ids get
    // reused, so the path is emptied first.
    folder_ = std::filesystem::path(TARNVIK_TEST_TMP) / "core" /
              (std::string(info->test_suite_name()) + "." + info->name() + "." +
               std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    // A test may have taken write permission away, which would stop the deletion. Errors are
    // dropped here so that leftovers do not fail the test.
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  static void WriteFile(const std::string& name, const std::string& bytes) {
    // A bare name such as tarnvik.sock has an empty parent, so the existing "." is used instead.
    std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                            ? "."
                                            : std::filesystem::path(name).parent_path());
    std::ofstream out(name, std::ios::binary);
    out << bytes;
  }
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path folder_;
  std::filesystem::path previous_;
};
