// A module whose game name is longer than any buffer the exports may fill.
#include "rules/common/module_exports.h"

namespace rules {

namespace {
// The joined text has 156 characters, so a copy made without a limit would run past the caller's
// buffer.
const char* GameName() {
  return "99_a_game_name_that_runs_on_and_on_well_past_the_fifty_bytes_a_caller_gives_"
         "and_even_past_the_hundred_and_fifty_that_the_american_pyramid_module_may_fill_in";
}
}  // namespace

// The 49 equals the length that loader_test expects back for this name, so the two have to change
// together.
const ModuleConfig kModule = {GameName, 49, 0, 29.0f, 1, 1, 1, {0, 0, 0}, 0, 0, 0};

// This and the functions below give fixed answers. They let the library load as a full module, and
// the loader test calls none of the game logic.
int RackFrame(const TableGeometry&, RuleBallRecord*, MatchState&, int32_t&, int32_t) { return 1; }
int BallOnOf(const RuleBallRecord*) { return -1; }
Vec3 PlaceCueBall(RuleBallRecord* balls, const TableGeometry&, int32_t, MatchState&, float, float, int32_t) {
  return balls[0].Position;
}
bool MayChangeCueBall(int32_t) { return false; }
bool AnswerNomination(int32_t, RuleBallRecord*, const TableGeometry&, MatchState&, int32_t) { return false; }
void RefereeShot(const RuleBallRecord*, RuleBallRecord*, const TableGeometry&, MatchState&, int32_t&, int32_t&,
                 int32_t&) {}
int JudgeFrameEnd(MatchState&, RuleBallRecord*) { return 0; }
Vec3 PlanShot(const TableGeometry&, RuleBallRecord*, int32_t&, int32_t&, MatchState&, int32_t) {
  return Vec3{0, 0, 1};
}

}  // namespace rules
