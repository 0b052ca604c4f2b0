// Saved games and the replay of the last shot, on the session's globals:
// the record is filled from the running game and a checked record puts a
// game back (physics/saved_game.h holds the file format and its checks).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "core/config_record.h"
#include "core/globals.h"
#include "physics/saved_game.h"
#include "game/session.h"
#include "game/session_state.h"
#include "game/vectors.h"
#include "outside/brintor/brintor.h"

namespace game {

core::FixedString SessionLoadPath;
int32_t SessionRestored = 0;
int32_t LoadReturnPhase = PHASE_AIMING;
int32_t ReplayValid = 0;

namespace {

// The staging record of every write and read; 48 KB, so not on the stack.
SavedGameRecord& SessionRecord() {
  static auto* record = new SavedGameRecord{};
  return *record;
}

// The table and the match at the last strike.
struct ReplayImage {
  int32_t CurrentPhase = 0;
  int32_t CueBallIndex = 0;
  int32_t ShotCount = 0;
  BallState Balls[kMaxBalls];
  rules::RuleBallRecord RuleBalls[kMaxBalls];
  rules::RuleBallRecord RuleBallsBefore[kMaxBalls];
  int32_t CalledPocket = -1;
  D3DXVECTOR3 CuePosition, CueDirection;
  float CuePull = 0, CueElevation = 0, SpinMarkH = 0, SpinMarkV = 0;
  D3DXVECTOR3 CameraEye, CameraDirection;
  float CameraPitch = 0, CameraDistance = 0;
  // Where the fixed steps stood, so the replay cuts its frames alike.
  float PhysicsRemainder = 0;
  rules::MatchState Match;
};

ReplayImage& ReplaySnapshot() {
  static auto* image = new ReplayImage();
  return *image;
}

std::string LastError;

void LogLine(const std::string& text) {
  if (core::UtilityUnit != nullptr) {
    core::UtilityUnit->LogText(text.c_str());
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

rules::Vec3 ToVec(const D3DXVECTOR3& v) { return rules::Vec3{v.x, v.y, v.z}; }
D3DXVECTOR3 Unit(const D3DXVECTOR3& v) {
  const float length = D3DXVec3Length(&v);
  return length > 1e-6f ? v / length : D3DXVECTOR3(0, 0, 1);
}

// The shooter's called pocket, -1 while no pocket is nominated.
int32_t ShootersCalledPocket() {
  if (PocketNominated == 0) return -1;
  return TheMatch.CalledPocket[TheMatch.Shooter == OpponentId ? 1 : 0];
}

void PlaceArrowOver(int32_t pocket) {
  if (ArrowObject == nullptr || pocket < 0 || pocket >= rules::kPocketCount) return;
  Place(ArrowObject, D3DXVECTOR3(TheTable.PocketX[pocket], 150, TheTable.PocketZ[pocket]), D3DXVECTOR3(0, 0, 1),
        D3DXVECTOR3(0, 1, 0));
}

// The ball's body and mesh take the ball's position and turn.
void PoseBall(int i) {
  if (BallObjects == nullptr || BallObjects[i] == nullptr || BallObjects[i]->Body == nullptr) return;
  D3DXMATRIX turn(LiveBalls[i].Orientation);
  BallObjects[i]->Body->SetPose(ToD3(LiveBalls[i].Position), turn);
  BallObjects[i]->SyncFromBody();
}

bool WindowShown(WindowHost::Window w) {
  WindowHost* host = TheWindowHost();
  return host != nullptr && host->IsShown(w);
}

void ShowWindow(WindowHost::Window w, bool shown) {
  if (WindowHost* host = TheWindowHost()) host->SetShown(w, shown);
}

int32_t Shown(const ui::BaseMenu* w) { return w != nullptr && w->visible != 0 ? 1 : 0; }

// A live ball and its saved form carry the same fields under the same names;
// the counts are checked before a saved ball is read back.
template <typename From, typename To>
void CopyBall(const From& from, To& to) {
  to.HitCount = from.HitCount;
  std::memcpy(to.Hits, from.Hits, sizeof(int32_t) * static_cast<size_t>(from.HitCount));
  to.CushionCount = from.CushionCount;
  std::memcpy(to.Cushions, from.Cushions, sizeof(int32_t) * static_cast<size_t>(from.CushionCount));
  to.EventCount = from.EventCount;
  std::memcpy(to.Events, from.Events, sizeof(int32_t) * static_cast<size_t>(from.EventCount));
  to.InPlay = from.InPlay;
  to.Contact = from.Contact;
  to.Moving = from.Moving;
  to.LeftTable = from.LeftTable;
  to.Pocket = from.Pocket;
  to.Position = from.Position;
  to.Velocity = from.Velocity;
  to.Spin = from.Spin;
  std::memcpy(to.Orientation, from.Orientation, sizeof(to.Orientation));
}

// All zero bytes, as files written before have them: value-initialising a
// rule ball would write its Pocket as -1 instead.
template <typename Record>
void ClearBytes(Record& record) {
  static_assert(std::is_trivially_copyable_v<Record>);
  std::memset(static_cast<void*>(&record), 0, sizeof(record));
}

void FillRecord(SavedGameRecord& r) {
  r.CurrentPhase = CurrentPhase;
  r.ShotCount = ShotCount;
  r.InHandMode = InHandMode;
  r.PhysicsRemainder = SessionWorld.PhysicsRemainder;
  r.RulePluginIndex = RulePluginIndex;
  r.TableType = TableType;
  r.PlayerId = PlayerId;
  r.OpponentId = OpponentId;
  r.FramesSetting = FramesSetting;
  r.PointsSetting = PointsSetting;
  std::memcpy(r.NameA, TheMatch.NameA, sizeof(r.NameA));
  std::memcpy(r.NameB, TheMatch.NameB, sizeof(r.NameB));
  // A save while aiming holds the turn's start, not an aiming preview.
  if (CurrentPhase == PHASE_AIMING) {
    for (int i = 0; i < BallCount; ++i) LiveBalls[i] = TurnStartBalls[i];
  }
  for (int i = 0; i < BallCount && i < kSavedBalls; ++i) {
    const BallState& b = LiveBalls[i];
    SavedBall& s = r.Balls[i];
    CopyBall(b, s);
    r.RuleBalls[i] = RuleBalls[i];
    r.RuleBallsBefore[i] = RuleBallsBefore[i];
  }
  // Slots past this game's balls are cleared: a ball left there by an
  // earlier save must not pass for one of this game's.
  for (int i = BallCount < 0 ? 0 : BallCount; i < kSavedBalls; ++i) {
    ClearBytes(r.Balls[i]);
    ClearBytes(r.RuleBalls[i]);
    ClearBytes(r.RuleBallsBefore[i]);
  }
  r.CueBallIndex = CueBallIndex;
  r.CalledPocket = ShootersCalledPocket();
  D3DXVECTOR3 position(0, 0, 0), direction(0, 0, 1);
  if (CueObject != nullptr) CueObject->GetPlacement(&position, &direction, nullptr);
  r.CueDirection = ToVec(Unit(direction));
  r.CuePosition = ToVec(position);
  r.CuePull = CuePull;
  r.CueElevation = CueElevation;
  r.SpinMarkV = SpinMarkV;
  r.SpinMarkH = SpinMarkH;
  r.BallNominated = BallNominated;
  r.PocketNominated = PocketNominated;
  r.AimAid = AimAid;
  D3DXVECTOR3 eye(0, 0, 0), view(0, 0, 1);
  if (TheCamera != nullptr) TheCamera->GetView(&eye, &view, nullptr);
  r.CameraDirection = ToVec(view);
  r.CameraEye = ToVec(eye);
  r.CameraStartDir = ToVec(CameraStartDir);
  r.CameraTargetDir = ToVec(CameraTargetDir);
  r.CameraStartEye = ToVec(CameraStartEye);
  r.CameraTargetEye = ToVec(CameraTargetEye);
  r.CameraDistance = CameraDistance;
  r.CameraPitch = CameraPitch;
  r.PhaseTime = PhaseTime;
  std::memcpy(r.PreviewNameA, TheMatch.NameA, sizeof(r.PreviewNameA));
  std::memcpy(r.PreviewNameB, TheMatch.NameB, sizeof(r.PreviewNameB));
  std::memcpy(r.Match, &TheMatch.IdA, sizeof(r.Match));
  r.WindowShown[kSavedMp3Player] = WindowShown(WindowHost::kMp3Player) ? 1 : 0;
  r.WindowShown[kSavedEscMenu] = Shown(TheEscMenu);
  r.WindowShown[kSavedExitQuestion] = WindowShown(WindowHost::kExitQuestion) ? 1 : 0;
  r.WindowShown[kSavedSaveMenu] = Shown(TheSaveMenu);
  r.WindowShown[kSavedHelpMenu] = Shown(TheHelpMenu);
}

// The settings take the saved game's set-up, so the session starts it; the
// old settings come back when the session cannot be built.
bool StartSavedSession(const SavedGameRecord& r) {
  core::ConfigRecord before;
  before.LoadOrDefaults(core::FixedString("Player1"), core::FixedString("Player2"));
  core::ConfigRecord settings = before;
  PutSavedSetup(r, &settings);
  // A network game restored over a device reset already plays what the
  // lobby wrote; its names are the partners' network names, which must not
  // take the place of the player's own.
  const bool network = IsNetworkGame != 0;
  if (!network) settings.Write();
  SessionRestored = 1;
  const bool built = InitGame();
  SessionRestored = 0;
  if (!built && !network) before.Write();
  return built;
}

void RestoreFromRecord(const SavedGameRecord& r, int keepWindows) {
  for (int i = 0; i < BallCount && i < kSavedBalls; ++i) {
    const SavedBall& s = r.Balls[i];
    BallState& b = LiveBalls[i];
    CopyBall(s, b);
    RuleBallsBefore[i] = r.RuleBallsBefore[i];
    RuleBalls[i] = r.RuleBalls[i];
    TurnStartBalls[i] = b;
    PoseBall(i);
  }
  CueBallIndex = r.CueBallIndex;
  if (r.CalledPocket != -1) {
    PocketNominated = 1;
    PlaceArrowOver(r.CalledPocket);
  }
  if (CueObject != nullptr) Place(CueObject, ToD3(r.CuePosition), ToD3(r.CueDirection), D3DXVECTOR3(0, 1, 0));
  CuePull = r.CuePull;
  CueElevation = r.CueElevation;
  BallNominated = r.BallNominated;
  SpinMarkH = r.SpinMarkH;
  SpinMarkV = r.SpinMarkV;
  PocketNominated = r.PocketNominated;
  AimAid = r.AimAid;
  if (TheCamera != nullptr) TheCamera->SetView(ToD3(r.CameraEye), ToD3(r.CameraDirection), D3DXVECTOR3(0, 1, 0));
  CameraStartDir = ToD3(r.CameraStartDir);
  CameraTargetDir = ToD3(r.CameraTargetDir);
  CameraStartEye = ToD3(r.CameraStartEye);
  CameraTargetEye = ToD3(r.CameraTargetEye);
  CameraPitch = r.CameraPitch;
  CameraDistance = r.CameraDistance;
  PhaseTime = r.PhaseTime;
  std::memcpy(TheMatch.NameA, r.PreviewNameA, sizeof(TheMatch.NameA));
  std::memcpy(TheMatch.NameB, r.PreviewNameB, sizeof(TheMatch.NameB));
  std::memcpy(&TheMatch.IdA, r.Match, sizeof(r.Match));

  ShowWindow(WindowHost::kExitQuestion, r.WindowShown[kSavedExitQuestion] != 0);
  const bool keep = keepWindows != 0;
  ShowWindow(WindowHost::kMp3Player, keep && r.WindowShown[kSavedMp3Player] != 0);
  if (TheEscMenu != nullptr) TheEscMenu->visible = keep ? r.WindowShown[kSavedEscMenu] : 0;
  if (TheSaveMenu != nullptr) TheSaveMenu->visible = keep ? r.WindowShown[kSavedSaveMenu] : 0;
  if (TheHelpMenu != nullptr) TheHelpMenu->visible = keep ? r.WindowShown[kSavedHelpMenu] : 0;

  CurrentPhase = r.CurrentPhase;
  ShotCount = r.ShotCount;
  InHandMode = r.InHandMode;
  SessionWorld.PhysicsRemainder = r.PhysicsRemainder;
  TheMatch.Message = 0;
  if (TheGameScreen != nullptr) {
    TheGameScreen->Refresh(&TheMatch);
    TheGameScreen->MessageAge = screens::GameScreen::kMessageLife;
    TheGameScreen->Animate(1, 0.01f);
  }
  AimTimer = 0.0f;
  PreviewDone = 0;
  PreviewRunning = 0;
  SessionTimer.Elapsed();
  ReplayValid = 0;
  PeerReady = 1;
  CueShown = 1;
}

}  // namespace

bool WriteSavedGame(const char* path) {
  SavedGameRecord& r = SessionRecord();
  FillRecord(r);
  std::string error;
  if (!WriteSavedGameFile(path != nullptr ? path : "", r, &error)) {
    LastError = error;
    LogLine("Error write saved game: " + error);
    return false;
  }
  return true;
}

bool ReadSavedGame(const char* path, void*, int keepWindows) {
  // Every check comes before the first change: a refused file leaves the
  // settings, the running game and the windows as they were.
  auto checked = std::make_unique<SavedGameRecord>();
  std::string error;
  if (!ReadSavedGameFile(path != nullptr ? path : "", LoadedGameLimits(IsNetworkGame != 0), checked.get(), &error)) {
    LastError = error;
    LogLine(std::string(" Error open file ") + (path != nullptr ? path : "") + ": " + error);
    return false;
  }
  SessionRecord() = *checked;
  if (!StartSavedSession(SessionRecord())) {
    LastError = "the game cannot be started";
    return false;
  }
  RestoreFromRecord(SessionRecord(), keepWindows);
  return true;
}

const char* LastSavedGameError() { return LastError.c_str(); }

void SaveReplay() {
  ReplayImage& s = ReplaySnapshot();
  s.CurrentPhase = CurrentPhase;
  s.CueBallIndex = CueBallIndex;
  s.ShotCount = ShotCount;
  for (int i = 0; i < BallCount && i < kMaxBalls; ++i) {
    s.Balls[i] = LiveBalls[i];
    s.RuleBalls[i] = RuleBalls[i];
    s.RuleBallsBefore[i] = RuleBallsBefore[i];
  }
  s.CalledPocket = ShootersCalledPocket();
  s.CuePosition = D3DXVECTOR3(0, 0, 0);
  s.CueDirection = D3DXVECTOR3(0, 0, 1);
  if (CueObject != nullptr) CueObject->GetPlacement(&s.CuePosition, &s.CueDirection, nullptr);
  s.CueElevation = CueElevation;
  s.CuePull = CuePull;
  s.SpinMarkH = SpinMarkH;
  s.SpinMarkV = SpinMarkV;
  s.CameraEye = D3DXVECTOR3(0, 0, 0);
  s.CameraDirection = D3DXVECTOR3(0, 0, 1);
  if (TheCamera != nullptr) TheCamera->GetView(&s.CameraEye, &s.CameraDirection, nullptr);
  s.CameraPitch = CameraPitch;
  s.CameraDistance = CameraDistance;
  s.PhysicsRemainder = SessionWorld.PhysicsRemainder;
  s.Match.Assign(TheMatch);
  ReplayValid = 1;
}

int RestoreReplay() {
  if (ReplayValid == 0) return 0;
  const ReplayImage& s = ReplaySnapshot();
  CurrentPhase = s.CurrentPhase;
  CueBallIndex = s.CueBallIndex;
  ShotCount = s.ShotCount;
  for (int i = 0; i < BallCount && i < kMaxBalls; ++i) {
    LiveBalls[i] = s.Balls[i];
    TurnStartBalls[i] = s.Balls[i];
    PoseBall(i);
    RuleBalls[i] = s.RuleBalls[i];
    RuleBallsBefore[i] = s.RuleBallsBefore[i];
  }
  if (s.CalledPocket != -1) {
    PlaceArrowOver(s.CalledPocket);
    PocketNominated = 1;
  }
  if (CueObject != nullptr) Place(CueObject, s.CuePosition, s.CueDirection, D3DXVECTOR3(0, 1, 0));
  CuePull = s.CuePull;
  CueElevation = s.CueElevation;
  SpinMarkH = s.SpinMarkH;
  SpinMarkV = s.SpinMarkV;
  if (TheCamera != nullptr) TheCamera->SetView(s.CameraEye, s.CameraDirection, D3DXVECTOR3(0, 1, 0));
  CameraStartEye = CameraTargetEye = s.CameraEye;
  CameraStartDir = CameraTargetDir = s.CameraDirection;
  CameraPitch = s.CameraPitch;
  CameraDistance = s.CameraDistance;
  SessionWorld.PhysicsRemainder = s.PhysicsRemainder;
  // Aiming input is taken at once.
  PhaseTime = 3.0f;
  TheMatch.Assign(s.Match);
  TheMatch.Message = 0;
  int result = 1;
  if (TheGameScreen != nullptr) result = TheGameScreen->Refresh(&TheMatch);
  CueShown = 1;
  PocketNominated = 1;
  BallNominated = 1;
  AimTimer = 0.0f;
  PreviewDone = 0;
  PreviewRunning = 0;
  InHandMode = 0;
  return result;
}

}  // namespace game
