// Pixels drawn through the device: each case draws into the back buffer and
// reads it back before any Present.

#include <cmath>

#include "tests/platform/render_fixture.h"

namespace testing_gfx {
namespace {

// Draws small scenes whose colours can be worked out by hand and compares chosen pixels of the
// captured back buffer. The quad helpers fix the vertex format and corner order, while UnlitFlat
// and UsePixelSpace set the transforms and switch lighting and culling off; a test that needs
// other values must set them after those helpers. Looping tests clear the target before a new
// picture, and textured ones unbind before they release. Two of the managed-texture tests instead
// compare the bytes seen through a lock with a computed pattern, and one also watches the count of
// CPU bytes held.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0,
                   kWhite = 0xFFFFFF;

// Two triangles covering x0..x1, y0..y1 (y up) at depth z, in format 0x42.
void ColourQuad(IDirect3DDevice8* d, float x0, float y0, float x1, float y1, float z, D3DCOLOR c) {
  // y0 is the bottom edge and y1 the top. With x0 < x1 and y0 < y1 the strip begins clockwise on
  // the screen; swapping one pair would reverse the winding.
  const ColourVertex v[4] = {{x0, y1, z, c}, {x1, y1, z, c}, {x0, y0, z, c}, {x1, y0, z, c}};
  d->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColourVertex)), D3D_OK);
}

// The whole window in format 0x102, u left to right, v top to bottom.
void TexturedQuad(IDirect3DDevice8* d, float z = 5) {
  // Texel row 0 lands at the top of the window because v = 0 goes with y = 1. The vertices have no
  // colour and count as white when unlit.
  const TexVertex v[4] = {{-1, 1, z, 0, 0}, {1, 1, z, 1, 0}, {-1, -1, z, 0, 1}, {1, -1, z, 1, 1}};
  d->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
  ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex)), D3D_OK);
}

// This overwrites view and projection as well as the two render states, so a test with its own
// camera or with lighting must apply those afterwards.
void UnlitFlat(IDirect3DDevice8* d) {
  UseUnitOrtho(d);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

TEST_F(RenderTest, LitTriangleFollowsNormalsLightAndAmbient) {
  // The z of the normal decides whether the light from -z hits the surface: -1 gives a cosine of
  // 1, while +1 gives a negative one, which counts as 0.
  struct Case {
    const char* what;
    float nz;
    D3DCOLOR ambient;
    uint32_t expected;
  } cases[] = {
      {"facing the light", -1, 0, kRed},
      {"facing away", 1, 0, kBlack},
      {"facing away, ambient", 1, 0xFF404040u, 0x000040},
      {"facing the light, ambient", -1, 0xFF404040u, 0xFF0040},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0);
    UseUnitOrtho(device_);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_AMBIENT, c.ambient);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, 0, 1};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    D3DMATERIAL8 m{};
    // Diffuse answers in red and ambient in blue, so the two terms can be read apart. Ambient 0x40
    // times blue 1 gives 0x000040, and the lit case adds 0xFF0000 to it.
    m.Diffuse = {1, 0, 0, 1};
    m.Ambient = {0, 0, 1, 1};
    device_->SetMaterial(&m);
    // One oversized triangle covers the window: its long edge passes through the corner (1, 1), so
    // no inner edge crosses the probed centre.
    const NormalVertex v[3] = {{-1, -1, 5, 0, 0, c.nz}, {-1, 3, 5, 0, 0, c.nz}, {3, -1, 5, 0, 0, c.nz}};
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(NormalVertex)), D3D_OK);
    Capture();
    EXPECT_TRUE(Near(Pixel(64, 64), c.expected));
  }
}

TEST_F(RenderTest, DiffuseComesFromTheVertexOrTheMaterial) {
  struct LitColourVertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR colour;
  };
  // The first source comes round again at the end, so switching back from the material to the
  // vertex colour is covered too.
  struct Case {
    DWORD source;
    uint32_t expected;
  } cases[] = {{D3DMCS_COLOR1, kBlue}, {D3DMCS_MATERIAL, kRed}, {D3DMCS_COLOR1, kBlue}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Depth is not cleared between rounds. The triangles share one depth, and the default
    // less-or-equal test accepts an equal value.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
    UseUnitOrtho(device_);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.source);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, 0, 1};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    D3DMATERIAL8 m{};
    // Vertex blue and material red have no channel in common, so the pixel shows which source was
    // used.
    m.Diffuse = {1, 0, 0, 1};
    device_->SetMaterial(&m);
    const D3DCOLOR blue = 0xFF0000FFu;
    const LitColourVertex v[3] = {
        {-1, -1, 5, 0, 0, -1, blue}, {-1, 3, 5, 0, 0, -1, blue}, {3, -1, 5, 0, 0, -1, blue}};
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(LitColourVertex)), D3D_OK);
    Capture();
    EXPECT_TRUE(Near(Pixel(64, 64), c.expected));
  }
}

TEST_F(RenderTest, LightsAreGivenInWorldSpace) {
  // A point light in front of a surface facing it; turning the view half
  // round turns light and surface together, so the surface stays lit.
  const float turns[] = {0.0f, D3DX_PI};
  for (float turn : turns) {
    SCOPED_TRACE(turn);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0);
    D3DXMATRIX id, view, proj;
    D3DXMatrixIdentity(&id);
    // The half turn maps the surface onto itself, mirrored in x, and it still covers the window.
    // It also reverses the winding on the screen, which is why culling has to be off.
    D3DXMatrixRotationY(&view, turn);
    // The depth range reaches behind the camera as well, so the view may turn either way without
    // clipping the surface.
    D3DXMatrixOrthoLH(&proj, 2, 2, -20, 20);
    device_->SetTransform(D3DTS_WORLD, &id);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &proj);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1, 1, 1, 1};
    // The light sits 5 units in front of the surface, on the side its normals face. Kept in camera
    // space without the view turn, it would end up behind the surface in the second round.
    light.Position = {0, 0, -5};
    light.Range = 100;
    // The light is divided by this constant plus distance terms that stay zero here, so the
    // distance does not weaken it. With all three at zero there would be nothing to divide by.
    light.Attenuation0 = 1;
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    D3DMATERIAL8 m{};
    m.Diffuse = {0, 1, 0, 1};
    device_->SetMaterial(&m);
    // The corner nearest the centre lies sqrt(27) from the light, a cosine of 5 / 5.196 = 0.962.
    // The mix at the centre is about 0.904, and 0.904 x 255 is about 230, or 0xE6.
    const NormalVertex v[3] = {{-1, -1, 0, 0, 0, -1}, {-1, 3, 0, 0, 0, -1}, {3, -1, 0, 0, 0, -1}};
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(NormalVertex)), D3D_OK);
    Capture();
    // Lit per vertex (cosines 0.962, 0.845, 0.845), mixed 1/2, 1/4, 1/4 at the centre.
    EXPECT_TRUE(Near(Pixel(64, 64), 0x00E600));
  }
}

TEST_F(RenderTest, TexturedQuadShowsTexelsInPlace) {
  UnlitFlat(device_);
  // The first two texels form the top row. Stretched over the window each texel is 64 pixels wide
  // and high, so the probes at 32 and 96 hit the texel centres.
  const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  IDirect3DTexture8* t = MakeTexture(device_, 2, 2, texels);
  device_->SetTexture(0, t);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  TexturedQuad(device_);
  Capture();
  EXPECT_TRUE(Near(Pixel(32, 32), kRed));
  EXPECT_TRUE(Near(Pixel(96, 32), kGreen));
  EXPECT_TRUE(Near(Pixel(32, 96), kBlue));
  EXPECT_TRUE(Near(Pixel(96, 96), kWhite));

  // A locked and rewritten texture is sent again at the next draw.
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  // Changes the top-left texel alone. The second draw covers the first at equal depth, so no clear
  // is needed.
  static_cast<uint32_t*>(lr.pBits)[0] = 0xFF00FFFFu;
  t->UnlockRect(0);
  TexturedQuad(device_);
  Capture();
  EXPECT_TRUE(Near(Pixel(32, 32), 0x00FFFF));
  device_->SetTexture(0, nullptr);
  t->Release();
}

// Managed textures let their CPU bytes go once GL has them; a later lock
// must still see exactly what was written, in every format.
struct FormatCase {
  D3DFORMAT format;
  // Size of one texel. It scales the offsets and copies below and the expected number of CPU
  // bytes.
  UINT bytes;
  uint32_t unusedBits;  // X bits: GL gives them back as ones
};
// The list mixes texels of 4, 2 and 1 bytes. Where a format has X bits, the mask marks them: the
// top byte, the top bit or the top four bits.
constexpr FormatCase kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, 0},          {D3DFMT_X8R8G8B8, 4, 0xFF000000u},
    {D3DFMT_R5G6B5, 2, 0},            {D3DFMT_X1R5G5B5, 2, 0x8000u},
    {D3DFMT_A1R5G5B5, 2, 0},          {D3DFMT_A4R4G4B4, 2, 0},
    {D3DFMT_X4R4G4B4, 2, 0xF000u},    {D3DFMT_L8, 1, 0},
    {D3DFMT_A8, 1, 0},
};

// Copies the texel into a zeroed word, so the bytes beyond its size stay zero. memcpy also copes
// with addresses that are not aligned for a 32-bit read; bytes must not exceed 4.
uint32_t TexelAt(const uint8_t* p, UINT bytes) {
  uint32_t v = 0;
  std::memcpy(&v, p, bytes);
  return v;
}

// A made-up texel for (x, y) of a level, with its unused bits set.
uint32_t Pattern(const FormatCase& f, int level, UINT x, UINT y) {
  // Unsigned arithmetic wraps, so the same format, level and position give the same value again.
  // That lets ExpectPattern compute what was written instead of keeping a copy.
  uint32_t v = (x * 37u + y * 101u + static_cast<uint32_t>(level) * 59u + 13u) * 2654435761u;
  // Two-byte texels keep the low 16 bits, mask 0xFFFF. Four-byte texels skip this step, since
  // shifting a 32-bit value by 32 is undefined.
  if (f.bytes < 4) v &= (1u << (8 * f.bytes)) - 1;
  // The unused bits are set before writing because they come back as ones; the values written and
  // read can then be compared whole.
  return v | f.unusedBits;
}

// A 5 x 3 texture with two levels (odd rows test the packing), filled with Pattern.
IDirect3DTexture8* PatternTexture(IDirect3DDevice8* device, const FormatCase& f) {
  IDirect3DTexture8* t = nullptr;
  // Level 1 is 2 x 1, both sizes halved and rounded down. With one-byte texels a row of level 0 is
  // 5 bytes, not a multiple of four, which exposes a wrong row alignment.
  if (FAILED(device->CreateTexture(5, 3, 2, 0, f.format, D3DPOOL_MANAGED, &t))) return nullptr;
  for (UINT level = 0; level < 2; ++level) {
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(level, &desc);
    D3DLOCKED_RECT lr{};
    if (FAILED(t->LockRect(level, &lr, nullptr, 0))) return t;
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x) {
        const uint32_t v = Pattern(f, static_cast<int>(level), x, y);
        // Rows are found through the pitch, which is in bytes and may be larger than the width
        // times the texel size.
        std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * f.bytes, &v, f.bytes);
      }
    t->UnlockRect(level);
  }
  return t;
}

// Every texel of the texture against Pattern, with (px, py) of level 0
// expected to hold `patched` instead.
void ExpectPattern(IDirect3DTexture8* t, const FormatCase& f, int px = -1, int py = -1,
                   uint32_t patched = 0) {
  for (UINT level = 0; level < 2; ++level) {
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(t->GetLevelDesc(level, &desc), D3D_OK);
    // The reported size counts packed texels without row padding: level 0 in a two-byte format is
    // 5 x 3 x 2 = 30 bytes.
    EXPECT_EQ(desc.Size, desc.Width * desc.Height * f.bytes);
    D3DLOCKED_RECT lr{};
    // A read-only lock announces that nothing will be written. If the CPU bytes were let go after
    // upload, this lock has to bring them back.
    ASSERT_EQ(t->LockRect(level, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    ASSERT_NE(lr.pBits, nullptr);
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x) {
        // The default position of -1 matches no texel, since x and y start at 0, so without a
        // patch the whole texture is compared with Pattern.
        const bool isPatched = level == 0 && static_cast<int>(x) == px && static_cast<int>(y) == py;
        const uint32_t want = isPatched ? patched : Pattern(f, static_cast<int>(level), x, y);
        EXPECT_EQ(TexelAt(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * f.bytes, f.bytes),
                  want)
            << "format " << f.format << " level " << level << " texel " << x << "," << y;
      }
    t->UnlockRect(level);
  }
}

TEST_F(RenderTest, ManagedTextureReadsBackWhatWasWrittenAfterDrawing) {
  UnlitFlat(device_);
  for (const FormatCase& f : kFormats) {
    IDirect3DTexture8* t = PatternTexture(device_, f);
    ASSERT_NE(t, nullptr);
    // Measured once the texture is filled and before it is drawn, so the drop seen later is due to
    // the upload alone.
    const int64_t held = platform::TextureCpuBytes();
    device_->SetTexture(0, t);
    // Drawing is what sends the texels to GL. The picture itself is not looked at in this test.
    TexturedQuad(device_);
    device_->SetTexture(0, nullptr);
    // R5G6B5 may lose green bits in GL, so it keeps its copy.
    if (f.format != D3DFMT_R5G6B5) {
      // Both levels have to be let go: 15 + 2 = 17 texels, which is 68 bytes in a four-byte format
      // and 17 in a one-byte format.
      EXPECT_EQ(platform::TextureCpuBytes(), held - 5 * 3 * f.bytes - 2 * 1 * f.bytes)
          << "format " << f.format << " still holds its bytes after upload";
    }
    ExpectPattern(t, f);
    t->Release();
  }
}

TEST_F(RenderTest, PartialLockAfterDrawingKeepsTheOtherTexels) {
  UnlitFlat(device_);
  for (const FormatCase& f : kFormats) {
    IDirect3DTexture8* t = PatternTexture(device_, f);
    ASSERT_NE(t, nullptr);
    device_->SetTexture(0, t);
    TexturedQuad(device_);
    // Right and bottom are exclusive, so this rectangle is the single texel (2, 1).
    const RECT one = {2, 1, 3, 2};
    D3DLOCKED_RECT lr{};
    // For a partial lock pBits points at the first texel of the rectangle, not at the start of the
    // level, so the copy below needs no offset.
    ASSERT_EQ(t->LockRect(0, &lr, &one, 0), D3D_OK);
    // Borrowing a level number the texture does not have gives a value from another seed, with the
    // X bits already set as the comparison expects.
    const uint32_t patched = Pattern(f, 7, 0, 0);
    std::memcpy(lr.pBits, &patched, f.bytes);
    t->UnlockRect(0);
    TexturedQuad(device_);  // sends the level again, from what was read back
    device_->SetTexture(0, nullptr);
    // The neighbours of the patched texel and the whole of level 1 must still hold their first
    // values, although the lock covered one texel.
    ExpectPattern(t, f, 2, 1, patched);
    t->Release();
  }
}

// After a partial rewrite the drawn texture still shows the untouched texels.
TEST_F(RenderTest, PartialLockAfterDrawingDrawsTheOtherTexels) {
  UnlitFlat(device_);
  const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  IDirect3DTexture8* t = MakeTexture(device_, 2, 2, texels);
  ASSERT_NE(t, nullptr);
  device_->SetTexture(0, t);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // This first draw uploads the texels, so the partial lock below comes after the CPU copy may
  // have been let go.
  TexturedQuad(device_);
  // The bottom-right texel. The other three quarters are probed as well, to show that the second
  // upload did not replace them with something else.
  const RECT corner = {1, 1, 2, 2};
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(0, &lr, &corner, 0), D3D_OK);
  *static_cast<uint32_t*>(lr.pBits) = 0xFF000000u;
  t->UnlockRect(0);
  TexturedQuad(device_);
  Capture();
  EXPECT_TRUE(Near(Pixel(32, 32), kRed));
  EXPECT_TRUE(Near(Pixel(96, 32), kGreen));
  EXPECT_TRUE(Near(Pixel(32, 96), kBlue));
  EXPECT_TRUE(Near(Pixel(96, 96), 0x000000));
  device_->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(RenderTest, SixteenBitTextureFormat) {
  UnlitFlat(device_);
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT lr{};
  t->LockRect(0, &lr, nullptr, 0);
  *static_cast<uint16_t*>(lr.pBits) = 0xF0F0;  // opaque green
  t->UnlockRect(0);
  device_->SetTexture(0, t);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  TexturedQuad(device_);
  Capture();
  // From the top, the four-bit fields of 0xF0F0 are alpha F, red 0, green F and blue 0. A full
  // four-bit field widens to 0xFF.
  EXPECT_TRUE(Near(Pixel(64, 64), kGreen));
  device_->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(RenderTest, AlphaBlendMixesWithTheBackground) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1, 0);
  UnlitFlat(device_);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  // Alpha comes from the vertices because no texture is set here. Without this the blend factor
  // would depend on what a missing texture yields.
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Alpha 0x80 is 128 / 255, about 0.502. Blue contributes 0x80 and the red background keeps 0.498
  // x 255 = 127, or 0x7F.
  ColourQuad(device_, -1, -1, 1, 1, 5, 0x800000FFu);
  Capture();
  EXPECT_TRUE(Near(Pixel(64, 64), 0x7F0080));
}

TEST_F(RenderTest, AlphaTestDropsTransparentTexels) {
  // Both texels are green and differ in alpha alone, 0 on the left and 255 on the right.
  const uint32_t texels[2] = {0x0000FF00u, 0xFF00FF00u};
  struct Case {
    // With the test off the transparent texel is drawn in full, because blending is off and alpha
    // then has no effect on the colour.
    bool test;
    uint32_t left;
  } cases[] = {{true, kRed}, {false, kGreen}};
  for (const auto& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1, 0);
    UnlitFlat(device_);
    IDirect3DTexture8* t = MakeTexture(device_, 2, 1, texels);
    device_->SetTexture(0, t);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, c.test);
    // Alpha 0 is below 15, so the left texel is dropped and the red background stays; 255 passes.
    device_->SetRenderState(D3DRS_ALPHAREF, 15);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    TexturedQuad(device_);
    Capture();
    EXPECT_TRUE(Near(Pixel(32, 64), c.left)) << "test " << c.test;
    EXPECT_TRUE(Near(Pixel(96, 64), kGreen));
    device_->SetTexture(0, nullptr);
    t->Release();
  }
}

TEST_F(RenderTest, DepthTestKeepsTheNearerSurface) {
  struct Case {
    DWORD zenable, zfunc;
    uint32_t expected;
  } cases[] = {{TRUE, D3DCMP_LESSEQUAL, kGreen}, {TRUE, D3DCMP_ALWAYS, kRed}, {FALSE, D3DCMP_LESSEQUAL, kRed}};
  for (const auto& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0);
    UnlitFlat(device_);
    device_->SetRenderState(D3DRS_ZENABLE, c.zenable);
    device_->SetRenderState(D3DRS_ZFUNC, c.zfunc);
    // The near green quad comes first with depth 0.2, the red one second with 0.8. Red shows just
    // when the comparison is ALWAYS or the depth test is off, because it is drawn last.
    ColourQuad(device_, -1, -1, 1, 1, 2, 0xFF00FF00u);
    ColourQuad(device_, -1, -1, 1, 1, 8, 0xFFFF0000u);
    Capture();
    EXPECT_TRUE(Near(Pixel(64, 64), c.expected)) << c.zenable << " " << c.zfunc;
  }
}

TEST_F(RenderTest, CullModesNameTheScreenWinding) {
  // Clockwise on the screen: top, bottom right, bottom left.
  const ColourVertex clockwise[3] = {{0, 1, 5, 0xFFFFFFFFu}, {1, -1, 5, 0xFFFFFFFFu}, {-1, -1, 5, 0xFFFFFFFFu}};
  // Exchanging the last two corners reverses the winding and covers the same pixels, so the cull
  // mode alone decides what is seen.
  const ColourVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
  // A cull mode names the winding it removes: D3DCULL_CW hides the clockwise triangle and leaves
  // the other one visible.
  struct Case {
    const char* what;
    const ColourVertex* triangle;
    DWORD cull;
    uint32_t expected;
  } cases[] = {
      {"cw, none", clockwise, D3DCULL_NONE, kWhite}, {"cw, cull cw", clockwise, D3DCULL_CW, kBlack},
      {"cw, cull ccw", clockwise, D3DCULL_CCW, kWhite}, {"ccw, cull cw", counter, D3DCULL_CW, kWhite},
      {"ccw, cull ccw", counter, D3DCULL_CCW, kBlack},
  };
  for (const auto& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
    UnlitFlat(device_);
    device_->SetRenderState(D3DRS_CULLMODE, c.cull);
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, c.triangle, sizeof(ColourVertex)), D3D_OK);
    Capture();
    // The triangle narrows to a point at the top, so the probe sits below the centre, where it is
    // wide.
    EXPECT_TRUE(Near(Pixel(64, 80), c.expected)) << c.what;
  }
}

TEST_F(RenderTest, SecondStageBlendsByItsTextureAlpha) {
  UnlitFlat(device_);
  const uint32_t red = 0xFFFF0000u;
  // The two texels share one blue and differ in alpha, so the change from left to right comes from
  // the blend factor.
  const uint32_t blue[2] = {0xFF0000FFu, 0x000000FFu};
  IDirect3DTexture8* base = MakeTexture(device_, 1, 1, &red);
  IDirect3DTexture8* over = MakeTexture(device_, 2, 1, blue);
  device_->SetTexture(0, base);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTexture(1, over);
  // The result is arg1 x alpha + arg2 x (1 - alpha). Alpha 1 on the left gives the blue texel;
  // alpha 0 on the right keeps the red result of stage 0.
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  // The vertices have a single coordinate set, while stage 1 would by default read set 1, so it is
  // pointed at set 0.
  device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  TexturedQuad(device_);
  Capture();
  EXPECT_TRUE(Near(Pixel(32, 64), kBlue));
  EXPECT_TRUE(Near(Pixel(96, 64), kRed));
  device_->SetTexture(0, nullptr);
  device_->SetTexture(1, nullptr);
  base->Release();
  over->Release();
}

TEST_F(RenderTest, CameraSpaceNormalsPickTexels) {
  // u = 0.5 nx + 0.5, v = 0.5 - 0.5 ny: the ball highlight's mapping.
  const D3DXMATRIX highlight(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
  // Green is read for u below 0.5 and blue above it. With one row of texels, v does not affect the
  // colour.
  const uint32_t texels[2] = {0xFF00FF00u, 0xFF0000FFu};
  struct Case {
    const char* what;
    float viewTurn;  // about z; normals turn with the view
  } cases[] = {{"identity view", 0.0f}, {"view turned half round", D3DX_PI}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
    UnlitFlat(device_);
    D3DXMATRIX view;
    D3DXMatrixRotationZ(&view, c.viewTurn);
    // This has to follow UnlitFlat, which sets the view back to identity.
    device_->SetTransform(D3DTS_VIEW, &view);
    IDirect3DTexture8* t = MakeTexture(device_, 2, 1, texels);
    device_->SetTexture(0, t);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    // The coordinates are generated from the normal after the view transform, so the vertex format
    // needs no texture coordinates.
    device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    // Generated coordinates have three components and take their offset from the fourth row. A
    // normal with x = -0.8 gives u = 0.1, green; 0.8 gives 0.9, blue.
    device_->SetTransform(D3DTS_TEXTURE0, &highlight);
    // In world space: the left half's normals lean left (-x), the right half's right.
    // A half turn of the view swaps the halves on screen and turns the
    // normals with them, so the screen shows the same.
    const float s = c.viewTurn == 0.0f ? 1.0f : -1.0f;
    // The halves share no vertices, because their normals differ along x = 0. The normals have
    // unit length (0.8 and 0.6), and their z is untouched by a turn about z.
    const NormalVertex v[12] = {
        {-1 * s, -1 * s, 5, -0.8f * s, 0, -0.6f}, {-1 * s, 1 * s, 5, -0.8f * s, 0, -0.6f},
        {0, -1 * s, 5, -0.8f * s, 0, -0.6f},       {0, -1 * s, 5, -0.8f * s, 0, -0.6f},
        {-1 * s, 1 * s, 5, -0.8f * s, 0, -0.6f},  {0, 1 * s, 5, -0.8f * s, 0, -0.6f},
        {0, -1 * s, 5, 0.8f * s, 0, -0.6f},        {0, 1 * s, 5, 0.8f * s, 0, -0.6f},
        {1 * s, -1 * s, 5, 0.8f * s, 0, -0.6f},   {1 * s, -1 * s, 5, 0.8f * s, 0, -0.6f},
        {0, 1 * s, 5, 0.8f * s, 0, -0.6f},         {1 * s, 1 * s, 5, 0.8f * s, 0, -0.6f},
    };
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 4, v, sizeof(NormalVertex)), D3D_OK);
    Capture();
    // World-space normals used by mistake would swap the two colours in the turned case and leave
    // the identity case unchanged.
    EXPECT_TRUE(Near(Pixel(32, 64), kGreen));
    EXPECT_TRUE(Near(Pixel(96, 64), kBlue));
    device_->SetTexture(0, nullptr);
    t->Release();
  }
}

TEST_F(RenderTest, ScreenSpaceVerticesFillWholePixels) {
  struct RhwVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  const D3DCOLOR w = 0xFFFFFFFFu;
  // The corners are in pixels with y down, and rhw is 1 because no perspective applies. The
  // rectangle should fill columns 10 to 49 and rows 20 to 59.
  const RhwVertex v[4] = {{10, 20, 0.5f, 1, w}, {50, 20, 0.5f, 1, w}, {10, 60, 0.5f, 1, w}, {50, 60, 0.5f, 1, w}};
  UnlitFlat(device_);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);  // ignored for screen-space vertices
  device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(RhwVertex)), D3D_OK);
  Capture();
  // The probes sit just inside and just outside the edges. In Direct3D 8 pixel centres lie on
  // whole coordinates: edges at 10 and 50 pass through centres, and the top-left rule takes in
  // pixel 10 and leaves out pixel 50.
  struct Probe {
    int x, y;
    uint32_t expected;
  } probes[] = {{10, 20, kWhite}, {49, 59, kWhite}, {30, 40, kWhite}, {9, 20, kBlack},
                {10, 19, kBlack}, {50, 40, kBlack}, {30, 60, kBlack}};
  for (const auto& p : probes) EXPECT_TRUE(Near(Pixel(p.x, p.y), p.expected)) << p.x << "," << p.y;
}

// The widgets' pixel mapping: OrthoLH of the buffer size and a world that
// flips y and moves the origin to the top-left corner.
void UsePixelSpace(IDirect3DDevice8* d) {
  D3DXMATRIX id, proj, world;
  D3DXMatrixIdentity(&id);
  // Width and height equal the window's, so one unit is one pixel. The depth range is 0 to 1,
  // which is why the quads in this space use z = 0.5.
  D3DXMatrixOrthoLH(&proj, kSize, kSize, 0, 1);
  D3DXMatrixIdentity(&world);
  // Together these give x - 64 and 64 - y. Pixel position (10, 20) becomes (-54, 44), which the
  // projection scales to (-0.84, 0.69), back at column 10 and row 20.
  world._22 = -1;
  world._41 = -kSize / 2;
  world._42 = kSize / 2;
  d->SetTransform(D3DTS_VIEW, &id);
  d->SetTransform(D3DTS_PROJECTION, &proj);
  d->SetTransform(D3DTS_WORLD, &world);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

TEST_F(RenderTest, PixelSpaceQuadCoversWholePixels) {
  UsePixelSpace(device_);
  const D3DCOLOR w = 0xFFFFFFFFu;
  // The same rectangle as in the screen-space test, this time through the matrices; both routes
  // must fill the same pixels.
  const ColourVertex v[4] = {{10, 20, 0.5f, w}, {50, 20, 0.5f, w}, {10, 60, 0.5f, w}, {50, 60, 0.5f, w}};
  device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColourVertex)), D3D_OK);
  Capture();
  struct Probe {
    int x, y;
    uint32_t expected;
  } probes[] = {{10, 20, kWhite}, {49, 59, kWhite}, {9, 20, kBlack},
                {10, 19, kBlack}, {50, 40, kBlack}, {30, 60, kBlack}};
  for (const auto& p : probes) EXPECT_TRUE(Near(Pixel(p.x, p.y), p.expected)) << p.x << "," << p.y;
}

TEST_F(RenderTest, HalfPixelShiftedQuadMapsTexelsOntoPixels) {
  // Text glyphs are drawn with corners shifted by half a pixel so that each
  // texel lands on one pixel.
  UsePixelSpace(device_);
  const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  IDirect3DTexture8* t = MakeTexture(device_, 4, 1, texels);
  device_->SetTexture(0, t);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // Linear filtering makes the test strict: a sample taken away from a texel centre would mix in
  // the neighbouring colour.
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  // The edges are 19.5 and 23.5. Pixel 20 then reads u = (20 - 19.5) / 4 = 0.125, the centre of
  // the first of four texels.
  const float l = 20 - 0.5f, r = 24 - 0.5f, top = 30 - 0.5f, b = 31 - 0.5f;
  const TexVertex v[4] = {{l, top, 0.5f, 0, 0}, {r, top, 0.5f, 1, 0}, {l, b, 0.5f, 0, 1}, {r, b, 0.5f, 1, 1}};
  device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex)), D3D_OK);
  Capture();
  // The wider tolerance allows for small filter weights from a neighbour. The black probes after
  // these lie outside the quad and keep the usual tolerance.
  EXPECT_TRUE(Near(Pixel(20, 30), kRed, 8));
  EXPECT_TRUE(Near(Pixel(21, 30), kGreen, 8));
  EXPECT_TRUE(Near(Pixel(22, 30), kBlue, 8));
  EXPECT_TRUE(Near(Pixel(23, 30), kWhite, 8));
  EXPECT_TRUE(Near(Pixel(24, 30), kBlack));
  EXPECT_TRUE(Near(Pixel(20, 31), kBlack));
  device_->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(RenderTest, SpriteOpacityFromTheMaterialAlpha) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1, 0);
  UnlitFlat(device_);
  // Turns lighting back on after UnlitFlat, since the material takes no part in unlit drawing.
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  const uint32_t white = 0xFFFFFFFFu;
  IDirect3DTexture8* t = MakeTexture(device_, 1, 1, &white);
  D3DMATERIAL8 m{};
  // The material's colour stays black, but the colour operation selects the white texel, so just
  // the alpha of the lit result is used.
  m.Diffuse.a = 0.5f;
  m.Ambient.a = 0.5f;
  device_->SetMaterial(&m);
  device_->SetTexture(0, t);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // At the first stage the current value is the lit diffuse, so alpha is 1 x 0.5. White and red
  // mixed half and half give 0xFF8080.
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  // The opacity must come from the material, so the diffuse source is named outright.
  device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  TexturedQuad(device_);
  Capture();
  EXPECT_TRUE(Near(Pixel(64, 64), 0xFF8080));
  device_->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(RenderTest, StateBlockPutsBackLighting) {
  struct Case {
    bool restore;
    uint32_t expected;
  } cases[] = {{false, kWhite}, {true, kBlack}};
  for (const auto& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
    UseUnitOrtho(device_);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DMATERIAL8 none{};
    // A black material with no light and no ambient makes a lit quad black, while an unlit one
    // keeps its white vertex colour. The pixel thus tells whether lighting is on.
    device_->SetMaterial(&none);
    DWORD token = 0;
    // The block records the states as they are now, with lighting on; the change on the next line
    // comes too late to be part of it.
    ASSERT_EQ(device_->CreateStateBlock(D3DSBT_ALL, &token), D3D_OK);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    if (c.restore) device_->ApplyStateBlock(token);
    // Lit with no lights and no ambient, a vertex colour gives black.
    ColourQuad(device_, -1, -1, 1, 1, 5, 0xFFFFFFFFu);
    Capture();
    EXPECT_TRUE(Near(Pixel(64, 64), c.expected)) << "restore " << c.restore;
    // The token belongs to this round, as the next one records a new block.
    device_->DeleteStateBlock(token);
  }
}

TEST_F(RenderTest, PerspectiveDepthRangeClipsNearAndFar) {
  // The depth range runs from 1 to 10: 5 and 9.9 lie inside, 11 lies beyond the far plane and 0.5
  // before the near one.
  struct Case {
    float z;
    uint32_t expected;
  } cases[] = {{5, kRed}, {9.9f, kRed}, {11, kBlack}, {0.5f, kBlack}};
  for (const auto& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0);
    UnlitFlat(device_);
    D3DXMATRIX proj;
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 2, 1, 1, 10);
    // Replaces the orthographic projection UnlitFlat has just set, so the order of the two
    // matters.
    device_->SetTransform(D3DTS_PROJECTION, &proj);
    // The half size grows with z. At a 90 degree field of view the quad covers a fifth of the
    // window's width at any depth, so a black centre means clipping and not a small quad.
    ColourQuad(device_, -0.2f * c.z, -0.2f * c.z, 0.2f * c.z, 0.2f * c.z, c.z, 0xFFFF0000u);
    Capture();
    EXPECT_TRUE(Near(Pixel(64, 64), c.expected)) << "z " << c.z;
  }
}

TEST_F(RenderTest, ClearRectanglesAndViewport) {
  // Clear rectangles are in pixels with y down and exclusive ends, so this is the top-left
  // quarter.
  const D3DRECT box{0, 0, 64, 64};
  ASSERT_EQ(device_->Clear(1, &box, D3DCLEAR_TARGET, 0xFF00FF00u, 1, 0), D3D_OK);
  Capture();
  EXPECT_TRUE(Near(Pixel(10, 10), kGreen));
  EXPECT_TRUE(Near(Pixel(100, 100), kBlack));

  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
  UnlitFlat(device_);
  // The top-right quarter: x from 64, y from 0, 64 pixels each way. The quad over the full unit
  // square must be squeezed into it.
  const D3DVIEWPORT8 vp{64, 0, 64, 64, 0, 1};
  ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
  ColourQuad(device_, -1, -1, 1, 1, 5, 0xFFFF0000u);
  Capture();
  EXPECT_TRUE(Near(Pixel(100, 20), kRed));
  // The black probes lie left of the viewport and below it, so an offset or a flipped y would
  // show.
  EXPECT_TRUE(Near(Pixel(20, 20), kBlack));
  EXPECT_TRUE(Near(Pixel(100, 100), kBlack));
}

}  // namespace
}  // namespace testing_gfx
