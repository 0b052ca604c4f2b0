// Cost of the physics step and of whole shots. "realtime" is simulated
// seconds per wall-clock second: how many times faster than play it runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "physics/physics.h"
#include "physics/scenes.h"

namespace {

using game::PhysicsScene;

// Steps of the first two seconds after the strike, while most balls move.
constexpr int kBusySteps = 512;

// Set when a benchmark found its scene not doing what it is meant to
// measure; the run then ends with a failure code.
bool g_preconditionFailed = false;

void Refuse(benchmark::State& state, const char* why) {
  g_preconditionFailed = true;
  std::fprintf(stderr, "precondition: %s\n", why);
  state.SkipWithError(why);
}

// True when the scene's shot is what the benchmark claims: the cue ball
// meets another ball within the busy steps, and the balls come to rest
// within two minutes of simulated time.
bool CheckScene(benchmark::State& state, PhysicsScene& scene) {
  scene.Rerack();
  scene.Strike();
  game::RunSteps(scene.World, kBusySteps);
  if (scene.World.Balls[scene.CueBall].HitCount == 0) {
    Refuse(state, "the cue ball meets no ball: the scene measures a lone rolling ball");
    return false;
  }
  scene.Rerack();
  scene.Strike();
  if (!game::AdvanceToRest(scene.World, 120.0f).AtRest) {
    Refuse(state, "the balls are still moving after two minutes");
    return false;
  }
  return true;
}

void ReportRealtime(benchmark::State& state, double simulatedSeconds) {
  state.counters["realtime"] = benchmark::Counter(simulatedSeconds, benchmark::Counter::kIsRate);
}

// One step with every ball in play, averaged over the busy start of a shot.
void StepCost(benchmark::State& state, std::unique_ptr<PhysicsScene> scene) {
  if (!CheckScene(state, *scene)) return;
  double simulated = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    scene->Rerack();
    scene->Strike();
    state.ResumeTiming();
    game::RunSteps(scene->World, kBusySteps);
    benchmark::DoNotOptimize(scene->World.Balls[0].Position);
    simulated += kBusySteps * static_cast<double>(scene->World.StepTime);
  }
  state.SetItemsProcessed(state.iterations() * kBusySteps);
  // Wall seconds per step.
  state.counters["step"] = benchmark::Counter(
      kBusySteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  ReportRealtime(state, simulated);
}

void BM_Step16Balls(benchmark::State& state) { StepCost(state, game::MakeBreakScene()); }
void BM_Step22Balls(benchmark::State& state) { StepCost(state, game::MakeSnookerScene()); }

// A whole shot from the strike until every ball rests, as the planner runs it.
void ShotToRest(benchmark::State& state, std::unique_ptr<PhysicsScene> scene, bool traces) {
  if (!CheckScene(state, *scene)) return;
  scene->World.PreviewDone = traces ? 0 : 1;
  double simulated = 0.0;
  int64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene->Rerack();
    scene->Strike();
    state.ResumeTiming();
    const game::RestResult rest = game::AdvanceToRest(scene->World, 120.0f);
    benchmark::DoNotOptimize(rest);
    if (!rest.AtRest) {
      Refuse(state, "the balls did not come to rest");
      break;
    }
    steps += rest.Steps;
    simulated += rest.Steps * static_cast<double>(scene->World.StepTime);
  }
  state.SetItemsProcessed(steps);
  state.counters["sim_seconds"] = simulated / static_cast<double>(state.iterations());
  ReportRealtime(state, simulated);
}

void BM_BreakToRest(benchmark::State& state) { ShotToRest(state, game::MakeBreakScene(), false); }
void BM_BreakToRestWithTraces(benchmark::State& state) {
  ShotToRest(state, game::MakeBreakScene(), true);
}
void BM_SnookerBreakToRest(benchmark::State& state) {
  ShotToRest(state, game::MakeSnookerScene(), false);
}
void BM_CutShotToRest(benchmark::State& state) { ShotToRest(state, game::MakeCutShotScene(), false); }

BENCHMARK(BM_Step16Balls)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Step22Balls)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_BreakToRest)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_BreakToRestWithTraces)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_SnookerBreakToRest)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_CutShotToRest)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_preconditionFailed ? 1 : 0;
}
