// Pictures for the end-to-end checks: decoding files and asking whether a
// screen region shows a picture, possibly faded towards black.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

class Process;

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

// A screen rect in pixels, right and bottom outside.
struct Rect {
  int left, top, right, bottom;
};

// The part of picture that falls on part when the picture is stretched over
// whole; empty when picture is.
Picture Crop(const Picture& picture, const Rect& whole, const Rect& part);

// How the screen inside part compares with picture stretched over whole.
Match CompareShown(const Picture& screen, const Picture& picture, const Rect& whole,
                   const Rect& part);

// A picture of the run folder's interface textures.
Picture InterfacePicture(const std::string& runFolder, const std::string& name);

// The whole X screen, written to file on the way; empty unless it is
// 1024 x 768.
Picture GrabScreen(const std::string& file);

// Grabs the screen into file every 250 ms until shows holds, the program
// ends or limit passes; between runs after each miss. The last grab is left
// in *last.
bool WaitForScreen(Process& app, const std::string& file,
                   const std::function<bool(const Picture&)>& shows, std::chrono::seconds limit,
                   const std::function<void()>& between, Picture* last);

// Mean of all channels over a region.
float MeanLevel(const Picture& screen, int left, int top, int right, int bottom);

// Does the game's screen show `picture` (stretched over `whole`) inside
// `part`? `strict` for pictures drawn as they are, where a near miss is
// another picture.
bool Shows(const Picture& screen, const Picture& picture, const Rect& whole, const Rect& part,
           bool strict = false);

// Share of the pixels in r whose green clearly leads: the cloth.
float ClothShare(const Picture& s, const Rect& r);

// Mean absolute difference of two pictures over r (0..255); 0 when either
// is empty.
float Difference(const Picture& a, const Picture& b, const Rect& r);

}  // namespace e2e
