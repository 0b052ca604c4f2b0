// The edit box's key tables for the three layout classes.
#include <gtest/gtest.h>

#include "platform/keyboard_layout.h"
#include "ui/keyboard_layouts.h"

namespace {

// Checks that a language id and a keyboard scan code give the expected character or editing-key
// code, with and without Shift. Both tests take the same path: LayoutForLanguage picks a layout
// from the id, and Translate looks the key up in it.
constexpr uint16_t kUs = platform::kLanguageEnglishUS;
constexpr uint16_t kDe = platform::kLanguageGerman;
constexpr uint16_t kRu = platform::kLanguageRussian;
// French stands for a language with no table of its own: scan 16 is expected to give 'q' as on the
// US layout, not the 'a' of a French keyboard.
constexpr uint16_t kFr = platform::kLanguageFrench;

struct KeyCase {
  uint16_t language;
  int scan;
  bool shift;
  // Holds a character's byte value or an editing-key code, and 0 when the key types nothing.
  int expected;
};

TEST(KeyboardLayouts, ScanCodesTypeTheLayoutsCharacters) {
  // Bytes above 127 depend on the language's code page: 220 is U with umlaut for German scan 26,
  // but the Cyrillic soft sign for Russian scan 50.
  const KeyCase cases[] = {
      // Letters by layout.
      {kUs, 16, false, 'q'}, {kUs, 16, true, 'Q'}, {kFr, 16, false, 'q'},
      {kDe, 21, false, 'z'}, {kDe, 44, false, 'y'}, {kDe, 21, true, 'Z'}, {kUs, 21, false, 'y'},
      {kDe, 26, false, 252}, {kDe, 26, true, 220}, {kDe, 39, false, 246}, {kDe, 40, true, 196},
      {kUs, 26, false, '['}, {kUs, 26, true, '{'}, {kUs, 40, true, '"'}, {kDe, 27, true, '}'},
      {kRu, 16, false, 233}, {kRu, 16, true, 201}, {kRu, 44, false, 255}, {kRu, 44, true, 223},
      {kRu, 52, false, 254}, {kRu, 50, true, 220}, {kRu, 53, false, '/'}, {kRu, 53, true, '?'},
      // Digits and their shifted signs are the same everywhere; Shift+7 stays 7.
      {kUs, 3, true, '@'}, {kDe, 3, true, '@'}, {kRu, 3, true, '@'}, {kUs, 8, true, '7'},
      {kRu, 11, false, '0'}, {kUs, 10, true, '('},
      // Editing keys.
      {kRu, 1, false, ui::kKeyEsc}, {kDe, 14, true, ui::kKeyBackspace},
      {kUs, 199, false, ui::kKeyHome}, {kUs, 207, false, ui::kKeyEnd},
      {kUs, 203, false, ui::kKeyLeft}, {kUs, 205, false, ui::kKeyRight},
      {kUs, 211, false, ui::kKeyDelete}, {kRu, 57, true, ' '},
      // Keys that type nothing.
      {kUs, 28, false, 0}, {kUs, 156, false, 0}, {kUs, 12, false, 0}, {kUs, 41, false, 0},
      {kUs, 15, false, 0}, {kUs, 59, false, 0}, {kUs, 255, false, 0}, {kRu, 12, false, 0},
      {kUs, -1, false, 0}, {kUs, 1000, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::LayoutForLanguage(c.language).Translate(c.scan, c.shift), c.expected)
        << "language " << c.language << " scan " << c.scan << " shift " << c.shift;
  }
}

TEST(KeyboardLayouts, GermanSpeakingCountriesShareTheGermanTable) {
  // The low ten bits of a Windows language id name the language and the higher bits the country:
  // 1031 is 0x0407 and 2055 is 0x0807, both language 7.
  for (uint16_t language : {1031, 2055, 3079, 4103, 5127}) {
    EXPECT_EQ(ui::LayoutForLanguage(language).Translate(21, false), 'z') << language;
  }
  for (uint16_t language : {1033, 1036, 1040, 0}) {
    EXPECT_EQ(ui::LayoutForLanguage(language).Translate(21, false), 'y') << language;
  }
}

}  // namespace
