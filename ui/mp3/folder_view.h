#pragma once
// What the open and save dialogs show, without their widgets: the current
// folder's entries (the up entry, sub-folders, then files of the chosen
// type), sorted by name, and the moves between folders. Drives are the
// user's home folder and "/"; the listing never goes above the drive it is
// on, and never follows a link into a folder.

#include <string>
#include <vector>

namespace ui {

// Entry kinds, also the icon numbers of the file list.
constexpr int kEntryFolder = 0;
constexpr int kEntryUp = 1;
constexpr int kEntryOtherFile = 2;
constexpr int kEntryFirstType = 3;  // + the extension's number

constexpr int kMaxEntries = 200;
constexpr int kMaxExtensions = 200;
constexpr int kMaxFileTypes = 200;
// Longest path the dialogs hand out (the program's text limit).
constexpr size_t kMaxDialogPath = 259;

struct FolderEntry {
  std::string name;
  int kind = kEntryFolder;
};

class FolderView {
 public:
  // A file type accepts the extensions first..last (inclusive); first -1
  // accepts every extension.
  struct FileType {
    int first = -1;
    int last = -1;
    std::string name;
  };

  // Extension without its dot; false once 200 exist.
  bool AddExtension(const std::string& extension);
  // false once 200 exist.
  bool AddFileType(int first, const std::string& name, int last);

  // Lists currentPath. False (entries emptied) when it cannot be read.
  bool ListDir();
  // One folder up and listed; at a drive's root it lists the root again.
  void GoUp();
  // The path of entry `index` inside currentPath; empty when the entry does
  // not exist or the path would be longer than kMaxDialogPath.
  std::string PathOf(int index) const;

  enum class Opened { Nothing, Entered, Chosen };
  // Acts on an entry: the up entry goes up, a folder is entered and listed,
  // a file is chosen (*chosen gets its path).
  Opened Open(int index, std::string* chosen);

  std::string currentPath;
  std::vector<std::string> drives;  // roots: home first, then "/"
  std::vector<std::string> extensions;
  std::vector<FileType> types;
  int typeSelection = 0;  // -1: no files listed
  bool foldersOnly = false;
  std::vector<FolderEntry> entries;

 private:
  int MatchKind(const std::string& name) const;
  bool AtDriveRoot() const;
};

}  // namespace ui
