// A device reset on a full disk (Options > Apply with no room left): the
// settings write fails, the reset goes on with the settings in memory and
// the old file stays. The whole run is in a child process with a small file
// system of its own, made before any window exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "app/engine.h"
#include "core/config_record.h"
#include "core/globals.h"
#include "platform/display/display.h"
#include "tests/core/restricted_folder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AppSettingsOnAFullDisk, ResetGoesOnWithTheSettingsInMemory) {
  const fs::path folder = fs::path(TARNVIK_TEST_TMP) / "app_full_disk";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path previous = fs::current_path();
  const std::string reason =
      RunInChildWithRestrictedFolder(folder.string(), Restriction::SmallFileSystem, [&] {
        fs::current_path(folder);  // into the small file system mounted over it
        // The menus' click and move sounds, as the run folder has them.
        fs::create_directories("data/sound");
        for (const char* name : {"click.wav", "move.wav"}) {
          fs::copy_file(fs::path(TARNVIK_RUN_DIR) / "data" / "sound" / name,
                        fs::path("data/sound") / name);
        }
        std::snprintf(core::ConfigFileName, sizeof core::ConfigFileName, "%s", "Full.bin");
        setenv("TARNVIK_WINDOW", "320x240", 1);
        std::string error;
        core::MainWindow = platform::CreateMainWindow("full disk", &error);
        ASSERT_NE(core::MainWindow, nullptr) << error;
        app::ClearEngineInterfaces();
        ASSERT_EQ(app::RecreateDeviceObjects(), 1);
        const std::string stored = ReadFile("Full.bin");
        ASSERT_EQ(stored.size(), 1636u);

        ASSERT_TRUE(FillFileSystem(folder.string()));
        core::ConfigRecord chosen;
        chosen.LoadOrDefaults("Player1", "Player2");
        chosen.SoundVolume = 1234;
        EXPECT_FALSE(chosen.Write());

        // The reset the options ask for, through the frame.
        core::DeviceResetRequest = core::kResetRecreate;
        EXPECT_EQ(app::DoFrame(), 0);
        EXPECT_EQ(core::DeviceResetRequest, core::kResetNone);
        EXPECT_NE(core::Direct3DUnit, nullptr);
        EXPECT_EQ(core::SoundVolume, 1234);
        EXPECT_EQ(ReadFile("Full.bin"), stored);

        app::Shutdown();
        platform::DestroyMainWindow(core::MainWindow);
        core::MainWindow = nullptr;
      });
  fs::current_path(previous);
  fs::remove_all(folder);
  if (!reason.empty()) GTEST_SKIP() << "no file system of our own here: " << reason;
}

}  // namespace
