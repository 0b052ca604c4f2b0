// Placeholder until the game session is written: an empty table that asks
// to go back to the menus at once.
#include "game/session.h"

namespace game {

bool InitGame() { return true; }
int UpdateGame() { return GR_TO_INTERFACE; }
bool RenderGame() { return true; }
void FreeGame() {}
void WriteSavedGame(const char*) {}
bool ReadSavedGame(const char*, void*, int) { return true; }

}  // namespace game
