#pragma once
// The game session's state and its inner functions: the globals every part
// of the session shares (one game on the table lives in them, from InitGame
// to FreeGame) and the steps the phase machine, the shot control, the
// camera and the nomination call on each other. Everything here runs on the
// main thread. The application only needs game/session.h.

#include <cstdint>
#include <string>

#include "core/lan_link.h"
#include "core/value_types.h"
#include "game/effects.h"
#include "game/game_sound.h"
#include "game/ingame_windows.h"
#include "game/phys_object.h"
#include "physics/physics.h"
#include "physics/rules_bridge.h"
#include "scene/scene.h"
#include "screens/ingame/esc_menu.h"
#include "screens/ingame/game_screen.h"
#include "screens/ingame/help_menu.h"
#include "screens/ingame/wins_menu.h"
#include "ui/label.h"
#include "ui/power_indicator.h"

namespace game {

// ---- Phases ----

enum GamePhase : int32_t {
  PHASE_ROLLING = 2,
  PHASE_EXIT_PROGRAM = 5,
  PHASE_EXIT_TO_MENU = 6,
  PHASE_AIMING = 11,
  PHASE_STROKE = 12,
  PHASE_PLACE_CUE_BALL = 14,
  PHASE_TURN_START = 15,
  PHASE_LOAD_GAME = 16,
};

inline constexpr int kMaxBalls = 22;
inline constexpr float kMaxCuePull = 300.0f;
inline constexpr float kCueElevationMin = 0.0523333f;
inline constexpr float kCueElevationMax = 1.4827778f;
inline constexpr float kCameraNudgeAngle = 0.0523333f;
inline constexpr float kTopViewHeight = 3700.0f;

// ---- Game records ----

extern rules::MatchState TheMatch;
extern rules::TableGeometry TheTable;
extern rules::RuleBallRecord RuleBalls[rules::kMaxBallRecords];
extern rules::RuleBallRecord RuleBallsBefore[rules::kMaxBallRecords];
extern BallState LiveBalls[rules::kMaxBallRecords];
extern BallState TurnStartBalls[rules::kMaxBallRecords];
// The physics of LiveBalls and TheTable; carries the phase time, the pocket
// flags and the remainder of the frame time.
extern PhysicsContext SessionWorld;
extern float& PhaseTime;
extern int32_t (&PocketOccupied)[rules::kPocketCount];
extern int32_t BallCount;
extern float BallRadius;
extern rules::RulePlugin ActiveRulePlugin;
extern int32_t InHandMode;
extern int32_t ShotCount;
extern int32_t CueBallIndex;
extern int32_t PlayerId;
extern int32_t OpponentId;
extern int32_t RulePluginIndex;
extern int32_t FramesSetting;
extern int32_t PointsSetting;
extern int32_t TableType;
// The bridge's view of the records above.
extern RuleRecords SessionRules;

// ---- Phase, turn, aim and camera ----

extern int32_t CurrentPhase;
// 1 from a successful InitGame to FreeGame; without a session a frame asks
// for the menus.
extern int32_t SessionBuilt;
extern int32_t TopView;
extern int32_t AimAid;
extern int32_t PreviewDone;
extern int32_t PreviewRunning;
extern float PreviewTime;
extern float AimTimer;
extern float SpinMarkV;
extern float SpinMarkH;
extern int32_t CursorVisible;
extern float CursorOffsetX;
extern float CursorOffsetY;
extern int32_t BallNominated;
extern int32_t PocketNominated;
extern int32_t CueShown;
extern float CuePull;
extern float StrokePull;
extern float CueElevation;
extern float CameraPitch;
extern float CameraDistance;
extern float CameraDistanceMin;
extern float CameraDistanceMax;
extern D3DXVECTOR3 CameraStartEye;
extern D3DXVECTOR3 CameraStartDir;
extern D3DXVECTOR3 CameraTargetEye;
extern D3DXVECTOR3 CameraTargetDir;
extern float ComputerShotSpeed;

// ---- Network seams (IsNetworkGame: the interface sets it when a LAN game starts) ----

extern int32_t IsNetworkGame;
// 0 the local player joined, 1 hosts (the lobby sets it).
using core::NetRole;
extern int32_t PeerReady;
extern int32_t PeerPaused;
extern int32_t PeerLeft;
extern float LeaveTimer;
extern float PeerSilence;
inline constexpr float kPeerSilenceLimit = 1.0f;  // the game waits after this much silence
extern int32_t HostAtRest;
extern int32_t ChatTyping;
extern int32_t PeerAimValid;
extern D3DXVECTOR3 PeerCuePos;
extern D3DXVECTOR3 PeerCueDir;

// ---- Session objects (owned; null while absent) ----

extern IDirect3DDevice8* TheDevice;
extern ModelFile* TheModelFile;
extern LightSet* TheLights;
extern Camera* TheCamera;
extern GameSound* TheGameSound;
extern KaminFire* TheFire;
extern IDirect3DTexture8* BallHighlightTexture;
extern screens::GameScreen* TheGameScreen;
extern SaveMenu* TheSaveMenu;
extern screens::HelpMenu* TheHelpMenu;
extern screens::EscMenu* TheEscMenu;
extern screens::WinsMenu* TheWinsMenu;
extern Chat* TheChat;
extern ui::PowerIndicator* ThePowerIndicator;
extern ui::Label* TheHelpLabel;  // the key line, fading after two minutes
extern float HelpLabelTime;
extern float HelpLabelAlpha;
extern PhysObject** BallObjects;
extern PhysObject** PocketMarkers;
extern PhysObject* CueObject;
extern PhysObject* TableObject;
extern PhysObject* MarkObject;
extern PhysObject* CursorObject;
extern PhysObject* ArrowObject;
extern PhysObject* RoomObject1;
extern PhysObject* RoomObject2;
extern PhysObject* BackdropObject;
extern PhysObject* OpponentObject;
extern PhysObject* FireplaceObject;
extern D3DXVECTOR3 ShadowBallPositions[kMaxBalls];
extern D3DXMATRIX HighlightMatrix;
extern D3DXMATRIX IdentityMatrix;
extern core::Timer SessionTimer;

// ---- Saved games and replay (saved_session.cpp) ----

// The file the save menu's Load asks PHASE_LOAD_GAME to read.
extern core::FixedString SessionLoadPath;
// The phase a refused PHASE_LOAD_GAME goes back to.
extern int32_t LoadReturnPhase;
// Set while ReadSavedGame runs InitGame: a LAN session keeps its thread.
extern int32_t SessionRestored;
// 1 while the snapshot of the last strike can be replayed.
extern int32_t ReplayValid;
// Takes the snapshot of the table and the match; the strike calls it once
// the balls are back at the turn's start.
void SaveReplay();
// Puts the last strike's snapshot back for the shooter to play again; 0
// when there is none, else the game screen's refresh result.
int RestoreReplay();

// ---- Seams for tests and the application ----

// Frame time source; null reads SessionTimer. Tests drive a fake clock.
using FrameClock = double (*)();
void SetFrameClock(FrameClock clock);
// The device InitGame uses; null asks the application's Direct3D unit.
void SetSessionDevice(IDirect3DDevice8* device);
// The application's own windows (quit question, MP3 player, cursor); null:
// none is shown.
void SetWindowHost(WindowHost* host);
WindowHost* TheWindowHost();
// The session's frame time for this frame (seconds, finite, 0 or more).
float ReadFrameTime();
// The next value of the program's generator, 0..32767.
int32_t NextRandom();

// ---- Inner steps (who calls them: the comments in their files) ----

void SetStartPos();
bool CreateGameLevel();
int LoadGameLevel(int withBalls);
// Ball a's picture path (Data\Textures\GAME\Balls\...) into path, and its
// trace colour and dash flag into LiveBalls[a], by the module's ball set.
void GetBallTexture(int a, char* path, size_t size);
void StartTurn(int32_t ball);
void AnimateCue(float dt);
// The session's physics for one frame (rolling, or the aiming aid's
// preview): steps SessionWorld by dt and plays the sounds of what it
// collected; the steps taken. A LAN joiner
// steps nothing and changes nothing: it shows what the host sends.
int32_t RollBalls(float dt);
void BallsToRules();
// The verdict into the live balls; how many positions were refused.
int32_t BallsFromRules();
// Why InitGame refused the rule module's game (empty when it did not).
extern std::string DeclinedGameReason;
int ControlShot(float dt);
float GetCueLift(D3DXVECTOR3 p, D3DXVECTOR3 d, D3DXVECTOR3 up);
void SpinArrow(float dt);
void SpinPocketMarks(float dt);
int ChooseSharLusa(float dt);
int UpdateCamera(float dt);
void PlaceAimingCamera(const D3DXVECTOR3& centre);
void KeepCameraInRoom();
// While the cue is drawn, moves the eye out of it (the view's direction
// kept); the easing and aiming views already do this themselves. Called
// once a frame after the phase step, for views set elsewhere.
void KeepCameraOffCue();
// Places the cue and the mark at the cue ball centre c along d (the cue
// tilt, the spin mark and the draw-back applied).
void PlaceCueAndMark(const D3DXVECTOR3& c, D3DXVECTOR3 d);
// The cue ball's strike from the current cue and mark; sets LiveBalls.
void StrikeCueBall();
// The shooter's element of the per-player pairs.
int32_t ShooterSide();
// The ball pictures the session owns (one per ball), released by FreeGame.
IDirect3DTexture8** BallTextures();
void ReleaseBallTextures();

}  // namespace game
