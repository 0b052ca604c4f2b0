#pragma once
// The MP3 player's track list and its playlist files (".pl3": two lines per
// track, the title and the full path of the MP3 file). Playlist files and
// folders are outside input: lines are read whole, broken pairs are
// skipped, folder walks never follow links and stop at a depth and a count.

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

// Reads pairs of lines ending in LF or CR LF. Stops at the first empty title
// line, at the end, or when `room` tracks were read. A pair with a line over
// kMaxPlaylistLine bytes, a NUL byte or an empty path is skipped; a title
// without its path line ends the list. *skipped counts skipped pairs.
std::vector<Track> ParsePlaylist(std::string_view text, int room, int* skipped = nullptr);
// Title and path of each track, each line ended with CR LF.
std::string FormatPlaylist(const std::vector<Track>& tracks);

class Playlist {
 public:
  int Count() const { return static_cast<int>(tracks_.size()); }
  const Track& At(int index) const { return tracks_[static_cast<size_t>(index)]; }

  // kind 0 one MP3 file, 1 a folder (its MP3 files and playlists, sub-
  // folders first), 2 a playlist file; a name whose extension is "pl3" is
  // read as a playlist whatever the kind. Nothing beyond kMaxTracks.
  void AddPath(int kind, const std::string& path);
  // Reads a playlist file; false when it could not be read whole (missing
  // counts as read), or when it held broken pairs.
  bool ReadPlaylistFile(const std::string& path);
  // Writes through a new file renamed over the old one; false when that
  // fails (the old file is then untouched).
  bool Save(const std::string& path) const;

  void Remove(int index);
  void Clear() { tracks_.clear(); }
  void Swap(int i, int j);

 private:
  void AddFolder(const std::string& path, int depth, int* foldersLeft);
  std::vector<Track> tracks_;
};

// The file dialogs' name order: a name starting with ".." stays in front,
// then bytes as signed values with a-z folded to A-Z. -1 when b sorts
// before a (the two should change places), 1 when after, 0 when equal.
int CompareEntryNames(std::string_view a, std::string_view b);

}  // namespace ui
