/*
 * Shares one glyph texture among the users of the same font, by counting references per slot.
 * Acquire looks for a match with Find and otherwise has CreateFontTexture fill the slot at the
 * front of the free queue; Release returns a slot to the back of that queue when its last user
 * leaves. CreateFontTexture settles glyph positions at once through LayOut, while DrawGlyphs runs
 * later, from a callback. Init has to succeed before the first Acquire, because it sets the device
 * and fills the queue.
 */
#include "ui/font_cache.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/device.h"
#include "platform/font/glyph_font.h"

namespace ui {

FontCache* TheFontCache = nullptr;

namespace {

// A font far larger than its texture side would lay its last rows out past
// the bottom; it is made smaller (and drawn magnified) until it fits, at most
// this many times.
constexpr int kMaxShrinkSteps = 8;
constexpr float kShrinkFactor = 0.8f;

// Places the 256 characters in rows; the height the rows need.
int LayOut(platform::GlyphFont& font, int width, int* xs, int* ys) {
  const int line = font.CellHeight();
  int x = 0;
  int y = 0;
  for (int c = 0; c < 256; ++c) {
    const int cx = font.Advance(static_cast<uint8_t>(c));
    // The extra texel keeps neighbouring glyphs apart. With width 256 and x at 250, an advance of
    // 5 ends exactly at 256 and stays; an advance of 6 needs 257 and starts a new row.
    if (x + cx + 1 > width) {
      x = 0;
      y += line + 1;
    }
    xs[c] = x;
    ys[c] = y;
    x += cx + 1;
  }
  return y + line;
}

// Each glyph is drawn into a cell of its own and copied into the texture at
// once: only one cell is held at a time, never a 32-bit copy of the whole
// sheet (16 MB for the largest).
void DrawGlyphs(platform::GlyphFont& font, int side, const std::array<int, 256>& xs,
                const std::array<int, 256>& ys, const D3DLOCKED_RECT& locked) {
  auto texelRow = [&](int y) {
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) +
                                       static_cast<ptrdiff_t>(y) * locked.Pitch);
  };
  for (int y = 0; y < side; ++y) std::memset(texelRow(y), 0, sizeof(uint16_t) * side);
  const int line = font.CellHeight();
  std::vector<uint32_t> cell;
  for (int c = 0; c < 256; ++c) {
    const int cx = font.Advance(static_cast<uint8_t>(c));
    // The part of the cell inside the texture.
    const int cellW = std::min(cx, side - xs[c]);
    const int cellH = std::min(line, side - ys[c]);
    if (cellW <= 0 || cellH <= 0) continue;
    cell.assign(static_cast<size_t>(cellW) * cellH, 0);
    font.Draw(static_cast<uint8_t>(c), 0, 0, platform::GlyphCanvas{cell.data(), cellW, cellH, cellW});
    for (int y = 0; y < cellH; ++y) {
      uint16_t* row = texelRow(ys[c] + y) + xs[c];
      const uint32_t* src = &cell[static_cast<size_t>(y) * cellW];
      for (int x = 0; x < cellW; ++x) {
        // The upper four bits of the low byte become the alpha of a white texel: 0x80 gives 8, and
        // so 0x8FFF. As alpha fills the highest bits, max keeps the stronger coverage where a
        // texel is already set.
        const uint16_t a = static_cast<uint16_t>((src[x] >> 4) & 0xF);
        if (a != 0) row[x] = std::max(row[x], static_cast<uint16_t>((a << 12) | 0x0FFF));
      }
    }
  }
}

}  // namespace

void FontSlot::Clear() {
  if (texture != nullptr) texture->Release();
  // The number must survive the reset; the fresh FontSlot also nulls the texture pointer released
  // above.
  const int keep = index;
  *this = FontSlot();
  index = keep;
}

int FontTextureSide(int size) {
  if (size >= 35) return 2048;
  if (size >= 20) return 1024;
  if (size >= 10) return 512;
  return 256;
}

FontCache::FontCache() : slots_(kSlotCount), refCounts_(kSlotCount, 0) {
  for (int i = 0; i < kSlotCount; ++i) slots_[i].index = i;
}

FontCache::~FontCache() {
  freeSlots_.clear();
  usedSlots_.clear();
}

int FontCache::Init(IDirect3DDevice8* device) {
  // IsUnused does more than test: with nothing held it also empties the cache and drops the
  // device, so it has to run before device_ is set. A null device returns first and changes
  // nothing.
  if (device == nullptr || !IsUnused()) return 0;
  device_ = device;
  usedSlots_.clear();
  freeSlots_.clear();
  for (int i = 0; i < kSlotCount; ++i) freeSlots_.push_back(i);
  return 1;
}

int FontCache::Find(int size, const core::FixedString& face, int bold, int italic,
                    int* slotIndex, int codePage) const {
  for (int n : usedSlots_) {
    const FontSlot& s = slots_[n];
    if (s.face.Equals(face) && s.size == size && s.bold == bold && s.italic == italic &&
        s.codePage == codePage) {
      if (slotIndex != nullptr) *slotIndex = n;
      return 1;
    }
  }
  return 0;
}

int FontCache::Acquire(int size, const core::FixedString& face, int bold, int italic,
                       FontSlot** slot, int* userId, int codePage) {
  if (device_ == nullptr) return 0;
  int n = -1;
  if (Find(size, face, bold, italic, &n, codePage)) {
    ++refCounts_[n];
  } else {
    if (freeSlots_.empty()) return 0;
    n = freeSlots_.front();
    // The number leaves the queue only once the texture exists, so a failure just clears the
    // half-filled slot and the next new font tries the same number.
    if (!CreateFontTexture(n, face, size, bold, italic, codePage)) {
      slots_[n].Clear();
      return 0;
    }
    usedSlots_.push_back(n);
    refCounts_[n] = 1;
    freeSlots_.pop_front();
  }
  ++userCount_;
  if (slot != nullptr) *slot = &slots_[n];
  if (userId != nullptr) *userId = userCount_;
  return 1;
}

int FontCache::Release(int slotIndex, int /*userId*/) {
  if (!ValidSlot(slotIndex) || refCounts_[slotIndex] == 0) return 0;
  if (--refCounts_[slotIndex] == 0) {
    slots_[slotIndex].Clear();
    freeSlots_.push_back(slotIndex);
    usedSlots_.erase(std::remove(usedSlots_.begin(), usedSlots_.end(), slotIndex),
                     usedSlots_.end());
  }
  if (userCount_ > 0) --userCount_;
  return 1;
}

// After a successful reset the free queue is empty and the device null, so Acquire returns 0 until
// Init runs again.
int FontCache::IsUnused() {
  if (!usedSlots_.empty()) return 0;
  freeSlots_.clear();
  usedSlots_.clear();
  for (FontSlot& s : slots_) s.Clear();
  std::fill(refCounts_.begin(), refCounts_.end(), 0);
  device_ = nullptr;
  return 1;
}

int FontCache::RefCount(int slotIndex) const {
  return ValidSlot(slotIndex) ? refCounts_[slotIndex] : 0;
}

const FontSlot* FontCache::Slot(int slotIndex) const {
  return ValidSlot(slotIndex) ? &slots_[slotIndex] : nullptr;
}

int FontCache::CreateFontTexture(int slotIndex, const core::FixedString& face, int size, int bold,
                                 int italic, int codePage) {
  if (device_ == nullptr || !ValidSlot(slotIndex)) return 0;
  FontSlot& slot = slots_[slotIndex];
  slot.face = face;
  slot.size = size;
  slot.bold = bold;
  slot.italic = italic;
  slot.codePage = codePage;
  slot.index = slotIndex;
  slot.scale = 1.0f;

  int side = FontTextureSide(size);
  D3DCAPS8 caps;
  // Zeroed so that a failed query leaves MaxTextureWidth at 0, which is taken below as no limit.
  std::memset(&caps, 0, sizeof caps);
  device_->GetDeviceCaps(&caps);
  const int maxSide = static_cast<int>(caps.MaxTextureWidth);
  if (maxSide > 0 && side > maxSide) {
    // A 2048 sheet on a device limited to 1024 gets scale 0.5, and the font is opened smaller to
    // match.
    slot.scale = static_cast<float>(maxSide) / static_cast<float>(side);
    side = maxSide;
  }
  slot.width = slot.height = side;

  if (slot.texture != nullptr) {
    slot.texture->Release();
    slot.texture = nullptr;
  }
  if (FAILED(device_->CreateTexture(side, side, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                    &slot.texture))) {
    slot.texture = nullptr;
    return 0;
  }

  // Negative and zero sizes take the font's default height.
  auto open = [&](float scale) {
    const int em = size > 0 ? platform::PointsToPixels(size, scale) : 0;
    return platform::GlyphFont::Open(face.CStr(), em, bold != 0, italic != 0, codePage);
  };
  std::unique_ptr<platform::GlyphFont> font = open(slot.scale);
  if (!font) return 0;
  std::array<int, 256> xs{}, ys{};
  // LayOut stands first in the condition, so it runs again after the last shrink and xs and ys
  // belong to the font that is kept. If no smaller font opens, the current one stays and
  // DrawGlyphs clips what overflows.
  for (int step = 0; LayOut(*font, side, xs.data(), ys.data()) > side && step < kMaxShrinkSteps; ++step) {
    std::unique_ptr<platform::GlyphFont> smaller = open(slot.scale * kShrinkFactor);
    if (!smaller) break;
    slot.scale *= kShrinkFactor;
    font = std::move(smaller);
  }

  const int line = font->CellHeight();
  const float w = static_cast<float>(side);
  for (int c = 0; c < 256; ++c) {
    const int cx = font->Advance(static_cast<uint8_t>(c));
    // The rectangle leaves out the one-texel gap: on a 256 side, x 64 with advance 16 gives left
    // 0.25 and right 0.3125.
    slot.glyphs[c] = GlyphRect{xs[c] / w, ys[c] / w, (xs[c] + cx) / w, (ys[c] + line) / w};
  }
  // The glyphs are drawn into the texture when it is first drawn: a sheet
  // of a window not yet shown holds no memory (up to 8 MB each).
  const int em = size > 0 ? platform::PointsToPixels(size, slot.scale) : 0;
  // The callback can run after this call has returned, so it holds copies, the face as a
  // std::string among them. It opens the font at the same em, which keeps the glyphs in step with
  // xs, ys and the rectangles stored above.
  platform::FillTextureWhenNeeded(
      slot.texture, [face = std::string(face.CStr()), em, bold = bold != 0, italic = italic != 0, codePage, side,
                     xs, ys](IDirect3DTexture8* texture) {
        std::unique_ptr<platform::GlyphFont> font = platform::GlyphFont::Open(face, em, bold, italic, codePage);
        D3DLOCKED_RECT locked;
        if (!font || FAILED(texture->LockRect(0, &locked, nullptr, 0)) || locked.pBits == nullptr) return;
        DrawGlyphs(*font, side, xs, ys, locked);
        texture->UnlockRect(0);
      });
  return 1;
}

}  // namespace ui
