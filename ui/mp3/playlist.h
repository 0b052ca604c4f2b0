#pragma once
// The MP3 player's track list and its playlist files (".pl3": two lines per
// track, the title and the full path of the MP3 file). Playlist files and
// folders are outside input: lines are read whole, broken pairs are
// skipped, folder walks never follow links and stop at a depth and a count.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

constexpr int kMaxTracks = 200;
// A title or a path longer than this is no track (the list's text limit).
constexpr size_t kMaxPlaylistLine = 259;
// Playlist files larger than this are not read.
constexpr size_t kMaxPlaylistBytes = size_t{1} << 20;
// Folder walks go at most this deep and visit at most this many folders, so
// adding "/" never holds the frame for long.
constexpr int kMaxFolderDepth = 16;
constexpr int kMaxFoldersWalked = 2000;

// What one Add Dir may read before it stops: folder entries listed, bytes of
// playlist files read, and the time spent walking. A tree of thousands of
// links to one large playlist would otherwise walk for a minute.
struct WalkLimits {
  int entries = 20000;
  size_t playlistBytes = size_t{4} << 20;
  double seconds = 0.5;
};

// One frame's share of an Add Dir: names looked at or taken in turn,
// bytes of playlist files read, and time. A playlist is read whole, so the
// bytes are at least one full-size file.
struct WalkSlice {
  int entries = 256;
  size_t bytes = kMaxPlaylistBytes;
  double seconds = 0.004;
};

// What one slice did.
struct SliceWork {
  int entries = 0;
  size_t bytes = 0;
  double seconds = 0.0;
  bool walkEnded = false;  // a walk ended in it (the next asked for may have begun)
};

struct Track {
  std::string title;
  std::string path;
};

// The extension as the file lists see it: the text after the last '.' at
// position 2 or later, else the text from position 2 on; lower-cased.
std::string FileExtension(std::string_view name);

// The title of a track file: its name after the last '/' or '\', without
// its last four characters (the dot and the extension); a name of four
// characters or fewer stays whole.
std::string TrackTitle(std::string_view path);

// A playlist file's path as saved: ".pl3" added when the file's name has no
// extension (no '.' after its first character).
std::string WithPlaylistExtension(std::string path);

// Reads pairs of lines ending in LF or CR LF. Stops at the first empty title
// line, at the end, or when `room` tracks were read. A pair with a line over
// kMaxPlaylistLine bytes, a NUL byte or an empty path is skipped; a title
// without its path line ends the list. *skipped counts skipped pairs.
// *unread gets the text that gave no track: the skipped pairs, each ended
// by a line end, then everything from where reading stopped, so that
// writing the tracks and then *unread loses nothing of the file.
std::vector<Track> ParsePlaylist(std::string_view text, int room, int* skipped = nullptr,
                                 std::string* unread = nullptr);
// Title and path of each track, each line ended with CR LF.
std::string FormatPlaylist(const std::vector<Track>& tracks);

class Playlist {
 public:
  int Count() const { return static_cast<int>(tracks_.size()); }
  const Track& At(int index) const { return tracks_[static_cast<size_t>(index)]; }

  Playlist();
  ~Playlist();
  Playlist(Playlist&&) noexcept;
  Playlist& operator=(Playlist&&) noexcept;

  // kind 0 one MP3 file, 1 a folder (its MP3 files and playlists, sub-
  // folders first), 2 a playlist file; a name whose extension is "pl3" is
  // read as a playlist whatever the kind. Nothing beyond kMaxTracks. A
  // folder is walked whole before this returns.
  void AddPath(int kind, const std::string& path);

  // Add Dir spread over frames: the walk of AddPath(1, path), one slice per
  // StepFolderWalk. The walk limits hold for the whole walk, its time being
  // the time spent in its slices. A folder asked for while one is walked
  // is walked after it.
  void StartFolderWalk(const std::string& path);
  // One slice; true while some walk has more to do.
  bool StepFolderWalk(const WalkSlice& slice);
  bool Walking() const { return walk_ != nullptr; }
  // Ends every walk where it is; the tracks added so far stay.
  void StopFolderWalk();
  // What the last StepFolderWalk did.
  const SliceWork& LastSlice() const { return lastSlice_; }
  // Reads a playlist file; false (with the reason in *error) when it could
  // not be read whole, or when it held broken pairs. Read into an empty
  // list, the text that gave no track (past the 200th track, after an empty
  // line, broken pairs) is kept and written back by Save.
  bool ReadPlaylistFile(const std::string& path, std::string* error = nullptr);
  // Load: the list becomes the file's tracks, but only when the file could
  // be read and gave tracks or was empty; otherwise the list stays as it
  // was and false comes back with the reason in *error.
  bool ReplaceWithPlaylistFile(const std::string& path, std::string* error);
  // Writes the tracks and then the kept unread text through a new file
  // renamed over the old one; false when that fails (the old file is then
  // untouched).
  bool Save(const std::string& path) const;
  // Text of the file read last that gave no track; see ReadPlaylistFile.
  const std::string& Unread() const { return unread_; }
  // True when the last folder walk stopped at one of its limits.
  bool WalkCut() const { return walkCut_; }

  void Remove(int index);
  // The player empties the list: the kept unread text goes with it, and
  // a folder walk adds no more.
  void Clear() {
    StopFolderWalk();
    tracks_.clear();
    unread_.clear();
  }
  void Swap(int i, int j);

  WalkLimits walkLimits;
  // Seconds of some steady clock; tests give their own.
  double (*walkClock)() = nullptr;

 private:
  struct Walk;
  enum class Unit { kDone, kSliceFull };
  double Now() const;
  void EnterFolder(const std::string& path, int depth);
  Unit WalkOne(const WalkSlice& slice);
  void AddPlaylistFile(const std::string& path, Walk* walk);
  std::vector<Track> tracks_;
  std::string unread_;
  bool walkCut_ = false;
  std::unique_ptr<Walk> walk_;
  std::deque<std::string> pendingWalks_;
  SliceWork lastSlice_;
};

// The file dialogs' name order: a name starting with ".." stays in front,
// then bytes as signed values with a-z folded to A-Z. -1 when b sorts
// before a (the two should change places), 1 when after, 0 when equal.
int CompareEntryNames(std::string_view a, std::string_view b);

}  // namespace ui
