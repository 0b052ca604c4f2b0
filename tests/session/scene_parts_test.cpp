// Parts of the table scene checked against values worked out by hand: rigid
// bodies and their collision triangles, the ball pictures and trace colours
// of each ball set, level-loading failures, the fire step and the shadow
// corners.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/rule_loader.h"
#include "game/effects.h"
#include "game/phys_object.h"
#include "scene/model_format.h"
#include "game/session_state.h"
#include "platform/d3d8/device.h"
#include "tests/session/session_fixture.h"

namespace session_test {
namespace {

namespace fs = std::filesystem;

// ---- Rigid bodies ----

D3DXVECTOR3 Diag(const D3DXMATRIX& m) { return D3DXVECTOR3(m.m[0][0], m.m[1][1], m.m[2][2]); }

void ExpectVec(const D3DXVECTOR3& got, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, x, tolerance);
  EXPECT_NEAR(got.y, y, tolerance);
  EXPECT_NEAR(got.z, z, tolerance);
}

TEST(RigidBody, MassAndInertiaWithTheirFloors) {
  game::RigidBody fresh(nullptr, &game::PhysWorld);
  EXPECT_EQ(fresh.InverseMass, 0.0f);
  EXPECT_EQ(fresh.Mass, 1e-30f);
  ExpectVec(Diag(fresh.Inertia), 1e-30f, 1e-30f, 1e-30f, 0.0f);

  const struct {
    float m;
    float mass, inverse;
  } masses[] = {{0.165f, 0.165f, 6.060606f},
                {0.0f, 0.0f, 1e-30f},
                {-2.0f, -2.0f, 1e-30f},
                {4.0f, 4.0f, 0.25f}};
  for (const auto& c : masses) {
    game::RigidBody b(nullptr, &game::PhysWorld);
    b.SetMass(c.m);
    EXPECT_FLOAT_EQ(b.Mass, c.mass) << c.m;
    EXPECT_FLOAT_EQ(b.InverseMass, c.inverse) << c.m;
  }
  const struct {
    float k;
    float inverse, mass;
  } inverses[] = {{0.0f, 0.0f, 1e-30f}, {4.0f, 4.0f, 0.25f}, {-1.0f, -1.0f, 1e-30f}};
  for (const auto& c : inverses) {
    game::RigidBody b(nullptr, &game::PhysWorld);
    b.SetInverseMass(c.k);
    EXPECT_FLOAT_EQ(b.InverseMass, c.inverse) << c.k;
    EXPECT_FLOAT_EQ(b.Mass, c.mass) << c.k;
  }

  game::RigidBody b(nullptr, &game::PhysWorld);
  b.SetInertia(2, 0, -1);
  ExpectVec(Diag(b.Inertia), 2, 0, -1);
  EXPECT_EQ(b.Inertia.m[3][3], 0.0f);
  ExpectVec(Diag(b.InverseInertia), 0.5f, 1e-30f, 1e-30f);
  b.SetInverseInertia(4, 0, 2);
  ExpectVec(Diag(b.InverseInertia), 4, 0, 2);
  EXPECT_EQ(b.InverseInertia.m[3][3], 1.0f);
  ExpectVec(Diag(b.Inertia), 0.25f, 1e-30f, 0.5f);
  EXPECT_EQ(b.Inertia.m[3][3], 1.0f);

  b.SetSleepThresholds(0.1f, 1.0f);
  EXPECT_FLOAT_EQ(b.SleepSpeedSq, 0.01f);
  EXPECT_FLOAT_EQ(b.SleepSpinSq, 0.017453292f * 0.017453292f);
}

TEST(RigidBody, ForcesAndIntegration) {
  game::PhysicsWorld damped;  // switch on: linear 1.0, angular 2.0
  game::PhysicsWorld plain;
  plain.ContactDamping = 0;
  const struct {
    const char* name;
    game::PhysicsWorld* world;
    int dynamic;
    D3DXVECTOR3 force, torque;
  } cases[] = {
      {"damping on", &damped, 1, {-1.0f, -1964.0f, -3.0f}, {-2.0f, 0, 0}},
      {"damping off", &plain, 1, {-0.002f, -1962.004f, -0.006f}, {-0.001f, 0, 0}},
      {"not dynamic", &damped, 0, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game::RigidBody b(nullptr, c.world);
    b.SetMass(2.0f);
    b.Dynamic = c.dynamic;
    b.Velocity = D3DXVECTOR3(1, 2, 3);
    b.AngularVelocity = D3DXVECTOR3(1, 0, 0);
    b.AccumulateForces();
    ExpectVec(b.Force, c.force.x, c.force.y, c.force.z, 1e-3f);
    ExpectVec(b.Torque, c.torque.x, c.torque.y, c.torque.z);
    EXPECT_EQ(b.ClearForces(), 0);
    ExpectVec(b.Force, 0, 0, 0, 0.0f);
  }
  // dt 0.5, inverse mass 0.5, force (2, 0, 0): velocity + (0.5, 0, 0);
  // then dt 2 moves it by twice the velocity. Frozen, nothing moves.
  for (int frozen : {0, 1}) {
    game::RigidBody b(nullptr, &damped);
    b.SetInverseMass(0.5f);
    b.Frozen = frozen;
    b.Force = D3DXVECTOR3(2, 0, 0);
    b.IntegrateVelocity(0.5f);
    ExpectVec(b.Velocity, frozen ? 0.0f : 0.5f, 0, 0);
    b.Velocity = D3DXVECTOR3(1, 0, 0);
    b.IntegratePosition(2.0f);
    ExpectVec(b.Position, frozen ? 0.0f : 2.0f, 0, 0);
    ExpectVec(b.Geometry.Position, frozen ? 0.0f : 2.0f, 0, 0);
  }
}

class BodyFromModel : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = platform::CreateHeadlessDevice(64, 64);
    ASSERT_NE(device_, nullptr);
    file_.SetDevice(device_);
  }
  void TearDown() override {
    if (device_) device_->Release();
  }
  // A model of the given triangles (three corners each), one plain material.
  std::string Model(const std::vector<D3DXVECTOR3>& corners) {
    game::ModelMesh mesh;
    mesh.SetName("body");
    for (const D3DXVECTOR3& c : corners) {
      game::ModelVertex v;
      v.x = c.x;
      v.y = c.y;
      v.z = c.z;
      mesh.vertices.push_back(v);
    }
    game::ModelMaterial material;
    material.triangleCount = static_cast<int32_t>(corners.size() / 3);
    mesh.materials.push_back(material);
    const fs::path path = fs::path(TARNVIK_TEST_TMP) / "body.eff";
    const auto bytes = game::WriteModel({mesh}, game::kModelTag3839);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  IDirect3DDevice8* device_ = nullptr;
  game::ModelFile file_;
};

TEST_F(BodyFromModel, TrianglesDegenerateOnesAndTheOrderOfSteps) {
  game::PhysObject object;
  EXPECT_FALSE(object.BuildBody(&game::PhysWorld, nullptr, nullptr));
  EXPECT_EQ(object.Body, nullptr);
  // A right triangle A (0,0,0), B (3,0,0), C (0,0,4), then three collinear
  // corners.
  const std::string name =
      Model({{0, 0, 0}, {3, 0, 0}, {0, 0, 4}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  ASSERT_TRUE(object.LoadModel(&file_, name.c_str()));
  EXPECT_FALSE(object.BuildBody(nullptr, nullptr, nullptr));
  const D3DXVECTOR3 at(10, 29, -50);
  ASSERT_TRUE(object.BuildBody(&game::PhysWorld, &at, nullptr));
  const game::BodyGeometry& g = object.Body->Geometry;
  ASSERT_EQ(g.TriangleCount, 2);
  const game::CollisionTriangle& right = g.Triangles[0];
  // Stored A, C, B; normal (C - A) x (B - A) = (0, 12, 0), normalised.
  ExpectVec(right.Corner[1], 0, 0, 4);
  ExpectVec(right.Corner[2], 3, 0, 0);
  ExpectVec(right.FaceNormal, 0, 1, 0);
  ExpectVec(right.Centre, 1, 0, 4.0f / 3.0f);
  // Circumradius of a right triangle: half the hypotenuse 5, plus 0.01.
  EXPECT_NEAR(right.Radius, 2.51f, 1e-4f);
  // Edge normal 0: (0,1,0) x (C - A) = (0,1,0) x (0,0,4) = (4,0,0) -> (1,0,0).
  ExpectVec(right.EdgeNormal[0], 1, 0, 0);
  const game::CollisionTriangle& flat = g.Triangles[1];
  EXPECT_EQ(flat.Radius, 0.0f);
  ExpectVec(flat.FaceNormal, 0, 0, 0, 0.0f);
  ExpectVec(object.Body->Position, 10, 29, -50);

  // Hidden, Draw draws nothing and still answers true.
  platform::DrawCounters before, after;
  ASSERT_TRUE(platform::GetDrawCounters(device_, &before));
  object.Visible = 0;
  EXPECT_TRUE(object.Draw(0));
  ASSERT_TRUE(platform::GetDrawCounters(device_, &after));
  EXPECT_EQ(after.drawCalls, before.drawCalls);
}

// ---- Ball pictures and trace colours by ball set ----

int32_t ballSet = 1;
int BallSet() { return ballSet; }

TEST(BallPictures, EveryBallSetGivesItsFilesAndColours) {
  const rules::RulePlugin saved = game::ActiveRulePlugin;
  game::ActiveRulePlugin.Game_GetTypeShar = BallSet;
  const struct {
    int set, ball;
    const char* file;
    int colour;  // -1: left as it was
    int dashed;
  } cases[] = {
      {0, 0, "ball00.jpg", 0, 0},  {0, 5, "ball28.jpg", 0, 0},   {0, 15, "ball38.jpg", 0, 0},
      {1, 0, "ball00.jpg", 0, 0},  {1, 3, "ball03.jpg", 3, 0},   {1, 8, "ball08.jpg", 8, 0},
      {1, 9, "ball09.jpg", 9, 1},  {1, 12, "ball12.jpg", 12, 1}, {2, 0, "ball00.jpg", 0, 0},
      {2, 7, "ball16.jpg", 16, 0}, {2, 16, "ball17.jpg", 17, 0}, {2, 21, "ball22.jpg", 22, 0},
      {3, 0, "ball00.jpg", 0, 0},  {3, 1, "ball23.jpg", 0, 0},   {3, 2, "ball16.jpg", 16, 0},
      {3, 3, "ball03.jpg", -1, 1}, {4, 0, "ball21.jpg", 21, 0},  {4, 5, "ball00.jpg", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.set) + "/" + std::to_string(c.ball));
    ballSet = c.set;
    game::BallState& ball = game::LiveBalls[c.ball];
    // A colour and dash to see whether they are left alone.
    ball.TraceColour = rules::Rgba{0.5f, 0.25f, 0.125f, 1.0f};
    ball.DashedTrace = 1;
    char path[64] = {};
    game::GetBallTexture(c.ball, path, sizeof path);
    EXPECT_EQ(std::string(path), std::string("Data\\Textures\\GAME\\Balls\\") + c.file);
    game::BallState reference;
    const rules::Rgba want =
        c.colour < 0 ? rules::Rgba{0.5f, 0.25f, 0.125f, 1.0f} : reference.GetTraceColour(c.colour);
    EXPECT_EQ(std::memcmp(&ball.TraceColour, &want, sizeof want), 0);
    EXPECT_EQ(ball.DashedTrace, c.dashed);
  }
  game::ActiveRulePlugin = saved;
}

// ---- Level-loading failures ----

float badRadius = 30.0f;
float BadRadius() { return badRadius; }

class LevelFailures : public SessionTest {};

TEST_F(LevelFailures, ABallRadiusWithoutAModelFailsWithItsText) {
  rules::RulePlugin* module = nullptr;
  for (int i = 0; i < core::RulePluginCount; ++i) {
    if (core::RulePluginGameName(core::RulePluginTable[i]).find("nineball") != std::string::npos)
      module = &core::RulePluginTable[i];
  }
  ASSERT_NE(module, nullptr);
  const rules::RulePlugin saved = *module;
  const struct {
    float radius;
    bool loads;
  } cases[] = {{30.0f, false}, {28.5f, false}, {29.0f, true}, {29.9f, true}, {34.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    badRadius = c.radius;
    module->Game_GetRadius = BadRadius;
    testing::internal::CaptureStderr();
    GameSettings s;
    s.game = "nineball";
    const bool started = Start(s);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(started, c.loads);
    if (!c.loads) {
      EXPECT_NE(log.find("Shar load failed"), std::string::npos) << log;
    }
    game::FreeGame();
  }
  *module = saved;
}

// ---- Fire ----

constexpr int kN = 52;

struct FireImages {
  std::vector<uint32_t> f = std::vector<uint32_t>(kN * kN, 0);
  std::vector<uint32_t> out = std::vector<uint32_t>(kN * kN, 0);
  uint32_t random = 0;
  int Value(int row, int column) const { return static_cast<int>(f[row * kN + column] & 0xFF); }
  void Step() { game::FireStep(f.data(), out.data(), kN, &random); }
};

TEST(FireStep, TheFirstStepOfAFreshFire) {
  FireImages fire;
  fire.Step();
  // The bar: columns 52/2 - 8 = 18 to 52/2 + 7 = 33 of row 2.
  int lit = 0;
  for (int i = 0; i < kN * kN; ++i) {
    const int row = i / kN, column = i % kN;
    const uint32_t p = fire.f[i];
    EXPECT_EQ(p, (p & 0xFF) * 0x01010101u) << i << ": the same grey in all four bytes";
    const int v = static_cast<int>(p & 0xFF);
    if (v == 0) continue;
    ++lit;
    const bool bar = row == 2 && column >= 18 && column <= 33;
    if (bar) continue;
    // Anything else was reached by a spark: one below a lit value, never
    // from a value of 10 or less, never above row 1.
    EXPECT_GE(row, 1) << i;
    EXPECT_GE(v, 10) << i;
    EXPECT_LE(v, 254) << i;
  }
  // Row 0 is never lit and the bar's pixels are all lit.
  for (int column = 0; column < kN; ++column) EXPECT_EQ(fire.Value(0, column), 0);
  for (int column = 18; column <= 33; ++column) EXPECT_GE(fire.Value(2, column), 10);
  EXPECT_GE(lit, 16);
  // Without sparks the bar alone would be lit: row 1 and rows 3 on hold
  // only values one below some lit pixel of the spread pattern above them.
  for (int i = 3 * kN; i < kN * kN; ++i) {
    const int v = fire.Value(i / kN, i % kN);
    if (v == 0) continue;
    bool fromAbove = false;
    for (int from : {i - kN, i - 2 * kN, i + 1, i - 1}) {
      if (from >= 0 && from < kN * kN && fire.Value(from / kN, from % kN) >= v) fromAbove = true;
    }
    EXPECT_TRUE(fromAbove) << "pixel " << i << " value " << v;
  }
}

TEST(FireStep, SparksLowerByOneAndTensNoLongerSpread) {
  // A band of 11s far below the bar, rows 30 and 31: one step from a fresh
  // random state. A spark there writes 10 to its pixel and to the pixels
  // one left, one right, one up, one down and two down; nothing else can
  // come of an 11.
  FireImages fire;
  for (int i = 30 * kN; i < 32 * kN; ++i) fire.f[i] = 11 * 0x01010101u;
  fire.Step();
  int tens = 0;
  for (int row = 27; row <= 35; ++row) {
    for (int column = 0; column < kN; ++column) {
      const int v = fire.Value(row, column);
      const bool band = row == 30 || row == 31;
      if (v == 10) ++tens;
      if (band) {
        EXPECT_TRUE(v == 10 || v == 11) << row << "," << column << ": " << v;
      } else if (row >= 29 && row <= 33) {
        EXPECT_TRUE(v == 0 || v == 10) << row << "," << column << ": " << v;
      } else {
        EXPECT_EQ(v, 0) << row << "," << column;
      }
    }
  }
  EXPECT_GT(tens, 0);

  // Tens never spread: a plus of 10s stays as it is, and its blur is
  // (sum >> 4) x 3 of each pixel and its four neighbours.
  FireImages plus;
  const int p = 30 * kN + 20;
  const int pattern[] = {p, p - kN, p + kN, p + 2 * kN, p - 1, p + 1};
  for (int i : pattern) plus.f[i] = 10 * 0x01010101u;
  plus.Step();
  for (int i : pattern) EXPECT_EQ(plus.Value(i / kN, i % kN), 10) << i - p;
  for (int i : {p - 2, p + 2, p - 2 * kN, p + 3 * kN, p + kN + 1})
    EXPECT_EQ(plus.Value(i / kN, i % kN), 0) << i - p;
  const struct {
    int offset;
    uint32_t value;
  } blurred[] = {
      {0, 9},           // 10 x 5 = 50 -> 3 -> 9
      {kN, 3},          // 10 + 10 + 10 = 30 -> 1 -> 3
      {2 * kN, 3},      // 10 + 10 = 20 -> 1 -> 3
      {-1, 3},          // 10 + 10
      {-kN - 1, 3},     // p - N and p - 1
      {3 * kN, 0},      // 10 alone -> 0
      {-2 * kN, 0},     // p - N alone
      {3 * kN + 1, 0},  // nothing
  };
  for (const auto& b : blurred)
    EXPECT_EQ(plus.out[p + b.offset], b.value * 0x01010101u) << b.offset;
}

// ---- Shadow corners ----

TEST(ShadowCorners, ProjectedFromEachLightOntoTheBed) {
  // Worked by hand from the light, the ball and its radius: the corner
  // square across the light's direction at the ball's near point, each
  // corner projected from the light onto y = 0, then raised to
  // P.y - r + lift.
  const struct {
    const char* name;
    D3DXVECTOR3 ball;
    float radius;
    D3DXVECTOR3 light;
    float lift;
    float corners[4][3];
  } cases[] = {
      {"straight below the centre light: the fixed axes",
       {0, 29, 0},
       29,
       {0, 1800, 0},
       3,
       {{29.9656f, 3, 29.9656f},
        {-29.9656f, 3, 29.9656f},
        {29.9656f, 3, -29.9656f},
        {-29.9656f, 3, -29.9656f}}},
      {"off to the side of light 0",
       {300, 29, 500},
       29,
       {0, 1800, 1000},
       1,
       {{295.4070f, 1, 449.1568f},
        {347.0231f, 1, 480.1265f},
        {263.2377f, 1, 503.3777f},
        {314.3196f, 1, 534.0268f}}},
      {"a larger ball under light 1",
       {-400, 34, -900},
       34,
       {0, 1800, -1000},
       2,
       {{-434.4384f, 2, -854.8236f},
        {-451.6463f, 2, -923.6552f},
        {-364.1461f, 2, -872.7215f},
        {-381.2011f, 2, -940.9417f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXVECTOR3 got[4];
    game::ShadowCorners(c.ball, c.radius, c.light, c.lift, got);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(got[k].x, c.corners[k][0], 0.02f) << k;
      EXPECT_NEAR(got[k].y, c.corners[k][1], 1e-4f) << k;
      EXPECT_NEAR(got[k].z, c.corners[k][2], 0.02f) << k;
    }
  }
}

}  // namespace
}  // namespace session_test
