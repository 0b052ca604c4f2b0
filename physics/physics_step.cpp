// The fixed step: frame time in, whole steps out, the remainder carried.

#include <cmath>
#include <cstring>

#include "scene/math.h"
#include "physics/physics.h"
#include "physics/physics_internal.h"

namespace game {

using namespace physics_detail;

PhysicsContext::PhysicsContext() {
  for (float& k : InverseMass) k = kBallInverseMass;
}

namespace {

// Rotates a ball by one step of its spin: each axis row p becomes
// p + p x (w h), and the rows are made orthonormal again so the small-angle
// update does not shear the ball over thousands of steps.
void TurnBall(BallState& ball, float h, PhysicsContext::OrientationMemo& memo) {
  const float a = ball.Spin.x * h;
  const float b = ball.Spin.y * h;
  const float c = ball.Spin.z * h;
  float* o = ball.Orientation;
  float turned[9];
  for (int row = 0; row < 3; ++row) {
    const float x = o[4 * row];
    const float y = o[4 * row + 1];
    const float z = o[4 * row + 2];
    turned[3 * row] = x + (y * c - z * b);
    turned[3 * row + 1] = y + (z * a - x * c);
    turned[3 * row + 2] = z + (x * b - y * a);
  }
  if (!memo.Valid || std::memcmp(turned, memo.In, sizeof(turned)) != 0) {
    Orthonormalize3x3(memo.Out, turned);
    std::memcpy(memo.In, turned, sizeof(turned));
    memo.Valid = true;
  }
  // As Orthonormalize of the whole matrix: fourth column (0, 0, 0, 1), no
  // translation.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) o[4 * row + col] = memo.Out[3 * row + col];
    o[4 * row + 3] = 0.0f;
  }
  o[12] = 0.0f;
  o[13] = 0.0f;
  o[14] = 0.0f;
  o[15] = 1.0f;
}

void Move(BallState& ball, float h) {
  ball.Position.x = ball.Position.x + h * ball.Velocity.x;
  ball.Position.y = ball.Position.y + h * ball.Velocity.y;
  ball.Position.z = ball.Position.z + h * ball.Velocity.z;
}

void RecordSolidTraces(PhysicsContext& world) {
  if (world.PreviewDone != 0) return;
  for (int32_t i = 0; i < world.BallCount; ++i) {
    BallState& ball = world.Balls[i];
    if (ball.DashedTrace == 0) ball.RecordTrace();
  }
}

// A captured ball falls; when it strays more than 0.1 r from the pocket
// centre it bounces off the pocket wall (radial speed reversed and halved)
// and is pulled back to that circle.
void DropPocketedBalls(PhysicsContext& world) {
  const float r = world.BallRadius;
  const float h = world.StepTime;
  const TableGeometry& table = *world.Table;
  for (int32_t i = 0; i < world.BallCount; ++i) {
    BallState& ball = world.Balls[i];
    if (ball.Pocket == -1 || ball.Moving == 0) continue;
    // A pocket number written by a faulty rule module must not index past the table.
    if (ball.Pocket < 0 || ball.Pocket >= rules::kPocketCount) continue;
    const int32_t p = ball.Pocket;
    const float dx = ball.Position.x - table.PocketX[p];
    const float dz = ball.Position.z - table.PocketZ[p];
    const float d = std::sqrt(dx * dx + dz * dz);
    // r + d > 1.1 r implies d > 0, so the division below is safe.
    if (r + d > kCaptureHeight * r) {
      const float nx = dx / d;
      const float nz = dz / d;
      const float tx = -nz;
      const float tz = nx;
      const float vn = nx * ball.Velocity.x + nz * ball.Velocity.z;
      const float vt = nx * ball.Velocity.z - nz * ball.Velocity.x;
      ball.Velocity.x = vt * tx - kPocketWallBounce * vn * nx;
      ball.Velocity.z = vt * tz - kPocketWallBounce * vn * nz;
      const float overshoot = d - kPocketHold * r;
      ball.Position.x -= overshoot * nx * kPocketPull;
      ball.Position.z -= overshoot * nz * kPocketPull;
    }
    ball.Velocity.y -= kGravity * h;
    Move(ball, h);
    if (world.TurnBalls != 0) TurnBall(ball, h, world.TurnMemo[i]);
  }
}

// Rolling resistance, the speed cap, skid friction between the ball and the
// cloth, and the decay of the vertical spin, for a ball touching the cloth
// or a rail top.
void ApplyClothFriction(BallState& ball, float r, float h) {
  Vec3& v = ball.Velocity;
  Vec3& w = ball.Spin;

  const float s = std::sqrt(v.x * v.x + v.z * v.z);
  if (s != 0.0f) {
    float slowed = s - kRollingDeceleration * h;
    if (slowed < 0.0f) slowed = 0.0f;
    v.x = (v.x / s) * slowed;
    v.z = (v.z / s) * slowed;
    if (slowed > kSpeedCap) {
      const float scale = kSpeedCap / slowed;
      v.x *= scale;
      v.y *= scale;
      v.z *= scale;
    }
  }

  // Skid speed of the contact point; each sliding step removes 2 x 4905 h
  // of it (half from the velocity, half from the spin).
  const float cx = v.x - r * w.z;
  const float cz = v.z + r * w.x;
  const float skid = std::sqrt(cx * cx + cz * cz);
  if (skid >= 0.5f * kGravity * h && skid > 0.0f) {
    const float ux = cx / skid;
    const float uz = cz / skid;
    const float dx = kSlidingDeceleration * h * ux;
    const float dz = kSlidingDeceleration * h * uz;
    v.x -= dx;
    v.z -= dz;
    w.x = (r * w.x - dz) / r;
    w.z = w.z + dx / r;
  } else if (static_cast<double>(std::sqrt(v.x * v.x + v.z * v.z)) < kRollingSpinFloor) {
    w.x = 0.0f;
    w.z = 0.0f;
  }

  const float wy = std::fabs(w.y);
  if (wy > 0.002f * kGravity * h) {
    w.y = w.y - kVerticalSpinDecay * h * w.y / wy;
  } else {
    w.y = 0.0f;
  }
}

void MoveTableBalls(PhysicsContext& world) {
  const float r = world.BallRadius;
  const float h = world.StepTime;
  for (int32_t i = 0; i < world.BallCount; ++i) {
    BallState& ball = world.Balls[i];
    if (ball.Pocket != -1) continue;
    if (ball.Contact == 0) {
      ball.Velocity.y -= kGravity * h;
    } else {
      ApplyClothFriction(ball, r, h);
    }
    Move(ball, h);
    if (world.TurnBalls != 0) TurnBall(ball, h, world.TurnMemo[i]);
  }
}

void AdvanceOneStep(PhysicsContext& world) {
  // Solid traces follow every step; dashed traces grow only at contacts.
  RecordSolidTraces(world);
  // Captured balls fall inside their pocket.
  DropPocketedBalls(world);
  // Balls on the table: gravity in the air, friction and spin decay on the cloth.
  MoveTableBalls(world);
  // Landing, rail tops, leaving the table, capture by a pocket.
  CheckPockets(world);
  // Ball-ball impulses, cushions and jaws, parking of fallen balls.
  CollideBalls(world);
}

// Whole steps in the carried remainder plus dt; the rest is carried.
int32_t TakeWholeSteps(PhysicsContext& world, float dt) {
  const float h = world.StepTime;
  const float t = world.PhysicsRemainder + dt;
  // A remainder restored from a damaged saved game must not poison the count.
  if (!(h > 0.0f) || !std::isfinite(t)) {
    world.PhysicsRemainder = 0.0f;
    return 0;
  }
  const float q = t / h;
  if (q >= static_cast<float>(kMaxStepsPerCall)) {
    world.PhysicsRemainder = 0.0f;
    return kMaxStepsPerCall;
  }
  if (q <= -static_cast<float>(kMaxStepsPerCall)) {
    world.PhysicsRemainder = 0.0f;
    return 0;
  }
  const int32_t n = static_cast<int32_t>(q);
  world.PhysicsRemainder = t - static_cast<float>(n) * h;
  return n > 0 ? n : 0;
}

}  // namespace

void RunSteps(PhysicsContext& world, int32_t n) {
  if (!CanSimulate(world)) return;
  for (int32_t k = 0; k < n; ++k) AdvanceOneStep(world);
}

int32_t PhysicsStep(PhysicsContext& world, float dt) {
  // A broken frame clock counts as no time rather than as endless steps.
  if (!std::isfinite(dt)) dt = 0.0f;
  world.PhaseTime += dt;
  const int32_t steps = TakeWholeSteps(world, dt);
  RunSteps(world, steps);
  world.BallStatesDue = 1;
  world.ShotInProgress = 1;
  return steps;
}

}  // namespace game
