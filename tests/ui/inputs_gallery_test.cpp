// The input widgets (check box, slider, list box, combo box, text area, edit
// box) in their states, drawn on a real device: a second gallery page,
// written into the build folder (testtmp/gallery/inputs.png) and checked for
// pictures and text where the widgets put them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/ui/gallery.h"
#include "ui/check_box.h"
#include "ui/combo_box.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/slayder.h"
#include "ui/text_area.h"

namespace {

using gallery::Board;
using gallery::Extent;

// Draws the input widgets through Direct3D 8, reads the frame back and measures the pixels. The
// helpers fill the widgets' records, and the exhibit table combines them into six cells, where
// states such as focus, scrolling or an open list are set directly on the widgets instead of
// through input events. One test draws the whole table, saves the picture and checks that each
// cell holds enough drawn pixels. The other places a bare list and an edit box on plain felt and
// compares rows and caret with the positions the widgets report.
constexpr uint32_t kBackground = 0x1C2A22;  // dark felt
constexpr D3DCOLOR kCream = 0xFFF0DCA8;
constexpr D3DCOLOR kGold = 0xFFFFC040;
constexpr D3DCOLOR kCaret = 0xFFFF3030;

std::string Picture(const char* name) {
  return std::string(TARNVIK_RUN_DIR) + "/data/textures/interface/" + name;
}

// Three columns, two rows of cells 336 x 376, each with a caption.
core::FloatRect Cell(int n) {
  // The second row ends at 4 + 382 + 376 = 762 and the third column at 4 + 680 + 336 = 1020, so
  // six cells fit the 1024 x 768 screen. A seventh exhibit would fall below its lower edge.
  const float x = 4.0f + static_cast<float>(n % 3) * 340.0f;
  const float y = 4.0f + static_cast<float>(n / 3) * 382.0f;
  return core::FloatRect(x, y, x + 336.0f, y + 376.0f);
}
// The part of the cell left for widgets, 328 x 352, without the 20 pixels of the caption. It
// serves both for building an exhibit and for measuring it, so the caption never counts as widget
// ink.
core::FloatRect Inner(int n) {
  const core::FloatRect c = Cell(n);
  return core::FloatRect(c.left + 4, c.top + 20, c.right - 4, c.bottom - 4);
}

// Takes the sprite part of a record, which lets the check box, list box, text area and edit box
// records share it.
void Picture(ui::SpriteDesc& d, const char* file) {
  d.textureFile = Picture(file).c_str();
  d.alphaTexture = 1;
}

// A framed 36 x 36 box with its caption to the right of it.
std::unique_ptr<ui::CheckBox> Check(IDirect3DDevice8* dv, float left, float top, const char* text,
                                    int checked) {
  auto box = std::make_unique<ui::CheckBox>();
  ui::CheckBoxDesc d;
  d.device = dv;
  d.rect = core::FloatRect(left, top, left + 36, top + 36);
  d.hasFrame = 1;
  Picture(d, "chbb001.tga");
  // The mark and caption rects are relative to the box. The mark keeps 4 pixels from the frame on
  // each side, and the caption starts at 46, which is 10 to the right of the 36 pixel box.
  d.markRect = core::FloatRect(4, 4, 32, 32);
  d.markFile = Picture("chbc001.tga").c_str();
  d.markAlphaTexture = 1;
  d.captionRect = core::FloatRect(46, 0, 290, 36);
  d.captionText = text;
  d.captionFlags = 4;
  d.captionSize = 16;
  d.checked = checked;
  EXPECT_EQ(box->Create(d), 1);
  return box;
}

std::unique_ptr<ui::Label> Text(IDirect3DDevice8* dv, const char* text, const core::FloatRect& r,
                                D3DCOLOR colour = kCream) {
  auto label = std::make_unique<ui::Label>();
  ui::LabelDesc d;
  d.device = dv;
  d.rect = r;
  d.caption = text;
  d.size = 12;
  d.textFlags = 4;
  d.colourEnabled = colour;
  EXPECT_EQ(label->Create(d), 1);
  return label;
}

// A vertical scroll bar record over the given height, right of a list.
ui::SlayderDesc ScrollBar(float left, float height) {
  ui::SlayderDesc d;
  d.rect = core::FloatRect(left, 8, left + 20, height - 8);
  d.hasBackground = 1;
  d.textureFile = Picture("help_slayder001.tga").c_str();
  d.alphaTexture = 1;
  // The track is a line without width. For a list 340 high the bar is 324 high and the track runs
  // from 10 to 314, so both ends are inset by 10, half the height of the 20 pixel thumb.
  d.trackRect = core::FloatRect(10, 10, 10, height - 26);
  d.thumbRect = core::FloatRect(0, 0, 20, 20);
  d.thumbFile = Picture("slay001.tga").c_str();
  d.thumbAlphaTexture = 1;
  return d;
}

std::unique_ptr<ui::Slayder> Slider(IDirect3DDevice8* dv, const core::FloatRect& r, float value,
                                    int horizontal, bool arrows) {
  auto slider = std::make_unique<ui::Slayder>();
  ui::SlayderDesc d;
  d.device = dv;
  d.rect = r;
  d.horizontal = horizontal;
  d.minimum = 0;
  // The range of 10000 makes the values read as hundredths of a percent: 2500 is the 25% and 7500
  // the 75% named in the texts above the sliders.
  d.maximum = 10000;
  d.value = value;
  d.hasBackground = 1;
  d.alphaTexture = 1;
  if (horizontal) {
    d.textureFile = Picture("sel001.tga").c_str();
    // The track runs along the middle of the slider and stops 12 pixels short of each end, half of
    // the 24 pixel thumb. The upright slider uses the same numbers with the axes swapped.
    d.trackRect = core::FloatRect(12, r.height / 2, r.width - 12, r.height / 2);
    d.thumbRect = core::FloatRect(0, (r.height - 24) / 2, 24, (r.height + 24) / 2);
  } else {
    d.textureFile = Picture("slboxv.tga").c_str();
    d.trackRect = core::FloatRect(r.width / 2, 12, r.width / 2, r.height - 12);
    d.thumbRect = core::FloatRect((r.width - 24) / 2, 0, (r.width + 24) / 2, 24);
  }
  d.thumbFile = Picture("slay001.tga").c_str();
  d.thumbAlphaTexture = 1;
  if (arrows) {
    // What both arrows have in common is set through pointers to the two records inside d, so the
    // changes land in the record that Create receives.
    for (ui::ButtonDesc* a : {&d.decreaseArrow, &d.increaseArrow}) {
      a->size = 14;
      a->bold = 1;
      a->colourDisabled = kCream;
      a->hasNormalPicture = 1;
      a->normalFile = Picture("but001.tga").c_str();
      a->normalAlphaTexture = 1;
    }
    d.hasDecreaseArrow = d.hasIncreaseArrow = 1;
    d.decreaseArrow.caption = "-";
    d.increaseArrow.caption = "+";
    // The arrows lie outside the slider's own rect, 30 wide and 4 away from its ends. A caller
    // that asks for them must keep 34 pixels free on both sides; the exhibit leaves 40.
    d.decreaseArrow.rect = core::FloatRect(-34, 0, -4, r.height);
    d.increaseArrow.rect = core::FloatRect(r.width + 4, 0, r.width + 34, r.height);
  }
  EXPECT_EQ(slider->Create(d), 1);
  return slider;
}

ui::ListBoxDesc ListRecord(IDirect3DDevice8* dv, const core::FloatRect& r) {
  ui::ListBoxDesc d;
  d.device = dv;
  d.rect = r;
  d.hasBackground = 1;
  Picture(d, "lb001.tga");
  // The text ends 30 pixels from the right edge because the scroll bar starts 26 from it. This
  // leaves 4 pixels between them, so long rows do not run under the bar.
  d.textArea = core::FloatRect(10, 10, r.width - 30, r.height - 10);
  d.hasSelectionPicture = 1;
  d.selectionFile = Picture("sel001.tga").c_str();
  d.selectionAlphaTexture = 1;
  d.selectionRect = core::FloatRect(8, 0, r.width - 28, 24);
  d.font.size = 14;
  d.textColour = kCream;
  d.markRow = 1;
  d.markedColour = kGold;
  d.hasScrollBar = 1;
  d.scrollBar = ScrollBar(r.width - 26, r.height);
  return d;
}

// An exhibit creates its widgets in the area it is given and hands them to the board, which has to
// keep them until the common draw at the end.
struct Exhibit {
  const char* title;
  std::function<void(Board&, const core::FloatRect&, IDirect3DDevice8*)> build;
};

const char* const kGames[] = {"Snooker",        "Eight-ball",   "Nine-ball",
                              "Ten-ball",       "Straight pool", "Russian pyramid",
                              "Moscow pyramid", "Carom",         "One-cushion carom",
                              "Three-ball",     "Fifteen-ball", "American pyramid"};

const Exhibit kExhibits[] = {
    {"Check box: off, on, faded",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       b.Keep(Check(dv, in.left + 8, in.top + 10, "Sound", 0));
       b.Keep(Check(dv, in.left + 8, in.top + 56, "Music", 1));
       b.Keep(Check(dv, in.left + 8, in.top + 102, "Faded (alpha 0.4)", 1))->SetAlpha(0.4f);
       b.Keep(Check(dv, in.left + 8, in.top + 148, "Show hints", 0));
     }},
    {"Slider: arrows, focused, vertical",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       b.Keep(Text(dv, "Sound 25%", core::FloatRect(in.left + 40, in.top, in.right, in.top + 20)));
       // The rect starts and ends 40 pixels inside the cell to make room for the two arrows. The
       // slider below has the same rect without arrows, so the two can be compared.
       b.Keep(Slider(dv, core::FloatRect(in.left + 40, in.top + 24, in.right - 40, in.top + 54),
                     2500, 1, true));
       b.Keep(Text(dv, "Music 75% (keys)", core::FloatRect(in.left + 40, in.top + 70, in.right,
                                                          in.top + 90)));
       b.Keep(Slider(dv, core::FloatRect(in.left + 40, in.top + 94, in.right - 40, in.top + 124),
                     7500, 1, false))
           ->keyboardFocus = true;
       b.Keep(Slider(dv, core::FloatRect(in.left + 140, in.top + 140, in.left + 180, in.bottom - 6),
                     3000, 0, false));
     }},
    {"List box: selected, marked, scrolled",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       auto list = std::make_unique<ui::ListBox>();
       EXPECT_EQ(list->Create(ListRecord(dv, core::FloatRect(in.left + 8, in.top + 4,
                                                             in.right - 8, in.bottom - 8))),
                 1);
       // Twelve games and twelve tables give 24 rows, more than the list can show at once, so
       // there is something to scroll. The numbers passed with the items repeat between the two
       // loops; the rows are told apart by position.
       for (int i = 0; i < 12; ++i) list->AddItem(i, kGames[i]);
       for (int i = 1; i <= 12; ++i) list->AddItem(i, ("Table " + std::to_string(i)).c_str());
       list->selection = 6;
       list->markedRow = 8;
       // The first visible row and the scroll bar's value are set separately and must agree, or
       // the thumb would show another position than the rows. The selected and the marked row are
       // both past row 4, so they are not scrolled away.
       list->top = 4;
       list->scrollBar->SetValue(4);
       list->keyboardFocus = 1;
       b.Keep(std::move(list));
     }},
    {"Combo box: closed, open",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       for (int n = 0; n < 2; ++n) {
         auto combo = std::make_unique<ui::ComboBox>();
         ui::ComboBoxDesc d;
         d.device = dv;
         d.visible = 1;
         // The step of 60 leaves 24 pixels between the two 36 pixel fields. Only the second combo
         // box is opened: the first one's list would reach from 46 to 238 and cover the second
         // field at 68.
         const float left = in.left + 8, top = in.top + 8 + n * 60.0f;
         d.rect = core::FloatRect(left, top, left + 300, top + 36);
         d.valueField.rect = core::FloatRect(0, 0, 262, 36);
         d.valueField.hasNormalPicture = 1;
         d.valueField.normalFile = Picture("ebox001.tga").c_str();
         d.valueField.normalAlphaTexture = 1;
         d.valueField.size = 14;
         d.valueField.colourDisabled = kCream;
         d.valueField.colourHighlight = kGold;
         d.arrow.rect = core::FloatRect(264, 0, 300, 36);
         d.arrow.caption = "v";
         d.arrow.bold = 1;
         d.arrow.size = 14;
         d.arrow.colourDisabled = kCream;
         d.arrow.hasNormalPicture = 1;
         d.arrow.normalFile = Picture("but001.tga").c_str();
         d.arrow.normalAlphaTexture = 1;
         // The list gets screen coordinates, unlike the value field and the arrow, whose rects are
         // relative to the combo box. It begins 2 pixels below the field.
         d.list = ListRecord(dv, core::FloatRect(left, top + 38, left + 300, top + 230));
         d.list.markRow = 0;
         d.initialSelection = n == 0 ? 0 : 2;
         EXPECT_EQ(combo->Create(d), 1);
         for (int i = 0; i < 8; ++i) combo->AddItem(i, kGames[i]);
         if (n == 1) {
           // Opens the list by hand and highlights the field, which gives the open look without a
           // simulated click.
           combo->list->visible = 1;
           combo->valueField->highlight = 1;
         }
         b.Keep(std::move(combo));
       }
     }},
    {"Text area: wrapped, scrolled",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       auto area = std::make_unique<ui::TextArea>();
       ui::TextAreaDesc d;
       d.device = dv;
       d.rect = core::FloatRect(in.left + 8, in.top + 4, in.right - 8, in.bottom - 8);
       d.hasBackground = 1;
       Picture(d, "lb001.tga");
       // Uses the rect's width and height, so the rect has to be set before this line. With the
       // width of 312 the text gets 272 pixels, too few for the long sentences below, which makes
       // them wrap.
       d.textArea = core::FloatRect(10, 10, d.rect.width - 30, d.rect.height - 10);
       d.font.size = 14;
       d.textColour = kCream;
       d.hasScrollBar = 1;
       d.scrollBar = ScrollBar(d.rect.width - 26, d.rect.height);
       EXPECT_EQ(area->Create(d), 1);
       area->AddLine("Snooker is played with fifteen reds, six colours and the white cue ball.");
       area->AddLine("A player pots a red, then a colour, and so on while the reds last.");
       area->AppendText("The colours then follow in the order of their values.");
       area->AddLine("A foul gives the opponent at least four points.");
       for (int i = 1; i <= 12; ++i) {
         area->AddLine(("Rule " + std::to_string(i) + ": more below the fold.").c_str());
       }
       // As with the list box, the first visible line and the bar's value are set as a pair so
       // that text and thumb agree.
       area->top = 2;
       area->scrollBar->SetValue(2);
       b.Keep(std::move(area));
     }},
    {"Edit box: idle, editing (caret), digits mask",
     [](Board& b, const core::FloatRect& in, IDirect3DDevice8* dv) {
       const char* texts[] = {"Player one", "Kirill", "147"};
       const char* masks[] = {"", "", "999"};
       for (int n = 0; n < 3; ++n) {
         auto box = std::make_unique<ui::EditBox>();
         ui::EditBoxDesc d;
         d.device = dv;
         // Boxes of 40 pixels at a step of 56 leave 16 between them.
         const float top = in.top + 8 + n * 56.0f;
         d.rect = core::FloatRect(in.left + 8, top, in.right - 8, top + 40);
         d.hasBackground = 1;
         Picture(d, "ebox001.tga");
         d.textRect = core::FloatRect(12, 4, d.rect.width - 12, 36);
         d.defaultText = texts[n];
         d.mask = masks[n];
         d.idleColour = kCream;
         d.editingColour = 0xFFFFFFFF;
         d.caretColour = kCaret;
         EXPECT_EQ(box->Create(d), 1);
         // Only the middle box is put into editing, so the picture shows the editing colour and
         // the caret next to two idle boxes.
         if (n == 1) box->editing = 1;
         b.Keep(std::move(box));
       }
     }},
};

// Keeps one window and one device for both tests. If either cannot be made, the device stays null
// and SetUp skips the tests.
class InputsGalleryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    window = gallery::OpenWindow("input widgets", &error);
    ASSERT_NE(window, nullptr) << error;
    device = gallery::OpenDevice(window);
    ASSERT_NE(device, nullptr);
  }
  static void TearDownTestSuite() { gallery::Close(&device, &window); }
  void SetUp() override {
    if (device == nullptr) GTEST_SKIP() << "no device";
  }
  static platform::ScreenImage Draw(Board& board) { return gallery::Draw(board, kBackground); }

  static inline platform::DisplayWindow* window = nullptr;
  static inline IDirect3DDevice8* device = nullptr;
};

TEST_F(InputsGalleryTest, EveryInputWidgetInItsStates) {
  Board board(device);
  const int count = static_cast<int>(std::size(kExhibits));
  for (int i = 0; i < count; ++i) {
    board.Caption(Cell(i), kExhibits[i].title);
    kExhibits[i].build(board, Inner(i), device);
  }
  const platform::ScreenImage image = Draw(board);
  const std::filesystem::path folder = std::filesystem::path(TARNVIK_TEST_TMP) / "gallery";
  std::filesystem::create_directories(folder);
  // Saved before the checks, so that a failing cell can be looked at in the picture.
  ASSERT_TRUE(platform::WritePng(image, (folder / "inputs.png").string()));
  for (int i = 0; i < count; ++i) {
    const Extent body = gallery::LitExtent(image, Inner(i), kBackground);
    // The limit is far above what a few letters give, so a cell whose background pictures are lost
    // is likely to fail even if its text is drawn.
    EXPECT_GT(body.count, 2000) << kExhibits[i].title;
  }
}

// Counts pixels near a colour inside an area.
int CountNear(const platform::ScreenImage& image, const core::FloatRect& area, uint32_t rgb,
              int tolerance = 40) {
  // Both ends of the area are included, so an area from x - 1 to x + 1 covers three columns of
  // pixels.
  int n = 0;
  for (int y = static_cast<int>(area.top); y <= static_cast<int>(area.bottom); ++y) {
    for (int x = static_cast<int>(area.left); x <= static_cast<int>(area.right); ++x) {
      const uint32_t p = image.Pixel(x, y);
      bool near = true;
      for (int s = 0; s < 24; s += 8) {
        // Each of the three colour channels must be within the tolerance on its own; a sum would
        // let one good channel hide a bad one. Against the caret colour the felt has 0x1C in red
        // where 0xFF is wanted, a difference of 227, so it is not counted.
        near = near && std::abs(static_cast<int>((p >> s) & 0xFF) -
                                static_cast<int>((rgb >> s) & 0xFF)) <= tolerance;
      }
      n += near ? 1 : 0;
    }
  }
  return n;
}

TEST_F(InputsGalleryTest, RowsTextAndCaretLandWhereTheWidgetsSay) {
  Board board(device);
  const core::FloatRect in = Inner(0);
  // A list on plain felt: its rows' text and nothing else.
  auto list = std::make_unique<ui::ListBox>();
  ui::ListBoxDesc d;
  d.device = device;
  // This list has no background picture, selection or scroll bar, so whatever differs from the
  // felt inside a row must be its text.
  d.rect = core::FloatRect(in.left, in.top, in.left + 300, in.top + 200);
  d.textArea = core::FloatRect(10, 10, 290, 190);
  d.textColour = 0xFFFFFFFF;
  ASSERT_EQ(list->Create(d), 1);
  list->AddItem(0, "First row");
  list->AddItem(0, "Second row");
  ui::ListBox* l = board.Keep(std::move(list));

  auto box = std::make_unique<ui::EditBox>();
  ui::EditBoxDesc e;
  e.device = device;
  e.rect = core::FloatRect(in.left, in.top + 250, in.left + 300, in.top + 290);
  e.textRect = core::FloatRect(10, 5, 290, 35);
  e.defaultText = "Name";
  // The background constant has no alpha byte, so the opaque one is added. The text is still laid
  // out and gives the caret its place, but leaves no visible ink.
  e.idleColour = e.editingColour = 0xFF000000 | kBackground;  // text invisible: only the caret
  e.caretColour = kCaret;
  ASSERT_EQ(box->Create(e), 1);
  box->editing = 1;
  ui::EditBox* b = board.Keep(std::move(box));

  const platform::ScreenImage image = Draw(board);
  // Each row's ink lies inside its row, from the indent on.
  for (int i = 0; i < 2; ++i) {
    // The row's rect comes from the widget after drawing and is used directly as a screen area, so
    // the check compares the widget's own account with the pixels.
    const core::FloatRect row = l->RowRect(i);
    const Extent ink = gallery::LitExtent(image, row, kBackground);
    ASSERT_FALSE(ink.Empty()) << i;
    EXPECT_GE(ink.left, row.left - 1) << i;
    // The first glyph must start within 6 pixels of the row's left edge. Together with the check
    // above, this catches text that is indented too far as well as text that sticks out.
    EXPECT_LT(ink.left, row.left + 6) << i;
    EXPECT_GE(ink.top, row.top) << i;
    EXPECT_LE(ink.bottom, row.bottom) << i;
  }
  // Only two items were added, so the third row has to be plain felt.
  EXPECT_TRUE(gallery::LitExtent(image, l->RowRect(2), kBackground).Empty());
  // The caret: a vertical line in its colour after the text.
  const float x = b->caret[0].x;
  const int caretPixels =
      CountNear(image, core::FloatRect(x - 1, b->textRect.top, x + 1, b->textRect.bottom),
                kCaret & 0xFFFFFF);
  // The text rect is 30 high, so more than 20 matching pixels means a line over most of its height
  // and not a stray dot.
  EXPECT_GT(caretPixels, 20);
  // The area ends 3 pixels before the caret to keep the line's own edge out. A caret drawn at the
  // start of the text or a second one within it would be found here.
  EXPECT_EQ(CountNear(image, core::FloatRect(b->textRect.left, b->textRect.top, x - 3,
                                             b->textRect.bottom),
                      kCaret & 0xFFFFFF),
            0);
}

}  // namespace
