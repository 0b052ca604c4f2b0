/*
 * Checks how names with backslashes and any letter case are mapped to files on a case-sensitive
 * disk. Each test creates files, resolves a differently spelt name and compares the resulting
 * path. ResolvePath yields a path even for absent files, ResolveInside may refuse a name, and
 * OpenFile goes through the same matching.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "test_folder.h"

using PathResolver = TestFolder;

TEST_F(PathResolver, MatchesEachComponentWithoutCase) {
  WriteFile("data/Textures/Game/Balls/ball00.jpg", "x");
  WriteFile("data/menu.xml", "x");
  struct Case {
    const char* name;
    const char* resolved;
  } cases[] = {
      {"data\\menu.xml", "data/menu.xml"},
      {"DATA\\MENU.XML", "data/menu.xml"},
      {"Data\\Textures\\GAME\\Balls\\BALL00.jpg", "data/Textures/Game/Balls/ball00.jpg"},
      {"data/textures/game/balls/ball00.JPG", "data/Textures/Game/Balls/ball00.jpg"},
      {"Data\\Save\\New.sav", "data/Save/New.sav"},  // absent parts keep their spelling
      {"data\\TEXTURES\\missing\\a.tga", "data/Textures/missing/a.tga"},
      {".\\data\\MENU.xml", "data/menu.xml"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ResolvePath(c.name), c.resolved) << c.name;
  }
}

// An exact match wins at each component. Without one, the smallest name in byte order is taken:
// for "SAVE" both "Save" and "save" fit, and 'S' sorts before 's'.
TEST_F(PathResolver, PrefersTheExactNameAndThenTheSmallest) {
  WriteFile("Save/a.sav", "1");
  WriteFile("save/A.sav", "2");
  EXPECT_EQ(platform::ResolvePath("save\\A.sav"), "save/A.sav");
  EXPECT_EQ(platform::ResolvePath("SAVE\\a.SAV"), "Save/a.sav");
}

// Refused are empty names, absolute paths, drive letters and ".." as a whole component. Dots
// within a longer name are fine.
TEST_F(PathResolver, OutsideNamesStayInsideTheFolder) {
  WriteFile("Save/Game1.sav", "x");
  struct Case {
    const char* name;
    bool accepted;
    const char* resolved;
  } cases[] = {
      {"game1.sav", true, "Save/Game1.sav"},
      {"new game.sav", true, "Save/new game.sav"},
      {"..\\secret", false, ""},
      {"a/../../b", false, ""},
      {"../x", false, ""},
      {"/etc/passwd", false, ""},
      {"\\etc\\passwd", false, ""},
      {"C:\\boot.ini", false, ""},
      {"", false, ""},
      {"..", false, ""},
      {"dots..are.fine", true, "Save/dots..are.fine"},
  };
  for (const Case& c : cases) {
    auto resolved = platform::ResolveInside("save", c.name);
    EXPECT_EQ(resolved.has_value(), c.accepted) << c.name;
    // Guards the dereference: a wrongly refused name is already reported above and has no value to
    // compare.
    if (resolved && c.accepted) {
      EXPECT_EQ(*resolved, c.resolved);
    }
  }
  // The explicit length keeps the zero byte in the string; from the literal alone it would be just
  // "a".
  EXPECT_FALSE(platform::ResolveInside("", std::string("a\0b", 3)).has_value());
}

TEST_F(PathResolver, OpenFileUsesTheResolver) {
  WriteFile("Data/Menu.XML", "hello");
  FILE* file = platform::OpenFile("data\\menu.xml", "rb");
  ASSERT_NE(file, nullptr);
  // Zero-filled, so the 5 bytes read are followed by a terminator for the string comparison.
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, 5, file), 5u);
  std::fclose(file);
  EXPECT_STREQ(text, "hello");
}
