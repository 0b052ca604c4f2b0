// Any bytes as a playlist file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/mp3/playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int skipped = 0;
  std::string unread;
  const auto tracks = ui::ParsePlaylist(text, ui::kMaxTracks, &skipped, &unread);
  // Nothing is lost: what gave no track is kept whole, at most the text.
  if (unread.size() > text.size() + 2 * (static_cast<size_t>(skipped) + 1)) __builtin_trap();
  if (tracks.size() > static_cast<size_t>(ui::kMaxTracks)) __builtin_trap();
  for (const auto& t : tracks) {
    if (t.title.empty() || t.path.empty() || t.title.size() > ui::kMaxPlaylistLine ||
        t.path.size() > ui::kMaxPlaylistLine) {
      __builtin_trap();
    }
  }
  // What is written reads back the same.
  const auto again = ui::ParsePlaylist(ui::FormatPlaylist(tracks), ui::kMaxTracks);
  if (again.size() != tracks.size()) __builtin_trap();
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (again[i].title != tracks[i].title || again[i].path != tracks[i].path) __builtin_trap();
  }
  // Saved with what gave no track, the list reads back first, in order.
  const auto saved = ui::ParsePlaylist(ui::FormatPlaylist(tracks) + unread, ui::kMaxTracks);
  if (saved.size() < tracks.size()) __builtin_trap();
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (saved[i].title != tracks[i].title || saved[i].path != tracks[i].path) __builtin_trap();
  }
  (void)ui::TrackTitle(text);
  (void)ui::FileExtension(text);
  // A typed name as saved: itself, or itself with ".pl3".
  const std::string typed(text);
  const std::string named = ui::WithPlaylistExtension(typed);
  if (named != typed && named != typed + ".pl3") __builtin_trap();
  return 0;
}
