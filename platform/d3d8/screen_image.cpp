/*
 * Reads single pixels from an image held as tightly packed rows of R, G, B, A bytes, and writes
 * such an image out as a PNG.
 */
#include <cstdio>

#include "platform/d3d8/device.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform {

uint32_t ScreenImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  if (i + 3 >= rgba.size()) return 0;
  // Reorders to 0xAARRGGBB: hex bytes 10 20 30 FF give 0xFF102030.
  return (uint32_t{rgba[i + 3]} << 24) | (uint32_t{rgba[i]} << 16) | (uint32_t{rgba[i + 1]} << 8) |
         uint32_t{rgba[i + 2]};
}

bool WritePng(const ScreenImage& image, const std::string& path) {
  // stb is told only the dimensions, so a short buffer must be refused before it reads.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
    return false;
  return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4) != 0;
}

}  // namespace platform
