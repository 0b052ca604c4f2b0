// The list box: scrolling, picking rows, keys, icons and the item limit.
#include <memory>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "ui/list_box.h"

namespace {

using inputs::kDouble;
using inputs::kHold;
using inputs::kPress;

// Drives a real list box with simulated mouse, wheel and key input and checks its selection, first
// shown row and scroll bar after each step. The fixture builds the list through Make, turns row
// numbers into pixels through RowY, and collects the reported picks in a vector that the select
// callback reaches through a global pointer. Make has to run before RowY or any input, since both
// work on the list it creates.
constexpr int kHome = 199, kEnd = 207, kUp = 200, kDown = 208;

std::vector<int>* selections = nullptr;
ui::Control* lastSelector = nullptr;
// The callback gets no user data, so it finds the running test's vector through the global; while
// that is null the index is dropped.
void RecordSelect(ui::Control* w, float, float, int index) {
  if (selections != nullptr) selections->push_back(index);
  lastSelector = w;
}

class ListBoxTest : public inputs::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Has to equal the list's own row height, because RowY multiplies by it to hit a given row.
    rowHeight = TextHeight("Arial", 20) + 2;
    selections = &picked;
  }
  void TearDown() override {
    // The list was created on the fixture's device, so it goes before the base class tears down.
    list.reset();
    selections = nullptr;
    WidgetTest::TearDown();
  }

  // A list at (100, 100) with room for ten and a half rows and a scroll bar
  // on its right.
  void Make(int items) {
    ui::ListBoxDesc d;
    d.device = device;
    const float h = rowHeight * 10.5f;
    d.rect = core::FloatRect(100, 100, 400, 100 + h);
    // Child rects are relative to the list's rect: the bar's left edge of 280 lands at x 380 on
    // screen, which is why the drag test presses at 390.
    d.textArea = core::FloatRect(0, 0, 280, h);
    d.hasScrollBar = 1;
    d.scrollBar.rect = core::FloatRect(280, 0, 300, h);
    d.scrollBar.trackRect = core::FloatRect(10, 0, 10, h);
    d.scrollBar.thumbRect = core::FloatRect(0, 0, 20, 20);
    d.onSelect = &RecordSelect;
    list = std::make_unique<ui::ListBox>();
    ASSERT_EQ(list->Create(d), 1);
    ASSERT_EQ(list->rows, 10);
    for (int i = 0; i < items; ++i) list->AddItem(i, ("Item " + std::to_string(i)).c_str());
  }
  // The y of a pixel inside shown row r.
  int RowY(int r, float below = 0.5f) const {
    // r counts from the first row shown, not from the first item, so the item hit is top + r.
    return static_cast<int>(list->textArea.top + (static_cast<float>(r) + below) * rowHeight);
  }

  float rowHeight = 0;
  std::vector<int> picked;
  std::unique_ptr<ui::ListBox> list;
};

TEST_F(ListBoxTest, WheelScrollsOneRowPerNotchWithinTheRange) {
  Make(25);
  // 25 items less the 10 that fit leave 15 as the last possible top row.
  EXPECT_FLOAT_EQ(list->scrollBar->maximum, 15);
  const int x = 200, y = RowY(3);
  Mouse(*list, x, y);
  struct Step {
    int wheel, top;
  };
  // Down is a falling wheel total.
  const Step steps[] = {{-120, 1}, {-480, 4}, {-2400, 15}, {-2520, 15}, {-2400, 14}, {2400, 0},
                        {2520, 0}};
  for (const auto& s : steps) {
    // The wheel value is a running total, and the list moves by its change, 120 to a notch. From
    // -480 to -2400 is 16 notches, so 4 + 16 is cut to 15. The excess is not remembered: one notch
    // back from -2520 gives 14 at once.
    wheel = s.wheel;
    Mouse(*list, x, y);
    EXPECT_EQ(list->top, s.top) << "wheel " << s.wheel;
    EXPECT_FLOAT_EQ(list->scrollBar->value, static_cast<float>(s.top)) << "wheel " << s.wheel;
  }
}

TEST_F(ListBoxTest, ScrollBarDragMovesTheRows) {
  Make(25);
  Mouse(*list, 390, 110, kPress | kHold);
  ASSERT_EQ(list->scrollBar->dragging, 1);
  // The bar starts at y 100, so this point is 30 pixels below its end, and the value must stop at
  // the maximum of 15.
  Mouse(*list, 390, 130 + static_cast<int>(list->scrollBar->rect.height), kHold);
  EXPECT_EQ(list->top, 15);
}

TEST_F(ListBoxTest, PressPicksTheRowUnderThePointer) {
  Make(5);
  Mouse(*list, 200, RowY(2), kPress);
  EXPECT_EQ(list->selection, 2);
  EXPECT_EQ(picked, std::vector<int>{2});
  EXPECT_EQ(lastSelector, list.get());
  // Below the last item nothing is picked.
  Mouse(*list, 200, RowY(7), kPress);
  EXPECT_EQ(list->selection, 2);
  EXPECT_EQ(picked.size(), 1u);
  // Holding and moving over the rows picks every frame.
  Mouse(*list, 200, RowY(0), kHold);
  Mouse(*list, 200, RowY(4), kHold);
  EXPECT_EQ(picked, (std::vector<int>{2, 0, 4}));
}

TEST_F(ListBoxTest, PickedRowCountsFromTheTopShown) {
  Make(25);
  // Five notches down at 120 each make item 5 the first row shown, so shown row 3 is item 8.
  wheel = -600;
  Mouse(*list, 200, RowY(0));
  ASSERT_EQ(list->top, 5);
  Mouse(*list, 200, RowY(3), kPress);
  EXPECT_EQ(list->selection, 8);
}

TEST_F(ListBoxTest, DoubleClickJustBelowARowsTopPicksTheRowAbove) {
  Make(8);
  // Starts at 1 because row 0 has no row above it. Eight items fit without scrolling, so shown
  // rows and item indexes are the same here.
  for (int r = 1; r < 8; ++r) {
    Mouse(*list, 200, static_cast<int>(list->textArea.top + static_cast<float>(r) * rowHeight) + 2,
          kPress | kDouble);
    EXPECT_EQ(list->selection, r - 1) << "row " << r;
  }
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndKeepItInView) {
  Make(25);
  // No focus yet: keys do nothing.
  Keys(*list, {kDown});
  EXPECT_EQ(list->selection, -1);
  Mouse(*list, 200, 10, kPress);  // outside: no focus
  Keys(*list, {kDown});
  EXPECT_EQ(list->selection, -1);

  Mouse(*list, 200, RowY(0), kPress);
  // The press gave the list focus; resetting the field by hand leaves the focus in place with
  // nothing selected.
  list->selection = -1;
  picked.clear();
  Keys(*list, {kUp});
  EXPECT_EQ(list->selection, -1);
  // Up with no selection still calls the callback, with -1.
  EXPECT_EQ(picked, std::vector<int>{-1});
  Keys(*list, {kDown});
  EXPECT_EQ(list->selection, 0);

  struct Step {
    std::initializer_list<int> pressed, repeated;
    int selection, top;
  };
  // Each pressed key and each repeat counts as one step: Up with two repeats goes from 24 to 21.
  // The top stays at 15 there because row 21 is still in view. Keys act in list order, so End
  // followed by Home finishes at 0.
  const Step steps[] = {
      {{kEnd}, {}, 24, 15},          {{kUp}, {kUp, kUp}, 21, 15}, {{kHome}, {}, 0, 0},
      {{kDown}, {kDown, kDown}, 3, 0}, {{kHome}, {kHome}, 0, 0},   {{kEnd, kHome}, {}, 0, 0},
  };
  for (const auto& s : steps) {
    Keys(*list, s.pressed, s.repeated);
    EXPECT_EQ(list->selection, s.selection);
    EXPECT_EQ(list->top, s.top);
    EXPECT_FLOAT_EQ(list->scrollBar->value, static_cast<float>(list->top));
  }
  // Walking down past the last shown row scrolls one row at a time.
  for (int i = 0; i < 10; ++i) Keys(*list, {kDown});
  EXPECT_EQ(list->selection, 10);
  EXPECT_EQ(list->top, 1);
}

TEST_F(ListBoxTest, ClearEmptiesTheItemsAndReusesIconSlots) {
  Make(3);
  list->AddItemIcon("data\\textures\\interface\\missing1.tga");
  ui::Sprite* first = list->icons[0].get();
  ASSERT_NE(first, nullptr);
  Mouse(*list, 200, RowY(1), kPress);
  ASSERT_EQ(list->selection, 1);
  list->Clear();
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(list->selection, -1);
  EXPECT_EQ(list->iconCount, 0);
  EXPECT_FLOAT_EQ(list->scrollBar->maximum, 0);
  list->AddItemIcon("data\\textures\\interface\\missing2.tga");
  EXPECT_EQ(list->iconCount, 1);
  EXPECT_STREQ(list->iconFiles[0].CStr(), "data\\textures\\interface\\missing2.tga");
  // Drawing with an item naming no icon, or an icon beyond those added.
  list->showIcons = 1;
  // The first argument is the item's icon index. Only icon 0 exists after the Clear, so 7 and -3
  // must be drawn without one.
  list->AddItem(0, "has icon");
  list->AddItem(7, "names no icon");
  list->AddItem(-3, "negative");
  EXPECT_EQ(list->Render(1), 0);
}

TEST_F(ListBoxTest, AtMostTwoHundredItemsAndIcons) {
  Make(0);
  for (int i = 0; i < 250; ++i) list->AddItem(i, "row");
  EXPECT_EQ(list->count, ui::ListBox::kMaxItems);
  for (int i = 0; i < 205; ++i) list->AddItemIcon("none.tga");
  EXPECT_EQ(list->iconCount, ui::ListBox::kMaxItems);
  // 200 items less 10 shown rows; the 50 refused items must not widen the range.
  EXPECT_FLOAT_EQ(list->scrollBar->maximum, 190);
  // The selection is clamped to the items when drawn.
  list->selection = 500;
  // Writing the field directly checks nothing; Render pulls 500 back to the last item, 199.
  list->Render(1);
  EXPECT_EQ(list->selection, 199);
}

TEST_F(ListBoxTest, RowsOfferTheirTextAsHint) {
  Make(4);
  list->rowHints = 1;
  Mouse(*list, 200, RowY(2));
  EXPECT_EQ(list->hasHint, 1);
  EXPECT_STREQ(list->hint.CStr(), "Item 2");
  // Row 8 lies below the four items, so the hint from the previous move must be withdrawn.
  Mouse(*list, 200, RowY(8));
  EXPECT_EQ(list->hasHint, 0);
}

TEST_F(ListBoxTest, SetRectScalesByTheBackgroundOrKeepsTheLayoutWithoutOne) {
  Make(30);
  // No background picture: nothing to scale by, the layout just moves.
  list->SetRect(core::FloatRect(0, 0, 150, 50));
  EXPECT_FLOAT_EQ(list->textArea.left, 0);
  EXPECT_FLOAT_EQ(list->textArea.width, 280);
  EXPECT_EQ(list->rows, 10);
  EXPECT_FLOAT_EQ(list->scrollBar->maximum, 20);

  ui::ListBoxDesc d;
  d.device = device;
  d.rect = core::FloatRect(100, 100, 400, 100 + rowHeight * 10.5f);
  d.hasBackground = 1;
  d.textArea = core::FloatRect(0, 0, 280, rowHeight * 10.5f);
  list = std::make_unique<ui::ListBox>();
  ASSERT_EQ(list->Create(d), 1);
  // The width doubles from 300 to 600, so the text area grows from 280 to 560. Its height grows
  // from 10.5 to 21.5 rows while the row height stays the same, which leaves 21 whole rows.
  list->SetRect(core::FloatRect(0, 0, 600, rowHeight * 21.5f));
  EXPECT_FLOAT_EQ(list->textArea.width, 560);
  EXPECT_EQ(list->rows, 21);
  EXPECT_FLOAT_EQ(list->background->rect.width, 600);
}

}  // namespace
