// Device re-creation on a real window: the objects bound to the device are
// built again, the frame goes on in the same pass, and the cursor stays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/app.h"
#include "app/device_windows.h"
#include "app/engine.h"
#include "core/config_record.h"
#include "core/globals.h"
#include "core/input_state.h"
#include "outside/lumetra/lumetra.h"
#include "platform/d3d8/device.h"
#include "platform/display/display.h"
#include "ui/mouse_cursor.h"
#include "ui/sprite.h"

namespace fs = std::filesystem;

namespace {

class AppReset : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(TARNVIK_TEST_TMP) / "app_reset";
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "data");
    // The menus load their click and move sounds from the start folder.
    fs::copy(fs::path(TARNVIK_RUN_DIR) / "data" / "sound", folder_ / "data" / "sound",
             fs::copy_options::recursive);
    previous_ = fs::current_path();
    fs::current_path(folder_);
    std::snprintf(core::ConfigFileName, sizeof core::ConfigFileName, "%s", "Reset.bin");
    setenv("TARNVIK_WINDOW", "320x240", 1);
    std::string error;
    core::MainWindow = platform::CreateMainWindow("reset test", &error);
    ASSERT_NE(core::MainWindow, nullptr) << error;
    app::ClearEngineInterfaces();
  }

  void TearDown() override {
    app::LeaveGameState();
    core::CurrentGameState = core::GameState::None;
    app::Shutdown();
    if (core::MainWindow != nullptr) platform::DestroyMainWindow(core::MainWindow);
    core::MainWindow = nullptr;
    fs::current_path(previous_);
  }

  fs::path folder_;
  fs::path previous_;
};

TEST_F(AppReset, ResetRebuildsTheDeviceObjectsAndDrawsOn) {
  ASSERT_EQ(app::RecreateDeviceObjects(), 1);
  EXPECT_EQ(core::ScreenWidth, 320);
  EXPECT_EQ(core::ScreenHeight, 240);
  EXPECT_FLOAT_EQ(core::ScaleX, 320.0f / 1024.0f);
  ASSERT_NE(core::TheCursor, nullptr);
  ASSERT_NE(core::TheZastavka, nullptr);
  ASSERT_NE(core::TheExitMenu, nullptr);
  ASSERT_NE(core::TheMP3Player, nullptr);
  EXPECT_EQ(fs::file_size(folder_ / "Reset.bin"), 1636u);

  ASSERT_EQ(app::ChangeGameState(core::GameState::Interface), 1);
  core::CursorX = 100;
  core::CursorY = 50;
  core::MouseDelta[0] = core::MouseDelta[1] = core::MouseDelta[2] = 0;
  core::DeviceResetRequest = core::kResetRecreate;
  ASSERT_EQ(app::DoFrame(), 0);
  EXPECT_EQ(core::DeviceResetRequest, core::kResetNone);
  ASSERT_NE(core::Direct3DUnit, nullptr);
  EXPECT_EQ(core::CurrentGameState, core::GameState::Interface);
  EXPECT_EQ(core::CursorX, 100);
  EXPECT_EQ(core::CursorY, 50);
  // A new device: this frame is its first.
  platform::DrawCounters counters;
  ASSERT_TRUE(platform::GetDrawCounters(app::CurrentDevice(), &counters));
  EXPECT_EQ(counters.presents, 1u);
  EXPECT_EQ(fs::current_path(), folder_);
}

TEST_F(AppReset, StartPanelIsCentredInWholePixels) {
  ASSERT_EQ(app::RecreateDeviceObjects(), 1);
  ASSERT_EQ(app::CreateStartPanel(), 1);
  ASSERT_NE(app::TheStartPanel, nullptr);
  core::FloatRect r;
  app::TheStartPanel->GetRect(&r);
  // 400 design units wide, centred on (160, 120).
  EXPECT_FLOAT_EQ(r.left, -200.0f * core::ScaleX + 160.0f);
  EXPECT_FLOAT_EQ(r.top, -200.0f * core::ScaleY + 120.0f);
  EXPECT_FLOAT_EQ(r.width, 400.0f * core::ScaleX);
  EXPECT_EQ(app::TheStartPanel->visible, 1);
}

// The settings file and the mouse cursor are made after the logo's first
// frame; both exist once the start has ended.
TEST_F(AppReset, StartWritesTheSettingsAndMakesTheCursorAfterTheLogo) {
  const fs::path interface = fs::path("data") / "textures" / "interface";
  fs::create_directories(folder_ / interface);
  for (const char* name : {"zr_logo001.jpg", "panel001.jpg", "mcursor.tga"})
    fs::copy_file(fs::path(TARNVIK_RUN_DIR) / interface / name, folder_ / interface / name);
  ASSERT_EQ(app::InitEngine(), 0) << app::LastEngineError();
  ASSERT_NE(core::TheCursor, nullptr);
  EXPECT_EQ(core::TheCursor->shown, 1);
  EXPECT_EQ(fs::file_size(folder_ / "Reset.bin"), 1636u);
  // The logo's frames and the start panel's.
  platform::DrawCounters counters;
  ASSERT_TRUE(platform::GetDrawCounters(app::CurrentDevice(), &counters));
  EXPECT_GT(counters.presents, 2u);
}

}  // namespace
