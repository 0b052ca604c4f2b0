#pragma once
// Text glyphs for the interface's font textures: an installed font found by
// face name through fontconfig, rendered with FreeType. Character codes are
// single bytes in an 8-bit code page: Windows-1252, or Windows-1251 for text
// typed on a Russian keyboard layout. Used by the font cache only, on the
// main thread; every object owns its own FreeType instance.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Point size to pixel height at 96 dots per inch, rounded to the nearest
// pixel (halves away from zero). scale shrinks the dpi first, truncated to
// whole dots, as a font made smaller to fit a texture is.
int PointsToPixels(int points, float scale = 1.0f);

// The 8-bit code pages text is drawn in.
inline constexpr int kCodePageWestern = 1252;
inline constexpr int kCodePageCyrillic = 1251;

// The Unicode code point of a Windows-1252 byte; 0 for the five bytes that
// have no character (0x81, 0x8D, 0x8F, 0x90, 0x9D).
uint32_t Cp1252ToUnicode(uint8_t code);
// The Unicode code point of a Windows-1251 byte; 0 for 0x98, which has none.
uint32_t Cp1251ToUnicode(uint8_t code);
// The code point of a byte in codePage; any page but 1251 reads as 1252.
uint32_t CodePageToUnicode(int codePage, uint8_t code);

// The installed family that stands in for a face the program names
// ("Arial" -> "Liberation Sans"); other faces are returned unchanged.
std::string StandInFamily(const std::string& face);

// A 32-bit pixel buffer that glyphs are drawn into (0x00RRGGBB, grey).
struct GlyphCanvas {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // pixels from one row to the next
};

class GlyphFont {
 public:
  // Opens the installed font that best matches the face, weight and slant;
  // a face that is not installed falls back to a sans-serif family. emPixels
  // is the character height in pixels (values below 1 give a default size).
  // Null only when no usable font file is installed at all. Character codes
  // are bytes of codePage (see CodePageToUnicode).
  static std::unique_ptr<GlyphFont> Open(const std::string& face, int emPixels, bool bold,
                                         bool italic, int codePage = kCodePageWestern);
  ~GlyphFont();
  GlyphFont(const GlyphFont&) = delete;
  GlyphFont& operator=(const GlyphFont&) = delete;

  // Height of a text line: ascent plus descent, in pixels.
  int CellHeight() const;
  // Distance from a line's top to its baseline, in pixels.
  int Ascent() const;
  // Advance width of one character in pixels; 0 for control codes and bytes
  // without a character, which are never drawn.
  int Advance(uint8_t code);
  // Draws one character anti-aliased, white on the canvas, with its line
  // cell's top-left corner at (x, y). Nothing is written outside the cell
  // (x, y)-(x + Advance, y + CellHeight) nor outside the canvas.
  void Draw(uint8_t code, int x, int y, const GlyphCanvas& canvas);

  // The font file in use, for diagnostics and tests.
  const std::string& File() const;
  const std::string& Family() const;

 private:
  struct Impl;
  explicit GlyphFont(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
