// The nine tables of the catalogue. Each is built one quadrant at a time
// (x > 0, z > 0) and mirrored: cloth bed with pocket mouths, cushions along
// the catalogue's cushion and jaw lines, wooden rails, brass pocket plates,
// pocket liners, apron and legs. The cloth lies at model height 800, so the
// table placed at y = -800 has its cloth at y = 0.

#include <cmath>
#include <string>
#include <vector>

#include "physics/table_catalog.h"
#include "tools/assetgen/mesh_builder.h"
#include "tools/assetgen/models.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kClothY = kTableClothHeight;
constexpr float kOnCircle = 0.05f;  // points this close to a pocket rim count as on it

struct Disc {
  P2 c;
  float r = 0;
};

float Dist(P2 a, P2 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Even-odd test: a ray from p towards greater x flips the answer at each edge it crosses.
// Comparing z with > at both ends counts a shared vertex once and skips edges of constant z, so
// the division never meets a zero difference.
bool InsidePolygon(const std::vector<P2>& poly, P2 p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const P2& a = poly[i];
    const P2& b = poly[j];
    if ((a.z > p.z) != (b.z > p.z) && p.x < (b.x - a.x) * (p.z - a.z) / (b.z - a.z) + a.x) in = !in;
  }
  return in;
}

// Points of the arc from angle t0 to t1 (exclusive of both ends), about 6 mm apart.
void AppendArc(std::vector<P2>& out, const Disc& d, float t0, float t1) {
  // At least two steps, so even a tiny arc gets a point in its middle. With r = 60 and a quarter
  // turn the length is 94.2, which gives 15 steps and 14 points.
  int steps = std::max(2, int(std::fabs(t1 - t0) * d.r / 6.0f));
  for (int k = 1; k < steps; ++k) {
    float t = t0 + (t1 - t0) * k / steps;
    out.push_back({d.c.x + d.r * std::cos(t), d.c.z + d.r * std::sin(t)});
  }
}

// The polygon minus the disc, for the shapes here: the rim enters and leaves
// the polygon once. The boundary inside the disc is replaced by the arc that
// runs inside the polygon.
std::vector<P2> SubtractDisc(const std::vector<P2>& poly, const Disc& d) {
  auto inside = [&](P2 p) { return Dist(p, d.c) <= d.r + kOnCircle; };
  struct Mark {
    P2 p;
    int kind;  // 0 vertex, 1 entry, 2 exit
  };
  std::vector<Mark> walk;
  size_t n = poly.size();
  // The walk starts at a vertex outside the disc so that an entry mark comes before its exit. If
  // there is none, the polygon lies wholly in the disc and nothing remains.
  size_t start = n;
  for (size_t i = 0; i < n; ++i)
    if (!inside(poly[i])) {
      start = i;
      break;
    }
  if (start == n) return {};
  bool any = false;
  for (size_t k = 0; k < n; ++k) {
    P2 a = poly[(start + k) % n], b = poly[(start + k + 1) % n];
    if (!inside(a)) walk.push_back({a, 0});
    // Segment-circle crossings in order along a -> b.
    float dx = b.x - a.x, dz = b.z - a.z;
    float fx = a.x - d.c.x, fz = a.z - d.c.z;
    float A = dx * dx + dz * dz, B = 2 * (fx * dx + fz * dz), C = fx * fx + fz * fz - d.r * d.r;
    float disc = B * B - 4 * A * C;
    bool ia = inside(a), ib = inside(b);
    // Only an edge with one end inside and one outside gets a mark. One with both ends outside
    // stays whole even where it passes through the disc, so a shape to be cut needs a vertex
    // within it. When the slack puts an end inside but the line misses the true circle, any is
    // still set and that vertex is dropped.
    if (A <= 0 || disc < 0 || ia == ib) {
      if (ia != ib) any = true;
      continue;
    }
    float s = std::sqrt(disc);
    float t = ia ? (-B + s) / (2 * A) : (-B - s) / (2 * A);
    // A vertex in the slack band can lie just outside the true circle, which pushes the root past
    // the end of the edge; clamping puts the mark on the vertex itself.
    t = std::min(1.0f, std::max(0.0f, t));
    walk.push_back({{a.x + dx * t, a.z + dz * t}, ia ? 2 : 1});
    any = true;
  }
  if (!any) return poly;
  std::vector<P2> out;
  for (size_t i = 0; i < walk.size(); ++i) {
    out.push_back(walk[i].p);
    if (walk[i].kind != 1) continue;
    size_t j = (i + 1) % walk.size();
    while (walk[j].kind != 2 && j != i) j = (j + 1) % walk.size();
    float t0 = std::atan2(walk[i].p.z - d.c.z, walk[i].p.x - d.c.x);
    float t1 = std::atan2(walk[j].p.z - d.c.z, walk[j].p.x - d.c.x);
    // Two arcs join the marks. From t0 = 3.0 to t1 = -3.0 the difference -6.0 becomes ccw = 0.28
    // and cw = -6.0. The middle of the ccw arc is tested against the uncut polygon to pick the one
    // inside the shape.
    float ccw = t1 - t0;
    while (ccw <= 0) ccw += 2 * kPi;
    float cw = ccw - 2 * kPi;
    float mid = t0 + ccw * 0.5f;
    P2 probe{d.c.x + d.r * std::cos(mid), d.c.z + d.r * std::sin(mid)};
    float span = InsidePolygon(poly, probe) ? ccw : cw;
    AppendArc(out, d, t0, t0 + span);
    // Skip vertices inside the disc up to the exit mark.
    if (j > i) {
      for (size_t k = i + 1; k < j; ++k) walk[k].kind = -1;
    }
  }
  // Marks can coincide with vertices, and a zero-length edge would give Wall no direction. The
  // last point is also compared with the first because the outline is closed.
  std::vector<P2> clean;
  for (const P2& p : out)
    if (clean.empty() || Dist(clean.back(), p) > 0.01f) clean.push_back(p);
  if (clean.size() > 1 && Dist(clean.front(), clean.back()) < 0.01f) clean.pop_back();
  return clean;
}

std::vector<P2> SubtractDiscs(std::vector<P2> poly, const std::vector<Disc>& discs) {
  for (const Disc& d : discs) poly = SubtractDisc(poly, d);
  return poly;
}

bool OnAxis(P2 a, P2 b) {
  return (std::fabs(a.x) < 0.01f && std::fabs(b.x) < 0.01f) ||
         (std::fabs(a.z) < 0.01f && std::fabs(b.z) < 0.01f);
}

// The tolerance is wider than kOnCircle, so marks clamped onto a vertex still count as rim points.
// Without a match, which is left untouched.
bool OnRim(P2 p, const std::vector<Disc>& discs, Disc* which) {
  for (const Disc& d : discs)
    if (std::fabs(Dist(p, d.c) - d.r) < 0.2f) {
      if (which) *which = d;
      return true;
    }
  return false;
}

// Where the line through a and b crosses x = x0 (or z = z0 when on_x is false).
P2 CrossLine(P2 a, P2 b, float value, bool on_x) {
  // t is not limited to 0..1, so the crossing may lie beyond either point: a = (10, 20), b = (14,
  // 22) and x = 20 give t = 2.5 and (20, 25). A line parallel to the target would divide by zero.
  if (on_x) {
    float t = (value - a.x) / (b.x - a.x);
    return {value, a.z + (b.z - a.z) * t};
  }
  float t = (value - a.z) / (b.z - a.z);
  return {a.x + (b.x - a.x) * t, value};
}

struct TableMaterials {
  int cloth, cushion, wood, brass, pocket, sight, body;
};

// Builds one whole table in a single MeshBuilder. Outlines are worked out in the positive
// quadrant, and sx and sz (each 1 or -1) flip them only when faces are emitted.
class TableBuilder {
 public:
  explicit TableBuilder(const rules::TableGeometry& g) : g_(g) {
    m_.cloth = b_.Material("Cloth", "cloth001.jpg", {29 / 255.f, 75 / 255.f, 29 / 255.f}, 1.0f,
                           {0.1f, 0.1f, 0.1f});
    m_.cushion = b_.Material("Cushion", "cloth001.jpg", {26 / 255.f, 70 / 255.f, 27 / 255.f}, 1.0f,
                             {0.1f, 0.1f, 0.1f});
    m_.wood = b_.Material("Rail", "wood001.jpg", {0.95f, 0.9f, 0.85f}, 0.8f, {0.45f, 0.4f, 0.35f});
    m_.brass = b_.Material("Brass", "", {0.86f, 0.66f, 0.26f}, 0.7f, {1.0f, 0.9f, 0.6f},
                           game::kBlendUntextured);
    m_.pocket = b_.Material("Pocket", "", {0.05f, 0.045f, 0.04f}, 1.0f, {0.1f, 0.1f, 0.1f},
                            game::kBlendUntextured);
    m_.sight = b_.Material("Sights", "", {0.96f, 0.93f, 0.82f}, 0.9f, {0.8f, 0.8f, 0.8f},
                           game::kBlendUntextured);
    m_.body = b_.Material("Body", "wood001.jpg", {0.55f, 0.45f, 0.4f}, 0.8f, {0.3f, 0.25f, 0.2f});
  }

  game::ModelMesh Build(const std::string& name) {
    bool pockets = g_.CaptureRadius > 0;
    for (int sx = -1; sx <= 1; sx += 2)
      for (int sz = -1; sz <= 1; sz += 2) Quadrant(float(sx), float(sz), pockets);
    // A middle pocket straddles the x axis and is shared by two quadrants, so its liner is made
    // here once per side and not in Quadrant.
    if (pockets) {
      for (int sx = -1; sx <= 1; sx += 2) {
        Disc d = MiddleDisc();
        Liner({d.c.x * sx, 0}, d.r);
      }
    }
    Legs();
    return b_.Build(name);
  }

 private:
  // The extra 0.01 puts the outer jaw corner just within the disc, so SubtractDisc replaces it
  // with a rim crossing.
  Disc MiddleDisc() const {
    P2 c{g_.PocketX[3], 0};
    return {c, Dist(c, {g_.SideJawOuterX, g_.SideJawOuterZ}) + 0.01f};
  }
  // The larger of the two distances is taken so that the disc covers both outer jaw corners.
  Disc CornerDisc() const {
    P2 c{g_.PocketX[2], g_.PocketZ[2]};
    float r = std::max(Dist(c, {g_.CornerJawSideOuterX, g_.CornerJawSideOuterZ}),
                       Dist(c, {g_.CornerJawEndOuterX, g_.CornerJawEndOuterZ}));
    return {c, r + 0.01f};
  }

  V3 At(P2 p, float y, float sx, float sz) const { return {p.x * sx, y, p.z * sz}; }

  std::vector<P2> Mirror(const std::vector<P2>& poly, float sx, float sz) const {
    std::vector<P2> out;
    for (const P2& p : poly) out.push_back({p.x * sx, p.z * sz});
    return out;
  }

  // Lays out the outlines seen from above, cuts the pocket discs from them, emits the flat tops,
  // then adds the upright faces. Cutting must come first, because walls and rims are told apart by
  // points lying on a disc.
  void Quadrant(float sx, float sz, bool pockets) {
    const float hw = g_.HalfWidth, hl = g_.HalfLength;
    const float top = kClothY + g_.RailHeight;
    const float xri = g_.SideJawOuterX;
    const float zri = hl + (g_.SideJawOuterX - hw);
    std::vector<Disc> discs;
    std::vector<P2> cloth, side, end, rail, throat;
    if (pockets) {
      discs = {MiddleDisc(), CornerDisc()};
      P2 sjo{g_.SideJawOuterX, g_.SideJawOuterZ};
      P2 cjs{g_.CornerJawSideX, g_.CornerJawSideZ},
          cjso{g_.CornerJawSideOuterX, g_.CornerJawSideOuterZ};
      P2 cje{g_.CornerJawEndX, hl}, cjeo{g_.CornerJawEndOuterX, g_.CornerJawEndOuterZ};
      // zc and xc are where the corner jaw lines meet the cushion back lines x = xri and z = zri.
      // Cushion and rail share these points, so their outlines join there.
      P2 zc = CrossLine(cjs, cjso, xri, true);
      P2 xc = CrossLine(cje, cjeo, zri, false);
      cloth = {{0, 0}, {xri, 0}, sjo, {hw, g_.SideMouthZ}, cjs, cjso, cjeo, cje, {0, hl}};
      side = {{hw, g_.SideMouthZ}, sjo, zc, cjs};
      end = {{0, hl}, cje, xc, {0, zri}};
      // If both outer jaw corners lie past the back lines, the rail outline runs along the jaws
      // itself. Otherwise it goes straight from xc to zc, and throat is a separate wooden piece
      // between the jaw ends and the corner of the back lines.
      bool beyond = cjso.x > xri && cjeo.z > zri;
      if (beyond) {
        rail = {{0, zri},
                xc,
                cjeo,
                cjso,
                zc,
                sjo,
                {xri, 0},
                {g_.RailHalfWidth, 0},
                {g_.RailHalfWidth, g_.RailHalfLength},
                {0, g_.RailHalfLength}};
      } else {
        rail = {{0, zri},
                xc,
                zc,
                sjo,
                {xri, 0},
                {g_.RailHalfWidth, 0},
                {g_.RailHalfWidth, g_.RailHalfLength},
                {0, g_.RailHalfLength}};
        throat = {cjso, zc, {xri, zri}, xc, cjeo};
      }
    } else {
      cloth = {{0, 0}, {hw, 0}, {hw, hl}, {0, hl}};
      // Without pockets the cushions meet in a mitre from (hw, hl) to (xri, zri), and discs stays
      // empty, so the cuts below change nothing.
      side = {{hw, 0}, {xri, 0}, {xri, zri}, {hw, hl}};
      end = {{0, hl}, {hw, hl}, {xri, zri}, {0, zri}};
      rail = {{0, zri},
              {xri, zri},
              {xri, 0},
              {g_.RailHalfWidth, 0},
              {g_.RailHalfWidth, g_.RailHalfLength},
              {0, g_.RailHalfLength}};
    }
    cloth = SubtractDiscs(cloth, discs);
    side = SubtractDiscs(side, discs);
    end = SubtractDiscs(end, discs);
    rail = SubtractDiscs(rail, discs);
    if (!throat.empty()) throat = SubtractDiscs(throat, discs);

    b_.FlatPolygon(m_.cloth, Mirror(cloth, sx, sz), kClothY, true, 400);
    b_.FlatPolygon(m_.cushion, Mirror(side, sx, sz), top, true, 400);
    b_.FlatPolygon(m_.cushion, Mirror(end, sx, sz), top, true, 400);
    if (!throat.empty()) b_.FlatPolygon(m_.wood, Mirror(throat, sx, sz), top, true, 600);
    b_.FlatPolygon(m_.wood, Mirror(rail, sx, sz), top, true, 600);

    // Cushion noses and jaws: walls up from the cloth along its edge.
    for (size_t i = 0; i < cloth.size(); ++i) {
      P2 a = cloth[i], b = cloth[(i + 1) % cloth.size()];
      // Axis edges are where the next quadrant carries on. Edges with both ends on a rim border
      // the open pocket, where a wall would close the mouth.
      if (OnAxis(a, b) || (OnRim(a, discs, nullptr) && OnRim(b, discs, nullptr))) continue;
      P2 mid{(a.x + b.x) * 0.5f, (a.z + b.z) * 0.5f};
      bool cushion = mid.x <= xri + 0.01f && mid.z <= zri + 0.01f;
      Wall(cushion ? m_.cushion : m_.wood, a, b, kClothY, top, cloth, true, sx, sz);
    }
    // Pocket rims on the raised side, down to the cloth.
    for (const std::vector<P2>* poly : {&side, &end, &rail, &throat}) {
      for (size_t i = 0; i < poly->size(); ++i) {
        P2 a = (*poly)[i], b = (*poly)[(i + 1) % poly->size()];
        Disc d;
        // Both ends on a rim mark an edge made by a cut; its face looks towards the pocket centre.
        if (OnRim(a, discs, &d) && OnRim(b, discs, nullptr)) {
          V3 n = Normalised(V3{d.c.x - (a.x + b.x) * 0.5f, 0, d.c.z - (a.z + b.z) * 0.5f});
          n = {n.x * sx, 0, n.z * sz};
          b_.Quad(m_.pocket, At(a, kClothY, sx, sz), At(b, kClothY, sx, sz), At(b, top, sx, sz),
                  At(a, top, sx, sz), n, 0, 0, 1, 1);
        }
      }
    }
    // Apron: the outer faces of the rails.
    const float apron = kClothY - 150;
    P2 o0{0, g_.RailHalfLength}, o1{g_.RailHalfWidth, g_.RailHalfLength}, o2{g_.RailHalfWidth, 0};
    b_.QuadTiled(m_.body, At(o0, apron, sx, sz), At(o1, apron, sx, sz), At(o1, top, sx, sz),
                 At(o0, top, sx, sz), {0, 0, sz}, 600);
    b_.QuadTiled(m_.body, At(o1, apron, sx, sz), At(o2, apron, sx, sz), At(o2, top, sx, sz),
                 At(o1, top, sx, sz), {sx, 0, 0}, 600);
    // Underside of the body.
    b_.Quad(m_.body, At({0, 0}, apron, sx, sz), At(o2, apron, sx, sz), At(o1, apron, sx, sz),
            At(o0, apron, sx, sz), {0, -1, 0}, 0, 0, 1, 1);
    // Brass band along the outer top edge.
    const float lip = 12;
    // The band sits 1 unit outside the apron so the two surfaces do not coincide, and covers top -
    // 12 to top - 8.
    b_.Quad(m_.brass, At({0, g_.RailHalfLength + 1}, top - lip, sx, sz),
            At({g_.RailHalfWidth + 1, g_.RailHalfLength + 1}, top - lip, sx, sz),
            At({g_.RailHalfWidth + 1, g_.RailHalfLength + 1}, top - lip + 4, sx, sz),
            At({0, g_.RailHalfLength + 1}, top - lip + 4, sx, sz), {0, 0, sz}, 0, 0, 1, 1);
    b_.Quad(m_.brass, At({g_.RailHalfWidth + 1, 0}, top - lip, sx, sz),
            At({g_.RailHalfWidth + 1, g_.RailHalfLength + 1}, top - lip, sx, sz),
            At({g_.RailHalfWidth + 1, g_.RailHalfLength + 1}, top - lip + 4, sx, sz),
            At({g_.RailHalfWidth + 1, 0}, top - lip + 4, sx, sz), {sx, 0, 0}, 0, 0, 1, 1);

    if (pockets) {
      Disc corner = CornerDisc();
      Liner({corner.c.x * sx, corner.c.z * sz}, corner.r);
      PocketPlate(corner, sx, sz, true);
      PocketPlate(MiddleDisc(), sx, sz, false);
    }
    Sights(sx, sz, xri, zri);
  }

  // A wall along a -> b from y0 to y1, facing into `poly` when `inward`.
  void Wall(int mat, P2 a, P2 b, float y0, float y1, const std::vector<P2>& poly, bool inward,
            float sx, float sz) {
    P2 mid{(a.x + b.x) * 0.5f, (a.z + b.z) * 0.5f};
    // This perpendicular may point to either side, so a probe half a unit from the middle decides.
    // For a = (0, 0), b = (10, 0) it starts as (0, 0, -1); if the outline lies at z > 0, the probe
    // (5, -0.5) is outside and the normal turns round. Mirroring comes afterwards because poly is
    // not mirrored.
    V3 n = Normalised(V3{b.z - a.z, 0, -(b.x - a.x)});
    P2 probe{mid.x + n.x * 0.5f, mid.z + n.z * 0.5f};
    if (InsidePolygon(poly, probe) != inward) n = n * -1;
    n = {n.x * sx, 0, n.z * sz};
    float len = Dist(a, b);
    b_.Quad(mat, At(a, y0, sx, sz), At(b, y0, sx, sz), At(b, y1, sx, sz), At(a, y1, sx, sz), n, 0,
            (y1 - y0) / 400, len / 400, 0);
  }

  // c is already mirrored here. The tube ends at cloth level, and the cup joins it at kClothY -
  // 170 with the same radius, r * 0.8.
  void Liner(P2 c, float r) {
    b_.Cylinder(m_.pocket, {c.x, kClothY - 170, c.z}, r * 0.8f, r, 170, 24, false, true, true);
    // The net bag below: a rounded cup seen from outside.
    b_.Cylinder(m_.pocket, {c.x, kClothY - 172, c.z}, r * 0.55f, r * 0.8f, 2, 24, false, true,
                false);
  }

  // Brass plate round the far side of a pocket on the rail top.
  void PocketPlate(const Disc& d, float sx, float sz, bool corner) {
    const float top = kClothY + g_.RailHeight + 0.6f;
    float room = corner
                     ? std::min(g_.RailHalfWidth - (d.c.x + d.r), g_.RailHalfLength - (d.c.z + d.r))
                     : g_.RailHalfWidth - (d.c.x + d.r);
    // The plate stays 2 units clear of the rail's outer edge. With room = 12, w is 10 and the ring
    // runs from r + 1 to r + 10; with room = 4, w is 2 and no plate is made.
    float w = std::min(18.0f, room - 2);
    if (w < 3) return;
    float t0, t1;
    if (corner) {
      // The sweep runs round the outer side of the pocket from one jaw corner to the other. Angles
      // are used as atan2 gives them, so the arc must not cross the negative x direction.
      t0 = std::atan2(g_.CornerJawSideOuterZ - d.c.z, g_.CornerJawSideOuterX - d.c.x);
      t1 = std::atan2(g_.CornerJawEndOuterZ - d.c.z, g_.CornerJawEndOuterX - d.c.x);
    } else {
      // Half a plate, from the x axis to the jaw; the mirrored quadrant supplies the other half.
      t0 = 0;
      t1 = std::atan2(g_.SideJawOuterZ - d.c.z, g_.SideJawOuterX - d.c.x);
    }
    int steps = 16;
    for (int k = 0; k < steps; ++k) {
      float a0 = t0 + (t1 - t0) * k / steps, a1 = t0 + (t1 - t0) * (k + 1) / steps;
      auto p = [&](float a, float r) {
        return V3{(d.c.x + r * std::cos(a)) * sx, top, (d.c.z + r * std::sin(a)) * sz};
      };
      b_.Quad(m_.brass, p(a0, d.r + 1), p(a1, d.r + 1), p(a1, d.r + w), p(a0, d.r + w), {0, 1, 0},
              0, 0, 1, 1);
    }
  }

  // Diamond sights inlaid in the rail tops: three between pockets on each side.
  void Sights(float sx, float sz, float xri, float zri) {
    const float y = kClothY + g_.RailHeight + 0.5f;
    const float s = 7;
    float xs = (xri + g_.RailHalfWidth) * 0.5f, zs = (zri + g_.RailHalfLength) * 0.5f;
    auto diamond = [&](float x, float z) {
      V3 c{x * sx, y, z * sz};
      b_.Quad(m_.sight, c + V3{-s, 0, 0}, c + V3{0, 0, -s}, c + V3{s, 0, 0}, c + V3{0, 0, s},
              {0, 1, 0}, 0, 0, 1, 1);
    };
    // Quarter points of the half length: 350, 700 and 1050 when HalfLength is 1400.
    for (int i = 1; i <= 3; ++i) diamond(xs, g_.HalfLength * i / 4.0f);
    diamond(g_.HalfWidth * 0.5f, zs);
    diamond(0, zs);
  }

  void Legs() {
    // Legs use whole-table coordinates and are not mirrored. A table with a half length above 1600
    // gets a third pair in the middle.
    float lx = g_.RailHalfWidth - 150, lz = g_.RailHalfLength - 200;
    std::vector<P2> spots = {{lx, lz}, {-lx, lz}, {lx, -lz}, {-lx, -lz}};
    if (g_.RailHalfLength > 1600) {
      spots.push_back({lx, 0});
      spots.push_back({-lx, 0});
    }
    for (const P2& p : spots) {
      b_.Cylinder(m_.body, {p.x, 0, p.z}, 62, 78, kClothY - 150, 10, false, false);
      b_.Cylinder(m_.brass, {p.x, 0, p.z}, 66, 66, 40, 10, false, false);
      // The block's top, kClothY - 260 + 110, meets the underside at kClothY - 150, as the leg
      // does.
      b_.Cylinder(m_.body, {p.x, kClothY - 260, p.z}, 95, 95, 110, 10, false, true);
    }
  }

  // Held by reference, so the geometry must outlive the builder.
  const rules::TableGeometry& g_;
  MeshBuilder b_;
  TableMaterials m_{};
};

}  // namespace

std::vector<game::ModelMesh> TableModel(int type) {
  rules::TableCatalog catalog;
  rules::TableGeometry g;
  if (!catalog.GetGeometry(type, &g)) return {};
  char name[rules::kModelNameBytes] = {};
  catalog.GetModelName(type, name, sizeof(name));
  TableBuilder builder(g);
  return {builder.Build(name)};
}

void WriteTables(Output& out) {
  rules::TableCatalog catalog;
  for (int type = 0; type < rules::kTableTypeCount; ++type) {
    char name[rules::kModelNameBytes] = {};
    // A type without a name has no file to go to and is passed over.
    if (!catalog.GetModelName(type, name, sizeof(name))) continue;
    WriteModelFile(out, std::string(kTableFolder) + name, TableModel(type));
  }
}

}  // namespace assetgen
