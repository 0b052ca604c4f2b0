#pragma once
// A headless match between two computer players: the real rule module, the
// real ball physics and the turn flow of the game session (racking, the cue
// ball in hand, the plan, the shot, the referee, the end of a frame), with
// every state at rest checked for the faults a player would see.

#include <cstdint>
#include <string>
#include <vector>

#include "physics/physics.h"
#include "physics/rules_bridge.h"
#include "rules/common/contract.h"

namespace selfplay {

struct FrameOutcome {
  int shots = 0;    // shots played in the frame
  int endCode = 0;  // Game_IsEnd of the last shot: 1 frame won, 2 match won, 0 bound reached
  int pots = 0;     // object balls that dropped
  // Most shots in a row in which the struck ball touched no other ball:
  // a computer stuck on a shot it cannot make fouls the same way for ever.
  int longestMissRun = 0;
  std::string longestMissRunAt;  // the last miss of that run, for the message
};

class MatchRunner {
 public:
  // levelA and levelB are the computer levels -1..-3 of the two players.
  MatchRunner(const rules::RulePlugin& plugin, int tableType, int levelA, int levelB, uint32_t seed);

  // Racks and plays one frame of at most maxShots shots.
  FrameOutcome PlayFrame(int maxShots);

  // Everything found wrong so far, one line each.
  const std::vector<std::string>& Problems() const { return problems_; }

  // Balls the physics left at rest inside each other, one line each; kept
  // apart from Problems because no rule module or planner put them there.
  const std::vector<std::string>& RestOverlaps() const { return restOverlaps_; }

  rules::MatchState& Match() { return match_; }

 private:
  int32_t Rand();
  void Rack();
  bool PlaceCueBallInHand();
  void StartTurn(int32_t ball);
  void Shoot();
  int EndOfShot();
  enum class Stage { Physics, Referee, Placement };
  void CheckAtRest(Stage stage);
  bool MovedSinceRest(int i) const;
  void Problem(const std::string& what);
  std::string DescribeShot() const;

  const rules::RulePlugin& plugin_;
  rules::TableGeometry table_{};
  rules::MatchState match_{};
  rules::RuleBallRecord ruleBalls_[rules::kMaxBallRecords]{};
  rules::RuleBallRecord ruleBallsBefore_[rules::kMaxBallRecords]{};
  std::vector<rules::BallState> live_;
  game::PhysicsContext world_;
  int32_t ballCount_ = 0;
  float radius_ = 29.0f;
  int32_t shotCount_ = 0;
  int32_t cueBallIndex_ = 0;
  int32_t inHandMode_ = 0;
  game::ComputerPlan plan_;
  rules::Vec3 strikeFrom_{0.0f, 0.0f, 0.0f};
  game::RuleRecords records_;
  uint32_t randState_ = 1;
  int shotNumber_ = 0;
  std::vector<std::string> problems_;
  std::vector<std::string> restOverlaps_;
  rules::Vec3 restPositions_[rules::kMaxBallRecords]{};
};

}  // namespace selfplay
