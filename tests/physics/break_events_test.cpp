// The events a break collects, drained after every frame, against what the
// game heard on the same break before the physics collected them: every
// sound and peer message, in order, with its volume and frame.

#include <gtest/gtest.h>

#include <vector>

#include "physics/scenes.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

enum Heard { kShar, kBort, kLusa, kSent, kStopped };

struct Hearing {
  int frame;
  Heard what;
  int32_t value;  // the volume, the sound code sent, or 0
  bool operator==(const Hearing&) const = default;
};

// The 15-ball break at 60 frames a second, as a LAN host at volume -700.
// Recorded from the game's listener before the events were buffered.
const Hearing kBreakHeard[] = {
    {13, kShar, -700},
    {13, kSent, 1},
    {13, kShar, -700},
    {13, kSent, 1},
    {13, kShar, -700},
    {13, kSent, 1},
    {13, kShar, -700},
    {13, kSent, 1},
    {13, kShar, -700},
    {13, kSent, 1},
    {13, kShar, -700},
    {13, kSent, 1},
    {13, kShar, -700},
    {13, kSent, 1},
    {13, kShar, -700},
    {13, kSent, 1},
    {13, kShar, -700},
    {13, kSent, 1},
    {13, kShar, -700},
    {13, kSent, 1},
    {13, kShar, -700},
    {13, kSent, 1},
    {14, kShar, -700},
    {14, kSent, 1},
    {14, kShar, -700},
    {14, kSent, 1},
    {14, kShar, -700},
    {14, kSent, 1},
    {14, kShar, -700},
    {14, kSent, 1},
    {14, kShar, -700},
    {14, kSent, 1},
    {14, kShar, -700},
    {14, kSent, 1},
    {14, kShar, -700},
    {14, kSent, 1},
    {14, kShar, -700},
    {14, kSent, 1},
    {22, kBort, -700},
    {22, kSent, 2},
    {32, kBort, -700},
    {32, kSent, 2},
    {88, kBort, -700},
    {88, kSent, 2},
    {116, kBort, -700},
    {116, kSent, 2},
    {131, kShar, -700},
    {131, kSent, 1},
    {134, kBort, -700},
    {134, kSent, 2},
    {148, kBort, -700},
    {148, kSent, 2},
    {149, kBort, -700},
    {149, kSent, 2},
    {389, kStopped, 0},
};

struct Listener : game::PhysicsEvents {
  int frame = 0;
  std::vector<Hearing> heard;
  void PlayShar(int32_t v) override { heard.push_back({frame, kShar, v}); }
  void PlayBort(int32_t v) override { heard.push_back({frame, kBort, v}); }
  void PlayLusa(int32_t v) override { heard.push_back({frame, kLusa, v}); }
  void SendSoundToPeer(int32_t s) override { heard.push_back({frame, kSent, s}); }
  void BallsStopped() override { heard.push_back({frame, kStopped, 0}); }
};

TEST(BreakEvents, DrainedInTheOrderAndWithTheValuesTheListenerHeard) {
  auto scene = game::MakeBreakScene();
  PhysicsContext& w = scene->World;
  w.CollectEvents = 1;
  w.CurrentPhase = game::kRollingPhase;
  w.SoundVolume = -700;
  w.PreviewDone = 1;
  scene->Strike();
  Listener listener;
  std::vector<game::PhysicsEvent> clicks;
  for (listener.frame = 0; listener.frame < 3000; ++listener.frame) {
    game::PhysicsStep(w, 1.0f / 60.0f);
    for (const game::PhysicsEvent& e : w.Events) {
      if (e.Kind == game::PhysicsEventKind::kBallClick) clicks.push_back(e);
    }
    game::DrainEvents(w, listener);
    EXPECT_TRUE(w.Events.empty());
    const bool stopped = game::AreBallsStopped(w);
    game::DrainEvents(w, listener);
    if (stopped) break;
  }
  const std::vector<Hearing> want(std::begin(kBreakHeard), std::end(kBreakHeard));
  EXPECT_EQ(listener.heard, want);
  ASSERT_FALSE(clicks.empty());
  for (const game::PhysicsEvent& e : clicks) EXPECT_GT(e.Speed, 100.0f);
}

TEST(BreakEvents, NothingIsCollectedUnlessAsked) {
  auto scene = game::MakeBreakScene();
  PhysicsContext& w = scene->World;
  w.CurrentPhase = game::kRollingPhase;
  scene->Strike();
  game::AdvanceToRest(w, 60.0f);
  EXPECT_TRUE(w.Events.empty());
}

}  // namespace
}  // namespace physics_test
