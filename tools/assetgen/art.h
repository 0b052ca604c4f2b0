#pragma once
// Shared painting recipes: materials and objects that several pictures use.

#include <string>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/lettering.h"

namespace assetgen {

// Palette of the game's look.
namespace palette {
const Colour kCloth = Hex(0x1F7A3A);
const Colour kClothDark = Hex(0x0E4A22);
const Colour kWood = Hex(0x6B3A1E);
const Colour kWoodDark = Hex(0x3A1E0E);
const Colour kBrass = Hex(0xD9B45A);
const Colour kBrassDark = Hex(0x8A6A26);
const Colour kCream = Hex(0xF8E6B0);
const Colour kPanel = Hex(0x2A1A10);
}  // namespace palette

// Colour of pool ball n (1..15; 0 is the cue ball); 9..15 are the striped ones.
Colour PoolBallColour(int n);

// A lit ball seen from the front: base colour, optional stripe and number disc.
void DrawBall(Canvas& c, float cx, float cy, float r, Colour base, bool striped, int number,
              bool shadow = true, Colour ink = Hex(0x151515));

// Wood grain over the whole rectangle (x0, y0)-(x1, y1), grain running along x.
void PaintWood(Canvas& c, float x0, float y0, float x1, float y1, uint32_t seed, float scale = 1);
// Fine felt texture over the whole canvas.
void PaintCloth(Canvas& c, Colour base, uint32_t seed);
// Darkens the edges of the canvas.
void Vignette(Canvas& c, float strength);
// Wooden frame with a brass inner line around a rectangle (fills the band between
// the outer rectangle and the inner one).
// A negative outer radius rounds the outside as the inside; opaque pictures
// (JPEG) take 0, so no corner is left unpainted.
void WoodFrame(Canvas& c, float x0, float y0, float x1, float y1, float band, float radius,
               uint32_t seed, float outer_radius = -1);
// A dark leather panel with a brass edge line.
void PanelPlate(Canvas& c, float x0, float y0, float x1, float y1, float radius, uint32_t seed);
// Title lettering in brass with an engraved shadow.
void BrassTitle(Canvas& c, const std::string& text, float cx, float cy, float cap, float stroke);

}  // namespace assetgen
