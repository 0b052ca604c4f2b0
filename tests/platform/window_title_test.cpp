#include "platform/text/window_title.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowTitle, OnlyValidUtf8ReachesTheDesktop) {
  struct Case {
    const char* text;
    const char* title;
  };
  const Case cases[] = {
      {"Tarnvik", "Tarnvik"},
      {"Pyramide \xC3\xA0 Moscou", "Pyramide \xC3\xA0 Moscou"},       // UTF-8 already
      {"Billard \xE0 trois", "Billard \xC3\xA0 trois"},                // Windows-1252 a-grave
      {"\x80 \x99 \x9F", "\xE2\x82\xAC \xE2\x84\xA2 \xC5\xB8"},        // euro, trade mark, Y diaeresis
      {"\x81\x8D\x8F\x90\x9D", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut \xC3", "cut \xC3\x83"},                                    // a lead byte at the end
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},                // a surrogate is not UTF-8
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                                // an overlong '/'
      {"\xF4\x90\x80\x80", "\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC"},  // above U+10FFFF
      {"tab\there\nline", "tab here line"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::WindowTitleText(c.text), c.title) << c.text;
  }
  EXPECT_EQ(platform::WindowTitleText(nullptr), "");
}

}  // namespace
