/*
 * Turns a scan code and the Shift state into a character byte or editing code. Translate first
 * handles the keys that the layouts share and passes the rest to the virtual Letter, which reads
 * the US rows or the Russian table. The layouts hold no state, so LayoutForLanguage returns
 * references to three constant objects. The code page functions tell which 8-bit set such bytes
 * belong to, with the last reported page going before the keyboard's.
 */
#include "ui/keyboard_layouts.h"

#include "platform/font/glyph_font.h"
#include "platform/keyboard_layout.h"

namespace ui {
namespace {

// Rows of the US letter block by scan code: 16-27, 30-40, 44-52.
struct Row {
  int firstScan;
  const char* plain;
  const char* shifted;
};
constexpr Row kUsRows[] = {
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'", "ASDFGHJKL:\""},
    {44, "zxcvbnm,.", "ZXCVBNM<>"},
};

// The offset may be negative or past the row's end; it is only compared with positions inside the
// text, so a code between rows finds nothing and gives 0. Scan code 18 is offset 2 in the first
// row: 'e', or 'E' with Shift.
int FromRows(const Row* rows, int count, int scanCode, bool shift) {
  for (int r = 0; r < count; ++r) {
    const char* text = shift ? rows[r].shifted : rows[r].plain;
    int i = scanCode - rows[r].firstScan;
    for (int k = 0; text[k] != 0; ++k) {
      if (k == i) return static_cast<unsigned char>(text[k]);
    }
  }
  return 0;
}

// Windows-1251 lower-case letters; the capital is 32 below each.
struct Cyrillic {
  int scan;
  int lower;
};
// Scan code 16 types 233, or 201 with Shift.
constexpr Cyrillic kRussian[] = {
    {16, 233}, {17, 246}, {18, 243}, {19, 234}, {20, 229}, {21, 237}, {22, 227}, {23, 248},
    {24, 249}, {25, 231}, {26, 245}, {27, 250}, {30, 244}, {31, 251}, {32, 226}, {33, 224},
    {34, 239}, {35, 240}, {36, 238}, {37, 235}, {38, 228}, {39, 230}, {40, 253}, {44, 255},
    {45, 247}, {46, 241}, {47, 236}, {48, 232}, {49, 242}, {50, 252}, {51, 225}, {52, 254},
};

const OtherLayout theOther;
const GermanLayout theGerman;
const RussianLayout theRussian;

}  // namespace

int KeyboardLayout::Translate(int scanCode, bool shift) const {
  // Digits 1-9, 0 on scan codes 2-11; Shift on 7 types 7 again.
  static const char kDigits[] = "1234567890";
  static const char kDigitsShifted[] = "!@#$%^7*()";
  if (scanCode >= 2 && scanCode <= 11) {
    return static_cast<unsigned char>((shift ? kDigitsShifted : kDigits)[scanCode - 2]);
  }
  // These cases come before Letter, so a layout cannot give the keys another meaning: scan code 53
  // types '/' in Russian too.
  switch (scanCode) {
    case 1: return kKeyEsc;
    case 14: return kKeyBackspace;
    case 199: return kKeyHome;
    case 207: return kKeyEnd;
    case 203: return kKeyLeft;
    case 205: return kKeyRight;
    case 211: return kKeyDelete;
    case 53: return shift ? '?' : '/';
    case 57: return ' ';
    default: break;
  }
  return Letter(scanCode, shift);
}

int OtherLayout::Letter(int scanCode, bool shift) const {
  return FromRows(kUsRows, 3, scanCode, shift);
}

// The listed keys also exist in the US rows, so they must be caught before FromRows: scan code 21
// would otherwise type 'y' instead of 'z'.
int GermanLayout::Letter(int scanCode, bool shift) const {
  switch (scanCode) {
    case 21: return shift ? 'Z' : 'z';
    case 44: return shift ? 'Y' : 'y';
    case 26: return shift ? 220 : 252;  // U umlaut
    case 39: return shift ? 214 : 246;  // O umlaut
    case 40: return shift ? 196 : 228;  // A umlaut
    default: return FromRows(kUsRows, 3, scanCode, shift);
  }
}

int RussianLayout::Letter(int scanCode, bool shift) const {
  for (const auto& c : kRussian) {
    if (c.scan == scanCode) return shift ? c.lower - 32 : c.lower;
  }
  return 0;
}

// The whole identifier is compared, not just its primary language, so a German variant that is not
// listed gets theOther.
const KeyboardLayout& LayoutForLanguage(uint16_t language) {
  switch (language) {
    case platform::kLanguageRussian: return theRussian;
    case platform::kLanguageGerman:  // Germany
    case 2055:                       // Switzerland
    case 3079:                       // Austria
    case 4103:                       // Luxembourg
    case 5127:                       // Liechtenstein
      return theGerman;
    default: return theOther;
  }
}

int CodePageForLanguage(uint16_t language) {
  return language == platform::kLanguageRussian ? platform::kCodePageCyrillic
                                                : platform::kCodePageWestern;
}

namespace {
int typedCodePage = 0;  // none typed yet
}  // namespace

int PlayerCodePage() {
  return typedCodePage != 0 ? typedCodePage : CodePageForLanguage(platform::KeyboardLanguage());
}

void NoteTypedCodePage(int codePage) { typedCodePage = codePage; }

}  // namespace ui
