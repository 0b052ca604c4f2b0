// The rest test, and setting balls up and striking them outside the session.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/physics.h"
#include "physics/physics_internal.h"

namespace game {

using namespace physics_detail;

namespace {

// Rows of four floats. Entries 12 to 14 hold the translation and stay zero here, because
// BallWorldMatrix fills them from Position.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Depth at which a ball put out of play by PlaceBalls waits: below the
// pocket floor, so the pocket rules stop it at once and no ball reaches it.
constexpr float kRemovedBallDepth = -1000.0f;

// Left squared so no root is needed: kRestLimit is a squared limit too. A velocity of (3, 0, 1)
// gives exactly 10 and still counts as rest.
float SquaredLength(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

}  // namespace

// Tests for rest and, on success, also settles the balls and queues a kBallsStopped event, so a
// true result has side effects. Balls out of play are skipped by the test. With no balls at all
// the answer is true.
bool AreBallsStopped(PhysicsContext& world) {
  if (world.Balls == nullptr || world.BallCount < 0 || world.BallCount > kPhysicsBallRoom)
    return false;
  for (int32_t i = 0; i < world.BallCount; ++i) {
    const BallState& ball = world.Balls[i];
    if (ball.InPlay == 0) continue;
    // Written as "not at most" so a NaN speed never counts as rest.
    if (!(SquaredLength(ball.Velocity) <= kRestLimit)) return false;
    if (!(SquaredLength(ball.Spin) <= kRestLimit)) return false;
  }
  // A separate pass, so that one ball still in motion leaves the others' small velocities
  // untouched. Once the test has passed, the leftover creep is zeroed for balls out of play as
  // well.
  for (int32_t i = 0; i < world.BallCount; ++i) {
    world.Balls[i].Velocity = Vec3{0.0f, 0.0f, 0.0f};
    world.Balls[i].Spin = Vec3{0.0f, 0.0f, 0.0f};
  }
  Record(world, PhysicsEventKind::kBallsStopped, true);
  return true;
}

// Replays the queued events in the order they happened, then empties the queue. An inaudible event
// plays nothing here but is still sent to the peer, while kBallsStopped is only reported locally.
// The handlers must not add to world.Events, since that could invalidate the running loop.
void DrainEvents(PhysicsContext& world, PhysicsEvents& to) {
  for (const PhysicsEvent& e : world.Events) {
    switch (e.Kind) {
      case PhysicsEventKind::kBallClick:
        if (e.Audible != 0) to.PlayShar(e.Volume);
        break;
      case PhysicsEventKind::kCushionKnock:
        if (e.Audible != 0) to.PlayBort(e.Volume);
        break;
      case PhysicsEventKind::kPocketDrop:
        if (e.Audible != 0) to.PlayLusa(e.Volume);
        break;
      case PhysicsEventKind::kBallsStopped:
        to.BallsStopped();
        continue;
    }
    to.SendSoundToPeer(static_cast<int32_t>(e.Kind));
  }
  world.Events.clear();
}

// Puts a ball at rest with no history. Contact is 0, so the next step applies gravity rather than
// cloth friction until contact is found. The trace colour and the dashed flag are kept.
void PlaceBall(BallState& ball, float x, float y, float z) {
  ball.InPlay = 1;
  ball.Contact = 0;
  ball.Moving = 0;
  ball.LeftTable = 0;
  ball.Pocket = -1;
  ball.Position = Vec3{x, y, z};
  ball.Velocity = Vec3{0.0f, 0.0f, 0.0f};
  ball.Spin = Vec3{0.0f, 0.0f, 0.0f};
  std::memcpy(ball.Orientation, kIdentity, sizeof(kIdentity));
  ball.ClearTrace();
  ball.ClearHits();
  ball.ClearCushions();
  ball.EventCount = 0;
}

// Sets a new layout on the cloth: the given y is ignored and the centre goes one radius up. A null
// inPlay means that every ball is in play. The count is clamped to the room in the ball array.
void PlaceBalls(PhysicsContext& world, const Vec3* positions, int32_t count,
                const int32_t* inPlay) {
  if (world.Balls == nullptr || positions == nullptr) return;
  if (count < 0) count = 0;
  if (count > kPhysicsBallRoom) count = kPhysicsBallRoom;
  world.BallCount = count;
  for (int32_t i = 0; i < count; ++i) {
    BallState& ball = world.Balls[i];
    if (inPlay != nullptr && inPlay[i] == 0) {
      // Exactly at the centre of pocket 0 the distance to the pocket is zero, so DropPocketedBalls
      // does not bounce the ball off the pocket wall.
      const float px = world.Table != nullptr ? world.Table->PocketX[0] : 0.0f;
      const float pz = world.Table != nullptr ? world.Table->PocketZ[0] : 0.0f;
      PlaceBall(ball, px, kRemovedBallDepth, pz);
      ball.InPlay = 0;
      // Must follow PlaceBall, which sets Pocket to -1. With a pocket number the ball is skipped
      // by MoveTableBalls.
      ball.Pocket = 0;
      continue;
    }
    PlaceBall(ball, positions[i].x, world.BallRadius, positions[i].z);
  }
  // Time carried over from the old layout would otherwise count towards the first step of the new
  // one.
  world.PhysicsRemainder = 0.0f;
  for (int32_t& occupied : world.PocketOccupied) occupied = 0;
}

// Unlike PlaceBalls, this keeps the recorded height and the recorded flags. Velocity, spin and
// contact lists start empty and the orientation returns to identity, so a caller that wants to
// keep the orientation has to save it first.
void PlaceBallsFromRecords(PhysicsContext& world, const rules::RuleBallRecord* records,
                           int32_t count) {
  if (world.Balls == nullptr || records == nullptr) return;
  if (count < 0) count = 0;
  if (count > kPhysicsBallRoom) count = kPhysicsBallRoom;
  world.BallCount = count;
  for (int32_t i = 0; i < count; ++i) {
    const rules::RuleBallRecord& record = records[i];
    BallState& ball = world.Balls[i];
    const Vec3 p = record.Position;
    PlaceBall(ball, p.x, p.y, p.z);
    ball.InPlay = record.InPlay;
    ball.LeftTable = record.LeftTable;
    // A pocket number outside 0-5 from a faulty module counts as none.
    ball.Pocket = record.Pocket >= 0 && record.Pocket < rules::kPocketCount ? record.Pocket : -1;
  }
  world.PhysicsRemainder = 0.0f;
  for (int32_t& occupied : world.PocketOccupied) occupied = 0;
}

// The records carry no velocity or spin. List entries past the copied count keep their old
// contents, so readers must go by the counts.
void CopyBallsToRecords(const PhysicsContext& world, rules::RuleBallRecord* out) {
  if (world.Balls == nullptr || out == nullptr) return;
  for (int32_t i = 0; i < world.BallCount && i < kPhysicsBallRoom; ++i) {
    const BallState& ball = world.Balls[i];
    rules::RuleBallRecord& record = out[i];
    record.Position = ball.Position;
    record.Pocket = ball.Pocket;
    record.InPlay = ball.InPlay;
    record.LeftTable = ball.LeftTable;
    // The clamped counts also set the copy lengths below, so a negative count copies nothing and a
    // large one stops at the end of the list.
    record.CushionCount = std::clamp(ball.CushionCount, 0, rules::kContactListSize);
    record.HitCount = std::clamp(ball.HitCount, 0, rules::kContactListSize);
    record.EventCount = std::clamp(ball.EventCount, 0, rules::kContactListSize);
    std::copy_n(ball.Cushions, record.CushionCount, record.Cushions);
    std::copy_n(ball.Hits, record.HitCount, record.Hits);
    std::copy_n(ball.Events, record.EventCount, record.Events);
  }
}

// Copies the ball's state but starts the copy with an empty trace, so a path drawn for it begins
// at its present position.
void CopyBallState(BallState& to, const BallState& from) {
  to.InPlay = from.InPlay;
  to.Contact = from.Contact;
  to.Moving = from.Moving;
  to.LeftTable = from.LeftTable;
  to.Pocket = from.Pocket;
  to.Position = from.Position;
  to.Velocity = from.Velocity;
  to.Spin = from.Spin;
  std::memcpy(to.Orientation, from.Orientation, sizeof(to.Orientation));
  to.TraceCount = 0;
  std::memcpy(to.Hits, from.Hits, sizeof(to.Hits));
  to.HitCount = from.HitCount;
  std::memcpy(to.Cushions, from.Cushions, sizeof(to.Cushions));
  to.CushionCount = from.CushionCount;
  std::memcpy(to.Events, from.Events, sizeof(to.Events));
  to.EventCount = from.EventCount;
  to.TraceColour = from.TraceColour;
  to.DashedTrace = from.DashedTrace;
}

// Replaces the velocity and spin instead of adding to them. All balls are marked as moving, not
// just the struck one, because DropPocketedBalls skips balls whose Moving is 0.
void StrikeBall(PhysicsContext& world, int32_t i, Vec3 velocity, Vec3 spin) {
  if (world.Balls == nullptr || i < 0 || i >= world.BallCount) return;
  world.Balls[i].Velocity = velocity;
  world.Balls[i].Spin = spin;
  for (int32_t k = 0; k < world.BallCount; ++k) world.Balls[k].Moving = 1;
  world.PhaseTime = 0.0f;
}

// Runs the shot ahead without frame time: neither PhysicsRemainder nor PhaseTime is used. When
// nothing can be simulated, or a time is zero, negative or NaN, it only tests for rest and reports
// that.
RestResult AdvanceToRest(PhysicsContext& world, float maxSeconds) {
  RestResult result;
  if (!CanSimulate(world) || !(world.StepTime > 0.0f) || !(maxSeconds > 0.0f)) {
    result.AtRest = AreBallsStopped(world);
    return result;
  }
  // Compared as a double before the cast, since a huge quotient would not fit an int. The fraction
  // is dropped: 1 second at a step of 0.3 gives 3 steps.
  const double bound = static_cast<double>(maxSeconds) / static_cast<double>(world.StepTime);
  const int32_t maxSteps = bound >= static_cast<double>(kMaxStepsPerCall)
                               ? kMaxStepsPerCall
                               : static_cast<int32_t>(bound);
  // Only the renderer reads the orientation, and turning it is most of a
  // step's time; no other result depends on it.
  const int32_t turnBalls = world.TurnBalls;
  world.TurnBalls = 0;
  while (result.Steps < maxSteps) {
    // One step at a time, so the count stops at the first step after which the balls rest. Balls
    // already at rest still take one step.
    RunSteps(world, 1);
    ++result.Steps;
    if (AreBallsStopped(world)) {
      result.AtRest = true;
      break;
    }
  }
  world.TurnBalls = turnBalls;
  return result;
}

// The rotation part already has a zero translation, so writing the position into the fourth row
// completes the matrix.
void BallWorldMatrix(const BallState& ball, float out[16]) {
  std::memcpy(out, ball.Orientation, sizeof(ball.Orientation));
  out[12] = ball.Position.x;
  out[13] = ball.Position.y;
  out[14] = ball.Position.z;
  out[15] = 1.0f;
}

}  // namespace game
