/*
 * Turns GUID text into its binary record with one cursor that moves left to right through small
 * readers. Each reader steps past what it accepts and fails at the first mismatch, so the
 * terminating zero stops the scan inside the text. The result is built in a local and copied out
 * only after the whole text has matched, which leaves the caller's record untouched on failure.
 */
#include "platform/com/com.h"

#include <cctype>
#include <cstddef>

namespace platform {
namespace {

bool HexValue(char c, uint32_t* v) {
  if (c >= '0' && c <= '9') { *v = static_cast<uint32_t>(c - '0'); return true; }
  if (c >= 'a' && c <= 'f') { *v = static_cast<uint32_t>(c - 'a' + 10); return true; }
  if (c >= 'A' && c <= 'F') { *v = static_cast<uint32_t>(c - 'A' + 10); return true; }
  return false;
}

// Reads count hex digits at text[*pos]; false on anything else.
bool ReadHex(const char* text, size_t* pos, int count, uint32_t* out) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t digit;
    if (!HexValue(text[*pos], &digit)) return false;
    // The most significant digit comes first: "1F" gives 1, then 1 * 16 + 15 = 31.
    value = (value << 4) | digit;
    ++*pos;
  }
  *out = value;
  return true;
}

bool Expect(const char* text, size_t* pos, char c) {
  if (text[*pos] != c) return false;
  ++*pos;
  return true;
}

}  // namespace

bool ParseGuid(const char* text, GUID* out) {
  if (text == nullptr || out == nullptr) return false;
  size_t pos = 0;
  const bool braced = text[0] == '{';
  if (braced) pos = 1;
  GUID g{};
  uint32_t v;
  if (!ReadHex(text, &pos, 8, &v)) return false;
  g.Data1 = v;
  if (!Expect(text, &pos, '-') || !ReadHex(text, &pos, 4, &v)) return false;
  g.Data2 = static_cast<uint16_t>(v);
  if (!Expect(text, &pos, '-') || !ReadHex(text, &pos, 4, &v)) return false;
  g.Data3 = static_cast<uint16_t>(v);
  if (!Expect(text, &pos, '-')) return false;
  for (int i = 0; i < 8; ++i) {
    // The last dash falls after two bytes of Data4.
    if (i == 2 && !Expect(text, &pos, '-')) return false;
    if (!ReadHex(text, &pos, 2, &v)) return false;
    g.Data4[i] = static_cast<uint8_t>(v);
  }
  if (braced && !Expect(text, &pos, '}')) return false;
  if (text[pos] != '\0') return false;
  *out = g;
  return true;
}

}  // namespace platform
