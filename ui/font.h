// Text drawing: FontRenderer draws 8-bit text (Windows-1252 unless a font
// is made for Windows-1251; "\n" breaks lines) into a screen rectangle from a font-cache glyph texture; Font wraps
// one renderer for widgets that draw several texts. Main thread only.
#pragma once

#include <cstdint>

#include "core/value_types.h"
#include "platform/d3d8/d3d8.h"
#include "ui/font_cache.h"

namespace ui {

// A code page for FontRenderer::Init and FontDesc: the player's own text
// (PlayerCodePage), followed from draw to draw.
inline constexpr int kPlayerCodePage = 0;

// Alignment bits of DrawText; none means left and top.
enum TextAlign : int {
  kAlignCentreX = 1,  // wins over kAlignRight
  kAlignRight = 2,
  kAlignCentreY = 4,  // wins over kAlignBottom
  kAlignBottom = 8,
};

// One vertex of a drawn character: pixels relative to the text's centre.
struct TextVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(TextVertex) == 24);

class FontRenderer {
 public:
  static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  // 128 drawn characters of two triangles. Longer texts are drawn in
  // several batches through the same buffer.
  static constexpr int kVertexCount = 768;
  static constexpr int kBatchCharacters = kVertexCount / 6;

  FontRenderer();
  ~FontRenderer();
  FontRenderer(const FontRenderer&) = delete;
  FontRenderer& operator=(const FontRenderer&) = delete;

  // Takes the font from the cache (creating TheFontCache if needed), makes
  // the vertex buffer and the state blocks. 0 at the first step that fails
  // (no device, no font, no buffer, no depth-stencil surface); what was made
  // stays until Release.
  int Init(IDirect3DDevice8* device, const core::FixedString& face, int size, int bold,
           int italic, int codePage = platform::kCodePageWestern);
  // Draws the text aligned in the rectangle (screen pixels) in an ARGB
  // colour, each line of it aligned on its own. A character that would
  // cross the rectangle's left or right edge is left out, the pen still
  // advancing. 0 without a device, else 1. The device's render states and
  // transforms are as they were afterwards.
  int DrawText(const core::FloatRect& rect, const core::FixedString& text, D3DCOLOR colour,
               int flags);
  // Size in pixels of the text as DrawText lays it out; an empty text is
  // 0 wide and one line high.
  void MeasureText(const core::FixedString& text, float* width, float* height) const;
  // Gives the font back; the last renderer to let go deletes TheFontCache.
  void Release();
  // Takes the same font made for another code page. The old glyphs stay
  // when that font cannot be made; 1 when the renderer draws in codePage.
  int SetCodePage(int codePage);
  // The code page the glyphs are drawn in; 0 before Init.
  int CodePage() const { return codePage_; }
  // A font made for the player's code page takes the one typed last, as
  // DrawText does before it draws: texts are measured in the glyphs drawn.
  void FollowPlayerCodePage();

  // Width of one character in pixels; 0 before Init.
  float GlyphWidth(uint8_t code) const;
  // Width in pixels of the text up to its end or first "\n", as drawn.
  float LineWidth(const char* line) const;
  // Height of one text line in pixels; 0 before Init.
  float LineHeight() const;

  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* texture = nullptr;  // owned by the cache
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  int slotIndex = -1;
  int userId = -1;
  DWORD savedStateBlock = 0;
  DWORD drawStateBlock = 0;
  core::FixedString lastText;
  int triangleCount = 0;
  D3DMATRIX world;
  D3DMATRIX projection;
  D3DMATRIX view;
  D3DCOLOR lastColour = 0xFFFFFFFF;
  GlyphRect glyphs[256];
  int texWidth = 0;
  int texHeight = 0;
  float scale = 1.0f;

 private:
  // Draws from now on with an acquired cache slot.
  void TakeSlot(const FontSlot& slot, int id);
  // Where the line that starts at `line` begins, from the text's centre, as
  // the alignment flags place it in a text `width` wide.
  float LineStart(const char* line, int flags, float width) const;
  // Writes the glyph quads of the text into the buffer, drawing and
  // refilling it whenever it is full. triangleCount ends as the triangles
  // left in the buffer; false when the text needed more than one buffer.
  bool BuildAndDraw(const core::FloatRect& rect, const core::FixedString& text, D3DCOLOR colour,
                    int flags, float centreX, float width, float height);

  // Set when the buffer does not hold the whole last text, which must then
  // be rebuilt on every draw.
  bool batched_ = false;
  int codePage_ = 0;
  bool followsPlayer_ = false;  // made with kPlayerCodePage
};

// The text laid out for a box of width x height pixels in the font: the
// same text when it fits; else broken at spaces into as many lines as the
// height takes (one at least), a word wider than the box and the last line
// of a text too long for them shortened with the font's ellipsis. "\n"
// still breaks lines. No line of the result is wider than the box.
core::FixedString FitText(FontRenderer& font, const core::FixedString& text, float width, float height);
// A name to stand in a box of width x height pixels with the rest of its
// line (the texts before and after it): shortened with the ellipsis until
// both fit one line. Where the box takes two lines the name keeps at least
// half the width, the rest then wrapping under it.
core::FixedString FitName(FontRenderer& font, const core::FixedString& name, const core::FixedString& rest,
                          float width, float height);

// Creation record of a Font.
class FontDesc {
 public:
  FontDesc();
  virtual ~FontDesc();

  core::FixedString face;              // "Arial"
  IDirect3DDevice8* device = nullptr;  // required; not owned
  int bold = 0;
  int size = 18;                       // points
  int italic = 0;
  // The 8-bit code page of the texts; kPlayerCodePage for the player's own.
  int codePage = platform::kCodePageWestern;
};

// Something made on a device and released before the device goes.
class DeviceObject {
 public:
  virtual int Create(const FontDesc& desc) = 0;
  virtual void Release() = 0;
};

class Font : public DeviceObject {
 public:
  Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // 0 without a device in the record; otherwise re-creates the renderer.
  int Create(const FontDesc& desc) override;
  void Release() override;
  // FontRenderer::DrawText with the text first.
  virtual int DrawText(const core::FixedString& text, const core::FloatRect& rect,
                       D3DCOLOR colour, int flags);
  virtual ~Font();

  IDirect3DDevice8* device = nullptr;
  FontRenderer renderer;
};

}  // namespace ui
