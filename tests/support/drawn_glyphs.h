#pragma once
// What a text renderer drew: the texels of its font texture under each
// character quad in its buffer, and the texels a character of a code page
// gets when rendered on its own, to tell the two apart.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/font/glyph_font.h"
#include "ui/font.h"

namespace test_support {

struct DrawnGlyph {
  int width = 0, height = 0;
  std::vector<uint16_t> texels;
};

inline std::vector<DrawnGlyph> DrawnGlyphs(ui::FontRenderer& r) {
  std::vector<DrawnGlyph> out;
  if (r.vertexBuffer == nullptr || r.texture == nullptr) return out;
  BYTE* bytes = nullptr;
  if (FAILED(r.vertexBuffer->Lock(0, 0, &bytes, D3DLOCK_READONLY)) || bytes == nullptr) return out;
  std::vector<ui::TextVertex> vertices(static_cast<size_t>(r.triangleCount) * 3);
  std::memcpy(vertices.data(), bytes, vertices.size() * sizeof(ui::TextVertex));
  r.vertexBuffer->Unlock();
  D3DLOCKED_RECT locked;
  if (FAILED(r.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return out;
  // Six vertices a character: the first is its left-bottom corner, the
  // fourth its right-top.
  for (size_t q = 0; q + 5 < vertices.size(); q += 6) {
    const int left = static_cast<int>(std::lround(vertices[q].u * r.texWidth));
    const int bottom = static_cast<int>(std::lround(vertices[q].v * r.texHeight));
    const int right = static_cast<int>(std::lround(vertices[q + 3].u * r.texWidth));
    const int top = static_cast<int>(std::lround(vertices[q + 3].v * r.texHeight));
    DrawnGlyph g;
    g.width = right - left;
    g.height = bottom - top;
    for (int y = top; y < bottom; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                          static_cast<ptrdiff_t>(y) * locked.Pitch);
      g.texels.insert(g.texels.end(), row + left, row + right);
    }
    out.push_back(std::move(g));
  }
  r.texture->UnlockRect(0);
  return out;
}

// The texels a character of a code page gets in a texture of the font.
inline std::vector<uint16_t> ExpectedTexels(const char* face, int points, bool bold, int codePage, uint8_t code,
                                            int width, int height) {
  auto font = platform::GlyphFont::Open(face, platform::PointsToPixels(points), bold, false, codePage);
  std::vector<uint32_t> cell(static_cast<size_t>(width) * height, 0);
  font->Draw(code, 0, 0, platform::GlyphCanvas{cell.data(), width, height, width});
  std::vector<uint16_t> texels;
  for (uint32_t px : cell) {
    const uint16_t a = static_cast<uint16_t>((px >> 4) & 0xF);
    texels.push_back(a == 0 ? 0 : static_cast<uint16_t>((a << 12) | 0x0FFF));
  }
  return texels;
}

}  // namespace test_support
