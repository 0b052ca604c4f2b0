/*
 * The eight-ball module's frame set-up and cue ball placement. RackFrame racks the balls, gives
 * the cue ball in hand in the near zone and settles who breaks. PlaceCueBall then moves the ball
 * by hand for players with Shooter at or above 0, or picks a place for the computer, aiming at the
 * balls PlacementTargets lists.
 */
#include "rules/common/module_exports.h"
#include "rules/common/placement.h"
#include "rules/common/rack.h"

namespace rules {

namespace {

const char* GameName() { return "02_eightball"; }

constexpr float kRadius = 29.0f;

// The object balls the computer may place for: the shooter's group, or the
// 8 alone once the group is down.
int PlacementTargets(const RuleBallRecord* balls, const MatchState& match, int* targets) {
  const int group = match.Score[match.Shooter == match.IdB ? 1 : 0];
  // With no group yet, all of 1 to 15 are targets, the 8 included. Group 1 narrows this to 1-7,
  // group 2 to 9-15.
  int first = 1;
  int last = 15;
  if (group == 1) last = 7;
  if (group == 2) first = 9;
  bool allDown = true;
  for (int n = first; n <= last; ++n) {
    if (balls[n].Pocket == -1) allDown = false;
  }
  if (allDown) {
    targets[0] = 8;
    return 1;
  }
  int count = 0;
  for (int n = first; n <= last; ++n) targets[count++] = n;
  return count;
}

}  // namespace

const ModuleConfig kModule = {GameName, 49, 0, 29.0f, 1, 16, 2, {0, 1, 0}, 0, 0, 0};

int RackFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
              int32_t random) {
  match.Message = MES_NONE;
  // The 8 sits in the middle of the third row, at x = 0, and the back corners hold one ball of
  // each group, 3 and 10.
  static const RackRow kRows[] = {
      {1, {1}}, {2, {2, 9}}, {3, {13, 8, 6}}, {4, {4, 12, 5, 11}}, {5, {3, 7, 15, 14, 10}}};
  RackTriangle(balls, kRows, 5, 60.02f, 30.01f, table.HalfLength / 2.0f, 29.0f);
  RackBall(balls[0], 0.0f, 29.0f, -table.HalfLength / 2.0f - 31.0f);
  inHandMode = 1;
  ResetFrameFields(match, -1);
  match.InHandZone = 1;
  // Breaks alternate between frames. This must precede the draw, which overrides it in the first
  // frame only.
  match.PassTurn();
  DrawFirstFrameBreaker(match, BreakerDraw::RandomOdd, random);
  return 1;
}

int BallOnOf(const RuleBallRecord*) { return -1; }

Vec3 PlaceCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t inHandMode, MatchState& match,
                  float dx, float dz, int32_t random) {
  RuleBallRecord& cue = balls[0];
  const int32_t zone = match.InHandZone;
  if (match.Shooter >= 0) {
    if (inHandMode == 1 && zone == 1) return MoveByHand(cue, table, HandZone::Near, kRadius, dx, dz, kLiftedHeight);
    if (inHandMode == 1 && zone == 2) return MoveByHand(cue, table, HandZone::Far, kRadius, dx, dz, kLiftedHeight);
    if (inHandMode == 2 && match.Shooter != 0) {
      return MoveByHand(cue, table, HandZone::Anywhere, kRadius, dx, dz, kLiftedHeight);
    }
    return cue.Position;
  }
  // The ball is brought into its zone first, because the steps below start from where it lies.
  if (inHandMode == 1 && zone == 1) KeepInZone(cue, table, HandZone::Near, kRadius);
  if (inHandMode == 1 && zone == 2) KeepInZone(cue, table, HandZone::Far, kRadius);
  // The argument itself, the same value for x and z: no generator here.
  const float r = static_cast<float>(random);
  // One number drives both steps, so they lie on a line: 0 gives (-116, 0), 16383 about (0, -58),
  // 32767 gives (116, -116). The far zone mirrors z.
  if (inHandMode == 1 && zone == 1) return StepCueBall(cue, r * 232.0f / 32767.0f - 116.0f, -r * 116.0f / 32767.0f);
  if (inHandMode == 1 && zone == 2) return StepCueBall(cue, r * 232.0f / 32767.0f - 116.0f, r * 116.0f / 32767.0f);
  if (inHandMode == 2) {
    // Fifteen entries are enough for the largest list, an open table.
    int targets[15];
    const int count = PlacementTargets(balls, match, targets);
    return SearchCueSpot(balls, table, match, targets, count, 5, 15, EvaluateCuePosition);
  }
  return cue.Position;
}

bool MayChangeCueBall(int32_t) { return false; }

}  // namespace rules
