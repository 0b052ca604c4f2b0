// The checks of the in-game messages: pure, so that the fuzz harness and
// the tests reach them without a session.
#include <cmath>

#include "game/net_game.h"
#include "game/session_state.h"

namespace game {

namespace {

using core::NetPacket;
using core::PayloadFloat;
using core::PayloadInt;

constexpr float kMaxCoordinate = 20000.0f;  // mm: the room and well beyond it
constexpr float kMaxSpeed = 100000.0f;      // mm/s
constexpr float kMaxSpin = 100000.0f;       // rad/s
constexpr int kListRoom = 60;

// ---- Checks ----

bool Finite(float v) { return std::isfinite(v); }

// Reads three floats from byte offset at, 12 bytes in all. The finite test is needed because NaN >
// limit is false and would pass the range test.
bool Position(const uint8_t* p, int at) {
  for (int i = 0; i < 3; ++i) {
    const float v = PayloadFloat(p, at + 4 * i);
    if (!Finite(v) || std::fabs(v) > kMaxCoordinate) return false;
  }
  return true;
}

// The limit holds for each component, not for the length: three components at 100000 pass with a
// length of about 173205.
bool Bounded(const uint8_t* p, int at, float limit) {
  for (int i = 0; i < 3; ++i) {
    const float v = PayloadFloat(p, at + 4 * i);
    if (!Finite(v) || std::fabs(v) > limit) return false;
  }
  return true;
}

// A direction or up vector: finite and near unit length.
bool Direction(const uint8_t* p, int at) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float v = PayloadFloat(p, at + 4 * i);
    if (!Finite(v)) return false;
    sum += v * v;
  }
  // Compared as squares, so lengths between 0.5 and 1.5 pass without a square root.
  return sum > 0.25f && sum < 2.25f;
}

bool Flag(int32_t v) { return v == 0 || v == 1; }
bool InRange(float v, float lo, float hi) { return Finite(v) && v >= lo && v <= hi; }

// Takes 36 bytes: a position, then two directions at 12 and 24. A field after it starts at at +
// 36.
bool Placement(const uint8_t* p, int at) { return Position(p, at) && Direction(p, at + 12) && Direction(p, at + 24); }

bool HostOnly(int type) {
  return type == RM_BALL_STATE || type == RM_CURRENT_PLAYER || type == RM_BALL_AT_REST || type == RM_SOUND ||
         type == RM_BALL_FLAGS || type == RM_STROKE;
}

}  // namespace

// Judges one message by its type and the payload words read for it, changing nothing but *why,
// which is written only on refusal and may be null. The ball count and radius in the context must
// be those of the running game, as ball numbers and the spin mark are measured against them.
bool CheckGameMessage(const NetPacket& packet, const NetCheckContext& c, const char** why) {
  const uint8_t* p = packet.payload;
  const int type = packet.type;
  auto refuse = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  auto ball = [&c](int32_t b) { return b >= 0 && b < c.ballCount; };
  // A non-zero receiver role is the host's, so these types are accepted only on the joining side.
  if (HostOnly(type) && c.receiverRole != 0) return refuse("host's message sent to the host");
  switch (type) {
    case RM_CUE_BALL_MOVE:
    case RM_CUE_BALL_PLACED:
      return Position(p, 0) ? true : refuse("cue ball position out of range");
    case RM_AIM_STATE: {
      // Three groups lie end to end: a full placement at 0, a position with one direction at 36
      // and 48, and a second placement at 60, which ends at 96 where the spin mark begins.
      if (!Placement(p, 0) || !Position(p, 36) || !Direction(p, 48) || !Placement(p, 60)) {
        return refuse("aim placement out of range");
      }
      const float h = PayloadFloat(p, 96), v = PayloadFloat(p, 100);
      // The squared radius of the disc, with 0.1 percent slack for rounding. A ball radius of 34
      // gives about 231.4, so the mark may lie up to about 15.2 from the centre.
      const float disc = 0.2f * c.ballRadius * c.ballRadius * 1.001f;
      if (!Finite(h) || !Finite(v) || h * h + v * v > disc) return refuse("spin mark outside its disc");
      if (!InRange(PayloadFloat(p, 104), 0.0f, kMaxCuePull)) return refuse("cue pull out of range");
      // In radians, a little over a quarter turn (1.571) either way.
      if (!InRange(PayloadFloat(p, 108), -1.6f, 1.6f)) return refuse("camera pitch out of range");
      const float distance = PayloadFloat(p, 112);
      if (!Finite(distance) || !(distance > 0.0f) || distance > kMaxCoordinate) {
        return refuse("camera distance out of range");
      }
      if (!InRange(PayloadFloat(p, 116), kCueElevationMin * 0.999f, kCueElevationMax * 1.001f)) {
        return refuse("cue elevation out of range");
      }
      return Flag(PayloadInt(p, 120)) ? true : refuse("cursor flag not 0 or 1");
    }
    case RM_SHOT:
      return Bounded(p, 0, kMaxSpeed) && Bounded(p, 12, kMaxSpin) ? true : refuse("shot out of range");
    case RM_BALL_STATE: {
      if (!ball(PayloadInt(p, 100))) return refuse("ball number out of range");
      if (!Position(p, 0) || !Bounded(p, 12, kMaxSpeed) || !Bounded(p, 24, kMaxSpin)) {
        return refuse("ball state out of range");
      }
      for (int i = 0; i < 16; ++i) {
        // Entries of a pure rotation lie within -1..1, so 1.5 leaves room for drift. The sixteen
        // floats fill bytes 36 to 99, just before the ball number at 100.
        if (!InRange(PayloadFloat(p, 36 + 4 * i), -1.5f, 1.5f)) return refuse("orientation out of range");
      }
      const int32_t cushions = PayloadInt(p, 108), hits = PayloadInt(p, 116), events = PayloadInt(p, 124);
      if (cushions < 0 || cushions > kListRoom || hits < 0 || hits > kListRoom || events < 0 || events > kListRoom) {
        return refuse("list count out of range");
      }
      // A code is looked at only when its list has entries; with a count of 0 that word may hold
      // anything.
      if (cushions > 0 && (PayloadInt(p, 104) < 0 || PayloadInt(p, 104) > 5)) return refuse("cushion code out of range");
      if (hits > 0 && !ball(PayloadInt(p, 112))) return refuse("hit ball out of range");
      if (events > 0 && !Flag(PayloadInt(p, 120))) return refuse("event code out of range");
      return true;
    }
    case RM_CURRENT_PLAYER:
      return Flag(PayloadInt(p, 0)) ? true : refuse("shooter not 0 or 1");
    case RM_BALL_AT_REST: {
      const int32_t b = PayloadInt(p, 28);
      // One past the last ball is accepted too, with the other words unchecked: 16 in a game of 16
      // balls. The number is therefore not always a valid index.
      if (b == c.ballCount) return true;
      if (!ball(b)) return refuse("ball number out of range");
      if (!Position(p, 0)) return refuse("ball position out of range");
      if (!Flag(PayloadInt(p, 12)) || !Flag(PayloadInt(p, 16))) return refuse("ball flags not 0 or 1");
      const int32_t pocket = PayloadInt(p, 24);
      return pocket >= -1 && pocket < rules::kPocketCount ? true : refuse("pocket out of range");
    }
    case RM_RESULT_CLOSED:
    case RM_PAUSE:
      return Flag(PayloadInt(p, 0)) ? true : refuse("word not 0 or 1");
    case RM_CURSOR:
      return Placement(p, 0) && Flag(PayloadInt(p, 36)) ? true : refuse("cursor out of range");
    // The first word decides what the second one counts: balls for kind 1, pockets for kind 2.
    case RM_NOMINATION: {
      const int32_t kind = PayloadInt(p, 0), n = PayloadInt(p, 4);
      if (kind == 1) return ball(n) ? true : refuse("nominated ball out of range");
      if (kind == 2) return n >= 0 && n < rules::kPocketCount ? true : refuse("nominated pocket out of range");
      return refuse("nomination kind unknown");
    }
    case RM_CUE_BALL_CHOICE: {
      if (!Placement(p, 0) || !Flag(PayloadInt(p, 36))) return refuse("cursor out of range");
      const int32_t b = PayloadInt(p, 40);
      // Besides a real ball number, -1 passes here, so it must be tested for before indexing.
      return b == -1 || ball(b) ? true : refuse("chosen ball out of range");
    }
    case RM_TOP_VIEW:
    case RM_EXIT:
    case RM_READY:
    case RM_ALIVE:
    case RM_CHAT:
      return true;
    case RM_SOUND: {
      const int32_t s = PayloadInt(p, 0);
      return s >= 1 && s <= 3 ? true : refuse("sound unknown");
    }
    case RM_BALL_FLAGS: {
      if (!ball(PayloadInt(p, 0))) return refuse("ball number out of range");
      if (!Flag(PayloadInt(p, 4)) || PayloadInt(p, 8) < 0 || PayloadInt(p, 8) > 2 || !Flag(PayloadInt(p, 12))) {
        return refuse("ball flags out of range");
      }
      const int32_t pocket = PayloadInt(p, 16), count = PayloadInt(p, 32);
      if (pocket < -1 || pocket >= rules::kPocketCount) return refuse("pocket out of range");
      if (count < 0 || count > kListRoom) return refuse("hit count out of range");
      // The payload has three ball numbers, at 20, 24 and 28, while the count at 32 may go up to
      // 60. A count of 7 has three checked, a count of 2 only the first two.
      for (int k = 0; k < 3 && k < count; ++k) {
        if (!ball(PayloadInt(p, 20 + 4 * k))) return refuse("hit ball out of range");
      }
      return true;
    }
    case RM_STROKE:
      // The last frames of the stroke carry the cue past the ball.
      if (!InRange(PayloadFloat(p, 0), -kMaxCuePull, kMaxCuePull)) return refuse("cue pull out of range");
      return PayloadInt(p, 4) == PHASE_STROKE ? true : refuse("stroke phase is not the strike");
    case core::RM_END_SESSION:
      // The peer closed its link: heard as its leaving.
      return true;
    case core::RM_CONNECT:
    case core::RM_HOST_NAME:
    case core::RM_HOST_IS_BUSY:
      // The joiner's last join requests may still come: lobby talk, ignored.
      return refuse("lobby message");
    default:
      // A new message type needs its own case above, or it is refused here.
      return refuse("type without a handler");
  }
}

}  // namespace game
