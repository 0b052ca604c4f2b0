// Each screen's store step changes only its own fields of the settings
// record; the game selection stores module index and table id, not rows.
#include <gtest/gtest.h>

#include <cstring>

#include "screens/menu_choices.h"

using namespace screens;

namespace {

// A record with every byte set, so a changed field shows.
core::ConfigRecord Filled() {
  core::ConfigRecord r;
  // The fill gives untouched fields a known value, so a write shows unless it stores the byte 0x5A
  // itself. The cast to void* silences the compiler's warning about memset on a class type.
  std::memset(static_cast<void*>(&r), 0x5A, sizeof r);
  return r;
}

// Byte ranges [from, to) that differ between two records.
std::vector<std::pair<size_t, size_t>> Changed(const core::ConfigRecord& a,
                                               const core::ConfigRecord& b) {
  const auto* x = reinterpret_cast<const uint8_t*>(&a);
  const auto* y = reinterpret_cast<const uint8_t*>(&b);
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t i = 0; i < sizeof a; ++i) {
    if (x[i] == y[i]) continue;
    // A differing byte right behind the last range extends it instead of opening a new one: bytes
    // 4, 5, 6 and 9 give {4, 7} and {9, 10}.
    if (!out.empty() && out.back().second == i)
      out.back().second = i + 1;
    else
      out.push_back({i, i + 1});
  }
  return out;
}

// Each changed range has to lie inside a single allowed range; allowed ranges that touch are not
// joined, so a change of {10, 20} fails against {{0, 15}, {15, 30}}. An empty list of changes
// passes, so this limits a change but does not prove that one happened.
bool Within(const std::vector<std::pair<size_t, size_t>>& changed,
            std::initializer_list<std::pair<size_t, size_t>> allowed) {
  for (auto [from, to] : changed) {
    bool inside = false;
    for (auto [a, b] : allowed) inside |= from >= a && to <= b;
    if (!inside) return false;
  }
  return true;
}

GameCatalog TwoFamilies() {
  GameCatalog c;
  c.familyNames = {"Pool", "Snooker"};
  c.families.resize(2);
  GameEntry e;
  e.pluginIndex = 4;
  e.tableCount = 2;
  e.tableIds[0] = 0;
  e.tableIds[1] = 1;
  c.families[0].push_back(e);
  // push_back stored a copy, so e can be reused for the second family. There the module (9) and
  // the ids (6, 7, 8) differ from the rows (0 and 0 to 2), so a row number stored by mistake
  // shows.
  e.pluginIndex = 9;
  e.tableCount = 3;
  e.tableIds[0] = 6;
  e.tableIds[1] = 7;
  e.tableIds[2] = 8;
  c.families[1].push_back(e);
  c.gameCount = 2;
  return c;
}

}  // namespace

TEST(StoreOwnFields, PlayerMenu) {
  core::ConfigRecord before = Filled(), after = before;
  PlayerChoices p;
  p.firstName = "Anna";
  p.secondName = "Boris";
  p.humanChecked = 0;
  p.master = 1;
  p.masterCaption = "Master";
  ApplyPlayerChoices(p, &after);
  EXPECT_STREQ(after.NamePlayer1.CStr(), "Anna");
  // With no person as second player, the master's caption becomes the name in play and the typed
  // "Boris" goes to NamePlayer2Human. The level is one above the master's row: row 1 gives 2.
  EXPECT_STREQ(after.NamePlayer2.CStr(), "Master");
  EXPECT_STREQ(after.NamePlayer2Human.CStr(), "Boris");
  EXPECT_EQ(after.ComputerPlays, 1);
  EXPECT_EQ(after.ComputerLevel, 2);
  // These are byte offsets into ConfigRecord, so moving a field there means changing the numbers
  // here and in the other tests.
  EXPECT_TRUE(Within(Changed(before, after), {{36, 556}, {1076, 1336}, {1604, 1612}}));
}

TEST(StoreOwnFields, PlayerMenuWithAPersonKeepsTheTypedNameAndTheLevel) {
  core::ConfigRecord r = Filled();
  r.ComputerLevel = 3;
  r.NamePlayer2Human = "Kept";
  PlayerChoices p;
  p.firstName = "A";
  p.secondName = "B";
  p.humanChecked = 1;
  ApplyPlayerChoices(p, &r);
  EXPECT_EQ(r.ComputerPlays, 0);
  EXPECT_EQ(r.ComputerLevel, 3);
  EXPECT_STREQ(r.NamePlayer2.CStr(), "B");
  EXPECT_STREQ(r.NamePlayer2Human.CStr(), "Kept");
}

TEST(StoreOwnFields, Options) {
  core::ConfigRecord before = Filled(), after = before;
  OptionsChoices o;
  o.modeRow = 2;
  o.quality = 1;
  o.soundOn = 0;
  // The fractions are deliberate: 1234.7 has to be cut to 1234, not rounded to 1235.
  o.soundSlider = 7000.9f;
  o.musicSlider = 1234.7f;
  // Writing 800 + row into the record shows which row the callback was given: row 2 gives 802.
  ApplyOptionsChoices(o, &after, [](int row, core::ConfigRecord* r) {
    r->DisplayWidth = 800 + static_cast<uint32_t>(row);
  });
  EXPECT_EQ(after.DisplayWidth, 802u);
  EXPECT_EQ(after.Quality, 1);
  EXPECT_EQ(after.SoundOn, 0);
  EXPECT_EQ(after.SoundVolume, -2000);
  EXPECT_EQ(after.MusicVolume, 1234);
  EXPECT_TRUE(Within(Changed(before, after), {{0, 16}, {20, 36}}));
  core::ConfigRecord noMode = before;
  // If the callback ran in spite of row -1, its width would show as a change outside bytes 20 to
  // 35.
  o.modeRow = -1;
  ApplyOptionsChoices(o, &noMode, [](int, core::ConfigRecord* r) { r->DisplayWidth = 1; });
  EXPECT_TRUE(Within(Changed(before, noMode), {{20, 36}})) << "no row keeps the stored mode";
}

TEST(StoreOwnFields, GameSelectionStoresModuleAndTableIdNotRows) {
  core::ConfigRecord before = Filled(), after = before;
  SelectGameChoices g;
  // Row 1 is the family whose one game has module 9, and table row 2 in it is id 8. The blank in "
  // 61" checks that leading spaces are skipped.
  g.familyRow = 1;
  g.gameRow = 0;
  g.tableRow = 2;
  g.framesText = "5";
  g.pointsText = " 61";
  ApplySelectGameChoices(g, TwoFamilies(), &after);
  EXPECT_EQ(after.RuleModule, 9);
  EXPECT_EQ(after.TableType, 8);
  EXPECT_EQ(after.GameFamily, 1);
  EXPECT_EQ(after.GameListIndex, 0);
  EXPECT_EQ(after.TableListIndex, 2);
  EXPECT_EQ(after.Frames, 5);
  EXPECT_EQ(after.Points, 61);
  // Bytes 1604 to 1611 are left out because they belong to the player menu, whose own test allows
  // them.
  EXPECT_TRUE(Within(Changed(before, after), {{1596, 1604}, {1612, 1632}}));
}

TEST(StoreOwnFields, GameSelectionRowsThatLeadNowhereKeepModuleAndTable) {
  const struct {
    // The first four cases miss the family or the game, before its start or past its end, and keep
    // both stored values. In the last one the game is found, so its module 4 is stored, but row 5
    // is past its two tables and the old table id stays.
    int family, game, table;
  } cases[] = {{-1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 5}};
  for (auto c : cases) {
    core::ConfigRecord r = Filled();
    r.RuleModule = 3;
    r.TableType = 2;
    SelectGameChoices g;
    g.familyRow = c.family;
    g.gameRow = c.game;
    g.tableRow = c.table;
    g.framesText = "";
    g.pointsText = "0";
    ApplySelectGameChoices(g, TwoFamilies(), &r);
    if (c.table == 5) {
      EXPECT_EQ(r.RuleModule, 4);
    } else {
      EXPECT_EQ(r.RuleModule, 3);
    }
    EXPECT_EQ(r.TableType, 2);
    EXPECT_EQ(r.Frames, 1) << "an empty box stores one frame";
    EXPECT_EQ(r.Points, 1);
  }
}

TEST(MenuChoices, TextAsNumberAndClampRow) {
  // Reading stops at the first character that is not a digit, and no digits at all give 0. A
  // number too large for an int is held at 2147483647 instead of wrapping round.
  EXPECT_EQ(TextAsNumber("12abc"), 12);
  EXPECT_EQ(TextAsNumber("  -7"), -7);
  EXPECT_EQ(TextAsNumber("x1"), 0);
  EXPECT_EQ(TextAsNumber(nullptr), 0);
  EXPECT_EQ(TextAsNumber("99999999999999999999"), 2147483647);
  // A row outside 0 to count - 1 falls back to the first row. With a count of 0 there is no first
  // row either, so the result is -1.
  EXPECT_EQ(ClampRow(2, 3), 2);
  EXPECT_EQ(ClampRow(3, 3), 0);
  EXPECT_EQ(ClampRow(-1, 3), 0);
  EXPECT_EQ(ClampRow(1 << 20, 4), 0);
  EXPECT_EQ(ClampRow(0, 0), -1);
}
