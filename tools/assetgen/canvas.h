#pragma once
// A small floating-point RGBA canvas with anti-aliased painting, enough to
// draw the game's pictures procedurally.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with an optional alpha in 0..1.
Colour Hex(uint32_t rgb, float alpha = 1.0f);
Colour Mix(const Colour& a, const Colour& b, float t);
Colour Scale(const Colour& c, float k);  // scales r, g, b only

struct Point {
  float x = 0, y = 0;
};

class Canvas {
 public:
  Canvas(int width, int height, Colour fill = {0, 0, 0, 0});

  int Width() const { return width_; }
  int Height() const { return height_; }
  Colour& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  const Colour& At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

  // Composites c over pixel (x, y) with extra coverage 0..1; ignores pixels outside.
  void Blend(int x, int y, const Colour& c, float coverage);

  // Runs shade(x, y) -> colour over every pixel and blends it in.
  void Shade(const std::function<Colour(float x, float y)>& shade);
  // Replaces every pixel by shade(x, y, old).
  void Map(const std::function<Colour(float x, float y, const Colour& old)>& map);

  void FillVertical(Colour top, Colour bottom);
  void FillRadial(float cx, float cy, float radius, Colour inner, Colour outer);

  // Signed-distance painting: d(x, y) < 0 inside; edges are anti-aliased over one pixel.
  void FillDistance(const std::function<float(float x, float y)>& distance, const Colour& c, int x0,
                    int y0, int x1, int y1);
  void FillRoundRect(float x0, float y0, float x1, float y1, float radius, const Colour& c);
  void FillRoundRectGradient(float x0, float y0, float x1, float y1, float radius, Colour top,
                             Colour bottom);
  void StrokeRoundRect(float x0, float y0, float x1, float y1, float radius, float width,
                       const Colour& c);
  void FillCircle(float cx, float cy, float radius, const Colour& c);
  void StrokeCircle(float cx, float cy, float radius, float width, const Colour& c);
  void Line(Point a, Point b, float width, const Colour& c);
  // Even-odd polygon fill with 4x4 supersampling.
  void FillPolygon(const std::vector<Point>& points, const Colour& c);

  // Raised or sunken plate: rounded body with a gradient, light upper-left
  // rim and dark lower-right rim.
  void Bevel(float x0, float y0, float x1, float y1, float radius, Colour body_top,
             Colour body_bottom, float rim, bool sunken = false);

  // Multiplies alpha by a soft rounded-rectangle mask (for pictures that must fade at the edge).
  void MaskRoundRect(float x0, float y0, float x1, float y1, float radius);

  // Copies src scaled by box filtering into the rectangle (x0, y0)-(x1, y1), composited.
  void Draw(const Canvas& src, float x0, float y0, float x1, float y1);

  Canvas Resized(int width, int height) const;

  const std::vector<Colour>& Pixels() const { return pixels_; }

 private:
  int width_;
  int height_;
  std::vector<Colour> pixels_;
};

// Deterministic smooth value noise in 0..1.
float Noise2(float x, float y, uint32_t seed);
float Fbm(float x, float y, uint32_t seed, int octaves);

// Signed distance helpers.
float RoundRectDistance(float x, float y, float x0, float y0, float x1, float y1, float radius);
float SegmentDistance(Point p, Point a, Point b);

}  // namespace assetgen
