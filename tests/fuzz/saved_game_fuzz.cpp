// Any bytes as a saved game. A raw input almost never has the record's
// size, so each input is also read as patches (an offset and four bytes, in
// turn) over a record that is valid, which reaches every check, and as
// changes of named fields (the counts, the settings the load writes, the
// players and the shooter, the indexes) to values that sit at and around
// their limits. An accepted record is then used as the session uses it: its
// counts, ball numbers and pockets index the arrays they index there, the
// referees add to its counters, and its set-up goes into the settings, so
// the sanitizers see any check that lets a bad value through.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "core/config_record.h"
#include "core/lan_link.h"
#include "physics/saved_game.h"

namespace {

constexpr int32_t kBalls[12] = {10, 3, 3, 16, 16, 15, 15, 16, 22, 16, 10, 4};

game::SavedGameLimits Limits(bool peerAllowed) {
  game::SavedGameLimits limits;
  limits.peerAllowed = peerAllowed;
  limits.moduleCount = 12;
  limits.ballCount = [](int32_t module) { return module >= 0 && module < 12 ? kBalls[module] : 0; };
  limits.tableAllowed = [](int32_t module, int32_t table) { return (module + table) % 3 != 0; };
  return limits;
}

// A record the reader takes: module 0 (ten balls) on table 1.
std::unique_ptr<game::SavedGameRecord> ValidRecord() {
  auto r = std::make_unique<game::SavedGameRecord>();
  std::memset(r.get(), 0, sizeof(*r));
  r->CurrentPhase = 11;
  r->RulePluginIndex = 0;
  r->TableType = 1;
  r->PlayerId = 1;
  r->OpponentId = 2;
  r->FramesSetting = 3;
  r->PointsSetting = 20;
  std::strcpy(r->NameA, "Ann");
  std::strcpy(r->NameB, "Bob");
  std::strcpy(r->PreviewNameA, "Ann");
  std::strcpy(r->PreviewNameB, "Bob");
  for (int i = 0; i < game::kSavedBalls; ++i) {
    r->Balls[i].InPlay = 1;
    r->Balls[i].Pocket = -1;
    r->Balls[i].Orientation[0] = r->Balls[i].Orientation[5] = r->Balls[i].Orientation[10] = 1.0f;
    r->Balls[i].Orientation[15] = 1.0f;
    r->RuleBalls[i].InPlay = r->RuleBallsBefore[i].InPlay = 1;
    r->RuleBalls[i].Pocket = r->RuleBallsBefore[i].Pocket = -1;
  }
  r->Balls[0].HitCount = 2;
  r->Balls[0].Hits[0] = 1;
  r->Balls[0].Hits[1] = 9;
  r->CalledPocket = -1;
  r->CueDirection = {0, 0, 1};
  r->CameraDirection = {0, 0, 1};
  r->CameraDistance = 1500.0f;
  r->BallNominated = r->PocketNominated = 1;
  // IdA 1, IdB 2, Shooter 1, BallOn -1 -1, CalledPocket -1 -1.
  r->Match[0] = 1;
  r->Match[1] = 2;
  r->Match[2] = 1;
  r->Match[9] = r->Match[10] = -1;
  r->Match[11] = r->Match[12] = -1;
  // FramesToWin and TargetScore as the settings give them.
  r->Match[15] = 3;
  r->Match[16] = 20;
  return r;
}

// Fields by offset, and values at and around the limits of the checks.
constexpr size_t kMatchAt = offsetof(game::SavedGameRecord, Match);
constexpr size_t kFields[] = {
    offsetof(game::SavedGameRecord, ShotCount),     offsetof(game::SavedGameRecord, InHandMode),
    offsetof(game::SavedGameRecord, RulePluginIndex), offsetof(game::SavedGameRecord, TableType),
    offsetof(game::SavedGameRecord, PlayerId),      offsetof(game::SavedGameRecord, OpponentId),
    offsetof(game::SavedGameRecord, FramesSetting), offsetof(game::SavedGameRecord, PointsSetting),
    offsetof(game::SavedGameRecord, CueBallIndex),  offsetof(game::SavedGameRecord, CalledPocket),
    offsetof(game::SavedGameRecord, Balls) + offsetof(game::SavedBall, HitCount),
    offsetof(game::SavedGameRecord, Balls) + offsetof(game::SavedBall, Hits),
    offsetof(game::SavedGameRecord, Balls) + offsetof(game::SavedBall, Orientation),
    kMatchAt + 0,  kMatchAt + 4,  kMatchAt + 8,  kMatchAt + 12, kMatchAt + 16, kMatchAt + 20, kMatchAt + 24,
    kMatchAt + 28, kMatchAt + 32, kMatchAt + 36, kMatchAt + 44, kMatchAt + 60, kMatchAt + 64, kMatchAt + 72,
};
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kEdges[] = {0, 1, 2, 3, -1, -2, -3, -4, 5, 6, 9, 10, 21, 22, 50, 51,
                              core::kMaxFrames, core::kMaxFrames + 1, core::kMaxPoints, core::kMaxPoints + 1,
                              game::kMaxSavedShots, game::kMaxSavedShots + 1, -game::kMaxSavedScore,
                              -game::kMaxSavedScore - 1, kIntMax, kIntMin};
constexpr size_t kFieldCount = sizeof(kFields) / sizeof(kFields[0]);
constexpr size_t kEdgeCount = sizeof(kEdges) / sizeof(kEdges[0]);

// What the session does with an accepted record's numbers.
void Use(const game::SavedGameRecord& r, int32_t balls) {
  static volatile int32_t sink;
  int32_t table[game::kSavedBalls] = {};
  int32_t pockets[6] = {};
  for (int32_t i = 0; i < balls; ++i) {
    const game::SavedBall& b = r.Balls[i];
    if (b.Pocket != -1) sink = pockets[b.Pocket];
    int32_t list[rules::kContactListSize];
    std::memcpy(list, b.Hits, sizeof(int32_t) * static_cast<size_t>(b.HitCount));
    std::memcpy(list, b.Cushions, sizeof(int32_t) * static_cast<size_t>(b.CushionCount));
    std::memcpy(list, b.Events, sizeof(int32_t) * static_cast<size_t>(b.EventCount));
    for (int32_t k = 0; k < b.HitCount; ++k) sink = table[b.Hits[k]];
    for (const rules::RuleBallRecord* rb : {&r.RuleBalls[i], &r.RuleBallsBefore[i]}) {
      if (rb->Pocket != -1) sink = pockets[rb->Pocket];
      for (int32_t k = 0; k < rb->HitCount; ++k) sink = table[rb->Hits[k]];
      if (rb->CushionCount > rules::kContactListSize || rb->EventCount > rules::kContactListSize) std::abort();
    }
    if (!std::isfinite(b.Position.x + b.Velocity.y + b.Spin.z + b.Orientation[7])) std::abort();
  }
  sink = table[r.CueBallIndex];
  if (r.CalledPocket != -1) sink = pockets[r.CalledPocket];
  for (int k = 0; k < 2; ++k) {
    const int32_t ballOn = r.Match[9 + k];
    if (ballOn != -1) sink = table[ballOn];
    const int32_t called = r.Match[11 + k];
    if (called != -1) sink = pockets[called];
  }
  if (std::strlen(r.NameA) >= sizeof(r.NameA) || std::strlen(r.PreviewNameB) >= sizeof(r.PreviewNameB)) std::abort();
  if (!std::isfinite(r.PhysicsRemainder) || r.PhysicsRemainder < 0.0f || r.PhysicsRemainder > 1.0f) std::abort();
  // What the referees add in a shot or a frame (the sanitizer sees an overflow).
  rules::MatchState m;
  std::memcpy(&m.IdA, r.Match, sizeof(r.Match));
  sink = r.ShotCount + 2;
  for (int k = 0; k < 2; ++k) {
    sink = m.Fouls[k] + 3;
    sink = m.Score[k] + 200;
    sink = m.Score[k] - 200;
    sink = m.Frames[k] + 1;
  }
  // The settings the load writes pass the settings file's own checks.
  core::ConfigRecord settings;
  settings.SetDefaults("Player1", "Player2");
  game::PutSavedSetup(r, &settings);
  if (!settings.IsSound()) std::abort();
  // Player A is the local player; the shooter is one of the two.
  if (m.IdA != 1 || r.PlayerId != 1 || m.IdB != r.OpponentId) std::abort();
  if (m.Shooter != m.IdA && m.Shooter != m.IdB) std::abort();
  // Every ball of the game is a ball: its turn is not the empty matrix.
  for (int32_t i = 0; i < balls; ++i) {
    if (r.Balls[i].Orientation[0] == 0.0f && r.Balls[i].Orientation[1] == 0.0f && r.Balls[i].Orientation[2] == 0.0f)
      std::abort();
  }
}

void Check(const uint8_t* data, size_t size, bool peerAllowed) {
  static const game::SavedGameLimits local = Limits(false);
  static const game::SavedGameLimits network = Limits(true);
  const game::SavedGameLimits& limits = peerAllowed ? network : local;
  static auto* const out = new game::SavedGameRecord;
  static auto* const untouched = [] {
    auto* r = new game::SavedGameRecord;
    std::memset(r, 0x5A, sizeof(*r));
    return r;
  }();
  std::memcpy(out, untouched, sizeof(*out));
  if (!game::DecodeSavedGame(data, size, limits, out)) {
    // A refused record leaves the output as it was.
    if (std::memcmp(out, untouched, sizeof(*out)) != 0) std::abort();
    return;
  }
  if (size != game::kSavedGameSize || std::memcmp(out, data, size) != 0) std::abort();
  if (out->RulePluginIndex < 0 || out->RulePluginIndex >= 12) std::abort();
  // Only a network game plays against the peer.
  if (!peerAllowed && (out->OpponentId == 0 || out->Match[2] == 0)) std::abort();
  Use(*out, kBalls[out->RulePluginIndex]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The last bit of the first byte: a network game, where the peer may play.
  const bool peerAllowed = size > 0 && (data[0] & 1) != 0;
  Check(data, size, peerAllowed);
  static const std::unique_ptr<game::SavedGameRecord> valid = ValidRecord();
  static auto* const patched = new game::SavedGameRecord;
  std::memcpy(patched, valid.get(), sizeof(*patched));
  auto* bytes = reinterpret_cast<uint8_t*>(patched);
  for (size_t at = 0; at + 7 <= size; at += 7) {
    // Three bytes of offset, then the four bytes to put there.
    const size_t offset = (data[at] | (data[at + 1] << 8) | (data[at + 2] << 16)) % (game::kSavedGameSize - 3);
    std::memcpy(bytes + offset, data + at + 3, 4);
  }
  Check(bytes, game::kSavedGameSize, peerAllowed);

  // Named fields: a byte picks the field (its top bit: an edge value from
  // the table, else the next four bytes as they are), then a ball for the
  // ball fields.
  std::memcpy(patched, valid.get(), sizeof(*patched));
  for (size_t at = 0; at + 6 <= size; at += 6) {
    const size_t field = kFields[(data[at] & 0x7F) % kFieldCount];
    const size_t ball = (data[at + 1] % game::kSavedBalls) * sizeof(game::SavedBall);
    const size_t offset = field >= offsetof(game::SavedGameRecord, Balls) &&
                                  field < offsetof(game::SavedGameRecord, RuleBallsBefore)
                              ? field + ball
                              : field;
    int32_t value;
    std::memcpy(&value, data + at + 2, 4);
    if ((data[at] & 0x80) != 0) value = kEdges[static_cast<uint32_t>(value) % kEdgeCount];
    std::memcpy(bytes + offset, &value, 4);
  }
  Check(bytes, game::kSavedGameSize, peerAllowed);
  return 0;
}
