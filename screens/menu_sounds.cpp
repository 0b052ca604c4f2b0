#include "screens/menu_sounds.h"

#include "screens/interface_manager.h"

namespace screens {

namespace {

void (*Listener)(int) = nullptr;

}  // namespace

void SetMenuSoundListener(void (*listener)(int which)) { Listener = listener; }

bool LoadMenuSounds() { return true; }

void FreeMenuSounds() {}

void PlayMenuSound(MenuSound which, int volume) {
  (void)volume;
  if (Listener != nullptr) Listener(static_cast<int>(which));
}

}  // namespace screens
