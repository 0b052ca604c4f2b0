#pragma once

// The nine built-in table types: model file and geometry in millimetres.
// Types 0-1 pool, 2-3 pyramid, 4-5 carom (no pockets), 6-8 snooker.

#include <cstddef>
#include <cstring>

#include "rules/common/records.h"

namespace rules {

struct TableCatalogEntry {
  const char* ModelName;
  float A, B, C;      // pocket centres: x (-a,-b,b,a,b,-b), z (0,c,c,0,-c,-c)
  float Fields[16];   // TableGeometry fields 12..27
};

inline constexpr TableCatalogEntry kTableCatalog[kTableTypeCount] = {
    {"pool_4x8.EFF", 624, 595, 1206,
     {50, 620, 570, 570, 655, 585, 477, 55, 68, 1087, 1195, 1265, 1180, 700, 1310, 36}},
    {"pool_4,5x9.EFF", 701, 672, 1362,
     {50, 713.6f, 645, 645, 730, 660, 552, 49, 68.4f, 1242, 1350, 1420, 1335, 775, 1465, 36}},
    {"rus_4,5x9.EFF", 693, 659, 1300,
     {52, 718.6f, 642, 642, 727.4f, 642.6f, 589.3f, 52.2f, 39, 1229.3f, 1282.6f, 1367.4f, 1282, 770,
      1410, 42}},
    {"rus_6x12.eff", 943, 909, 1799,
     {52, 969, 892, 892, 938, 877, 840, 52, 45, 1730, 1767, 1828, 1782, 1020, 1910, 42}},
    {"carom_4,5x9.eff", 1000, 1000, 1367,
     {0, 660, 650, 650, 670, 670, 650, 0, 0, 1290, 1310, 1310, 1290, 780, 1420, 36}},
    {"carom_5x10.EFF", 1000, 1000, 1367,
     {0, 730, 720, 720, 730, 730, 720, 0, 0, 1420, 1430, 1430, 1430, 850, 1560, 36}},
    {"snooker_4,5x9.EFF", 664, 657, 1298,
     {33, 686.5f, 640, 640, 698, 649, 573.3f, 34.2f, 51.8f, 1213.3f, 1289, 1338, 1280, 730, 1370,
      33}},
    {"snooker_5x10.EFF", 765, 747, 1517,
     {33, 777.5f, 730, 730, 788, 739, 663, 34, 52, 1433, 1509, 1558, 1500, 820, 1590, 33}},
    {"snooker_6x12.EFF", 936, 917, 1807,
     {33, 947.5f, 900, 900, 958, 909, 833, 34, 52, 1723, 1799, 1848, 1790, 990, 1880, 33}},
};

// Longest model name plus its terminator; buffers for GetModelName need this much.
constexpr std::size_t kModelNameBytes = 32;

class TableCatalog {
 public:
  virtual ~TableCatalog() = default;

  // Types 0-8: fills all 28 floats, returns 1. Other types: 0, record untouched.
  int GetGeometry(int type, TableGeometry* out) const {
    if (type < 0 || type >= kTableTypeCount || out == nullptr) return 0;
    const TableCatalogEntry& e = kTableCatalog[type];
    const float px[kPocketCount] = {-e.A, -e.B, e.B, e.A, e.B, -e.B};
    const float pz[kPocketCount] = {0, e.C, e.C, 0, -e.C, -e.C};
    std::memcpy(out->PocketX, px, sizeof(px));
    std::memcpy(out->PocketZ, pz, sizeof(pz));
    const float* f = e.Fields;
    out->CaptureRadius = f[0];
    out->SideJawOuterX = f[1];
    out->HalfWidth = f[2];
    out->CornerJawSideX = f[3];
    out->CornerJawSideOuterX = f[4];
    out->CornerJawEndOuterX = f[5];
    out->CornerJawEndX = f[6];
    out->SideJawOuterZ = f[7];
    out->SideMouthZ = f[8];
    out->CornerJawSideZ = f[9];
    out->CornerJawSideOuterZ = f[10];
    out->CornerJawEndOuterZ = f[11];
    out->HalfLength = f[12];
    out->RailHalfWidth = f[13];
    out->RailHalfLength = f[14];
    out->RailHeight = f[15];
    return 1;
  }

  // Types 0-8: copies the model file name (truncated to size - 1), returns 1.
  // Other types, or no room: 0, buffer untouched.
  int GetModelName(int type, char* buffer, std::size_t size) const {
    if (type < 0 || type >= kTableTypeCount || buffer == nullptr || size == 0) return 0;
    std::size_t n = std::strlen(kTableCatalog[type].ModelName);
    if (n >= size) n = size - 1;
    std::memcpy(buffer, kTableCatalog[type].ModelName, n);
    buffer[n] = '\0';
    return 1;
  }
};

}  // namespace rules
