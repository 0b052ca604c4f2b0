#pragma once
// JPEG decoding over libjpeg-turbo, shared by the texture loader and the
// launcher's splash pictures. Every failure is a false result: broken,
// cut-off or hostile files never abort, and a picture larger than the caller
// allows is refused before its pixels are decoded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct JpegPicture {
  int width = 0;
  int height = 0;
  int channels = 0;             // 1 grey or 3 red, green, blue
  std::vector<uint8_t> pixels;  // rows top first, width x channels bytes each, not padded
};

struct JpegLimits {
  int maxSide = 8192;      // longest side accepted after scaling
  bool scaleDown = false;  // halve (up to 1/8) while a side is above maxSide
  int maxRawSide = 8192;   // longest side of the file's own picture
};

// Only the picture's size and channel count, without decoding it.
bool ReadJpegHeader(const uint8_t* data, size_t size, int* width, int* height, int* channels);

// Decodes a whole picture. Colour pictures come out as RGB, grey ones as one
// channel; CMYK and other layouts are refused. A file cut off before its end
// marker is refused.
bool DecodeJpeg(const uint8_t* data, size_t size, const JpegLimits& limits, JpegPicture* picture,
                std::string* error = nullptr);

// True when the bytes start like a JPEG file.
bool LooksLikeJpeg(const uint8_t* data, size_t size);

}  // namespace platform
