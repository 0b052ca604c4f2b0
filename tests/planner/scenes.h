#pragma once
// Ball layouts shared by the planner tests and benchmarks.

#include <cmath>
#include <cstdint>

#include "rules/common/records.h"
#include "physics/table_catalog.h"

namespace planner_test {

// A layout of rule balls on one table type. Balls not put on the table are
// out of play, pocketed, and parked far below the cloth where nothing sees
// them.
struct Scene {
  rules::TableGeometry table;
  rules::RuleBallRecord balls[rules::kMaxBallRecords];
  rules::MatchState match;
  float radius = 29.0f;

  explicit Scene(int tableType, float ballRadius = 29.0f) : radius(ballRadius) {
    rules::TableCatalog().GetGeometry(tableType, &table);
    for (auto& b : balls) {
      b.InPlay = 0;
      b.Pocket = 0;
      b.Position = rules::Vec3{0.0f, -1000.0f, 0.0f};
    }
    match.IdA = 1;
    match.IdB = -3;
    match.Shooter = -3;
    for (int e = 0; e < 2; ++e) {
      match.BallOn[e] = -1;
      match.CalledPocket[e] = -1;
      match.ColourOn[e] = -1;
    }
  }

  void Put(int i, float x, float z) {
    balls[i].InPlay = 1;
    balls[i].Pocket = -1;
    balls[i].Position = rules::Vec3{x, radius, z};
  }

  // The computer at a level (-1, -2, -3), or any other id (no aim error).
  void Shooter(int id) {
    match.IdB = id;
    match.Shooter = id;
  }

  // Centre of pocket k's mouth, halfway between its two jaw points.
  rules::Vec3 Mouth(int k) const {
    if (k == 0 || k == 3) {
      return rules::Vec3{k == 0 ? -table.HalfWidth : table.HalfWidth, 0.0f, 0.0f};
    }
    const float sx = (k == 1 || k == 5) ? -1.0f : 1.0f;
    const float sz = (k == 4 || k == 5) ? -1.0f : 1.0f;
    return rules::Vec3{sx * (table.CornerJawSideX + table.CornerJawEndX) / 2.0f, 0.0f,
                       sz * (table.CornerJawSideZ + table.HalfLength) / 2.0f};
  }

  // Unit direction into pocket k in the table plane.
  static rules::Vec3 Axis(int k) {
    const float s = 0.70710678f;
    const rules::Vec3 axes[6] = {{-1, 0, 0}, {-s, 0, s}, {s, 0, s}, {1, 0, 0}, {s, 0, -s}, {-s, 0, -s}};
    return axes[k];
  }

  // Ball `object` on the line into pocket k, `objectGap` mm before its
  // mouth, and the cue ball `cueGap` mm further back, turned by `cutDegrees`
  // about the object ball.
  void StraightPot(int cue, int object, int k, float objectGap, float cueGap, float cutDegrees = 0.0f) {
    const rules::Vec3 m = Mouth(k);
    const rules::Vec3 a = Axis(k);
    const float bx = m.x - objectGap * a.x;
    const float bz = m.z - objectGap * a.z;
    const float t = cutDegrees * 3.14159265f / 180.0f;
    const float rx = a.x * std::cos(t) - a.z * std::sin(t);
    const float rz = a.z * std::cos(t) + a.x * std::sin(t);
    Put(object, bx, bz);
    Put(cue, bx - cueGap * rx, bz - cueGap * rz);
  }
};

// A fifteen-ball triangle at the foot spot with the cue ball behind the head
// string: the busiest table a pool planner sees.
inline void FullRack(Scene& s, int firstBall, int count, float cueX) {
  const float pitch = 2.0f * s.radius + 0.2f;
  const float foot = s.table.HalfLength / 2.0f;
  int n = firstBall;
  for (int row = 0; row < 5 && n < firstBall + count; ++row) {
    for (int k = 0; k <= row && n < firstBall + count; ++k) {
      s.Put(n++, (k - row / 2.0f) * pitch, foot + row * pitch * 0.8660254f);
    }
  }
  s.Put(0, cueX, -s.table.HalfLength / 2.0f - 40.0f);
}

// Balls strewn over the table in a fixed pseudo-random pattern, none closer
// than two radii to another: the middle of a frame.
inline void Strewn(Scene& s, int firstBall, int count, uint32_t seed) {
  uint32_t state = seed;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
  };
  const float limX = s.table.HalfWidth - s.radius - 5.0f;
  const float limZ = s.table.HalfLength - s.radius - 5.0f;
  for (int i = 0; i < count + 1; ++i) {
    const int ball = i == 0 ? 0 : firstBall + i - 1;
    for (int attempt = 0; attempt < 200; ++attempt) {
      const float x = (2.0f * next() - 1.0f) * limX;
      const float z = (2.0f * next() - 1.0f) * limZ;
      bool clear = true;
      for (int j = 0; j < rules::kMaxBallRecords && clear; ++j) {
        if (s.balls[j].InPlay == 0) {
          continue;
        }
        const float dx = s.balls[j].Position.x - x;
        const float dz = s.balls[j].Position.z - z;
        clear = dx * dx + dz * dz > 4.4f * s.radius * s.radius;
      }
      if (clear) {
        s.Put(ball, x, z);
        break;
      }
    }
  }
}

}  // namespace planner_test
