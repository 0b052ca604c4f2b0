#include "app/app.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/engine.h"
#include "app/states.h"
#include "core/config_record.h"
#include "core/input_state.h"
#include "outside/brintor/brintor.h"
#include "platform/d3d8/device.h"
#include "screens/screen_zastavka.h"
#include "ui/edit_box.h"
#include "ui/mouse_cursor.h"
#include "ui/mp3_player.h"
#include "ui/sprite.h"

namespace app {

using namespace core;

ui::Sprite* TheLogo = nullptr;
ui::Sprite* TheStartPanel = nullptr;
Timer FrameTimer;
FloatRect LogoRect(-300.0f, -300.0f, 300.0f, 300.0f);

namespace {

// The L key held saves the state and skips the frame; the list is looked at
// this far.
constexpr int kLostKeyScanLength = 200;

// The last text a failed state change logged; thrown on by the frame so the
// player sees why the program ends instead of an empty box.
std::string LastStateErrorText;

// With TARNVIK_SCREENSHOT_DIR set, frames are written there as PNG files:
// the first frame of every state and then one every half second, at most
// kMaxShots, so tests can see pictures that stand for a single frame.
class ScreenshotWriter {
 public:
  void Capture(IDirect3DDevice8* device, int state) {
    if (!checked_) {
      checked_ = true;
      const char* dir = std::getenv("TARNVIK_SCREENSHOT_DIR");
      if (dir != nullptr && dir[0] != '\0') folder_ = dir;
    }
    if (folder_.empty() || count_ >= kMaxShots) return;
    const bool due = state != lastState_ || clock_.SinceReset() >= 0.5;
    if (!due) return;
    platform::ScreenImage image;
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

// With TARNVIK_FRAME_MARK naming a file, the first presented frame of every
// state appends "state N" to it, so a benchmark can time the start and see
// which state is on screen without reading the screen.
class FrameMarker {
 public:
  ~FrameMarker() {
    if (fd_ >= 0) close(fd_);
  }
  void Presented(int state) {
    if (!checked_) {
      checked_ = true;
      const char* name = std::getenv("TARNVIK_FRAME_MARK");
      if (name != nullptr && name[0] != '\0')
        fd_ = open(name, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    }
    if (fd_ < 0 || state == lastState_) return;
    lastState_ = state;
    char line[32];
    const int n = std::snprintf(line, sizeof line, "state %d\n", state);
    if (write(fd_, line, static_cast<size_t>(n)) != n) {
      close(fd_);
      fd_ = -1;
    }
  }

 private:
  bool checked_ = false;
  int fd_ = -1;
  int lastState_ = -1;
};

FrameMarker FrameMarks;

void EnterStartDirectory() {
  if (StartDirectory[0] != '\0' && chdir(StartDirectory) != 0) {
    LogError("Can't enter the start folder");
  }
}

// Device lost or a save requested: store the state so it can be rebuilt.
void SaveStateForReset() {
  EnterStartDirectory();
  const StateRow& row = StateRowOf(CurrentGameState);
  if (row.deviceLost != nullptr) row.deviceLost();
  if (DeviceResetRequest == kResetSave) DeviceResetRequest = kResetRecreate;
}

void ResetDevice(IDirect3DDevice8*& device) {
  const StateRow& row = StateRowOf(CurrentGameState);
  if (row.resetLeave != nullptr) {
    row.resetLeave();
  } else if (row.leave != nullptr) {
    row.leave();
  }
  ReleaseDeviceObjects();
  if (!RecreateDeviceObjects()) throw "Error reset device";
  device = CurrentDevice();
  if (row.deviceReset != nullptr) row.deviceReset();
  DeviceResetRequest = kResetNone;
}

int QuitCode = 0;
bool QuitPosted = false;

}  // namespace

void PostQuit(int exitCode) {
  QuitCode = exitCode;
  QuitPosted = true;
}

bool QuitRequested(int* exitCode) {
  if (QuitPosted && exitCode != nullptr) *exitCode = QuitCode;
  return QuitPosted;
}

const char* LastStateError() { return LastStateErrorText.c_str(); }

void GoToLoadingScreen(int pending, int caption) {
  PendingGameState = pending;
  if (!ChangeGameState(GameState::Zastavka)) throw LastStateError();
  if (core::TheZastavka != nullptr) core::TheZastavka->captionIndex = caption;
}

HRESULT DoFrame() {
  ClearFrameInput();
  MoveCursor(ScreenWidth, ScreenHeight);

  IDirect3DDevice8* device = CurrentDevice();
  if (core::TheMP3Player != nullptr) core::TheMP3Player->UpdatePlayback();
  PollInput(KeyboardUnit, MouseUnit);
  if (device == nullptr) {
    if (UtilityUnit != nullptr) UtilityUnit->LogFormat("Fatal error. %s\n", "No device");
    return E_FAIL;
  }

  const HRESULT level = device->TestCooperativeLevel();
  // Held L saves and freezes the frame, but not while a name or a chat line
  // is being typed: the letter would be lost, and a network game stalled.
  const bool holdingL =
      IsKeyInList(DIK_L, KeysHeld, kLostKeyScanLength) && !ui::AnyEditBoxEditing();
  if (level == D3DERR_DEVICELOST || DeviceResetRequest == kResetSave || holdingL) {
    SaveStateForReset();
    return 0;
  }
  if (level == D3DERR_DEVICENOTRESET || DeviceResetRequest == kResetRecreate) {
    ResetDevice(device);
    if (device == nullptr) throw "Error reset device";
  }

  {
    const StateRow& row = StateRowOf(CurrentGameState);
    if (row.frame != nullptr && !row.frame()) return 0;
  }
  if (CurrentGameState == GameState::None || CurrentGameState == GameState::Quit) return 0;

  DWORD clearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
  IDirect3DSurface8* depth = nullptr;
  if (SUCCEEDED(device->GetDepthStencilSurface(&depth)) && depth != nullptr) {
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(depth->GetDesc(&desc)) && desc.Format == D3DFMT_D24S8) {
      clearFlags |= D3DCLEAR_STENCIL;
    }
    depth->Release();
  }
  if (core::TheCursor != nullptr) {
    core::TheCursor->SetPos(static_cast<float>(CursorX), static_cast<float>(CursorY));
  }

  try {
    const StateRow& row = StateRowOf(CurrentGameState);
    if (FAILED(device->Clear(0, nullptr, clearFlags, row.background, 1.0f, 0))) throw "Error clear";
    if (FAILED(device->BeginScene())) throw "Error call BeginScene ()";
    if (row.draw != nullptr) row.draw();
    if (FAILED(device->EndScene())) throw "Error call EndScene ()";
    Screenshots.Capture(device, CurrentGameState);
    if (FAILED(device->Present(nullptr, nullptr, nullptr, nullptr))) throw "Error call Present ()";
    FrameMarks.Presented(CurrentGameState);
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
  LeaveGameState();
  CurrentGameState = newState;
  try {
    const StateRow& row = StateRowOf(newState);
    if (row.enter != nullptr) row.enter();
  } catch (const char* text) {
    LastStateErrorText = text != nullptr ? text : "";
    LogError(LastStateErrorText.c_str());
    return 0;
  } catch (const std::exception& e) {
    LastStateErrorText = e.what();
    LogError(LastStateErrorText.c_str());
    return 0;
  }
  return 1;
}

void LeaveGameState() {
  const StateRow& row = StateRowOf(CurrentGameState);
  if (row.leave != nullptr) row.leave();
}

}  // namespace app
