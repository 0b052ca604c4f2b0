// The phase machine: one frame of the session (UpdateGame), the start of a
// turn, the cue's stroke and retreat, and the session side of the bridge.
// Called by the application once per frame in a game state.
#include <cmath>
#include <cstring>

#include "core/globals.h"
#include "core/input_state.h"
#include "game/net_game.h"
#include "game/session.h"
#include "game/session_state.h"
#include "game/vectors.h"

namespace game {

namespace {

bool Shown(const ui::BaseMenu* w) { return w != nullptr && w->visible != 0; }

// This frame's mouse and keys to a shown window.
void PassInput(ui::BaseMenu* w) {
  w->OnMouse(core::MouseButtonsPressed, core::MouseButtonsHeld, core::MouseButtonsRepeated, core::MouseButtonsReleased,
             core::MouseButtonsDoubleClicked, core::kButtonListSize, &core::CursorX, &core::CursorY,
             &core::WheelTotal, core::TheCursor);
  w->OnKeys(core::KeysPressed, core::KeysHeld, core::KeysRepeated, core::KeysReleased, 50);
}

// A network game in which the player at this computer shoots.
bool LocalShooter() { return IsNetworkGame != 0 && TheMatch.Shooter == TheMatch.IdA; }

bool HostShown(WindowHost::Window w) {
  WindowHost* host = TheWindowHost();
  return host != nullptr && host->IsShown(w);
}

void SetHostShown(WindowHost::Window w, bool shown) {
  if (WindowHost* host = TheWindowHost()) host->SetShown(w, shown);
}

void Hide(ui::BaseMenu* w) {
  if (w != nullptr) w->visible = 0;
}

void Toggle(ui::BaseMenu* w) {
  if (w != nullptr) w->visible = w->visible ? 0 : 1;
}

// Each ball object takes its ball's position and turn for drawing.
void FollowBalls() {
  if (BallObjects == nullptr) return;
  for (int i = 0; i < BallCount; ++i) {
    PhysObject* o = BallObjects[i];
    if (o == nullptr || o->Body == nullptr) continue;
    D3DXMATRIX turn(LiveBalls[i].Orientation);
    o->Body->SetPose(ToD3(LiveBalls[i].Position), turn);
    o->SyncFromBody();
  }
}

void UpdateShadows() {
  int count = 0;
  const BallState* judged = CurrentPhase == PHASE_AIMING ? TurnStartBalls : LiveBalls;
  for (int i = 0; i < BallCount && count < kMaxBalls; ++i) {
    if (judged[i].Pocket != -1) continue;
    D3DXVECTOR3 p = ToD3(LiveBalls[i].Position);
    if (BallObjects != nullptr && BallObjects[i] != nullptr) BallObjects[i]->GetPlacement(&p, nullptr, nullptr);
    ShadowBallPositions[count++] = p;
  }
  UpdateBallShadows(ShadowBallPositions, count);
}

void PlaceTopView() {
  if (TheCamera != nullptr) TheCamera->SetView(D3DXVECTOR3(0, kTopViewHeight, 0), D3DXVECTOR3(0, -1, 0), D3DXVECTOR3(-1, 0, 0));
}

void CueBallInHand();
void EndOfShot();

// The result panel of a finished match, and the overlay behind it refreshed
// with the last frame won and the winner to move: both tell one story.
// (After a frame the new rack refreshes the overlay.)
void ShowMatchOver() {
  if (TheGameScreen != nullptr) TheGameScreen->Refresh(&TheMatch);
  if (TheWinsMenu != nullptr) TheWinsMenu->SetResults(&TheMatch, 1);
}

// A ball that left play is no cue ball: the referee has ended the frame
// with no ball in play. The frame is racked anew; a second empty table ends
// the game rather than looping.
bool NoBallInPlay(int32_t ball) {
  static int depth = 0;
  if (NextBallInPlay(SessionRules, ball) >= 0) return false;
  if (depth > 0) {
    CurrentPhase = PHASE_EXIT_TO_MENU;
    return true;
  }
  ++depth;
  const int32_t end = RulesReady(SessionRules) ? FrameEnd(SessionRules) : 2;
  if (end == 2) {
    ShowMatchOver();
    CurrentPhase = PHASE_ROLLING;
  } else {
    if (TheWinsMenu != nullptr) TheWinsMenu->SetResults(&TheMatch, 0);
    SetStartPos();
    BallsFromRules();
    CurrentPhase = PHASE_PLACE_CUE_BALL;
    if (InHandMode == 0) StartTurn(0);
  }
  --depth;
  return true;
}

}  // namespace

void BallsToRules() { game::BallsToRules(SessionRules); }

int32_t BallsFromRules() {
  const int32_t refused = game::BallsFromRules(SessionRules);
  FollowBalls();
  PocketNominated = 0;
  BallNominated = 0;
  return refused;
}

void StartTurn(int32_t ball) {
  if (ball < 0 || ball >= BallCount) ball = 0;
  if (NoBallInPlay(ball)) return;
  ball = NextBallInPlay(SessionRules, ball);
  CueBallIndex = ball;
  CurrentPhase = PHASE_TURN_START;
  for (int i = 0; i < BallCount; ++i) TurnStartBalls[i] = LiveBalls[i];

  D3DXVECTOR3 position, d(0, 0, 1), up(0, 1, 0);
  if (CueObject != nullptr) CueObject->GetPlacement(&position, &d, &up);
  if (TheMatch.Shooter < 0) {
    ComputerShotSpeed = 0.0f;
    const ComputerPlan plan = PlanComputerShot(SessionRules, NextRandom());
    ComputerShotSpeed = plan.Speed;
    d = D3DXVECTOR3(plan.Direction.x, 0.0f, plan.Direction.z);
    if (CueObject != nullptr) Place(CueObject, position, d, up);
    if (TheGameScreen != nullptr) TheGameScreen->ShowBallOn(&TheMatch);
  }
  const int32_t called = TheMatch.CalledPocket[ShooterSide()];
  if (IsPocketNumber(called) && ArrowObject != nullptr) {
    Place(ArrowObject, D3DXVECTOR3(TheTable.PocketX[called], 150, TheTable.PocketZ[called]), D3DXVECTOR3(0, 0, 1));
  }
  CuePull = BallRadius + 110.0f;
  SpinMarkV = SpinMarkH = 0.0f;
  const D3DXVECTOR3 c = ToD3(LiveBalls[CueBallIndex].Position);
  PlaceCueAndMark(c, Normalised(d));
  if (TopView == 0 && TheCamera != nullptr) TheCamera->GetView(&CameraStartEye, &CameraStartDir, nullptr);
  if (CueObject != nullptr) CueObject->GetPlacement(&PeerCuePos, &PeerCueDir, nullptr);
  d = Normalised(PeerCueDir);
  CameraDistance = 1500.0f;
  CameraPitch = 0.2616667f;
  const float p = std::asin(std::fmax(-1.0f, std::fmin(1.0f, -d.y)));
  D3DXVECTOR3 e = Normalised(D3DXVECTOR3(d.x, 0, d.z));
  D3DXVECTOR3 axis;
  const D3DXVECTOR3 yAxis(0, 1, 0);
  D3DXVec3Cross(&axis, &yAxis, &e);
  e = Rotated(e, Normalised(axis, D3DXVECTOR3(1, 0, 0)), CameraPitch);
  if (std::fabs(p - CameraPitch) < kCameraNudgeAngle && CuePull + 2000.0f > CameraDistance) {
    e = Rotated(e, yAxis, std::cos((p - CameraPitch) / kCameraNudgeAngle * 1.57f) * kCameraNudgeAngle);
  }
  CameraTargetEye = c - CameraDistance * e;
  CameraTargetDir = e;
  if (TopView == 0) PhaseTime = 0.0f;
  CueShown = 1;
  PeerAimValid = 1;
  AimTimer = 0.0f;
  PreviewDone = 0;
  PreviewRunning = 0;
}

void AnimateCue(float dt) {
  if (CueObject == nullptr || MarkObject == nullptr) {
    if (CurrentPhase != PHASE_ROLLING) {
      CuePull -= StrokePull * dt * 10.0f;
      if (CuePull <= 0.0f) {
        CurrentPhase = PHASE_ROLLING;
        for (int i = 0; i < BallCount; ++i) LiveBalls[i].Moving = 1;
        PhaseTime = 0.0f;
      }
    }
    return;
  }
  D3DXVECTOR3 d, m;
  CueObject->GetPlacement(nullptr, &d, nullptr);
  d = Normalised(d);
  MarkObject->GetPlacement(&m, nullptr, nullptr);
  Place(CueObject, m - CuePull * d, d);
  if (CurrentPhase == PHASE_ROLLING) {
    CuePull += 800.0f * dt;
    return;
  }
  CuePull -= StrokePull * dt * 10.0f;
  // A stroke with no draw-back still meets the ball in this frame.
  if (CuePull <= 0.0f || !(StrokePull > 0.0f)) {
    CurrentPhase = PHASE_ROLLING;
    for (int i = 0; i < BallCount; ++i) LiveBalls[i].Moving = 1;
    PhaseTime = 0.0f;
    const float sx = d.x < 0.0f ? 1.0f : -1.0f;
    const float sz = d.z < 0.0f ? 1.0f : -1.0f;
    CameraTargetEye = D3DXVECTOR3(sx * 2000.0f, 1600.0f, sz * 2500.0f);
    CameraTargetDir = Normalised(-CameraTargetEye);
    if (TheCamera != nullptr) TheCamera->GetView(&CameraStartEye, &CameraStartDir, nullptr);
  }
}

namespace {

// Frames the computer has looked for a free spot for the cue ball in hand.
int computerPlacementFrames = 0;
constexpr int kComputerPlacementFrames = 300;

// The free spot nearest p on rings around it, inside the cushions; p
// itself when none is found.
rules::Vec3 NearestFreeSpot(const rules::Vec3& p) {
  const float step = BallRadius;
  const float xLimit = TheTable.HalfWidth - BallRadius, zLimit = TheTable.HalfLength - BallRadius;
  for (int ring = 1; ring <= 60; ++ring) {
    const int points = 8 * ring;
    for (int k = 0; k < points; ++k) {
      const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(points);
      const rules::Vec3 q{p.x + ring * step * std::cos(a), p.y, p.z + ring * step * std::sin(a)};
      if (std::fabs(q.x) > xLimit || std::fabs(q.z) > zLimit) continue;
      if (SpotIsFree(SessionRules, q)) return q;
    }
  }
  return p;
}

void CueBallInHand() {
  PeerAimValid = 0;
  if (core::KeyPressed(core::DIK_U) && ChatTyping == 0) {
    TopView = 1 - TopView;
    if (LocalShooter()) SendWord(RM_TOP_VIEW, 0);
  }
  if (InHandMode == 0) {
    StartTurn(CueBallIndex);
    return;
  }
  D3DXVECTOR3 d(0, -1, 2);
  if (InHandMode == -1) {
    d = Normalised(d);
    Place(CueObject, D3DXVECTOR3(0, 0, 0), d);
    rules::Vec3 p{0, 0, 0};
    InHandSpot(SessionRules, InHandMode, core::MouseDelta[0] * 10.0f, core::MouseDelta[1] * 10.0f, NextRandom(), &p);
    if (TheCamera != nullptr) TheCamera->SetView(ToD3(p) - 2000.0f * d, d, D3DXVECTOR3(0, 1, 0));
    CameraDistance = 2000.0f;
    InHandMode = 0;
    StartTurn(CueBallIndex);
    return;
  }
  if (InHandMode != 1 && InHandMode != 2) return;
  int32_t dx = core::MouseDelta[0];
  int32_t dy = core::MouseDelta[1];
  if (TheMatch.Shooter == 0) dx = dy = 0;
  if (TopView) {
    const int32_t oldX = dx;
    dx = dy;
    dy = -oldX;
  }
  if (TheMatch.InHandZone == 2) {
    d = D3DXVECTOR3(0, -1, -2);
    if (TopView) {
      dx = -dx;
      dy = -dy;
    }
  }
  d = Normalised(d);
  Place(CueObject, D3DXVECTOR3(0, 0, 0), d);
  rules::Vec3& cue = LiveBalls[CueBallIndex].Position;
  rules::Vec3 p = cue;
  const bool peerPlaces = IsNetworkGame != 0 && TheMatch.Shooter == 0;
  if (peerPlaces) {
    // The peer's placement arrives as messages; the module is not asked.
    RuleBalls[CueBallIndex].Position = p;
  } else if (InHandSpot(SessionRules, InHandMode, dx * 10.0f, dy * 10.0f, NextRandom(), &p)) {
    cue = p;
  }
  if (LocalShooter()) SendCueBallPosition(RM_CUE_BALL_MOVE, p.x, p.y, p.z);
  // A module that keeps offering taken spots must not stall the computer's turn.
  if (TheMatch.Shooter < 0 && ++computerPlacementFrames > kComputerPlacementFrames) {
    p = NearestFreeSpot(p);
    cue = p;
  }
  Place(MarkObject, D3DXVECTOR3(p.x, 1.0f, p.z), d);
  if (TheCamera != nullptr) TheCamera->SetView(ToD3(p) - 2000.0f * d, d, D3DXVECTOR3(0, 1, 0));
  CameraDistance = 2000.0f;
  const bool clicked = (core::MouseButtonsPressed[0] & 0x80) != 0 && TheMatch.Shooter != 0;
  if ((clicked || TheMatch.Shooter < 0) && SpotIsFree(SessionRules, p)) {
    const bool wasTop = TopView != 0;
    if (wasTop) PlaceTopView();
    if (TheCamera != nullptr) TheCamera->GetView(&CameraStartEye, &CameraStartDir, nullptr);
    cue = rules::Vec3{p.x, BallRadius, p.z};
    RuleBalls[CueBallIndex].Position = cue;
    computerPlacementFrames = 0;
    StartTurn(CueBallIndex);
    if (wasTop) PhaseTime = 5.0f;
    TopView = 0;
    InHandMode = 0;
    if (LocalShooter()) SendCueBallPosition(RM_CUE_BALL_PLACED, p.x, BallRadius, p.z);
  }
  if (BallObjects != nullptr && BallObjects[CueBallIndex] != nullptr && BallObjects[CueBallIndex]->Body != nullptr) {
    PhysObject* o = BallObjects[CueBallIndex];
    D3DXMATRIX turn(LiveBalls[CueBallIndex].Orientation);
    o->Body->SetPose(ToD3(cue), turn);
    o->SyncFromBody();
  }
  if (TopView) PlaceTopView();
}

void EndOfShot() {
  SessionWorld.ShotInProgress = 0;
  HostAtRest = 0;
  CueShown = 0;
  for (int i = 0; i < BallCount; ++i) {
    LiveBalls[i].Velocity = rules::Vec3{0, 0, 0};
    LiveBalls[i].Spin = rules::Vec3{0, 0, 0};
  }
  EndNetShot();
  JudgeShot(SessionRules);
  FollowBalls();
  PocketNominated = BallNominated = 0;
  if (TheGameScreen != nullptr) TheGameScreen->Refresh(&TheMatch);
  const int32_t end = FrameEnd(SessionRules);
  if (end == 2) {
    ShowMatchOver();
    return;
  }
  if (end == 1) {
    if (TheWinsMenu != nullptr) TheWinsMenu->SetResults(&TheMatch, 0);
    SetStartPos();
    BallsFromRules();
    if (CueObject != nullptr) {
      D3DXVECTOR3 position, up;
      CueObject->GetPlacement(&position, nullptr, &up);
      const float u = static_cast<float>(NextRandom()) / 32767.0f * 0.1f;
      Place(CueObject, position, Normalised(D3DXVECTOR3(u, 0, 1)), up);
    }
    StartTurn(0);
  }
  FollowBalls();
  CurrentPhase = PHASE_PLACE_CUE_BALL;
}

// The sounds of what the physics collected, in order; the buffer is left
// empty. A LAN host would forward them to the peer here too.
void HearPhysicsEvents() {
  if (IsNetworkGame != 0 && NetRole == 1) {
    for (const PhysicsEvent& e : SessionWorld.Events) {
      if (e.Audible != 0 && e.Kind != PhysicsEventKind::kBallsStopped) SendWord(RM_SOUND, static_cast<int32_t>(e.Kind));
    }
  }
  if (TheGameSound != nullptr) {
    DrainEvents(SessionWorld, *TheGameSound);
  } else {
    SessionWorld.Events.clear();
  }
}

}  // namespace

int32_t RollBalls(float dt) {
  if (IsNetworkGame != 0 && NetRole == 0) return 0;
  const int32_t steps = PhysicsStep(SessionWorld, dt);
  HearPhysicsEvents();
  return steps;
}

namespace {

// The key line stays two minutes, then fades out over one.
void FadeHelpLabel(float dt) {
  if (TheHelpLabel == nullptr) return;
  HelpLabelTime += dt;
  if (HelpLabelTime <= 120.0f) return;
  HelpLabelAlpha -= dt * (1.0f / 60.0f);
  if (HelpLabelAlpha <= 0.0f) {
    delete TheHelpLabel;
    TheHelpLabel = nullptr;
  } else {
    TheHelpLabel->SetAlpha(HelpLabelAlpha);
  }
}

// Mouse buttons whose press a shown window took, one bit each. Until they
// are let go the game sees them neither pressed nor held: the click that
// closes a window (Close, Continue) must not also place the cue ball, strike
// or draw the cue back in the same or a later frame.
uint8_t windowButtons = 0;

void NoteWindowPresses(bool windowShown) {
  for (int b = 0; b < core::kButtonListSize; ++b) {
    const uint8_t bit = static_cast<uint8_t>(1u << b);
    const bool pressed = (core::MouseButtonsPressed[b] & 0x80) != 0;
    const bool down = pressed || (core::MouseButtonsHeld[b] & 0x80) != 0;
    if (windowShown && pressed) {
      windowButtons |= bit;
    } else if (!down) {
      windowButtons &= static_cast<uint8_t>(~bit);
    }
  }
}

void HideWindowPresses() {
  for (int b = 0; b < core::kButtonListSize; ++b) {
    if ((windowButtons & (1u << b)) == 0) continue;
    core::MouseButtonsPressed[b] = core::MouseButtonsHeld[b] = 0;
    core::MouseButtonsRepeated[b] = core::MouseButtonsDoubleClicked[b] = 0;
  }
}

}  // namespace

int UpdateGame() {
  if (!SessionBuilt) return GR_TO_INTERFACE;
  const bool lan = IsNetworkGame != 0;
  if (lan) {
    SendBallStates();
    ApplyNetMessages();
  }
  const float dt = ReadFrameTime();
  if (TheFire != nullptr) TheFire->Update();
  if (TheGameSound != nullptr) TheGameSound->AddBortTime(dt);
  PeerSilence += dt;
  FadeHelpLabel(dt);
  if (TheSaveMenu != nullptr) TheSaveMenu->Animate(1, dt);
  const bool exiting = CurrentPhase == PHASE_EXIT_PROGRAM || CurrentPhase == PHASE_EXIT_TO_MENU;
  if (lan) {
    SendKeepAlive();
    RepeatBallsAtRest(dt);
    RepeatOneOffMessages(dt);
    // A peer gone silent is told as leaving; the leave timer then takes the
    // game back to the menus, also while it never became ready. Until then
    // Escape leaves at once.
    CheckPeerSilence();
    ShowPeerState();
    LeaveWaitOnEscape();
    if (PeerLeft == 1) {
      LeaveTimer += dt;
      if (LeaveTimer > 5.0f && !exiting) CurrentPhase = PHASE_EXIT_TO_MENU;
    }
    if (PeerReady == 0 && CurrentPhase != PHASE_EXIT_PROGRAM && CurrentPhase != PHASE_EXIT_TO_MENU) {
      UpdateShadows();
      return GR_CONTINUE;
    }
    const bool windowShown = Shown(TheEscMenu) || Shown(TheWinsMenu) || Shown(TheSaveMenu) || Shown(TheHelpMenu) ||
                             HostShown(WindowHost::kExitQuestion) || HostShown(WindowHost::kMp3Player);
    if (!windowShown) UpdateChat(dt);
  }

  // Window keys.
  if (core::KeyPressed(core::DIK_F1)) {
    Toggle(TheHelpMenu);
    Hide(TheEscMenu);
    Hide(TheSaveMenu);
    SetHostShown(WindowHost::kExitQuestion, false);
    SetHostShown(WindowHost::kMp3Player, false);
  }
  if (core::KeyPressed(core::DIK_F2)) {
    Toggle(TheSaveMenu);
    Hide(TheEscMenu);
    Hide(TheHelpMenu);
    SetHostShown(WindowHost::kExitQuestion, false);
    SetHostShown(WindowHost::kMp3Player, false);
  }
  if (core::KeyPressed(core::DIK_F3)) {
    SetHostShown(WindowHost::kMp3Player, !HostShown(WindowHost::kMp3Player));
    Hide(TheEscMenu);
    Hide(TheSaveMenu);
    Hide(TheHelpMenu);
    SetHostShown(WindowHost::kExitQuestion, false);
  }
  if (core::KeyPressed(core::DIK_ESCAPE)) {
    if (!Shown(TheWinsMenu) && !HostShown(WindowHost::kMp3Player) && !Shown(TheSaveMenu) && !Shown(TheHelpMenu)) {
      if (HostShown(WindowHost::kExitQuestion)) {
        SetHostShown(WindowHost::kExitQuestion, false);
        if (TheEscMenu != nullptr) TheEscMenu->visible = 1;
      } else {
        Toggle(TheEscMenu);
      }
      if (TheEscMenu != nullptr) TheEscMenu->focusIndex = 4;
      if (WindowHost* host = TheWindowHost()) host->FocusExitNo();
    }
    if (HostShown(WindowHost::kMp3Player)) {
      WindowHost* host = TheWindowHost();
      if (!host->Mp3DialogShown()) host->SetShown(WindowHost::kMp3Player, false);
      host->HideMp3Dialogs();
    }
  }

  // Windows' input.
  const bool anyWindow = Shown(TheEscMenu) || Shown(TheWinsMenu) || Shown(TheSaveMenu) || Shown(TheHelpMenu) ||
                         HostShown(WindowHost::kExitQuestion) || HostShown(WindowHost::kMp3Player);
  NoteWindowPresses(anyWindow);
  if (anyWindow) {
    WindowHost* host = TheWindowHost();
    if (HostShown(WindowHost::kMp3Player)) host->Input(WindowHost::kMp3Player);
    if (HostShown(WindowHost::kExitQuestion)) host->Input(WindowHost::kExitQuestion);
    if (Shown(TheEscMenu)) PassInput(TheEscMenu);
    if (Shown(TheHelpMenu)) PassInput(TheHelpMenu);
    if (Shown(TheWinsMenu)) {
      if (lan && NetRole == 1 && CurrentPhase != PHASE_ROLLING) SendBallsAtRestMarker();
      PassInput(TheWinsMenu);
      TheWinsMenu->Animate(1, dt);
      if (!Shown(TheWinsMenu)) {
        if (lan) SendResultClosed(TheWinsMenu->MatchOver == 1 ? 1 : 0);
        if (TheWinsMenu->MatchOver == 1) CurrentPhase = PHASE_EXIT_TO_MENU;
        return GR_CONTINUE;
      }
    }
    if (Shown(TheSaveMenu)) {
      PassInput(TheSaveMenu);
      return GR_CONTINUE;
    }
  } else if (TheEscMenu != nullptr && TheEscMenu->ReplayRequested) {
    TheEscMenu->ReplayRequested = 0;
    RestoreReplay();
  }
  HideWindowPresses();

  if (lan) {
    const bool paused = Shown(TheEscMenu) || Shown(TheWinsMenu) || Shown(TheSaveMenu) || Shown(TheHelpMenu) ||
                        HostShown(WindowHost::kExitQuestion) || HostShown(WindowHost::kMp3Player);
    SendWord(RM_PAUSE, paused ? 1 : 0);
    // A joiner still rolling a shot the host has ended goes on to its own
    // end of it: the host's result panel, open on that end, pauses the
    // host, and holding the joiner then would hold both for good.
    const bool followsEndedShot = NetRole == 0 && CurrentPhase == PHASE_ROLLING;
    if (((PeerPaused == 1 && !followsEndedShot) || PeerSilence > kPeerSilenceLimit) &&
        CurrentPhase != PHASE_EXIT_PROGRAM && CurrentPhase != PHASE_EXIT_TO_MENU) {
      return GR_CONTINUE;
    }
  }
  if (CurrentPhase != PHASE_EXIT_PROGRAM && CurrentPhase != PHASE_EXIT_TO_MENU &&
      (Shown(TheEscMenu) || HostShown(WindowHost::kExitQuestion) || Shown(TheWinsMenu) ||
       HostShown(WindowHost::kMp3Player) || Shown(TheHelpMenu))) {
    return GR_CONTINUE;
  }

  if (lan) {
    if (CurrentPhase == PHASE_EXIT_PROGRAM || CurrentPhase == PHASE_EXIT_TO_MENU) SendExit();
    else if (PeerLeft == 1) return GR_CONTINUE;
  }

  if (TheGameScreen != nullptr) TheGameScreen->Animate(1, dt);
  if (TheMatch.CalledPocket[0] != -1 || TheMatch.CalledPocket[1] != -1) SpinArrow(dt);
  if (AimAid == 1) {
    for (int k = 0; k < rules::kPocketCount; ++k) {
      if (PocketOccupied[k] == 1) {
        SpinPocketMarks(dt);
        break;
      }
    }
  }
  if (core::KeyPressed(core::DIK_T) && (OpponentId == 2 || OpponentId == -1)) AimAid = 1 - AimAid;
  if (ThePowerIndicator != nullptr) ThePowerIndicator->SetPower(CuePull / kMaxCuePull);

  switch (CurrentPhase) {
    case PHASE_AIMING:
      PhaseTime += 3.0f * dt;
      UpdateCamera(dt);
      if (PhaseTime > 3.0f) ControlShot(dt);
      break;
    case PHASE_STROKE:
      HostAtRest = 0;
      AnimateCue(dt);
      if (lan && NetRole == 1) SendStroke();
      break;
    case PHASE_ROLLING:
      PhaseTime += dt;
      UpdateCamera(dt);
      SessionWorld.CurrentPhase = CurrentPhase;
      SessionWorld.PreviewDone = PreviewDone;
      SessionWorld.SoundVolume = core::SoundVolume;
      RollBalls(dt);
      if (PhaseTime < 1.5f) AnimateCue(dt);
      FollowBalls();
      // The referee runs once per shot: a shown result panel holds the table.
      {
        // The joiner does not simulate: the host's end of the shot counts.
        const bool atRest =
            !Shown(TheWinsMenu) && (lan && NetRole == 0 ? HostAtRest == 1 : AreBallsStopped(SessionWorld));
        HearPhysicsEvents();
        if (atRest && PhaseTime > 1.0f) EndOfShot();
      }
      break;
    case PHASE_PLACE_CUE_BALL:
      CueBallInHand();
      break;
    case PHASE_TURN_START: {
      BallNominated = 1;
      PocketNominated = 1;
      if (ActiveRulePlugin.Game_IsChooseSharLusa != nullptr) {
        const int32_t ballOn[2] = {TheMatch.BallOn[0], TheMatch.BallOn[1]};
        if (ActiveRulePlugin.Game_IsChooseSharLusa(0, RuleBalls, &TheTable, &TheMatch, &ShotCount, RuleBalls)) {
          BallNominated = 0;
        }
        if (ActiveRulePlugin.Game_IsChooseSharLusa(1, RuleBalls, &TheTable, &TheMatch, &ShotCount, RuleBalls)) {
          PocketNominated = 0;
        }
        // The question may set the ball on (snooker: a red); the overlay
        // shows it now, as a saved game read back shows it.
        if ((TheMatch.BallOn[0] != ballOn[0] || TheMatch.BallOn[1] != ballOn[1]) && TheGameScreen != nullptr) {
          TheGameScreen->ShowBallOn(&TheMatch);
        }
      }
      CurrentPhase = PHASE_AIMING;
      break;
    }
    case PHASE_EXIT_PROGRAM:
      if (lan) StopNetGame();
      return GR_QUIT;
    case PHASE_EXIT_TO_MENU:
      if (lan) StopNetGame();
      return GR_TO_INTERFACE;
    case PHASE_LOAD_GAME: {
      if (lan) StopNetGame();
      IsNetworkGame = 0;
      // A file refused by the reader leaves this game running as it was.
      const int32_t before = CurrentPhase;
      if (!ReadSavedGame(SessionLoadPath.CStr(), nullptr, 0) && CurrentPhase == before) {
        CurrentPhase = LoadReturnPhase;
      }
      break;
    }
    default:
      break;
  }
  KeepCameraOffCue();
  UpdateShadows();
  if (lan && NetRole == 1 && CurrentPhase != PHASE_ROLLING) SendBallsAtRestMarker();
  return GR_CONTINUE;
}

}  // namespace game
