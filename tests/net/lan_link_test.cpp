// The lobby between a host and a joiner in one process, on loopback only:
// the joiner broadcasts to 127.255.255.255, the host listens on a port of
// its own (suites run side by side, each on a free port). Every wait is a
// bounded loop of 10 ms lobby steps.
#include "core/lan_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "core/config_record.h"
#include "core/globals.h"
#include "core/rule_loader.h"

namespace {

namespace fs = std::filesystem;
using platform::SocketAddress;

constexpr uint32_t kLoopback = 0x7F000001u;

uint16_t FreePort() {
  int s = platform::OpenUdpSocket();
  platform::BindUdpSocket(s, SocketAddress{0, 0});
  const uint16_t port = platform::LocalAddress(s)->port;
  platform::CloseSocket(s);
  return port;
}

class LobbyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TARNVIK_BROADCAST", "127.255.255.255", 1);
    core::LoadRulePluginsFrom(fs::path(TARNVIK_RUN_DIR) / "Games");
    const fs::path folder = fs::path(TARNVIK_TEST_TMP) / "net_lobby";
    fs::create_directories(folder);
    std::strncpy(core::StartDirectory, folder.c_str(), sizeof(core::StartDirectory) - 1);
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

  uint16_t port_ = 0;
};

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
  ASSERT_TRUE(Step([&] { return Found(); }));
  // Gone without a word, as a program that was killed.
  platform::CloseSocket(core::TheServer.socket);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 400 && Found(); ++i) core::TheClient.ClientSession(10);
  const double gone = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(Found());
  EXPECT_GT(gone, 1.5);
  EXPECT_LT(gone, 3.5);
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
