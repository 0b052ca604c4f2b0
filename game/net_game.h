// The in-game messages of a network game: what each side sends to keep the
// two sessions in step, the receive thread that reads the peer's datagrams,
// and the handlers that apply them to the session.
//
// The receive thread only reads, checks and queues: it never touches the
// session, the screens or the device. The main thread applies the queued
// messages at the start of each frame (ApplyNetMessages), so a frame never
// sees half a message and nothing that is drawn changes under the renderer.
// Every datagram is checked before it is queued (sender, length, type,
// ball and pocket numbers, counts, floats finite and in range); a refused
// one is a line in the network log. A peer can only move the game along the
// turns it owns: shot messages count only while the peer shoots, ball
// states only on the joiner, the stroke only as the strike phase.
#pragma once

#include <cstdint>
#include <string>

#include "core/lan_link.h"

namespace game {

enum NetMessageType : int16_t {
  RM_CUE_BALL_MOVE = 4,
  RM_CUE_BALL_PLACED = 5,
  RM_AIM_STATE = 6,
  RM_SHOT = 7,
  RM_BALL_STATE = 8,
  RM_CURRENT_PLAYER = 9,
  RM_BALL_AT_REST = 16,
  RM_RESULT_CLOSED = 17,
  RM_CURSOR = 18,
  RM_NOMINATION = 19,
  RM_TOP_VIEW = 20,
  RM_CUE_BALL_CHOICE = 21,
  RM_PAUSE = 22,
  RM_EXIT = 23,
  RM_READY = 25,
  RM_ALIVE = 32,
  RM_SOUND = 33,
  RM_CHAT = 34,
  RM_BALL_FLAGS = 36,
  RM_STROKE = 37,
};

inline constexpr int kChatChars = 110;
// Seconds of silence after which the peer counts as gone, also before its
// first RM_READY. A loaded machine can hold a live program still for
// several seconds; the player may leave sooner with Escape meanwhile.
inline constexpr float kPeerGoneSilence = 30.0f;
inline constexpr float kPeerGoneBeforeReady = 30.0f;
// Copies of RM_EXIT sent on leaving: no answer can be waited for.
inline constexpr int kExitCopies = 3;
// Seconds between the repeats of a one-off message.
inline constexpr float kOneOffRepeatSeconds = 0.1f;
// How long a closed result panel is told at least, and after that until
// the peer's pause word shows its own panel closed.
inline constexpr float kResultClosedSeconds = 1.0f;

// What the receiver knows when it checks a message.
struct NetCheckContext {
  int32_t receiverRole = 0;  // NetRole of the receiving side
  int32_t ballCount = 0;
  float ballRadius = 29.0f;
};

// Checks one in-game packet; false with the reason when it must be dropped.
// Pure: the fuzz harness and the tests call it directly.
bool CheckGameMessage(const core::NetPacket& packet, const NetCheckContext& context, const char** why);

// ---- Link (main thread) ----

// Starts the receive thread on the role's joined socket (after the level is
// loaded: the checks need BallCount). True when it runs.
bool StartNetGame();
// Stops the thread and waits for it, then closes the link of the role.
void StopNetGame();
bool NetGameRunning();
// Applies every queued message in arrival order.
void ApplyNetMessages();
// Applies one checked message (tests feed it directly).
void ApplyNetMessage(const core::NetPacket& packet);
// Sends to the peer by NetRole; nothing outside a network game.
void SendNet(int type, const void* payload, int length);
// Datagrams the thread refused since the game started (tests read it).
int NetDroppedCount();
// Test hook: the n-th datagram of `type` sent from now on (1 the next one)
// is not sent, as if the network had lost it.
void LoseSentDatagramForTest(int type, int n);
// Test hook: every datagram sent from now on is lost with this chance
// (0 to 1), drawn from a generator with this seed; 0 ends it.
void LoseSentDatagramsForTest(float chance, uint32_t seed);
// Datagrams the hooks kept back so far.
int LostSentDatagrams();

// ---- Frame steps the phase machine calls in a network game ----

// Step 1: the host's ball states after a frame whose physics advanced.
void SendBallStates();
// Step 5: ready, current player (host), alive.
void SendKeepAlive();
// The network status line of the game screen: the peer's leaving.
void ShowPeerLeaving();
// The network status line for the peer's state this frame: left, not yet
// ready, not answering, or paused.
void ShowPeerState();
// Whether that line is drawn: the game waits for the peer, or it left.
bool PeerNoticeShown();
// Silence that has lasted too long counts as the peer leaving.
void CheckPeerSilence();
// Escape while the game waits for a peer that is not ready or not
// answering leaves the game (the line says so). True when it did.
bool LeaveWaitOnEscape();
// The chat keys and the sending of a typed line (step 7).
void UpdateChat(float dt);
// The end of a shot. The host sends every ball's rest state and keeps the
// series for RepeatBallsAtRest; the joiner stops taking rest states until
// its next shot.
void EndNetShot();
// The host, every frame: the last shot's rest states again every
// kRestRepeatSeconds until its next stroke. Without them a lost one would
// leave the joiner waiting for an end of the shot that never comes; the
// joiner takes them only while it waits, so a late copy changes nothing.
void RepeatBallsAtRest(float dt);
inline constexpr float kRestRepeatSeconds = 0.25f;
// The host's end marker: ball number BallCount, outside the rolling phase.
void SendBallsAtRestMarker();
// The host's stroke: the cue's pull and the strike phase.
void SendStroke();
// The peer's aim, drawn while the peer shoots (nothing until its first aim).
void ShowPeerAim();
void SendWord(int type, int32_t value);
// The local result panel closed: told until the peer's panel is closed too.
void SendResultClosed(int32_t matchOver);
// The local player leaves: kExitCopies of RM_EXIT.
void SendExit();
// Every frame of a network game: the repeats of the one-off messages not
// yet known to have taken effect (a turn's placement, choice, nomination
// and strike; the closed result panel).
void RepeatOneOffMessages(float dt);
// One-off messages of this side's turn still being repeated (tests).
int PendingTurnMessages();
// A local shooter's messages. The placement, a chosen cue ball, the
// nominations and the strike are repeated until the peer shows the strike
// took effect: the joiner until the host's stroke or ball states of it
// arrive, the host (whose joiner shows nothing) until its shot ends. A
// receiver applies each only in the phase it belongs to, so a repeat it
// has already applied changes nothing.
void SendAimState();
void SendShot();
void SendCursor();
void SendCueBallChoice(int32_t ball);
void SendCueBallPosition(int type, float x, float y, float z);
void SendNomination(int32_t kind, int32_t number);

}  // namespace game
