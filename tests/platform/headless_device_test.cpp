/*
 * Tests a Direct3D 8 device created from just a width and a height: its default states, state
 * blocks, argument checks, draw validation, locks and reference counts. The fixture creates an 800
 * by 600 device for each test and releases it afterwards, so no state carries over. Tests call the
 * device, then compare result codes and values read back. Binding a resource adds a reference, so
 * tests that expect a count of zero unbind it before their last Release.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/device.h"

namespace {

class HeadlessDevice : public ::testing::Test {
 protected:
  void SetUp() override { device_ = platform::CreateHeadlessDevice(800, 600); }
  void TearDown() override { device_->Release(); }
  DWORD State(D3DRENDERSTATETYPE s) {
    // Starts at a value none of the tests expect, so a getter that fails without writing shows up
    // as a mismatch.
    DWORD v = 0xDEAD;
    device_->GetRenderState(s, &v);
    return v;
  }
  IDirect3DDevice8* device_ = nullptr;
};

TEST_F(HeadlessDevice, StartsWithTheUsualDefaults) {
  EXPECT_EQ(State(D3DRS_LIGHTING), 1u);
  EXPECT_EQ(State(D3DRS_CULLMODE), D3DCULL_CCW);
  EXPECT_EQ(State(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
  EXPECT_EQ(State(D3DRS_DIFFUSEMATERIALSOURCE), D3DMCS_COLOR1);
  EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 0u);
  DWORD v;
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, D3DTOP_MODULATE);
  // Just the first stage is active at the start; a disabled stage ends the texture cascade.
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, D3DTOP_DISABLE);
  // The default coordinate set follows the stage number, so stage 1 expects 1 rather than 0.
  device_->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &v);
  EXPECT_EQ(v, 1u);
  D3DDISPLAYMODE mode{};
  device_->GetDisplayMode(&mode);
  EXPECT_EQ(mode.Width, 800u);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

TEST_F(HeadlessDevice, DepthStencilSurfaceHasTheBackBufferSize) {
  IDirect3DSurface8* s = nullptr;
  ASSERT_EQ(device_->GetDepthStencilSurface(&s), D3D_OK);
  D3DSURFACE_DESC d{};
  ASSERT_EQ(s->GetDesc(&d), D3D_OK);
  EXPECT_EQ(d.Width, 800u);
  EXPECT_EQ(d.Height, 600u);
  EXPECT_EQ(d.Format, D3DFMT_D24S8);
  EXPECT_EQ(s->Release(), 1u);  // the device keeps its own reference
}

TEST_F(HeadlessDevice, RecordedBlockChangesNothingUntilApplied) {
  // Until EndStateBlock, the setters write into the block being recorded and leave the device as
  // it was.
  ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  device_->SetRenderState(D3DRS_ZENABLE, 0);
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  DWORD token = 0;
  ASSERT_EQ(device_->EndStateBlock(&token), D3D_OK);
  EXPECT_NE(token, 0u);
  EXPECT_EQ(State(D3DRS_LIGHTING), 1u);

  ASSERT_EQ(device_->ApplyStateBlock(token), D3D_OK);
  EXPECT_EQ(State(D3DRS_LIGHTING), 0u);
  EXPECT_EQ(State(D3DRS_ZENABLE), 0u);
  // States outside the block are left alone.
  EXPECT_EQ(State(D3DRS_CULLMODE), D3DCULL_CCW);

  // Capture takes the device's values for the block's states only.
  device_->SetRenderState(D3DRS_LIGHTING, 1);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // The block now stores lighting 1 instead of the recorded 0. Cull mode was never recorded, so
  // capturing skips it and the later apply leaves D3DCULL_CW in place.
  ASSERT_EQ(device_->CaptureStateBlock(token), D3D_OK);
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->ApplyStateBlock(token);
  EXPECT_EQ(State(D3DRS_LIGHTING), 1u);
  EXPECT_EQ(State(D3DRS_CULLMODE), D3DCULL_CW);

  ASSERT_EQ(device_->DeleteStateBlock(token), D3D_OK);
  EXPECT_EQ(device_->ApplyStateBlock(token), D3DERR_INVALIDCALL);
}

TEST_F(HeadlessDevice, WholeStateBlockRestoresTexturesAndTransforms) {
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  device_->SetTexture(0, tex);
  DWORD token = 0;
  // The snapshot holds the texture in stage 0, the identity world matrix and ambient 0. The three
  // changes that follow must all be undone by applying it.
  ASSERT_EQ(device_->CreateStateBlock(D3DSBT_ALL, &token), D3D_OK);
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, 1, 2, 3);
  device_->SetTransform(D3DTS_WORLD, &t);
  device_->SetTexture(0, nullptr);
  device_->SetRenderState(D3DRS_AMBIENT, 0xFF123456u);
  device_->ApplyStateBlock(token);
  D3DXMATRIX w;
  device_->GetTransform(D3DTS_WORLD, &w);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&w));
  EXPECT_EQ(State(D3DRS_AMBIENT), 0u);
  IDirect3DBaseTexture8* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, tex);
  // GetTexture added a reference for the caller, which has to be given back.
  bound->Release();
  // The block and the stage can both hold the texture, so both let go before the last Release. A
  // result of 0 then shows that no reference was leaked.
  device_->DeleteStateBlock(token);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(tex->Release(), 0u);
}

TEST_F(HeadlessDevice, InvalidArgumentsAreRefused) {
  // The calls run in table order while the array is being initialised; the loop further down just
  // compares the stored results.
  struct Case {
    const char* what;
    HRESULT result;
  } cases[] = {
      {"render state past the table", device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(500), 1)},
      {"stage 8", device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE)},
      {"light 8", device_->LightEnable(8, TRUE)},
      {"unknown transform", device_->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(7), nullptr)},
      {"vertex format without position", device_->SetVertexShader(D3DFVF_DIFFUSE)},
      {"zero-size texture", device_->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr)},
      {"end without begin", device_->EndScene()},
      {"pixel shader", device_->SetPixelShader(5)},
      {"viewport past the buffer", [&] {
         // The left edge 700 plus the width 200 ends at 900, past the 800 pixels of the back
         // buffer.
         D3DVIEWPORT8 vp{700, 0, 200, 100, 0, 1};
         return device_->SetViewport(&vp);
       }()},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, D3DERR_INVALIDCALL) << c.what;
}

TEST_F(HeadlessDevice, DrawsAreCheckedAgainstTheirData) {
  IDirect3DVertexBuffer8* vb = nullptr;
  // Room for exactly three vertices at the stride of 20 bytes used below.
  ASSERT_EQ(device_->CreateVertexBuffer(3 * 20, D3DUSAGE_WRITEONLY, 0x102, D3DPOOL_MANAGED, &vb),
            D3D_OK);
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  BYTE* p = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
  // The first triangle stays within the three vertices. The second refers to vertex 7, which must
  // be refused even though the index buffer itself is long enough.
  const uint16_t indices[6] = {0, 1, 2, 0, 1, 7};
  std::memcpy(p, indices, sizeof indices);
  ib->Unlock();

  device_->SetVertexShader(0x102);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // no stream
  device_->SetStreamSource(0, vb, 20);
  device_->SetIndices(ib, 0);
  // The huge counts are picked to wrap to small numbers in 32 bits: 0x55555556 * 3 becomes 2,
  // 0xFFFFFFFF + 2 becomes 1 and 0x80000001 * 2 becomes 2. A check done in 32 bits would let them
  // through. Starting a triangle at vertex 1 needs vertices 1 to 3, one more than the buffer has.
  struct Case {
    const char* what;
    HRESULT result, expected;
  } cases[] = {
      {"one triangle", device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK},
      {"past the buffer", device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL},
      {"strip of 1", device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 1), D3D_OK},
      {"zero primitives", device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0), D3D_OK},
      {"bad type", device_->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(9), 0, 1), D3DERR_INVALIDCALL},
      {"vertex count past 32 bits", device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0x55555556u),
       D3DERR_INVALIDCALL},
      {"strip count past 32 bits", device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 0xFFFFFFFFu),
       D3DERR_INVALIDCALL},
      {"indexed count past 32 bits", device_->DrawIndexedPrimitive(D3DPT_LINELIST, 0, 3, 0, 0x80000001u),
       D3DERR_INVALIDCALL},
      {"indexed in range", device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3D_OK},
      {"index 7 of 3 vertices", device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 3, 1),
       D3DERR_INVALIDCALL},
      {"past the indices", device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 3, 2),
       D3DERR_INVALIDCALL},
      {"stride below the format", device_->DrawPrimitiveUP(D3DPT_LINELIST, 1, indices, 8),
       D3DERR_INVALIDCALL},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  platform::DrawCounters counters;
  ASSERT_TRUE(platform::GetDrawCounters(device_, &counters));
  // The single triangle, the strip and the indexed triangle count, with one primitive each. The
  // draw of zero primitives succeeds without being counted, and refused draws leave the counters
  // alone.
  EXPECT_EQ(counters.drawCalls, 3u);
  EXPECT_EQ(counters.primitives, 3u);
  // Unbinding drops the device's references; otherwise the two releases below would not return 0.
  device_->SetStreamSource(0, nullptr, 0);
  device_->SetIndices(nullptr, 0);
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(ib->Release(), 0u);
}

TEST_F(HeadlessDevice, LocksStayInsideTheirResource) {
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(80, 0, 0x102, D3DPOOL_MANAGED, &vb), D3D_OK);
  BYTE* p = nullptr;
  // Offset 60 plus 40 bytes ends at 100, past the 80 bytes of the buffer.
  EXPECT_EQ(vb->Lock(60, 40, &p, 0), D3DERR_INVALIDCALL);
  // A size of zero does not excuse an offset beyond the end.
  EXPECT_EQ(vb->Lock(100, 0, &p, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(vb->Lock(20, 0, &p, 0), D3D_OK);
  EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL);  // already locked
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  // Each Unlock needs its own successful Lock.
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
  vb->Release();

  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 4, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT whole{}, part{};
  ASSERT_EQ(t->LockRect(0, &whole, nullptr, 0), D3D_OK);
  // Eight pixels of two bytes each, with no padding.
  EXPECT_EQ(whole.Pitch, 16);
  t->UnlockRect(0);
  const RECT r{2, 1, 4, 3};
  ASSERT_EQ(t->LockRect(0, &part, &r, 0), D3D_OK);
  // One row of 16 bytes plus two pixels of two bytes. Both locks must expose the same memory for
  // this difference to mean anything.
  EXPECT_EQ(static_cast<BYTE*>(part.pBits) - static_cast<BYTE*>(whole.pBits), 16 + 4);
  t->UnlockRect(0);
  // The right edge of 9 is one past the width of 8.
  const RECT outside{6, 0, 9, 2};
  EXPECT_EQ(t->LockRect(0, &part, &outside, 0), D3DERR_INVALIDCALL);
  // The texture was created with one level, so level 1 does not exist.
  EXPECT_EQ(t->LockRect(1, &part, nullptr, 0), D3DERR_INVALIDCALL);
  t->Release();
}

TEST_F(HeadlessDevice, TextureIsFreedByItsLastReleaseOnly) {
  // The counter is not tied to one device, so changes are measured from its value at the start.
  const int64_t before = platform::LiveTextureCount();
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  EXPECT_EQ(platform::LiveTextureCount(), before + 1);
  EXPECT_EQ(t->AddRef(), 2u);
  ASSERT_EQ(device_->SetTexture(0, t), D3D_OK);  // the stage holds one more
  // The count goes from 1 at creation to 2 with AddRef and 3 with the stage. Two releases leave
  // just the stage's reference, and unbinding frees the texture.
  EXPECT_EQ(t->Release(), 2u);
  EXPECT_EQ(t->Release(), 1u);
  EXPECT_EQ(platform::LiveTextureCount(), before + 1) << "the stage still uses it";
  ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
  EXPECT_EQ(platform::LiveTextureCount(), before);
}

TEST_F(HeadlessDevice, ResourcesOutliveTheDevice) {
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  // Zero levels asks for the full chain: 2 by 2, then 1 by 1.
  EXPECT_EQ(t->GetLevelCount(), 2u);
  IDirect3DDevice8* other = platform::CreateHeadlessDevice(16, 16);
  IDirect3DTexture8* t2 = nullptr;
  ASSERT_EQ(other->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t2), D3D_OK);
  // A count of 0 while t2 is still alive shows that a texture does not keep its device alive.
  EXPECT_EQ(other->Release(), 0u);
  IDirect3DDevice8* owner = nullptr;
  // The orphaned texture must report an error instead of handing out a pointer to the destroyed
  // device.
  EXPECT_EQ(t2->GetDevice(&owner), D3DERR_INVALIDCALL);
  EXPECT_EQ(t2->Release(), 0u);
  ASSERT_EQ(t->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device_);
  // GetDevice added a reference; keeping it would leave the device alive after TearDown.
  owner->Release();
  t->Release();
}

}  // namespace
