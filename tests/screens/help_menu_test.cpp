// The help window on a device without a display: which rules and picture
// for which rule module, the grouping of the line lists, the two pages, the
// close paths, hover and the slider's scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings_tree.h"
#include "platform/d3d8/device.h"
#include "screens/ingame/help_menu.h"
#include "sound/qvsound/sound_object.h"
#include "core/globals.h"
#include "tests/support/run_folder.h"

namespace {

class CountingSound : public ISoundObject {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Init(HWND) override { return S_OK; }
  HRESULT Load(const char*) override { return S_OK; }
  HRESULT SetMuted(BOOL) override { return S_OK; }
  HRESULT Play() override {
    ++plays;
    return S_OK;
  }
  HRESULT SetVolume(LONG) override { return S_OK; }
  HRESULT IsPlaying() override { return S_FALSE; }
  HRESULT Stop() override { return S_OK; }
  int plays = 0;
};

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(menu.Load((std::string(TARNVIK_SOURCE_DIR) + "/data/menu.xml").c_str()));
    core::TheMenuXml = &menu;
    core::ScreenWidth = 1024;
    core::ScreenHeight = 768;
    core::ScaleX = core::ScaleY = 1.0f;
    device = platform::CreateHeadlessDevice(1024, 768);
    ASSERT_NE(device, nullptr);
  }
  void TearDown() override {
    help.reset();
    device->Release();
    core::TheMenuXml = nullptr;
  }
  // The lines a page shows, empty ones included.
  static std::vector<std::string> Shown(const ui::TextArea& area) {
    std::vector<std::string> out;
    for (int i = 0; i < area.lineCount && i < ui::TextArea::kMaxLines; ++i)
      out.emplace_back(area.lines[i].CStr());
    return out;
  }
  static std::vector<uint8_t> List(std::vector<uint8_t> keys) {
    keys.resize(60, 0);
    return keys;
  }
  void Mouse(int x, int y, uint8_t pressed, int wheel = 0) {
    uint8_t p[8] = {pressed}, n[8] = {};
    help->OnMouse(p, n, n, n, n, 8, &x, &y, &wheel, nullptr);
  }
  // Silent sounds that count their plays.
  void CountSounds() {
    help->moveSound->Release();
    help->clickSound->Release();
    help->moveSound = &move;
    help->clickSound = &click;
    core::SoundOn = 1;
  }

  core::XmlTree menu;
  test_support::RunFolder runFolder;
  IDirect3DDevice8* device = nullptr;
  std::unique_ptr<screens::HelpMenu> help = std::make_unique<screens::HelpMenu>();
  CountingSound move, click;
};

TEST_F(HelpTest, RulesAndPictureByModuleIndex) {
  struct Case {
    int index;
    const char* picture;  // empty: none of its own, the controls picture stands in
    const char* firstRule;
  };
  const Case cases[] = {
      {0, "HelpPanel\\01.jpg", "Three-ball is played"},
      {1, "HelpPanel\\02.jpg", "Eight-ball is played"},
      {2, "HelpPanel\\03.jpg", "Nine-ball is played"},
      {3, "HelpPanel\\04.jpg", "Ten-ball is played"},
      {9, "HelpPanel\\10.jpg", "Snooker is played"},
      {10, "HelpPanel\\11.jpg", "Straight carom is played"},
      {11, "HelpPanel\\12.jpg", "One-cushion carom is played"},
      {12, "", nullptr},
      {-1, "", nullptr},
      {INT_MAX, "", nullptr},
      {INT_MIN, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const std::string want = *c.picture ? std::string("data\\textures\\interface\\") + c.picture : "";
    EXPECT_EQ(screens::HelpMenu::PictureFile(c.index).CStr(), want);
    ASSERT_EQ(help->InitOn(c.index, device), 1);
    EXPECT_EQ(help->visible, 0);
    // Every module's window has a picture behind its rules.
    EXPECT_NE(help->gamePicture->texture.Get(), nullptr);
    EXPECT_EQ(help->gamePicture->visible, 0);
    EXPECT_EQ(help->controlsPicture->visible, 1);
    const std::vector<std::string> rules = Shown(*help->rulesArea);
    if (c.firstRule == nullptr) {
      // No rules keys: a blank page (at most the one empty line a missing
      // Type gives).
      EXPECT_LE(rules.size(), 1u);
      for (const std::string& line : rules) EXPECT_EQ(line, "");
      continue;
    }
    ASSERT_FALSE(rules.empty());
    EXPECT_EQ(rules[0].rfind(c.firstRule, 0), 0u) << rules[0];
  }
}

// Lines wrap before the slider: its thumb stands 10 design units inside its
// rect.
TEST_F(HelpTest, TextStopsShortOfTheSlider) {
  for (float scale : {1.0f, 0.78125f, 1.5f}) {
    SCOPED_TRACE(scale);
    core::ScaleX = core::ScaleY = scale;
    core::ScreenWidth = static_cast<int>(1024 * scale);
    core::ScreenHeight = static_cast<int>(768 * scale);
    ASSERT_EQ(help->InitOn(2, device), 1);
    for (const ui::TextArea* area : {help->rulesArea.get(), help->controlsArea.get()}) {
      const float textRight = area->textArea.right - static_cast<float>(area->indent);
      EXPECT_LE(textRight, help->slider->rect.left + 10 * scale);
    }
  }
}

TEST_F(HelpTest, TypeChangesPartTheGroups) {
  // Groups by Type, a first line of another type, a missing Type, a text
  // longer than a line's buffer and more lines than a list holds.
  std::string xml =
      "<?xml version=\"1.0\"?>\n<Menu><Games><HelpMenu>"
      "<Property FontName=\"Arial\" FontSize=\"15\" Color=\"#FFFFFF\"/>"
      "<Rules1><Line2 Type=\"1\" Text=\"a\"/><Line3 Type=\"1\" Text=\"b\"/>"
      "<Line4 Type=\"2\" Text=\"c\"/><Line5 Type=\"2\" Text=\"d\"/></Rules1>"
      "<Rules2><Line1 Type=\"1\" Text=\"never read\"/><Line2 Type=\"2\" Text=\"x\"/>"
      "<Line3 Text=\"y\"/></Rules2>"
      "<Rules3><Line2 Type=\"1\" Text=\"" +
      std::string(400, 'w') + "\"/></Rules3><Control>";
  for (int m = 1; m <= 600; ++m)
    xml += "<Line" + std::to_string(m) + " Type=\"" + std::to_string(m == 1 ? 3 : 0) +
           "\" Text=\"line " + std::to_string(m) + "\"/>";
  xml += "</Control></HelpMenu></Games></Menu>\n";
  core::XmlTree small;
  ASSERT_TRUE(small.LoadText(xml));
  core::TheMenuXml = &small;

  ASSERT_EQ(help->InitOn(0, device), 1);
  EXPECT_EQ(Shown(*help->rulesArea), (std::vector<std::string>{"a", "b", "", "c", "d", ""}));
  // Controls: a first Type other than 0 is preceded by an empty line; the
  // list stops at its capacity.
  ASSERT_EQ(help->controlsLines->count, screens::TextLineList::kMaxLines);
  EXPECT_STREQ(help->controlsLines->lines[0].CStr(), "");
  EXPECT_STREQ(help->controlsLines->lines[1].CStr(), "line 1");
  EXPECT_STREQ(help->controlsLines->lines[2].CStr(), "");
  EXPECT_STREQ(help->controlsLines->lines[3].CStr(), "line 2");
  EXPECT_STREQ(help->controlsLines->lines[499].CStr(), "line 498");
  EXPECT_EQ(help->controlsArea->lineCount, ui::TextArea::kMaxLines);
  for (int i = 0; i < help->controlsLines->count; ++i) EXPECT_EQ(help->controlsLines->types[i], 1);

  ASSERT_EQ(help->InitOn(1, device), 1);
  EXPECT_EQ(Shown(*help->rulesArea), (std::vector<std::string>{"", "x", "", "y"}));
  ASSERT_EQ(help->InitOn(2, device), 1);
  ASSERT_EQ(help->rulesLines->count, 2);
  EXPECT_EQ(help->rulesLines->lines[0].Length(), core::FixedString::MaxLength);
  // One word wider than the area stays whole, then the closing empty line.
  EXPECT_EQ(help->rulesArea->lineCount, 2);
  EXPECT_EQ(help->rulesArea->lines[0].Length(), core::FixedString::MaxLength);
  core::TheMenuXml = &menu;
}

TEST_F(HelpTest, PagesSwitchAndKeepTheirPlace) {
  ASSERT_EQ(help->InitOn(2, device), 1);
  CountSounds();
  // The shipped controls: four groups, parted by empty lines.
  const std::vector<std::string> controls = Shown(*help->controlsArea);
  ASSERT_GE(controls.size(), 15u);
  EXPECT_EQ(help->controlsLines->count, 20);
  EXPECT_STREQ(help->pageButton->caption.CStr(), "Rules");
  EXPECT_STREQ(help->closeButton->caption.CStr(), "Close");

  help->visible = 1;
  const core::FloatRect page = help->pageButton->rect;
  EXPECT_FLOAT_EQ(page.left, 162.0f + 50.0f);
  EXPECT_FLOAT_EQ(page.top, 34.0f + 610.0f);
  Mouse(static_cast<int>(page.left) + 20, static_cast<int>(page.top) + 20, 0x80);
  EXPECT_FALSE(help->ShowingControls());
  EXPECT_EQ(help->gamePicture->visible, 1);
  EXPECT_STREQ(help->pageButton->caption.CStr(), "Controls");
  EXPECT_STREQ(help->pageButton->hint.CStr(), "Show the mouse and keyboard controls");
  EXPECT_EQ(help->ShownArea(), help->rulesArea.get());
  EXPECT_EQ(click.plays, 0);  // the page clicks are silent

  // Escape hides; other keys and an Escape past the list's length do not.
  std::vector<uint8_t> none = List({}), enter = List({28, 59}), esc = List({1});
  std::vector<uint8_t> late = List({30, 31, 1});
  EXPECT_EQ(help->OnKeys(enter.data(), none.data(), none.data(), none.data(), 50), 0);
  EXPECT_EQ(help->OnKeys(late.data(), none.data(), none.data(), none.data(), 2), 0);
  EXPECT_EQ(help->visible, 1);
  EXPECT_EQ(help->OnKeys(esc.data(), none.data(), none.data(), none.data(), 50), 1);
  EXPECT_EQ(help->visible, 0);
  // Shown again, the same page.
  help->visible = 1;
  EXPECT_FALSE(help->ShowingControls());

  help->SwitchPage();
  EXPECT_TRUE(help->ShowingControls());
  EXPECT_STREQ(help->pageButton->caption.CStr(), "Rules");
  EXPECT_EQ(Shown(*help->controlsArea), controls);

  // The close button hides.
  const core::FloatRect close = help->closeButton->rect;
  EXPECT_FLOAT_EQ(close.left, 162.0f + 466.0f);
  Mouse(static_cast<int>(close.left) + 20, static_cast<int>(close.top) + 20, 0x80);
  EXPECT_EQ(help->visible, 0);
  EXPECT_TRUE(help->ShowingControls());
}

TEST_F(HelpTest, HoverTakesTheFocusWithOneSound) {
  ASSERT_EQ(help->InitOn(0, device), 1);
  CountSounds();
  help->visible = 1;
  EXPECT_EQ(help->focusIndex, screens::HelpMenu::kPageButton);
  const core::FloatRect close = help->closeButton->rect;
  const int x = static_cast<int>(close.left) + 10, y = static_cast<int>(close.top) + 10;
  Mouse(x, y, 0);
  EXPECT_EQ(help->focusIndex, screens::HelpMenu::kCloseButton);
  EXPECT_EQ(help->closeButton->highlight, 1);
  EXPECT_EQ(help->pageButton->highlight, 0);
  EXPECT_EQ(move.plays, 1);
  Mouse(x + 5, y, 0);  // further inside: no new sound
  Mouse(x + 5, y, 0);  // resting
  EXPECT_EQ(move.plays, 1);
  const core::FloatRect page = help->pageButton->rect;
  Mouse(static_cast<int>(page.left) + 10, static_cast<int>(page.top) + 10, 0);
  EXPECT_EQ(help->focusIndex, screens::HelpMenu::kPageButton);
  EXPECT_EQ(help->pageButton->highlight, 1);
  EXPECT_EQ(move.plays, 2);
  Mouse(10, 10, 0);  // outside everything
  EXPECT_EQ(move.plays, 2);
}

TEST_F(HelpTest, SliderScrollsTheShownPage) {
  ASSERT_EQ(help->InitOn(0, device), 1);
  help->visible = 1;
  ui::TextArea& area = *help->controlsArea;
  const int lines = area.lineCount;
  ASSERT_GT(area.rows, 4);
  ASSERT_GT(lines, area.rows + 4);
  // The knob's travel spans the first lines that still fill the panel: at
  // the bottom the last line is the panel's last row.
  const int last = lines - area.rows;
  struct Case {
    float value;
    int top;
  };
  for (const Case& c : {Case{5000, last / 2}, Case{0, 0}, Case{10000, last},
                        Case{-300, 0}, Case{20000, last}, Case{2500, last / 4}}) {
    help->slider->SetValue(c.value);
    help->ScrollText();
    EXPECT_EQ(area.top, c.top) << c.value;
  }
  // Texts that fit the panel, just fit, or pass it by one line.
  const int rows = area.rows;
  for (const int count : {0, rows - 1, rows, rows + 1, ui::TextArea::kMaxLines}) {
    area.lineCount = count;
    help->slider->SetValue(10000);
    help->ScrollText();
    EXPECT_EQ(area.top, count > rows ? count - rows : 0) << count;
    EXPECT_LE(area.top + rows, std::max(count, rows)) << count;
  }
  area.lineCount = lines;

  // Dragging the thumb to the bottom of its track moves the text with it.
  help->slider->SetValue(0);
  help->ScrollText();
  const core::FloatRect thumb = help->slider->thumbRect;
  const int tx = static_cast<int>(thumb.left + thumb.width / 2);
  int ty = static_cast<int>(thumb.top + thumb.height / 2);
  uint8_t held[8] = {0x80}, n[8] = {};
  int wheel = 0, x = tx;
  help->OnMouse(held, held, n, n, n, 8, &x, &ty, &wheel, nullptr);
  for (int step = 0; step < 20; ++step) {
    x = tx;
    ty += 20;
    help->OnMouse(n, held, n, n, n, 8, &x, &ty, &wheel, nullptr);
  }
  EXPECT_GT(help->slider->value, 9000.0f);
  EXPECT_GT(area.top, last * 9 / 10 - 1);
  EXPECT_LE(area.top, last);

  // The other page starts from its first line and the slider's top.
  help->SwitchPage();
  EXPECT_EQ(help->slider->value, 0.0f);
  EXPECT_EQ(help->rulesArea->top, 0);
}

TEST_F(HelpTest, InitFailsWithoutDevice) {
  EXPECT_EQ(help->InitOn(0, nullptr), 0);
  help->visible = 1;
  std::vector<uint8_t> none = List({});
  // A half-built window draws and takes input without harm.
  EXPECT_EQ(help->Render(1), 0);
  Mouse(500, 400, 0x80);
  help->SwitchPage();
  help->ScrollText();
  EXPECT_EQ(help->OnKeys(none.data(), none.data(), none.data(), none.data(), 50), 0);
}

}  // namespace
