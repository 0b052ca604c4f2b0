/*
 * Makes a title the desktop can take. The text is judged as a whole: if IsUtf8 accepts it, it is
 * copied, otherwise each byte goes through the Windows-1252 conversion and Append. One stray byte
 * therefore changes how everything is read: C3 A9 alone stays one letter, but followed by a lone
 * E9 it becomes two.
 */
#include "platform/text/window_title.h"

#include <cstdint>
#include <string_view>

namespace platform {

namespace {

// Code points of bytes 0x80-0x9F; 0 where the code page has none.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one to three bytes, enough for code points up to U+FFFF, which covers the table, the
// bytes themselves and U+FFFD. Example: 0x20AC becomes E2 82 AC.
void Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    int extra;
    char32_t c;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      c = b & 0x07;
    } else {
      // Continuation bytes cannot start a character, C0 and C1 could only start overlong forms,
      // and F5 and up would exceed U+10FFFF.
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto n = static_cast<uint8_t>(s[i + k]);
      if ((n & 0xC0) != 0x80) return false;
      c = (c << 6) | (n & 0x3F);
    }
    // Two-byte forms need no test here because their lead starts at C2. E0 80 80 decodes to 0 and
    // is refused as overlong; ED A0 80 gives the surrogate D800.
    if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (extra == 3 && (c < 0x10000 || c > 0x10FFFF))) {
      return false;
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

}  // namespace

std::string WindowTitleText(const char* text) {
  if (text == nullptr) return std::string();
  const std::string_view bytes(text);
  std::string out;
  if (IsUtf8(bytes)) {
    out.assign(bytes);
    // Replacing single bytes cannot damage a longer character, since all of its bytes are 0x80 or
    // above.
    for (char& c : out) {
      if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return out;
  }
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x20 || b == 0x7F) {
      out += ' ';
    } else if (b < 0x80) {
      out += static_cast<char>(b);
    } else if (b < 0xA0) {
      const char32_t c = kHighControls[b - 0x80];
      Append(out, c != 0 ? c : 0xFFFD);
    } else {
      // From 0xA0 up, Windows-1252 bytes equal their code points: E9 is U+00E9, written as C3 A9.
      Append(out, b);
    }
  }
  return out;
}

}  // namespace platform
