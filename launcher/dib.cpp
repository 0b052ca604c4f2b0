/*
 * Builds a 24-bit picture in memory and writes it as a BMP file, placing the header bytes one by
 * one so that byte order and struct padding do not matter. Create must succeed first, because
 * SetPixel and WriteBmp do nothing without a bitmap. SetPixel changes the stored rows, which
 * WriteBmp sends out unchanged behind the headers.
 */
#include "launcher/dib.h"

#include <cstring>
#include <new>

namespace launcher {

namespace {

bool assertionReported = false;

void Put16(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* at, uint32_t v) {
  Put16(at, v);
  Put16(at + 2, v >> 16);
}

// Larger than any screen; keeps stride x height far from overflowing.
constexpr int kMaxSide = 32768;

}  // namespace

bool CDib::Create(int width, int height) {
  // Everything is cleared before the size is checked, so a refused size leaves no bitmap rather
  // than the old one.
  bits_.clear();
  created_ = false;
  header_ = BitmapHeader{};
  stride_ = 0;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    return false;
  }
  // A width of 5 needs 15 bytes and gets 16.
  stride_ = StrideFor(width);
  try {
    bits_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    stride_ = 0;
    return false;
  }
  header_.width = width;
  header_.height = height;
  // At the largest size this is 98304 x 32768 = 3221225472, which still fits in 32 unsigned bits.
  header_.imageSize = static_cast<uint32_t>(stride_) * static_cast<uint32_t>(height);
  created_ = true;
  return true;
}

void CDib::SetPixel(int x, int y, uint32_t colour) {
  if (!created_ || x < 0 || y < 0 || x >= header_.width || y >= header_.height ||
      header_.bitCount != 24) {
    if (!assertionReported) {
      assertionReported = true;
      std::printf("Error in assertion!!!\n");
    }
    return;
  }
  // Rows are stored bottom first: in a bitmap 10 high, y = 0 lands in row 9.
  uint8_t* at =
      &bits_[static_cast<size_t>(header_.height - 1 - y) * stride_ + 3 * static_cast<size_t>(x)];
  at[0] = static_cast<uint8_t>(colour);        // blue
  at[1] = static_cast<uint8_t>(colour >> 8);   // green
  at[2] = static_cast<uint8_t>(colour >> 16);  // red
}

bool CDib::WriteBmp(std::FILE* file) const {
  if (!created_ || !file) {
    return false;
  }
  uint8_t head[kFileHeaderBytes + kInfoHeaderBytes];
  // The reserved bytes 6 to 9 are not written below and must be zero.
  std::memset(head, 0, sizeof head);
  const uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + 4 * header_.coloursUsed;
  // Low byte first, this gives the letters BM.
  Put16(head + 0, 0x4D42);
  Put32(head + 2, offset + header_.imageSize);
  Put32(head + 10, offset);
  uint8_t* info = head + kFileHeaderBytes;
  Put32(info + 0, header_.size);
  Put32(info + 4, static_cast<uint32_t>(header_.width));
  Put32(info + 8, static_cast<uint32_t>(header_.height));
  Put16(info + 12, header_.planes);
  Put16(info + 14, header_.bitCount);
  Put32(info + 16, header_.compression);
  Put32(info + 20, header_.imageSize);
  Put32(info + 24, static_cast<uint32_t>(header_.xPixelsPerMetre));
  Put32(info + 28, static_cast<uint32_t>(header_.yPixelsPerMetre));
  Put32(info + 32, header_.coloursUsed);
  Put32(info + 36, header_.coloursImportant);
  // Stops at the first short write, so a failure can leave a partial file behind.
  return std::fwrite(head, 1, kFileHeaderBytes, file) == kFileHeaderBytes &&
         std::fwrite(info, 1, kInfoHeaderBytes, file) == kInfoHeaderBytes &&
         std::fwrite(bits_.data(), 1, bits_.size(), file) == bits_.size();
}

}  // namespace launcher
