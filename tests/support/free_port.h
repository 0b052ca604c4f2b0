#pragma once
// A UDP port that no socket holds now, for the lobby of one test: suites run
// side by side, each on its own port.

#include <cstdint>

#include "platform/net/udp_socket.h"

namespace test_support {

inline uint16_t FreePort() {
  int s = platform::OpenUdpSocket();
  // Bound on every address, as the host binds it; nothing is sent.
  platform::BindUdpSocket(s, platform::SocketAddress{0, 0});
  const uint16_t port = platform::LocalAddress(s)->port;
  platform::CloseSocket(s);
  return port;
}

}  // namespace test_support
