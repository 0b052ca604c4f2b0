#pragma once
// Physics objects: a Mesh that can be loaded from a model file, shown or
// hidden, and given a rigid body holding its pose. Every 3D object of the
// session is one; only the balls get a body, whose pose the ball physics
// writes and the drawing reads (SyncFromBody).

#include <cstdint>

#include "scene/model_file.h"

namespace game {

// One triangle of a body's collision shape (100 bytes).
struct CollisionTriangle {
  D3DXVECTOR3 Corner[3];
  D3DXVECTOR3 EdgeNormal[3];
  D3DXVECTOR3 FaceNormal;
  D3DXVECTOR3 Centre;
  float Radius;
  void Clear();
  // Edge-plane normal k := normalise(face normal x (corner k+1 - corner k)).
  void ComputeEdgeNormals();
};
static_assert(sizeof(CollisionTriangle) == 100);

// Settings every body reads; one global instance, PhysWorld.
struct PhysicsWorld {
  uint8_t ContactDamping = 1;
  float LinearDamping = 1.0f;
  float AngularDamping = 2.0f;
  // Zeroes the counters; the game keeps no lists in it.
  void Empty() {}
};
extern PhysicsWorld PhysWorld;

class RigidBody;

class BodyGeometry {
 public:
  BodyGeometry();
  BodyGeometry(const BodyGeometry&) = delete;
  BodyGeometry& operator=(const BodyGeometry&) = delete;
  ~BodyGeometry();
  void Set(RigidBody* owner, const D3DXVECTOR3& position, const D3DXVECTOR3& halfExtents,
           const D3DXMATRIX& matrix);
  void SetPosition(const D3DXVECTOR3& position);
  void SetOrientation(const D3DXMATRIX& matrix);

  RigidBody* Owner = nullptr;
  D3DXVECTOR3 HalfExtents;
  float Radius = 0.0f;
  D3DXVECTOR3 Position;
  D3DXMATRIX Orientation;
  D3DXMATRIX OrientationT;
  int32_t MaterialId = 2;
  int32_t TriangleCount = 0;
  CollisionTriangle* Triangles = nullptr;  // owned
};

class PhysObject;

class RigidBody {
 public:
  RigidBody(PhysObject* owner, PhysicsWorld* settings);
  RigidBody(const RigidBody&) = delete;
  RigidBody& operator=(const RigidBody&) = delete;
  virtual ~RigidBody() = default;
  virtual BodyGeometry* GetGeometry() { return &Geometry; }
  virtual void NoOp(int) {}
  virtual void AccumulateForces();
  virtual int ClearForces();
  virtual void IntegrateVelocity(float dt);
  virtual void IntegratePosition(float dt);

  void SetMass(float m);
  void SetInverseMass(float k);
  void SetInertia(float a, float b, float c);
  void SetInverseInertia(float a, float b, float c);
  void SetSleepThresholds(float speed, float degrees);
  // Position and orientation into the body and its geometry; the world
  // inertia tensors follow the orientation (R I R^T).
  void SetPose(const D3DXVECTOR3& position, const D3DXMATRIX& orientation);

  PhysicsWorld* Settings;
  PhysObject* Owner;
  BodyGeometry Geometry;
  D3DXVECTOR3 Position;
  D3DXMATRIX Orientation;
  D3DXMATRIX OrientationT;
  D3DXVECTOR3 Velocity;
  D3DXVECTOR3 AngularVelocity;
  float Mass = 1e-30f;
  float InverseMass = 0.0f;
  D3DXMATRIX Inertia;
  D3DXMATRIX WorldInertia;
  D3DXMATRIX InverseInertia;
  D3DXMATRIX WorldInverseInertia;
  int32_t Dynamic = 1;
  float Coefficient1 = 1.0f;
  float Coefficient2 = 0.0f;
  D3DXVECTOR3 Force;
  D3DXVECTOR3 Torque;
  int32_t Frozen = 0;
  float SleepSpeedSq = 0.01f;
  float SleepSpinSq = 0.0f;

 private:
  void UpdateWorldTensors();
};

class PhysObject : public Mesh {
 public:
  PhysObject() = default;
  ~PhysObject() override;
  // Reads the model file and its mesh 0; false for a null file or name or
  // a failed load or parse.
  bool LoadModel(ModelFile* file, const char* name);
  // Builds the body from the loaded mesh; false without settings or model.
  bool BuildBody(PhysicsWorld* settings, const D3DXVECTOR3* position, const D3DXMATRIX* matrix);
  void SetBodyParams(int32_t materialId, int32_t dynamic, float mass, float a, float b, float c, float k1,
                     float k2);
  // The mesh's world matrix takes the body's pose.
  PhysObject* SyncFromBody();
  bool Draw(int pass);

  uint8_t Loaded = 0;
  uint8_t Visible = 1;
  RigidBody* Body = nullptr;  // owned
};

// Places a mesh: position, direction and up (nulls keep what it had).
void Place(Mesh* mesh, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
           const D3DXVECTOR3& up = D3DXVECTOR3(0, 1, 0));

}  // namespace game
