// Labels, buttons and image buttons on a device without a display: colours,
// the hover/armed/highlight states, callbacks from mouse and Enter, pictures
// and the icon layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3d8/device.h"
#include "ui/button.h"
#include "ui/mouse_cursor.h"

namespace {

// The widget callbacks are plain function pointers without a user argument, so they reach the
// running test through this pointer. SetUp aims it at the fixture's events list and TearDown sets
// it back to null; a callback that fired outside that span would write through null.
std::vector<std::string>* Events = nullptr;

void Note(const char* what, float x, float y) {
  Events->push_back(std::string(what) + "@" + std::to_string(static_cast<int>(x)) + "," +
                    std::to_string(static_cast<int>(y)));
}
void Hover(ui::Control*, float x, float y) { Note("hover", x, y); }
void Click(ui::Control*, float x, float y) { Note("click", x, y); }
void Hold(ui::Control*, float x, float y) { Note("hold", x, y); }
void Up(ui::Control*, float x, float y) { Note("release", x, y); }
void Double(ui::Control*, float x, float y) { Note("double", x, y); }
void Created(ui::Control*) { Events->push_back("create"); }
// The 7 differs from the 0 of a widget that draws nothing, so getting it back from Render shows
// that the callback's result was handed on.
int Rendered(ui::Control*) {
  Events->push_back("render");
  return 7;
}

class HintCatcher : public ui::MouseCursor {
 public:
  void SetHint(const core::FixedString& text) override { hints.push_back(text.CStr()); }
  std::vector<std::string> hints;
};

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Events = &events;
    device = platform::CreateHeadlessDevice(800, 600);
    ASSERT_NE(device, nullptr);
  }
  void TearDown() override {
    Events = nullptr;
    device->Release();
  }
  // Has to run before Create: the record carries the callbacks into the widget, and "create" is
  // logged during Create.
  void Bind(ui::ControlDesc& d) {
    d.callbacks.onCreate = &Created;
    d.callbacks.onRender = &Rendered;
    d.callbacks.onHover = &Hover;
    d.callbacks.onClick = &Click;
    d.callbacks.onHold = &Hold;
    d.callbacks.onRelease = &Up;
    d.callbacks.onDoubleClick = &Double;
  }
  // One frame of mouse input; bits are for the left button's byte.
  int Mouse(ui::Control& w, int x, int y, uint8_t pressed = 0, uint8_t held = 0,
            uint8_t released = 0, uint8_t twice = 0, ui::MouseCursor* cursor = nullptr) {
    // Byte 0 is the left button and the braces leave the other seven at zero. HandleMouse takes
    // its lists as pressed, held, repeated, released, double, which is not the order of this
    // helper's parameters.
    uint8_t p[8] = {pressed}, h[8] = {held}, r[8] = {released}, d[8] = {twice}, rep[8] = {};
    int wheel = 0;
    int px = x, py = y;
    const int result = w.HandleMouse(p, h, rep, r, d, 8, &px, &py, &wheel, cursor);
    EXPECT_EQ(px, x);
    EXPECT_EQ(py, y);
    return result;
  }
  void Keys(ui::Control& w, std::vector<uint8_t> pressed) {
    // Pads the list with zeros up to the length of 50 given to HandleKey. A zero ends the list, so
    // {28} is read as one key.
    pressed.resize(50, 0);
    std::vector<uint8_t> none(50, 0);
    w.HandleKey(pressed.data(), none.data(), none.data(), none.data(), 50);
  }

  std::vector<std::string> events;
  IDirect3DDevice8* device = nullptr;
};

TEST_F(WidgetTest, LabelDefaultsAndColourChoice) {
  ui::Label label;
  ui::LabelDesc d;
  EXPECT_EQ(label.Create(d), 0);  // no device
  d.device = device;
  d.rect = core::FloatRect(0, 0, 200, 40);
  ASSERT_EQ(label.Create(d), 1);
  EXPECT_EQ(label.textFlags, 5);
  EXPECT_EQ(label.CurrentColour(), 0xFFFFFFFFu);
  EXPECT_STREQ(ui::TheFontCache->Slot(label.renderer.slotIndex)->face.CStr(), "Arial");
  EXPECT_EQ(ui::TheFontCache->Slot(label.renderer.slotIndex)->size, 18);

  label.colourEnabled = 0xFF000001;
  label.colourDisabled = 0xFF000002;
  label.colourHighlight = 0xFF000003;
  struct Case {
    int highlight, enabled;
    D3DCOLOR colour;
  };
  // Highlight is looked at first: (1, 0) and (1, 1) both give the third colour, and enabled
  // decides just when highlight is 0.
  for (const Case& c : {Case{0, 1, 0xFF000001}, Case{0, 0, 0xFF000002}, Case{1, 0, 0xFF000003},
                        Case{1, 1, 0xFF000003}}) {
    label.highlight = c.highlight;
    label.enabled = c.enabled;
    EXPECT_EQ(label.CurrentColour(), c.colour);
  }
  // Alpha is scaled to 255 and cut, 0.5 * 255 = 127.5 giving 0x7F, while the colour bits stay. The
  // 7.0 further down is held at 1.0 and gives 0xFF.
  label.SetAlpha(0.5f);
  EXPECT_EQ(label.colourEnabled, 0x7F000001u);
  EXPECT_EQ(label.colourHighlight, 0x7F000003u);
  label.SetAlpha(7.0f);
  EXPECT_EQ(label.colourEnabled, 0xFF000001u);
  label.Release();
  EXPECT_EQ(label.highlight, 0);
}

TEST_F(WidgetTest, LabelRenderAndCallbacks) {
  ui::Label label;
  ui::LabelDesc d;
  d.device = device;
  d.rect = core::FloatRect(10, 10, 110, 30);
  d.caption = "Hello";
  d.hasHint = 1;
  d.hint = "tip";
  Bind(d);
  ASSERT_EQ(label.Create(d), 1);
  EXPECT_EQ(events, std::vector<std::string>{"create"});
  EXPECT_EQ(label.Render(1), 7);
  EXPECT_EQ(label.renderer.lastText.CStr(), std::string("Hello"));
  // The caption is read anew at each Render, so changing the field is enough, without another
  // Create.
  label.caption = "Bye";
  label.Render(1);
  EXPECT_EQ(label.renderer.lastText.CStr(), std::string("Bye"));
  label.visible = 0;
  events.clear();
  EXPECT_EQ(label.Render(1), 0);
  EXPECT_TRUE(events.empty());
  label.visible = 1;
  // A disabled label still reacts (base mouse rules).
  label.enabled = 0;
  HintCatcher cursor;
  EXPECT_EQ(Mouse(label, 20, 20, 0x80, 0, 0, 0, &cursor), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"hover@20,20", "click@20,20"}));
  EXPECT_EQ(cursor.hints, std::vector<std::string>{"tip"});
}

// One frame of a button script and what must follow from it.
struct Step {
  int x, y;
  uint8_t pressed, held, released, twice;
  std::vector<uint8_t> keys;  // pressed key list, handled after the mouse
  std::vector<std::string> fired;
  int highlight, armed, hovered;
};

TEST_F(WidgetTest, ButtonStatesFollowTheMouseAndEnter) {
  ui::Button button;
  ui::ButtonDesc d;
  d.device = device;
  d.rect = core::FloatRect(100, 100, 200, 140);
  d.caption = "OK";
  Bind(d);
  ASSERT_EQ(button.Create(d), 1);
  EXPECT_EQ(events, std::vector<std::string>{"create"});
  events.clear();

  // The steps run on one button and each starts from the state the one before left, so their order
  // matters. Enter needs armed = 1: it is ignored in the second step and clicks at (0, 0) in the
  // fifth, where 28 and 156 in one frame still give a single click. That step ends with hovered 1
  // though the pointer is away, while the last one, away without keys, ends with 0.
  const Step script[] = {
      // Pointer over: hovered only.
      {150, 120, 0, 0, 0, 0, {}, {"hover@150,120"}, 0, 0, 1},
      // Enter without a click does nothing.
      {150, 120, 0, 0, 0, 0, {28}, {"hover@150,120"}, 0, 0, 1},
      // Click: highlighted and armed.
      {150, 120, 0x80, 0x80, 0, 0, {}, {"hover@150,120", "click@150,120", "hold@150,120"}, 1, 1, 1},
      {150, 120, 0, 0, 0x80, 0, {}, {"hover@150,120", "release@150,120"}, 1, 1, 1},
      // Away: not hovered, still armed; Enter (keypad too, once) clicks.
      {10, 10, 0, 0, 0, 0, {28, 156}, {"click@0,0"}, 1, 1, 1},
      // A press elsewhere disarms: Enter is ignored, highlight stays.
      {10, 10, 0x80, 0, 0, 0, {28}, {}, 1, 0, 0},
      // Double click: fires double, not click, and arms again.
      {100, 140, 0x80, 0, 0, 0x80, {}, {"hover@100,140", "double@100,140"}, 1, 1, 1},
      // Just outside the right edge.
      {201, 120, 0, 0, 0, 0, {}, {}, 1, 1, 0},
  };
  int n = 0;
  for (const Step& s : script) {
    events.clear();
    Mouse(button, s.x, s.y, s.pressed, s.held, s.released, s.twice);
    // The mouse comes first, so a press outside disarms the button before the Enter of the same
    // frame is read; the sixth step therefore fires nothing.
    if (!s.keys.empty()) Keys(button, s.keys);
    EXPECT_EQ(events, s.fired) << "step " << n;
    EXPECT_EQ(button.highlight, s.highlight) << "step " << n;
    EXPECT_EQ(button.armed, s.armed) << "step " << n;
    // In a button the enabled field works as the hover mark, which Render clears again, as checked
    // after the loop.
    EXPECT_EQ(button.enabled, s.hovered) << "step " << n;
    ++n;
  }
  // Render clears the hover state and returns the OnRender result.
  button.enabled = 1;
  EXPECT_EQ(button.Render(1), 7);
  EXPECT_EQ(button.enabled, 0);
  // An invisible button neither reacts nor draws.
  button.visible = 0;
  events.clear();
  EXPECT_EQ(Mouse(button, 150, 120, 0x80), 0);
  EXPECT_EQ(button.Render(1), 0);
  EXPECT_TRUE(events.empty());
  button.Release();
  EXPECT_EQ(button.highlight, 0);
}

TEST_F(WidgetTest, KeyListStopsAtZeroAndAtLength) {
  ui::Button button;
  ui::ButtonDesc d;
  d.device = device;
  d.rect = core::FloatRect(0, 0, 50, 50);
  Bind(d);
  ASSERT_EQ(button.Create(d), 1);
  // Arms the button. Without this press Enter would be ignored anyway and the checks below would
  // prove nothing about the list.
  Mouse(button, 10, 10, 0x80);
  events.clear();
  Keys(button, {57, 0, 28});
  EXPECT_TRUE(events.empty());
  uint8_t keys[3] = {57, 57, 28};
  // The same three keys are given with lengths 2 and 3: at 2 the Enter lies past the end, at 3 it
  // is read and clicks. The other lists may be null.
  button.HandleKey(keys, nullptr, nullptr, nullptr, 2);
  EXPECT_TRUE(events.empty());
  button.HandleKey(keys, nullptr, nullptr, nullptr, 3);
  EXPECT_EQ(events, std::vector<std::string>{"click@0,0"});
  button.HandleKey(nullptr, nullptr, nullptr, nullptr, 50);
}

TEST_F(WidgetTest, ButtonPicturesAndCaptionArea) {
  ui::ButtonDesc d;
  d.device = device;
  d.rect = core::FloatRect(100, 100, 300, 150);
  d.captionFills = 0;
  d.captionRect = core::FloatRect(10, 5, 60, 45);
  d.hasNormalPicture = 1;
  // The file does not exist, yet Create succeeds and makes the picture object, so its layout can
  // be checked without image data.
  d.normalFile = "data\\textures\\interface\\no-such-file.tga";
  ui::Button button;
  ASSERT_EQ(button.Create(d), 1);
  EXPECT_EQ(button.rect.left, 100.0f);
  EXPECT_EQ(button.rect.right, 300.0f);
  ASSERT_NE(button.normalPicture, nullptr);
  EXPECT_EQ(button.hoverPicture, nullptr);
  EXPECT_EQ(button.normalPicture->rect.width, 200.0f);
  EXPECT_EQ(d.rect.left, 100.0f);  // the record is left as it was
  // The picture moves along with the button: 100 + 10 = 110 across, 100 + 20 = 120 down. SetPos(0,
  // 0) then keeps the width of 200, so the right edge lands at 200.
  button.Move(10, 20);
  EXPECT_EQ(button.normalPicture->rect.left, 110.0f);
  EXPECT_EQ(button.rect.top, 120.0f);
  button.SetPos(0, 0);
  EXPECT_EQ(button.normalPicture->rect.right, 200.0f);
  EXPECT_EQ(button.Render(1), 0);
  button.Release();
  EXPECT_EQ(button.normalPicture, nullptr);
}

TEST_F(WidgetTest, ImageButtonLayoutByPlacement) {
  // Fractions of the button's size. With W 200 and H 100 the icon is 0.3 * 200 = 60 wide and 0.4 *
  // 100 = 40 high in placements 0 to 3.
  const float m[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.05f, 0.1f};
  struct Case {
    int placement;
    core::FloatRect icon, caption;
  };
  // W = 200, H = 100.
  const Case cases[] = {
      {0, {40, 30, 100, 70}, {120, 5, 160, 95}},
      {1, {100, 30, 160, 70}, {40, 5, 80, 95}},
      {2, {70, 10, 130, 50}, {20, 55, 180, 90}},
      {3, {70, 50, 130, 90}, {20, 10, 180, 45}},
      {4, {}, {}},
  };
  // Placement 0 has the icon at the left, from 0.2 * 200 = 40 to 100, centred at (100 - 40) / 2 =
  // 30 from the top, and the caption starts 0.1 * 200 = 20 further on, at 120. Placement 1 mirrors
  // this. Placements 2 and 3 put the icon above or below, 0.05 * 100 = 5 away from the caption.
  // Placement 4 must give two default rectangles.
  for (const Case& c : cases) {
    core::FloatRect icon, caption;
    ui::ImageButton::LayOut(200, 100, m, c.placement, &icon, &caption);
    const float got[] = {icon.left, icon.top, icon.right, icon.bottom,
                         caption.left, caption.top, caption.right, caption.bottom};
    const float want[] = {c.icon.left, c.icon.top, c.icon.right, c.icon.bottom,
                          c.caption.left, c.caption.top, c.caption.right, c.caption.bottom};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << c.placement << " " << i;
  }
}

TEST_F(WidgetTest, ImageButtonWritesItsLayoutIntoTheRecord) {
  ui::ImageButtonDesc d;
  d.device = device;
  d.rect = core::FloatRect(100, 100, 300, 200);
  d.hasIcon = true;
  d.normalIconFile = "missing-icon.tga";
  d.hoverIconFile = "missing-hover.tga";
  d.swapIcon = true;
  ui::ImageButton withIcon;
  // Create writes into the record: it clears captionFills and fills in captionRect. That rectangle
  // is relative to the button, while the icon's own is in screen coordinates, hence 100 and 120
  // below.
  ASSERT_EQ(withIcon.Create(d), 1);
  ASSERT_NE(withIcon.icon, nullptr);
  EXPECT_EQ(d.captionFills, 0);
  // Defaults: icon 0.1 W in, 0.3 W wide, 0.3 H high, centred vertically.
  EXPECT_NEAR(withIcon.icon->rect.left, 120.0f, 1e-3);
  EXPECT_NEAR(withIcon.icon->rect.top, 135.0f, 1e-3);
  EXPECT_NEAR(d.captionRect.left, 100.0f, 1e-3);  // icon right 80 + 0.1 W
  const core::FloatRect computed = d.captionRect;

  // A second button from the same record without an icon keeps that caption area.
  d.hasIcon = false;
  ui::ImageButton plain;
  ASSERT_EQ(plain.Create(d), 1);
  EXPECT_EQ(plain.icon, nullptr);
  EXPECT_EQ(plain.captionFills, 0);
  EXPECT_EQ(plain.captionRect.left, computed.left);

  // Pointer over: highlighted and armed; away: neither.
  Mouse(withIcon, 150, 150);
  // Unlike the plain button, this one is highlighted and armed by hovering alone, and loses both
  // when the pointer leaves.
  EXPECT_EQ(withIcon.highlight, 1);
  EXPECT_EQ(withIcon.armed, 1);
  Keys(withIcon, {});
  Mouse(withIcon, 10, 10);
  EXPECT_EQ(withIcon.highlight, 0);
  EXPECT_EQ(withIcon.armed, 0);
  withIcon.Move(5, 5);
  EXPECT_NEAR(withIcon.icon->rect.left, 125.0f, 1e-3);
  withIcon.SetRect(core::FloatRect(0, 0, 100, 50));
  // The icon is laid out anew from the fractions, not just shifted: 0.1 * 100 = 10, and 10 + 0.3 *
  // 100 = 40.
  EXPECT_NEAR(withIcon.icon->rect.left, 10.0f, 1e-3);
  EXPECT_NEAR(withIcon.icon->rect.right, 40.0f, 1e-3);
  EXPECT_EQ(withIcon.Render(1), 0);
  // Hidden: takes no focus.
  withIcon.visible = 0;
  Mouse(withIcon, 50, 25);
  EXPECT_EQ(withIcon.highlight, 0);
}

}  // namespace
