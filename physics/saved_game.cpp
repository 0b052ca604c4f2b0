#include "physics/saved_game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/rule_loader.h"
#include "platform/files/safe_file.h"
#include "platform/paths.h"

namespace game {

namespace {

// Phases of the phase machine a running game is in between two frames.
constexpr int32_t kSavedPhases[] = {2, 11, 12, 14, 15};
constexpr int32_t kPockets = rules::kPocketCount;
constexpr int32_t kTableTypes = rules::kTableTypeCount;
constexpr int32_t kListLimit = rules::kContactListSize;

bool Refuse(std::string* error, const char* reason) {
  if (error != nullptr) *error = reason;
  return false;
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const rules::Vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Flag(int32_t v) { return v == 0 || v == 1; }
bool PocketOrNone(int32_t v) { return v >= -1 && v < kPockets; }
bool Terminated(const char (&name)[rules::kNameBytes]) {
  return std::memchr(name, 0, sizeof(name)) != nullptr;
}

// A list's count and, for the ball lists, that every entry names a ball.
bool ListFits(int32_t count, const int32_t* entries, int32_t balls) {
  if (count < 0 || count > kListLimit) return false;
  if (entries == nullptr) return true;
  for (int32_t k = 0; k < count; ++k) {
    if (entries[k] < 0 || entries[k] >= balls) return false;
  }
  return true;
}

bool EventsFit(int32_t count, const int32_t* events) {
  if (count < 0 || count > kListLimit) return false;
  for (int32_t k = 0; k < count; ++k) {
    if (!Flag(events[k])) return false;
  }
  return true;
}

bool BallFits(const SavedBall& b, int32_t balls) {
  if (!Flag(b.InPlay) || !Flag(b.Moving) || !Flag(b.LeftTable) || b.Contact < 0 || b.Contact > 2) return false;
  if (!PocketOrNone(b.Pocket)) return false;
  if (!Finite(b.Position) || !Finite(b.Velocity) || !Finite(b.Spin)) return false;
  for (float v : b.Orientation) {
    if (!Finite(v)) return false;
  }
  return ListFits(b.HitCount, b.Hits, balls) && ListFits(b.CushionCount, nullptr, balls) &&
         EventsFit(b.EventCount, b.Events);
}

bool RuleBallFits(const rules::RuleBallRecord& b, int32_t balls) {
  if (!Flag(b.InPlay) || !Flag(b.LeftTable) || !PocketOrNone(b.Pocket) || !Finite(b.Position)) return false;
  return ListFits(b.HitCount, b.Hits, balls) && ListFits(b.CushionCount, nullptr, balls) &&
         EventsFit(b.EventCount, b.Events);
}

// Player B's id: a second player (2), the LAN peer (0) or the computer by
// level (-3..-1).
bool OpponentFits(int32_t id) { return id == 2 || (id >= -3 && id <= 0); }

bool MatchFits(const SavedGameRecord& r, int32_t balls) {
  rules::MatchState m;
  std::memcpy(&m.IdA, r.Match, sizeof(r.Match));
  if (!OpponentFits(m.IdB) || (m.Shooter != m.IdA && m.Shooter != m.IdB)) return false;
  for (int k = 0; k < 2; ++k) {
    if (m.BallOn[k] < -1 || m.BallOn[k] >= balls || !PocketOrNone(m.CalledPocket[k])) return false;
  }
  return m.InHandZone >= 0 && m.InHandZone <= 2;
}

bool AimFits(const SavedGameRecord& r) {
  for (const rules::Vec3& v : {r.CueDirection, r.CuePosition, r.CameraDirection, r.CameraEye, r.CameraStartDir,
                               r.CameraTargetDir, r.CameraStartEye, r.CameraTargetEye}) {
    if (!Finite(v)) return false;
  }
  for (float v : {r.CuePull, r.CueElevation, r.SpinMarkV, r.SpinMarkH, r.CameraDistance, r.CameraPitch,
                  r.PhaseTime}) {
    if (!Finite(v)) return false;
  }
  return Flag(r.BallNominated) && Flag(r.PocketNominated) && Flag(r.AimAid);
}

}  // namespace

bool IsSavedPhase(int32_t phase) {
  for (int32_t p : kSavedPhases) {
    if (p == phase) return true;
  }
  return false;
}

SavedGameLimits LoadedGameLimits() {
  SavedGameLimits limits;
  limits.moduleCount = core::GetRulePluginCount();
  limits.ballCount = [](int32_t module) -> int32_t {
    rules::RulePlugin p;
    if (core::GetRulePlugin(module, &p) != 1 || p.Game_GetCountShar == nullptr) return 0;
    return p.Game_GetCountShar();
  };
  limits.tableAllowed = [](int32_t module, int32_t table) {
    rules::RulePlugin p;
    if (core::GetRulePlugin(module, &p) != 1 || p.Game_GetTables == nullptr) return false;
    int32_t count = 0, ids[kTableTypes] = {};
    p.Game_GetTables(&count, ids);
    for (int32_t k = 0; k < count && k < kTableTypes; ++k) {
      if (ids[k] == table) return true;
    }
    return false;
  };
  return limits;
}

bool DecodeSavedGame(const uint8_t* data, size_t size, const SavedGameLimits& limits, SavedGameRecord* out,
                     std::string* error) {
  if (data == nullptr || size != kSavedGameSize) return Refuse(error, "not the size of a saved game");
  // 48 KB: kept off the stack of the caller's frame.
  auto r = std::make_unique<SavedGameRecord>();
  std::memcpy(r.get(), data, kSavedGameSize);

  if (!IsSavedPhase(r->CurrentPhase)) return Refuse(error, "phase out of range");
  if (r->InHandMode < -1 || r->InHandMode > 2) return Refuse(error, "cue-ball-in-hand mode out of range");
  // Whole physics steps come out of the remainder: a large one would stall.
  if (!Finite(r->PhysicsRemainder) || r->PhysicsRemainder < 0.0f || r->PhysicsRemainder > 1.0f)
    return Refuse(error, "physics remainder out of range");
  if (r->RulePluginIndex < 0 || r->RulePluginIndex >= limits.moduleCount)
    return Refuse(error, "the game is not installed");
  if (r->TableType < 0 || r->TableType >= kTableTypes ||
      (limits.tableAllowed && !limits.tableAllowed(r->RulePluginIndex, r->TableType)))
    return Refuse(error, "the table is not played in this game");
  if (!OpponentFits(r->OpponentId)) return Refuse(error, "opponent out of range");
  if (!Terminated(r->NameA) || !Terminated(r->NameB) || !Terminated(r->PreviewNameA) ||
      !Terminated(r->PreviewNameB))
    return Refuse(error, "unterminated name");

  const int32_t balls = limits.ballCount ? limits.ballCount(r->RulePluginIndex) : 0;
  if (balls < 1 || balls > kSavedBalls) return Refuse(error, "the game's ball count is unknown");
  for (int32_t i = 0; i < balls; ++i) {
    if (!BallFits(r->Balls[i], balls)) return Refuse(error, "ball record out of range");
    if (!RuleBallFits(r->RuleBallsBefore[i], balls) || !RuleBallFits(r->RuleBalls[i], balls))
      return Refuse(error, "rule ball record out of range");
  }
  if (r->CueBallIndex < 0 || r->CueBallIndex >= balls) return Refuse(error, "cue ball out of range");
  if (!PocketOrNone(r->CalledPocket)) return Refuse(error, "called pocket out of range");
  if (!AimFits(*r)) return Refuse(error, "aim or camera out of range");
  if (!MatchFits(*r, balls)) return Refuse(error, "match record out of range");
  for (int32_t shown : r->WindowShown) {
    if (!Flag(shown)) return Refuse(error, "window flag out of range");
  }
  std::memcpy(out, r.get(), kSavedGameSize);
  return true;
}

bool ReadSavedGameFile(const std::string& path, const SavedGameLimits& limits, SavedGameRecord* out,
                       std::string* error) {
  const std::string resolved = platform::ResolvePath(path);
  // No link is followed and nothing but a regular file is waited on.
  const int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return Refuse(error, "cannot open the file");
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Refuse(error, "not a saved game file");
  }
  if (static_cast<unsigned long long>(info.st_size) != kSavedGameSize) {
    ::close(fd);
    return Refuse(error, "not the size of a saved game");
  }
  std::string bytes(kSavedGameSize + 1, '\0');
  size_t done = 0;
  // One byte more than a record is asked for, so a file that grew is seen.
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  return DecodeSavedGame(reinterpret_cast<const uint8_t*>(bytes.data()), done, limits, out, error);
}

bool WriteSavedGameFile(const std::string& path, const SavedGameRecord& record, std::string* error) {
  const std::string folder = platform::ResolvePath("Save");
  struct stat info{};
  if (::lstat(folder.c_str(), &info) != 0) ::mkdir(folder.c_str(), 0755);
  auto bytes = std::make_unique<SavedGameRecord>(record);
  bytes->Marker = kSavedGameMarker;
  return platform::ReplaceFile(path, bytes.get(), kSavedGameSize, error);
}

}  // namespace game
