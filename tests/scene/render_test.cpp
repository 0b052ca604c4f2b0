// Draws every table with racked balls in the room from the start camera, as
// the game sets the scene up, writes the pictures as PNG files and checks
// that the cloth shows green where it should.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "scene/camera.h"
#include "scene/model_file.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/device.h"
#include "platform/display/display.h"
#include "physics/table_catalog.h"
#include "tests/support/run_folder.h"

namespace {

namespace fs = std::filesystem;

// The window, the display mode, the bounds in Project and the sampling grid share this one size,
// because points projected here are looked up as pixels in the captured picture.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// One window serves the whole suite, while each test gets a new device on it in SetUp and releases
// it in TearDown.
class SceneRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Set before the window is created, as "640x480"; the last argument 1 replaces a value already
    // in the environment.
    setenv("TARNVIK_WINDOW", (std::to_string(kWidth) + "x" + std::to_string(kHeight)).c_str(), 1);
    std::string error;
    window_ = platform::CreateMainWindow("scene test", &error);
    ASSERT_NE(window_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    platform::DestroyMainWindow(window_);
    window_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(window_, nullptr);
    const D3DDISPLAYMODE mode{kWidth, kHeight, 60, D3DFMT_X8R8G8B8};
    HRESULT hr = E_FAIL;
    device_ = platform::CreateDevice(window_, mode, &hr);
    ASSERT_NE(device_, nullptr) << std::hex << hr;
    out_ = fs::path(TARNVIK_TEST_TMP) / "scene";
    fs::create_directories(out_);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when the device may still be null.
    if (device_) device_->Release();
  }

  static platform::DisplayWindow* window_;
  test_support::RunFolder runFolder_;
  IDirect3DDevice8* device_ = nullptr;
  fs::path out_;
};

platform::DisplayWindow* SceneRender::window_ = nullptr;

// Loads one model and stands it upright at the given point, facing +z. Returns null if loading or
// parsing fails, so callers have to check; the reason is then read from file.LastError().
std::unique_ptr<game::Mesh> LoadObject(game::ModelFile& file, const char* name, D3DXVECTOR3 at) {
  auto mesh = std::make_unique<game::Mesh>();
  if (!file.Load(name) || !file.ParseMesh(mesh.get(), 0)) return nullptr;
  D3DXVECTOR3 dir(0, 0, 1), up(0, 1, 0);
  mesh->SetPlacement(&at, &dir, &up);
  return mesh;
}

// The back buffer's alpha is not shown on screen; the pictures are kept opaque.
bool WriteOpaquePng(platform::ScreenImage image, const fs::path& path) {
  // Alpha is every fourth byte: 3, 7, 11 and so on. The image is passed by value, so the caller's
  // pixels keep their own alpha for later checks.
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return platform::WritePng(image, path.string());
}

// Screen position of a world point under the camera's matrices.
bool Project(const game::Camera& camera, D3DXVECTOR3 p, int* x, int* y) {
  D3DXMATRIX vp;
  // D3DX multiplies row vectors from the left, so the view matrix comes first and the projection
  // second.
  D3DXMatrixMultiply(&vp, &camera.ViewMatrix(), &camera.ProjectionMatrix());
  D3DXVECTOR4 h;
  D3DXVec3Transform(&h, &p, &vp);
  // A point with w at or below zero is not in front of the camera, and dividing by w would mirror
  // it into the picture. For the rest, -1 to 1 becomes 0 to the picture size, with y turned over:
  // y/w = 1 gives row 0, the top.
  if (h.w <= 0) return false;
  *x = int((h.x / h.w * 0.5f + 0.5f) * kWidth);
  *y = int((0.5f - h.y / h.w * 0.5f) * kHeight);
  return *x >= 0 && *y >= 0 && *x < kWidth && *y < kHeight;
}

TEST_F(SceneRender, EveryTableWithItsBallsFromTheStartCamera) {
  rules::TableCatalog catalog;
  for (int type = 0; type < rules::kTableTypeCount; ++type) {
    SCOPED_TRACE("table type " + std::to_string(type));
    rules::TableGeometry g;
    char name[rules::kModelNameBytes] = {};
    ASSERT_TRUE(catalog.GetGeometry(type, &g));
    ASSERT_TRUE(catalog.GetModelName(type, name, sizeof(name)));

    game::ModelFile file;
    ASSERT_TRUE(file.SetDevice(device_));
    for (const char* folder : {"Data\\Textures\\game", "Data\\Models\\Tables",
                               "Data\\Models\\Balls", "Data\\Models", "Data\\Models\\Levels"})
      file.AddSearchPath(folder);

    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_ZENABLE, TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // A grey of 150 in 255 per channel, so faces turned away from the lamp are not left black.
    device_->SetRenderState(D3DRS_AMBIENT, 0xFF969696u);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    game::LightSet lights;
    lights.SetDevice(device_);
    int light = 0;
    ASSERT_EQ(lights.AddLight(D3DLIGHT_POINT, &light), 0);
    D3DXVECTOR3 lamp(0, 3000, 0);
    lights.SetLightParam(light, game::LightSet::kRange, 60000);
    lights.SetLightVector(light, game::LightSet::kPosition, &lamp);
    lights.EnableLight(light, 1);

    // The room and table models stand 800 below the cloth: the playing surface is at world height
    // 0, where the checks look for it, and ball centres are at height r.
    const D3DXVECTOR3 floor(0, -800, 0);
    std::vector<std::unique_ptr<game::Mesh>> scene;
    for (const char* model : {"Room2.qvm", "Room1.qvm", "Fon001.eff",
                              static_cast<const char*>(name), "Opp001.eff", "Kamin001.eff"}) {
      auto mesh = LoadObject(file, model, floor);
      ASSERT_NE(mesh, nullptr) << model << ": " << file.LastError();
      scene.push_back(std::move(mesh));
    }
    // Index 3 is the table's own model in the list above; changing the order of that list means
    // changing this index.
    game::Mesh& table = *scene[3];
    D3DMATERIAL8 cloth{};
    // Green leads red and blue by 46 (75 against 29). The colour checks below count on enough of
    // that lead remaining after lighting.
    cloth.Diffuse = cloth.Ambient = {29 / 255.f, 75 / 255.f, 29 / 255.f, 0.1f};
    cloth.Specular = {200 / 255.f, 200 / 255.f, 200 / 255.f, 0.1f};
    cloth.Power = 20;
    table.SetMaterial(0, &cloth);

    // A triangle rack on the foot spot and the cue ball behind the head string.
    const bool pyramid = type == 2 || type == 3;
    // The radius has to match the ball model loaded below, Ball34 or Ball29, or the balls would
    // sink into the cloth or overlap.
    const float r = pyramid ? 34.0f : 29.0f;
    std::vector<std::unique_ptr<game::Mesh>> balls;
    std::vector<IDirect3DTexture8*> skins;
    int n = 0;
    for (int row = 0; row < 5; ++row)
      for (int i = 0; i <= row; ++i, ++n) {
        // Each row is centred on x = 0 and lies 1.75 r behind the last. With r = 29, row 1 has
        // balls at x = -29.29 and 29.29, 50.75 further back. Neighbours are then about 2.02 r
        // apart, just over a diameter, so they do not cut into each other.
        D3DXVECTOR3 at((i - row * 0.5f) * 2.02f * r, r, g.HalfLength * 0.5f + row * 1.75f * r);
        balls.push_back(LoadObject(file, pyramid ? "Ball34.EFF" : "Ball29.EFF", at));
      }
    // The cue ball is added last; the picture numbering below recognises it by that position.
    balls.push_back(LoadObject(file, pyramid ? "Ball34.EFF" : "Ball29.EFF",
                               D3DXVECTOR3(0, r, -g.HalfLength * 0.5f)));
    for (size_t i = 0; i < balls.size(); ++i) {
      ASSERT_NE(balls[i], nullptr);
      char skin[64];
      // The last ball gets picture 0. The fifteen racked balls get 1 to 15, or 24 to 38 with the
      // larger balls: i = 0 gives ball24, i = 14 gives ball38.
      int number = i + 1 == balls.size() ? 0 : (pyramid ? int(i) + 24 : int(i) + 1);
      std::snprintf(skin, sizeof(skin), "Data\\Textures\\GAME\\Balls\\ball%02d.jpg", number);
      IDirect3DTexture8* t = nullptr;
      ASSERT_EQ(D3DXCreateTextureFromFileA(device_, skin, &t), D3D_OK) << skin;
      // Kept apart from the ball's material, so that the reference from the loader can be released
      // at the end of the pass.
      skins.push_back(t);
      balls[i]->materials[0].texture.Set(t);
    }

    game::Camera camera;
    camera.SetDevice(device_);
    camera.SetProjection(1.0471976f, 0.80285150f, 0.0001f, 100.0f);
    D3DXVECTOR3 d(0, -1, 2);
    D3DXVec3Normalize(&d, &d);
    D3DXVECTOR3 cue(0, r, -g.HalfLength * 0.5f);
    // The eye is 2000 units back from the cue ball along the view direction, about 894 above it
    // and 1789 behind, which puts the ball in the middle of the picture.
    camera.SetView(cue - d * 2000.0f, d, D3DXVECTOR3(0, 1, 0));

    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device_->SetTransform(D3DTS_WORLD, &identity);
    for (auto& m : balls) m->Render(3);
    for (auto& m : scene) m->Render(0);
    device_->EndScene();

    platform::ScreenImage image;
    // The back buffer is read after the scene is finished and before SwapBuffers at the end of the
    // pass, whose swap need not preserve it.
    ASSERT_EQ(device_->CaptureBackBuffer(&image), D3D_OK);
    fs::path png = out_ / ("table_" + std::to_string(type) + ".png");
    EXPECT_TRUE(WriteOpaquePng(image, png));

    // Cloth between the cue ball and the rack is green.
    int x = 0, y = 0;
    ASSERT_TRUE(Project(camera, D3DXVECTOR3(g.HalfWidth * 0.4f, 0, 0), &x, &y));
    uint32_t p = image.Pixel(x, y);
    // Pixel packs red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    int red = (p >> 16) & 255, green = (p >> 8) & 255, blue = p & 255;
    EXPECT_GT(green, red + 20) << std::hex << p;
    EXPECT_GT(green, blue + 10) << std::hex << p;
    EXPECT_GT(green, 40) << std::hex << p;
    // The rack's apex ball is not cloth-coloured.
    ASSERT_TRUE(Project(camera, D3DXVECTOR3(0, r, g.HalfLength * 0.5f), &x, &y));
    uint32_t q = image.Pixel(x, y);
    EXPECT_NE(q & 0xFFFFFF, p & 0xFFFFFF);

    // Two more views of the first table for a person to look at: the rack
    // close up, and the room with its fireplace.
    if (type == 0) {
      struct View {
        const char* file;
        D3DXVECTOR3 eye, at;
      };
      const View views[2] = {{"rack_closeup.png",
                              {-150, 260, g.HalfLength * 0.5f - 260},
                              {0, r, g.HalfLength * 0.5f + 60}},
                             {"room_overview.png", {-1500, 1500, -3400}, {0, -200, 2500}}};
      for (const View& v : views) {
        D3DXVECTOR3 dir = v.at - v.eye;
        D3DXVec3Normalize(&dir, &dir);
        // The same camera is moved, so Project below follows the new view.
        camera.SetView(v.eye, dir, D3DXVECTOR3(0, 1, 0));
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device_->BeginScene();
        for (auto& m : balls) m->Render(3);
        for (auto& m : scene) m->Render(0);
        device_->EndScene();
        platform::ScreenImage shot;
        ASSERT_EQ(device_->CaptureBackBuffer(&shot), D3D_OK);
        EXPECT_TRUE(WriteOpaquePng(shot, out_ / v.file));
        SCOPED_TRACE(v.file);
        // Something was drawn over most of the picture: the room
        // leaves no black gaps, the close-up is all table and balls.
        int drawn = 0, samples = 0;
        // Every eighth pixel both ways gives 80 by 60, or 4800 samples.
        for (int sy = 0; sy < kHeight; sy += 8)
          for (int sx = 0; sx < kWidth; sx += 8, ++samples)
            if ((shot.Pixel(sx, sy) & 0xFFFFFF) > 0x101010) ++drawn;
        // More than nine tenths, in whole numbers: of 4800 samples at least 4321 must count as
        // drawn.
        EXPECT_GT(drawn * 10, samples * 9) << drawn << " of " << samples << " samples drawn";
        // The cloth shows green beside the rack in both views.
        int cx = 0, cy = 0;
        ASSERT_TRUE(
            Project(camera, D3DXVECTOR3(g.HalfWidth * 0.4f, 0, g.HalfLength * 0.5f), &cx, &cy));
        const uint32_t c = shot.Pixel(cx, cy);
        EXPECT_GT(int((c >> 8) & 255), int((c >> 16) & 255) + 20) << std::hex << c;
        // The balls of the rack show several colours of their own.
        int colours = 0;
        bool seen[512] = {};
        for (int row = 0; row < 5; ++row)
          for (int i = 0; i <= row; ++i) {
            // The same formula as when the rack was built; the two must change together, or the
            // samples miss the balls.
            D3DXVECTOR3 at((i - row * 0.5f) * 2.02f * r, r, g.HalfLength * 0.5f + row * 1.75f * r);
            int bx = 0, by = 0;
            // A ball outside the picture is passed over, so the colours come from those within it.
            if (!Project(camera, at, &bx, &by)) continue;
            const uint32_t b = shot.Pixel(bx, by);
            // The top three bits of each channel make a key from 0 to 511, so close shades mostly
            // count as one colour. For example 0xFF8000 gives 7, 4 and 0, which is 448 + 32 = 480.
            const int key = int((b >> 21) & 7) << 6 | int((b >> 13) & 7) << 3 | int((b >> 5) & 7);
            if (!seen[key]) ++colours;
            seen[key] = true;
          }
        EXPECT_GE(colours, 5);
      }
    }
    for (auto& b : balls) b->materials[0].texture.Release();
    for (auto* t : skins) t->Release();
    // The device goes on to the next table, while this light set ends with the pass.
    lights.DisableAll();
    platform::SwapBuffers(window_);
  }
}

}  // namespace
