// Placeholder until the loading screen is written: draws nothing.
#include "screens/screen_zastavka.h"

namespace screens {

ScreenZastavka::ScreenZastavka() = default;
ScreenZastavka::~ScreenZastavka() = default;
bool ScreenZastavka::Init() { return true; }
void ScreenZastavka::Render() {}

}  // namespace screens
