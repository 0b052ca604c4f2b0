// The slider: clamping, dragging, arrows, wheel and keys; and the check box.
#include <cmath>
#include <memory>

#include "input_fixture.h"
#include "ui/check_box.h"
#include "ui/slayder.h"

namespace {

using inputs::kDouble;
using inputs::kHold;
using inputs::kPress;
using inputs::kRelease;
using inputs::kRepeat;

constexpr int kHome = 199, kEnd = 207, kUp = 200, kDown = 208, kLeft = 203, kRight = 205;

class SlayderTest : public inputs::WidgetTest {
 protected:
  // The slider has to be destroyed before the base fixture tears down. Left to the member's own
  // destructor, it would live on until after WidgetTest::TearDown.
  void TearDown() override {
    slider.reset();
    WidgetTest::TearDown();
  }

  // A 200 x 20 slider at (100, 100) whose track spans its whole width, with
  // a 20 x 20 thumb: one pixel of drag is one step.
  ui::SlayderDesc Horizontal(float minimum, float maximum, float value) {
    // Track and thumb rectangles are given relative to the slider's own corner. The step follows
    // from the range over the 200 pixels of track, so 0..10000 gives 50 per pixel and 0..200 gives
    // 1.
    ui::SlayderDesc d;
    d.device = device;
    d.rect = core::FloatRect(100, 100, 300, 120);
    d.trackRect = core::FloatRect(0, 10, 200, 10);
    d.thumbRect = core::FloatRect(0, 0, 20, 20);
    d.horizontal = 1;
    d.minimum = minimum;
    d.maximum = maximum;
    d.value = value;
    return d;
  }

  void Make(const ui::SlayderDesc& d) {
    // Calling this again within a test replaces the previous slider, so each case of a loop starts
    // with fresh drag and focus state.
    slider = std::make_unique<ui::Slayder>();
    ASSERT_EQ(slider->Create(d), 1);
  }

  // In screen pixels. For the horizontal slider the centre, not the left edge, runs from 100 to
  // 300, so the thumb overhangs the track by half its width at both ends.
  float ThumbCentreX() const { return slider->thumbRect.left + slider->thumbRect.width / 2; }

  std::unique_ptr<ui::Slayder> slider;
};

TEST_F(SlayderTest, ValueIsClampedAndPlacesTheThumb) {
  struct Case {
    float minimum, maximum, set, value, centreX;
  };
  // The centre is 100 plus 200 times the value's share of the range: 25 of 0..100 lands on 150. A
  // range without length has no share to compute and puts the thumb at the start, and NaN ends up
  // at the minimum.
  const Case cases[] = {
      {0, 10000, 5000, 5000, 200}, {0, 10000, -5, 0, 100},     {0, 10000, 20000, 10000, 300},
      {0, 100, 25, 25, 150},       {50, 50, 80, 50, 100},     {0, 0, 3, 0, 100},
      {-10, 10, 0, 0, 200},        {0, 100, NAN, 0, 100},
  };
  for (const auto& c : cases) {
    Make(Horizontal(c.minimum, c.maximum, 0));
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value, c.value) << c.minimum << ".." << c.maximum << " set " << c.set;
    EXPECT_FLOAT_EQ(ThumbCentreX(), c.centreX) << c.minimum << ".." << c.maximum << " set " << c.set;
    // The thumb's sprite has its own rectangle, which must follow thumbRect or the picture would
    // be drawn away from where it can be grabbed.
    EXPECT_FLOAT_EQ(slider->thumb->rect.left, slider->thumbRect.left);
  }
}

TEST_F(SlayderTest, DragMovesOneStepPerPixelAndHoldsThePointerOnTheThumb) {
  Make(Horizontal(0, 10000, 5000));
  ASSERT_FLOAT_EQ(slider->step, 50);
  // The value 5000 puts the thumb's centre at x 200, so this point lies on the thumb, exactly at
  // its middle across.
  const int x0 = 200, y0 = 105;
  Mouse(*slider, x0, y0, kPress | kHold);
  EXPECT_EQ(slider->dragging, 1);
  // Right by 10 and down by 7: the value follows x only, the pointer is put
  // back on the grabbed point.
  Mouse(*slider, x0 + 10, y0 + 7, kHold);
  // Ten pixels at 50 a step add 500 to 5000.
  EXPECT_FLOAT_EQ(slider->value, 5500);
  EXPECT_EQ(mouseX, x0 + 10);
  EXPECT_EQ(mouseY, y0);
  // Far past the right end: the drag goes on and stops at the maximum.
  Mouse(*slider, 900, 400, kHold);
  EXPECT_FLOAT_EQ(slider->value, 10000);
  // The thumb was grabbed at its centre, and at the maximum that centre is at x 300, so the
  // pointer is held there rather than at 900.
  EXPECT_EQ(mouseX, 300);
  EXPECT_EQ(mouseY, y0);
  // Letting go ends the drag; moving afterwards changes nothing.
  Mouse(*slider, 300, 105, kRelease);
  EXPECT_EQ(slider->dragging, 0);
  Mouse(*slider, 150, 105);
  EXPECT_FLOAT_EQ(slider->value, 10000);
}

TEST_F(SlayderTest, PressOffTheThumbDoesNotDrag) {
  Make(Horizontal(0, 10000, 5000));
  // The thumb covers x 190 to 210 here, so 120 is on the track only. The press neither starts a
  // drag nor makes the thumb jump to the pointer.
  Mouse(*slider, 120, 105, kPress | kHold);
  EXPECT_EQ(slider->dragging, 0);
  Mouse(*slider, 140, 105, kHold);
  EXPECT_FLOAT_EQ(slider->value, 5000);
}

TEST_F(SlayderTest, WheelNotchLowersTheValueByTwelveSteps) {
  Make(Horizontal(0, 10000, 5000));
  Mouse(*slider, 150, 110);
  wheel = 120;
  Mouse(*slider, 150, 110);
  // One notch of 120 is twelve steps of 50, which takes 600 off 5000.
  EXPECT_FLOAT_EQ(slider->value, 4400);
  // The wheel variable is a running position, not a movement: going from 120 to -120 is two
  // notches down, so the value rises by 1200, from 4400 to 5600.
  wheel = -120;
  Mouse(*slider, 150, 110);
  EXPECT_FLOAT_EQ(slider->value, 5600);
  // Away from the slider the wheel does nothing, and is not saved up.
  wheel = 480;
  // The change to 480 is used up while the pointer is outside. Coming back with the same reading
  // is no movement, so the value stays.
  Mouse(*slider, 10, 10);
  Mouse(*slider, 150, 110);
  EXPECT_FLOAT_EQ(slider->value, 5600);
}

TEST_F(SlayderTest, EmptyRangeKeepsZeroWhateverHappens) {
  ui::SlayderDesc d = Horizontal(0, 0, 0);
  d.horizontal = 0;  // as a list box's scroll bar
  d.rect = core::FloatRect(100, 100, 120, 300);
  d.trackRect = core::FloatRect(10, 0, 10, 200);
  Make(d);
  // With the value at the start of the range the thumb's centre is at y 100, so this press lands
  // on it and the next call tries to drag it 80 pixels down.
  Mouse(*slider, 110, 100, kPress | kHold);
  Mouse(*slider, 110, 180, kHold);
  wheel = -360;
  Mouse(*slider, 110, 150);
  Keys(*slider, {kEnd, kDown}, {kDown});
  EXPECT_FLOAT_EQ(slider->value, 0);
}

TEST_F(SlayderTest, KeysActOnlyWithFocusAndAlongTheSlidersDirection) {
  // Keys newly pressed and keys that auto-repeat are given apart, because the arrow keys act on
  // both while Home and End act on a press alone.
  struct Case {
    int horizontal;
    std::initializer_list<int> pressed, repeated;
    float value;
  };
  // Range 0..200 over 200 pixels: one step is 1.
  const Case cases[] = {
      {1, {kHome}, {}, 0},          {1, {kEnd}, {}, 200},          {1, {kRight}, {}, 101},
      {1, {kLeft}, {}, 99},         {1, {}, {kRight, kRight}, 102}, {1, {}, {kHome}, 100},
      {1, {}, {kEnd}, 100},         {1, {kUp, kDown}, {}, 100},     {0, {kDown}, {kDown}, 102},
      {0, {kUp}, {}, 99},           {0, {kLeft, kRight}, {}, 100},  {1, {kHome, kRight}, {}, 1},
  };
  // Every case starts from 100. Down pressed once and repeated once gives 102 on a vertical
  // slider, and Home together with Right gives 1, as the jump to 0 comes before the step.
  for (const auto& c : cases) {
    ui::SlayderDesc d = Horizontal(0, 200, 100);
    if (!c.horizontal) {
      d.horizontal = 0;
      d.rect = core::FloatRect(100, 100, 120, 300);
      d.trackRect = core::FloatRect(10, 0, 10, 200);
    }
    Make(d);
    // The same keys are sent twice, first without focus, so a case that moves the value also shows
    // that it was the focus that let it through.
    Keys(*slider, c.pressed, c.repeated);
    EXPECT_FLOAT_EQ(slider->value, 100) << "no focus yet";
    // The point is inside the slider in both directions but far from the thumb, which is centred
    // at 200. The press therefore gives focus without changing the value.
    Mouse(*slider, 101, 101, kPress);
    ASSERT_TRUE(slider->keyboardFocus);
    Keys(*slider, c.pressed, c.repeated);
    EXPECT_FLOAT_EQ(slider->value, c.value) << "case horizontal " << c.horizontal;
  }
  // A press elsewhere takes the focus away.
  Mouse(*slider, 600, 600, kPress);
  EXPECT_FALSE(slider->keyboardFocus);
}

TEST_F(SlayderTest, ArrowsStepOncePerPressAndPerRepeat) {
  ui::SlayderDesc d = Horizontal(0, 200, 100);
  d.hasDecreaseArrow = 1;
  // Arrow rectangles are relative to the slider too and may lie outside it: this one covers x 80
  // to 100 on the screen, the other 300 to 320.
  d.decreaseArrow.rect = core::FloatRect(-20, 0, 0, 20);
  d.hasIncreaseArrow = 1;
  d.increaseArrow.rect = core::FloatRect(200, 0, 220, 20);
  Make(d);
  ASSERT_NE(slider->increase, nullptr);
  EXPECT_FLOAT_EQ(slider->increase->rect.left, 300);
  Mouse(*slider, 310, 110, kPress | kHold);
  EXPECT_FLOAT_EQ(slider->value, 101);
  // Holding the button without a repeat adds nothing. The two repeats that follow add one step
  // each, from 101 to 103.
  Mouse(*slider, 310, 110, kHold);
  EXPECT_FLOAT_EQ(slider->value, 101);
  Mouse(*slider, 310, 110, kHold | kRepeat);
  Mouse(*slider, 310, 110, kHold | kRepeat);
  EXPECT_FLOAT_EQ(slider->value, 103);
  Mouse(*slider, 90, 110, kPress | kHold);
  EXPECT_FLOAT_EQ(slider->value, 102);
}

TEST_F(SlayderTest, MoveSetPosAndSetRectKeepThePartsTogether) {
  Make(Horizontal(0, 200, 50));
  // The value 50 of 0..200 has its centre at 150, and Move shifts it by 10. SetPos takes an
  // absolute corner instead, so the centre then falls on 50.
  slider->Move(10, 20);
  EXPECT_FLOAT_EQ(slider->trackRect.left, 110);
  EXPECT_FLOAT_EQ(ThumbCentreX(), 160);
  slider->SetPos(0, 0);
  EXPECT_FLOAT_EQ(ThumbCentreX(), 50);
  EXPECT_FLOAT_EQ(slider->thumbRect.top, 0);
  // Twice the width stretches the track to 400 pixels, and the same value is now 100 pixels along
  // it.
  slider->SetRect(core::FloatRect(0, 0, 400, 40));
  EXPECT_FLOAT_EQ(slider->trackRect.width, 400);
  EXPECT_FLOAT_EQ(ThumbCentreX(), 100);
  // An empty rect has no ratio to scale by: nothing becomes infinite.
  slider->SetRect(core::FloatRect(0, 0, 0, 0));
  // Growing again from a width of zero is the critical step, since the ratio of new to old size
  // would divide by zero.
  slider->SetRect(core::FloatRect(0, 0, 100, 10));
  EXPECT_TRUE(std::isfinite(slider->thumbRect.left));
}

// ---- check box -------------------------------------------------------------

struct Fired {
  int clicks = 0;
  int doubles = 0;
};
// The handlers receive only the control and two floats, so they reach the running test's counters
// through this pointer. It must be set before any click is sent.
Fired* fired = nullptr;
void CountClick(ui::Control*, float, float) { ++fired->clicks; }
void CountDouble(ui::Control*, float, float) { ++fired->doubles; }

using CheckBoxTest = inputs::WidgetTest;

TEST_F(CheckBoxTest, TogglesOnlyByAPressOnTheMark) {
  Fired counts;
  fired = &counts;
  ui::CheckBoxDesc d;
  d.device = device;
  d.rect = core::FloatRect(100, 100, 300, 130);
  d.markRect = core::FloatRect(0, 0, 30, 30);
  d.captionRect = core::FloatRect(40, 0, 200, 30);
  d.captionText = "Sound";
  d.callbacks.onClick = &CountClick;
  d.callbacks.onDoubleClick = &CountDouble;
  ui::CheckBox box;
  ASSERT_EQ(box.Create(d), 1);
  EXPECT_EQ(box.checked, 0);
  struct Step {
    int x, y, buttons;
    int checked, clicks, doubles;
  };
  // The steps share one box, so the expected state and counts build up from row to row. The mark
  // covers 100 to 130 both ways with its far edges included, which is why 130, 130 still toggles.
  const Step steps[] = {
      {115, 115, kPress, 1, 1, 0},            // on the mark
      {130, 130, kPress, 0, 2, 0},            // on the mark's corner
      {200, 115, kPress, 0, 3, 0},            // on the caption: click, no toggle
      {115, 115, kPress | kDouble, 0, 3, 1},  // double click: no toggle
      {115, 115, kHold | kRelease, 0, 3, 1},  // only a press toggles
      {50, 50, kPress, 0, 3, 1},              // outside
  };
  for (const auto& s : steps) {
    Mouse(box, s.x, s.y, s.buttons);
    EXPECT_EQ(box.checked, s.checked) << s.x << "," << s.y;
    EXPECT_EQ(counts.clicks, s.clicks) << s.x << "," << s.y;
    EXPECT_EQ(counts.doubles, s.doubles) << s.x << "," << s.y;
  }
  // The steps above leave the box unchecked, so a hidden box that still took the press would show
  // up as 1.
  box.visible = 0;
  Mouse(box, 115, 115, kPress);
  EXPECT_EQ(box.checked, 0);
  // The parts follow a move.
  box.visible = 1;
  box.SetPos(0, 0);
  EXPECT_FLOAT_EQ(box.mark->rect.right, 30);
  EXPECT_FLOAT_EQ(box.caption->rect.left, 40);
  Mouse(box, 15, 15, kPress);
  EXPECT_EQ(box.checked, 1);
  // The counters are local to this test, so the pointer must not outlast them.
  fired = nullptr;
}

}  // namespace
