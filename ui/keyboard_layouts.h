// The edit box's key tables: scan codes to characters for the three kinds of
// keyboard layout the game tells apart (Russian, German, all others), in the
// 8-bit code page of each (Windows-1251 letters for Russian, Windows-1252
// umlauts for German).
#pragma once

#include <cstdint>

namespace ui {

// Codes for the editing keys, above any character byte.
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyHome = 336;
inline constexpr int kKeyEnd = 335;
inline constexpr int kKeyLeft = 337;
inline constexpr int kKeyRight = 339;
inline constexpr int kKeyDelete = 346;

// Scan codes the edit box treats specially.
inline constexpr int kScanLeftShift = 42;
inline constexpr int kScanRightShift = 54;
inline constexpr int kScanCapsLock = 58;
inline constexpr int kScanEnter = 28;
inline constexpr int kScanKeypadEnter = 156;

class KeyboardLayout {
 public:
  virtual ~KeyboardLayout() = default;
  // The character byte or editing code of a scan code, or 0 when the key
  // types nothing (Enter included: the edit box handles it before).
  int Translate(int scanCode, bool shift) const;

 protected:
  // The layout's own letter, or 0 to fall back on the shared keys.
  virtual int Letter(int scanCode, bool shift) const = 0;
};

// Letters as printed on a US keyboard.
class OtherLayout : public KeyboardLayout {
 protected:
  int Letter(int scanCode, bool shift) const override;
};

// QWERTZ with the umlaut keys.
class GermanLayout : public KeyboardLayout {
 protected:
  int Letter(int scanCode, bool shift) const override;
};

// JCUKEN Cyrillic.
class RussianLayout : public KeyboardLayout {
 protected:
  int Letter(int scanCode, bool shift) const override;
};

// The class for a 16-bit language identifier: 1049 Russian; German as
// spoken in Germany, Switzerland, Austria, Luxembourg and Liechtenstein;
// every other language the other class. The objects live for the program.
const KeyboardLayout& LayoutForLanguage(uint16_t language);

// The 8-bit code page a language's layout types letters in: Windows-1251
// for Russian, Windows-1252 for every other.
int CodePageForLanguage(uint16_t language);

// The code page the player's own text (names, chat lines, save names) is
// drawn in: the one the player last typed a letter above 127 in during this
// run, else the current keyboard layout's. Stored texts carry no code page,
// so this is the best the program knows.
int PlayerCodePage();
// The edit box reports the code page of each letter above 127 it types;
// 0 forgets what was typed (tests).
void NoteTypedCodePage(int codePage);

}  // namespace ui
