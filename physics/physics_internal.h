#pragma once

// Constants and small helpers shared by the physics' own files. Each float
// constant is the exact value the arithmetic uses; the double ones are kept
// double because the comparisons and products they enter are done in double.

#include <bit>
#include <cmath>
#include <cstdint>

#include "physics/physics.h"

namespace game::physics_detail {

inline constexpr float kGravity = 9810.0f;                 // in the air and in pockets
inline constexpr float kRollingDeceleration = std::bit_cast<float>(0x43932666u);  // 294.29999
inline constexpr float kSpeedCap = 6000.0f;                // horizontal speed on the cloth
inline constexpr float kSlidingDeceleration = 4905.0f;     // skid friction
inline constexpr double kRollingSpinFloor = static_cast<double>(0.01f);
inline constexpr float kVerticalSpinDecay = 19.62f;        // per second
inline constexpr float kCaptureHeight = 1.1f;              // times r
inline constexpr float kPocketHold = 0.1f;                 // times r from the pocket centre
inline constexpr float kPocketPull = 1.001f;
inline constexpr float kPocketWallBounce = 0.5f;
inline constexpr float kImpulseFactor = -1.9f;             // restitution 0.9
inline constexpr float kBackUpFactor = 1.00001f;
inline constexpr float kSpinKeep = 0.9f;
inline constexpr float kSpinShare = 0.1f;
inline constexpr float kVerticalSpeedCap = 1500.0f;
inline constexpr double kClickSpeed = 100.0;
inline constexpr float kCushionReach = 0.8f;               // times r, above the rail height
inline constexpr float kCushionRestitution = 0.9f;
inline constexpr float kCushionSpinCoupling = 0.5f;
inline constexpr float kCushionSpinKeep = 0.8f;
inline constexpr float kJawPointRestitution = 0.8f;
inline constexpr float kJawRestitution = 0.9f;
inline constexpr double kJawPushOut = 1.01;
inline constexpr float kKnockSpeedSquared = 10000.0f;
inline constexpr float kMaxBackUpSteps = 2.0f;             // cushion back-up bound
inline constexpr double kLandingSpeed = 0.01;
inline constexpr double kRailBounceSpeed = -0.01;
inline constexpr double kRailLift = 0.01;
inline constexpr float kRailBounce = -0.5f;
inline constexpr float kPocketFloor = -40.0f;
inline constexpr float kParkingDepth = -400.0f;
inline constexpr float kOutOfPlayDrop = 800.0f;
inline constexpr float kRestLimit = 10.0f;                 // squared speed and squared spin

// No more whole steps than this in one call (about 67 minutes of play), so
// a frame time of any size gives a step count that fits an int.
inline constexpr int32_t kMaxStepsPerCall = 1 << 20;

inline bool Rolling(const PhysicsContext& world) {
  return world.CurrentPhase == kRollingPhase;
}

// A step can run only with balls, a table and a positive radius: every skid
// and cushion spin formula divides by the radius.
inline bool CanSimulate(const PhysicsContext& world) {
  return world.Balls != nullptr && world.Table != nullptr && world.BallRadius > 0.0f &&
         world.BallCount > 0 && world.BallCount <= kPhysicsBallRoom;
}

inline void RecordTraceUnlessPreviewed(const PhysicsContext& world, BallState& ball) {
  if (world.PreviewDone == 0) ball.RecordTrace();
}

inline void Record(PhysicsContext& world, PhysicsEventKind kind, bool audible, float speed = 0.0f) {
  if (world.CollectEvents == 0) return;
  world.Events.push_back(PhysicsEvent{kind, audible ? 1 : 0, world.SoundVolume, speed});
}

// Cushion knock from a jaw point.
inline void KnockSound(PhysicsContext& world) {
  if (Rolling(world)) Record(world, PhysicsEventKind::kCushionKnock, true);
}

}  // namespace game::physics_detail
