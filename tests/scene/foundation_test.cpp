// Texture cache reference counts, the camera and its two exported matrix
// builders, and the light set.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/camera.h"
#include "scene/texture_manager.h"
#include "platform/d3d8/device.h"

namespace {

class SceneDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = platform::CreateHeadlessDevice(128, 128);
    // A fatal failure here skips the test body, but TearDown still runs, which is why it checks
    // for null.
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override {
    if (device_) device_->Release();
  }
  IDirect3DDevice8* device_ = nullptr;
  const std::string shadow_ = std::string(TARNVIK_RUN_DIR) + "/data/textures/game/ballshadow.tga";
  const std::string blik_ = std::string(TARNVIK_RUN_DIR) + "/data/textures/game/ballblik.tga";
};

TEST_F(SceneDevice, SharedLoadsCountReferencesAndFreeWithTheLast) {
  // Counts are compared with this starting value, so textures that were alive already do not
  // matter.
  const int64_t before = platform::LiveTextureCount();
  game::TextureManager tm;
  game::TextureHandle a, b;
  ASSERT_EQ(tm.Load(device_, shadow_.c_str(), &a, 1), S_OK);
  ASSERT_EQ(tm.Load(device_, shadow_.c_str(), &b, 1), S_OK);
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_EQ(tm.EntryCount(), 1u);
  EXPECT_EQ(tm.RefCount(a.Id()), 2);
  EXPECT_EQ(platform::LiveTextureCount(), before + 1) << "one texture for both";
  a.Release();
  EXPECT_EQ(a.Get(), nullptr);
  // Releasing one handle lowers the count of the shared entry; the other handle keeps its texture.
  EXPECT_EQ(tm.RefCount(b.Id()), 1);
  EXPECT_NE(b.Get(), nullptr);
  EXPECT_EQ(platform::LiveTextureCount(), before + 1) << "still in use";
  b.Release();
  EXPECT_EQ(tm.EntryCount(), 0u);
  EXPECT_EQ(tm.HandleCount(), 0u);
  EXPECT_EQ(platform::LiveTextureCount(), before)
      << "the texture itself is freed with the last release";
}

TEST_F(SceneDevice, UnsharedLoadsMakeSeparateTextures) {
  game::TextureManager tm;
  game::TextureHandle a, b;
  ASSERT_EQ(tm.Load(device_, shadow_.c_str(), &a, 0), S_OK);
  ASSERT_EQ(tm.Load(device_, shadow_.c_str(), &b, 0), S_OK);
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_EQ(tm.EntryCount(), 2u);
  // An entry loaded with 0 cannot be found by its path, although two of them exist for this file.
  EXPECT_FALSE(tm.Find(shadow_.c_str(), &a));
}

TEST_F(SceneDevice, FailuresLeaveTheHandleEmpty) {
  game::TextureManager tm;
  game::TextureHandle h;
  EXPECT_EQ(tm.Load(device_, shadow_.c_str(), nullptr, 1), E_FAIL);
  EXPECT_EQ(tm.Load(nullptr, shadow_.c_str(), &h, 1), E_FAIL);
  // A file that cannot be read must not leave a half-made entry behind, as the count below
  // confirms.
  EXPECT_TRUE(FAILED(tm.Load(device_, "no/such/picture.tga", &h, 1)));
  EXPECT_EQ(h.Get(), nullptr);
  EXPECT_EQ(tm.EntryCount(), 0u);
}

TEST_F(SceneDevice, ExternalTexturesAreNotReleasedByTheHandle) {
  game::TextureManager tm;
  game::TextureHandle h;
  ASSERT_EQ(tm.Load(device_, shadow_.c_str(), &h, 1), S_OK);
  IDirect3DTexture8* own = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &own), D3D_OK);
  h.Set(own);  // gives the managed reference back first
  EXPECT_EQ(tm.EntryCount(), 0u);
  EXPECT_TRUE(h.IsExternal());
  // Taken after Set, so the managed texture is already gone and our own one is included.
  const int64_t before = platform::LiveTextureCount();
  h.Release();
  EXPECT_EQ(platform::LiveTextureCount(), before);
  // Still ours: one reference left to drop.
  EXPECT_EQ(own->Release(), 0u);
  EXPECT_EQ(platform::LiveTextureCount(), before - 1);
}

TEST_F(SceneDevice, ReleaseAllDetachesLiveHandles) {
  const int64_t before = platform::LiveTextureCount();
  game::TextureHandle a, b;
  {
    // The handles are declared outside this block, so they outlive the manager. Its destruction
    // has to empty them, or they would keep pointing into it.
    game::TextureManager tm;
    ASSERT_EQ(tm.Load(device_, shadow_.c_str(), &a, 1), S_OK);
    ASSERT_EQ(tm.Load(device_, blik_.c_str(), &b, 1), S_OK);
  }
  EXPECT_EQ(a.Get(), nullptr);
  EXPECT_FALSE(a.IsManaged());
  // Releasing a detached handle must do nothing, since its manager no longer exists.
  a.Release();
  b.Release();
  EXPECT_EQ(platform::LiveTextureCount(), before) << "the manager frees what it held";
}

TEST_F(SceneDevice, ReloadingAManagedHandleGivesItsReferenceBack) {
  game::TextureManager tm;
  game::TextureHandle h;
  ASSERT_EQ(tm.Load(device_, shadow_.c_str(), &h, 1), S_OK);
  ASSERT_EQ(tm.Load(device_, blik_.c_str(), &h, 1), S_OK);
  // The first picture had this handle as its one user, so its entry goes when the second is
  // loaded. The handle is also registered once, not twice.
  EXPECT_EQ(tm.EntryCount(), 1u);
  EXPECT_EQ(tm.HandleCount(), 1u);
}

// A missed Find and a handle that goes away first must both leave the manager
// without the handle's address.
TEST_F(SceneDevice, FindAndReleaseDeregisterTheHandle) {
  game::TextureManager tm;
  // Keeps the second picture loaded throughout, so that Find has something to hit.
  game::TextureHandle shared;
  ASSERT_EQ(tm.Load(device_, blik_.c_str(), &shared, 1), S_OK);
  {
    game::TextureHandle h;
    ASSERT_EQ(tm.Load(device_, shadow_.c_str(), &h, 1), S_OK);
    // A miss still gives back what the handle held: the first picture's entry disappears and just
    // the shared one remains.
    EXPECT_FALSE(tm.Find("no/such/picture.tga", &h));
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(tm.EntryCount(), 1u);
    EXPECT_EQ(tm.HandleCount(), 1u);
    ASSERT_TRUE(tm.Find(blik_.c_str(), &h));
    // Finding the same picture again first returns the handle's earlier reference, so the count is
    // 2 and not 3.
    ASSERT_TRUE(tm.Find(blik_.c_str(), &h));
    EXPECT_EQ(tm.RefCount(shared.Id()), 2);
    EXPECT_EQ(tm.HandleCount(), 2u);
  }
  // Leaving the block destroyed h, which gave back its reference and its registration.
  EXPECT_EQ(tm.RefCount(shared.Id()), 1);
  EXPECT_EQ(tm.HandleCount(), 1u);
}

// Taking the array by reference fixes its length at 16. Element (r, c) is at r * 4 + c, so the
// expected values are written row by row.
void ExpectMatrix(const D3DXMATRIX& m, const float (&want)[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], want[r * 4 + c], 1e-5f) << r << "," << c;
}

TEST(CameraMatrices, ProjectionFromTwoFieldsOfView) {
  D3DXMATRIX m;
  EXPECT_EQ(D3DXMatrixProjectionFovHV(nullptr, 1, 1, 1, 2), nullptr);
  // The angles are 90 and 60 degrees. The scales are the cotangents of their halves: 1 for 45
  // degrees and 1.7320508 for 30.
  ASSERT_EQ(D3DXMatrixProjectionFovHV(&m, 1.5707964f, 1.0471976f, 10, 110), &m);
  // Far divided by far minus near, so 1.1, which makes the depth offset -10 x 1.1 = -11. The final
  // 1 in the matrix, where a usual perspective matrix has 0, makes w equal to z + 1.
  const float q = 110.0f / 100.0f;
  const float want[16] = {1, 0, 0, 0, 0, 1.7320508f, 0, 0, 0, 0, q, 1, 0, 0, -10 * q, 1};
  ExpectMatrix(m, want);
  // The session's planes: depth (z m22 + m32) / (z + 1) stays below 1 far out.
  D3DXMatrixProjectionFovHV(&m, 1.0471976f, 0.8028515f, 0.0001f, 100.0f);
  for (float z : {1000.0f, 5000.0f, 100000.0f}) {
    // Dividing by z alone would give slightly more than 1 beyond the far plane at 100. At z = 1000
    // the extra 1 brings the depth to about 0.999.
    float depth = (z * m.m[2][2] + m.m[3][2]) / (z + 1);
    EXPECT_LT(depth, 1.0f);
    EXPECT_GT(depth, 0.99f);
  }
}

TEST(CameraMatrices, ViewFromEyeDirectionAndUp) {
  D3DXMATRIX m;
  D3DXVECTOR3 eye(0, 0, 0), dir(0, 0, 1), up(0, 1, 0);
  ASSERT_EQ(D3DXMatrixViewLH(&m, &eye, &dir, &up), &m);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ExpectMatrix(m, identity);

  // Looking down from above along -y with +x... side = up x dir.
  D3DXVECTOR3 eye2(100, 3700, 50), dir2(0, -1, 0), up2(-1, 0, 0);
  D3DXMatrixViewLH(&m, &eye2, &dir2, &up2);
  // side = (-1,0,0) x (0,-1,0) = (0,0,1); up' = dir x side = (-1,0,0).
  const float top[16] = {0, -1, 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, -50, 100, 3700, 1};
  ExpectMatrix(m, top);
  // The eye maps to the origin of view space.
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &eye2, &m);
  EXPECT_NEAR(out.x, 0, 1e-3f);
  EXPECT_NEAR(out.z, 0, 1e-3f);

  // A direction of another length scales the view's third column.
  D3DXVECTOR3 dir3(0, 0, 2);
  D3DXMatrixViewLH(&m, &eye, &dir3, &up);
  // The direction is used as given, without being normalised, so callers who want an unscaled
  // depth must pass a unit vector.
  EXPECT_FLOAT_EQ(m.m[2][2], 2.0f);
  EXPECT_EQ(D3DXMatrixViewLH(&m, nullptr, &dir, &up), nullptr);
}

TEST_F(SceneDevice, CameraSendsBothMatricesToTheDevice) {
  game::Camera camera;
  // Without a device there is nowhere to send the matrices, so this fails.
  EXPECT_EQ(camera.Apply(), E_FAIL);
  camera.SetDevice(device_);
  ASSERT_EQ(camera.SetProjection(1.0471976f, 0.8028515f, 0.0001f, 100.0f), 0);
  // The eye looks at the origin: 894 and 1789 divided by their length of about 2000 give the two
  // components.
  D3DXVECTOR3 eye(0, 894, -1789), dir(0, -0.4472136f, 0.8944272f), up(0, 1, 0);
  // No call to Apply follows, so the setters themselves must have passed both matrices on to the
  // device.
  ASSERT_EQ(camera.SetView(eye, dir, up), 0);
  D3DMATRIX view, proj;
  device_->GetTransform(D3DTS_VIEW, &view);
  device_->GetTransform(D3DTS_PROJECTION, &proj);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ(view.m[r][c], camera.ViewMatrix().m[r][c]);
      EXPECT_FLOAT_EQ(proj.m[r][c], camera.ProjectionMatrix().m[r][c]);
    }
  D3DXVECTOR3 e, d;
  // Null is accepted for a vector the caller does not want.
  camera.GetView(&e, &d, nullptr);
  EXPECT_FLOAT_EQ(e.y, 894.0f);
  EXPECT_FLOAT_EQ(d.z, 0.8944272f);
}

TEST_F(SceneDevice, LightSetHoldsEightLights) {
  game::LightSet lights;
  int index = -1;
  EXPECT_EQ(lights.AddLight(D3DLIGHT_POINT, &index), E_FAIL);
  lights.SetDevice(device_);
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(lights.AddLight(i == 0 ? D3DLIGHT_POINT : D3DLIGHT_DIRECTIONAL, &index), 0);
    EXPECT_EQ(index, i);
  }
  // The ninth light is refused, and the index keeps the 7 from the last success.
  EXPECT_EQ(lights.AddLight(D3DLIGHT_POINT, &index), E_FAIL);
  EXPECT_EQ(index, 7);
  // Defaults before anything is set: a point light starts at height 500 and a directional light
  // points straight down.
  EXPECT_FLOAT_EQ(lights.Light(0).Position.y, 500.0f);
  EXPECT_FLOAT_EQ(lights.Light(1).Direction.y, -1.0f);

  // The direction has length 5 and is stored normalised, so its x becomes 3 / 5 = 0.6.
  D3DXVECTOR3 pos(0, 3000, 0), dir(3, 0, 4);
  lights.SetLightVector(0, game::LightSet::kPosition, &pos);
  lights.SetLightVector(1, game::LightSet::kDirection, &dir);
  lights.SetLightVector(1, game::LightSet::kPosition, &pos);  // ignored: not a point light
  lights.SetLightParam(0, game::LightSet::kRange, 60000);
  lights.SetLightColour(0, game::LightSet::kAmbient, 0.5f, 0.5f, 0.5f, 1);
  lights.EnableLight(0, 1);
  // Reading the light back from the device proves that the settings reached it and were not just
  // kept in the set.
  D3DLIGHT8 sent{};
  device_->GetLight(0, &sent);
  EXPECT_FLOAT_EQ(sent.Position.y, 3000.0f);
  EXPECT_FLOAT_EQ(sent.Range, 60000.0f);
  EXPECT_FLOAT_EQ(sent.Ambient.r, 0.5f);
  EXPECT_FLOAT_EQ(lights.Light(1).Direction.x, 0.6f);
  EXPECT_FLOAT_EQ(lights.Light(1).Position.y, 0.0f);
  BOOL on = FALSE;
  device_->GetLightEnable(0, &on);
  EXPECT_TRUE(on);
  lights.DisableAll();
  // DisableAll also empties the set, besides switching the lights off on the device.
  EXPECT_EQ(lights.Count(), 0);
  device_->GetLightEnable(0, &on);
  EXPECT_FALSE(on);
}

}  // namespace
