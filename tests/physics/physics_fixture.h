#pragma once

// Helpers shared by the physics suites: a table with hand-placed balls, a
// recorder for the physics' hooks, and whole-state checks.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "physics/physics.h"
#include "physics/scenes.h"

namespace physics_test {

using game::BallState;
using game::PhysicsContext;
using game::PhysicsScene;
using game::Vec3;

// Table types by name.
inline constexpr int kPoolEightFoot = 0;
inline constexpr int kPoolNineFoot = 1;
inline constexpr int kCaromSmall = 4;
inline constexpr int kCaromLarge = 5;
inline constexpr int kSnookerTenFoot = 7;

// Counts what the drained events ask for; forwards to the peer only as the
// host of a LAN game.
struct RecordingEvents : game::PhysicsEvents {
  int shar = 0, bort = 0, lusa = 0, stopped = 0;
  bool host = false;
  std::vector<int32_t> sent;
  void PlayShar(int32_t) override { ++shar; }
  void PlayBort(int32_t) override { ++bort; }
  void PlayLusa(int32_t) override { ++lusa; }
  void SendSoundToPeer(int32_t sound) override {
    if (host) sent.push_back(sound);
  }
  void BallsStopped() override { ++stopped; }
};

// A scene of the given table with balls at rest at the given (x, z).
std::unique_ptr<PhysicsScene> MakeTable(int tableType, std::initializer_list<Vec3> positions);

// True when every position, velocity, spin and orientation entry is finite.
bool AllFinite(const PhysicsContext& world);

// Smallest centre distance between two balls still on the table.
float SmallestGap(const PhysicsContext& world);

// Bit-for-bit comparison of everything the physics writes into a ball.
bool SameBits(const BallState& a, const BallState& b);

}  // namespace physics_test
