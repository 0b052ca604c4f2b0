// Level loading: players, table, balls and the scene objects of a session.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/globals.h"
#include "core/config_record.h"
#include "game/session_state.h"
#include "outside/brintor/brintor.h"
#include "physics/table_catalog.h"

namespace game {

namespace {

constexpr float kBallMass = 0.165f;

void LogLine(const std::string& text) {
  if (core::UtilityUnit != nullptr) {
    core::UtilityUnit->LogText(text.c_str());
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

void ReadSettings(core::ConfigRecord* record) {
  record->LoadOrDefaults(core::FixedString("Player1"), core::FixedString("Player2"));
}

// The slot is a reference, so the new object is already in it when loading fails; the next call
// for that slot deletes it. The thrown text is caught in LoadGameLevel.
PhysObject* LoadObject(PhysObject*& slot, const char* model, const char* failure) {
  delete slot;
  slot = new PhysObject();
  if (!slot->LoadModel(TheModelFile, model)) throw failure;
  return slot;
}

int LoadPlayers() {
  core::ConfigRecord settings;
  ReadSettings(&settings);
  // Computer opponents get negative ids: stored levels 1, 2 and 3 become -3, -2 and -1. A human
  // opponent gets 2.
  OpponentId = settings.ComputerPlays == 1 ? settings.ComputerLevel - 4 : 2;
  // A stored level outside 1..3 would make player B a human with a
  // negative id; the easiest level stands in.
  if (settings.ComputerPlays == 1 && (OpponentId < -3 || OpponentId > -1)) OpponentId = -1;
  // Comes after the computer setting, so a network game overrides it with id 0.
  if (IsNetworkGame) OpponentId = 0;
  TheMatch.IdA = PlayerId;
  TheMatch.IdB = OpponentId;
  TheMatch.Fouls[0] = TheMatch.Fouls[1] = 0;
  TheMatch.Score[0] = TheMatch.Score[1] = 0;
  TheMatch.Frames[0] = TheMatch.Frames[1] = 0;
  TheMatch.FramesToWin = FramesSetting;
  TheMatch.TargetScore = PointsSetting;
  rules::SetPlayerName(TheMatch.NameA, settings.NamePlayer1.CStr());
  rules::SetPlayerName(TheMatch.NameB, settings.NamePlayer2.CStr());
  if (IsNetworkGame) {
    // The local player is always A: each side sees its own name first.
    const bool host = NetRole == 1;
    // On the host A takes NameNetHost and B NameNetJoiner; on the joining side the two are
    // swapped.
    rules::SetPlayerName(TheMatch.NameA, (host ? settings.NameNetHost : settings.NameNetJoiner).CStr());
    rules::SetPlayerName(TheMatch.NameB, (host ? settings.NameNetJoiner : settings.NameNetHost).CStr());
  }
  return 1;
}

int LoadTable() {
  delete TableObject;
  TableObject = new PhysObject();
  core::ConfigRecord settings;
  ReadSettings(&settings);
  TableType = settings.TableType;
  const rules::TableCatalog catalog;
  char name[rules::kModelNameBytes] = {};
  if (!catalog.GetModelName(TableType, name, sizeof(name))) return 0;
  if (!TableObject->LoadModel(TheModelFile, name)) return 0;
  Place(TableObject, D3DXVECTOR3(0, -800, 0), D3DXVECTOR3(0, 0, 1));
  // Fills the global table in place. SessionWorld points at that same global, so a later load
  // changes what it sees without a new pointer.
  if (!catalog.GetGeometry(TableType, &TheTable)) return 0;
  D3DMATERIAL8 cloth{};
  // Opaque: the device lights a cloth of alpha 0.1 nearly white.
  cloth.Diffuse = {29 / 255.0f, 75 / 255.0f, 29 / 255.0f, 1.0f};
  cloth.Ambient = cloth.Diffuse;
  cloth.Specular = {200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1.0f};
  cloth.Power = 40.0f;
  if (TableObject->materialCount > 0) {
    TableObject->SetMaterial(0, &cloth);
  }
  SessionWorld.Table = &TheTable;
  return 1;
}

int LoadBalls() {
  BallRadius = ActiveRulePlugin.Game_GetRadius();
  // The radius is cut to a whole number to choose the model, so 34.0 and 34.9 both take
  // Ball34.EFF. A non-finite radius counts as 0, since converting it to int is undefined.
  const int whole = std::isfinite(BallRadius) ? static_cast<int>(BallRadius) : 0;
  const char* model = whole == 34 ? "Ball34.EFF" : whole == 27 ? "Ball27.EFF" : whole == 29 ? "Ball29.EFF" : "";
  // The ball count sizes every ball array: a module's answer is checked first.
  const int count = ActiveRulePlugin.Game_GetCountShar();
  if (count < 1 || count > kMaxBalls) {
    // The detailed reason is kept in DeclinedGameReason, while the short thrown text goes to the
    // log.
    DeclinedGameReason = "the rule module asks for " + std::to_string(count) + " balls; 1 to " +
                         std::to_string(kMaxBalls) + " can be played";
    throw "Balls load failed";
  }
  // The old array is freed by the old BallCount, so this must run before BallCount takes the new
  // value.
  if (BallObjects != nullptr) {
    for (int i = 0; i < BallCount && i < kMaxBalls; ++i) delete BallObjects[i];
    delete[] BallObjects;
  }
  BallCount = count;
  // The parentheses null every entry: if a load throws halfway, the unfilled ones can still be
  // deleted by the next load.
  BallObjects = new PhysObject*[BallCount]();
  SessionWorld.Balls = LiveBalls;
  SessionWorld.BallCount = BallCount;
  SessionWorld.BallRadius = BallRadius;
  // Bodies are built in a row along z, 10 apart: ball 0 at -50, ball 5 at 0. The start positions
  // are set only after every body exists.
  float z = -50.0f;
  for (int i = 0; i < BallCount; ++i, z += 10.0f) {
    BallObjects[i] = new PhysObject();
    if (!BallObjects[i]->LoadModel(TheModelFile, model)) throw "Shar load failed";
    BallObjects[i]->sphere = 1;
    // Coarser forms for while the ball is small on screen, where the file has them.
    for (int k = 1; k < TheModelFile->MeshCount(); ++k) TheModelFile->ParseDetail(BallObjects[i], k);
    const D3DXVECTOR3 at(10.0f, BallRadius, z);
    if (!BallObjects[i]->BuildBody(&PhysWorld, &at, nullptr)) throw "Init physics failed";
    BallObjects[i]->SetBodyParams(0, 1, kBallMass, 1, 1, 1, 0.9f, 0.9f);
    // The drawn turn of each ball starts as its body's; a zero matrix
    // would draw nothing.
    std::memcpy(LiveBalls[i].Orientation, static_cast<const float*>(BallObjects[i]->Body->Orientation),
                sizeof(LiveBalls[i].Orientation));
  }
  SetStartPos();
  if (BallsFromRules() != 0) {
    DeclinedGameReason = "the rule module racks a ball outside the table";
    throw "Balls load failed";
  }
  // A second pass after racking, so that each ball starts at rest and its drawn turn matches its
  // body as it is now.
  for (int i = 0; i < BallCount; ++i) {
    LiveBalls[i].Velocity = rules::Vec3{0, 0, 0};
    LiveBalls[i].Spin = rules::Vec3{0, 0, 0};
    std::memcpy(LiveBalls[i].Orientation, static_cast<const float*>(BallObjects[i]->Body->Orientation),
                sizeof(LiveBalls[i].Orientation));
  }
  for (int i = 0; i < BallCount; ++i) {
    char path[64];
    // This also sets the ball's trace colour, so it must run even when there is no device to load
    // a picture with.
    GetBallTexture(i, path, sizeof(path));
    IDirect3DTexture8* texture = nullptr;
    // A picture that cannot be loaded does not fail the level; the ball keeps the material its
    // model came with.
    if (TheDevice != nullptr && SUCCEEDED(D3DXCreateTextureFromFileA(TheDevice, path, &texture)) &&
        BallObjects[i]->materialCount > 0) {
      // The session owns the picture; the material only points at it.
      BallObjects[i]->materials[0].texture.Set(texture);
      BallTextures()[i] = texture;
    } else if (texture != nullptr) {
      // The picture loaded but the model has no material to carry it, so the reference is given
      // back at once.
      texture->Release();
    }
  }
  BallsToRules();
  return 1;
}

}  // namespace

// The ball's picture and trace colour by the module's ball set.
void GetBallTexture(int a, char* path, size_t size) {
  // A module without Game_GetTypeShar counts as set 1, which takes the default branch below.
  const int set =
      ActiveRulePlugin.Game_GetTypeShar != nullptr ? ActiveRulePlugin.Game_GetTypeShar() : 1;
  BallState& ball = LiveBalls[a];
  int colour = 0;
  bool dashed = false;
  int file = 0;
  bool keepColour = false;
  switch (set) {
    case 0:
      // Ball 1 takes picture 24 and ball 15 picture 38; the trace colour index stays 0 for the
      // whole set.
      file = a == 0 ? 0 : a + 23;
      break;
    case 2:
      if (a == 0) {
        // Balls 1 to 15 share picture 16. From 16 on the number is shifted by one, so ball 16
        // takes picture 17 and no later ball repeats 16.
        file = 0;
      } else if (a <= 15) {
        file = 16;
        colour = 16;
      } else {
        file = a + 1;
        colour = a + 1;
      }
      break;
    case 3:
      if (a == 0) {
        file = 0;
      } else if (a == 1) {
        file = 23;
      } else if (a == 2) {
        file = 16;
        colour = 16;
      } else {
        file = a;
        // Balls from 3 up take the picture of their own number and leave TraceColour and
        // DashedTrace as they were.
        keepColour = true;
      }
      break;
    case 4:
      file = a == 0 ? 21 : 0;
      colour = a == 0 ? 21 : 0;
      break;
    default:
      file = a;
      colour = a;
      // Ball 8 still has a solid trace; ball 9 is the first dashed one.
      dashed = a > 8;
      break;
  }
  // The number is padded to two digits, so file 5 becomes ball05.jpg.
  std::snprintf(path, size, "Data\\Textures\\GAME\\Balls\\ball%02d.jpg", file);
  if (!keepColour) {
    ball.TraceColour = ball.GetTraceColour(colour);
    ball.DashedTrace = dashed ? 1 : 0;
  }
}

IDirect3DTexture8** BallTextures() {
  static IDirect3DTexture8* textures[kMaxBalls] = {};
  return textures;
}

void ReleaseBallTextures() {
  // Runs over all kMaxBalls slots, not BallCount, and nulls each one, so it does not depend on the
  // current ball count and may be called twice.
  for (int i = 0; i < kMaxBalls; ++i) {
    if (BallTextures()[i] != nullptr) BallTextures()[i]->Release();
    BallTextures()[i] = nullptr;
  }
}

// The order matters: the pocket markers need the table and the ball radius, and the cue and marks
// are placed at ball 0, so they need the racked balls. On failure the objects loaded so far stay
// in their globals, to be replaced by the next load.
int LoadGameLevel(int) {
  try {
    if (!LoadPlayers()) throw "Players load failed";
    if (!LoadTable()) throw "Table load failed";
    // Must come before LoadBalls, which writes new pictures into the same slots and would lose the
    // old references.
    ReleaseBallTextures();
    if (!LoadBalls()) throw "Balls load failed";
    if (PocketMarkers != nullptr) {
      for (int i = 0; i < rules::kPocketCount; ++i) delete PocketMarkers[i];
      delete[] PocketMarkers;
    }
    PocketMarkers = new PhysObject*[rules::kPocketCount]();
    for (int i = 0; i < rules::kPocketCount; ++i) {
      LoadObject(PocketMarkers[i], "inluz001.eff", "SharInLusa load failed");
      // Each marker stands over its pocket at a height of eight ball radii: 272 for a radius of
      // 34.
      Place(PocketMarkers[i], D3DXVECTOR3(TheTable.PocketX[i], 8.0f * BallRadius, TheTable.PocketZ[i]),
            D3DXVECTOR3(0, 0, 1));
      PocketMarkers[i]->SyncFromBody();
      PocketOccupied[i] = 0;
    }
    const rules::Vec3& first = LiveBalls[0].Position;
    const D3DXVECTOR3 ball0(first.x, first.y, first.z);
    LoadObject(CueObject, "cue001.eff", "Kiy load failed");
    // Ahead along z and about 17 degrees down, since atan(0.3) is 16.7 degrees.
    D3DXVECTOR3 cueDir(0, -0.3f, 1);
    D3DXVec3Normalize(&cueDir, &cueDir);
    Place(CueObject, ball0, cueDir);
    AimTimer = 0.0f;
    PreviewDone = 0;
    PreviewRunning = 0;
    D3DXVECTOR3 markDir(-1, -1, 0);
    D3DXVec3Normalize(&markDir, &markDir);
    LoadObject(MarkObject, "Metka001.EFF", "Metka load failed");
    Place(MarkObject, ball0, markDir);
    LoadObject(CursorObject, "cursor001.EFF", "Ukaz load failed");
    Place(CursorObject, ball0, markDir);
    LoadObject(ArrowObject, "arrow001.EFF", "Ukaz load failed");
    const D3DXVECTOR3 below(0, -800, 0), ahead(0, 0, 1);
    // Room, backdrop, opponent and fireplace get the same origin and heading as the table in
    // LoadTable, so their models line up with it only while both places use -800.
    Place(LoadObject(RoomObject2, "Room2.qvm", "Room load failed"), below, ahead);
    Place(LoadObject(RoomObject1, "Room1.qvm", "Room load failed"), below, ahead);
    Place(LoadObject(BackdropObject, "Fon001.eff", "Fon load failed"), below, ahead);
    Place(LoadObject(OpponentObject, "Opp001.eff", "Opp load failed"), below, ahead);
    Place(LoadObject(FireplaceObject, "Kamin001.eff", "Kamin load failed"), below, ahead);
    return 1;
  } catch (const char* text) {
    LogLine(text);
    return 0;
  }
}

}  // namespace game
