/*
 * Draws a text with the X server's fonts into bitmaps of ones and zeros, then looks for such a
 * bitmap in a screen picture, pixel by pixel. DrawWithCoreFonts opens a connection of its own and
 * gathers one bitmap for each distinct look; LineIn hands them in order to HoldsLine, which tries
 * every position. The bitmaps own their pixels, so they stay usable after the connection is
 * closed.
 */
#include "core_font.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace e2e {

namespace {

// The line in white on black in a pixmap of the server, read back.
std::optional<InkLine> Draw(Display* display, const char* font, const std::string& text) {
  // Gives nothing when the font cannot be loaded, the text measures zero or the image cannot be
  // read back; what was created on the server is freed in each case.
  XFontStruct* info = XLoadQueryFont(display, font);
  if (info == nullptr) return std::nullopt;
  const int length = static_cast<int>(text.size());
  const int width = XTextWidth(info, text.data(), length);
  const int height = info->ascent + info->descent;
  std::optional<InkLine> line;
  // X refuses a pixmap with a zero side, and Xlib's default error handler would end the program.
  if (width > 0 && height > 0) {
    const int screen = DefaultScreen(display);
    const Pixmap pixmap = XCreatePixmap(display, RootWindow(display, screen), width, height,
                                        DefaultDepth(display, screen));
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetForeground(display, gc, BlackPixel(display, screen));
    // A new pixmap's contents are undefined, so it is painted black before the text.
    XFillRectangle(display, pixmap, gc, 0, 0, width, height);
    XSetForeground(display, gc, WhitePixel(display, screen));
    XSetFont(display, gc, info->fid);
    // The y given is the baseline: with ascent 11 and descent 2, the 13 rows have it at 11, and
    // the tallest glyphs start at row 0.
    XDrawString(display, pixmap, gc, 0, info->ascent, text.data(), length);
    XImage* image = XGetImage(display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image != nullptr) {
      line = InkLine{font, width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          line->ink[static_cast<size_t>(y) * width + x] =
              XGetPixel(image, x, y) != BlackPixel(display, screen) ? 1 : 0;
        }
      }
      XDestroyImage(image);
    }
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
  }
  XFreeFont(display, info);
  return line;
}

}  // namespace

std::vector<InkLine> DrawWithCoreFonts(const std::string& text, const std::string& fontPattern,
                                       const std::string& display) {
  std::vector<InkLine> lines;
  // A null name makes Xlib use the DISPLAY variable.
  Display* server = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  if (server == nullptr) return lines;
  int count = 0;
  char** names = XListFonts(server, fontPattern.c_str(), 2000, &count);
  for (int i = 0; i < count; ++i) {
    std::optional<InkLine> line = Draw(server, names[i], text);
    // Fonts without these glyphs draw nothing; the encodings of one face
    // mostly share them, and one of each look is enough.
    if (!line || std::count(line->ink.begin(), line->ink.end(), 1) == 0) continue;
    // The font's name is left out of the comparison, so of several names with one look the first
    // listed is kept.
    const bool seen = std::any_of(lines.begin(), lines.end(), [&](const InkLine& l) {
      return l.width == line->width && l.height == line->height && l.ink == line->ink;
    });
    if (!seen) lines.push_back(std::move(*line));
  }
  if (names != nullptr) XFreeFontNames(names);
  XCloseDisplay(server);
  return lines;
}

bool HoldsLine(const Picture& picture, const InkLine& line) {
  // Bare all round, so a longer line that begins or ends with this one is
  // not taken for it.
  constexpr int kMargin = 4;
  const int width = line.width + 2 * kMargin;
  const int height = line.height + 2 * kMargin;
  if (picture.Empty() || width > picture.width || height > picture.height) return false;
  // Takes a place in the widened box, margin included, and answers false for the margin.
  auto inked = [&](int x, int y) {
    x -= kMargin;
    y -= kMargin;
    return x >= 0 && y >= 0 && x < line.width && y < line.height &&
           line.ink[static_cast<size_t>(y) * line.width + x] != 0;
  };
  const auto firstInk = std::find(line.ink.begin(), line.ink.end(), 1) - line.ink.begin();
  if (firstInk == static_cast<long>(line.ink.size())) return false;
  const int inkX = kMargin + static_cast<int>(firstInk % line.width);
  const int inkY = kMargin + static_cast<int>(firstInk / line.width);
  for (int top = 0; top + height <= picture.height; ++top) {
    for (int left = 0; left + width <= picture.width; ++left) {
      // No colour is fixed in advance: the text's is read at the first ink pixel, the background's
      // at the box's corner, which lies in the margin.
      const uint8_t* ink = picture.At(left + inkX, top + inkY);
      const uint8_t* bare = picture.At(left, top);
      // If both are the same there is no text here; without this check a plain area would match
      // any line.
      if (std::memcmp(ink, bare, 3) == 0) continue;
      bool all = true;
      for (int y = 0; all && y < height; ++y) {
        for (int x = 0; all && x < width; ++x) {
          all = std::memcmp(picture.At(left + x, top + y), inked(x, y) ? ink : bare, 3) == 0;
        }
      }
      if (all) return true;
    }
  }
  return false;
}

std::optional<InkLine> LineIn(const Picture& picture, const std::vector<InkLine>& lines) {
  for (const InkLine& line : lines) {
    if (HoldsLine(picture, line)) return line;
  }
  return std::nullopt;
}

}  // namespace e2e
