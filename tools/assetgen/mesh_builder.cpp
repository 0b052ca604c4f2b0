/*
 * Turns simple solids into textured, lit triangles and joins them into one model mesh. A material
 * has to be added first, since the id it returns picks the triangle list that the shape methods
 * fill. Those methods work out positions, normals and UVs, then pass every triangle through Tri,
 * which settles the winding, so they needn't order their corners with care. Flat polygons are
 * first cut up by Triangulate, which uses SignedArea to learn the outline's direction. Build comes
 * last and lays the lists end to end in material order.
 */
#include "tools/assetgen/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;

game::ModelVertex ToVertex(const Vtx& v) {
  game::ModelVertex o;
  o.x = v.p.x;
  o.y = v.p.y;
  o.z = v.p.z;
  o.nx = v.n.x;
  o.ny = v.n.y;
  o.nz = v.n.z;
  o.u = v.u;
  o.v = v.v;
  return o;
}

// Any unit vector at right angles to a.
V3 Perpendicular(V3 a) {
  // The helper axis must not be nearly parallel to a, or the cross product shrinks towards zero.
  // For a = (0, 1, 0) the x axis is used and the result is (0, 0, -1).
  V3 t = std::fabs(a.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
  return Normalised(Cross(a, t));
}

// Compares which side of each edge p lies on. Mixed signs mean outside, so either winding works,
// and a point exactly on an edge counts as inside.
bool PointInTriangle(P2 p, P2 a, P2 b, P2 c) {
  auto side = [](P2 p1, P2 p2, P2 p3) {
    return (p1.x - p3.x) * (p2.z - p3.z) - (p2.x - p3.x) * (p1.z - p3.z);
  };
  float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0;
  bool pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

}  // namespace

V3 Cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Normalised(V3 a) {
  float l = Length(a);
  // A zero vector yields straight up instead of a division by zero, so callers always get a usable
  // direction.
  return l > 0 ? a * (1.0f / l) : V3{0, 1, 0};
}

// Shoelace sum. The unit square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 and gives +1; walked
// the other way it gives -1. An empty outline gives 0.
float SignedArea(const std::vector<P2>& poly) {
  float a = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const P2& p = poly[i];
    const P2& q = poly[(i + 1) % poly.size()];
    a += p.x * q.z - q.x * p.z;
  }
  return a * 0.5f;
}

// Of all the ears, the one with the shortest new edge is cut first, so the
// points of a pocket's arc are joined to their neighbours rather than fanned
// out across the whole surface: long thin triangles cost a software
// rasteriser a partly covered block all along both their long sides.
std::vector<int> Triangulate(const std::vector<P2>& polygon) {
  std::vector<int> out;
  std::vector<int> idx(polygon.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
  // Only the index list is reversed, never the points, so the triples returned still refer to the
  // caller's order. The ear test below relies on this direction: a positive cross product then
  // means a convex corner.
  if (SignedArea(polygon) < 0) std::reverse(idx.begin(), idx.end());
  auto isEar = [&](size_t i) {
    int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
    P2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
    float cross = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
    if (cross <= 1e-7f) return false;  // reflex or degenerate
    for (int j : idx) {
      if (j == ia || j == ib || j == ic) continue;
      P2 p = polygon[j];
      // Another point at the same position as a corner is ignored. PointInTriangle would report it
      // as inside, and an outline that touches itself at that spot could then lose its ears there.
      if ((p.x == a.x && p.z == a.z) || (p.x == b.x && p.z == b.z) || (p.x == c.x && p.z == c.z))
        continue;
      if (PointInTriangle(p, a, b, c)) return false;
    }
    return true;
  };
  while (idx.size() > 3) {
    size_t best = idx.size();
    float bestLength = 0;
    for (size_t i = 0; i < idx.size(); ++i) {
      P2 a = polygon[idx[(i + idx.size() - 1) % idx.size()]], c = polygon[idx[(i + 1) % idx.size()]];
      const float length = (c.x - a.x) * (c.x - a.x) + (c.z - a.z) * (c.z - a.z);
      // The cheap length comparison comes first, so the scan over all points in isEar runs only
      // for corners that would beat the current best.
      if ((best == idx.size() || length < bestLength) && isEar(i)) {
        best = i;
        bestLength = length;
      }
    }
    if (best == idx.size()) {
      // Only degenerate (collinear) corners remain: drop one.
      idx.erase(idx.begin());
      // No triangle is emitted here, but the list still gets shorter, which guarantees that the
      // loop ends.
      continue;
    }
    out.insert(out.end(), {idx[(best + idx.size() - 1) % idx.size()], idx[best], idx[(best + 1) % idx.size()]});
    idx.erase(idx.begin() + static_cast<long>(best));
  }
  // Fewer than three points leave the result empty. A square gives one ear from the loop and its
  // last three corners here, two triangles in all.
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

int MeshBuilder::Material(const std::string& name, const std::string& texture, V3 diffuse,
                          float ambient_scale, V3 specular, int blend_kind, float alpha,
                          int translucent) {
  game::ModelMaterial m;
  m.name = name;
  m.texture = texture;
  m.diffuse[0] = diffuse.x;
  m.diffuse[1] = diffuse.y;
  m.diffuse[2] = diffuse.z;
  m.diffuse[3] = alpha;
  m.ambient[0] = diffuse.x * ambient_scale;
  m.ambient[1] = diffuse.y * ambient_scale;
  m.ambient[2] = diffuse.z * ambient_scale;
  m.ambient[3] = alpha;
  m.specular[0] = specular.x;
  m.specular[1] = specular.y;
  m.specular[2] = specular.z;
  m.specular[3] = 1;
  m.power = 100;
  m.blendKind = blend_kind;
  m.translucent = translucent;
  m.shared = 1;
  materials_.push_back(m);
  // Grows in step with materials_, so the returned id is valid in both vectors. Tri and Build
  // depend on the two having equal length.
  tris_.emplace_back();
  return static_cast<int>(materials_.size()) - 1;
}

void MeshBuilder::Tri(int mat, Vtx a, Vtx b, Vtx c, V3 facing) {
  V3 cr = Cross(b.p - a.p, c.p - a.p);
  // Swapping b and c reverses the winding whenever the corners' cross product points along facing.
  // For (0,0,0), (1,0,0), (0,0,1) the product is (0,-1,0): kept as given when facing up, swapped
  // when facing down. The vertices are copies, so the caller's are untouched.
  if (Dot(cr, facing) > 0) std::swap(b, c);
  auto& list = tris_[static_cast<size_t>(mat)];
  list.push_back(ToVertex(a));
  list.push_back(ToVertex(b));
  list.push_back(ToVertex(c));
}

void MeshBuilder::Quad(int mat, V3 a, V3 b, V3 c, V3 d, V3 n, float u0, float v0, float u1,
                       float v1) {
  // Corner a takes (u0, v0) and c takes (u1, v1); both triangles share the diagonal a-c.
  Vtx va{a, n, u0, v0}, vb{b, n, u1, v0}, vc{c, n, u1, v1}, vd{d, n, u0, v1};
  Tri(mat, va, vb, vc, n);
  Tri(mat, va, vc, vd, n);
}

void MeshBuilder::QuadTiled(int mat, V3 a, V3 b, V3 c, V3 d, V3 n, float tile) {
  auto uv = [&](V3 p, float& u, float& v) {
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The axis in which the normal is largest is dropped and the other two become the UVs. On
    // upright faces v is negated, so it falls as y rises. With tile 200, the point x = 300, y =
    // 100 on a face towards z gets (1.5, -0.5). Since the UVs come from world positions, adjoining
    // quads in one plane continue the same pattern.
    if (ay >= ax && ay >= az) {
      u = p.x / tile;
      v = p.z / tile;
    } else if (ax >= az) {
      u = p.z / tile;
      v = -p.y / tile;
    } else {
      u = p.x / tile;
      v = -p.y / tile;
    }
  };
  Vtx va{a, n}, vb{b, n}, vc{c, n}, vd{d, n};
  uv(a, va.u, va.v);
  uv(b, vb.u, vb.v);
  uv(c, vc.u, vc.v);
  uv(d, vd.u, vd.v);
  Tri(mat, va, vb, vc, n);
  Tri(mat, va, vc, vd, n);
}

void MeshBuilder::Box(int mat, V3 lo, V3 hi, float tile, int faces) {
  // The digits in each corner's name stand for x, y and z, with 0 for lo and 1 for hi. To leave
  // out the underside, for example, pass 63 - 4 = 59 as faces.
  V3 p000{lo.x, lo.y, lo.z}, p100{hi.x, lo.y, lo.z}, p010{lo.x, hi.y, lo.z}, p110{hi.x, hi.y, lo.z};
  V3 p001{lo.x, lo.y, hi.z}, p101{hi.x, lo.y, hi.z}, p011{lo.x, hi.y, hi.z}, p111{hi.x, hi.y, hi.z};
  if (faces & 1) QuadTiled(mat, p000, p001, p011, p010, {-1, 0, 0}, tile);
  if (faces & 2) QuadTiled(mat, p100, p110, p111, p101, {1, 0, 0}, tile);
  if (faces & 4) QuadTiled(mat, p000, p100, p101, p001, {0, -1, 0}, tile);
  if (faces & 8) QuadTiled(mat, p010, p011, p111, p110, {0, 1, 0}, tile);
  if (faces & 16) QuadTiled(mat, p000, p010, p110, p100, {0, 0, -1}, tile);
  if (faces & 32) QuadTiled(mat, p001, p101, p111, p011, {0, 0, 1}, tile);
}

void MeshBuilder::FlatPolygon(int mat, const std::vector<P2>& outline, float y, bool up, float tile,
                              float u_offset, float v_offset) {
  std::vector<int> tri = Triangulate(outline);
  V3 n{0, up ? 1.0f : -1.0f, 0};
  for (size_t i = 0; i + 2 < tri.size(); i += 3) {
    Vtx v[3];
    for (int k = 0; k < 3; ++k) {
      const P2& p = outline[static_cast<size_t>(tri[i + k])];
      // The offsets are added after the division, so they count in texture repeats and not in
      // world units.
      v[k] = {{p.x, y, p.z}, n, p.x / tile + u_offset, p.z / tile + v_offset};
    }
    Tri(mat, v[0], v[1], v[2], n);
  }
}

void MeshBuilder::Walls(int mat, const std::vector<P2>& outline, float y0, float y1, bool outward,
                        float tile, bool closed) {
  bool ccw = SignedArea(outline) >= 0;
  // An open outline has no edge from its last point back to the first: four points make three
  // walls instead of four.
  size_t edges = closed ? outline.size() : outline.size() - 1;
  float run = 0;
  for (size_t i = 0; i < edges; ++i) {
    P2 a = outline[i], b = outline[(i + 1) % outline.size()];
    float dx = b.x - a.x, dz = b.z - a.z;
    float len = std::sqrt(dx * dx + dz * dz);
    if (len < 1e-4f) continue;
    // For a counter-clockwise outline this points away from the inside: the edge (0,0) to (1,0)
    // gives (0,0,-1) while the inside lies at positive z. A closed clockwise outline needs the
    // flip below. An open one has no inside, so its normals depend only on the order of its
    // points.
    V3 n = Normalised(V3{dz, 0, -dx});
    if (closed && !ccw) n = n * -1;
    if (!outward) n = n * -1;
    Vtx va{{a.x, y0, a.z}, n, run / tile, (y1 - y0) / tile};
    Vtx vb{{b.x, y0, b.z}, n, (run + len) / tile, (y1 - y0) / tile};
    Vtx vc{{b.x, y1, b.z}, n, (run + len) / tile, 0};
    Vtx vd{{a.x, y1, a.z}, n, run / tile, 0};
    Tri(mat, va, vb, vc, n);
    Tri(mat, va, vc, vd, n);
    // The distance walked so far carries into the next wall's u, so the texture runs on round
    // corners instead of restarting at each edge.
    run += len;
  }
}

void MeshBuilder::Cylinder(int mat, V3 base, float r0, float r1, float height, int segments,
                           bool top, bool bottom, bool inward) {
  // How far the side normals tilt upwards. With r0 = 2, r1 = 1 and height 2 it is 0.5, and for
  // equal radii it is 0. The lower limit keeps a zero height from dividing by zero.
  float slope = (r0 - r1) / std::max(1e-4f, height);
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
    V3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
    V3 n0 = Normalised(V3{d0.x, slope, d0.z}), n1 = Normalised(V3{d1.x, slope, d1.z});
    if (inward) {
      n0 = n0 * -1;
      n1 = n1 * -1;
    }
    float u0 = float(i) / segments, u1 = float(i + 1) / segments;
    Vtx a{base + d0 * r0, n0, u0, 1}, b{base + d1 * r0, n1, u1, 1};
    Vtx c{base + d1 * r1 + V3{0, height, 0}, n1, u1, 0},
        d{base + d0 * r1 + V3{0, height, 0}, n0, u0, 0};
    V3 facing = (n0 + n1) * 0.5f;
    Tri(mat, a, b, c, facing);
    Tri(mat, a, c, d, facing);
    // Caps are built as a fan, one slice per segment round the centre. A radius of zero comes to a
    // point and needs no cap.
    if (top && r1 > 0) {
      V3 up{0, inward ? -1.0f : 1.0f, 0};
      V3 ct = base + V3{0, height, 0};
      Tri(mat, {ct, up, 0.5f, 0.5f}, {ct + d0 * r1, up, 0.5f + 0.5f * d0.x, 0.5f + 0.5f * d0.z},
          {ct + d1 * r1, up, 0.5f + 0.5f * d1.x, 0.5f + 0.5f * d1.z}, up);
    }
    if (bottom && r0 > 0) {
      V3 down{0, inward ? 1.0f : -1.0f, 0};
      Tri(mat, {base, down, 0.5f, 0.5f},
          {base + d0 * r0, down, 0.5f + 0.5f * d0.x, 0.5f + 0.5f * d0.z},
          {base + d1 * r0, down, 0.5f + 0.5f * d1.x, 0.5f + 0.5f * d1.z}, down);
    }
  }
}

void MeshBuilder::Tube(int mat, V3 a, V3 b, float ra, float rb, int segments, bool cap_a,
                       bool cap_b, float v_repeat) {
  V3 axis = Normalised(b - a);
  // e1 and e2 span the plane across the axis, so a circle can be drawn in it whatever way the tube
  // points. If a and b coincide, Normalised supplies the y axis.
  V3 e1 = Perpendicular(axis);
  V3 e2 = Cross(axis, e1);
  float len = Length(b - a);
  float slope = (ra - rb) / std::max(1e-4f, len);
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
    V3 d0 = e1 * std::cos(a0) + e2 * std::sin(a0), d1 = e1 * std::cos(a1) + e2 * std::sin(a1);
    V3 n0 = Normalised(d0 + axis * slope), n1 = Normalised(d1 + axis * slope);
    float u0 = float(i) / segments, u1 = float(i + 1) / segments;
    Vtx p{a + d0 * ra, n0, u0, 0}, q{a + d1 * ra, n1, u1, 0};
    Vtx r{b + d1 * rb, n1, u1, v_repeat}, s{b + d0 * rb, n0, u0, v_repeat};
    V3 facing = (n0 + n1) * 0.5f;
    Tri(mat, p, q, r, facing);
    Tri(mat, p, r, s, facing);
    if (cap_a && ra > 0) {
      V3 n = axis * -1;
      Tri(mat, {a, n, 0.5f, 0.5f}, {a + d0 * ra, n, u0, 0}, {a + d1 * ra, n, u1, 0}, n);
    }
    if (cap_b && rb > 0) {
      Tri(mat, {b, axis, 0.5f, 0.5f}, {b + d0 * rb, axis, u0, 1}, {b + d1 * rb, axis, u1, 1}, axis);
    }
  }
}

void MeshBuilder::Sphere(int mat, V3 centre, float r, int slices, int stacks) {
  // Column i = slices repeats the positions of column 0 but with u = 1, so the last slice doesn't
  // run its texture backwards to 0.
  auto point = [&](int i, int j) {
    float u = float(i) / slices, v = float(j) / stacks;
    float theta = v * kPi, phi = u * 2 * kPi;
    V3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
    return Vtx{centre + n * r, n, u, v};
  };
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      Vtx a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
      V3 facing = Normalised(a.n + b.n + c.n + d.n);
      // In the top row a and b meet at the pole, and in the bottom row c and d do, so one triangle
      // of each quad there would have no area. With 8 slices and 4 stacks this leaves 48 triangles
      // instead of 64.
      if (j > 0) Tri(mat, a, b, c, facing);
      if (j < stacks - 1) Tri(mat, a, c, d, facing);
    }
}

game::ModelMesh MeshBuilder::Build(const std::string& name, bool sphere) const {
  game::ModelMesh mesh;
  mesh.SetName(name);
  mesh.sphere = sphere ? 1 : 0;
  int32_t first = 0;
  for (size_t m = 0; m < materials_.size(); ++m) {
    game::ModelMaterial mat = materials_[m];
    // Vertices aren't shared, so a running vertex count serves as the first index. If the first
    // material has 4 triangles, the second starts at 12. A material without triangles is still
    // written with a count of 0, which keeps ids and positions in step. Only the copy is changed,
    // so Build can be called again after adding more.
    mat.firstIndex = first;
    mat.triangleCount = static_cast<int32_t>(tris_[m].size() / 3);
    first += static_cast<int32_t>(tris_[m].size());
    mesh.vertices.insert(mesh.vertices.end(), tris_[m].begin(), tris_[m].end());
    mesh.materials.push_back(mat);
  }
  return mesh;
}

size_t MeshBuilder::TriangleCount() const {
  size_t n = 0;
  for (const auto& t : tris_) n += t.size() / 3;
  return n;
}

}  // namespace assetgen
