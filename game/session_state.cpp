// The session's globals, defined once.
#include "game/session_state.h"

#include <cmath>

#include "platform/crand.h"

namespace game {

// Holds the state that the session's building, updating and drawing share, together with the few
// functions that guard access to it. The rule code reaches the match, table and ball records
// through SessionRules, a bundle of pointers to these same objects, so there is one copy of each.
// The frame clock, device override and window host are private and go through setters, and
// ReadFrameTime turns the chosen clock into a bounded step.
rules::MatchState TheMatch;
rules::TableGeometry TheTable;
rules::RuleBallRecord RuleBalls[rules::kMaxBallRecords];
rules::RuleBallRecord RuleBallsBefore[rules::kMaxBallRecords];
BallState LiveBalls[rules::kMaxBallRecords];
BallState TurnStartBalls[rules::kMaxBallRecords];
PhysicsContext SessionWorld;
// Another name for the field inside SessionWorld, not a copy: a write through either is seen by
// both. PocketOccupied works the same way.
float& PhaseTime = SessionWorld.PhaseTime;
int32_t (&PocketOccupied)[rules::kPocketCount] = SessionWorld.PocketOccupied;
int32_t BallCount = 22;
float BallRadius = 29.0f;
rules::RulePlugin ActiveRulePlugin;
int32_t InHandMode = 1;
int32_t ShotCount = 0;
int32_t CueBallIndex = 0;
int32_t PlayerId = 1;
int32_t OpponentId = -1;
int32_t RulePluginIndex = 6;
int32_t FramesSetting = 3;
int32_t PointsSetting = 13;
int32_t TableType = 0;
// The initialisers follow the member order of RuleRecords. Since it holds addresses, loading
// another plugin into ActiveRulePlugin or changing InHandMode needs no update here.
RuleRecords SessionRules{&ActiveRulePlugin, &SessionWorld, &TheTable,   &TheMatch,    RuleBalls,
                         RuleBallsBefore,   &InHandMode,   &ShotCount, &CueBallIndex};

int32_t CurrentPhase = PHASE_PLACE_CUE_BALL;
int32_t SessionBuilt = 0;
std::string DeclinedGameReason;
int32_t TopView = 0;
int32_t AimAid = 0;
int32_t PreviewDone = 0;
int32_t PreviewRunning = 0;
float PreviewTime = 0.0f;
float AimTimer = 0.0f;
float SpinMarkV = 0.0f;
float SpinMarkH = 0.0f;
int32_t CursorVisible = 0;
float CursorOffsetX = 0.0f;
float CursorOffsetY = 0.0f;
int32_t BallNominated = 1;
int32_t PocketNominated = 1;
int32_t CueShown = 0;
float CuePull = 0.0f;
float StrokePull = 0.0f;
float CueElevation = 0.0872222f;
float CameraPitch = 0.157f;
// A value from before any session. InitGame sets 2000, which lies within the 400 to 3000 of the
// two limits below.
float CameraDistance = 200.0f;
float CameraDistanceMin = 400.0f;
float CameraDistanceMax = 3000.0f;
D3DXVECTOR3 CameraStartEye;
D3DXVECTOR3 CameraStartDir(0, 0, 1);
D3DXVECTOR3 CameraTargetEye;
D3DXVECTOR3 CameraTargetDir(0, 0, 1);
float ComputerShotSpeed = 0.0f;

int32_t IsNetworkGame = 0;
// Ready by default, as a local game has no peer; InitGame clears it for a network game.
int32_t PeerReady = 1;
int32_t PeerPaused = 0;
int32_t PeerLeft = 0;
float LeaveTimer = 0.0f;
float PeerSilence = 0.0f;
int32_t HostAtRest = 0;
int32_t ChatTyping = 0;
int32_t PeerAimValid = 0;
D3DXVECTOR3 PeerCuePos;
D3DXVECTOR3 PeerCueDir(0, 0, 1);

// Borrowed from the override or the Direct3D unit, and so set to null at teardown without a
// release.
IDirect3DDevice8* TheDevice = nullptr;
ModelFile* TheModelFile = nullptr;
LightSet* TheLights = nullptr;
Camera* TheCamera = nullptr;
GameSound* TheGameSound = nullptr;
KaminFire* TheFire = nullptr;
IDirect3DTexture8* BallHighlightTexture = nullptr;
screens::GameScreen* TheGameScreen = nullptr;
SaveMenu* TheSaveMenu = nullptr;
screens::HelpMenu* TheHelpMenu = nullptr;
screens::EscMenu* TheEscMenu = nullptr;
screens::WinsMenu* TheWinsMenu = nullptr;
Chat* TheChat = nullptr;
ui::Label* TheHelpLabel = nullptr;
float HelpLabelTime = 0.0f;
float HelpLabelAlpha = 1.0f;
ui::PowerIndicator* ThePowerIndicator = nullptr;
// Owned at two levels: the array and each object in it. FreeGameForReset deletes both, here and
// for PocketMarkers.
PhysObject** BallObjects = nullptr;
PhysObject** PocketMarkers = nullptr;
PhysObject* CueObject = nullptr;
PhysObject* TableObject = nullptr;
PhysObject* MarkObject = nullptr;
PhysObject* CursorObject = nullptr;
PhysObject* ArrowObject = nullptr;
PhysObject* RoomObject1 = nullptr;
PhysObject* RoomObject2 = nullptr;
PhysObject* BackdropObject = nullptr;
PhysObject* OpponentObject = nullptr;
PhysObject* FireplaceObject = nullptr;
D3DXVECTOR3 ShadowBallPositions[kMaxBalls];
D3DXMATRIX HighlightMatrix;
D3DXMATRIX IdentityMatrix;
core::Timer SessionTimer;

namespace {

// While this is null, ReadFrameTime uses SessionTimer.
FrameClock frameClock = nullptr;
IDirect3DDevice8* deviceOverride = nullptr;
WindowHost* windowHost = nullptr;

}  // namespace

void SetFrameClock(FrameClock clock) { frameClock = clock; }
// InitGame reads the override once, so it must be set before the session is built.
void SetSessionDevice(IDirect3DDevice8* device) { deviceOverride = device; }
IDirect3DDevice8* SessionDeviceOverride() { return deviceOverride; }
void SetWindowHost(WindowHost* host) { windowHost = host; }
WindowHost* TheWindowHost() { return windowHost; }

float ReadFrameTime() {
  const double seconds = frameClock != nullptr ? frameClock() : SessionTimer.Elapsed();
  // A clock jump never reaches the physics as NaN or as a negative step.
  if (!std::isfinite(seconds) || seconds < 0.0) return 0.0f;
  // A long stall is cut to one second: 3.0 gives 1.0, while 0.016 passes unchanged. Infinity was
  // already turned into 0 above, not into 1.
  return seconds > 1.0 ? 1.0f : static_cast<float>(seconds);
}

// Draws from the sequence InitGame seeds, so each extra call shifts the numbers that later callers
// get.
int32_t NextRandom() { return platform::Rand(); }

int32_t ShooterSide() { return game::ShooterSide(TheMatch); }

}  // namespace game
