// Game session: one game on the table, from entering a game state to
// leaving it, and its saved games.
#pragma once

namespace game {

// Result of UpdateGame.
enum GameResult : int {
  GR_CONTINUE = 0,
  GR_TO_INTERFACE = 1,
  GR_QUIT = 2,
};

// Builds a session from the settings file; true, or false after logging.
bool InitGame();
// One frame of the session; a GameResult.
int UpdateGame();
// Draws one frame; true, or false after logging.
bool RenderGame();
// Releases every session object; safe on a partly built session.
void FreeGame();
// Writes the session to path (below the current directory, folder Save).
void WriteSavedGame(const char* path);
// Reads a session back; throws a text when the file cannot be opened.
// keepWindows 1 keeps the windows' visibility as saved.
bool ReadSavedGame(const char* path, void* window, int keepWindows);

}  // namespace game
