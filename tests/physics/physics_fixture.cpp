/*
 * Builds small table scenes for the physics suites and checks the state of a whole world after it
 * has run. A test gets its scene from MakeTable, changes the balls or strikes one, steps the
 * world, and then passes that world or single balls to the checks. The checks only read, and the
 * world-wide ones look at the first BallCount balls.
 */
#include "physics_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace physics_test {

// Positions beyond kPhysicsBallRoom are dropped without notice. Rack and RackCount must be filled
// before Rerack, which takes no arguments and so finds the layout in the scene.
std::unique_ptr<PhysicsScene> MakeTable(int tableType, std::initializer_list<Vec3> positions) {
  auto scene = std::make_unique<PhysicsScene>(tableType, 29.0f);
  int32_t n = 0;
  for (const Vec3& p : positions) {
    if (n < game::kPhysicsBallRoom) scene->Rack[n++] = p;
  }
  scene->RackCount = n;
  scene->Rerack();
  return scene;
}

namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Compares representations, not values: 0.0 and -0.0 differ, while two NaNs with the same bits are
// equal.
template <typename T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

bool AllFinite(const PhysicsContext& world) {
  for (int32_t i = 0; i < world.BallCount; ++i) {
    const BallState& b = world.Balls[i];
    if (!Finite(b.Position) || !Finite(b.Velocity) || !Finite(b.Spin)) return false;
    for (float f : b.Orientation) {
      if (!std::isfinite(f)) return false;
    }
  }
  return true;
}

// Pocketed balls and those off the table are left out. With fewer than two balls left the result
// is infinity, so a lower bound on it passes. fmin also passes over a NaN distance, which is why
// AllFinite has to be checked separately.
float SmallestGap(const PhysicsContext& world) {
  float smallest = std::numeric_limits<float>::infinity();
  for (int32_t i = 0; i < world.BallCount; ++i) {
    const BallState& a = world.Balls[i];
    if (a.Pocket != -1 || a.LeftTable != 0) continue;
    for (int32_t j = i + 1; j < world.BallCount; ++j) {
      const BallState& b = world.Balls[j];
      if (b.Pocket != -1 || b.LeftTable != 0) continue;
      const float dx = a.Position.x - b.Position.x;
      const float dy = a.Position.y - b.Position.y;
      const float dz = a.Position.z - b.Position.z;
      smallest = std::fmin(smallest, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
  }
  return smallest;
}

// TraceCount is compared before the traces, so the memcmp length holds for both balls; trace
// entries past the count are ignored. Hits, Cushions and Events are compared whole, including
// entries past their counts.
bool SameBits(const BallState& a, const BallState& b) {
  return a.InPlay == b.InPlay && a.Contact == b.Contact && a.Moving == b.Moving &&
         a.LeftTable == b.LeftTable && a.Pocket == b.Pocket && SameBytes(a.Position, b.Position) &&
         SameBytes(a.Velocity, b.Velocity) && SameBytes(a.Spin, b.Spin) &&
         SameBytes(a.Orientation, b.Orientation) && a.TraceCount == b.TraceCount &&
         std::memcmp(a.Trace, b.Trace, sizeof(a.Trace[0]) * static_cast<size_t>(a.TraceCount)) == 0 &&
         SameBytes(a.Hits, b.Hits) && a.HitCount == b.HitCount && SameBytes(a.Cushions, b.Cushions) &&
         a.CushionCount == b.CushionCount && SameBytes(a.Events, b.Events) &&
         a.EventCount == b.EventCount;
}

}  // namespace physics_test
