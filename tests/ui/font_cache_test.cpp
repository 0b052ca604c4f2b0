// The shared font cache and the text renderer on a device without a display:
// slot sharing and reuse, texture sizes, the end of the cache, text layout,
// and texts longer than the vertex buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/d3d8/device.h"
#include "platform/font/glyph_font.h"
#include "ui/font.h"
#include "ui/font_cache.h"

namespace {

// Cache tests build a ui::FontCache of their own, while renderer tests go through the global
// TheFontCache. That global has to be null before and after each test, so every renderer must give
// up its font before TearDown runs.
class FontCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ui::TheFontCache, nullptr);
    device = platform::CreateHeadlessDevice(800, 600);
    ASSERT_NE(device, nullptr);
  }
  void TearDown() override {
    device->Release();
    // A cache that is still there means some renderer kept its font. It is reported and then
    // deleted, so that SetUp of the next test does not fail for the same reason.
    if (ui::TheFontCache != nullptr) {
      ADD_FAILURE() << "a font is still held";
      delete ui::TheFontCache;
      ui::TheFontCache = nullptr;
    }
  }
  // The device's counters are running totals, so the tests take a reading first and compare
  // differences.
  uint64_t Draws() {
    platform::DrawCounters c;
    platform::GetDrawCounters(device, &c);
    return c.drawCalls;
  }
  uint64_t Primitives() {
    platform::DrawCounters c;
    platform::GetDrawCounters(device, &c);
    return c.primitives;
  }
  IDirect3DDevice8* device = nullptr;
};

// The pairs sit on both sides of each step: 35 and up gives 2048, 20 to 34 gives 1024, 10 to 19
// gives 512, and everything below, zero and negative sizes included, gives 256.
TEST_F(FontCacheTest, TextureSideFollowsPointSize) {
  const int cases[][2] = {{35, 2048}, {34, 1024}, {20, 1024}, {19, 512}, {10, 512}, {9, 256},
                          {0, 256}, {-3, 256}};
  for (const auto& c : cases) EXPECT_EQ(ui::FontTextureSide(c[0]), c[1]) << c[0];
}

// A slot is shared only when size, face and both flags match. Each acquisition adds a user with
// its own id, and the texture lives until the slot's last user is released.
TEST_F(FontCacheTest, EqualFontsShareOneSlotAndTheLastUserFreesIt) {
  ui::FontCache cache;
  ASSERT_EQ(cache.Init(device), 1);
  ui::FontSlot* a = nullptr;
  ui::FontSlot* b = nullptr;
  ui::FontSlot* bold = nullptr;
  int ida = 0, idb = 0, idbold = 0;
  ASSERT_EQ(cache.Acquire(18, "Arial", 0, 0, &a, &ida), 1);
  ASSERT_EQ(cache.Acquire(18, "Arial", 0, 0, &b, &idb), 1);
  ASSERT_EQ(cache.Acquire(18, "Arial", 1, 0, &bold, &idbold), 1);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, bold);
  // Two users on the shared slot and one on the bold slot make three in the cache.
  EXPECT_EQ(cache.RefCount(a->index), 2);
  EXPECT_EQ(cache.UserCount(), 3);
  EXPECT_EQ(idb, 2);
  EXPECT_EQ(a->width, 512);
  ASSERT_NE(a->texture, nullptr);
  D3DSURFACE_DESC desc{};
  a->texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
  EXPECT_EQ(cache.IsUnused(), 0);

  // Kept as a number because the checks below go on looking at the slot after its font is gone.
  const int slot = a->index;
  EXPECT_EQ(cache.Release(slot, ida), 1);
  // The first release takes the count from 2 to 1, so the texture stays; the second takes it to 0
  // and frees it.
  EXPECT_NE(cache.Slot(slot)->texture, nullptr);
  EXPECT_EQ(cache.Release(slot, idb), 1);
  EXPECT_EQ(cache.Slot(slot)->texture, nullptr);
  EXPECT_EQ(cache.Slot(slot)->index, slot);
  // Freed numbers go to the back of the free list.
  EXPECT_EQ(cache.FreeSlots().back(), slot);
  // The slot has no users left, so releasing the same id again is refused with 0.
  EXPECT_EQ(cache.Release(slot, idb), 0);
  EXPECT_EQ(cache.Release(bold->index, idbold), 1);
  EXPECT_EQ(cache.IsUnused(), 1);
  // With its last font gone the cache lets go of the device as well.
  EXPECT_EQ(cache.Device(), nullptr);
}

// None of these numbers is the slot that was acquired, so each release returns 0 and both counts
// stay at 1. The last release then shows that the real id still works.
TEST_F(FontCacheTest, BadReleasesChangeNothing) {
  ui::FontCache cache;
  ASSERT_EQ(cache.Init(device), 1);
  ui::FontSlot* s = nullptr;
  int id = 0;
  ASSERT_EQ(cache.Acquire(12, "Arial", 0, 0, &s, &id), 1);
  for (int bad : {-1, 500, 1, 499, 100000}) EXPECT_EQ(cache.Release(bad, id), 0) << bad;
  EXPECT_EQ(cache.RefCount(s->index), 1);
  EXPECT_EQ(cache.UserCount(), 1);
  EXPECT_EQ(cache.Release(s->index, id), 1);
}

// Acquire fails until Init has been given a device, and Init itself refuses null.
TEST_F(FontCacheTest, NoDeviceNoFont) {
  ui::FontCache cache;
  ui::FontSlot* s = nullptr;
  int id = 0;
  EXPECT_EQ(cache.Acquire(12, "Arial", 0, 0, &s, &id), 0);
  EXPECT_EQ(cache.Init(nullptr), 0);
}

TEST_F(FontCacheTest, ManyUsersOfOneFontNeverOverrunTheCache) {
  // More outstanding acquisitions than the old fixed user table held.
  ui::FontCache cache;
  ASSERT_EQ(cache.Init(device), 1);
  ui::FontSlot* s = nullptr;
  int id = 0;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(cache.Acquire(9, "Arial", 0, 0, &s, &id), 1) << i;
  EXPECT_EQ(cache.UserCount(), 1000);
  EXPECT_EQ(cache.RefCount(s->index), 1000);
  // The ids were handed out as 1 to 1000 and are given back from 1000 down to 1, so releases need
  // not follow the order of acquisition.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(cache.Release(s->index, 1000 - i), 1);
  EXPECT_EQ(cache.IsUnused(), 1);
}

// The sizes 0, -1, -2 and so on look alike but count as different fonts, so each one takes a slot
// until none is left. A new font then fails, while one already in a slot can still gain users.
TEST_F(FontCacheTest, AllSlotsInUseRefusesTheNextFont) {
  ui::FontCache cache;
  ASSERT_EQ(cache.Init(device), 1);
  ui::FontSlot* s = nullptr;
  int id = 0;
  // Small sizes keep this quick; sizes below 1 point all take the default height.
  for (int i = 0; i < ui::FontCache::kSlotCount; ++i)
    ASSERT_EQ(cache.Acquire(-i, "Arial", 0, 0, &s, &id), 1) << i;
  EXPECT_TRUE(cache.FreeSlots().empty());
  EXPECT_EQ(cache.Acquire(7, "Arial", 0, 0, &s, &id), 0);
  EXPECT_EQ(cache.UserCount(), ui::FontCache::kSlotCount);
  // A font already held is still handed out.
  EXPECT_EQ(cache.Acquire(0, "Arial", 0, 0, &s, &id), 1);
  EXPECT_EQ(cache.RefCount(s->index), 2);
  cache.Release(s->index, id);
  // Ids are counted per slot, so the first user of each slot is number 1. The second user of size
  // 0 was released just before.
  for (int i = 0; i < ui::FontCache::kSlotCount; ++i) ASSERT_EQ(cache.Release(i, 1), 1);
  EXPECT_EQ(cache.IsUnused(), 1);
}

TEST_F(FontCacheTest, GlyphTableCoversTheTextureAndFitsInIt) {
  ui::FontCache cache;
  ASSERT_EQ(cache.Init(device), 1);
  for (int size : {8, 18, 40, 200}) {
    ui::FontSlot* s = nullptr;
    int id = 0;
    ASSERT_EQ(cache.Acquire(size, "Arial", 1, 1, &s, &id), 1);
    for (int c = 0; c < 256; ++c) {
      // The edges are fractions of the texture side, so 0 to 1 spans the whole sheet. Equal left
      // and right edges are allowed, for a glyph without width.
      const ui::GlyphRect& g = s->glyphs[c];
      EXPECT_LE(g.left, g.right) << size << " " << c;
      EXPECT_GE(g.left, 0.0f);
      EXPECT_LE(g.right, 1.0f) << size << " " << c;
      EXPECT_LE(g.bottom, 1.0f) << size << " " << c;
    }
    // Fails if the table gives every glyph the same width.
    EXPECT_GT(s->glyphs['W'].right - s->glyphs['W'].left, s->glyphs['i'].right - s->glyphs['i'].left);
    // A very large font is shrunk to fit its texture and drawn magnified.
    if (size == 200) {
      EXPECT_LT(s->scale, 1.0f);
    }
    if (size == 18) {
      EXPECT_EQ(s->scale, 1.0f);
    }
    cache.Release(s->index, id);
  }
  EXPECT_EQ(cache.IsUnused(), 1);
}

// The sheet is built a glyph at a time when first used; it must hold
// exactly what drawing every glyph at its place on one whole sheet gives,
// and nothing elsewhere. Until then it holds no texels.
TEST_F(FontCacheTest, TextureHoldsEachGlyphAtItsPlaceAndNothingElse) {
  // The expected sheet is drawn here with a separate GlyphFont and compared with the texture texel
  // by texel, so a glyph that is missing, misplaced or spilling over counts as a difference.
  ui::FontCache cache;
  ASSERT_EQ(cache.Init(device), 1);
  for (int size : {9, 18, 40}) {
    ui::FontSlot* s = nullptr;
    int id = 0;
    // The byte count covers more than this texture, so it is read before Acquire and has to be
    // unchanged after it.
    const int64_t held = platform::TextureCpuBytes();
    ASSERT_EQ(cache.Acquire(size, "Arial", 0, 0, &s, &id), 1);
    EXPECT_EQ(platform::TextureCpuBytes(), held) << size << ": texels made before the sheet is used";
    const int side = s->width;
    // Opened at the slot's own scale; otherwise a shrunk font would be compared with glyphs of
    // another size.
    auto font = platform::GlyphFont::Open("Arial", platform::PointsToPixels(size, s->scale), false,
                                          false);
    ASSERT_NE(font, nullptr);
    std::vector<uint32_t> sheet(static_cast<size_t>(side) * side, 0);
    const platform::GlyphCanvas canvas{sheet.data(), side, side, side};
    for (int c = 0; c < 256; ++c) {
      // Turns the fraction back into a texel: 0.25 on a side of 512 is 128. Rounding matters
      // because a float product just under 128 would be cut to 127.
      const int x = static_cast<int>(std::lround(s->glyphs[c].left * side));
      const int y = static_cast<int>(std::lround(s->glyphs[c].top * side));
      font->Draw(static_cast<uint8_t>(c), x, y, canvas);
    }
    D3DLOCKED_RECT locked;
    ASSERT_EQ(s->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    int differences = 0, inked = 0;
    for (int y = 0; y < side; ++y) {
      // Pitch is the row length in bytes and may be more than two bytes per texel, so rows are
      // stepped through a byte pointer.
      const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                          static_cast<ptrdiff_t>(y) * locked.Pitch);
      for (int x = 0; x < side; ++x) {
        const uint16_t a = static_cast<uint16_t>((sheet[static_cast<size_t>(y) * side + x] >> 4) & 0xF);
        // The upper four bits of the low byte become alpha over white: 0xC8 gives 0xC and the
        // texel 0xCFFF. A value such as 0x0F gives alpha 0, and then the whole texel has to be 0,
        // not 0x0FFF.
        const uint16_t want = a == 0 ? 0 : static_cast<uint16_t>((a << 12) | 0x0FFF);
        // Counted rather than checked one by one, since a large sheet has millions of texels and
        // each failure would print its own message.
        if (row[x] != want) ++differences;
        if (want != 0) ++inked;
      }
    }
    s->texture->UnlockRect(0);
    EXPECT_EQ(differences, 0) << size;
    // Two blank sheets would match as well, so some ink is required.
    EXPECT_GT(inked, 0) << size;
    cache.Release(s->index, id);
  }
  EXPECT_EQ(cache.IsUnused(), 1);
}

TEST_F(FontCacheTest, TheLastRendererDeletesTheCache) {
  {
    // The inner block lets b give up its font through its destructor, while a does so through
    // Release. The cache has to survive the first and go with the second.
    ui::FontRenderer a, b;
    ASSERT_EQ(a.Init(device, "Arial", 18, 0, 0), 1);
    ASSERT_NE(ui::TheFontCache, nullptr);
    ASSERT_EQ(b.Init(device, "Arial", 18, 0, 0), 1);
    EXPECT_EQ(a.slotIndex, b.slotIndex);
    EXPECT_EQ(ui::TheFontCache->RefCount(a.slotIndex), 2);
    a.Release();
    EXPECT_NE(ui::TheFontCache, nullptr);
    EXPECT_NE(b.texture, nullptr);
  }
  EXPECT_EQ(ui::TheFontCache, nullptr);
  // Init after the cache was deleted has to make a new one.
  ui::FontRenderer again;
  ASSERT_EQ(again.Init(device, "Arial", 18, 0, 0), 1);
  EXPECT_NE(ui::TheFontCache, nullptr);
  again.Release();
  EXPECT_EQ(ui::TheFontCache, nullptr);
}

// The second Init has to drop the font held from the first. Otherwise the count would be 2, and
// the single Release below would leave the cache alive for TearDown to report.
TEST_F(FontCacheTest, InitTwiceKeepsOneSlot) {
  ui::FontRenderer r;
  ASSERT_EQ(r.Init(device, "Arial", 18, 0, 0), 1);
  ASSERT_EQ(r.Init(device, "Arial", 18, 0, 0), 1);
  EXPECT_EQ(ui::TheFontCache->RefCount(r.slotIndex), 1);
  r.Release();
}

TEST_F(FontCacheTest, MeasureCountsLinesAndWidestLine) {
  ui::FontRenderer r;
  ASSERT_EQ(r.Init(device, "Arial", 18, 0, 0), 1);
  const float line = r.LineHeight();
  EXPECT_GT(line, 18.0f);
  // Negative starting values show up if MeasureText leaves an output unwritten.
  float w = -1, h = -1;
  r.MeasureText("", &w, &h);
  // An empty text is no wide but still one line high.
  EXPECT_EQ(w, 0.0f);
  EXPECT_EQ(h, line);
  r.MeasureText("A\nB", &w, &h);
  // Lines are one unit apart: with a line height of 20, two lines measure 41.
  EXPECT_EQ(h, 2 * line + 1);
  EXPECT_EQ(w, std::max(r.GlyphWidth('A'), r.GlyphWidth('B')));
  float wide = 0;
  r.MeasureText("WWW\ni", &wide, &h);
  EXPECT_EQ(wide, 3 * r.GlyphWidth('W'));
  // Bytes above 127 have glyphs of their own.
  EXPECT_GT(r.GlyphWidth(0xC4), 0.0f);
  r.Release();
}

// An empty text succeeds without a draw call. For the same text in another colour the vertices in
// the buffer have to carry the new colour.
TEST_F(FontCacheTest, DrawBuildsOnceRecoloursInPlaceAndSkipsBlanks) {
  ui::FontRenderer r;
  ASSERT_EQ(r.Init(device, "Arial", 18, 0, 0), 1);
  const core::FloatRect rect(0, 0, 800, 100);
  const uint64_t d0 = Draws();
  EXPECT_EQ(r.DrawText(rect, "", 0xFFFFFFFF, 5), 1);
  EXPECT_EQ(Draws(), d0);
  EXPECT_EQ(r.DrawText(rect, "a b", 0xFFFFFFFF, 5), 1);
  // Two triangles for each visible character: a and b give 4, and the blank between them gives
  // none.
  EXPECT_EQ(r.triangleCount, 4);
  EXPECT_EQ(Draws(), d0 + 1);
  EXPECT_EQ(r.DrawText(rect, "a b", 0xFF00FF00, 5), 1);
  EXPECT_EQ(r.lastColour, 0xFF00FF00u);
  BYTE* data = nullptr;
  ASSERT_EQ(r.vertexBuffer->Lock(0, 0, &data, 0), D3D_OK);
  const auto* v = reinterpret_cast<const ui::TextVertex*>(data);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i].colour, 0xFF00FF00u);
  EXPECT_FLOAT_EQ(v[0].z, 0.9f);
  r.vertexBuffer->Unlock();
  EXPECT_EQ(Draws(), d0 + 2);
  r.Release();
}

TEST_F(FontCacheTest, DrawLeavesTheDeviceAsItWas) {
  ui::FontRenderer r;
  ASSERT_EQ(r.Init(device, "Arial", 18, 0, 0), 1);
  // These values are the opposite of what drawing flat, blended text calls for, so a renderer that
  // failed to put them back would be noticed. The world matrix gets a 2 for the same reason.
  device->SetRenderState(D3DRS_ZENABLE, 1);
  device->SetRenderState(D3DRS_LIGHTING, 1);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  D3DMATRIX world{};
  world._11 = 2.0f;
  world._22 = world._33 = world._44 = 1.0f;
  device->SetTransform(D3DTS_WORLD, &world);
  r.DrawText(core::FloatRect(0, 0, 200, 50), "Text", 0xFFFFFFFF, 0);
  DWORD v = 0;
  device->GetRenderState(D3DRS_ZENABLE, &v);
  EXPECT_EQ(v, 1u);
  device->GetRenderState(D3DRS_LIGHTING, &v);
  EXPECT_EQ(v, 1u);
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
  EXPECT_EQ(v, 0u);
  D3DMATRIX after{};
  device->GetTransform(D3DTS_WORLD, &after);
  EXPECT_EQ(after._11, 2.0f);
  IDirect3DBaseTexture8* t = nullptr;
  device->GetTexture(0, &t);
  // The font's texture must not stay bound to stage 0 after the draw.
  EXPECT_EQ(t, nullptr);
  r.Release();
}

TEST_F(FontCacheTest, LongTextsAreDrawnInBatchesWithinTheBuffer) {
  ui::FontRenderer r;
  ASSERT_EQ(r.Init(device, "Arial", 9, 0, 0), 1);
  // 259 drawn characters (the longest text there is) on one line wide enough.
  const std::string text(400, 'x');
  // Far wider than the text, so no character is left out at the sides and the counts depend on the
  // batches alone.
  const core::FloatRect rect(-100000, 0, 100000, 50);
  const uint64_t d0 = Draws();
  const uint64_t p0 = Primitives();
  ASSERT_EQ(r.DrawText(rect, text.c_str(), 0xFFFFFFFF, 5), 1);
  EXPECT_EQ(Draws() - d0, 3u);           // 128 + 128 + 3 characters
  EXPECT_EQ(Primitives() - p0, 2u * 259);
  // Drawn again each frame the same way (the buffer holds only the tail).
  ASSERT_EQ(r.DrawText(rect, text.c_str(), 0xFF0000FF, 5), 1);
  EXPECT_EQ(Draws() - d0, 6u);
  EXPECT_EQ(Primitives() - p0, 4u * 259);
  // Exactly 128 characters still fit in one draw and stay buffered.
  const std::string fits(128, 'x');
  r.DrawText(rect, fits.c_str(), 0xFFFFFFFF, 5);
  const uint64_t d1 = Draws();
  r.DrawText(rect, fits.c_str(), 0xFFFFFFFF, 5);
  // The repeated text costs one draw call, as it fits the buffer whole.
  EXPECT_EQ(Draws() - d1, 1u);
  EXPECT_EQ(r.triangleCount, 256);
  r.Release();
}

TEST_F(FontCacheTest, GlyphsCrossingTheSidesAreLeftOut) {
  ui::FontRenderer r;
  ASSERT_EQ(r.Init(device, "Arial", 18, 0, 0), 1);
  // Both rects are measured in glyph widths, so the test does not depend on the exact size of the
  // font.
  const float w = r.GlyphWidth('M');
  // Left-aligned: three M fit, the fourth would cross the right edge.
  r.DrawText(core::FloatRect(10, 0, 10 + 3 * w + 1, 40), "MMMMM", 0xFFFFFFFF, 0);
  // Three glyphs end at 10 + 3w, one unit inside the edge, and the fourth would end at 10 + 4w.
  // Three glyphs are 6 triangles.
  EXPECT_EQ(r.triangleCount, 6);
  // Centred in a narrow rect: the outer ones start left of it or end right of it.
  r.DrawText(core::FloatRect(100, 0, 100 + 2.5f * w, 40), "MMMM", 0xFFFFFFFF, 1);
  // The text is 4w wide in a rect of 2.5w, so it starts 0.75w left of it. The middle two cover
  // 0.25w to 2.25w and fit; the last would end at 3.25w.
  EXPECT_EQ(r.triangleCount, 2 * 2);
  r.Release();
}

TEST_F(FontCacheTest, EveryByteValueDrawsSafely) {
  ui::FontRenderer r;
  ASSERT_EQ(r.Init(device, "Arial", 14, 0, 0), 1);
  char text[256];
  // Byte 0 would end the string, so the values 1 to 255 fill places 0 to 254 and the terminator
  // takes the last.
  for (int i = 1; i < 256; ++i) text[i - 1] = static_cast<char>(i);
  text[255] = '\0';
  EXPECT_EQ(r.DrawText(core::FloatRect(0, 0, 800, 600), text, 0xFFFFFFFF, 5), 1);
  float w = 0, h = 0;
  r.MeasureText(text, &w, &h);
  EXPECT_GT(w, 0.0f);
  EXPECT_GT(h, r.LineHeight());  // byte 10 breaks the line
  r.Release();
}

TEST_F(FontCacheTest, FontWrapsOneRenderer) {
  ui::Font font;
  ui::FontDesc desc;
  // A fresh descriptor has no device, and Create refuses it.
  EXPECT_EQ(font.Create(desc), 0);
  desc.device = device;
  desc.size = 12;
  ASSERT_EQ(font.Create(desc), 1);
  EXPECT_EQ(font.DrawText("Hi", core::FloatRect(0, 0, 100, 20), 0xFFFFFFFF, 0), 1);
  ASSERT_EQ(font.Create(desc), 1);
  // Creating the font again replaces its renderer's hold on the cache instead of adding a second
  // user.
  EXPECT_EQ(ui::TheFontCache->UserCount(), 1);
  font.Release();
  EXPECT_EQ(font.DrawText("Hi", core::FloatRect(0, 0, 100, 20), 0xFFFFFFFF, 0), 0);
}

}  // namespace
