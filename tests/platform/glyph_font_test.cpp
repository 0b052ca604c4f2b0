// The font layer: faces found by name, sizes, Windows-1252 codes and glyph
// blits that stay inside their cell and the canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/font/glyph_font.h"

namespace {

using platform::GlyphFont;

// The expected values are points times scale times 96/72, rounded to the nearest integer. 11
// points give 14.67, so 15; 40 points at half scale give 26.67, so 27. A negative size keeps its
// sign: -12 becomes -16.
TEST(GlyphFont, PointsBecomePixelsAtNinetySixDpi) {
  struct Case {
    int points;
    float scale;
    int pixels;
  };
  const Case cases[] = {
      {18, 1.0f, 24}, {10, 1.0f, 13}, {11, 1.0f, 15}, {9, 1.0f, 12},
      {40, 0.5f, 27}, {0, 1.0f, 0},   {-12, 1.0f, -16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::PointsToPixels(c.points, c.scale), c.pixels) << c.points << " pt";
}

// Codes from 0xA0 up equal their Unicode values, while 0x80 to 0x9F need a table. 0x81 has no
// character there and yields 0.
TEST(GlyphFont, WindowsCodePageUpperHalf) {
  EXPECT_EQ(platform::Cp1252ToUnicode('A'), 0x41u);
  EXPECT_EQ(platform::Cp1252ToUnicode(0x80), 0x20ACu);  // euro
  EXPECT_EQ(platform::Cp1252ToUnicode(0x97), 0x2014u);  // em dash
  EXPECT_EQ(platform::Cp1252ToUnicode(0x81), 0u);
  EXPECT_EQ(platform::Cp1252ToUnicode(0xE9), 0xE9u);    // e acute
  EXPECT_EQ(platform::Cp1252ToUnicode(0xFF), 0xFFu);
}

// The letters from 0xC0 to 0xFF run in one block from U+0410, so 0xE2 is 0x22 further on, at
// U+0432. The letters at 0xA8 and 0xB8 lie outside that block and need entries of their own.
TEST(GlyphFont, CyrillicCodePage) {
  const struct {
    int codePage;
    uint8_t code;
    uint32_t unicode;
  } cases[] = {
      {1251, 'A', 0x41},     {1251, 0xC0, 0x0410},  // А
      {1251, 0xC8, 0x0418},  // И
      {1251, 0xDF, 0x042F},  // Я
      {1251, 0xE2, 0x0432},  // в
      {1251, 0xFF, 0x044F},  // я
      {1251, 0xA8, 0x0401},  // Ё
      {1251, 0xB8, 0x0451},  // ё
      {1251, 0xB9, 0x2116},  // numero sign
      {1251, 0x88, 0x20AC},  // euro
      {1251, 0x98, 0},       // no character
      {1252, 0xC8, 0xC8},    // E grave
      {1250, 0xC8, 0xC8},    // any other page reads as 1252
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::CodePageToUnicode(c.codePage, c.code), c.unicode)
        << c.codePage << " " << int(c.code);
  }
}

TEST(GlyphFont, NamedFacesOpenTheirStandIns) {
  struct Case {
    const char* face;
    bool bold;
    bool italic;
    const char* file;
  };
  const Case cases[] = {
      {"Arial", false, false, "LiberationSans-Regular"},
      {"arial", true, false, "LiberationSans-Bold"},
      {"Arial", false, true, "LiberationSans-Italic"},
      {"Arial", true, true, "LiberationSans-BoldItalic"},
      {"Times New Roman", false, false, "LiberationSerif-Regular"},
      {"Courier New", false, false, "LiberationMono-Regular"},
      {"No Such Face 123", false, false, "LiberationSans-Regular"},
  };
  for (const Case& c : cases) {
    auto font = GlyphFont::Open(c.face, 24, c.bold, c.italic);
    ASSERT_NE(font, nullptr) << c.face;
    // Only part of the path is compared, so the font folder and file extension may differ between
    // systems. The last row shows that an unknown face falls back to the sans font.
    EXPECT_NE(font->File().find(c.file), std::string::npos) << c.face << ": " << font->File();
  }
}

TEST(GlyphFont, MetricsGrowWithSize) {
  auto small = GlyphFont::Open("Arial", 12, false, false);
  auto large = GlyphFont::Open("Arial", 48, false, false);
  ASSERT_TRUE(small && large);
  // The size grows fourfold; asking for more than threefold leaves room for rounding to whole
  // pixels.
  EXPECT_GT(large->CellHeight(), small->CellHeight() * 3);
  EXPECT_GT(large->Advance('W'), small->Advance('W') * 3);
  EXPECT_GT(small->Advance('W'), small->Advance('i'));
  EXPECT_GT(small->Ascent(), 0);
  // The rest of the cell below the baseline is for descenders.
  EXPECT_LT(small->Ascent(), small->CellHeight());
  // Bold is wider.
  auto bold = GlyphFont::Open("Arial", 48, true, false);
  EXPECT_GT(bold->Advance('m'), large->Advance('m'));
}

TEST(GlyphFont, ControlCodesAndHolesHaveNoWidth) {
  auto font = GlyphFont::Open("Arial", 20, false, false);
  ASSERT_NE(font, nullptr);
  // These are control codes plus the five codes that Windows-1252 leaves undefined. The no-break
  // space 0xA0 in the next loop is blank too, but must have a width.
  for (int c : {0, 1, 9, 10, 13, 31, 0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D})
    EXPECT_EQ(font->Advance(static_cast<uint8_t>(c)), 0) << c;
  for (int c : {int{' '}, int{'A'}, 0x80, 0xA0, 0xC4, 0xFF})
    EXPECT_GT(font->Advance(static_cast<uint8_t>(c)), 0) << c;
  EXPECT_EQ(font->Advance(' '), font->Advance(' '));  // cached value stays
}

TEST(GlyphFont, OutOfRangeSizesStillOpen) {
  // Negative, zero and huge sizes must still give a font with a usable cell height instead of a
  // null pointer.
  for (int em : {-5, 0, 1, 100000}) {
    auto font = GlyphFont::Open("Arial", em, false, false);
    ASSERT_NE(font, nullptr) << em;
    EXPECT_GT(font->CellHeight(), 0) << em;
  }
}

// A canvas with a guard border that must stay untouched.
struct GuardedCanvas {
  static constexpr int kGuard = 8;
  static constexpr uint32_t kMark = 0xA5A5A5A5;
  int width;
  int height;
  // Counted in pixels, not bytes, and wider than the canvas, so drawing code that steps by width
  // instead of pitch lands in the wrong place.
  int pitch;
  std::vector<uint32_t> store;

  // Everything is filled with the mark first, then the inner area is cleared. A 40 by 30 canvas
  // gets a pitch of 56 and 56 * 46 stored pixels. The pitch must stay declared before store, whose
  // size is computed from it.
  GuardedCanvas(int w, int h)
      : width(w), height(h), pitch(w + 2 * kGuard),
        store(static_cast<size_t>(pitch) * (h + 2 * kGuard), kMark) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) At(x, y) = 0;
  }
  // Coordinates may run kGuard pixels outside the canvas on each side: At(-8, -8) is the first
  // element of store.
  uint32_t& At(int x, int y) { return store[(y + kGuard) * pitch + x + kGuard]; }
  // The result points into store, so it must not be used after this object is gone.
  platform::GlyphCanvas Canvas() { return {&At(0, 0), width, height, pitch}; }
  bool GuardIntact() {
    for (int y = -kGuard; y < height + kGuard; ++y)
      for (int x = -kGuard; x < width + kGuard; ++x) {
        const bool inside = x >= 0 && x < width && y >= 0 && y < height;
        if (!inside && At(x, y) != kMark) return false;
      }
    return true;
  }
  // Counts pixels in a half-open rectangle, cut to the canvas. Looking at the lowest byte is
  // enough because glyphs are drawn in grey.
  int Lit(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (x >= 0 && y >= 0 && x < width && y < height && (At(x, y) & 0xFF) > 0) ++n;
    return n;
  }
};

TEST(GlyphFont, DrawStaysInsideItsCell) {
  // A slanted f tends to reach beyond its advance width, which puts the clipping to the cell to
  // work.
  auto font = GlyphFont::Open("Arial", 40, false, true);
  ASSERT_NE(font, nullptr);
  GuardedCanvas c(200, 100);
  const int adv = font->Advance('f');
  font->Draw('f', 50, 20, c.Canvas());
  EXPECT_GT(c.Lit(50, 20, 50 + adv, 20 + font->CellHeight()), 10);
  // Equal counts for the whole canvas and the cell mean that nothing was lit outside the cell.
  EXPECT_EQ(c.Lit(0, 0, 200, 100), c.Lit(50, 20, 50 + adv, 20 + font->CellHeight()));
  // Pixels are grey: white with coverage.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t p = c.At(x, y);
      EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
      EXPECT_EQ(p >> 24, 0u);
    }
  EXPECT_TRUE(c.GuardIntact());
}

TEST(GlyphFont, DrawIsClippedAtEveryCanvasEdge) {
  auto font = GlyphFont::Open("Arial", 64, true, false);
  ASSERT_NE(font, nullptr);
  GuardedCanvas c(40, 30);
  // The first five positions lie at or across the edges. The far ones test the arithmetic: row
  // 2000000000 times the pitch of 56 does not fit in 32 bits.
  const int positions[][2] = {{-30, -40}, {-20, 5}, {25, -30}, {30, 20}, {35, 25},
                              {-1000000, 5}, {5, 2000000000}, {2000000000, 2000000000}};
  for (const auto& p : positions) font->Draw('W', p[0], p[1], c.Canvas());
  EXPECT_TRUE(c.GuardIntact());
  // Without this check, a Draw that did nothing would pass the guard test.
  EXPECT_GT(c.Lit(0, 0, 40, 30), 0);
  // A null or malformed canvas is ignored.
  font->Draw('W', 0, 0, platform::GlyphCanvas{});
  // A pitch of 10 is less than the width of 40, so the rows would overlap.
  font->Draw('W', 0, 0, platform::GlyphCanvas{&c.At(0, 0), 40, 30, 10});
  EXPECT_TRUE(c.GuardIntact());
}

}  // namespace
