/*
 * Turns a face name, size and style into a FreeType face and draws single-byte characters from it
 * into a 32-bit canvas. Open asks fontconfig for a file, tries fixed paths if that cannot be
 * opened, then sets the size and stores the line metrics in Impl. Advance and Draw both go through
 * Impl::Load, which maps the byte to Unicode and fills the face's single glyph slot, so a loaded
 * glyph lasts only until the next Load. Advance caches its widths, and Draw uses the same width as
 * the right edge of its clip.
 */
#include "platform/font/glyph_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// The characters of bytes 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The upper half of Windows-1251; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<uint16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Faces named by the menus and the metric-compatible families installed
// with fonts-liberation.
struct StandIn {
  const char* face;
  const char* family;
};
// Keys must be lower case: StandInFamily lowers the requested face and then compares the whole
// name.
constexpr StandIn kStandIns[] = {
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"arial narrow", "Liberation Sans Narrow"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
};

// Used when fontconfig finds nothing that FreeType can open.
constexpr const char* kLastResortFiles[] = {
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

constexpr int kDefaultEmPixels = 16;
// FreeType handles far larger sizes, but nothing on a screen needs them and
// the glyph bitmaps grow with the square.
constexpr int kMaxEmPixels = 1024;

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 0x7F give where char is signed.
std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// What FindFont chose. The two flags describe the file itself, not the request, so Open can tell
// which styles it has to synthesize.
struct Match {
  std::string file;
  int index = 0;
  std::string family;
  bool hasBold = false;
  bool hasItalic = false;
};

// Success means only that fontconfig offered some file. It returns the nearest font, so the family
// and style may differ from those asked for.
bool FindFont(const std::string& face, bool bold, bool italic, Match* out) {
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  const std::string standIn = StandInFamily(face);
  auto addFamily = [&](const std::string& family) {
    if (!family.empty())
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  };
  addFamily(standIn);
  if (standIn != face) addFamily(face);
  addFamily("Liberation Sans");
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must run before FcFontMatch: the first applies the configured rules, the
  // second fills in properties still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  // Strings read from the match belong to it, so they are copied into out before the pattern is
  // destroyed.
  FcChar8* file = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
  if (ok) {
    out->file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out->index = index;
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr)
      out->family = reinterpret_cast<const char*>(family);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // Demibold already counts as bold and oblique as italic, so such a file is not thickened or
    // slanted a second time.
    out->hasBold = weight >= FC_WEIGHT_DEMIBOLD;
    out->hasItalic = slant != FC_SLANT_ROMAN;
  }
  FcPatternDestroy(match);
  return ok;
}

}  // namespace

int PointsToPixels(int points, float scale) {
  const int dpi = static_cast<int>(96.0f * scale);
  const int64_t product = static_cast<int64_t>(points) * dpi;
  // Division truncates toward zero, so the half takes the product's sign. With scale 0.875 the dpi
  // is 84: 3 points give (252 + 36) / 72 = 4 pixels, and -3 points give -4.
  const int64_t half = product >= 0 ? 36 : -36;
  return static_cast<int>((product + half) / 72);
}

uint32_t Cp1252ToUnicode(uint8_t code) {
  if (code >= 0x80 && code < 0xA0) return kCp1252High[code - 0x80];
  return code;
}

uint32_t Cp1251ToUnicode(uint8_t code) {
  if (code < 0x80) return code;
  // The letters run in step with Unicode: 0xE0 gives 0x0410 + 0x20 = 0x0430.
  if (code >= 0xC0) return 0x0410u + (code - 0xC0u);
  return kCp1251High[code - 0x80];
}

uint32_t CodePageToUnicode(int codePage, uint8_t code) {
  return codePage == kCodePageCyrillic ? Cp1251ToUnicode(code) : Cp1252ToUnicode(code);
}

std::string StandInFamily(const std::string& face) {
  const std::string lower = Lower(face);
  for (const StandIn& s : kStandIns)
    if (lower == s.face) return s.family;
  return face;
}

struct GlyphFont::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string file;
  std::string family;
  bool emboldenSynthetic = false;
  bool obliqueSynthetic = false;
  int codePage = kCodePageWestern;
  int ascent = 0;
  int cellHeight = 0;
  // Widths in pixels by character code. Open fills the table with -1 for "not measured", since 0
  // is a valid width.
  std::array<int, 256> advances{};

  // The face belongs to the library, so it goes first. Either may be null when Open gave up early.
  ~Impl() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }

  // Loads the outline of a code into the glyph slot, with the synthetic
  // weight and slant applied; false when the code has no character.
  bool Load(uint8_t code) {
    if (code < 0x20 || code == 0x7F) return false;
    const uint32_t cp = CodePageToUnicode(codePage, code);
    if (cp == 0) return false;
    // A character the font lacks gives index 0, which loads the font's missing-glyph shape instead
    // of failing.
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0) return false;
    // These work on the outline, so they come before rendering. Emboldening also widens the
    // advance, which is why Advance measures through Load.
    if (obliqueSynthetic) FT_GlyphSlot_Oblique(face->glyph);
    if (emboldenSynthetic) FT_GlyphSlot_Embolden(face->glyph);
    return true;
  }
};

GlyphFont::GlyphFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlyphFont::~GlyphFont() = default;

std::unique_ptr<GlyphFont> GlyphFont::Open(const std::string& face, int emPixels, bool bold,
                                           bool italic, int codePage) {
  auto impl = std::make_unique<Impl>();
  impl->codePage = codePage;
  // From here impl owns what FreeType hands out, so each early return releases it through the
  // destructor.
  if (FT_Init_FreeType(&impl->library) != 0) return nullptr;
  Match match;
  bool opened = false;
  if (FindFont(face, bold, italic, &match) &&
      FT_New_Face(impl->library, match.file.c_str(), match.index, &impl->face) == 0) {
    opened = true;
    impl->file = match.file;
    impl->family = match.family;
    impl->emboldenSynthetic = bold && !match.hasBold;
    impl->obliqueSynthetic = italic && !match.hasItalic;
  }
  for (const char* path : kLastResortFiles) {
    if (opened) break;
    if (FT_New_Face(impl->library, path, 0, &impl->face) == 0) {
      opened = true;
      impl->file = path;
      impl->family = impl->face->family_name != nullptr ? impl->face->family_name : "";
      // The fallback files are regular upright cuts, so any requested style has to be synthesized.
      impl->emboldenSynthetic = bold;
      impl->obliqueSynthetic = italic;
    }
  }
  if (!opened) return nullptr;
  FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE);
  // 0 or a negative size becomes 16, and 5000 becomes 1024.
  const int em = emPixels < 1 ? kDefaultEmPixels : std::min(emPixels, kMaxEmPixels);
  if (FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(em)) != 0) return nullptr;
  const FT_Size_Metrics& m = impl->face->size->metrics;
  // Metrics are in 1/64 pixel, and adding 63 before the shift rounds up: 900 gives 963 >> 6 = 15.
  // The descender is negative below the baseline, so it is negated first: -200 gives 263 >> 6 = 4.
  impl->ascent = static_cast<int>((m.ascender + 63) >> 6);
  const int descent = static_cast<int>((-m.descender + 63) >> 6);
  impl->cellHeight = std::max(1, impl->ascent + descent);
  impl->advances.fill(-1);
  return std::unique_ptr<GlyphFont>(new GlyphFont(std::move(impl)));
}

int GlyphFont::CellHeight() const { return impl_->cellHeight; }
int GlyphFont::Ascent() const { return impl_->ascent; }
const std::string& GlyphFont::File() const { return impl_->file; }
const std::string& GlyphFont::Family() const { return impl_->family; }

int GlyphFont::Advance(uint8_t code) {
  int& cached = impl_->advances[code];
  if (cached >= 0) return cached;
  // Stored before loading, so a code that fails to load is remembered as zero width and not tried
  // again.
  cached = 0;
  // Rounds 1/64 pixels to the nearest whole one: 500 gives 532 >> 6 = 8.
  if (impl_->Load(code)) cached = std::max(0, static_cast<int>((impl_->face->glyph->advance.x + 32) >> 6));
  return cached;
}

void GlyphFont::Draw(uint8_t code, int x, int y, const GlyphCanvas& canvas) {
  if (canvas.pixels == nullptr || canvas.width <= 0 || canvas.height <= 0 ||
      canvas.pitch < canvas.width)
    return;
  const int advance = Advance(code);
  // Loaded again even after Advance, because a cached width leaves some other glyph in the slot.
  if (advance <= 0 || !impl_->Load(code)) return;
  FT_GlyphSlot slot = impl_->face->glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return;

  // The cell, cut to the canvas: the blit never leaves either.
  const int64_t clipLeft = std::max<int64_t>(x, 0);
  const int64_t clipTop = std::max<int64_t>(y, 0);
  const int64_t clipRight = std::min<int64_t>(static_cast<int64_t>(x) + advance, canvas.width);
  const int64_t clipBottom =
      std::min<int64_t>(static_cast<int64_t>(y) + impl_->cellHeight, canvas.height);
  const int64_t originX = static_cast<int64_t>(x) + slot->bitmap_left;
  // bitmap_top counts upward from the baseline. With y = 10, ascent 15 and bitmap_top 12, the
  // first row lands on 13.
  const int64_t originY = static_cast<int64_t>(y) + impl_->ascent - slot->bitmap_top;
  const int rows = static_cast<int>(bitmap.rows);
  const int cols = static_cast<int>(bitmap.width);
  for (int row = 0; row < rows; ++row) {
    const int64_t py = originY + row;
    if (py < clipTop || py >= clipBottom) continue;
    // A negative pitch means the rows are stored bottom up, so row 0 is the last one in the
    // buffer.
    const unsigned char* src = bitmap.pitch >= 0
                                   ? bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch
                                   : bitmap.buffer + static_cast<ptrdiff_t>(rows - 1 - row) * -bitmap.pitch;
    uint32_t* dst = canvas.pixels + py * canvas.pitch;
    for (int col = 0; col < cols; ++col) {
      const int64_t px = originX + col;
      if (px < clipLeft || px >= clipRight) continue;
      const uint32_t g = src[col];
      const uint32_t old = dst[px] & 0xFF;
      // Keeps the brighter of the two values, so the soft edge of one glyph never darkens a
      // neighbour it overlaps. Comparing the low byte is enough for grey, and coverage 128 is
      // written as 0x808080.
      if (g > old) dst[px] = (g << 16) | (g << 8) | g;
    }
  }
}

}  // namespace platform
