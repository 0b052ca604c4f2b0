// The screen base's focus rules, the cursor's hint timing on an injected
// clock, the power indicator's arithmetic and the yes/no panel's keys, on a
// device without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "platform/d3d8/device.h"
#include "sound/qvsound/sound_object.h"
#include "tests/support/run_folder.h"
#include "ui/base_menu.h"
#include "ui/button.h"
#include "ui/mouse_cursor.h"
#include "ui/power_indicator.h"
#include "ui/sprite.h"
#include "ui/yes_no_menu.h"

namespace {

int Moves = 0;
void CountMove() { ++Moves; }

// A screen with a column of buttons, driven as a menu screen drives its own.
class ColumnScreen : public ui::BaseMenu {
 public:
  explicit ColumnScreen(int n) : buttons(n) {
    for (auto& b : buttons) {
      b = std::make_unique<ui::Sprite>();
      b->visible = 1;
    }
  }
  int Init() override { return 1; }
  int Render(int) override { return 0; }
  int OnMouse(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int,
              int*, int*, int*, ui::MouseCursor*) override {
    return 0;
  }
  int OnKeys(const uint8_t* pressed, const uint8_t*, const uint8_t* repeated, const uint8_t*,
             int length) override {
    StepFocus(pressed, repeated, length, CountFocusable(Raw().data(), Count()));
    SyncHighlights(Raw().data(), Count());
    return 0;
  }
  void Release() override {}
  void Hover(int index, float x, float y) { HoverFocus(buttons[index].get(), index, x, y); }
  std::vector<ui::Control*> Raw() {
    std::vector<ui::Control*> out;
    for (auto& b : buttons) out.push_back(b.get());
    return out;
  }
  int Count() const { return static_cast<int>(buttons.size()); }
  std::vector<std::unique_ptr<ui::Sprite>> buttons;
};

class ScreenBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Moves = 0;
    ui::MenuMoveSoundPlayer = &CountMove;
  }
  void TearDown() override { ui::MenuMoveSoundPlayer = nullptr; }
  static void Keys(ui::BaseMenu& s, std::vector<uint8_t> pressed, std::vector<uint8_t> repeated) {
    pressed.resize(50, 0);
    repeated.resize(50, 0);
    std::vector<uint8_t> none(50, 0);
    s.OnKeys(pressed.data(), none.data(), repeated.data(), none.data(), 50);
  }
};

TEST_F(ScreenBaseTest, ArrowsMoveTheFocusAndWrap) {
  struct Case {
    int buttons, start;
    std::vector<uint8_t> pressed, repeated;
    int focus, moves;
  };
  const Case cases[] = {
      {4, 0, {200}, {}, 3, 1},                 // Up from the first wraps to the last
      {4, 3, {208}, {}, 0, 1},                 // Down from the last wraps to the first
      {4, 1, {208}, {208, 208}, 0, 3},         // a held Down steps once per repeat
      {4, 2, {200, 208, 200}, {}, 1, 3},
      {4, 2, {57, 30}, {}, 2, 0},              // other keys do nothing
      {4, 1, {0, 208}, {}, 1, 0},              // the list ends at its first 0
      {3, 7, {200}, {}, 2, 1},                 // a stray focus comes back into range
      {1, 0, {208, 208}, {200}, 0, 3},
  };
  for (const Case& c : cases) {
    ColumnScreen s(c.buttons);
    s.focusIndex = c.start;
    Moves = 0;
    Keys(s, c.pressed, c.repeated);
    EXPECT_EQ(s.focusIndex, c.focus) << c.buttons << "/" << c.start;
    EXPECT_EQ(Moves, c.moves) << c.buttons << "/" << c.start;
    for (int i = 0; i < c.buttons; ++i) EXPECT_EQ(s.buttons[i]->highlight, i == c.focus ? 1 : 0);
  }
}

TEST_F(ScreenBaseTest, HiddenButtonsAreNotCounted) {
  ColumnScreen s(4);
  s.buttons[3]->visible = 0;
  s.focusIndex = 0;
  Keys(s, {200}, {});
  EXPECT_EQ(s.focusIndex, 2);
}

TEST_F(ScreenBaseTest, ARestingPointerLeavesTheKeyboardFocus) {
  ColumnScreen s(3);
  s.Hover(1, 50, 60);
  EXPECT_EQ(s.focusIndex, 1);
  EXPECT_EQ(Moves, 1);
  Keys(s, {208}, {});
  EXPECT_EQ(s.focusIndex, 2);
  // The pointer rests on button 1: the keys keep the focus, and the button
  // loses its hover look.
  s.buttons[1]->enabled = 1;
  s.Hover(1, 50, 60);
  EXPECT_EQ(s.focusIndex, 2);
  EXPECT_EQ(s.buttons[1]->enabled, 0);
  EXPECT_EQ(Moves, 2);
  // One pixel of movement takes the focus back, with a sound.
  s.Hover(1, 51, 60);
  EXPECT_EQ(s.focusIndex, 1);
  EXPECT_EQ(Moves, 3);
  // Moving over the already highlighted button is silent.
  s.Hover(1, 52, 60);
  EXPECT_EQ(Moves, 3);
}

TEST_F(ScreenBaseTest, BaseAnimateKeepsMoving) {
  ColumnScreen s(1);
  EXPECT_EQ(s.Animate(1, 0.5f), 1);
  EXPECT_EQ(s.Animate(-2, 10.0f), 1);
  EXPECT_EQ(s.visible, 0);
}

// ---- Cursor ------------------------------------------------------------------

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = platform::CreateHeadlessDevice(1024, 768);
    ASSERT_NE(device, nullptr);
  }
  void TearDown() override { device->Release(); }
  uint64_t Draws() {
    platform::DrawCounters c;
    platform::GetDrawCounters(device, &c);
    return c.drawCalls;
  }
  IDirect3DDevice8* device = nullptr;
};

class CursorTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    MakeCursor();
  }
  void TearDown() override {
    cursor.Release();
    DeviceTest::TearDown();
  }
  void MakeCursor() {
    ui::MouseCursorDesc d;
    d.device = device;
    d.pointerRect.Set(0, 0, 30, 30);
    ASSERT_EQ(cursor.Create(d), 1);
    cursor.shown = 1;
    cursor.restClock = [this]() {
      const double step = pending;
      pending = 0;
      return step;
    };
  }
  // One frame: the pointer at (x, y), a widget offering text (or none),
  // then dt seconds pass before the cursor draws. Whether the hint showed.
  bool Frame(float x, float y, const char* hint, double dt) {
    cursor.SetPos(x, y);
    if (hint != nullptr) cursor.SetHint(hint);
    pending = dt;
    const uint64_t before = Draws();
    cursor.Render();
    // Pointer alone: one draw; with the hint: box and text as well.
    return Draws() - before > 1;
  }
  ui::MouseCursor cursor;
  double pending = 0;
};

TEST_F(CursorTest, HintAppearsAfterMoreThanASecondAtRest) {
  struct Case {
    std::vector<double> rests;  // seconds before each frame after the first
    bool shown;
  };
  const Case cases[] = {
      {{0.3, 0.3, 0.3}, false},       // 0.9 s
      {{0.3, 0.3, 0.3, 0.2}, true},   // 1.1 s
      {{1.05}, true},
      {{0.5, 0.5}, false},            // exactly one second is not more than one
      {{0.5, 0.5, 0.01}, true},
  };
  for (const Case& c : cases) {
    cursor.Release();
    MakeCursor();
    Frame(100, 100, "Tip", 0.0);  // arrives: the wait starts
    bool shown = false;
    for (double dt : c.rests) shown = Frame(100, 100, "Tip", dt);
    EXPECT_EQ(shown, c.shown) << c.rests.size();
  }
}

TEST_F(CursorTest, MovingOrLeavingHidesTheHintAndRestartsTheWait) {
  Frame(100, 100, "Tip", 0.0);
  Frame(100, 100, "Tip", 0.6);
  ASSERT_TRUE(Frame(100, 100, "Tip", 0.6));
  EXPECT_FALSE(Frame(101, 100, "Tip", 0.0));  // one pixel
  EXPECT_FALSE(Frame(101, 100, "Tip", 0.9));
  EXPECT_TRUE(Frame(101, 100, "Tip", 0.2));
  // Off the widget: no hint, and coming back waits again.
  EXPECT_FALSE(Frame(101, 100, nullptr, 5.0));
  EXPECT_FALSE(Frame(101, 100, "Tip", 0.5));
  EXPECT_TRUE(Frame(101, 100, "Tip", 0.6));
  // Another widget's text restarts the wait at once.
  EXPECT_FALSE(Frame(101, 100, "Other", 0.1));
}

TEST_F(CursorTest, EmptyHintsNeverShow) {
  ui::Button button;
  ui::ButtonDesc d;
  d.device = device;
  d.rect = core::FloatRect(0, 0, 200, 200);
  d.hasHint = 1;
  ASSERT_EQ(button.Create(d), 1);
  for (int i = 0; i < 5; ++i) {
    cursor.SetPos(50, 50);
    uint8_t none[8] = {};
    int x = 50, y = 50, wheel = 0;
    EXPECT_EQ(button.HandleMouse(none, none, none, none, none, 8, &x, &y, &wheel, &cursor), 0);
    pending = 0.6;
    const uint64_t before = Draws();
    cursor.Render();
    EXPECT_EQ(Draws() - before, 1u);
  }
}

TEST_F(CursorTest, HintBoxSitsUnderThePointerAndStaysOnScreen) {
  Frame(100, 100, "Tip", 0.0);
  Frame(100, 100, "Tip", 1.5);
  Frame(100, 100, "Tip", 0.0);
  EXPECT_EQ(cursor.hintRect.left, 115.0f);  // half the pointer width in
  EXPECT_EQ(cursor.hintRect.top, 131.0f);   // a pixel under it
  float w = 0, h = 0;
  cursor.hintFont->renderer.MeasureText("Tip", &w, &h);
  EXPECT_EQ(cursor.hintRect.width, w + 8);
  EXPECT_EQ(cursor.hintRect.height, h + 4);
  // At the right edge the box is pulled back to end there; at the bottom
  // nothing moves it.
  Frame(1010, 760, "Tip", 0.0);
  Frame(1010, 760, "Tip", 1.5);
  EXPECT_TRUE(Frame(1010, 760, "Tip", 0.0));
  EXPECT_FLOAT_EQ(cursor.hintRect.right, 1024.0f);
  EXPECT_EQ(cursor.hintRect.top, 791.0f);
}

TEST_F(CursorTest, HiddenCursorDrawsNothingButKeepsItsState) {
  cursor.shown = 0;
  const uint64_t before = Draws();
  cursor.SetPos(40, 50);
  cursor.SetHint("Tip");
  cursor.Render();
  EXPECT_EQ(Draws(), before);
  EXPECT_EQ(cursor.pointerRect.left, 40.0f);
  EXPECT_STREQ(cursor.hintText.CStr(), "Tip");
  EXPECT_EQ(cursor.waiting, 1);
  cursor.Release();
  EXPECT_EQ(cursor.shown, 0);
  EXPECT_STREQ(cursor.hintText.CStr(), "");
  ui::MouseCursorDesc none;
  EXPECT_EQ(cursor.Create(none), 0);
}

// ---- Power indicator ---------------------------------------------------------

TEST_F(DeviceTest, PowerMovesTheCueLeft) {
  ui::PowerIndicator indicator;
  ASSERT_EQ(indicator.Create(device, 1.0f, 1.0f), 1);
  struct Case {
    float scale, power, left, right;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.0f, 385.0f},         {1.0f, 0.5f, -182.875f, 202.125f},
      {1.0f, 1.0f, -365.75f, 19.25f},     {1.0f, 1.5f, -365.75f, 19.25f},
      {1.0f, -0.2f, 0.0f, 385.0f},        {2.0f, 0.5f, -365.75f, 404.25f},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(indicator.Create(device, c.scale, c.scale), 1);
    indicator.SetPower(c.power);
    core::FloatRect r;
    indicator.cue->GetRect(&r);
    EXPECT_FLOAT_EQ(r.left, c.left) << c.scale << " " << c.power;
    EXPECT_FLOAT_EQ(r.right, c.right) << c.scale << " " << c.power;
    EXPECT_FLOAT_EQ(r.top, 15.0f * c.scale);
    EXPECT_FLOAT_EQ(r.bottom, 44.0f * c.scale);
  }
  indicator.SetPower(std::numeric_limits<float>::quiet_NaN());
  core::FloatRect r;
  indicator.cue->GetRect(&r);
  EXPECT_EQ(r.left, 0.0f);
  const uint64_t before = Draws();
  indicator.Render();
  EXPECT_EQ(Draws() - before, 2u);
  indicator.Release();
  indicator.Render();
  indicator.SetPower(0.5f);
  EXPECT_EQ(indicator.Create(nullptr, 1, 1), 0);
}

// ---- Yes/no panel ------------------------------------------------------------

class CountingSound : public ISoundObject {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT Init(HWND) override { return S_OK; }
  HRESULT Load(const char*) override { return S_OK; }
  HRESULT SetMuted(BOOL) override { return S_OK; }
  HRESULT Play() override {
    ++plays;
    return S_OK;
  }
  HRESULT SetVolume(LONG v) override {
    volume = v;
    return S_OK;
  }
  HRESULT IsPlaying() override { return S_FALSE; }
  HRESULT Stop() override { return S_OK; }
  ULONG refs = 1;
  int plays = 0;
  LONG volume = 0;
};

std::vector<std::string>* PanelEvents = nullptr;
void YesClicked(ui::Control*, float, float) { PanelEvents->push_back("yes"); }
void NoClicked(ui::Control*, float, float) { PanelEvents->push_back("no"); }
void PanelClicked(ui::Control*, float, float) { PanelEvents->push_back("panel"); }

class YesNoTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    PanelEvents = &events;
    savedOn = core::SoundOn;
    savedVolume = core::SoundVolume;
  }
  void TearDown() override {
    core::SoundOn = savedOn;
    core::SoundVolume = savedVolume;
    PanelEvents = nullptr;
    DeviceTest::TearDown();
  }
  int MakePanel(ui::YesNoMenu& panel) {
    ui::YesNoMenuDesc d;
    d.device = device;
    d.rect = core::FloatRect(300, 200, 700, 400);
    d.yes.rect = core::FloatRect(40, 120, 180, 170);
    d.yes.caption = "Yes";
    d.yes.callbacks.onClick = &YesClicked;
    d.no.rect = core::FloatRect(220, 120, 360, 170);
    d.no.caption = "No";
    d.no.callbacks.onClick = &NoClicked;
    d.caption.rect = core::FloatRect(0, 20, 400, 80);
    d.caption.caption = "Quit the game?";
    d.callbacks.onClick = &PanelClicked;
    const int ok = panel.Create(d);
    if (ok) {
      // The placed rects stay in the record.
      EXPECT_EQ(d.yes.rect.left, 340.0f);
      EXPECT_EQ(d.no.rect.top, 320.0f);
    }
    return ok;
  }
  void Mouse(ui::YesNoMenu& panel, int x, int y, uint8_t pressed = 0) {
    uint8_t p[8] = {pressed}, none[8] = {};
    int wheel = 0;
    panel.HandleMouse(p, none, none, none, none, 8, &x, &y, &wheel, nullptr);
  }
  void Keys(ui::YesNoMenu& panel, std::vector<uint8_t> pressed, std::vector<uint8_t> repeated) {
    pressed.resize(50, 0);
    repeated.resize(50, 0);
    std::vector<uint8_t> none(50, 0);
    panel.HandleKey(pressed.data(), none.data(), repeated.data(), none.data(), 50);
  }
  // Puts a counting move sound in place of the loaded one.
  CountingSound* SpyMoveSound(ui::YesNoMenu& panel) {
    panel.moveSound->Release();
    spy = CountingSound();
    panel.moveSound = &spy;
    return &spy;
  }

  test_support::RunFolder runFolder;
  std::vector<std::string> events;
  CountingSound spy;
  int savedOn = 0, savedVolume = 0;
};

TEST_F(YesNoTest, TabTogglesAndEnterActsOnTheFocusedButton) {
  ui::YesNoMenu panel;
  ASSERT_EQ(MakePanel(panel), 1);
  ASSERT_NE(panel.clickSound, nullptr);
  CountingSound* move = SpyMoveSound(panel);
  core::SoundOn = 1;
  core::SoundVolume = -500;

  // Keys do nothing before the panel has seen the mouse.
  Keys(panel, {15, 28}, {});
  EXPECT_EQ(panel.yesButton->highlight, 0);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(move->plays, 0);

  Mouse(panel, 10, 10);
  struct Case {
    std::vector<uint8_t> pressed, repeated;
    int yes, no, plays;
    std::vector<std::string> fired;
  };
  const Case cases[] = {
      {{15}, {}, 1, 0, 1, {}},                 // first Tab: Yes
      {{15}, {15, 15}, 0, 1, 3, {}},           // held Tab repeats
      {{28}, {}, 0, 1, 0, {"no"}},
      {{15, 156}, {}, 1, 0, 1, {"yes"}},
      {{30, 0, 15}, {}, 1, 0, 0, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    events.clear();
    move->plays = 0;
    Keys(panel, c.pressed, c.repeated);
    EXPECT_EQ(panel.yesButton->highlight, c.yes) << n;
    EXPECT_EQ(panel.noButton->highlight, c.no) << n;
    EXPECT_EQ(move->plays, c.plays) << n;
    EXPECT_EQ(events, c.fired) << n;
    ++n;
  }
  EXPECT_EQ(move->volume, -500);
  // Silent with the sound switched off; the focus still moves.
  core::SoundOn = 0;
  move->plays = 0;
  Keys(panel, {15}, {});
  EXPECT_EQ(panel.noButton->highlight, 1);
  EXPECT_EQ(move->plays, 0);
  panel.moveSound = nullptr;  // the spy is not the panel's to release
}

TEST_F(YesNoTest, PressInsideFiresThePanelAndTheButton) {
  ui::YesNoMenu panel;
  ASSERT_EQ(MakePanel(panel), 1);
  Mouse(panel, 400, 340, 0x80);  // on Yes
  EXPECT_EQ(events, (std::vector<std::string>{"yes", "panel"}));
  events.clear();
  Mouse(panel, 310, 210, 0x80);  // inside, on no button
  EXPECT_EQ(events, std::vector<std::string>{"panel"});
  events.clear();
  Mouse(panel, 10, 10, 0x80);  // outside
  EXPECT_TRUE(events.empty());
  // Both buttons stay armed, so Enter reaches the highlighted one.
  EXPECT_EQ(panel.yesButton->armed, 1);
  EXPECT_EQ(panel.noButton->armed, 1);
  panel.SetPos(0, 0);
  EXPECT_EQ(panel.yesButton->rect.left, 40.0f);
  EXPECT_EQ(panel.captionButton->rect.top, 20.0f);
  panel.Move(10, 10);
  EXPECT_EQ(panel.noButton->rect.left, 230.0f);
  EXPECT_EQ(panel.Render(1), 0);
  panel.visible = 0;
  events.clear();
  Mouse(panel, 50, 150, 0x80);
  EXPECT_TRUE(events.empty());
}

TEST_F(YesNoTest, MissingSoundFileFailsCreate) {
  ASSERT_TRUE(std::filesystem::remove("data/sound/click.wav"));
  ui::YesNoMenu panel;
  EXPECT_EQ(MakePanel(panel), 0);
  panel.Release();
  EXPECT_EQ(panel.clickSound, nullptr);
}

}  // namespace
