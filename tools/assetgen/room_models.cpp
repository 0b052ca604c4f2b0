// The club room round the table: shell, fittings, pictures, the opponent and
// the fireplace. Model coordinates have the floor at y = 0 and the table's
// centre over the origin; every room model is placed at (0, -800, 0).

#include <cmath>

#include "tools/assetgen/mesh_builder.h"
#include "tools/assetgen/models.h"

namespace assetgen {

namespace {

constexpr float kRoomX = 4200;  // half width
constexpr float kRoomZ = 5400;  // half length; the fireplace wall is +z
constexpr float kCeiling = 4000;
constexpr float kWainscot = 1100;

// Fire of the fireplace, in model coordinates (the world position plus 800 in y).
constexpr float kFireX = -50, kFireY = 100, kFireZ = 4800;

// Inward-facing wall quad from (x0, z0) to (x1, z1) between two heights.
void WallStrip(MeshBuilder& b, int mat, P2 a, P2 c, float y0, float y1, V3 n, float tile) {
  b.QuadTiled(mat, {a.x, y0, a.z}, {c.x, y0, c.z}, {c.x, y1, c.z}, {a.x, y1, a.z}, n, tile);
}

std::vector<game::ModelMesh> RoomShell() {
  MeshBuilder b;
  int floor = b.Material("Floor", "floor001.jpg", {0.9f, 0.85f, 0.8f}, 0.8f, {0.3f, 0.3f, 0.3f});
  int wall = b.Material("Wall", "wall001.jpg", {0.95f, 0.9f, 0.85f}, 0.9f, {0.05f, 0.05f, 0.05f});
  int panel = b.Material("Panel", "wood001.jpg", {0.7f, 0.6f, 0.55f}, 0.85f, {0.3f, 0.25f, 0.2f});
  int trim = b.Material("Trim", "", {0.32f, 0.17f, 0.08f}, 0.9f, {0.3f, 0.25f, 0.2f},
                        game::kBlendUntextured);
  int ceiling = b.Material("Ceiling", "ceiling001.jpg", {0.85f, 0.82f, 0.75f}, 1.0f, {0, 0, 0});

  b.QuadTiled(floor, {-kRoomX, 0, -kRoomZ}, {kRoomX, 0, -kRoomZ}, {kRoomX, 0, kRoomZ},
              {-kRoomX, 0, kRoomZ}, {0, 1, 0}, 1200);
  b.QuadTiled(ceiling, {-kRoomX, kCeiling, -kRoomZ}, {kRoomX, kCeiling, -kRoomZ},
              {kRoomX, kCeiling, kRoomZ}, {-kRoomX, kCeiling, kRoomZ}, {0, -1, 0}, 1500);
  struct Side {
    P2 a, c;
    V3 n;
  };
  const Side sides[4] = {
      {{-kRoomX, -kRoomZ}, {kRoomX, -kRoomZ}, {0, 0, 1}},
      {{kRoomX, kRoomZ}, {-kRoomX, kRoomZ}, {0, 0, -1}},
      {{-kRoomX, kRoomZ}, {-kRoomX, -kRoomZ}, {1, 0, 0}},
      {{kRoomX, -kRoomZ}, {kRoomX, kRoomZ}, {-1, 0, 0}},
  };
  for (const Side& s : sides) {
    WallStrip(b, trim, s.a, s.c, 0, 140, s.n, 1000);
    WallStrip(b, panel, s.a, s.c, 140, kWainscot, s.n, 900);
    WallStrip(b, wall, s.a, s.c, kWainscot + 60, kCeiling - 200, s.n, 1000);
    WallStrip(b, trim, s.a, s.c, kCeiling - 200, kCeiling, s.n, 1000);
    // Chair rail standing out from the wall.
    P2 a{s.a.x + s.n.x * 30, s.a.z + s.n.z * 30}, c{s.c.x + s.n.x * 30, s.c.z + s.n.z * 30};
    WallStrip(b, trim, a, c, kWainscot, kWainscot + 60, s.n, 1000);
    b.QuadTiled(trim, {s.a.x, kWainscot + 60, s.a.z}, {s.c.x, kWainscot + 60, s.c.z},
                {c.x, kWainscot + 60, c.z}, {a.x, kWainscot + 60, a.z}, {0, 1, 0}, 1000);
    b.QuadTiled(trim, {s.a.x, kWainscot, s.a.z}, {s.c.x, kWainscot, s.c.z}, {c.x, kWainscot, c.z},
                {a.x, kWainscot, a.z}, {0, -1, 0}, 1000);
  }
  // Ceiling beams across the room.
  for (int i = -2; i <= 2; ++i) {
    float z = i * 2000.0f;
    b.Box(trim, {-kRoomX, kCeiling - 260, z - 120}, {kRoomX, kCeiling, z + 120}, 800,
          1 | 2 | 4 | 16 | 32);
  }
  return {b.Build("Room")};
}

// A hanging lamp over the table, the cue rack, the scoreboard, the bar and a rug.
std::vector<game::ModelMesh> RoomFittings() {
  MeshBuilder b;
  int wood = b.Material("Wood", "wood001.jpg", {0.8f, 0.7f, 0.6f}, 0.85f, {0.4f, 0.35f, 0.3f});
  int brass =
      b.Material("Brass", "", {0.86f, 0.66f, 0.26f}, 0.7f, {1, 0.9f, 0.6f}, game::kBlendUntextured);
  int shade = b.Material("Shade", "", {0.08f, 0.38f, 0.16f}, 0.8f, {0.8f, 0.8f, 0.8f},
                         game::kBlendUntextured);
  int glow = b.Material("Glow", "", {1.0f, 0.95f, 0.75f}, 1.6f, {1, 1, 1}, game::kBlendUntextured);
  int rug = b.Material("Rug", "rug001.jpg", {0.9f, 0.85f, 0.8f}, 0.9f, {0, 0, 0});
  int dark = b.Material("Dark", "", {0.12f, 0.1f, 0.09f}, 0.9f, {0.2f, 0.2f, 0.2f},
                        game::kBlendUntextured);
  int cue = b.Material("Cues", "cue001.jpg", {1, 1, 1}, 0.85f, {0.4f, 0.4f, 0.4f});
  int glass =
      b.Material("Bottles", "", {0.2f, 0.45f, 0.25f}, 0.9f, {1, 1, 1}, game::kBlendUntextured);
  int bead = b.Material("Beads", "", {0.95f, 0.92f, 0.82f}, 0.9f, {0.8f, 0.8f, 0.8f},
                        game::kBlendUntextured);

  // Rug under the table.
  b.Quad(rug, {-2300, 3, -3000}, {2300, 3, -3000}, {2300, 3, 3000}, {-2300, 3, 3000}, {0, 1, 0}, 0,
         0, 1, 1);

  // Two pendant lamps over the ends of the table, each on its own rod. The
  // middle stays free: the top view looks down from under the ceiling
  // through the room's centre, and its frustum at the shades' height reaches
  // about 700 along the table, so a shade must sit well beyond that.
  const float hang = 3650;
  for (float z : {-1050.0f, 1050.0f}) {
    b.Cylinder(brass, {0, hang - 120, z}, 8, 8, kCeiling - hang + 120, 6, false, false);
    b.Cylinder(brass, {0, kCeiling - 30, z}, 60, 60, 30, 16, false, true);
    b.Cylinder(shade, {0, hang - 330, z}, 230, 70, 210, 24, false, false);
    b.Cylinder(glow, {0, hang - 328, z}, 226, 68, 206, 24, false, false, true);
    b.Sphere(glow, {0, hang - 300, z}, 55, 12, 8);
  }

  // Cue rack on the left wall.
  const float wx = -kRoomX + 20;
  b.Box(wood, {wx, 700, -700}, {wx + 40, 2100, 700}, 600, 2 | 4 | 8 | 16 | 32);
  b.Box(wood, {wx + 40, 820, -650}, {wx + 140, 860, 650}, 600, 2 | 8 | 16 | 32);
  for (int i = 0; i < 8; ++i) {
    float z = -560 + i * 160.0f;
    b.Tube(cue, {wx + 90, 860, z}, {wx + 80, 2300, z}, 14, 7, 10, false, true, 3);
  }

  // Scoreboard with beads on the right wall.
  const float sx = kRoomX - 20;
  b.Box(wood, {sx - 40, 1500, -900}, {sx, 2200, 900}, 600, 1 | 4 | 8 | 16 | 32);
  for (int row = 0; row < 4; ++row) {
    float y = 1600 + row * 160.0f;
    b.Tube(brass, {sx - 60, y, -850}, {sx - 60, y, 850}, 3, 3, 6, false, false);
    for (int k = 0; k < 12; ++k)
      b.Sphere(bead, {sx - 60, y, -800 + k * 38.0f + (row % 2) * 400}, 16, 10, 6);
  }

  // Bar counter at the far end with bottles on a shelf.
  b.Box(wood, {-2600, 0, -kRoomZ + 200}, {-400, 1100, -kRoomZ + 900}, 700);
  b.Box(dark, {-2650, 1100, -kRoomZ + 150}, {-350, 1150, -kRoomZ + 950}, 700);
  b.Box(wood, {-2600, 1600, -kRoomZ}, {-400, 1640, -kRoomZ + 250}, 700, 2 | 4 | 8 | 1 | 32);
  for (int i = 0; i < 10; ++i) {
    float x = -2480 + i * 210.0f;
    b.Cylinder(glass, {x, 1640, -kRoomZ + 120}, 38, 38, 220, 10, false, false);
    b.Cylinder(glass, {x, 1860, -kRoomZ + 120}, 38, 12, 60, 10, false, false);
    b.Cylinder(dark, {x, 1920, -kRoomZ + 120}, 12, 12, 50, 8, true, false);
  }
  // Stools in front of the bar.
  for (float x : {-2200.0f, -1500.0f, -800.0f}) {
    b.Cylinder(brass, {x, 0, -kRoomZ + 1250}, 25, 25, 700, 8, false, false);
    b.Cylinder(dark, {x, 700, -kRoomZ + 1250}, 200, 200, 70, 16, true, true);
  }
  return {b.Build("Room2")};
}

// Pictures and windows on the walls.
std::vector<game::ModelMesh> Backdrop() {
  MeshBuilder b;
  int frame =
      b.Material("Frame", "", {0.78f, 0.58f, 0.22f}, 0.8f, {1, 0.9f, 0.6f}, game::kBlendUntextured);
  int pic1 = b.Material("Picture1", "picture1.jpg", {1, 1, 1}, 1.0f, {0, 0, 0});
  int pic2 = b.Material("Picture2", "picture2.jpg", {1, 1, 1}, 1.0f, {0, 0, 0});
  int window = b.Material("Window", "window001.jpg", {1, 1, 1}, 1.4f, {0, 0, 0});
  auto picture = [&](int mat, float wall_x, float side, float z, float w, float h) {
    float x = wall_x - side * 25;
    V3 n{-side, 0, 0};
    float y0 = 1700, y1 = 1700 + h;
    b.Quad(mat, {x, y0, z + w * side}, {x, y0, z - w * side}, {x, y1, z - w * side},
           {x, y1, z + w * side}, n, 0, 1, 1, 0);
    // Frame: four bars standing out from the wall.
    float f = 70;
    float xf = wall_x - side * 45;
    b.Box(frame, {std::min(xf, wall_x), y0 - f, z - w - f}, {std::max(xf, wall_x), y0, z + w + f},
          400);
    b.Box(frame, {std::min(xf, wall_x), y1, z - w - f}, {std::max(xf, wall_x), y1 + f, z + w + f},
          400);
    b.Box(frame, {std::min(xf, wall_x), y0, z - w - f}, {std::max(xf, wall_x), y1, z - w}, 400);
    b.Box(frame, {std::min(xf, wall_x), y0, z + w}, {std::max(xf, wall_x), y1, z + w + f}, 400);
  };
  picture(pic1, -kRoomX, -1, -2600, 700, 1000);
  picture(pic2, -kRoomX, -1, 2600, 600, 900);
  picture(pic2, kRoomX, 1, -2600, 600, 900);
  picture(pic1, kRoomX, 1, 2600, 700, 1000);
  // Two tall windows on the far wall behind the bar side.
  for (float x : {1100.0f, 2900.0f}) {
    float z = -kRoomZ + 15;
    b.Quad(window, {x - 500, 1300, z}, {x + 500, 1300, z}, {x + 500, 3300, z}, {x - 500, 3300, z},
           {0, 0, 1}, 0, 1, 1, 0);
    b.Box(frame, {x - 560, 1240, -kRoomZ}, {x + 560, 1300, -kRoomZ + 120}, 400, 2 | 1 | 8 | 32);
    b.Box(frame, {x - 560, 3300, -kRoomZ}, {x + 560, 3360, -kRoomZ + 60}, 400, 2 | 1 | 4 | 32);
    b.Box(frame, {x - 560, 1300, -kRoomZ}, {x - 500, 3300, -kRoomZ + 60}, 400, 1 | 2 | 32);
    b.Box(frame, {x + 500, 1300, -kRoomZ}, {x + 560, 3300, -kRoomZ + 60}, 400, 1 | 2 | 32);
    b.Box(frame, {x - 20, 1300, -kRoomZ}, {x + 20, 3300, -kRoomZ + 40}, 400, 1 | 2 | 32);
    b.Box(frame, {x - 500, 2280, -kRoomZ}, {x + 500, 2320, -kRoomZ + 40}, 400, 4 | 8 | 32);
  }
  return {b.Build("Fon")};
}

// The opponent, standing by the left wall with a cue, facing the table.
std::vector<game::ModelMesh> Opponent() {
  MeshBuilder b;
  int skin = b.Material("Skin", "", {0.93f, 0.74f, 0.6f}, 0.9f, {0.2f, 0.2f, 0.2f},
                        game::kBlendUntextured);
  int shirt = b.Material("Shirt", "", {0.92f, 0.92f, 0.9f}, 0.9f, {0.2f, 0.2f, 0.2f},
                         game::kBlendUntextured);
  int vest = b.Material("Vest", "", {0.35f, 0.08f, 0.08f}, 0.9f, {0.4f, 0.3f, 0.3f},
                        game::kBlendUntextured);
  int trousers = b.Material("Trousers", "", {0.1f, 0.1f, 0.12f}, 0.9f, {0.2f, 0.2f, 0.2f},
                            game::kBlendUntextured);
  int hair = b.Material("Hair", "", {0.2f, 0.13f, 0.08f}, 0.9f, {0.2f, 0.2f, 0.2f},
                        game::kBlendUntextured);
  int cue = b.Material("Cue", "cue001.jpg", {1, 1, 1}, 0.85f, {0.4f, 0.4f, 0.4f});
  const V3 base{-2500, 0, 1500};
  auto at = [&](float x, float y, float z) { return base + V3{x, y, z}; };
  // Legs and shoes.
  for (float s : {-1.0f, 1.0f}) {
    b.Tube(trousers, at(0, 60, s * 110), at(0, 900, s * 100), 70, 85, 12, false, false);
    b.Box(trousers, {base.x - 60, 0, base.z + s * 110 - 50},
          {base.x + 160, 60, base.z + s * 110 + 50}, 300);
  }
  // Body: hips, waistcoat, shoulders.
  b.Tube(trousers, at(0, 880, 0), at(0, 1000, 0), 185, 185, 16, true, false);
  b.Tube(vest, at(0, 1000, 0), at(0, 1420, 0), 180, 200, 16, false, false);
  b.Tube(shirt, at(0, 1420, 0), at(0, 1500, 0), 200, 120, 16, false, true);
  b.Tube(skin, at(0, 1500, 0), at(0, 1580, 0), 55, 55, 10, false, false);
  b.Sphere(skin, at(0, 1680, 0), 115, 16, 10);
  b.Sphere(hair, at(-20, 1720, 0), 112, 16, 6);
  // Arms: one hanging, one holding the cue upright.
  b.Tube(shirt, at(0, 1440, -225), at(20, 1050, -240), 55, 45, 10, true, true);
  b.Sphere(skin, at(20, 1010, -240), 45, 8, 6);
  b.Tube(shirt, at(0, 1440, 225), at(150, 1200, 240), 55, 45, 10, true, true);
  b.Tube(shirt, at(150, 1200, 240), at(220, 1250, 240), 45, 40, 10, true, true);
  b.Sphere(skin, at(240, 1250, 240), 42, 8, 6);
  b.Tube(cue, at(250, 0, 250), at(250, 1450, 250), 15, 7, 10, true, true, 4);
  return {b.Build("Opp")};
}

// The fireplace in the chimney breast of the far wall; the fire burns inside
// its opening.
std::vector<game::ModelMesh> Fireplace() {
  MeshBuilder b;
  int stone = b.Material("Stone", "stone001.jpg", {0.9f, 0.85f, 0.8f}, 0.9f, {0.1f, 0.1f, 0.1f});
  int marble = b.Material("Marble", "marble001.jpg", {1, 1, 1}, 0.9f, {0.6f, 0.6f, 0.6f});
  int soot = b.Material("Soot", "", {0.09f, 0.07f, 0.06f}, 1.0f, {0.05f, 0.05f, 0.05f},
                        game::kBlendUntextured);
  int wood = b.Material("Mantel", "wood001.jpg", {0.75f, 0.65f, 0.55f}, 0.85f, {0.4f, 0.35f, 0.3f});
  int logs =
      b.Material("Logs", "", {0.3f, 0.18f, 0.1f}, 1.0f, {0.1f, 0.1f, 0.1f}, game::kBlendUntextured);
  int iron = b.Material("Iron", "", {0.15f, 0.15f, 0.16f}, 0.9f, {0.7f, 0.7f, 0.7f},
                        game::kBlendUntextured);

  const float x0 = kFireX - 1100, x1 = kFireX + 1100;  // chimney breast
  const float front = kFireZ - 500, back = kRoomZ;
  const float ox0 = kFireX - 600, ox1 = kFireX + 600;  // opening
  const float oy0 = kFireY, oy1 = 1000;
  const float fback = kFireZ + 500;
  // Breast front with the opening cut out.
  V3 n{0, 0, -1};
  b.QuadTiled(stone, {x0, 0, front}, {ox0, 0, front}, {ox0, kCeiling, front}, {x0, kCeiling, front},
              n, 800);
  b.QuadTiled(stone, {ox1, 0, front}, {x1, 0, front}, {x1, kCeiling, front}, {ox1, kCeiling, front},
              n, 800);
  b.QuadTiled(stone, {ox0, oy1, front}, {ox1, oy1, front}, {ox1, kCeiling, front},
              {ox0, kCeiling, front}, n, 800);
  b.QuadTiled(stone, {ox0, 0, front}, {ox1, 0, front}, {ox1, oy0, front}, {ox0, oy0, front}, n,
              800);
  // Breast sides.
  b.QuadTiled(stone, {x0, 0, front}, {x0, 0, back}, {x0, kCeiling, back}, {x0, kCeiling, front},
              {-1, 0, 0}, 800);
  b.QuadTiled(stone, {x1, 0, back}, {x1, 0, front}, {x1, kCeiling, front}, {x1, kCeiling, back},
              {1, 0, 0}, 800);
  // Firebox inside.
  b.Quad(soot, {ox0, oy0, front}, {ox0, oy0, fback}, {ox0, oy1, fback}, {ox0, oy1, front},
         {1, 0, 0}, 0, 0, 1, 1);
  b.Quad(soot, {ox1, oy0, fback}, {ox1, oy0, front}, {ox1, oy1, front}, {ox1, oy1, fback},
         {-1, 0, 0}, 0, 0, 1, 1);
  b.Quad(soot, {ox0, oy0, fback}, {ox1, oy0, fback}, {ox1, oy1, fback}, {ox0, oy1, fback},
         {0, 0, -1}, 0, 0, 1, 1);
  b.Quad(soot, {ox0, oy1, front}, {ox1, oy1, front}, {ox1, oy1, fback}, {ox0, oy1, fback},
         {0, -1, 0}, 0, 0, 1, 1);
  b.Quad(stone, {ox0, oy0, front}, {ox1, oy0, front}, {ox1, oy0, fback}, {ox0, oy0, fback},
         {0, 1, 0}, 0, 0, 1, 1);
  // Hearth slab, marble surround and mantel shelf.
  b.Box(marble, {x0 + 150, 0, front - 450}, {x1 - 150, oy0, front}, 900, 1 | 2 | 8 | 16);
  b.Box(marble, {ox0 - 220, oy0, front - 60}, {ox0, 1250, front}, 500, 1 | 2 | 16);
  b.Box(marble, {ox1, oy0, front - 60}, {ox1 + 220, 1250, front}, 500, 1 | 2 | 16);
  b.Box(marble, {ox0 - 220, oy1, front - 60}, {ox1 + 220, 1250, front}, 500, 4 | 16);
  b.Box(wood, {x0 + 60, 1250, front - 160}, {x1 - 60, 1330, front}, 700, 1 | 2 | 4 | 8 | 16);
  // Logs on a grate under the flames.
  for (int i = 0; i < 3; ++i) {
    float z = kFireZ - 120 + i * 120.0f;
    b.Tube(logs, {kFireX - 350, kFireY + 40 + (i % 2) * 30.0f, z},
           {kFireX + 350, kFireY + 60, z + 40}, 45, 40, 10, true, true);
  }
  b.Box(iron, {kFireX - 420, kFireY, kFireZ - 200}, {kFireX - 390, kFireY + 160, kFireZ + 200},
        300);
  b.Box(iron, {kFireX + 390, kFireY, kFireZ - 200}, {kFireX + 420, kFireY + 160, kFireZ + 200},
        300);
  // Fire irons beside the hearth.
  b.Tube(iron, {x1 - 80, 0, front - 250}, {x1 - 80, 900, front - 250}, 12, 12, 8, false, true);
  b.Sphere(iron, {x1 - 80, 930, front - 250}, 30, 8, 6);
  return {b.Build("Kamin")};
}

}  // namespace

void WriteRoomModels(Output& out) {
  std::string levels = kLevelFolder;
  WriteModelFile(out, levels + "Room1.qvm", RoomShell());
  WriteModelFile(out, levels + "Room2.qvm", RoomFittings());
  WriteModelFile(out, levels + "Fon001.eff", Backdrop());
  WriteModelFile(out, levels + "Opp001.eff", Opponent());
  WriteModelFile(out, levels + "Kamin001.eff", Fireplace());
}

}  // namespace assetgen
