/*
 * Steps rigid bodies through time and carries their pose into the meshes that are drawn.
 * PhysObject::BuildBody turns a loaded mesh into a RigidBody with collision triangles, and
 * SetBodyParams then gives it mass and inertia. A time step runs AccumulateForces,
 * IntegrateVelocity, IntegratePosition and ClearForces, and SyncFromBody afterwards copies the
 * result to the mesh. The pose is held twice, in the body and in its geometry, so code that moves
 * a body must update both, as SetPose does.
 */
#include "game/phys_object.h"

#include <cmath>
#include <cstring>

namespace game {

PhysicsWorld PhysWorld;

namespace {

// Y points up; 981 is standard gravity when lengths are in centimetres.
const D3DXVECTOR3 kGravity(0.0f, -981.0f, 0.0f);

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

D3DXMATRIX Diagonal(float a, float b, float c, float d) {
  D3DXMATRIX m;
  m.m[0][0] = a;
  m.m[1][1] = b;
  m.m[2][2] = c;
  m.m[3][3] = d;
  return m;
}

// Zero and negative values give 1e-30 instead of a division by zero: 2 becomes 0.5, 0 becomes
// 1e-30.
float InverseOrTiny(float v) { return v > 0.0f ? 1.0f / v : 1e-30f; }

// Rows of the upper 3x3 made unit length and at right angles again.
void Orthonormalize(D3DXMATRIX* m) {
  D3DXVECTOR3 x(m->m[0][0], m->m[0][1], m->m[0][2]);
  D3DXVECTOR3 y(m->m[1][0], m->m[1][1], m->m[1][2]);
  D3DXVECTOR3 z;
  D3DXVec3Normalize(&x, &x);
  // Row x keeps its direction and y only fixes the plane, so the drift is pushed into y and z.
  // With x (1,0,0) and y (0.1,1,0), z becomes (0,0,1) and y becomes (0,1,0).
  D3DXVec3Cross(&z, &x, &y);
  D3DXVec3Normalize(&z, &z);
  D3DXVec3Cross(&y, &z, &x);
  D3DXVec3Normalize(&y, &y);
  const D3DXVECTOR3 rows[3] = {x, y, z};
  for (int r = 0; r < 3; ++r) {
    m->m[r][0] = rows[r].x;
    m->m[r][1] = rows[r].y;
    m->m[r][2] = rows[r].z;
  }
}

}  // namespace

void CollisionTriangle::Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

// Corner and FaceNormal must be set first. The modulo closes the loop, so edge 2 runs from corner
// 2 back to corner 0. For corners (0,0,0), (1,0,0), (0,1,0) and normal (0,0,1), edge 0 gives
// (0,1,0), which points into the triangle.
void CollisionTriangle::ComputeEdgeNormals() {
  for (int k = 0; k < 3; ++k) {
    const D3DXVECTOR3 edge = Corner[(k + 1) % 3] - Corner[k];
    D3DXVECTOR3 n;
    D3DXVec3Cross(&n, &FaceNormal, &edge);
    D3DXVec3Normalize(&EdgeNormal[k], &n);
  }
}

BodyGeometry::BodyGeometry() : Orientation(Identity()), OrientationT(Identity()) {}

BodyGeometry::~BodyGeometry() { delete[] Triangles; }

void BodyGeometry::Set(RigidBody* owner, const D3DXVECTOR3& position, const D3DXVECTOR3& halfExtents,
                       const D3DXMATRIX& matrix) {
  Owner = owner;
  HalfExtents = halfExtents;
  Position = position;
  SetOrientation(matrix);
  // The extents do not yield a radius here; BuildBody stores one after this call, and an earlier
  // value would be lost.
  Radius = 0.0f;
}

void BodyGeometry::SetPosition(const D3DXVECTOR3& position) { Position = position; }

void BodyGeometry::SetOrientation(const D3DXMATRIX& matrix) {
  Orientation = matrix;
  D3DXMatrixTranspose(&OrientationT, &matrix);
}

// Members initialise in declaration order, so Inertia and InverseInertia must stay declared ahead
// of the world tensors that copy them. InverseMass starts at zero, so forces do not change the
// velocity until a mass is set.
RigidBody::RigidBody(PhysObject* owner, PhysicsWorld* settings)
    : Settings(settings),
      Owner(owner),
      Orientation(Identity()),
      OrientationT(Identity()),
      Inertia(Diagonal(1e-30f, 1e-30f, 1e-30f, 1.0f)),
      WorldInertia(Inertia),
      InverseInertia(Diagonal(0, 0, 0, 1.0f)),
      WorldInverseInertia(InverseInertia) {
  SetSleepThresholds(0.1f, 1.0f);
}

void RigidBody::SetMass(float m) {
  Mass = m;
  InverseMass = InverseOrTiny(m);
}

void RigidBody::SetInverseMass(float k) {
  InverseMass = k;
  Mass = InverseOrTiny(k);
}

void RigidBody::SetInertia(float a, float b, float c) {
  Inertia = Diagonal(a, b, c, 0.0f);
  InverseInertia = Diagonal(InverseOrTiny(a), InverseOrTiny(b), InverseOrTiny(c), 0.0f);
  UpdateWorldTensors();
}

void RigidBody::SetInverseInertia(float a, float b, float c) {
  InverseInertia = Diagonal(a, b, c, 1.0f);
  Inertia = Diagonal(InverseOrTiny(a), InverseOrTiny(b), InverseOrTiny(c), 1.0f);
  UpdateWorldTensors();
}

void RigidBody::SetSleepThresholds(float speed, float degrees) {
  // Kept as squares, to match squared lengths: 0.1 and 1 degree give 0.01 and about 0.000305.
  SleepSpeedSq = speed * speed;
  const float radians = degrees * 0.017453292f;
  SleepSpinSq = radians * radians;
}

// Reads both Orientation and OrientationT, so the transpose must be refreshed before this is
// called.
void RigidBody::UpdateWorldTensors() {
  D3DXMATRIX t;
  D3DXMatrixMultiply(&t, &Orientation, &Inertia);
  D3DXMatrixMultiply(&WorldInertia, &t, &OrientationT);
  D3DXMatrixMultiply(&t, &Orientation, &InverseInertia);
  D3DXMatrixMultiply(&WorldInverseInertia, &t, &OrientationT);
}

void RigidBody::SetPose(const D3DXVECTOR3& position, const D3DXMATRIX& orientation) {
  Position = position;
  Orientation = orientation;
  D3DXMatrixTranspose(&OrientationT, &orientation);
  UpdateWorldTensors();
  Geometry.SetPosition(position);
  Geometry.SetOrientation(orientation);
}

void RigidBody::AccumulateForces() {
  // Scaled by mass here and by InverseMass in IntegrateVelocity, so the fall does not depend on
  // the mass: mass 2 gets a force of -1962 and still accelerates at -981.
  if (Dynamic) Force += Mass * kGravity;
  if (!Dynamic) return;
  // Null settings or a zero ContactDamping select the weak built-in factors instead of the
  // world's.
  const bool damping = Settings != nullptr && Settings->ContactDamping != 0;
  const float linear = damping ? Settings->LinearDamping : 0.002f;
  const float angular = damping ? Settings->AngularDamping : 0.001f;
  Force -= linear * Velocity;
  Torque -= angular * AngularVelocity;
}

int RigidBody::ClearForces() {
  Force = D3DXVECTOR3();
  Torque = D3DXVECTOR3();
  return 0;
}

void RigidBody::IntegrateVelocity(float dt) {
  if (!Dynamic || Frozen) return;
  Velocity += (dt * InverseMass) * Force;
  D3DXVECTOR3 t = dt * Torque;
  D3DXVECTOR3 w;
  // TransformNormal uses only the upper 3x3, so the fourth diagonal entry of the tensor has no
  // effect.
  D3DXVec3TransformNormal(&w, &t, &WorldInverseInertia);
  AngularVelocity += w;
}

void RigidBody::IntegratePosition(float dt) {
  if (Dynamic && !Frozen) {
    Position += dt * Velocity;
    const D3DXVECTOR3& w = AngularVelocity;
    D3DXMATRIX skew = Diagonal(0, 0, 0, 1.0f);
    skew.m[0][1] = -w.z;
    skew.m[0][2] = w.y;
    skew.m[1][0] = w.z;
    skew.m[1][2] = -w.x;
    skew.m[2][0] = -w.y;
    skew.m[2][1] = w.x;
    D3DXMATRIX change;
    // A first-order step: the change is the orientation times the cross-product matrix of the
    // spin. Adding it stretches and skews the rows a little, hence the Orthonormalize before the
    // transpose and tensors are derived.
    D3DXMatrixMultiply(&change, &Orientation, &skew);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) Orientation.m[r][c] += dt * change.m[r][c];
    }
    Orthonormalize(&Orientation);
    D3DXMatrixTranspose(&OrientationT, &Orientation);
    UpdateWorldTensors();
  }
  // Done for static and frozen bodies too, so the geometry follows a Position written directly.
  Geometry.SetPosition(Position);
  Geometry.SetOrientation(Orientation);
}

PhysObject::~PhysObject() { delete Body; }

bool PhysObject::LoadModel(ModelFile* file, const char* name) {
  if (file == nullptr || name == nullptr || name[0] == '\0') return false;
  if (!file->Load(name) || !file->ParseMesh(this, 0)) return false;
  Loaded = 1;
  return true;
}

bool PhysObject::BuildBody(PhysicsWorld* settings, const D3DXVECTOR3* position, const D3DXMATRIX* matrix) {
  if (settings == nullptr || !Loaded) return false;
  // Pointers to the old body or its geometry die here, and its parameters go with it, so
  // SetBodyParams must be called again after a rebuild.
  delete Body;
  Body = new RigidBody(this, settings);
  BodyGeometry& g = Body->Geometry;
  delete[] g.Triangles;
  g.Triangles = nullptr;
  g.TriangleCount = 0;
  const std::vector<D3DXVECTOR3> corners = TriangleCorners();
  if (!corners.empty()) {
    const int count = static_cast<int>(corners.size() / 3);
    g.Triangles = new CollisionTriangle[count];
    g.TriangleCount = count;
    for (int t = 0; t < count; ++t) {
      auto vertex = [&](int k) { return corners[static_cast<size_t>(3 * t + k)]; };
      const D3DXVECTOR3 a = vertex(0), b = vertex(1), c = vertex(2);
      CollisionTriangle& tri = g.Triangles[t];
      tri.Clear();
      tri.Corner[0] = a;
      // The second and third corners are swapped, which reverses the winding and turns FaceNormal
      // to the opposite side from the mesh order a, b, c.
      tri.Corner[1] = c;
      tri.Corner[2] = b;
      D3DXVECTOR3 e1 = tri.Corner[1] - tri.Corner[0], e2 = tri.Corner[2] - tri.Corner[0], n;
      D3DXVec3Cross(&n, &e1, &e2);
      D3DXVec3Normalize(&tri.FaceNormal, &n);
      tri.ComputeEdgeNormals();
      tri.Centre = (a + b + c) * (1.0f / 3.0f);
      D3DXVECTOR3 ab = b - a, bc = c - b, ca = a - c, cr;
      D3DXVECTOR3 ca2 = c - a, ba = b - a;
      D3DXVec3Cross(&cr, &ca2, &ba);
      const float area2 = D3DXVec3Length(&cr);
      // Radius of the circle through the corners, the product of the sides over four times the
      // area, plus a 0.01 margin. Sides 3, 4, 5 have area2 12, so 60 / 24 + 0.01 = 2.51. A
      // triangle without area gets 0.
      tri.Radius = area2 > 0.0f ? D3DXVec3Length(&ab) * D3DXVec3Length(&bc) * D3DXVec3Length(&ca) / (2.0f * area2) + 0.01f
                                : 0.0f;
    }
  }
  const D3DXVECTOR3 p = position != nullptr ? *position : D3DXVECTOR3();
  const D3DXMATRIX m = matrix != nullptr ? *matrix : world;
  Body->SetPose(p, m);
  const D3DXVECTOR3 half = (boundsMax - boundsMin) * 0.5f;
  g.Set(Body, p, half, m);
  float radius = 0.0f;
  GetBounds(nullptr, &radius);
  g.Radius = radius;
  return true;
}

void PhysObject::SetBodyParams(int32_t materialId, int32_t dynamic, float mass, float a, float b, float c, float k1,
                               float k2) {
  // Without a body the values are dropped, so BuildBody has to succeed first.
  if (Body == nullptr) return;
  Body->Geometry.MaterialId = materialId;
  Body->Dynamic = dynamic != 0;
  Body->SetMass(mass);
  Body->SetInertia(a, b, c);
  Body->Coefficient1 = k1;
  Body->Coefficient2 = k2;
}

PhysObject* PhysObject::SyncFromBody() {
  if (Body != nullptr) {
    world = Body->Orientation;
    // The translation row is written after the whole matrix is copied, since the copy overwrites
    // it.
    world.m[3][0] = Body->Position.x;
    world.m[3][1] = Body->Position.y;
    world.m[3][2] = Body->Position.z;
    world.m[3][3] = 1.0f;
  }
  return this;
}

bool PhysObject::Draw(int pass) {
  // A hidden object also reports true.
  if (Visible) Render(pass);
  return true;
}

void Place(Mesh* mesh, const D3DXVECTOR3& position, const D3DXVECTOR3& direction, const D3DXVECTOR3& up) {
  if (mesh != nullptr) mesh->SetPlacement(&position, &direction, &up);
}

}  // namespace game
