// Font cache: one glyph texture per font (face, point size, bold, italic,
// code page),
// shared by every text renderer that draws in that font and freed by the
// last one to let go. The first FontRenderer::Init creates TheFontCache; the
// FontRenderer::Release after which no font is held deletes it.
// Main thread only.
#pragma once

#include <deque>
#include <vector>

#include "core/value_types.h"
#include "platform/d3d8/d3d8.h"
#include "platform/font/glyph_font.h"

namespace ui {

// Where one character lies in its font texture, as fractions of the
// texture's width and height.
struct GlyphRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// One rendered font.
struct FontSlot {
  IDirect3DTexture8* texture = nullptr;  // A4R4G4B4, white with coverage alpha; null when free
  GlyphRect glyphs[256];                 // by byte value in codePage
  core::FixedString face;
  int size = 0;     // points, as asked
  int bold = 0;
  int italic = 0;
  int codePage = platform::kCodePageWestern;  // 1252, or 1251 for Cyrillic text
  int index = 0;    // the slot's own number
  int width = 0;    // texels
  int height = 0;
  float scale = 1.0f;  // < 1 when the font was shrunk to fit the device's largest texture

  // Frees the texture and clears every field but index.
  void Clear();
};

class FontCache {
 public:
  static constexpr int kSlotCount = 500;

  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // 0 while fonts are still held or without a device; otherwise keeps the
  // device and makes every slot free (0 first).
  int Init(IDirect3DDevice8* device);
  // Hands out the slot of the font, rendering it when no slot holds it yet,
  // and a user id; both are kept until Release. 0 (cache unchanged) without
  // a device, with every slot in use, or when the font cannot be made.
  int Acquire(int size, const core::FixedString& face, int bold, int italic, FontSlot** slot,
              int* userId, int codePage = platform::kCodePageWestern);
  // Gives one acquisition back; the last user of a slot frees its texture.
  // 0 for a slot number outside the table or a slot nobody holds.
  int Release(int slotIndex, int userId);
  // 1 and the slot number when a slot in use holds exactly this font.
  int Find(int size, const core::FixedString& face, int bold, int italic, int* slotIndex,
           int codePage = platform::kCodePageWestern) const;
  // Renders the 256 characters of the font into the slot's texture.
  int CreateFontTexture(int slotIndex, const core::FixedString& face, int size, int bold,
                        int italic, int codePage = platform::kCodePageWestern);
  // 0 while any slot is in use; otherwise resets the cache (no device, all
  // slots free and cleared) and returns 1.
  int IsUnused();

  // Read by tests and diagnostics.
  int RefCount(int slotIndex) const;
  int UserCount() const { return userCount_; }
  const FontSlot* Slot(int slotIndex) const;
  const std::deque<int>& FreeSlots() const { return freeSlots_; }
  const std::vector<int>& UsedSlots() const { return usedSlots_; }
  IDirect3DDevice8* Device() const { return device_; }

 private:
  static bool ValidSlot(int slotIndex) { return slotIndex >= 0 && slotIndex < kSlotCount; }

  // Outstanding acquisitions; a user id is the count right after its
  // acquisition. No per-user table: nothing reads one.
  int userCount_ = 0;
  std::vector<FontSlot> slots_;
  std::vector<int> refCounts_;
  std::deque<int> freeSlots_;   // oldest freed first
  std::vector<int> usedSlots_;  // in the order made
  IDirect3DDevice8* device_ = nullptr;
};

// The process-wide cache; null while no text is set up.
extern FontCache* TheFontCache;

// Texture side for a point size: 2048 from 35, 1024 from 20, 512 from 10,
// else 256.
int FontTextureSide(int size);

}  // namespace ui
