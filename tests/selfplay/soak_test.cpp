// Two computer players on every table each module allows, at every pairing
// of levels: every frame ends within its bound and no player gets stuck on a
// shot that cannot reach a ball. TARNVIK_SOAK_SEEDS (1 to 1000) plays that
// many frames per table and pairing instead of three.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/selfplay/loaded_module.h"
#include "tests/selfplay/match_runner.h"

namespace selfplay {
namespace {

struct SoakModule {
  const char* name;
  int maxShots;  // a frame between two computers ends well within this
};

const SoakModule kModules[] = {
    {"threeball", 100},     {"nineball", 200},    {"tenball", 200}, {"eightball", 250},
    {"fifteenball", 250},   {"fourteenone", 250}, {"snooker", 600}, {"rupyramid", 600},
    {"moscowpyramid", 600}, {"american", 400},    {"carom", 500},   {"caromcushion", 500},
};

// Shots in a row in which the struck ball touches nothing. Snookered or
// kicking, a player may miss a few times; more than this is a loop.
constexpr int kMaxMissRun = 6;

int SeedsPerCase() {
  const char* text = std::getenv("TARNVIK_SOAK_SEEDS");
  if (text == nullptr) {
    return 3;
  }
  return std::clamp(std::atoi(text), 1, 1000);
}

class SelfPlaySoak : public ::testing::TestWithParam<SoakModule> {};

TEST_P(SelfPlaySoak, EveryTableAndLevelEndsWithoutLoops) {
  const SoakModule& g = GetParam();
  LoadedModule m(g.name);
  ASSERT_TRUE(m.ok) << g.name;
  const std::vector<int> tables = m.Tables();
  ASSERT_FALSE(tables.empty()) << g.name;
  const int seeds = SeedsPerCase();
  const int levels[] = {-1, -2, -3};
  int frames = 0;
  int shots = 0;
  int worstMissRun = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int table : tables) {
    for (int a : levels) {
      for (int b : levels) {
        // The referees tell the players apart by their level.
        if (a == b) {
          continue;
        }
        for (int s = 0; s < seeds; ++s) {
          const uint32_t seed = 1000003u * static_cast<uint32_t>(s) + 7919u * static_cast<uint32_t>(table) +
                                97u * static_cast<uint32_t>(-a) + static_cast<uint32_t>(-b);
          MatchRunner runner(m.plugin, table, a, b, seed);
          const FrameOutcome frame = runner.PlayFrame(g.maxShots);
          ++frames;
          shots += frame.shots;
          worstMissRun = std::max(worstMissRun, frame.longestMissRun);
          const std::string where = std::string(g.name) + " table " + std::to_string(table) + " levels " +
                                    std::to_string(a) + "/" + std::to_string(b) + " seed " + std::to_string(seed);
          EXPECT_NE(frame.endCode, 0) << where << ": the frame did not end within " << g.maxShots << " shots";
          EXPECT_LE(frame.longestMissRun, kMaxMissRun)
              << where << ": " << frame.longestMissRun << " misses in a row, the last " << frame.longestMissRunAt;
          for (const std::string& p : runner.Problems()) {
            ADD_FAILURE() << where << ": " << p;
          }
          for (const std::string& p : runner.RestOverlaps()) {
            ADD_FAILURE() << where << ": " << p;
          }
        }
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-14s %d frames on %zu tables, %d shots, most misses in a row %d, %.1f s\n", g.name, frames,
              tables.size(), shots, worstMissRun, seconds);
}

INSTANTIATE_TEST_SUITE_P(Modules, SelfPlaySoak, ::testing::ValuesIn(kModules),
                         [](const ::testing::TestParamInfo<SoakModule>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace selfplay
