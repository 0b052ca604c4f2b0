// The session's start, drawing and end. UpdateGame is in phases.cpp.
#include "game/session.h"

#include <cstdio>
#include <string>

#include "core/globals.h"
#include "core/config_record.h"
#include "core/input_state.h"
#include "core/rule_loader.h"
#include "core/settings_tree.h"
#include "game/net_game.h"
#include "game/session_state.h"
#include "outside/brintor/brintor.h"
#include "outside/lumetra/lumetra.h"
#include "platform/crand.h"
#include "physics/saved_game.h"
#include "physics/table_catalog.h"

namespace game {

// Builds a game session in shared globals, draws it frame by frame and takes it apart again.
// InitGame reads the settings, then makes the lights, rules, table geometry, level, sound,
// windows, camera and effects in an order where later steps use globals filled by earlier ones. A
// failing step throws its text, which is logged and turned into a false result. CurrentPhase ties
// the parts together: window callbacks and RequestPhase merely store a new phase, and DrawFrame
// chooses what to show from it. With no device the session is still built, but nothing is drawn.
IDirect3DDevice8* SessionDeviceOverride();

namespace {

// Takes the pointer by reference so the global itself becomes null. Deleting twice is then
// harmless, and the null tests throughout DrawFrame stay meaningful after a release.
template <typename T>
void DeleteObject(T*& p) {
  delete p;
  p = nullptr;
}

// The game the main menu's Continue resumes.

void LogLine(const std::string& text) {
  // Falls back to stderr while the utility unit does not exist, so a failure during an early or
  // headless start still leaves a trace.
  if (core::UtilityUnit != nullptr) {
    core::UtilityUnit->LogText(text.c_str());
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

// Does nothing without a device, which lets InitGame set its render states without testing for a
// headless session each time.
void SetRender(DWORD state, DWORD value) {
  if (TheDevice != nullptr) TheDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
}

// Darkens what is already drawn, so a window over the table stands out.
// The caller turns culling off: the quad's winding is the culled one.
void DimScene(IDirect3DDevice8* d) {
  // The field order must match the vertex format set below: position with rhw first, then the
  // diffuse colour. A field added or moved here would shift what the device reads.
  struct Corner {
    float x, y, z, rhw;
    uint32_t colour;
  };
  D3DVIEWPORT8 view{};
  // The quad is built from the viewport, not the screen size, so it covers exactly the area being
  // drawn, including one that does not start at 0,0.
  d->GetViewport(&view);
  const float l = static_cast<float>(view.X), t = static_cast<float>(view.Y);
  const float r = l + static_cast<float>(view.Width), b = t + static_cast<float>(view.Height);
  // Multiplies the colour by the shade and leaves the target's alpha as it is.
  const uint32_t shade = 0xFF808080u;
  const Corner quad[4] = {
      {l, t, 0, 1, shade}, {r, t, 0, 1, shade}, {l, b, 0, 1, shade}, {r, b, 0, 1, shade}};
  d->SetTexture(0, nullptr);
  d->SetRenderState(D3DRS_LIGHTING, 0);
  d->SetRenderState(D3DRS_ZENABLE, 0);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  // Source factor zero and destination factor source-colour give target * shade. 0x80 is 128/255,
  // about 0.5, so a channel of 200 becomes about 100; the shade's alpha of 0xFF multiplies by 1.
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  // Vertices with rhw are already in screen space, so the camera and world matrices do not touch
  // them.
  d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Corner));
  // The states go back to fixed values, not to what was set before the call. Code drawing after
  // this must expect lighting and depth on, blending off, and stage 0 modulating.
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  d->SetRenderState(D3DRS_ZENABLE, 1);
  d->SetRenderState(D3DRS_LIGHTING, 1);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

// The line of keys shown at the start of a game; null when it cannot be made.
ui::Label* MakeHelpLabel() {
  ui::LabelDesc desc;
  desc.device = TheDevice;
  const char* key = "Games.Screen.LabelHelp";
  core::GetMenuString(key, "Caption", &desc.caption);
  core::GetMenuString(key, "FontName", &desc.face);
  core::GetMenuInt(key, "FontSize", &desc.size);
  // White is set beforehand, so the label has a defined colour if the lookup writes nothing.
  D3DCOLOR colour = 0xFFFFFFFF;
  core::GetMenuColour(key, "Color", &colour);
  desc.colourEnabled = desc.colourDisabled = desc.colourHighlight = colour;
  desc.rect = core::FloatRect(20, 100, 200, 150).Scale(core::ScaleX, core::ScaleY);
  desc.textFlags = ui::kAlignCentreY;
  desc.visible = 1;
  auto* label = new ui::Label();
  // A label that fails to be created is deleted here, so the caller receives either a usable label
  // it owns or null.
  if (label->Create(desc) == 0) {
    delete label;
    return nullptr;
  }
  label->SetAlpha(1.0f);
  return label;
}

std::string GameError;

void ReadSettings(core::ConfigRecord* record) {
  record->LoadOrDefaults(core::FixedString("Player1"), core::FixedString("Player2"));
}

}  // namespace

// Racks through SessionRules, which points at TheMatch, before the screen is refreshed from that
// same match. An earlier replay no longer fits the new rack, so it is marked invalid.
void SetStartPos() {
  RackFrame(SessionRules, NextRandom(), NextRandom());
  ReplayValid = 0;
  if (TheGameScreen != nullptr) TheGameScreen->Refresh(&TheMatch);
  CueBallIndex = 0;
  ShotCount = 0;
}

// LoadGameLevel reports success as any non-zero value. The failure is logged here, and InitGame
// adds its own text by throwing.
bool CreateGameLevel() {
  if (LoadGameLevel(1) != 0) return true;
  LogLine("Error create game level. Can't init game objects. Load failed.\n");
  return false;
}

// Can run over a leftover or half-built session, because each owned object is deleted just before
// its replacement is made. SessionBuilt is cleared first and set last, so a throw at any step
// leaves it 0.
bool InitGame() {
  SessionBuilt = 0;
  DeclinedGameReason.clear();
  GameError.clear();
  try {
    // A local game has no peer to wait for and is ready at once. A network game starts at 0, which
    // keeps DrawFrame from rendering the game screen until the flag becomes 1.
    PeerReady = IsNetworkGame ? 0 : 1;
    SessionWorld.ShotInProgress = 0;
    PeerPaused = PeerLeft = HostAtRest = ChatTyping = 0;
    LeaveTimer = 0.0f;
    ReplayValid = 0;
    // The cast to int drops the fraction before the multiplication: a SinceReset of 12.7 gives the
    // seed 1200. This must precede the rack and the in-hand spot, which draw from the same
    // sequence.
    platform::SeedRand(static_cast<uint32_t>(static_cast<int>(SessionTimer.SinceReset()) * 100));

    core::ConfigRecord settings;
    ReadSettings(&settings);
    core::SoundOn = settings.SoundOn;
    core::SoundVolume = settings.SoundVolume;

    // The override wins over the Direct3D unit. If neither supplies a device, TheDevice stays null
    // and the device-dependent steps below are skipped or receive null.
    TheDevice = SessionDeviceOverride();
    if (TheDevice == nullptr && core::Direct3DUnit != nullptr) TheDevice = core::Direct3DUnit->GetDevice();
    SetRender(D3DRS_LIGHTING, 1);

    DeleteObject(TheModelFile);
    TheModelFile = new ModelFile();
    for (const char* folder : {"Data\\Textures\\game", "Data\\Models\\Tables", "Data\\Models\\Balls", "Data\\Models",
                               "Data\\Models\\Levels"}) {
      TheModelFile->AddSearchPath(folder);
    }
    TheModelFile->SetDevice(TheDevice);

    DeleteObject(TheLights);
    TheLights = new LightSet();
    TheLights->SetDevice(TheDevice);
    int light = 0;
    if (FAILED(TheLights->AddLight(1, &light))) throw "Error create light";
    TheLights->SetLightColour(light, LightSet::kDiffuse, 1, 1, 1, 1);
    TheLights->SetLightColour(light, LightSet::kSpecular, 1, 1, 1, 1);
    TheLights->SetLightParam(light, LightSet::kRange, 60000.0f);
    // Attenuation is 1 / (a0 + a1*d + a2*d*d). With 1, 0 and 0 it is 1 at any distance, so the
    // light is equally strong everywhere within its range.
    TheLights->SetLightParam(light, LightSet::kAttenuation0, 1.0f);
    TheLights->SetLightParam(light, LightSet::kAttenuation1, 0.0f);
    TheLights->SetLightParam(light, LightSet::kAttenuation2, 0.0f);
    const D3DXVECTOR3 lightPosition(0, 3000, 0);
    TheLights->SetLightVector(light, LightSet::kPosition, &lightPosition);
    TheLights->EnableLight(light, 1);
    SetRender(D3DRS_AMBIENT, 0xFF969696u);
    // This is the culling mode the rest of the drawing expects. DrawFrame turns culling off for
    // the cursor and windows and then puts this value back.
    SetRender(D3DRS_CULLMODE, D3DCULL_CW);

    RulePluginIndex = settings.RuleModule;
    FramesSetting = settings.Frames;
    PointsSetting = settings.Points;
    TableType = settings.TableType;
    // Points the physics context at the session's own ball array, so code working through
    // SessionWorld and DrawFrame see the same balls.
    SessionWorld.Balls = LiveBalls;
    // The order matters: the plugin must be loaded into ActiveRulePlugin before RulesReady
    // examines it through SessionRules. These two entry points are required, while
    // Game_GetTypeShar and Game_GetOchkFol may be absent.
    if (!core::GetRulePlugin(RulePluginIndex, &ActiveRulePlugin) || !RulesReady(SessionRules) ||
        ActiveRulePlugin.Game_GetRadius == nullptr || ActiveRulePlugin.Game_GetCountShar == nullptr) {
      throw "Error get game";
    }

    // The overlay draws the table's markings: the geometry comes first.
    if (!rules::TableCatalog().GetGeometry(TableType, &TheTable)) throw "Error init GameScreen";
    DeleteObject(TheGameScreen);
    TheGameScreen = new screens::GameScreen();
    TheGameScreen->ruleModuleIndex = RulePluginIndex;
    // Reads ActiveRulePlugin when called, not when assigned, so it follows the plugin loaded at
    // that moment. A plugin without the entry counts as 1.
    TheGameScreen->typeShar = [] {
      return ActiveRulePlugin.Game_GetTypeShar != nullptr ? ActiveRulePlugin.Game_GetTypeShar() : 1;
    };
    // The zeros are what the screen receives when the plugin has no Game_GetOchkFol.
    uint8_t points = 0, fouls = 0, target = 0;
    if (ActiveRulePlugin.Game_GetOchkFol != nullptr) ActiveRulePlugin.Game_GetOchkFol(&points, &fouls, &target);
    if (!TheGameScreen->Init(points, fouls, TableType, TheTable, TheDevice)) throw "Error init GameScreen";
    TheGameScreen->visible = 1;

    DeleteObject(ThePowerIndicator);
    ThePowerIndicator = new ui::PowerIndicator();
    // A scale that is not set is worked out from a 1024 by 768 layout: a 1280 by 960 screen gives
    // 1.25 both ways.
    const float scaleX = core::ScaleX > 0.0f ? core::ScaleX : core::ScreenWidth / 1024.0f;
    const float scaleY = core::ScaleY > 0.0f ? core::ScaleY : core::ScreenHeight / 768.0f;
    if (TheDevice != nullptr) ThePowerIndicator->Create(TheDevice, scaleX, scaleY);

    if (!CreateGameLevel()) throw "Error create game level";
    CurrentPhase = PHASE_PLACE_CUE_BALL;
    // Drops mouse movement gathered before this point, so it does not act on the first placing of
    // the cue ball.
    core::MouseDelta[0] = core::MouseDelta[1] = 0;

    if (!InitGameSound()) throw "Error init sound.";
    // Events are collected only once the sound has been set up. FreeGameForReset switches this off
    // before it releases the sound.
    SessionWorld.CollectEvents = 1;

    DeleteObject(TheSaveMenu);
    TheSaveMenu = new SaveMenu();
    TheSaveMenu->networkGame = IsNetworkGame;
    TheSaveMenu->save = [](const std::string& path) { return WriteSavedGame(path.c_str()); };
    // Loading is only requested here. The path and the phase to return to are stored first, since
    // the last assignment overwrites CurrentPhase; the window that made the call is not destroyed
    // during its own callback.
    TheSaveMenu->load = [](const std::string& path) {
      SessionLoadPath = core::FixedString(path.c_str());
      LoadReturnPhase = CurrentPhase;
      CurrentPhase = PHASE_LOAD_GAME;
    };
    if (!TheSaveMenu->InitOn(TheDevice)) throw "Error init SaveMenu";
    DeleteObject(TheHelpMenu);
    TheHelpMenu = new screens::HelpMenu();
    if (!TheHelpMenu->InitOn(RulePluginIndex, TheDevice)) throw "Error init HelpMenu";
    DeleteObject(TheEscMenu);
    TheEscMenu = new screens::EscMenu();
    TheEscMenu->opponentId = OpponentId;
    TheEscMenu->showSaveMenu = [] {
      if (TheSaveMenu != nullptr) TheSaveMenu->visible = 1;
    };
    TheEscMenu->saveAndLeave = [] {
      // A game that could not be written is not left: the player stays at
      // the table and the save window says the write failed.
      if (!WriteSavedGame(kKeptGamePath)) {
        if (TheSaveMenu != nullptr) TheSaveMenu->ShowWriteFailed();
        return;
      }
      // Reached only after a successful write, so CanContinueGame is not raised for a game that
      // was never stored.
      CurrentPhase = PHASE_EXIT_TO_MENU;
      core::CanContinueGame = 1;
    };
    // The session takes ReplayRequested in its next frame.
    TheEscMenu->replay = [] {};
    TheEscMenu->showExitQuestion = [] {
      if (WindowHost* host = TheWindowHost()) host->SetShown(WindowHost::kExitQuestion, true);
    };
    if (!TheEscMenu->InitOn(TheDevice)) throw "Error init EscMenu";
    DeleteObject(TheWinsMenu);
    TheWinsMenu = new screens::WinsMenu();
    if (!TheWinsMenu->InitOn(TheDevice)) throw "Error init WinsMenu";
    DeleteObject(TheChat);
    TheChat = new Chat();
    // The flag is true just when this is a network game and NetRole is 1; a leftover NetRole has
    // no effect in a local game.
    if (!TheChat->InitOn(TheDevice, IsNetworkGame != 0 && NetRole == 1)) throw "Error init Chat";

    CameraPitch = 0.7853982f;
    // Must come after the seeding above, which uses the time since the previous reset.
    SessionTimer.Reset();

    DeleteObject(TheCamera);
    TheCamera = new Camera();
    TheCamera->SetDevice(TheDevice);
    TheCamera->SetProjection(1.0471976f, 0.80285150f, 0.0001f, 100.0f);

    TopView = 0;
    D3DXVECTOR3 d(0, -1, 2);
    // (0, -1, 2) has length 2.236, so the direction becomes about (0, -0.447, 0.894): forward and
    // some 27 degrees downward. The cue and the camera share it.
    D3DXVec3Normalize(&d, &d);
    Place(CueObject, D3DXVECTOR3(0, 0, 0), d);
    // Starts at the origin so that the camera has a defined target even if InHandSpot leaves the
    // spot unwritten.
    rules::Vec3 first{0, 0, 0};
    InHandSpot(SessionRules, InHandMode, 0.0f, 0.0f, NextRandom(), &first);
    CameraDistance = 2000.0f;
    const D3DXVECTOR3 p(first.x, first.y, first.z);
    // Steps back from the spot against the view direction, so the eye sits about 894 above and
    // 1789 behind it. The 2000 here must agree with CameraDistance.
    TheCamera->SetView(p - 2000.0f * d, d, D3DXVECTOR3(0, 1, 0));

    // Maps a camera-space normal from -1..1 to texture coordinates 0..1, with v flipped. A normal
    // facing the viewer (x 0, y 0) gives 0.5, 0.5, the texture's centre; one pointing up (y 1)
    // gives v 0, its top edge.
    HighlightMatrix = D3DXMATRIX(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
    AimAid = 0;
    D3DXMatrixIdentity(&IdentityMatrix);

    if (BallHighlightTexture != nullptr) BallHighlightTexture->Release();
    BallHighlightTexture = nullptr;
    if (TheDevice != nullptr &&
        FAILED(D3DXCreateTextureFromFileA(TheDevice, "data\\textures\\game\\ballblik.tga", &BallHighlightTexture))) {
      // Null again before throwing, so a later InitGame or FreeGame does not release a pointer the
      // failed call may have left behind.
      BallHighlightTexture = nullptr;
      throw "Error init texture ball blik";
    }
    if (TheDevice != nullptr && !CreateBallShadows(TheDevice, BallRadius)) throw "Error init shadow ball";

    if (TheFire != nullptr) TheFire->Free();
    DeleteObject(TheFire);
    TheFire = new KaminFire();
    if (TheDevice != nullptr && !TheFire->Create(TheDevice, 52, 950.0f, 500.0f)) throw "Error init fire effect";
    TheFire->SetColour(0x00BB2D11u);
    TheFire->SetPosition(D3DXVECTOR3(-50, -700, 4800));

    // A headless session (no device) has nothing to draw it with.
    DeleteObject(TheHelpLabel);
    if (TheDevice != nullptr) {
      TheHelpLabel = MakeHelpLabel();
      if (TheHelpLabel == nullptr) throw "Error init label help";
    }
    HelpLabelTime = 0.0f;
    HelpLabelAlpha = 1.0f;

    PeerSilence = 0.0f;
    SessionWorld.BallStatesDue = 0;
    // The link starts last, when everything it could act on exists. A local game skips the call
    // altogether.
    if (IsNetworkGame != 0 && !StartNetGame()) throw "Error start network game";
    SessionBuilt = 1;
    return true;
  } catch (const char* text) {
    // Only thrown texts are caught here; other exceptions pass through. Objects made before the
    // failure stay in their globals until FreeGame or the next InitGame deletes them.
    LogLine("Fatal error!");
    LogLine(text);
    GameError = text;
    return false;
  }
}

namespace {

// The frame of RenderGame; throws the text of a failure.
void DrawFrame() {
  SessionTimer.Elapsed();
  IDirect3DDevice8* d = TheDevice;
  if (d == nullptr) return;
  if (TheCamera != nullptr) TheCamera->Apply();
  d->SetTransform(D3DTS_WORLD, &IdentityMatrix);
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  // Stage 1's present coordinate source is remembered because the highlight replaces it. The 1 is
  // Direct3D's default for that stage and serves if the query fails.
  DWORD coordinates = 1;
  d->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &coordinates);

  // While aiming, a ball's presence is judged by the snapshot from the start of the turn. A ball
  // with InPlay 1 there and 0 in LiveBalls is still drawn, but disappears in the other phases.
  const BallState* judged = CurrentPhase == PHASE_AIMING ? TurnStartBalls : LiveBalls;
  if (BallObjects != nullptr) {
    // Balls small on screen are drawn in a coarser form of the same outline.
    D3DVIEWPORT8 viewport{};
    d->GetViewport(&viewport);
    for (int i = 0; i < BallCount; ++i) {
      // Stage 1 is set again for each ball, so it does not matter what the previous ball's Draw
      // left in it.
      d->SetTexture(1, BallHighlightTexture);
      d->SetTransform(D3DTS_TEXTURE1, &HighlightMatrix);
      d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
      d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
      d->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, 2);
      // The device generates the coordinates from the normal in camera space, so the highlight
      // stays fixed to the view while the ball turns. HighlightMatrix then brings them into
      // texture range.
      d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
      if (BallObjects[i] == nullptr || judged[i].InPlay == 0) continue;
      if (TheCamera != nullptr)
        BallObjects[i]->ChooseDetail(TheCamera->ViewMatrix(), TheCamera->ProjectionMatrix(),
                                     static_cast<float>(viewport.Height));
      BallObjects[i]->Draw(3);
    }
    // Without this the table and the room would be drawn with the ball highlight over them.
    d->SetTransform(D3DTS_TEXTURE1, &IdentityMatrix);
    d->SetTexture(1, nullptr);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
    d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, coordinates);
  }
  // Nearest first: the depth test then spares the room the pixels the
  // table covers (a fifth of the frame time on a software renderer), and
  // the floor those the rug and the fittings cover (up to half a screen of
  // shading when seen from above).
  for (PhysObject* o : {TableObject, OpponentObject, FireplaceObject, BackdropObject, RoomObject2, RoomObject1}) {
    if (o != nullptr) o->Draw(0);
  }
  const int side = ShooterSide();
  // -1 means that no pocket is called for this side.
  if (ArrowObject != nullptr && TheMatch.CalledPocket[side] != -1) ArrowObject->Draw(0);

  if (PreviewDone == 1 && AimAid == 1) {
    // The trace points carry just a position and a colour, so both texture stages are emptied and
    // lighting is turned off to show that colour as stored.
    d->SetTexture(0, nullptr);
    d->SetTexture(1, nullptr);
    d->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    d->SetRenderState(D3DRS_LIGHTING, 0);
    d->SetTransform(D3DTS_WORLD, &IdentityMatrix);
    for (int i = 0; i < BallCount; ++i) {
      const BallState& b = LiveBalls[i];
      // A line takes two points, so an odd last point is left out: 7 points give 3 lines. A count
      // beyond kTraceRoom is skipped, as it would read past the array.
      const int lines = b.TraceCount / 2;
      if (lines > 0 && b.TraceCount <= rules::kTraceRoom) {
        d->DrawPrimitiveUP(D3DPT_LINELIST, lines, b.Trace, sizeof(rules::TracePoint));
      }
    }
    d->SetRenderState(D3DRS_LIGHTING, 1);
    if (PocketMarkers != nullptr) {
      for (int k = 0; k < rules::kPocketCount; ++k) {
        if (PocketOccupied[k] == 1 && PocketMarkers[k] != nullptr) PocketMarkers[k]->Draw(0);
      }
    }
  }

  switch (CurrentPhase) {
    case PHASE_STROKE:
      if (CueObject != nullptr) CueObject->Draw(0);
      if (MarkObject != nullptr) MarkObject->Draw(0);
      break;
    case PHASE_AIMING:
      if (CueShown == 1) {
        if (CueObject != nullptr) CueObject->Draw(0);
        if (MarkObject != nullptr) MarkObject->Draw(0);
      }
      break;
    case PHASE_PLACE_CUE_BALL:
      if (TheMatch.Shooter >= 0 && MarkObject != nullptr) MarkObject->Draw(0);
      break;
    case PHASE_ROLLING:
      // The cue stays in view for the first 1.5 of the rolling phase, so it does not vanish at the
      // moment of the hit.
      if (PhaseTime < 1.5f && CueObject != nullptr) CueObject->Draw(0);
      break;
    default:
      break;
  }

  RenderBallShadows();
  d->SetRenderState(D3DRS_LIGHTING, 0);
  if (TheFire != nullptr) TheFire->Render();
  d->SetRenderState(D3DRS_LIGHTING, 1);
  if (TheHelpLabel != nullptr) TheHelpLabel->RenderShaded(1);  // over the white fireplace

  if (PeerReady == 1 && TheGameScreen != nullptr) {
    // All conditions must hold: a shooter is set, the cue ball is being placed, and it is in hand.
    // Table types 4 and 5 get 0 even then.
    const bool zone = TheMatch.Shooter >= 0 && CurrentPhase == PHASE_PLACE_CUE_BALL && InHandMode != 0 &&
                      TableType != 4 && TableType != 5;
    TheGameScreen->Render(zone ? 1 : 0);
  }
  if (TheGameScreen != nullptr && CurrentPhase == PHASE_AIMING && TheMatch.Shooter > 0 &&
      (BallNominated == 0 || PocketNominated == 0)) {
    // Set after this frame's Render of the game screen, so that call can pick the text up from the
    // next frame at the earliest.
    if (TheGameScreen->HelpLabel != nullptr) TheGameScreen->HelpLabel->caption = TheGameScreen->HelpText;
    TheGameScreen->HelpShown = 1;
  }
  // The network notice: the peer pauses, is not ready or silent, or has left.
  if (TheGameScreen != nullptr && TheGameScreen->NetLabel && PeerNoticeShown()) {
    TheGameScreen->NetLabel->Render(1);
  }
  if (ThePowerIndicator != nullptr && (CurrentPhase == PHASE_AIMING || CurrentPhase == PHASE_STROKE)) {
    ThePowerIndicator->Render();
  }

  if (CursorVisible == 1 && CursorObject != nullptr) {
    d->SetRenderState(D3DRS_LIGHTING, 0);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The cursor must pass the depth test wherever it is, or nearer objects would hide it. The
    // three states are put back for the windows that follow.
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    CursorObject->Draw(0);
    d->SetRenderState(D3DRS_LIGHTING, 1);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  }

  WindowHost* host = TheWindowHost();
  auto shown = [](const ui::BaseMenu* w) { return w != nullptr && w->visible != 0; };
  const bool exitShown = host != nullptr && host->IsShown(WindowHost::kExitQuestion);
  const bool mp3Shown = host != nullptr && host->IsShown(WindowHost::kMp3Player);
  // One test covers all the windows, so the scene is dimmed once however many are open. Dimming
  // per window would leave two open ones over a scene at a quarter of its brightness.
  if (shown(TheEscMenu) || shown(TheWinsMenu) || shown(TheSaveMenu) || shown(TheHelpMenu) || exitShown || mp3Shown) {
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DimScene(d);
    // Drawing order is stacking order: the save and help windows cover the end-of-game, escape and
    // host windows, and the host's cursor comes last to stay on top.
    if (TheWinsMenu != nullptr) TheWinsMenu->Render(1);
    if (TheEscMenu != nullptr) TheEscMenu->Render(1);
    if (host != nullptr) {
      host->Render(WindowHost::kExitQuestion);
      host->Render(WindowHost::kMp3Player);
    }
    if (TheSaveMenu != nullptr) TheSaveMenu->Render(1);
    if (TheHelpMenu != nullptr) TheHelpMenu->Render(1);
    if (host != nullptr) host->RenderCursor();
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  }
  d->SetRenderState(D3DRS_LIGHTING, 0);
  // Drawn after the dimming, so the chat keeps its full brightness and lies over any open window.
  if (TheChat != nullptr) TheChat->Render(1);
  d->SetRenderState(D3DRS_LIGHTING, 1);
}

}  // namespace

// A session without a device counts as drawn: DrawFrame returns early and the result is true.
bool RenderGame() {
  // A text thrown while drawing is logged and reported, never let through
  // to the frame.
  try {
    DrawFrame();
    return true;
  } catch (const char* text) {
    LogLine("Game render fatal error");
    LogLine(text);
    return false;
  }
}

// The link is stopped before the objects go, so the network side is no longer running while they
// are deleted.
void FreeGame() {
  // A network game left by any other way than its exit phases (a session
  // that could not be rebuilt, the program's end) still ends its link here,
  // so no thread outlives the session.
  if (NetGameRunning()) StopNetGame();
  FreeGameForReset();
}

// Tolerates null in each pointer, so it works after a failed InitGame and when called twice. The
// device is forgotten last and not released, because the session only borrows it.
void FreeGameForReset() {
  SessionBuilt = 0;
  DeleteObject(TheEscMenu);
  DeleteObject(TheWinsMenu);
  DeleteObject(TheSaveMenu);
  DeleteObject(TheGameScreen);
  DeleteObject(TheHelpMenu);
  DeleteObject(TheChat);
  for (PhysObject** o : {&RoomObject2, &RoomObject1, &BackdropObject, &OpponentObject, &FireplaceObject}) {
    DeleteObject(*o);
  }
  if (BallObjects != nullptr) {
    // Deletes the balls one by one and then the array that held their pointers. BallCount must
    // still be the count the array was filled with, or balls beyond it would be leaked.
    for (int i = 0; i < BallCount && i < kMaxBalls; ++i) DeleteObject(BallObjects[i]);
    delete[] BallObjects;
    BallObjects = nullptr;
  }
  if (PocketMarkers != nullptr) {
    for (int i = 0; i < rules::kPocketCount; ++i) DeleteObject(PocketMarkers[i]);
    delete[] PocketMarkers;
    PocketMarkers = nullptr;
  }
  for (PhysObject** o : {&CueObject, &TableObject, &MarkObject, &CursorObject, &ArrowObject}) DeleteObject(*o);
  ReleaseBallTextures();
  DeleteObject(ThePowerIndicator);
  DeleteObject(TheCamera);
  DeleteObject(TheLights);
  DeleteObject(TheModelFile);
  // Collection stops and waiting events are dropped before the sound object is deleted.
  SessionWorld.CollectEvents = 0;
  SessionWorld.Events.clear();
  if (TheGameSound != nullptr) TheGameSound->ReleaseSounds();
  DeleteObject(TheGameSound);
  PhysWorld.Empty();
  // A Direct3D texture is reference counted, so it is released and not deleted; the null prevents
  // a second release.
  if (BallHighlightTexture != nullptr) BallHighlightTexture->Release();
  BallHighlightTexture = nullptr;
  FreeBallShadows();
  if (TheFire != nullptr) TheFire->Free();
  DeleteObject(TheFire);
  DeleteObject(TheHelpLabel);
  TheDevice = nullptr;
}

// The pointer refers to the string's own storage, so it should be read or copied before the next
// InitGame clears it.
const char* DeclinedGame() { return DeclinedGameReason.c_str(); }

const char* LastGameError() { return GameError.c_str(); }

// Stores the number without checking it or acting on it; the change takes effect when CurrentPhase
// is next read.
void RequestPhase(int32_t phase) { CurrentPhase = phase; }

int32_t GetCurrentPhase() { return CurrentPhase; }

}  // namespace game
