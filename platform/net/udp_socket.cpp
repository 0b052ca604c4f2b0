/*
 * Wraps the IPv4 datagram calls, converting between host and network byte order at the edge in
 * ToSockaddr and FromSockaddr. A socket from OpenUdpSocket can be bound and given the broadcast
 * option, then used to send and receive until CloseSocket resets the caller's variable. Sending
 * and receiving pass MSG_DONTWAIT, so waiting for data is left to WaitForDatagram. The text
 * helpers produce the same host-order numbers that SocketAddress holds.
 */
#include "platform/net/udp_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

sockaddr_in ToSockaddr(SocketAddress address) {
  sockaddr_in out;
  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  out.sin_addr.s_addr = htonl(address.ip);
  out.sin_port = htons(address.port);
  return out;
}

SocketAddress FromSockaddr(const sockaddr_in& in) {
  return SocketAddress{ntohl(in.sin_addr.s_addr), ntohs(in.sin_port)};
}

}  // namespace

int OpenUdpSocket() {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  return fd < 0 ? kNoSocket : fd;
}

bool BindUdpSocket(int socket, SocketAddress local) {
  if (socket < 0) {
    return false;
  }
  sockaddr_in address = ToSockaddr(local);
  return ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

std::optional<SocketAddress> LocalAddress(int socket) {
  sockaddr_in address;
  socklen_t length = sizeof address;
  if (socket < 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      address.sin_family != AF_INET) {
    return std::nullopt;
  }
  return FromSockaddr(address);
}

bool SetBroadcast(int socket, bool on) {
  // The socket option is an int, so the bool is widened before its address is passed.
  int value = on ? 1 : 0;
  return socket >= 0 && ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0;
}

std::optional<bool> GetBroadcast(int socket) {
  int value = 0;
  socklen_t length = sizeof value;
  if (socket < 0 || ::getsockopt(socket, SOL_SOCKET, SO_BROADCAST, &value, &length) != 0) {
    return std::nullopt;
  }
  return value != 0;
}

int SendDatagram(int socket, const void* data, size_t size, SocketAddress to) {
  if (socket < 0 || (size > 0 && data == nullptr)) {
    return -1;
  }
  sockaddr_in address = ToSockaddr(to);
  ssize_t sent;
  do {
    // MSG_NOSIGNAL turns a possible SIGPIPE into an error return. A full send buffer gives -1
    // instead of a wait, while an interrupted call is repeated.
    sent = ::sendto(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT,
                    reinterpret_cast<sockaddr*>(&address), sizeof address);
  } while (sent < 0 && errno == EINTR);
  return sent < 0 ? -1 : static_cast<int>(sent);
}

int ReceiveDatagram(int socket, void* buffer, size_t size, SocketAddress* from) {
  if (socket < 0 || (size > 0 && buffer == nullptr)) {
    return -1;
  }
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  socklen_t length = sizeof address;
  ssize_t got;
  do {
    got = ::recvfrom(socket, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address),
                     &length);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    // An empty datagram is a valid result of 0, so "nothing waiting" needs a code of its own,
    // apart from real errors.
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? kNoDatagram : -1;
  }
  if (from) {
    *from = FromSockaddr(address);
  }
  return static_cast<int>(got);
}

int WaitForDatagram(int socket, int timeoutMs) {
  if (socket < 0) {
    return -1;
  }
  pollfd entry{socket, POLLIN, 0};
  int ready;
  do {
    // poll takes a negative timeout as "wait forever", so it is changed to 0, a single look.
    ready = ::poll(&entry, 1, timeoutMs < 0 ? 0 : timeoutMs);
  } while (ready < 0 && errno == EINTR);
  // POLLNVAL means the descriptor is not open. Other conditions such as POLLERR count as ready,
  // leaving the next receive to report them.
  if (ready < 0 || (ready > 0 && (entry.revents & POLLNVAL))) {
    return -1;
  }
  return ready > 0 ? 1 : 0;
}

void CloseSocket(int& socket) {
  if (socket >= 0) {
    ::close(socket);
  }
  socket = kNoSocket;
}

std::optional<uint32_t> ParseDottedAddress(std::string_view text) {
  uint32_t ip = 0;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') {
        return std::nullopt;
      }
      ++at;
    }
    size_t digits = 0;
    unsigned value = 0;
    // At most three digits are taken, so value stays below 1000. In "1234.0.0.1" the 4 then stands
    // where a dot is expected, and the text is rejected.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
      value = value * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || value > 255) {
      return std::nullopt;
    }
    ip = (ip << 8) | value;
  }
  if (at != text.size()) {
    return std::nullopt;
  }
  return ip;
}

std::string DottedAddress(uint32_t ip) {
  return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." +
         std::to_string((ip >> 8) & 255) + "." + std::to_string(ip & 255);
}

std::optional<uint32_t> ResolveHostAddress(std::string_view name) {
  if (auto dotted = ParseDottedAddress(name)) {
    return dotted;
  }
  std::string host(name);
  // 253 is the longest DNS name in text form. An embedded zero byte would cut the name short in
  // c_str() and look up a different host.
  if (host.empty() || host.size() > 253 || host.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
    return std::nullopt;
  }
  uint32_t ip = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  ::freeaddrinfo(found);
  return ip;
}

uint32_t BroadcastAddress() {
  // A setting that does not parse is ignored and the default is used.
  if (const char* setting = std::getenv("TARNVIK_BROADCAST")) {
    if (auto ip = ParseDottedAddress(setting)) {
      return *ip;
    }
  }
  return 0xFFFFFFFFu;
}

}  // namespace platform
