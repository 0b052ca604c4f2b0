// Every widget in every state, and text in several faces, sizes and
// alignments, drawn on a real device: the picture is written into the build
// folder (testtmp/gallery/widgets.png) and checked for text where its
// measured extent says it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/run_folder.h"
#include "tests/ui/gallery.h"
#include "ui/button.h"
#include "ui/mouse_cursor.h"
#include "ui/power_indicator.h"
#include "ui/sprite.h"
#include "ui/yes_no_menu.h"

namespace {

using gallery::Board;
using gallery::Extent;

// Builds interface widgets on a real Direct3D 8 device, draws them, reads the frame back and
// measures where its pixels stand out from the background colour. One window and one device serve
// the whole suite, while each test fills a Board of its own, passes it to Draw and examines the
// returned image. The first two tests compare text with its measured box, its colour and its
// clipping edges. The last one walks a table of exhibits, lets each build its widgets inside one
// grid cell, writes the picture to disk and then requires a minimum of drawn pixels in each cell.
constexpr uint32_t kBackground = 0x1C2A22;  // dark felt

std::string Picture(const char* name) {
  return std::string(TARNVIK_RUN_DIR) + "/data/textures/interface/" + name;
}

// The window, device and run folder are static, so they are made once for the suite and shared by
// its tests. Nothing drawn is shared: widgets belong to the Board of the test that made them.
class GalleryTest : public ::testing::Test {
 protected:
  // An ASSERT leaves only this function, so after a failed step the device stays null and SetUp
  // skips the tests instead of letting them draw through a null pointer. The run folder comes
  // first because it has to exist before a panel is created.
  static void SetUpTestSuite() {
    // The panels load their sounds from the run folder.
    runFolder = std::make_unique<test_support::RunFolder>();
    std::string error;
    window = gallery::OpenWindow("widget gallery", &error);
    ASSERT_NE(window, nullptr) << error;
    device = gallery::OpenDevice(window);
    ASSERT_NE(device, nullptr);
  }
  // Undoes the set-up in reverse: device and window go first, the run folder last. Either pointer
  // can still be null here if the set-up stopped early.
  static void TearDownTestSuite() {
    gallery::Close(&device, &window);
    runFolder.reset();
  }
  void SetUp() override {
    if (device == nullptr) GTEST_SKIP() << "no device";
  }

  // Draws with the same background that the tests later hand to LitExtent. The two must match, or
  // the empty felt itself would count as ink.
  static platform::ScreenImage Draw(Board& board) { return gallery::Draw(board, kBackground); }

  // Uses EXPECT rather than ASSERT because a function that returns a value cannot contain a fatal
  // assertion. A failed Create is reported with the label's text and the label is returned all the
  // same.
  static std::unique_ptr<ui::Label> MakeLabel(const char* text, const core::FloatRect& rect,
                                              const char* face, int size, int bold, int italic,
                                              int flags, D3DCOLOR colour = 0xFFFFFFFF) {
    auto label = std::make_unique<ui::Label>();
    ui::LabelDesc d;
    d.device = device;
    d.rect = rect;
    d.caption = text;
    d.face = face;
    d.size = size;
    d.bold = bold;
    d.italic = italic;
    d.textFlags = flags;
    d.colourEnabled = colour;
    EXPECT_EQ(label->Create(d), 1) << text;
    return label;
  }

  static inline platform::DisplayWindow* window = nullptr;
  static inline IDirect3DDevice8* device = nullptr;
  static inline std::unique_ptr<test_support::RunFolder> runFolder;
};

// Where the text's box lies for its flags, as DrawText places it.
core::FloatRect ExpectedBox(const ui::Label& label) {
  // The size comes from the label's own renderer, so the box follows the font that was really
  // created and not a guess from the point size. The cast is needed because the label arrives as
  // const.
  float w = 0, h = 0;
  const_cast<ui::Label&>(label).renderer.MeasureText(label.caption, &w, &h);
  const core::FloatRect& r = label.rect;
  // Without flags the box starts at the rect's top left corner, and its centre is half an extent
  // further in. Working with centres lets the three alignments share one return expression. For a
  // rect of 100..500 by 100..200, a text 80 wide and 20 high with flags 5 gets the centre (300,
  // 150) and the box 260..340 by 140..160.
  float cx = r.left + w / 2, cy = r.top + h / 2;
  // Centring is tested first, so it wins if a label carries both the centre and the right flag.
  // The vertical pair below follows the same order.
  if (label.textFlags & ui::kAlignCentreX) cx = (r.left + r.right) / 2;
  else if (label.textFlags & ui::kAlignRight) cx = r.right - w / 2;
  if (label.textFlags & ui::kAlignCentreY) cy = (r.top + r.bottom) / 2;
  else if (label.textFlags & ui::kAlignBottom) cy = r.bottom - h / 2;
  return core::FloatRect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
}

TEST_F(GalleryTest, TextIsDrawnWhereItsExtentSays) {
  struct Case {
    const char* text;
    const char* face;
    int size, bold, italic, flags;
    core::FloatRect rect;
  };
  // The flags are written as plain numbers: 1 and 2 act on the horizontal placement, 4 and 8 on
  // the vertical, and 0 means left and top. In the last text the literal is split before the "e"
  // because a hexadecimal escape takes in every hex digit that follows it.
  const Case cases[] = {
      {"Left top", "Arial", 18, 0, 0, 0, {100, 100, 500, 200}},
      {"Centred", "Arial", 18, 0, 0, 5, {100, 100, 500, 200}},
      {"Right bottom", "Arial", 24, 1, 0, 2 | 8, {100, 100, 500, 200}},
      {"Two\nlines here", "Times New Roman", 16, 0, 0, 5, {100, 100, 500, 300}},
      {"Bold italic", "Arial", 20, 1, 1, 1 | 8, {50, 300, 700, 400}},
      {"Mono 123", "Courier New", 14, 0, 0, 2 | 4, {300, 400, 900, 500}},
      {"Gr\xF6\xDF" "e \x80 5", "Arial", 26, 0, 0, 0, {600, 50, 1000, 150}},
  };
  for (const Case& c : cases) {
    auto label = MakeLabel(c.text, c.rect, c.face, c.size, c.bold, c.italic, c.flags);
    // A new board for each case keeps the ink of the previous text out of the measurement. The
    // board takes over the label, so the raw pointer is good only until the end of this loop pass.
    Board board(device);
    ui::Label* l = board.Keep(std::move(label));
    const platform::ScreenImage image = Draw(board);
    const core::FloatRect box = ExpectedBox(*l);
    // The whole 1024 x 768 screen is searched and not just the label's rect, so that ink which
    // strays far from its box is found as well.
    const Extent ink = gallery::LitExtent(image, core::FloatRect(0, 0, 1023, 767), kBackground);
    ASSERT_FALSE(ink.Empty()) << c.text;
    // Slanted glyphs may lean out of their measured advance, so italic text gets room in
    // proportion to its size: 20 * 0.4 = 8 pixels for the bold italic case. Upright text gets 2
    // pixels for the soft edges of the glyphs.
    const float slack = c.italic ? c.size * 0.4f : 2.0f;
    EXPECT_GE(ink.left, box.left - slack) << c.text;
    EXPECT_LE(ink.right, box.right + slack) << c.text;
    EXPECT_GE(ink.top, box.top - 1) << c.text;
    EXPECT_LE(ink.bottom, box.bottom + 1) << c.text;
    // The ink fills most of its box: nothing is lost or shrunk.
    EXPECT_GT(ink.right - ink.left, (box.right - box.left) * 0.8f) << c.text;
    // The vertical share is much lower than the horizontal one because the measured height is that
    // of the line, with room for ascenders and descenders that a given text may not use.
    EXPECT_GT(ink.bottom - ink.top, (box.bottom - box.top) * 0.45f) << c.text;
  }
}

TEST_F(GalleryTest, ColourAndClipping) {
  Board board(device);
  // Red text; a text too long for its rect loses the glyphs crossing the sides.
  ui::Label* red = board.Keep(MakeLabel("RED", core::FloatRect(20, 20, 300, 80), "Arial", 24, 1, 0,
                                        0, 0xFFFF0000));
  // Flag 1 centres the text, so the twenty letters overflow the 100 pixel rect at both ends and
  // one label tests both clipping edges.
  ui::Label* cut = board.Keep(MakeLabel("MMMMMMMMMMMMMMMMMMMM", core::FloatRect(400, 20, 500, 80),
                                        "Arial", 18, 0, 0, 5));
  const platform::ScreenImage image = Draw(board);
  const Extent ink = gallery::LitExtent(image, red->rect, kBackground);
  ASSERT_FALSE(ink.Empty());
  // Pure red is looked for instead of just any ink, since white text would also have a high red
  // channel. Green below 60 is what tells the two apart, and pixels blended at the glyph edges
  // simply do not count.
  int reddest = 0;
  for (int y = ink.top; y <= ink.bottom; ++y)
    for (int x = ink.left; x <= ink.right; ++x) {
      const uint32_t p = image.Pixel(x, y);
      if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60) ++reddest;
    }
  EXPECT_GT(reddest, 30);
  // The search area reaches well past the label's 400..500 on both sides, because a search inside
  // the rect could not show a clipping failure. One pixel of tolerance is left at each edge. The
  // red label's rect ends at 300, where this area begins.
  const Extent clipped = gallery::LitExtent(image, core::FloatRect(300, 0, 700, 100), kBackground);
  ASSERT_FALSE(clipped.Empty());
  EXPECT_GE(clipped.left, 399);
  EXPECT_LE(clipped.right, 501);
  (void)cut;
}

// ---- The gallery --------------------------------------------------------------

// The grid: 3 columns, 3 rows, each cell 340 x 250 with a caption.
core::FloatRect Cell(int n) {
  // Cells are 336 wide at a step of 340, which leaves a gap of 4. Exhibit 5 is in column 2 of row
  // 1, so it starts at (684, 258). The last row ends at 4 + 2 * 254 + 250 = 762, still inside the
  // 768 lines of the screen.
  const float x = 4.0f + (n % 3) * 340.0f;
  const float y = 4.0f + (n / 3) * 254.0f;
  return core::FloatRect(x, y, x + 336.0f, y + 250.0f);
}

// The build function gets the cell's area below the caption and must leave its widgets with the
// board, because the drawing happens only after the last exhibit has been built.
struct Exhibit {
  const char* title;
  std::function<void(Board&, const core::FloatRect& inner, IDirect3DDevice8*)> build;
};

std::unique_ptr<ui::Label> Text(IDirect3DDevice8* device, const char* text, core::FloatRect rect,
                                const char* face, int size, int bold, int italic, int flags,
                                D3DCOLOR enabled = 0xFFFFFFFF, D3DCOLOR disabled = 0xFFFFFFFF,
                                D3DCOLOR highlight = 0xFFFFFFFF) {
  auto label = std::make_unique<ui::Label>();
  ui::LabelDesc d;
  d.device = device;
  d.rect = rect;
  d.caption = text;
  d.face = face;
  d.size = size;
  d.bold = bold;
  d.italic = italic;
  d.textFlags = flags;
  d.colourEnabled = enabled;
  d.colourDisabled = disabled;
  d.colourHighlight = highlight;
  EXPECT_EQ(label->Create(d), 1) << text;
  return label;
}

std::unique_ptr<ui::Sprite> Plate(IDirect3DDevice8* device, const char* picture,
                                  core::FloatRect rect) {
  auto sprite = std::make_unique<ui::Sprite>();
  ui::SpriteDesc d;
  d.device = device;
  d.rect = rect;
  d.textureFile = Picture(picture).c_str();
  d.alphaTexture = 1;
  EXPECT_EQ(sprite->Create(d), 1);
  return sprite;
}

// Menu colours: cream when idle, white hovered, gold focused.
constexpr D3DCOLOR kIdle = 0xFFE8D29A;
constexpr D3DCOLOR kHover = 0xFFFFFFFF;
constexpr D3DCOLOR kFocus = 0xFFFFC040;

std::unique_ptr<ui::Button> MenuButton(IDirect3DDevice8* device, const char* caption,
                                       core::FloatRect rect) {
  auto button = std::make_unique<ui::Button>();
  ui::ButtonDesc d;
  d.device = device;
  d.rect = rect;
  d.caption = caption;
  d.size = 16;
  d.bold = 1;
  // A button's enabled field stands for "hovered" in these exhibits, so the idle colour goes into
  // colourDisabled and the hover colour into colourEnabled. Swapping them would show idle buttons
  // as hovered.
  d.colourEnabled = kHover;
  d.colourDisabled = kIdle;
  d.colourHighlight = kFocus;
  d.hasNormalPicture = 1;
  d.normalFile = Picture("but001.tga").c_str();
  d.normalAlphaTexture = 1;
  EXPECT_EQ(button->Create(d), 1);
  return button;
}

std::unique_ptr<ui::ImageButton> IconButton(IDirect3DDevice8* device, const char* caption,
                                            core::FloatRect rect, int placement,
                                            const char* icon) {
  auto button = std::make_unique<ui::ImageButton>();
  ui::ImageButtonDesc d;
  d.device = device;
  d.rect = rect;
  d.caption = caption;
  d.size = 14;
  d.bold = 1;
  d.colourEnabled = kHover;
  d.colourDisabled = kIdle;
  d.colourHighlight = kFocus;
  d.hasNormalPicture = 1;
  d.normalFile = Picture("but001.tga").c_str();
  d.normalAlphaTexture = 1;
  d.hasIcon = true;
  d.placement = placement;
  d.normalIconFile = Picture(icon).c_str();
  // Both states use the same icon, so hovering changes the caption colour but not the picture.
  d.hoverIconFile = d.normalIconFile;
  // Placements 0 and 1 put the icon beside the caption, 2 and 3 above or below it. The two layouts
  // need different margins; entries not set here keep the values the record starts with.
  if (placement < 2) {
    d.margins[2] = 0.12f;
    d.margins[3] = 0.7f;
  } else {
    d.margins[0] = 0.1f;
    d.margins[2] = 0.25f;
    d.margins[3] = 0.45f;
    d.margins[4] = 0.02f;
  }
  EXPECT_EQ(button->Create(d), 1);
  return button;
}

// Row y inside a cell: rows of 36 pixels after the caption.
core::FloatRect Row(const core::FloatRect& in, int row, float left = 0, float right = 1) {
  // Rows start 38 pixels apart and are 34 high, which leaves a gap of 4. Left and right are
  // fractions of the cell's width, so 0.1 and 0.9 keep a tenth free on each side.
  const float top = in.top + row * 38.0f;
  return core::FloatRect(in.left + in.width * left, top, in.left + in.width * right, top + 34.0f);
}

const Exhibit kExhibits[] = {
    {"Faces and sizes",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       struct F {
         const char* text;
         const char* face;
         int size, bold, italic;
       };
       const F faces[] = {{"Arial 9 pocket the black", "Arial", 9, 0, 0},
                          {"Arial 12 Player one", "Arial", 12, 0, 0},
                          {"Arial 18 bold Snooker", "Arial", 18, 1, 0},
                          {"Arial 24 italic 147", "Arial", 24, 0, 1},
                          {"Times New Roman 16", "Times New Roman", 16, 0, 0},
                          {"Courier New 14 0123", "Courier New", 14, 0, 0},
                          {"1252: \xC4\xD6\xDC \xE9\xE8 \x80 \x96 \xBD", "Arial", 15, 0, 0}};
       float y = in.top;
       for (const F& f : faces) {
         // The line height grows with the font: 15.5 pixels for size 9 and 38 for size 24. The
         // seven lines add up to 176 of the 226 pixels available, so a further line needs a check
         // of that sum.
         const float h = f.size * 1.5f + 2;
         b.Keep(Text(dv, f.text, core::FloatRect(in.left, y, in.right, y + h), f.face, f.size,
                     f.bold, f.italic, 0));
         y += h;
       }
     }},
    {"Alignment flags 0 1 2 / 4 5 6 / 8 9 10",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       // The order matches the 3 x 3 layout: columns go left, centre, right and rows go top,
       // middle, bottom. Each text shares its rect with a plate, which makes the edges it is
       // aligned to visible.
       const int flags[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
       for (int i = 0; i < 9; ++i) {
         const float w = in.width / 3, h = in.height / 3;
         const core::FloatRect r(in.left + (i % 3) * w + 2, in.top + (i / 3) * h + 2,
                                 in.left + (i % 3 + 1) * w - 2, in.top + (i / 3 + 1) * h - 2);
         b.Keep(Plate(dv, "lab001.tga", r));
         b.Keep(Text(dv, std::to_string(flags[i]).append(" Ab").c_str(), r, "Arial", 14, 1, 0,
                     flags[i]));
       }
     }},
    {"Label: enabled, disabled, highlighted",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       const char* names[] = {"Enabled", "Disabled", "Highlighted"};
       for (int i = 0; i < 3; ++i) {
         auto l = Text(dv, names[i], Row(in, i), "Arial", 18, 0, 0, 5, 0xFFF0DCA8, 0xFF807060,
                       kFocus);
         l->enabled = i != 1;
         l->highlight = i == 2;
         b.Keep(std::move(l));
       }
       b.Keep(Text(dv, "Half transparent", Row(in, 3), "Arial", 18, 1, 0, 5))->SetAlpha(0.5f);
       // Row 3 ends 148 pixels below the top of the cell, so this block begins just under it.
       b.Keep(Text(dv, "Several lines:\nline two\nline three", core::FloatRect(in.left, in.top + 150,
                                                                                in.right, in.bottom),
                   "Arial", 14, 0, 0, 5, 0xFFF8E6B0));
     }},
    {"Button: idle, hovered, focused",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       const char* names[] = {"New game", "Options", "Exit"};
       for (int i = 0; i < 3; ++i) {
         // The state is set through a function given to the board, with the loop index copied into
         // it, because the index itself is gone by the time the board draws.
         auto button = MenuButton(dv, names[i], Row(in, i, 0.1f, 0.9f).Translate(0, 4));
         const int state = i;
         b.Keep<ui::Button>(std::move(button), [state](ui::Button& w) {
           w.enabled = state == 1;
           w.highlight = state == 2;
         });
       }
       auto bare = std::make_unique<ui::Button>();
       ui::ButtonDesc d;
       d.device = dv;
       d.rect = Row(in, 5, 0.1f, 0.9f);
       d.caption = "Caption only (hovered)";
       d.colourEnabled = kHover;
       d.colourDisabled = kIdle;
       EXPECT_EQ(bare->Create(d), 1);
       b.Keep<ui::Button>(std::move(bare), [](ui::Button& w) { w.enabled = 1; });
     }},
    {"Image button: icon left, right",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       b.Keep<ui::ImageButton>(IconButton(dv, "Cancel", Row(in, 0, 0.05f, 0.95f).Translate(0, 4), 0,
                                          "cancel.tga"));
       b.Keep<ui::ImageButton>(
           IconButton(dv, "Up", Row(in, 1, 0.05f, 0.95f).Translate(0, 14), 1, "Up.tga"),
           [](ui::ImageButton& w) { w.enabled = 1; });
       b.Keep<ui::ImageButton>(
           IconButton(dv, "Focused", Row(in, 2, 0.05f, 0.95f).Translate(0, 24), 0, "cancel.tga"),
           [](ui::ImageButton& w) { w.highlight = 1; });
     }},
    {"Image button: icon above, below",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       const core::FloatRect left(in.left + 10, in.top + 10, in.left + 150, in.top + 150);
       const core::FloatRect right(in.left + 170, in.top + 10, in.left + 310, in.top + 150);
       b.Keep<ui::ImageButton>(IconButton(dv, "Above", left, 2, "Up.tga"));
       b.Keep<ui::ImageButton>(IconButton(dv, "Below", right, 3, "cancel.tga"),
                               [](ui::ImageButton& w) { w.highlight = 1; });
     }},
    {"Power indicator: 0.2 and 0.8",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       for (int i = 0; i < 2; ++i) {
         auto indicator = std::make_shared<ui::PowerIndicator>();
         EXPECT_EQ(indicator->Create(dv, 0.8f, 0.8f), 1);
         indicator->SetPower(i == 0 ? 0.2f : 0.8f);
         // The x offset stays 0, so the indicators keep their place at the screen's left edge
         // whatever the cell is. This exhibit therefore has to stay in the first column; as number
         // 6 it does, since 6 % 3 is 0.
         const float dy = in.top + 20 + i * 90;
         // As in the game: at the screen's left edge, the drawn-back cue
         // leaving the screen.
         indicator->frame->Move(0, dy);
         indicator->cue->Move(0, dy);
         // The function holds a plain pointer, so the shared pointer passed beside it is what
         // keeps the indicator alive until it is drawn.
         b.Add(indicator, [raw = indicator.get()]() { raw->Render(); });
       }
     }},
    {"Yes/no panel: Yes focused",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       auto panel = std::make_unique<ui::YesNoMenu>();
       ui::YesNoMenuDesc d;
       d.device = dv;
       d.rect = core::FloatRect(in.left + 8, in.top + 10, in.right - 8, in.top + 190);
       d.hasBackground = 1;
       d.textureFile = Picture("yesno001.jpg").c_str();
       // Fills the records of both buttons and of the heading, which differ in size, focus colour
       // and whether they have a picture. The rects are relative to the panel, not to the screen.
       auto part = [dv](ui::ButtonDesc& r, const char* text, core::FloatRect where, bool picture) {
         r.rect = where;
         r.caption = text;
         r.size = picture ? 16 : 20;
         r.bold = 1;
         r.colourEnabled = kHover;
         r.colourDisabled = kIdle;
         r.colourHighlight = picture ? kFocus : 0xFFF8E6B0;
         r.hasNormalPicture = picture ? 1 : 0;
         r.normalFile = Picture("but001.tga").c_str();
         r.normalAlphaTexture = 1;
         (void)dv;
       };
       part(d.yes, "Yes", core::FloatRect(30, 110, 150, 150), true);
       part(d.no, "No", core::FloatRect(170, 110, 290, 150), true);
       part(d.caption, "Quit the game?", core::FloatRect(0, 20, 320, 80), false);
       EXPECT_EQ(panel->Create(d), 1);
       panel->yesButton->highlight = 1;
       b.Keep(std::move(panel));
     }},
    {"Cursor with its hint over a button",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       auto button = MenuButton(dv, "New game", Row(in, 0, 0.05f, 0.75f).Translate(0, 10));
       // Read before the button is moved into the board, because the unique_ptr is null after
       // that.
       const float x = button->rect.left + 120, y = button->rect.top + 12;
       ui::Button* raw = b.Keep<ui::Button>(std::move(button), [](ui::Button& w) { w.enabled = 1; });
       raw->hasHint = 1;
       raw->hint = "Starts a new game";
       auto cursor = std::make_shared<ui::MouseCursor>();
       ui::MouseCursorDesc d;
       d.device = dv;
       d.pointerFile = Picture("mcursor.tga").c_str();
       d.pointerAlpha = 1;
       d.pointerRect.Set(0, 0, 30, 30);
       d.hintFace = "Arial";
       d.hintSize = 11;
       d.hintColour = 0xFFFFF4C8;
       EXPECT_EQ(cursor->Create(d), 1);
       cursor->shown = 1;
       // A fixed clock value replaces real time, so the hint does not depend on how long the test
       // runs.
       cursor->restClock = []() { return 2.0; };
       // One frame to come to rest; the board's frame shows the hint.
       auto frame = [cursor = cursor.get(), raw, x, y]() {
         cursor->SetPos(x, y);
         // All button arrays are zero: the mouse only rests on the widget and presses nothing. The
         // position is copied into integers because HandleMouse takes pointers to it.
         uint8_t none[8] = {};
         int px = static_cast<int>(x), py = static_cast<int>(y), wheel = 0;
         raw->HandleMouse(none, none, none, none, none, 8, &px, &py, &wheel, cursor);
         cursor->Render();
       };
       frame();
       b.Add(cursor, frame);
     }},
};

TEST_F(GalleryTest, EveryWidgetInEveryState) {
  Board board(device);
  const int count = static_cast<int>(std::size(kExhibits));
  for (int i = 0; i < count; ++i) {
    const core::FloatRect cell = Cell(i);
    // Captions are drawn into the top 20 pixels of the cell, and the inner area starts below them,
    // so widgets and caption do not overlap.
    board.Caption(cell, kExhibits[i].title);
    const core::FloatRect inner(cell.left + 4, cell.top + 20, cell.right - 4, cell.bottom - 4);
    kExhibits[i].build(board, inner, device);
  }
  platform::ScreenImage image = Draw(board);
  // The screen's alpha means nothing on the monitor; keep the file opaque.
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  // The picture is written before the cells are checked, so it is there to look at when one of the
  // checks fails.
  const std::filesystem::path folder = std::filesystem::path(TARNVIK_TEST_TMP) / "gallery";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(platform::WritePng(image, (folder / "widgets.png").string()));
  for (int i = 0; i < count; ++i) {
    const core::FloatRect cell = Cell(i);
    const Extent body = gallery::LitExtent(
        image, core::FloatRect(cell.left, cell.top + 20, cell.right, cell.bottom), kBackground);
    // The search starts 20 pixels down, below the caption. Otherwise the caption's own letters
    // could satisfy the check for an exhibit that drew nothing.
    EXPECT_GT(body.count, 200) << kExhibits[i].title;
  }
}

}  // namespace
