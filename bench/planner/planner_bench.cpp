// The computer's decision time per shot: Game_GetDir of every module at each
// level on a full rack after the break (every ball still up, the widest
// search) and on a strewn table, plus the in-hand spot search of the four
// modules that search.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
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

bool g_preconditionFailed = false;

void Refuse(benchmark::State& state, const std::string& why) {
  g_preconditionFailed = true;
  std::fprintf(stderr, "precondition: %s\n", why.c_str());
  state.SkipWithError(why.c_str());
}

// True when the planner makes a real decision on the scene: without aim
// error (a shooter id that is no level) it returns a finite unit direction
// with a power, and not the start direction it keeps when it found nothing.
bool PlansARealShot(benchmark::State& state, RuleModule& m, const Scene& base) {
  Scene s = base;
  s.Shooter(7);
  rules::Vec3 out{};
  int32_t shots = 1;
  int32_t cue = 0;
  m.GetDir(&out, &s.table, s.balls, &shots, &cue, &s.match, 1);
  if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z) ||
      std::fabs(out.x * out.x + out.z * out.z - 1.0f) > 1e-3f || !(out.y > 0.0f)) {
    Refuse(state, "the planner's answer is not a stroke");
    return false;
  }
  if (out.x == 0.0f && out.z == 1.0f) {
    Refuse(state, "the planner found no shot and kept its start direction");
    return false;
  }
  return true;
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
  if (!PlansARealShot(state, m, base)) {
    return;
  }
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
  {
    // The search must move the cue ball to a free spot of its own.
    Scene s = base;
    rules::Vec3 out{};
    m.SetPosBitok(&out, s.balls, &s.table, 2, &s.match, 0.0f, 0.0f, 77);
    const rules::Vec3 was = base.balls[0].Position;
    if (out.x == was.x && out.z == was.z) {
      Refuse(state, "the search left the cue ball where it was");
      return;
    }
    for (int i = 1; i < m.GetCountShar(); ++i) {
      if (s.balls[i].InPlay != 0 && std::hypot(s.balls[i].Position.x - out.x, s.balls[i].Position.z - out.z) <=
                                        2.0f * s.radius) {
        Refuse(state, "the search put the cue ball on ball " + std::to_string(i));
        return;
      }
    }
  }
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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_preconditionFailed ? 1 : 0;
}
