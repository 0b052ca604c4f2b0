// Triangulation of the flat outlines the models are built from (cloth beds,
// rails): the triangles cover the outline exactly, and a pocket's arc is
// joined to its neighbours, not fanned across the whole surface, where each
// long thin triangle costs a software rasteriser its whole length in part-
// covered blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/assetgen/mesh_builder.h"

namespace {

using assetgen::P2;

float Area(P2 a, P2 b, P2 c) { return 0.5f * ((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x)); }

// A quarter of a cloth bed: 1270 x 635 with a corner pocket's arc of radius
// 60 cut out of the far corner and a quarter of a side pocket's disc of
// radius 50 at the other end of the long side.
std::vector<P2> ClothQuarter() {
  std::vector<P2> poly = {{0, 0}, {1270, 0}, {1270, 575}};
  for (int k = 1; k < 24; ++k) {
    const float t = -1.5708f * k / 24;
    poly.push_back({1270 + 60 * std::sin(t), 635 - 60 * std::cos(t)});
  }
  poly.push_back({1210, 635});
  for (int k = 0; k <= 24; ++k) {
    const float t = 1.5708f * k / 24;
    poly.push_back({50 * std::cos(t), 635 - 50 * std::sin(t)});
  }
  return poly;
}

TEST(Triangulate, CoversTheOutlineExactlyWithoutFanningItsArcs) {
  const struct {
    const char* name;
    std::vector<P2> outline;
    bool reversed;
  } cases[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
      {"L shape", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, false},
      {"cloth quarter", ClothQuarter(), false},
      {"cloth quarter, clockwise", ClothQuarter(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<P2> outline = c.outline;
    if (c.reversed) outline.assign(c.outline.rbegin(), c.outline.rend());
    const std::vector<int> tri = assetgen::Triangulate(outline);
    ASSERT_EQ(tri.size(), 3 * (outline.size() - 2));
    float covered = 0, perimeter = 0;
    for (size_t i = 0; i < tri.size(); i += 3) {
      const P2 a = outline[size_t(tri[i])], b = outline[size_t(tri[i + 1])], d = outline[size_t(tri[i + 2])];
      const float area = Area(a, b, d);
      EXPECT_GT(area, 0) << "triangle " << i / 3 << " faces the wrong way or is empty";
      covered += area;
      perimeter += std::hypot(b.x - a.x, b.z - a.z) + std::hypot(d.x - b.x, d.z - b.z) +
                   std::hypot(a.x - d.x, a.z - d.z);
    }
    EXPECT_NEAR(covered, std::fabs(assetgen::SignedArea(outline)), 1e-3f * covered);
    // Without points inside, the arcs must reach across; the question is
    // how far. Cutting the first ear found fans the cloth quarter's arcs to
    // its far corners: edges 32 times the outline's length in all, against
    // 18 when each arc point goes to the nearest corner it can.
    float outlineLength = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
      const P2 a = outline[i], b = outline[(i + 1) % outline.size()];
      outlineLength += std::hypot(b.x - a.x, b.z - a.z);
    }
    EXPECT_LT(perimeter, 25.0f * outlineLength);
  }
}

}  // namespace
