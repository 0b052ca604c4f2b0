// Saved games on the real session: the file's layout, round trips of a
// three-ball and a twenty-two-ball game, a table of damaged files that change
// nothing, a failed write, the device reset's save and restore with the
// windows kept, and the replay of the last shot bit for bit.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/config_record.h"
#include "core/globals.h"
#include "core/input_state.h"
#include "core/lan_link.h"
#include "core/rule_loader.h"
#include "physics/saved_game.h"
#include "tests/core/restricted_folder.h"
#include "tests/session/session_fixture.h"

namespace session_test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error, so callers that go on to index
// the bytes check the size of 48052 first.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // The stream-buffer iterators take the bytes as they are, white space and zero bytes included;
  // the empty braces stand for the end of the stream.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so a shorter text leaves no tail of an older file behind. The stream closes on
// return, so the game reads finished contents afterwards.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Copies four bytes in the machine's own order, which also works at an unaligned offset. The
// caller must see to it that offset + 4 lies within the string.
int32_t IntAt(const std::string& b, size_t offset) {
  int32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

float FloatAt(const std::string& b, size_t offset) {
  float v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

// Overwrites bytes in place and never lengthens the string. The width written is the size of T, so
// callers name the type: Put<int32_t> and Put<float> both replace exactly four bytes.
template <typename T>
void Put(std::string& b, size_t offset, T v) {
  std::memcpy(b.data() + offset, &v, sizeof v);
}

// Where TheMatch's integers start in the file, and the largest int.
constexpr size_t kMatch = 47956;
// Used for counts that would overflow if the game took them from the file and added one.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// Scales the first row of the turn of the ball record at offset ball.
void Stretch(std::string& b, size_t ball, float factor) {
  // The turn starts 56 bytes into a ball record. For ball 1, at 564 + 852 = 1416, the three floats
  // are at 1472, 1476 and 1480. Scaling one row makes the matrix no longer a pure rotation while
  // its numbers stay finite.
  for (size_t k = 0; k < 3; ++k) Put<float>(b, ball + 56 + 4 * k, FloatAt(b, ball + 56 + 4 * k) * factor);
}

// Each test runs in a fresh run folder of its own, so "Save" and the
// settings are its own: loading a game rewrites them.
class SavedGames : public SessionTest {
 protected:
  // Gives the path as the test's own file calls need it. The game is handed the same file as
  // "Save\\name", relative to the run folder and with a backslash.
  fs::path Save(const std::string& file) const { return folder_ / "Save" / file; }
  fs::path Settings() const { return fs::path(core::StartDirectory) / core::ConfigFileName; }

  // A human shooter's strike with the given pull, then the frames until the
  // next turn can be played.
  void Strike(float pull) {
    // Hands the turn to player A whoever has it, so the button presses below act for a human even
    // when an earlier shot passed the turn on.
    game::TheMatch.Shooter = game::TheMatch.IdA;
    PressButton(0);
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING && game::PhaseTime > 3.0f; }, 200));
    // The pull is set only once aiming has begun, and a frame runs before the right button goes
    // down, so that the strike is made with this pull.
    game::CuePull = pull;
    Frame();
    PressButton(1);
    Frame();
    // Returns with the balls already rolling. Settle depends on this, since it waits for that
    // phase to end. The function returns void because the ASSERT macros leave it with a plain
    // return.
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_ROLLING; }, 10));
  }
  // Waits for any phase other than rolling, so calling it before a strike has got the balls moving
  // would succeed at once. The bound is far larger than in Strike because a whole shot has to run
  // out.
  void Settle() {
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase != game::PHASE_ROLLING; }, 4000));
  }

  // Must stay declared before folder_, which is initialised from it: members are built in the
  // order of their declaration.
  TestRunFolder runFolder_;
  const fs::path folder_ = runFolder_.Path();
};

// Copies of the values a load has to bring back. It holds no ball orientation and no window state;
// the tests that care about those compare them separately.
struct Snapshot {
  rules::MatchState match;
  std::vector<rules::Vec3> positions;
  std::vector<int32_t> inPlay, pockets;
  std::vector<rules::RuleBallRecord> ruleBalls;
  int32_t phase, shotCount, cueBall, module, table, ballCount;
};

// Reads the live globals, so it must be called at the moment to be remembered. Only the first
// BallCount entries of the ball arrays are copied; slots past the balls in play say nothing about
// the game.
Snapshot Take() {
  Snapshot s;
  s.match = game::TheMatch;
  for (int i = 0; i < game::BallCount; ++i) {
    s.positions.push_back(game::LiveBalls[i].Position);
    s.inPlay.push_back(game::LiveBalls[i].InPlay);
    s.pockets.push_back(game::LiveBalls[i].Pocket);
    s.ruleBalls.push_back(game::RuleBalls[i]);
  }
  s.phase = game::CurrentPhase;
  s.shotCount = game::ShotCount;
  s.cueBall = game::CueBallIndex;
  s.module = game::RulePluginIndex;
  s.table = game::TableType;
  s.ballCount = game::BallCount;
  return s;
}

void ExpectSame(const Snapshot& a, const Snapshot& b) {
  // Compared as raw memory, so equality is bit for bit: 0.0 and -0.0 would count as different, and
  // no rounding is forgiven.
  EXPECT_EQ(std::memcmp(&a.match, &b.match, sizeof a.match), 0) << "match record";
  // This has to be an ASSERT and come before the array comparisons. They take their length from a,
  // and with fewer balls in b they would read past the end of its vectors.
  ASSERT_EQ(a.ballCount, b.ballCount);
  EXPECT_EQ(std::memcmp(a.positions.data(), b.positions.data(), sizeof(rules::Vec3) * a.positions.size()), 0)
      << "ball positions";
  EXPECT_EQ(a.inPlay, b.inPlay);
  EXPECT_EQ(a.pockets, b.pockets);
  EXPECT_EQ(std::memcmp(a.ruleBalls.data(), b.ruleBalls.data(), sizeof(rules::RuleBallRecord) * a.ruleBalls.size()),
            0)
      << "rule balls";
  EXPECT_EQ(a.phase, b.phase);
  EXPECT_EQ(a.shotCount, b.shotCount);
  EXPECT_EQ(a.cueBall, b.cueBall);
  EXPECT_EQ(a.module, b.module);
  EXPECT_EQ(a.table, b.table);
}

// The offsets follow from the record sizes. Ball records of 852 bytes start at 564, and 22 of them
// end at 564 + 18744 = 19308. Two blocks of 22 rule records of 636 bytes follow, from 19308 and
// from 33300, ending at 47292. The match integers start at 47956, and the last integer, at 48048,
// ends the file at 48052. Moving one field shifts everything behind it and makes existing files
// unreadable.
TEST_F(SavedGames, TheFileIsOneRecordWithTheFieldsAtTheirOffsets) {
  ASSERT_TRUE(StartTwoPlayers("nineball"));
  Strike(120.0f);
  Settle();
  ASSERT_TRUE(game::WriteSavedGame("Save\\layout.sav"));
  const std::string b = ReadBytes(Save("layout.sav"));
  // Stops the test here if the size is wrong, since the reads below use fixed offsets without
  // checking them.
  ASSERT_EQ(b.size(), 48052u);
  EXPECT_EQ(static_cast<uint32_t>(IntAt(b, 0)), game::kSavedGameMarker);
  EXPECT_EQ(IntAt(b, 4), game::CurrentPhase);
  EXPECT_EQ(IntAt(b, 8), game::ShotCount);
  EXPECT_EQ(IntAt(b, 20), game::RulePluginIndex);
  EXPECT_EQ(IntAt(b, 24), game::TableType);
  EXPECT_EQ(IntAt(b, 32), game::OpponentId);
  // The names are fixed fields of 260 bytes, 44 + 260 = 304, and are compared as C strings, so
  // they have to end in a zero byte inside their field.
  EXPECT_STREQ(b.data() + 44, "Ann");
  EXPECT_STREQ(b.data() + 304, "Bob");
  // Ball 3's position and its rule records.
  EXPECT_EQ(FloatAt(b, 564 + 3 * 852 + 20), game::LiveBalls[3].Position.x);
  // Ball 3 starts at 564 + 3 * 852 = 3120, so x is at 3140 and z, two floats further, at 3148.
  EXPECT_EQ(FloatAt(b, 564 + 3 * 852 + 28), game::LiveBalls[3].Position.z);
  EXPECT_EQ(IntAt(b, 564 + 852 + 360), game::LiveBalls[1].HitCount);
  // Rule record 2 of the first block starts at 19308 + 2 * 636 = 20580, and its position is 12
  // bytes in, at 20592. The same step in the second block leads to 34584.
  EXPECT_EQ(FloatAt(b, 19308 + 2 * 636 + 12), game::RuleBallsBefore[2].Position.x);
  EXPECT_EQ(FloatAt(b, 33300 + 2 * 636 + 12), game::RuleBalls[2].Position.x);
  EXPECT_EQ(IntAt(b, 47292), game::CueBallIndex);
  EXPECT_EQ(FloatAt(b, 47324), game::CuePull);
  EXPECT_EQ(FloatAt(b, 47424), game::CameraDistance);
  // The players' names are stored a second time near the end; the load screen's preview is tested
  // against this copy, so both have to be written.
  EXPECT_STREQ(b.data() + 47436, "Ann");
  EXPECT_STREQ(b.data() + 47696, "Bob");
  EXPECT_EQ(IntAt(b, 47956), game::TheMatch.IdA);
  EXPECT_EQ(IntAt(b, 47960), game::TheMatch.IdB);
  EXPECT_EQ(IntAt(b, 47956 + 4 * 8), game::TheMatch.Frames[0]);
  EXPECT_EQ(IntAt(b, 48048), 0);  // the help window is closed
  // Every file carries the same value at offset 0.
  ASSERT_TRUE(game::WriteSavedGame("Save\\again.sav"));
  EXPECT_EQ(ReadBytes(Save("again.sav")).substr(0, 4), b.substr(0, 4));
}

TEST_F(SavedGames, AThreeBallAndATwentyTwoBallGameComeBackAsSaved) {
  // The two extremes of the 22 ball slots: one game leaves most of them unused, the other fills
  // them all, so a mistake in the slot count or in clearing unused slots shows in one of the two.
  for (const char* name : {"carom", "snooker"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(StartTwoPlayers(name));
    Strike(150.0f);
    Settle();
    // Values a fresh game would not have. Without them a load that merely started a new match
    // could pass for a restored one.
    game::TheMatch.Score[0] = 7;
    game::TheMatch.Frames[1] = 1;
    const Snapshot saved = Take();
    ASSERT_TRUE(game::WriteSavedGame("Save\\round.sav"));
    const std::string first = ReadBytes(Save("round.sav"));
    EXPECT_EQ(first.size(), 48052u);

    // Something else is played in between.
    GameSettings other;
    // Replaces module, table and ball count before the load, so nothing left over from the saved
    // session can make the comparison succeed.
    other.game = "nineball";
    ASSERT_TRUE(Start(other));
    ASSERT_TRUE(game::ReadSavedGame("Save\\round.sav", nullptr, 0));
    ExpectSame(saved, Take());
    // Written again, the game gives the same bytes.
    ASSERT_TRUE(game::WriteSavedGame("Save\\round2.sav"));
    // Catches what the snapshot does not cover: a field that is written but not restored on
    // reading would come out different the second time.
    EXPECT_EQ(ReadBytes(Save("round2.sav")), first);
    game::FreeGame();
  }
}

// Each case spoils one good file in one respect. The refusal must come before anything live is
// touched, so the running match, the settings file, the open window and the built session are all
// compared after every attempt.
TEST_F(SavedGames, ADamagedFileIsRefusedAndChangesNothing) {
  ASSERT_TRUE(StartTwoPlayers("nineball"));
  Strike(100.0f);
  Settle();
  ASSERT_TRUE(game::WriteSavedGame("Save\\good.sav"));
  const std::string good = ReadBytes(Save("good.sav"));
  ASSERT_EQ(good.size(), 48052u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Ball 1's record starts at 1416 and its rule record at 33936. In a ball record the pocket is at
  // +16, the position at +20, the turn at +56 and the hit list at +120 with its count at +360.
  const size_t ball1 = 564 + 852, rule1 = 33300 + 636;
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"short", [](std::string& b) { b.resize(48051); }},
      {"empty", [](std::string& b) { b.clear(); }},
      {"long", [](std::string& b) { b.push_back('\0'); }},
      {"phase", [](std::string& b) { Put<int32_t>(b, 4, 16); }},
      {"phase unknown", [](std::string& b) { Put<int32_t>(b, 4, 99); }},
      {"in-hand mode", [](std::string& b) { Put<int32_t>(b, 12, 7); }},
      {"remainder NaN", [&](std::string& b) { Put<float>(b, 16, nan); }},
      {"remainder huge", [](std::string& b) { Put<float>(b, 16, 1e30f); }},
      {"module not loaded", [](std::string& b) { Put<int32_t>(b, 20, 40); }},
      {"module negative", [](std::string& b) { Put<int32_t>(b, 20, -1); }},
      {"table out of range", [](std::string& b) { Put<int32_t>(b, 24, 9); }},
      {"table of another game", [](std::string& b) { Put<int32_t>(b, 24, 8); }},
      {"opponent", [](std::string& b) { Put<int32_t>(b, 32, 5); }},
      {"name unterminated", [](std::string& b) { std::memset(b.data() + 44, 'A', 260); }},
      {"preview name unterminated", [](std::string& b) { std::memset(b.data() + 47696, 'B', 260); }},
      {"ball pocket", [&](std::string& b) { Put<int32_t>(b, ball1 + 16, 6); }},
      {"ball position NaN", [&](std::string& b) { Put<float>(b, ball1 + 20, nan); }},
      {"ball spin infinite", [&](std::string& b) { Put<float>(b, ball1 + 44, inf); }},
      {"ball orientation NaN", [&](std::string& b) { Put<float>(b, ball1 + 56 + 20, nan); }},
      {"hit count", [&](std::string& b) { Put<int32_t>(b, ball1 + 360, 61); }},
      {"hit count negative", [&](std::string& b) { Put<int32_t>(b, ball1 + 360, -1); }},
      {"hit names no ball", [&](std::string& b) {
         // The count of 1 puts the first list entry in use, so the refusal is about the ball it
         // names. Nine-ball has ten balls, numbered 0 to 9, and 22 is far outside.
         Put<int32_t>(b, ball1 + 360, 1);
         Put<int32_t>(b, ball1 + 120, 22);
       }},
      {"cushion count", [&](std::string& b) { Put<int32_t>(b, ball1 + 604, 1000); }},
      {"event count", [&](std::string& b) { Put<int32_t>(b, ball1 + 848, 51); }},
      {"rule ball pocket", [&](std::string& b) { Put<int32_t>(b, rule1 + 8, -2); }},
      {"rule ball hit count", [&](std::string& b) { Put<int32_t>(b, rule1 + 56 * 4, 51); }},
      {"rule ball before NaN", [&](std::string& b) { Put<float>(b, 19308 + 12, nan); }},
      {"cue ball", [](std::string& b) { Put<int32_t>(b, 47292, 9999); }},
      {"called pocket", [](std::string& b) { Put<int32_t>(b, 47296, 6); }},
      {"cue direction NaN", [&](std::string& b) { Put<float>(b, 47300, nan); }},
      {"camera infinite", [&](std::string& b) { Put<float>(b, 47364, -inf); }},
      {"phase time NaN", [&](std::string& b) { Put<float>(b, 47432, nan); }},
      {"aim aid", [](std::string& b) { Put<int32_t>(b, 47348, 2); }},
      {"shooter neither player", [](std::string& b) { Put<int32_t>(b, 47956 + 8, 77); }},
      {"ball on", [](std::string& b) { Put<int32_t>(b, 47956 + 36, 40); }},
      {"match called pocket", [](std::string& b) { Put<int32_t>(b, 47956 + 44, 9); }},
      {"window flag", [](std::string& b) { Put<int32_t>(b, 48036, 3); }},
      // The first value past each limit.
      {"phase between saved phases", [](std::string& b) { Put<int32_t>(b, 4, 13); }},
      {"in-hand mode above", [](std::string& b) { Put<int32_t>(b, 12, 3); }},
      {"in-hand mode below", [](std::string& b) { Put<int32_t>(b, 12, -2); }},
      {"remainder just past one", [](std::string& b) { Put<float>(b, 16, std::nextafter(1.0f, 2.0f)); }},
      {"remainder just below zero", [](std::string& b) { Put<float>(b, 16, std::nextafter(0.0f, -1.0f)); }},
      {"module equal to the count", [](std::string& b) { Put<int32_t>(b, 20, core::GetRulePluginCount()); }},
      {"table below", [](std::string& b) { Put<int32_t>(b, 24, -1); }},
      {"player A's id", [](std::string& b) { Put<int32_t>(b, 28, 2); }},
      {"opponent above", [](std::string& b) { Put<int32_t>(b, 32, 3); }},
      {"opponent below", [](std::string& b) { Put<int32_t>(b, 32, -4); }},
      {"opponent is not player B", [](std::string& b) { Put<int32_t>(b, 32, -1); }},
      {"computer level 6", [](std::string& b) { Put<int32_t>(b, kMatch + 4, -1); }},
      {"frames setting -1", [](std::string& b) { Put<int32_t>(b, 36, -1); }},
      {"frames setting 0", [](std::string& b) { Put<int32_t>(b, 36, 0); }},
      {"frames setting past the most", [](std::string& b) { Put<int32_t>(b, 36, core::kMaxFrames + 1); }},
      {"points setting -1", [](std::string& b) { Put<int32_t>(b, 40, -1); }},
      {"points setting past the most", [](std::string& b) { Put<int32_t>(b, 40, core::kMaxPoints + 1); }},
      {"local game against the peer", [](std::string& b) {
         // Opponent, player B and shooter are all set to the same id. They agree with one another,
         // so what remains to be refused is the peer in a local game, not a mismatch between the
         // fields.
         Put<int32_t>(b, 32, 0);
         Put<int32_t>(b, kMatch + 4, 0);
         Put<int32_t>(b, kMatch + 8, 0);
       }},
      {"peer as player A shoots", [](std::string& b) {
         // The shooter is changed along with player A, so the rule that the shooter must be one of
         // the two players is still met and cannot be what refuses the file.
         Put<int32_t>(b, kMatch, 0);
         Put<int32_t>(b, kMatch + 8, 0);
       }},
      {"shot count past a match", [](std::string& b) { Put<int32_t>(b, 8, game::kMaxSavedShots + 1); }},
      {"shot count at the int limit", [](std::string& b) { Put<int32_t>(b, 8, kIntMax); }},
      {"shot count negative", [](std::string& b) { Put<int32_t>(b, 8, -1); }},
      {"fouls past a match", [](std::string& b) { Put<int32_t>(b, kMatch + 12, game::kMaxSavedShots + 1); }},
      {"fouls at the int limit", [](std::string& b) { Put<int32_t>(b, kMatch + 16, kIntMax); }},
      {"fouls negative", [](std::string& b) { Put<int32_t>(b, kMatch + 12, -1); }},
      {"score past a match", [](std::string& b) { Put<int32_t>(b, kMatch + 20, game::kMaxSavedScore + 1); }},
      {"score below a match", [](std::string& b) { Put<int32_t>(b, kMatch + 24, -game::kMaxSavedScore - 1); }},
      {"score at the int limit", [](std::string& b) { Put<int32_t>(b, kMatch + 20, kIntMax); }},
      {"frames won past the most", [](std::string& b) { Put<int32_t>(b, kMatch + 28, core::kMaxFrames + 1); }},
      {"frames won at the int limit", [](std::string& b) { Put<int32_t>(b, kMatch + 32, kIntMax); }},
      {"frames won negative", [](std::string& b) { Put<int32_t>(b, kMatch + 28, -1); }},
      {"frames to win 0", [](std::string& b) { Put<int32_t>(b, kMatch + 60, 0); }},
      {"frames to win past the most", [](std::string& b) { Put<int32_t>(b, kMatch + 60, core::kMaxFrames + 1); }},
      {"target score -1", [](std::string& b) { Put<int32_t>(b, kMatch + 64, -1); }},
      {"target score past the most", [](std::string& b) { Put<int32_t>(b, kMatch + 64, core::kMaxPoints + 1); }},
      {"ball on equal to the count", [](std::string& b) { Put<int32_t>(b, kMatch + 36, 10); }},
      {"ball on below none", [](std::string& b) { Put<int32_t>(b, kMatch + 40, -2); }},
      {"match called pocket 6", [](std::string& b) { Put<int32_t>(b, kMatch + 44, 6); }},
      {"match called pocket below none", [](std::string& b) { Put<int32_t>(b, kMatch + 48, -2); }},
      {"in-hand zone above", [](std::string& b) { Put<int32_t>(b, kMatch + 72, 3); }},
      {"in-hand zone below", [](std::string& b) { Put<int32_t>(b, kMatch + 72, -1); }},
      {"cue ball equal to the count", [](std::string& b) { Put<int32_t>(b, 47292, 10); }},
      {"cue ball negative", [](std::string& b) { Put<int32_t>(b, 47292, -1); }},
      {"called pocket below none", [](std::string& b) { Put<int32_t>(b, 47296, -2); }},
      {"ball pocket below none", [&](std::string& b) { Put<int32_t>(b, ball1 + 16, -2); }},
      {"ball in play 2", [&](std::string& b) { Put<int32_t>(b, ball1, 2); }},
      {"ball contact above", [&](std::string& b) { Put<int32_t>(b, ball1 + 4, 3); }},
      {"ball contact below", [&](std::string& b) { Put<int32_t>(b, ball1 + 4, -1); }},
      {"hit count one past the list", [&](std::string& b) { Put<int32_t>(b, ball1 + 360, 51); }},
      {"hit names the ball equal to the count", [&](std::string& b) {
         // The nearest wrong name: with ten balls, 9 is the last one and 10 the first that does
         // not exist. The companion test below shows that 9 is taken.
         Put<int32_t>(b, ball1 + 360, 1);
         Put<int32_t>(b, ball1 + 120, 10);
       }},
      {"cushion count one past the list", [&](std::string& b) { Put<int32_t>(b, ball1 + 604, 51); }},
      {"event neither ball nor cushion", [&](std::string& b) {
         // One event in use, with the kind 2. The kinds 0 and 1 are accepted in the full lists of
         // the next test, so this is the first value above them.
         Put<int32_t>(b, ball1 + 848, 1);
         Put<int32_t>(b, ball1 + 608, 2);
       }},
      {"rule ball pocket 6", [&](std::string& b) { Put<int32_t>(b, rule1 + 8, 6); }},
      {"rule ball hit names the ball equal to the count", [&](std::string& b) {
         // In a rule record the hit list starts at +24 and its count is at +224, which leaves room
         // for exactly (224 - 24) / 4 = 50 entries. A ball record has room for 60, yet 51 is
         // refused there too, so the two kinds of list share one limit.
         Put<int32_t>(b, rule1 + 224, 1);
         Put<int32_t>(b, rule1 + 24, 10);
       }},
      {"rule ball event count one past the list", [&](std::string& b) { Put<int32_t>(b, rule1 + 632, 51); }},
      {"ball turn stretched just past a rotation", [&](std::string& b) { Stretch(b, ball1, 1.0006f); }},
      {"ball turn with a shift", [&](std::string& b) { Put<float>(b, ball1 + 56 + 48, 1.0f); }},
      {"ball slot with no ball", [&](std::string& b) { std::memset(b.data() + 564 + 3 * 852 + 56, 0, 64); }},
      {"nine-ball relabelled as snooker", [](std::string& b) {
         // Module and table type are changed together, while the ball data stays that of a
         // ten-ball game. New labels on the same contents must not be enough to pass.
         Put<int32_t>(b, 20, ModuleIndex("snooker"));
         Put<int32_t>(b, 24, 6);
       }},
      {"aim aid negative", [](std::string& b) { Put<int32_t>(b, 47348, -1); }},
      {"window flag 2", [](std::string& b) { Put<int32_t>(b, 48048, 2); }},
  };
  // The running game and the settings as they are before each attempt.
  const Snapshot before = Take();
  const std::string settings = ReadBytes(Settings());
  // Opened after the good file was written with it closed. Reading with 0 as the last argument
  // closes the windows, so a refused read that got that far would show here.
  game::TheHelpMenu->visible = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy for each case, so that the damage does not add up and a refusal belongs to the
    // one change named in the trace.
    std::string bytes = good;
    c.damage(bytes);
    WriteBytes(Save("bad.sav"), bytes);
    EXPECT_FALSE(game::ReadSavedGame("Save\\bad.sav", nullptr, 0));
    EXPECT_STRNE(game::LastSavedGameError(), "");
    ExpectSame(before, Take());
    EXPECT_EQ(ReadBytes(Settings()), settings);
    EXPECT_EQ(game::TheHelpMenu->visible, 1);
    // The old session must still stand: a reader that freed it before judging the file would leave
    // the player with no game.
    EXPECT_EQ(game::SessionBuilt, 1);
  }
  // A missing file, a folder and a link are refused the same way.
  fs::create_directory(Save("folder.sav"));
  // The link points at a file that would load, so it can only be refused for being a link.
  fs::create_symlink(Save("good.sav"), Save("link.sav"));
  for (const char* path : {"Save\\missing.sav", "Save\\folder.sav", "Save\\link.sav"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(game::ReadSavedGame(path, nullptr, 0));
    ExpectSame(before, Take());
  }
  // The undamaged file still loads.
  EXPECT_TRUE(game::ReadSavedGame("Save\\good.sav", nullptr, 0));
}

// The counterpart of the damage table. Together they pin each limit from both sides: a list of 50
// hits is taken and 51 is refused; a turn stretched by 1.0004 is taken and one by 1.0006 is not. A
// change to a limit needs both tables changed.
TEST_F(SavedGames, TheLastValueInsideEachLimitIsTaken) {
  ASSERT_TRUE(StartTwoPlayers("nineball"));
  Strike(100.0f);
  Settle();
  ASSERT_TRUE(game::WriteSavedGame("Save\\good.sav"));
  const std::string good = ReadBytes(Save("good.sav"));
  ASSERT_EQ(good.size(), 48052u);
  const size_t ball1 = 564 + 852, rule1 = 33300 + 636;
  // Writes 50 equal entries and then the count of 50. The entries are filled as well because those
  // within the count are judged: for ball 1's hits they run from +120 to +316, with the count at
  // +360.
  auto fillList = [](std::string& b, size_t entries, size_t count, int32_t value) {
    for (size_t k = 0; k < 50; ++k) Put<int32_t>(b, entries + 4 * k, value);
    Put<int32_t>(b, count, 50);
  };
  // A computer opponent is named in two places that must agree, the setting at 32 and player B in
  // the match, and the shooter is put back to player A so that it is one of the two. The id is
  // captured by value because the returned function is used after this call has ended.
  auto computer = [](int32_t id) {
    return [id](std::string& b) {
      Put<int32_t>(b, 32, id);
      Put<int32_t>(b, kMatch + 4, id);
      Put<int32_t>(b, kMatch + 8, 1);
    };
  };
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
  } cases[] = {
      {"in-hand mode 2", [](std::string& b) { Put<int32_t>(b, 12, 2); }},
      {"in-hand mode -1", [](std::string& b) { Put<int32_t>(b, 12, -1); }},
      {"remainder one", [](std::string& b) { Put<float>(b, 16, 1.0f); }},
      {"remainder zero", [](std::string& b) { Put<float>(b, 16, 0.0f); }},
      {"computer expert", computer(-3)},
      {"computer novice", computer(-1)},
      {"frames setting at the most", [](std::string& b) { Put<int32_t>(b, 36, core::kMaxFrames); }},
      {"frames setting 1", [](std::string& b) { Put<int32_t>(b, 36, 1); }},
      {"points setting at the most", [](std::string& b) { Put<int32_t>(b, 40, core::kMaxPoints); }},
      {"points setting 0", [](std::string& b) { Put<int32_t>(b, 40, 0); }},
      {"shot count at the most", [](std::string& b) { Put<int32_t>(b, 8, game::kMaxSavedShots); }},
      {"fouls at the most", [](std::string& b) { Put<int32_t>(b, kMatch + 16, game::kMaxSavedShots); }},
      {"score at the most", [](std::string& b) { Put<int32_t>(b, kMatch + 20, game::kMaxSavedScore); }},
      {"score at the least", [](std::string& b) { Put<int32_t>(b, kMatch + 24, -game::kMaxSavedScore); }},
      {"frames won at the most", [](std::string& b) { Put<int32_t>(b, kMatch + 32, core::kMaxFrames); }},
      {"frames to win at the most", [](std::string& b) { Put<int32_t>(b, kMatch + 60, core::kMaxFrames); }},
      {"target score at the most", [](std::string& b) { Put<int32_t>(b, kMatch + 64, core::kMaxPoints); }},
      {"target score 0", [](std::string& b) { Put<int32_t>(b, kMatch + 64, 0); }},
      {"ball on the last ball", [](std::string& b) { Put<int32_t>(b, kMatch + 36, 9); }},
      {"ball on none", [](std::string& b) { Put<int32_t>(b, kMatch + 40, -1); }},
      {"match called pocket 5", [](std::string& b) { Put<int32_t>(b, kMatch + 44, 5); }},
      {"in-hand zone 2", [](std::string& b) { Put<int32_t>(b, kMatch + 72, 2); }},
      {"cue ball the last ball", [](std::string& b) { Put<int32_t>(b, 47292, 9); }},
      {"called pocket 5", [](std::string& b) { Put<int32_t>(b, 47296, 5); }},
      {"ball pocket 5", [&](std::string& b) { Put<int32_t>(b, ball1 + 16, 5); }},
      {"ball contact 2", [&](std::string& b) { Put<int32_t>(b, ball1 + 4, 2); }},
      {"full hit list naming the last ball", [&](std::string& b) { fillList(b, ball1 + 120, ball1 + 360, 9); }},
      {"full cushion list", [&](std::string& b) { fillList(b, ball1 + 364, ball1 + 604, 5); }},
      {"full event list", [&](std::string& b) { fillList(b, ball1 + 608, ball1 + 848, 1); }},
      {"full rule hit list", [&](std::string& b) { fillList(b, rule1 + 24, rule1 + 224, 9); }},
      {"full rule event list", [&](std::string& b) { fillList(b, rule1 + 432, rule1 + 632, 0); }},
      {"ball turn stretched within the slack", [&](std::string& b) { Stretch(b, ball1, 1.0004f); }},
  };
  // One record on the heap serves all the cases in turn; the large structure stays off the test's
  // stack.
  auto out = std::make_unique<game::SavedGameRecord>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    c.change(bytes);
    std::string error;
    // Decodes straight from memory into the record, so the extreme values are judged without
    // becoming the running game. The next test is the one that plays on with them.
    EXPECT_TRUE(game::DecodeSavedGame(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                      game::LoadedGameLimits(), out.get(), &error))
        << error;
  }
}

// Counts at their limits load, and a shot judged on them neither overflows
// nor costs the settings file: the names and the set-up stay.
TEST_F(SavedGames, AGameWithItsCountsAtTheLimitsPlaysOnAndKeepsTheSettings) {
  ASSERT_TRUE(StartTwoPlayers("nineball"));
  Strike(100.0f);
  Settle();
  ASSERT_TRUE(game::WriteSavedGame("Save\\good.sav"));
  std::string bytes = ReadBytes(Save("good.sav"));
  ASSERT_EQ(bytes.size(), 48052u);
  // The values below are set as one consistent group: the opponent's id appears at 32 and again as
  // player B, and the shooter is player A. If one of them were left out, the file would be refused
  // before its counts mattered.
  Put<int32_t>(bytes, 8, game::kMaxSavedShots);
  Put<int32_t>(bytes, 32, -3);
  Put<int32_t>(bytes, 36, core::kMaxFrames);
  Put<int32_t>(bytes, 40, core::kMaxPoints);
  Put<int32_t>(bytes, kMatch + 4, -3);
  Put<int32_t>(bytes, kMatch + 8, 1);
  for (size_t k : {12u, 16u}) Put<int32_t>(bytes, kMatch + k, game::kMaxSavedShots);
  // The two scores sit at opposite ends, so a step up on one and a step down on the other are both
  // tried near their limits.
  Put<int32_t>(bytes, kMatch + 20, game::kMaxSavedScore);
  Put<int32_t>(bytes, kMatch + 24, -game::kMaxSavedScore);
  // One frame short of the number needed, so the match is still open, and winning one more frame
  // lands exactly on the limit checked below.
  Put<int32_t>(bytes, kMatch + 28, core::kMaxFrames - 1);
  Put<int32_t>(bytes, kMatch + 60, core::kMaxFrames);
  WriteBytes(Save("limits.sav"), bytes);
  ASSERT_TRUE(game::ReadSavedGame("Save\\limits.sav", nullptr, 0)) << game::LastSavedGameError();
  EXPECT_EQ(game::ShotCount, game::kMaxSavedShots);
  Strike(100.0f);
  Settle();
  // One more shot, or a new frame after the fouls.
  EXPECT_GE(game::ShotCount, 0);
  EXPECT_LE(game::ShotCount, game::kMaxSavedShots + 1);
  // A count that had wrapped round would show as a negative number of fouls or a score far outside
  // the range. The score is given some room, since the shot just played may change it.
  for (int k = 0; k < 2; ++k) {
    EXPECT_LE(std::abs(game::TheMatch.Score[k]), game::kMaxSavedScore + 100);
    EXPECT_GE(game::TheMatch.Fouls[k], 0);
    EXPECT_LE(game::TheMatch.Frames[k], core::kMaxFrames);
  }
  core::ConfigRecord settings;
  // The names handed in are the fallback. Finding Ann afterwards shows that the settings came from
  // the file and were not replaced by defaults.
  ASSERT_TRUE(settings.LoadOrDefaults(core::FixedString("Player1"), core::FixedString("Player2")));
  EXPECT_STREQ(settings.NamePlayer1.CStr(), "Ann");
  EXPECT_EQ(settings.RuleModule, ModuleIndex("nineball"));
  EXPECT_EQ(settings.ComputerPlays, 1);
  // The opponent id -3 from the saved game arrives in the settings as a computer opponent at level
  // 1.
  EXPECT_EQ(settings.ComputerLevel, 1);
  EXPECT_EQ(settings.Frames, core::kMaxFrames);
  EXPECT_EQ(settings.Points, core::kMaxPoints);
}

// Saved games are read and written only in the real folder Save: not through
// a Save that links elsewhere, and not through a name that climbs out of it.
TEST_F(SavedGames, NothingIsReadOrWrittenOutsideTheRealSaveFolder) {
  ASSERT_TRUE(StartTwoPlayers("nineball"));
  ASSERT_TRUE(game::WriteSavedGame("Save\\good.sav"));
  const std::string good = ReadBytes(Save("good.sav"));
  ASSERT_EQ(good.size(), 48052u);

  // A file that climbs out by name: never read, never written.
  WriteBytes(folder_ / "escape.sav", good);
  // On this file system a backslash is an ordinary character, so this makes a file inside Save
  // whose own name is "..\\escape.sav". With the file above it, the path leads to a good game
  // whether the backslash is read as a separator or as part of the name, and must be refused both
  // ways.
  WriteBytes(Save("..\\escape.sav"), good);
  for (const char* path : {"Save\\..\\escape.sav", "Save/../escape.sav", "Save\\sub\\x.sav", "Save\\..",
                           "escape.sav", "Saves\\good.sav", "Save\\"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(game::ReadSavedGame(path, nullptr, 0));
    auto record = std::make_unique<game::SavedGameRecord>();
    // The reader that only fills a record is tried as well, since it takes a path of its own and
    // must keep to the same rule.
    EXPECT_FALSE(game::ReadSavedGameFile(path, game::LoadedGameLimits(), record.get()));
    // Makes the running game differ from the bytes in escape.sav, so a write that got through
    // would change that file and be noticed.
    game::TheMatch.Score[0] = 5;
    EXPECT_FALSE(game::WriteSavedGame(path));
    EXPECT_EQ(ReadBytes(folder_ / "escape.sav"), good);
  }
  // A path with a subfolder must not cause that folder to be made on the way to being refused.
  EXPECT_FALSE(fs::exists(folder_ / "Save" / "sub"));

  // Save a link to a folder outside: nothing there is read, replaced or made.
  const fs::path outside = folder_ / "outside";
  fs::create_directory(outside);
  // Both files hold a complete good game, so a refusal below cannot be blamed on their contents.
  // The third name in the loop does not exist and would have to be created.
  WriteBytes(outside / "victim.sav", good);
  WriteBytes(outside / "savec.sav", good);
  fs::rename(folder_ / "Save", folder_ / "Save.real");
  fs::create_directory_symlink(outside, folder_ / "Save");
  for (const char* path : {"Save\\victim.sav", "Save\\savec.sav", "Save\\new.sav"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(game::ReadSavedGame(path, nullptr, 0));
    EXPECT_FALSE(game::WriteSavedGame(path));
    EXPECT_STRNE(game::LastSavedGameError(), "");
  }
  // A valid kept game lies behind the link, yet it must not be offered.
  EXPECT_FALSE(game::KeptGameReady());
  // Setting the kept game aside normally deletes savec.sav; through the linked folder it must
  // delete nothing.
  game::ForgetKeptGame();
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(outside)) files.insert(e.path().filename().string());
  // Comparing the whole set of names catches both a file that was added, such as new.sav or a
  // temporary one, and one that was removed.
  EXPECT_EQ(files, (std::set<std::string>{"victim.sav", "savec.sav"}));
  EXPECT_EQ(ReadBytes(outside / "victim.sav"), good);
  EXPECT_EQ(ReadBytes(outside / "savec.sav"), good);
}

// The old file must survive until the new one is complete. A write that emptied the target before
// it failed would lose the player's earlier save.
TEST_F(SavedGames, AFailedWriteKeepsTheOldFile) {
  GameSettings s;
  s.game = "nineball";
  ASSERT_TRUE(Start(s));
  ASSERT_TRUE(game::WriteSavedGame("Save\\kept.sav"));
  const std::string old = ReadBytes(Save("kept.sav"));
  const std::string why = RunWithRestrictedFolder((folder_ / "Save").string(), Restriction::ReadOnly, [&] {
    // Without a change the new bytes could equal the old ones, and an overwritten file would go
    // unnoticed.
    game::TheMatch.Score[0] = 99;
    EXPECT_FALSE(game::WriteSavedGame("Save\\kept.sav"));
    EXPECT_STRNE(game::LastSavedGameError(), "");
    EXPECT_EQ(ReadBytes(Save("kept.sav")), old);
  });
  // A reason comes back when the folder could not be restricted here. The body then proves
  // nothing, so the test is skipped and not counted as passed.
  if (!why.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(ReadBytes(Save("kept.sav")), old);
}

// The same file is read in both ways. With 1 as the last argument the windows come back as they
// were saved; with 0 they start closed. The game itself must be equal either way.
TEST_F(SavedGames, ADeviceResetGivesBackTheGameWithItsOpenWindow) {
  ASSERT_TRUE(StartTwoPlayers("eightball"));
  Strike(200.0f);
  Settle();
  game::TheMatch.Frames[0] = 2;
  game::TheMatch.Score[1] = 5;
  // The window is opened by its key before the save, so the file records it as shown and the reset
  // has something to bring back.
  PressKey(core::DIK_F1);
  Frame();
  ASSERT_EQ(game::TheHelpMenu->visible, 1);
  const Snapshot before = Take();
  // As the spine does it: save on the lost device, free, rebuild, read.
  ASSERT_TRUE(game::WriteSavedGame("Save\\save.sav"));
  // Frees the session first, so the values compared afterwards can only have come from the file.
  game::FreeGame();
  ASSERT_TRUE(game::ReadSavedGame("Save\\save.sav", nullptr, 1));
  ExpectSame(before, Take());
  EXPECT_EQ(game::TheHelpMenu->visible, 1);
  EXPECT_EQ(game::TheEscMenu->visible, 0);
  // Read as a resumed game instead, the windows start closed.
  ASSERT_TRUE(game::ReadSavedGame("Save\\save.sav", nullptr, 0));
  EXPECT_EQ(game::TheHelpMenu->visible, 0);
  ExpectSame(before, Take());
}

// Follows the menu entry through to Continue: activating it writes savec.sav and sets the flag,
// the next frame asks to go to the interface, and the caller then frees the game.
TEST_F(SavedGames, SaveAndLeaveKeepsTheGameForContinue) {
  ASSERT_TRUE(StartTwoPlayers("nineball"));
  Strike(80.0f);
  Settle();
  const Snapshot before = Take();
  // Cleared beforehand so that the 1 expected below is known to come from the menu entry.
  core::CanContinueGame = 0;
  game::TheEscMenu->visible = 1;
  game::TheEscMenu->Activate(screens::EscMenu::kSaveAndLeave);
  EXPECT_EQ(core::CanContinueGame, 1);
  EXPECT_EQ(Frame(), game::GR_TO_INTERFACE);
  game::FreeGame();
  ASSERT_TRUE(game::ReadSavedGame("Save\\savec.sav", nullptr, 0));
  ExpectSame(before, Take());
  // The flag is global and outlives this test, so it is put back for whatever runs next in the
  // same process.
  core::CanContinueGame = 0;
}

// A save and leave that cannot write keeps the player at the table with the
// save window's failure message; the kept game and Continue stay as they were.
TEST_F(SavedGames, ASaveAndLeaveThatCannotWriteStaysInTheGame) {
  ASSERT_TRUE(StartTwoPlayers("nineball"));
  // An earlier kept game is put in place first, so the failed attempt has something it could
  // damage.
  ASSERT_TRUE(game::WriteSavedGame(game::kKeptGamePath));
  const std::string old = ReadBytes(Save("savec.sav"));
  ASSERT_EQ(old.size(), 48052u);
  const std::string why = RunWithRestrictedFolder((folder_ / "Save").string(), Restriction::ReadOnly, [&] {
    core::CanContinueGame = 0;
    game::TheMatch.Score[0] = 99;
    const int32_t phase = game::CurrentPhase;
    game::TheEscMenu->visible = 1;
    game::TheEscMenu->Activate(screens::EscMenu::kSaveAndLeave);
    EXPECT_EQ(core::CanContinueGame, 0);
    EXPECT_EQ(game::CurrentPhase, phase);
    // The pause menu gives way to the save window, where the message is shown and the player can
    // try again.
    EXPECT_EQ(game::TheEscMenu->visible, 0);
    EXPECT_EQ(game::TheSaveMenu->visible, 1);
    EXPECT_EQ(game::TheSaveMenu->errorLabel->visible, 1);
    // The failure must also cancel the leaving: the next frame may not hand control to the
    // interface while the game is unsaved.
    EXPECT_NE(Frame(), game::GR_TO_INTERFACE);
    EXPECT_EQ(game::SessionBuilt, 1);
    // The unsaved score is still in memory while the file holds the old one, so nothing was lost
    // or rolled back.
    EXPECT_EQ(game::TheMatch.Score[0], 99);
    EXPECT_EQ(ReadBytes(Save("savec.sav")), old);
  });
  if (!why.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(ReadBytes(Save("savec.sav")), old);
}

// The kept game is offered while the reader takes it, and goes once it is
// set aside; a damaged one is never offered.
TEST_F(SavedGames, TheKeptGameIsOfferedUntilItIsSetAside) {
  ASSERT_TRUE(StartTwoPlayers("nineball"));
  // The run folder is new and has no savec.sav, and that must simply count as no kept game.
  EXPECT_FALSE(game::KeptGameReady());
  game::TheEscMenu->visible = 1;
  game::TheEscMenu->Activate(screens::EscMenu::kSaveAndLeave);
  EXPECT_EQ(core::CanContinueGame, 1);
  EXPECT_TRUE(game::KeptGameReady());
  const std::string kept = ReadBytes(Save("savec.sav"));
  game::ForgetKeptGame();
  EXPECT_EQ(core::CanContinueGame, 0);
  EXPECT_FALSE(fs::exists(Save("savec.sav")));
  EXPECT_FALSE(game::KeptGameReady());
  // One byte short of 48052. The file is there under the right name, so this shows that its
  // contents are checked and not just its presence.
  WriteBytes(Save("savec.sav"), kept.substr(0, 48051));
  EXPECT_FALSE(game::KeptGameReady());
  // A link in its place goes, what it points at stays.
  WriteBytes(folder_ / "elsewhere.sav", kept);
  // The short file has to go first, because a link cannot be created under a name that is already
  // taken.
  fs::remove(Save("savec.sav"));
  fs::create_symlink(folder_ / "elsewhere.sav", Save("savec.sav"));
  // The target is a complete game, but a link in the place of the kept file is not accepted.
  EXPECT_FALSE(game::KeptGameReady());
  game::ForgetKeptGame();
  EXPECT_FALSE(fs::is_symlink(Save("savec.sav")));
  EXPECT_EQ(ReadBytes(folder_ / "elsewhere.sav"), kept);
}

// The replay restores the table at the strike, and the same strike is then made again. The physics
// must give identical bits for identical input, so the comparisons allow no tolerance.
TEST_F(SavedGames, TheReplayedShotEndsOnTheSameTableBitForBit) {
  ASSERT_TRUE(StartTwoPlayers("nineball"));
  EXPECT_EQ(game::ReplayValid, 0);
  Strike(250.0f);
  // The replay is already available while the balls roll: it is recorded at the strike, not when
  // the shot ends.
  EXPECT_EQ(game::ReplayValid, 1);
  Settle();
  const Snapshot first = Take();
  // A full copy of the ball states, because the snapshot does not hold the orientations compared
  // below.
  std::vector<game::BallState> firstBalls(game::LiveBalls, game::LiveBalls + game::BallCount);

  // The pause menu's replay entry, then the same strike.
  game::TheEscMenu->visible = 1;
  game::TheEscMenu->Activate(screens::EscMenu::kReplay);
  Frame();
  EXPECT_EQ(game::CurrentPhase, game::PHASE_AIMING);
  Frame();
  // No pull is set here, unlike in Strike. The 250 of the first shot has to come back with the
  // replay, or the balls would end up elsewhere.
  PressButton(1);
  Frame();
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_ROLLING; }, 10));
  Settle();
  const Snapshot second = Take();
  for (int i = 0; i < game::BallCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::memcmp(&firstBalls[i].Position, &game::LiveBalls[i].Position, sizeof(rules::Vec3)), 0);
    // The orientation is a matrix of sixteen floats, 64 bytes in all. It gathers the whole path a
    // ball has rolled, so it reveals small differences that the final position might hide.
    EXPECT_EQ(std::memcmp(firstBalls[i].Orientation, game::LiveBalls[i].Orientation, 64), 0);
    EXPECT_EQ(firstBalls[i].InPlay, game::LiveBalls[i].InPlay);
    EXPECT_EQ(firstBalls[i].Pocket, game::LiveBalls[i].Pocket);
  }
  // The shot is judged a second time, so scores, fouls and frames must also have been put back;
  // otherwise they would count twice.
  EXPECT_EQ(std::memcmp(&first.match, &second.match, sizeof first.match), 0);
}

}  // namespace
}  // namespace session_test
