// The dialogs' folder listing on a folder tree made for the test.
#include "ui/mp3/folder_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using ui::FolderView;

class FolderViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = (fs::path(TARNVIK_TEST_TMP) / ("folders-" + std::to_string(::getpid()))).string();
    fs::remove_all(root_);
    for (const char* d : {"b", "A", ".hidden", "deep/er"}) fs::create_directories(root_ + "/" + d);
    for (const char* f :
         {"c.mp3", "B.MP3", "list.pl3", "notes.txt", ".secret.mp3", "deep/er/x.mp3"}) {
      std::ofstream(root_ + "/" + f) << "x";
    }
    fs::create_directory_symlink(root_, root_ + "/loop");
    view.drives = {root_, "/"};
    view.AddExtension("MP3");
    view.AddExtension("pl3");
    view.AddFileType(0, "File MP3", 1);
    view.AddFileType(1, "File PL3", 1);
    view.AddFileType(-1, "All", -1);
    view.currentPath = root_;
  }
  void TearDown() override { fs::remove_all(root_); }

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : view.entries) out.push_back(e.name + ":" + std::to_string(e.kind));
    return out;
  }

  std::string root_;
  FolderView view;
};

TEST_F(FolderViewTest, FoldersAndFilesOfTheTypeSortedByName) {
  ASSERT_TRUE(view.ListDir());
  // No way up at a drive's root; hidden folders and links are no folders;
  // a hidden file of the type is listed, as the desktop's listing gives it.
  EXPECT_EQ(Names(), (std::vector<std::string>{".secret.mp3:3", "A:0", "b:0", "B.MP3:3", "c.mp3:3",
                                               "deep:0", "list.pl3:4"}));
  view.typeSelection = 1;
  view.ListDir();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A:0", "b:0", "deep:0", "list.pl3:4"}));
  view.typeSelection = 2;
  view.ListDir();
  // Every name that is not a plain folder is offered as a file here.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{".hidden:2", ".secret.mp3:3", "A:0", "b:0", "B.MP3:3",
                                      "c.mp3:3", "deep:0", "list.pl3:4", "loop:2", "notes.txt:2"}));
  view.typeSelection = -1;
  view.ListDir();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A:0", "b:0", "deep:0"}));
  view.typeSelection = 0;
  view.foldersOnly = true;
  view.ListDir();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A:0", "b:0", "deep:0"}));
}

TEST_F(FolderViewTest, EnterChooseAndGoUp) {
  view.ListDir();
  std::string chosen;
  EXPECT_EQ(view.Open(5, &chosen), FolderView::Opened::Entered);  // deep
  EXPECT_EQ(view.currentPath, root_ + "/deep");
  EXPECT_EQ(Names(), (std::vector<std::string>{"..:1", "er:0"}));
  EXPECT_EQ(view.Open(1, &chosen), FolderView::Opened::Entered);
  ASSERT_EQ(Names(), (std::vector<std::string>{"..:1", "x.mp3:3"}));
  EXPECT_EQ(view.Open(1, &chosen), FolderView::Opened::Chosen);
  EXPECT_EQ(chosen, root_ + "/deep/er/x.mp3");
  EXPECT_EQ(view.Open(0, &chosen), FolderView::Opened::Entered);  // ".."
  EXPECT_EQ(view.currentPath, root_ + "/deep");
  view.GoUp();
  EXPECT_EQ(view.currentPath, root_);
  view.GoUp();  // the drive's root stays
  EXPECT_EQ(view.currentPath, root_);
  EXPECT_EQ(view.Open(99, &chosen), FolderView::Opened::Nothing);
  EXPECT_EQ(view.Open(-1, &chosen), FolderView::Opened::Nothing);
  // The root folder has no way up either.
  view.currentPath = "/";
  view.GoUp();
  EXPECT_EQ(view.currentPath, "/");
  EXPECT_TRUE(view.ListDir());
  for (const auto& e : view.entries) EXPECT_NE(e.name, "..");
}

TEST_F(FolderViewTest, LongNamesAndUnreadableFolders) {
  // A path past the program's text limit is shown but never entered or chosen.
  std::string longName(200, 'n');
  fs::create_directories(root_ + "/" + longName + "/" + longName);
  view.currentPath = root_ + "/" + longName;
  ASSERT_TRUE(view.ListDir());
  ASSERT_EQ(view.entries.size(), 2u);
  std::string chosen;
  EXPECT_EQ(view.Open(1, &chosen), FolderView::Opened::Nothing);
  EXPECT_EQ(view.currentPath, root_ + "/" + longName);
  EXPECT_TRUE(view.PathOf(1).empty());
  view.currentPath = root_ + "/missing";
  EXPECT_FALSE(view.ListDir());
  EXPECT_TRUE(view.entries.empty());
  EXPECT_EQ(view.Open(0, &chosen), FolderView::Opened::Nothing);
}

TEST_F(FolderViewTest, TwoHundredEntriesAtMostFoldersFirst) {
  for (int i = 0; i < 210; ++i) fs::create_directories(root_ + "/many/f" + std::to_string(i));
  std::ofstream(root_ + "/many/song.mp3") << "x";
  view.currentPath = root_ + "/many";
  ASSERT_TRUE(view.ListDir());
  EXPECT_EQ(view.entries.size(), 200u);
  for (const auto& e : view.entries) EXPECT_NE(e.name, "song.mp3");
  EXPECT_EQ(view.entries[0].name, "..");
}

TEST_F(FolderViewTest, LimitsOnTypesAndExtensions) {
  FolderView v;
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(v.AddExtension("e" + std::to_string(i)));
  EXPECT_FALSE(v.AddExtension("one more"));
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(v.AddFileType(0, "t", 0));
  EXPECT_FALSE(v.AddFileType(0, "t", 0));
  // A type naming extensions that do not exist lists no files.
  v.types[0] = {150, 400, "wide"};
  v.currentPath = root_;
  v.ListDir();
  for (const auto& e : v.entries) EXPECT_LT(e.kind, ui::kEntryOtherFile);
}

}  // namespace
