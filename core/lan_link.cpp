/*
 * Runs the LAN lobby over UDP: a joiner broadcasts a search, hosts answer with their game, the
 * joiner asks one of them and that host accepts. NetSession sends and reads fixed-size packets,
 * while UdpClient and UdpServer supply the handlers that move each side through the lobby. A
 * handler returns false to stop reading, so that later packets stay in the socket queue.
 * NetSessionTick steps the side that NetRole selects, and StoreJoinedSettings then writes the
 * agreed names and game to the settings file.
 */
#include "core/lan_link.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/config_record.h"
#include "core/net_log.h"
#include "core/rule_loader.h"
#include "core/value_types.h"

namespace core {

UdpClient TheClient;
UdpServer TheServer;
// 0 steps the joiner and 1 the host; with any other value NetSessionTick does nothing and returns
// 1.
int32_t NetRole = 0;

namespace {

Timer NetTimer;
// Seconds a host stays listed after its last answer; each valid answer sets the age back to zero.
constexpr float kHostEntryLife = 2.0f;
// Hosts a joiner lists, joiners a host keeps: room for any real LAN, and a
// flood of invented senders cannot grow either list without end.
constexpr size_t kMaxHostEntries = 64;
// For messages that carry no data. WriteDatagram zero-fills the packet, so this and a null payload
// send the same bytes.
const uint8_t kZeroes[16] = {};

void Log(const std::string& line) { NetLogLine(line); }

std::string Where(platform::SocketAddress a) {
  return platform::DottedAddress(a.ip) + ":" + std::to_string(a.port);
}

// Compares the IP only, so one machine has one entry whatever port it sends from. The pointer is
// into the vector and dies with the next insertion or removal.
HostEntry* FindEntry(std::vector<HostEntry>& entries, platform::SocketAddress a) {
  for (HostEntry& e : entries) {
    if (e.address.ip == a.ip) return &e;
  }
  return nullptr;
}

// Stopping at the first match is enough, because entries are added only when FindEntry finds none
// for that IP.
void RemoveEntry(std::vector<HostEntry>& entries, platform::SocketAddress a) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].address.ip == a.ip) {
      entries.erase(entries.begin() + static_cast<long>(i));
      return;
    }
  }
}

void RemoveOld(std::vector<HostEntry>& entries) {
  std::vector<HostEntry> kept;
  for (const HostEntry& e : entries) {
    // An age of exactly 2.0 still stays; the order of the list is kept.
    if (!(e.age > kHostEntryLife)) kept.push_back(e);
  }
  entries.swap(kept);
}

// Two players of one name would not tell their lines apart.
std::string Distinct(const std::string& name, const std::string& other) {
  if (name != other) return name;
  // The cut leaves room for the added digit and a terminator within kLanNameBytes. Two players
  // called "Anna" become "Anna" and "Anna1".
  std::string out = name.substr(0, kLanNameBytes - 2);
  return out + "1";
}

}  // namespace

// ---- Datagram ----

bool ReadDatagram(const uint8_t* bytes, int size, NetPacket* out, const char** why) {
  // Only a datagram of exactly kPacketBytes is taken. On refusal *out is untouched and *why points
  // to a string literal, which nobody frees.
  const char* reason = nullptr;
  if (bytes == nullptr || size < kPacketBytes) {
    reason = "short datagram";
  } else if (size > kPacketBytes) {
    reason = "long datagram";
  }
  if (reason != nullptr) {
    if (why) *why = reason;
    return false;
  }
  // The type is a signed 16-bit number, low byte first: 0x2C 0x01 gives 44 + 256 = 300.
  out->type = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
  std::memcpy(out->payload, bytes + 2, kPayloadBytes);
  return true;
}

void WriteDatagram(int type, const void* payload, int length, uint8_t out[kPacketBytes]) {
  // Every packet goes out at full size, so the unused tail is zeroed and never carries leftover
  // stack bytes; a payload that is too long is cut.
  std::memset(out, 0, kPacketBytes);
  out[0] = static_cast<uint8_t>(type & 0xFF);
  out[1] = static_cast<uint8_t>((type >> 8) & 0xFF);
  if (payload != nullptr && length > 0) {
    std::memcpy(out + 2, payload, static_cast<size_t>(length < kPayloadBytes ? length : kPayloadBytes));
  }
}

// Shifts make the result independent of alignment and of the machine's byte order. The widening to
// unsigned comes first because a byte shifted by 24 could overflow an int. The caller must see
// that offset + 3 lies inside the buffer.
int32_t PayloadInt(const uint8_t* p, int offset) {
  const uint32_t v = static_cast<uint32_t>(p[offset]) | (static_cast<uint32_t>(p[offset + 1]) << 8) |
                     (static_cast<uint32_t>(p[offset + 2]) << 16) | (static_cast<uint32_t>(p[offset + 3]) << 24);
  return static_cast<int32_t>(v);
}

float PayloadFloat(const uint8_t* p, int offset) {
  const uint32_t bits = static_cast<uint32_t>(PayloadInt(p, offset));
  float f;
  // Copies the bit pattern; a cast would convert the number instead. 1.0f travels as 00 00 80 3F.
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void PutInt(uint8_t* p, int offset, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  // Low byte first, the mirror of PayloadInt: 300 is written as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) p[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutFloat(uint8_t* p, int offset, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutInt(p, offset, static_cast<int32_t>(bits));
}

// Reads at most room bytes, so the source need not be terminated. The result is at most
// kLanNameBytes - 1 long and thus fits a zeroed name field with its terminator.
std::string LanName(const char* bytes, int room) {
  int n = 0;
  const int limit = room < kLanNameBytes - 1 ? room : kLanNameBytes - 1;
  while (n < limit && bytes[n] != 0) ++n;
  std::string name(bytes, static_cast<size_t>(n));
  // Control bytes would only garble the list and the labels.
  for (char& c : name) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, and
    // national letters would turn into '?'.
    if (static_cast<unsigned char>(c) < 32) c = '?';
  }
  return name;
}

// The offsets 100 to 112 are the wire layout and must match ReadHostInfo. The block is zeroed
// first, which also terminates the name.
void WriteHostInfo(const HostInfo& info, uint8_t out[kHostInfoBytes]) {
  std::memset(out, 0, kHostInfoBytes);
  const std::string name = LanName(info.Name, kLanNameBytes);
  std::memcpy(out, name.data(), name.size());
  PutInt(out, 100, info.RuleModule);
  PutInt(out, 104, info.TableType);
  PutInt(out, 108, info.Points);
  PutInt(out, 112, info.Frames);
}

bool ReadHostInfo(const uint8_t* bytes, HostInfo* out, const char** why) {
  HostInfo info;
  const std::string name = LanName(reinterpret_cast<const char*>(bytes), kLanNameBytes);
  std::memcpy(info.Name, name.data(), name.size());
  info.RuleModule = PayloadInt(bytes, 100);
  info.TableType = PayloadInt(bytes, 104);
  info.Points = PayloadInt(bytes, 108);
  info.Frames = PayloadInt(bytes, 112);
  // The offer is built in a local and copied only after it passes, so a refused one leaves *out as
  // it was.
  if (!CheckHostGame(info, why)) return false;
  *out = info;
  return true;
}

bool CheckHostGame(const HostInfo& info, const char** why) {
  const char* reason = nullptr;
  // The module number is an index into this machine's own table: with 3 modules loaded, 0 to 2
  // pass. Only the first failing check is reported, and *why is not written on success.
  if (info.RuleModule < 0 || info.RuleModule >= GetRulePluginCount()) {
    reason = "host's game is not loaded here";
  } else if (info.TableType < 0 || info.TableType > 8) {
    reason = "host's table is unknown";
  } else if (info.Points < 0 || info.Points > kMaxPoints) {
    reason = "host's points out of range";
  } else if (info.Frames < 1 || info.Frames > kMaxFrames) {
    reason = "host's frames out of range";
  }
  if (reason != nullptr && why != nullptr) *why = reason;
  return reason == nullptr;
}

// Joiner and host must arrive at the same port, since one broadcasts to it and the other binds it.
uint16_t LanPort() {
  if (const char* setting = std::getenv("TARNVIK_LAN_PORT")) {
    char* end = nullptr;
    const long port = std::strtol(setting, &end, 10);
    // The whole setting must be a decimal number from 1 to 65535; "70000", "0" or "123x" fall back
    // to kLanPort.
    if (end != setting && *end == 0 && port > 0 && port < 65536) return static_cast<uint16_t>(port);
  }
  return kLanPort;
}

// ---- NetSession ----

NetSession::~NetSession() { platform::CloseSocket(socket); }

bool NetSession::SendTo(int type, const void* payload, int length, platform::SocketAddress to) {
  uint8_t bytes[kPacketBytes];
  WriteDatagram(type, payload, length, bytes);
  // True means the socket took the whole packet. UDP does not tell whether it arrived, so callers
  // repeat what matters.
  return platform::SendDatagram(socket, bytes, sizeof bytes, to) == kPacketBytes;
}

int NetSession::Receive(NetPacket* out, platform::SocketAddress* from, int timeoutMs) {
  const int waiting = platform::WaitForDatagram(socket, timeoutMs);
  // The result codes keep a failed socket apart from a bad datagram: after kReceivedRefused that
  // datagram is gone and the next one can still be read.
  if (waiting < 0) return kWaitFailed;
  if (waiting == 0) return kReceivedNothing;
  // One byte more than a packet, so that a long datagram shows as long.
  uint8_t bytes[kPacketBytes + 1];
  const int got = platform::ReceiveDatagram(socket, bytes, sizeof bytes, from);
  if (got == platform::kNoDatagram) return kReceivedNothing;
  if (got < 0) return kReadFailed;
  // UDP has no connection to close; zero bytes are an empty datagram, so it is refused like any
  // other bad one and reading goes on.
  if (got == 0) {
    Log("The connection has been gracefully closed.");
    return kReceivedRefused;
  }
  const char* why = nullptr;
  if (!ReadDatagram(bytes, got, out, &why)) {
    Log(std::string("Dropped datagram from ") + Where(*from) + ": " + why);
    return kReceivedRefused;
  }
  return kReceivedPacket;
}

// False means the socket failed. A handler that returns false only ends the reading, and the
// result is still true.
bool NetSession::ReadWaiting(int timeoutMs, const char* waitError, const char* readError,
                             const PacketHandler& handle) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point until{};
  // The count only backs up the clock: far more than a socket's queue holds.
  for (int n = 0; n < 100000; ++n) {
    NetPacket packet;
    platform::SocketAddress from;
    // Only the first read may wait; the later ones take what is already queued.
    const int got = Receive(&packet, &from, n == 0 ? timeoutMs : 0);
    if (got == kWaitFailed || got == kReadFailed) {
      Log(got == kWaitFailed ? waitError : readError);
      return false;
    }
    if (got == kReceivedNothing) break;
    // The time limit starts after the first read, so the wait for it is not counted. It keeps a
    // steady stream of datagrams from holding up the frame.
    if (n == 0) until = Clock::now() + std::chrono::milliseconds(kLobbyDrainMs);
    if (got == kReceivedPacket && !handle(packet, from)) break;
    if (Clock::now() >= until) break;
  }
  return true;
}

// ---- Joiner ----

bool UdpClient::Open(const std::string& name, uint16_t port) {
  // Ends any earlier session first, with its farewells, so Open can be called again at any time.
  Close();
  stateA = 1;
  firstName = name.empty() ? std::string("GameClient1") : LanName(name.c_str(), static_cast<int>(name.size()));
  // For a joiner firstAddress is where searches are sent; secondAddress is the host it asks.
  firstAddress = platform::SocketAddress{platform::BroadcastAddress(), port};
  socket = platform::OpenUdpSocket();
  NetTimer.Reset();
  // The system refuses broadcasts on a UDP socket until this option is set.
  platform::SetBroadcast(socket, true);
  return socket != platform::kNoSocket;
}

bool UdpClient::BroadcastHostName() {
  if (Joined()) return false;
  const std::optional<bool> on = platform::GetBroadcast(socket);
  if (!on.has_value()) return false;
  if (!*on) {
    Log("*** BROADCAST isn't set");
    return false;
  }
  uint8_t payload[kLanNameBytes] = {};
  // At most kLanNameBytes - 1 bytes are copied into the zeroed field, so the name stays
  // terminated. UdpServer takes the joiner's name from RM_CONNECT, not from this message.
  std::memcpy(payload, firstName.data(), firstName.size() < kLanNameBytes ? firstName.size() : kLanNameBytes - 1);
  if (!SendTo(RM_HOST_NAME, payload, sizeof payload, firstAddress)) {
    Log("sendto failed while sending RM_HOST_NAME message.");
    return false;
  }
  return true;
}

bool UdpClient::ClientSession(int timeoutMs) {
  const float dt = static_cast<float>(NetTimer.Elapsed());
  // Ages grow before the read and old entries go after it. A host at 1.9 s that reaches 2.2 s is
  // kept if its answer is waiting in the queue, since the read sets its age to zero first.
  for (HostEntry& e : entries) e.age += dt;
  const bool ok = ReadWaiting(timeoutMs, "Error : select failed", "Error : recvfrom failed",
                              [this](const NetPacket& p, platform::SocketAddress from) {
                                return HandleLobbyPacket(p, from);
                              });
  RemoveOld(entries);
  return ok;
}

bool UdpClient::HandleLobbyPacket(const NetPacket& packet, platform::SocketAddress from) {
  switch (packet.type) {
    case RM_END_SESSION:
      break;
    case RM_CONNECT: {
      // Only the host this side asked may accept it.
      if (Joined() || !joinAsked || !(from == secondAddress)) {
        Log("Ignored RM_CONNECT from " + Where(from));
        break;
      }
      // The acceptance carries no game data. The game comes from the copy JoinHost took of the
      // listed offer, and without that there is nothing to play by.
      if (!chosenKnown) {
        Log("Ignored RM_CONNECT from a host that was never listed: " + Where(from));
        break;
      }
      accepted = chosen;
      secondName = LanName(accepted.Name, kLanNameBytes);
      // The host runs Distinct on its own name and the one sent with the request, so both sides
      // reach the same joiner name without another message.
      firstName = Distinct(firstName, secondName);
      for (const HostEntry& e : entries) {
        // Tells the other listed hosts that this player has stopped searching, so that they forget
        // it.
        if (!(e.address.ip == from.ip)) SendTo(RM_END_SESSION, kZeroes, sizeof kZeroes, e.address);
      }
      entries.clear();
      stateB = 1;
      justJoined = true;
      // The host starts its game on this side's first in-game message; the
      // game's own follow only once the table here has loaded. Three, as
      // one may be lost.
      for (int i = 0; i < 3; ++i) SendTo(kJoinConfirmMessage, kZeroes, 4, from);
      Log("Joined host " + secondName + " at " + Where(from));
      // Stops the reading at once: whatever the host sends next stays queued for the game.
      return false;
    }
    case RM_HOST_NAME: {
      if (Joined()) {
        SendTo(RM_HOST_IS_BUSY, nullptr, 0, from);
        break;
      }
      HostInfo info;
      const char* why = nullptr;
      // An offer that fails CheckHostGame never enters the list, so a listed module number is a
      // valid index here.
      if (!ReadHostInfo(packet.payload, &info, &why)) {
        Log("Dropped host answer from " + Where(from) + ": " + why);
        break;
      }
      // A repeated answer also replaces the info, so the list follows a host that changes its
      // game.
      if (HostEntry* e = FindEntry(entries, from)) {
        e->age = 0.0f;
        e->info = info;
      } else if (entries.size() < kMaxHostEntries) {
        entries.push_back(HostEntry{from, info, 0.0f});
      }
      break;
    }
    case RM_HOST_IS_BUSY:
      RemoveEntry(entries, from);
      break;
    default:
      break;
  }
  return !Joined();
}

void UdpClient::CancelJoin() {
  if (!joinAsked || Joined()) return;
  // The flag is cleared first, so an acceptance already on its way is ignored by
  // HandleLobbyPacket. If the host had accepted, the message below makes it wait for players
  // again.
  joinAsked = false;
  chosenKnown = false;
  if (socket == platform::kNoSocket) return;
  SendTo(RM_END_SESSION, kZeroes, sizeof kZeroes, secondAddress);
  Log("Join request to " + Where(secondAddress) + " withdrawn");
}

bool UdpClient::SendToServer(int type, const void* payload, int length) {
  return SendTo(type, payload, length, secondAddress);
}

void UdpClient::Close() {
  // The farewells need the socket, the addresses and the list, so they go out before anything is
  // cleared. Without a socket only the fields are reset, which lets StartServer close a client
  // that was never opened.
  if (socket != platform::kNoSocket) {
    if (Joined()) {
      Log(SendTo(RM_END_SESSION, kZeroes, sizeof kZeroes, secondAddress) ? "Sent RM_END_SESSION message"
                                                                           : "Failed to sent RM_END_SESSION message");
    }
    for (const HostEntry& e : entries) SendTo(RM_END_SESSION, kZeroes, sizeof kZeroes, e.address);
  }
  stateA = 0;
  platform::CloseSocket(socket);
  firstName.clear();
  secondName.clear();
  firstAddress = secondAddress = platform::SocketAddress{};
  entries.clear();
  stateB = 0;
  joinAsked = false;
  chosenKnown = false;
  justJoined = false;
}

// ---- Host ----

bool UdpServer::Open(const char* address, uint16_t port, const std::string& ownName) {
  // A host that already listens keeps its socket, port and name; the arguments are then ignored.
  if (Listening()) return true;
  secondName = LanName(ownName.c_str(), static_cast<int>(ownName.size()));
  // Address 0 is the IPv4 wildcard: with no address given, the host hears searches on every local
  // interface.
  uint32_t ip = 0;
  if (address != nullptr) {
    const std::optional<uint32_t> resolved = platform::ResolveHostAddress(address);
    if (!resolved) return false;
    ip = *resolved;
  }
  secondAddress = platform::SocketAddress{ip, port};
  socket = platform::OpenUdpSocket();
  // The host needs the known port because searches are broadcast to it. The joiner binds none and
  // is answered at the address its datagram came from.
  if (socket == platform::kNoSocket || !platform::BindUdpSocket(socket, secondAddress)) {
    Log("Error : can't bind the lobby port " + std::to_string(port));
    platform::CloseSocket(socket);
    return false;
  }
  stateA = 0;
  stateB = 1;
  stateC = 0;
  peerConfirmed = false;
  return true;
}

bool UdpServer::ServerSession(int timeoutMs) {
  // Close sets stateA to 1, so stepping a closed server does nothing and counts as success.
  if (stateA != 0) return true;
  const bool ok = ReadWaiting(timeoutMs, "Server error : select in ServerSession failed",
                              "Server error : recvfrom failed",
                              [this](const NetPacket& p, platform::SocketAddress from) {
                                return HandleLobbyPacket(p, from);
                              });
  // After the read: frames without steps (a window over the menus) must not
  // let go a joiner whose first game message waits in the queue.
  if (HasPeer() && !peerConfirmed &&
      std::chrono::duration<float>(std::chrono::steady_clock::now() - lastRequest).count() >
          confirmLimit) {
    // Must come before DropPendingPeer, which clears firstAddress.
    SendTo(RM_END_SESSION, kZeroes, sizeof kZeroes, firstAddress);
    DropPendingPeer("did not start the game");
  }
  return ok;
}

bool UdpServer::HandleLobbyPacket(const NetPacket& packet, platform::SocketAddress from) {
  // The accepted joiner before its game started: only an in-game message
  // says it plays; any lobby message but its join request says it does not.
  const bool fromPending = HasPeer() && !peerConfirmed && from == firstAddress;
  switch (packet.type) {
    case RM_END_SESSION:
      if (fromPending) DropPendingPeer("left before the game started");
      RemoveEntry(entries, from);
      break;
    case RM_CONNECT: {
      if (fromPending) {
        // The joiner asks again: the acceptance it waits for was lost.
        SendTo(RM_CONNECT, nullptr, 0, from);
        // Each repeated request restarts the confirmLimit wait, so a joiner that is still asking
        // is not let go.
        lastRequest = std::chrono::steady_clock::now();
        break;
      }
      if (HasPeer()) {
        // A second request, or a stranger's: this host is taken.
        if (!(from == firstAddress)) SendTo(RM_HOST_IS_BUSY, kZeroes, sizeof kZeroes, from);
        // A late repeat from the host's own confirmed joiner gets no answer; telling it "busy"
        // would be wrong.
        break;
      }
      std::string asked = LanName(reinterpret_cast<const char*>(packet.payload), kLanNameBytes);
      if (asked.empty()) asked = "GameClient1";
      firstAddress = from;
      SendTo(RM_CONNECT, nullptr, 0, from);
      stateC = 1;
      // The acceptance is provisional until an in-game message arrives; ServerSession gives the
      // place up again after confirmLimit seconds.
      peerConfirmed = false;
      lastRequest = std::chrono::steady_clock::now();
      // The other searchers learn at once that this host is taken and drop it from their lists.
      for (const HostEntry& e : entries) {
        if (!(e.address == from)) SendTo(RM_HOST_IS_BUSY, kZeroes, sizeof kZeroes, e.address);
      }
      entries.clear();
      // The joiner compares its name with the one in the offer, so the host must use info.Name
      // here too.
      secondName = LanName(info.Name, kLanNameBytes);
      joinerName = Distinct(asked, secondName);
      firstName = joinerName;
      Log("Accepted " + joinerName + " from " + Where(from));
      break;
    }
    case RM_HOST_NAME: {
      // A joiner searches only while it has not joined.
      if (fromPending) DropPendingPeer("is searching for hosts again");
      // A pending joiner dropped just above no longer counts as a peer, so its search goes on to
      // get a fresh offer.
      if (HasPeer()) {
        SendTo(RM_HOST_IS_BUSY, nullptr, 0, from);
        break;
      }
      uint8_t offer[kHostInfoBytes];
      WriteHostInfo(info, offer);
      SendTo(RM_HOST_NAME, offer, sizeof offer, from);
      // Searchers are kept only to be told later that the host is busy or gone. One beyond the
      // limit still gets its offer, but not that notice.
      if (FindEntry(entries, from) == nullptr && entries.size() < kMaxHostEntries) {
        entries.push_back(HostEntry{from, {}, 0.0f});
      }
      break;
    }
    default:
      // The packet serves only as a sign that the joiner plays; its payload is not kept.
      if (fromPending && packet.type >= kFirstGameMessage) {
        peerConfirmed = true;
        Log("The joiner " + joinerName + " started the game");
      }
      break;
  }
  // False after the confirmation leaves the game messages that follow it in the queue.
  return !PeerConfirmed();
}

void UdpServer::DropPendingPeer(const std::string& why) {
  // The line needs the name and address, so it is written before they are cleared. The socket
  // stays open and the host goes on listening.
  Log("The joiner " + joinerName + " at " + Where(firstAddress) + " " + why +
      "; waiting for players again");
  stateC = 0;
  peerConfirmed = false;
  firstAddress = platform::SocketAddress{};
  firstName.clear();
  joinerName.clear();
}

bool UdpServer::SendToPeer(int type, const void* payload, int length) {
  return SendTo(type, payload, length, firstAddress);
}

void UdpServer::Close() {
  if (socket != platform::kNoSocket) {
    if (HasPeer()) {
      Log(SendTo(RM_END_SESSION, kZeroes, sizeof kZeroes, firstAddress) ? "Sent RM_END_SESSION message"
                                                                          : "Failed to sent RM_END_SESSION message");
    }
    // "Busy" makes a joiner remove this host at once instead of waiting for the entry to age out.
    for (const HostEntry& e : entries) {
      Log(SendTo(RM_HOST_IS_BUSY, kZeroes, sizeof kZeroes, e.address) ? "Sent RM_HOST_IS_BUSY message"
                                                                        : "Failed to sent RM_HOST_IS_BUSY message");
    }
  }
  platform::CloseSocket(socket);
  firstName.clear();
  secondName.clear();
  joinerName.clear();
  firstAddress = secondAddress = platform::SocketAddress{};
  stateB = 0;
  stateC = 0;
  peerConfirmed = false;
  stateA = 1;
  entries.clear();
}

// ---- Lobby steps ----

bool InitWinsock() { return true; }

bool StartClient() {
  NetRole = 0;
  ConfigRecord settings;
  // Loading can also write: when no sound settings file is found, a default one is created.
  settings.LoadOrDefaults(FixedString("Player1"), FixedString("Player2"));
  if (!TheClient.Open(settings.NameNetOwn.CStr(), LanPort())) {
    Log("Error init udp client");
    return false;
  }
  return true;
}

bool StartServer() {
  // Gives up the search first, so the program does not list or ask its own host.
  TheClient.Close();
  NetRole = 1;
  ConfigRecord settings;
  settings.LoadOrDefaults(FixedString("Player1"), FixedString("Player2"));
  const std::string name = LanName(settings.NameNetOwn.CStr(), settings.NameNetOwn.Length());
  if (!TheServer.Open(nullptr, LanPort(), name)) {
    Log("Error init udp server " + name);
    return false;
  }
  return true;
}

void StopClient() { TheClient.Close(); }
void StopServer() { TheServer.Close(); }

bool LinkOpen() { return TheClient.socket != platform::kNoSocket || TheServer.socket != platform::kNoSocket; }

int NetSessionTick() {
  if (NetRole == 0) {
    // The result is ignored because the search is repeated every tick until the joiner has joined,
    // so a lost or failed send is made good by the next.
    TheClient.BroadcastHostName();
    if (TheClient.ClientSession()) return 1;
    // The name is copied because Close clears it before the last log line. This branch is reached
    // only when the socket failed.
    const std::string name = TheClient.firstName;
    NetLogPart("ClientSession() return false. -> ");
    TheClient.Close();
    Log("Client " + name + " session closed.");
    return 0;
  }
  if (NetRole == 1) {
    if (TheServer.ServerSession()) return 1;
    const std::string name = TheServer.secondName;
    NetLogPart("ServerSession() return false. -> ");
    TheServer.Close();
    Log("Server " + name + " session closed.");
    return 0;
  }
  return 1;
}

// TheClient.secondAddress must already hold the chosen host; it is neither passed in nor set here.
int JoinHost(const std::string& ownName) {
  uint8_t payload[kHostInfoBytes] = {};
  const std::string name = LanName(ownName.c_str(), static_cast<int>(ownName.size()));
  std::memcpy(payload, name.data(), name.size());
  if (!name.empty()) TheClient.firstName = name;
  // A new request forgets the earlier pick. A repeated one keeps it, so the join can still succeed
  // after the host's entry has aged out of the list.
  if (!TheClient.joinAsked) TheClient.chosenKnown = false;
  if (const HostEntry* listed = FindEntry(TheClient.entries, TheClient.secondAddress)) {
    TheClient.chosen = listed->info;
    TheClient.chosenKnown = true;
  }
  TheClient.joinAsked = true;
  TheClient.SendTo(RM_CONNECT, payload, sizeof payload, TheClient.secondAddress);
  TheClient.ClientSession();
  // The 1 says nothing about success; the join shows in the client's state once an acceptance has
  // been read, now or on a later tick.
  return 1;
}

bool StoreJoinedSettings(bool host) {
  ConfigRecord settings;
  // Write stores the whole record, so the current one is loaded first to keep the fields not set
  // here. Call this before Close, which clears the names.
  settings.LoadOrDefaults(FixedString("Player1"), FixedString("Player2"));
  if (host) {
    settings.NameNetHost = TheServer.secondName.c_str();
    settings.NameNetJoiner = TheServer.joinerName.c_str();
  } else {
    settings.NameNetHost = TheClient.secondName.c_str();
    settings.NameNetJoiner = TheClient.firstName.c_str();
    // The joiner takes over the host's game as accepted; the host's own record is left as it is
    // apart from the two names.
    settings.RuleModule = TheClient.accepted.RuleModule;
    settings.TableType = TheClient.accepted.TableType;
    settings.Points = TheClient.accepted.Points;
    settings.Frames = TheClient.accepted.Frames;
  }
  return settings.Write();
}

}  // namespace core
