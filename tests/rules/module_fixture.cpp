/*
 * Gives the rule tests access to the built modules and writes the shot records they judge. The
 * libraries load on the first call of Module, and the copied records are then shared by later
 * callers in the process. A test fills the before balls, lets StartShot carry them into after,
 * records pots, cushions and hits there, and ends with Judge, which hands both arrays to the
 * module.
 */
#include "tests/rules/module_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "physics/table_catalog.h"

namespace rules_test {

namespace {

struct Loaded {
  std::vector<std::pair<std::string, core::RulePlugin>> modules;
  // The copied function pointers lead into libraries held by the loader's table, so that table
  // must stay loaded while the copies are in use.
  Loaded() {
    core::LoadRulePluginsFrom(std::string(TARNVIK_RUN_DIR) + "/Games");
    for (int i = 0; i < core::GetRulePluginCount(); ++i) {
      core::RulePlugin copy;
      core::GetRulePlugin(i, &copy);
      modules.emplace_back(core::RulePluginGameName(copy), copy);
    }
  }
};

const Loaded& AllModules() {
  static const Loaded loaded;
  return loaded;
}

}  // namespace

const core::RulePlugin& Module(const std::string& key) {
  static const core::RulePlugin kMissing{};
  // The underscore makes the key match a whole name: "carom" finds 13_carom but not
  // 14_caromcushion, and "ball" would not find 03_nineball.
  const std::string suffix = "_" + key;
  for (const auto& [name, plugin] : AllModules().modules) {
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return plugin;
    }
  }
  ADD_FAILURE() << "no rule module " << key << " in " << TARNVIK_RUN_DIR << "/Games";
  return kMissing;
}

TableGeometry Table(int type) {
  TableGeometry table;
  rules::TableCatalog().GetGeometry(type, &table);
  return table;
}

MatchState NewMatch(int framesToWin, int targetScore) {
  MatchState m;
  rules::SetPlayerName(m.NameA, "Alice");
  rules::SetPlayerName(m.NameB, "Bob");
  m.IdA = 1;
  m.IdB = 2;
  m.Shooter = 1;
  m.FramesToWin = framesToWin;
  m.TargetScore = targetScore;
  return m;
}

void RackShot(const core::RulePlugin& plugin, const TableGeometry& table, Shot& shot, int32_t random) {
  ASSERT_NE(plugin.Game_StartPos, nullptr);
  plugin.Game_StartPos(&table, shot.before, &shot.match, &shot.inHandMode, random);
  // This call continues with the match the first one left, so a module that swaps the breaker
  // swaps twice and ends where it began.
  plugin.Game_StartPos(&table, shot.after, &shot.match, &shot.inHandMode, random);
  shot.shotCount = 1;
  shot.inHandMode = 0;
  shot.match.Message = 0;
}

void StartShot(Shot& shot) {
  for (int n = 0; n < kBalls; ++n) {
    shot.after[n] = shot.before[n];
    // Zeroing the counts is enough to empty the lists, since AddHit and AddCushion write at the
    // count.
    shot.after[n].HitCount = 0;
    shot.after[n].CushionCount = 0;
    shot.after[n].EventCount = 0;
    shot.after[n].LeftTable = 0;
  }
}

void Judge(const core::RulePlugin& plugin, const TableGeometry& table, Shot& shot) {
  ASSERT_NE(plugin.Game_Recalc, nullptr);
  plugin.Game_Recalc(shot.before, shot.after, &table, &shot.match, &shot.cueBallIndex, &shot.inHandMode,
                     &shot.shotCount);
  shot.recalcMessage = shot.match.Message;
  shot.frameEnd = plugin.Game_IsEnd(&shot.match, shot.after);
}

void Pot(RuleBallRecord& ball, int pocket) {
  ball.Pocket = pocket;
  ball.InPlay = 0;
}

void AddCushion(RuleBallRecord& ball, int code) {
  ball.Cushions[ball.CushionCount++] = code;
  // Events gets 0 for a cushion and 1 for a hit, which keeps the order of contacts across the two
  // separate lists.
  ball.Events[ball.EventCount++] = 0;
}

void AddHit(RuleBallRecord& ball, int other) {
  ball.Hits[ball.HitCount++] = other;
  ball.Events[ball.EventCount++] = 1;
}

void LeaveTable(RuleBallRecord& ball) {
  // Pocket is left alone, so the ball goes out of play without being recorded as potted.
  ball.LeftTable = 1;
  ball.InPlay = 0;
  ball.Position.y = -900.0f;
}

}  // namespace rules_test
