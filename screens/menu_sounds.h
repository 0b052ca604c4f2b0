// The two interface sounds ("data\sound\click.wav", "data\sound\move.wav"),
// made when the interface is built and freed with it.
#pragma once

namespace screens {

enum class MenuSound : int { Click = 0, Move = 1 };

// Makes both sound objects; false when either cannot be made or loaded.
bool LoadMenuSounds();
void FreeMenuSounds();
// Plays one at volume (hundredths of a decibel); silent when not loaded.
void PlayMenuSound(MenuSound which, int volume);

}  // namespace screens
