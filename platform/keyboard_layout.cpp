/*
 * Samples four letter positions of SDL's key map and derives a language from them, unless an
 * override is set.
 */
#include "platform/keyboard_layout.h"

#include <SDL.h>

namespace platform {
namespace {

uint16_t forcedLanguage = 0;

}  // namespace

uint16_t LanguageFromKeyMap(const KeyMapSample& s) {
  // Any code in the Cyrillic block counts: a Russian layout has U+0439 on Q, which lies inside the
  // range.
  if (s.q >= 0x0400 && s.q <= 0x04FF) return kLanguageRussian;
  if (s.y == 'z' && s.z == 'y') return kLanguageGerman;
  if (s.q == 'a' && s.a == 'q') return kLanguageFrench;
  return kLanguageEnglishUS;
}

uint16_t KeyboardLanguage() {
  if (forcedLanguage != 0) return forcedLanguage;
  KeyMapSample sample;
  sample.q = SDL_GetKeyFromScancode(SDL_SCANCODE_Q);
  sample.a = SDL_GetKeyFromScancode(SDL_SCANCODE_A);
  sample.y = SDL_GetKeyFromScancode(SDL_SCANCODE_Y);
  sample.z = SDL_GetKeyFromScancode(SDL_SCANCODE_Z);
  return LanguageFromKeyMap(sample);
}

void OverrideKeyboardLanguage(uint16_t language) { forcedLanguage = language; }

}  // namespace platform
