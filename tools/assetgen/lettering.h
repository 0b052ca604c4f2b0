#pragma once
// A stroke font of our own: each glyph is a few polylines on a 4 x 6 grid,
// drawn as round-capped strokes at any size. Lower case prints as upper case.

#include <string>

#include "tools/assetgen/canvas.h"

namespace assetgen {

struct TextStyle {
  float cap_height = 20;  // pixels from baseline to the top of a capital
  float stroke = 3;       // stroke width in pixels
  float spacing = 1.5f;   // extra advance in grid units
  float slant = 0;        // horizontal shift per pixel of height (italic)
  Colour colour = Hex(0xFFFFFF);
};

// Width in pixels that text takes with the style.
float TextWidth(const std::string& text, const TextStyle& style);

// Draws text with its top-left corner at (x, y).
void DrawText(Canvas& canvas, const std::string& text, float x, float y, const TextStyle& style);

// Draws text centred on (cx, cy), with an optional soft shadow under it.
void DrawTextCentred(Canvas& canvas, const std::string& text, float cx, float cy,
                     const TextStyle& style, bool shadow = true);

}  // namespace assetgen
