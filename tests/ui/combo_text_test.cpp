// The combo box (open, choose, close) and the text area (wrapping and
// scrolling).
#include <memory>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "ui/combo_box.h"
#include "ui/text_area.h"

namespace {

using inputs::kHold;
using inputs::kPress;

constexpr int kEsc = 1, kEnter = 28, kPadEnter = 156, kDown = 208, kUp = 200, kHome = 199;
constexpr int kEnd = 207;

// Both the combo box and its inner list report selections: a row chosen by mouse comes from the
// list, one chosen by key from the combo. The sender is kept to tell them apart.
struct Report {
  ui::Control* widget;
  int index;
};
std::vector<Report>* reports = nullptr;
// The callback has no user argument, hence the global. The guard drops a report that comes while
// no fixture has set it.
void RecordSelect(ui::Control* w, float, float, int index) {
  if (reports != nullptr) reports->push_back({w, index});
}

class ComboBoxTest : public inputs::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    reports = &seen;
  }
  // The combo is a fixture member and would otherwise live on past the base TearDown. It goes
  // first, and reports is cleared only afterwards, so that a report made during destruction would
  // still land in seen.
  void TearDown() override {
    combo.reset();
    reports = nullptr;
    WidgetTest::TearDown();
  }
  // Value field (100..260, 100..130), arrow (260..290), list below them.
  void Make(int visible = 1, bool icons = false) {
    ui::ComboBoxDesc d;
    d.device = device;
    d.valueField.hasIcon = icons;
    d.list.showIcons = icons ? 1 : 0;
    d.visible = visible;
    d.rect = core::FloatRect(100, 100, 290, 130);
    // The value field and arrow rectangles are relative to the combo's corner, 0..160 becoming
    // 100..260. The list's rectangle is in screen coordinates, and its textArea is relative to the
    // list again.
    d.valueField.rect = core::FloatRect(0, 0, 160, 30);
    d.arrow.rect = core::FloatRect(160, 0, 190, 30);
    d.arrow.caption = "v";
    d.list.rect = core::FloatRect(100, 130, 290, 330);
    d.list.textArea = core::FloatRect(0, 0, 190, 200);
    d.onSelect = &RecordSelect;
    combo = std::make_unique<ui::ComboBox>();
    ASSERT_EQ(combo->Create(d), 1);
    for (const char* name : {"Snooker", "Pool", "Carom", "Pyramid"}) {
      // Adding at index count appends, so the names get the indexes 0 to 3 in this order.
      combo->AddItem(combo->list->count, name);
    }
  }
  int RowY(int r) const {
    return static_cast<int>(combo->list->textArea.top + (r + 0.5f) * combo->list->rowHeight);
  }
  std::string Shown() {
    combo->Render(1);
    return combo->valueField->caption.CStr();
  }

  std::vector<Report> seen;
  std::unique_ptr<ui::ComboBox> combo;
};

TEST_F(ComboBoxTest, ArrowOpensAndARowChoosesAndCloses) {
  Make();
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(Shown(), "");
  // The point lies on the arrow. Opening by mouse reports nothing, as the single entry in seen
  // after the row press shows.
  Mouse(*combo, 275, 115, kPress);
  EXPECT_TRUE(combo->IsOpen());
  // Moving over the rows with the button up keeps it open.
  Mouse(*combo, 150, RowY(2));
  EXPECT_TRUE(combo->IsOpen());
  Mouse(*combo, 150, RowY(2), kPress);
  EXPECT_FALSE(combo->IsOpen());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].widget, combo->list.get());
  EXPECT_EQ(seen[0].index, 2);
  EXPECT_EQ(Shown(), "Carom");
}

TEST_F(ComboBoxTest, ValueFieldOpensAndAPressElsewhereCloses) {
  Make();
  Mouse(*combo, 150, 115, kPress);
  EXPECT_TRUE(combo->IsOpen());
  Mouse(*combo, 600, 600, kPress);
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(combo->active, 0);
}

TEST_F(ComboBoxTest, KeysOpenMoveAndChoose) {
  struct Case {
    int closingKey;
    int expected;
  };
  for (const Case c : {Case{kEnter, 1}, Case{kPadEnter, 1}, Case{kEsc, 1}}) {
    Make();
    seen.clear();
    Mouse(*combo, 150, 115);  // hover: active
    // The first Down just opens the list. The next three go from no selection through 0 and 1 to
    // 2, and Up returns to 1, "Pool", with the closing key read from the same key list. Esc is
    // expected to close and keep that selection, not to undo it.
    Keys(*combo, {kDown});
    ASSERT_TRUE(combo->IsOpen());
    Keys(*combo, {kDown});
    Keys(*combo, {kDown});
    Keys(*combo, {kDown});
    Keys(*combo, {kUp, c.closingKey});
    EXPECT_FALSE(combo->IsOpen());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().widget, combo.get());
    EXPECT_EQ(seen.back().index, c.expected);
    EXPECT_EQ(combo->list->selection, c.expected);
    EXPECT_EQ(Shown(), "Pool");
  }
}

TEST_F(ComboBoxTest, KeysNeedTheComboActive) {
  Make();
  Keys(*combo, {kDown});
  EXPECT_FALSE(combo->IsOpen());
}

TEST_F(ComboBoxTest, MovingAnOpenComboReportsAndCloses) {
  Make();
  Mouse(*combo, 275, 115, kPress);
  // Of the two reports expected below, this Down gives one and the Move the other.
  Keys(*combo, {kDown});
  combo->Move(0, 50);
  EXPECT_FALSE(combo->IsOpen());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.back().widget, combo.get());
  // The parts shift by the same 50: 100 + 50 = 150 for the value field, 130 + 50 = 180 for the
  // list.
  EXPECT_FLOAT_EQ(combo->valueRect.top, 150);
  EXPECT_FLOAT_EQ(combo->list->textArea.top, 180);
}

TEST_F(ComboBoxTest, InvisibleComboNeitherDrawsNorReacts) {
  Make(0);
  EXPECT_EQ(combo->valueField->visible, 0);
  EXPECT_EQ(combo->arrow->visible, 0);
  Mouse(*combo, 275, 115, kPress);
  Keys(*combo, {kDown});
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_TRUE(seen.empty());
}

TEST_F(ComboBoxTest, SelectionOutsideTheItemsShowsNothing) {
  Make();
  combo->list->selection = 3;
  EXPECT_EQ(Shown(), "Pyramid");
  // After Clear there is no item for a selection to name, so the caption must go empty, and the 9
  // set by hand must not be used as an index.
  combo->Clear();
  EXPECT_EQ(Shown(), "");
  combo->list->selection = 9;  // set by an owner past the items
  EXPECT_EQ(Shown(), "");
}

TEST_F(ComboBoxTest, ValueFieldShowsTheChosenItemsIcon) {
  Make(1, true);
  ASSERT_NE(combo->valueField->icon, nullptr);
  combo->AddItemIcon("data\\textures\\interface\\snooker.tga");
  combo->AddItemIcon("data\\textures\\interface\\pool.tga");
  // An item's value picks its icon, counted from 0, whatever the item's own position: value 1
  // gives Snooker the second icon, pool.tga. Value 7 lies past the two icons, so Pool is shown
  // with the icon hidden.
  combo->list->values[0] = 1;  // Snooker shows icon 1
  combo->list->values[1] = 7;  // Pool names no icon
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(combo->valueField->icon->visible, 0);
  combo->list->selection = 0;
  EXPECT_EQ(Shown(), "Snooker");
  EXPECT_EQ(combo->valueField->icon->visible, 1);
  EXPECT_STREQ(combo->valueField->icon->texture.fileName, "data\\textures\\interface\\pool.tga");
  combo->list->selection = 1;
  EXPECT_EQ(Shown(), "Pool");
  EXPECT_EQ(combo->valueField->icon->visible, 0);
}

// ---- text area -------------------------------------------------------------

class TextAreaTest : public inputs::WidgetTest {
 protected:
  void TearDown() override {
    area.reset();
    WidgetTest::TearDown();
  }
  // Lines are size + 4 = 24 pixels: the area's height gives the rows.
  void Make(float width, int rows, bool scrollBar = true) {
    ui::TextAreaDesc d;
    d.device = device;
    // The 10 extra pixels are too few for another row: 5 rows give a height of 130, and 130 / 24
    // still comes to 5.
    const float h = 24.0f * static_cast<float>(rows) + 10;
    d.rect = core::FloatRect(100, 100, 100 + width + 30, 100 + h);
    d.textArea = core::FloatRect(0, 0, width, h);
    d.indent = 5;
    d.hasScrollBar = scrollBar ? 1 : 0;
    d.scrollBar.rect = core::FloatRect(width, 0, width + 30, h);
    d.scrollBar.trackRect = core::FloatRect(15, 0, 15, h);
    d.scrollBar.thumbRect = core::FloatRect(0, 0, 30, 20);
    area = std::make_unique<ui::TextArea>();
    ASSERT_EQ(area->Create(d), 1);
    ASSERT_EQ(area->rows, rows);
  }
  float Width(const char* text) const {
    float w = 0, h = 0;
    area->font->renderer.MeasureText(text, &w, &h);
    return w;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < area->lineCount; ++i) out.emplace_back(area->lines[i].CStr());
    return out;
  }

  std::unique_ptr<ui::TextArea> area;
};

TEST_F(TextAreaTest, WordsWrapAtTheWidthKeepingTheirSpaces) {
  // Needed just for its font: Width measures through the area, so one must exist before the real
  // width can be worked out. The area is then built again.
  Make(400, 5);
  // Room for "Billiards" but not for "Billiards table".
  const float fits = Width("Billiards") + 10 + 2;
  area.reset();
  Make(fits + 10, 5);
  area->AddLine("Billiards table");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Billiards", " table"}));
  area.reset();
  Make(400, 5);
  EXPECT_EQ(area->lineCount, 0);
  area->AddLine("  lead   spaces  ");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"  lead   spaces"}));
}

// A line the width broke is drawn without the space that parted it from
// the line above; a paragraph's own leading spaces stay.
TEST_F(TextAreaTest, BrokenLinesAreDrawnWithoutTheirSeparatingSpace) {
  Make(400, 5);
  const float fits = Width("Billiards") + 10 + 2;
  area.reset();
  Make(fits + 10, 5);
  area->AddLine("  Billiards table");
  area->AddLine("Billiards table");
  // AppendText puts its own space before the "a" and continues the last line, which still counts
  // as broken by the width.
  area->AppendText("a");
  ASSERT_EQ(Lines(), (std::vector<std::string>{"  Billiards", " table", "Billiards", " table a"}));
  std::vector<std::string> drawn;
  for (int i = 0; i < area->lineCount; ++i) drawn.emplace_back(area->DrawnText(i));
  EXPECT_EQ(drawn, (std::vector<std::string>{"  Billiards", "table", "Billiards", "table a"}));
  area->Clear();
  area->AddLine(" Cue");
  EXPECT_EQ(std::string(area->DrawnText(0)), " Cue");
}

TEST_F(TextAreaTest, AWordWiderThanTheAreaStaysWhole) {
  Make(60, 5);
  // Lines are broken at spaces alone, so the long word gets a line of its own although it is wider
  // than 60 pixels.
  area->AddLine("a Unbreakablylongword b");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a", " Unbreakablylongword", " b"}));
}

TEST_F(TextAreaTest, AddLineStartsAParagraphAndAppendTextContinuesIt) {
  Make(400, 5);
  area->AddLine("First");
  area->AddLine("Second");
  area->AppendText("more");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"First", "Second more"}));
  area->Clear();
  area->AddLine("Again");
  EXPECT_EQ(Lines(), std::vector<std::string>{"Again"});
}

TEST_F(TextAreaTest, ScrollsByWheelAndKeysWithinTheLines) {
  Make(300, 10);
  for (int i = 0; i < 30; ++i) area->AddLine(("Line " + std::to_string(i)).c_str());
  EXPECT_EQ(area->lineCount, 30);
  // 30 lines less the 10 visible rows leave 20 as the largest top.
  EXPECT_FLOAT_EQ(area->scrollBar->maximum, 20);
  // The press gives the area the keyboard focus, without which keys are ignored, as the last check
  // shows.
  Mouse(*area, 150, 150, kPress);
  ASSERT_EQ(area->keyboardFocus, 1);
  struct Step {
    std::initializer_list<int> keys;
    int top;
  };
  // Each step starts from the top the one before left. Down at 20 and Up at 0 are held at the
  // ends; from 20, two Ups give 18.
  const Step steps[] = {{{kEnd}, 20}, {{kDown}, 20}, {{kUp, kUp}, 18}, {{kHome}, 0}, {{kUp}, 0},
                        {{kDown, kDown, kDown}, 3}};
  for (const auto& s : steps) {
    Keys(*area, s.keys);
    EXPECT_EQ(area->top, s.top);
    EXPECT_FLOAT_EQ(area->scrollBar->value, static_cast<float>(s.top));
  }
  // One wheel notch, -120, moves down one line, from 3 to 4. The hundred notches after it are held
  // at 20, and those the other way at 0.
  wheel = -120;
  Mouse(*area, 150, 150);
  EXPECT_EQ(area->top, 4);
  wheel = -12000;
  Mouse(*area, 150, 150);
  EXPECT_EQ(area->top, 20);
  wheel = 12000;
  Mouse(*area, 150, 150);
  EXPECT_EQ(area->top, 0);
  // A press outside takes the keys away.
  Mouse(*area, 10, 10, kPress);
  Keys(*area, {kEnd});
  EXPECT_EQ(area->top, 0);
}

TEST_F(TextAreaTest, TextBeyondTwoHundredLinesIsDropped) {
  Make(200, 5);
  for (int i = 0; i < 250; ++i) area->AddLine("one two three four five six seven");
  EXPECT_EQ(area->lineCount, ui::TextArea::kMaxLines);
  area->AppendText("more");
  EXPECT_EQ(area->lineCount, ui::TextArea::kMaxLines);
  // A paragraph far longer than a line buffer, with a word longer than it.
  area->Clear();
  // The 5000 letters are one word, which is cut to MaxLength and not spread over several lines;
  // the tail follows on the second line.
  std::string huge(5000, 'w');
  huge += " tail";
  area->AddLine(huge.c_str());
  EXPECT_EQ(area->lineCount, 2);
  EXPECT_EQ(area->lines[0].Length(), core::FixedString::MaxLength);
  EXPECT_EQ(area->Render(1), 0);
}

}  // namespace
