#pragma once

// Ball physics: a fixed-step simulation of the balls on the table, in the
// pockets and off the table. Headless: clicks, knocks and drops are collected
// as PhysicsEvent records when CollectEvents is set, for the owner to drain.
//
// Units: millimetres, seconds, radians per second. x across the table, y up
// (the cloth is y = 0), z along the table towards the foot.
//
// Typical use by a planner or a test, all on one thread:
//   PhysicsContext world;              // points at a ball array and a table
//   world.PreviewDone = 1;             // no trace points: faster
//   PlaceBalls(world, positions, n);   // balls at rest, lists and traces empty
//   StrikeBall(world, 0, velocity, spin);
//   RestResult r = AdvanceToRest(world, 60.0f);
//   world.Balls[i].Position, .Pocket, .Hits/.HitCount, .Cushions/.CushionCount
//
// The session instead calls PhysicsStep once per frame of the rolling phase
// with the frame time, then AreBallsStopped.

#include <bit>
#include <cstdint>
#include <vector>

#include "physics/ball_state.h"
#include "rules/common/records.h"

namespace game {

using rules::BallState;
using rules::TableGeometry;
using rules::Vec3;

// ---- Constants --------------------------------------------------------------

// Room in the ball arrays; at most 22 balls are in use.
inline constexpr int kPhysicsBallRoom = 23;
// The phase number in which sounds play (the rolling phase).
inline constexpr int32_t kRollingPhase = 2;
// Sound codes sent to the peer: ball against ball, cushion, pocket.
inline constexpr int32_t kSoundBall = 1;
inline constexpr int32_t kSoundCushion = 2;
inline constexpr int32_t kSoundPocket = 3;
// Inverse mass of a ball body (mass 0.165).
inline constexpr float kBallInverseMass = 1.0f / 0.165f;

// The fixed step as the game computes it at start-up: the start-up ball
// radius 29 times 1/7500 rounded to a float, about 0.0038666667 s.
inline constexpr float kPhysicsStepTime = 29.0f * std::bit_cast<float>(0x390BCF65u);

// ---- Events -----------------------------------------------------------------

// What happened during a step that others may want to hear about: one record
// per occurrence, in the order the step met them. The owner drains them
// after the step; the physics never calls out.
enum class PhysicsEventKind : int32_t {
  kBallClick = kSoundBall,       // two balls clicked together
  kCushionKnock = kSoundCushion, // a cushion or jaw knock (one per step at most)
  kPocketDrop = kSoundPocket,    // a ball is inside a pocket's capture reach
  kBallsStopped = 0,             // AreBallsStopped found every ball at rest
};

struct PhysicsEvent {
  PhysicsEventKind Kind = PhysicsEventKind::kBallsStopped;
  // 1: plays here. A ball lying in a pocket reports a drop every step for
  // the peer, but sounds only on the step it falls in.
  int32_t Audible = 0;
  int32_t Volume = 0;   // the context's SoundVolume at the time
  float Speed = 0.0f;   // a click's relative normal speed, mm/s (above 100)
};

// What a drained event means to the rest of the game; every operation does
// nothing by default.
class PhysicsEvents {
 public:
  virtual ~PhysicsEvents() = default;
  // Two balls clicked together (relative normal speed above 100 mm/s).
  virtual void PlayShar(int32_t /*volume*/) {}
  // A cushion or jaw knock.
  virtual void PlayBort(int32_t /*volume*/) {}
  // A ball dropped into a pocket.
  virtual void PlayLusa(int32_t /*volume*/) {}
  // Every click, knock and drop as its sound code (kSound*), for a LAN peer;
  // only the host of a LAN game forwards them.
  virtual void SendSoundToPeer(int32_t /*sound*/) {}
  // Every ball came to rest.
  virtual void BallsStopped() {}
};

// ---- Simulation context -----------------------------------------------------

// Everything a step reads and writes besides the ball records. The session
// keeps one for LiveBalls and TheTable, sets its inputs before each call
// (phase, preview flag, volume), reads back what the step carries and
// drains its events; a planner keeps its own. Copying it copies the
// pointers, not the balls.
struct PhysicsContext {
  // Inputs, set by the owner.
  BallState* Balls = nullptr;            // indexed by ball number; not owned
  int32_t BallCount = 0;                 // balls simulated, at most kPhysicsBallRoom
  const TableGeometry* Table = nullptr;  // not owned
  float BallRadius = 29.0f;              // mm; the step does nothing unless positive
  float StepTime = kPhysicsStepTime;     // seconds per step
  float InverseMass[kPhysicsBallRoom];   // of each ball's rigid body
  int32_t PreviewDone = 0;               // 1: record no trace points
  int32_t TurnBalls = 1;                 // 0: orientations left as they are (headless)
  int32_t CurrentPhase = 0;              // sounds play only in kRollingPhase
  int32_t SoundVolume = 0;               // copied into each event
  int32_t CollectEvents = 0;             // 1: the step appends to Events

  // Carried and reported by the step.
  float PhysicsRemainder = 0.0f;         // frame time below one step, carried
  float PhaseTime = 0.0f;                // frame time added by every call
  int32_t PocketOccupied[rules::kPocketCount] = {};  // set when a ball drops in
  int32_t BallStatesDue = 0;             // set by every call
  int32_t ShotInProgress = 0;            // set by every call
  std::vector<PhysicsEvent> Events;      // appended in order; drained by the owner

  // Each ball's last re-orthonormalisation, keyed by its exact input: a ball
  // at rest then repeats no arithmetic. Never stale, since the key is the
  // whole input; copying or clearing it changes no result.
  struct OrientationMemo {
    float In[9];
    float Out[9];
    bool Valid;
  };
  OrientationMemo TurnMemo[kPhysicsBallRoom] = {};

  PhysicsContext();
};

// ---- The step and its stages ------------------------------------------------

// Advances by dt seconds of frame time: as many whole steps as the carried
// remainder plus dt holds; the rest is carried. Returns the steps taken.
int32_t PhysicsStep(PhysicsContext& world, float dt);
// Exactly n whole steps, without touching the remainder or the phase time.
void RunSteps(PhysicsContext& world, int32_t n);
// One step's cloth, rail-top, off-table, out-of-play and capture rules.
void CheckPockets(PhysicsContext& world);
// One step's ball-ball contacts, cushions and jaws, cushion sound, parking;
// then, after a step with a ball-ball contact, balls left more than 0.01 mm
// inside each other are pushed apart (positions only).
void CollideBalls(PhysicsContext& world);
// Contact of ball i with the jaw point (px, pz).
void CollideJaw(PhysicsContext& world, float px, float pz, int32_t i);
// True when every ball in play rests (squared speed and spin at most 10);
// then zeroes every ball's velocity and spin and records kBallsStopped.
bool AreBallsStopped(PhysicsContext& world);

// Hands the collected events to `to` in their order (audible ones to the
// Play* operation of their kind, every click, knock and drop to
// SendSoundToPeer) and empties the buffer. The session calls it after each
// PhysicsStep and AreBallsStopped.
void DrainEvents(PhysicsContext& world, PhysicsEvents& to);

// ---- Set-up and shots (planners, tests, benchmarks) ---------------------------

// Puts the ball at rest at (x, y, z): in play, on no pocket, not moving,
// identity orientation, contact lists and trace emptied. Other fields kept.
void PlaceBall(BallState& ball, float x, float y, float z);
// Sets BallCount to count (clamped to the room) and places ball i at
// positions[i] with y = BallRadius; balls whose inPlay entry is 0 (inPlay may
// be null) are put out of play below pocket 0, where nothing touches them.
// Also clears the carried remainder and the pocket flags.
void PlaceBalls(PhysicsContext& world, const Vec3* positions, int32_t count,
                const int32_t* inPlay = nullptr);
// Sets BallCount to count (clamped to the room) and takes each ball's
// position, pocket, in-play and left-table flags from the rule modules'
// records, as the session does after the referee; contact lists and traces
// are emptied, motion zeroed, and the pocket flags and remainder cleared.
void PlaceBallsFromRecords(PhysicsContext& world, const rules::RuleBallRecord* records,
                           int32_t count);
// Writes each ball's position, pocket, flags and contact lists into the
// rule modules' records (out has room for BallCount), as the session does
// before the referee; the records' other fields are left as they are.
void CopyBallsToRecords(const PhysicsContext& world, rules::RuleBallRecord* out);
// Copies everything the simulation and the referee use (flags, motion,
// orientation, contact lists, trace colour) but not the trace points, which
// are left empty: a cheap snapshot (a few hundred bytes, not 160 KB).
void CopyBallState(BallState& to, const BallState& from);
// The cue meets ball i: its velocity (mm/s) and spin (rad/s) are set, every
// ball starts moving, as at the end of the stroke, and PhaseTime restarts.
void StrikeBall(PhysicsContext& world, int32_t i, Vec3 velocity, Vec3 spin);

struct RestResult {
  int32_t Steps = 0;    // whole steps taken
  bool AtRest = false;  // false: the time bound was reached first
};
// Steps until AreBallsStopped (checked after every step) or until maxSeconds
// of simulated time have passed. The remainder and phase time are untouched.
// Headless: the balls' orientations are not turned (only the renderer reads
// them); every other result is the same as stepping with them.
RestResult AdvanceToRest(PhysicsContext& world, float maxSeconds);

// World matrix of a ball: its orientation with its position as translation.
void BallWorldMatrix(const BallState& ball, float out[16]);

}  // namespace game
