#pragma once
// UDP datagrams over IPv4 for the LAN link. A socket is a plain int; a
// closed or failed socket is kNoSocket (-1), never 0, so a zero-filled
// record never names standard input. Addresses and ports are in host byte
// order. Nothing here blocks for longer than the caller asks.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

constexpr int kNoSocket = -1;

struct SocketAddress {
  uint32_t ip = 0;  // host order; 0 = any
  uint16_t port = 0;
  bool operator==(const SocketAddress&) const = default;
};

// A new UDP socket, or kNoSocket.
int OpenUdpSocket();
// Binds to `local` (ip 0 = every local address, port 0 = any free port).
bool BindUdpSocket(int socket, SocketAddress local);
// The address the socket is bound to (after a bind or a first send).
std::optional<SocketAddress> LocalAddress(int socket);
bool SetBroadcast(int socket, bool on);
// The broadcast option as the socket has it; nullopt on an error.
std::optional<bool> GetBroadcast(int socket);

// Sends one datagram; the number of bytes sent, or -1.
int SendDatagram(int socket, const void* data, size_t size, SocketAddress to);

constexpr int kNoDatagram = -2;
// Reads one waiting datagram into buffer (a longer one is cut to size) and
// its sender. Returns the bytes read (0 for an empty datagram), kNoDatagram
// when nothing is waiting, or -1 on an error. Never blocks.
int ReceiveDatagram(int socket, void* buffer, size_t size, SocketAddress* from);

// Waits at most timeoutMs (0 = just look) for a datagram: 1 one is waiting,
// 0 none came, -1 error (also for kNoSocket).
int WaitForDatagram(int socket, int timeoutMs);

// Closes the socket and sets it to kNoSocket; a closed one is left alone.
void CloseSocket(int& socket);

// "a.b.c.d" with four decimal parts of 0..255; nothing else.
std::optional<uint32_t> ParseDottedAddress(std::string_view text);
std::string DottedAddress(uint32_t ip);
// A dotted address, else the first IPv4 address of a host name.
std::optional<uint32_t> ResolveHostAddress(std::string_view name);

// Where broadcasts go: the TARNVIK_BROADCAST setting when it holds a dotted
// address, else 255.255.255.255. Tests set it to 127.255.255.255.
uint32_t BroadcastAddress();

}  // namespace platform
