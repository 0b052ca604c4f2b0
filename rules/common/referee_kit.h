#pragma once

// Shared pieces of the referees: shot facts, putting balls back, respot
// searches and the frame/match count. Positions in mm on the table plane.

#include <cstdint>

#include "rules/common/records.h"

namespace rules {

constexpr int32_t kNoPocket = -1;

// ---- Shot facts ------------------------------------------------------------

// The ball's Pocket differs between the two records.
bool PocketChanged(const RuleBallRecord& before, const RuleBallRecord& after);
// Pocket set after the shot and not before it.
bool PottedThisShot(const RuleBallRecord& before, const RuleBallRecord& after);
// True when no ball first..last that was in play before the shot was potted
// or touched a cushion (the "no rail" foul of the pool games).
bool NoBallDrivenOrPotted(const RuleBallRecord* before, const RuleBallRecord* after, int first, int last);
// Number of balls first..last whose Pocket changed.
int CountPocketChanges(const RuleBallRecord* before, const RuleBallRecord* after, int first, int last);
// True when the first count entries of list hold value.
bool ListHolds(const int32_t* list, int32_t count, int32_t value);

// ---- Putting balls back ----------------------------------------------------

// Back in play at (x, y, z): LeftTable 0, InPlay 1, Pocket -1.
void PutBack(RuleBallRecord& ball, float x, float y, float z);

// True when every ball first..last lies at least sqrt(minDistanceSq) from
// (x, z) in the table plane.
bool SpotIsClear(const RuleBallRecord* balls, int first, int last, float x, float z, float minDistanceSq);

// The long-axis search: z from the foot spot towards HalfLength - radius in
// 1 mm steps; lands 1 mm beyond the first clear point, at the limit when
// none is clear, at the foot spot when that is already at the limit.
float LongAxisRespotZ(const TableGeometry& table, const RuleBallRecord* balls, int first, int last,
                      float radius);

struct SpotXZ {
  float x;
  float z;
};

// The two-way search: columns x = 0, 1, 2 ... below HalfWidth - radius, each
// z from the foot spot towards HalfLength - radius; lands at (x + 1, z + 1)
// of the first clear point, or at the last point tried.
SpotXZ TwoWayRespot(const TableGeometry& table, const RuleBallRecord* balls, int first, int last,
                    float radius);

// The foot row of the pyramid games: z = HalfLength - 35, places x = 0,
// +70u, -70u while 70u <= HalfWidth - 35, free when every other ball of
// 0..last lies at least 70 away. A full row moves on to rows 70 mm further
// up the table. False (spot untouched) when the whole table is full.
bool FootRowPlace(const TableGeometry& table, const RuleBallRecord* balls, int last, int self, SpotXZ* spot);

// ---- Frames and the match --------------------------------------------------

// Counts a frame for the winner (0 player A, 1 player B): returns 2 with
// MES_MATCH_WON once his frames reach FramesToWin, else 1 with MES_FRAME_WON.
int AwardFrame(MatchState& match, int winner);

}  // namespace rules
