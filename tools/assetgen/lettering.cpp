/*
 * Turns strings into stroked letters on a canvas. Each character is looked up as a text outline,
 * parsed once into polylines and cached, then scaled, slanted and painted as a distance field.
 * Measuring and drawing use the same advance formula, and centring relies on that agreement, so a
 * change to one must be made in the other. The glyph cache is the only state kept between calls.
 */
#include "tools/assetgen/lettering.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace assetgen {

namespace {

using Polyline = std::vector<Point>;

// Strokes as "x,y x,y ... | x,y ..." on a grid 4 wide and 6 high, y down.
const std::map<char, const char*>& GlyphTable() {
  // Points may leave the 4 by 6 grid, as the tails of Q and the comma do. Dots are written as
  // strokes 0.1 units long, because drawing works on pairs of points and a single point would
  // leave no mark.
  static const std::map<char, const char*> table = {
      {'A', "0,6 2,0 4,6 | 0.7,4 3.3,4"},
      {'B', "0,3 3,3 4,4 4,5 3,6 0,6 0,0 3,0 4,1 4,2 3,3"},
      {'C', "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5"},
      {'D', "0,0 0,6 2.5,6 4,4.5 4,1.5 2.5,0 0,0"},
      {'E', "4,0 0,0 0,6 4,6 | 0,3 3,3"},
      {'F', "4,0 0,0 0,6 | 0,3 3,3"},
      {'G', "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3.5 2.5,3.5"},
      {'H', "0,0 0,6 | 4,0 4,6 | 0,3 4,3"},
      {'I', "2,0 2,6 | 1,0 3,0 | 1,6 3,6"},
      {'J', "4,0 4,5 3,6 1,6 0,5"},
      {'K', "0,0 0,6 | 4,0 0,3.6 | 1.4,2.6 4,6"},
      {'L', "0,0 0,6 4,6"},
      {'M', "0,6 0,0 2,3.5 4,0 4,6"},
      {'N', "0,6 0,0 4,6 4,0"},
      {'O', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"},
      {'P', "0,6 0,0 3,0 4,1 4,2 3,3 0,3"},
      {'Q', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0 | 2.6,4.6 4,6.2"},
      {'R', "0,6 0,0 3,0 4,1 4,2 3,3 0,3 | 2,3 4,6"},
      {'S', "4,1 3,0 1,0 0,1 0,2 1,3 3,3 4,4 4,5 3,6 1,6 0,5"},
      {'T', "0,0 4,0 | 2,0 2,6"},
      {'U', "0,0 0,5 1,6 3,6 4,5 4,0"},
      {'V', "0,0 2,6 4,0"},
      {'W', "0,0 1,6 2,2.5 3,6 4,0"},
      {'X', "0,0 4,6 | 4,0 0,6"},
      {'Y', "0,0 2,3 4,0 | 2,3 2,6"},
      {'Z', "0,0 4,0 0,6 4,6"},
      {'0', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"},
      {'1', "0.8,1.2 2.2,0 2.2,6 | 0.8,6 3.6,6"},
      {'2', "0,1 1,0 3,0 4,1 4,2 0,6 4,6"},
      {'3', "0,1 1,0 3,0 4,1 4,2 3,3 1.5,3 | 3,3 4,4 4,5 3,6 1,6 0,5"},
      {'4', "3,6 3,0 0,4 4,4"},
      {'5', "4,0 0,0 0,3 3,3 4,4 4,5 3,6 1,6 0,5"},
      {'6', "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,4 3,3 0,3"},
      {'7', "0,0 4,0 1.5,6"},
      {'8', "1,3 0,2 0,1 1,0 3,0 4,1 4,2 3,3 1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3"},
      {'9', "4,3 1,3 0,2 0,1 1,0 3,0 4,1 4,5 3,6 1,6 0,5"},
      {'-', "1,3.5 3,3.5"},
      {'+', "0.5,3.5 3.5,3.5 | 2,2 2,5"},
      {'.', "2,5.9 2,6"},
      {',', "2.2,5.6 1.6,7"},
      {':', "2,1.9 2,2 | 2,5.9 2,6"},
      {'!', "2,0 2,4.2 | 2,5.9 2,6"},
      {'?', "0,1 1,0 3,0 4,1 4,2 2,3.5 2,4.3 | 2,5.9 2,6"},
      {'/', "4,0 0,6"},
      {'\'', "2,0 2,1.5"},
      {'(', "2.8,0 1.6,1.5 1.6,4.5 2.8,6"},
      {')', "1.2,0 2.4,1.5 2.4,4.5 1.2,6"},
      {'<', "3.5,0.8 0.5,3 3.5,5.2"},
      {'>', "0.5,0.8 3.5,3 0.5,5.2"},
      {'=', "0.5,2.3 3.5,2.3 | 0.5,4.3 3.5,4.3"},
      {'#', "1.3,0.5 1.3,5.5 | 2.7,0.5 2.7,5.5 | 0.2,2 3.8,2 | 0.2,4 3.8,4"},
      {'%', "0,6 4,0 | 0.8,0.4 0.8,1.4 | 3.2,4.6 3.2,5.6"},
      {'*', "2,1.5 2,4.5 | 0.8,2.2 3.2,3.8 | 0.8,3.8 3.2,2.2"},
  };
  return table;
}

// Splits an outline into polylines at each bar. For 'A' the result is one line of three points and
// one of two.
std::vector<Polyline> ParseGlyph(const char* outline) {
  // Starting with one empty polyline means back() is valid before any bar has been read.
  std::vector<Polyline> lines(1);
  const char* p = outline;
  while (*p) {
    if (*p == '|') {
      lines.emplace_back();
      ++p;
      continue;
    }
    if (*p == ' ') {
      ++p;
      continue;
    }
    char* end = nullptr;
    float x = std::strtof(p, &end);
    // If no number or comma is found, parsing stops and the lines read so far are returned.
    // Without the break, p would not move and the loop would not end.
    if (end == p || *end != ',') break;
    p = end + 1;
    float y = std::strtof(p, &end);
    if (end == p) break;
    p = end;
    lines.back().push_back({x, y});
  }
  return lines;
}

// Returns a reference into the cache. It stays valid as more glyphs are added, because std::map
// doesn't move its elements on insertion.
const std::vector<Polyline>& Glyph(char c) {
  static std::map<char, std::vector<Polyline>> cache;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char can hold.
  char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto it = cache.find(u);
  if (it != cache.end()) return it->second;
  const auto& table = GlyphTable();
  auto outline = table.find(u);
  std::vector<Polyline> lines;
  // A character without an outline, such as a space, is cached as an empty list, so it isn't
  // searched for in the table again.
  if (outline != table.end()) lines = ParseGlyph(outline->second);
  return cache.emplace(u, std::move(lines)).first->second;
}

}  // namespace

float TextWidth(const std::string& text, const TextStyle& style) {
  float unit = style.cap_height / 6.0f;
  if (text.empty()) return 0;
  float advance = (4.0f + style.spacing) * unit;
  // The last letter needs no gap after it, so one spacing is taken off, and the stroke adds half
  // its width at both ends. Two letters in the default style take 2 * 18.33 - 5 + 3 = 34.67
  // pixels. Slant isn't counted.
  return advance * text.size() - style.spacing * unit + style.stroke;
}

void DrawText(Canvas& canvas, const std::string& text, float x, float y, const TextStyle& style) {
  float unit = style.cap_height / 6.0f;
  float advance = (4.0f + style.spacing) * unit;
  float half = style.stroke * 0.5f;
  // Strokes extend half their width around the grid lines, so the origin moves in by that much to
  // keep the ink's corner at (x, y).
  float ox = x + half, oy = y + half;
  for (size_t i = 0; i < text.size(); ++i, ox += advance) {
    const auto& lines = Glyph(text[i]);
    // The loop header still advances ox after this, which is how a space or unknown character
    // leaves a gap.
    if (lines.empty()) continue;
    std::vector<std::pair<Point, Point>> segs;
    float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
    for (const Polyline& line : lines) {
      for (size_t k = 0; k < line.size(); ++k) {
        // Slant grows with height above the baseline, so the foot of a letter stays put. With
        // cap_height 20 and slant 0.2, the top moves right by 4 pixels.
        Point p{ox + line[k].x * unit + (6 - line[k].y) * unit * style.slant,
                oy + line[k].y * unit};
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
        if (k > 0) {
          Point q{ox + line[k - 1].x * unit + (6 - line[k - 1].y) * unit * style.slant,
                  oy + line[k - 1].y * unit};
          segs.push_back({q, p});
        }
      }
    }
    // The whole glyph is one fill using the distance to its nearest segment. Filling stroke by
    // stroke would blend a translucent colour twice where strokes meet, which would show in the
    // shadow. The box is the glyph's bounds widened by the stroke and a little more for soft
    // edges.
    canvas.FillDistance(
        [&](float px, float py) {
          float d = 1e9f;
          for (const auto& s : segs) d = std::min(d, SegmentDistance({px, py}, s.first, s.second));
          return d - half;
        },
        style.colour, int(minx - style.stroke) - 1, int(miny - style.stroke) - 1,
        int(maxx + style.stroke) + 2, int(maxy + style.stroke) + 2);
  }
}

void DrawTextCentred(Canvas& canvas, const std::string& text, float cx, float cy,
                     const TextStyle& style, bool shadow) {
  float w = TextWidth(text, style);
  float h = style.cap_height + style.stroke;
  float x = cx - w * 0.5f, y = cy - h * 0.5f;
  if (shadow) {
    TextStyle s = style;
    // The shadow's alpha follows the text's, so faded text gets an equally faded shadow.
    s.colour = {0, 0, 0, 0.45f * style.colour.a};
    s.stroke = style.stroke * 1.6f;
    float off = std::max(1.0f, style.cap_height * 0.06f);
    // DrawText insets by half the stroke, and the shadow's stroke is 1.6 times as wide, so its
    // strokes would land 0.3 strokes too far in. Subtracting that leaves only the intended offset:
    // with stroke 4 the insets are 3.2 and 2, and 1.2 is taken off.
    DrawText(canvas, text, x + off - style.stroke * 0.3f, y + off - style.stroke * 0.3f, s);
  }
  DrawText(canvas, text, x, y, style);
}

}  // namespace assetgen
