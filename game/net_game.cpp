// The in-game messages: checks, the receive thread and its queue, the
// handlers (main thread) and the senders.
#include "game/net_game.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/globals.h"
#include "core/input_state.h"
#include "core/net_log.h"
#include "game/session_state.h"
#include "physics/rules_bridge.h"

namespace game {

namespace {

using core::NetPacket;
using core::PayloadFloat;
using core::PayloadInt;

constexpr int kListRoom = 60;
constexpr size_t kQueueRoom = 4096;

// ---- Receive thread ----

std::thread receiver;
std::atomic<bool> stopRequested{false};
std::mutex queueMutex;  // the session lock: guards the queue between the two threads
std::deque<NetPacket> queue;
std::atomic<int> dropped{0};
// Datagrams from the peer, counted by the thread: any of them, even one that
// waits in the queue or is refused, shows the peer is there.
std::atomic<uint32_t> heard{0};
uint32_t heardBefore = 0;
bool running = false;

// ---- The end of a shot (main thread) ----

// The host's rest states of its last shot, kept for the repeats.
constexpr int kRestBytes = 32;
uint8_t restSeries[kMaxBalls][kRestBytes] = {};
int restSeriesBalls = 0;
bool restRepeating = false;
float restRepeatTime = 0.0f;

// Whether the joiner takes the host's rest states. A joiner that shoots
// waits for the host's first stroke or ball state of that shot: the rest
// states of the last shot, repeated until the host saw the strike, are
// stale by then.
enum class RestWait { kNone, kHostStroke, kOpen };
RestWait restWait = RestWait::kNone;
uint32_t restSeen = 0;  // balls whose rest state arrived in this shot

// The entries of each ball's cushion, hit and event lists that arrived in
// this shot, and the longest count seen: the referee judges the lists, so
// the shot ends only with every entry in place.
struct ListsSeen {
  uint64_t entries[3] = {};
  int32_t most[3] = {};
};
ListsSeen listsSeen[kMaxBalls];

void OpenRestWait() {
  restWait = RestWait::kOpen;
  restSeen = 0;
  for (ListsSeen& l : listsSeen) l = ListsSeen{};
}

void NoteListEntries(int ball, const int32_t counts[3]) {
  if (ball < 0 || ball >= kMaxBalls) return;
  for (int k = 0; k < 3; ++k) {
    if (counts[k] < 1 || counts[k] > 60) continue;
    listsSeen[ball].entries[k] |= uint64_t{1} << (counts[k] - 1);
    listsSeen[ball].most[k] = std::max(listsSeen[ball].most[k], counts[k]);
  }
}

bool ListsComplete() {
  for (int b = 0; b < BallCount && b < kMaxBalls; ++b) {
    const BallState& ball = LiveBalls[b];
    const int32_t now[3] = {ball.CushionCount, ball.HitCount, ball.EventCount};
    for (int k = 0; k < 3; ++k) {
      const int32_t most = listsSeen[b].most[k];
      const uint64_t all = (uint64_t{1} << most) - 1u;
      if ((listsSeen[b].entries[k] & all) != all || now[k] != most) return false;
    }
  }
  return true;
}

// A ball state of a shot in motion; the host's list replay after the shot
// has every ball at rest.
bool Moving(const core::NetPacket& packet) {
  for (int at = 12; at < 36; at += 4) {
    if (core::PayloadFloat(packet.payload, at) != 0.0f) return true;
  }
  return false;
}

// The test hooks of LoseSentDatagramForTest and LoseSentDatagramsForTest.
int loseType = -1, loseAt = 0, loseCount = 0, lostSent = 0;
float loseChance = 0.0f;
uint32_t loseState = 0;

// ---- One-off messages, repeated (main thread) ----

// A one-off message kept for its repeats.
struct KeptMessage {
  int type = 0;
  int length = 0;
  uint8_t bytes[core::kPayloadBytes] = {};
};
// This side's turn messages in the order they were last sent: a repeat
// round gives the peer the placement, the choice and the nominations
// before the strike they belong to.
std::vector<KeptMessage> turnMessages;
float turnRepeatTime = 0.0f;
// The host's replay of the last shot's lists, sent with each repeat of its
// rest series.
std::vector<KeptMessage> shotReplay;
bool resultClosedRepeating = false;
int32_t resultClosedWord = 0;
float resultClosedTime = 0.0f, resultClosedRepeatTime = 0.0f;
// The in-hand placement began this frame: where the ball lay then.
int32_t phaseBefore = -1;
rules::Vec3 inHandStart{0, 0, 0};

core::NetSession* Link() {
  return core::NetRole == 1 ? static_cast<core::NetSession*>(&core::TheServer)
                            : static_cast<core::NetSession*>(&core::TheClient);
}

platform::SocketAddress PeerAddress() {
  return core::NetRole == 1 ? core::TheServer.firstAddress : core::TheClient.secondAddress;
}

void Refuse(const std::string& why) {
  dropped.fetch_add(1);
  core::NetLogLine("Dropped in-game datagram: " + why);
}

void ReceiveLoop(core::NetSession* link, platform::SocketAddress peer, NetCheckContext context) {
  while (!stopRequested.load()) {
    NetPacket packet;
    platform::SocketAddress from;
    const int got = link->Receive(&packet, &from, 200);
    if (got < 0) {
      core::NetLogLine("Error call select");
      return;
    }
    if (got == 0) continue;
    if (got == 2) {
      // Logged by the link: the wrong size.
      dropped.fetch_add(1);
      continue;
    }
    if (!(from == peer)) {
      Refuse("not from the peer (" + platform::DottedAddress(from.ip) + ":" + std::to_string(from.port) + ")");
      continue;
    }
    const char* why = nullptr;
    if (!CheckGameMessage(packet, context, &why)) {
      if (packet.type >= core::RM_CONNECT && packet.type <= core::RM_HOST_IS_BUSY) continue;
      Refuse(std::string(why) + " (type " + std::to_string(packet.type) + ")");
      continue;
    }
    // Only in-game messages show the peer's game is alive: a joiner's lobby
    // requests come from the same address after its game has gone.
    heard.fetch_add(1);
    std::lock_guard<std::mutex> hold(queueMutex);
    if (queue.size() >= kQueueRoom) {
      Refuse("queue full");
      continue;
    }
    queue.push_back(packet);
  }
}

// ---- Handlers ----

D3DXVECTOR3 Vec(const uint8_t* p, int at) {
  return D3DXVECTOR3(PayloadFloat(p, at), PayloadFloat(p, at + 4), PayloadFloat(p, at + 8));
}

rules::Vec3 RulesVec(const uint8_t* p, int at) {
  return rules::Vec3{PayloadFloat(p, at), PayloadFloat(p, at + 4), PayloadFloat(p, at + 8)};
}

void PlaceFrom(PhysObject* o, const uint8_t* p, int at) {
  if (o == nullptr) return;
  D3DXVECTOR3 position = Vec(p, at), direction = Vec(p, at + 12), up = Vec(p, at + 24);
  o->SetPlacement(&position, &direction, &up);
}

void MoveCueBallBody(const rules::Vec3& at) {
  if (BallObjects == nullptr || BallObjects[CueBallIndex] == nullptr || BallObjects[CueBallIndex]->Body == nullptr)
    return;
  PhysObject* o = BallObjects[CueBallIndex];
  D3DXMATRIX turn(LiveBalls[CueBallIndex].Orientation);
  o->Body->SetPose(D3DXVECTOR3(at.x, at.y, at.z), turn);
  o->SyncFromBody();
}

bool PeerShoots() { return TheMatch.Shooter == 0; }

// Messages of the peer's next turn that reach a joiner whose own end of the
// shot is still to come wait for it: applied now they would change the
// balls its referee is about to judge.
bool WaitsForEndOfShot(int type) {
  if (core::NetRole != 0 || CurrentPhase != PHASE_ROLLING) return false;
  switch (type) {
    case RM_CUE_BALL_MOVE:
    case RM_CUE_BALL_PLACED:
    case RM_AIM_STATE:
    case RM_SHOT:
    case RM_CURSOR:
    case RM_NOMINATION:
    case RM_TOP_VIEW:
    case RM_CUE_BALL_CHOICE:
    case RM_RESULT_CLOSED:
      return true;
    default:
      return false;
  }
}

// A joiner rolling the peer's shot whose end has not arrived yet: the
// host's repeats of that turn's placement, choice and strike are stale and
// dropped, its nominations still count (the referee reads them at the end
// of the shot). Once the end has arrived, all of them are of the next turn.
bool InPeersRunningShot() {
  return core::NetRole == 0 && CurrentPhase == PHASE_ROLLING && PeerShoots() && restWait == RestWait::kOpen &&
         HostAtRest == 0;
}

bool RepeatOfThisShot(int type) {
  return type == RM_CUE_BALL_PLACED || type == RM_CUE_BALL_CHOICE || type == RM_SHOT;
}

// The host's messages that belong to a shot after the one a joiner still
// waits to end.
bool OfALaterShot(const NetPacket& packet) {
  return packet.type == RM_SHOT || packet.type == RM_STROKE || (packet.type == RM_BALL_STATE && Moving(packet));
}

// The host's end of the shot a joiner waits to end: the list replay and
// the rest series.
bool EndOfThisShot(int type) { return type == RM_BALL_AT_REST || type == RM_BALL_STATE || type == RM_BALL_FLAGS; }

// ---- The host's checks of the joiner's moves ----
// The same rules the host's own player meets: the rule module's answers
// and the free-spot check. A refused move is logged and changes nothing.

void RefuseMove(const std::string& why) {
  dropped.fetch_add(1);
  core::NetLogLine("Refused the peer's move: " + why);
}

// The module's answer for a cue ball in hand left at p without moving it:
// a spot outside the zone comes back moved into it. The module is asked as
// for the host's own player, on copies of the records.
bool InHandZoneHolds(const rules::Vec3& p) {
  if (!RulesReady(SessionRules) || !OnTable(TheTable, p)) return false;
  // Where the ball lay when the placement began: a zone the module does
  // not move the ball in leaves it there.
  if (p.x == inHandStart.x && p.z == inHandStart.z) return true;
  std::vector<rules::RuleBallRecord> balls(SessionRules.Balls, SessionRules.Balls + rules::kMaxBallRecords);
  rules::MatchState match = TheMatch;
  match.Shooter = match.IdA;
  RuleRecords r = SessionRules;
  r.Balls = balls.data();
  r.Match = &match;
  balls[0].Position = p;
  balls[CueBallIndex].Position = p;
  rules::Vec3 answer = p;
  if (!InHandSpot(r, InHandMode, 0.0f, 0.0f, 0, &answer)) return false;
  return answer.x == p.x && answer.z == p.z;
}

bool HostAccepts(const NetPacket& packet) {
  if (core::NetRole != 1) return true;
  const uint8_t* p = packet.payload;
  switch (packet.type) {
    case RM_CUE_BALL_MOVE:
    case RM_CUE_BALL_PLACED: {
      const rules::Vec3 at = RulesVec(p, 0);
      if (!InHandZoneHolds(at)) {
        RefuseMove("cue ball outside the zone in hand");
        return false;
      }
      if (packet.type == RM_CUE_BALL_PLACED && !SpotIsFree(SessionRules, at)) {
        RefuseMove("cue ball placed on another ball");
        return false;
      }
      return true;
    }
    case RM_CUE_BALL_CHOICE: {
      const int32_t b = PayloadInt(p, 40);
      if (b == -1) return true;
      if (ActiveRulePlugin.Game_IsTab == nullptr || !ActiveRulePlugin.Game_IsTab(&ShotCount)) {
        RefuseMove("no cue-ball choice in this game now");
        return false;
      }
      if (TurnStartBalls[b].InPlay == 0) {
        RefuseMove("chosen cue ball not in play");
        return false;
      }
      return true;
    }
    case RM_NOMINATION: {
      const int32_t kind = PayloadInt(p, 0), n = PayloadInt(p, 4);
      auto ask = [](int32_t query) {
        return ActiveRulePlugin.Game_IsChooseSharLusa != nullptr &&
               ActiveRulePlugin.Game_IsChooseSharLusa(query, RuleBalls, &TheTable, &TheMatch, &ShotCount, RuleBalls);
      };
      if (kind == 2) {
        const bool pocketAsked = ask(1);
        if (!pocketAsked) RefuseMove("no pocket to nominate");
        return pocketAsked;
      }
      if (!ask(0)) {
        RefuseMove("no ball to nominate");
        return false;
      }
      const int side = ShooterSide();
      const int32_t old = TheMatch.BallOn[side];
      TheMatch.BallOn[side] = n;
      const bool legal = ask(2);
      TheMatch.BallOn[side] = old;
      if (!legal) RefuseMove("ball " + std::to_string(n) + " may not be nominated");
      return legal;
    }
    default:
      return true;
  }
}

void StoreCounted(int32_t count, int32_t last, int32_t* list, int32_t* listCount) {
  if (count < 0 || count > kListRoom) return;
  *listCount = count;
  if (count >= 1) list[count - 1] = last;
}

}  // namespace

bool StartNetGame() {
  if (running) return true;
  core::NetSession* link = Link();
  if (link->socket == platform::kNoSocket) {
    core::NetLogLine("No joined link for the network game");
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(queueMutex);
    queue.clear();
  }
  dropped.store(0);
  heard.store(0);
  heardBefore = 0;
  restRepeating = false;
  restWait = RestWait::kNone;
  restSeen = 0;
  turnMessages.clear();
  resultClosedRepeating = false;
  phaseBefore = -1;
  shotReplay.clear();
  stopRequested.store(false);
  NetCheckContext context;
  context.receiverRole = core::NetRole;
  context.ballCount = BallCount;
  context.ballRadius = BallRadius;
  // A test of two programs on a lossy link: the share of in-game datagrams
  // each side loses.
  if (const char* loss = std::getenv("TARNVIK_NET_LOSS")) {
    const float share = std::strtof(loss, nullptr);
    if (share > 0.0f && share < 1.0f) LoseSentDatagramsForTest(share, core::NetRole == 1 ? 1234u : 4321u);
  }
  receiver = std::thread(ReceiveLoop, link, PeerAddress(), context);
  running = true;
  core::NetLogLine(core::NetRole == 1 ? "Network game started as host" : "Network game started as joiner");
  return true;
}

void StopNetGame() {
  if (running) {
    stopRequested.store(true);
    if (receiver.joinable()) receiver.join();
    running = false;
    std::lock_guard<std::mutex> hold(queueMutex);
    queue.clear();
  }
  if (core::NetRole == 1) {
    core::StopServer();
  } else {
    core::StopClient();
  }
}

bool NetGameRunning() { return running; }

int NetDroppedCount() { return dropped.load(); }

void ApplyNetMessages() {
  if (CurrentPhase == PHASE_PLACE_CUE_BALL && phaseBefore != PHASE_PLACE_CUE_BALL) {
    inHandStart = LiveBalls[CueBallIndex].Position;
  }
  phaseBefore = CurrentPhase;
  const uint32_t now = heard.load();
  if (now != heardBefore) {
    heardBefore = now;
    PeerSilence = 0.0f;
  }
  std::deque<NetPacket> batch, held;
  {
    std::lock_guard<std::mutex> hold(queueMutex);
    batch.swap(queue);
  }
  bool laterShot = false;
  for (const NetPacket& packet : batch) {
    if (held.empty() && InPeersRunningShot()) {
      if (RepeatOfThisShot(packet.type)) continue;
      if (packet.type == RM_NOMINATION) {
        ApplyNetMessage(packet);
        continue;
      }
    }
    if (held.empty() && !WaitsForEndOfShot(packet.type)) {
      ApplyNetMessage(packet);
      continue;
    }
    // Behind a held message only the end of the shot the joiner waits for
    // may pass: the host's repeats of it come after its next turn began.
    if (OfALaterShot(packet)) laterShot = true;
    if (EndOfThisShot(packet.type) && !laterShot) {
      ApplyNetMessage(packet);
      continue;
    }
    held.push_back(packet);
  }
  if (!held.empty()) {
    // Kept in order in front of what arrived meanwhile.
    std::lock_guard<std::mutex> hold(queueMutex);
    while (!queue.empty() && held.size() < kQueueRoom) {
      held.push_back(queue.front());
      queue.pop_front();
    }
    queue.swap(held);
  }
}

void ApplyNetMessage(const NetPacket& packet) {
  const uint8_t* p = packet.payload;
  switch (packet.type) {
    case RM_CUE_BALL_MOVE:
      if (!PeerShoots() || CurrentPhase != PHASE_PLACE_CUE_BALL || !HostAccepts(packet)) break;
      TopView = 0;
      LiveBalls[CueBallIndex].Position = RulesVec(p, 0);
      if (TheCamera != nullptr) TheCamera->GetView(&CameraStartEye, &CameraStartDir, nullptr);
      HostAtRest = 1;
      break;
    case RM_CUE_BALL_PLACED: {
      if (!PeerShoots() || CurrentPhase != PHASE_PLACE_CUE_BALL || !HostAccepts(packet)) break;
      const rules::Vec3 at = RulesVec(p, 0);
      LiveBalls[CueBallIndex].Position = at;
      RuleBalls[CueBallIndex].Position = at;
      StartTurn(CueBallIndex);
      InHandMode = 0;
      if (TheCamera != nullptr) TheCamera->GetView(&CameraStartEye, &CameraStartDir, nullptr);
      MoveCueBallBody(at);
      HostAtRest = 1;
      break;
    }
    case RM_AIM_STATE:
      if (!PeerShoots() || (CurrentPhase != PHASE_AIMING && CurrentPhase != PHASE_TURN_START)) break;
      PeerCuePos = Vec(p, 0);
      PeerCueDir = Vec(p, 12);
      SpinMarkH = PayloadFloat(p, 96);
      SpinMarkV = PayloadFloat(p, 100);
      CuePull = PayloadFloat(p, 104);
      CameraPitch = PayloadFloat(p, 108);
      CameraDistance = PayloadFloat(p, 112);
      CueElevation = PayloadFloat(p, 116);
      CursorVisible = PayloadInt(p, 120);
      PeerAimValid = 1;
      HostAtRest = 1;
      break;
    case RM_SHOT: {
      if (!PeerShoots() || CurrentPhase != PHASE_AIMING) break;
      // As for the host's own player: no strike before the nominations the
      // module asks for. The joiner repeats them ahead of its strike.
      if (core::NetRole == 1 && (BallNominated == 0 || PocketNominated == 0)) break;
      for (int i = 0; i < BallCount; ++i) LiveBalls[i] = TurnStartBalls[i];
      CurrentPhase = PHASE_STROKE;
      PhaseTime = 0.0f;
      LiveBalls[CueBallIndex].Velocity = RulesVec(p, 0);
      LiveBalls[CueBallIndex].Spin = RulesVec(p, 12);
      StrokePull = CuePull;
      HostAtRest = 0;
      OpenRestWait();
      break;
    }
    case RM_BALL_STATE: {
      // Ball states come only while the host's shot rolls: they show the
      // host took this side's strike, and they start the host's own shot
      // here when its strike and strokes were all lost.
      // A state at rest outside a shot is the list replay of a shot that
      // has ended here: it must neither open the next one nor count as it.
      if (restWait != RestWait::kOpen) {
        if (!Moving(packet)) break;
        if (restWait == RestWait::kHostStroke) turnMessages.clear();
        OpenRestWait();
      }
      if (PeerShoots() && (CurrentPhase == PHASE_AIMING || CurrentPhase == PHASE_TURN_START)) {
        CurrentPhase = PHASE_STROKE;
        PhaseTime = 0.0f;
        StrokePull = 0.0f;
        HostAtRest = 0;
      }
      BallState& b = LiveBalls[PayloadInt(p, 100)];
      b.Position = RulesVec(p, 0);
      b.Velocity = RulesVec(p, 12);
      b.Spin = RulesVec(p, 24);
      for (int i = 0; i < 16; ++i) b.Orientation[i] = PayloadFloat(p, 36 + 4 * i);
      StoreCounted(PayloadInt(p, 108), PayloadInt(p, 104), b.Cushions, &b.CushionCount);
      StoreCounted(PayloadInt(p, 116), PayloadInt(p, 112), b.Hits, &b.HitCount);
      StoreCounted(PayloadInt(p, 124), PayloadInt(p, 120), b.Events, &b.EventCount);
      const int32_t counts[3] = {PayloadInt(p, 108), PayloadInt(p, 116), PayloadInt(p, 124)};
      NoteListEntries(PayloadInt(p, 100), counts);
      break;
    }
    case RM_CURRENT_PLAYER: {
      if (CurrentPhase == PHASE_ROLLING) break;
      const int32_t shooter = PayloadInt(p, 0);
      if (shooter != TheMatch.Shooter && TheGameScreen != nullptr) {
        TheMatch.Shooter = shooter;
        TheGameScreen->Refresh(&TheMatch);
      }
      TheMatch.Shooter = shooter;
      break;
    }
    case RM_BALL_AT_REST: {
      const int32_t b = PayloadInt(p, 28);
      if (b >= BallCount) {
        // A marker sent before the host's shot began must not end this one.
        if (CurrentPhase != PHASE_ROLLING && CurrentPhase != PHASE_STROKE) HostAtRest = 1;
        break;
      }
      if (restWait != RestWait::kOpen) break;
      BallState& ball = LiveBalls[b];
      ball.Pocket = PayloadInt(p, 24);
      ball.Position = RulesVec(p, 0);
      ball.LeftTable = PayloadInt(p, 12);
      ball.InPlay = PayloadInt(p, 16);
      restSeen |= 1u << b;
      // The shot ends with the whole series and every list entry: a ball
      // whose rest state or entry was lost waits for the host's repeat.
      if (restSeen == (1u << BallCount) - 1u && ListsComplete()) {
        HostAtRest = 1;
        for (int i = 0; i < BallCount; ++i) {
          LiveBalls[i].Velocity = rules::Vec3{0, 0, 0};
          LiveBalls[i].Spin = rules::Vec3{0, 0, 0};
        }
      }
      break;
    }
    case RM_RESULT_CLOSED:
      if (TheWinsMenu != nullptr) TheWinsMenu->Reset();
      if (PayloadInt(p, 0) == 1) CurrentPhase = PHASE_EXIT_TO_MENU;
      break;
    case RM_CURSOR:
      if (!PeerShoots()) break;
      PlaceFrom(CursorObject, p, 0);
      CursorVisible = PayloadInt(p, 36);
      break;
    case RM_NOMINATION: {
      if (!PeerShoots() || CurrentPhase == PHASE_PLACE_CUE_BALL || !HostAccepts(packet)) break;
      const int32_t kind = PayloadInt(p, 0), n = PayloadInt(p, 4);
      if (kind == 2) {
        if (ArrowObject != nullptr) {
          Place(ArrowObject, D3DXVECTOR3(TheTable.PocketX[n], 150, TheTable.PocketZ[n]), D3DXVECTOR3(0, 0, 1));
        }
        TheMatch.CalledPocket[1] = n;
        PocketNominated = 1;
      } else if (kind == 1) {
        BallNominated = 1;
        TheMatch.BallOn[1] = n;
        if (TheGameScreen != nullptr) TheGameScreen->ShowBallOn(&TheMatch);
      }
      break;
    }
    case RM_TOP_VIEW:
      if (PeerShoots()) TopView = 1 - TopView;
      break;
    case RM_CUE_BALL_CHOICE: {
      if (!PeerShoots() || CurrentPhase != PHASE_AIMING || !HostAccepts(packet)) break;
      PlaceFrom(CursorObject, p, 0);
      CursorVisible = PayloadInt(p, 36);
      const int32_t b = PayloadInt(p, 40);
      // A repeat of the choice already made would start the turn again.
      if (b != -1 && b != CueBallIndex) {
        for (int i = 0; i < BallCount; ++i) LiveBalls[i] = TurnStartBalls[i];
        StartTurn(b);
      }
      break;
    }
    case RM_PAUSE:
      PeerPaused = PayloadInt(p, 0);
      break;
    case RM_EXIT:
    case core::RM_END_SESSION:
      if (PeerLeft == 0) core::NetLogLine("The peer left the game");
      PeerLeft = 1;
      ShowPeerLeaving();
      break;
    case RM_READY:
      PeerReady = 1;
      break;
    case RM_ALIVE:
      PeerSilence = 0.0f;
      break;
    case RM_SOUND:
      if (TheGameSound != nullptr && core::SoundOn) {
        const int32_t s = PayloadInt(p, 0);
        if (s == kSoundBall) TheGameSound->PlayShar(core::SoundVolume);
        if (s == kSoundCushion) TheGameSound->PlayBort(core::SoundVolume);
        if (s == kSoundPocket) TheGameSound->PlayLusa(core::SoundVolume);
      }
      break;
    case RM_CHAT: {
      char text[121] = {};
      std::memcpy(text, p, 120);
      for (int i = 0; i < 120 && text[i] != 0; ++i) {
        if (static_cast<unsigned char>(text[i]) < 32) text[i] = '?';
      }
      if (TheChat != nullptr) {
        TheChat->AddMessage(text, TheMatch.NameB, core::NetRole == 1 ? TheChat->clientColour : TheChat->serverColour);
      }
      break;
    }
    case RM_BALL_FLAGS: {
      if (restWait != RestWait::kOpen) break;
      BallState& b = LiveBalls[PayloadInt(p, 0)];
      b.InPlay = PayloadInt(p, 4);
      b.Contact = PayloadInt(p, 8);
      b.LeftTable = PayloadInt(p, 12);
      b.Pocket = PayloadInt(p, 16);
      const int32_t count = PayloadInt(p, 32);
      const int32_t have = b.HitCount;
      // The newest hits belong where the ball state sent just before left
      // the count; with that state lost they would land on other entries.
      if (have != count) break;
      for (int k = 0; k < 3 && k < count; ++k) {
        const int32_t at = have - 1 - k;
        if (at >= 0 && at < kListRoom) b.Hits[at] = PayloadInt(p, 20 + 4 * k);
      }
      break;
    }
    case RM_STROKE:
      if (restWait == RestWait::kHostStroke) {
        // The host took this side's strike.
        turnMessages.clear();
        OpenRestWait();
      }
      if (!PeerShoots() || (CurrentPhase != PHASE_AIMING && CurrentPhase != PHASE_STROKE)) break;
      CuePull = PayloadFloat(p, 0);
      CurrentPhase = PHASE_STROKE;
      if (restWait != RestWait::kOpen) OpenRestWait();
      break;
    default:
      break;
  }
}

// ---- Senders ----

void SendNet(int type, const void* payload, int length) {
  if (IsNetworkGame == 0) return;
  if (type == loseType && ++loseCount == loseAt) {
    loseType = -1;
    ++lostSent;
    return;
  }
  // Chat lines are not repeated: a repeat could not be told from the same
  // line typed twice.
  if (loseChance > 0.0f && type != RM_CHAT) {
    loseState = loseState * 1664525u + 1013904223u;
    if (static_cast<float>(loseState >> 8) < loseChance * 16777216.0f) {
      ++lostSent;
      return;
    }
  }
  if (core::NetRole == 1) {
    core::TheServer.SendToPeer(type, payload, length);
  } else {
    core::TheClient.SendToServer(type, payload, length);
  }
}

void SendWord(int type, int32_t value) {
  uint8_t p[4];
  core::PutInt(p, 0, value);
  SendNet(type, p, 4);
}

namespace {

// Sends a message of this side's turn and keeps it for the repeats; a newer
// one of the same type takes the place of the older.
void KeepForTurn(int type, const uint8_t* payload, int length) {
  turnMessages.erase(std::remove_if(turnMessages.begin(), turnMessages.end(),
                                    [type](const KeptMessage& m) { return m.type == type; }),
                     turnMessages.end());
  KeptMessage m;
  m.type = type;
  m.length = std::min(length, core::kPayloadBytes);
  std::memcpy(m.bytes, payload, static_cast<size_t>(m.length));
  turnMessages.push_back(m);
  SendNet(type, payload, length);
}

}  // namespace

void SendResultClosed(int32_t matchOver) {
  SendWord(RM_RESULT_CLOSED, matchOver);
  resultClosedRepeating = true;
  resultClosedWord = matchOver;
  resultClosedTime = resultClosedRepeatTime = 0.0f;
}

void SendExit() {
  for (int i = 0; i < kExitCopies; ++i) SendWord(RM_EXIT, 1);
}

void RepeatOneOffMessages(float dt) {
  if (IsNetworkGame == 0) return;
  turnRepeatTime += dt;
  if (!turnMessages.empty() && turnRepeatTime >= kOneOffRepeatSeconds) {
    turnRepeatTime = 0.0f;
    for (const KeptMessage& m : turnMessages) SendNet(m.type, m.bytes, m.length);
  }
  if (!resultClosedRepeating) return;
  resultClosedTime += dt;
  resultClosedRepeatTime += dt;
  // The peer's panel is closed once its pause word drops to 0; a copy that
  // came late could otherwise close the peer's next panel, which takes a
  // frame of play to open.
  if (resultClosedTime > kResultClosedSeconds && PeerPaused == 0) {
    resultClosedRepeating = false;
    return;
  }
  if (resultClosedRepeatTime >= kOneOffRepeatSeconds) {
    resultClosedRepeatTime = 0.0f;
    SendWord(RM_RESULT_CLOSED, resultClosedWord);
  }
}

int PendingTurnMessages() { return static_cast<int>(turnMessages.size()); }

namespace {

void PutVec(uint8_t* p, int at, const D3DXVECTOR3& v) {
  core::PutFloat(p, at, v.x);
  core::PutFloat(p, at + 4, v.y);
  core::PutFloat(p, at + 8, v.z);
}

void PutVec(uint8_t* p, int at, const rules::Vec3& v) { PutVec(p, at, D3DXVECTOR3(v.x, v.y, v.z)); }

void PutPlacement(uint8_t* p, int at, PhysObject* o) {
  D3DXVECTOR3 position(0, 0, 0), direction(0, 0, 1), up(0, 1, 0);
  if (o != nullptr) o->GetPlacement(&position, &direction, &up);
  PutVec(p, at, position);
  PutVec(p, at + 12, direction);
  PutVec(p, at + 24, up);
}

int32_t Last(const int32_t* list, int32_t count) { return count >= 1 && count <= kListRoom ? list[count - 1] : 0; }

}  // namespace

namespace {

// How far each ball's lists have reached the joiner in this shot.
int32_t sentListLength[rules::kMaxBallRecords] = {};

// One RM_BALL_STATE carries only the newest entry of each list. A frame can
// add several (a break adds many hits and cushions in one frame), so the
// entries in between go out first as messages of their own, each with the
// counts that end at that entry: the joiner's lists then match the host's
// entry for entry and both referees judge the same shot.
void SendKept(int type, const uint8_t* payload, int length, std::vector<KeptMessage>* keep) {
  if (keep != nullptr) {
    KeptMessage m;
    m.type = type;
    m.length = length;
    std::memcpy(m.bytes, payload, static_cast<size_t>(length));
    keep->push_back(m);
  }
  SendNet(type, payload, length);
}

void SendBallState(int i, int32_t step, std::vector<KeptMessage>* keep = nullptr) {
  const BallState& b = LiveBalls[i];
  const int32_t cushions = std::min(step, b.CushionCount), hits = std::min(step, b.HitCount),
                events = std::min(step, b.EventCount);
  uint8_t p[core::kPayloadBytes] = {};
  PutVec(p, 0, b.Position);
  PutVec(p, 12, b.Velocity);
  PutVec(p, 24, b.Spin);
  for (int k = 0; k < 16; ++k) core::PutFloat(p, 36 + 4 * k, b.Orientation[k]);
  core::PutInt(p, 100, i);
  core::PutInt(p, 104, Last(b.Cushions, cushions));
  core::PutInt(p, 108, cushions);
  core::PutInt(p, 112, Last(b.Hits, hits));
  core::PutInt(p, 116, hits);
  core::PutInt(p, 120, Last(b.Events, events));
  core::PutInt(p, 124, events);
  SendKept(RM_BALL_STATE, p, 128, keep);
  uint8_t f[36] = {};
  core::PutInt(f, 0, i);
  core::PutInt(f, 4, b.InPlay);
  core::PutInt(f, 8, b.Contact);
  core::PutInt(f, 12, b.LeftTable);
  core::PutInt(f, 16, b.Pocket);
  for (int k = 0; k < 3; ++k) {
    const int32_t at = hits - 1 - k;
    core::PutInt(f, 20 + 4 * k, at >= 0 && at < kListRoom ? b.Hits[at] : 0);
  }
  core::PutInt(f, 32, hits);
  SendKept(RM_BALL_FLAGS, f, 36, keep);
}

int32_t LongestList(const BallState& b) {
  return std::min<int32_t>(kListRoom, std::max({b.CushionCount, b.HitCount, b.EventCount, int32_t{0}}));
}

void SendAllBallStates() {
  for (int i = 0; i < BallCount; ++i) {
    const BallState& b = LiveBalls[i];
    const int32_t longest = LongestList(b);
    // Shorter lists than were sent: a new shot began with empty lists.
    if (longest < sentListLength[i]) sentListLength[i] = 0;
    for (int32_t step = sentListLength[i] + 1; step < longest; ++step) SendBallState(i, step);
    SendBallState(i, longest);
    sentListLength[i] = longest;
  }
}

}  // namespace

void SendBallStates() {
  if (IsNetworkGame == 0 || core::NetRole != 1) return;
  if (SessionWorld.BallStatesDue == 0 || SessionWorld.ShotInProgress == 0) return;
  SendAllBallStates();
  SessionWorld.BallStatesDue = 0;
}

void SendKeepAlive() {
  SendWord(RM_READY, 0);
  if (core::NetRole == 1) SendWord(RM_CURRENT_PLAYER, TheMatch.Shooter == 0 ? 1 : 0);
  SendWord(RM_ALIVE, 0);
}

void ShowPeerLeaving() {
  if (TheGameScreen != nullptr && TheGameScreen->NetLabel) TheGameScreen->NetLabel->caption = TheGameScreen->ExitText;
}

namespace {

// A peer whose game is not there to answer: not yet ready, or silent past
// the short wait.
bool PeerNotAnswering() { return PeerReady == 0 || PeerSilence > kPeerSilenceLimit; }

}  // namespace

bool PeerNoticeShown() { return IsNetworkGame != 0 && (PeerLeft == 1 || PeerNotAnswering() || PeerPaused == 1); }

void ShowPeerState() {
  if (IsNetworkGame == 0) return;
  const core::FixedString* text = nullptr;
  if (TheGameScreen != nullptr) {
    if (PeerLeft == 1) {
      text = &TheGameScreen->ExitText;
    } else if (PeerReady == 0) {
      text = &TheGameScreen->NotReadyText;
    } else if (PeerSilence > kPeerSilenceLimit) {
      text = &TheGameScreen->SilentText;
    } else if (PeerPaused == 1) {
      text = &TheGameScreen->PauseText;
    }
    if (text != nullptr && TheGameScreen->NetLabel) TheGameScreen->NetLabel->caption = *text;
  }
}

bool LeaveWaitOnEscape() {
  if (IsNetworkGame == 0 || PeerLeft == 1 || !PeerNotAnswering()) return false;
  if (CurrentPhase == PHASE_EXIT_PROGRAM || CurrentPhase == PHASE_EXIT_TO_MENU) return false;
  if (!core::KeyPressed(core::DIK_ESCAPE)) return false;
  core::NetLogLine(PeerReady == 0 ? "Left the game: the peer never became ready"
                                  : "Left the game: the peer is not answering");
  CurrentPhase = PHASE_EXIT_TO_MENU;
  return true;
}

void CheckPeerSilence() {
  const float limit = PeerReady ? kPeerGoneSilence : kPeerGoneBeforeReady;
  if (PeerLeft == 0 && PeerSilence > limit) {
    core::NetLogLine("The peer has been silent for " + std::to_string(static_cast<int>(PeerSilence)) +
                     " seconds: leaving the game");
    PeerLeft = 1;
    ShowPeerLeaving();
  }
}

void UpdateChat(float dt) {
  if (TheChat == nullptr) return;
  if (core::IsKeyInList(core::DIK_GRAVE, core::KeysPressed, core::kKeyListSize) && ChatTyping == 0) {
    if (TheChat->promptLabel) TheChat->promptLabel->caption = (std::string(TheMatch.NameA) + ":").c_str();
    ChatTyping = 1;
    // The key that opened the line is not typed into it.
    return;
  }
  // The line takes its keys here, before any wait of the game: typing goes
  // on while the peer pauses or is silent. The box types the keys pressed
  // before an Enter and stops there, so a slow frame that holds a whole
  // word and its Enter sends the word.
  if (ChatTyping == 1) {
    TheChat->OnKeys(core::KeysPressed, core::KeysHeld, core::KeysRepeated, core::KeysReleased, 50);
  }
  if (core::IsKeyInList(core::DIK_F4, core::KeysPressed, core::kKeyListSize)) TheChat->ClearLines();
  TheChat->Animate(1, dt);
  if (ChatTyping == 1 && core::IsKeyInList(core::DIK_RETURN, core::KeysPressed, core::kKeyListSize)) {
    const std::string line = TheChat->inputBox ? TheChat->inputBox->text.CStr() : "";
    TheChat->AddMessage(line.c_str(), TheMatch.NameA, core::NetRole == 1 ? TheChat->serverColour : TheChat->clientColour);
    uint8_t p[120] = {};
    std::memcpy(p, line.data(), line.size() < static_cast<size_t>(kChatChars) ? line.size() : kChatChars);
    SendNet(RM_CHAT, p, 120);
    TheChat->CloseInput();
    ChatTyping = 0;
  }
}

void EndNetShot() {
  if (IsNetworkGame == 0) return;
  turnMessages.clear();
  if (core::NetRole != 1) {
    restWait = RestWait::kNone;
    return;
  }
  // Every ball's lists again, entry by entry, at rest: a ball state lost
  // during the shot would otherwise leave the joiner's referee an entry
  // short. The last frame's new entries go out with them.
  shotReplay.clear();
  for (int i = 0; i < BallCount; ++i) {
    const int32_t longest = LongestList(LiveBalls[i]);
    for (int32_t step = std::min<int32_t>(longest, 1); step <= longest; ++step) SendBallState(i, step, &shotReplay);
    sentListLength[i] = longest;
  }
  SessionWorld.BallStatesDue = 0;
  restSeriesBalls = std::min(BallCount, kMaxBalls);
  for (int i = 0; i < restSeriesBalls; ++i) {
    uint8_t* p = restSeries[i];
    std::memset(p, 0, kRestBytes);
    PutVec(p, 0, LiveBalls[i].Position);
    core::PutInt(p, 12, LiveBalls[i].LeftTable);
    core::PutInt(p, 16, LiveBalls[i].InPlay);
    core::PutInt(p, 20, TheMatch.Shooter);
    core::PutInt(p, 24, LiveBalls[i].Pocket);
    core::PutInt(p, 28, i);
    SendNet(RM_BALL_AT_REST, p, kRestBytes);
  }
  restRepeating = true;
  restRepeatTime = 0.0f;
}

void RepeatBallsAtRest(float dt) {
  if (IsNetworkGame == 0 || core::NetRole != 1 || !restRepeating) return;
  if (CurrentPhase == PHASE_STROKE) {
    // The next shot began: the joiner has ended the last one, or never will.
    restRepeating = false;
    return;
  }
  restRepeatTime += dt;
  if (restRepeatTime < kRestRepeatSeconds) return;
  restRepeatTime = 0.0f;
  for (const KeptMessage& m : shotReplay) SendNet(m.type, m.bytes, m.length);
  for (int i = 0; i < restSeriesBalls; ++i) SendNet(RM_BALL_AT_REST, restSeries[i], kRestBytes);
}

void LoseSentDatagramForTest(int type, int n) {
  loseType = type;
  loseAt = n;
  loseCount = 0;
}

void LoseSentDatagramsForTest(float chance, uint32_t seed) {
  loseChance = chance;
  loseState = seed;
}

int LostSentDatagrams() { return lostSent; }

void SendBallsAtRestMarker() {
  uint8_t p[32] = {};
  core::PutInt(p, 28, BallCount);
  SendNet(RM_BALL_AT_REST, p, 32);
}

void SendStroke() {
  uint8_t p[8] = {};
  core::PutFloat(p, 0, CuePull);
  core::PutInt(p, 4, PHASE_STROKE);
  SendNet(RM_STROKE, p, 8);
}

void ShowPeerAim() {
  if (PeerAimValid == 0 || CueObject == nullptr) return;
  Place(CueObject, PeerCuePos, PeerCueDir);
  D3DXVECTOR3 d(0, 0, 1);
  CueObject->GetPlacement(nullptr, &d, nullptr);
  const rules::Vec3& ball = LiveBalls[CueBallIndex].Position;
  const D3DXVECTOR3 c(ball.x, ball.y, ball.z);
  PlaceCueAndMark(c, d);
  Place(CueObject, PeerCuePos, PeerCueDir);
  PlaceAimingCamera(c);
}

void SendAimState() {
  uint8_t p[124] = {};
  PutPlacement(p, 0, CueObject);
  D3DXVECTOR3 eye(0, 0, 0), dir(0, 0, 1);
  if (TheCamera != nullptr) TheCamera->GetView(&eye, &dir, nullptr);
  PutVec(p, 36, eye);
  PutVec(p, 48, dir);
  PutPlacement(p, 60, MarkObject);
  core::PutFloat(p, 96, SpinMarkH);
  core::PutFloat(p, 100, SpinMarkV);
  core::PutFloat(p, 104, CuePull);
  core::PutFloat(p, 108, CameraPitch);
  core::PutFloat(p, 112, CameraDistance);
  core::PutFloat(p, 116, CueElevation);
  core::PutInt(p, 120, CursorVisible);
  SendNet(RM_AIM_STATE, p, 124);
}

void SendShot() {
  if (core::NetRole == 0) {
    restWait = RestWait::kHostStroke;
    restSeen = 0;
  }
  uint8_t p[24] = {};
  PutVec(p, 0, LiveBalls[CueBallIndex].Velocity);
  PutVec(p, 12, LiveBalls[CueBallIndex].Spin);
  KeepForTurn(RM_SHOT, p, 24);
}

void SendCursor() {
  uint8_t p[40] = {};
  PutPlacement(p, 0, CursorObject);
  core::PutInt(p, 36, CursorVisible);
  SendNet(RM_CURSOR, p, 40);
}

void SendCueBallChoice(int32_t ball) {
  uint8_t p[44] = {};
  PutPlacement(p, 0, CursorObject);
  core::PutInt(p, 36, CursorVisible);
  core::PutInt(p, 40, ball);
  if (ball >= 0) {
    KeepForTurn(RM_CUE_BALL_CHOICE, p, 44);
  } else {
    SendNet(RM_CUE_BALL_CHOICE, p, 44);
  }
}

void SendCueBallPosition(int type, float x, float y, float z) {
  uint8_t p[12] = {};
  PutVec(p, 0, D3DXVECTOR3(x, y, z));
  if (type == RM_CUE_BALL_PLACED) {
    KeepForTurn(type, p, 12);
  } else {
    SendNet(type, p, 12);
  }
}

void SendNomination(int32_t kind, int32_t number) {
  uint8_t p[8] = {};
  core::PutInt(p, 0, kind);
  core::PutInt(p, 4, number);
  KeepForTurn(RM_NOMINATION, p, 8);
}

}  // namespace game
