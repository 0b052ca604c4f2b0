// The store functions of the screens: each reads the settings file, puts
// its own screen's choices into its own fields and writes the file back.
// Each does nothing while its screen is not built.
#pragma once

namespace screens {

// Names, computer opponent and level (player menu).
void StorePlayerSettings();
// Display mode, quality, sound switch and volume, music slider (options);
// also SoundOn and SoundVolume.
void StoreOptions();
// Game, family, table, their rows, frames and points (game selection).
void StoreSelectGameSettings();

}  // namespace screens
