// Frames of the table view at 1024x768: nine-ball racked, the aiming
// camera, the room, the fire, the shadows and the power bar; swap interval
// off. Runs itself under tests/with-display.sh when no display is set.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/globals.h"
#include "core/config_record.h"
#include "core/input_state.h"
#include "core/rule_loader.h"
#include "core/settings_tree.h"
#include "game/session.h"
#include "game/session_state.h"
#include "platform/d3d8/device.h"
#include "platform/display/display.h"

namespace {

namespace fs = std::filesystem;

platform::DisplayWindow* window = nullptr;
IDirect3DDevice8* device = nullptr;

double FrameClock() { return 1.0 / 60.0; }

int NineBall() {
  for (int i = 0; i < core::GetRulePluginCount(); ++i) {
    rules::RulePlugin p;
    if (core::GetRulePlugin(i, &p) == 1 && core::RulePluginGameName(p).ends_with("_nineball")) return i;
  }
  return -1;
}

core::XmlTree menu;

bool StartGame() {
  fs::current_path(TARNVIK_RUN_DIR);
  if (!menu.Load(core::FixedString("data/menu.xml"))) return false;
  core::TheMenuXml = &menu;
  core::LoadRulePluginsFrom(fs::path(TARNVIK_RUN_DIR) / "Games");
  const fs::path settings = fs::temp_directory_path() / ("tarnvik_bench_" + std::to_string(getpid()));
  fs::create_directories(settings);
  std::strncpy(core::StartDirectory, settings.c_str(), sizeof(core::StartDirectory) - 1);
  core::ConfigRecord record;
  record.SetDefaults(core::FixedString("Player1"), core::FixedString("Player2"));
  record.RuleModule = NineBall();
  record.TableType = 0;
  record.ComputerPlays = 1;
  record.Write();
  setenv("TARNVIK_WINDOW", "1024x768", 1);
  setenv("TARNVIK_SWAP_INTERVAL", "0", 1);
  std::string error;
  window = platform::CreateMainWindow("table view bench", &error);
  if (window == nullptr) return false;
  const D3DDISPLAYMODE mode{1024, 768, 60, D3DFMT_X8R8G8B8};
  HRESULT hr = E_FAIL;
  device = platform::CreateDevice(window, mode, &hr);
  if (device == nullptr) return false;
  core::ScreenWidth = 1024;
  core::ScreenHeight = 768;
  core::ScaleX = core::ScaleY = 1.0f;
  game::SetSessionDevice(device);
  game::SetFrameClock(FrameClock);
  if (!game::InitGame()) return false;
  game::TheMatch.Shooter = game::TheMatch.IdA;
  // Place the cue ball, then wait for the aiming camera to settle.
  core::MouseButtonsPressed[0] = 0x80;
  for (int i = 0; i < 200 && !(game::CurrentPhase == game::PHASE_AIMING && game::PhaseTime > 3.5f); ++i) {
    game::UpdateGame();
    core::ClearFrameInput();
  }
  fs::remove_all(settings);
  return game::CurrentPhase == game::PHASE_AIMING;
}

// A "kB" line of /proc/self/status in megabytes; 0 when missing.
double StatusMegabytes(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, key, std::strlen(key)) == 0) {
      kb = std::atof(line + std::strlen(key));
      break;
    }
  }
  std::fclose(f);
  return kb / 1024.0;
}

void DrawFrame() {
  game::UpdateGame();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
  device->BeginScene();
  game::RenderGame();
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

// CPU seconds used so far by the GL rasteriser's threads (llvmpipe names
// them "llvmpipe-N"), from the scheduler's nanosecond count: unlike wall
// time, it hardly moves when other programs share the cores.
double RasteriserCpuSeconds() {
  double total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
    std::FILE* f = std::fopen((task.path() / "comm").c_str(), "r");
    if (f == nullptr) continue;
    char name[64] = {};
    const bool rasteriser = std::fgets(name, sizeof name, f) != nullptr && std::strncmp(name, "llvmpipe", 8) == 0;
    std::fclose(f);
    if (!rasteriser) continue;
    f = std::fopen((task.path() / "schedstat").c_str(), "r");
    if (f == nullptr) continue;
    unsigned long long ns = 0;
    if (std::fscanf(f, "%llu", &ns) == 1) total += static_cast<double>(ns) * 1e-9;
    std::fclose(f);
  }
  return total;
}

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Where a frame's time goes, averaged over frames drawn with a wait for the
// rasteriser before Present (the swap waits for it anyway): the game's own
// update, issuing the draws on this thread (wall and CPU time), the wait for
// GL's rasteriser threads, and Present, the copy to the window.
void SplitFrames(benchmark::State& state) {
  constexpr int kFrames = 120;
  double update = 0, submit = 0, submitCpu = 0, raster = 0, present = 0;
  platform::DrawCounters before{}, after{};
  platform::GetDrawCounters(device, &before);
  for (int i = 0; i < kFrames; ++i) {
    const double t0 = Seconds(CLOCK_MONOTONIC);
    game::UpdateGame();
    const double t1 = Seconds(CLOCK_MONOTONIC);
    const double c1 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    game::RenderGame();
    device->EndScene();
    const double t2 = Seconds(CLOCK_MONOTONIC);
    const double c2 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    platform::FinishDrawing(device);
    const double t3 = Seconds(CLOCK_MONOTONIC);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    const double t4 = Seconds(CLOCK_MONOTONIC);
    update += t1 - t0;
    submit += t2 - t1;
    submitCpu += c2 - c1;
    raster += t3 - t2;
    present += t4 - t3;
  }
  platform::GetDrawCounters(device, &after);
  const double ms = 1000.0 / kFrames;
  state.counters["update_ms"] = update * ms;
  state.counters["submit_ms"] = submit * ms;
  state.counters["submit_cpu_ms"] = submitCpu * ms;
  state.counters["raster_wait_ms"] = raster * ms;
  state.counters["present_ms"] = present * ms;
  state.counters["draws"] = static_cast<double>(after.drawCalls - before.drawCalls) / kFrames;
  state.counters["triangles_k"] =
      static_cast<double>(after.primitives - before.primitives) / kFrames / 1000.0;
}

void BM_TableViewFrame(benchmark::State& state) {
  if (device == nullptr) {
    state.SkipWithError("no device");
    return;
  }
  for (int i = 0; i < 30; ++i) DrawFrame();
  const double rasterCpu = RasteriserCpuSeconds();
  for (auto _ : state) DrawFrame();
  state.SetItemsProcessed(state.iterations());
  if (state.iterations() > 0)
    state.counters["raster_cpu_ms"] = (RasteriserCpuSeconds() - rasterCpu) * 1000.0 / static_cast<double>(state.iterations());
  SplitFrames(state);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // Who holds it: the program's own memory against the mapped libraries
  // (mostly Mesa and LLVM).
  state.counters["anon_MB"] = StatusMegabytes("RssAnon:");
  state.counters["file_MB"] = StatusMegabytes("RssFile:");
}
BENCHMARK(BM_TableViewFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    // Run again under a private Xvfb that ends with us.
    const std::string wrapper = std::string(TARNVIK_SOURCE_DIR) + "/tests/with-display.sh";
    std::string self = fs::read_symlink("/proc/self/exe").string();
    char** args = new char*[argc + 2];
    args[0] = const_cast<char*>(wrapper.c_str());
    args[1] = const_cast<char*>(self.c_str());
    for (int i = 1; i < argc; ++i) args[i + 1] = argv[i];
    args[argc + 1] = nullptr;
    execv(wrapper.c_str(), args);
    std::perror("with-display.sh");
    return 1;
  }
  if (!StartGame()) std::fprintf(stderr, "the table view could not be set up\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  game::FreeGame();
  if (device != nullptr) device->Release();
  platform::DestroyMainWindow(window);
  core::FreeRulePlugins();
  return 0;
}
