// Interface pictures: panels, widgets, game and table previews, help pages,
// file-dialog icons and the MP3 player's pictures.

#include <cmath>
#include <string>
#include <vector>

#include "tools/assetgen/art.h"
#include "tools/assetgen/game_previews.h"
#include "tools/assetgen/preview_views.h"
#include "tools/assetgen/output.h"

namespace assetgen {

namespace {

// The prefixes end in a slash because the writer below appends bare file names to them with plain
// string addition.
const std::string kUi = "data/textures/interface/";
const std::string kMp3 = "data/textures/interface/mp3player/";
const std::string kHelp = "data/textures/interface/HelpPanel/";

const Colour kGold = Hex(0xE8C66A);
const Colour kGoldDark = Hex(0x8A6A26);

// A framed menu panel: leather body, wooden frame, brass line.
Canvas MenuPanel(int w, int h, uint32_t seed, float band = 26) {
  // The canvas starts opaque because these panels go out under .jpg names. The plate covers the
  // whole area first and the frame goes over its edge, so swapping the two calls would bury the
  // wood. The frame's seed is three above the plate's, so leather and wood don't share one.
  Canvas c(w, h, Hex(0x000000));
  PanelPlate(c, 0, 0, float(w), float(h), 0, seed);
  WoodFrame(c, 0, 0, float(w), float(h), band, 22, seed + 3, 0);
  return c;
}

// Raised button plate with rounded ends, transparent outside. The clear
// margin at each end keeps neighbours apart where their rects touch or
// overlap a little (the file dialogs' OK and Cancel share ten units).
Canvas ButtonPlate(Colour top, Colour bottom, bool sunken = false) {
  Canvas c(256, 64);
  // The shadow has the plate's size but sits one pixel right and three down. Drawn first, it shows
  // only as a dark edge below and to the right of the bevel.
  c.FillRoundRect(11, 5, 247, 63, 20, {0, 0, 0, 0.45f});
  c.Bevel(10, 2, 246, 60, 20, top, bottom, 7, sunken);
  c.StrokeRoundRect(11, 3, 245, 59, 19, 1.6f, Hex(0xE8C66A, 0.85f));
  return c;
}

Canvas CaptionPlate(Colour body) {
  Canvas c(256, 64);
  // The body runs from 15 percent brighter at the top to 20 percent darker at the bottom, so one
  // colour argument gives the whole plate its rounded look.
  c.FillRoundRectGradient(2, 4, 254, 60, 10, Scale(body, 1.15f), Scale(body, 0.8f));
  c.StrokeRoundRect(4, 6, 252, 58, 8, 2, Hex(0xC9A24E, 0.9f));
  c.Line({24, 10}, {232, 10}, 1, Hex(0xFFFFFF, 0.15f));
  return c;
}

Canvas EditField() {
  Canvas c(256, 64);
  // The brass shape is filled whole and the dark well is laid over it three pixels further in.
  // What stays visible of the brass is the rim, so the order of these two fills matters.
  c.FillRoundRect(2, 2, 254, 62, 10, Hex(0xC9A24E, 0.9f));
  c.FillRoundRectGradient(5, 5, 251, 59, 8, Hex(0x0A0604), Hex(0x24160C));
  c.Line({10, 8}, {246, 8}, 2, Hex(0x000000, 0.6f));
  return c;
}

Canvas CheckFrame() {
  Canvas c(64, 64);
  // Same layering as in EditField, with a five-pixel rim: brass from 4 to 60, then the dark well
  // from 9 to 55.
  c.FillRoundRect(4, 4, 60, 60, 10, Hex(0xC9A24E));
  c.FillRoundRectGradient(9, 9, 55, 55, 7, Hex(0x0A0604), Hex(0x2A1A0E));
  return c;
}

Canvas CheckMark() {
  Canvas c(64, 64);
  std::vector<Point> tick = {{12, 34}, {20, 26}, {28, 36}, {48, 12}, {56, 20}, {28, 50}};
  // The shadow is the same outline moved two pixels right and down. It must be filled before the
  // green tick, or it would darken the tick itself.
  std::vector<Point> shadow;
  for (Point p : tick) shadow.push_back({p.x + 2, p.y + 2});
  c.FillPolygon(shadow, {0, 0, 0, 0.5f});
  c.FillPolygon(tick, Hex(0x6AD04A));
  return c;
}

// The channel is laid out from the centre line, so the width only changes the clear margin at the
// sides. The marks reach 12 pixels either way, so w must be at least 24 to hold them.
Canvas SliderTrack(int w, int h) {
  Canvas c(w, h);
  float cx = w * 0.5f;
  c.FillRoundRect(cx - 7, 6, cx + 7, h - 6.0f, 7, Hex(0xC9A24E, 0.9f));
  c.FillRoundRectGradient(cx - 4.5f, 9, cx + 4.5f, h - 9.0f, 4.5f, Hex(0x050302), Hex(0x2A1A0E));
  // Nine marks split the channel into tenths, and the two ends get none. With h = 256 the first
  // sits at 6 + 244 / 10 = 30.4 and the last at 225.6.
  for (int i = 1; i < 10; ++i) {
    float y = 6 + (h - 12) * i / 10.0f;
    c.Line({cx - 12, y}, {cx - 8, y}, 1.2f, Hex(0xC9A24E, 0.7f));
    c.Line({cx + 8, y}, {cx + 12, y}, 1.2f, Hex(0xC9A24E, 0.7f));
  }
  return c;
}

Canvas Knob() {
  Canvas c(32, 32);
  DrawBall(c, 16, 16, 13, palette::kBrass, false, 0, false);
  // The outline uses the ball's own centre and radius and comes last, so it covers the ball's
  // edge. Radius 13 in a 32-pixel picture leaves three clear pixels around it.
  c.StrokeCircle(16, 16, 13, 1.2f, Hex(0x5A4010));
  return c;
}

// The flag changes only the ground outside the rounded body. Body, line and scroll channel are the
// same in both versions, so the .tga and .jpg lists match.
Canvas ListFrame(bool opaque) {
  // A JPEG has no alpha: the opaque one fills its corners with the body.
  Canvas c(256, 256, opaque ? Hex(0x1A110A) : Colour{0, 0, 0, 0});
  // Opaque body: a drop-down list over a picture must hide it.
  c.FillRoundRectGradient(2, 2, 254, 254, 14, Hex(0x120C08), Hex(0x22160C));
  c.StrokeRoundRect(5, 5, 251, 251, 11, 2, Hex(0xC9A24E));
  // Scroll channel on the right.
  c.FillRoundRect(208, 16, 232, 240, 10, Hex(0x000000, 0.5f));
  return c;
}

Canvas SelectionBar() {
  Canvas c(256, 32);
  // The fill is 70 percent opaque, so what lies under the bar still shows through it, while the
  // brighter outline at 90 percent keeps the edge clear.
  c.FillRoundRectGradient(1, 2, 255, 30, 8, Hex(0xB08A3A, 0.7f), Hex(0x6A4A18, 0.7f));
  c.StrokeRoundRect(2, 3, 254, 29, 7, 1.2f, Hex(0xF3DB8C, 0.9f));
  return c;
}

Canvas PictureFrame() {
  // No plate is laid down first, unlike in MenuPanel, so the middle inside the 26-pixel frame
  // stays transparent.
  Canvas c(256, 256);
  WoodFrame(c, 0, 0, 256, 256, 26, 14, 9);
  return c;
}

Canvas PowerFrame() {
  Canvas c(512, 64);
  c.FillRoundRect(2, 6, 510, 58, 16, Hex(0x000000, 0.55f));
  c.StrokeRoundRect(4, 8, 508, 56, 14, 3, Hex(0xC9A24E));
  // The marks divide the span from 4 to 508, the centre of the brass outline, into tenths: the
  // first is at 54.4 and the last at 457.6. They come in pairs at the top and bottom edge, which
  // leaves the rows from 18 to 46 clear.
  for (int i = 1; i < 10; ++i) {
    float x = 4 + 504 * i / 10.0f;
    c.Line({x, 10}, {x, 18}, 2, Hex(0xC9A24E, 0.8f));
    c.Line({x, 46}, {x, 54}, 2, Hex(0xC9A24E, 0.8f));
  }
  return c;
}

// Paints the cue pixel by pixel as a tapering cylinder lying along x. Each column picks its half
// width and material from t, then each row is shaded by its distance from the axis.
Canvas CueSide() {
  Canvas c(512, 32);
  for (int x = 0; x < 512; ++x) {
    float t = x / 511.0f;  // 0 butt, 1 tip
    // The half width falls evenly from 13 pixels at the butt to 6 at the tip, so the cue fits the
    // 32 rows with room to spare.
    float half = 13 - 7 * t;
    // The bands follow t = x / 511: the dark butt covers columns 0 to 178, the brass ring 179 to
    // 189, and pale wood the rest until the two tests below replace it near the tip.
    Colour body = t < 0.35f ? Hex(0x4A1A0C) : (t < 0.37f ? palette::kBrass : Hex(0xE2C48A));
    if (t > 0.975f)
      body = Hex(0x4070C0);
    else if (t > 0.95f)
      body = Hex(0xF2EEE0);
    for (int y = 0; y < 32; ++y) {
      // Distance from the axis as a share of the half width, taken at the pixel centre. Rows
      // beyond 1 are skipped, which also keeps the square root below from getting a negative
      // value.
      float d = std::fabs(y + 0.5f - 16) / half;
      if (d > 1) continue;
      // The root term is the height of a round surface, bright on the axis and dim at the edges.
      // The last term is signed, so the upper side gains up to 0.2 and the lower side loses as
      // much.
      float shade = 0.65f + 0.45f * std::sqrt(1 - d * d) - 0.2f * ((y + 0.5f - 16) / half);
      Colour col = Scale(body, shade);
      // (1 - d) * half is the distance to the edge in pixels. Alpha therefore fades only within
      // the last pixel and is full further in, which smooths the slanted outline.
      c.Blend(x, y, col, std::min(1.0f, (1 - d) * half));
    }
  }
  return c;
}

Canvas ArrowButton(bool up) {
  // The ground takes the bevel's darker colour, so the rounded corners blend into the opaque
  // picture instead of showing as black.
  Canvas c(64, 64, Hex(0x2A180C));
  c.Bevel(2, 2, 62, 62, 10, Hex(0x5A3A20), Hex(0x2A180C), 5);
  std::vector<Point> tri = up ? std::vector<Point>{{32, 18}, {48, 42}, {16, 42}}
                              : std::vector<Point>{{16, 22}, {48, 22}, {32, 46}};
  c.FillPolygon(tri, kGold);
  return c;
}

Canvas Monitor() {
  Canvas c(64, 64);
  c.FillRoundRect(6, 8, 58, 44, 4, Hex(0x2A2A2E));
  c.FillRoundRectGradient(10, 12, 54, 40, 2, Hex(0x3A7AC8), Hex(0x12305A));
  c.FillPolygon({{26, 44}, {38, 44}, {42, 54}, {22, 54}}, Hex(0x2A2A2E));
  // The base starts at 53, one row above the foot of the stand at 54, so no gap can show between
  // them.
  c.FillRoundRect(16, 53, 48, 58, 2, Hex(0x3A3A40));
  return c;
}

Canvas YesNoPanel() {
  Canvas c(512, 256, Hex(0x000000));
  // Plate before frame, as in MenuPanel, but with a narrower band of 18 because the picture is
  // only half as high.
  PanelPlate(c, 0, 0, 512, 256, 0, 17);
  WoodFrame(c, 0, 0, 512, 256, 18, 18, 19, 0);
  return c;
}

// type is a zero-based index into kLength and isn't checked, so callers must pass 0 to 8.
Canvas TablePreview(int type) {
  Canvas c(256, 256, Hex(0x101010));
  c.FillRadial(128, 128, 200, Hex(0x3A3A2A), Hex(0x0A0A08));
  // Longer tables take more of the picture.
  static const float kLength[9] = {0.62f, 0.7f, 0.7f, 0.9f, 0.7f, 0.78f, 0.7f, 0.78f, 0.9f};
  // The length is a share of 230 pixels and the width is half of it, the two-to-one shape of a
  // billiard table. Type 3 gives 207 by 103.5, type 0 gives 142.6 by 71.3, both centred on (128,
  // 128).
  float h = 230 * kLength[type], w = h * 0.5f;
  float x0 = 128 - w * 0.5f, y0 = 128 - h * 0.5f;
  float rail = w * 0.08f;
  c.FillRoundRect(x0, y0, x0 + w, y0 + h, rail, palette::kWoodDark);
  // Every table in the room has the same green cloth.
  const Colour cloth = Hex(0x2A8A44);
  // The cloth is inset by the rail width, eight percent of the table's width, so the wood filled
  // before it stays visible as the rails.
  c.FillRoundRectGradient(x0 + rail, y0 + rail, x0 + w - rail, y0 + h - rail, 2, cloth,
                          Scale(cloth, 0.7f));
  // Types 4 and 5 are drawn without pockets. The others get six: the four corners of the cloth and
  // the middle of both long sides.
  if (type != 4 && type != 5)
    for (float px : {x0 + rail, x0 + w - rail})
      for (float py : {y0 + rail, y0 + h * 0.5f, y0 + h - rail})
        c.FillCircle(px, py, rail * 0.6f, Hex(0x050505));
  return c;
}

// picture picks the plate's seed and, on a rules page, the preview in the heading. The frame seed
// is fixed, so the pages share the same wood but differ in leather.
Canvas HelpPage(int picture, bool controls) {
  Canvas c(512, 512, Hex(0x000000));
  PanelPlate(c, 0, 0, 512, 512, 0, 70 + picture);
  WoodFrame(c, 0, 0, 512, 512, 22, 22, 71, 0);
  // Heading band with the game's picture or a mouse and keys drawing.
  c.FillRoundRect(40, 36, 472, 122, 10, Hex(0x000000, 0.35f));
  // This branch doesn't call GamePreview, whose pictures are numbered from 1. That is why the
  // controls page can pass 0.
  if (controls) {
    c.FillRoundRect(70, 46, 110, 110, 18, Hex(0xD8D4C8));
    c.Line({90, 48}, {90, 76}, 2, Hex(0x404040));
    c.Line({72, 76}, {108, 76}, 2, Hex(0x404040));
    c.FillRoundRect(87, 56, 93, 68, 3, Hex(0x606060));
    // Three keys leave the title room of its own.
    for (int i = 0; i < 3; ++i)
      c.Bevel(150 + i * 46.f, 60, 190 + i * 46.f, 100, 6, Hex(0xE8E4D8), Hex(0xA8A498), 4);
    // The last key ends at 190 + 2 * 46 = 282, so the title is centred at 390, to the right of the
    // keys.
    BrassTitle(c, "CONTROLS", 390, 80, 20, 4);
  } else {
    Canvas preview = GamePreview(picture);
    c.Draw(preview, 52, 42, 132, 118);
    BrassTitle(c, "RULES", 320, 80, 24, 5);
  }
  // The rule has the same left and right ends as the heading band and closes it off. The page
  // below is left bare.
  c.Line({40, 130}, {472, 130}, 1.5f, Hex(0xC9A24E, 0.7f));
  return c;
}

// File dialog and MP3 icons.
Canvas Folder(bool open) {
  Canvas c(64, 64);
  // The tab goes first and the body overlaps its lower part. The open flap comes last, sharing the
  // body's bottom edge at 52 but leaning out to 62, past the body's right side at 58.
  c.FillRoundRect(6, 14, 30, 24, 3, Hex(0xC89A30));
  c.FillRoundRectGradient(6, 18, 58, 52, 4, Hex(0xF0C450), Hex(0xB88A20));
  if (open) c.FillPolygon({{10, 52}, {18, 30}, {62, 30}, {54, 52}}, Hex(0xF8D870));
  return c;
}

Canvas FileIcon(Colour band, const std::string& label) {
  Canvas c(64, 64);
  c.FillPolygon({{14, 4}, {40, 4}, {52, 16}, {52, 60}, {14, 60}}, Hex(0xF4F2EA));
  // The darker triangle shares the slanted edge of the page's cut corner, from (40, 4) to (52,
  // 16), so it reads as the sheet folded over.
  c.FillPolygon({{40, 4}, {52, 16}, {40, 16}}, Hex(0xC8C4B8));
  c.FillRoundRect(14, 34, 52, 50, 2, band);
  // An empty label leaves the coloured band blank.
  if (!label.empty()) {
    TextStyle s;
    s.cap_height = 9;
    s.stroke = 2;
    s.spacing = 1.2f;
    s.colour = Hex(0xFFFFFF);
    // (33, 42) is the centre of the band. At this style a three-letter label is 3 * 7.8 - 1.8 + 2
    // = 23.6 pixels wide, well inside the band's 38.
    DrawTextCentred(c, label, 33, 42, s, false);
  }
  return c;
}

Canvas UpArrow(bool lit) {
  Canvas c(64, 64);
  // Both versions share one outline, so swapping one for the other changes the colour without
  // moving the arrow.
  Colour col = lit ? Hex(0xFFE080) : kGold;
  c.FillPolygon({{32, 8}, {56, 34}, {42, 34}, {42, 56}, {22, 56}, {22, 34}, {8, 34}}, col);
  return c;
}

// Kind 2 is a disc. Any other kind is a box with a lamp: kind 0 has a green lamp and a dark slot,
// the rest an amber lamp and no slot.
Canvas Drive(int kind) {
  Canvas c(64, 64);
  if (kind == 2) {
    c.FillCircle(32, 32, 26, Hex(0xD8DCE4));
    c.FillRadial(32, 32, 26, Hex(0xD8DCE4), Hex(0xA8B8D8));
    // A 52-pixel square with corner radius 26 is exactly the disc's circle, so this trims the
    // shading to the disc.
    c.MaskRoundRect(6, 6, 58, 58, 26);
    c.FillCircle(32, 32, 6, Hex(0x505050));
  } else {
    c.FillRoundRectGradient(6, 18, 58, 48, 4, Hex(0x9098A8), Hex(0x505868));
    c.FillRoundRect(42, 38, 50, 42, 1, kind == 0 ? Hex(0x40D040) : Hex(0xF0A020));
    if (kind == 0) c.FillRoundRect(14, 24, 34, 30, 1, Hex(0x202020));
  }
  return c;
}

Canvas CancelIcon() {
  Canvas c(64, 64);
  // Both shadow strokes come before both red ones. Drawing each stroke with its own shadow would
  // let the second shadow darken the first red stroke.
  c.Line({16, 16}, {48, 48}, 9, Hex(0x000000, 0.4f));
  c.Line({48, 16}, {16, 48}, 9, Hex(0x000000, 0.4f));
  c.Line({14, 14}, {46, 46}, 7, Hex(0xD03020));
  c.Line({46, 14}, {14, 46}, 7, Hex(0xD03020));
  return c;
}

Canvas NameField() {
  Canvas c(256, 64, Hex(0x000000));
  // Radius 0 fills the picture to its corners, which a .jpg needs. Only the brass line inside it
  // is rounded.
  c.FillRoundRectGradient(0, 0, 256, 64, 0, Hex(0x0C0805), Hex(0x22160C));
  c.StrokeRoundRect(2, 2, 254, 62, 7, 2, Hex(0xC9A24E));
  return c;
}

Canvas TransportIcon(int kind, bool lit) {
  Canvas c(64, 64);
  // This circle is two pixels larger than the face, so a soft dark ring stays visible around the
  // button.
  c.FillCircle(32, 32, 28, Hex(0x000000, 0.4f));
  c.FillCircle(32, 32, 26, lit ? Hex(0x6A4A20) : Hex(0x3A2616));
  c.StrokeCircle(32, 32, 26, 2.5f, kGold);
  Colour g = lit ? Hex(0xFFE080) : kGold;
  switch (kind) {
    case 0:  // previous
      c.FillPolygon({{34, 20}, {34, 44}, {18, 32}}, g);
      c.FillPolygon({{48, 20}, {48, 44}, {32, 32}}, g);
      c.FillRoundRect(14, 20, 18, 44, 1, g);
      break;
    case 1:  // play / pause
      c.FillPolygon({{22, 18}, {44, 32}, {22, 46}}, g);
      c.FillRoundRect(44, 20, 48, 44, 1, g);
      c.FillRoundRect(51, 20, 55, 44, 1, g);
      break;
    case 2:  // stop
      c.FillRoundRect(20, 20, 44, 44, 3, g);
      break;
    // The exact mirror of case 0 about x = 32, so the two buttons look like a pair. Any kind
    // outside 0 to 2 also ends up here.
    default:  // next
      c.FillPolygon({{16, 20}, {16, 44}, {32, 32}}, g);
      c.FillPolygon({{30, 20}, {30, 44}, {46, 32}}, g);
      c.FillRoundRect(46, 20, 50, 44, 1, g);
      break;
  }
  return c;
}

Canvas Note(bool list) {
  Canvas c(64, 64);
  if (list) {
    c.FillRoundRect(10, 6, 54, 58, 4, Hex(0xF4F2EA));
    for (int i = 0; i < 5; ++i) c.Line({18, 16 + i * 9.f}, {46, 16 + i * 9.f}, 2, Hex(0x6080B0));
  }
  Colour n = list ? Hex(0xC03020) : Hex(0x3060C0);
  // On the sheet the note moves right by half of ox, and its head drops by a fifth of oy: the head
  // goes from (24, 46) to (29, 47.2). The top of the stem stays at 12.
  float ox = list ? 10 : 0, oy = list ? 6 : 0;
  c.FillCircle(24 + ox * 0.5f, 46 + oy * 0.2f, 8, n);
  // The stem stands seven pixels right of the head's centre, just inside its radius of 8, so the
  // two join without a gap.
  c.Line({31 + ox * 0.5f, 46 + oy * 0.2f}, {31 + ox * 0.5f, 12}, 3, n);
  c.Line({31 + ox * 0.5f, 13}, {44 + ox * 0.5f, 20}, 4, n);
  return c;
}

Canvas DiskIcon(bool lit) {
  Canvas c(64, 64);
  // Only the top colour of the body depends on lit. The metal plate, its slot and the paper label
  // are then layered over it in that order.
  c.FillRoundRectGradient(8, 8, 56, 56, 5, lit ? Hex(0x5A7AC0) : Hex(0x3A5A9A), Hex(0x1A2A5A));
  c.FillRoundRect(18, 8, 46, 26, 2, Hex(0xD8DCE4));
  c.FillRoundRect(36, 11, 42, 23, 1, Hex(0x3A5A9A));
  c.FillRoundRect(16, 34, 48, 56, 2, Hex(0xF4F2EA));
  return c;
}

// Title position and size are shares of the panel, so they follow its dimensions. At 512 by 128
// the title is centred near (427.5, 90.9) with letters about 14 pixels high. An empty title gives
// a plain strip.
Canvas StripPanel(int w, int h, uint32_t seed, const std::string& title) {
  Canvas c(w, h, Hex(0x000000));
  PanelPlate(c, 0, 0, float(w), float(h), 0, seed);
  // A thin wooden edge, so the strips and the list read as one framed window.
  WoodFrame(c, 0, 0, float(w), float(h), 9, 10, seed + 1, 0);
  // The play buttons take the upper half and the status line the lower
  // left, so the title sits small in the lower right corner.
  if (!title.empty()) BrassTitle(c, title, w * 0.835f, h * 0.71f, h * 0.11f, h * 0.022f);
  return c;
}

Canvas FileDialogPanel() {
  Canvas c(256, 512, Hex(0x000000));
  PanelPlate(c, 0, 0, 256, 512, 0, 91);
  // The band is 14 pixels, against MenuPanel's default of 26, which leaves more of this narrow
  // panel free.
  WoodFrame(c, 0, 0, 256, 512, 14, 16, 92, 0);
  return c;
}

}  // namespace

// Names and painters must stay matched by type: the painters above that serve .jpg names fill an
// opaque canvas, while those for .tga names leave parts transparent.
void WriteInterfacePictures(Output& out) {
  out.Picture(kUi + "panel002.jpg", MenuPanel(512, 512, 21));
  out.Picture(kUi + "panel003.jpg", MenuPanel(512, 512, 23));
  out.Picture(kUi + "panel004.jpg", MenuPanel(512, 512, 25));
  out.Picture(kUi + "panel005.jpg", MenuPanel(256, 512, 27, 18));
  // Half as wide as the other menu panels, so the band is cut from the default 26 to 18.
  out.Picture(kUi + "yesno001.jpg", YesNoPanel());
  out.Picture(kUi + "indik001.tga", PowerFrame());
  out.Picture(kUi + "kiy001.tga", CueSide());
  out.Picture(kUi + "down.jpg", ArrowButton(false));
  out.Picture(kUi + "monit.tga", Monitor());

  out.Picture(kUi + "but001.tga", ButtonPlate(Hex(0x6A4424), Hex(0x2E1A0C)));
  out.Picture(kUi + "lab001.tga", CaptionPlate(Hex(0x1E5A30)));
  out.Picture(kUi + "lab002.tga", CaptionPlate(Hex(0x3A2414)));
  out.Picture(kUi + "ebox001.tga", EditField());
  out.Picture(kUi + "chbb001.tga", CheckFrame());
  out.Picture(kUi + "chbc001.tga", CheckMark());
  out.Picture(kUi + "slboxv.tga", SliderTrack(64, 256));
  out.Picture(kUi + "slay001.tga", Knob());
  out.Picture(kUi + "lb001.tga", ListFrame(false));
  out.Picture(kUi + "lb001.jpg", ListFrame(true));
  out.Picture(kUi + "sel001.tga", SelectionBar());
  out.Picture(kUi + "pdkl001.tga", PictureFrame());
  out.Picture(kUi + "help_slayder001.tga", SliderTrack(32, 256));

  // Game pictures are numbered from 1 in both the file name and the GamePreview argument, so no
  // shift is needed here.
  for (int i = 1; i <= kPreviewCount; ++i)
    out.Picture(kUi + "game" + std::to_string(i) + ".jpg", GamePreview(i));
  // File names count from 1 but TablePreview counts from 0. table4.jpg is type 3, one of the two
  // longest, and table5.jpg is type 4, which has no pockets.
  for (int t = 1; t <= 9; ++t)
    out.Picture(kUi + "table" + std::to_string(t) + ".jpg", TablePreview(t - 1));
  for (int i = 1; i <= kPreviewCount; ++i) {
    char name[16];
    // Help pages use two digits, so page 1 becomes "01.jpg". Sixteen bytes hold even the longest
    // 32-bit int with the extension and the closing zero.
    std::snprintf(name, sizeof(name), "%02d.jpg", i);
    out.Picture(kHelp + name, HelpPage(i, false));
  }
  // The picture number 0 only feeds the leather seed here, since the controls heading has no game
  // preview.
  out.Picture(kHelp + "controls001.jpg", HelpPage(0, true));

  // File dialogs. "up.tga" and "Up.tga" name one file for a resolver that ignores case.
  out.Picture(kUi + "panel.jpg", FileDialogPanel());
  out.Picture(kUi + "cancel.tga", CancelIcon());
  out.Picture(kUi + "Name.jpg", NameField());
  out.Picture(kUi + "Up.tga", UpArrow(true));
  out.Picture(kUi + "Up_u.tga", UpArrow(false));
  out.Picture(kUi + "dr.tga", Folder(false));
  // A bitmap has no alpha: the icon stands on the list's own dark colour.
  Canvas fileIcon(64, 64, Hex(0x1A110A));
  fileIcon.Draw(FileIcon(Hex(0x808080), ""), 0, 0, 64, 64);
  out.Picture(kUi + "file.bmp", fileIcon);
  out.Picture(kUi + "a.tga", Drive(0));
  out.Picture(kUi + "c.tga", Drive(1));
  out.Picture(kUi + "cd.tga", Drive(2));

  // The two strips differ in seed and title only, so they line up as parts of the same window.
  out.Picture(kMp3 + "korvane001.jpg", StripPanel(512, 128, 81, "MP3 PLAYER"));
  out.Picture(kMp3 + "winpanel.jpg", StripPanel(512, 128, 83, ""));
  out.Picture(kMp3 + "mp3_ico.tga", FileIcon(Hex(0x3060C0), "MP3"));
  out.Picture(kMp3 + "mp3_pl.tga", FileIcon(Hex(0xC03020), "PL3"));
  out.Picture(kMp3 + "ap_prew.tga", TransportIcon(0, false));
  out.Picture(kMp3 + "ap_play.tga", TransportIcon(1, false));
  out.Picture(kMp3 + "ap_stop.tga", TransportIcon(2, false));
  out.Picture(kMp3 + "ap_next.tga", TransportIcon(3, false));
  out.Picture(kMp3 + "dr1.tga", Folder(true));
  out.Picture(kMp3 + "file.tga", Note(false));
  out.Picture(kMp3 + "file1.tga", Note(true));
  out.Picture(kMp3 + "load.tga", Folder(true));
  out.Picture(kMp3 + "load1.tga", Folder(false));
  out.Picture(kMp3 + "A.tga", DiskIcon(false));
  out.Picture(kMp3 + "A1.tga", DiskIcon(true));
}

}  // namespace assetgen
