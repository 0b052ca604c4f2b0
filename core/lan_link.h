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

#include <cstdint>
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

class NetSession {
 public:
  virtual ~NetSession();
  // Sends type and payload as one packet; false when it could not be sent.
  bool SendTo(int type, const void* payload, int length, platform::SocketAddress to);
  // Waits at most timeoutMs for one datagram and reads it: 1 a checked
  // packet and its sender, 2 a datagram of the wrong size (logged; only its
  // sender is given), 0 nothing, -1 an error of the socket.
  int Receive(NetPacket* out, platform::SocketAddress* from, int timeoutMs);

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

  // The host chosen with Join; the acceptance counts only from it.
  bool joinAsked = false;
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
  bool HasPeer() const { return stateC != 0; }

  HostInfo info;
  std::string joinerName;  // the peer's name as it asked, "1" added on a clash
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
// Host: opens TheServer on the lobby port with its filled-in HostInfo.
bool StartServer();
void StopClient();
void StopServer();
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
