#include "screens/interface_manager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/globals.h"
#include "core/input_state.h"
#include "core/lan_link.h"
#include "core/net_log.h"
#include "game/session_state.h"
#include "platform/d3d8/d3d8.h"
#include "platform/paths.h"
#include "screens/exit_to_windows_menu.h"
#include "screens/load_game_menu.h"
#include "screens/menu_sounds.h"
#include "screens/network_game_menu.h"
#include "screens/saved_interface_state.h"
#include "ui/base_menu.h"
#include "ui/mouse_cursor.h"
#include "ui/mp3_player.h"
#include "ui/sprite.h"
#include "outside/lumetra/lumetra.h"

namespace screens {

int CurrentMenu = MENU_MAIN;
int TargetMenu = MENU_MAIN;
int MenuTransition = 0;
ui::BaseMenu* ScreenTable[kScreenCount] = {};
ui::Sprite* InterfaceBackground = nullptr;
core::Timer InterfaceTimer;
float SlideStartBelow = 845.0f;
float SlideStartAbove = -683.0f;

namespace {

double (*Clock)() = nullptr;
bool LobbyNext = false;
InterfaceParts Parts;  // what the last build used; the stores are called through it

void Store(void (*store)()) {
  if (store != nullptr) store();
}

const char* const kInitErrors[kScreenCount] = {
    "Error init MainMenu",      "Error init PlayerMenu",   "Error init Network game menu",
    "Error init LoadGame menu", "Error init OptionsMenu",  "Error init CreditsMenu",
    "Error init Select game menu", "Error init create network game menu"};

bool NamesScreen(int menu) { return menu >= 0 && menu < kScreenCount; }

IDirect3DDevice8* Device() {
  return core::Direct3DUnit != nullptr ? core::Direct3DUnit->GetDevice() : nullptr;
}

void SetLighting() {
  if (IDirect3DDevice8* device = Device()) device->SetRenderState(D3DRS_LIGHTING, 1);
}

void DeleteScreens() {
  for (ui::BaseMenu*& screen : ScreenTable) {
    delete screen;
    screen = nullptr;
  }
}

// Steps 1 to 4 of the start: slide points, background, the screens. Throws
// the failing step's text.
void BuildScreens(const InterfaceParts& parts) {
  Parts = parts;
  SlideStartBelow = 845.0f * core::ScaleY;
  SlideStartAbove = -683.0f * core::ScaleY;
  SetLighting();
  delete InterfaceBackground;
  InterfaceBackground = nullptr;
  if (parts.background) {
    ui::SpriteDesc desc;
    desc.device = Device();
    desc.textureFile = "data\\textures\\interface\\fon001.jpg";
    desc.rect.Set(0.0f, 0.0f, static_cast<float>(core::ScreenWidth),
                  static_cast<float>(core::ScreenHeight));
    desc.visible = 1;
    desc.blendMode = 0;
    desc.alphaTexture = 0;
    InterfaceBackground = new ui::Sprite();
    if (!InterfaceBackground->Create(desc)) throw "Error init interface background";
  }
  DeleteScreens();
  for (int i = 0; i < kScreenCount; ++i) {
    if (parts.makers[i] == nullptr) continue;
    ui::BaseMenu* screen = parts.makers[i]();
    ScreenTable[i] = screen;
    if (screen == nullptr || !screen->Init()) throw kInitErrors[i];
    screen->visible = 1;
  }
}

// Gives up a half-built interface so that no frame uses it.
int FailBuild(const char* text) {
  core::LogError(text);
  FreeInterface();
  return 0;
}

bool Mp3Shown() { return core::TheMP3Player != nullptr && core::TheMP3Player->Visible != 0; }

bool ExitShown() { return core::TheExitMenu != nullptr && core::TheExitMenu->visible != 0; }

// Going back to screen `to` after Escape.
void GoBack(int to) {
  ui::BaseMenu* target = ScreenFor(to);
  if (target == nullptr) return;
  if (ui::BaseMenu* current = ScreenFor(CurrentMenu)) current->slideTime = 0.0f;
  TargetMenu = to;
  target->PrepareEnterBack();
  target->slideTime = 0.0f;
  MenuTransition = -1;
}

void OnEscape() {
  switch (CurrentMenu) {
    case MENU_MAIN:
      if (core::TheExitMenu == nullptr) break;
      if (core::TheExitMenu->visible)
        core::TheExitMenu->visible = 0;
      else
        core::TheExitMenu->ShowAsking();
      break;
    case MENU_PLAYER:
      Store(Parts.storePlayer);
      GoBack(MENU_MAIN);
      break;
    case MENU_NETWORK_GAME:
      core::StopClient();
      Store(Parts.storeNetworkGame);
      GoBack(MENU_MAIN);
      break;
    case MENU_LOAD_GAME:
    case MENU_CREDITS:
      GoBack(MENU_MAIN);
      break;
    case MENU_OPTIONS:
      Store(Parts.storeOptions);
      GoBack(MENU_MAIN);
      break;
    case MENU_SELECT_GAME:
      Store(Parts.storeSelectGame);
      GoBack(MENU_PLAYER);
      break;
    case MENU_CREATE_NETWORK_GAME:
      Store(Parts.storeCreateGame);
      GoBack(MENU_NETWORK_GAME);
      break;
    case MENU_CLIENT_JOIN:
      core::TheClient.CancelJoin();
      GoBack(MENU_NETWORK_GAME);
      break;
    case MENU_HOST_WAIT:
      core::StopServer();
      GoBack(MENU_CREATE_NETWORK_GAME);
      break;
    default:
      break;
  }
}

void FeedMouse(ui::BaseMenu* window) {
  window->OnMouse(core::MouseButtonsPressed, core::MouseButtonsHeld, core::MouseButtonsRepeated,
                  core::MouseButtonsReleased, core::MouseButtonsDoubleClicked,
                  core::kButtonListSize, &core::CursorX, &core::CursorY, &core::WheelTotal,
                  core::TheCursor);
}

void FeedKeys(ui::BaseMenu* window) {
  window->OnKeys(core::KeysPressed, core::KeysHeld, core::KeysRepeated, core::KeysReleased, 50);
}

bool IsWaitRequest(int menu) { return menu == MENU_HOST_WAIT || menu == MENU_CLIENT_JOIN; }

// The joiner waits this long for the host's acceptance before it goes back
// to the lobby: a host that vanished must not hold the screen.
constexpr double kJoinPatience = 5.0;
core::Timer JoinTimer;

void LobbyLine(const char* text) { core::NetLogLine(text); }

// The host waits for a partner; the game starts once the accepted partner
// sent its first in-game message, so that no host sits at a table alone.
void HostWaitTick() {
  if (core::NetSessionTick() == 0) {
    GoBack(MENU_CREATE_NETWORK_GAME);
    return;
  }
  if (core::TheServer.PeerConfirmed()) {
    if (!core::StoreJoinedSettings(true)) LobbyLine("Error write settings for the network game");
    CurrentMenu = MENU_NETWORK_READY;
  }
}

// The joiner asks the chosen host every frame until it accepts, or gives up
// and tells it.
void ClientJoinTick() {
  // A new attempt: the one before was answered, given up or cancelled.
  if (!core::TheClient.joinAsked) JoinTimer.Reset();
  core::JoinHost(TheNetworkGame != nullptr ? TheNetworkGame->OwnName() : core::TheClient.firstName);
  if (core::TheClient.justJoined) {
    core::TheClient.justJoined = false;
    if (!core::StoreJoinedSettings(false)) LobbyLine("Error write settings for the network game");
    CurrentMenu = MENU_NETWORK_READY;
    return;
  }
  if (JoinTimer.SinceReset() > kJoinPatience) {
    core::TheClient.CancelJoin();
    LobbyLine("The host did not answer the join request");
    GoBack(MENU_NETWORK_GAME);
  }
}

void FinishSlide() {
  CurrentMenu = TargetMenu;
  MenuTransition = 0;
}

void SlideForward(float dt) {
  ui::BaseMenu* current = ScreenFor(CurrentMenu);
  ui::BaseMenu* target = ScreenFor(TargetMenu);
  if (IsWaitRequest(TargetMenu) || target == nullptr) {
    if (current == nullptr || current->Animate(2, dt) == 0) FinishSlide();
    return;
  }
  int moving = target->Animate(1, dt);
  if (current != nullptr) current->Animate(2, dt);
  if (moving == 0) FinishSlide();
}

void SlideBackward(float dt) {
  ui::BaseMenu* current = ScreenFor(CurrentMenu);
  ui::BaseMenu* target = ScreenFor(TargetMenu);
  if (target == nullptr) {
    FinishSlide();
    return;
  }
  int moving = target->Animate(-1, dt);
  if (current != nullptr && !IsWaitRequest(CurrentMenu)) current->Animate(-2, dt);
  if (moving == 0) FinishSlide();
}

int IdleFrame() {
  if (NamesScreen(CurrentMenu)) {
    if (ui::BaseMenu* screen = ScreenFor(CurrentMenu)) FeedMouse(screen);
    // A click may have written a request.
    if (ui::BaseMenu* screen = ScreenFor(CurrentMenu)) FeedKeys(screen);
    return IR_NONE;
  }
  switch (CurrentMenu) {
    case MENU_NETWORK_READY:
      // The session keeps the flag for the whole network game.
      game::IsNetworkGame = 1;
      return IR_NETWORK_GAME;
    case MENU_START_GAME:
    case MENU_CONTINUE:
      return IR_NEW_GAME;
    case MENU_START_LOAD:
      return IR_LOAD_GAME;
    case MENU_EXIT:
      return IR_QUIT;
    case MENU_HOST_WAIT:
      HostWaitTick();
      return IR_NONE;
    case MENU_CLIENT_JOIN:
      ClientJoinTick();
      return IR_NONE;
    default:
      return IR_NONE;
  }
}

void Play(MenuSound which) {
  if (core::SoundOn) PlayMenuSound(which, core::SoundVolume);
}

bool IsLink(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Empty when the Save folder is a link: following it would read or write
// outside the run folder. A link at the file's own name is replaced by the
// write and never read through.
std::string SavePath() {
  if (IsLink(platform::ResolvePath("Save"))) return "";
  return platform::ResolvePath(kSavedInterfaceStateFile);
}

// The state of the last save when the file could not take it (a FIFO or a
// folder at its name, a linked Save folder, a full disk): the restore right
// after the reset takes it from here instead of an older file.
SavedInterfaceState KeptState;
bool StateKeptInMemory = false;

// Writes the state file, or keeps the state for the restore; the log says
// which happened when it is not the plain write.
void KeepInterfaceState(const SavedInterfaceState& state) {
  KeptState = state;
  StateKeptInMemory = false;
  const std::string path = SavePath();
  std::string error;
  if (path.empty()) {
    error = "Save is a link, not written through";
  } else {
    const bool wasLink = IsLink(path);
    if (WriteInterfaceStateFile(path.c_str(), state, &error)) {
      if (wasLink) core::LogError("Save\\saveint.si was a link; replaced by the interface state file");
      return;
    }
  }
  StateKeptInMemory = true;
  core::LogError(("The interface state is kept in memory for the reset: " + error).c_str());
}

// The state to restore: the one kept in memory by the save before, else the
// file's (never read through a link). False, with the reason, when neither.
bool TakeInterfaceState(SavedInterfaceState* state, const char** failure) {
  if (StateKeptInMemory) {
    StateKeptInMemory = false;
    *state = KeptState;
    return true;
  }
  const std::string path = SavePath();
  if (path.empty() || IsLink(path)) {
    *failure = "Save\\saveint.si is reached through a link and not read; back to the main menu";
    return false;
  }
  *failure = "Error open file Save\\saveint.si; back to the main menu";
  return ReadInterfaceStateFile(path.c_str(), state);
}

// Whether the link a network request goes on with is still open: the lobby
// link is no device object, a reset leaves it as it was.
bool LinkCarriesOn(int menu) {
  switch (menu) {
    case MENU_HOST_WAIT:
      return core::NetRole == 1 && core::TheServer.Listening();
    case MENU_CLIENT_JOIN:
      return core::NetRole == 0 && core::TheClient.socket != platform::kNoSocket &&
             !core::TheClient.Joined();
    case MENU_NETWORK_READY:
      return core::NetRole == 1 ? core::TheServer.PeerConfirmed() : core::TheClient.Joined();
    default:
      return false;
  }
}

// A screen the restored interface can show, or a request the next frame
// carries out: a network request only while its link is open, and the quit
// request is never left behind in the file. A slide must lead to a screen,
// or forward into a wait whose link is open.
bool Restorable(const SavedInterfaceState& state) {
  const int current = state.currentMenu, target = state.targetMenu;
  if (state.menuTransition != 0 && ScreenFor(target) == nullptr &&
      !(state.menuTransition == 1 && IsWaitRequest(target) && LinkCarriesOn(target))) {
    return false;
  }
  if (NamesScreen(current)) return ScreenFor(current) != nullptr;
  // Sliding back from a wait needs no link: Escape has closed it.
  if (IsWaitRequest(current)) return state.menuTransition == -1 || LinkCarriesOn(current);
  if (current == MENU_NETWORK_READY) return LinkCarriesOn(current);
  return current == MENU_START_GAME || current == MENU_START_LOAD || current == MENU_CONTINUE;
}

}  // namespace

ui::BaseMenu* ScreenFor(int menu) { return NamesScreen(menu) ? ScreenTable[menu] : nullptr; }

void PlayMenuClick() { Play(MenuSound::Click); }
void PlayMenuMove() { Play(MenuSound::Move); }

bool SwitchMenu(int target, int direction) {
  PlayMenuClick();
  if (MenuTransition != 0) return false;
  ui::BaseMenu* screen = ScreenFor(target);
  if (screen == nullptr) return false;
  MenuTransition = direction;
  TargetMenu = target;
  if (direction > 0)
    screen->PrepareEnterForward();
  else
    screen->PrepareEnterBack();
  screen->slideTime = 0.0f;
  if (ui::BaseMenu* current = ScreenFor(CurrentMenu)) current->slideTime = 0.0f;
  return true;
}

void SetInterfaceClock(double (*elapsedSeconds)()) { Clock = elapsedSeconds; }

void OpenLobbyNext() { LobbyNext = true; }

int InitInterfaceWith(const InterfaceParts& parts) {
  try {
    BuildScreens(parts);
    CurrentMenu = LobbyNext && ScreenFor(MENU_NETWORK_GAME) != nullptr ? MENU_NETWORK_GAME : MENU_MAIN;
    TargetMenu = CurrentMenu;
    LobbyNext = false;
    InterfaceTimer.Reset();
    MenuTransition = 0;
    SetLighting();
    if (parts.sounds && !LoadMenuSounds()) return FailBuild("Error load menu sounds");
  } catch (const char* text) {
    return FailBuild(text);
  }
  return 1;
}

int InitInterface() { return InitInterfaceWith(DefaultInterfaceParts()); }

int UpdateInterface() {
  game::IsNetworkGame = 0;
  if (core::IsKeyInList(core::DIK_F3, core::KeysPressed, 255)) {
    if (core::TheExitMenu != nullptr) core::TheExitMenu->visible = 0;
    if (core::TheMP3Player != nullptr) core::TheMP3Player->Visible = !core::TheMP3Player->Visible;
  }
  if (core::IsKeyInList(core::DIK_ESCAPE, core::KeysPressed, 255)) {
    if (Mp3Shown()) {
      // An open file dialog closes first; the window with the next Escape.
      if (!core::TheMP3Player->HideDialogs()) core::TheMP3Player->Visible = 0;
      return IR_NONE;
    }
    if (MenuTransition == 0) OnEscape();
  }
  if (ExitShown()) {
    FeedMouse(core::TheExitMenu);
    FeedKeys(core::TheExitMenu);
    return IR_NONE;
  }
  if (Mp3Shown()) {  // the player window takes the input
    FeedMouse(core::TheMP3Player);
    FeedKeys(core::TheMP3Player);
    return IR_NONE;
  }

  float dt = 2.0f * static_cast<float>(Clock != nullptr ? Clock() : InterfaceTimer.Elapsed());
  if (MenuTransition == 1) {
    SlideForward(dt);
    return IR_NONE;
  }
  if (MenuTransition == -1) {
    SlideBackward(dt);
    return IR_NONE;
  }
  return IdleFrame();
}

void RenderInterface() {
  if (InterfaceBackground != nullptr) InterfaceBackground->Render(1);
  if (ui::BaseMenu* current = ScreenFor(CurrentMenu)) current->Render(1);
  if (MenuTransition != 0) {
    if (ui::BaseMenu* target = ScreenFor(TargetMenu)) target->Render(1);
  }
  if (core::TheMP3Player != nullptr) core::TheMP3Player->Render(1);
  if (core::TheExitMenu != nullptr) core::TheExitMenu->Render(1);
  if (core::TheCursor != nullptr) core::TheCursor->Render();
}

void FreeInterface() {
  DeleteScreens();
  FreeMenuSounds();
  delete InterfaceBackground;
  InterfaceBackground = nullptr;
}

void SaveInterfaceState() {
  SavedInterfaceState state;
  state.currentMenu = CurrentMenu;
  state.targetMenu = TargetMenu;
  state.menuTransition = MenuTransition;
  if (ui::BaseMenu* current = ScreenFor(CurrentMenu)) state.slideTime = current->slideTime;
  if (core::TheExitMenu != nullptr) {
    state.exitShown = core::TheExitMenu->visible ? 1 : 0;
    state.exitYes = core::TheExitMenu->YesHighlighted() ? 1 : 0;
    state.exitNo = core::TheExitMenu->NoHighlighted() ? 1 : 0;
  }
  state.mp3Shown = Mp3Shown() ? 1 : 0;
  if (TheLoadGameMenu != nullptr) state.loadGameRow = TheLoadGameMenu->SelectedRow();
  if (Parts.hostRow != nullptr) state.hostRow = Parts.hostRow(-2);
  ::mkdir(platform::ResolvePath("Save").c_str(), 0755);
  KeepInterfaceState(state);
  Store(Parts.storeOptions);
  Store(Parts.storePlayer);
  Store(Parts.storeNetworkGame);
  if (CurrentMenu == MENU_SELECT_GAME) Store(Parts.storeSelectGame);
  if (CurrentMenu == MENU_CREATE_NETWORK_GAME) Store(Parts.storeCreateGame);
}

int RestoreInterfaceStateWith(const InterfaceParts& parts) {
  try {
    BuildScreens(parts);
    if (parts.sounds && !LoadMenuSounds()) return FailBuild("Error load menu sounds");
  } catch (const char* text) {
    return FailBuild(text);
  }
  SavedInterfaceState state;
  const char* failure = "";
  bool read = TakeInterfaceState(&state, &failure);
  // Only a screen that can be shown comes back; a slide must lead to one.
  if (!read || !Restorable(state)) {
    core::LogError(
        read ? "Saved interface state names a screen that cannot be shown; back to the main menu"
             : failure);
    // The main menu has no link: one left open would answer for nobody.
    core::StopClient();
    if (core::TheServer.Listening()) core::StopServer();
    CurrentMenu = MENU_MAIN;
    TargetMenu = MENU_MAIN;
    MenuTransition = 0;
    InterfaceTimer.Reset();
    return 1;
  }
  TargetMenu = state.targetMenu;
  CurrentMenu = state.currentMenu;
  MenuTransition = state.menuTransition;
  if (core::TheExitMenu != nullptr) {
    core::TheExitMenu->visible = state.exitShown;
    core::TheExitMenu->SetHighlights(state.exitYes, state.exitNo);
  }
  if (ui::BaseMenu* current = ScreenFor(CurrentMenu)) {
    current->slideTime = state.slideTime;
    if (ui::BaseMenu* target = ScreenFor(TargetMenu)) target->slideTime = state.slideTime;
  }
  if (core::TheMP3Player != nullptr) core::TheMP3Player->Visible = state.mp3Shown;
  if (CurrentMenu == MENU_LOAD_GAME && TheLoadGameMenu != nullptr) TheLoadGameMenu->SetSelectedRow(state.loadGameRow);
  if (parts.hostRow != nullptr) parts.hostRow(state.hostRow);
  return 1;
}

int RestoreInterfaceState() { return RestoreInterfaceStateWith(DefaultInterfaceParts()); }

}  // namespace screens
