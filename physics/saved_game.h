#pragma once
// The saved-game file: one fixed record of 48052 little-endian bytes, no
// header, version or checksum, read and written byte for byte so that other
// copies of the program read our files and we read theirs. The session
// writes it ("Save\<name>.sav", "Save\savec.sav" for Continue, "Save\save.sav"
// over a device reset); the load and save screens read it for previews.
//
// A file is outside input: DecodeSavedGame checks every field before anyone
// uses one, so a reader that gets true may index arrays with the record's
// counts, ball numbers and pockets as they stand.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "rules/common/records.h"

namespace core {
struct ConfigRecord;
}

namespace game {

inline constexpr size_t kSavedGameSize = 48052;
inline constexpr int kSavedBalls = 22;
inline constexpr int kSavedListRoom = 60;
// Offset 0 means nothing to readers; our writer always puts this there.
inline constexpr uint32_t kSavedGameMarker = 0x004A6B58u;
// The shown flags of the in-game windows, in file order.
enum SavedWindow { kSavedMp3Player = 0, kSavedEscMenu, kSavedExitQuestion, kSavedSaveMenu, kSavedHelpMenu };
inline constexpr int kSavedWindowCount = 5;

static_assert(std::endian::native == std::endian::little, "the file is little-endian");

// One ball, 852 bytes: the first fields and the three lists of BallState.
struct SavedBall {
  int32_t InPlay;
  int32_t Contact;
  int32_t Moving;
  int32_t LeftTable;
  int32_t Pocket;
  rules::Vec3 Position;
  rules::Vec3 Velocity;
  rules::Vec3 Spin;
  float Orientation[16];
  int32_t Hits[kSavedListRoom];
  int32_t HitCount;
  int32_t Cushions[kSavedListRoom];
  int32_t CushionCount;
  int32_t Events[kSavedListRoom];
  int32_t EventCount;
};
static_assert(sizeof(SavedBall) == 852);
static_assert(offsetof(SavedBall, Position) == 20);
static_assert(offsetof(SavedBall, Orientation) == 56);
static_assert(offsetof(SavedBall, Hits) == 120);
static_assert(offsetof(SavedBall, HitCount) == 360);
static_assert(offsetof(SavedBall, Cushions) == 364);
static_assert(offsetof(SavedBall, CushionCount) == 604);
static_assert(offsetof(SavedBall, Events) == 608);
static_assert(offsetof(SavedBall, EventCount) == 848);

// The whole file as it lies on disk. Only the first BallCount balls and the
// first count entries of each list carry meaning; the rest is left as the
// record held it (zero in a fresh one).
struct SavedGameRecord {
  uint32_t Marker;
  int32_t CurrentPhase;
  int32_t ShotCount;
  int32_t InHandMode;
  float PhysicsRemainder;
  int32_t RulePluginIndex;
  int32_t TableType;
  int32_t PlayerId;
  int32_t OpponentId;
  int32_t FramesSetting;
  int32_t PointsSetting;
  char NameA[rules::kNameBytes];
  char NameB[rules::kNameBytes];
  SavedBall Balls[kSavedBalls];
  rules::RuleBallRecord RuleBallsBefore[kSavedBalls];
  rules::RuleBallRecord RuleBalls[kSavedBalls];
  int32_t CueBallIndex;
  int32_t CalledPocket;  // the shooter's, -1 when no pocket is nominated
  rules::Vec3 CueDirection;
  rules::Vec3 CuePosition;
  float CuePull;
  float CueElevation;
  float SpinMarkV;
  float SpinMarkH;
  int32_t BallNominated;
  int32_t PocketNominated;
  int32_t AimAid;
  rules::Vec3 CameraDirection;
  rules::Vec3 CameraEye;
  rules::Vec3 CameraStartDir;
  rules::Vec3 CameraTargetDir;
  rules::Vec3 CameraStartEye;
  rules::Vec3 CameraTargetEye;
  float CameraDistance;
  float CameraPitch;
  float PhaseTime;
  char PreviewNameA[rules::kNameBytes];  // the copies the previews read
  char PreviewNameB[rules::kNameBytes];
  int32_t Match[19];  // MatchState from IdA to InHandZone
  int32_t WindowShown[kSavedWindowCount];
};
static_assert(std::is_standard_layout_v<SavedGameRecord>);
static_assert(sizeof(SavedGameRecord) == kSavedGameSize);
static_assert(offsetof(SavedGameRecord, CurrentPhase) == 4);
static_assert(offsetof(SavedGameRecord, PhysicsRemainder) == 16);
static_assert(offsetof(SavedGameRecord, RulePluginIndex) == 20);
static_assert(offsetof(SavedGameRecord, PointsSetting) == 40);
static_assert(offsetof(SavedGameRecord, NameA) == 44);
static_assert(offsetof(SavedGameRecord, NameB) == 304);
static_assert(offsetof(SavedGameRecord, Balls) == 564);
static_assert(offsetof(SavedGameRecord, RuleBallsBefore) == 19308);
static_assert(offsetof(SavedGameRecord, RuleBalls) == 33300);
static_assert(offsetof(SavedGameRecord, CueBallIndex) == 47292);
static_assert(offsetof(SavedGameRecord, CalledPocket) == 47296);
static_assert(offsetof(SavedGameRecord, CueDirection) == 47300);
static_assert(offsetof(SavedGameRecord, CuePosition) == 47312);
static_assert(offsetof(SavedGameRecord, CuePull) == 47324);
static_assert(offsetof(SavedGameRecord, SpinMarkV) == 47332);
static_assert(offsetof(SavedGameRecord, BallNominated) == 47340);
static_assert(offsetof(SavedGameRecord, AimAid) == 47348);
static_assert(offsetof(SavedGameRecord, CameraDirection) == 47352);
static_assert(offsetof(SavedGameRecord, CameraEye) == 47364);
static_assert(offsetof(SavedGameRecord, CameraStartDir) == 47376);
static_assert(offsetof(SavedGameRecord, CameraTargetDir) == 47388);
static_assert(offsetof(SavedGameRecord, CameraStartEye) == 47400);
static_assert(offsetof(SavedGameRecord, CameraTargetEye) == 47412);
static_assert(offsetof(SavedGameRecord, CameraDistance) == 47424);
static_assert(offsetof(SavedGameRecord, PhaseTime) == 47432);
static_assert(offsetof(SavedGameRecord, PreviewNameA) == 47436);
static_assert(offsetof(SavedGameRecord, PreviewNameB) == 47696);
static_assert(offsetof(SavedGameRecord, Match) == 47956);
static_assert(offsetof(SavedGameRecord, WindowShown) == 48032);
static_assert(sizeof(SavedGameRecord::Match) == sizeof(rules::MatchState) - offsetof(rules::MatchState, IdA));

// The most a real match reaches: a million shots is far beyond any match,
// and one shot moves a counter by a few dozen at most, so nothing the
// referees add to a loaded count can overflow.
inline constexpr int32_t kMaxSavedShots = 1000000;
inline constexpr int32_t kMaxSavedScore = 1000000;

// The game kept for Continue: written by "save and leave", offered at the
// next start while the reader takes it, removed once resumed or set aside.
inline constexpr const char* kKeptGamePath = "Save\\savec.sav";

// What the program has loaded, against which a record is checked.
struct SavedGameLimits {
  int32_t moduleCount = 0;
  // A network game (over a device reset) plays against the peer, id 0; a
  // local game never does.
  bool peerAllowed = false;
  // Balls the module of that index plays (1..22), or 0 when it cannot say.
  std::function<int32_t(int32_t module)> ballCount;
  // Whether that module is played on that table type.
  std::function<bool(int32_t module, int32_t table)> tableAllowed;
};

// The limits of the rule modules loaded now (core's rule-module table).
SavedGameLimits LoadedGameLimits(bool networkGame = false);

// Puts the record's set-up (game, table, opponent, frames, points, names)
// into the settings, as a load does before the session starts.
void PutSavedSetup(const SavedGameRecord& record, core::ConfigRecord* settings);

// The phases a game can be saved in.
bool IsSavedPhase(int32_t phase);

// True and *out filled when data is exactly one record that this program
// can play: every count, ball number, pocket, phase, module and table in
// range, every count within what a match reaches, every float finite, every
// name terminated, each ball the module plays a real ball, and the set-up
// one the settings file takes. Otherwise false with a short reason in
// *error and *out untouched.
bool DecodeSavedGame(const uint8_t* data, size_t size, const SavedGameLimits& limits, SavedGameRecord* out,
                     std::string* error = nullptr);

// Reads the saved game at path ("Save\<name>") without following a link
// and without blocking on anything but a regular file, then decodes it.
// False with the reason when anything fails, when the folder Save is a link
// or not a folder, or when the name is not one plain file name in it.
bool ReadSavedGameFile(const std::string& path, const SavedGameLimits& limits, SavedGameRecord* out,
                       std::string* error = nullptr);

// Writes the record (marker included) over path ("Save\<name>") through a
// temporary file, so a failed write keeps the old file; creates the folder
// "Save" when it is missing. False with the reason when anything fails, and
// when Save is a link or the name would leave it.
bool WriteSavedGameFile(const std::string& path, const SavedGameRecord& record, std::string* error = nullptr);

// The folder Save is a real folder (not a link to one, not a file); with
// create, a missing one is made. False with the reason otherwise.
bool SavedGameFolderReady(bool create = true, std::string* error = nullptr);

// Removes the file or link at path ("Save\<name>") in the real folder Save,
// never what a link points at and never a folder; false when nothing went.
bool RemoveSavedGameFile(const std::string& path);

// Whether the kept game is there and the reader takes it.
bool KeptGameReady();
// Continue is no longer offered, and the kept game is removed so that a
// later start does not offer it either.
void ForgetKeptGame();

}  // namespace game
