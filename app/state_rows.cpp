// The program's application states, one row each. The menus and the game
// session plug in here through their own headers; nothing below app/ knows
// these rows.
#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/states.h"
#include "core/config_record.h"
#include "core/globals.h"
#include "core/lan_link.h"
#include "core/net_log.h"
#include "game/net_game.h"
#include "game/session.h"
#include "game/session_state.h"
#include "physics/saved_game.h"
#include "platform/message_box.h"
#include "screens/interface_manager.h"
#include "screens/screen_zastavka.h"
#include "ui/sprite.h"

namespace app {

using core::CanContinueGame;
using core::CurrentGameState;
using core::GameState;

namespace {

// Loading-screen captions by transition.
constexpr int kCaptionNewGame = 0;
constexpr int kCaptionResumedGame = 1;
constexpr int kCaptionLoadedGame = 2;
constexpr int kCaptionBackToMenus = 3;
constexpr int kCaptionNetworkGame = 4;

// Where a running game is kept over a device reset, and the game the
// menus offer to resume.
constexpr const char* kResetSaveFile = "Save\\save.sav";
constexpr const char* kContinueSaveFile = game::kKeptGamePath;

// ---- Start-up pictures ----

void DrawStartPanel() {
  if (TheStartPanel != nullptr) TheStartPanel->Render(1);
}

void DrawLogo() {
  if (TheLogo != nullptr) TheLogo->Render(1);
}

// ---- Menus ----

void EnterInterface() {
  if (!screens::InitInterface()) throw "ChangeGameState :Error init interface";
}

bool InterfaceFrame() {
  switch (screens::UpdateInterface()) {
    case screens::IR_NEW_GAME:
      GoToLoadingScreen(GameState::Game, CanContinueGame ? kCaptionResumedGame : kCaptionNewGame);
      break;
    case screens::IR_QUIT:
      ChangeGameState(GameState::Quit);
      return false;
    case screens::IR_LOAD_GAME:
      GoToLoadingScreen(GameState::LoadGame, kCaptionLoadedGame);
      break;
    case screens::IR_NETWORK_GAME:
      GoToLoadingScreen(GameState::NetworkGame, kCaptionNetworkGame);
      break;
    default:
      break;
  }
  return true;
}

void ResetInterface() {
  if (!screens::RestoreInterfaceState()) throw "Error reset device";
}

// ---- Games ----

// A rule module whose game cannot be set up costs that game, not the
// program: the player is told why, and the unbuilt session's first frame
// goes back to the menus. False when InitGame failed for another reason.
bool DeclineGame() {
  const std::string reason = game::DeclinedGame();
  if (reason.empty()) return false;
  const std::string text = "This game cannot be played: " + reason + ".";
  core::LogError(text.c_str());
  platform::ShowMessageBox(text.c_str(), "Tarnvik", platform::MessageBoxIcon::Warning);
  return true;
}

// A saved game the reader refuses leaves no session either: the player is
// told why, and the first frame goes back to the menus instead of ending
// the program over a file.
bool ReadGameOrTell(const char* path) {
  if (game::ReadSavedGame(path, core::MainWindow, 0)) return true;
  const std::string text = std::string("The saved game cannot be played: ") + game::LastSavedGameError() + ".";
  core::LogError(text.c_str());
  platform::ShowMessageBox(text.c_str(), "Tarnvik", platform::MessageBoxIcon::Warning);
  return false;
}

// A resumed game is no longer kept: a later start must not offer it again.
void EnterGame() {
  if (CanContinueGame) {
    CanContinueGame = 0;
    if (ReadGameOrTell(kContinueSaveFile)) game::ForgetKeptGame();
  } else if (!game::InitGame() && !DeclineGame()) {
    throw "ChangeGameState : Can't initialize game";
  }
}

// Another game set aside the kept one.
void EnterLoadedGame() {
  game::ForgetKeptGame();
  ReadGameOrTell(core::LoadGamePath.CStr());
}

// Why the game the lobby agreed on cannot start here, or "" when nothing
// stands in its way yet: the settings it starts from are checked as the
// host's offer was, and the link must still be open.
std::string NetworkGameObstacle() {
  core::ConfigRecord settings;
  settings.LoadOrDefaults(core::FixedString("Player1"), core::FixedString("Player2"));
  core::HostInfo game;
  game.RuleModule = settings.RuleModule;
  game.TableType = settings.TableType;
  game.Points = settings.Points;
  game.Frames = settings.Frames;
  const char* why = nullptr;
  if (!core::CheckHostGame(game, &why)) return std::string("the ") + why;
  const int link = core::NetRole == 1 ? core::TheServer.socket : core::TheClient.socket;
  if (link == platform::kNoSocket) return "the link to the other player is gone";
  return "";
}

// A network game that cannot start here (the host's game, table, points or
// frames not playable here, a rule module that declines the game, a link
// already gone) costs that game, not the program: the link ends, which
// tells the partner, the player reads why, and the next frame goes back to
// the network lobby.
void EnterNetworkGame() {
  game::ForgetKeptGame();
  std::string why = NetworkGameObstacle();
  if (why.empty() && game::InitGame()) return;
  if (why.empty()) why = game::DeclinedGame();
  if (why.empty()) why = std::string("it could not be set up here (") + game::LastGameError() + ")";
  const std::string text = "The network game cannot start: " + why + ".";
  core::LogError(text.c_str());
  core::NetLogLine("ChangeGameState : Can't initialize netwrok game: " + why);
  game::StopNetGame();
  game::IsNetworkGame = 0;
  screens::OpenLobbyNext();
  platform::ShowMessageBox(text.c_str(), "Tarnvik", platform::MessageBoxIcon::Warning);
}

bool GameFrame() {
  const int state = CurrentGameState;
  const int result = game::UpdateGame();
  if (result == game::GR_TO_INTERFACE) {
    GoToLoadingScreen(GameState::Interface, kCaptionBackToMenus);
    // A LAN game cannot be resumed alone.
    if (state == GameState::NetworkGame) game::ForgetKeptGame();
  } else if (result == game::GR_QUIT) {
    ChangeGameState(GameState::Quit);
    return false;
  }
  return true;
}

void DrawGame() { game::RenderGame(); }
// Whether the last device-loss save was written; an older file must not
// stand in for the game that was running.
bool ResetSaveWritten = false;

void SaveGameForReset() { ResetSaveWritten = game::WriteSavedGame(kResetSaveFile); }

// A game that could not be kept over the reset goes back to the menus
// rather than ending the program.
void ResetGame() {
  if (!ResetSaveWritten || !game::ReadSavedGame(kResetSaveFile, core::MainWindow, 1)) {
    core::LogError("The game could not be kept over the display reset; back to the menus");
  }
  ResetSaveWritten = false;
}

StateRow GameRow(const char* name, void (*enter)()) {
  StateRow row;
  row.name = name;
  row.enter = enter;
  row.frame = GameFrame;
  row.draw = DrawGame;
  row.leave = game::FreeGame;
  // A network game keeps its partner over the reset.
  row.resetLeave = game::FreeGameForReset;
  row.deviceLost = SaveGameForReset;
  row.deviceReset = ResetGame;
  return row;
}

// ---- Loading screen and quit ----

bool ZastavkaFrame() {
  if (!ChangeGameState(core::PendingGameState)) throw LastStateError();
  return true;
}

void DrawZastavka() {
  if (core::TheZastavka != nullptr) core::TheZastavka->Render();
}

void EnterQuit() { PostQuit(1); }

}  // namespace

void InstallStateRows() {
  StateRow startPanel;
  startPanel.name = "start panel";
  startPanel.draw = DrawStartPanel;
  RegisterState(GameState::StartPanel, startPanel);

  StateRow logo;
  logo.name = "logo";
  logo.draw = DrawLogo;
  RegisterState(GameState::Logo, logo);

  StateRow menus;
  menus.name = "interface";
  menus.enter = EnterInterface;
  menus.frame = InterfaceFrame;
  menus.draw = screens::RenderInterface;
  menus.leave = screens::FreeInterface;
  menus.deviceLost = screens::SaveInterfaceState;
  menus.deviceReset = ResetInterface;
  RegisterState(GameState::Interface, menus);

  StateRow newGame = GameRow("game", EnterGame);
  // Only a new or resumed game clears to a transparent black.
  newGame.background = 0u;
  RegisterState(GameState::Game, newGame);
  RegisterState(GameState::LoadGame, GameRow("loaded game", EnterLoadedGame));
  RegisterState(GameState::NetworkGame, GameRow("network game", EnterNetworkGame));

  StateRow zastavka;
  zastavka.name = "loading screen";
  zastavka.frame = ZastavkaFrame;
  zastavka.draw = DrawZastavka;
  RegisterState(GameState::Zastavka, zastavka);

  StateRow quit;
  quit.name = "quit";
  quit.enter = EnterQuit;
  RegisterState(GameState::Quit, quit);
}

}  // namespace app
