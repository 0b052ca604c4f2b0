// The real menu screens on a device without a display: what they restore
// from the settings file (also from rows that lead nowhere), what their
// store functions write, and the player menu's choice boxes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/config_record.h"
#include "core/globals.h"
#include "core/input_state.h"
#include "core/rule_loader.h"
#include "core/settings_tree.h"
#include "outside/lumetra/lumetra.h"
#include "platform/d3d8/device.h"
#include "screens/credits_menu.h"
#include "screens/interface_manager.h"
#include "screens/main_menu.h"
#include "screens/options_menu.h"
#include "screens/player_menu.h"
#include "screens/screen_settings.h"
#include "screens/select_game_menu.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/combo_box.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/sprite.h"
#include "tests/support/headless_interface.h"

namespace fs = std::filesystem;
using namespace screens;

namespace {

// Two display modes; SelectMode writes the chosen one into the record.
class TwoModes final : public test_support::HeadlessInterface {
 public:
  HRESULT SelectMode(int index, void* record) override {
    if (index < 0 || index > 1) return E_INVALIDARG;
    std::memcpy(record, &modes_[index], sizeof(D3DDISPLAYMODE));
    return S_OK;
  }
  HRESULT GetModeName(int index, char* text) override {
    std::snprintf(text, lumetra::kModeNameSize, "%u x %u", modes_[index].Width,
                  modes_[index].Height);
    return S_OK;
  }
  HRESULT GetModeCount(int* count) override {
    *count = 2;
    return S_OK;
  }
  HRESULT GetModes(D3DDISPLAYMODE* modes) override {
    std::memcpy(modes, modes_, sizeof modes_);
    return S_OK;
  }

 private:
  D3DDISPLAYMODE modes_[2] = {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
};

class Screens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(core::LoadRulePluginsFrom(fs::path(TARNVIK_RUN_DIR) / "Games"), 1);
    tree = new core::XmlTree();
    ASSERT_TRUE(tree->Load((std::string(TARNVIK_SOURCE_DIR) + "/data/menu.xml").c_str()));
    core::TheMenuXml = tree;
    display = new TwoModes();
    core::Direct3DUnit = display;
    core::ScreenWidth = 1024;
    core::ScreenHeight = 768;
    core::ScaleX = core::ScaleY = 1.0f;
  }
  static void TearDownTestSuite() {
    core::Direct3DUnit = nullptr;
    delete display;
    core::TheMenuXml = nullptr;
    delete tree;
    core::FreeRulePlugins();
  }
  void SetUp() override {
    folder_ = fs::path(TARNVIK_TEST_TMP) / "screens" /
              (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." +
               std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    previous_ = fs::current_path();
    fs::current_path(folder_);
    std::snprintf(core::StartDirectory, sizeof core::StartDirectory, "%s", folder_.c_str());
    std::snprintf(core::ConfigFileName, sizeof core::ConfigFileName, "%s", "Menus.bin");
  }
  void TearDown() override {
    FreeInterface();
    core::StartDirectory[0] = '\0';
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  static void WriteRecord(const core::ConfigRecord& r) {
    FILE* f = std::fopen("Menus.bin", "wb");
    std::fwrite(&r, 1, sizeof r, f);
    std::fclose(f);
  }
  static core::ConfigRecord ReadRecord() {
    core::ConfigRecord r;
    FILE* f = std::fopen("Menus.bin", "rb");
    if (f != nullptr) {
      EXPECT_EQ(std::fread(&r, 1, sizeof r, f), sizeof r);
      std::fclose(f);
    }
    return r;
  }
  static int Build() {
    InterfaceParts parts = DefaultInterfaceParts();
    parts.background = false;
    parts.sounds = false;
    return InitInterfaceWith(parts);
  }

  static inline core::XmlTree* tree = nullptr;
  static inline TwoModes* display = nullptr;
  fs::path folder_, previous_;
};

// The credits at 1024 x 768, worked from the layout: the panel (57, 81)-(659,
// 683) enters from 845 at 500 px per dt unit, so in steps of 0.1 it arrives
// on the 16th call (845 - 1500 x 0.1 = 95, one more step would pass 81). The
// Back button's half-time c = (845 - 81) / 500 / 2 = 0.764; it waits for
// 1.5 c = 1.146, then moves 2 x (1024 - 775) / c x 1.1 = 717.016 px per unit.
TEST_F(Screens, CreditsSlideInThenScrollAndFade) {
  ASSERT_EQ(Build(), 1);
  CreditsMenu& credits = *TheCreditsMenu;
  credits.PrepareEnterForward();
  core::FloatRect panel, back;
  const struct {
    int call;
    int moving;
    float panelTop, backLeft;
  } slide[] = {
      {1, 1, 795.0f, 1024.0f},   {11, 1, 295.0f, 1024.0f},  {12, 1, 245.0f, 985.281f},
      {13, 1, 195.0f, 913.580f}, {14, 1, 145.0f, 841.878f}, {15, 1, 95.0f, 775.0f},
      {16, 0, 81.0f, 775.0f},
  };
  int call = 0;
  for (const auto& c : slide) {
    int moving = -1;
    while (call < c.call) {
      moving = credits.Animate(1, 0.1f);
      ++call;
    }
    SCOPED_TRACE(c.call);
    EXPECT_EQ(moving, c.moving);
    credits.panel->GetRect(&panel);
    credits.backButton->GetRect(&back);
    EXPECT_NEAR(panel.top, c.panelTop, 0.01f);
    EXPECT_NEAR(back.left, c.backLeft, 0.01f);
  }
  // On arrival the lines are laid out from the panel as it stood before
  // the last step (bottom 95 + 602 = 697), 25 px apart, all transparent.
  for (int i = 0; i < CreditsMenu::kLines; ++i) {
    EXPECT_NEAR(credits.lines[i].rect.top, 697.0f + 25.0f * i, 0.01f) << i;
    EXPECT_EQ(credits.lines[i].alpha, 0.0f) << i;
  }
  // Scroll 50 px/s; text area (80, 120)-(640, 640), centre 380; fade rate
  // 255 / ((520 / 2) / 50) = 49.0385 per second, in while a line's top less
  // half its height is below the centre, out above it.
  const struct {
    float dt;
    int line;
    float top, alpha;
    int lastShown, firstShown;
  } scroll[] = {
      {1.0f, 0, 647.0f, 0.0f, -1, 0},      // still below the text area: not shown, no fade
      {0.5f, 0, 622.0f, 24.519f, 0, 0},    // shown: fades in for half a second
      {4.0f, 0, 422.0f, 220.673f, 8, 0},   // lines 0 to 8 are above the bottom now
      {1.0f, 0, 372.0f, 171.635f, 10, 0},  // past the centre: fades out
      {11.0f, 0, -178.0f, 0.0f, 17, 11},   // gone at the top; lines 0 to 10 dropped
  };
  for (const auto& c : scroll) {
    SCOPED_TRACE(c.dt);
    credits.Scroll(c.dt);
    EXPECT_NEAR(credits.lines[c.line].rect.top, c.top, 0.01f);
    EXPECT_NEAR(credits.lines[c.line].alpha, c.alpha, 0.01f);
    EXPECT_EQ(credits.lines[c.line].colour >> 24, static_cast<uint32_t>(c.alpha));
    EXPECT_EQ(credits.lastShown, c.lastShown);
    EXPECT_EQ(credits.firstShown, c.firstShown);
  }
}

}  // namespace

TEST_F(Screens, StoredRowsThatLeadNowhereSelectTheFirstRows) {
  core::ConfigRecord r;
  r.SetDefaults("A", "B");
  r.GameFamily = 1000;
  r.GameListIndex = 77;
  r.TableListIndex = 1 << 19;
  r.RuleModule = 900;
  WriteRecord(r);
  ASSERT_EQ(Build(), 1);
  SelectGameMenu* m = TheSelectGameMenu;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->familyBox->list->selection, 0);
  EXPECT_EQ(m->gameList->selection, 0);
  EXPECT_EQ(m->tableList->selection, 0);
  StoreSelectGameSettings();
  core::ConfigRecord back = ReadRecord();
  EXPECT_EQ(back.GameFamily, 0);
  EXPECT_EQ(back.GameListIndex, 0);
  EXPECT_EQ(back.TableListIndex, 0);
  EXPECT_EQ(back.RuleModule, m->catalog.Entry(0, 0)->pluginIndex);
  EXPECT_EQ(back.TableType, m->catalog.Entry(0, 0)->tableIds[0]);
}

TEST_F(Screens, TheGameSelectionComesBackAsStored) {
  core::ConfigRecord r;
  r.SetDefaults("A", "B");
  r.GameFamily = 1;
  r.GameListIndex = 2;
  r.TableListIndex = 1;
  r.Frames = 7;
  r.Points = 61;
  WriteRecord(r);
  ASSERT_EQ(Build(), 1);
  SelectGameMenu* m = TheSelectGameMenu;
  EXPECT_EQ(m->gameList->selection, 2);
  EXPECT_EQ(m->tableList->selection, 1);
  EXPECT_STREQ(m->framesBox->text.CStr(), "7");
  EXPECT_STREQ(m->pointsBox->text.CStr(), "61");
  m->framesBox->text = "0";
  StoreSelectGameSettings();
  core::ConfigRecord back = ReadRecord();
  const GameEntry* e = m->catalog.Entry(1, 2);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(back.RuleModule, e->pluginIndex);
  EXPECT_EQ(back.TableType, e->tableIds[1]);
  EXPECT_EQ(back.Frames, 1) << "0 frames becomes 1";
  EXPECT_EQ(std::memcmp(&back, &r, 1596), 0) << "nothing before the game fields changed";
}

TEST_F(Screens, PlayerMenuChoiceBoxes) {
  core::ConfigRecord r;
  r.SetDefaults("", "");
  r.ComputerPlays = 0;
  WriteRecord(r);
  ASSERT_EQ(Build(), 1);
  PlayerMenu* m = ThePlayerMenu;
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name1Box->text.CStr(), DefaultNamePlayer1.CStr()) << "empty names get defaults";
  EXPECT_EQ(m->humanBox->checked, 1);
  EXPECT_EQ(m->novichekBox->checked, 1);
  // A person plays: the level boxes are locked while one is checked.
  m->expertBox->callbacks.onClick(m->expertBox, 0, 0);
  EXPECT_EQ(m->expertBox->checked, 0);
  EXPECT_EQ(m->novichekBox->checked, 1);
  // The computer plays: the level boxes are radio buttons.
  m->computerBox->callbacks.onClick(m->computerBox, 0, 0);
  EXPECT_EQ(m->humanBox->checked, 0);
  m->masterBox->callbacks.onClick(m->masterBox, 0, 0);
  EXPECT_EQ(m->masterBox->checked, 1);
  EXPECT_EQ(m->novichekBox->checked, 0);
  // The second name cannot be typed while the computer plays.
  m->name2Box->editing = 1;
  m->name2Box->callbacks.onClick(m->name2Box, 0, 0);
  EXPECT_EQ(m->name2Box->editing, 0);
  m->name1Box->text = "Anna";
  m->name2Box->text = "";
  StorePlayerSettings();
  core::ConfigRecord back = ReadRecord();
  EXPECT_STREQ(back.NamePlayer1.CStr(), "Anna");
  EXPECT_EQ(back.ComputerPlays, 1);
  EXPECT_EQ(back.ComputerLevel, 2);
  EXPECT_STREQ(back.NamePlayer2.CStr(), m->masterLabel->caption.CStr());
  EXPECT_STREQ(back.NamePlayer2Human.CStr(), DefaultNamePlayer2.CStr());
}

TEST_F(Screens, OptionsSelectTheStoredModeAndStoreTheChosenOne) {
  core::ConfigRecord r;
  r.SetDefaults("A", "B");
  r.DisplayWidth = 1024;
  r.DisplayHeight = 768;
  r.DisplayRefreshRate = 60;
  r.DisplayFormat = D3DFMT_X8R8G8B8;
  WriteRecord(r);
  ASSERT_EQ(Build(), 1);
  OptionsMenu* m = TheOptionsMenu;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->modeList->count, 2);
  EXPECT_EQ(m->modeList->selection, 1);
  m->modeList->selection = 0;
  m->qualityBox->checked = 1;
  m->soundBox->checked = 0;
  StoreOptions();
  core::ConfigRecord back = ReadRecord();
  EXPECT_EQ(back.DisplayWidth, 800u);
  EXPECT_EQ(back.Quality, 1);
  EXPECT_EQ(back.SoundOn, 0);
  EXPECT_EQ(core::SoundOn, 0);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&back) + 36,
                        reinterpret_cast<const char*>(&r) + 36, sizeof r - 36),
            0)
      << "nothing after the sound and music fields changed";
  // Another refresh rate selects no row; then the stored mode stays.
  r.DisplayRefreshRate = 75;
  WriteRecord(r);
  FreeInterface();
  ASSERT_EQ(Build(), 1);
  EXPECT_EQ(TheOptionsMenu->modeList->selection, -1);
  StoreOptions();
  EXPECT_EQ(ReadRecord().DisplayRefreshRate, 75u);
}

// A mode name wider than the list loses its refresh rate off the right edge.
TEST_F(Screens, LongestModeNameFitsTheModeList) {
  core::ConfigRecord r;
  r.SetDefaults("A", "B");
  WriteRecord(r);
  ASSERT_EQ(Build(), 1);
  ui::ListBox* list = TheOptionsMenu->modeList;
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->font, nullptr);
  float width = 0, height = 0;
  list->font->renderer.MeasureText("3840 x 2160, 32 bit, 144 Hz", &width, &height);
  ASSERT_GT(width, 0.0f);
  const core::FloatRect row = list->RowRect(0);
  EXPECT_LE(width, row.right - row.left);
}

// Keys that arrive together in one slow frame act in order: Enter after the
// arrows chooses the button the arrows reached, not the one lit before.
TEST_F(Screens, EnterInTheFrameOfTheArrowsChoosesTheButtonReached) {
  ASSERT_EQ(Build(), 1);
  MainMenu* m = TheMainMenu;
  ASSERT_NE(m, nullptr);
  MenuTransition = 0;
  m->focusIndex = 0;
  const uint8_t keys[] = {core::DIK_DOWN, core::DIK_DOWN, core::DIK_DOWN, core::DIK_RETURN, 0};
  const uint8_t none[] = {0};
  m->OnKeys(keys, none, none, none, 5);
  EXPECT_EQ(m->focusIndex, 3);
  EXPECT_EQ(TargetMenu, MENU_OPTIONS);
  EXPECT_EQ(MenuTransition, 1);
}

// The main menu's and the credits' buttons show ColorEnable only while they
// hold the keyboard focus, ColorDisable otherwise, whether hovered or not.
TEST_F(Screens, FocusLitButtonsTakeTheirColoursFromTheRightKeys) {
  ASSERT_EQ(Build(), 1);
  ASSERT_NE(TheMainMenu, nullptr);
  ASSERT_NE(TheCreditsMenu, nullptr);
  const struct {
    const char* property;
    std::vector<ui::Button*> buttons;
  } cases[] = {
      {"Interface.MainMenu.Buttons.Property",
       std::vector<ui::Button*>(std::begin(TheMainMenu->buttons), std::end(TheMainMenu->buttons))},
      {"Interface.CreditsMenu.Buttons.Property", {TheCreditsMenu->backButton}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    uint32_t enable = 0, disable = 0;
    ASSERT_TRUE(core::GetMenuColour(c.property, "ColorEnable", &enable));
    ASSERT_TRUE(core::GetMenuColour(c.property, "ColorDisable", &disable));
    ASSERT_NE(enable, disable);  // else the test could not tell them apart
    for (ui::Button* b : c.buttons) {
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->colourHighlight, enable);
      EXPECT_EQ(b->colourEnabled, disable);
      EXPECT_EQ(b->colourDisabled, disable);
    }
  }
}
