#pragma once
// Builds model meshes from simple solids. Triangles are collected per
// material and emitted material by material, so each material covers one
// run of the index list.
//
// Winding: the game culls clockwise triangles (render state 22 = 2), so a face
// is emitted counter-clockwise as seen from the side its normal points to.

#include <string>
#include <vector>

#include "scene/model_format.h"

namespace assetgen {

struct V3 {
  float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 Cross(V3 a, V3 b);
float Dot(V3 a, V3 b);
float Length(V3 a);
V3 Normalised(V3 a);

struct Vtx {
  V3 p;
  V3 n;
  float u = 0, v = 0;
};

struct P2 {
  float x = 0, z = 0;
};

class MeshBuilder {
 public:
  // Adds a material and returns its id. Colours are r, g, b (alpha 1).
  int Material(const std::string& name, const std::string& texture, V3 diffuse,
               float ambient_scale = 0.8f, V3 specular = {0.2f, 0.2f, 0.2f},
               int blend_kind = game::kBlendPlain, float alpha = 1.0f, int translucent = 0);

  // One triangle; the winding is fixed from `facing` (the side it is seen from).
  void Tri(int mat, Vtx a, Vtx b, Vtx c, V3 facing);
  // Flat quad a-b-c-d (in order round its edge), normal n, given UVs.
  void Quad(int mat, V3 a, V3 b, V3 c, V3 d, V3 n, float u0, float v0, float u1, float v1);
  // Flat quad with UVs from world coordinates projected on the quad's plane, divided by `tile`.
  void QuadTiled(int mat, V3 a, V3 b, V3 c, V3 d, V3 n, float tile);
  // Axis-aligned box; `faces` bit mask: 1 -x, 2 +x, 4 -y, 8 +y, 16 -z, 32 +z.
  void Box(int mat, V3 lo, V3 hi, float tile, int faces = 63);
  // Horizontal polygon at height y (counter-clockwise or clockwise, simple), facing up or down.
  void FlatPolygon(int mat, const std::vector<P2>& outline, float y, bool up, float tile,
                   float u_offset = 0, float v_offset = 0);
  // Vertical walls along an outline from y0 to y1, facing away from its inside
  // (outward = true) or towards it.
  void Walls(int mat, const std::vector<P2>& outline, float y0, float y1, bool outward, float tile,
             bool closed = true);
  // Upright cylinder (axis y) with smooth sides; caps optional.
  void Cylinder(int mat, V3 base, float r0, float r1, float height, int segments, bool top,
                bool bottom, bool inward = false);
  // Cylinder (frustum) along an arbitrary axis from a to b with radii ra, rb; smooth sides.
  void Tube(int mat, V3 a, V3 b, float ra, float rb, int segments, bool cap_a, bool cap_b,
            float v_repeat = 1);
  // UV sphere: u around the y axis (0..1), v from the top (0) to the bottom (1).
  void Sphere(int mat, V3 centre, float r, int slices, int stacks);

  // The mesh with its materials' index ranges filled in.
  game::ModelMesh Build(const std::string& name, bool sphere = false) const;

  size_t TriangleCount() const;

 private:
  std::vector<game::ModelMaterial> materials_;
  std::vector<std::vector<game::ModelVertex>> tris_;  // per material
};

// Ear-clipping triangulation of a simple polygon; returns index triples.
std::vector<int> Triangulate(const std::vector<P2>& polygon);
// Signed area (positive when counter-clockwise in x-z with z up the page).
float SignedArea(const std::vector<P2>& polygon);

}  // namespace assetgen
