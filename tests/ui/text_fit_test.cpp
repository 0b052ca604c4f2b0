// Fitting a text to a box on a device without a display, in the real fonts:
// kept, wrapped at spaces, shortened with the ellipsis; names that give way
// to the rest of their line; a fitted label draws every character it keeps.
#include <gtest/gtest.h>

#include <string>

#include "platform/d3d8/device.h"
#include "platform/font/glyph_font.h"
#include "tests/support/drawn_glyphs.h"
#include "ui/font.h"
#include "ui/keyboard_layouts.h"
#include "ui/label.h"

namespace {

constexpr const char* kDots = "\x85";

class TextFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::NoteTypedCodePage(0);
    device = platform::CreateHeadlessDevice(800, 600);
    ASSERT_NE(device, nullptr);
  }
  void TearDown() override {
    ui::NoteTypedCodePage(0);
    device->Release();
  }
  static float Width(const ui::FontRenderer& r, const std::string& s) {
    float w = 0.0f;
    r.MeasureText(s.c_str(), &w, nullptr);
    return w;
  }
  // The longest start of text that leaves room for the ellipsis in width,
  // without the spaces it ends in, and the ellipsis.
  static std::string Cut(const ui::FontRenderer& r, std::string text, float width) {
    while (!text.empty() && Width(r, text) + r.GlyphWidth(0x85) > width) text.pop_back();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text + kDots;
  }
  IDirect3DDevice8* device = nullptr;
};

TEST_F(TextFitTest, TextsKeptWrappedAndShortened) {
  ui::FontRenderer r;
  ASSERT_EQ(r.Init(device, "Arial", 15, 1, 0), 1);
  const float line = r.LineHeight();
  const float one = line;              // the height of one line
  const float two = 2 * line + 1;      // of two, as MeasureText counts them
  const float dots = r.GlyphWidth(0x85);
  // The layouts below take the ellipsis to be at least as wide as an "a".
  ASSERT_GE(dots, r.GlyphWidth('a'));
  struct Case {
    const char* what;
    std::string text;
    float width, height;
    std::string fitted;
  };
  const std::string saved = "The game has been saved";
  const std::string foul = "Foul: a ball left the table";
  const Case cases[] = {
      {"fits as is", saved, Width(r, saved), one, saved},
      {"fits as is, room for more lines", saved, Width(r, saved), 3 * two, saved},
      {"a pixel too narrow", saved, Width(r, saved) - 1, one, Cut(r, saved, Width(r, saved) - 1)},
      {"one character past the width", saved + "!", Width(r, saved), one, Cut(r, saved + "!", Width(r, saved))},
      {"wraps onto two lines at the last space that fits", foul, Width(r, "Foul: a ball left"), two,
       "Foul: a ball left\nthe table"},
      {"a pixel less breaks one word earlier", foul, Width(r, "Foul: a ball left") - 1, two,
       "Foul: a ball\nleft the table"},
      {"two lines need the height of two", foul, Width(r, "Foul: a ball left"), two - 1,
       Cut(r, foul, Width(r, "Foul: a ball left"))},
      {"too many lines: the last takes the rest, shortened", "aaa aaa aaa aaa aaa",
       Width(r, "aaa aa") + dots, two, std::string("aaa aaa\naaa aa") + kDots},
      {"a word longer than the width is shortened on its own line", "abcdefghij xy",
       Width(r, "abcde") + dots, two, std::string("abcde") + kDots + "\nxy"},
      {"a lone word longer than the width", "abcdefghij", Width(r, "abcde") + dots, one,
       std::string("abcde") + kDots},
      {"spaces where a line breaks are left out", "aaa   aaa", Width(r, "aaa"), two, "aaa\naaa"},
      {"also those that fit before the break", "aaa  aaa", Width(r, "aaa "), two, "aaa\naaa"},
      {"a break of its own is kept where it fits", "aaa\naaa", Width(r, "aaa"), two, "aaa\naaa"},
      {"breaks of its own beyond the height join the last line", "aa\nbb\ncc", Width(r, "aa bb cc"), one,
       "aa bb cc"},
      {"room for the ellipsis alone", "abc", dots, one, kDots},
      {"no room even for the ellipsis", "abc", dots - 1, one, ""},
      {"empty", "", 10, one, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string got = ui::FitText(r, c.text.c_str(), c.width, c.height).CStr();
    EXPECT_EQ(got, c.fitted);
    float w = 0.0f, h = 0.0f;
    r.MeasureText(got.c_str(), &w, &h);
    EXPECT_LE(w, c.width);
  }
  r.Release();
}

// A name typed on a Russian keyboard is measured and shortened in the
// Cyrillic glyphs it is drawn in, which have the ellipsis at 0x85 too.
TEST_F(TextFitTest, CyrillicNamesAreShortenedInTheirOwnGlyphs) {
  ui::NoteTypedCodePage(platform::kCodePageCyrillic);
  ui::FontRenderer r;
  ASSERT_EQ(r.Init(device, "Arial", 18, 1, 0, ui::kPlayerCodePage), 1);
  // "Иван Петрович" in Windows-1251.
  const std::string first = "\xC8\xE2\xE0\xED";
  const std::string second = "\xCF\xE5\xF2\xF0\xEE\xE2\xE8\xF7";
  const std::string name = first + " " + second;
  EXPECT_EQ(ui::FitText(r, name.c_str(), Width(r, name), r.LineHeight()).CStr(), name);
  EXPECT_EQ(r.CodePage(), platform::kCodePageCyrillic);
  ASSERT_GT(r.GlyphWidth(0x85), 0.0f);
  const float dots = r.GlyphWidth(0x85);
  EXPECT_EQ(ui::FitText(r, name.c_str(), Width(r, first) + dots, r.LineHeight()).CStr(), first + kDots);
  EXPECT_EQ(ui::FitText(r, name.c_str(), Width(r, second), 2 * r.LineHeight() + 1).CStr(), first + "\n" + second);
  r.Release();
}

TEST_F(TextFitTest, ANameGivesWayToTheRestOfItsLine) {
  ui::FontRenderer r;
  ASSERT_EQ(r.Init(device, "Arial", 18, 1, 0), 1);
  const float dots = r.GlyphWidth(0x85);
  const float one = r.LineHeight();
  const float two = 2 * one + 1;
  const std::string rest = " wins the frame";
  const std::string name = "Alexandra";
  const float all = Width(r, name + rest);
  // Room for the rest and "Al" beside it; half of it is more.
  const float narrow = Width(r, rest) + Width(r, "Al") + dots;
  ASSERT_GT(narrow / 2, Width(r, "Al") + dots);
  struct Case {
    const char* what;
    float width, height;
    std::string name;
  };
  const Case cases[] = {
      {"name and rest fit", all, one, name},
      {"a pixel less: the name is shortened", all - 1, one, Cut(r, name, Width(r, name) - 1)},
      {"one line: the rest keeps its room", narrow, one, std::string("Al") + kDots},
      {"two lines: the name keeps half the width", narrow, two, Cut(r, name, narrow / 2)},
      {"a pixel short of two lines", narrow, two - 1, std::string("Al") + kDots},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ui::FitName(r, name.c_str(), rest.c_str(), c.width, c.height).CStr(), c.name);
  }
  r.Release();
}

// A label that fits its caption draws every character of what it shows,
// keeps the caption it was given, and lays it out again when it changes.
TEST_F(TextFitTest, AFittedLabelDrawsAllItKeeps) {
  ui::LabelDesc d;
  d.device = device;
  d.size = 15;
  d.bold = 1;
  d.fitCaption = 1;
  d.rect = core::FloatRect(100, 100, 300, 160);
  ui::Label label;
  ASSERT_EQ(label.Create(d), 1);
  const char* texts[] = {"Short", "The folder Save leads to another place: no game is read through it"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    label.caption = text;
    label.Render(1);
    EXPECT_STREQ(label.caption.CStr(), text);
    const std::string shown = label.renderer.lastText.CStr();
    int kept = 0;
    for (char c : shown) kept += c != ' ' && c != '\n';
    EXPECT_EQ(static_cast<int>(test_support::DrawnGlyphs(label.renderer).size()), kept);
    float w = 0.0f, h = 0.0f;
    label.renderer.MeasureText(shown.c_str(), &w, &h);
    EXPECT_LE(w, d.rect.width);
    EXPECT_LE(h, d.rect.height);
  }
  label.Release();
}

}  // namespace
