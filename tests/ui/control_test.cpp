// The base mouse rules every picture and label follows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/mouse_cursor.h"
#include "ui/sprite.h"

namespace {

struct Fired {
  std::vector<int> events;
};
// Set for the span of one test, so that the plain callbacks can reach the fixture's list. Each
// handler adds its own event number, which lets a test compare the order of calls.
Fired* Log = nullptr;

void Hover(ui::Control*, float, float) { Log->events.push_back(ui::OnHover); }
void Click(ui::Control*, float, float) { Log->events.push_back(ui::OnClick); }
void Hold(ui::Control*, float, float) { Log->events.push_back(ui::OnHold); }
void Up(ui::Control*, float, float) { Log->events.push_back(ui::OnRelease); }
void Double(ui::Control*, float, float) { Log->events.push_back(ui::OnDoubleClick); }

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log = &fired;
    // The sprite is never created and no device is needed: the mouse rules work from the
    // rectangle, visible and the callbacks alone.
    widget.SetRect(core::FloatRect(10, 20, 110, 70));
    widget.visible = 1;
    widget.SetCallback(&Hover, ui::OnHover);
    widget.SetCallback(&Click, ui::OnClick);
    widget.SetCallback(&Hold, ui::OnHold);
    widget.SetCallback(&Up, ui::OnRelease);
    widget.SetCallback(&Double, ui::OnDoubleClick);
  }
  void TearDown() override { Log = nullptr; }

  // One frame's mouse input at (x, y); returns HandleMouse's result.
  int Frame(int x, int y, uint8_t pressed = 0, uint8_t held = 0, uint8_t released = 0,
            uint8_t twice = 0) {
    // The repeated list has no parameter here and stays empty; HandleMouse expects it between held
    // and released.
    uint8_t p[8] = {pressed}, h[8] = {held}, r[8] = {released}, d[8] = {twice}, rep[8] = {};
    px = x;
    py = y;
    int wheel = 0;
    return widget.HandleMouse(p, h, rep, r, d, 8, &px, &py, &wheel, nullptr);
  }

  ui::Sprite widget;
  Fired fired;
  int px = 0, py = 0;
};

TEST_F(ControlTest, EdgesCountAsInside) {
  // The rectangle runs from (10, 20) to (110, 70) with both ends included. One pixel further, as
  // at 9 or 71, nothing fires even with the button bits set.
  const int points[][2] = {{10, 20}, {110, 70}, {10, 70}, {110, 20}, {60, 45}};
  for (const auto& p : points) {
    fired.events.clear();
    Frame(p[0], p[1]);
    EXPECT_EQ(fired.events, std::vector<int>{ui::OnHover}) << p[0] << "," << p[1];
  }
  const int outside[][2] = {{9, 45}, {111, 45}, {60, 19}, {60, 71}};
  for (const auto& p : outside) {
    fired.events.clear();
    Frame(p[0], p[1], 0x80, 0x80, 0x80);
    EXPECT_TRUE(fired.events.empty()) << p[0] << "," << p[1];
  }
}

TEST_F(ControlTest, EventsFireInOrderForTheLeftButtonOnly) {
  Frame(50, 50, 0x80, 0x80, 0x80);
  // With the three bits in one frame, release is reported before hold.
  EXPECT_EQ(fired.events,
            (std::vector<int>{ui::OnHover, ui::OnClick, ui::OnRelease, ui::OnHold}));
  fired.events.clear();
  // Byte 1 is set in each of the five lists. Hover still fires, as it depends on the position
  // alone.
  uint8_t right[8] = {0, 0x80};
  int x = 50, y = 50, wheel = 0;
  widget.HandleMouse(right, right, right, right, right, 8, &x, &y, &wheel, nullptr);
  EXPECT_EQ(fired.events, std::vector<int>{ui::OnHover});
}

TEST_F(ControlTest, DoubleClickFrameFiresNoClick) {
  // The frame carries the pressed bit too; the double click takes the place of the click.
  Frame(50, 50, 0x80, 0, 0, 0x80);
  EXPECT_EQ(fired.events, (std::vector<int>{ui::OnHover, ui::OnDoubleClick}));
}

TEST_F(ControlTest, InvisibleWidgetIgnoresTheMouse) {
  widget.visible = 0;
  uint8_t p[8] = {0x80};
  int x = 50, y = 50, wheel = 0;
  EXPECT_EQ(widget.HandleMouse(p, p, p, p, p, 8, &x, &y, &wheel, nullptr), 0);
  EXPECT_TRUE(fired.events.empty());
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 50);
}

TEST_F(ControlTest, DisabledWidgetStillFires) {
  widget.enabled = 0;
  Frame(50, 50, 0x80);
  EXPECT_EQ(fired.events, (std::vector<int>{ui::OnHover, ui::OnClick}));
}

TEST_F(ControlTest, HintNeedsCursorFlagAndText) {
  ui::MouseCursor cursor;
  uint8_t none[8] = {};
  struct Case {
    int hasHint;
    const char* text;
    ui::MouseCursor* cursor;
    int offered;
  } cases[] = {
      {1, "Shoot", &cursor, 1},
      {1, "", &cursor, 0},
      {0, "Shoot", &cursor, 0},
      {1, "Shoot", nullptr, 0},
  };
  // The result is 1 when a hint was offered. That takes the flag, a text and a cursor, and each of
  // the last three cases lacks one of them.
  for (const Case& c : cases) {
    int x = 50, y = 50, wheel = 0;
    widget.hasHint = c.hasHint;
    widget.hint.Assign(c.text);
    EXPECT_EQ(widget.HandleMouse(none, none, none, none, none, 8, &x, &y, &wheel, c.cursor),
              c.offered)
        << c.hasHint << " '" << c.text << "'";
  }
}

TEST_F(ControlTest, SetCallbackIgnoresBadSlots) {
  ui::Sprite other;
  // OnCreate and OnRender are refused because those callbacks have other signatures than the mouse
  // ones; they are set through the record.
  for (int slot : {-1, 7, int{ui::OnCreate}, int{ui::OnRender}}) other.SetCallback(&Click, slot);
  EXPECT_EQ(other.callbacks.onClick, nullptr);
  EXPECT_EQ(other.callbacks.onHover, nullptr);
  other.SetCallback(&Click, ui::OnClick);
  EXPECT_EQ(other.callbacks.onClick, &Click);
}

TEST_F(ControlTest, RectangleOperationsKeepSize) {
  // 10 + 5 = 15 and 20 - 5 = 15. SetPos then moves the corner and keeps the 100 x 50 size, so the
  // bottom is at 50.
  widget.Move(5, -5);
  core::FloatRect r;
  widget.GetRect(&r);
  EXPECT_FLOAT_EQ(r.left, 15);
  EXPECT_FLOAT_EQ(r.top, 15);
  EXPECT_FLOAT_EQ(r.right, 115);
  widget.SetPos(0, 0);
  widget.GetRect(&r);
  EXPECT_FLOAT_EQ(r.width, 100);
  EXPECT_FLOAT_EQ(r.height, 50);
  EXPECT_FLOAT_EQ(r.bottom, 50);
}

TEST(SpriteCreate, NeedsADevice) {
  ui::Sprite sprite;
  ui::SpriteDesc desc;
  desc.textureFile.Assign("data\\textures\\interface\\panel001.jpg");
  // Without a device Create reports 0, and Render must still be callable on such a sprite.
  EXPECT_EQ(sprite.Create(desc), 0);
  EXPECT_EQ(sprite.Render(1), 0);
}

}  // namespace
