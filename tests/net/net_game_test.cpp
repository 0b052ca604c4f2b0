// A headless network game against a scripted peer on loopback: the test's
// own UDP socket plays the other program, sending what it would send and
// reading what the session sends. As host, the session simulates and the
// peer shoots or watches; as joiner, the peer is the host whose ball states
// the session shows. Every loop is bounded in frames.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

#include "core/input_state.h"
#include "core/lan_link.h"
#include "game/net_game.h"
#include "tests/session/session_fixture.h"

namespace {

using core::NetPacket;
using platform::SocketAddress;
using namespace game;

constexpr uint32_t kLoopback = 0x7F000001u;

uint16_t FreePort() {
  int s = platform::OpenUdpSocket();
  platform::BindUdpSocket(s, SocketAddress{0, 0});
  const uint16_t port = platform::LocalAddress(s)->port;
  platform::CloseSocket(s);
  return port;
}

struct Payload {
  uint8_t bytes[core::kPayloadBytes] = {};
  Payload& Int(int at, int32_t v) {
    core::PutInt(bytes, at, v);
    return *this;
  }
  Payload& Float(int at, float v) {
    core::PutFloat(bytes, at, v);
    return *this;
  }
  Payload& Vec(int at, float x, float y, float z) { return Float(at, x).Float(at + 4, y).Float(at + 8, z); }
};

class NetGameTest : public session_test::SessionTest {
 protected:
  // The session plays `role` (1 host, 0 joiner) of a three-ball game; with
  // waitReady the peer's first keep-alive has arrived.
  void StartAs(int role, bool waitReady = true) {
    peer_ = platform::OpenUdpSocket();
    ASSERT_TRUE(platform::BindUdpSocket(peer_, SocketAddress{kLoopback, 0}));
    peerAddress_ = *platform::LocalAddress(peer_);
    core::NetRole = role;
    if (role == 1) {
      ASSERT_TRUE(core::TheServer.Open("127.0.0.1", FreePort(), "Host"));
      core::TheServer.firstAddress = peerAddress_;
      core::TheServer.stateC = 1;
      session_ = SocketAddress{kLoopback, core::TheServer.secondAddress.port};
    } else {
      ASSERT_TRUE(core::TheClient.Open("Guest", FreePort()));
      core::TheClient.secondAddress = peerAddress_;
      core::TheClient.stateB = 1;
      // The joiner's port is the system's: known after its first send.
      core::TheClient.SendToServer(RM_ALIVE, nullptr, 0);
      session_ = SocketAddress{kLoopback, platform::LocalAddress(core::TheClient.socket)->port};
    }
    IsNetworkGame = 1;
    session_test::GameSettings s;
    s.game = "threeball";
    s.computerPlays = 0;
    s.frames = 1;
    ASSERT_TRUE(Start(s));
    ASSERT_TRUE(NetGameRunning());
    if (waitReady) {
      ASSERT_TRUE(Run([] { return PeerReady == 1; }, 100));
    }
  }

  void TearDown() override {
    session_test::SessionTest::TearDown();
    IsNetworkGame = 0;
    core::TheServer.Close();
    core::TheClient.Close();
    platform::CloseSocket(peer_);
  }

  void Send(int type, const Payload& p = Payload(), int length = core::kPayloadBytes) {
    uint8_t bytes[core::kPacketBytes];
    core::WriteDatagram(type, p.bytes, length, bytes);
    platform::SendDatagram(peer_, bytes, sizeof bytes, session_);
  }

  // One frame with the peer's keep-alive before it; what the session sent is
  // collected.
  int PeerFrame() {
    if (alive_) {
      Send(RM_READY);
      Send(RM_ALIVE);
      if (core::NetRole == 0) Send(RM_CURRENT_PLAYER, Payload().Int(0, peerTurn_ ? 0 : 1), 4);
      Send(RM_PAUSE, Payload().Int(0, peerPaused_ ? 1 : 0), 4);
    }
    const int result = Frame();
    // The receive thread runs beside the frames: a frame as short as a
    // headless one would otherwise outrun it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Collect();
    return result;
  }

  template <typename Pred>
  bool Run(Pred pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      lastResult = PeerFrame();
    }
    return pred();
  }

  // The joiner on its own turn: the cue ball placed, the aim held a while,
  // the strike given.
  void StartAsJoinerAndStrike() {
    StartAs(0);
    peerTurn_ = false;
    ASSERT_TRUE(Run([] { return TheMatch.Shooter == TheMatch.IdA && CurrentPhase != PHASE_ROLLING; }, 300));
    PressButton(0);
    ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_AIMING && PhaseTime > 3.2f; }, 300));
    PressButton(1);
  }

  void Collect() {
    uint8_t bytes[core::kPacketBytes + 1];
    SocketAddress from;
    for (int i = 0; i < 10000; ++i) {
      const int got = platform::ReceiveDatagram(peer_, bytes, sizeof bytes, &from);
      if (got < 0) return;
      NetPacket p;
      if (got == core::kPacketBytes && core::ReadDatagram(bytes, got, &p, nullptr)) received_.push_back(p);
    }
  }

  std::vector<NetPacket> Received(int type) const {
    std::vector<NetPacket> out;
    for (const NetPacket& p : received_) {
      if (p.type == type) out.push_back(p);
    }
    return out;
  }

  int peer_ = platform::kNoSocket;
  SocketAddress peerAddress_, session_;
  std::vector<NetPacket> received_;
  bool alive_ = true;
  bool peerTurn_ = false;
  bool peerPaused_ = false;
};

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---- As host ----

TEST_F(NetGameTest, HostPlaysTheShotOfWhoeverShootsAndSendsTheBallsAtRestBitForBit) {
  StartAs(1);
  const bool peerShoots = TheMatch.Shooter == 0;
  ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_PLACE_CUE_BALL || CurrentPhase == PHASE_AIMING; }, 100));
  if (peerShoots) {
    // The peer places the cue ball where it lies and strikes at ball 1.
    const rules::Vec3 c = LiveBalls[CueBallIndex].Position;
    if (CurrentPhase == PHASE_PLACE_CUE_BALL) Send(RM_CUE_BALL_PLACED, Payload().Vec(0, c.x, BallRadius, c.z), 12);
    ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_AIMING; }, 100));
    const rules::Vec3 t = LiveBalls[1].Position;
    const float dx = t.x - c.x, dz = t.z - c.z, d = std::sqrt(dx * dx + dz * dz);
    Send(RM_SHOT, Payload().Vec(0, 4000.0f * dx / d, 0, 4000.0f * dz / d).Vec(12, 0, 0, 0), 24);
  } else {
    PressButton(0);
    ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_AIMING && PhaseTime > 3.2f; }, 200));
    PressButton(1);
  }
  ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_ROLLING; }, 200));
  ASSERT_TRUE(Run([] { return CurrentPhase != PHASE_ROLLING; }, 4000));

  // The shot went out as ball states, then one rest message per ball, and
  // the rest positions are the host's own, bit for bit.
  EXPECT_FALSE(Received(RM_BALL_STATE).empty());
  EXPECT_EQ(Received(RM_BALL_STATE).size(), Received(RM_BALL_FLAGS).size());
  std::vector<NetPacket> rest;
  for (const NetPacket& p : Received(RM_BALL_AT_REST)) {
    if (core::PayloadInt(p.payload, 28) < BallCount) rest.push_back(p);
  }
  ASSERT_EQ(static_cast<int>(rest.size()), BallCount);
  for (int b = 0; b < BallCount; ++b) {
    const uint8_t* p = rest[static_cast<size_t>(b)].payload;
    EXPECT_EQ(core::PayloadInt(p, 28), b);
    EXPECT_EQ(core::PayloadInt(p, 16), LiveBalls[b].InPlay) << b;
    EXPECT_EQ(core::PayloadInt(p, 24), LiveBalls[b].Pocket) << b;
    if (b == CueBallIndex || LiveBalls[b].Pocket != -1) continue;  // in hand, or down
    EXPECT_TRUE(SameBits(core::PayloadFloat(p, 0), LiveBalls[b].Position.x)) << b;
    EXPECT_TRUE(SameBits(core::PayloadFloat(p, 8), LiveBalls[b].Position.z)) << b;
  }
  EXPECT_FALSE(Received(RM_CURRENT_PLAYER).empty());
  EXPECT_FALSE(Received(RM_ALIVE).empty());

  // Until the next stroke the series goes out again every kRestRepeatSeconds
  // of the game's own clock, so a lost one only delays the joiner: four
  // times in twenty frames of 0.05 s, give or take the frame it began in.
  const size_t once = rest.size();
  Run([] { return false; }, 20);
  auto repeats = [&] {
    size_t n = 0;
    for (const NetPacket& p : Received(RM_BALL_AT_REST)) {
      if (core::PayloadInt(p.payload, 28) < BallCount) ++n;
    }
    return (n - once) / static_cast<size_t>(BallCount);
  };
  // What was sent may still be on its way through the loopback.
  for (int i = 0; i < 300 && repeats() < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Collect();
  }
  EXPECT_GE(repeats(), 3u);
  EXPECT_LE(repeats(), 5u);
}

TEST_F(NetGameTest, ChatLinesBothWays) {
  StartAs(1);
  Payload line;
  std::memcpy(line.bytes, "good luck", 9);
  Send(RM_CHAT, line, 120);
  ASSERT_TRUE(Run([] { return TheChat->textLabels[0] && std::string(TheChat->textLabels[0]->caption.CStr()) == "good luck"; },
                  50));
  EXPECT_EQ(std::string(TheChat->nameLabels[0]->caption.CStr()), std::string(TheMatch.NameB) + ":");

  // A line without any terminator, control bytes in it.
  Payload flood;
  std::memset(flood.bytes, 'x', sizeof flood.bytes);
  flood.bytes[3] = '\n';
  Send(RM_CHAT, flood, 128);
  ASSERT_TRUE(Run([] { return std::string(TheChat->textLabels[0]->caption.CStr()).size() == 120; }, 300));
  EXPECT_EQ(TheChat->textLabels[0]->caption.CStr()[3], '?');

  // The local player's line goes out as RM_CHAT.
  PressKey(core::DIK_GRAVE);
  PeerFrame();
  ASSERT_EQ(ChatTyping, 1);
  TheChat->inputBox->text = "thanks";
  PressKey(core::DIK_RETURN);
  PeerFrame();
  EXPECT_EQ(ChatTyping, 0);
  ASSERT_TRUE(Run([this] { return !Received(RM_CHAT).empty(); }, 200));
  EXPECT_STREQ(reinterpret_cast<const char*>(Received(RM_CHAT)[0].payload), "thanks");
  EXPECT_EQ(std::string(TheChat->textLabels[0]->caption.CStr()), "thanks");
}

TEST_F(NetGameTest, APeerThatLeavesOrFallsSilentEndsTheGameWithinSeconds) {
  StartAs(1);
  Send(RM_EXIT, Payload().Int(0, 1), 4);
  ASSERT_TRUE(Run([] { return PeerLeft == 1; }, 200));
  EXPECT_STREQ(TheGameScreen->NetLabel->caption.CStr(), TheGameScreen->ExitText.CStr());
  // 5 s of frames of 0.05 s, then the menus; the session says it left.
  ASSERT_TRUE(Run([this] { return lastResult == GR_TO_INTERFACE; }, 150));
  EXPECT_FALSE(NetGameRunning());
  EXPECT_FALSE(Received(RM_EXIT).empty());
}

TEST_F(NetGameTest, APeerThatVanishesIsWaitedForLongThenTheGameGoesBack) {
  StartAs(1);
  alive_ = false;
  // Silence: the game waits after 1 s and says the peer is not answering.
  // Keep-alives still on their way may restart the count once or twice.
  ASSERT_TRUE(Run([] { return PeerSilence > kPeerSilenceLimit; }, 200));
  EXPECT_STREQ(TheGameScreen->NetLabel->caption.CStr(), TheGameScreen->SilentText.CStr());
  EXPECT_STRNE(TheGameScreen->SilentText.CStr(), TheGameScreen->PauseText.CStr());
  // A joiner's lobby requests come from the same address: not its game.
  for (int i = 0; i < 20; ++i) {
    Send(core::RM_CONNECT);
    PeerFrame();
  }
  EXPECT_GT(PeerSilence, 1.5f);
  // Still waiting well past a loaded machine's pauses; gone at the limit
  // (frames are 0.05 s), then back to the menus 5 s later.
  ASSERT_TRUE(Run([] { return PeerSilence > kPeerGoneSilence - 1.0f; }, 800));
  EXPECT_EQ(PeerLeft, 0);
  ASSERT_TRUE(Run([] { return PeerLeft == 1; }, 60));
  EXPECT_STREQ(TheGameScreen->NetLabel->caption.CStr(), TheGameScreen->ExitText.CStr());
  ASSERT_TRUE(Run([this] { return lastResult == GR_TO_INTERFACE; }, 150));
}

// While the peer is not there to answer, Escape leaves at once; a peer that
// answers again goes on as before.
TEST_F(NetGameTest, EscapeLeavesAGameWaitingForItsPeer) {
  struct Case {
    const char* what;
    bool everReady;
  };
  for (const Case& c : {Case{"never ready", false}, Case{"silent", true}}) {
    SCOPED_TRACE(c.what);
    alive_ = c.everReady;
    StartAs(1, c.everReady);
    alive_ = false;
    ASSERT_TRUE(Run([] { return PeerSilence > kPeerSilenceLimit + 0.5f; }, 200));
    EXPECT_STREQ(TheGameScreen->NetLabel->caption.CStr(),
                 (c.everReady ? TheGameScreen->SilentText : TheGameScreen->NotReadyText).CStr());
    EXPECT_EQ(PeerLeft, 0);
    if (c.everReady) {
      // It answers again: the game goes on, the line is gone.
      alive_ = true;
      ASSERT_TRUE(Run([] { return PeerSilence < kPeerSilenceLimit; }, 50));
      PeerFrame();
      EXPECT_EQ(lastResult, GR_CONTINUE);
      alive_ = false;
      ASSERT_TRUE(Run([] { return PeerSilence > kPeerSilenceLimit + 0.5f; }, 200));
    }
    PressKey(core::DIK_ESCAPE);
    ASSERT_TRUE(Run([this] { return lastResult == GR_TO_INTERFACE; }, 5));
    EXPECT_FALSE(NetGameRunning());
    EXPECT_FALSE(Received(RM_EXIT).empty());
    EXPECT_EQ(static_cast<int>(Received(RM_EXIT).size()) % kExitCopies, 0);
    TearDown();
    SetUp();
    received_.clear();
  }
}

TEST_F(NetGameTest, ChatTypedWhileThePeerPausesGoesOutWhole) {
  StartAs(1);
  peerPaused_ = true;
  ASSERT_TRUE(Run([] { return PeerPaused == 1; }, 50));
  EXPECT_STREQ(TheGameScreen->NetLabel->caption.CStr(), TheGameScreen->PauseText.CStr());
  PressKey(core::DIK_GRAVE);
  PeerFrame();
  ASSERT_EQ(ChatTyping, 1);
  constexpr int kKeyH = 0x23, kKeyI = 0x17;  // scan codes
  for (int key : {kKeyH, kKeyI}) {
    PressKey(key);
    PeerFrame();
  }
  PressKey(core::DIK_RETURN);
  PeerFrame();
  EXPECT_EQ(ChatTyping, 0);
  ASSERT_TRUE(Run([this] { return !Received(RM_CHAT).empty(); }, 50));
  EXPECT_STREQ(reinterpret_cast<const char*>(Received(RM_CHAT)[0].payload), "hi");
  EXPECT_EQ(PeerPaused, 1);
  // A slow frame that holds the whole word and its Enter sends the word.
  PressKey(core::DIK_GRAVE);
  PeerFrame();
  for (int key : {kKeyI, kKeyH, int{core::DIK_RETURN}}) PressKey(key);
  PeerFrame();
  EXPECT_EQ(ChatTyping, 0);
  ASSERT_TRUE(Run([this] { return Received(RM_CHAT).size() == 2; }, 50));
  EXPECT_STREQ(reinterpret_cast<const char*>(Received(RM_CHAT)[1].payload), "ih");
}

// The joiner's moves meet the rules the host's own player meets: the
// module's zone for the cue ball in hand, the free-spot check, the module's
// answers on a cue-ball choice and on nominations. A refused move is logged
// and the game goes on as it was.
TEST_F(NetGameTest, HostRefusesMovesItsOwnPlayerCouldNotMake) {
  StartAs(1);
  TheMatch.Shooter = 0;
  CurrentPhase = PHASE_PLACE_CUE_BALL;
  InHandMode = 1;
  const float r = BallRadius;
  const float xEdge = TheTable.HalfWidth - r;
  const float head = -TheTable.HalfLength / 2.0f;
  // Ball 1 moved into the near zone so that the free-spot edge lies there.
  const rules::Vec3 one{0.0f, r, head - 300.0f};
  LiveBalls[1].Position = one;
  auto packet = [](int type, const Payload& p) {
    NetPacket out;
    out.type = static_cast<int16_t>(type);
    std::memcpy(out.payload, p.bytes, sizeof out.payload);
    return out;
  };
  struct Case {
    const char* what;
    float x, z;
    bool moveTaken;  // the ball may pass over others while it is moved
    bool placeTaken;
  };
  const Case placements[] = {
      {"20 m off the table", 20000.0f, -1000.0f, false, false},
      {"exactly on ball 1", one.x, one.z, true, false},
      {"just under two radii from ball 1", one.x + std::nextafter(2.0f * r, 0.0f), one.z, true, false},
      {"two radii from ball 1", one.x + 2.0f * r, one.z, true, true},
      {"on the side limit", xEdge, head - 100.0f, true, true},
      {"just past the side limit", std::nextafter(xEdge, 1.0e9f), head - 100.0f, false, false},
      {"on the head string", -300.0f, head, true, true},
      {"just past the head string", -300.0f, std::nextafter(head, 0.0f), false, false},
      {"beyond the foot string", -300.0f, -head, false, false},
  };
  for (const Case& c : placements) {
    SCOPED_TRACE(c.what);
    for (int type : {RM_CUE_BALL_MOVE, RM_CUE_BALL_PLACED}) {
      CurrentPhase = PHASE_PLACE_CUE_BALL;
      InHandMode = 1;
      LiveBalls[CueBallIndex].Position = rules::Vec3{-200.0f, r, head - 500.0f};
      const int before = NetDroppedCount();
      ApplyNetMessage(packet(type, Payload().Vec(0, c.x, type == RM_CUE_BALL_MOVE ? 89.9f : r, c.z)));
      const bool taken = type == RM_CUE_BALL_MOVE ? c.moveTaken : c.placeTaken;
      const bool moved = LiveBalls[CueBallIndex].Position.x == c.x && LiveBalls[CueBallIndex].Position.z == c.z;
      EXPECT_EQ(moved, taken) << type;
      EXPECT_EQ(NetDroppedCount() > before, !taken) << type;
      if (type == RM_CUE_BALL_PLACED) {
        EXPECT_EQ(CurrentPhase != PHASE_PLACE_CUE_BALL, taken);
      }
    }
  }

  // Three-ball has no cue-ball choice and nothing to nominate.
  struct Word {
    const char* what;
    int type;
    Payload payload;
    bool taken;
  };
  const Word words[] = {
      {"ball 2 chosen as cue ball", RM_CUE_BALL_CHOICE,
       Payload().Vec(12, 0, 0, 1).Vec(24, 0, 1, 0).Int(40, 2), false},
      {"no ball chosen, only the cursor", RM_CUE_BALL_CHOICE,
       Payload().Vec(12, 0, 0, 1).Vec(24, 0, 1, 0).Int(40, -1), true},
      {"ball 1 nominated", RM_NOMINATION, Payload().Int(0, 1).Int(4, 1), false},
      {"pocket 0 nominated", RM_NOMINATION, Payload().Int(0, 2).Int(4, 0), false},
  };
  for (const Word& w : words) {
    SCOPED_TRACE(w.what);
    CurrentPhase = PHASE_AIMING;
    const int32_t cue = CueBallIndex;
    const rules::MatchState match = TheMatch;
    const int before = NetDroppedCount();
    ApplyNetMessage(packet(w.type, w.payload));
    EXPECT_EQ(NetDroppedCount() > before, !w.taken);
    EXPECT_EQ(CueBallIndex, cue);
    EXPECT_EQ(CurrentPhase, PHASE_AIMING);
    EXPECT_EQ(0, std::memcmp(&match, &TheMatch, sizeof match));
  }
  // The game goes on.
  EXPECT_EQ(PeerFrame(), GR_CONTINUE);
}

// The peer's one-off messages come again until it knows they took effect:
// a repeat changes nothing here.
TEST_F(NetGameTest, HostAppliesThePeersRepeatedPlacementAndStrikeOnce) {
  StartAs(1);
  TheMatch.Shooter = 0;
  peerTurn_ = true;
  ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_PLACE_CUE_BALL || CurrentPhase == PHASE_AIMING; }, 100));
  const rules::Vec3 c = LiveBalls[CueBallIndex].Position;
  for (int i = 0; i < 3; ++i) {
    if (CurrentPhase == PHASE_PLACE_CUE_BALL || i > 0) {
      Send(RM_CUE_BALL_PLACED, Payload().Vec(0, c.x, BallRadius, c.z), 12);
    }
    PeerFrame();
  }
  ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_AIMING; }, 100));
  const rules::Vec3 t = LiveBalls[1].Position;
  const float dx = t.x - c.x, dz = t.z - c.z, d = std::sqrt(dx * dx + dz * dz);
  const Payload shot = Payload().Vec(0, 3000.0f * dx / d, 0, 3000.0f * dz / d).Vec(12, 0, 0, 0);
  int strokes = 0;
  int32_t phase = CurrentPhase;
  // The strike and its repeats, every frame until the shot has ended.
  for (int i = 0; i < 4000 && !(strokes > 0 && CurrentPhase != PHASE_ROLLING && CurrentPhase != PHASE_STROKE); ++i) {
    Send(RM_SHOT, shot, 24);
    PeerFrame();
    if (CurrentPhase == PHASE_STROKE && phase != PHASE_STROKE) ++strokes;
    phase = CurrentPhase;
  }
  EXPECT_EQ(strokes, 1);
  EXPECT_NE(CurrentPhase, PHASE_ROLLING);
  std::vector<NetPacket> rest;
  for (const NetPacket& p : Received(RM_BALL_AT_REST)) {
    if (core::PayloadInt(p.payload, 28) < BallCount) rest.push_back(p);
  }
  EXPECT_EQ(static_cast<int>(rest.size()), BallCount);
}

// The joiner's strike goes out again until the host's stroke shows it took
// it; then the repeats stop.
TEST_F(NetGameTest, JoinerRepeatsItsStrikeUntilTheHostStrokes) {
  ASSERT_NO_FATAL_FAILURE(StartAsJoinerAndStrike());
  PeerFrame();
  // Frames of 0.05 s: a repeat every other frame or so.
  for (int i = 0; i < 10; ++i) PeerFrame();
  const size_t shots = Received(RM_SHOT).size();
  EXPECT_GE(shots, 4u);
  EXPECT_GT(PendingTurnMessages(), 0);
  // The placement of the same turn goes out again with it, ahead of it.
  const size_t placements = Received(RM_CUE_BALL_PLACED).size();
  if (placements > 0) {
    EXPECT_GE(placements, shots);
  }
  for (size_t i = 1; i < shots; ++i) {
    EXPECT_EQ(0, std::memcmp(Received(RM_SHOT)[0].payload, Received(RM_SHOT)[i].payload, 24));
  }
  Send(RM_STROKE, Payload().Float(0, 50.0f).Int(4, PHASE_STROKE), 8);
  ASSERT_TRUE(Run([] { return PendingTurnMessages() == 0; }, 100));
  const size_t after = Received(RM_SHOT).size(), placedAfter = Received(RM_CUE_BALL_PLACED).size();
  for (int i = 0; i < 10; ++i) PeerFrame();
  EXPECT_EQ(Received(RM_SHOT).size(), after);
  EXPECT_EQ(Received(RM_CUE_BALL_PLACED).size(), placedAfter);
}

// All of the host's strike and stroke datagrams lost: its first ball state
// starts its shot on the joiner, and the shot ends with the rest series.
TEST_F(NetGameTest, JoinerFollowsTheHostsShotWhoseStrikeWasLost) {
  StartAs(0);
  peerTurn_ = true;
  ASSERT_TRUE(Run([] { return TheMatch.Shooter == 0 && CurrentPhase != PHASE_ROLLING; }, 300));
  ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_PLACE_CUE_BALL || CurrentPhase == PHASE_AIMING; }, 300));
  const rules::Vec3 c = LiveBalls[CueBallIndex].Position;
  if (CurrentPhase == PHASE_PLACE_CUE_BALL) Send(RM_CUE_BALL_PLACED, Payload().Vec(0, c.x, BallRadius, c.z), 12);
  ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_AIMING; }, 300));
  Payload state;
  state.Vec(0, c.x, BallRadius, c.z + 10.0f).Vec(12, 0, 0, 500.0f).Int(100, CueBallIndex);
  for (int i = 0; i < 4; ++i) state.Float(36 + 20 * i, 1.0f);
  Send(RM_BALL_STATE, state, 128);
  ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_ROLLING; }, 100));
  EXPECT_EQ(LiveBalls[CueBallIndex].Position.z, c.z + 10.0f);
  for (int b = 0; b < BallCount; ++b) {
    const rules::Vec3 at = b == CueBallIndex ? rules::Vec3{c.x, BallRadius, c.z + 10.0f} : LiveBalls[b].Position;
    Send(RM_BALL_AT_REST, Payload().Vec(0, at.x, at.y, at.z).Int(16, 1).Int(24, -1).Int(28, b), 32);
  }
  ASSERT_TRUE(Run([] { return CurrentPhase != PHASE_ROLLING; }, 100));
}

// ---- As joiner ----

TEST_F(NetGameTest, JoinerTakesTheHostsBallsAtRestBitForBit) {
  StartAs(0);
  peerTurn_ = true;
  ASSERT_TRUE(Run([] { return TheMatch.Shooter == 0 && CurrentPhase != PHASE_ROLLING; }, 300));
  ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_PLACE_CUE_BALL || CurrentPhase == PHASE_AIMING; }, 300));
  if (CurrentPhase == PHASE_PLACE_CUE_BALL) {
    const rules::Vec3 c = LiveBalls[CueBallIndex].Position;
    Send(RM_CUE_BALL_PLACED, Payload().Vec(0, c.x, BallRadius, c.z), 12);
  }
  ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_AIMING; }, 300));
  Send(RM_SHOT, Payload().Vec(0, 0, 0, 1000.0f), 24);
  ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_ROLLING; }, 300));
  // The host's balls come to rest at odd places, given to the last bit.
  const float xs[3] = {std::nextafter(100.0f, 200.0f), -250.125f, 3.0e-3f};
  for (int b = 0; b < BallCount; ++b) {
    Payload rest;
    rest.Vec(0, xs[b % 3] + static_cast<float>(b), BallRadius, std::nextafter(-400.0f + 100.0f * b, 0.0f));
    rest.Int(12, 0).Int(16, 1).Int(20, 0).Int(24, -1).Int(28, b);
    Send(RM_BALL_AT_REST, rest, 32);
  }
  ASSERT_TRUE(Run([] { return CurrentPhase != PHASE_ROLLING; }, 100));
  for (int b = 0; b < BallCount; ++b) {
    if (b == CueBallIndex) continue;
    EXPECT_TRUE(SameBits(LiveBalls[b].Position.x, xs[b % 3] + static_cast<float>(b))) << b;
    EXPECT_TRUE(SameBits(LiveBalls[b].Position.z, std::nextafter(-400.0f + 100.0f * b, 0.0f))) << b;
  }
}

// A joiner that shoots ends its shot with the host's whole rest series of
// that shot only: a series the host repeats from before it saw the strike
// changes nothing, and one that lost a ball waits for the host's repeat.
TEST_F(NetGameTest, JoinerEndsItsShotOnlyWithTheWholeRestSeriesOfThatShot) {
  ASSERT_NO_FATAL_FAILURE(StartAsJoinerAndStrike());
  ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_ROLLING; }, 200));
  const float xs[3] = {std::nextafter(100.0f, 200.0f), -250.125f, 3.0e-3f};
  auto series = [&](float shift, int lost) {
    for (int b = 0; b < BallCount; ++b) {
      if (b == lost) continue;
      Payload rest;
      rest.Vec(0, xs[b % 3] + static_cast<float>(b) + shift, BallRadius, std::nextafter(-400.0f + 100.0f * b, 0.0f));
      rest.Int(12, 0).Int(16, 1).Int(20, 0).Int(24, -1).Int(28, b);
      Send(RM_BALL_AT_REST, rest, 32);
    }
  };
  struct Step {
    const char* what;
    bool hostStrokes;  // the host's stroke of this shot comes first
    float shift;
    int lost;          // a ball whose rest state is lost, or -1
    bool ends;
  };
  const Step steps[] = {
      {"a repeat from before the strike", false, 50.0f, -1, false},
      {"the series without ball 1", true, 0.0f, 1, false},
      {"the repeat of it", false, 0.0f, -1, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.hostStrokes) Send(RM_STROKE, Payload().Float(0, 50.0f).Int(4, PHASE_STROKE), 8);
    series(step.shift, step.lost);
    // Well past the joiner's one second of rolling.
    const bool ended = Run([] { return CurrentPhase != PHASE_ROLLING; }, 60);
    ASSERT_EQ(ended, step.ends);
  }
  for (int b = 0; b < BallCount; ++b) {
    if (b == CueBallIndex) continue;
    EXPECT_TRUE(SameBits(LiveBalls[b].Position.x, xs[b % 3] + static_cast<float>(b))) << b;
    EXPECT_TRUE(SameBits(LiveBalls[b].Position.z, std::nextafter(-400.0f + 100.0f * b, 0.0f))) << b;
  }
}

// Each datagram is dropped: the balls, the match and the phase stay as they
// were and the session goes on.
TEST_F(NetGameTest, MalformedDatagramsChangeNothing) {
  StartAs(0);
  peerTurn_ = true;
  ASSERT_TRUE(Run([] { return TheMatch.Shooter == 0; }, 300));
  ASSERT_TRUE(Run([] { return CurrentPhase == PHASE_PLACE_CUE_BALL || CurrentPhase == PHASE_AIMING; }, 300));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = 1.0e30f;
  auto ballState = [](int ball) {
    Payload p;
    p.Vec(0, 10, 29, 10).Int(100, ball);
    for (int i = 0; i < 4; ++i) p.Float(36 + 20 * i, 1.0f);
    return p;
  };
  struct Case {
    const char* what;
    int type;
    Payload payload;
    int size = core::kPacketBytes;
  };
  std::vector<Case> cases = {
      {"short", RM_BALL_STATE, ballState(1), 60},
      {"long", RM_BALL_STATE, ballState(1), 131},
      {"empty", RM_BALL_STATE, ballState(1), 0},
      {"type without a handler", 10, ballState(1)},
      {"type beyond the table", 999, ballState(1)},
      {"negative type", -5, ballState(1)},
      {"ball number BallCount", RM_BALL_STATE, ballState(BallCount)},
      {"ball number -1", RM_BALL_STATE, ballState(-1)},
      {"cushion count 61", RM_BALL_STATE, ballState(1).Int(108, 61)},
      {"hit count -1", RM_BALL_STATE, ballState(1).Int(116, -1)},
      {"hit of no ball", RM_BALL_STATE, ballState(1).Int(116, 1).Int(112, 40)},
      {"cushion code 9", RM_BALL_STATE, ballState(1).Int(108, 1).Int(104, 9)},
      {"NaN position", RM_BALL_STATE, ballState(1).Float(0, nan)},
      {"huge speed", RM_BALL_STATE, ballState(1).Float(12, huge)},
      {"infinite spin", RM_BALL_STATE, ballState(1).Float(28, std::numeric_limits<float>::infinity())},
      {"at rest beyond the marker", RM_BALL_AT_REST, Payload().Int(28, BallCount + 1)},
      {"at rest in pocket 6", RM_BALL_AT_REST, Payload().Vec(0, 1, 29, 1).Int(16, 1).Int(24, 6).Int(28, 1)},
      {"at rest NaN", RM_BALL_AT_REST, Payload().Vec(0, nan, 29, 1).Int(16, 1).Int(24, -1).Int(28, 1)},
      {"flags of ball 99", RM_BALL_FLAGS, Payload().Int(0, 99)},
      {"flags hit count 70", RM_BALL_FLAGS, Payload().Int(0, 1).Int(32, 70)},
      {"shooter 5", RM_CURRENT_PLAYER, Payload().Int(0, 5)},
      {"stroke into another phase", RM_STROKE, Payload().Float(0, 10).Int(4, PHASE_EXIT_PROGRAM)},
      {"stroke to load a game", RM_STROKE, Payload().Float(0, 10).Int(4, PHASE_LOAD_GAME)},
      {"stroke NaN pull", RM_STROKE, Payload().Float(0, nan).Int(4, PHASE_STROKE)},
      {"nomination kind 3", RM_NOMINATION, Payload().Int(0, 3).Int(4, 1)},
      {"nominated pocket 6", RM_NOMINATION, Payload().Int(0, 2).Int(4, 6)},
      {"nominated ball 99", RM_NOMINATION, Payload().Int(0, 1).Int(4, 99)},
      {"sound 4", RM_SOUND, Payload().Int(0, 4)},
      {"choice of ball 50", RM_CUE_BALL_CHOICE, Payload().Vec(12, 0, 0, 1).Vec(24, 0, 1, 0).Int(40, 50)},
      {"cursor without direction", RM_CURSOR, Payload()},
      {"aim spin outside its disc",
       RM_AIM_STATE, Payload().Vec(12, 0, 0, 1).Vec(24, 0, 1, 0).Vec(48, 0, 0, 1).Vec(72, 0, 0, 1).Vec(84, 0, 1, 0)
                         .Float(96, 100).Float(112, 1500).Float(116, 0.1f)},
      {"aim camera distance 0",
       RM_AIM_STATE, Payload().Vec(12, 0, 0, 1).Vec(24, 0, 1, 0).Vec(48, 0, 0, 1).Vec(72, 0, 0, 1).Vec(84, 0, 1, 0)
                         .Float(112, 0).Float(116, 0.1f)},
      {"cue ball placed at infinity", RM_CUE_BALL_PLACED, Payload().Vec(0, huge, 29, 0)},
      {"result closed 7", RM_RESULT_CLOSED, Payload().Int(0, 7)},
      {"pause 2", RM_PAUSE, Payload().Int(0, 2)},
  };
  const std::vector<uint8_t> balls(reinterpret_cast<uint8_t*>(LiveBalls),
                                   reinterpret_cast<uint8_t*>(LiveBalls) + sizeof(BallState) * BallCount);
  const std::vector<uint8_t> match(reinterpret_cast<uint8_t*>(&TheMatch),
                                   reinterpret_cast<uint8_t*>(&TheMatch) + sizeof TheMatch);
  const int32_t phase = CurrentPhase;
  for (const Case& c : cases) {
    const int droppedBefore = NetDroppedCount();
    uint8_t bytes[200] = {};
    core::WriteDatagram(c.type, c.payload.bytes, core::kPayloadBytes, bytes);
    platform::SendDatagram(peer_, bytes, static_cast<size_t>(c.size), session_);
    // The receive thread takes it in its own time: frames until it has.
    for (int i = 0; i < 500 && NetDroppedCount() == droppedBefore; ++i) {
      PeerFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    PeerFrame();
    EXPECT_GT(NetDroppedCount(), droppedBefore) << c.what;
    EXPECT_EQ(CurrentPhase, phase) << c.what;
    EXPECT_EQ(0, std::memcmp(balls.data(), LiveBalls, balls.size())) << c.what;
    EXPECT_EQ(0, std::memcmp(match.data(), &TheMatch, match.size())) << c.what;
  }

  // A stranger's well-formed exit is not the peer's.
  int stranger = platform::OpenUdpSocket();
  ASSERT_TRUE(platform::BindUdpSocket(stranger, SocketAddress{kLoopback, 0}));
  uint8_t bytes[core::kPacketBytes];
  core::WriteDatagram(RM_EXIT, Payload().Int(0, 1).bytes, 4, bytes);
  platform::SendDatagram(stranger, bytes, sizeof bytes, session_);
  // A flood of garbage, a few thousand in well under a second.
  for (int i = 0; i < 3000; ++i) {
    core::WriteDatagram(RM_BALL_STATE, ballState(1000 + i).bytes, core::kPayloadBytes, bytes);
    platform::SendDatagram(i % 2 ? stranger : peer_, bytes, sizeof bytes, session_);
  }
  platform::CloseSocket(stranger);
  // What the socket's buffer could hold is read and refused; the rest the
  // system dropped. The game goes on either way.
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(PeerFrame(), GR_CONTINUE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GT(NetDroppedCount(), 100);
  EXPECT_EQ(PeerLeft, 0);
  EXPECT_EQ(CurrentPhase, phase);
  EXPECT_EQ(0, std::memcmp(balls.data(), LiveBalls, balls.size()));
  EXPECT_EQ(0, std::memcmp(match.data(), &TheMatch, match.size()));
}

// The joiner's lists at their edges: a count of 60 fills the last entry,
// the flags' three newest hits end at the ball's own count, and a count of
// 0 writes no entry.
TEST_F(NetGameTest, JoinerStoresListEntriesUpToTheLastRoom) {
  StartAs(0);
  auto packet = [](int type, const Payload& p) {
    NetPacket out;
    out.type = static_cast<int16_t>(type);
    std::memcpy(out.payload, p.bytes, sizeof out.payload);
    return out;
  };
  auto state = [](int32_t cushions, int32_t hits, int32_t events) {
    Payload p;
    p.Vec(0, 10, 29, 10).Int(100, 1);
    for (int i = 0; i < 4; ++i) p.Float(36 + 20 * i, 1.0f);
    return p.Int(104, 4).Int(108, cushions).Int(112, 2).Int(116, hits).Int(120, 1).Int(124, events);
  };
  struct Row {
    const char* what;
    int32_t count;  // every list's count in the state
    int32_t flagsCount;
    std::vector<int> hitsWritten;  // entries the flags' hits land in
  };
  const Row rows[] = {
      {"lists full", 60, 60, {59, 58, 57}},
      {"one entry", 1, 1, {0}},
      {"two of three hits", 2, 2, {1, 0}},
      {"empty lists", 0, 0, {}},
      {"the flags of a state that was lost", 5, 6, {}},
  };
  // The host's shot is running.
  Payload moving = state(0, 0, 0);
  moving.Float(12, 100.0f);
  ApplyNetMessage(packet(RM_BALL_STATE, moving));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    BallState& b = LiveBalls[1];
    for (int i = 0; i < 60; ++i) b.Cushions[i] = b.Hits[i] = b.Events[i] = -7;
    ApplyNetMessage(packet(RM_BALL_STATE, state(row.count, row.count, row.count)));
    EXPECT_EQ(b.CushionCount, row.count);
    EXPECT_EQ(b.HitCount, row.count);
    EXPECT_EQ(b.EventCount, row.count);
    for (int i = 0; i < 60; ++i) {
      const bool last = i == row.count - 1;
      EXPECT_EQ(b.Cushions[i], last ? 4 : -7) << i;
      EXPECT_EQ(b.Events[i], last ? 1 : -7) << i;
    }
    ApplyNetMessage(packet(RM_BALL_FLAGS, Payload().Int(0, 1).Int(16, -1).Int(20, 3).Int(24, 0).Int(28, 2)
                                              .Int(32, row.flagsCount)));
    for (int i = 0; i < 60; ++i) {
      const auto at = std::find(row.hitsWritten.begin(), row.hitsWritten.end(), i);
      const int32_t want = at == row.hitsWritten.end() ? (i == row.count - 1 ? 2 : -7)
                                                       : std::array<int32_t, 3>{3, 0, 2}[at - row.hitsWritten.begin()];
      EXPECT_EQ(b.Hits[i], want) << i;
    }
  }
}

// The checks alone, with the numbers a joiner of a four-ball game knows.
TEST(NetCheck, AcceptsWhatAPeerSendsAndRefusesTheRest) {
  NetCheckContext joiner{0, 4, 29.0f};
  NetCheckContext host{1, 4, 29.0f};
  auto packet = [](int type, const Payload& p) {
    NetPacket out;
    out.type = static_cast<int16_t>(type);
    std::memcpy(out.payload, p.bytes, sizeof out.payload);
    return out;
  };
  const char* why = nullptr;
  EXPECT_TRUE(CheckGameMessage(packet(RM_BALL_AT_REST, Payload().Int(28, 4)), joiner, &why));
  EXPECT_TRUE(CheckGameMessage(packet(RM_STROKE, Payload().Float(0, -40).Int(4, PHASE_STROKE)), joiner, &why));
  EXPECT_TRUE(CheckGameMessage(packet(RM_CUE_BALL_CHOICE, Payload().Vec(12, 0, 0, 1).Vec(24, 0, 1, 0).Int(40, -1)),
                               host, &why));
  EXPECT_TRUE(CheckGameMessage(packet(RM_NOMINATION, Payload().Int(0, 2).Int(4, 5)), host, &why));
  // Host messages never count on the host.
  EXPECT_FALSE(CheckGameMessage(packet(RM_BALL_AT_REST, Payload().Int(28, 4)), host, &why));
  EXPECT_FALSE(CheckGameMessage(packet(RM_STROKE, Payload().Int(4, PHASE_STROKE)), host, &why));
  EXPECT_FALSE(CheckGameMessage(packet(38, Payload()), joiner, &why));
}

// Every check at its edge: the last value inside each limit is taken, the
// first one past it refused. Each row changes one word of a message that
// is taken as it stands.
TEST(NetCheck, EachLimitAtItsEdge) {
  constexpr int kBalls = 4;
  const NetCheckContext joiner{0, kBalls, 29.0f};
  const float big = 20000.0f, speed = 100000.0f;
  const float up = std::numeric_limits<float>::infinity();
  auto past = [up](float v) { return std::nextafter(v, v < 0 ? -up : up); };
  auto within = [](float v) { return std::nextafter(v, 0.0f); };
  auto valid = [](int type) {
    Payload p;
    switch (type) {
      case RM_AIM_STATE:
        p.Vec(12, 0, 0, 1).Vec(24, 0, 1, 0).Vec(48, 0, 0, 1).Vec(72, 0, 0, 1).Vec(84, 0, 1, 0);
        p.Float(104, 100).Float(108, 0.2f).Float(112, 1500).Float(116, 0.1f);
        break;
      case RM_BALL_STATE:
        p.Vec(0, 10, 29, 10).Int(100, 1);
        for (int i = 0; i < 4; ++i) p.Float(36 + 20 * i, 1.0f);
        break;
      case RM_BALL_AT_REST:
        p.Vec(0, 10, 29, 10).Int(16, 1).Int(24, -1).Int(28, 1);
        break;
      case RM_CURSOR:
      case RM_CUE_BALL_CHOICE:
        p.Vec(12, 0, 0, 1).Vec(24, 0, 1, 0).Int(40, -1);
        break;
      case RM_NOMINATION:
        p.Int(0, 1).Int(4, 1);
        break;
      case RM_SOUND:
        p.Int(0, 1);
        break;
      case RM_BALL_FLAGS:
        p.Int(0, 1).Int(16, -1);
        break;
      case RM_STROKE:
        p.Int(4, PHASE_STROKE);
        break;
      default:
        break;
    }
    return p;
  };
  const float disc = std::sqrt(0.2f * 29.0f * 29.0f);
  struct Row {
    const char* what;
    int type;
    std::function<void(Payload&)> change;
    bool taken;
  };
  const std::vector<Row> rows = {
      {"cue ball x at 20 m", RM_CUE_BALL_PLACED, [&](Payload& p) { p.Float(0, -big); }, true},
      {"cue ball x past 20 m", RM_CUE_BALL_PLACED, [&](Payload& p) { p.Float(0, past(-big)); }, false},
      {"cue ball z at 20 m", RM_CUE_BALL_MOVE, [&](Payload& p) { p.Float(8, big); }, true},
      {"cue ball z past 20 m", RM_CUE_BALL_MOVE, [&](Payload& p) { p.Float(8, past(big)); }, false},
      {"shot speed at the limit", RM_SHOT, [&](Payload& p) { p.Float(8, speed); }, true},
      {"shot speed past the limit", RM_SHOT, [&](Payload& p) { p.Float(8, past(speed)); }, false},
      {"shot spin at the limit", RM_SHOT, [&](Payload& p) { p.Float(12, -speed); }, true},
      {"shot spin past the limit", RM_SHOT, [&](Payload& p) { p.Float(12, past(-speed)); }, false},
      {"cue direction just long enough", RM_AIM_STATE, [&](Payload& p) { p.Vec(12, 0, 0, past(0.5f)); }, true},
      {"cue direction too short", RM_AIM_STATE, [&](Payload& p) { p.Vec(12, 0, 0, 0.5f); }, false},
      {"cue direction just short enough", RM_AIM_STATE, [&](Payload& p) { p.Vec(12, 0, 0, within(1.5f)); }, true},
      {"cue direction too long", RM_AIM_STATE, [&](Payload& p) { p.Vec(12, 0, 0, 1.5f); }, false},
      {"spin mark on its disc", RM_AIM_STATE, [&](Payload& p) { p.Float(96, disc); }, true},
      {"spin mark off its disc", RM_AIM_STATE, [&](Payload& p) { p.Float(96, disc * 1.001f); }, false},
      {"cue pull 0", RM_AIM_STATE, [&](Payload& p) { p.Float(104, 0.0f); }, true},
      {"cue pull below 0", RM_AIM_STATE, [&](Payload& p) { p.Float(104, std::nextafter(0.0f, -1.0f)); }, false},
      {"cue pull at the most", RM_AIM_STATE, [&](Payload& p) { p.Float(104, kMaxCuePull); }, true},
      {"cue pull past the most", RM_AIM_STATE, [&](Payload& p) { p.Float(104, past(kMaxCuePull)); }, false},
      {"camera pitch at the limit", RM_AIM_STATE, [&](Payload& p) { p.Float(108, -1.6f); }, true},
      {"camera pitch past the limit", RM_AIM_STATE, [&](Payload& p) { p.Float(108, past(-1.6f)); }, false},
      {"camera distance just above 0", RM_AIM_STATE, [&](Payload& p) { p.Float(112, past(0.0f)); }, true},
      {"camera distance 0", RM_AIM_STATE, [&](Payload& p) { p.Float(112, 0.0f); }, false},
      {"camera distance at 20 m", RM_AIM_STATE, [&](Payload& p) { p.Float(112, big); }, true},
      {"camera distance past 20 m", RM_AIM_STATE, [&](Payload& p) { p.Float(112, past(big)); }, false},
      {"cue elevation at the top", RM_AIM_STATE, [&](Payload& p) { p.Float(116, kCueElevationMax * 1.001f); }, true},
      {"cue elevation past the top", RM_AIM_STATE,
       [&](Payload& p) { p.Float(116, past(kCueElevationMax * 1.001f)); }, false},
      {"cue elevation at the bottom", RM_AIM_STATE, [&](Payload& p) { p.Float(116, kCueElevationMin * 0.999f); }, true},
      {"cue elevation under the bottom", RM_AIM_STATE,
       [&](Payload& p) { p.Float(116, within(kCueElevationMin * 0.999f)); }, false},
      {"aim cursor flag 1", RM_AIM_STATE, [&](Payload& p) { p.Int(120, 1); }, true},
      {"aim cursor flag 2", RM_AIM_STATE, [&](Payload& p) { p.Int(120, 2); }, false},
      {"ball state of the last ball", RM_BALL_STATE, [&](Payload& p) { p.Int(100, kBalls - 1); }, true},
      {"ball state of ball BallCount", RM_BALL_STATE, [&](Payload& p) { p.Int(100, kBalls); }, false},
      {"ball state of ball 0", RM_BALL_STATE, [&](Payload& p) { p.Int(100, 0); }, true},
      {"ball state of ball -1", RM_BALL_STATE, [&](Payload& p) { p.Int(100, -1); }, false},
      {"ball speed at the limit", RM_BALL_STATE, [&](Payload& p) { p.Float(20, speed); }, true},
      {"ball speed past the limit", RM_BALL_STATE, [&](Payload& p) { p.Float(20, past(speed)); }, false},
      {"orientation at 1.5", RM_BALL_STATE, [&](Payload& p) { p.Float(40, -1.5f); }, true},
      {"orientation past 1.5", RM_BALL_STATE, [&](Payload& p) { p.Float(40, past(-1.5f)); }, false},
      {"cushion count 60", RM_BALL_STATE, [&](Payload& p) { p.Int(108, 60); }, true},
      {"cushion count 61", RM_BALL_STATE, [&](Payload& p) { p.Int(108, 61); }, false},
      {"cushion code 5", RM_BALL_STATE, [&](Payload& p) { p.Int(108, 1).Int(104, 5); }, true},
      {"cushion code 6", RM_BALL_STATE, [&](Payload& p) { p.Int(108, 1).Int(104, 6); }, false},
      {"hit count 60", RM_BALL_STATE, [&](Payload& p) { p.Int(116, 60); }, true},
      {"hit count 61", RM_BALL_STATE, [&](Payload& p) { p.Int(116, 61); }, false},
      {"hit count 0", RM_BALL_STATE, [&](Payload& p) { p.Int(116, 0); }, true},
      {"hit count -1", RM_BALL_STATE, [&](Payload& p) { p.Int(116, -1); }, false},
      {"hit of the last ball", RM_BALL_STATE, [&](Payload& p) { p.Int(116, 1).Int(112, kBalls - 1); }, true},
      {"hit of ball BallCount", RM_BALL_STATE, [&](Payload& p) { p.Int(116, 1).Int(112, kBalls); }, false},
      {"event count 60", RM_BALL_STATE, [&](Payload& p) { p.Int(124, 60).Int(120, 1); }, true},
      {"event count 61", RM_BALL_STATE, [&](Payload& p) { p.Int(124, 61).Int(120, 1); }, false},
      {"event code 2", RM_BALL_STATE, [&](Payload& p) { p.Int(124, 1).Int(120, 2); }, false},
      {"rest end marker", RM_BALL_AT_REST, [&](Payload& p) { p.Int(28, kBalls); }, true},
      {"rest past the marker", RM_BALL_AT_REST, [&](Payload& p) { p.Int(28, kBalls + 1); }, false},
      {"rest of the last ball", RM_BALL_AT_REST, [&](Payload& p) { p.Int(28, kBalls - 1); }, true},
      {"rest of ball -1", RM_BALL_AT_REST, [&](Payload& p) { p.Int(28, -1); }, false},
      {"rest in pocket 5", RM_BALL_AT_REST, [&](Payload& p) { p.Int(24, 5); }, true},
      {"rest in pocket 6", RM_BALL_AT_REST, [&](Payload& p) { p.Int(24, 6); }, false},
      {"rest in pocket -2", RM_BALL_AT_REST, [&](Payload& p) { p.Int(24, -2); }, false},
      {"rest left-table flag 2", RM_BALL_AT_REST, [&](Payload& p) { p.Int(12, 2); }, false},
      {"rest x past 20 m", RM_BALL_AT_REST, [&](Payload& p) { p.Float(0, past(big)); }, false},
      {"shooter 1", RM_CURRENT_PLAYER, [&](Payload& p) { p.Int(0, 1); }, true},
      {"shooter 2", RM_CURRENT_PLAYER, [&](Payload& p) { p.Int(0, 2); }, false},
      {"shooter -1", RM_CURRENT_PLAYER, [&](Payload& p) { p.Int(0, -1); }, false},
      {"result closed 1", RM_RESULT_CLOSED, [&](Payload& p) { p.Int(0, 1); }, true},
      {"result closed 2", RM_RESULT_CLOSED, [&](Payload& p) { p.Int(0, 2); }, false},
      {"pause -1", RM_PAUSE, [&](Payload& p) { p.Int(0, -1); }, false},
      {"cursor flag 2", RM_CURSOR, [&](Payload& p) { p.Int(36, 2); }, false},
      {"cursor up too short", RM_CURSOR, [&](Payload& p) { p.Vec(24, 0, 0.5f, 0); }, false},
      {"nominated last ball", RM_NOMINATION, [&](Payload& p) { p.Int(4, kBalls - 1); }, true},
      {"nominated ball BallCount", RM_NOMINATION, [&](Payload& p) { p.Int(4, kBalls); }, false},
      {"nominated pocket 5", RM_NOMINATION, [&](Payload& p) { p.Int(0, 2).Int(4, 5); }, true},
      {"nominated pocket 6", RM_NOMINATION, [&](Payload& p) { p.Int(0, 2).Int(4, 6); }, false},
      {"nominated pocket -1", RM_NOMINATION, [&](Payload& p) { p.Int(0, 2).Int(4, -1); }, false},
      {"nomination kind 0", RM_NOMINATION, [&](Payload& p) { p.Int(0, 0); }, false},
      {"chosen last ball", RM_CUE_BALL_CHOICE, [&](Payload& p) { p.Int(40, kBalls - 1); }, true},
      {"chosen ball BallCount", RM_CUE_BALL_CHOICE, [&](Payload& p) { p.Int(40, kBalls); }, false},
      {"chosen ball -2", RM_CUE_BALL_CHOICE, [&](Payload& p) { p.Int(40, -2); }, false},
      {"sound 3", RM_SOUND, [&](Payload& p) { p.Int(0, 3); }, true},
      {"sound 4", RM_SOUND, [&](Payload& p) { p.Int(0, 4); }, false},
      {"sound 0", RM_SOUND, [&](Payload& p) { p.Int(0, 0); }, false},
      {"flags of the last ball", RM_BALL_FLAGS, [&](Payload& p) { p.Int(0, kBalls - 1); }, true},
      {"flags of ball BallCount", RM_BALL_FLAGS, [&](Payload& p) { p.Int(0, kBalls); }, false},
      {"contact 2", RM_BALL_FLAGS, [&](Payload& p) { p.Int(8, 2); }, true},
      {"contact 3", RM_BALL_FLAGS, [&](Payload& p) { p.Int(8, 3); }, false},
      {"flags pocket 5", RM_BALL_FLAGS, [&](Payload& p) { p.Int(16, 5); }, true},
      {"flags pocket 6", RM_BALL_FLAGS, [&](Payload& p) { p.Int(16, 6); }, false},
      {"flags hit count 60", RM_BALL_FLAGS, [&](Payload& p) { p.Int(32, 60); }, true},
      {"flags hit count 61", RM_BALL_FLAGS, [&](Payload& p) { p.Int(32, 61); }, false},
      {"third hit of the last ball", RM_BALL_FLAGS, [&](Payload& p) { p.Int(32, 3).Int(28, kBalls - 1); }, true},
      {"third hit of ball BallCount", RM_BALL_FLAGS, [&](Payload& p) { p.Int(32, 3).Int(28, kBalls); }, false},
      {"third hit unread with two hits", RM_BALL_FLAGS, [&](Payload& p) { p.Int(32, 2).Int(28, kBalls); }, true},
      {"stroke pull at the most back", RM_STROKE, [&](Payload& p) { p.Float(0, -kMaxCuePull); }, true},
      {"stroke pull past it", RM_STROKE, [&](Payload& p) { p.Float(0, past(-kMaxCuePull)); }, false},
      {"stroke phase 13", RM_STROKE, [&](Payload& p) { p.Int(4, PHASE_STROKE + 1); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    NetPacket base;
    base.type = static_cast<int16_t>(row.type);
    std::memcpy(base.payload, valid(row.type).bytes, sizeof base.payload);
    const char* why = nullptr;
    ASSERT_TRUE(CheckGameMessage(base, joiner, &why)) << why;
    Payload changed = valid(row.type);
    row.change(changed);
    NetPacket packet = base;
    std::memcpy(packet.payload, changed.bytes, sizeof packet.payload);
    EXPECT_EQ(CheckGameMessage(packet, joiner, &why), row.taken) << (why ? why : "");
  }
}

}  // namespace
