// The MP3 player's file dialogs on a headless device: the keys that reach
// each focused part, Enter on OK and Cancel, the type box's drop-down, and
// which double clicks open the selected entry.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "input_fixture.h"
#include "ui/file_dialog.h"

namespace {

namespace fs = std::filesystem;
using inputs::kDouble;
using inputs::kPress;

// Frames stores each code in one byte, so a code has to stay below 256; 208 already needs an
// unsigned byte.
constexpr int kDown = 208, kEnter = 28, kBackspace = 14;
constexpr int kLetterA = 30, kLetterS = 31;

// The home folder is made once and shared by the whole suite, while Make gives each case a new
// dialog on the base fixture's device. A test that wrote into home would change the listing the
// later ones see.
class FileDialogTest : public inputs::WidgetTest {
 public:
  // The process id in the folder name keeps test programs running at the same time out of each
  // other's files.
  static void SetUpTestSuite() {
    // The home folder is the first drive: fifteen folders, more than the
    // list shows, and three files.
    home = fs::path(TARNVIK_TEST_TMP) / ("dialog-home-" + std::to_string(::getpid()));
    // Leftovers from a process that had the same id would add entries to the list, so they go
    // first.
    fs::remove_all(home);
    // The names run from a10 to a24. Two digits throughout make alphabetical and numeric order
    // agree, and a10 is expected in row 0 below.
    for (int i = 0; i < 15; ++i) fs::create_directories(home / ("a" + std::to_string(10 + i)));
    for (const char* f : {"song.mp3", "list.pl3", "notes.txt"}) std::ofstream(home / f) << "x";
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // HOME has to be in place before Make creates a dialog, since Make requires it to start in
    // this folder.
    setenv("HOME", home.c_str(), 1);
    core::ScaleX = core::ScaleY = 1.0f;
  }
  static void TearDownTestSuite() {
    setenv("HOME", oldHome.c_str(), 1);
    fs::remove_all(home);
  }
  // The dialog was created on the base class's device, so it goes before the base tears down.
  void TearDown() override {
    dialog.reset();
    WidgetTest::TearDown();
  }

  // A created dialog with the player's two extensions and two types, shown.
  void Make(bool saving, const std::function<void(ui::FileDialogDesc&)>& change = {}) {
    // The descriptor can still be altered by change here, because Create has not read it yet.
    ui::FileDialogDesc desc(saving, device);
    if (change) change(desc);
    // Assigning the new dialog destroys the previous one, so the cases of a loop share no focus,
    // selection or path.
    dialog = std::make_unique<ui::FileDialog>(saving);
    ASSERT_EQ(dialog->Create(desc), 1);
    dialog->AddExtension("mp3", "");
    dialog->AddExtension("pl3", "");
    // The first argument is the type's place in the box: MP3 is 0, PL3 is 1. The type box case
    // counts on this order.
    dialog->AddFileType(0, "File MP3", "", 1);
    dialog->AddFileType(1, "File PL3", "", 1);
    dialog->Show();
    dialog->SetAlpha(1.0f);
    dialog->Render(1);
    ASSERT_EQ(Path(), home.string());
  }
  std::string Path() const { return dialog->currentPath.CStr(); }
  // Gives the first row with exactly this text, or -1 when the list does not show it, so the
  // checks need not know the sort order.
  int Find(const char* name) const {
    for (int i = 0; i < dialog->fileList->count; ++i)
      if (dialog->fileList->texts[i].Equals(name)) return i;
    return -1;
  }
  // Each inner vector is one HandleKey call. Its codes fill the array from index 0 and zeros
  // follow, so {A, S} arrives in a single call while {Down}, {Down} is two.
  void Frames(const std::vector<std::vector<int>>& frames) {
    for (const auto& keys : frames) {
      uint8_t p[256] = {}, none[256] = {};
      for (size_t i = 0; i < keys.size(); ++i) p[i] = static_cast<uint8_t>(keys[i]);
      dialog->HandleKey(p, none, none, none, 50);
    }
  }

  static inline fs::path home;
  static inline std::string oldHome;
  std::unique_ptr<ui::FileDialog> dialog;
};

TEST_F(FileDialogTest, KeysGoToTheFocusedPart) {
  const struct {
    const char* name;
    bool saving;
    std::function<void(ui::FileDialog&)> prepare;
    std::vector<std::vector<int>> frames;
    std::function<void(ui::FileDialog&, FileDialogTest&)> check;
  } cases[] = {
      {"focus 3: Down opens the drive box, Down takes the next drive", false,
       [](ui::FileDialog& d) { d.SetFocus(3); }, {{kDown}, {kDown}},
       [](ui::FileDialog& d, FileDialogTest& t) {
         // Home is the first drive, so one step down from it lands on the root.
         EXPECT_EQ(t.Path(), "/");
         EXPECT_EQ(d.focus, 2);
       }},
      {"focus 4: Down opens the type box, Down takes the next type", false,
       [](ui::FileDialog& d) {
         d.typeBox->visible = 1;
         d.SetFocus(4);
       },
       {{kDown}, {kDown}},
       [](ui::FileDialog& d, FileDialogTest& t) {
         // The choice starts at type 0 and moves one down to 1; the list is then filtered again in
         // the same folder, which drops song.mp3 and keeps list.pl3.
         EXPECT_EQ(d.typeBox->list->selection, 1);
         EXPECT_EQ(d.focus, 2);
         EXPECT_EQ(t.Find("song.mp3"), -1);
         EXPECT_GE(t.Find("list.pl3"), 0);
         EXPECT_EQ(t.Path(), t.home.string());
       }},
      {"focus 6: the name box types and takes Backspace; Enter there saves nothing", true,
       [](ui::FileDialog& d) {
         // Emptied so that the final text comes from the typed keys alone.
         d.fileNameBox->text = "";
         d.SetFocus(6);
       },
       {{kLetterA, kLetterS}, {kBackspace}, {kEnter}},
       [](ui::FileDialog& d, FileDialogTest& t) {
         // A and S give "as", then Backspace takes the s away. Enter leaves the dialog open with
         // done still 0.
         EXPECT_EQ(std::string(d.fileNameBox->text.CStr()), "a");
         EXPECT_EQ(t.Path(), t.home.string());
         EXPECT_EQ(d.done, 0);
         EXPECT_EQ(d.visible, 1);
       }},
      {"Enter on a highlighted Cancel closes with nothing chosen", false,
       [](ui::FileDialog& d) { d.SetFocus(0); }, {{kEnter}},
       [](ui::FileDialog& d, FileDialogTest& t) {
         // A closed dialog with done at 0 means cancelled; with done at 1 it means an entry was
         // chosen and the path names it.
         EXPECT_EQ(d.visible, 0);
         EXPECT_EQ(d.done, 0);
         EXPECT_EQ(t.Path(), t.home.string());
       }},
      {"Enter on a highlighted OK chooses the selected file", false,
       [](ui::FileDialog& d) {
         // If song.mp3 were not listed the selection would stay at -1, so a row selected earlier
         // cannot stand in for it.
         d.fileList->selection = -1;
         for (int i = 0; i < d.fileList->count; ++i)
           if (d.fileList->texts[i].Equals("song.mp3")) d.fileList->selection = i;
         d.SetFocus(1);
       },
       {{kEnter}},
       [](ui::FileDialog& d, FileDialogTest& t) {
         EXPECT_EQ(d.visible, 0);
         EXPECT_EQ(d.done, 1);
         EXPECT_EQ(t.Path(), (t.home / "song.mp3").string());
       }},
      {"Enter on a highlighted OK in the save dialog saves the typed name", true,
       [](ui::FileDialog& d) {
         // No such file exists in home, so the resulting path has to be made from the current
         // folder and the typed name.
         d.fileNameBox->text = "mine.pl3";
         d.SetFocus(1);
       },
       {{kEnter}},
       [](ui::FileDialog& d, FileDialogTest& t) {
         EXPECT_EQ(d.done, 1);
         EXPECT_EQ(t.Path(), (t.home / "mine.pl3").string());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.saving);
    c.prepare(*dialog);
    Frames(c.frames);
    c.check(*dialog, *this);
  }
}

// Only the bottom edge moves: 420 - 100 = 320, and the height follows as 320 - 120 = 200.
TEST_F(FileDialogTest, TypeBoxDropDownIsShortenedBy100) {
  Make(false, [](ui::FileDialogDesc& d) { d.typeBox.list.rect = core::FloatRect(100, 120, 300, 420); });
  core::FloatRect dropDown;
  dialog->typeBox->list->GetRect(&dropDown);
  EXPECT_FLOAT_EQ(dropDown.top, 120.0f);
  EXPECT_FLOAT_EQ(dropDown.bottom, 320.0f);
  EXPECT_FLOAT_EQ(dropDown.height, 200.0f);
}

TEST_F(FileDialogTest, OnlyADoubleClickOnTheRowsOpensTheSelectedEntry) {
  const struct {
    const char* name;
    bool onScrollBar;
    std::string path;  // after the double click, relative to home
  } cases[] = {
      {"a double click on the selected row enters the folder", false, "a10"},
      {"a double click on the scroll bar's arrow opens nothing", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Make(false);
    ASSERT_EQ(dialog->focus, 2);
    ASSERT_EQ(std::string(dialog->fileList->texts[0].CStr()), "a10");
    // With no more entries than rows there would be nothing to scroll, and the second case needs
    // the bar.
    ASSERT_GT(dialog->fileList->count, dialog->fileList->rows);
    // A press on the first row selects it; the frame draws it selected.
    const core::FloatRect row = dialog->fileList->RowRect(0);
    const int rowX = static_cast<int>((row.left + row.right) / 2);
    const int rowY = static_cast<int>((row.top + row.bottom) / 2);
    Mouse(*dialog, rowX, rowY, kPress);
    ASSERT_EQ(dialog->fileList->selection, 0);
    dialog->Render(1);
    const core::FloatRect bar = dialog->fileList->scrollBar->rect;
    const int x = c.onScrollBar ? static_cast<int>((bar.left + bar.right) / 2) : rowX;
    // Twelve units above the bar's bottom edge lies on its lower arrow, level with the list but
    // outside the rows.
    const int y = c.onScrollBar ? static_cast<int>(bar.bottom) - 12 : rowY;
    Mouse(*dialog, x, y, kPress | kDouble);
    // Joining an empty path would add a trailing slash and the string comparison would fail, so
    // home is used as it is.
    const fs::path want = c.path.empty() ? home : home / c.path;
    EXPECT_EQ(Path(), want.string());
    EXPECT_EQ(dialog->visible, 1);
  }
}

}  // namespace
