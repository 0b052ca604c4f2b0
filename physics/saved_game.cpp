/*
 * Loads, checks, writes and removes saved games, and copies a record's set-up into the settings. A
 * path is first narrowed to one name in the folder Save; a read then takes the bytes from a single
 * open descriptor and hands them to DecodeSavedGame, which works on a private copy and fills the
 * caller's record only after the last check. The limits come from the caller, usually through
 * LoadedGameLimits, because ball counts and tables depend on the rule modules loaded. The checks
 * lean on their order: the module index is tested before a module is asked anything, and the ball
 * count before any ball number.
 */
#include "physics/saved_game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <memory>

#include "core/config_record.h"
#include "core/globals.h"
#include "core/lan_link.h"
#include "core/rule_loader.h"
#include "platform/files/safe_file.h"
#include "platform/paths.h"

namespace game {

namespace {

// Phases of the phase machine a running game is in between two frames.
constexpr int32_t kSavedPhases[] = {2, 11, 12, 14, 15};
constexpr int32_t kPockets = rules::kPocketCount;
constexpr int32_t kTableTypes = rules::kTableTypeCount;
// Largest count a list may claim. The list checks read that many entries, so it must not exceed
// the room of the arrays, kSavedListRoom in a SavedBall.
constexpr int32_t kListLimit = rules::kContactListSize;

// Returns false so that a failed check can refuse and leave in one statement; a caller that wants
// no reason passes null.
bool Refuse(std::string* error, const char* reason) {
  if (error != nullptr) *error = reason;
  return false;
}

// Rejects NaN as well as infinities. Range tests need this beside them, since NaN is neither below
// the low bound nor above the high one and would slip through.
bool Finite(float v) { return std::isfinite(v); }
bool Finite(const rules::Vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Flag(int32_t v) { return v == 0 || v == 1; }
bool PocketOrNone(int32_t v) { return v >= -1 && v < kPockets; }
// The search ends with the array, so a name without a zero byte is refused rather than read past
// its end.
bool Terminated(const char (&name)[rules::kNameBytes]) {
  return std::memchr(name, 0, sizeof(name)) != nullptr;
}

// A list's count and, for the ball lists, that every entry names a ball.
bool ListFits(int32_t count, const int32_t* entries, int32_t balls) {
  // The count is tested before it bounds the loop. With 16 balls, an entry of 15 passes and 16 is
  // refused. Cushion lists come with null entries, so only their count is checked.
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

// A ball's turn is a rotation with no translation: a slot the writer never
// filled (all zero) is no ball, and would not even be drawn.
bool IsRotation(const float (&o)[16]) {
  // Allowed error of each dot product. A row's squared length may lie between 0.999 and 1.001,
  // which absorbs the rounding of a stored float matrix.
  constexpr float kSlack = 1e-3f;
  // The fourth column and the translation are compared exactly, as they are constants and not
  // results of arithmetic.
  if (o[3] != 0.0f || o[7] != 0.0f || o[11] != 0.0f || o[12] != 0.0f || o[13] != 0.0f || o[14] != 0.0f ||
      o[15] != 1.0f)
    return false;
  for (int a = 0; a < 3; ++a) {
    // Starting b at a covers six pairs: each row with itself must give 1, each two different rows
    // 0.
    for (int b = a; b < 3; ++b) {
      const float dot = o[4 * a] * o[4 * b] + o[4 * a + 1] * o[4 * b + 1] + o[4 * a + 2] * o[4 * b + 2];
      if (std::fabs(dot - (a == b ? 1.0f : 0.0f)) > kSlack) return false;
    }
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
  // Must follow the finiteness loop: a NaN dot product compares false against the slack and would
  // count as a match.
  if (!IsRotation(b.Orientation)) return false;
  return ListFits(b.HitCount, b.Hits, balls) && ListFits(b.CushionCount, nullptr, balls) &&
         EventsFit(b.EventCount, b.Events);
}

bool RuleBallFits(const rules::RuleBallRecord& b, int32_t balls) {
  if (!Flag(b.InPlay) || !Flag(b.LeftTable) || !PocketOrNone(b.Pocket) || !Finite(b.Position)) return false;
  return ListFits(b.HitCount, b.Hits, balls) && ListFits(b.CushionCount, nullptr, balls) &&
         EventsFit(b.EventCount, b.Events);
}

bool Within(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// Player A is the local player, id 1. Player B's id: a second player (2),
// the computer by level (-3..-1), or in a network game the peer (0).
constexpr int32_t kLocalPlayer = 1;
// Id 1 is refused in either case, since it belongs to the local player and both sides would then
// share one id.
bool OpponentFits(int32_t id, bool peerAllowed) {
  return id == 2 || (id >= -3 && id <= -1) || (peerAllowed && id == 0);
}

bool MatchFits(const SavedGameRecord& r, int32_t balls, bool peerAllowed) {
  rules::MatchState m;
  // Match holds the tail of MatchState from IdA on, so the copy starts at that member and fills
  // the struct to its end; a static_assert in the header ties the two sizes together.
  std::memcpy(&m.IdA, r.Match, sizeof(r.Match));
  // IdB and OpponentId must agree because PutSavedSetup picks computer or human by the first and
  // works out the level from the second.
  if (m.IdA != kLocalPlayer || m.IdB != r.OpponentId || !OpponentFits(m.IdB, peerAllowed)) return false;
  if (m.Shooter != m.IdA && m.Shooter != m.IdB) return false;
  for (int k = 0; k < 2; ++k) {
    // -1 is accepted for both fields; otherwise the ball must be below the module's ball count and
    // the pocket below kPockets.
    if (m.BallOn[k] < -1 || m.BallOn[k] >= balls || !PocketOrNone(m.CalledPocket[k])) return false;
  }
  return m.InHandZone >= 0 && m.InHandZone <= 2;
}

// Every count the referees add to stays within what a match reaches.
bool CountsFit(const SavedGameRecord& r) {
  rules::MatchState m;
  std::memcpy(&m.IdA, r.Match, sizeof(r.Match));
  if (!Within(r.ShotCount, 0, kMaxSavedShots)) return false;
  if (!Within(m.FramesToWin, 1, core::kMaxFrames) || !Within(m.TargetScore, 0, core::kMaxPoints)) return false;
  for (int k = 0; k < 2; ++k) {
    // Scores may be negative, fouls and frames may not.
    if (!Within(m.Fouls[k], 0, kMaxSavedShots) || !Within(m.Score[k], -kMaxSavedScore, kMaxSavedScore) ||
        !Within(m.Frames[k], 0, core::kMaxFrames))
      return false;
  }
  return true;
}

// What a load writes into the settings passes the settings file's checks,
// and frames and points are ones a game can be set up with.
bool SetupFits(const SavedGameRecord& r) {
  if (!Within(r.FramesSetting, 1, core::kMaxFrames) || !Within(r.PointsSetting, 0, core::kMaxPoints)) return false;
  core::ConfigRecord settings;
  // The set-up is tried on a scratch record, so a refused file never touches the live settings;
  // the defaults fill the fields that PutSavedSetup leaves alone.
  settings.SetDefaults(core::FixedString("Player1"), core::FixedString("Player2"));
  PutSavedSetup(r, &settings);
  return settings.IsSound();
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

constexpr const char* kSaveFolder = "Save";

}  // namespace

bool SavedGameFolderReady(bool create, std::string* error) {
  const std::string folder = platform::ResolvePath(kSaveFolder);
  struct stat info{};
  // lstat describes a link itself and not its target, so a link named Save fails the folder test
  // below, even one that points at a real folder.
  if (::lstat(folder.c_str(), &info) != 0) {
    if (!create || ::mkdir(folder.c_str(), 0755) != 0) return Refuse(error, "the folder Save cannot be made");
    return true;
  }
  if (!S_ISDIR(info.st_mode)) return Refuse(error, "the folder Save is a link or not a folder");
  return true;
}

namespace {

// The file a path "Save\<name>" names inside the real folder Save. Refused
// when the folder is a link or not a folder (so nothing outside the run
// folder is read or written through it), and when the name is not one
// plain file name. With create, a missing folder is made.
bool SavedGameLocation(const std::string& path, bool create, std::string* resolved, std::string* error) {
  const size_t prefix = std::strlen(kSaveFolder);
  // The prefix is 4 characters, so the path needs at least 6: "Save\a" passes, "Save\" does not.
  // Letter case is ignored and either slash is taken.
  if (path.size() <= prefix + 1 || strncasecmp(path.c_str(), kSaveFolder, prefix) != 0 ||
      (path[prefix] != '\\' && path[prefix] != '/'))
    return Refuse(error, "not a name in the folder Save");
  const std::string name = path.substr(prefix + 1);
  // The explicit length 3 keeps the zero byte in the set searched for. Without it a name with an
  // embedded zero would pass here and be cut short where it is used as a C string.
  if (name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
      !platform::IsNameInside(name))
    return Refuse(error, "not a plain file name");
  if (!SavedGameFolderReady(create, error)) return false;
  const auto inside = platform::ResolveInside(kSaveFolder, name);
  if (!inside) return Refuse(error, "not a plain file name");
  *resolved = *inside;
  return true;
}

}  // namespace

bool IsSavedPhase(int32_t phase) {
  for (int32_t p : kSavedPhases) {
    if (p == phase) return true;
  }
  return false;
}

void PutSavedSetup(const SavedGameRecord& r, core::ConfigRecord* settings) {
  settings->RuleModule = r.RulePluginIndex;
  settings->TableType = r.TableType;
  // Match[1] is IdB, the second field from IdA on.
  const int32_t idB = r.Match[1];
  if (idB < 0) {
    settings->ComputerPlays = 1;
    // Maps ids -3, -2 and -1 to levels 1, 2 and 3. Against a human the stored level is left as it
    // was.
    settings->ComputerLevel = r.OpponentId + 4;
  } else {
    settings->ComputerPlays = 0;
  }
  settings->Frames = r.FramesSetting;
  settings->Points = r.PointsSetting;
  settings->NamePlayer1 = core::FixedString(r.NameA);
  settings->NamePlayer2 = core::FixedString(r.NameB);
}

SavedGameLimits LoadedGameLimits(bool networkGame) {
  SavedGameLimits limits;
  limits.peerAllowed = networkGame;
  limits.moduleCount = core::GetRulePluginCount();
  // Asks the module each time it is called, while moduleCount is taken once, when the limits are
  // made. The 0 for a module that cannot answer makes DecodeSavedGame refuse the record.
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
    // Bounded by the array as well as by the module's count, so a larger count reads nothing past
    // ids.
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
  // Has to come before the table and ball-count checks, which pass this index to the limits'
  // callbacks.
  if (r->RulePluginIndex < 0 || r->RulePluginIndex >= limits.moduleCount)
    return Refuse(error, "the game is not installed");
  // Without a tableAllowed callback any table type in range is accepted; a missing ballCount, by
  // contrast, ends in refusal below.
  if (r->TableType < 0 || r->TableType >= kTableTypes ||
      (limits.tableAllowed && !limits.tableAllowed(r->RulePluginIndex, r->TableType)))
    return Refuse(error, "the table is not played in this game");
  if (r->PlayerId != kLocalPlayer || !OpponentFits(r->OpponentId, limits.peerAllowed))
    return Refuse(error, "player or opponent out of range");
  if (!Terminated(r->NameA) || !Terminated(r->NameB) || !Terminated(r->PreviewNameA) ||
      !Terminated(r->PreviewNameB))
    return Refuse(error, "unterminated name");

  const int32_t balls = limits.ballCount ? limits.ballCount(r->RulePluginIndex) : 0;
  if (balls < 1 || balls > kSavedBalls) return Refuse(error, "the game's ball count is unknown");
  // Slots from balls upward are not checked, yet they are copied out with the rest, so readers
  // must stay below the module's ball count.
  for (int32_t i = 0; i < balls; ++i) {
    if (!BallFits(r->Balls[i], balls)) return Refuse(error, "ball record out of range");
    if (!RuleBallFits(r->RuleBallsBefore[i], balls) || !RuleBallFits(r->RuleBalls[i], balls))
      return Refuse(error, "rule ball record out of range");
  }
  if (r->CueBallIndex < 0 || r->CueBallIndex >= balls) return Refuse(error, "cue ball out of range");
  if (!PocketOrNone(r->CalledPocket)) return Refuse(error, "called pocket out of range");
  if (!AimFits(*r)) return Refuse(error, "aim or camera out of range");
  if (!MatchFits(*r, balls, limits.peerAllowed)) return Refuse(error, "match record out of range");
  if (!CountsFit(*r)) return Refuse(error, "a count beyond what a match reaches");
  // Relies on the names having been found terminated above, since the set-up builds strings from
  // them.
  if (!SetupFits(*r)) return Refuse(error, "the game's set-up is not one the settings take");
  for (int32_t shown : r->WindowShown) {
    if (!Flag(shown)) return Refuse(error, "window flag out of range");
  }
  std::memcpy(out, r.get(), kSavedGameSize);
  return true;
}

bool ReadSavedGameFile(const std::string& path, const SavedGameLimits& limits, SavedGameRecord* out,
                       std::string* error) {
  std::string resolved;
  if (!SavedGameLocation(path, false, &resolved, error)) return false;
  // No link is followed and nothing but a regular file is waited on.
  const int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return Refuse(error, "cannot open the file");
  struct stat info{};
  // Asked of the open descriptor and not of the path, so the answer concerns the very file that is
  // read below.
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
    // A read may return fewer bytes than asked for, hence the loop and the moving offset.
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    // End of file and a read error both stop here. Whatever leaves done at other than 48052, such
    // as 48053 for a grown file, is refused by the decoder's size check.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  return DecodeSavedGame(reinterpret_cast<const uint8_t*>(bytes.data()), done, limits, out, error);
}

bool WriteSavedGameFile(const std::string& path, const SavedGameRecord& record, std::string* error) {
  std::string resolved;
  if (!SavedGameLocation(path, true, &resolved, error)) return false;
  // The caller's record is const, so the marker is set in a copy, kept on the heap for its size.
  auto bytes = std::make_unique<SavedGameRecord>(record);
  bytes->Marker = kSavedGameMarker;
  return platform::ReplaceFile(resolved, bytes.get(), kSavedGameSize, error);
}

bool KeptGameReady() {
  auto record = std::make_unique<SavedGameRecord>();
  // Uses the limits of a local game, so a kept record whose opponent is the network peer, id 0,
  // does not count as ready.
  return ReadSavedGameFile(kKeptGamePath, LoadedGameLimits(), record.get());
}

bool RemoveSavedGameFile(const std::string& path) {
  std::string resolved;
  struct stat info{};
  // The location check runs first because it fills resolved. lstat lets a link pass as a link, and
  // unlink then removes only that link.
  if (!SavedGameLocation(path, false, &resolved, nullptr) || ::lstat(resolved.c_str(), &info) != 0 ||
      S_ISDIR(info.st_mode))
    return false;
  return ::unlink(resolved.c_str()) == 0;
}

void ForgetKeptGame() {
  // Cleared first and whatever the removal returns, so Continue is withdrawn for this run even if
  // the file stays.
  core::CanContinueGame = 0;
  RemoveSavedGameFile(kKeptGamePath);
}

}  // namespace game
