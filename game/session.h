// Game session: one game on the table, from entering a game state to
// leaving it. It sits above the in-game screens and below the menus.
//
// Who calls it, all on the main thread, through the spine's state rows
// (app/state_rows.cpp) for GameState::Game, LoadGame and NetworkGame:
//   enter        InitGame (new or LAN game), or ReadSavedGame (resumed or
//                loaded game, keepWindows 0)
//   every frame  UpdateGame, then RenderGame between BeginScene and EndScene
//   leave        FreeGame (also at shut-down)
//   device lost  WriteSavedGame("Save\\save.sav") with the start folder
//                current; FreeGameForReset before the reset, and after it
//                ReadSavedGame of that file with keepWindows 1
// Never call these from a physics step, a rule module or another thread.
#pragma once

#include <cstdint>

namespace game {

class WindowHost;

// Result of UpdateGame.
enum GameResult : int {
  GR_CONTINUE = 0,
  GR_TO_INTERFACE = 1,
  GR_QUIT = 2,
};

// Builds a session from the settings file; true, or false after logging.
// A session left over from before is replaced object by object.
bool InitGame();
// Why the last InitGame declined the rule module's game (a ball count out
// of range, a rack off the table): "" when it did not. The session is then
// unbuilt, and its first frame goes back to the menus.
const char* DeclinedGame();
// The text the last InitGame failed with ("Error get game", ...), "" when
// it did not fail.
const char* LastGameError();
// One frame of the session; a GameResult. Reads the frame time itself.
int UpdateGame();
// Draws one frame between the device's BeginScene and EndScene; true, or
// false after logging.
bool RenderGame();
// Releases every session object; safe on a partly built session. The
// records (balls, match) stay for the next InitGame to set again.
void FreeGame();
// FreeGame before a device reset: a network game keeps its link and its
// receive thread, since ReadSavedGame of the reset save rebuilds the session
// right after. The leaving phases, or FreeGame, end them later.
void FreeGameForReset();
// Writes the running game to path ("Save\\<name>.sav"), creating the folder
// Save when missing; a failed write keeps the old file. False (logged, the
// reason in LastSavedGameError) when nothing was written.
bool WriteSavedGame(const char* path);
// Reads the saved game at path and restarts the session with it: the
// settings take its set-up, then InitGame, then the table, the match, the
// aim and the camera as saved. The in-game windows keep their saved shown
// flags with keepWindows 1 (a device reset), else they start hidden (the
// quit question always keeps its own). The file is checked whole first: a
// missing, short or damaged file, or one whose game or table is not
// installed, changes nothing and gives false (logged, the reason in
// LastSavedGameError). The window handle is not used.
bool ReadSavedGame(const char* path, void* window, int keepWindows);
// Why the last WriteSavedGame or ReadSavedGame failed.
const char* LastSavedGameError();

// The application's own windows (quit question, MP3 player, pointer) as the
// session sees them; set by the application before a game starts, null
// when it has none. Not owned.
void SetWindowHost(WindowHost* host);
// The quit question's Yes in a game asks for the phase that ends the
// program (5); the in-game windows ask for the menus (6).
void RequestPhase(int32_t phase);
int32_t GetCurrentPhase();

}  // namespace game
