// The game selection's pictures against the rule modules themselves: each
// picture shows its module's table, the balls where the module racks them,
// in the module's ball set, with the whole rack on the cloth.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/rule_loader.h"
#include "physics/table_catalog.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/device.h"
#include "tests/support/run_folder.h"
#include "tools/assetgen/preview_views.h"

namespace {

using assetgen::BallSet;
using assetgen::PreviewView;

struct Rgb {
  int r, g, b;
};

// Copies a picture's top mip level into plain memory, row by row, so pixels can be read after the
// texture is released. A failed load or lock leaves the size at 0 by 0, which Ok() reports; At()
// does no bounds check, so call it only after Ok() and with coordinates inside the picture.
class Picture {
 public:
  Picture(IDirect3DDevice8* device, const std::string& name) {
    IDirect3DTexture8* t = nullptr;
    if (D3DXCreateTextureFromFileA(device, name.c_str(), &t) != D3D_OK) return;
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT r{};
    if (t->LockRect(0, &r, nullptr, 0) == D3D_OK) {
      w_ = int(desc.Width);
      h_ = int(desc.Height);
      const auto* p = static_cast<const uint8_t*>(r.pBits);
      // Rows are stepped by Pitch, which may exceed width times 4. Each pixel holds blue first, so
      // q[2] is red.
      for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
          const uint8_t* q = p + y * r.Pitch + x * 4;
          px_.push_back({q[2], q[1], q[0]});
        }
      t->UnlockRect(0);
    }
    t->Release();
  }
  bool Ok() const { return w_ == assetgen::kPreviewSize && h_ == assetgen::kPreviewSize; }
  Rgb At(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }

 private:
  int w_ = 0, h_ = 0;
  std::vector<Rgb> px_;
};

// Green must exceed 30, 1.4 times red and 1.25 times blue, in integers: (20, 100, 60) passes as
// 1000 > 280 and 10000 > 7500, while a grey of any brightness fails.
bool ClothLike(Rgb c) { return c.g > 30 && c.g * 10 > c.r * 14 && c.g * 100 > c.b * 125; }
// Bright and nearly neutral: (230, 220, 180) passes with a spread of 50, (240, 200, 160) fails
// with 80.
bool Ivory(Rgb c) {
  const int lo = std::min({c.r, c.g, c.b}), hi = std::max({c.r, c.g, c.b});
  return lo > 140 && hi - lo < 70;
}

class Previews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    runFolder = std::make_unique<test_support::RunFolder>();
    core::LoadRulePluginsFrom("Games");
  }
  // Undoes the set-up in reverse, so the modules are unloaded before the run folder object goes.
  static void TearDownTestSuite() {
    core::FreeRulePlugins();
    runFolder.reset();
  }
  static inline std::unique_ptr<test_support::RunFolder> runFolder;
};

TEST_F(Previews, EachPictureShowsItsModulesRack) {
  // A module added without a preview, or the reverse, stops the test here.
  ASSERT_EQ(core::GetRulePluginCount(), assetgen::kPreviewCount);
  IDirect3DDevice8* device = platform::CreateHeadlessDevice(64, 64);
  ASSERT_NE(device, nullptr);
  for (int k = 0; k < core::GetRulePluginCount(); ++k) {
    core::RulePlugin m;
    core::GetRulePlugin(k, &m);
    SCOPED_TRACE(core::RulePluginGameName(m));
    // Modules count from 0, but views and picture files count from 1.
    const PreviewView v = assetgen::GamePreviewView(k + 1);
    int32_t tableCount = 0, tables[8] = {};
    m.Game_GetTables(&tableCount, tables);
    ASSERT_GT(tableCount, 0);
    EXPECT_EQ(v.table, tables[0]);
    // Compared as numbers, so BallSet's values must stay in step with the modules' own.
    EXPECT_EQ(int(v.set), m.Game_GetTypeShar());
    EXPECT_FLOAT_EQ(v.radius, m.Game_GetRadius());

    rules::TableGeometry t;
    rules::TableCatalog().GetGeometry(v.table, &t);
    rules::RuleBallRecord balls[rules::kMaxBallRecords] = {};
    rules::MatchState match;
    match.IdA = 1;
    match.IdB = 2;
    match.Shooter = 1;
    match.FramesToWin = 1;
    int32_t inHand = 0;
    m.Game_StartPos(&t, balls, &match, &inHand, 100);

    const Picture pic(device, "data\\textures\\interface\\game" + std::to_string(k + 1) + ".jpg");
    ASSERT_TRUE(pic.Ok());
    const float r = v.radius * v.scale;
    // Picture y runs against table z, so +HalfLength gives the top edge by0 and -HalfLength the
    // bottom edge by1.
    const float bx0 = assetgen::PreviewX(v, -t.HalfWidth), bx1 = assetgen::PreviewX(v, t.HalfWidth);
    const float by0 = assetgen::PreviewY(v, t.HalfLength), by1 = assetgen::PreviewY(v, -t.HalfLength);
    // Snooker's baulk line and D are chalk, not balls: that band is left out.
    const bool snooker = v.set == BallSet::Snooker;
    const float dTop = assetgen::PreviewY(v, 700 - t.HalfLength) - 3;
    const float dBottom = dTop + 292 * v.scale + 6;
    // Decides both which ball centres and which pixels count, so the expected and the counted
    // areas leave out the same regions: cushions, pocket surrounds and snooker's band.
    auto measured = [&](float x, float y) {
      if (x < bx0 + 1 || x > bx1 - 1 || y < by0 + 1 || y > by1 - 1) return false;
      if (x < 0 || y < 0 || x >= assetgen::kPreviewSize || y >= assetgen::kPreviewSize) return false;
      if (snooker && y > dTop && y < dBottom) return false;
      for (int p = 0; p < rules::kPocketCount; ++p)
        if (t.CaptureRadius > 0 &&
            std::hypot(x - assetgen::PreviewX(v, t.PocketX[p]), y - assetgen::PreviewY(v, t.PocketZ[p])) <
                (t.CaptureRadius * 1.25f + 6) * v.scale + 3)
          return false;
      return true;
    };

    int shown = 0, objectBalls = 0, ivory = 0;
    for (int i = 0; i < m.Game_GetCountShar(); ++i) {
      const float x = assetgen::PreviewX(v, balls[i].Position.x), y = assetgen::PreviewY(v, balls[i].Position.z);
      // Balls wholly above or below the picture are not checked.
      if (y + r < 0 || y - r > assetgen::kPreviewSize) continue;
      SCOPED_TRACE(i);
      // The whole ball on the bed, clear of the cushions.
      EXPECT_GE(x - r, bx0 - 0.5f);
      EXPECT_LE(x + r, bx1 + 0.5f);
      EXPECT_GE(y - r, by0 - 0.5f);
      EXPECT_LE(y + r, by1 + 0.5f);
      if (measured(x, y)) ++shown;
      // Ball 0 adds to the expected area but is kept out of the colour tally.
      if (i == 0) continue;
      ++objectBalls;
      // Left of the centre, clear of the number disc, on the lit side.
      if (Ivory(pic.At(int(x - 0.6f * r), int(y)))) ++ivory;
    }
    // Also keeps the division by expected below from being by zero.
    ASSERT_GT(shown, 0);
    // For other sets the limit uses integer division: with 15 object balls, at most 7 may look
    // ivory.
    if (v.set == BallSet::Pyramid)
      EXPECT_EQ(ivory, objectBalls) << "pyramid balls are ivory";
    else
      EXPECT_LT(ivory, objectBalls / 2 + 1) << "coloured balls, not ivory ones";

    // The balls' area on the bed matches the module's count: no balls left
    // out, none added (a full triangle where a diamond belongs).
    int ballPixels = 0;
    for (int y = 0; y < assetgen::kPreviewSize; ++y)
      for (int x = 0; x < assetgen::kPreviewSize; ++x)
        if (measured(x + 0.5f, y + 0.5f) && !ClothLike(pic.At(x, y))) ++ballPixels;
    // Disc area in pixels: 16 balls of radius 10 give about 5027, so roughly 3267 to 6786 counted
    // pixels pass.
    const float expected = float(shown) * 3.14159265f * r * r;
    EXPECT_NEAR(ballPixels / expected, 1.0f, 0.35f) << ballPixels << " pixels for " << shown << " balls";
  }
  device->Release();
}

}  // namespace
