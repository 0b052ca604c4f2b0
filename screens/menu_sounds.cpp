#include "screens/menu_sounds.h"

#include "core/globals.h"
#include "screens/interface_manager.h"
#include "sound/qvsound/make_sound.h"

namespace screens {

namespace {

void (*Listener)(int) = nullptr;
ISoundObject* MenuClickSound = nullptr;
ISoundObject* MenuMoveSound = nullptr;

}  // namespace

void SetMenuSoundListener(void (*listener)(int which)) { Listener = listener; }

bool LoadMenuSounds() {
  // A failure to open or load leaves that sound silent; the interface then
  // does not start (the thrown texts reach the caller).
  bool click = sound::MakeSoundObject(MenuClickSound, "data\\sound\\click.wav", core::MainWindow);
  bool move = sound::MakeSoundObject(MenuMoveSound, "data\\sound\\move.wav", core::MainWindow);
  return click && move;
}

void FreeMenuSounds() {
  sound::ReleaseSoundObject(MenuClickSound);
  sound::ReleaseSoundObject(MenuMoveSound);
}

void PlayMenuSound(MenuSound which, int volume) {
  if (Listener != nullptr) Listener(static_cast<int>(which));
  sound::PlaySoundObject(which == MenuSound::Click ? MenuClickSound : MenuMoveSound, 1, volume);
}

}  // namespace screens
