// Placeholder until the player window is written: no panel, no sound.
#include "ui/mp3_player.h"

namespace ui {

MP3Player::MP3Player() = default;
MP3Player::~MP3Player() { Release(); }
bool MP3Player::Init() { return true; }
int MP3Player::Render(int) { return 0; }
void MP3Player::Release() {}
void MP3Player::UpdatePlayback() {}
void MP3Player::SetVolume(int v) { volume = v < 0 ? 0 : v > 10000 ? 10000 : v; }

}  // namespace ui
