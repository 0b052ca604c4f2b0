/*
 * Runs the program one frame at a time and moves it between its application states. DoFrame polls
 * input, deals with a lost or resetting device, lets StepState act on the current state, then
 * draws and presents the result. Menus and games never follow each other directly:
 * GoToLoadingScreen notes the target in PendingGameState and enters Zastavka, and the next
 * StepState enters the target. ChangeGameState frees the old state before building the new one, so
 * a failed change cannot fall back. Failures travel as thrown texts, those of state changes by way
 * of LastStateError.
 */
#include "core/app.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/config_record.h"
#include "core/engine.h"
#include "core/input_state.h"
#include "game/session.h"
#include "outside/brintor/brintor.h"
#include "outside/lumetra/lumetra.h"
#include "platform/d3d8/device.h"
#include "screens/interface_manager.h"
#include "screens/screen_zastavka.h"
#include "ui/mouse_cursor.h"
#include "ui/mp3_player.h"
#include "ui/sprite.h"

namespace core {
namespace {

// Loading-screen captions by transition.
constexpr int kCaptionNewGame = 0;
constexpr int kCaptionResumedGame = 1;
constexpr int kCaptionLoadedGame = 2;
constexpr int kCaptionBackToMenus = 3;
constexpr int kCaptionNetworkGame = 4;

// The L key held saves the state and skips the frame; the list is looked at
// this far.
constexpr int kLostKeyScanLength = 200;

// The last text a failed state change logged; thrown on by DoFrame so the
// player sees why the program ends instead of an empty box.
std::string LastStateError;

// The three states that share the game's save, free and restore calls. Another state that runs a
// game must be added here as well as to the switches, or its objects would not be saved, freed or
// rebuilt.
bool IsGameState(int state) {
  return state == GameState::Game || state == GameState::LoadGame ||
         state == GameState::NetworkGame;
}

void SetCaption(int index) {
  if (TheZastavka != nullptr) TheZastavka->captionIndex = index;
}

void GoToLoadingScreen(int pending, int caption) {
  PendingGameState = pending;
  // The thrown pointer refers to the buffer of LastStateError, which outlives this call; the text
  // of a local string would be gone by the time it is caught.
  if (!ChangeGameState(GameState::Zastavka)) throw LastStateError.c_str();
  SetCaption(caption);
}

// With TARNVIK_SCREENSHOT_DIR set, frames are written there as PNG files:
// the first frame of every state and then one every half second, at most
// kMaxShots, so tests can see pictures that stand for a single frame.
class ScreenshotWriter {
 public:
  void Capture(IDirect3DDevice8* device, int state) {
    // The variable is read on the first call only. An empty folder_ afterwards means that
    // capturing is off.
    if (!checked_) {
      checked_ = true;
      const char* dir = std::getenv("TARNVIK_SCREENSHOT_DIR");
      if (dir != nullptr && dir[0] != '\0') folder_ = dir;
    }
    if (folder_.empty() || count_ >= kMaxShots) return;
    // lastState_ starts at -1, which is no GameState value, so the first frame is due at once.
    const bool due = state != lastState_ || clock_.SinceReset() >= 0.5;
    if (!due) return;
    platform::ScreenImage image;
    // A failed capture changes neither the count nor the clock, so the next frame tries again.
    if (FAILED(device->CaptureBackBuffer(&image))) return;
    // The screen shows no back-buffer alpha; keep the files opaque too.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 0xFF;
    char name[64];
    std::snprintf(name, sizeof name, "/frame%03d-state%d.png", count_, state);
    platform::WritePng(image, folder_ + name);
    ++count_;
    lastState_ = state;
    clock_.Reset();
  }

 private:
  static constexpr int kMaxShots = 120;
  bool checked_ = false;
  std::string folder_;
  int count_ = 0;
  int lastState_ = -1;
  Timer clock_;
};

ScreenshotWriter Screenshots;

void EnterStartDirectory() {
  if (StartDirectory[0] != '\0' && chdir(StartDirectory) != 0) {
    LogError("Can't enter the start folder");
  }
}

// Device lost or a save requested: store the state so it can be rebuilt.
void SaveStateForReset() {
  EnterStartDirectory();
  if (CurrentGameState == GameState::Interface) {
    screens::SaveInterfaceState();
  } else if (IsGameState(CurrentGameState)) {
    game::WriteSavedGame("Save\\save.sav");
  }
  // Only a requested save moves on to the reset: request 1 is saved in this frame and becomes 2,
  // and the next frame that finds the device not lost re-creates it and sets 0. After a plain
  // device loss, DoFrame waits for D3DERR_DEVICENOTRESET instead.
  if (DeviceResetRequest == kResetSave) DeviceResetRequest = kResetRecreate;
}

// Rebuilds in strict order: the state's objects go before the device objects, and come back after
// them from what SaveStateForReset stored. The pointer is a reference because the caller goes on
// drawing with the device current after the reset.
void ResetDevice(IDirect3DDevice8*& device) {
  if (CurrentGameState == GameState::Interface) {
    screens::FreeInterface();
  } else if (IsGameState(CurrentGameState)) {
    game::FreeGame();
  }
  ReleaseDeviceObjects();
  if (!RecreateDeviceObjects()) throw "Error reset device";
  device = CurrentDevice();
  if (CurrentGameState == GameState::Interface) {
    if (!screens::RestoreInterfaceState()) throw "Error reset device";
  } else if (IsGameState(CurrentGameState)) {
    if (!game::ReadSavedGame("Save\\save.sav", MainWindow, 1)) throw "Error reset device";
  }
  DeviceResetRequest = kResetNone;
}

// The state step; false when the frame ends here (quit).
bool StepState() {
  switch (CurrentGameState) {
    case GameState::Interface:
      switch (screens::UpdateInterface()) {
        case screens::IR_NEW_GAME:
          // The flag is still set here; ChangeGameState clears it on entering Game a frame later,
          // so caption and action agree.
          GoToLoadingScreen(GameState::Game,
                            CanContinueGame ? kCaptionResumedGame : kCaptionNewGame);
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
      break;
    case GameState::Game:
    case GameState::LoadGame:
    case GameState::NetworkGame: {
      // Kept because GoToLoadingScreen changes CurrentGameState to Zastavka before the network
      // test below.
      const int state = CurrentGameState;
      const int result = game::UpdateGame();
      if (result == game::GR_TO_INTERFACE) {
        GoToLoadingScreen(GameState::Interface, kCaptionBackToMenus);
        if (state == GameState::NetworkGame) CanContinueGame = 0;
      } else if (result == game::GR_QUIT) {
        ChangeGameState(GameState::Quit);
        return false;
      }
      break;
    }
    case GameState::Zastavka:
      // Reached one frame after GoToLoadingScreen. For example, frame N gets IR_LOAD_GAME,
      // switches to Zastavka and presents the loading picture; frame N+1 enters LoadGame here,
      // with that picture still showing while the file is read, and then draws the game.
      if (!ChangeGameState(PendingGameState)) throw LastStateError.c_str();
      break;
    default:
      break;
  }
  return true;
}

void DrawState() {
  switch (CurrentGameState) {
    case GameState::StartPanel:
      if (TheStartPanel != nullptr) TheStartPanel->Render(1);
      break;
    case GameState::Interface:
      screens::RenderInterface();
      break;
    case GameState::Game:
    case GameState::LoadGame:
    case GameState::NetworkGame:
      game::RenderGame();
      break;
    case GameState::Zastavka:
      if (TheZastavka != nullptr) TheZastavka->Render();
      break;
    case GameState::Logo:
      if (TheLogo != nullptr) TheLogo->Render(1);
      break;
    default:
      break;
  }
}

int QuitCode = 0;
bool QuitPosted = false;

}  // namespace

void PostQuit(int exitCode) {
  QuitCode = exitCode;
  QuitPosted = true;
}

bool QuitRequested(int* exitCode) {
  // Until a quit is posted, the caller's value stays untouched.
  if (QuitPosted && exitCode != nullptr) *exitCode = QuitCode;
  return QuitPosted;
}

HRESULT DoFrame() {
  ClearFrameInput();
  MoveCursor(ScreenWidth, ScreenHeight);

  IDirect3DDevice8* device = CurrentDevice();
  // Ahead of the device checks, so playback is also updated in frames that end early on a lost
  // device.
  if (TheMP3Player != nullptr) TheMP3Player->UpdatePlayback();
  PollInput(KeyboardUnit, MouseUnit);
  if (device == nullptr) {
    if (UtilityUnit != nullptr) UtilityUnit->LogFormat("Fatal error. %s\n", "No device");
    return E_FAIL;
  }

  const HRESULT level = device->TestCooperativeLevel();
  if (level == D3DERR_DEVICELOST || DeviceResetRequest == kResetSave ||
      IsKeyInList(DIK_L, KeysHeld, kLostKeyScanLength)) {
    SaveStateForReset();
    return 0;
  }
  if (level == D3DERR_DEVICENOTRESET || DeviceResetRequest == kResetRecreate) {
    ResetDevice(device);
    if (device == nullptr) throw "Error reset device";
  }

  if (!StepState()) return 0;
  // Once in Quit, StepState returns true by its default branch; this test keeps such frames from
  // drawing.
  if (CurrentGameState == GameState::None || CurrentGameState == GameState::Quit) return 0;

  DWORD clearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
  IDirect3DSurface8* depth = nullptr;
  if (SUCCEEDED(device->GetDepthStencilSurface(&depth)) && depth != nullptr) {
    D3DSURFACE_DESC desc{};
    // Direct3D's Clear fails when asked to clear a stencil that the depth buffer lacks, so the
    // flag is added only for this format.
    if (SUCCEEDED(depth->GetDesc(&desc)) && desc.Format == D3DFMT_D24S8) {
      clearFlags |= D3DCLEAR_STENCIL;
    }
    // GetDepthStencilSurface added a reference; without this release one would leak every frame.
    depth->Release();
  }
  if (TheCursor != nullptr) {
    TheCursor->SetPos(static_cast<float>(CursorX), static_cast<float>(CursorY));
  }

  // Covers drawing only. Texts thrown by StepState or ResetDevice pass on to DoFrame's caller.
  try {
    const D3DCOLOR background = CurrentGameState == GameState::Game ? 0u : 0xFF000000u;
    if (FAILED(device->Clear(0, nullptr, clearFlags, background, 1.0f, 0))) throw "Error clear";
    if (FAILED(device->BeginScene())) throw "Error call BeginScene ()";
    DrawState();
    if (FAILED(device->EndScene())) throw "Error call EndScene ()";
    Screenshots.Capture(device, CurrentGameState);
    if (FAILED(device->Present(nullptr, nullptr, nullptr, nullptr))) throw "Error call Present ()";
  } catch (const char* text) {
    if (UtilityUnit != nullptr) UtilityUnit->LogFormat("Fatal error. %s\n", text);
    // The state's objects go while the device they drew with still exists.
    LeaveGameState();
    CurrentGameState = GameState::None;
    Shutdown();
    return E_FAIL;
  }
  return 0;
}

int ChangeGameState(int newState) {
  if (newState == CurrentGameState) return 1;
  // Must run while CurrentGameState still names the old state, since that decides what is freed.
  LeaveGameState();
  CurrentGameState = newState;
  try {
    switch (newState) {
      case GameState::Interface:
        if (!screens::InitInterface()) throw "ChangeGameState :Error init interface";
        break;
      case GameState::Game:
        if (CanContinueGame) {
          // Cleared before reading, so a resume is tried once; the next entry into Game calls
          // InitGame unless the flag is set again.
          CanContinueGame = 0;
          if (!game::ReadSavedGame("Save\\savec.sav", MainWindow, 0)) {
            throw "ChangeGameState :Error load game";
          }
        } else if (!game::InitGame()) {
          throw "ChangeGameState : Can't initialize game";
        }
        break;
      case GameState::Quit:
        PostQuit(1);
        break;
      case GameState::LoadGame:
        CanContinueGame = 0;
        if (!game::ReadSavedGame(LoadGamePath.CStr(), MainWindow, 0)) {
          throw "ChangeGameState :Error Load game";
        }
        break;
      case GameState::NetworkGame:
        CanContinueGame = 0;
        if (!game::InitGame()) throw "ChangeGameState : Can't initialize netwrok game";
        break;
      default:
        break;
    }
  } catch (const char* text) {
    LastStateError = text != nullptr ? text : "";
    LogError(LastStateError.c_str());
    return 0;
  } catch (const std::exception& e) {
    // Copied, because the text of what() may die with the exception when this handler ends, while
    // callers throw it on later.
    LastStateError = e.what();
    LogError(LastStateError.c_str());
    return 0;
  }
  return 1;
}

// Leaves CurrentGameState as it is, so callers must set it straight afterwards; a second call
// would otherwise free the same state again.
void LeaveGameState() {
  if (CurrentGameState == GameState::Interface) {
    screens::FreeInterface();
  } else if (IsGameState(CurrentGameState)) {
    game::FreeGame();
  }
}

}  // namespace core
