// Contacts of one step: the cloth, rail tops and pockets; ball against ball;
// cushions and jaws. Every contact is recorded in the balls' lists for the
// referee, who reads them after the shot.

#include <algorithm>
#include <cmath>

#include "physics/physics.h"
#include "physics/physics_internal.h"

namespace game {

using namespace physics_detail;

namespace {

// ---- Pockets -------------------------------------------------------------------

constexpr float kCaptureSkipMargin = 1.0f;  // mm

void CapturePocketedBall(PhysicsContext& world, int32_t i) {
  BallState& ball = world.Balls[i];
  const TableGeometry& table = *world.Table;
  const float r = world.BallRadius;
  const float x = ball.Position.x;
  const float y = ball.Position.y;
  const float z = ball.Position.z;
  const float reach = table.CaptureRadius * table.CaptureRadius;
  for (int32_t k = 0; k < rules::kPocketCount; ++k) {
    const float dx = x - table.PocketX[k];
    const float dz = z - table.PocketZ[k];
    if (!(dx * dx + dz * dz < reach && y < kCaptureHeight * r)) continue;
    Record(world, PhysicsEventKind::kPocketDrop, ball.Pocket == -1 && Rolling(world));
    ball.Pocket = k;
    ball.Contact = 0;
    RecordTraceUnlessPreviewed(world, ball);
    world.PocketOccupied[k] = 1;
  }
}

// ---- Ball against ball ---------------------------------------------------------

// Moves both balls back to the moment they touched, exchanges the impulse
// along the line of centres, blends their spins and moves them on for the
// rest of the step; ball i is then pushed clear of ball j.
void CollidePair(PhysicsContext& world, int32_t i, int32_t j) {
  BallState& a = world.Balls[i];
  BallState& b = world.Balls[j];
  const float r = world.BallRadius;
  const float h = world.StepTime;

  // Time since first touch, in x and z; the larger root of the quadratic.
  const float dpx = a.Position.x - b.Position.x;
  const float dpz = a.Position.z - b.Position.z;
  const float dvx = a.Velocity.x - b.Velocity.x;
  const float dvz = a.Velocity.z - b.Velocity.z;
  const float qa = dvx * dvx + dvz * dvz;
  const float qb = -2.0f * (dpx * dvx + dpz * dvz);
  const float qc = dpx * dpx + dpz * dpz - 4.0f * r * r;
  const float disc = qb * qb - 4.0f * qa * qc;
  float t = 0.0f;
  if (qa != 0.0f && disc >= 0.0f) t = (std::sqrt(disc) - qb) / (2.0f * qa);
  if (t > h) t = h;
  // Overlapping balls make qc negative, so t is not negative; this keeps a
  // rounding accident from moving the balls forward instead of back.
  if (!(t >= 0.0f)) t = 0.0f;

  a.Position.x -= t * a.Velocity.x;
  a.Position.y -= t * a.Velocity.y;
  a.Position.z -= t * a.Velocity.z;
  b.Position.x -= t * b.Velocity.x;
  b.Position.y -= t * b.Velocity.y;
  b.Position.z -= t * b.Velocity.z;

  const float nx0 = a.Position.x - b.Position.x;
  const float ny0 = a.Position.y - b.Position.y;
  const float nz0 = a.Position.z - b.Position.z;
  const float distance = std::sqrt(nx0 * nx0 + ny0 * ny0 + nz0 * nz0);
  const float gap = (distance - 2.0f * r) * kBackUpFactor;
  // Balls on the very same spot (a respot onto an occupied spot) have no
  // line of centres; take the x axis so they still come apart.
  float nx = 1.0f;
  float ny = 0.0f;
  float nz = 0.0f;
  if (distance > 0.0f) {
    nx = nx0 / distance;
    ny = ny0 / distance;
    nz = nz0 / distance;
  }
  const float w = nx * (a.Velocity.x - b.Velocity.x) + ny * (a.Velocity.y - b.Velocity.y) +
                  nz * (a.Velocity.z - b.Velocity.z);

  // The lever arms lie along the normal: no rotational term. Two bodies
  // without mass exchange nothing rather than an infinite impulse.
  const float mi = world.InverseMass[i];
  const float mj = world.InverseMass[j];
  const float massSum = mi + mj;
  const float impulse = massSum > 0.0f ? kImpulseFactor * w / massSum : 0.0f;
  a.Velocity.x += impulse * mi * nx;
  a.Velocity.y += impulse * mi * ny;
  a.Velocity.z += impulse * mi * nz;
  b.Velocity.x -= impulse * mj * nx;
  b.Velocity.y -= impulse * mj * ny;
  b.Velocity.z -= impulse * mj * nz;

  a.Spin.x = kSpinKeep * a.Spin.x + kSpinShare * b.Spin.x;
  a.Spin.y = kSpinKeep * a.Spin.y + kSpinShare * b.Spin.y;
  a.Spin.z = kSpinKeep * a.Spin.z + kSpinShare * b.Spin.z;
  b.Spin.x = kSpinKeep * b.Spin.x + kSpinShare * a.Spin.x;
  b.Spin.y = kSpinKeep * b.Spin.y + kSpinShare * a.Spin.y;
  b.Spin.z = kSpinKeep * b.Spin.z + kSpinShare * a.Spin.z;
  a.Spin.x *= 0.5f;
  a.Spin.y *= 0.5f;
  a.Spin.z *= 0.5f;
  b.Spin.x *= 0.5f;
  b.Spin.y *= 0.5f;
  b.Spin.z *= 0.5f;

  if (b.Velocity.y > kVerticalSpeedCap) b.Velocity.y = kVerticalSpeedCap;
  if (a.Velocity.y > kVerticalSpeedCap) a.Velocity.y = kVerticalSpeedCap;

  const float rest = h - t;
  a.Position.x += rest * a.Velocity.x;
  a.Position.y += rest * a.Velocity.y;
  a.Position.z += rest * a.Velocity.z;
  b.Position.x += rest * b.Velocity.x;
  b.Position.y += rest * b.Velocity.y;
  b.Position.z += rest * b.Velocity.z;

  a.Position.x -= gap * nx;
  a.Position.y -= gap * ny;
  a.Position.z -= gap * nz;

  a.AddHit(j);
  b.AddHit(i);

  if (static_cast<double>(std::fabs(w)) > kClickSpeed && Rolling(world)) {
    Record(world, PhysicsEventKind::kBallClick, true, std::fabs(w));
  }

  if (world.PreviewDone == 0) {
    a.RecordTrace();
    b.RecordTrace();
  }
}

// Returns whether any pair touched.
bool CollideBallPairs(PhysicsContext& world) {
  const float r = world.BallRadius;
  const float touch = 4.0f * r * r;
  // The positions side by side, so the pair test reads one short array
  // instead of one record per ball; refreshed after every contact.
  float px[kPhysicsBallRoom];
  float py[kPhysicsBallRoom];
  float pz[kPhysicsBallRoom];
  auto gather = [&](int32_t k) {
    px[k] = world.Balls[k].Position.x;
    py[k] = world.Balls[k].Position.y;
    pz[k] = world.Balls[k].Position.z;
  };
  for (int32_t k = 0; k < world.BallCount; ++k) gather(k);
  bool touched = false;
  for (int32_t i = 0; i < world.BallCount; ++i) {
    if (world.Balls[i].Pocket != -1) continue;
    for (int32_t j = i + 1; j < world.BallCount; ++j) {
      const float dx = px[i] - px[j];
      const float dy = py[i] - py[j];
      const float dz = pz[i] - pz[j];
      if (!(dx * dx + dy * dy + dz * dz < touch)) continue;
      CollidePair(world, i, j);
      gather(i);
      gather(j);
      touched = true;
    }
  }
  return touched;
}

// ---- Cushions ------------------------------------------------------------------

// Time since the ball crossed a cushion line, from its depth beyond the line
// and its speed across it; at most a step and a bit in ordinary play. A ball
// pushed beyond the line by a separation push with no speed across it would
// give an infinite time: it is not backed up at all. One with a tiny speed
// across would be sent back metres along its path: the time is capped.
float BackUpTime(float depth, float speedAcross, float h) {
  if (speedAcross == 0.0f) return 0.0f;
  const float tau = std::fabs(depth * kBackUpFactor / speedAcross);
  const float longest = kMaxBackUpSteps * h;
  return tau <= longest ? tau : longest;
}

void BackUp(BallState& ball, float tau) {
  ball.Position.x -= tau * ball.Velocity.x;
  ball.Position.y -= tau * ball.Velocity.y;
  ball.Position.z -= tau * ball.Velocity.z;
}

void MoveOn(BallState& ball, float time) {
  ball.Position.x += time * ball.Velocity.x;
  ball.Position.y += time * ball.Velocity.y;
  ball.Position.z += time * ball.Velocity.z;
}

void DampCushion(BallState& ball) {
  ball.Velocity.x = kCushionRestitution * ball.Velocity.x;
  ball.Velocity.y = kCushionRestitution * ball.Velocity.y;
  ball.Velocity.z = kCushionRestitution * ball.Velocity.z;
}

// Shared tail of the four cushions: the rolling spin is lost, part of the
// vertical spin kept, the contact recorded.
void FinishCushion(PhysicsContext& world, BallState& ball, float speedSquared, float& impact) {
  ball.Spin.x = 0.0f;
  ball.Spin.z = 0.0f;
  ball.Spin.y = kCushionSpinKeep * ball.Spin.y;
  if (speedSquared > impact) impact = speedSquared;
  RecordTraceUnlessPreviewed(world, ball);
}

void CollideSideCushions(PhysicsContext& world, BallState& ball, float speedSquared, float& impact) {
  const TableGeometry& t = *world.Table;
  const float r = world.BallRadius;
  const float h = world.StepTime;
  const float c = kCushionSpinCoupling;

  auto alongSide = [&] {
    const float az = std::fabs(ball.Position.z);
    return t.SideMouthZ < az && az < t.CornerJawSideZ;
  };
  auto intoRight = [&] { return ball.Position.x + r > t.HalfWidth && alongSide(); };
  auto intoLeft = [&] { return ball.Position.x - r < -t.HalfWidth && alongSide(); };

  if (intoRight()) {
    const float tau = BackUpTime(ball.Position.x + r - t.HalfWidth, ball.Velocity.x, h);
    BackUp(ball, tau);
    DampCushion(ball);
    ball.Velocity.x = -ball.Velocity.x;
    ball.Velocity.z = ball.Velocity.z - c * r * ball.Spin.y;
    ball.Spin.y = -c * ball.Velocity.z / r;
    MoveOn(ball, h - tau);
    if (intoRight()) ball.Position.x = t.HalfWidth - r;
    FinishCushion(world, ball, speedSquared, impact);
    if (ball.Position.z > 0.0f) ball.AddCushion(rules::CUSHION_RIGHT_FOOT);
    if (ball.Position.z < 0.0f) ball.AddCushion(rules::CUSHION_RIGHT_HEAD);
  }

  if (intoLeft()) {
    const float tau = BackUpTime(r - (t.HalfWidth + ball.Position.x), ball.Velocity.x, h);
    BackUp(ball, tau);
    DampCushion(ball);
    ball.Velocity.x = -ball.Velocity.x;
    ball.Velocity.z = ball.Velocity.z + c * r * ball.Spin.y;
    ball.Spin.y = c * ball.Velocity.z / r;
    MoveOn(ball, h - tau);
    if (intoLeft()) ball.Position.x = r - t.HalfWidth;
    FinishCushion(world, ball, speedSquared, impact);
    if (ball.Position.z > 0.0f) ball.AddCushion(rules::CUSHION_LEFT_FOOT);
    if (ball.Position.z < 0.0f) ball.AddCushion(rules::CUSHION_LEFT_HEAD);
  }
}

void CollideEndCushions(PhysicsContext& world, BallState& ball, float speedSquared, float& impact) {
  const TableGeometry& t = *world.Table;
  const float r = world.BallRadius;
  const float h = world.StepTime;
  const float c = kCushionSpinCoupling;

  auto alongEnd = [&] { return std::fabs(ball.Position.x) < t.CornerJawEndX; };
  auto intoFoot = [&] { return ball.Position.z > t.HalfLength - r && alongEnd(); };
  auto intoHead = [&] { return ball.Position.z - r < -t.HalfLength && alongEnd(); };

  if (intoFoot()) {
    const float tau = BackUpTime(r + ball.Position.z - t.HalfLength, ball.Velocity.z, h);
    BackUp(ball, tau);
    DampCushion(ball);
    ball.Velocity.z = -ball.Velocity.z;
    MoveOn(ball, h - tau);
    if (intoFoot()) ball.Position.z = t.HalfLength - r;
    // The foot cushion couples the vertical spin after the move.
    ball.Velocity.x = ball.Velocity.x + c * r * ball.Spin.y;
    ball.Spin.y = c * ball.Velocity.x / r;
    FinishCushion(world, ball, speedSquared, impact);
    ball.AddCushion(rules::CUSHION_FOOT);
  }

  if (intoHead()) {
    const float tau = BackUpTime(r - (t.HalfLength + ball.Position.z), ball.Velocity.z, h);
    BackUp(ball, tau);
    DampCushion(ball);
    ball.Velocity.z = -ball.Velocity.z;
    ball.Velocity.x = ball.Velocity.x - c * r * ball.Spin.y;
    ball.Spin.y = -c * ball.Velocity.x / r;
    MoveOn(ball, h - tau);
    if (intoHead()) ball.Position.z = r - t.HalfLength;
    FinishCushion(world, ball, speedSquared, impact);
    ball.AddCushion(rules::CUSHION_HEAD);
  }
}

// ---- Packed balls --------------------------------------------------------------

// Overlaps shallower than this are rounding, left to the pair pass; pushing
// them would change ordinary shots for nothing.
constexpr float kOverlapSlack = 0.01f;    // mm
// A pushed pair ends this far beyond touching, so the next pair pass does
// not take two resting balls for a collision and record a hit.
constexpr float kPushClearance = 0.001f;  // mm
// Sweeps per step; a jam not cleared in these is finished in later steps.
constexpr int kMaxPushSweeps = 8;

bool Packable(const BallState& ball) {
  return ball.Pocket == -1 && ball.InPlay != 0 && ball.LeftTable == 0;
}

// Where a push towards `to` may take the ball: never further beyond a
// straight cushion line than it already is, since the cushion would put it
// back and record a contact. Returns whether the push was cut.
bool KeepOffCushions(const PhysicsContext& world, const BallState& ball, Vec3& to) {
  const TableGeometry& t = *world.Table;
  const float r = world.BallRadius;
  if (!(ball.Position.y < kCushionReach * r + t.RailHeight)) return false;
  const Vec3 wanted = to;
  const float az = std::fabs(to.z);
  if (t.SideMouthZ < az && az < t.CornerJawSideZ) {
    to.x = std::min(to.x, std::max(t.HalfWidth - r, ball.Position.x));
    to.x = std::max(to.x, std::min(r - t.HalfWidth, ball.Position.x));
  }
  if (std::fabs(to.x) < t.CornerJawEndX) {
    to.z = std::min(to.z, std::max(t.HalfLength - r, ball.Position.z));
    to.z = std::max(to.z, std::min(r - t.HalfLength, ball.Position.z));
  }
  return to.x != wanted.x || to.z != wanted.z;
}

Vec3 Along(const Vec3& p, float s, float nx, float ny, float nz) {
  return Vec3{p.x + s * nx, p.y + s * ny, p.z + s * nz};
}

// The pair pass moves only the lower-numbered ball of a pair, by that pair's
// own overlap, and a cushion puts a ball pushed into it back. A ball
// squeezed between two others, or against a cushion, is pushed out of one
// into the other step after step and can stay inside it for good, at rest
// too. So once the step's contacts are done, every deeper overlap left on
// the table is taken out by moving both balls apart along their line of
// centres, shared by inverse mass; a ball a cushion holds leaves its share
// to the other. Positions only: no speed is gained, no contact recorded.
void PushPackedBallsApart(PhysicsContext& world) {
  const float r = world.BallRadius;
  const float reach = 2.0f * r - kOverlapSlack;
  const float reachSquared = reach * reach;
  const float target = 2.0f * r + kPushClearance;
  for (int sweep = 0; sweep < kMaxPushSweeps; ++sweep) {
    bool pushed = false;
    for (int32_t i = 0; i < world.BallCount; ++i) {
      BallState& a = world.Balls[i];
      if (!Packable(a)) continue;
      for (int32_t j = i + 1; j < world.BallCount; ++j) {
        BallState& b = world.Balls[j];
        if (!Packable(b)) continue;
        const float dx = a.Position.x - b.Position.x;
        const float dy = a.Position.y - b.Position.y;
        const float dz = a.Position.z - b.Position.z;
        const float squared = dx * dx + dy * dy + dz * dz;
        if (!(squared < reachSquared)) continue;
        const float distance = std::sqrt(squared);
        // Balls on one spot have no line of centres: part them along x.
        float nx = 1.0f;
        float ny = 0.0f;
        float nz = 0.0f;
        if (distance > 0.0f) {
          nx = dx / distance;
          ny = dy / distance;
          nz = dz / distance;
        }
        const float mi = world.InverseMass[i];
        const float mj = world.InverseMass[j];
        const float massSum = mi + mj;
        const float depth = target - distance;
        const float shareA = depth * (massSum > 0.0f ? mi / massSum : 0.5f);
        const float shareB = depth - shareA;
        Vec3 toA = Along(a.Position, shareA, nx, ny, nz);
        Vec3 toB = Along(b.Position, -shareB, nx, ny, nz);
        const bool heldA = KeepOffCushions(world, a, toA);
        const bool heldB = KeepOffCushions(world, b, toB);
        if (heldA != heldB) {
          // The free ball takes what the held one could not.
          const float moved = heldA ? nx * (toA.x - a.Position.x) + ny * (toA.y - a.Position.y) +
                                          nz * (toA.z - a.Position.z)
                                    : nx * (b.Position.x - toB.x) + ny * (b.Position.y - toB.y) +
                                          nz * (b.Position.z - toB.z);
          const float left = (heldA ? shareA : shareB) - moved;
          if (heldA) {
            toB = Along(toB, -left, nx, ny, nz);
            KeepOffCushions(world, b, toB);
          } else {
            toA = Along(toA, left, nx, ny, nz);
            KeepOffCushions(world, a, toA);
          }
        }
        a.Position = toA;
        b.Position = toB;
        pushed = true;
      }
    }
    if (!pushed) return;
  }
}

// ---- Jaws ----------------------------------------------------------------------

// One jaw segment of the quadrant x > 0, z > 0, mirrored into the others,
// with the box around its end points widened by the ball's reach.
struct JawGroup {
  float ax, az;  // end point A
  float bx, bz;  // end point B
  bool flipWhenSameSigns;  // normal reversed when sx sz > 0 (else when < 0)
  bool endCushionCode;     // code 1 or 4 by sz (else by quadrant)
  float lowX, highX, lowZ, highZ;
};

constexpr float kJawSkipMargin = 1.0f;  // mm

// The three jaw groups of the table, in the order they are tested.
struct JawLayout {
  JawGroup groups[3];

  explicit JawLayout(const PhysicsContext& world) {
    const TableGeometry& t = *world.Table;
    const float reach = world.BallRadius + kJawSkipMargin;
    groups[0] = Group(t.SideJawOuterX, t.SideJawOuterZ, t.HalfWidth, t.SideMouthZ, true, false, reach);
    groups[1] = Group(t.CornerJawEndX, t.HalfLength, t.CornerJawEndOuterX, t.CornerJawEndOuterZ,
                      false, false, reach);
    groups[2] = Group(t.CornerJawSideX, t.CornerJawSideZ, t.CornerJawSideOuterX,
                      t.CornerJawSideOuterZ, true, true, reach);
  }

  static JawGroup Group(float ax, float az, float bx, float bz, bool flip, bool endCode,
                        float reach) {
    ax = std::fabs(ax), az = std::fabs(az), bx = std::fabs(bx), bz = std::fabs(bz);
    const float lowX = (ax < bx ? ax : bx) - reach;
    const float highX = (ax < bx ? bx : ax) + reach;
    const float lowZ = (az < bz ? az : bz) - reach;
    const float highZ = (az < bz ? bz : az) + reach;
    return JawGroup{ax, az, bx, bz, flip, endCode, lowX, highX, lowZ, highZ};
  }
};

// True when (x, z), mirrored into the quadrant x > 0, z > 0, lies outside
// the group's widened box: no jaw point or segment of the group is in reach.
bool FarFromGroup(float x, float z, const JawGroup& g) {
  const float ax = std::fabs(x);
  const float az = std::fabs(z);
  return ax < g.lowX || ax > g.highX || az < g.lowZ || az > g.highZ;
}

int32_t JawCushionCode(const JawGroup& g, int sx, int sz) {
  if (g.endCushionCode) return sz > 0 ? rules::CUSHION_FOOT : rules::CUSHION_HEAD;
  if (sx > 0) return sz > 0 ? rules::CUSHION_RIGHT_FOOT : rules::CUSHION_RIGHT_HEAD;
  return sz > 0 ? rules::CUSHION_LEFT_FOOT : rules::CUSHION_LEFT_HEAD;
}

// Where the ball stood and how it moved when the jaw tests began; all
// segment tests of the ball in this step use these values.
struct TakenMotion {
  float x, z, vx, vz;
};

void CollideJawSegment(PhysicsContext& world, int32_t i, const TakenMotion& m0, float ax, float az,
                       float bx, float bz, bool flip, int32_t code, float speedSquared,
                       float& impact) {
  BallState& ball = world.Balls[i];
  const float r = world.BallRadius;
  const float ex = ax - bx;
  const float ez = bz - az;
  const float length = std::sqrt(ez * ez + ex * ex);
  if (!(length > 0.0f)) return;
  const float delta = std::fabs(ez * m0.x + ex * m0.z - ex * az - ez * ax) / length;
  if (!(delta < r)) return;

  float mx = ez;
  float mz = ex;
  if (flip) {
    mx = -mx;
    mz = -mz;
  }
  // A segment with both ends at the same z gives no contact.
  if (mx == 0.0f) return;
  const float slope = mz / mx;
  const float s = ((m0.z - bz) - (m0.x - bx) * slope) / ((az - bz) - (ax - bx) * slope);
  if (!(s >= 0.0f && s <= 1.0f)) return;

  const float mlength = std::sqrt(mx * mx + mz * mz);
  mx = mx / mlength;
  mz = mz / mlength;
  const float vn = kJawRestitution * (mx * m0.vx + mz * m0.vz);
  const float vt = mx * m0.vz - mz * m0.vx;
  ball.Position.x += (r - delta) * mx * kJawPushOut;
  ball.Position.z += (r - delta) * mz * kJawPushOut;
  ball.Velocity.x = -vt * mz - vn * mx;
  ball.Velocity.z = vt * mx - vn * mz;
  if (speedSquared > impact) impact = speedSquared;
  RecordTraceUnlessPreviewed(world, ball);
  ball.AddCushion(code);
}

void CollideJaws(PhysicsContext& world, const JawLayout& jaws, int32_t i, float speedSquared,
                 float& impact) {
  const BallState& ball = world.Balls[i];
  const TakenMotion m0{ball.Position.x, ball.Position.z, ball.Velocity.x, ball.Velocity.z};
  for (const JawGroup& g : jaws.groups) {
    // Most balls are far from every jaw: skip the group when neither the
    // ball nor its taken position is in reach. The box's margin keeps
    // rounding from ever hiding a contact.
    if (FarFromGroup(m0.x, m0.z, g) && FarFromGroup(ball.Position.x, ball.Position.z, g)) continue;
    for (int sx = -1; sx <= 1; sx += 2) {
      for (int sz = -1; sz <= 1; sz += 2) {
        const float ax = static_cast<float>(sx) * g.ax;
        const float az = static_cast<float>(sz) * g.az;
        const float bx = static_cast<float>(sx) * g.bx;
        const float bz = static_cast<float>(sz) * g.bz;
        CollideJaw(world, ax, az, i);
        CollideJaw(world, bx, bz, i);
        const bool sameSigns = sx * sz > 0;
        const bool flip = g.flipWhenSameSigns ? sameSigns : !sameSigns;
        CollideJawSegment(world, i, m0, ax, az, bx, bz, flip, JawCushionCode(g, sx, sz),
                          speedSquared, impact);
      }
    }
  }
}

// Cushions, then jaws, for one ball low enough to meet them.
void CollideWithTable(PhysicsContext& world, const JawLayout& jaws, int32_t i, float& impact) {
  BallState& ball = world.Balls[i];
  const float speedSquared =
      ball.Velocity.x * ball.Velocity.x + ball.Velocity.z * ball.Velocity.z;
  CollideSideCushions(world, ball, speedSquared, impact);
  CollideEndCushions(world, ball, speedSquared, impact);
  // A table without pockets has no jaws: the pocket fields of a carom table
  // leave a short segment across each corner whose push-out points off the
  // table, and a fast ball meeting it left the table through a solid corner.
  if (world.Table->CaptureRadius > 0.0f) CollideJaws(world, jaws, i, speedSquared, impact);
}

}  // namespace

// ---- Public stages ---------------------------------------------------------------

void CheckPockets(PhysicsContext& world) {
  if (!CanSimulate(world)) return;
  const TableGeometry& t = *world.Table;
  const float r = world.BallRadius;

  for (int32_t i = 0; i < world.BallCount; ++i) {
    BallState& ball = world.Balls[i];
    if (ball.Pocket != -1) continue;
    const float ax = std::fabs(ball.Position.x);
    const float az = std::fabs(ball.Position.z);
    const bool overTable = ax <= t.RailHalfWidth && az <= t.RailHalfLength;

    // Landing on the cloth; a ball exactly at y = r counts as in the air.
    if (overTable && ball.Position.y < r && static_cast<double>(ball.Velocity.y) < kLandingSpeed) {
      ball.Position.y = r;
      ball.Velocity.y = 0.0f;
      ball.Contact = 1;
    } else {
      ball.Contact = 0;
    }

    // Bounce on a rail top outside the playing area.
    const bool overRail = ax >= t.HalfWidth || az >= t.HalfLength;
    if (overTable && overRail && ball.Position.y < r + t.RailHeight &&
        static_cast<double>(ball.Velocity.y) < kRailBounceSpeed) {
      ball.Velocity.y = kRailBounce * ball.Velocity.y;
      ball.Position.y = static_cast<float>(kRailLift * r + r + t.RailHeight);
      ball.Contact = 2;
    }

    if (ax > t.RailHalfWidth || az > t.RailHalfLength) ball.LeftTable = 1;
    if (ball.Position.y < r - kOutOfPlayDrop) ball.InPlay = 0;
  }

  // Every pocket centre lies at least nearestPocketX from the long axis, so
  // a ball well inside that band cannot be captured; the margin keeps
  // rounding from ever hiding a capture.
  float nearestPocketX = std::fabs(t.PocketX[0]);
  for (float x : t.PocketX) nearestPocketX = std::fabs(x) < nearestPocketX ? std::fabs(x) : nearestPocketX;
  const float noCaptureX = nearestPocketX - std::fabs(t.CaptureRadius) - kCaptureSkipMargin;
  for (int32_t i = 0; i < world.BallCount; ++i) {
    const BallState& ball = world.Balls[i];
    if (ball.Pocket != -1 || std::fabs(ball.Position.x) < noCaptureX) continue;
    CapturePocketedBall(world, i);
  }

  for (int32_t i = 0; i < world.BallCount; ++i) {
    BallState& ball = world.Balls[i];
    if (ball.Pocket == -1 || !(ball.Position.y < kPocketFloor)) continue;
    ball.Moving = 0;
    ball.Velocity = Vec3{0.0f, 0.0f, 0.0f};
    ball.Spin = Vec3{0.0f, 0.0f, 0.0f};
    ball.InPlay = 0;
  }
}

void CollideBalls(PhysicsContext& world) {
  if (!CanSimulate(world)) return;
  const TableGeometry& t = *world.Table;
  const float r = world.BallRadius;

  // Ball against ball.
  const bool touched = CollideBallPairs(world);

  // Cushions and jaws, remembering the hardest knock for one sound.
  float impact = -1.0f;
  const JawLayout jaws(world);
  for (int32_t i = 0; i < world.BallCount; ++i) {
    const BallState& ball = world.Balls[i];
    if (ball.Pocket != -1 || ball.LeftTable != 0) continue;
    if (!(ball.Position.y < kCushionReach * r + t.RailHeight)) continue;
    CollideWithTable(world, jaws, i, impact);
  }

  // One knock per step at most.
  if (impact > kKnockSpeedSquared && Rolling(world)) {
    Record(world, PhysicsEventKind::kCushionKnock, true);
  }

  // Balls that fell off the table wait below it.
  for (int32_t i = 0; i < world.BallCount; ++i) {
    BallState& ball = world.Balls[i];
    if (ball.LeftTable != 1 || !(ball.Position.y < kParkingDepth)) continue;
    ball.Moving = 0;
    ball.Position.y = r - kOutOfPlayDrop;
    ball.Velocity = Vec3{0.0f, 0.0f, 0.0f};
  }

  // Balls left inside each other. Only a step with a ball-ball contact can
  // leave them so, and only such a step looks.
  if (touched) PushPackedBallsApart(world);
}

void CollideJaw(PhysicsContext& world, float px, float pz, int32_t i) {
  if (!CanSimulate(world) || i < 0 || i >= world.BallCount) return;
  BallState& ball = world.Balls[i];
  const float r = world.BallRadius;
  const float h = world.StepTime;
  const float dx = ball.Position.x - px;
  const float dz = ball.Position.z - pz;
  const float d2 = dx * dx + dz * dz;
  if (!(d2 < r * r)) return;

  BackUp(ball, h);

  // The normal comes from where the ball met the point, before the step
  // back. A centre exactly on the point has none; the ball is then sent
  // straight back along its path.
  float nx = 1.0f;
  float nz = 0.0f;
  const float d = std::sqrt(d2);
  if (d > 0.0f) {
    nx = dx / d;
    nz = dz / d;
  } else {
    const float speed = std::sqrt(ball.Velocity.x * ball.Velocity.x + ball.Velocity.z * ball.Velocity.z);
    if (speed > 0.0f) {
      nx = -ball.Velocity.x / speed;
      nz = -ball.Velocity.z / speed;
    }
  }
  const float vn = kJawPointRestitution * (nx * ball.Velocity.x + nz * ball.Velocity.z);
  const float vt = nx * ball.Velocity.z - nz * ball.Velocity.x;
  ball.Velocity.x = -vt * nz - vn * nx;
  ball.Velocity.z = vt * nx - vn * nz;
  ball.Spin.x = 0.0f;
  ball.Spin.z = 0.0f;
  RecordTraceUnlessPreviewed(world, ball);
  ball.AddCushion(rules::CUSHION_FOOT);
  KnockSound(world);
}

}  // namespace game
