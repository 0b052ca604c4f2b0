#pragma once

// The game program's own ball: simulation state, contact lists and the
// trajectory trace. Never crosses into the rule modules (RuleBallRecord
// does); saved games copy its first fields and its three lists.

#include <cmath>
#include <cstdint>

#include "rules/common/records.h"

namespace rules {

// ---- Colours ---------------------------------------------------------------

struct Rgba {
  float r;
  float g;
  float b;
  float a;
};

// 32-bit ARGB, alpha in the top byte. Each channel: 255 at 1 or more, 0 at 0
// or less (and for NaN), else the integer part of value * 255 + 0.5.
inline uint32_t ColourToArgb(float r, float g, float b, float a) {
  auto channel = [](float v) -> uint32_t {
    if (v >= 1.0f) return 255u;
    if (!(v > 0.0f)) return 0u;
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
  };
  return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

inline uint32_t ColourToArgb(const Rgba& c) { return ColourToArgb(c.r, c.g, c.b, c.a); }

// ---- Trace -----------------------------------------------------------------

// One vertex of the trace line list; y is always 3.5 (just above the cloth).
struct TracePoint {
  float x;
  float y;
  float z;
  uint32_t colour;  // ARGB
};
static_assert(sizeof(TracePoint) == 16);

constexpr int kTraceRoom = 10000;       // array size
constexpr int kTraceAddLimit = 5000;    // additions stop once this many are stored
constexpr float kTraceHeight = 3.5f;
constexpr float kDashLength = 30.0f;
constexpr int kBallListRoom = 60;       // BallState list arrays; 50 are used
constexpr uint32_t kDashWhite = 0xFFFFFFFFu;

// ---- BallState -------------------------------------------------------------

class BallState {
 public:
  int32_t InPlay = 1;        // 0 once fallen 800 mm, or dropped below y = -40 in a pocket
  int32_t Contact = 0;       // 0 in the air, 1 on the cloth, 2 bounced on a rail top
  int32_t Moving = 0;
  int32_t LeftTable = 0;
  int32_t Pocket = -1;
  Vec3 Position = {0, 0, 0};  // mm
  Vec3 Velocity = {0, 0, 0};  // mm/s
  Vec3 Spin = {0, 0, 0};      // angular velocity
  float Orientation[16] = {}; // row-major rotation matrix
  TracePoint Trace[kTraceRoom] = {};
  int32_t TraceCount = 0;
  int32_t Hits[kBallListRoom] = {};
  int32_t HitCount = 0;
  int32_t Cushions[kBallListRoom] = {};
  int32_t CushionCount = 0;
  int32_t Events[kBallListRoom] = {};
  int32_t EventCount = 0;
  Rgba TraceColour = {0, 0, 0, 0};
  int32_t DashedTrace = 0;   // 1 the trace is drawn in dashes

  BallState() = default;
  BallState(const BallState&) = default;
  BallState& operator=(const BallState&) = default;
  virtual ~BallState() = default;

  void ClearTrace() { TraceCount = 0; }
  void ClearHits() { HitCount = 0; }
  void ClearCushions() { CushionCount = 0; }

  // Appends a touched ball and a ball event; ignored once 50 are stored.
  void AddHit(int32_t ball) {
    if (HitCount >= kContactListSize) return;
    Hits[HitCount] = ball;
    AddEvent(1);
    ++HitCount;
  }

  // Appends a cushion code and a cushion event; ignored once 50 are stored.
  void AddCushion(int32_t code) {
    if (CushionCount >= kContactListSize) return;
    Cushions[CushionCount] = code;
    AddEvent(0);
    ++CushionCount;
  }

  // 1 a ball, 0 a cushion; dropped once 50 are stored.
  void AddEvent(int32_t event) {
    if (EventCount >= kContactListSize) return;
    Events[EventCount++] = event;
  }

  // Trace colour of a colour index (0 cue ball, 1-15 pool balls, 16-22
  // snooker balls); also clears DashedTrace, which the caller sets again.
  Rgba GetTraceColour(int index) {
    DashedTrace = 0;
    auto rgb = [](int r, int g, int b) {
      return Rgba{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
    };
    int solid = (index >= 9 && index <= 15) ? index - 8 : index;
    switch (solid) {
      case 0: return rgb(236, 202, 154);
      case 2: return rgb(0, 0, 255);
      case 3: return rgb(255, 0, 0);
      case 4: return rgb(136, 59, 111);
      case 5: return rgb(255, 140, 47);
      case 6: return rgb(76, 121, 52);
      case 7: return rgb(185, 47, 18);
      case 8: return rgb(104, 69, 49);
      case 16: return rgb(255, 0, 0);
      case 17: return rgb(255, 255, 0);
      case 18: return rgb(0, 255, 0);
      case 19: return rgb(128, 64, 0);
      case 20: return rgb(0, 0, 255);
      case 21: return rgb(221, 123, 206);
      case 22: return rgb(0, 0, 0);
      default: return rgb(255, 216, 40);
    }
  }

  // Extends the trace by one point (solid) or by dashes up to the ball and
  // a closing copy (dashed). Nothing once 5000 points are stored.
  void AddTracePoint() {
    if (TraceCount >= kTraceAddLimit) return;
    const uint32_t colour = ColourToArgb(TraceColour);
    if (LeftTable == 1) {
      // A ball that left the table before any point opens at its position.
      if (TraceCount == 0) {
        Append(Position.x, kTraceHeight, Position.z, colour);
      } else {
        const TracePoint& last = Trace[TraceCount - 1];
        Append(last.x, last.y, last.z, colour);
      }
      return;
    }
    if (DashedTrace == 0 || TraceCount == 0) {
      Append(Position.x, kTraceHeight, Position.z, colour);
      return;
    }
    LayDashes(Trace[TraceCount - 1], colour);
    const TracePoint last = Trace[TraceCount - 1];
    Append(last.x, last.y, last.z, last.colour);
  }

  // Extension at an event or physics step: closes the current line and
  // opens the next (solid), or lays dashes to the ball (dashed).
  void RecordTrace() {
    if (TraceCount >= kTraceAddLimit || LeftTable == 1) return;
    if (DashedTrace == 0) {
      AddTracePoint();
      AddTracePoint();
      return;
    }
    if (TraceCount == 0) {
      AddTracePoint();
      return;
    }
    LayDashes(Trace[TraceCount - 1], ColourToArgb(TraceColour));
  }

 private:
  // The array holds twice the addition limit, so long dashed segments fit;
  // the guard keeps an extreme segment from writing past it.
  void Append(float x, float y, float z, uint32_t colour) {
    if (TraceCount >= kTraceRoom) return;
    Trace[TraceCount++] = TracePoint{x, y, z, colour};
  }

  // Alternating 30 mm dashes from start to the ball, trace colour first.
  void LayDashes(TracePoint start, uint32_t colour) {
    float dx = Position.x - start.x;
    float dz = Position.z - start.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 0.0f) {
      dx /= length;
      dz /= length;
    }
    const float dashes = length * (1.0f / kDashLength);
    for (int i = 0; static_cast<float>(i) < dashes && TraceCount < kTraceRoom; ++i) {
      const float along = kDashLength * static_cast<float>(i);
      const float qx = start.x + along * dx;
      const float qz = start.z + along * dz;
      if (i % 2 == 0) {
        Append(qx, kTraceHeight, qz, kDashWhite);
        Append(qx, kTraceHeight, qz, colour);
      } else {
        Append(qx, kTraceHeight, qz, colour);
        Append(qx, kTraceHeight, qz, kDashWhite);
      }
    }
  }
};

}  // namespace rules
