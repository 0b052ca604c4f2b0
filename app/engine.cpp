#include "app/engine.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/device_windows.h"
#include "app/window_host.h"
#include "core/config_record.h"
#include "core/input_state.h"
#include "core/settings_tree.h"
#include "outside/brintor/brintor.h"
#include "physics/saved_game.h"
#include "outside/kinnel/kinnel.h"
#include "outside/lumetra/lumetra.h"
#include "ui/sprite.h"

namespace app {

using namespace core;

namespace {

constexpr uint32_t kCooperativeLevel = 10;
constexpr float kFadeRate = 0.5f;  // per second: each fade phase lasts 2 s

std::string EngineError;

// A failure to write the settings file itself. The old file is then as it
// was (the record is written through a new file), so it is kept; every
// other failure of the start removes it, so the next start uses defaults.
struct SettingsFailure {
  std::string text;
};

template <typename T>
void ReleaseUnit(T*& unit) {
  if (unit != nullptr) {
    unit->Release();
    unit = nullptr;
  }
}

template <typename T>
void DeleteObject(T*& object) {
  delete object;
  object = nullptr;
}

void TakeStartDirectory() {
  std::error_code ec;
  const std::string cwd = std::filesystem::current_path(ec).string();
  if (ec || cwd.size() >= sizeof StartDirectory) throw "Error get start folder";
  std::snprintf(StartDirectory, sizeof StartDirectory, "%s", cwd.c_str());
}

void WriteSettings(const ConfigRecord& config) {
  std::string writeError;
  if (!config.Write(&writeError)) {
    throw SettingsFailure{std::string("Can't write the settings file ") + ConfigFileName + " (" +
                          writeError + ")"};
  }
}

// Creates and initialises Direct3DUnit in the display mode of the record,
// then writes the record back (the interface may have chosen another mode)
// unless the caller writes it later.
void CreateDirect3D(ConfigRecord& config, bool writeSettings) {
  if (FAILED(lumetra::CreateDirect3DInterface(lumetra::IID_Direct3DInterface, &Direct3DUnit)) ||
      Direct3DUnit == nullptr) {
    Direct3DUnit = nullptr;
    throw "Error create main Direct3D interface unit";
  }
  if (FAILED(Direct3DUnit->Init(MainWindow, MainWindow, 1, config.Reserved16, &config,
                                config.Quality))) {
    throw "Error initialize main Direct3D interface unit";
  }
  if (writeSettings) WriteSettings(config);
  IDirect3DDevice8* device = CurrentDevice();
  if (device == nullptr) throw "Error initialize main Direct3D interface unit";
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

void ReadScreenSize() {
  D3DDISPLAYMODE mode{};
  IDirect3DDevice8* device = CurrentDevice();
  if (device == nullptr || FAILED(device->GetDisplayMode(&mode))) throw "Error read display mode";
  ScreenWidth = static_cast<int>(mode.Width);
  ScreenHeight = static_cast<int>(mode.Height);
  ScaleX = static_cast<float>(ScreenWidth) * 0.0009765625f;
  ScaleY = static_cast<float>(ScreenHeight) * 0.0013020834f;
}

// Start steps that nothing on the logo needs run once its first frame is
// on screen (or, without a logo, where the logo would have been), so the
// first picture comes sooner. A step that fails throws as it did in place.
std::vector<std::function<void()>> PendingStartSteps;

void RunPendingStartSteps() {
  std::vector<std::function<void()>> steps;
  steps.swap(PendingStartSteps);
  for (const auto& step : steps) step();
}

// One logo fade phase: runs frames until the level leaves 0..1.
void RunLogoPhase(float start, float direction, bool setsAlpha) {
  float level = start;
  for (;;) {
    level += direction * kFadeRate * static_cast<float>(FrameTimer.Elapsed());
    if (level > 1.0f || level < 0.0f) return;
    if (setsAlpha) TheLogo->SetAlpha(level);
    CurrentGameState = GameState::Logo;
    if (FAILED(DoFrame())) throw "Error draw logo";
    RunPendingStartSteps();
  }
}

void ShowLogo() {
  DeleteObject(TheLogo);
  ui::SpriteDesc desc;
  desc.device = CurrentDevice();
  desc.visible = 1;
  desc.blendMode = 1;
  desc.textureFile.Assign("data\\textures\\interface\\zr_logo001.jpg");
  const float halfW = static_cast<float>(ScreenWidth) * 0.5f;
  const float halfH = static_cast<float>(ScreenHeight) * 0.5f;
  desc.rect = LogoRect.Scale(ScaleX, ScaleY).Translate(halfW, halfH);
  TheLogo = new ui::Sprite();
  if (TheLogo->Create(desc)) {
    TheLogo->SetAlpha(0.0f);
    FrameTimer.Reset();
    RunLogoPhase(0.0f, 1.0f, true);   // fade in
    RunLogoPhase(0.0f, 1.0f, false);  // hold at the last alpha
    RunLogoPhase(1.0f, -1.0f, true);  // fade out
  }
  DeleteObject(TheLogo);
}

void LogFatal(const char* text) {
  if (UtilityUnit != nullptr) {
    UtilityUnit->LogFormat("Fatal error");
    UtilityUnit->LogFormat("%s", text);
  }
}

}  // namespace

IDirect3DDevice8* CurrentDevice() {
  return Direct3DUnit != nullptr ? Direct3DUnit->GetDevice() : nullptr;
}

const char* LastEngineError() { return EngineError.c_str(); }

void ClearEngineInterfaces() {
  Direct3DUnit = nullptr;
  MouseUnit = nullptr;
  KeyboardUnit = nullptr;
  InputUnit = nullptr;
}

int CreateStartPanel() {
  DeleteObject(TheStartPanel);
  TheStartPanel = new ui::Sprite();
  ui::SpriteDesc desc;
  desc.device = CurrentDevice();
  desc.blendMode = 0;
  desc.textureFile.Assign("data\\textures\\interface\\panel001.jpg");
  desc.rect =
      core::FloatRect(-200.0f, -200.0f, 200.0f, 200.0f)
          .Scale(ScaleX, ScaleY)
          .Translate(static_cast<float>(ScreenWidth / 2), static_cast<float>(ScreenHeight / 2));
  if (!TheStartPanel->Create(desc)) return 0;
  TheStartPanel->visible = 1;
  return 1;
}

HRESULT InitEngine() {
  EngineError.clear();
  bool removeSettings = true;
  try {
    TakeStartDirectory();
    PendingStartSteps.clear();
    DeviceResetRequest = kResetNone;
    // A game kept by "save and leave" in an earlier run is offered again.
    CanContinueGame = game::KeptGameReady() ? 1 : 0;

    FixedString first;
    FixedString second;
    GetMenuString("Interface.NewGame.PlayerMenu.EditNamePlayer1", "DefaultValue", &first);
    GetMenuString("Interface.NewGame.PlayerMenu.EditNamePlayer2", "DefaultValue", &second);
    ConfigRecord config;
    std::string note;
    if (!config.LoadOrDefaults(first, second, &note) && !note.empty()) {
      const std::string line = std::string(ConfigFileName) + ": " + note;
      LogError(line.c_str());
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    SoundOn = config.SoundOn;
    SoundVolume = config.SoundVolume;

    // The settings file is written (and synced to disk) after the logo's
    // first frame.
    CreateDirect3D(config, false);
    PendingStartSteps.push_back([config] { WriteSettings(config); });

    if (kinnel::CreateInputSystem(AppInstance, &InputUnit) < 0 || InputUnit == nullptr) {
      InputUnit = nullptr;
      throw "Error create input system";
    }
    if (InputUnit->CreateKeyboard(&KeyboardUnit) < 0 || KeyboardUnit == nullptr) {
      KeyboardUnit = nullptr;
      throw "Error create keyboard device";
    }
    if (InputUnit->CreateMouse(&MouseUnit) < 0 || MouseUnit == nullptr) {
      MouseUnit = nullptr;
      throw "Error create mouse device";
    }
    if (KeyboardUnit->SetCooperativeLevel(MainWindow, kCooperativeLevel) < 0) {
      throw "Error set cooperative level for keyboard device";
    }
    if (MouseUnit->SetCooperativeLevel(MainWindow, kCooperativeLevel) < 0) {
      throw "Error set cooperative level for mouse device";
    }
    ClearInputState();
    RegisterInputCallbacks(KeyboardUnit, MouseUnit);

    ReadScreenSize();

    // The mouse cursor is first drawn in the menus; its hint font is the
    // first use of fontconfig and FreeType, which take a while to start.
    PendingStartSteps.push_back([] {
      if (!CreateMouseCursor()) throw "Error init mouse cursor";
    });

    ShowLogo();
    RunPendingStartSteps();

    if (!CreateStartPanel()) throw "Error create zastavka";
    CurrentGameState = GameState::StartPanel;
    DoFrame();
    DeleteObject(TheStartPanel);

    CreateDeviceWindows();
    InstallWindowHost();
    return 0;
  } catch (const SettingsFailure& failure) {
    EngineError = failure.text;
    removeSettings = false;
  } catch (const char* text) {
    EngineError = text != nullptr ? text : "";
  } catch (const std::exception& e) {
    EngineError = e.what();
  }
  LogFatal(EngineError.c_str());
  Shutdown();
  if (removeSettings) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(StartDirectory) / ConfigFileName, ec);
  }
  return E_FAIL;
}

void ReleaseDeviceObjects() {
  // The objects drawn with the device go before the device itself.
  ReleaseDeviceWindows();
  ReleaseUnit(Direct3DUnit);
}

int RecreateDeviceObjects() {
  try {
    TakeStartDirectory();
    ConfigRecord config;
    // Settings a full disk kept out of the file are the run's own: the
    // reset goes on with them.
    if (const ConfigRecord* unwritten = UnwrittenSettings()) {
      config = *unwritten;
    } else {
      config.LoadOrDefaults("Player1", "Player2");
    }
    SoundVolume = config.SoundVolume;
    SoundOn = config.SoundOn;
    CreateDirect3D(config, false);
    // A write that fails here costs the player nothing but the file: it
    // is reported, the old file stays, and play goes on.
    std::string writeError;
    if (!config.Write(&writeError)) {
      LogError((std::string("Can't write the settings file ") + ConfigFileName + " (" + writeError +
                "); the settings stay in memory")
                   .c_str());
    }
    ClearFrameInput();
    MouseDelta[0] = MouseDelta[1] = MouseDelta[2] = 0;
    ReadScreenSize();
    CreateDeviceWindows();
    return 1;
  } catch (const SettingsFailure& failure) {
    LogError("FATAL ERROR");
    LogError(failure.text.c_str());
  } catch (const char* text) {
    LogError("FATAL ERROR");
    LogError(text);
  } catch (const std::exception& e) {
    LogError("FATAL ERROR");
    LogError(e.what());
  }
  return 0;
}

int Shutdown() {
  if (MouseUnit != nullptr) MouseUnit->Unacquire();
  if (KeyboardUnit != nullptr) KeyboardUnit->Unacquire();
  ReleaseUnit(MouseUnit);
  ReleaseUnit(KeyboardUnit);
  ReleaseUnit(InputUnit);
  // The objects drawn with the device go before the device itself.
  ReleaseDeviceWindows();
  DeleteObject(TheLogo);
  DeleteObject(TheStartPanel);
  ReleaseUnit(Direct3DUnit);
  DeleteObject(TheMenuXml);
  return 0;
}

}  // namespace app
