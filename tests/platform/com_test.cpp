/*
 * Checks GUID text parsing and the HRESULT success and failure macros.
 */
#include <gtest/gtest.h>

#include "platform/com/com.h"

namespace {

TEST(Com, ParseGuid) {
  GUID g{};
  ASSERT_TRUE(platform::ParseGuid("{87095342-6EE0-4836-910D-B88200355A1E}", &g));
  const GUID expected = {0x87095342, 0x6EE0, 0x4836, {0x91, 0x0D, 0xB8, 0x82, 0x00, 0x35, 0x5A, 0x1E}};
  EXPECT_EQ(g, expected);
  // Braces are optional and hex digits may be lower case.
  ASSERT_TRUE(platform::ParseGuid("00000001-0000-0000-c000-000000000046", &g));
  EXPECT_EQ(g, IID_IClassFactory);
  EXPECT_NE(g, IID_IUnknown);
  // In order: empty, unclosed brace, missing last hyphen, a non-hex digit, trailing text.
  const char* bad[] = {"", "{87095342-6EE0-4836-910D-B88200355A1E", "87095342-6EE0-4836-910DB88200355A1E",
                       "{87095342-6EE0-4836-910D-B88200355A1G}", "{87095342-6EE0-4836-910D-B88200355A1E}x"};
  for (const char* text : bad) EXPECT_FALSE(platform::ParseGuid(text, &g)) << text;
  EXPECT_FALSE(platform::ParseGuid(nullptr, &g));
}

TEST(Com, ResultHelpers) {
  EXPECT_TRUE(SUCCEEDED(S_OK));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_FAIL));
  // HRESULT is signed, so the cast allows comparison with the unsigned bit pattern.
  EXPECT_EQ(static_cast<uint32_t>(E_FAIL), 0x80004005u);
  EXPECT_EQ(static_cast<uint32_t>(E_NOINTERFACE), 0x80004002u);
}

}  // namespace
