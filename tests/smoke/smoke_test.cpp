#include <gtest/gtest.h>

#include <filesystem>

// The build lays out the run folder the program starts in.
TEST(RunFolder, Exists) {
    EXPECT_TRUE(std::filesystem::is_directory(TARNVIK_RUN_DIR));
    EXPECT_TRUE(std::filesystem::is_directory(std::string(TARNVIK_RUN_DIR) + "/Games"));
}
