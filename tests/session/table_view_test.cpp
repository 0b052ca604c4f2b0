// The table view drawn on a real device: racked balls, room, fire and shadows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/input_state.h"
#include "platform/d3d8/device.h"
#include "platform/display/display.h"
#include "tests/session/session_fixture.h"

namespace session_test {
namespace {

// Runs the same session on a windowed device in place of the headless one. The base suite is set
// up first, and its device is then swapped for this one, so a game started later draws where Draw
// can capture it.
class TableView : public SessionTest {
 protected:
  static void SetUpTestSuite() {
    SessionTest::SetUpTestSuite();
    setenv("TARNVIK_WINDOW", "1024x768", 1);
    std::string error;
    window = platform::CreateMainWindow("table view", &error);
    ASSERT_NE(window, nullptr) << error;
    const D3DDISPLAYMODE mode{1024, 768, 60, D3DFMT_X8R8G8B8};
    HRESULT hr = E_FAIL;
    device = platform::CreateDevice(window, mode, &hr);
    ASSERT_NE(device, nullptr);
    game::SetSessionDevice(device);
  }
  static void TearDownTestSuite() {
    // Teardown runs against the order of creation: the game that draws with the device, the
    // device, then the window it was created on.
    game::FreeGame();
    if (device != nullptr) device->Release();
    device = nullptr;
    platform::DestroyMainWindow(window);
    window = nullptr;
    SessionTest::TearDownTestSuite();
  }
  // One drawn frame, captured.
  platform::ScreenImage Draw() {
    // Does the work of Frame with a scene and a capture around the drawing. Input must be set
    // before the call, since it is cleared at the end.
    game::UpdateGame();
    // The target is cleared to black, which the top view test relies on to tell empty pixels from
    // drawn ones.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    game::RenderGame();
    device->EndScene();
    platform::ScreenImage image;
    // The capture comes before Present, because Direct3D need not keep the back buffer's contents
    // afterwards.
    device->CaptureBackBuffer(&image);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    core::ClearFrameInput();
    return image;
  }
  static platform::DisplayWindow* window;
  static IDirect3DDevice8* device;
};

platform::DisplayWindow* TableView::window = nullptr;
IDirect3DDevice8* TableView::device = nullptr;

int CountPixels(const platform::ScreenImage& image, bool (*pred)(int r, int g, int b)) {
  int n = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.Pixel(x, y);
      // Pixels are packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
      // 0xFF208040 reaches pred as 32, 128, 64.
      if (pred((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)) ++n;
    }
  }
  return n;
}

TEST_F(TableView, RackedNineBallWithFireAndShadows) {
  GameSettings s;
  s.game = "nineball";
  s.computerLevel = 3;
  ASSERT_TRUE(Start(s));
  // The break: the player places the cue ball with a click, then aims.
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_PLACE_CUE_BALL; }, 10));
  platform::ScreenImage inHand;
  for (int i = 0; i < 3; ++i) inHand = Draw();
  EXPECT_TRUE(platform::WritePng(inHand, std::string(TARNVIK_TEST_TMP) + "/../game_in_hand.png"));
  PressButton(0);
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING; }, 10));
  // The bound of 100 frames is 5 seconds on the fake clock at 0.05 a frame, which leaves room
  // beyond the 3.5 waited for.
  ASSERT_TRUE(RunUntil([] { return game::PhaseTime > 3.5f; }, 100));
  platform::ScreenImage image;
  for (int i = 0; i < 20; ++i) image = Draw();
  const std::string path = std::string(TARNVIK_TEST_TMP) + "/../game_table.png";
  EXPECT_TRUE(platform::WritePng(image, path)) << path;
  // Cloth is any pixel whose green leads both other channels by more than 20: (40, 120, 60)
  // counts, (110, 120, 60) does not. The fire test wants strong red with little blue, so white is
  // left out by its green and blue.
  const int cloth = CountPixels(image, [](int r, int g, int b) { return g > r + 20 && g > b + 20; });
  const int fire = CountPixels(image, [](int r, int g, int b) { return r > 180 && g > 40 && g < 200 && b < 90; });
  EXPECT_GT(cloth, 1024 * 768 / 10) << "the cloth fills much of the aiming view";
  EXPECT_GT(fire, 50) << "the fireplace burns";

  // The break: the balls spread and the camera moves behind the shot.
  game::CuePull = game::kMaxCuePull;
  PressButton(1);
  Draw();
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_ROLLING; }, 20));
  // Copied by value, because the live ball changes while the next 30 frames run. Only x and z are
  // compared later, so a change in height alone does not pass as a broken rack.
  const rules::Vec3 rackBall = game::LiveBalls[1].Position;
  for (int i = 0; i < 30; ++i) image = Draw();
  EXPECT_TRUE(platform::WritePng(image, std::string(TARNVIK_TEST_TMP) + "/../game_break.png"));
  const rules::Vec3 moved = game::LiveBalls[1].Position;
  EXPECT_TRUE(moved.x != rackBall.x || moved.z != rackBall.z) << "the rack was broken";
}

// Straight down on the table (U while aiming): nothing of the room hangs
// between the camera and the table. The same frame drawn with the room's
// models hidden differs nowhere that table, balls, cue or overlay show.
TEST_F(TableView, TopViewSeesTheWholeTable) {
  for (const char* game : {"nineball", "snooker"}) {
    SCOPED_TRACE(game);
    GameSettings s;
    s.game = game;
    s.computerLevel = 3;
    ASSERT_TRUE(Start(s));
    // Side A is put to shoot whichever side the start picked, so both games are viewed from the
    // same player's turn.
    game::TheMatch.Shooter = game::TheMatch.IdA;
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_PLACE_CUE_BALL; }, 10));
    PressButton(0);
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING && game::PhaseTime > 3.5f; }, 100));
    PressKey(core::DIK_U);
    platform::ScreenImage withRoom;
    for (int i = 0; i < 3; ++i) withRoom = Draw();
    ASSERT_EQ(game::TopView, 1);
    EXPECT_TRUE(platform::WritePng(withRoom, std::string(TARNVIK_TEST_TMP) + "/../top_view_" + game + ".png"));
    // Hiding the models leaves the clear colour where they stood. Objects that are null are
    // skipped, and the flags are not restored because the game is freed at the end of the pass.
    for (game::PhysObject* o : {game::RoomObject1, game::RoomObject2, game::BackdropObject, game::OpponentObject,
                                game::FireplaceObject}) {
      if (o != nullptr) o->Visible = 0;
    }
    const platform::ScreenImage tableOnly = Draw();
    // The table's outline on the screen, rails included.
    D3DXMATRIX toScreen;
    // D3DX multiplies row vectors from the left, so the view matrix must come first.
    D3DXMatrixMultiply(&toScreen, &game::TheCamera->ViewMatrix(), &game::TheCamera->ProjectionMatrix());
    // The bounds start inside out, so the first corner sets both sides of each pair.
    int left = tableOnly.width, right = 0, top = tableOnly.height, bottom = 0;
    for (float sx : {-1.0f, 1.0f}) {
      for (float sz : {-1.0f, 1.0f}) {
        const D3DXVECTOR3 corner(sx * game::TheTable.RailHalfWidth, 0, sz * game::TheTable.RailHalfLength);
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(&p, &corner, &toScreen);
        // Maps -1..1 to pixels: at width 1024, p.x = 0.5 gives 768. The next line flips y, which
        // points up in projected space but down in the image.
        const int x = static_cast<int>((p.x + 1) * 0.5f * tableOnly.width);
        const int y = static_cast<int>((1 - p.y) * 0.5f * tableOnly.height);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    // Rails may project past the screen edge; clamping keeps the pixel reads below inside the
    // image.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, tableOnly.width);
    bottom = std::min(bottom, tableOnly.height);
    int shown = 0, hidden = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const uint32_t p = tableOnly.Pixel(x, y) & 0xFFFFFF;
        if (p == 0) continue;  // the room's place
        ++shown;
        const uint32_t q = withRoom.Pixel(x, y) & 0xFFFFFF;
        int diff = 0;
        // Takes the largest difference of the three channels, so a change in one colour is not
        // averaged away. 0x406080 against 0x4060A0 differs by 32 and counts as hidden; against
        // 0x406090 it differs by 16 and does not.
        for (int k = 0; k < 24; k += 8) diff = std::max(diff, std::abs(int((p >> k) & 0xFF) - int((q >> k) & 0xFF)));
        if (diff > 24) ++hidden;
      }
    }
    EXPECT_GT(shown, 1024 * 768 / 4) << "the table fills the top view";
    EXPECT_LT(hidden, 50) << "pixels of the table covered by the room";
    // Freed inside the loop, since TearDown runs only after both games and the next pass starts a
    // new one.
    game::FreeGame();
  }
}

// Mean brightness of a band along the left edge, where no window sits.
double LeftBandBrightness(const platform::ScreenImage& image) {
  // Adds the three channels without dividing by three, so the result runs from 0 to 765: a band of
  // (20, 30, 40) gives 90. At 768 rows the band covers the top 576, 60 pixels wide. An empty image
  // gives 0.
  double sum = 0;
  int n = 0;
  for (int y = 0; y < image.height * 3 / 4; ++y) {
    for (int x = 0; x < 60 && x < image.width; ++x) {
      const uint32_t p = image.Pixel(x, y);
      sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      ++n;
    }
  }
  return n > 0 ? sum / n : 0.0;
}

TEST_F(TableView, PauseMenuDimsTheTableBehindIt) {
  GameSettings s;
  s.game = "nineball";
  s.computerLevel = 3;
  ASSERT_TRUE(Start(s));
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_PLACE_CUE_BALL; }, 10));
  PressButton(0);
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING; }, 10));
  ASSERT_TRUE(RunUntil([] { return game::PhaseTime > 3.5f; }, 100));
  platform::ScreenImage image;
  for (int i = 0; i < 5; ++i) image = Draw();
  const double open = LeftBandBrightness(image);
  // The later checks are ratios of this value, so a dark picture would make them meaningless. With
  // open at 100, the paused band must fall below 70 and the closed one rise above 90.
  ASSERT_GT(open, 30.0) << "the room is lit";
  PressKey(core::DIK_ESCAPE);
  // The first Draw consumes the Escape press and clears it, so the menu gets one press; the other
  // four frames let the picture settle before it is measured.
  for (int i = 0; i < 5; ++i) image = Draw();
  ASSERT_NE(game::TheEscMenu, nullptr);
  ASSERT_NE(game::TheEscMenu->visible, 0) << "Escape shows the pause menu";
  EXPECT_TRUE(platform::WritePng(image, std::string(TARNVIK_TEST_TMP) + "/../game_paused.png"));
  EXPECT_LT(LeftBandBrightness(image), open * 0.7) << "the table behind the pause menu is dimmed";
  PressKey(core::DIK_ESCAPE);
  for (int i = 0; i < 5; ++i) image = Draw();
  EXPECT_EQ(game::TheEscMenu->visible, 0);
  EXPECT_GT(LeftBandBrightness(image), open * 0.9) << "closed, the table is as bright as before";
}

}  // namespace
}  // namespace session_test
