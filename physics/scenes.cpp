// Racks laid out as the rule modules lay them: a triangle of pitch 60 mm
// (2 mm gaps between 29 mm balls), rows sqrt(3)/2 pitches apart.

#include "physics/scenes.h"

#include <cmath>

#include "physics/table_catalog.h"

namespace game {

namespace {

constexpr int kPoolNineFoot = 1;
constexpr int kSnookerTenFoot = 7;
constexpr float kPitch = 60.0f;

// Rows of a triangle, ball numbers from the most negative x.
struct TriangleRow {
  int count;
  int32_t balls[5];
};

void LayTriangle(PhysicsScene& scene, float apexZ, const TriangleRow (&rows)[5]) {
  const double rowStep = static_cast<double>(kPitch / 2.0f) * std::sqrt(3.0);
  for (int n = 0; n < 5; ++n) {
    const float z = static_cast<float>(apexZ + n * rowStep);
    const float firstX = -kPitch / 2.0f * static_cast<float>(rows[n].count - 1);
    for (int k = 0; k < rows[n].count; ++k) {
      scene.Rack[rows[n].balls[k]] = Vec3{firstX + static_cast<float>(k) * kPitch, 0.0f, z};
    }
  }
}

}  // namespace

PhysicsScene::PhysicsScene(int tableType, float ballRadius)
    : Balls(std::make_unique<BallState[]>(kPhysicsBallRoom)) {
  rules::TableCatalog catalog;
  catalog.GetGeometry(tableType, &Table);
  World.Balls = Balls.get();
  World.Table = &Table;
  World.BallRadius = ballRadius;
}

void PhysicsScene::Rerack() {
  PlaceBalls(World, Rack, RackCount);
  World.PhaseTime = 0.0f;
}

void PhysicsScene::Strike() { StrikeBall(World, CueBall, CueVelocity, CueSpin); }

std::unique_ptr<PhysicsScene> MakeBreakScene() {
  auto scene = std::make_unique<PhysicsScene>(kPoolNineFoot, 29.0f);
  const float foot = scene->Table.HalfLength / 2.0f;
  const TriangleRow rows[5] = {
      {1, {15}}, {2, {13, 14}}, {3, {10, 11, 12}}, {4, {6, 7, 8, 9}}, {5, {1, 2, 3, 4, 5}}};
  LayTriangle(*scene, foot, rows);
  // A little off the centre line, as a real break is.
  scene->Rack[0] = Vec3{8.0f, 0.0f, -foot};
  scene->RackCount = 16;
  scene->CueVelocity = Vec3{0.0f, 0.0f, 6000.0f};
  scene->Rerack();
  return scene;
}

std::unique_ptr<PhysicsScene> MakeCutShotScene() {
  auto scene = std::make_unique<PhysicsScene>(kPoolNineFoot, 29.0f);
  const TableGeometry& t = scene->Table;
  const float r = scene->World.BallRadius;
  const Vec3 object{400.0f, 0.0f, 900.0f};
  // Contact position of the cue ball: two radii back from the object ball
  // along the line to the right foot corner pocket.
  const float px = t.PocketX[2] - object.x;
  const float pz = t.PocketZ[2] - object.z;
  const float pl = std::sqrt(px * px + pz * pz);
  const Vec3 contact{object.x - 2.0f * r * px / pl, 0.0f, object.z - 2.0f * r * pz / pl};
  const Vec3 cue{-200.0f, 0.0f, 500.0f};
  const float dx = contact.x - cue.x;
  const float dz = contact.z - cue.z;
  const float dl = std::sqrt(dx * dx + dz * dz);
  const float speed = 2500.0f;
  scene->Rack[0] = cue;
  scene->Rack[1] = object;
  scene->RackCount = 2;
  scene->CueVelocity = Vec3{speed * dx / dl, 0.0f, speed * dz / dl};
  scene->Rerack();
  return scene;
}

std::unique_ptr<PhysicsScene> MakeSnookerScene() {
  auto scene = std::make_unique<PhysicsScene>(kSnookerTenFoot, 29.0f);
  const TableGeometry& t = scene->Table;
  const float foot = t.HalfLength / 2.0f;
  const float baulk = 700.0f - t.HalfLength;
  const TriangleRow rows[5] = {
      {1, {4}}, {2, {5, 6}}, {3, {7, 15, 8}}, {4, {9, 14, 13, 10}}, {5, {2, 1, 12, 11, 3}}};
  LayTriangle(*scene, foot + kPitch, rows);
  const float lastRowZ = scene->Rack[2].z;
  scene->Rack[16] = Vec3{292.0f, 0.0f, baulk};
  scene->Rack[17] = Vec3{-292.0f, 0.0f, baulk};
  scene->Rack[18] = Vec3{0.0f, 0.0f, baulk};
  scene->Rack[19] = Vec3{0.0f, 0.0f, 0.0f};
  scene->Rack[20] = Vec3{0.0f, 0.0f, foot};
  scene->Rack[21] = Vec3{0.0f, 0.0f, (lastRowZ + 30.0f + t.HalfLength) / 2.0f};
  scene->Rack[0] = Vec3{60.0f, 0.0f, baulk - 90.0f};
  scene->RackCount = 22;
  // Past the blue on its right, into the right side of the reds.
  const float dx = 75.0f - 60.0f;
  const float dz = (foot + kPitch + 60.0f) - (baulk - 90.0f);
  const float dl = std::sqrt(dx * dx + dz * dz);
  scene->CueVelocity = Vec3{4500.0f * dx / dl, 0.0f, 4500.0f * dz / dl};
  scene->Rerack();
  return scene;
}

}  // namespace game
