// Two real headless sessions on loopback: this process plays the joiner, a
// second copy of this test program (started and ended by the test) plays
// the host. Both play the first shots of a three-ball game, whoever breaks,
// then each sends a chat line. The balls at rest must agree bit for bit on
// both sides after each shot. Scenarios: the host's last balls-at-rest
// datagram is lost on the wire; the first datagram of each one-off kind is
// lost on either side; a steady tenth of every side's datagrams is lost; a
// device reset on either side mid-shot. Every wait is bounded in frames and
// in wall time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/states.h"
#include "core/config_record.h"
#include "core/globals.h"
#include "core/input_state.h"
#include "core/lan_link.h"
#include "game/net_game.h"
#include "process.h"
#include "screens/ingame/chat.h"
#include "screens/ingame/wins_menu.h"
#include "tests/session/session_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::SocketAddress;
using namespace game;

constexpr uint32_t kLoopback = 0x7F000001u;
constexpr auto kWallLimit = std::chrono::seconds(120);

uint16_t FreePort() {
  int s = platform::OpenUdpSocket();
  platform::BindUdpSocket(s, SocketAddress{0, 0});
  const uint16_t port = platform::LocalAddress(s)->port;
  platform::CloseSocket(s);
  return port;
}

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// The result panel of a match that is over.
bool MatchOverShown() { return TheWinsMenu != nullptr && TheWinsMenu->visible != 0 && TheWinsMenu->MatchOver == 1; }

bool LineShown(const char* text) {
  if (TheChat == nullptr) return false;
  for (const auto& label : TheChat->textLabels) {
    if (label && std::string(label->caption.CStr()) == text) return true;
  }
  return false;
}

// One side of the pair: plays its turns, and records what the other side
// is compared with.
class NetPair : public session_test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Frames of 20 ms, paced to the wall clock, so that the peer's silence
    // is counted as it really lasts.
    frameSeconds = 0.02;
  }

  void TearDown() override {
    SessionTest::TearDown();
    IsNetworkGame = 0;
    core::TheServer.Close();
    core::TheClient.Close();
  }

  bool StartGame() {
    IsNetworkGame = 1;
    session_test::GameSettings s;
    s.game = "threeball";
    s.computerPlays = 0;
    s.frames = 1;
    s.points = points_;
    return Start(s) && NetGameRunning();
  }

  // The device reset as the program's frame driver makes it.
  static void ResetDevice() {
    const app::StateRow& row = app::StateRowOf(core::GameState::NetworkGame);
    row.deviceLost();
    row.resetLeave();
    row.deviceReset();
  }

  // The losses a scenario puts on this side's sending, from the game's start.
  void LoseForScenario(const std::string& scenario) {
    static const std::map<std::string, int> kinds = {
        {"lose-shot", RM_SHOT},         {"lose-placed", RM_CUE_BALL_PLACED}, {"lose-stroke", RM_STROKE},
        {"lose-state", RM_BALL_STATE},  {"lose-flags", RM_BALL_FLAGS},       {"lose-exit", RM_EXIT},
    };
    const auto kind = kinds.find(scenario);
    if (kind != kinds.end()) LoseSentDatagramForTest(kind->second, 1);
    if (scenario == "lose-tenth" || scenario == "match-tenth") {
      LoseSentDatagramsForTest(0.1f, core::NetRole == 1 ? 1234u : 4321u);
    }
  }

  // One frame of play: the local shooter places the cue ball where it is
  // offered and strikes as soon as aiming takes input; the end of each shot
  // is noted, and the chat line goes out after the first.
  void Play() {
    const bool mine = TheMatch.Shooter == TheMatch.IdA;
    if (mine && CurrentPhase == PHASE_PLACE_CUE_BALL) PressButton(0);
    if (mine && CurrentPhase == PHASE_AIMING && PhaseTime > 3.2f && shotsEnded_ < shots_) PressButton(1);
    if (CurrentPhase == PHASE_ROLLING && !rolling_) {
      rolling_ = true;
      OnRolling();
    }
    if (rolling_ && CurrentPhase == PHASE_ROLLING && PhaseTime > 0.3f) OnMidShot();
    if (rolling_ && CurrentPhase != PHASE_ROLLING) {
      rolling_ = false;
      if (++shotsEnded_ <= shots_) Record();
    }
    const bool wasTyping = ChatTyping == 1;
    if (shotsEnded_ > 0 && !chatSent_ && !wasTyping) PressKey(core::DIK_GRAVE);
    if (wasTyping && !chatSent_) {
      TheChat->inputBox->text = ownLine_.c_str();
      PressKey(core::DIK_RETURN);
      chatSent_ = true;
    }
    lastResult = Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }

  template <typename Pred>
  bool PlayUntil(Pred pred, int maxFrames) {
    const auto until = std::chrono::steady_clock::now() + kWallLimit;
    for (int i = 0; i < maxFrames && std::chrono::steady_clock::now() < until; ++i) {
      if (pred()) return true;
      Play();
    }
    return pred();
  }

  virtual void OnRolling() {}
  virtual void OnMidShot() {}

  // The balls after this side's referee judged each shot.
  void Record() {
    std::ostringstream out;
    out << "shot " << shotsEnded_ << " shooter " << (TheMatch.Shooter == TheMatch.IdA ? "mine" : "peer") << '\n';
    for (int i = 0; i < BallCount; ++i) {
      const BallState& b = LiveBalls[i];
      uint32_t bits[3];
      std::memcpy(&bits[0], &b.Position.x, 4);
      std::memcpy(&bits[1], &b.Position.y, 4);
      std::memcpy(&bits[2], &b.Position.z, 4);
      out << i << ' ' << bits[0] << ' ' << bits[1] << ' ' << bits[2] << ' ' << b.InPlay << ' ' << b.Pocket << ' '
          << b.LeftTable << '\n';
    }
    balls_ += out.str();
  }

  // Each side its own settings and its own reset save.
  session_test::TestRunFolder runFolder_;
  const fs::path folder_ = runFolder_.Path();
  bool rolling_ = false;
  int shotsEnded_ = 0;
  bool chatSent_ = false;
  std::string ownLine_;
  std::string balls_;
  int shots_ = 1;
  int points_ = 3;
};

// ---- The host, in the second process ----

class NetPairHost : public NetPair {
 protected:
  void OnRolling() override {
    if (scenario_ == "lose-rest") LoseSentDatagramForTest(RM_BALL_AT_REST, BallCount);
  }
  void OnMidShot() override {
    if (scenario_ == "reset-host" && !reset_) {
      reset_ = true;
      ResetDevice();
    }
  }
  std::string scenario_ = Env("TARNVIK_PAIR_SCENARIO");
  bool reset_ = false;
};

// Runs only as the partner the joiner's test starts.
TEST_F(NetPairHost, DISABLED_Host) {
  const std::string report = Env("TARNVIK_PAIR_REPORT");
  if (report.empty()) GTEST_SKIP() << "started by NetPairJoiner only";
  core::NetRole = 1;
  ASSERT_TRUE(core::TheServer.Open("127.0.0.1", static_cast<uint16_t>(std::atoi(Env("TARNVIK_PAIR_HOST_PORT"))),
                                   "Host"));
  core::TheServer.firstAddress = SocketAddress{kLoopback, static_cast<uint16_t>(std::atoi(Env("TARNVIK_PAIR_JOINER_PORT")))};
  core::TheServer.stateC = 1;
  ownLine_ = "from the host";
  shots_ = std::max(1, std::atoi(Env("TARNVIK_PAIR_SHOTS")));
  points_ = std::max(1, std::atoi(Env("TARNVIK_PAIR_POINTS")));
  ASSERT_TRUE(StartGame());
  LoseForScenario(scenario_);
  ASSERT_TRUE(PlayUntil(
      [&] { return (shotsEnded_ >= shots_ || MatchOverShown()) && chatSent_ && LineShown("from the joiner"); },
      60000));
  std::ofstream(report + ".part") << balls_ << "lost " << LostSentDatagrams() << "\nreset " << reset_ << "\n"
                                  << "running " << NetGameRunning() << "\n";
  fs::rename(report + ".part", report);
  // Until the joiner leaves.
  PlayUntil([] { return PeerLeft == 1; }, 6000);
}

// ---- The joiner, in this process ----

class NetPairJoiner : public NetPair {
 protected:
  void OnMidShot() override {
    if (scenario_ == "reset-joiner" && !reset_) {
      reset_ = true;
      ResetDevice();
    }
  }

  // Starts the host in a second process and the joined link to it; both
  // play `shots` shots.
  void Pair(const std::string& scenario, int shots = 1, int points = 3) {
    scenario_ = scenario;
    shots_ = shots;
    points_ = points;
    const uint16_t hostPort = FreePort();
    core::NetRole = 0;
    ASSERT_TRUE(core::TheClient.Open("Guest", FreePort()));
    core::TheClient.secondAddress = SocketAddress{kLoopback, hostPort};
    core::TheClient.stateB = 1;
    // The joiner's port is the system's: known after its first send.
    core::TheClient.SendToServer(RM_ALIVE, nullptr, 0);
    const uint16_t joinerPort = platform::LocalAddress(core::TheClient.socket)->port;
    report_ = (folder_ / "host-report").string();
    std::map<std::string, std::string> env = {
        {"TARNVIK_PAIR_SCENARIO", scenario},
        {"TARNVIK_PAIR_REPORT", report_},
        {"TARNVIK_PAIR_HOST_PORT", std::to_string(hostPort)},
        {"TARNVIK_PAIR_JOINER_PORT", std::to_string(joinerPort)},
        {"TARNVIK_PAIR_SHOTS", std::to_string(shots)},
        {"TARNVIK_PAIR_POINTS", std::to_string(points)},
    };
    host_ = std::make_unique<e2e::Process>();
    ASSERT_TRUE(host_->Start({"/proc/self/exe", "--gtest_filter=NetPairHost.DISABLED_Host",
                             "--gtest_also_run_disabled_tests"},
                            folder_.string(), env, (folder_ / "host").string()));
    ownLine_ = "from the joiner";
    ASSERT_TRUE(StartGame());
    LoseForScenario(scenario);
  }

  // The host's report, once it wrote it.
  std::string HostReport() {
    std::string text;
    PlayUntil([&] {
      text = e2e::ReadFile(report_);
      return !text.empty();
    }, 6000);
    return text;
  }

  // The first shot on both sides, the balls compared, the chat both ways,
  // then the joiner leaves and the host ends by itself.
  void PlayTheShotAndChat() {
    ASSERT_TRUE(PlayUntil([] { return PeerReady == 1; }, 3000)) << e2e::ReadFile((folder_ / "host.err").string());
    ASSERT_TRUE(PlayUntil([&] { return shotsEnded_ >= shots_ || MatchOverShown(); }, 60000))
        << "the joiner's shots never ended";
    const std::string host = HostReport();
    ASSERT_FALSE(host.empty()) << e2e::ReadFile((folder_ / "host.out").string());
    // The same balls on both sides after every shot, to the last bit; the
    // shooter seen from the other side.
    std::string mirrored = host.substr(0, balls_.size());
    for (size_t at = 0; (at = mirrored.find(" shooter ", at)) != std::string::npos; at += 9) {
      const bool mine = mirrored.compare(at + 9, 4, "mine") == 0;
      mirrored.replace(at + 9, 4, mine ? "peer" : "mine");
    }
    EXPECT_EQ(mirrored, balls_);
    EXPECT_TRUE(NetGameRunning());
    ASSERT_TRUE(PlayUntil([] { return LineShown("from the host"); }, 3000));
    EXPECT_EQ(PeerLeft, 0);
    hostReport_ = host;

    // Leaving: the result panel of a match that is over is closed, which
    // takes the host along; otherwise the game is left from the menu.
    if (MatchOverShown()) {
      PressKey(core::DIK_RETURN);
    } else {
      RequestPhase(PHASE_EXIT_TO_MENU);
    }
    PlayUntil([this] { return lastResult == GR_TO_INTERFACE; }, 100);
    EXPECT_EQ(lastResult, GR_TO_INTERFACE);
    EXPECT_EQ(host_->Wait(std::chrono::seconds(60)), std::optional<int>(0))
        << e2e::ReadFile((folder_ / "host.out").string());
  }

  // Ends this pair's game and link, so the next scenario starts afresh.
  void EndPair() {
    FreeGame();
    core::TheClient.Close();
    fs::remove(report_);
    rolling_ = chatSent_ = reset_ = false;
    shotsEnded_ = 0;
    lastResult = GR_CONTINUE;
    balls_.clear();
  }

  std::string scenario_;
  bool reset_ = false;
  std::string report_, hostReport_;
  std::unique_ptr<e2e::Process> host_;
};

TEST_F(NetPairJoiner, ALostBallsAtRestDatagramIsMadeGoodByTheHostsRepeat) {
  Pair("lose-rest");
  PlayTheShotAndChat();
  EXPECT_NE(hostReport_.find("lost 1\n"), std::string::npos) << hostReport_;
}

// The first datagram of each kind the freezes came from is lost on
// whichever side sends it; then a tenth of all datagrams both ways. The
// shots still end on both sides with the same balls.
TEST_F(NetPairJoiner, LostDatagramsOfEachKindAreMadeGood) {
  struct Case {
    const char* scenario;
    int shots;
  };
  for (const Case& c : {Case{"lose-shot", 2}, Case{"lose-placed", 2}, Case{"lose-stroke", 2}, Case{"lose-state", 2},
                        Case{"lose-flags", 2}, Case{"lose-exit", 1}, Case{"lose-tenth", 4}}) {
    SCOPED_TRACE(c.scenario);
    const int lostBefore = LostSentDatagrams();
    Pair(c.scenario, c.shots);
    PlayTheShotAndChat();
    if (HasFatalFailure()) return;
    // The loss happened on one side or both; the exit was the joiner's.
    const size_t at = hostReport_.find("lost ");
    ASSERT_NE(at, std::string::npos) << hostReport_;
    const int lostHere = LostSentDatagrams() - lostBefore, lostThere = std::atoi(hostReport_.c_str() + at + 5);
    if (std::string(c.scenario) == "lose-tenth") {
      EXPECT_GT(lostHere, 10);
      EXPECT_GT(lostThere, 10);
    } else {
      EXPECT_GE(lostHere + lostThere, 1);
    }
    if (std::string(c.scenario) == "lose-exit") {
      EXPECT_EQ(lostHere, 1);
    }
    std::printf("%s: lost %d by the joiner, %d by the host\n", c.scenario, lostHere, lostThere);
    EndPair();
    LoseSentDatagramForTest(-1, 0);
    LoseSentDatagramsForTest(0.0f, 0);
  }
}

// A one-point match played to its result panel while a tenth of every
// side's datagrams is lost: every shot ends alike on both sides, the chat
// goes both ways, and closing the panel takes both back to the menus.
TEST_F(NetPairJoiner, AMatchOnALossyLinkIsPlayedToTheResultPanel) {
  Pair("match-tenth", 1000, 1);
  PlayTheShotAndChat();
  EXPECT_TRUE(MatchOverShown() || lastResult == GR_TO_INTERFACE);
  std::printf("match of %d shots\n", shotsEnded_);
}

TEST_F(NetPairJoiner, AResetOnEitherSideMidShotKeepsTheGame) {
  for (const char* scenario : {"reset-joiner", "reset-host"}) {
    SCOPED_TRACE(scenario);
    Pair(scenario);
    PlayTheShotAndChat();
    if (std::string(scenario) == "reset-joiner") {
      EXPECT_TRUE(reset_);
      // The partners' network names did not take the place of the
      // player's own names in the settings.
      core::ConfigRecord settings;
      settings.LoadOrDefaults(core::FixedString("Player1"), core::FixedString("Player2"));
      EXPECT_STREQ(settings.NamePlayer1.CStr(), "Ann");
      EXPECT_STREQ(settings.NamePlayer2.CStr(), "Bob");
    } else {
      EXPECT_NE(hostReport_.find("reset 1\n"), std::string::npos);
    }
    EXPECT_NE(hostReport_.find("running 1\n"), std::string::npos);
    if (HasFatalFailure()) return;
    // A fresh pair for the next scenario.
    EndPair();
  }
}

}  // namespace
