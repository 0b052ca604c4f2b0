#include "ui/mp3/playlist.h"

#include <algorithm>
#include <chrono>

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

std::vector<Track> ParsePlaylist(std::string_view text, int room, int* skipped,
                                 std::string* unread) {
  std::vector<Track> out;
  int broken = 0;
  size_t pos = 0;
  if (unread) unread->clear();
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
  // A skipped pair is kept whole and ended, so what follows it in a saved
  // file still starts on a line of its own.
  auto keep = [&](size_t from) {
    if (!unread) return;
    const size_t to = std::min(pos, text.size());
    unread->append(text.substr(from, to - from));
    if (unread->empty() || unread->back() != '\n') unread->append("\r\n");
  };
  std::string_view title, path;
  size_t stopAt = text.size();
  for (;;) {
    const size_t pairStart = std::min(pos, text.size());
    if (static_cast<int>(out.size()) >= room || !nextLine(&title) || title.empty()) {
      stopAt = pairStart;
      break;
    }
    if (!nextLine(&path)) {
      ++broken;
      stopAt = pairStart;
      break;
    }
    if (usable(title) && usable(path)) {
      out.push_back({std::string(title), std::string(path)});
    } else {
      ++broken;
      keep(pairStart);
    }
  }
  if (unread) unread->append(text.substr(stopAt));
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

struct Playlist::Walk {
  int foldersLeft = kMaxFoldersWalked;
  int entriesLeft = 0;
  size_t bytesLeft = 0;
  std::chrono::steady_clock::time_point deadline;
  bool cut = false;      // a limit was reached: nothing more is read
  bool limited = false;  // a folder was listed only in part

  // False, and the walk ends, once its time is up or a limit was reached.
  bool Going() {
    if (!cut && std::chrono::steady_clock::now() >= deadline) cut = true;
    return !cut;
  }
};

bool Playlist::ReadPlaylistFile(const std::string& path, std::string* error) {
  std::string bytes;
  if (!platform::ReadRegularFile(path, kMaxPlaylistBytes, &bytes, error)) return false;
  // Only a list that is the file's own keeps what gave no track: that text
  // goes back into the same file when the list is saved.
  const bool whole = tracks_.empty() && unread_.empty();
  int skipped = 0;
  std::string rest;
  std::vector<Track> read =
      ParsePlaylist(bytes, kMaxTracks - Count(), &skipped, whole ? &rest : nullptr);
  tracks_.insert(tracks_.end(), read.begin(), read.end());
  if (whole) unread_ = std::move(rest);
  if (skipped != 0 && error) *error = std::to_string(skipped) + " broken entries in " + path;
  return skipped == 0;
}

bool Playlist::ReplaceWithPlaylistFile(const std::string& path, std::string* error) {
  Playlist fresh;
  std::string why;
  const bool clean = fresh.ReadPlaylistFile(path, &why);
  // Read, but nothing in it was a track: not a playlist.
  const bool usable = fresh.Count() > 0 || (clean && fresh.Unread().empty());
  if (!usable) {
    if (error) *error = why.empty() ? "no tracks in " + path : why;
    return false;
  }
  tracks_ = std::move(fresh.tracks_);
  unread_ = std::move(fresh.unread_);
  return true;
}

void Playlist::AddPlaylistFile(const std::string& path, Walk* walk) {
  size_t cap = kMaxPlaylistBytes;
  if (walk) cap = std::min(cap, walk->bytesLeft);
  std::string bytes, error;
  if (cap == 0 || !platform::ReadRegularFile(path, cap, &bytes, &error)) {
    // Refused for its size with less than a whole file's worth left: the
    // walk has read all it may.
    if (walk && cap < kMaxPlaylistBytes && (cap == 0 || error.rfind("file too large", 0) == 0))
      walk->cut = true;
    return;
  }
  if (walk) walk->bytesLeft -= bytes.size();
  std::vector<Track> read = ParsePlaylist(bytes, kMaxTracks - Count());
  tracks_.insert(tracks_.end(), read.begin(), read.end());
}

void Playlist::AddPath(int kind, const std::string& path) {
  if (FileExtension(path) == "pl3") kind = 2;
  if (Count() >= kMaxTracks) return;
  if (kind == 2) {
    AddPlaylistFile(path, nullptr);
  } else if (kind == 1) {
    Walk walk;
    walk.entriesLeft = walkLimits.entries;
    walk.bytesLeft = walkLimits.playlistBytes;
    walk.deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(walkLimits.seconds));
    AddFolder(path, 0, &walk);
    walkCut_ = walk.cut || walk.limited;
  } else if (kind == 0) {
    // A line break in a name could not be stored in a playlist file.
    if (path.empty() || path.size() > kMaxPlaylistLine ||
        path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return;
    }
    tracks_.push_back({TrackTitle(path), path});
  }
}

void Playlist::AddFolder(const std::string& path, int depth, Walk* walk) {
  if (depth > kMaxFolderDepth || walk->foldersLeft <= 0 || Count() >= kMaxTracks || !walk->Going())
    return;
  if (walk->entriesLeft <= 0) {
    walk->cut = true;
    return;
  }
  --walk->foldersLeft;
  std::vector<platform::FolderEntry> entries;
  const size_t most = std::min<size_t>(4096, static_cast<size_t>(walk->entriesLeft));
  if (!platform::ListFolder(path, "*.*", &entries, most)) return;
  walk->entriesLeft -= static_cast<int>(entries.size());
  // A listing cut short at the limit: its entries are still taken.
  if (entries.size() >= most && walk->entriesLeft <= 0) walk->limited = true;
  // Sub-folders first, depth first. Links carry their own attribute bit and
  // are never walked into, so a link loop cannot recurse.
  for (const auto& e : entries) {
    if (Count() >= kMaxTracks || walk->foldersLeft <= 0 || walk->cut) return;
    if (IsFolder(e.attributes) && e.name != "." && e.name != "..") {
      AddFolder(JoinPath(path, e.name), depth + 1, walk);
    }
  }
  for (const auto& e : entries) {
    if (Count() >= kMaxTracks || walk->cut) return;
    if (IsFolder(e.attributes)) continue;
    const std::string ext = FileExtension(e.name);
    if (ext == "mp3") AddPath(0, JoinPath(path, e.name));
    if (ext == "pl3") {
      if (!walk->Going()) return;
      AddPlaylistFile(JoinPath(path, e.name), walk);
    }
  }
}

bool Playlist::Save(const std::string& path) const {
  const std::string text = FormatPlaylist(tracks_) + unread_;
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
