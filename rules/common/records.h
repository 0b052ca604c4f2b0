#pragma once

// Records shared by the game program, the rule modules and saved games.
// Byte layouts are fixed (little-endian int32/float, no padding): the rule
// modules are built separately and saved games hold these bytes raw.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace rules {

// ---- Sizes -----------------------------------------------------------------

constexpr int kNameBytes = 260;      // a player's name, as the 260-byte text value
constexpr int kMaxBallRecords = 23;  // room in RuleBalls / RuleBallsBefore
constexpr int kMaxBallsInUse = 22;
constexpr int kContactListSize = 50; // Hits, Cushions and Events of a rule ball
constexpr int kPocketCount = 6;
constexpr int kTableTypeCount = 9;

// ---- Vector ----------------------------------------------------------------

// Three 32-bit floats, millimetres; also the result of the vector exports.
struct Vec3 {
  float x;
  float y;
  float z;
};
static_assert(sizeof(Vec3) == 12);

// ---- Message codes (MatchState::Message) -----------------------------------

// 1..49 are shown alone; above 50 after the shooter's name; 0 keeps the last text.
constexpr int32_t MES_NONE = 0;
constexpr int32_t MES_NO_CONTACT = 2;
constexpr int32_t MES_BALL_OFF_TABLE = 3;
constexpr int32_t MES_TURN_PASSES = 4;
constexpr int32_t MES_WRONG_FIRST_BALL = 7;
constexpr int32_t MES_CUE_BALL_POCKETED = 8;
constexpr int32_t MES_NO_RAIL = 9;
constexpr int32_t MES_HOUSE_BALL_HIT = 11;
constexpr int32_t MES_WRONG_BALL_POTTED = 13;
constexpr int32_t MES_ILLEGAL_BREAK = 14;
constexpr int32_t MES_EIGHT_BALL_LOST = 15;
constexpr int32_t MES_BREAKS = 101;
constexpr int32_t MES_FRAME_WON = 105;
constexpr int32_t MES_MATCH_WON = 106;
constexpr int32_t MES_DECIDER_BREAKS = 110;
constexpr int32_t MES_RESPOTTED_DECIDER = 112;

// ---- MatchState (596 bytes) ------------------------------------------------

// The match. Pairs: element 0 player A, element 1 player B; the shooter's
// element is 0 when Shooter == IdA, else 1.
struct MatchState {
  char NameA[kNameBytes] = {};  // player A, always the local player
  char NameB[kNameBytes] = {};
  int32_t IdA = 0;              // always 1 once players are loaded
  int32_t IdB = 0;              // 2 second human, -3..-1 computer level, 0 LAN peer
  int32_t Shooter = 0;          // IdA or IdB; negative: the computer shoots
  int32_t Fouls[2] = {};        // consecutive fouls, or balls owed
  int32_t Score[2] = {};        // points; eight-ball: group 1 solids, 2 stripes, 3 rack won
  int32_t Frames[2] = {};
  int32_t BallOn[2] = {};       // ball on or nominated ball, -1 none
  int32_t CalledPocket[2] = {}; // 0-5, -1 none
  int32_t ColourOn[2] = {};     // snooker, element 0: -1 red on, 1 colour on
  int32_t FramesToWin = 0;
  int32_t TargetScore = 0;
  int32_t Message = 0;          // MES_* code, 0 no new message
  int32_t InHandZone = 0;       // 1 near zone, 2 far house, 0 none

  // Copies both names and all nineteen integers (replay restore).
  void Assign(const MatchState& source) { std::memcpy(this, &source, sizeof(MatchState)); }

  // Shooter's pair element and the opponent's.
  int ShooterIndex() const { return Shooter == IdA ? 0 : 1; }
  int OpponentIndex() const { return Shooter == IdA ? 1 : 0; }
  // Hands the turn to the other player.
  void PassTurn() { Shooter = (Shooter == IdA) ? IdB : IdA; }
};

static_assert(std::is_standard_layout_v<MatchState>);
static_assert(sizeof(MatchState) == 596);
static_assert(offsetof(MatchState, NameB) == 260);
static_assert(offsetof(MatchState, IdA) == 520);
static_assert(offsetof(MatchState, IdB) == 524);
static_assert(offsetof(MatchState, Shooter) == 528);
static_assert(offsetof(MatchState, Fouls) == 532);
static_assert(offsetof(MatchState, Score) == 540);
static_assert(offsetof(MatchState, Frames) == 548);
static_assert(offsetof(MatchState, BallOn) == 556);
static_assert(offsetof(MatchState, CalledPocket) == 564);
static_assert(offsetof(MatchState, ColourOn) == 572);
static_assert(offsetof(MatchState, FramesToWin) == 580);
static_assert(offsetof(MatchState, TargetScore) == 584);
static_assert(offsetof(MatchState, Message) == 588);
static_assert(offsetof(MatchState, InHandZone) == 592);

// Copies a name into a MatchState name field, truncated to 259 bytes.
inline void SetPlayerName(char (&field)[kNameBytes], const char* text) {
  std::memset(field, 0, sizeof(field));
  if (text != nullptr) std::memcpy(field, text, ::strnlen(text, kNameBytes - 1));
}

// ---- TableGeometry (112 bytes, 28 floats, mm) ------------------------------

// Pockets: 0 left middle, 1 left foot corner, 2 right foot corner,
// 3 right middle, 4 right head corner, 5 left head corner. Cushion and jaw
// fields describe the quadrant x > 0, z > 0.
struct TableGeometry {
  float PocketX[kPocketCount] = {};
  float PocketZ[kPocketCount] = {};
  float CaptureRadius = 0;        // 0 on carom tables
  float SideJawOuterX = 0;
  float HalfWidth = 0;            // side cushion line x
  float CornerJawSideX = 0;
  float CornerJawSideOuterX = 0;
  float CornerJawEndOuterX = 0;
  float CornerJawEndX = 0;
  float SideJawOuterZ = 0;
  float SideMouthZ = 0;
  float CornerJawSideZ = 0;
  float CornerJawSideOuterZ = 0;
  float CornerJawEndOuterZ = 0;
  float HalfLength = 0;           // end cushion line z
  float RailHalfWidth = 0;        // outer edge x
  float RailHalfLength = 0;       // outer edge z
  float RailHeight = 0;
};

static_assert(std::is_standard_layout_v<TableGeometry>);
static_assert(sizeof(TableGeometry) == 112);
static_assert(offsetof(TableGeometry, PocketZ) == 6 * 4);
static_assert(offsetof(TableGeometry, CaptureRadius) == 12 * 4);
static_assert(offsetof(TableGeometry, HalfWidth) == 14 * 4);
static_assert(offsetof(TableGeometry, CornerJawEndX) == 18 * 4);
static_assert(offsetof(TableGeometry, SideMouthZ) == 20 * 4);
static_assert(offsetof(TableGeometry, CornerJawSideZ) == 21 * 4);
static_assert(offsetof(TableGeometry, HalfLength) == 24 * 4);
static_assert(offsetof(TableGeometry, RailHeight) == 27 * 4);

// Cushion codes recorded in RuleBallRecord::Cushions.
constexpr int32_t CUSHION_LEFT_FOOT = 0;
constexpr int32_t CUSHION_FOOT = 1;
constexpr int32_t CUSHION_RIGHT_FOOT = 2;
constexpr int32_t CUSHION_RIGHT_HEAD = 3;
constexpr int32_t CUSHION_HEAD = 4;
constexpr int32_t CUSHION_LEFT_HEAD = 5;

// ---- RuleBallRecord (636 bytes, 159 fields) --------------------------------

// One ball as the rule modules see it; array index = ball number.
struct RuleBallRecord {
  int32_t InPlay = 0;                  // 0 pocketed and gone, or fallen off
  int32_t LeftTable = 0;               // 1 left the table during the shot
  int32_t Pocket = -1;                 // 0-5, -1 none
  Vec3 Position = {0, 0, 0};           // y: height of the centre
  int32_t Hits[kContactListSize] = {}; // balls touched, in order
  int32_t HitCount = 0;
  int32_t Cushions[kContactListSize] = {};  // cushion codes touched, in order
  int32_t CushionCount = 0;
  int32_t Events[kContactListSize] = {};    // 1 a ball, 0 a cushion
  int32_t EventCount = 0;
};

static_assert(std::is_standard_layout_v<RuleBallRecord>);
static_assert(sizeof(RuleBallRecord) == 636);
static_assert(offsetof(RuleBallRecord, LeftTable) == 4);
static_assert(offsetof(RuleBallRecord, Pocket) == 8);
static_assert(offsetof(RuleBallRecord, Position) == 12);
static_assert(offsetof(RuleBallRecord, Hits) == 24);
static_assert(offsetof(RuleBallRecord, HitCount) == 56 * 4);
static_assert(offsetof(RuleBallRecord, Cushions) == 57 * 4);
static_assert(offsetof(RuleBallRecord, CushionCount) == 107 * 4);
static_assert(offsetof(RuleBallRecord, Events) == 108 * 4);
static_assert(offsetof(RuleBallRecord, EventCount) == 158 * 4);

}  // namespace rules
