#pragma once
// Which keyboard layout the player types on, as a 16-bit language
// identifier (the Windows numbering the edit box's key tables are keyed by).
// Read from the key map of the window system, so a layout switched while
// the program runs is seen on the next call. Main thread only.

#include <cstdint>

namespace platform {

inline constexpr uint16_t kLanguageGerman = 1031;
inline constexpr uint16_t kLanguageEnglishUS = 1033;
inline constexpr uint16_t kLanguageFrench = 1036;
inline constexpr uint16_t kLanguageRussian = 1049;

// What the key map yields for a few keys named by their US position:
// key codes, which are Unicode code points for keys that type a character.
struct KeyMapSample {
  int32_t q = 'q';
  int32_t a = 'a';
  int32_t y = 'y';
  int32_t z = 'z';
};

// The language a key map belongs to: Cyrillic on Q is Russian, Y and Z
// swapped is German, A on Q is French, anything else English (US).
uint16_t LanguageFromKeyMap(const KeyMapSample& sample);

// The language of the current keyboard layout. Before the window system is
// up this is the default key map's, English (US).
uint16_t KeyboardLanguage();

// Tests and tools: KeyboardLanguage() answers `language` from now on;
// 0 goes back to reading the key map.
void OverrideKeyboardLanguage(uint16_t language);

}  // namespace platform
