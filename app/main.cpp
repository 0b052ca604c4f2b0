// The program entry: start-up, the event loop that runs one frame per idle
// pass, and shut-down. The window's event queue (platform/events) stands in
// for the message queue; every polled event also goes to the input system.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <future>
#include <string>
#include <system_error>

#include "app/app.h"
#include "app/engine.h"
#include "core/config_record.h"
#include "core/globals.h"
#include "core/lan_link.h"
#include "core/rule_loader.h"
#include "core/settings_tree.h"
#include "outside/brintor/brintor.h"
#include "outside/kinnel/kinnel.h"
#include "platform/crand.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/display/display.h"
#include "platform/events/events.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"

namespace app {

using namespace core;

namespace {

// Exit codes of the paths that end with an error; a normal end gives 0
// (window closed) or 1 (quit chosen in the program).
constexpr int kExitStartFailed = 2;
constexpr int kExitRunFailed = 3;

// While the window has no focus the loop waits this long for an event
// before it looks at the single-instance socket again.
constexpr int kIdleWaitMs = 200;
// With a lobby or game link open it runs a frame at least this often even
// without focus: the partner hears nothing from a program that waits, and
// after a while takes it for gone.
constexpr int kLinkIdleWaitMs = 10;

void ErrorBox(const char* text, const char* caption) {
  platform::ShowMessageBox(text, caption, platform::MessageBoxIcon::Error);
}

void ReleaseUtility() {
  if (UtilityUnit != nullptr) {
    UtilityUnit->Release();
    UtilityUnit = nullptr;
  }
}

void CloseWindow() {
  if (MainWindow != nullptr) {
    platform::DestroyMainWindow(MainWindow);
    MainWindow = nullptr;
  }
}

// Ends the program after Shutdown has run or was not needed.
int FinishRun(int code) {
  FreeRulePlugins();
  ReleaseUtility();
  CloseWindow();
  return code;
}

int RunLoop(platform::SingleInstance& instance) {
  for (;;) {
    int code = 0;
    if (QuitRequested(&code)) {
      // Free the menus or the game while the device they drew with exists.
      if (CurrentGameState != GameState::Quit) {
        LeaveGameState();
        CurrentGameState = GameState::None;
      }
      Shutdown();
      return FinishRun(code);
    }
    instance.Poll([] { platform::RaiseWindow(MainWindow); });

    // The window's close request or a termination signal ends the run as
    // the window's destruction does: with code 0.
    bool quit = false;
    if (platform::PollWindowEvent(&quit)) {
      if (quit) PostQuit(0);
      continue;
    }
    if (!platform::WindowHasFocus(MainWindow)) {
      const bool linked = LinkOpen();
      if (!platform::WaitWindowEvent(linked ? kLinkIdleWaitMs : kIdleWaitMs, &quit) && !linked) continue;
      if (quit) PostQuit(0);
      if (QuitRequested(nullptr)) continue;
    }
    if (FAILED(DoFrame())) {
      ErrorBox("Fatal drawing error; see Tarnvik.log", "Error");
      Shutdown();  // already done after a drawing error; covers a missing device
      return FinishRun(kExitRunFailed);
    }
  }
}

int Run() {
  ConfigFileName[0] = '\0';
  std::snprintf(ConfigFileName, sizeof ConfigFileName, "%s", "config.bin");
  platform::SeedRand(static_cast<uint32_t>(std::time(nullptr)));

  TheMenuXml = new XmlTree();
  if (!TheMenuXml->Load("data\\menu.xml")) {
    std::string text = "Can't find or open menu.xml";
    if (!TheMenuXml->LastError().empty()) text += " (" + TheMenuXml->LastError() + ")";
    ErrorBox(text.c_str(), "Error");
    delete TheMenuXml;
    TheMenuXml = nullptr;
    return kExitStartFailed;
  }

  AppCaption[0] = '\0';
  GetMenuString("ApplicationName", "Caption", AppCaption);
  SetConfigFileName(AppCaption);

  platform::SingleInstance instance;
  const platform::SingleInstance::Role role = instance.Start("", "tarnvik");
  if (role == platform::SingleInstance::Role::Error) {
    // Carry on as the only copy, but say why a second one may run.
    std::fprintf(stderr, "Tarnvik: cannot tell whether another copy runs: %s\n",
                 instance.Problem().c_str());
  }
  if (role == platform::SingleInstance::Role::Second) {
    delete TheMenuXml;
    TheMenuXml = nullptr;
    return 0;
  }

  if (brintor::CreateUtility(brintor::kUtilityId, &UtilityUnit) != 0 || UtilityUnit == nullptr) {
    UtilityUnit = nullptr;
    ErrorBox("Tarnvik system internal error. Continue don't possible", "Fatal error");
    delete TheMenuXml;
    TheMenuXml = nullptr;
    return kExitStartFailed;
  }
  if (UtilityUnit->OpenLog("Tarnvik.log") != 0) {
    ErrorBox("Can't write in the start folder: the log file Tarnvik.log can't be created",
             "Fatal error");
    delete TheMenuXml;
    TheMenuXml = nullptr;
    return FinishRun(kExitStartFailed);
  }
  UtilityUnit->InitStep1();
  UtilityUnit->InitStep2();
  UtilityUnit->InitStep3();
  SetRuleLoaderLog([](const std::string& line) { LogError(line.c_str()); });
  platform::SetPictureLog([](const std::string& line) { LogError(line.c_str()); });

  ClearEngineInterfaces();

  // The rule modules load while the window and its GL context are made;
  // the loader touches nothing the window code uses.
  std::future<int> rulesLoaded;
  try {
    rulesLoaded = std::async(std::launch::async, LoadRulePlugins);
  } catch (const std::system_error&) {
    rulesLoaded = std::async(std::launch::deferred, LoadRulePlugins);
  }

  platform::PrepareEventQueue();
  platform::SetRawEventListener(kinnel::FeedEvent);
  std::string windowError;
  MainWindow = platform::CreateMainWindow(AppCaption, &windowError);
  const bool haveRules = rulesLoaded.get() != 0;
  if (MainWindow != nullptr && !platform::HasVisibleDisplay(&windowError)) CloseWindow();
  if (MainWindow == nullptr) {
    const std::string text =
        "Error create window" + (windowError.empty() ? std::string() : ": " + windowError);
    LogError(text.c_str());
    ErrorBox(text.c_str(), "Error");
    delete TheMenuXml;
    TheMenuXml = nullptr;
    return FinishRun(kExitStartFailed);
  }
  platform::ShowSystemCursor(false);

  if (!haveRules) {
    LogError("Error initialize games subsystem");
    ErrorBox("Error initialize games subsystem", "Fatal error !");
    delete TheMenuXml;
    TheMenuXml = nullptr;
    return FinishRun(kExitStartFailed);
  }

  if (FAILED(InitEngine())) {
    const std::string text = std::string("Error start engine: ") + LastEngineError();
    ErrorBox(text.c_str(), "Error");
    return FinishRun(kExitStartFailed);
  }

  KeyboardUnit->Acquire();
  MouseUnit->Acquire();
  ChangeGameState(GameState::Interface);
  return RunLoop(instance);
}

}  // namespace
}  // namespace app

int main() {
  // Blocks of half a megabyte and more (textures' copies, decoded pictures,
  // glyph sheets) come from the system and go back to it when freed. Left to
  // itself glibc raises that threshold after the first such block is freed,
  // and the menus' pictures then stay resident through the whole game.
  mallopt(M_MMAP_THRESHOLD, 512 * 1024);
  try {
    return app::Run();
  } catch (const char* text) {
    core::LogError(text);
    platform::ShowMessageBox(text != nullptr ? text : "", "Error");
  } catch (const std::exception& e) {
    core::LogError(e.what());
    platform::ShowMessageBox(e.what(), "Error");
  }
  // Free the menus or the game while the device they drew with exists.
  app::LeaveGameState();
  core::CurrentGameState = core::GameState::None;
  app::Shutdown();
  return app::FinishRun(app::kExitRunFailed);
}
