// The lobby between a host and a joiner in one process, on loopback only:
// the joiner broadcasts to 127.255.255.255, the host listens on a port of
// its own (suites run side by side, each on a free port). Every wait is a
// bounded loop of 10 ms lobby steps.
#include "core/lan_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/config_record.h"
#include "core/globals.h"
#include "core/net_log.h"
#include "core/rule_loader.h"
#include "game/net_game.h"
#include "tests/support/free_port.h"

namespace {

namespace fs = std::filesystem;
using platform::SocketAddress;

constexpr uint32_t kLoopback = 0x7F000001u;

using test_support::FreePort;

class LobbyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TARNVIK_BROADCAST", "127.255.255.255", 1);
    core::LoadRulePluginsFrom(fs::path(TARNVIK_RUN_DIR) / "Games");
    const fs::path folder = fs::path(TARNVIK_TEST_TMP) / "net_lobby";
    fs::create_directories(folder);
    std::strncpy(core::StartDirectory, folder.c_str(), sizeof(core::StartDirectory) - 1);
    // A network log of this program's own: suites that run side by side
    // start in one folder and would share "syslog.log".
    core::TheSysLog.close();
    core::TheSysLog.OpenFile((folder / ("syslog." + std::to_string(::getpid()) + ".log")).c_str());
  }
  static void TearDownTestSuite() { core::FreeRulePlugins(); }

  void SetUp() override {
    ASSERT_GT(core::GetRulePluginCount(), 2);
    port_ = FreePort();
    core::HostInfo offer;
    std::strcpy(offer.Name, "Table1");
    offer.RuleModule = 2;
    offer.TableType = 1;
    offer.Points = 0;
    offer.Frames = 3;
    core::TheServer.info = offer;
    ASSERT_TRUE(core::TheServer.Open(nullptr, port_, "Table1"));
    ASSERT_TRUE(core::TheClient.Open("Guest", port_));
  }
  void TearDown() override {
    core::TheClient.Close();
    core::TheServer.Close();
  }

  // Lobby steps of both sides until done() holds; false when 300 steps pass.
  bool Step(const std::function<bool()>& done, bool broadcast = true) {
    for (int i = 0; i < 300; ++i) {
      if (done()) return true;
      if (broadcast) core::TheClient.BroadcastHostName();
      if (!core::TheClient.ClientSession(5) || !core::TheServer.ServerSession(5)) return false;
    }
    return done();
  }

  bool Found() { return !core::TheClient.entries.empty(); }

  void Join(const std::string& name) {
    core::TheClient.secondAddress = core::TheClient.entries[0].address;
    ASSERT_TRUE(Step([&] {
      core::JoinHost(name);
      return core::TheClient.Joined();
    }, false));
  }

  // The joiner's address as the host sees it (its port is bound by a send).
  SocketAddress JoinerAddress() {
    core::TheClient.BroadcastHostName();
    return SocketAddress{kLoopback, platform::LocalAddress(core::TheClient.socket)->port};
  }

  // The joiner asks the host it found, as the Join button and the first
  // join step do.
  void Ask() {
    core::TheClient.secondAddress = core::TheClient.entries[0].address;
    core::TheClient.joinAsked = false;
    core::JoinHost("Guest");
  }

  uint16_t port_ = 0;
};

// Throws away what waits on a socket: datagrams the network lost.
int LoseWaiting(int socket) {
  int lost = 0;
  uint8_t bytes[core::kPacketBytes + 1];
  SocketAddress from;
  for (int i = 0; i < 100000 && platform::ReceiveDatagram(socket, bytes, sizeof bytes, &from) >= 0;
       ++i)
    ++lost;
  return lost;
}

// A socket of its own on a loopback address, for a stranger.
int Stranger(uint32_t ip = kLoopback) {
  int s = platform::OpenUdpSocket();
  platform::BindUdpSocket(s, SocketAddress{ip, 0});
  return s;
}

void SendRaw(int socket, int type, const void* payload, int length, SocketAddress to,
             int size = core::kPacketBytes) {
  uint8_t bytes[200] = {};
  core::WriteDatagram(type, payload, length, bytes);
  platform::SendDatagram(socket, bytes, static_cast<size_t>(size), to);
}

// Whether a datagram of the type reaches the socket within about a second.
bool Hears(int socket, int type) {
  for (int i = 0; i < 100; ++i) {
    if (platform::WaitForDatagram(socket, 10) <= 0) continue;
    uint8_t bytes[core::kPacketBytes + 1];
    SocketAddress from;
    core::NetPacket p;
    const int got = platform::ReceiveDatagram(socket, bytes, sizeof bytes, &from);
    if (core::ReadDatagram(bytes, got, &p, nullptr) && p.type == type) return true;
  }
  return false;
}

// The network log's text from a byte offset on.
std::string LogFrom(size_t offset) {
  std::ifstream in(core::TheSysLog.fileName, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return offset < text.size() ? text.substr(offset) : std::string();
}
size_t LogSize() {
  std::error_code ec;
  const auto size = fs::file_size(core::TheSysLog.fileName, ec);
  return ec ? 0 : static_cast<size_t>(size);
}

TEST_F(LobbyTest, DiscoveryJoinAndTheSettingsOfBothSides) {
  ASSERT_TRUE(Step([&] { return Found(); }));
  const core::HostEntry& host = core::TheClient.entries[0];
  EXPECT_EQ(host.address.ip, kLoopback);
  EXPECT_EQ(host.address.port, port_);
  EXPECT_STREQ(host.info.Name, "Table1");
  EXPECT_EQ(host.info.RuleModule, 2);
  EXPECT_EQ(host.info.Frames, 3);

  // The same name on both sides: the joiner's gets a "1".
  Join("Table1");
  ASSERT_TRUE(Step([&] { return core::TheServer.HasPeer(); }, false));
  EXPECT_EQ(core::TheServer.joinerName, "Table11");
  EXPECT_EQ(core::TheClient.firstName, "Table11");
  EXPECT_TRUE(core::TheClient.entries.empty());

  ASSERT_TRUE(core::StoreJoinedSettings(false));
  core::ConfigRecord joiner;
  joiner.LoadOrDefaults("Player1", "Player2");
  EXPECT_STREQ(joiner.NameNetHost.CStr(), "Table1");
  EXPECT_STREQ(joiner.NameNetJoiner.CStr(), "Table11");
  EXPECT_EQ(joiner.RuleModule, 2);
  EXPECT_EQ(joiner.TableType, 1);
  EXPECT_EQ(joiner.Frames, 3);
  ASSERT_TRUE(core::StoreJoinedSettings(true));
  core::ConfigRecord host2;
  host2.LoadOrDefaults("Player1", "Player2");
  EXPECT_STREQ(host2.NameNetJoiner.CStr(), "Table11");
}

TEST_F(LobbyTest, ATakenHostAnswersBusyAndIsNotListed) {
  ASSERT_TRUE(Step([&] { return Found(); }));
  Join("Guest");
  ASSERT_TRUE(Step([&] { return core::TheServer.HasPeer(); }, false));

  core::UdpClient late;
  ASSERT_TRUE(late.Open("Late", port_));
  for (int i = 0; i < 100; ++i) {
    late.BroadcastHostName();
    late.ClientSession(5);
    core::TheServer.ServerSession(5);
  }
  EXPECT_TRUE(late.entries.empty());
  late.Close();
}

TEST_F(LobbyTest, AHostThatStopsAnsweringLeavesTheListAfterTwoSeconds) {
  using Clock = std::chrono::steady_clock;
  ASSERT_TRUE(Step([&] { return Found(); }));
  // The list's own age of the host, read in a step that began at `heard` or
  // later, says it answered no sooner than `heard` minus that age; the host
  // answers only a broadcast, and none is sent from here on.
  const auto heard = Clock::now();
  core::TheClient.ClientSession(10);
  ASSERT_TRUE(Found());
  const float ageHeard = core::TheClient.entries[0].age;
  // Gone without a word, as a program that was killed.
  platform::CloseSocket(core::TheServer.socket);
  float oldest = ageHeard;
  std::optional<Clock::time_point> gone;
  for (int i = 0; i < 400 && !gone; ++i) {
    core::TheClient.ClientSession(10);
    if (Found()) {
      oldest = std::max(oldest, core::TheClient.entries[0].age);
    } else {
      gone = Clock::now();
    }
  }
  ASSERT_TRUE(gone.has_value()) << "the silent host is still listed";
  // Listed while its last answer is at most two seconds old, and no longer:
  // ages, not the time this thread took, so a busy machine changes nothing.
  // The ages are float sums of steps: a millisecond covers their rounding.
  EXPECT_LE(oldest, 2.0f);
  EXPECT_GE(std::chrono::duration<double>(*gone - heard).count(), 2.0 - ageHeard - 0.001);
}

TEST_F(LobbyTest, ClosingTheJoinerTellsTheHost) {
  ASSERT_TRUE(Step([&] { return Found(); }));
  Join("Guest");
  ASSERT_TRUE(Step([&] { return core::TheServer.HasPeer(); }, false));
  core::TheClient.Close();
  EXPECT_EQ(core::TheClient.socket, platform::kNoSocket);
  // Join requests sent before the acceptance arrived may come first.
  bool told = false;
  for (int i = 0; i < 100 && !told; ++i) {
    core::NetPacket packet;
    SocketAddress from;
    told = core::TheServer.Receive(&packet, &from, 10) == 1 && packet.type == core::RM_END_SESSION;
  }
  EXPECT_TRUE(told);
}

// Datagrams a stranger or a broken host may send: none of them lists a
// host, joins, or leaves an unterminated name.
TEST_F(LobbyTest, MalformedLobbyDatagramsAreDropped) {
  int stranger = platform::OpenUdpSocket();
  ASSERT_TRUE(platform::BindUdpSocket(stranger, SocketAddress{kLoopback, 0}));
  const SocketAddress me = *platform::LocalAddress(core::TheClient.socket);
  // The joiner's own port: it sent nothing yet, so bind it by one send.
  core::TheClient.BroadcastHostName();
  const SocketAddress client{kLoopback, platform::LocalAddress(core::TheClient.socket)->port};
  (void)me;

  auto offer = [](int module, int table, int points, int frames, bool terminated) {
    uint8_t info[core::kHostInfoBytes];
    core::HostInfo h;
    h.RuleModule = module;
    h.TableType = table;
    h.Points = points;
    h.Frames = frames;
    core::WriteHostInfo(h, info);
    if (!terminated) std::memset(info, 'A', 100);
    return std::vector<uint8_t>(info, info + sizeof info);
  };
  struct Case {
    const char* what;
    int type;
    std::vector<uint8_t> payload;
    int size;  // datagram bytes
  };
  const Case cases[] = {
      {"unknown module", core::RM_HOST_NAME, offer(999, 1, 0, 3, true), 130},
      {"negative module", core::RM_HOST_NAME, offer(-1, 1, 0, 3, true), 130},
      {"table 9", core::RM_HOST_NAME, offer(2, 9, 0, 3, true), 130},
      {"no frames", core::RM_HOST_NAME, offer(2, 1, 0, 0, true), 130},
      {"points beyond the box", core::RM_HOST_NAME, offer(2, 1, 100000, 3, true), 130},
      {"short offer", core::RM_HOST_NAME, offer(2, 1, 0, 3, true), 60},
      {"long datagram", core::RM_HOST_NAME, offer(2, 1, 0, 3, true), 131},
      {"acceptance nobody asked for", core::RM_CONNECT, {}, 130},
  };
  for (const Case& c : cases) {
    uint8_t bytes[200] = {};
    core::WriteDatagram(c.type, c.payload.data(), static_cast<int>(c.payload.size()), bytes);
    ASSERT_EQ(platform::SendDatagram(stranger, bytes, static_cast<size_t>(c.size), client), c.size) << c.what;
    for (int i = 0; i < 10; ++i) core::TheClient.ClientSession(5);
    EXPECT_TRUE(core::TheClient.entries.empty()) << c.what;
    EXPECT_FALSE(core::TheClient.Joined()) << c.what;
  }

  // An unterminated name is listed cut to 99 characters.
  uint8_t bytes[core::kPacketBytes];
  const std::vector<uint8_t> unterminated = offer(2, 1, 0, 3, false);
  core::WriteDatagram(core::RM_HOST_NAME, unterminated.data(), core::kHostInfoBytes, bytes);
  platform::SendDatagram(stranger, bytes, sizeof bytes, client);
  for (int i = 0; i < 20 && core::TheClient.entries.empty(); ++i) core::TheClient.ClientSession(5);
  ASSERT_EQ(core::TheClient.entries.size(), 1u);
  EXPECT_EQ(std::strlen(core::TheClient.entries[0].info.Name), 99u);

  // An acceptance from that stranger, while the joiner asked the real host.
  core::TheClient.secondAddress = SocketAddress{kLoopback, port_};
  core::TheClient.joinAsked = true;
  core::WriteDatagram(core::RM_CONNECT, nullptr, 0, bytes);
  platform::SendDatagram(stranger, bytes, sizeof bytes, client);
  for (int i = 0; i < 10; ++i) core::TheClient.ClientSession(5);
  EXPECT_FALSE(core::TheClient.Joined());
  platform::CloseSocket(stranger);
}

// The host starts its game only on its joiner's first in-game message, and
// lets an accepted joiner go when it turns away or stays silent: whatever is
// lost, both sides end in the game or both wait in the lobby.
TEST_F(LobbyTest, AJoinEndsInTheGameOnBothSidesOrOnNeither) {
  static_assert(core::kJoinConfirmMessage == game::RM_ALIVE,
                "the joiner confirms with the game's keep-alive");
  static_assert(core::kFirstGameMessage == game::RM_CUE_BALL_MOVE,
                "the game's messages start here");
  core::UdpServer& host = core::TheServer;
  core::UdpClient& joiner = core::TheClient;
  // Steps the join as the interface does (the joiner asks every frame while
  // not joined) until fn holds.
  auto joinSteps = [&](const std::function<bool()>& done, bool asking = true) {
    for (int i = 0; i < 300; ++i) {
      if (done()) return true;
      if (asking && joiner.joinAsked && !joiner.Joined()) core::JoinHost("Guest");
      if (!asking && !joiner.Joined()) joiner.BroadcastHostName();
      if (!asking || joiner.Joined()) joiner.ClientSession(5);
      host.ServerSession(5);
    }
    return done();
  };
  auto inGame = [&] { return joiner.Joined() && host.PeerConfirmed(); };
  auto waiting = [&] { return !joiner.Joined() && !host.HasPeer() && host.Listening(); };

  struct Case {
    const char* what;
    std::function<void()> trouble;  // after the host's first acceptance
    bool played;                    // true: both in the game; false: both in the lobby
  };
  const Case cases[] = {
      {"the acceptance is lost once", [&] { EXPECT_GE(LoseWaiting(joiner.socket), 1); }, true},
      // The list aged while the answer was on its way (no searches run
      // while a joiner waits): the host left the list, not the join.
      {"the acceptance comes after the host left the joiner's list",
       [&] { joiner.entries.clear(); }, true},
      {"the joiner gives up and says so",
       [&] {
         LoseWaiting(joiner.socket);
         joiner.CancelJoin();
       },
       false},
      {"the joiner gives up and its word is lost, then searches again",
       [&] {
         LoseWaiting(joiner.socket);
         joiner.joinAsked = false;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.Close();
    joiner.Close();
    ASSERT_TRUE(host.Open(nullptr, port_, "Table1"));
    ASSERT_TRUE(joiner.Open("Guest", port_));
    ASSERT_TRUE(Step([&] { return Found(); }));
    Ask();
    // Only the host steps: its acceptance waits at the joiner.
    for (int i = 0; i < 100 && !host.HasPeer(); ++i) host.ServerSession(10);
    ASSERT_TRUE(host.HasPeer()) << "the host accepts the first request";
    EXPECT_FALSE(host.PeerConfirmed());
    c.trouble();
    if (HasFatalFailure()) return;
    if (c.played) {
      EXPECT_TRUE(joinSteps(inGame)) << "the joiner asks again and the host answers again";
      EXPECT_EQ(joiner.accepted.RuleModule, 2);
      EXPECT_EQ(joiner.accepted.Frames, 3);
    } else {
      EXPECT_TRUE(joinSteps(waiting, false));
      // And the host is offered again.
      EXPECT_TRUE(Step([&] { return Found(); }));
      EXPECT_FALSE(host.HasPeer());
    }
  }
}

// A stranger's one join request, or a joiner that is accepted and never
// starts its game: the host waits for players again after the limit, says
// so to the stranger, and a real joiner can still join it.
TEST_F(LobbyTest, AnAcceptedJoinerThatNeverPlaysIsLetGo) {
  core::UdpServer& host = core::TheServer;
  host.confirmLimit = 1.0f;
  int stranger = Stranger();
  uint8_t name[core::kHostInfoBytes] = {'S', 't', 'r'};
  SendRaw(stranger, core::RM_CONNECT, name, sizeof name, SocketAddress{kLoopback, port_});
  for (int i = 0; i < 100 && !host.HasPeer(); ++i) host.ServerSession(10);
  ASSERT_TRUE(host.HasPeer());
  EXPECT_TRUE(Hears(stranger, core::RM_CONNECT));

  // Lobby datagrams of the accepted one, and a game message from anyone
  // else, do not count as its game.
  const SocketAddress joinerAt{kLoopback, platform::LocalAddress(stranger)->port};
  int other = Stranger();
  uint8_t word[4] = {};
  SendRaw(other, game::RM_ALIVE, word, 4, SocketAddress{kLoopback, port_});
  using Clock = std::chrono::steady_clock;
  const auto asked = Clock::now();
  SendRaw(stranger, core::RM_CONNECT, name, sizeof name, SocketAddress{kLoopback, port_});
  for (int i = 0; i < 5; ++i) host.ServerSession(10);
  const auto read = Clock::now();  // the last request was read between the two
  EXPECT_TRUE(host.HasPeer());
  EXPECT_FALSE(host.PeerConfirmed());
  EXPECT_EQ(host.firstAddress, joinerAt);

  // Bounds from clock readings around the steps, so a thread held up
  // anywhere cannot fail them: kept only by steps that began within the
  // limit after the request was read, and let go no sooner than the limit
  // after it was sent. The host compares in float: a millisecond covers it.
  auto seconds = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  double keptBy = 0.0;
  std::optional<Clock::time_point> letGo;
  for (int i = 0; i < 600 && !letGo; ++i) {
    const auto before = Clock::now();
    host.ServerSession(10);
    if (host.HasPeer()) {
      keptBy = std::max(keptBy, seconds(read, before));
    } else {
      letGo = Clock::now();
    }
  }
  ASSERT_TRUE(letGo.has_value()) << "the joiner that never played is still held";
  EXPECT_TRUE(host.Listening());
  EXPECT_LE(keptBy, 1.0 + 0.001);
  EXPECT_GE(seconds(asked, *letGo), 1.0 - 0.001);
  EXPECT_TRUE(Hears(stranger, core::RM_END_SESSION)) << "the one let go is told";

  // A joiner whose first game message came while the host took no steps
  // for longer than the limit (a window over the menus) is not let go.
  SendRaw(stranger, core::RM_CONNECT, name, sizeof name, SocketAddress{kLoopback, port_});
  for (int i = 0; i < 100 && !host.HasPeer(); ++i) host.ServerSession(10);
  ASSERT_TRUE(host.HasPeer());
  SendRaw(stranger, game::RM_ALIVE, word, 4, SocketAddress{kLoopback, port_});
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  host.ServerSession(10);
  EXPECT_TRUE(host.PeerConfirmed());
  host.Close();
  ASSERT_TRUE(host.Open(nullptr, port_, "Table1"));

  host.confirmLimit = core::kJoinConfirmSeconds;
  ASSERT_TRUE(Step([&] { return Found(); }));
  Ask();
  EXPECT_TRUE(Step(
      [&] {
        if (!core::TheClient.Joined()) core::JoinHost("Guest");
        return core::TheClient.Joined() && host.PeerConfirmed();
      },
      false));
  platform::CloseSocket(stranger);
  platform::CloseSocket(other);
}

// What starts the host's game, at the edges of the message types: a game
// message (4 and up) from the accepted joiner's own address and port; not
// the lobby's last type, not a type below zero, not the same message from
// another port of that machine.
TEST_F(LobbyTest, OnlyAGameMessageOfTheAcceptedJoinerStartsTheHostsGame) {
  struct Case {
    const char* what;
    int type;
    bool fromPeer;
    bool starts;
  };
  const Case cases[] = {
      {"the lobby's last type", core::RM_HOST_IS_BUSY, true, false},
      {"the game's first type", core::kFirstGameMessage, true, true},
      {"a type below zero", -1, true, false},
      {"the highest type", 32767, true, true},
      {"the game's keep-alive from another port", core::kJoinConfirmMessage, false, false},
  };
  const SocketAddress hostAt{kLoopback, port_};
  uint8_t name[core::kHostInfoBytes] = {'P'};
  uint8_t word[4] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core::TheServer.Close();
    ASSERT_TRUE(core::TheServer.Open(nullptr, port_, "Table1"));
    int peer = Stranger(), other = Stranger();
    SendRaw(peer, core::RM_CONNECT, name, sizeof name, hostAt);
    for (int i = 0; i < 100 && !core::TheServer.HasPeer(); ++i) core::TheServer.ServerSession(10);
    ASSERT_TRUE(core::TheServer.HasPeer());
    SendRaw(c.fromPeer ? peer : other, c.type, word, 4, hostAt);
    for (int i = 0; i < 100 && !core::TheServer.PeerConfirmed() &&
                    platform::WaitForDatagram(core::TheServer.socket, 0) != 0;
         ++i) {
      core::TheServer.ServerSession(10);
    }
    core::TheServer.ServerSession(10);
    EXPECT_EQ(core::TheServer.PeerConfirmed(), c.starts);
    EXPECT_TRUE(core::TheServer.HasPeer()) << "the accepted joiner is kept either way";
    platform::CloseSocket(peer);
    platform::CloseSocket(other);
  }
}

// A burst of datagrams is read within a few lobby steps, not one a frame.
TEST_F(LobbyTest, ABurstIsReadInAFewSteps) {
  // Another address than the host's: the list tells hosts apart by address.
  int stranger = Stranger(kLoopback + 1);
  const SocketAddress joiner = JoinerAddress();
  const SocketAddress host{kLoopback, port_};
  uint8_t offer[core::kHostInfoBytes];
  core::HostInfo info;
  std::strcpy(info.Name, "Burst");
  info.RuleModule = 0;
  core::WriteHostInfo(info, offer);
  uint8_t name[core::kLanNameBytes] = {'B'};
  for (int i = 0; i < 1000; ++i) {
    SendRaw(stranger, core::RM_HOST_NAME, offer, sizeof offer, joiner);
    SendRaw(stranger, core::RM_HOST_NAME, name, sizeof name, host);
  }
  ASSERT_EQ(platform::WaitForDatagram(core::TheClient.socket, 0), 1);
  ASSERT_EQ(platform::WaitForDatagram(core::TheServer.socket, 0), 1);
  int steps = 0;
  for (; steps < 20; ++steps) {
    const bool joinerDone = platform::WaitForDatagram(core::TheClient.socket, 0) == 0;
    const bool hostDone = platform::WaitForDatagram(core::TheServer.socket, 0) == 0;
    if (joinerDone && hostDone) break;
    core::TheClient.ClientSession(5);
    core::TheServer.ServerSession(5);
  }
  EXPECT_LT(steps, 20) << "the queues were not emptied";
  bool listed = false;
  for (const core::HostEntry& e : core::TheClient.entries)
    listed = listed || std::string(e.info.Name) == "Burst";
  EXPECT_TRUE(listed);
  platform::CloseSocket(stranger);
}

// The network log's texts for an empty datagram, a failed wait on either
// side and a host side that cannot open.
TEST_F(LobbyTest, TheLogSaysWhatFailed) {
  // A fresh second of the log's flood cut, so that no line is held back.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  int stranger = Stranger();
  const SocketAddress joiner = JoinerAddress();
  const SocketAddress hostAt{kLoopback, port_};
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* logged;
  };
  const Case cases[] = {
      {"empty datagram to the joiner",
       [&] {
         platform::SendDatagram(stranger, "", 0, joiner);
         for (int i = 0; i < 5; ++i) core::TheClient.ClientSession(10);
       },
       "The connection has been gracefully closed.\n"},
      {"empty datagram to the host",
       [&] {
         platform::SendDatagram(stranger, "", 0, hostAt);
         for (int i = 0; i < 5; ++i) core::TheServer.ServerSession(10);
       },
       "The connection has been gracefully closed.\n"},
      {"the joiner's wait fails",
       [&] {
         core::NetRole = 0;
         platform::CloseSocket(core::TheClient.socket);
         EXPECT_EQ(core::NetSessionTick(), 0);
       },
       "Error : select failed\nClientSession() return false. -> Client Guest session closed.\n"},
      {"the host's wait fails",
       [&] {
         core::NetRole = 1;
         platform::CloseSocket(core::TheServer.socket);
         EXPECT_EQ(core::NetSessionTick(), 0);
       },
       "Server error : select in ServerSession failed\nServerSession() return false. -> Server "
       "Table1 session "
       "closed.\n"},
      {"the host side cannot open",
       [&] {
         core::ConfigRecord settings;
         settings.LoadOrDefaults("Player1", "Player2");
         settings.NameNetOwn = "Tabler";
         ASSERT_TRUE(settings.Write());
         int taken = platform::OpenUdpSocket();
         ASSERT_TRUE(platform::BindUdpSocket(taken, SocketAddress{0, 0}));
         setenv("TARNVIK_LAN_PORT", std::to_string(platform::LocalAddress(taken)->port).c_str(), 1);
         core::TheServer.Close();
         EXPECT_FALSE(core::StartServer());
         unsetenv("TARNVIK_LAN_PORT");
         platform::CloseSocket(taken);
       },
       "Error init udp server Tabler\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = LogSize();
    c.act();
    EXPECT_NE(LogFrom(before).find(c.logged), std::string::npos) << LogFrom(before);
  }
  platform::CloseSocket(stranger);
}

// A line begun without its end ("... -> ") is ended by the next line, and
// under the log's flood cut the two are written or held back together:
// never an end alone, never a begun line that another message goes on.
TEST_F(LobbyTest, ALineBegunIsEndedByTheNextOneOrHeldBackWithIt) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  size_t before = LogSize();
  core::NetLogPart("Begun -> ");
  core::NetLogLine("ended.");
  EXPECT_EQ(LogFrom(before), "Begun -> ended.\n");

  // A flood, then a begun line and its end, then a line after the cut.
  before = LogSize();
  for (int i = 0; i < 300; ++i) core::NetLogLine("flood");
  core::NetLogPart("Held -> ");
  core::NetLogLine("with it.");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  core::NetLogLine("after");
  const std::string text = LogFrom(before);
  EXPECT_NE(text.find("more lines held back\nafter\n"), std::string::npos) << text;
  const bool written = text.find("\nHeld -> with it.\n") != std::string::npos;
  const bool held =
      text.find("Held") == std::string::npos && text.find("with it.") == std::string::npos;
  EXPECT_TRUE(written || held) << text;
}

// Every check of a received offer, datagram or join request, at its edge:
// the last value inside each limit is taken, the first past it refused.
TEST_F(LobbyTest, EveryCheckOfTheLobbyHoldsAtItsEdge) {
  int stranger = Stranger();
  const SocketAddress joiner = JoinerAddress();
  const int modules = core::GetRulePluginCount();
  struct Offer {
    const char* what;
    int size;  // datagram bytes
    int32_t module, table, points, frames;
    int nameBytes;  // bytes of 'N' from the start of the name field; no terminator when 100
    bool listed;
    size_t nameLength;
  };
  const Offer offers[] = {
      {"datagram one byte short", 129, 0, 0, 0, 1, 4, false, 0},
      {"datagram exactly one packet", 130, 0, 0, 0, 1, 4, true, 4},
      {"datagram one byte long", 131, 0, 0, 0, 1, 4, false, 0},
      {"module -1", 130, -1, 0, 0, 1, 4, false, 0},
      {"module 0", 130, 0, 0, 0, 1, 4, true, 4},
      {"last module here", 130, modules - 1, 0, 0, 1, 4, true, 4},
      {"first module not here", 130, modules, 0, 0, 1, 4, false, 0},
      {"table -1", 130, 0, -1, 0, 1, 4, false, 0},
      {"table 0", 130, 0, 0, 0, 1, 4, true, 4},
      {"table 8", 130, 0, 8, 0, 1, 4, true, 4},
      {"table 9", 130, 0, 9, 0, 1, 4, false, 0},
      {"points -1", 130, 0, 0, -1, 1, 4, false, 0},
      {"points 0", 130, 0, 0, 0, 1, 4, true, 4},
      {"points at the limit", 130, 0, 0, core::kMaxPoints, 1, 4, true, 4},
      {"points past the limit", 130, 0, 0, core::kMaxPoints + 1, 1, 4, false, 0},
      {"frames 0", 130, 0, 0, 0, 0, 4, false, 0},
      {"frames 1", 130, 0, 0, 0, 1, 4, true, 4},
      {"frames at the limit", 130, 0, 0, 0, core::kMaxFrames, 4, true, 4},
      {"frames past the limit", 130, 0, 0, 0, core::kMaxFrames + 1, 4, false, 0},
      {"empty name", 130, 0, 0, 0, 1, 0, true, 0},
      {"name of 99 and its terminator", 130, 0, 0, 0, 1, 99, true, 99},
      {"name filling the field unterminated", 130, 0, 0, 0, 1, 100, true, 99},
  };
  for (const Offer& o : offers) {
    SCOPED_TRACE(o.what);
    core::TheClient.entries.clear();
    uint8_t info[core::kHostInfoBytes] = {};
    std::memset(info, 'N', static_cast<size_t>(o.nameBytes));
    core::PutInt(info, 100, o.module);
    core::PutInt(info, 104, o.table);
    core::PutInt(info, 108, o.points);
    core::PutInt(info, 112, o.frames);
    SendRaw(stranger, core::RM_HOST_NAME, info, sizeof info, joiner, o.size);
    for (int i = 0; i < 20 && core::TheClient.entries.empty(); ++i)
      core::TheClient.ClientSession(5);
    ASSERT_EQ(core::TheClient.entries.size(), o.listed ? 1u : 0u);
    if (o.listed) {
      EXPECT_EQ(std::strlen(core::TheClient.entries[0].info.Name), o.nameLength);
    }
  }

  // The list holds 64 hosts: the 64th sender is listed, the 65th is not.
  core::TheClient.entries.clear();
  uint8_t info[core::kHostInfoBytes] = {'H'};
  core::PutInt(info, 112, 1);
  for (uint32_t n = 0; n < 65; ++n) {
    int host = Stranger(kLoopback + 1 + n);
    SendRaw(host, core::RM_HOST_NAME, info, sizeof info, joiner);
    platform::CloseSocket(host);
    for (int i = 0; i < 20 && core::TheClient.entries.size() < std::min<size_t>(n + 1, 64); ++i) {
      core::TheClient.ClientSession(5);
    }
    ASSERT_EQ(core::TheClient.entries.size(), std::min<size_t>(n + 1, 64)) << "sender " << n + 1;
  }
  for (int i = 0; i < 10; ++i) core::TheClient.ClientSession(5);
  EXPECT_EQ(core::TheClient.entries.size(), 64u);

  // The name in a join request: cut to 99 at the field's end, a "1" added to
  // the host's own name within the same 99, and none at all taken as the
  // default.
  struct Request {
    const char* what;
    std::string name;
    bool terminated;
    std::string joinerName;
  };
  const std::string n99(99, 'J'), h99(99, 'T');
  const Request requests[] = {
      {"99 characters", n99, true, n99},
      {"unterminated field", std::string(core::kHostInfoBytes, 'J'), false, n99},
      {"the host's own name of 99", h99, true, std::string(98, 'T') + "1"},
      {"empty", "", true, "GameClient1"},
  };
  for (const Request& r : requests) {
    SCOPED_TRACE(r.what);
    core::TheServer.Close();
    ASSERT_TRUE(core::TheServer.Open(nullptr, port_, h99));
    std::memcpy(core::TheServer.info.Name, h99.c_str(), 100);
    uint8_t payload[core::kHostInfoBytes] = {};
    std::memcpy(payload, r.name.data(), std::min(r.name.size(), sizeof payload));
    int asker = Stranger();
    SendRaw(asker, core::RM_CONNECT, payload, sizeof payload, SocketAddress{kLoopback, port_});
    for (int i = 0; i < 50 && !core::TheServer.HasPeer(); ++i) core::TheServer.ServerSession(5);
    ASSERT_TRUE(core::TheServer.HasPeer());
    EXPECT_EQ(core::TheServer.joinerName, r.joinerName);
    platform::CloseSocket(asker);
  }
  platform::CloseSocket(stranger);
}

TEST(LobbyDatagram, ExactlyOnePacketAndLittleEndianWords) {
  uint8_t bytes[core::kPacketBytes + 1] = {};
  uint8_t payload[8];
  core::PutInt(payload, 0, -2);
  core::PutFloat(payload, 4, 1.5f);
  core::WriteDatagram(37, payload, 8, bytes);
  EXPECT_EQ(bytes[0], 37);
  EXPECT_EQ(bytes[1], 0);
  core::NetPacket p;
  const char* why = nullptr;
  ASSERT_TRUE(core::ReadDatagram(bytes, core::kPacketBytes, &p, &why));
  EXPECT_EQ(p.type, 37);
  EXPECT_EQ(core::PayloadInt(p.payload, 0), -2);
  EXPECT_EQ(core::PayloadFloat(p.payload, 4), 1.5f);
  EXPECT_FALSE(core::ReadDatagram(bytes, core::kPacketBytes - 1, &p, &why));
  EXPECT_FALSE(core::ReadDatagram(bytes, core::kPacketBytes + 1, &p, &why));
  EXPECT_FALSE(core::ReadDatagram(bytes, 0, &p, &why));
  EXPECT_EQ(platform::ParseDottedAddress("255.255.255.255"), 0xFFFFFFFFu);
}

}  // namespace
