/*
 * Tests the menu's XML reader from three sides: lookups in a good text, refusal of broken texts,
 * and loading from disk. The lookup tests share a fixture that parses kMenu and publishes the tree
 * through the global core::TheMenuXml, which the GetMenu functions read. Outputs are filled with a
 * marker value before most lookups, so a test can tell "left alone" from "written". The file tests
 * add path matching and the refusal of anything but a regular file of limited size.
 */
#include "core/settings_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include "platform/crand.h"
#include "test_folder.h"

using core::FixedString;
using core::XmlTree;

namespace {

// Odd on purpose: mixed line ends, blanks inside tags and around '=', bytes above 127, a bare '&',
// a repeated element and numbers out of range. The lookup tables below depend on these exact
// values, and the mangling test uses the text as its starting point.
const char kMenu[] =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
    "<Menu>\r\n"
    "  <ApplicationName Caption=\"Tarnvik\"/>\r\n"
    "  < Interface\n >\n"
    "    <Hint FontName=\"Arial\" FontSize=\"14\" Color=\"#FFFFFF\"/>\n"
    "    <NewGame>\n"
    "      <PlayerMenu>\n"
    "        <EditNamePlayer1 DefaultValue=\"Player  One\" \n\t Caption =\n \"Name\"\t/>\n"
    "        <EditNamePlayer2 DefaultValue=\"Spieler \xE4\xF6\xFC\" Caption=\"x&y\"/>\n"
    "      </PlayerMenu>\n"
    "    </NewGame>\n"
    "    <Twin Caption=\"first\"/>\n"
    "    <Twin Caption=\"second\"/>\n"
    "    <Empty></Empty>\n"
    "    <Colours Black=\"#000000\" Alpha=\"#80112233\" Bad=\"#zz\" Blank=\"\" "
    "Big=\"#123456789AB\"/>\n"
    "    <Numbers Plain=\"42\" Negative=\"-7\" Junk=\"12abc\" Huge=\"99999999999\"/>\n"
    "  </Interface>\n"
    "</Menu>\n";

class SettingsTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.LoadText(kMenu)) << tree_.LastError();
    // The GetMenu functions take no tree argument and look here instead.
    core::TheMenuXml = &tree_;
  }
  // The tree dies with the fixture, so the global must not keep pointing at it.
  void TearDown() override { core::TheMenuXml = nullptr; }

  // Returns "untouched" when the lookup wrote nothing, which lets one table hold both hits and
  // misses.
  std::string Get(const char* key, const char* attribute) {
    FixedString out("untouched");
    tree_.GetString(key, attribute, &out);
    return out.CStr();
  }

  XmlTree tree_;
};

}  // namespace

// Keys start below the root element and name each level, so "Hint" alone misses and
// "Interface.Hint" hits. Names match without regard to case, values keep their spaces and raw
// bytes, and the last of two equal elements wins. An empty key or an empty part between dots finds
// nothing.
TEST_F(SettingsTree, StringLookups) {
  struct Case {
    const char* key;
    const char* attribute;
    const char* value;
  } cases[] = {
      {"ApplicationName", "Caption", "Tarnvik"},
      {"applicationname", "CAPTION", "Tarnvik"},
      {"Interface.Hint", "FontName", "Arial"},
      {"Interface.NewGame.PlayerMenu.EditNamePlayer1", "DefaultValue", "Player  One"},
      {"Interface.NewGame.PlayerMenu.EditNamePlayer1", "Caption", "Name"},
      {"INTERFACE.newgame.PlayerMenu.EditNamePlayer2", "defaultvalue", "Spieler \xE4\xF6\xFC"},
      {"Interface.NewGame.PlayerMenu.EditNamePlayer2", "Caption", "x&y"},
      {"Interface.Twin", "Caption", "second"},
      {"Interface.Missing", "Caption", "untouched"},
      {"Interface.Hint", "Missing", "untouched"},
      {"Interface.Empty.Child", "Caption", "untouched"},
      {"Hint", "FontName", "untouched"},
      {"", "Caption", "untouched"},
      {"Interface..Hint", "FontName", "untouched"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get(c.key, c.attribute), c.value) << c.key << " " << c.attribute;
  }
}

// Numbers are read up to the first character that does not fit, so "12abc" gives 12, and too large
// a number stops at 2147483647.
TEST_F(SettingsTree, IntAndColourGetters) {
  struct IntCase {
    const char* attribute;
    int found;
    int value;
  } ints[] = {
      {"Plain", 1, 42},        {"Negative", 1, -7}, {"Junk", 1, 12},
      {"Huge", 1, 2147483647}, {"Missing", 0, 0},
  };
  for (const IntCase& c : ints) {
    // The marker shows that a missing number is written as 0, whereas a missing colour below
    // leaves its output alone.
    int value = 1234;
    EXPECT_EQ(core::GetMenuInt("Interface.Numbers", c.attribute, &value), c.found) << c.attribute;
    EXPECT_EQ(value, c.value) << c.attribute;
  }
  struct ColourCase {
    const char* key;
    const char* attribute;
    int found;
    uint32_t value;
  } colours[] = {
      {"Interface.Hint", "Color", 1, 0xFFFFFFFFu},
      {"Interface.Colours", "Black", 1, 0xFF000000u},
      {"Interface.Colours", "Alpha", 1, 0x7F112233u},
      {"Interface.Colours", "Bad", 1, 0xFF000000u},
      {"Interface.Colours", "Blank", 1, 0xFF000000u},
      {"Interface.Colours", "Big", 1, 0xFEFFFFFFu},
      {"Interface.Colours", "Missing", 0, 0x12345678u},
  };
  // The results equal the hex number plus 0xFF000000, modulo 2^32. "#FFFFFF" becomes 0xFFFFFFFF,
  // and "#80112233" becomes 0x7F112233, since 0x80 + 0xFF is 0x17F and the carry is lost.
  // Unreadable or blank text counts as 0, giving opaque black, while "Big" stops at 0xFFFFFFFF
  // before the addition and ends as 0xFEFFFFFF.
  for (const ColourCase& c : colours) {
    uint32_t value = 0x12345678u;
    EXPECT_EQ(core::GetMenuColour(c.key, c.attribute, &value), c.found) << c.attribute;
    EXPECT_EQ(value, c.value) << c.attribute;
  }
}

TEST_F(SettingsTree, MenuStringCopiesOnlyWhatFits) {
  // Six bytes hold five characters and the terminator, so "Player  One" is cut to "Playe" and
  // still reported as found.
  char small[6] = "empty";
  EXPECT_EQ(
      core::GetMenuString("Interface.NewGame.PlayerMenu.EditNamePlayer1", "DefaultValue", small),
      1);
  EXPECT_STREQ(small, "Playe");
  char kept[8] = "kept";
  EXPECT_EQ(core::GetMenuString("Interface.Nothing", "Caption", kept), 0);
  EXPECT_STREQ(kept, "kept");
  FixedString caption;
  EXPECT_EQ(core::GetMenuString("ApplicationName", "Caption", &caption), 1);
  EXPECT_STREQ(caption.CStr(), "Tarnvik");

  // With no menu published, the getter must report "not found" and write 0 instead of following
  // the null pointer.
  core::TheMenuXml = nullptr;
  int value = 5;
  EXPECT_EQ(core::GetMenuInt("Interface.Numbers", "Plain", &value), 0);
  EXPECT_EQ(value, 0);
}

TEST(SettingsTreeErrors, BrokenTextsGiveAnErrorAndAnEmptyTree) {
  const char* broken[] = {
      "",
      "<?xml?>",
      "<?xml?><Menu><A x=\"1\"/>",       // no closing tag
      "<?xml?><Menu><A></B></Menu>",     // wrong closing tag
      "<?xml?><Menu><A x=\"1/></Menu>",  // no closing quote inside the tag
      "<?xml?><Menu><A x=1/></Menu>",    // unquoted value
      "<?xml?><Menu><A x/></Menu>",      // no '='
      "<?xml?><Menu><A x=\"1\"",         // tag never ends
      "<?xml?><Menu></Menu",
  };
  // Each text must fail in full: a message is set, and no elements read before the error stay
  // behind. That is why the lookup of A.x misses even where the text contains it.
  for (const char* text : broken) {
    XmlTree tree;
    EXPECT_FALSE(tree.LoadText(text)) << text;
    EXPECT_FALSE(tree.LastError().empty()) << text;
    EXPECT_TRUE(tree.Empty());
    FixedString out("same");
    EXPECT_EQ(tree.GetString("A", "x", &out), 0);
    EXPECT_STREQ(out.CStr(), "same");
  }
}

// 100000 open tags must end in an ordinary false. A parser that recursed once per level without a
// limit could run out of stack first.
TEST(SettingsTreeErrors, DeepNestingIsRefused) {
  std::string text = "<?xml?><Menu>";
  for (int i = 0; i < 100000; ++i) {
    text += "<a>";
  }
  XmlTree tree;
  EXPECT_FALSE(tree.LoadText(text));
}

// Text between elements is skipped, and an element without attributes does not disturb the one
// after it.
TEST(SettingsTreeErrors, SelfClosingWithoutAttributesAndTextBetweenTags) {
  XmlTree tree;
  ASSERT_TRUE(tree.LoadText("<?xml?><Menu><Alone/>stray text<B c=\"d\"/></Menu>"))
      << tree.LastError();
  FixedString out;
  EXPECT_EQ(tree.GetString("B", "c", &out), 1);
  EXPECT_STREQ(out.CStr(), "d");
}

TEST(SettingsTreeErrors, MangledMenusNeverCrash) {
  // Cut, flipped and duplicated bytes at fixed pseudo-random places.
  platform::CRandom random(7);
  // Every round starts from this unharmed copy, so damage does not pile up, and the fixed seed
  // repeats the same edits on each run.
  const std::string original = kMenu;
  // The braces add no terminator, so sizeof counts exactly the nine bytes listed, the zero byte
  // among them.
  const char bytes[] = {'<', '>', '/', '"', '=', ' ', '\n', 'a', '\0'};
  for (int round = 0; round < 2000; ++round) {
    std::string text = original;
    int edits = 1 + random.Next() % 4;
    // Stops once the text is empty, as the modulo by its size below would divide by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      size_t at = static_cast<size_t>(random.Next()) % text.size();
      switch (random.Next() % 3) {
        case 0:
          // Removes up to 7 bytes. The position lies inside the text, and erase and substr both
          // stop at its end, so neither can run over.
          text.erase(at, static_cast<size_t>(random.Next() % 8));
          break;
        case 1:
          text[at] = bytes[random.Next() % static_cast<int>(sizeof bytes)];
          break;
        default:
          text.insert(at, text.substr(at, static_cast<size_t>(random.Next() % 16)));
          break;
      }
    }
    XmlTree tree;
    bool loaded = tree.LoadText(text);
    // A damaged text may still parse; what must hold is that success and an empty error text go
    // together.
    EXPECT_EQ(loaded, tree.LastError().empty());
    FixedString out;
    // The result does not matter here. The call makes the lookup walk whatever tree came out of
    // the damaged text.
    tree.GetString("Interface.NewGame.PlayerMenu.EditNamePlayer1", "DefaultValue", &out);
  }
}

using SettingsFile = TestFolder;

// Name and request differ in case and separator, so this works only if Load maps the path first.
TEST_F(SettingsFile, LoadReadsThroughTheResolver) {
  WriteFile("Data/Menu.xml", kMenu);
  XmlTree tree;
  ASSERT_TRUE(tree.Load("data\\menu.xml")) << tree.LastError();
  FixedString out;
  EXPECT_EQ(tree.GetString("ApplicationName", "Caption", &out), 1);
  EXPECT_STREQ(out.CStr(), "Tarnvik");
}

TEST_F(SettingsFile, MissingOrBrokenFileIsAnError) {
  XmlTree tree;
  EXPECT_FALSE(tree.Load("data\\menu.xml"));
  // The message names the file; the second failure on the same tree must then replace it with the
  // parser's own complaint.
  EXPECT_NE(tree.LastError().find("menu.xml"), std::string::npos);
  WriteFile("data/menu.xml", "<?xml?><Menu><A>");
  EXPECT_FALSE(tree.Load("data\\menu.xml"));
  EXPECT_NE(tree.LastError().find("closing tag"), std::string::npos) << tree.LastError();
}

TEST_F(SettingsFile, OnlyARegularFileOfSaneSizeIsRead) {
  std::filesystem::create_directories("data");
  ASSERT_EQ(::mkfifo("data/menu.xml", 0600), 0);
  // Bounded: were the read to wait on the FIFO, opening it for writing
  // after the wait ends it.
  auto loading = std::async(std::launch::async, [] {
    XmlTree tree;
    return tree.Load("data\\menu.xml") ? std::string() : tree.LastError();
  });
  const bool finished = loading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Needed before the assertion can return: the destructor of a future from std::async waits for
  // its task, so a reader still stuck would hang the test there.
  if (!finished) std::ofstream("data/menu.xml") << "unblock";
  ASSERT_TRUE(finished) << "reading menu.xml waited on a FIFO";
  EXPECT_NE(loading.get().find("not a regular file"), std::string::npos);

  struct Case {
    const char* what;
    std::function<void()> make;
    const char* error;
  };
  const Case cases[] = {
      {"link to an endless device",
       [] { std::filesystem::create_symlink("/dev/zero", "data/menu.xml"); }, "not a regular file"},
      {"larger than any menu",
       [] {
         WriteFile("data/menu.xml", "<Menu>");
         // Grows the file to 4194305 bytes, one more than 4 MiB, without writing them out.
         std::filesystem::resize_file("data/menu.xml", (4u << 20) + 1);
       },
       "too large"},
      {"folder", [] { std::filesystem::create_directories("data/menu.xml"); },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    // Clears what the previous case left, at first the FIFO. A link is removed itself, not the
    // device it points to.
    std::filesystem::remove_all("data/menu.xml");
    c.make();
    XmlTree tree;
    EXPECT_FALSE(tree.Load("data\\menu.xml")) << c.what;
    EXPECT_NE(tree.LastError().find(c.error), std::string::npos)
        << c.what << ": " << tree.LastError();
  }
  std::filesystem::remove_all("data/menu.xml");
  // A link to a regular file is accepted. The target is absolute because a relative one would be
  // looked up from data/, where the link lies.
  std::filesystem::create_symlink(std::filesystem::absolute("real.xml"), "data/menu.xml");
  WriteFile("real.xml", kMenu);
  XmlTree tree;
  EXPECT_TRUE(tree.Load("data\\menu.xml")) << tree.LastError();
}

TEST(RealMenu, TheShippedMenuParses) {
  std::ifstream in(TARNVIK_SOURCE_DIR "/data/menu.xml", std::ios::binary);
  // Reads the raw text apart from the parser, so the next check can look for a second tag after
  // the first '>'. A file that cannot be opened gives empty text and fails there too.
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // An empty or element-less menu is a broken build, not a reason to skip.
  ASSERT_NE(text.find('<', text.find('>')), std::string::npos) << "the shipped menu has no elements";
  XmlTree tree;
  ASSERT_TRUE(tree.Load(TARNVIK_SOURCE_DIR "/data/menu.xml")) << tree.LastError();
  FixedString caption;
  EXPECT_EQ(tree.GetString("ApplicationName", "Caption", &caption), 1);
  EXPECT_STREQ(caption.CStr(), "Tarnvik");
}
