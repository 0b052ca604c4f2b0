#include "ui/mp3_player.h"

#include <algorithm>

namespace ui {

MP3Player::MP3Player() : MP3Player(MakeSonexOutput()) {}

MP3Player::MP3Player(std::unique_ptr<MusicOutput> output) : output_(std::move(output)) {}

MP3Player::~MP3Player() { Release(); }

bool MP3Player::Init() {
  Release();
  Visible = 0;
  state = PlayerState();
  playback = Playback();
  playback.volume = volume;
  state.list.ReadPlaylistFile(kPlaylistFile);
  state.changed = false;
  output_->Initialize();
  open_ = true;
  return true;
}

int MP3Player::Render(int) { return 0; }

void MP3Player::Release() {
  if (!open_) return;
  open_ = false;
  if (state.changed) state.list.Save(kPlaylistFile);
  state.changed = false;
  // Streams outlive the engine: the one playing is ended here, or the music
  // would go on with nobody holding it.
  if (playback.stream != nullptr) output_->Delete(playback.stream);
  playback.stream = nullptr;
  playback.playState = 0;
  output_->Shutdown();
}

void MP3Player::UpdatePlayback() {
  if (open_) playback.Update(state, *output_);
}

void MP3Player::SetVolume(int v) {
  volume = std::clamp(v, 0, 10000);
  playback.SetVolume(volume, *output_);
}

}  // namespace ui
