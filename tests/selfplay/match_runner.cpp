/*
 * Plays frames between two computer levels with no display and collects whatever looks wrong as
 * lines of text. Two sets of balls are kept: ruleBalls_, which the rule module reads, and live_,
 * which the physics moves; records_ and world_ point at them and at the other members, so a change
 * in one step is seen by the next. PlayFrame racks once, then repeats placement, plan, stroke and
 * referee, and this order matters because several steps read what the one before left behind.
 */
#include "tests/selfplay/match_runner.h"

#include <cmath>
#include <sstream>

#include "physics/table_catalog.h"

namespace selfplay {

namespace {

constexpr int kPlacementFrames = 500;  // frames the computer may take to find a free spot
constexpr float kShotSeconds = 120.0f;
constexpr float kStrongestStroke = 20000.0f;
constexpr float kOverlapTolerance = 0.5f;  // mm two resting balls may share

bool Finite(const rules::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// The plugin is held by reference and must outlive the runner. world_ and records_ store addresses
// of this object's members, so the runner has to stay where it was built and live_ must keep its
// size. The module's ball count indexes arrays of kMaxBallRecords entries and may not exceed that.
MatchRunner::MatchRunner(const rules::RulePlugin& plugin, int tableType, int levelA, int levelB,
                         uint32_t seed)
    : plugin_(plugin), live_(rules::kMaxBallRecords), randState_(seed) {
  rules::TableCatalog().GetGeometry(tableType, &table_);
  ballCount_ = plugin_.Game_GetCountShar();
  radius_ = plugin_.Game_GetRadius();
  match_.IdA = levelA;
  match_.IdB = levelB;
  match_.Shooter = levelA;
  // Starting values only; a caller can change them through Match() before playing.
  match_.FramesToWin = 2;
  match_.TargetScore = 8;
  world_.Balls = live_.data();
  world_.BallCount = ballCount_;
  world_.Table = &table_;
  world_.BallRadius = radius_;
  records_.Plugin = &plugin_;
  records_.World = &world_;
  records_.Table = &table_;
  records_.Match = &match_;
  records_.Balls = ruleBalls_;
  records_.BallsBefore = ruleBallsBefore_;
  records_.InHandMode = &inHandMode_;
  records_.ShotCount = &shotCount_;
  records_.CueBallIndex = &cueBallIndex_;
}

// A linear congruential generator whose state wraps at 32 bits, so one seed repeats one match.
// Results lie in 0 to 32767: from state 1 the next state is 214013 + 2531011 = 2745024, and
// shifted right by 16 that gives 41.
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
  // Drawn in its own statement because C++ leaves the order of evaluating arguments open, and two
  // calls inside one argument list could swap the numbers.
  const int32_t before = Rand();
  game::RackFrame(records_, before, Rand());
  game::BallsFromRules(records_);
}

// The cue ball in hand: the module moves it every frame until the spot is free.
bool MatchRunner::PlaceCueBallInHand() {
  if (inHandMode_ == -1) {
    rules::Vec3 p{};
    plugin_.Game_SetPosBitok(&p, ruleBalls_, &table_, inHandMode_, &match_, 0.0f, 0.0f, Rand());
    inHandMode_ = 0;
    game::BallsFromRules(records_);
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
      // Compares squares to avoid a root: at a radius of 29 the centres must be at least 58 mm
      // apart, so 3364 or more passes and balls that just touch count as free.
      free = free && dx * dx + dz * dz >= 4.0f * radius_ * radius_;
    }
    if (free) {
      ruleBalls_[0].Position = rules::Vec3{p.x, radius_, p.z};
      // Cleared before the check below, which skips ball 0 as long as the mode is 1 or 2.
      inHandMode_ = 0;
      game::BallsFromRules(records_);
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
  // Walks on to the next ball in play, wrapping from the last to 0. The bound on tries ends the
  // walk when no ball is in play.
  for (int tries = 0; tries < ballCount_ && live_[ball].InPlay == 0; ++tries) {
    ball = (ball + 1) % ballCount_;
  }
  // Set before planning, since the planner sees the index through records_.
  cueBallIndex_ = ball;
  plan_ = game::PlanComputerShot(records_, Rand());
  // x and z of the answer give the aim and y the stroke speed. A bad plan is noted but still
  // played.
  if (!Finite(plan_.Answer)) {
    Problem("Game_GetDir returned a non-finite shot");
  }
  if (plan_.ChosenBall != cueBallIndex_) {
    Problem("Game_GetDir chose ball " + std::to_string(plan_.ChosenBall) + ", which is not in play, to strike");
  }
  // Direct pots ask for more the longer the way; anything above this is a runaway.
  if (plan_.Answer.y > kStrongestStroke) {
    std::ostringstream line;
    line << "Game_GetDir asked for a stroke of " << plan_.Answer.y << " mm/s";
    Problem(line.str());
  }
  plugin_.Game_IsChooseSharLusa(0, ruleBalls_, &table_, &match_, &shotCount_, ruleBalls_);
  plugin_.Game_IsChooseSharLusa(1, ruleBalls_, &table_, &match_, &shotCount_, ruleBalls_);
}

void MatchRunner::Shoot() {
  // Kept for DescribeShot, because the physics moves the ball away from here.
  strikeFrom_ = live_[cueBallIndex_].Position;
  game::StrikeBall(world_, cueBallIndex_, game::PlannedVelocity(plan_, radius_ + 110.0f), rules::Vec3{0, 0, 0});
  const game::RestResult rest = game::AdvanceToRest(world_, kShotSeconds);
  if (!rest.AtRest) {
    Problem("the balls did not come to rest");
  }
}

int MatchRunner::EndOfShot() {
  // Must run before the referee: it stores the rest positions against which the next check decides
  // which balls the referee moved.
  CheckAtRest(Stage::Physics);
  const int end = game::RefereeShot(records_);
  CheckAtRest(Stage::Referee);
  return end;
}

bool MatchRunner::MovedSinceRest(int i) const {
  const rules::Vec3& p = live_[i].Position;
  const rules::Vec3& q = restPositions_[i];
  // Exact comparison is intended, as a ball nobody touched keeps identical values.
  return p.x != q.x || p.y != q.y || p.z != q.z;
}

void MatchRunner::CheckAtRest(Stage stage) {
  static const char* const kStageNames[] = {"after the physics", "after the referee",
                                            "after placing the cue ball"};
  // The names stand in the order of the Stage enumerators.
  const std::string when = kStageNames[static_cast<int>(stage)];
  if (stage == Stage::Physics) {
    for (int i = 0; i < ballCount_; ++i) {
      restPositions_[i] = live_[i].Position;
    }
  }
  for (int i = 0; i < ballCount_; ++i) {
    const rules::BallState& a = live_[i];
    // Tested first because comparisons with NaN are false, so such a ball would slip through the
    // limits below.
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
      // With a radius of 29 the limit is 57.5 mm: a gap of 57.6 passes, 57.4 is reported.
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

// Meant to be called between Shoot and EndOfShot, while the plan and shooter still belong to this
// shot. The other balls are listed where they came to rest, not where they lay before the stroke.
std::string MatchRunner::DescribeShot() const {
  std::ostringstream line;
  line << "shot " << shotNumber_ << ", level " << match_.Shooter << ": ball " << cueBallIndex_ << " struck from ("
       << strikeFrom_.x << ", " << strikeFrom_.z << ") towards (" << plan_.Answer.x << ", " << plan_.Answer.z
       << ") at " << plan_.Answer.y << " mm/s; balls on the table:";
  for (int i = 0; i < ballCount_; ++i) {
    if (live_[i].InPlay != 0 && live_[i].Pocket == -1 && i != cueBallIndex_) {
      line << " " << i << " (" << live_[i].Position.x << ", " << live_[i].Position.z << ")";
    }
  }
  return line.str();
}

FrameOutcome MatchRunner::PlayFrame(int maxShots) {
  FrameOutcome outcome;
  int missRun = 0;
  Rack();
  for (int shot = 0; shot < maxShots; ++shot) {
    if (!PlaceCueBallInHand()) {
      // No spot ends the frame early with endCode still 0.
      break;
    }
    StartTurn(cueBallIndex_);
    ++shotNumber_;
    Shoot();
    // Shoot changes only live_, so until the referee runs ruleBalls_ still shows the pockets
    // before the stroke. Two pocketed there and three in live_ make one pot.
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
    if (live_[cueBallIndex_].HitCount == 0) {
      ++missRun;
      // Strictly greater, so a later run of equal length keeps the first description, while a
      // growing run replaces it at each miss.
      if (missRun > outcome.longestMissRun) {
        outcome.longestMissRun = missRun;
        outcome.longestMissRunAt = DescribeShot();
      }
    } else {
      missRun = 0;
    }
    const int end = EndOfShot();
    if (end == 1 || end == 2) {
      outcome.endCode = end;
      return outcome;
    }
  }
  return outcome;
}

}  // namespace selfplay
