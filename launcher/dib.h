#pragma once
// A 24-bit bitmap in memory and its BMP file form: rows bottom first, three
// bytes blue, green, red per pixel, each row padded to a multiple of 4.

#include <cstdint>
#include <cstdio>
#include <vector>

namespace launcher {

// The 40-byte header in front of the pixels, little-endian on disk.
struct BitmapHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;  // positive: bottom row first
  uint16_t planes = 1;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t imageSize = 0;  // stride x height
  int32_t xPixelsPerMetre = 0;
  int32_t yPixelsPerMetre = 0;
  uint32_t coloursUsed = 0;
  uint32_t coloursImportant = 0;
};

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;

class CDib {
 public:
  // Frees what it held and makes a zero-filled (black) width x height
  // bitmap. False for a size that is not positive or too large.
  bool Create(int width, int height);
  // y counts from the top. Outside the bitmap nothing is written; the
  // first such call of the run prints one line.
  void SetPixel(int x, int y, uint32_t colour);  // 0x00RRGGBB
  // The whole BMP file: the 14-byte file header, the 40-byte header, the
  // bits. False when there is no bitmap or a write fails.
  bool WriteBmp(std::FILE* file) const;

  static int StrideFor(int width) { return (3 * width + 3) & ~3; }
  const BitmapHeader& Header() const { return header_; }
  const std::vector<uint8_t>& Bits() const { return bits_; }
  int Stride() const { return stride_; }

 private:
  BitmapHeader header_;
  std::vector<uint8_t> bits_;
  int stride_ = 0;
  bool created_ = false;
};

}  // namespace launcher
