#include "ui/mp3/playlist.h"

#include <algorithm>

#include "platform/files/folder.h"
#include "platform/files/safe_file.h"

namespace ui {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool IsFolder(uint32_t attributes) {
  return attributes == platform::kAttrDirectory ||
         attributes == (platform::kAttrDirectory | platform::kAttrReadOnly);
}

}  // namespace

std::string FileExtension(std::string_view name) {
  size_t from = std::string_view::npos;
  for (size_t i = name.size(); i-- > 2;) {
    if (name[i] == '.') {
      from = i + 1;
      break;
    }
  }
  if (from == std::string_view::npos) from = std::min<size_t>(2, name.size());
  std::string ext(name.substr(from));
  for (char& c : ext) c = Lower(c);
  return ext;
}

std::string TrackTitle(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A name of four characters or fewer keeps them all: an empty title
  // would end the list when the playlist is read back.
  if (name.size() > 4) name.remove_suffix(4);
  return std::string(name);
}

std::vector<Track> ParsePlaylist(std::string_view text, int room, int* skipped) {
  std::vector<Track> out;
  int broken = 0;
  size_t pos = 0;
  // One line without its end; false at the end of the text.
  auto nextLine = [&](std::string_view* line) {
    if (pos >= text.size()) return false;
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    *line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    return true;
  };
  auto usable = [](std::string_view line) {
    return !line.empty() && line.size() <= kMaxPlaylistLine &&
           line.find('\0') == std::string_view::npos;
  };
  std::string_view title, path;
  while (static_cast<int>(out.size()) < room && nextLine(&title) && !title.empty()) {
    if (!nextLine(&path)) {
      ++broken;
      break;
    }
    if (usable(title) && usable(path)) {
      out.push_back({std::string(title), std::string(path)});
    } else {
      ++broken;
    }
  }
  if (skipped) *skipped = broken;
  return out;
}

std::string FormatPlaylist(const std::vector<Track>& tracks) {
  std::string text;
  for (const Track& t : tracks) {
    text += t.title;
    text += "\r\n";
    text += t.path;
    text += "\r\n";
  }
  return text;
}

bool Playlist::ReadPlaylistFile(const std::string& path) {
  std::string bytes, error;
  if (!platform::ReadRegularFile(path, kMaxPlaylistBytes, &bytes, &error)) return false;
  int skipped = 0;
  std::vector<Track> read = ParsePlaylist(bytes, kMaxTracks - Count(), &skipped);
  tracks_.insert(tracks_.end(), read.begin(), read.end());
  return skipped == 0;
}

void Playlist::AddPath(int kind, const std::string& path) {
  if (FileExtension(path) == "pl3") kind = 2;
  if (Count() >= kMaxTracks) return;
  if (kind == 2) {
    ReadPlaylistFile(path);
  } else if (kind == 1) {
    int foldersLeft = kMaxFoldersWalked;
    AddFolder(path, 0, &foldersLeft);
  } else if (kind == 0) {
    // A line break in a name could not be stored in a playlist file.
    if (path.empty() || path.size() > kMaxPlaylistLine ||
        path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return;
    }
    tracks_.push_back({TrackTitle(path), path});
  }
}

void Playlist::AddFolder(const std::string& path, int depth, int* foldersLeft) {
  if (depth > kMaxFolderDepth || *foldersLeft <= 0 || Count() >= kMaxTracks) return;
  --*foldersLeft;
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(path, "*.*", &entries)) return;
  // Sub-folders first, depth first. Links carry their own attribute bit and
  // are never walked into, so a link loop cannot recurse.
  for (const auto& e : entries) {
    if (Count() >= kMaxTracks || *foldersLeft <= 0) return;
    if (IsFolder(e.attributes) && e.name != "." && e.name != "..") {
      AddFolder(JoinPath(path, e.name), depth + 1, foldersLeft);
    }
  }
  for (const auto& e : entries) {
    if (Count() >= kMaxTracks) return;
    if (IsFolder(e.attributes)) continue;
    const std::string ext = FileExtension(e.name);
    if (ext == "mp3") AddPath(0, JoinPath(path, e.name));
    if (ext == "pl3") AddPath(2, JoinPath(path, e.name));
  }
}

bool Playlist::Save(const std::string& path) const {
  const std::string text = FormatPlaylist(tracks_);
  return platform::ReplaceFile(path, text.data(), text.size());
}

void Playlist::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  tracks_.erase(tracks_.begin() + index);
}

void Playlist::Swap(int i, int j) {
  if (i < 0 || j < 0 || i >= Count() || j >= Count()) return;
  std::swap(tracks_[static_cast<size_t>(i)], tracks_[static_cast<size_t>(j)]);
}

int CompareEntryNames(std::string_view a, std::string_view b) {
  if (a.substr(0, 2) == "..") return 1;
  // Signed bytes, so 0x80-0xFF sort before every ASCII character.
  auto fold = [](char c) -> int {
    const auto s = static_cast<signed char>(c);
    return (s >= 'a' && s <= 'z') ? s - ('a' - 'A') : s;
  };
  for (size_t i = 0; i < a.size(); ++i) {
    const int ca = fold(a[i]);
    const int cb = fold(i < b.size() ? b[i] : '\0');
    if (cb > ca) return 1;
    if (cb < ca) return -1;
  }
  return 0;
}

}  // namespace ui
