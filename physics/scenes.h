#pragma once

// Ready-made shots on the built-in tables, shared by the physics tests, the
// benchmarks and anyone who wants a realistic table to try the physics on.
// Each scene owns its table and its balls and is racked but not yet struck.

#include <cstdint>
#include <memory>

#include "physics/physics.h"

namespace game {

struct PhysicsScene {
  TableGeometry Table;
  std::unique_ptr<BallState[]> Balls;  // kPhysicsBallRoom records
  PhysicsContext World;                // points at Table and Balls
  int32_t CueBall = 0;
  Vec3 CueVelocity{0.0f, 0.0f, 0.0f};  // mm/s
  Vec3 CueSpin{0.0f, 0.0f, 0.0f};      // rad/s

  // An empty scene on table type tableType (0-8) with the given radius.
  PhysicsScene(int tableType, float ballRadius);
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  // Puts the balls back where the scene racked them, at rest.
  void Rerack();
  // Gives the cue ball the scene's shot.
  void Strike();

  Vec3 Rack[kPhysicsBallRoom] = {};
  int32_t RackCount = 0;
};

// Fifteen balls in a triangle on the 9-foot pool table, the cue ball on the
// head string driven into the apex at full speed.
std::unique_ptr<PhysicsScene> MakeBreakScene();
// A single object ball cut about 28 degrees towards the right foot corner
// pocket of the 9-foot pool table.
std::unique_ptr<PhysicsScene> MakeCutShotScene();
// Snooker on the 10-foot table: fifteen reds, six colours and the cue ball
// (22 balls), the cue ball sent from the D into the side of the pack.
std::unique_ptr<PhysicsScene> MakeSnookerScene();

}  // namespace game
