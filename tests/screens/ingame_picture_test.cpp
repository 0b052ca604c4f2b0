// The in-game overlay drawn on a real device over a plain cloth colour: the
// picture goes to testtmp/gallery/overlay.png and is checked for the panels,
// names and message where the layout puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>
#include <filesystem>
#include <string>

#include "core/settings_tree.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/device.h"
#include "platform/display/display.h"
#include "screens/ingame/chat.h"
#include "screens/ingame/esc_menu.h"
#include "screens/ingame/game_screen.h"
#include "screens/ingame/help_menu.h"
#include "screens/ingame/wins_menu.h"
#include "core/globals.h"
#include "tests/support/run_folder.h"

namespace {

constexpr uint32_t kCloth = 0x1F6B35;

int Lit(const platform::ScreenImage& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = image.Pixel(x, y);
      int diff = 0;
      for (int s = 0; s < 24; s += 8)
        diff = std::max(diff, std::abs(static_cast<int>((p >> s) & 0xFF) -
                                       static_cast<int>((kCloth >> s) & 0xFF)));
      if (diff > 40) ++n;
    }
  return n;
}

// Opaque, into testtmp/gallery/name.
void WriteShot(platform::ScreenImage* image, const char* name) {
  for (size_t i = 3; i < image->rgba.size(); i += 4) image->rgba[i] = 255;
  const std::filesystem::path folder = std::filesystem::path(TARNVIK_TEST_TMP) / "gallery";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(platform::WritePng(*image, (folder / name).string()));
}

// A run folder of its own as the working folder, the menu texts loaded, a
// 1024 x 768 window and its device lit as the interface draws; all undone
// afterwards.
class InGamePicture : public ::testing::Test {
 protected:
  void Open(const char* title) {
    setenv("TARNVIK_WINDOW", "1024x768", 1);
    ASSERT_TRUE(menu_.Load((std::string(TARNVIK_SOURCE_DIR) + "/data/menu.xml").c_str()));
    core::TheMenuXml = &menu_;
    core::ScreenWidth = 1024;
    core::ScreenHeight = 768;
    core::ScaleX = core::ScaleY = 1.0f;
    std::string error;
    window_ = platform::CreateMainWindow(title, &error);
    ASSERT_NE(window_, nullptr) << error;
    D3DDISPLAYMODE mode{1024, 768, 60, D3DFMT_X8R8G8B8};
    device = platform::CreateDevice(window_, mode);
    ASSERT_NE(device, nullptr);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  }
  void TearDown() override {
    if (device != nullptr) device->Release();
    if (window_ != nullptr) platform::DestroyMainWindow(window_);
    core::TheMenuXml = nullptr;
  }

  IDirect3DDevice8* device = nullptr;

 private:
  test_support::RunFolder runFolder_;
  core::XmlTree menu_;
  platform::DisplayWindow* window_ = nullptr;
};

TEST_F(InGamePicture, OverlayOverTheCloth) {
  ASSERT_NO_FATAL_FAILURE(Open("overlay"));

  platform::ScreenImage image;
  {
    screens::GameScreen screen;
    screen.typeShar = []() { return 1; };
    rules::TableGeometry table;
    table.CornerJawSideX = 800;
    table.HalfLength = 1800;
    ASSERT_TRUE(screen.Init(1, 1, 0, table, device));
    rules::MatchState match;
    rules::SetPlayerName(match.NameA, "Anna");
    rules::SetPlayerName(match.NameB, "Computer");
    match.IdA = 1;
    match.IdB = -2;
    match.Shooter = 1;
    match.Score[0] = 34;
    match.Score[1] = 21;
    match.Fouls[1] = 1;
    match.Frames[0] = 2;
    match.Frames[1] = 1;
    match.BallOn[0] = 9;
    match.Message = 7;
    screen.Refresh(&match);
    screen.Animate(1, 1.0f);
    screen.ChoiceBallShown = 1;
    match.BallOn[0] = 9;
    screen.SetChoiceBall(&match);
    screen.PocketShown = 1;
    screen.HelpLabel->caption = screen.HelpText;
    screen.HelpShown = 1;

    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kCloth, 1.0f, 0);
    device->BeginScene();
    screen.Render(0);
    device->EndScene();
    ASSERT_TRUE(SUCCEEDED(device->CaptureBackBuffer(&image)));
    device->Present(nullptr, nullptr, nullptr, nullptr);
    screen.Release();
  }
  WriteShot(&image, "overlay.png");

  EXPECT_GT(Lit(image, 0, 630, 256, 760), 5000);      // panel A
  EXPECT_GT(Lit(image, 768, 630, 1024, 760), 5000);   // panel B
  EXPECT_GT(Lit(image, 300, 295, 724, 345), 200);     // the message line
  EXPECT_GT(Lit(image, 100, 580, 160, 660), 300);     // the marker over A
  EXPECT_LT(Lit(image, 868, 580, 928, 625), 50);      // none over B
  EXPECT_GT(Lit(image, 940, 0, 1000, 120), 1000);     // nominated ball and pocket
  EXPECT_LT(Lit(image, 300, 100, 724, 280), 10);      // nothing above it

}


// The referee's message over the plain cloth has a dark edge: a pale line
// alone is hard to read there, the more so as it fades.
TEST_F(InGamePicture, MessageStandsOutOnTheCloth) {
  ASSERT_NO_FATAL_FAILURE(Open("message"));
  screens::GameScreen screen;
  screen.typeShar = []() { return 1; };
  rules::TableGeometry table;
  table.CornerJawSideX = 800;
  table.HalfLength = 1800;
  ASSERT_TRUE(screen.Init(0, 1, 0, table, device));
  rules::MatchState match;
  rules::SetPlayerName(match.NameA, "Player1");
  rules::SetPlayerName(match.NameB, "Novice");
  match.IdA = 1;
  match.IdB = -1;
  match.Shooter = 1;
  match.Message = 51;
  screen.Refresh(&match);
  screen.Animate(1, 2.5f);
  ASSERT_STRNE(screen.MessageLabel->caption.CStr(), "");
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kCloth, 1.0f, 0);
  device->BeginScene();
  screen.Render(0);
  device->EndScene();
  platform::ScreenImage image;
  ASSERT_TRUE(SUCCEEDED(device->CaptureBackBuffer(&image)));
  device->Present(nullptr, nullptr, nullptr, nullptr);
  screen.Release();
  // Pixels of the message band clearly darker than the cloth.
  int dark = 0;
  const int clothLevel = ((kCloth >> 16) & 0xFF) + ((kCloth >> 8) & 0xFF) + (kCloth & 0xFF);
  for (int y = 250; y < 400; ++y)
    for (int x = 200; x < 824; ++x) {
      const uint32_t p = image.Pixel(x, y);
      const int level = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      if (level < clothLevel - 60) ++dark;
    }
  WriteShot(&image, "overlay-message.png");
  EXPECT_GT(dark, 100) << "the message has no dark edge";
}

// A game with only the frames row (a rotation game): the names stay above
// the row's top. The name's pixels are what differs from the same panel
// drawn without it.
TEST_F(InGamePicture, OneRowPanelKeepsTheNameAboveTheRow) {
  ASSERT_NO_FATAL_FAILURE(Open("one row"));
  screens::GameScreen screen;
  screen.typeShar = []() { return 1; };
  rules::TableGeometry table;
  table.CornerJawSideX = 800;
  table.HalfLength = 1800;
  ASSERT_TRUE(screen.Init(0, 0, 0, table, device));
  rules::MatchState match;
  rules::SetPlayerName(match.NameA, "Player1");
  rules::SetPlayerName(match.NameB, "Jygqp");
  match.IdA = 1;
  match.IdB = -2;
  match.Shooter = 1;
  screen.Refresh(&match);
  const float rowTop = screen.captionLabels[screens::GameScreen::kFrames * 2]->rect.top;
  platform::ScreenImage images[2];
  for (int named = 1; named >= 0; --named) {
    if (!named)
      for (auto& label : screen.nameLabels) label->caption = "";
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kCloth, 1.0f, 0);
    device->BeginScene();
    screen.Render(0);
    device->EndScene();
    ASSERT_TRUE(SUCCEEDED(device->CaptureBackBuffer(&images[named])));
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  screen.Release();
  int lowest = -1, found = 0;
  for (int y = 600; y < 768; ++y)
    for (int x = 0; x < 1024; ++x)
      if ((images[0].Pixel(x, y) & 0xFFFFFF) != (images[1].Pixel(x, y) & 0xFFFFFF)) {
        lowest = std::max(lowest, y);
        ++found;
      }
  WriteShot(&images[1], "overlay-one-row.png");
  EXPECT_GT(found, 100) << "no name drawn";
  EXPECT_LT(lowest, static_cast<int>(rowTop)) << "a name runs into the frames row";
}


// Draws one window over the cloth and writes it as name.png.
platform::ScreenImage Shot(IDirect3DDevice8* device, const std::function<void()>& draw,
                           const char* name) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kCloth, 1.0f, 0);
  device->BeginScene();
  draw();
  device->EndScene();
  platform::ScreenImage image;
  EXPECT_TRUE(SUCCEEDED(device->CaptureBackBuffer(&image)));
  device->Present(nullptr, nullptr, nullptr, nullptr);
  WriteShot(&image, name);
  return image;
}

// The head string and the baulk line with its D lie on the cloth in opaque
// black while the cue ball is in hand, seen from straight above here.
TEST_F(InGamePicture, TableMarkingsAreBlack) {
  ASSERT_NO_FATAL_FAILURE(Open("markings"));
  struct Case {
    int tableType;
    float lineZ;  // where the drawn line crosses the table's long axis
    const char* file;
  } cases[] = {{0, -600.0f, "head_string.png"}, {6, 700.0f - 1200.0f, "baulk_line.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    screens::GameScreen screen;
    screen.typeShar = []() { return 1; };
    rules::TableGeometry table;
    table.CornerJawSideX = 600;
    table.HalfLength = 1200;
    ASSERT_TRUE(screen.Init(0, 0, c.tableType, table, device));
    rules::MatchState match;
    match.IdA = 1;
    match.IdB = -2;
    match.Shooter = 1;
    screen.Refresh(&match);
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 3000, 0), at(0, 0, 0), up(-1, 0, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1024.0f / 768.0f, 10.0f, 10000.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    const platform::ScreenImage image = Shot(device, [&] { screen.Render(1); }, c.file);
    // Screen pixel of a point on the cloth.
    auto pixel = [&](float x, float z) {
      D3DXVECTOR3 p(x, 2, z), s;
      D3DXMATRIX both;
      D3DXMatrixMultiply(&both, &view, &projection);
      D3DXVec3TransformCoord(&s, &p, &both);
      const int px = static_cast<int>((s.x + 1) * 512), py = static_cast<int>((1 - s.y) * 384);
      uint32_t darkest = 0xFFFFFF, brightest = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const uint32_t v = image.Pixel(px + dx, py + dy) & 0xFFFFFF;
          const uint32_t sum = ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF);
          darkest = std::min(darkest, sum);
          brightest = std::max(brightest, sum);
        }
      return std::make_pair(darkest, brightest);
    };
    for (float x : {-400.0f, -150.0f, 250.0f}) {
      const auto [darkest, brightest] = pixel(x, c.lineZ);
      EXPECT_LT(darkest, 30u) << "a black line at x " << x;
      EXPECT_LT(brightest, 3u * 0x6B + 20) << "nothing paler than the cloth at x " << x;
    }
    screen.Release();
  }
}

TEST_F(InGamePicture, ResultPanelAndPauseMenu) {
  ASSERT_NO_FATAL_FAILURE(Open("panels"));
  {
    screens::WinsMenu wins;
    ASSERT_EQ(wins.InitOn(device), 1);
    rules::MatchState match;
    rules::SetPlayerName(match.NameA, "Anna");
    rules::SetPlayerName(match.NameB, "Computer");
    match.IdA = 1;
    match.IdB = -2;
    match.Shooter = 1;
    match.Frames[0] = 3;
    match.Frames[1] = 1;
    wins.SetResults(&match, 1);
    wins.Animate(1, 2.0f);
    const platform::ScreenImage image = Shot(device, [&] { wins.Render(1); }, "result.png");
    EXPECT_GT(Lit(image, 312, 100, 712, 500), 50000);  // the panel at rest
    EXPECT_LT(Lit(image, 0, 0, 300, 768), 10);

    screens::EscMenu esc;
    esc.opponentId = -1;
    ASSERT_EQ(esc.InitOn(device), 1);
    esc.visible = 1;
    esc.focusIndex = screens::EscMenu::kResume;
    std::vector<uint8_t> none(50, 0);
    esc.OnKeys(none.data(), none.data(), none.data(), none.data(), 50);
    const platform::ScreenImage pause = Shot(device, [&] { esc.Render(1); }, "pause.png");
    EXPECT_GT(Lit(pause, 362, 174, 662, 594), 50000);
    EXPECT_LT(Lit(pause, 0, 0, 300, 768), 10);
  }
}

TEST_F(InGamePicture, HelpWindowPages) {
  ASSERT_NO_FATAL_FAILURE(Open("help"));
  {
    auto help = std::make_unique<screens::HelpMenu>();
    ASSERT_EQ(help->InitOn(2, device), 1);  // nine-ball
    help->visible = 1;
    const platform::ScreenImage controls = Shot(device, [&] { help->Render(1); }, "help-controls.png");
    help->SwitchPage();
    const platform::ScreenImage rules = Shot(device, [&] { help->Render(1); }, "help.png");
    for (const platform::ScreenImage* image : {&controls, &rules}) {
      EXPECT_GT(Lit(*image, 162, 34, 862, 734), 300000);  // the panel
      EXPECT_LT(Lit(*image, 0, 0, 150, 768), 10);         // nothing beside it
      EXPECT_LT(Lit(*image, 875, 0, 1024, 768), 10);
    }
    // The two pages differ in their picture and text.
    int differ = 0;
    for (int y = 214; y < 644; y += 2)
      for (int x = 212; x < 812; x += 2)
        if (controls.Pixel(x, y) != rules.Pixel(x, y)) ++differ;
    EXPECT_GT(differ, 2000);
    help->visible = 0;
    const platform::ScreenImage hidden = Shot(device, [&] { help->Render(1); }, "help-hidden.png");
    EXPECT_LT(Lit(hidden, 0, 0, 1024, 768), 10);
  }
}

}  // namespace

// A received chat line longer than the panel stays inside its line: nothing
// of it is drawn past the line's right edge or above or below it.
TEST_F(InGamePicture, LongChatLineStaysInsideItsLine) {
  ASSERT_NO_FATAL_FAILURE(Open("chat"));
  screens::Chat chat;
  ASSERT_EQ(chat.InitOn(device, 1), 1);
  const std::string wide(120, 'W');
  chat.AddMessage(wide.c_str(), "Guest", chat.clientColour);
  chat.Animate(1, 0.0f);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kCloth, 1.0f, 0);
  device->BeginScene();
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  chat.Render(1);
  device->EndScene();
  platform::ScreenImage image;
  ASSERT_TRUE(SUCCEEDED(device->CaptureBackBuffer(&image)));
  device->Present(nullptr, nullptr, nullptr, nullptr);
  chat.Release();
  WriteShot(&image, "chat-long-line.png");
  EXPECT_GT(Lit(image, 125, 495, 1000, 525), 2000);  // the line is drawn
  EXPECT_EQ(Lit(image, 1000, 480, 1024, 560), 0);    // nothing past its right edge
  EXPECT_EQ(Lit(image, 125, 400, 1000, 490), 0);     // nor above it
}
