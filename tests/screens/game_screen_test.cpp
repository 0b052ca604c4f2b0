// The in-game overlay's logic on a device without a display: panel and row
// layout by the game's flags, the match record shown, the message fade, the
// ball pictures and the table markings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/settings_tree.h"
#include "platform/d3d8/device.h"
#include "platform/keyboard_layout.h"
#include "screens/ingame/game_screen.h"
#include "screens/ingame/saved_game_browser.h"
#include "core/globals.h"
#include "tests/support/run_folder.h"
#include "tests/support/drawn_glyphs.h"
#include "ui/keyboard_layouts.h"
#include "ui/list_box.h"

namespace {

using screens::GameScreen;

class GameScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(menu.Load((std::string(TARNVIK_SOURCE_DIR) + "/data/menu.xml").c_str()));
    core::TheMenuXml = &menu;
    core::ScreenWidth = 1024;
    core::ScreenHeight = 768;
    core::ScaleX = core::ScaleY = 1.0f;
    device = platform::CreateHeadlessDevice(1024, 768);
    ASSERT_NE(device, nullptr);
    table.CornerJawSideX = 800.0f;
    table.HalfLength = 1800.0f;
    match.IdA = 1;
    match.IdB = 2;
    match.Shooter = 1;
    rules::SetPlayerName(match.NameA, "Anna");
    rules::SetPlayerName(match.NameB, "Boris");
    match.BallOn[0] = match.BallOn[1] = -1;
  }
  void TearDown() override {
    screen.Release();
    device->Release();
    core::TheMenuXml = nullptr;
  }
  uint64_t Draws() {
    platform::DrawCounters c;
    platform::GetDrawCounters(device, &c);
    return c.drawCalls;
  }

  core::XmlTree menu;
  test_support::RunFolder runFolder;
  IDirect3DDevice8* device = nullptr;
  rules::TableGeometry table;
  rules::MatchState match;
  GameScreen screen;
};

TEST_F(GameScreenTest, PanelsAndRowsFollowTheGamesFlags) {
  struct Case {
    uint8_t points, fouls;
    float panelTop, firstRow;
    int rows;
  };
  const Case cases[] = {{0, 0, 682, 717, 1}, {1, 0, 656, 701, 2}, {0, 1, 656, 701, 2},
                        {1, 1, 630, 675, 3}};
  for (const Case& c : cases) {
    ASSERT_TRUE(screen.Init(c.points, c.fouls, 0, table, device));
    EXPECT_EQ(screen.panels[0]->rect.top, c.panelTop);
    EXPECT_EQ(screen.panels[1]->rect.left, 768.0f);
    const std::string file = screen.panels[0]->texture.fileName;
    EXPECT_NE(file.find("pdl00" + std::to_string(1 + c.points + c.fouls)), std::string::npos);
    int rows = 0;
    float top = 1e9f;
    for (int r = 0; r < 3; ++r) {
      if (!screen.captionLabels[r * 2]) continue;
      ++rows;
      top = std::min(top, screen.captionLabels[r * 2]->rect.top);
      EXPECT_EQ(screen.captionLabels[r * 2]->rect.left, 30.0f);
      EXPECT_EQ(screen.valueLabels[r * 2]->rect.right, 226.0f);
      EXPECT_EQ(screen.captionLabels[r * 2 + 1]->rect.left, 798.0f);
      EXPECT_EQ(screen.valueLabels[r * 2]->textFlags, 6);
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(top, c.firstRow);
    EXPECT_EQ(screen.captionLabels[GameScreen::kPoints * 2] != nullptr, c.points != 0);
    EXPECT_STREQ(screen.captionLabels[GameScreen::kFrames * 2]->caption.CStr(), "Frames");
  }
  EXPECT_STREQ(screen.NetLabel->caption.CStr(), "Your partner has paused the game");
  EXPECT_STREQ(screen.ExitText.CStr(), "Your partner has left the game");
  EXPECT_STREQ(screen.HelpText.CStr(), "Hold Space and click to call the ball and the pocket");
  screen.ruleModuleIndex = 10;
  screen.LoadTexts();
  EXPECT_STREQ(screen.HelpText.CStr(), "Aim your own cue ball at both other balls");
}

// The help line sits between the two player panels at the screen's
// bottom: it must fit the gap, with room to spare.
TEST_F(GameScreenTest, HelpLineFitsBetweenThePanels) {
  ASSERT_TRUE(screen.Init(0, 1, 0, table, device));
  for (int module : {0, 10}) {
    screen.ruleModuleIndex = module;
    screen.LoadTexts();
    float width = 0, height = 0;
    screen.HelpLabel->renderer.MeasureText(screen.HelpText, &width, &height);
    const float gap = screen.panels[1]->rect.left - screen.panels[0]->rect.right;
    EXPECT_LE(width, gap - 16) << screen.HelpText.CStr();
    // Over a ball that may not be called, with the ball on shown.
    core::FixedString refused = screen.RefusedText;
    refused.Append(screen.RefusedBallOnText);
    ASSERT_GT(screen.RefusedText.Length(), 0);
    screen.HelpLabel->renderer.MeasureText(refused, &width, &height);
    EXPECT_LE(width, gap - 16) << refused.CStr();
  }
}

TEST_F(GameScreenTest, RefreshShowsTheMatch) {
  ASSERT_TRUE(screen.Init(1, 1, 0, table, device));
  match.Shooter = 2;
  match.Score[0] = 12;
  match.Score[1] = 7;
  match.Fouls[1] = 2;
  match.Frames[0] = 1;
  match.Message = 105;
  match.BallOn[1] = 3;
  screen.Refresh(&match);
  EXPECT_STREQ(screen.nameLabels[0]->caption.CStr(), "Anna");
  EXPECT_STREQ(screen.MessageLabel->caption.CStr(), "Boris wins the frame");
  EXPECT_EQ(screen.MessageAge, 0.0f);
  EXPECT_STREQ(screen.valueLabels[GameScreen::kPoints * 2]->caption.CStr(), "12");
  EXPECT_STREQ(screen.valueLabels[GameScreen::kPoints * 2 + 1]->caption.CStr(), "7");
  EXPECT_STREQ(screen.valueLabels[GameScreen::kFouls * 2 + 1]->caption.CStr(), "2");
  EXPECT_STREQ(screen.valueLabels[GameScreen::kFrames * 2]->caption.CStr(), "1");
  // Player B to move: B's labels in the colour of the player to move.
  EXPECT_EQ(screen.nameLabels[1]->colourEnabled, screen.colourToMove);
  EXPECT_EQ(screen.nameLabels[0]->colourEnabled, screen.colourWaiting);
  EXPECT_NE(screen.colourToMove, screen.colourWaiting);
  EXPECT_EQ(screen.marker->rect.left, screen.markerRects[1].left);
  EXPECT_EQ(screen.ballOnPicture->rect.top, screen.markerRects[1].top + 23);
  EXPECT_EQ(screen.BallOnShown, 1);

  struct Case {
    int code;
    const char* line;
  };
  const Case cases[] = {{3, "Foul: a ball left the table"},
                        {50, "Foul: a ball left the table"},   // no text: unchanged
                        {0, "Foul: a ball left the table"},
                        {101, "Boris breaks"},
                        {5, ""},                               // a code without a text
                        {150, "Boris "},
                        {-7, "Boris "},
                        {100000, "Boris "}};
  for (const Case& c : cases) {
    match.Message = c.code;
    screen.Refresh(&match);
    EXPECT_STREQ(screen.MessageLabel->caption.CStr(), c.line) << c.code;
  }
  // An unterminated name from a peer is cut, not overrun, and gives way to
  // the message it leads.
  std::memset(match.NameB, 'x', sizeof match.NameB);
  match.Message = 106;
  screen.Refresh(&match);
  EXPECT_EQ(screen.nameLabels[1]->caption.Length(), 259);
  const std::string line = screen.MessageLabel->caption.CStr();
  EXPECT_LT(line.size(), static_cast<size_t>(GameScreen::kMessageLength));
  EXPECT_EQ(line.substr(line.size() - 15), " wins the match");
  EXPECT_EQ(line.substr(0, 10), "xxxxxxxxxx");
}

TEST_F(GameScreenTest, MessageFadesOverFiveSeconds) {
  ASSERT_TRUE(screen.Init(0, 0, 0, table, device));
  match.Message = 2;
  screen.Refresh(&match);
  struct Step {
    float dt;
    uint32_t alpha;
    bool text;
  };
  const Step steps[] = {{0.0f, 255, true}, {1.0f, 204, true}, {1.5f, 128, true},
                        {2.4f, 5, true},   {0.1f, 255, false}, {1.0f, 255, false}};
  for (const Step& s : steps) {
    screen.Animate(1, s.dt);
    EXPECT_EQ(screen.MessageLabel->colourEnabled >> 24, s.alpha) << screen.MessageAge;
    EXPECT_EQ(screen.MessageLabel->caption.Length() > 0, s.text) << screen.MessageAge;
    EXPECT_EQ(screen.MessageLabel->colourEnabled & 0xFFFFFF, 0xFFE890u);
  }
  // A loaded game clears the line at once.
  screen.Refresh(&match);
  screen.MessageAge = 5.0f;
  screen.Animate(1, 0.01f);
  EXPECT_STREQ(screen.MessageLabel->caption.CStr(), "");
}

TEST_F(GameScreenTest, BallPicturesByBallSet) {
  ASSERT_TRUE(screen.Init(0, 0, 0, table, device));
  int set = 1;
  screen.typeShar = [&set]() { return set; };
  struct Case {
    int set, ball, index;
  };
  const Case cases[] = {{1, 0, 0},   {1, 3, 3},   {1, 39, 39}, {0, 0, 0},     {0, 3, 24},
                        {0, 15, 36}, {0, 19, -1}, {1, 40, -1}, {1, -1, -1},   {1, 1 << 30, -1},
                        // Snooker: every red (1 to 15) is the red picture, the colours keep theirs.
                        {2, 0, 0},   {2, 1, 37},  {2, 15, 37}, {2, 16, 16},   {2, 21, 21}};
  for (const Case& c : cases) {
    set = c.set;
    EXPECT_EQ(screen.BallTextureIndex(c.ball), c.index) << c.set << " " << c.ball;
  }
  set = 1;
  match.BallOn[0] = 5;
  screen.ShowBallOn(&match);
  EXPECT_EQ(screen.BallOnShown, 1);
  EXPECT_EQ(screen.ballOnPicture->texture.Get(), screen.ballTextures[5]);
  EXPECT_NE(screen.ballTextures[5], nullptr);  // the run folder has the pictures
  match.BallOn[0] = -1;
  screen.ShowBallOn(&match);
  EXPECT_EQ(screen.BallOnShown, 0);
  match.BallOn[0] = 77;  // no such ball: a peer's record cannot index past the table
  screen.ShowBallOn(&match);
  EXPECT_EQ(screen.BallOnShown, 0);
  match.BallOn[0] = 7;
  screen.SetChoiceBall(&match);
  EXPECT_EQ(screen.choiceBallPicture->texture.Get(), screen.ballTextures[7]);
}

TEST_F(GameScreenTest, HeadStringOrBaulkLineAndD) {
  ASSERT_TRUE(screen.Init(0, 0, 0, table, device));
  EXPECT_EQ(screen.markingCount, 2);
  EXPECT_FLOAT_EQ(screen.markings[0].z, -900.0f);
  EXPECT_FLOAT_EQ(screen.markings[0].x, -800.0f);
  EXPECT_FLOAT_EQ(screen.markings[1].x, 800.0f);
  ASSERT_TRUE(screen.Init(1, 1, 6, table, device));
  EXPECT_EQ(screen.markingCount, 82);
  EXPECT_FLOAT_EQ(screen.markings[0].z, -1100.0f);
  for (int i = 2; i < 82; ++i) {
    const float dx = screen.markings[i].x, dz = screen.markings[i].z + 1100.0f;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 292.0f, 0.01f);
    EXPECT_LE(dz, 0.01f);  // the half circle on the head side
    EXPECT_EQ(screen.markings[i].colour, 0xFF000000u);
    EXPECT_EQ(screen.markings[i].y, 2.0f);
  }
  // Segments join: each starts where the last ended.
  for (int j = 1; j < 40; ++j) EXPECT_FLOAT_EQ(screen.markings[2 + 2 * j].x, screen.markings[1 + 2 * j].x);

  const uint64_t d0 = Draws();
  screen.Render(0);
  const uint64_t plain = Draws() - d0;
  screen.Render(1);
  EXPECT_EQ(Draws() - d0 - plain, plain + 1);  // one more draw: the lines
  DWORD lighting = 0;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, 1u);
}

// A name the player typed on the Russian layout is Windows-1251 bytes; the
// overlay and the lists draw it in the player's code page, as the edit box
// does: the layout's, or the one a letter was last typed in.
TEST_F(GameScreenTest, TypedNamesAreDrawnInThePlayersCodePage) {
  const std::string ivan = "\xC8\xE2\xE0\xED";  // "Ivan" in Cyrillic
  const struct {
    const char* name;
    uint16_t layout;
    int typedIn;  // 0: nothing typed in this run
    int codePage;
  } cases[] = {
      {"Russian layout", platform::kLanguageRussian, 0, platform::kCodePageCyrillic},
      {"typed in Russian, layout back to English", platform::kLanguageEnglishUS, platform::kCodePageCyrillic,
       platform::kCodePageCyrillic},
      {"English layout, nothing typed", platform::kLanguageEnglishUS, 0, platform::kCodePageWestern},
  };
  // Each drawn glyph against the character in the expected code page, and
  // for the bytes above 127 unlike the other code page's.
  auto expectDrawn = [&](ui::FontRenderer& r, int codePage) {
    const std::vector<test_support::DrawnGlyph> drawn = test_support::DrawnGlyphs(r);
    ASSERT_EQ(drawn.size(), ivan.size());
    EXPECT_EQ(r.CodePage(), codePage);
    const ui::FontSlot* slot = ui::TheFontCache->Slot(r.slotIndex);
    ASSERT_NE(slot, nullptr);
    const int other =
        codePage == platform::kCodePageCyrillic ? platform::kCodePageWestern : platform::kCodePageCyrillic;
    for (size_t i = 0; i < drawn.size(); ++i) {
      const auto code = static_cast<uint8_t>(ivan[i]);
      auto expected = [&](int page) {
        return test_support::ExpectedTexels(slot->face.CStr(), slot->size, slot->bold != 0, page, code,
                                            drawn[i].width, drawn[i].height);
      };
      EXPECT_EQ(drawn[i].texels, expected(codePage)) << i;
      EXPECT_NE(drawn[i].texels, expected(other)) << i;
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::OverrideKeyboardLanguage(c.layout);
    ui::NoteTypedCodePage(c.typedIn);
    ASSERT_TRUE(screen.Init(0, 0, 0, table, device));
    rules::SetPlayerName(match.NameA, ivan.c_str());
    screen.Refresh(&match);
    screen.nameLabels[0]->Render(1);
    expectDrawn(screen.nameLabels[0]->renderer, c.codePage);

    // The saved-game lists show names the player typed.
    ui::ListBoxDesc desc;
    screens::FillSavedGameList(&desc, device, core::FloatRect(100, 100, 600, 400), "Games.SaveMenu.ListBoxProperty");
    ui::ListBox list;
    ASSERT_TRUE(list.Create(desc));
    list.AddItem(0, ivan.c_str());
    list.Render(1);
    expectDrawn(list.font->renderer, c.codePage);
  }
  // The layout switched while the overlay is shown: the name follows it.
  ui::NoteTypedCodePage(0);
  platform::OverrideKeyboardLanguage(platform::kLanguageRussian);
  screen.nameLabels[0]->Render(1);
  expectDrawn(screen.nameLabels[0]->renderer, platform::kCodePageCyrillic);
  platform::OverrideKeyboardLanguage(0);
}

}  // namespace
