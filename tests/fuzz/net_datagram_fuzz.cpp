// Any bytes as a datagram of the LAN link: the lobby's reader and offer
// check, both lobby endpoints' handling of it, then the in-game check for
// both roles. What is accepted must be safe to apply: ball and pocket
// numbers inside the arrays, floats finite; the lobby's lists stay bounded
// and its names terminated.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/lan_link.h"
#include "game/net_game.h"

namespace core {
// The offer check asks how many rule modules are loaded: four here.
int GetRulePluginCount() { return 4; }
}  // namespace core

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the ball count of the game the datagram meets, and
  // with its top bit, whether the rest is taken as it is or padded to one
  // packet (so that the message checks are reached from short inputs too).
  const int32_t ballCount = 1 + (data[0] & 0x7F) % 22;
  uint8_t padded[core::kPacketBytes] = {};
  const uint8_t* bytes = data + 1;
  size_t length = size - 1;
  if (data[0] & 0x80) {
    std::memcpy(padded, data + 1, length < sizeof padded ? length : sizeof padded);
    bytes = padded;
    length = sizeof padded;
  }
  core::NetPacket packet;
  const char* why = nullptr;
  if (!core::ReadDatagram(bytes, static_cast<int>(length), &packet, &why)) return 0;
  if (length != core::kPacketBytes) __builtin_trap();

  core::HostInfo offer;
  if (core::ReadHostInfo(packet.payload, &offer, &why)) {
    if (std::strlen(offer.Name) >= static_cast<size_t>(core::kLanNameBytes)) __builtin_trap();
    if (offer.RuleModule < 0 || offer.RuleModule >= 4 || offer.TableType < 0 || offer.TableType > 8) __builtin_trap();
  }

  // The lobby endpoints, without sockets (their answers go nowhere): a
  // joiner that asked the sender, then a host that already met that sender
  // in one of three states, so that each branch of the handlers is reached.
  const platform::SocketAddress sender{0x7F000001u, core::kLanPort};
  {
    core::UdpClient joiner;
    joiner.stateA = 1;
    joiner.firstName = "Guest";
    joiner.secondAddress = sender;
    joiner.joinAsked = (data[0] & 1) != 0;
    joiner.chosenKnown = (data[0] & 2) != 0;
    for (int i = 0; i < 70; ++i) {
      joiner.HandleLobbyPacket(packet,
                               platform::SocketAddress{0x7F000001u + static_cast<uint32_t>(i), 1});
    }
    joiner.HandleLobbyPacket(packet, sender);
    if (joiner.entries.size() > 64) __builtin_trap();
    for (const core::HostEntry& e : joiner.entries) {
      if (std::strlen(e.info.Name) >= static_cast<size_t>(core::kLanNameBytes)) __builtin_trap();
    }
    if (joiner.secondName.size() >= static_cast<size_t>(core::kLanNameBytes)) __builtin_trap();
    if (joiner.firstName.size() >= static_cast<size_t>(core::kLanNameBytes)) __builtin_trap();
  }
  {
    core::UdpServer host;
    host.stateB = 1;
    std::memcpy(host.info.Name, "Host", 5);
    const int state = (data[0] >> 2) % 3;  // 0 waiting, 1 sender accepted, 2 sender playing
    if (state > 0) {
      core::NetPacket ask;
      ask.type = core::RM_CONNECT;
      host.HandleLobbyPacket(ask, sender);
      if (!host.HasPeer()) __builtin_trap();
    }
    if (state > 1) {
      core::NetPacket alive;
      alive.type = core::kJoinConfirmMessage;
      host.HandleLobbyPacket(alive, sender);
      if (!host.PeerConfirmed()) __builtin_trap();
    }
    for (int i = 0; i < 70; ++i) {
      host.HandleLobbyPacket(packet,
                             platform::SocketAddress{0x7F000002u + static_cast<uint32_t>(i), 1});
    }
    host.HandleLobbyPacket(packet, sender);
    if (host.entries.size() > 64) __builtin_trap();
    if (host.joinerName.size() >= static_cast<size_t>(core::kLanNameBytes)) __builtin_trap();
    // Only the peer's in-game message confirms it; nothing takes it back.
    if (state == 2 && !host.PeerConfirmed()) __builtin_trap();
    if (host.PeerConfirmed() && !(host.firstAddress == sender)) __builtin_trap();
  }

  for (int32_t role = 0; role < 2; ++role) {
    const game::NetCheckContext context{role, ballCount, 29.0f};
    if (!game::CheckGameMessage(packet, context, &why)) continue;
    const uint8_t* p = packet.payload;
    switch (packet.type) {
      case game::RM_BALL_STATE: {
        const int32_t b = core::PayloadInt(p, 100);
        if (b < 0 || b >= ballCount) __builtin_trap();
        for (int i = 0; i < 25; ++i) {
          if (!std::isfinite(core::PayloadFloat(p, 4 * i))) __builtin_trap();
        }
        break;
      }
      case game::RM_BALL_AT_REST: {
        const int32_t b = core::PayloadInt(p, 28);
        if (b < 0 || b > ballCount) __builtin_trap();
        const int32_t pocket = core::PayloadInt(p, 24);
        if (b < ballCount && (pocket < -1 || pocket > 5)) __builtin_trap();
        break;
      }
      case game::RM_NOMINATION: {
        const int32_t kind = core::PayloadInt(p, 0), n = core::PayloadInt(p, 4);
        if (kind == 1 && (n < 0 || n >= ballCount)) __builtin_trap();
        if (kind == 2 && (n < 0 || n > 5)) __builtin_trap();
        if (kind != 1 && kind != 2) __builtin_trap();
        break;
      }
      case game::RM_STROKE:
        if (core::PayloadInt(p, 4) != 12) __builtin_trap();
        break;
      case game::RM_AIM_STATE:
        if (!(core::PayloadFloat(p, 112) > 0.0f)) __builtin_trap();
        break;
      default:
        break;
    }
  }
  return 0;
}
