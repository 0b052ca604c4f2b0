// The computer's decision time per shot: Game_GetDir of every module at each
// level on a full rack after the break (every ball still up, the widest
// search) and on a strewn table, plus the in-hand spot search of the four
// modules that search.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "tests/planner/rule_module.h"
#include "tests/planner/scenes.h"

namespace {

using planner_test::RuleModule;
using planner_test::Scene;

const char* const kModules[] = {"threeball",     "nineball",    "tenball", "eightball",
                                "fifteenball",   "fourteenone", "snooker", "rupyramid",
                                "moscowpyramid", "american",    "carom",   "caromcushion"};

RuleModule& Module(const std::string& name) {
  static std::unique_ptr<RuleModule> loaded[12];
  for (int i = 0; i < 12; ++i) {
    if (name == kModules[i]) {
      if (!loaded[i]) {
        loaded[i] = std::make_unique<RuleModule>(name);
      }
      return *loaded[i];
    }
  }
  return *loaded[0];
}

// The module's own rack, the cue ball moved off the head string, one shot played.
Scene RackScene(RuleModule& m, int level) {
  Scene s(0, m.GetRadius());
  s.table = m.FirstTable();
  s.match.FramesToWin = 2;
  int32_t inHand = 0;
  m.StartPos(&s.table, s.balls, &s.match, &inHand, 4242);
  s.balls[0].Position.x += 57.0f;
  s.Shooter(level);
  return s;
}

Scene StrewnScene(RuleModule& m, int level) {
  Scene s(0, m.GetRadius());
  s.table = m.FirstTable();
  planner_test::Strewn(s, 1, m.GetCountShar() - 1, 31337u);
  s.Shooter(level);
  return s;
}

void BM_GetDir(benchmark::State& state, const char* module, bool rack) {
  RuleModule& m = Module(module);
  if (!m.Loaded()) {
    state.SkipWithError("module not built");
    return;
  }
  const int level = -static_cast<int>(state.range(0));
  const Scene base = rack ? RackScene(m, level) : StrewnScene(m, level);
  int32_t random = 1;
  for (auto _ : state) {
    Scene s = base;
    rules::Vec3 out{};
    int32_t shots = 1;
    int32_t cue = 0;
    m.GetDir(&out, &s.table, s.balls, &shots, &cue, &s.match, random++);
    benchmark::DoNotOptimize(out);
  }
}

void BM_InHandSearch(benchmark::State& state, const char* module) {
  RuleModule& m = Module(module);
  if (!m.Loaded()) {
    state.SkipWithError("module not built");
    return;
  }
  const Scene base = StrewnScene(m, -3);
  for (auto _ : state) {
    Scene s = base;
    rules::Vec3 out{};
    m.SetPosBitok(&out, s.balls, &s.table, 2, &s.match, 0.0f, 0.0f, 77);
    benchmark::DoNotOptimize(out);
  }
}

int RegisterAll() {
  for (const char* module : kModules) {
    benchmark::RegisterBenchmark((std::string("GetDir/rack/") + module).c_str(), BM_GetDir, module, true)
        ->DenseRange(1, 3)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark((std::string("GetDir/strewn/") + module).c_str(), BM_GetDir, module, false)
        ->DenseRange(1, 3)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  for (const char* module : {"threeball", "nineball", "tenball", "eightball"}) {
    benchmark::RegisterBenchmark((std::string("InHandSearch/") + module).c_str(), BM_InHandSearch, module)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  return 0;
}

const int kRegistered = RegisterAll();

}  // namespace

BENCHMARK_MAIN();
