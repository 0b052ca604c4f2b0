// The keyboard language read from the key map.
#include <gtest/gtest.h>

#include "platform/keyboard_layout.h"

namespace {

struct MapCase {
  const char* name;
  // The characters found on the Q, A, Y and Z positions, in that order; the German row differs
  // from the US one only in its swapped last two.
  platform::KeyMapSample sample;
  uint16_t language;
};

TEST(KeyboardLayout, LanguageFollowsTheKeyMap) {
  const MapCase cases[] = {
      {"US QWERTY", {'q', 'a', 'y', 'z'}, platform::kLanguageEnglishUS},
      {"German QWERTZ", {'q', 'a', 'z', 'y'}, platform::kLanguageGerman},
      {"French AZERTY", {'a', 'q', 'y', 'w'}, platform::kLanguageFrench},
      {"Russian", {0x0439, 0x0444, 0x043D, 0x044F}, platform::kLanguageRussian},
      {"Dvorak is none of the three", {'\'', 'a', 'f', ';'}, platform::kLanguageEnglishUS},
      {"Unknown keys", {0, 0, 0, 0}, platform::kLanguageEnglishUS},
      {"Cyrillic only on Y stays US", {'q', 'a', 0x043D, 'z'}, platform::kLanguageEnglishUS},
  };
  // The last row shows that one match is not enough: 0x043D is also the third character of the
  // Russian row, but with Latin letters around it the answer stays US.
  for (const auto& c : cases) EXPECT_EQ(platform::LanguageFromKeyMap(c.sample), c.language) << c.name;
}

TEST(KeyboardLayout, DefaultKeyMapIsUsAndOverrideWins) {
  // No window system here: the default key map is the US one.
  EXPECT_EQ(platform::KeyboardLanguage(), platform::kLanguageEnglishUS);
  platform::OverrideKeyboardLanguage(platform::kLanguageRussian);
  EXPECT_EQ(platform::KeyboardLanguage(), platform::kLanguageRussian);
  // Zero takes the override away again. It persists between calls, so leaving it set would change
  // what later callers read.
  platform::OverrideKeyboardLanguage(0);
  EXPECT_EQ(platform::KeyboardLanguage(), platform::kLanguageEnglishUS);
}

}  // namespace
