// Shot control: the shooter's mouse and keys become aim, spin, elevation
// and power, and the strike. ControlShot runs once per frame of the aiming
// phase (after UpdateCamera); the computer's turn runs through it too.
#include <cmath>

#include "core/input_state.h"
#include "game/net_game.h"
#include "game/session_state.h"
#include "game/vectors.h"

namespace game {

namespace {

// The spin mark stays inside this share of the ball's radius squared.
constexpr float kSpinDisc = 0.2f;
// The least turn, in radians, that counts as a change. One mouse count gives 0.001 and passes; a
// still mouse gives 0 and does not, so it never reaches AimReset and the preview can start.
constexpr float kTurnThreshold = 0.00026166667f;

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  D3DXVECTOR3 out;
  D3DXVec3Cross(&out, &a, &b);
  return out;
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return D3DXVec3Dot(&a, &b); }

// Rounding can leave a unit vector's component just past 1, where asin gives NaN; the clamp keeps
// the angle finite.
float SafeAsin(float v) { return std::asin(std::fmax(-1.0f, std::fmin(1.0f, v))); }

void AimReset() {
  AimTimer = 0.0f;
  PreviewDone = 0;
  PreviewRunning = 0;
}

// Side and down vectors across the cue direction d.
void CueAxes(const D3DXVECTOR3& d, D3DXVECTOR3* s, D3DXVECTOR3* w) {
  *s = Normalised(D3DXVECTOR3(d.z, 0, -d.x), D3DXVECTOR3(1, 0, 0));
  *w = Normalised(Cross(*s, d), D3DXVECTOR3(0, -1, 0));
}

// Depth of the contact point behind the ball's centre; the spin mark is
// kept inside its disc, so the root never sees a negative.
float ContactDepth() {
  const float r2 = BallRadius * BallRadius;
  // ControlShot keeps the two squares' sum within 0.2 of the radius squared, which leaves a depth
  // of at least sqrt(0.8), about 0.894 of the radius.
  const float rest = r2 - SpinMarkV * SpinMarkV - SpinMarkH * SpinMarkH;
  return rest > 0.0f ? std::sqrt(rest) : 0.0f;
}

void RunPreview();
void ChooseCueBall(float mx, float dy);

}  // namespace

// d may already be tilted, since ControlShot reads it back from the cue. p is that present tilt
// and only the difference is turned: at 0.1 with a wanted lift of 0.3 the cue turns by 0.2. The
// tilt therefore does not add up from frame to frame.
void PlaceCueAndMark(const D3DXVECTOR3& c, D3DXVECTOR3 d) {
  d = Normalised(d);
  const float p = SafeAsin(-d.y);
  D3DXVECTOR3 s, w;
  CueAxes(d, &s, &w);
  const float h = ContactDepth();
  D3DXVECTOR3 q = c - SpinMarkV * w + SpinMarkH * s - h * d;
  float lift = GetCueLift(q, d, D3DXVECTOR3(0, 1, 0));
  // CueElevation is the shooter's wish; an obstacle behind the cue ball can force a steeper cue
  // without changing the stored wish.
  if (lift < CueElevation) lift = CueElevation;
  d = Normalised(Rotated(d, Normalised(Cross(D3DXVECTOR3(0, 1, 0), d), D3DXVECTOR3(1, 0, 0)), lift - p));
  // The tilt moved the axes, so the contact point is worked out again; the old one would no longer
  // lie on the line of the cue.
  CueAxes(d, &s, &w);
  q = c - SpinMarkV * w + SpinMarkH * s - h * d;
  Place(MarkObject, q, d);
  // Only the cue is drawn back. The mark stays on the ball, where StrikeCueBall reads the contact
  // point from it.
  Place(CueObject, q - CuePull * d, d);
}

// Finds the least tilt, in radians, that lifts a cue through p over the balls and rails behind it.
// The direction is flattened first, so the present tilt has no influence. With nothing in the way
// the result is 0.
float GetCueLift(D3DXVECTOR3 p, D3DXVECTOR3 d, D3DXVECTOR3) {
  d = Normalised(D3DXVECTOR3(d.x, 0, d.z));
  float result = 0.0f;
  const float rr = BallRadius + 15.0f;
  for (int i = 0; i < BallCount; ++i) {
    if (i == CueBallIndex) continue;
    const rules::Vec3& c = TurnStartBalls[i].Position;
    const float l = std::sqrt((c.x - p.x) * (c.x - p.x) + (c.z - p.z) * (c.z - p.z));
    if (!(l > 1e-3f)) continue;
    // The point on the cue's line as far behind p as the ball is. If the ball's centre is nearer
    // to it than rr, the cue must rise over it: with rr 45, a distance l of 100 and the ball 27
    // off the line, the height is 36 and the tilt atan(0.36), about 0.35.
    const float qx = p.x - l * d.x, qz = p.z - l * d.z;
    const float m2 = (c.x - qx) * (c.x - qx) + (c.z - qz) * (c.z - qz);
    if (m2 < rr * rr) result = std::fmax(result, std::atan(std::sqrt(rr * rr - m2) / l));
  }
  float X = TheTable.HalfWidth + 5.0f, Z = TheTable.HalfLength + 5.0f, H = TheTable.RailHeight - BallRadius + 30.0f;
  // With p close to the cushion or beyond it, the distance to the inner edge could shrink to
  // nothing and force an almost upright cue, so the outer rail rectangle is used with its own
  // height.
  if (!(std::fabs(p.x) <= X - BallRadius && std::fabs(p.z) <= Z - BallRadius)) {
    X = TheTable.RailHalfWidth;
    Z = TheTable.RailHalfLength;
    H = 2.0f * BallRadius + p.y + TheTable.RailHeight;
  }
  auto consider = [&](float cx, float cz) {
    const float dist = std::sqrt((cx - p.x) * (cx - p.x) + (cz - p.z) * (cz - p.z));
    if (dist > 1e-3f) result = std::fmax(result, std::atan(H / dist));
  };
  if (d.x != 0.0f) {
    // With p.x 100, d.x 1 and X 600, the side at -600 gives t = -700 and lies behind; the side at
    // 600 gives t = 500 and is skipped. A crossing past the table's ends is left to the end rails
    // below.
    for (float sideX : {-X, X}) {
      const float t = (sideX - p.x) / d.x;  // along d; behind p when negative
      const float cz = p.z + t * d.z;
      if (t < 0.0f && cz >= -Z && cz <= Z) consider(sideX, cz);
    }
  }
  // With d.x zero only the sign of the z step tells behind from ahead.
  if (d.z != 0.0f) {
    for (float endZ : {-Z, Z}) {
      const float t = (endZ - p.z) / d.z;
      const float cx = p.x + t * d.x;
      if (t < 0.0f && cx >= -X && cx <= X) consider(cx, endZ);
    }
  }
  return result;
}

// Serves both the real strike and the preview, so the two start from the same velocity and spin.
// The direction comes from the cue's placement and the contact point from the mark's, so
// PlaceCueAndMark must have run for the present aim.
void StrikeCueBall() {
  for (int i = 0; i < BallCount; ++i) LiveBalls[i] = TurnStartBalls[i];
  D3DXVECTOR3 d(0, 0, 1), mark, centre = ToD3(LiveBalls[CueBallIndex].Position);
  if (CueObject != nullptr) CueObject->GetPlacement(nullptr, &d, nullptr);
  d = Normalised(d);
  if (MarkObject != nullptr) {
    MarkObject->GetPlacement(&mark, nullptr, nullptr);
  } else {
    mark = centre - BallRadius * d;
  }
  if (BallObjects != nullptr && BallObjects[CueBallIndex] != nullptr) {
    BallObjects[CueBallIndex]->GetPlacement(&centre, nullptr, nullptr);
  }
  // Speed grows linearly with the pull: 150 of 300 gives 3000.
  const float speed0 = CuePull / kMaxCuePull * 6000.0f;
  // The contact normal, from the mark into the ball. In a central hit it equals d, so both spins
  // come out 0 and the full speed is kept.
  const D3DXVECTOR3 n = Normalised(centre - mark, d);
  // A level contact normal has no finite vertical limit: the axis is then
  // straight up, its limit.
  D3DXVECTOR3 a(0, 1, 0);
  // Perpendicular to n in the same vertical plane: n = (0, -0.6, 0.8) gives (0, 0.8, 0.6), whose
  // dot product with n is 0.
  if (std::fabs(n.y) > 1e-6f) a = Normalised(D3DXVECTOR3(n.x, -(n.x * n.x + n.z * n.z) / n.y, n.z), a);
  const D3DXVECTOR3 b = Normalised(Cross(a, n), D3DXVECTOR3(1, 0, 0));
  float spinA = 1.7f * speed0 * Dot(d, a) / BallRadius;
  // For a level cue, a points down when the hit is below the centre. The flip gives hits above and
  // below opposite signs; without it both would spin the ball the same way.
  if (a.y < 0.0f) spinA = -spinA;
  const float spinB = speed0 * Dot(d, b) / BallRadius;
  const float f = Dot(d, n);
  // An off-centre hit loses speed with the fourth power of the cosine. At the edge of the spin
  // disc f squared is 0.8, so 64 percent remains: 3000 becomes 1920.
  const float speed = speed0 * f * f * f * f;
  D3DXVECTOR3 u = Normalised(D3DXVECTOR3(d.x, n.y, d.z), d);
  D3DXVECTOR3 velocity = speed * u;
  // A computer shot with a speed set goes level at exactly that speed, whatever the pull; its spin
  // still comes from the cue.
  if (TheMatch.Shooter < 0 && ComputerShotSpeed > 10.0f) {
    u = Normalised(D3DXVECTOR3(u.x, 0, u.z), d);
    velocity = ComputerShotSpeed * u;
  }
  BallState& cue = LiveBalls[CueBallIndex];
  cue.Velocity = rules::Vec3{velocity.x, velocity.y, velocity.z};
  cue.Spin = rules::Vec3{-spinA * u.z, spinB, spinA * u.x};
  // One infinite or NaN part spoils the whole sum, so a single test covers all six. The ball then
  // stays still instead of carrying the bad value into the physics.
  if (!std::isfinite(cue.Velocity.x + cue.Velocity.y + cue.Velocity.z + cue.Spin.x + cue.Spin.y + cue.Spin.z)) {
    cue.Velocity = cue.Spin = rules::Vec3{0, 0, 0};
  }
}

// Tests for the strike first, then advances the preview, reads the keys, and last places the cue
// and camera from the result. The cue's own placement holds the aim between frames. One control is
// read at a time, in the order R, left button, Tab, Space, plain aiming. The result is 0 on all
// paths.
int ControlShot(float dt) {
  if (TheGameScreen != nullptr) {
    // Cleared each frame, so a hint lasts only while the choosing code below keeps setting it.
    TheGameScreen->ChoiceBallShown = 0;
    TheGameScreen->ChoiceRefused = 0;
    TheGameScreen->PocketShown = 0;
  }
  AimTimer += dt;
  const float mx = static_cast<float>(core::MouseDelta[0]);
  const float my = -static_cast<float>(core::MouseDelta[1]);
  const float dy = static_cast<float>(core::MouseDelta[1]);
  D3DXVECTOR3 d(0, 0, 1);
  if (CueObject != nullptr) CueObject->GetPlacement(nullptr, &d, nullptr);
  d = Normalised(d);
  D3DXVECTOR3 c = ToD3(TurnStartBalls[CueBallIndex].Position);

  const bool localShooter = IsNetworkGame != 0 && TheMatch.Shooter == TheMatch.IdA;
  // The other player aims: the peer's cue is shown and the local mouse and keys are left unread.
  if (IsNetworkGame != 0 && TheMatch.Shooter == 0) {
    ShowPeerAim();
    return 0;
  }
  if (core::KeyPressed(core::DIK_U) && ChatTyping == 0) {
    TopView = 1 - TopView;
    if (localShooter) SendWord(RM_TOP_VIEW, 0);
  }

  const bool tab = core::KeyHeld(core::DIK_TAB);
  const bool space = core::KeyHeld(core::DIK_SPACE);
  const bool human = TheMatch.Shooter > 0;
  // A human strikes with the right button, once ball and pocket are both nominated and no choosing
  // key is held. The computer waits over 0.2 seconds, and for the finished preview when the aid is
  // on.
  const bool strike = (human && (core::MouseButtonsPressed[1] & 0x80) != 0 && BallNominated == 1 &&
                       PocketNominated == 1 && !tab && !space) ||
                      (TheMatch.Shooter < 0 && AimTimer > 0.2f && (PreviewDone == 1 || AimAid == 0));
  if (strike) {
    // A running preview may have moved the live balls, so they go back before the snapshot; the
    // snapshot precedes StrikeCueBall, which gives the cue ball its speed.
    for (int i = 0; i < BallCount; ++i) LiveBalls[i] = TurnStartBalls[i];
    SaveReplay();
    StrikeCueBall();
    if (localShooter) SendShot();
    CurrentPhase = PHASE_STROKE;
    StrokePull = CuePull;
    PhaseTime = 0.0f;
    // A zero timer also makes RunPreview below return at once; otherwise it could overwrite the
    // shot just played.
    AimTimer = 0.0f;
    PreviewRunning = 0;
  }
  RunPreview();
  if (PreviewDone == 1 && CurrentPhase == PHASE_AIMING) c = ToD3(TurnStartBalls[CueBallIndex].Position);

  if (human && CurrentPhase == PHASE_AIMING) {
    if (core::KeyHeld(core::DIK_R) && ChatTyping == 0) {
      const float v = SpinMarkV + 0.03f * my, h = SpinMarkH + 0.03f * mx;
      // Both offsets are tested together, and a step that would leave the disc is dropped whole,
      // so the mark stops at the edge instead of sliding along it.
      if (h * h + v * v <= kSpinDisc * BallRadius * BallRadius) {
        SpinMarkV = v;
        SpinMarkH = h;
      }
      AimReset();
    } else if ((core::MouseButtonsHeld[0] & 0x80) != 0 && !tab && !space) {
      CuePull = std::fmax(0.0f, std::fmin(kMaxCuePull, CuePull + dy));
      AimReset();
    } else if (tab && ActiveRulePlugin.Game_IsTab != nullptr && ActiveRulePlugin.Game_IsTab(&ShotCount)) {
      ChooseCueBall(mx, dy);
      // StartTurn may have left the aiming phase; c and d still belong to the old cue ball, so
      // nothing is placed from them.
      if (CurrentPhase != PHASE_AIMING) return 0;
    } else if (space && ChatTyping == 0) {
      // No AimReset here: nominating leaves the aim as it is, so the preview carries on.
      ChooseSharLusa(dt);
    } else {
      CursorVisible = 0;
      const float t = 0.001f * mx;
      if (std::fabs(t) > kTurnThreshold) {
        d = Rotated(d, D3DXVECTOR3(0, 1, 0), t);
        AimReset();
      }
      if (core::KeyReleased(core::DIK_TAB)) CursorVisible = 0;
      if (core::KeyHeld(core::DIK_UP)) {
        CueElevation = std::fmin(CueElevation + 0.5f * dt, kCueElevationMax);
        AimReset();
      }
      if (core::KeyHeld(core::DIK_DOWN)) {
        CueElevation = std::fmax(CueElevation - 0.5f * dt, kCueElevationMin);
        AimReset();
      }
      const float u = TopView ? 0.0f : 0.001f * my;
      if (std::fabs(u) > kTurnThreshold) {
        // The view's pitch shares the cue's elevation limits, which stop it short of level and of
        // straight down.
        CameraPitch = std::fmax(kCueElevationMin, std::fmin(kCueElevationMax, CameraPitch + u));
        AimReset();
      }
    }
  }
  // Also runs in the frame of the strike. The state goes to the peer last, after the cue has its
  // new place.
  if (CurrentPhase == PHASE_AIMING || CurrentPhase == PHASE_STROKE) {
    PlaceCueAndMark(c, d);
    PlaceAimingCamera(c);
    if (localShooter) SendAimState();
  }
  return 0;
}

namespace {

// Plays the shot ahead on the live balls, half a second of physics per frame, to draw the traces.
// It ends when the time passes 7.5, at the sixteenth step (8.0), so the work is spread over 16
// frames.
void RunPreview() {
  if (!(AimTimer > 0.1f) || PreviewDone != 0 || AimAid != 1) return;
  if (PreviewRunning == 0) {
    const float keepTimer = AimTimer;
    StrikeCueBall();
    AimTimer = keepTimer;
    // Drops pockets flagged earlier, so SpinPocketMarks does not go on turning their marks for
    // this aim.
    for (int32_t& occupied : PocketOccupied) occupied = 0;
    for (int i = 0; i < BallCount; ++i) {
      LiveBalls[i].ClearTrace();
      LiveBalls[i].AddTracePoint();
    }
    PreviewTime = 0.0f;
    PreviewRunning = 1;
  }
  PreviewTime += 0.5f;
  SessionWorld.PreviewDone = 0;
  SessionWorld.CurrentPhase = PHASE_AIMING;
  // PhaseTime lives inside SessionWorld, which RollBalls steps; the preview must not advance the
  // real phase's clock.
  const float phase = PhaseTime;
  RollBalls(0.5f);
  PhaseTime = phase;
  if (PreviewTime > 7.5f) {
    // The traces go to TurnStartBalls before the live balls are restored from it; the other way
    // round the copy would wipe them.
    for (int i = 0; i < BallCount; ++i) {
      LiveBalls[i].AddTracePoint();
      const int count = LiveBalls[i].TraceCount;
      for (int k = 0; k < count && k < rules::kTraceRoom; ++k) TurnStartBalls[i].Trace[k] = LiveBalls[i].Trace[k];
      TurnStartBalls[i].TraceCount = count;
    }
    for (int i = 0; i < BallCount; ++i) LiveBalls[i] = TurnStartBalls[i];
    PreviewDone = 1;
    PreviewRunning = 0;
  }
}

// Picks the ball or pocket sphere the pointing cursor's ray meets, the one
// nearest the cursor point; -1 for none.
struct Pointer {
  // The cursor model stands at cursor; the picking ray runs from eye through hot, which has 97
  // percent of the cursor's offset from the view's centre.
  D3DXVECTOR3 eye, hot, cursor;
};

// Moves the cursor on a plane 30 units before the eye. The offsets persist between calls, and a
// step past the limit is taken back: from 18.30 sideways, one count gives 18.35, over 18.33, so it
// stays at 18.30.
Pointer MoveCursor(float dx, float dy) {
  KeepCameraInRoom();
  D3DXVECTOR3 e(0, 1000, -2000), dir(0, 0, 1), up(0, 1, 0);
  if (TheCamera != nullptr) TheCamera->GetView(&e, &dir, &up);
  dir = Normalised(dir);
  const D3DXVECTOR3 r = Normalised(Cross(up, dir), D3DXVECTOR3(1, 0, 0));
  const D3DXVECTOR3 v = Normalised(Cross(r, dir), D3DXVECTOR3(0, -1, 0));
  CursorOffsetX += 0.05f * dx;
  if (std::fabs(CursorOffsetX) / 30.0f > 0.6108652f) CursorOffsetX -= 0.05f * dx;
  CursorOffsetY += 0.05f * dy;
  if (std::fabs(CursorOffsetY) / 30.0f > 0.4363323f) CursorOffsetY -= 0.05f * dy;
  Pointer p;
  p.eye = e;
  p.cursor = e + 30.0f * dir + CursorOffsetX * r + CursorOffsetY * v;
  p.hot = e + 30.0f * dir + 0.97f * (CursorOffsetX * r + CursorOffsetY * v);
  if (CursorObject != nullptr) {
    if (TopView) {
      Place(CursorObject, p.cursor, D3DXVECTOR3(-1, 0, 0));
    } else {
      Place(CursorObject, p.cursor, v, dir);
    }
  }
  return p;
}

// Solves for where the ray meets the sphere and tests the farther root, so a sphere behind the eye
// is missed and one around the eye is hit. Eye at 0, g 30 long, centre 300 ahead and radius 30
// give a root of 11, the far side at 330. A mere touch counts as a miss.
bool RayHits(const Pointer& p, const D3DXVECTOR3& centre, float radius) {
  const D3DXVECTOR3 g = p.hot - p.eye;
  const D3DXVECTOR3 ec = p.eye - centre;
  const float a = Dot(g, g), b = 2.0f * Dot(ec, g), k = Dot(ec, ec) - radius * radius;
  const float disc = b * b - 4.0f * a * k;
  if (!(disc > 0.0f) || a == 0.0f) return false;
  return (std::sqrt(disc) - b) / (2.0f * a) > 0.0f;
}

int PickBall(const Pointer& p, const BallState* balls) {
  int best = -1;
  float bestDistance = 0.0f;
  for (int i = 0; i < BallCount; ++i) {
    if (i == CueBallIndex || balls[i].InPlay == 0) continue;
    const D3DXVECTOR3 c = ToD3(balls[i].Position);
    if (!RayHits(p, c, BallRadius)) continue;
    const D3DXVECTOR3 off = c - p.cursor;
    // Squared distances are enough for comparing. The cursor is close to the eye, so among balls
    // in line the front one wins.
    const float distance = Dot(off, off);
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

int PickPocket(const Pointer& p) {
  int best = -1;
  float bestDistance = 0.0f;
  for (int i = 0; i < rules::kPocketCount; ++i) {
    // Each pocket is treated as a sphere of the capture radius at height 0.
    const D3DXVECTOR3 c(TheTable.PocketX[i], 0, TheTable.PocketZ[i]);
    if (!RayHits(p, c, TheTable.CaptureRadius)) continue;
    const D3DXVECTOR3 off = c - p.cursor;
    const float distance = Dot(off, off);
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// ChooseSharLusa uses query 0 for whether a ball must be called, 1 for a pocket, and 2 for whether
// the ball now in BallOn may be called. Without the module function each answer is no, so both
// nominations count as made.
bool AskModule(int32_t query) {
  return ActiveRulePlugin.Game_IsChooseSharLusa != nullptr &&
         ActiveRulePlugin.Game_IsChooseSharLusa(query, RuleBalls, &TheTable, &TheMatch, &ShotCount, RuleBalls);
}

// Runs while Tab is held. The ball under the cursor goes into BallOn even before a click, so the
// screen can show it; the peer gets -1 until the click settles the choice.
void ChooseCueBall(float mx, float dy) {
  AimReset();
  CursorVisible = 1;
  const Pointer p = MoveCursor(mx, dy);
  const int j = PickBall(p, TurnStartBalls);
  const bool localShooter = IsNetworkGame != 0 && TheMatch.Shooter == TheMatch.IdA;
  if (j < 0) {
    if (localShooter) SendCueBallChoice(-1);
    return;
  }
  TheMatch.BallOn[ShooterSide()] = j;
  if (TheGameScreen != nullptr) {
    TheGameScreen->SetChoiceBall(&TheMatch);
    TheGameScreen->ChoiceBallShown = 1;
  }
  if ((core::MouseButtonsHeld[0] & 0x80) != 0) {
    CursorVisible = 0;
    // The new turn must begin from the resting balls, not from where a preview left them.
    for (int i = 0; i < BallCount; ++i) LiveBalls[i] = TurnStartBalls[i];
    StartTurn(j);
    if (localShooter) SendCueBallChoice(j);
    if (TheGameScreen != nullptr) TheGameScreen->ChoiceBallShown = 0;
    return;
  }
  if (localShooter) SendCueBallChoice(-1);
}

}  // namespace

int ChooseSharLusa(float) {
  // A cursor that was hidden starts again from the middle of the view.
  if (CursorVisible == 0) CursorOffsetX = CursorOffsetY = 0.0f;
  const float dx = static_cast<float>(core::MouseDelta[0]);
  const float dy = static_cast<float>(core::MouseDelta[1]);
  const int k = ShooterSide();
  const bool click = (core::MouseButtonsHeld[0] & 0x80) != 0;
  const bool localShooter = IsNetworkGame != 0 && TheMatch.Shooter == TheMatch.IdA;
  if (AskModule(0)) {
    // A ball already in BallOn that the module accepts counts as nominated without a click.
    if (AskModule(2)) {
      BallNominated = 1;
      if (TheGameScreen != nullptr) TheGameScreen->ShowBallOn(&TheMatch);
    }
    CursorVisible = 1;
    const Pointer p = MoveCursor(dx, dy);
    // The balls as they rest and are drawn: a running aim preview moves the
    // live ones (and may pot them) for a few frames.
    const int j = PickBall(p, TurnStartBalls);
    if (j >= 0 && click) {
      // The module judges the ball stored in BallOn, so the candidate is put there for the
      // question and the old one comes back if it is refused.
      const int32_t old = TheMatch.BallOn[k];
      TheMatch.BallOn[k] = j;
      if (AskModule(2)) {
        BallNominated = 1;
        if (TheGameScreen != nullptr) TheGameScreen->ShowBallOn(&TheMatch);
        if (localShooter) SendNomination(1, j);
      } else {
        TheMatch.BallOn[k] = old;
      }
    }
    if (TheGameScreen != nullptr) {
      TheGameScreen->ChoiceBallShown = 0;
      TheGameScreen->ChoiceRefused = 0;
    }
    if (j >= 0) {
      // The same trial for a ball merely pointed at, but always undone: hovering must not change
      // the nomination.
      const int32_t old = TheMatch.BallOn[k];
      TheMatch.BallOn[k] = j;
      const bool legal = AskModule(2);
      if (TheGameScreen != nullptr) {
        // A legal ball shows its picture; any other says it may not be called.
        if (legal) {
          TheGameScreen->SetChoiceBall(&TheMatch);
          TheGameScreen->ChoiceBallShown = 1;
        } else {
          TheGameScreen->ChoiceRefused = 1;
        }
      }
      TheMatch.BallOn[k] = old;
    }
  } else {
    BallNominated = 1;
  }
  if (AskModule(1)) {
    CursorVisible = 1;
    const Pointer p = MoveCursor(dx, dy);
    const int i = PickPocket(p);
    if (i >= 0) {
      if (TheGameScreen != nullptr) TheGameScreen->PocketShown = 1;
      if (click) {
        TheMatch.CalledPocket[k] = i;
        if (ArrowObject != nullptr) {
          Place(ArrowObject, D3DXVECTOR3(TheTable.PocketX[i], 150, TheTable.PocketZ[i]), D3DXVECTOR3(0, 0, 1));
        }
        PocketNominated = 1;
        if (localShooter) SendNomination(2, i);
      }
    } else if (TheGameScreen != nullptr) {
      TheGameScreen->PocketShown = 0;
    }
  } else {
    PocketNominated = 1;
  }
  if (localShooter) SendCursor();
  // Both flags are needed here just as for the strike in ControlShot; a game that calls for
  // neither passes at once.
  if (PocketNominated == 1 && BallNominated == 1) {
    if (TheGameScreen != nullptr) TheGameScreen->HelpShown = 0;
    return 1;
  }
  return 0;
}

void SpinArrow(float dt) {
  if (ArrowObject == nullptr) return;
  D3DXVECTOR3 p, d, up;
  ArrowObject->GetPlacement(&p, &d, &up);
  // The arrow's own turning drives its bobbing: a unit direction's x runs from -1 to 1, giving
  // heights from 140 to 160.
  p.y = 10.0f * d.x + 150.0f;
  ArrowObject->SetPlacement(&p, &d, &up);
  ArrowObject->Rotate(3.0f * dt);
}

void SpinPocketMarks(float dt) {
  if (PocketMarkers == nullptr) return;
  for (int i = 0; i < rules::kPocketCount; ++i) {
    // Only the marks of flagged pockets turn, 5 radians for each second of dt.
    if (PocketOccupied[i] == 0 || PocketMarkers[i] == nullptr) continue;
    D3DXVECTOR3 p, d, up;
    PocketMarkers[i]->GetPlacement(&p, &d, &up);
    PocketMarkers[i]->SetPlacement(&p, &d, &up);
    PocketMarkers[i]->Rotate(5.0f * dt);
  }
}

}  // namespace game
