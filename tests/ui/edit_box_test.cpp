// The edit box: typing in each layout, masks, the width limit, the end of
// editing, and texts that must never write past the text buffer.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "platform/font/glyph_font.h"
#include "platform/keyboard_layout.h"
#include "tests/support/drawn_glyphs.h"
#include "ui/edit_box.h"

namespace {

using inputs::kDouble;
using inputs::kHold;
using inputs::kPress;

// The codes name key positions, not letters. The layout decides the character: 21 types y on the
// US layout and z on the German one.
constexpr int kShift = 42, kRightShift = 54, kCaps = 58, kEnter = 28, kPadEnter = 156, kEsc = 1;
constexpr int kBack = 14, kDelete = 211, kHome = 199, kEnd = 207, kLeft = 203, kRight = 205;
constexpr int kF1 = 59;

int editEnds = 0;
void CountEditEnd(ui::EditBox*) { ++editEnds; }

class EditBoxTest : public inputs::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The code page last typed in is kept outside the box, so it is cleared here; otherwise a
    // result could depend on the tests run before.
    ui::NoteTypedCodePage(0);  // nothing typed yet in this run
    editEnds = 0;
  }
  void TearDown() override {
    box.reset();
    // Set back to 0 so that a layout chosen by one test is not carried into the next.
    platform::OverrideKeyboardLanguage(0);
    WidgetTest::TearDown();
  }

  // A box at (100, 100), 400 x 30, with its text rect inset by 5.
  ui::EditBoxDesc Desc(const char* text = "", const char* mask = "", float textWidth = 390) {
    ui::EditBoxDesc d;
    d.device = device;
    d.rect = core::FloatRect(100, 100, 500, 130);
    // Relative to the box, so the left edge becomes 105 on screen. The text width is separate from
    // the box's own 400, so a test can narrow or widen it and still click in the same place.
    d.textRect = core::FloatRect(5, 0, 5 + textWidth, 30);
    d.defaultText = text;
    d.mask = mask;
    d.onEditEnd = &CountEditEnd;
    return d;
  }
  void Make(const ui::EditBoxDesc& d) {
    box = std::make_unique<ui::EditBox>();
    ASSERT_EQ(box->Create(d), 1);
  }
  // The press at (200, 110) falls inside the box, 100..500 by 100..130. Keys type nothing until
  // editing has begun.
  void StartEditing() {
    Mouse(*box, 200, 110, kPress);
    ASSERT_EQ(box->editing, 1);
  }
  std::string Text() const { return box->text.CStr(); }

  std::unique_ptr<ui::EditBox> box;
};

struct TypeCase {
  const char* name;
  uint16_t language;
  const char* mask;
  std::initializer_list<int> pressed;
  std::initializer_list<int> repeated;
  std::string text;
};

TEST_F(EditBoxTest, KeysTypeByLayoutShiftAndMask) {
  // Pressed keys are handled before repeated ones, and Shift is looked for in the repeated list
  // alone. A key without a character, or one the mask refuses, ends the frame: {30, kF1, 31} gives
  // "a", and {2, 30, 3} under "9999" gives "1". Esc does not end it, so the 31 after it still
  // types.
  const TypeCase cases[] = {
      {"letters, other layout", platform::kLanguageEnglishUS, "", {35, 18, 38, 38, 24}, {}, "hello"},
      {"French types by position", platform::kLanguageFrench, "", {16, 30}, {}, "qa"},
      {"German y and z", platform::kLanguageGerman, "", {21, 44}, {}, "zy"},
      {"German umlauts", platform::kLanguageGerman, "", {26, 39, 40}, {}, "\xFC\xF6\xE4"},
      {"Russian", platform::kLanguageRussian, "", {16, 50}, {}, "\xE9\xFC"},
      {"Russian capitals", platform::kLanguageRussian, "", {16}, {kShift}, "\xC9"},
      {"Shift 2 is @", platform::kLanguageGerman, "", {3}, {kShift}, "@"},
      {"right Shift 8 is 7", platform::kLanguageEnglishUS, "", {8}, {kRightShift}, "7"},
      {"Shift only counts from the repeated list", platform::kLanguageEnglishUS, "", {kShift, 30},
       {}, "a"},
      {"CapsLock does nothing", platform::kLanguageEnglishUS, "", {kCaps, 30}, {}, "a"},
      {"repeated keys type after pressed", platform::kLanguageEnglishUS, "", {30}, {31, 31},
       "ass"},
      {"a key without a character ends the frame", platform::kLanguageEnglishUS, "", {30, kF1, 31},
       {}, "a"},
      {"Enter ends the frame", platform::kLanguageEnglishUS, "", {30, kEnter, 31}, {}, "a"},
      {"Esc stops editing, not the frame", platform::kLanguageEnglishUS, "", {30, kEsc, 31}, {},
       "as"},
      {"backspace and delete", platform::kLanguageEnglishUS, "", {30, 31, 32, kBack, kLeft, kDelete},
       {}, "a"},
      {"home inserts at the start", platform::kLanguageEnglishUS, "", {30, kHome, 31, kEnd, 32},
       {}, "sad"},
      {"backspace at 0 and delete at the end", platform::kLanguageEnglishUS, "",
       {30, kDelete, kHome, kBack, kRight, kRight}, {}, "a"},
      {"9 mask takes digits", platform::kLanguageEnglishUS, "9999", {2, 3, 4, 5, 6}, {}, "1234"},
      {"9 mask refuses a letter and the keys after it", platform::kLanguageEnglishUS, "9999",
       {2, 30, 3}, {}, "1"},
      {"A mask refuses digits", platform::kLanguageEnglishUS, "AAA", {30, 2, 31}, {}, "a"},
      {"A mask takes letters and signs", platform::kLanguageEnglishUS, "AAA", {30, 57, 53}, {},
       "a /"},
      {"# mask takes anything while typing", platform::kLanguageEnglishUS, "##", {30, 2, 3}, {},
       "a1"},
      {"X mask limits the length", platform::kLanguageRussian, "XX", {16, 17, 18}, {},
       "\xE9\xF6"},
      {"invalid mask is no mask", platform::kLanguageEnglishUS, "9A", {30, 2}, {}, "a1"},
      {"unknown mask letter is no mask", platform::kLanguageEnglishUS, "ZZ", {30, 31, 32}, {},
       "asd"},
  };
  for (const auto& c : cases) {
    // The layout is set before the box is made, and each case gets a new box, so neither text nor
    // caret is carried over.
    platform::OverrideKeyboardLanguage(c.language);
    Make(Desc("", c.mask));
    StartEditing();
    // The backspace case step by step: 30, 31, 32 type "asd", Backspace leaves "as", Left steps
    // before the s and Delete removes it, leaving "a".
    Keys(*box, c.pressed, c.repeated);
    EXPECT_EQ(Text(), c.text) << c.name;
    EXPECT_GE(box->caretIndex, 0) << c.name;
    EXPECT_LE(box->caretIndex, box->text.Length()) << c.name;
  }
}

TEST_F(EditBoxTest, NoTypingWhileIdle) {
  Make(Desc("ab"));
  Keys(*box, {30, 31});
  EXPECT_EQ(Text(), "ab");
}

TEST_F(EditBoxTest, CaretSitsAfterTheGlyphsBeforeIt) {
  Make(Desc("abc"));
  EXPECT_EQ(box->caretIndex, 3);
  const float a = box->GlyphWidth('a'), b = box->GlyphWidth('b'), c = box->GlyphWidth('c');
  ASSERT_GT(a, 0.0f);
  // The caret stands at the sum of the plain glyph widths, without the extra pixel per character
  // that the width limit counts.
  EXPECT_FLOAT_EQ(box->caret[0].x, box->textRect.left + a + b + c);
  EXPECT_FLOAT_EQ(box->caret[0].y, box->textRect.top);
  EXPECT_FLOAT_EQ(box->caret[1].y, box->textRect.bottom);
  // A click inside does not move the caret from the end.
  StartEditing();
  EXPECT_EQ(box->caretIndex, 3);
  Keys(*box, {kLeft, kLeft});
  EXPECT_EQ(box->caretIndex, 1);
  EXPECT_FLOAT_EQ(box->caret[0].x, box->textRect.left + a);
}

TEST_F(EditBoxTest, DefaultTextWiderThanTheRectIsCutWhereTheWidthIsReached) {
  const char* text = "The quick brown fox jumps over the lazy dog";
  Make(Desc(text, "", 390));
  // Where the running width, one pixel per character included, reaches 80.
  float sum = 0;
  size_t keep = 0;
  for (; text[keep] != 0; ++keep) {
    sum += box->GlyphWidth(static_cast<unsigned char>(text[keep])) + 1;
    // The loop stops before keep is raised, so keep counts the characters before the one that
    // reaches 80; that one is dropped.
    if (sum >= 80) break;
  }
  Make(Desc(text, "", 80));
  EXPECT_EQ(Text(), std::string(text, keep));
  EXPECT_EQ(box->caretIndex, static_cast<int>(keep));
}

TEST_F(EditBoxTest, TypingPastTheWidthDropsTheLastCharacter) {
  Make(Desc("", "", 60));
  StartEditing();
  // Once the running width would reach 60, each further w is dropped again, so the text stops
  // growing and the caret stays at its end.
  for (int i = 0; i < 40; ++i) Keys(*box, {17});  // w, a wide letter
  float sum = 0;
  for (int i = 0; i < box->text.Length(); ++i) sum += box->GlyphWidth('w') + 1;
  EXPECT_LT(sum, 60.0f);
  EXPECT_GT(box->text.Length(), 0);
  EXPECT_EQ(box->caretIndex, box->text.Length());
}

TEST_F(EditBoxTest, DefaultTextAgainstTheMask) {
  struct Case {
    const char* text;
    const char* mask;
    std::string kept;
  };
  // A text longer than the mask is cut, "12345" under "999" giving "123", but one wrong character
  // empties it whole, as with "12a". The # is stricter here than in typing: "x7" is refused as a
  // default text, while a letter typed under "##" is taken.
  const Case cases[] = {
      {"12345", "999", "123"}, {"12a", "999", ""},  {"abc", "AAA", "abc"}, {"a1", "AA", ""},
      {"17", "##", "17"},      {"x7", "##", ""},    {"any!", "XXXX", "any!"}, {"ok", "", "ok"},
  };
  for (const auto& c : cases) {
    Make(Desc(c.text, c.mask));
    EXPECT_EQ(Text(), c.kept) << c.text << " / " << c.mask;
    EXPECT_EQ(box->caretIndex, box->text.Length()) << c.text << " / " << c.mask;
  }
}

TEST_F(EditBoxTest, ControlBytesInADefaultTextTakeNoWidthAndAreNotDrawn) {
  // The literal is split so that the b is not read as part of the hex escape before it. The text
  // has 5 bytes, but only the a and the b add to the caret's position.
  Make(Desc("a\x01\n\x1F" "b"));
  for (int c = 0; c < 32; ++c) EXPECT_EQ(box->GlyphWidth(static_cast<unsigned char>(c)), 0.0f) << c;
  EXPECT_EQ(box->text.Length(), 5);
  EXPECT_FLOAT_EQ(box->caret[0].x,
                  box->textRect.left + box->GlyphWidth('a') + box->GlyphWidth('b'));
  // Signs 128-191 are drawable and measured from the font.
  EXPECT_GT(box->GlyphWidth(0xA9), 0.0f);  // copyright sign
  EXPECT_EQ(box->Render(1), 0);
  // A text of nothing but control bytes in a narrow box is cut by the one
  // pixel each still takes.
  Make(Desc(std::string(250, '\x02').c_str(), "", 50));
  // Each byte counts 0 + 1 pixels, so the 50th reaches the limit of 50 and 49 stay.
  EXPECT_EQ(box->text.Length(), 49);
}

TEST_F(EditBoxTest, TextBufferNeverOverflows) {
  // A box wide enough never to cut: the buffer's 259 bytes are the limit.
  std::string mask(300, 'X');
  Make(Desc("", mask.c_str(), 1e9f));
  EXPECT_LE(box->mask.Length(), core::FixedString::MaxLength);
  StartEditing();
  // 30 frames of 10 keys are 300 characters, more than the 259 that fit, so the last frames type
  // into a full buffer.
  for (int frame = 0; frame < 30; ++frame) Keys(*box, {30, 31, 32, 33, 34, 35, 36, 37, 38, 57});
  EXPECT_EQ(box->text.Length(), core::FixedString::MaxLength);
  EXPECT_EQ(box->caretIndex, core::FixedString::MaxLength);
  // Inserting at the front of a full buffer must not lengthen the text.
  Keys(*box, {kHome, 30});
  EXPECT_EQ(box->text.Length(), core::FixedString::MaxLength);
  EXPECT_EQ(box->text.CStr()[0], 'a');
  // An owner that sets a shorter text directly without moving the caret.
  Keys(*box, {kEnd});
  // The caret is still at 259 while the text is now 5 long. It has to be brought back to 5 before
  // use: Backspace then gives "shor", and the s typed after it "shors".
  box->text = "short";
  Keys(*box, {kBack, 31});
  EXPECT_EQ(Text(), "shors");
}

TEST_F(EditBoxTest, EditingEndsByEnterClickOutsideEscOrMove) {
  // Enter, keypad Enter and a button pressed or held outside end editing through the callback. Esc
  // and Move end it without one, so the count stays at 2 after Esc and at 4 after Move. A press
  // outside while idle does not count either.
  Make(Desc("ab"));
  StartEditing();
  Keys(*box, {kEnter});
  EXPECT_EQ(box->editing, 0);
  EXPECT_EQ(editEnds, 1);
  StartEditing();
  Keys(*box, {kPadEnter});
  EXPECT_EQ(editEnds, 2);
  StartEditing();
  Keys(*box, {kEsc});
  EXPECT_EQ(box->editing, 0);
  EXPECT_EQ(editEnds, 2);
  StartEditing();
  Mouse(*box, 20, 20, kPress);
  EXPECT_EQ(box->editing, 0);
  EXPECT_EQ(editEnds, 3);
  Mouse(*box, 20, 20, kPress);
  EXPECT_EQ(editEnds, 3);
  Mouse(*box, 200, 110, kPress | kDouble);
  EXPECT_EQ(box->editing, 1);
  Mouse(*box, 20, 20, kHold);
  EXPECT_EQ(editEnds, 4);
  StartEditing();
  box->Move(5, 5);
  EXPECT_EQ(box->editing, 0);
  EXPECT_FLOAT_EQ(box->textRect.left, 110);
  EXPECT_EQ(editEnds, 4);
}

TEST_F(EditBoxTest, LayoutSwitchWhileEditingTakesEffectOnTheNextKey) {
  platform::OverrideKeyboardLanguage(platform::kLanguageEnglishUS);
  Make(Desc());
  StartEditing();
  Keys(*box, {21});
  platform::OverrideKeyboardLanguage(platform::kLanguageGerman);
  // The same key now types z: the layout is looked up as keys are handled, not kept from Create.
  Keys(*box, {21});
  EXPECT_EQ(Text(), "yz");
  EXPECT_EQ(box->keyboardLayout, platform::kLanguageGerman);
}

using test_support::DrawnGlyph;
using test_support::DrawnGlyphs;

// The texels a character of a code page gets in an 18-point Arial texture.
std::vector<uint16_t> ExpectedTexels(int codePage, uint8_t code, int width, int height) {
  return test_support::ExpectedTexels("Arial", 18, false, codePage, code, width, height);
}

struct TypedStep {
  uint16_t language;
  std::initializer_list<int> pressed;
  std::initializer_list<int> repeated;
};

TEST_F(EditBoxTest, TextIsDrawnInTheCodePageItWasTypedIn) {
  // In the second case the digit has no bearing on the code page, so the text stays Cyrillic. In
  // the last one the umlaut turns the whole text Western, so the byte E8, typed as a Russian
  // letter, is then drawn as the Western character with that code.
  const struct {
    const char* name;
    std::initializer_list<TypedStep> steps;
    std::string bytes;
    int codePage;
  } cases[] = {
      {"a Russian name", {{platform::kLanguageRussian, {48}, {kShift}}, {platform::kLanguageRussian, {32, 33, 21}, {}}},
       "\xC8\xE2\xE0\xED", platform::kCodePageCyrillic},
      {"digits typed on another layout keep the name Cyrillic",
       {{platform::kLanguageRussian, {48, 32}, {}}, {platform::kLanguageEnglishUS, {3}, {}}}, "\xE8\xE2" "2",
       platform::kCodePageCyrillic},
      {"German umlauts", {{platform::kLanguageGerman, {26, 39, 40}, {}}}, "\xFC\xF6\xE4",
       platform::kCodePageWestern},
      {"Cyrillic, then an umlaut", {{platform::kLanguageRussian, {48}, {}}, {platform::kLanguageGerman, {26}, {}}},
       "\xE8\xFC", platform::kCodePageWestern},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::OverrideKeyboardLanguage(c.steps.begin()->language);
    Make(Desc());
    StartEditing();
    for (const TypedStep& step : c.steps) {
      platform::OverrideKeyboardLanguage(step.language);
      Keys(*box, step.pressed, step.repeated);
    }
    // The bytes are kept as typed; only their drawing follows the code page.
    EXPECT_EQ(Text(), c.bytes);
    EXPECT_EQ(box->codePage, c.codePage);
    // The glyphs are read back from the renderer, so the box has to be drawn first.
    box->Render(1);
    const std::vector<DrawnGlyph> drawn = DrawnGlyphs(box->font->renderer);
    ASSERT_EQ(drawn.size(), c.bytes.size());
    const int other = c.codePage == platform::kCodePageCyrillic ? platform::kCodePageWestern
                                                                : platform::kCodePageCyrillic;
    for (size_t i = 0; i < drawn.size(); ++i) {
      const auto code = static_cast<uint8_t>(c.bytes[i]);
      SCOPED_TRACE(static_cast<int>(code));
      ASSERT_GT(drawn[i].width, 0);
      EXPECT_EQ(drawn[i].texels, ExpectedTexels(c.codePage, code, drawn[i].width, drawn[i].height));
      // Codes up to 127 are the same characters in both pages, so only the higher ones can show
      // that the other page was not used.
      if (code > 127) {
        EXPECT_NE(drawn[i].texels, ExpectedTexels(other, code, drawn[i].width, drawn[i].height));
      }
    }
    // The caret stands after the glyphs as drawn.
    float x = box->textRect.left;
    for (uint8_t code : c.bytes) x += box->font->renderer.GlyphWidth(code);
    EXPECT_FLOAT_EQ(box->caret[0].x, x);
  }
}

}  // namespace
