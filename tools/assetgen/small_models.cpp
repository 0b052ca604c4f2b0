// Balls, cue and the markers of the game scene.

#include <cmath>
#include <utility>

#include "tools/assetgen/mesh_builder.h"
#include "tools/assetgen/models.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// The cue: tip at the origin, the butt along -z (the placement's direction
// points from the cue towards the ball).
std::vector<game::ModelMesh> CueModel() {
  MeshBuilder b;
  int tip = b.Material("Tip", "", {0.25f, 0.45f, 0.75f}, 0.9f, {0.1f, 0.1f, 0.1f},
                       game::kBlendUntextured);
  int ferrule = b.Material("Ferrule", "", {0.95f, 0.94f, 0.9f}, 0.9f, {0.6f, 0.6f, 0.6f},
                           game::kBlendUntextured);
  int shaft = b.Material("Shaft", "cue001.jpg", {1, 1, 1}, 0.85f, {0.5f, 0.5f, 0.45f});
  int butt = b.Material("Butt", "", {0.22f, 0.08f, 0.04f}, 0.8f, {0.6f, 0.5f, 0.4f},
                        game::kBlendUntextured);
  int inlay =
      b.Material("Inlay", "", {0.86f, 0.66f, 0.26f}, 0.8f, {1, 0.9f, 0.6f}, game::kBlendUntextured);
  int bumper = b.Material("Bumper", "", {0.05f, 0.05f, 0.05f}, 1.0f, {0.2f, 0.2f, 0.2f},
                          game::kBlendUntextured);
  const int seg = 16;
  b.Tube(tip, {0, 0, -10}, {0, 0, 0}, 6.3f, 5.8f, seg, false, true);
  b.Tube(ferrule, {0, 0, -30}, {0, 0, -10}, 6.5f, 6.3f, seg, false, false);
  b.Tube(shaft, {0, 0, -760}, {0, 0, -30}, 10.5f, 6.5f, seg, false, false, 4);
  b.Tube(inlay, {0, 0, -775}, {0, 0, -760}, 10.8f, 10.6f, seg, false, false);
  b.Tube(butt, {0, 0, -1000}, {0, 0, -775}, 12.5f, 10.8f, seg, false, false);
  b.Tube(inlay, {0, 0, -1010}, {0, 0, -1000}, 12.7f, 12.6f, seg, false, false);
  b.Tube(butt, {0, 0, -1440}, {0, 0, -1010}, 15.0f, 12.7f, seg, false, false);
  b.Tube(bumper, {0, 0, -1460}, {0, 0, -1440}, 14.0f, 15.0f, seg, true, false);
  return {b.Build("Kiy")};
}

// The aim mark: a small red bead at the contact point.
std::vector<game::ModelMesh> MarkModel() {
  MeshBuilder b;
  int red = b.Material("Mark", "", {0.95f, 0.1f, 0.05f}, 1.0f, {1, 1, 1}, game::kBlendUntextured);
  b.Sphere(red, {0, 0, -1.5f}, 3.2f, 12, 8);
  return {b.Build("Metka")};
}

// The pointing cursor: a flat cross-hair in the x-z plane, drawn 30 mm in front
// of the eye with lighting off, so its colours come from its picture.
std::vector<game::ModelMesh> CursorModel() {
  MeshBuilder b;
  int m =
      b.Material("Cursor", "cursor3d.tga", {1, 1, 1}, 1.0f, {0, 0, 0}, game::kBlendPlain, 1.0f, 1);
  const float s = 1.4f;
  b.Quad(m, {-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}, {0, -1, 0}, 0, 0, 1, 1);
  b.Quad(m, {-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}, {0, 1, 0}, 0, 0, 1, 1);
  return {b.Build("Ukaz")};
}

// The arrow over a nominated pocket: a flat arrow pointing down, thick enough
// to show as it turns.
std::vector<game::ModelMesh> ArrowModel() {
  MeshBuilder b;
  int m = b.Material("Arrow", "", {1.0f, 0.55f, 0.05f}, 0.9f, {1, 1, 0.8f}, game::kBlendUntextured);
  std::vector<P2> outline = {{0, -60},  {36, -15},  {13, -15}, {13, 60},
                             {-13, 60}, {-13, -15}, {-36, -15}};
  const float t = 6;
  // The outline is in x-y; build it as a slab along z.
  std::vector<int> tri = Triangulate(outline);
  for (int side = -1; side <= 1; side += 2) {
    V3 n{0, 0, float(side)};
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
      Vtx v[3];
      for (int k = 0; k < 3; ++k) {
        const P2& p = outline[size_t(tri[i + k])];
        v[k] = {{p.x, p.z, side * t}, n, 0, 0};
      }
      b.Tri(m, v[0], v[1], v[2], n);
    }
  }
  for (size_t i = 0; i < outline.size(); ++i) {
    P2 a = outline[i], c = outline[(i + 1) % outline.size()];
    V3 n = Normalised(V3{c.z - a.z, -(c.x - a.x), 0});
    if (SignedArea(outline) < 0) n = n * -1;
    b.Quad(m, {a.x, a.z, -t}, {c.x, c.z, -t}, {c.x, c.z, t}, {a.x, a.z, t}, n, 0, 0, 1, 1);
  }
  return {b.Build("Strelka")};
}

// Marker over a pocket that the aim preview sends a ball into: a ring with a
// small cone pointing down.
std::vector<game::ModelMesh> PocketMarkerModel() {
  MeshBuilder b;
  int m = b.Material("InLusa", "", {0.2f, 0.95f, 0.3f}, 1.0f, {1, 1, 1}, game::kBlendUntextured);
  const int seg = 24;
  const float R = 34, r = 5;
  for (int i = 0; i < seg; ++i)
    for (int j = 0; j < 8; ++j) {
      auto p = [&](int ii, int jj) {
        float a = 2 * kPi * ii / seg, c = 2 * kPi * jj / 8;
        V3 centre{R * std::cos(a), 0, R * std::sin(a)};
        V3 n{std::cos(c) * std::cos(a), std::sin(c), std::cos(c) * std::sin(a)};
        return Vtx{centre + n * r, n, 0, 0};
      };
      Vtx a = p(i, j), c = p(i + 1, j), d = p(i + 1, j + 1), e = p(i, j + 1);
      V3 f = Normalised(a.n + c.n + d.n + e.n);
      b.Tri(m, a, c, d, f);
      b.Tri(m, a, d, e, f);
    }
  b.Cylinder(m, {0, -70, 0}, 0, 16, 45, 12, true, false);
  return {b.Build("SharInLusa")};
}

}  // namespace

// The ball, then two coarser forms of it that the game draws while the ball is
// small on screen. Each is fine enough to keep its outline within a pixel of
// the true circle over its range of on-screen radii: the first up to 81 px
// (the 34 mm ball under the aiming camera at its nearest, 400 mm, is about
// 78 px), the second up to 32 px, the last up to 19 px.
std::vector<game::ModelMesh> BallModel(float radius) {
  std::vector<game::ModelMesh> forms;
  for (auto [slices, stacks] : {std::pair{24, 18}, std::pair{16, 10}, std::pair{12, 8}}) {
    MeshBuilder b;
    int m = b.Material("Shar", "", {1, 1, 1}, 0.75f, {0.7f, 0.7f, 0.7f});
    b.Sphere(m, {0, 0, 0}, radius, slices, stacks);
    forms.push_back(b.Build("Shar", true));
  }
  return forms;
}

void WriteModelFile(Output& out, const std::string& relative,
                    const std::vector<game::ModelMesh>& meshes) {
  out.Bytes(relative, game::WriteModel(meshes, game::kModelTag3839));
}

void WriteSmallModels(Output& out) {
  std::string balls = kBallFolder, models = kModelFolder;
  WriteModelFile(out, balls + "Ball29.EFF", BallModel(29));
  WriteModelFile(out, balls + "Ball34.EFF", BallModel(34));
  WriteModelFile(out, models + "cue001.eff", CueModel());
  WriteModelFile(out, models + "Metka001.EFF", MarkModel());
  WriteModelFile(out, models + "cursor001.EFF", CursorModel());
  WriteModelFile(out, models + "arrow001.EFF", ArrowModel());
  WriteModelFile(out, models + "inluz001.eff", PocketMarkerModel());
}

void WriteModels(Output& out) {
  WriteTables(out);
  WriteSmallModels(out);
  WriteRoomModels(out);
}

}  // namespace assetgen
