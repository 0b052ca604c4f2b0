#pragma once
// The MP3 player without its widgets: the track list, the command the
// buttons set, the current and marked track, and the playback step the
// window runs once a frame. The panel and the window forward their button,
// key and double-click events here.

#include <deque>
#include <string>

#include "ui/mp3/music_output.h"
#include "ui/mp3/playlist.h"

namespace ui {

enum PlayerCommand { MP3_PLAY = 0, MP3_STOP = 1, MP3_PAUSE = 2, MP3_NEXT = 3, MP3_PREVIOUS = 4 };

class PlayerState {
 public:
  Playlist list;
  int command = MP3_STOP;
  int currentTrack = -1;    // the track played or to be played
  int markedRow = -1;       // the list row shown as playing
  int selection = -1;       // the list's selection
  int status = MP3_STOP;    // whose status text the status field shows
  bool changed = false;     // the list was changed since it was read
  bool listEdited = false;  // titles changed since the list box last showed them
  bool loadFailed = false;  // the last Load kept the old list; shown until the next button
  std::string notice;       // what went wrong last, for the error log; taken by the window
  WalkSlice walkSlice;      // one frame's share of Add Dir

  // Panel buttons.
  void PressPlayPause();
  void PressStop();
  void PressNext();
  void PressPrevious();
  // Delete on the selection: the playing track goes on, its mark goes.
  void RemoveSelected();
  // F8: the list empties; what plays runs to its end.
  void ClearList();
  // F9: by title, the current track and the mark following their tracks.
  void SortByTitle();
  // A folder (kind 1) is walked over the next frames by StepWalk.
  void AddPath(int kind, const std::string& path);
  // Once a frame: one slice of Add Dir's walk; the rows follow.
  void StepWalk();
  // The player closes: the walk ends, the tracks it added stay.
  void StopWalk();
  bool Adding() const { return list.Walking(); }
  // Load: the list becomes the playlist file's tracks. A file that cannot
  // be read, or holds no tracks, leaves the list as it was and says so.
  bool LoadPlaylist(const std::string& path);
  // Double click or Enter on the selection: play it from its start.
  void PlaySelected(int* playState);
  // Next or previous track with wrap-around; no tracks: stop.
  void StepTrack(int delta);

 private:
  std::deque<std::string> walkPaths_;  // the folders Add Dir is walking, first the one under way
};

// The window's side: the stream, the play state and the volume.
class Playback {
 public:
  int playState = 0;  // 0 stopped, 1 playing, -1 paused
  int volume = 10000;
  void* stream = nullptr;

  // One step, once a frame, shown or not.
  void Update(PlayerState& state, MusicOutput& out);
  void SetVolume(int value, MusicOutput& out);

 private:
  void Start(PlayerState& state, MusicOutput& out);
};

}  // namespace ui
