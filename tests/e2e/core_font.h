// Text that a window draws with the X server's own core fonts (SDL's
// message box does), found in a grab without reading it: the line is drawn
// here with the same fonts, and a font's glyphs match to the pixel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture.h"

namespace e2e {

// A line as one core font draws it: 1 where there is ink.
struct InkLine {
  std::string font;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;
};

// text drawn with the core fonts that the server lists for fontPattern (an
// XLFD with wildcards), one line for each look; display ":N", or "" for the
// one in the environment.
std::vector<InkLine> DrawWithCoreFonts(const std::string& text, const std::string& fontPattern,
                                       const std::string& display = "");

// Whether picture holds line exactly at some place: every ink pixel one
// colour and every other pixel of its box, and of a few around it, another.
bool HoldsLine(const Picture& picture, const InkLine& line);

// The first of lines that picture holds, or none.
std::optional<InkLine> LineIn(const Picture& picture, const std::vector<InkLine>& lines);

}  // namespace e2e
