// Pictures for the end-to-end checks: decoding files and asking whether a
// screen region shows a picture, possibly faded towards black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, top row first
  bool Empty() const { return width == 0; }
  const uint8_t* At(int x, int y) const { return &rgb[(y * width + x) * 3]; }
};

// PNG, JPEG, TGA; empty when it cannot be read.
Picture LoadPicture(const std::string& path);

// How a screen region compares with a picture stretched over it.
struct Match {
  float alpha = 0;     // best factor screen = alpha x picture
  float residual = 0;  // mean absolute difference per channel after that factor
};

// Samples a grid inside (left, top)-(right, bottom) of screen and the same
// relative places of picture.
Match CompareRegion(const Picture& screen, int left, int top, int right, int bottom,
                    const Picture& picture);

// Mean of all channels over a region.
float MeanLevel(const Picture& screen, int left, int top, int right, int bottom);

}  // namespace e2e
