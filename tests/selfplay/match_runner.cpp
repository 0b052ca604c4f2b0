#include "tests/selfplay/match_runner.h"

#include <cmath>
#include <sstream>

#include "rules/common/table_catalog.h"

namespace selfplay {

namespace {

constexpr int kPlacementFrames = 500;  // frames the computer may take to find a free spot
constexpr float kShotSeconds = 120.0f;
constexpr float kStrongestStroke = 20000.0f;
constexpr float kOverlapTolerance = 0.5f;  // mm two resting balls may share

bool Finite(const rules::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

MatchRunner::MatchRunner(const rules::RulePlugin& plugin, int tableType, int levelA, int levelB,
                         uint32_t seed)
    : plugin_(plugin), live_(rules::kMaxBallRecords), randState_(seed) {
  rules::TableCatalog().GetGeometry(tableType, &table_);
  ballCount_ = plugin_.Game_GetCountShar();
  radius_ = plugin_.Game_GetRadius();
  match_.IdA = levelA;
  match_.IdB = levelB;
  match_.Shooter = levelA;
  match_.FramesToWin = 2;
  match_.TargetScore = 8;
  world_.Balls = live_.data();
  world_.BallCount = ballCount_;
  world_.Table = &table_;
  world_.BallRadius = radius_;
}

int32_t MatchRunner::Rand() {
  randState_ = randState_ * 214013u + 2531011u;
  return static_cast<int32_t>((randState_ >> 16) & 0x7FFFu);
}

void MatchRunner::Problem(const std::string& what) {
  std::ostringstream line;
  line << "shot " << shotNumber_ << " (shot " << shotCount_ << " of the frame): " << what;
  problems_.push_back(line.str());
}

void MatchRunner::Rack() {
  plugin_.Game_StartPos(&table_, ruleBallsBefore_, &match_, &inHandMode_, Rand());
  plugin_.Game_StartPos(&table_, ruleBalls_, &match_, &inHandMode_, Rand());
  cueBallIndex_ = 0;
  shotCount_ = 0;
  BallsFromRules();
}

void MatchRunner::BallsFromRules() {
  for (int i = 0; i < ballCount_; ++i) {
    rules::BallState& ball = live_[i];
    const rules::RuleBallRecord& rule = ruleBalls_[i];
    ball.Position = rule.Position;
    ball.Pocket = rule.Pocket;
    ball.InPlay = rule.InPlay;
    ball.LeftTable = rule.LeftTable;
    ball.Velocity = rules::Vec3{0.0f, 0.0f, 0.0f};
    ball.Spin = rules::Vec3{0.0f, 0.0f, 0.0f};
    ball.ClearCushions();
    ball.ClearHits();
    ball.ClearTrace();
    ball.EventCount = 0;
  }
}

void MatchRunner::BallsToRules() {
  for (int i = 0; i < ballCount_; ++i) {
    ruleBallsBefore_[i] = ruleBalls_[i];
    rules::RuleBallRecord& rule = ruleBalls_[i];
    const rules::BallState& ball = live_[i];
    rule.Position = ball.Position;
    rule.Pocket = ball.Pocket;
    rule.CushionCount = ball.CushionCount;
    for (int k = 0; k < ball.CushionCount && k < rules::kContactListSize; ++k) {
      rule.Cushions[k] = ball.Cushions[k];
    }
    rule.HitCount = ball.HitCount;
    for (int k = 0; k < ball.HitCount && k < rules::kContactListSize; ++k) {
      rule.Hits[k] = ball.Hits[k];
    }
    rule.InPlay = ball.InPlay;
    rule.LeftTable = ball.LeftTable;
    rule.EventCount = ball.EventCount;
    for (int k = 0; k < ball.EventCount && k < rules::kContactListSize; ++k) {
      rule.Events[k] = ball.Events[k];
    }
  }
}

// The cue ball in hand: the module moves it every frame until the spot is free.
bool MatchRunner::PlaceCueBallInHand() {
  if (inHandMode_ == -1) {
    rules::Vec3 p{};
    plugin_.Game_SetPosBitok(&p, ruleBalls_, &table_, inHandMode_, &match_, 0.0f, 0.0f, Rand());
    inHandMode_ = 0;
    BallsFromRules();
    return true;
  }
  if (inHandMode_ != 1 && inHandMode_ != 2) {
    return true;
  }
  for (int frame = 0; frame < kPlacementFrames; ++frame) {
    rules::Vec3 p{};
    plugin_.Game_SetPosBitok(&p, ruleBalls_, &table_, inHandMode_, &match_, 0.0f, 0.0f, Rand());
    if (!Finite(p)) {
      Problem("in-hand placement returned a non-finite spot");
      return false;
    }
    bool free = true;
    for (int i = 0; i < ballCount_; ++i) {
      if (i == cueBallIndex_) {
        continue;
      }
      const float dx = ruleBalls_[i].Position.x - p.x;
      const float dz = ruleBalls_[i].Position.z - p.z;
      free = free && dx * dx + dz * dz >= 4.0f * radius_ * radius_;
    }
    if (free) {
      ruleBalls_[0].Position = rules::Vec3{p.x, radius_, p.z};
      inHandMode_ = 0;
      BallsFromRules();
      CheckAtRest(Stage::Placement);
      return true;
    }
  }
  Problem("the computer found no free spot for the cue ball in hand");
  return false;
}

void MatchRunner::StartTurn(int32_t ball) {
  if (ball < 0 || ball >= ballCount_) {
    ball = 0;
  }
  for (int tries = 0; tries < ballCount_ && live_[ball].InPlay == 0; ++tries) {
    ball = (ball + 1) % ballCount_;
  }
  cueBallIndex_ = ball;
  plan_ = rules::Vec3{0.0f, 0.0f, 1.0f};
  plugin_.Game_GetDir(&plan_, &table_, ruleBalls_, &shotCount_, &cueBallIndex_, &match_, Rand());
  if (!Finite(plan_)) {
    Problem("Game_GetDir returned a non-finite shot");
    plan_ = rules::Vec3{0.0f, 4000.0f, 1.0f};
  }
  if (cueBallIndex_ < 0 || cueBallIndex_ >= ballCount_ || live_[cueBallIndex_].InPlay == 0) {
    Problem("Game_GetDir chose ball " + std::to_string(cueBallIndex_) + ", which is not in play, to strike");
    cueBallIndex_ = ball;
  }
  // Direct pots ask for more the longer the way; anything above this is a runaway.
  if (plan_.y > kStrongestStroke) {
    std::ostringstream line;
    line << "Game_GetDir asked for a stroke of " << plan_.y << " mm/s";
    Problem(line.str());
  }
  plugin_.Game_IsChooseSharLusa(0, ruleBalls_, &table_, &match_, &shotCount_, ruleBalls_);
  plugin_.Game_IsChooseSharLusa(1, ruleBalls_, &table_, &match_, &shotCount_, ruleBalls_);
}

void MatchRunner::Shoot() {
  // The computer's speed replaces the cue's when it is above 10 mm/s.
  float speed = plan_.y;
  if (!(speed > 10.0f)) {
    speed = (radius_ + 110.0f) / 300.0f * 6000.0f;
  }
  float dx = plan_.x;
  float dz = plan_.z;
  const float len = std::sqrt(dx * dx + dz * dz);
  if (len > 0.0f) {
    dx /= len;
    dz /= len;
  }
  game::StrikeBall(world_, cueBallIndex_, rules::Vec3{speed * dx, 0.0f, speed * dz}, rules::Vec3{0, 0, 0});
  const game::RestResult rest = game::AdvanceToRest(world_, kShotSeconds);
  if (!rest.AtRest) {
    Problem("the balls did not come to rest");
  }
}

int MatchRunner::EndOfShot() {
  CheckAtRest(Stage::Physics);
  BallsToRules();
  plugin_.Game_Recalc(ruleBallsBefore_, ruleBalls_, &table_, &match_, &cueBallIndex_, &inHandMode_,
                      &shotCount_);
  BallsFromRules();
  CheckAtRest(Stage::Referee);
  return plugin_.Game_IsEnd(&match_, ruleBalls_);
}

bool MatchRunner::MovedSinceRest(int i) const {
  const rules::Vec3& p = live_[i].Position;
  const rules::Vec3& q = restPositions_[i];
  return p.x != q.x || p.y != q.y || p.z != q.z;
}

void MatchRunner::CheckAtRest(Stage stage) {
  static const char* const kStageNames[] = {"after the physics", "after the referee",
                                            "after placing the cue ball"};
  const std::string when = kStageNames[static_cast<int>(stage)];
  if (stage == Stage::Physics) {
    for (int i = 0; i < ballCount_; ++i) {
      restPositions_[i] = live_[i].Position;
    }
  }
  for (int i = 0; i < ballCount_; ++i) {
    const rules::BallState& a = live_[i];
    if (!Finite(a.Position)) {
      Problem(when + ": ball " + std::to_string(i) + " has a non-finite position");
      continue;
    }
    if (a.InPlay == 0 || a.Pocket != -1) {
      continue;
    }
    if (std::fabs(a.Position.x) > table_.RailHalfWidth || std::fabs(a.Position.z) > table_.RailHalfLength) {
      std::ostringstream line;
      line << when << ": ball " << i << " rests outside the table at (" << a.Position.x << ", "
           << a.Position.y << ", " << a.Position.z << ")";
      Problem(line.str());
    }
    for (int j = i + 1; j < ballCount_; ++j) {
      // A cue ball in hand may wait on an occupied spot until it is placed.
      if (i == 0 && (inHandMode_ == 1 || inHandMode_ == 2)) {
        break;
      }
      const rules::BallState& b = live_[j];
      if (b.InPlay == 0 || b.Pocket != -1 || !Finite(b.Position)) {
        continue;
      }
      // Each stage answers for the balls it moved.
      if (stage == Stage::Referee && !MovedSinceRest(i) && !MovedSinceRest(j)) {
        continue;
      }
      if (stage == Stage::Placement && i != cueBallIndex_ && j != cueBallIndex_) {
        continue;
      }
      const float dx = a.Position.x - b.Position.x;
      const float dz = a.Position.z - b.Position.z;
      const float gap = std::sqrt(dx * dx + dz * dz);
      if (gap < 2.0f * radius_ - kOverlapTolerance) {
        std::ostringstream line;
        line << when << ": balls " << i << " and " << j << " overlap, centres " << gap << " mm apart at ("
             << a.Position.x << ", " << a.Position.z << ")";
        if (stage == Stage::Physics) {
          restOverlaps_.push_back("shot " + std::to_string(shotNumber_) + ": " + line.str());
        } else {
          Problem(line.str());
        }
      }
    }
  }
}

FrameOutcome MatchRunner::PlayFrame(int maxShots) {
  FrameOutcome outcome;
  Rack();
  for (int shot = 0; shot < maxShots; ++shot) {
    if (!PlaceCueBallInHand()) {
      break;
    }
    StartTurn(cueBallIndex_);
    ++shotNumber_;
    Shoot();
    int before = 0;
    for (int i = 0; i < ballCount_; ++i) {
      before += ruleBalls_[i].Pocket != -1 ? 1 : 0;
    }
    int after = 0;
    for (int i = 0; i < ballCount_; ++i) {
      after += live_[i].Pocket != -1 ? 1 : 0;
    }
    outcome.pots += after > before ? after - before : 0;
    outcome.shots = shot + 1;
    const int end = EndOfShot();
    if (end == 1 || end == 2) {
      outcome.endCode = end;
      return outcome;
    }
  }
  return outcome;
}

}  // namespace selfplay
