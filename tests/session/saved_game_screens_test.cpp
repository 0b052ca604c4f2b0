// The load-game screen and the in-game save window on a temporary Save
// folder: what is listed (never the program's own slots, never a folder, a
// link or a FIFO), previews of good, short and vanished files, delete, the
// overwrite question, and typed names that must not leave the folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/config_record.h"
#include "core/globals.h"
#include "outside/lumetra/lumetra.h"
#include "platform/d3d8/device.h"
#include "screens/interface_manager.h"
#include "screens/load_game_menu.h"
#include "tests/session/session_fixture.h"
#include "ui/label.h"
#include "ui/list_box.h"
#include "tests/support/headless_interface.h"

namespace session_test {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class SavedGameScreens : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    fs::create_directories(folder_ / "Save");
    core::Direct3DUnit = &unit_;
    // One real saved game to copy from.
    ASSERT_TRUE(StartTwoPlayers("nineball"));
    ASSERT_TRUE(game::WriteSavedGame("Save\\seed.sav"));
    good_ = ReadBytes(Save("seed.sav"));
    fs::remove(Save("seed.sav"));
  }
  void TearDown() override {
    SessionTest::TearDown();
    core::Direct3DUnit = nullptr;
  }

  fs::path Save(const std::string& file) const { return folder_ / "Save" / file; }

  static std::set<std::string> Rows(const ui::ListBox& list) {
    std::set<std::string> rows;
    for (int i = 0; i < list.count; ++i) rows.insert(list.texts[i].CStr());
    return rows;
  }
  static int RowOf(const ui::ListBox& list, const std::string& name) {
    for (int i = 0; i < list.count; ++i) {
      if (name == list.texts[i].CStr()) return i;
    }
    return -1;
  }

  test_support::HeadlessInterface unit_;
  // The test's own Save and settings: loading a game rewrites them.
  TestRunFolder runFolder_;
  const fs::path folder_ = runFolder_.Path();
  std::string good_;
};

TEST_F(SavedGameScreens, TheLoadScreenListsPreviewsDeletesAndLoadsOnlyGoodFiles) {
  for (const char* name : {"alpha.sav", "beta.sav", "save.sav", "savec.sav", "saveint.sav", "SAVEC.sav"})
    WriteBytes(Save(name), good_);
  WriteBytes(Save("short.sav"), good_.substr(0, 1000));
  WriteBytes(Save("notes.txt"), "not a game");
  fs::create_directory(Save("folder.sav"));
  fs::create_symlink(Save("alpha.sav"), Save("link.sav"));
  ASSERT_EQ(::mkfifo(Save("pipe.sav").c_str(), 0600), 0);

  screens::LoadGameMenu menu;
  ASSERT_EQ(menu.Init(), 1);
  EXPECT_EQ(Rows(*menu.list), (std::set<std::string>{"alpha", "beta", "SAVEC", "short"}));

  // A good file previews its players and game.
  menu.SetSelectedRow(RowOf(*menu.list, "alpha"));
  EXPECT_NE(std::string(menu.previewLines[0]->caption.CStr()).find("Ann"), std::string::npos);
  EXPECT_NE(std::string(menu.previewLines[1]->caption.CStr()).find("Bob"), std::string::npos);
  menu.LoadClick();
  EXPECT_EQ(screens::CurrentMenu, screens::MENU_START_LOAD);
  EXPECT_STREQ(core::LoadGamePath.CStr(), "Save\\alpha.sav");

  // A short or vanished file is not handed on.
  struct Case {
    const char* row;
    bool remove;
  } cases[] = {{"short", false}, {"beta", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    screens::CurrentMenu = screens::MENU_LOAD_GAME;
    core::LoadGamePath = core::FixedString("unchanged");
    const int row = RowOf(*menu.list, c.row);
    ASSERT_GE(row, 0);
    if (c.remove) fs::remove(Save(std::string(c.row) + ".sav"));
    menu.SetSelectedRow(row);
    menu.Render(1);
    menu.LoadClick();
    EXPECT_EQ(screens::CurrentMenu, screens::MENU_LOAD_GAME);
    EXPECT_STREQ(core::LoadGamePath.CStr(), "unchanged");
  }

  // Delete removes the file at once and the list follows.
  menu.ListSavedGames();
  menu.SetSelectedRow(RowOf(*menu.list, "alpha"));
  menu.DeleteClick();
  EXPECT_FALSE(fs::exists(Save("alpha.sav")));
  EXPECT_TRUE(fs::is_symlink(Save("link.sav")));
  EXPECT_EQ(Rows(*menu.list).count("alpha"), 0u);
  EXPECT_TRUE(fs::is_fifo(Save("pipe.sav")));
  EXPECT_TRUE(fs::is_directory(Save("folder.sav")));
  screens::CurrentMenu = screens::MENU_MAIN;
}

// A listed name never leads outside Save, and a Save that links elsewhere
// lists nothing and writes nothing there.
TEST_F(SavedGameScreens, TheListsNeverLeadOutsideTheRealSaveFolder) {
  WriteBytes(folder_ / "escape.sav", good_);
  for (const char* name : {"..\\escape.sav", "a\\b.sav", "...sav", "kept.sav"}) WriteBytes(Save(name), good_);
  screens::LoadGameMenu menu;
  ASSERT_EQ(menu.Init(), 1);
  EXPECT_EQ(Rows(*menu.list), (std::set<std::string>{"kept"}));
  game::TheSaveMenu->ListSavedGames();
  EXPECT_EQ(Rows(*game::TheSaveMenu->list), (std::set<std::string>{"kept"}));

  const fs::path outside = folder_ / "outside";
  fs::create_directory(outside);
  WriteBytes(outside / "victim.sav", good_);
  fs::rename(folder_ / "Save", folder_ / "Save.real");
  fs::create_directory_symlink(outside, folder_ / "Save");
  EXPECT_FALSE(menu.FolderRefused());
  menu.ListSavedGames();
  EXPECT_EQ(menu.list->count, 0);
  EXPECT_TRUE(menu.FolderRefused());
  EXPECT_STRNE(menu.folderLine->caption.CStr(), "");
  screens::SaveMenu& save = *game::TheSaveMenu;
  save.visible = 1;
  save.ListSavedGames();
  EXPECT_EQ(save.list->count, 0);
  save.nameBox->text = core::FixedString("victim");
  save.SaveClick();
  if (save.QuestionShown()) save.Answer(true);
  save.nameBox->text = core::FixedString("fresh");
  save.SaveClick();
  EXPECT_EQ(save.errorLabel->visible, 1);
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(outside)) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"victim.sav"}));
  EXPECT_EQ(ReadBytes(outside / "victim.sav"), good_);
}

// The preview always belongs to the highlighted row, also when the files
// changed while the screen was away, and Load takes that row's file.
TEST_F(SavedGameScreens, ThePreviewFollowsTheHighlightedFileOnReentry) {
  auto withPlayer = [&](const char* player) {
    std::string bytes = good_;
    std::memset(bytes.data() + 47436, 0, 260);
    std::memcpy(bytes.data() + 47436, player, std::strlen(player));
    return bytes;
  };
  WriteBytes(Save("first.sav"), withPlayer("Cid"));
  WriteBytes(Save("second.sav"), withPlayer("Dee"));
  WriteBytes(Save("third.sav"), withPlayer("Eve"));
  screens::LoadGameMenu menu;
  ASSERT_EQ(menu.Init(), 1);
  auto previewed = [&] { return std::string(menu.previewLines[0]->caption.CStr()); };
  auto rowName = [&] { return std::string(menu.list->texts[menu.SelectedRow()].CStr()); };
  menu.SetSelectedRow(RowOf(*menu.list, "second"));
  ASSERT_NE(previewed().find("Dee"), std::string::npos);

  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"another file gone", [&] { fs::remove(Save("first.sav")); }},
      {"a new file beside it", [&] { WriteBytes(Save("fourth.sav"), withPlayer("Fay")); }},
      {"its own file rewritten", [&] { WriteBytes(Save("second.sav"), withPlayer("Gus")); }},
      {"its own file gone", [&] { fs::remove(Save("second.sav")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    // As the main menu does on the way in.
    menu.ListSavedGames();
    ASSERT_GE(menu.SelectedRow(), 0);
    const std::string row = rowName();
    const std::string bytes = ReadBytes(Save(row + ".sav"));
    ASSERT_EQ(bytes.size(), 48052u);
    EXPECT_NE(previewed().find(bytes.data() + 47436), std::string::npos) << row << " previews " << previewed();
    menu.LoadClick();
    EXPECT_EQ(std::string(core::LoadGamePath.CStr()), "Save\\" + row + ".sav");
    screens::CurrentMenu = screens::MENU_LOAD_GAME;
  }
  screens::CurrentMenu = screens::MENU_MAIN;
}

TEST_F(SavedGameScreens, TheSaveWindowSavesAsksBeforeOverwritingAndKeepsNamesInside) {
  screens::SaveMenu& menu = *game::TheSaveMenu;
  menu.visible = 1;
  auto type = [&](const std::string& name) {
    menu.nameBox->text = core::FixedString(name.c_str());
    menu.SaveClick();
  };
  // Names that must not write anywhere.
  const std::string longName(300, 'n');
  for (const std::string& bad :
       {std::string("../out"), std::string("a/b"), std::string("a\\b"), std::string(".."), std::string("."),
        std::string("bell\x07"), longName, std::string("/tmp/x")}) {
    SCOPED_TRACE(bad);
    type(bad);
    EXPECT_EQ(menu.errorLabel->visible, 1);
    EXPECT_FALSE(menu.QuestionShown());
    menu.errorLabel->visible = 0;
  }
  EXPECT_FALSE(fs::exists(folder_ / "out.sav"));
  EXPECT_FALSE(fs::exists(folder_ / "Save" / "a"));
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(folder_ / "Save")) files.insert(e.path().filename().string());
  EXPECT_TRUE(files.empty());

  // A new name saves at once and shows the message; the window is recorded closed.
  type("match one");
  ASSERT_TRUE(fs::exists(Save("match one.sav")));
  EXPECT_EQ(menu.successLabel->visible, 1);
  EXPECT_EQ(menu.visible, 1);
  const std::string first = ReadBytes(Save("match one.sav"));
  EXPECT_EQ(first.size(), 48052u);
  int32_t saveShown = 1;
  std::memcpy(&saveShown, first.data() + 48044, 4);
  EXPECT_EQ(saveShown, 0);
  EXPECT_GE(RowOf(*menu.list, "match one"), 0);
  menu.Animate(1, 2.5f);
  EXPECT_EQ(menu.successLabel->visible, 0);

  // The same name asks first: No writes nothing, Yes writes.
  game::TheMatch.Score[0] = 42;
  type("match one");
  ASSERT_TRUE(menu.QuestionShown());
  menu.Answer(false);
  EXPECT_EQ(ReadBytes(Save("match one.sav")), first);
  type("match one");
  menu.Answer(true);
  EXPECT_NE(ReadBytes(Save("match one.sav")), first);

  // The program's own slots can be written by name but are never listed.
  type("savec");
  EXPECT_TRUE(fs::exists(Save("savec.sav")));
  EXPECT_EQ(RowOf(*menu.list, "savec"), -1);

  // Delete asks; Yes removes the row's file.
  menu.list->selection = RowOf(*menu.list, "match one");
  menu.DeleteClick();
  ASSERT_TRUE(menu.QuestionShown());
  menu.Answer(true);
  EXPECT_FALSE(fs::exists(Save("match one.sav")));

  // Loading a damaged file keeps this game and says so.
  WriteBytes(Save("broken.sav"), good_.substr(0, 48000));
  menu.ListSavedGames();
  menu.list->selection = RowOf(*menu.list, "broken");
  ASSERT_GE(menu.list->selection, 0);
  const int32_t phase = game::CurrentPhase;
  menu.LoadClick();
  EXPECT_EQ(game::CurrentPhase, phase);
  EXPECT_EQ(menu.errorLabel->visible, 1);
  EXPECT_EQ(menu.visible, 1);
}

}  // namespace
}  // namespace session_test
