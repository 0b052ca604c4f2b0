// UDP sockets on loopback only: 127.0.0.1 and the loopback broadcast
// address 127.255.255.255. Nothing is sent anywhere else.
#include "platform/net/udp_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using platform::SocketAddress;

constexpr uint32_t kLoopback = 0x7F000001u;
constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFFu;

// The socket is opened by the member initialiser and closed by the destructor, so a test that
// leaves early through a failed ASSERT still releases it. Don't copy a guard: both copies would
// hold the same descriptor number.
struct SocketGuard {
  int fd = platform::OpenUdpSocket();
  ~SocketGuard() { platform::CloseSocket(fd); }
};

// A socket bound to a free port on `ip`; its address in *bound.
void BindFree(SocketGuard& s, uint32_t ip, SocketAddress* bound) {
  // ASSERT needs a function returning void, and a failure here ends this helper but not the test
  // that called it.
  ASSERT_NE(s.fd, platform::kNoSocket);
  // Port 0 asks the system for a free port, so tests running side by side don't collide. The
  // chosen number must then be read back with LocalAddress.
  ASSERT_TRUE(platform::BindUdpSocket(s.fd, SocketAddress{ip, 0}));
  auto local = platform::LocalAddress(s.fd);
  ASSERT_TRUE(local.has_value());
  ASSERT_NE(local->port, 0);
  *bound = SocketAddress{kLoopback, local->port};
}

TEST(UdpSocket, ClosedSocketIsMinusOneAndRefusesEverything) {
  int fd = platform::OpenUdpSocket();
  ASSERT_GE(fd, 0);
  // CloseSocket writes -1 back through its argument. That makes the second call below harmless,
  // since the old number may by then belong to another descriptor.
  platform::CloseSocket(fd);
  EXPECT_EQ(fd, -1);
  platform::CloseSocket(fd);  // twice is harmless
  EXPECT_EQ(fd, -1);
  char byte = 0;
  EXPECT_EQ(platform::SendDatagram(fd, &byte, 1, SocketAddress{kLoopback, 9}), -1);
  EXPECT_EQ(platform::ReceiveDatagram(fd, &byte, 1, nullptr), -1);
  // -1 reports failure, which callers must keep apart from 0, the result for a timeout.
  EXPECT_EQ(platform::WaitForDatagram(fd, 0), -1);
  EXPECT_FALSE(platform::SetBroadcast(fd, true));
  EXPECT_FALSE(platform::GetBroadcast(fd).has_value());
  EXPECT_FALSE(platform::BindUdpSocket(fd, SocketAddress{kLoopback, 0}));
}

TEST(UdpSocket, DatagramArrivesWithItsSender) {
  SocketGuard receiver, sender;
  SocketAddress to, from;
  BindFree(receiver, kLoopback, &to);
  BindFree(sender, kLoopback, &from);

  char buffer[130];
  // Receiving doesn't block: with nothing queued it returns kNoDatagram at once. This has to run
  // before the first send.
  EXPECT_EQ(platform::ReceiveDatagram(receiver.fd, buffer, sizeof buffer, nullptr),
            platform::kNoDatagram);
  EXPECT_EQ(platform::WaitForDatagram(receiver.fd, 0), 0);

  // sizeof counts the terminating zero, so 12 letters travel as 13 bytes and the received buffer
  // can be compared as a string.
  const char message[] = "RM_HOST_NAME";
  ASSERT_EQ(platform::SendDatagram(sender.fd, message, sizeof message, to),
            static_cast<int>(sizeof message));
  // The 5000 ms are an upper bound for a busy machine; the wait ends as soon as a datagram is
  // there.
  ASSERT_EQ(platform::WaitForDatagram(receiver.fd, 5000), 1);
  SocketAddress got;
  ASSERT_EQ(platform::ReceiveDatagram(receiver.fd, buffer, sizeof buffer, &got),
            static_cast<int>(sizeof message));
  EXPECT_STREQ(buffer, message);
  EXPECT_EQ(got, from);
}

TEST(UdpSocket, LongDatagramIsCutToTheBufferAndEmptyOneReadsAsZero) {
  SocketGuard receiver, sender;
  SocketAddress to, from;
  BindFree(receiver, kLoopback, &to);
  BindFree(sender, kLoopback, &from);

  char big[400];
  std::memset(big, 'x', sizeof big);
  ASSERT_EQ(platform::SendDatagram(sender.fd, big, sizeof big, to), 400);
  ASSERT_EQ(platform::WaitForDatagram(receiver.fd, 5000), 1);
  char buffer[131];
  // A guard byte just past the 130 bytes offered: a receive that wrote beyond its limit would
  // overwrite the 'G'.
  buffer[130] = 'G';
  EXPECT_EQ(platform::ReceiveDatagram(receiver.fd, buffer, 130, nullptr), 130);
  EXPECT_EQ(buffer[130], 'G');

  // An empty datagram is a real one: the wait reports 1 and the receive returns 0, while an empty
  // queue gives kNoDatagram. Reading 0 here also shows that the 270 bytes cut from the long
  // datagram were dropped, not kept for the next call.
  ASSERT_EQ(platform::SendDatagram(sender.fd, nullptr, 0, to), 0);
  ASSERT_EQ(platform::WaitForDatagram(receiver.fd, 5000), 1);
  EXPECT_EQ(platform::ReceiveDatagram(receiver.fd, buffer, 130, nullptr), 0);
  EXPECT_EQ(platform::ReceiveDatagram(receiver.fd, buffer, 130, nullptr), platform::kNoDatagram);
}

TEST(UdpSocket, WaitEndsAfterItsTimeout) {
  SocketGuard receiver;
  SocketAddress to;
  BindFree(receiver, kLoopback, &to);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::WaitForDatagram(receiver.fd, 50), 0);
  auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound is 5 ms under the requested 50 to allow for timer rounding; the upper one
  // catches a wait that hangs.
  EXPECT_GE(waited, std::chrono::milliseconds(45));
  EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST(UdpSocket, BroadcastNeedsTheFlagAndReachesAnyAddressListener) {
  SocketGuard host, joiner;
  SocketAddress hostAddress, joinerAddress;
  BindFree(host, 0, &hostAddress);  // every local address, as the host binds
  BindFree(joiner, kLoopback, &joinerAddress);
  // Just the host's port is used; the address part is replaced by the broadcast address.
  SocketAddress broadcast{kLoopbackBroadcast, hostAddress.port};
  const char name[] = "Ann";

  EXPECT_EQ(platform::GetBroadcast(joiner.fd), std::optional<bool>(false));
  // This must come before SetBroadcast: it shows that the flag starts off and that the system
  // refuses a broadcast without it.
  EXPECT_EQ(platform::SendDatagram(joiner.fd, name, sizeof name, broadcast), -1);

  ASSERT_TRUE(platform::SetBroadcast(joiner.fd, true));
  EXPECT_EQ(platform::GetBroadcast(joiner.fd), std::optional<bool>(true));
  ASSERT_EQ(platform::SendDatagram(joiner.fd, name, sizeof name, broadcast),
            static_cast<int>(sizeof name));
  ASSERT_EQ(platform::WaitForDatagram(host.fd, 5000), 1);
  char buffer[130];
  SocketAddress from;
  ASSERT_EQ(platform::ReceiveDatagram(host.fd, buffer, sizeof buffer, &from),
            static_cast<int>(sizeof name));
  EXPECT_STREQ(buffer, name);
  EXPECT_EQ(from.port, joinerAddress.port);

  // The answer goes back to the sender's address.
  ASSERT_EQ(platform::SendDatagram(host.fd, "ok", 2, from), 2);
  ASSERT_EQ(platform::WaitForDatagram(joiner.fd, 5000), 1);
  // "ok" was sent without its terminating zero, so the length is compared and not the text.
  EXPECT_EQ(platform::ReceiveDatagram(joiner.fd, buffer, sizeof buffer, nullptr), 2);
}

TEST(UdpSocket, DottedAddresses) {
  struct Case {
    const char* text;
    bool ok;
    // Not compared when `ok` is false.
    uint32_t ip;
  };
  const Case cases[] = {
      {"255.255.255.255", true, 0xFFFFFFFFu},
      {"127.0.0.1", true, kLoopback},
      {"0.0.0.0", true, 0},
      {"10.1.2.3", true, 0x0A010203u},
      {"256.0.0.1", false, 0},
      {"1.2.3", false, 0},
      {"1.2.3.4.5", false, 0},
      {"1.2.3.4 ", false, 0},
      {"", false, 0},
      {"a.b.c.d", false, 0},
      {"1..2.3", false, 0},
      {"0001.2.3.4", false, 0},
      {"-1.2.3.4", false, 0},
  };
  for (const Case& c : cases) {
    auto ip = platform::ParseDottedAddress(c.text);
    EXPECT_EQ(ip.has_value(), c.ok) << c.text;
    // Testing `ip` as well keeps a wrongly refused address from being dereferenced; the EXPECT
    // above has already reported it.
    if (c.ok && ip) {
      EXPECT_EQ(*ip, c.ip) << c.text;
      // The accepted texts have no leading zeros, so turning the number back into text must give
      // exactly the same string.
      EXPECT_EQ(platform::DottedAddress(*ip), c.text);
    }
  }
  EXPECT_EQ(platform::ResolveHostAddress("127.0.0.1"), std::optional<uint32_t>(kLoopback));
  EXPECT_EQ(platform::ResolveHostAddress("localhost"), std::optional<uint32_t>(kLoopback));
}

TEST(UdpSocket, BroadcastAddressComesFromTheSetting) {
  const char* saved = std::getenv("TARNVIK_BROADCAST");
  // Copied because a later setenv or unsetenv may invalidate the pointer from getenv. `saved` is
  // afterwards used just to tell set from unset.
  std::string keep = saved ? saved : "";
  struct Case {
    const char* setting;  // nullptr: unset
    uint32_t ip;
  };
  const Case cases[] = {
      {nullptr, 0xFFFFFFFFu},          {"127.255.255.255", kLoopbackBroadcast},
      {"192.168.1.255", 0xC0A801FFu},  {"", 0xFFFFFFFFu},
      {"not an address", 0xFFFFFFFFu}, {"300.1.1.1", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    if (c.setting) {
      setenv("TARNVIK_BROADCAST", c.setting, 1);
    } else {
      unsetenv("TARNVIK_BROADCAST");
    }
    // The variable has to be read on each call, as it changes between cases. Unset, empty and
    // malformed settings all fall back to 255.255.255.255. EXPECT rather than ASSERT lets the loop
    // finish, so the restoring code below is reached.
    EXPECT_EQ(platform::BroadcastAddress(), c.ip) << (c.setting ? c.setting : "(unset)");
  }
  // An empty value and an unset variable are different states, and each is put back as it was
  // found.
  if (saved) {
    setenv("TARNVIK_BROADCAST", keep.c_str(), 1);
  } else {
    unsetenv("TARNVIK_BROADCAST");
  }
}

}  // namespace
