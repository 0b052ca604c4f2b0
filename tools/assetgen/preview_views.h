#pragma once
// How each game-selection picture ("game<n>.jpg", n = game index + 1) looks
// down on its table: the table type, and the mapping from table millimetres
// (x across, z along, the foot end at the top) to picture pixels. The picture
// tests read the same views to find each module's balls in the pictures.

#include "physics/table_catalog.h"

namespace assetgen {

inline constexpr int kPreviewSize = 256;
inline constexpr int kPreviewCount = 12;

// Ball sets as the rule modules give them (Game_GetTypeShar).
enum class BallSet { Pyramid = 0, Pool = 1, Snooker = 2, Carom = 3 };

struct PreviewView {
  int table;      // table type of the game's first table
  BallSet set;
  float radius;   // ball radius, mm
  float centreZ;  // table z at the picture's middle row
  float scale;    // pixels per mm
  // Beyond kneeZ (towards the foot cushion) the picture is squeezed to
  // farScale, so a rack seen close up still has its cushion in the picture.
  float kneeZ = 1e9f;
  float farScale = 0;
};

// The foot end close up (rack games), the whole length from the baulk cue
// ball to the top cushion (snooker), or the middle of the table (carom).
inline constexpr float kRackScale = 0.5f;
inline constexpr float kRackFarScale = 0.12f;
inline constexpr float kRackCushionY = 22.0f;  // picture row of the foot cushion

inline PreviewView GamePreviewView(int picture) {
  auto rack = [](int table, BallSet set, float radius) {
    rules::TableGeometry t;
    rules::TableCatalog().GetGeometry(table, &t);
    // Clear of the back row of the largest rack, five rows of touching balls.
    const float knee = t.HalfLength / 2 + 4 * (radius + 1.5f) * 1.7321f + 3 * radius;
    const float cushionToKnee = (t.HalfLength - knee) * kRackFarScale;
    const float centre = knee - (kPreviewSize * 0.5f - kRackCushionY - cushionToKnee) / kRackScale;
    return PreviewView{table, set, radius, centre, kRackScale, knee, kRackFarScale};
  };
  switch (picture) {
    case 1: case 2: case 3: case 4: case 5: case 6:
      return rack(0, BallSet::Pool, 29.0f);
    case 7:
      return rack(2, BallSet::Pool, 34.0f);
    case 8: case 9:
      return rack(2, BallSet::Pyramid, 34.0f);
    case 10: {
      // Snooker: from the top cushion down to the cue ball behind the baulk line.
      rules::TableGeometry t;
      rules::TableCatalog().GetGeometry(6, &t);
      const float scale = 0.115f;
      return PreviewView{6, BallSet::Snooker, 29.0f, t.HalfLength - (kPreviewSize * 0.5f - 22.0f) / scale, scale};
    }
    default:
      return PreviewView{4, BallSet::Carom, 29.0f, 0.0f, 0.16f};
  }
}

inline float PreviewX(const PreviewView& v, float x) { return kPreviewSize * 0.5f + x * v.scale; }
inline float PreviewY(const PreviewView& v, float z) {
  const float near = z < v.kneeZ ? z : v.kneeZ;
  const float far = z > v.kneeZ ? z - v.kneeZ : 0.0f;
  return kPreviewSize * 0.5f - (near - v.centreZ) * v.scale - far * v.farScale;
}

}  // namespace assetgen
