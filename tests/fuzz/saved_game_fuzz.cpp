// Any bytes as a saved game. A raw input almost never has the record's
// size, so each input is also read as patches (an offset and four bytes, in
// turn) over a record that is valid, which reaches every check. An accepted
// record is then used as the session uses it: its counts, ball numbers and
// pockets index the arrays they index there, so the sanitizers see any
// check that lets a bad value through.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "physics/saved_game.h"

namespace {

constexpr int32_t kBalls[12] = {10, 3, 3, 16, 16, 15, 15, 16, 22, 16, 10, 4};

game::SavedGameLimits Limits() {
  game::SavedGameLimits limits;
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
  return r;
}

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
}

void Check(const uint8_t* data, size_t size) {
  static const game::SavedGameLimits limits = Limits();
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
  Use(*out, kBalls[out->RulePluginIndex]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(data, size);
  static const std::unique_ptr<game::SavedGameRecord> valid = ValidRecord();
  static auto* const patched = new game::SavedGameRecord;
  std::memcpy(patched, valid.get(), sizeof(*patched));
  auto* bytes = reinterpret_cast<uint8_t*>(patched);
  for (size_t at = 0; at + 7 <= size; at += 7) {
    // Three bytes of offset, then the four bytes to put there.
    const size_t offset = (data[at] | (data[at + 1] << 8) | (data[at + 2] << 16)) % (game::kSavedGameSize - 3);
    std::memcpy(bytes + offset, data + at + 3, 4);
  }
  Check(bytes, game::kSavedGameSize);
  return 0;
}
