/*
 * Turns the folder in currentPath into a sorted entry list and moves between folders as entries
 * are opened. ListDir rebuilds entries from disk, and MatchKind decides which files belong to the
 * chosen type and which icon number they get. Open takes an index into that list and either
 * relists another folder or hands out a file's path, so indexes held from before a move are no
 * longer valid.
 */
#include "ui/mp3/folder_view.h"

#include "platform/files/folder.h"
#include "ui/mp3/playlist.h"

namespace ui {

namespace {

bool IsFolder(uint32_t attributes) {
  // The comparison is exact: a directory carrying any further attribute bit fails it and goes
  // through the file pass of ListDir.
  return attributes == platform::kAttrDirectory ||
         attributes == (platform::kAttrDirectory | platform::kAttrReadOnly);
}

std::string Join(const std::string& folder, const std::string& name) {
  // At "/" this gives "/music" rather than "//music".
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

bool FolderView::AddExtension(const std::string& extension) {
  if (static_cast<int>(extensions.size()) >= kMaxExtensions) return false;
  std::string lower = extension;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // The position in this list is the extension's number, which file types and entry kinds refer
  // to, so the order of calls matters.
  extensions.push_back(lower);
  return true;
}

bool FolderView::AddFileType(int first, const std::string& name, int last) {
  if (static_cast<int>(types.size()) >= kMaxFileTypes) return false;
  types.push_back({first, last, name});
  return true;
}

int FolderView::MatchKind(const std::string& name) const {
  if (typeSelection < 0 || typeSelection >= static_cast<int>(types.size())) return -1;
  const std::string ext = FileExtension(name);
  const FileType& type = types[static_cast<size_t>(typeSelection)];
  if (type.first == -1) {
    for (size_t j = 0; j < extensions.size(); ++j) {
      if (extensions[j] == ext) return kEntryFirstType + static_cast<int>(j);
    }
    return kEntryOtherFile;
  }
  // With extensions mp3 and pl3 and a type of 0 to 1, "a.pl3" matches at j = 1 and gets kind 4.
  // The range is not checked when added, so it is bounded here.
  for (int j = type.first; j <= type.last && j < static_cast<int>(extensions.size()); ++j) {
    if (j >= 0 && extensions[static_cast<size_t>(j)] == ext) return kEntryFirstType + j;
  }
  return -1;
}

bool FolderView::ListDir() {
  entries.clear();
  std::vector<platform::FolderEntry> found;
  if (currentPath.empty() || !platform::ListFolder(currentPath, "*", &found)) return false;
  // A drive's root has no way up, as on the desktop's own drives.
  const bool atRoot = AtDriveRoot();
  // Folders first: they take the room before any file does.
  for (const auto& e : found) {
    if (static_cast<int>(entries.size()) >= kMaxEntries) break;
    if (!IsFolder(e.attributes) || e.name == "." || (atRoot && e.name == "..")) continue;
    entries.push_back({e.name, e.name == ".." ? kEntryUp : kEntryFolder});
  }
  if (!foldersOnly) {
    for (const auto& e : found) {
      if (static_cast<int>(entries.size()) >= kMaxEntries) break;
      if (IsFolder(e.attributes)) continue;
      const int kind = MatchKind(e.name);
      if (kind >= 0) entries.push_back({e.name, kind});
    }
  }
  // The dialogs' exchange sort, so equal names keep the order it gives.
  const size_t n = entries.size();
  for (size_t p = 0; p + 1 < n; ++p) {
    for (size_t q = p + 1; q < n; ++q) {
      // A result of -1 means the later entry belongs first. Only names are compared, and the limit
      // of 200 entries keeps this to 19900 comparisons.
      if (CompareEntryNames(entries[p].name, entries[q].name) == -1)
        std::swap(entries[p], entries[q]);
    }
  }
  return true;
}

bool FolderView::AtDriveRoot() const {
  bool atRoot = currentPath == "/";
  for (const std::string& root : drives) atRoot = atRoot || currentPath == root;
  return atRoot;
}

void FolderView::GoUp() {
  if (!AtDriveRoot()) {
    const size_t slash = currentPath.find_last_of('/');
    // "/a/b" shortens to "/a", but "/a" would shorten to an empty path, which ListDir refuses, so
    // it becomes "/".
    if (slash == 0) {
      currentPath = "/";
    } else if (slash != std::string::npos) {
      currentPath.resize(slash);
    }
  }
  ListDir();
}

std::string FolderView::PathOf(int index) const {
  if (index < 0 || index >= static_cast<int>(entries.size())) return {};
  std::string path = Join(currentPath, entries[static_cast<size_t>(index)].name);
  return path.size() <= kMaxDialogPath ? path : std::string();
}

FolderView::Opened FolderView::Open(int index, std::string* chosen) {
  if (index < 0 || index >= static_cast<int>(entries.size())) return Opened::Nothing;
  // The kind and path are copied out first because GoUp and ListDir rebuild entries.
  const int kind = entries[static_cast<size_t>(index)].kind;
  if (kind == kEntryUp) {
    GoUp();
    return Opened::Entered;
  }
  const std::string path = PathOf(index);
  if (path.empty()) return Opened::Nothing;
  if (kind == kEntryFolder) {
    currentPath = path;
    ListDir();
    return Opened::Entered;
  }
  *chosen = path;
  return Opened::Chosen;
}

}  // namespace ui
