/*
 * Holds the player's track list with its button logic, and the steps that make the engine follow
 * it. The Press methods only change command, status and currentTrack; Playback::Update, called
 * repeatedly, reads command and loads, pauses or stops the stream. In playState, 0 asks for a
 * fresh load, 1 means started and -1 paused. currentTrack is the track to play next and markedRow
 * the one Start last took up, so every edit of the list has to keep both on their tracks.
 */
#include "ui/mp3/player_state.h"

namespace ui {

void PlayerState::PressPlayPause() {
  loadFailed = false;
  switch (command) {
    case MP3_PLAY:
      command = MP3_PAUSE;
      status = MP3_PAUSE;
      break;
    case MP3_STOP:
      // The marked row plays, not the selection: a list just loaded or
      // added, with no row chosen, plays from its first track that plays.
      if (list.Count() > 0) {
        command = MP3_PLAY;
        // With no marked row this is -1: Start loads nothing, and the end test in Update then
        // steps to track 0.
        currentTrack = markedRow;
        status = MP3_PLAY;
      }
      break;
    case MP3_PAUSE:
      command = MP3_PLAY;
      status = MP3_PLAY;
      break;
    default:
      break;
  }
}

void PlayerState::PressStop() {
  loadFailed = false;
  command = MP3_STOP;
  status = MP3_STOP;
}

void PlayerState::PressNext() {
  loadFailed = false;
  // The track moves at once, so two presses before an Update skip two tracks and only the last is
  // loaded.
  StepTrack(+1);
  command = MP3_NEXT;
}

void PlayerState::PressPrevious() {
  loadFailed = false;
  StepTrack(-1);
  command = MP3_PREVIOUS;
}

void PlayerState::StepTrack(int delta) {
  const int count = list.Count();
  if (count == 0) {
    currentTrack = -1;
    command = MP3_STOP;
    status = MP3_STOP;
    return;
  }
  currentTrack += delta;
  // With five tracks, 0 steps back to 4 and 4 steps on to 0; from -1 a step forward gives 0.
  if (currentTrack < 0) currentTrack = count - 1;
  if (currentTrack >= count) currentTrack = 0;
}

void PlayerState::RemoveSelected() {
  const int s = selection;
  if (list.Count() == 0 || s < 0 || s >= list.Count()) return;
  if (markedRow > s) {
    --markedRow;
    --currentTrack;
  } else if (markedRow == s) {
    markedRow = -1;
    // The stream plays on without a row. If row 2 goes, currentTrack becomes 1, so the next step
    // forward lands on the track that moved up into row 2.
    --currentTrack;
  }
  list.Remove(s);
  if (selection >= list.Count()) selection = list.Count() - 1;
  changed = listEdited = true;
}

void PlayerState::ClearList() {
  markedRow = -1;
  currentTrack = -1;
  selection = -1;
  list.Clear();
  changed = listEdited = true;
}

void PlayerState::SortByTitle() {
  const int count = list.Count();
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (CompareEntryNames(list.At(i).title, list.At(j).title) != -1) continue;
      list.Swap(i, j);
      // Both indexes stay with their track: when rows 1 and 4 change places, a mark on 4 becomes
      // 1. An index of -1 matches neither row and stays.
      auto follow = [&](int& index) {
        if (index == i) {
          index = j;
        } else if (index == j) {
          index = i;
        }
      };
      follow(currentTrack);
      follow(markedRow);
      changed = listEdited = true;
    }
  }
}

void PlayerState::AddPath(int kind, const std::string& path) {
  if (kind == 1 && FileExtension(path) != "pl3") {
    // This queue runs in step with the walks inside list; its front names the one in progress.
    walkPaths_.push_back(path);
    list.StartFolderWalk(path);
    return;
  }
  const int before = list.Count();
  list.AddPath(kind, path);
  if (list.Count() != before) changed = listEdited = true;
}

void PlayerState::StepWalk() {
  if (!list.Walking()) {
    walkPaths_.clear();
    return;
  }
  const int before = list.Count();
  // Copied before the slice and the pop, because the notice must name the walk that ended, not the
  // one begun after it.
  const std::string path = walkPaths_.empty() ? std::string() : walkPaths_.front();
  const bool going = list.StepFolderWalk(walkSlice);
  if (list.Count() != before) changed = listEdited = true;
  // A walk ended in this slice: the next asked for, if any, has begun.
  if (!going || list.LastSlice().walkEnded) {
    if (list.WalkCut()) notice = "Add Dir stopped at its limit in " + path;
    if (!walkPaths_.empty()) walkPaths_.pop_front();
  }
}

void PlayerState::StopWalk() {
  list.StopFolderWalk();
  walkPaths_.clear();
}

bool PlayerState::LoadPlaylist(const std::string& path) {
  std::string why;
  // The path is taken before the list is replaced, as the old row number means nothing in the new
  // one.
  const std::string playing = markedRow >= 0 && markedRow < list.Count() ? list.At(markedRow).path : std::string();
  if (!list.ReplaceWithPlaylistFile(path, &why)) {
    loadFailed = true;
    notice = "Playlist not loaded, the list stays as it was: " + why;
    return false;
  }
  loadFailed = false;
  markedRow = currentTrack = selection = -1;
  // The track that plays on keeps its mark when the new list holds it.
  for (int i = 0; i < list.Count() && !playing.empty(); ++i) {
    if (list.At(i).path != playing) continue;
    markedRow = currentTrack = i;
    break;
  }
  changed = listEdited = true;
  return true;
}

void PlayerState::PlaySelected(int* playState) {
  if (list.Count() == 0 || selection < 0 || selection >= list.Count()) return;
  currentTrack = selection;
  command = MP3_PLAY;
  *playState = 0;
}

void Playback::Start(PlayerState& state, MusicOutput& out) {
  const int k = state.currentTrack;
  // The old handle is overwritten, so callers must delete it first. A null stream is passed on, as
  // MusicOutput accepts it, and the mark still moves to the track.
  stream = (k >= 0 && k < state.list.Count()) ? out.Load(state.list.At(k).path) : nullptr;
  out.SetVolume(stream, volume);
  out.Play(stream);
  state.markedRow = k;
}

void Playback::Update(PlayerState& state, MusicOutput& out) {
  if (state.command == MP3_PLAY) {
    if (playState == 0) {
      if (stream) out.Delete(stream);
      stream = nullptr;
      Start(state, out);
      playState = 1;
      state.status = MP3_PLAY;
    }
    // Ended, or nothing could be loaded: on to the next track, once a call.
    if (out.IsPlaying(stream) == 0 && playState == 1) {
      out.Delete(stream);
      stream = nullptr;
      state.StepTrack(+1);
      Start(state, out);
    }
    // The stream was kept through the pause, so it is played again without a new load.
    if (playState == -1) {
      out.SetVolume(stream, volume);
      out.Play(stream);
      playState = 1;
      state.markedRow = state.currentTrack;
    }
  }
  if (state.command == MP3_PAUSE) {
    out.Pause(stream);
    playState = -1;
  }
  // The stopped stream is kept, but playState 0 makes the next play command delete it and load
  // afresh.
  if (state.command == MP3_STOP && stream) {
    out.Stop(stream);
    playState = 0;
  }
  if (state.command == MP3_NEXT || state.command == MP3_PREVIOUS) {
    out.Delete(stream);
    stream = nullptr;
    Start(state, out);
    // The step is used up here, so it runs once; it also means that Next pressed while paused
    // starts playing.
    state.command = MP3_PLAY;
    state.status = MP3_PLAY;
  }
}

void Playback::SetVolume(int value, MusicOutput& out) {
  // Remembered so that Start can give the same volume to each later stream.
  volume = value;
  out.SetVolume(stream, value);
}

}  // namespace ui
