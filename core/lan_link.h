// LAN lobby link: two copies of the program find each other and agree on a
// game over UDP. The host (TheServer) binds the lobby port and answers; the
// joiner (TheClient) broadcasts its name, lists the hosts that answer and
// asks one to join. After the join the same sockets carry the game's own
// messages (game/net_game.h).
//
// Who calls it, all on the main thread: the network screens tick the lobby
// once per frame (NetSessionTick, JoinHost); the game session sends and its
// receive thread reads the joined socket; StopClient/StopServer end it.
// The lobby steps are never called while a game's receive thread runs.
//
// Every datagram is outside input: ReadDatagram refuses anything that is not
// exactly one 130-byte packet, names are cut at their field and terminated,
// and a host's offer is checked against the loaded rule modules before it is
// listed or reaches the settings. Every refusal is a line in the network log.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/udp_socket.h"

namespace core {

// ---- Datagram ----

inline constexpr int kPacketBytes = 130;
inline constexpr int kPayloadBytes = 128;
inline constexpr int kHostInfoBytes = 116;
inline constexpr int kLanNameBytes = 100;  // 99 characters and the terminator
inline constexpr uint16_t kLanPort = 16688;

enum LobbyMessage : int16_t {
  RM_END_SESSION = 0,
  RM_CONNECT = 1,
  RM_HOST_NAME = 2,
  RM_HOST_IS_BUSY = 3,
};
// Types from here up are the game's own messages (game/net_game.h).
inline constexpr int16_t kFirstGameMessage = 4;
// The game's keep-alive: the joiner's first in-game message, sent as soon as
// the host accepts it. The host starts its game only on such a message.
inline constexpr int16_t kJoinConfirmMessage = 32;
// Seconds a host waits after the last join request of its accepted joiner
// for that joiner's first in-game message, before it waits for players
// again: as long as a joiner's table may take to load (the game's own
// limit for a peer that has not yet loaded, game/net_game.h).
inline constexpr float kJoinConfirmSeconds = 15.0f;

// One received datagram: the type and the 128 payload bytes.
struct NetPacket {
  int16_t type = 0;
  uint8_t payload[kPayloadBytes] = {};
};

// The one packet in `bytes`, or false with the reason (nothing else is
// ever accepted: a short or long datagram would leave old payload in use).
bool ReadDatagram(const uint8_t* bytes, int size, NetPacket* out, const char** why);
// The 130 bytes of a packet: type, then `length` payload bytes, zero after.
void WriteDatagram(int type, const void* payload, int length, uint8_t out[kPacketBytes]);

// Little-endian words of a payload.
int32_t PayloadInt(const uint8_t* payload, int offset);
float PayloadFloat(const uint8_t* payload, int offset);
void PutInt(uint8_t* payload, int offset, int32_t value);
void PutFloat(uint8_t* payload, int offset, float value);

// ---- Host offer ----

struct HostInfo {
  char Name[kLanNameBytes] = {};  // always terminated here
  int32_t RuleModule = 0;         // index into the loaded rule modules
  int32_t TableType = 0;          // 0..8
  int32_t Points = 0;             // 0: the game has no target score
  int32_t Frames = 1;
};
void WriteHostInfo(const HostInfo& info, uint8_t out[kHostInfoBytes]);
// Reads and checks an offer: the name is cut and terminated, the module must
// be loaded, the table 0..8, points 0..kMaxPoints, frames 1..kMaxFrames.
bool ReadHostInfo(const uint8_t* bytes, HostInfo* out, const char** why);
// The same checks of the game an offer names (module, table, points, frames);
// the game about to start is checked again with them, as the settings it
// is read from may have changed since.
bool CheckHostGame(const HostInfo& info, const char** why);
inline constexpr int32_t kMaxPoints = 9999;
inline constexpr int32_t kMaxFrames = 99;

// A name from the wire or a typed one, cut to 99 bytes at its first zero.
std::string LanName(const char* bytes, int room);

struct HostEntry {
  platform::SocketAddress address;
  HostInfo info;
  float age = 0.0f;  // seconds since its last answer
};

// ---- Endpoints ----

// Results of NetSession::Receive.
inline constexpr int kReceivedPacket = 1;   // a checked packet and its sender
inline constexpr int kReceivedRefused = 2;  // empty or of the wrong size (logged); only the sender
inline constexpr int kReceivedNothing = 0;
inline constexpr int kWaitFailed = -1;  // the wait for a datagram failed
inline constexpr int kReadFailed = -2;  // the read failed

// A lobby step reads what is waiting for at most this long after the first
// datagram, so that a burst neither piles up nor holds the frame.
inline constexpr int kLobbyDrainMs = 5;

class NetSession {
 public:
  virtual ~NetSession();
  // Sends type and payload as one packet; false when it could not be sent.
  bool SendTo(int type, const void* payload, int length, platform::SocketAddress to);
  // Waits at most timeoutMs for one datagram and reads it (kReceived...,
  // kWaitFailed, kReadFailed).
  int Receive(NetPacket* out, platform::SocketAddress* from, int timeoutMs);
  // The lobby's read: waits at most timeoutMs for a datagram, then reads
  // every one waiting, for at most kLobbyDrainMs; each checked packet goes
  // to handle, which answers false to leave the rest for the game. False
  // (with the error logged) when the wait or a read failed.
  using PacketHandler = std::function<bool(const NetPacket&, platform::SocketAddress)>;
  bool ReadWaiting(int timeoutMs, const char* waitError, const char* readError,
                   const PacketHandler& handle);

  uint8_t stateA = 0, stateB = 0, stateC = 0;
  int socket = platform::kNoSocket;
  std::string firstName, secondName;
  platform::SocketAddress firstAddress, secondAddress;
  std::vector<HostEntry> entries;
};

class UdpClient : public NetSession {
 public:
  // Opens an unbound socket with broadcasting on; own name := name.
  bool Open(const std::string& name, uint16_t port);
  bool BroadcastHostName();
  // One lobby step; false on a socket error.
  bool ClientSession(int timeoutMs = 10);
  void Close();
  bool SendToServer(int type, const void* payload, int length);
  bool Joined() const { return stateB != 0; }
  // Gives up asking the chosen host (Escape, or no answer in time) and tells
  // it, so that a host that did accept waits for players again.
  void CancelJoin();
  // Handles one lobby datagram; false once joined (the rest is the game's).
  bool HandleLobbyPacket(const NetPacket& packet, platform::SocketAddress from);

  // The host chosen with Join; the acceptance counts only from it.
  bool joinAsked = false;
  // Its offer as listed when the join began: the list ages while this side
  // waits for the answer, the offer must not.
  HostInfo chosen;
  bool chosenKnown = false;
  // The host's offer as accepted (names terminated, values checked).
  HostInfo accepted;
  // Set by the acceptance: the game may start.
  bool justJoined = false;
};

class UdpServer : public NetSession {
 public:
  bool Open(const char* address, uint16_t port, const std::string& ownName);
  bool ServerSession(int timeoutMs = 10);
  void Close();
  bool SendToPeer(int type, const void* payload, int length);
  bool Listening() const { return stateB != 0; }
  // A joiner was accepted; until it confirms, the host still only waits.
  bool HasPeer() const { return stateC != 0; }
  // The accepted joiner sent its first in-game message: the game may start.
  bool PeerConfirmed() const { return HasPeer() && peerConfirmed; }
  // Handles one lobby datagram; false once the peer confirmed.
  bool HandleLobbyPacket(const NetPacket& packet, platform::SocketAddress from);

  HostInfo info;
  std::string joinerName;  // the peer's name as it asked, "1" added on a clash
  // Seconds after the peer's last join request without its first in-game
  // message before the host waits for players again (tests shorten it).
  float confirmLimit = kJoinConfirmSeconds;

 private:
  // The accepted joiner is let go: the host listens for players again.
  void DropPendingPeer(const std::string& why);
  bool peerConfirmed = false;
  std::chrono::steady_clock::time_point lastRequest;
};

extern UdpClient TheClient;
extern UdpServer TheServer;
// 0 the local player joined, 1 hosts.
extern int32_t NetRole;

// The lobby port: 16688, or the TARNVIK_LAN_PORT setting (tests run suites
// side by side, each on its own port).
uint16_t LanPort();

// ---- Lobby steps (main thread) ----

bool InitWinsock();
// Joiner: opens TheClient with NameNetOwn of the settings.
bool StartClient();
// Host: opens TheServer on the lobby port with NameNetOwn of the settings;
// the caller fills its HostInfo once it is open.
bool StartServer();
void StopClient();
void StopServer();
// A lobby or game link is open: a partner may be waiting on this side.
bool LinkOpen();
// One lobby step of the role: 1 go on, 0 the session failed and was closed.
int NetSessionTick();
// The joiner's request to the chosen host (TheClient.secondAddress), then
// one receive step; 1.
int JoinHost(const std::string& ownName);

// The joiner accepted by the host writes the names and the host's game into
// the settings; the host does the same with the joiner's name. False when
// the settings cannot be written.
bool StoreJoinedSettings(bool host);

}  // namespace core
