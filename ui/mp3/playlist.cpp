#include "ui/mp3/playlist.h"

#include <algorithm>
#include <chrono>
#include <limits>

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

std::string WithPlaylistExtension(std::string path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  if (name < path.size() && path.find('.', name + 1) == std::string::npos) path += ".pl3";
  return path;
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
  // One folder being walked: first listed, then its sub-folders entered in
  // turn, then its files taken.
  struct Folder {
    std::string path;
    int depth = 0;
    size_t most = 0;  // entries it may list
    platform::FolderReader reader;
    std::vector<platform::FolderEntry> entries;
    bool listed = false;
    size_t nextFolder = 0;
    size_t nextFile = 0;
  };

  int foldersLeft = kMaxFoldersWalked;
  int entriesLeft = 0;
  size_t bytesLeft = 0;
  double secondsLeft = 0.0;  // of time spent in slices
  double sliceStart = 0.0;
  bool cut = false;      // a limit was reached: nothing more is read
  bool limited = false;  // a folder was listed only in part, or left out
  std::vector<std::unique_ptr<Folder>> stack;
  SliceWork* work = nullptr;  // the slice in progress

  // False, and the walk ends, once its time is up or a limit was reached.
  bool Going(double now) {
    if (!cut && now - sliceStart >= secondsLeft) cut = true;
    return !cut;
  }
};

Playlist::Playlist() = default;
Playlist::~Playlist() = default;
Playlist::Playlist(Playlist&&) noexcept = default;
Playlist& Playlist::operator=(Playlist&&) noexcept = default;

double Playlist::Now() const {
  if (walkClock != nullptr) return walkClock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
  // The list is the file's now: a folder walk adds no more to it.
  StopFolderWalk();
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
  if (walk) {
    walk->bytesLeft -= bytes.size();
    if (walk->work) walk->work->bytes += bytes.size();
  }
  std::vector<Track> read = ParsePlaylist(bytes, kMaxTracks - Count());
  tracks_.insert(tracks_.end(), read.begin(), read.end());
}

void Playlist::AddPath(int kind, const std::string& path) {
  if (FileExtension(path) == "pl3") kind = 2;
  if (Count() >= kMaxTracks) return;
  if (kind == 2) {
    AddPlaylistFile(path, nullptr);
  } else if (kind == 1) {
    // The whole walk as one slice, after any walk already under way.
    StartFolderWalk(path);
    WalkSlice whole;
    whole.entries = std::numeric_limits<int>::max();
    whole.bytes = std::numeric_limits<size_t>::max();
    whole.seconds = std::numeric_limits<double>::infinity();
    while (StepFolderWalk(whole)) {
    }
  } else if (kind == 0) {
    // A line break in a name could not be stored in a playlist file.
    if (path.empty() || path.size() > kMaxPlaylistLine ||
        path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return;
    }
    tracks_.push_back({TrackTitle(path), path});
  }
}

void Playlist::StartFolderWalk(const std::string& path) {
  if (walk_) {
    pendingWalks_.push_back(path);
    return;
  }
  walk_ = std::make_unique<Walk>();
  walk_->entriesLeft = walkLimits.entries;
  walk_->bytesLeft = walkLimits.playlistBytes;
  walk_->secondsLeft = walkLimits.seconds;
  walk_->sliceStart = Now();
  EnterFolder(path, 0);
}

void Playlist::StopFolderWalk() {
  walk_.reset();
  pendingWalks_.clear();
}

bool Playlist::StepFolderWalk(const WalkSlice& slice) {
  lastSlice_ = SliceWork{};
  if (!walk_) return false;
  Walk& w = *walk_;
  const double start = Now();
  w.sliceStart = start;
  w.work = &lastSlice_;
  bool sliceFull = false;
  for (;;) {
    const double now = Now();
    if (w.stack.empty() || Count() >= kMaxTracks || !w.Going(now)) break;
    if (lastSlice_.entries >= slice.entries || now - start >= slice.seconds ||
        WalkOne(slice) == Unit::kSliceFull) {
      sliceFull = true;
      break;
    }
  }
  const double spent = Now() - start;
  lastSlice_.seconds = spent;
  w.work = nullptr;
  if (sliceFull) {
    w.secondsLeft -= spent;
    return true;
  }
  walkCut_ = w.cut || w.limited;
  lastSlice_.walkEnded = true;
  walk_.reset();
  if (pendingWalks_.empty()) return false;
  const std::string next = pendingWalks_.front();
  pendingWalks_.pop_front();
  StartFolderWalk(next);
  return true;
}

void Playlist::EnterFolder(const std::string& path, int depth) {
  Walk& w = *walk_;
  if (Count() >= kMaxTracks || !w.Going(Now())) return;
  // A folder too deep or past the count is left out, and the walk says so;
  // the files of the folders already listed are still taken.
  if (depth > kMaxFolderDepth || w.foldersLeft <= 0) {
    w.limited = true;
    return;
  }
  if (w.entriesLeft <= 0) {
    w.cut = true;
    return;
  }
  --w.foldersLeft;
  auto folder = std::make_unique<Walk::Folder>();
  folder->path = path;
  folder->depth = depth;
  folder->most = std::min<size_t>(4096, static_cast<size_t>(w.entriesLeft));
  if (!folder->reader.Open(path)) return;
  w.stack.push_back(std::move(folder));
}

// One step of the walk: a few names listed, one sub-folder entered or one
// file taken. Sub-folders first, depth first. Links carry their own
// attribute bit and are never walked into, so a link loop cannot recurse.
Playlist::Unit Playlist::WalkOne(const WalkSlice& slice) {
  Walk& w = *walk_;
  Walk::Folder& f = *w.stack.back();
  SliceWork& work = lastSlice_;
  if (!f.listed) {
    const size_t names = std::min(static_cast<size_t>(slice.entries - work.entries), f.most - f.entries.size());
    const bool more = f.reader.Read("*.*", &f.entries, names);
    work.entries += static_cast<int>(names);
    if (!more || f.entries.size() >= f.most) {
      f.reader.Close();
      f.listed = true;
      // The file system gives names in no set order; the tracks come in
      // the name order the open dialog shows.
      std::stable_sort(f.entries.begin(), f.entries.end(),
                       [](const platform::FolderEntry& a, const platform::FolderEntry& b) {
                         return CompareEntryNames(b.name, a.name) == -1;
                       });
      w.entriesLeft -= static_cast<int>(f.entries.size());
      // A listing cut short at the limit: its entries are still taken.
      if (f.entries.size() >= f.most && w.entriesLeft <= 0) w.limited = true;
    }
    return Unit::kDone;
  }
  if (f.nextFolder < f.entries.size()) {
    if (w.cut) {
      w.stack.pop_back();
      return Unit::kDone;
    }
    const platform::FolderEntry& e = f.entries[f.nextFolder++];
    ++work.entries;
    if (IsFolder(e.attributes) && e.name != "." && e.name != "..") {
      const std::string child = JoinPath(f.path, e.name);
      EnterFolder(child, f.depth + 1);
    }
    return Unit::kDone;
  }
  if (f.nextFile >= f.entries.size() || w.cut) {
    w.stack.pop_back();
    return Unit::kDone;
  }
  const platform::FolderEntry& e = f.entries[f.nextFile];
  const std::string ext = IsFolder(e.attributes) ? std::string() : FileExtension(e.name);
  if (ext == "pl3") {
    // Read whole in one slice: wait for the next one when it would not fit.
    const size_t size = std::min<uint64_t>(e.size, kMaxPlaylistBytes);
    if (work.bytes > 0 && work.bytes + size > slice.bytes) return Unit::kSliceFull;
  }
  const std::string path = JoinPath(f.path, e.name);
  ++f.nextFile;
  ++work.entries;
  if (ext == "mp3") AddPath(0, path);
  if (ext == "pl3") AddPlaylistFile(path, &w);
  return Unit::kDone;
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
