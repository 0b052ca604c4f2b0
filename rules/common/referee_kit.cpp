/*
 * Small tools the referees build on: comparing ball records before and after a shot, finding free
 * places and counting frames. The respot searches only compute a position; the caller then writes
 * it with PutBack, so the ball does not move until then. Distances are compared squared, in x and
 * z only.
 */
#include "rules/common/referee_kit.h"

namespace rules {

bool PocketChanged(const RuleBallRecord& before, const RuleBallRecord& after) {
  return before.Pocket != after.Pocket;
}

bool PottedThisShot(const RuleBallRecord& before, const RuleBallRecord& after) {
  return after.Pocket != kNoPocket && before.Pocket == kNoPocket;
}

bool NoBallDrivenOrPotted(const RuleBallRecord* before, const RuleBallRecord* after, int first, int last) {
  for (int n = first; n <= last; ++n) {
    // A ball already gone before the shot may still carry its old Pocket, which must not count as
    // a pot now.
    if (before[n].InPlay == 0) continue;
    if (after[n].Pocket != kNoPocket || after[n].CushionCount > 0) return false;
  }
  return true;
}

// Any difference counts, including a ball that came back out of a pocket.
int CountPocketChanges(const RuleBallRecord* before, const RuleBallRecord* after, int first, int last) {
  int count = 0;
  for (int n = first; n <= last; ++n) {
    if (PocketChanged(before[n], after[n])) ++count;
  }
  return count;
}

bool ListHolds(const int32_t* list, int32_t count, int32_t value) {
  // The count may exceed the array's 50 entries; reading stops at the array's end.
  if (count > kContactListSize) count = kContactListSize;
  for (int32_t i = 0; i < count; ++i) {
    if (list[i] == value) return true;
  }
  return false;
}

void PutBack(RuleBallRecord& ball, float x, float y, float z) {
  ball.LeftTable = 0;
  ball.InPlay = 1;
  ball.Pocket = kNoPocket;
  ball.Position = Vec3{x, y, z};
}

// The test is strict, so balls that exactly touch still count as clear. Only Position is read, and
// an empty range is clear.
bool SpotIsClear(const RuleBallRecord* balls, int first, int last, float x, float z, float minDistanceSq) {
  for (int n = first; n <= last; ++n) {
    const float dx = balls[n].Position.x - x;
    const float dz = balls[n].Position.z - z;
    if (dx * dx + dz * dz < minDistanceSq) return false;
  }
  return true;
}

float LongAxisRespotZ(const TableGeometry& table, const RuleBallRecord* balls, int first, int last,
                      float radius) {
  // Squared distance of two touching centres: radius 29 gives 58 * 58 = 3364.
  const float contactSq = (2.0f * radius) * (2.0f * radius);
  const float limit = table.HalfLength - radius;
  float z = table.HalfLength / 2.0f;
  while (z < limit) {
    const bool clear = SpotIsClear(balls, first, last, 0.0f, z, contactSq);
    // Steps before testing the result. With HalfLength 1270 and a ball on the foot spot at 635, z
    // = 693 is the first clear point, and 694 is returned if it is clear too.
    z += 1.0f;
    if (clear) {
      // The millimetre beyond can reach into a ball further up the axis;
      // the clear point itself is then taken.
      if (!SpotIsClear(balls, first, last, 0.0f, z, contactSq)) return z - 1.0f;
      break;
    }
  }
  return z;
}

SpotXZ TwoWayRespot(const TableGeometry& table, const RuleBallRecord* balls, int first, int last,
                    float radius) {
  const float contactSq = (2.0f * radius) * (2.0f * radius);
  const float limitX = table.HalfWidth - radius;
  const float limitZ = table.HalfLength - radius;
  const float footZ = table.HalfLength / 2.0f;
  // Keeps the answer defined when a loop never runs: on a table too small to search, the foot spot
  // is returned.
  SpotXZ tried{0.0f, footZ};
  float x = 0.0f;
  while (x < limitX) {
    float z = footZ;
    while (z < limitZ) {
      tried = SpotXZ{x, z};
      const bool clear = SpotIsClear(balls, first, last, x, z, contactSq);
      z += 1.0f;
      if (clear) {
        // The step across and along can land in a ball beside the clear
        // point; the clear point itself is then taken.
        if (!SpotIsClear(balls, first, last, x + 1.0f, z, contactSq)) return SpotXZ{x, z - 1.0f};
        return SpotXZ{x + 1.0f, z};
      }
    }
    // No clear point in this column: move 1 mm to the right and start again from the foot spot.
    x += 1.0f;
  }
  return tried;
}

bool FootRowPlace(const TableGeometry& table, const RuleBallRecord* balls, int last, int self, SpotXZ* spot) {
  constexpr float kPitch = 70.0f;
  constexpr float kPitchSq = 4900.0f;
  constexpr float kHalfPitch = 35.0f;
  auto free = [&](float x, float z) {
    for (int n = 0; n <= last; ++n) {
      // The ball being placed must not block itself with its old position. The cue ball, number 0,
      // does block.
      if (n == self) continue;
      const float dx = balls[n].Position.x - x;
      const float dz = balls[n].Position.z - z;
      if (dx * dx + dz * dz < kPitchSq) return false;
    }
    return true;
  };
  // Row w lies at HalfLength - 70 (w + 0.5); row 0 is the foot row.
  for (int row = 0;; ++row) {
    const float z = table.HalfLength - kPitch * (static_cast<float>(row) + 0.5f);
    // The only way out when nothing is free: z falls by 70 each row until the row would overlap
    // the head cushion.
    if (z < -table.HalfLength + kHalfPitch) return false;
    if (free(0.0f, z)) {
      *spot = SpotXZ{0.0f, z};
      return true;
    }
    // Tries outward from the centre, right before left. HalfWidth 635 allows 70u up to 600, so u
    // ends at 8 and a row has 17 places.
    for (int u = 1; kPitch * static_cast<float>(u) <= table.HalfWidth - kHalfPitch; ++u) {
      const float x = kPitch * static_cast<float>(u);
      if (free(x, z)) {
        *spot = SpotXZ{x, z};
        return true;
      }
      if (free(-x, z)) {
        *spot = SpotXZ{-x, z};
        return true;
      }
    }
  }
}

// The return value and Message always agree. With FramesToWin 3, a second frame gives 1 and a
// third gives 2.
int AwardFrame(MatchState& match, int winner) {
  match.Frames[winner] += 1;
  // At or past the target, so a bad FramesToWin can never leave a match endless.
  if (match.Frames[winner] >= match.FramesToWin) {
    match.Message = MES_MATCH_WON;
    return 2;
  }
  match.Message = MES_FRAME_WON;
  return 1;
}

}  // namespace rules
