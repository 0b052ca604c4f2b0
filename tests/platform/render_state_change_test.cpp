// The device sends GL only what changed since the previous draw. Each case
// draws the left half of the window, changes one state, and draws the right
// half, with no read-back in between (a read-back starts GL afresh), so a
// change the device failed to pass on shows in the right half.

#include <cstring>
#include <functional>
#include <vector>

#include "tests/platform/render_fixture.h"

namespace testing_gfx {
namespace {

// Checks that a change between two draws reaches the picture, by probing the middle pixel of each
// half of the window. Callbacks draw half 0 and then half 1; DrawSides clears, sets a common
// baseline, runs the callback twice and captures once. The first test runs a table of such
// callbacks and returns to a state block of defaults before each case, because cases leave their
// states set. The later tests rewrite, free or recreate resources between draws, or swap devices
// on one window. The drawing helpers set the vertex format themselves but rely on the caller for
// transforms, lighting and texture stages.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0,
                   kWhite = 0xFFFFFF;

// The fixed-function pipeline reads position, normal and diffuse colour in this order, so the
// fields must stay packed and in step with kLitColourFvf: six floats and a colour, 28 bytes a
// vertex.
struct LitColourVertex {
  float x, y, z, nx, ny, nz;
  D3DCOLOR colour;
};
constexpr DWORD kLitColourFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

// x range of a side: 0 the left half, 1 the right half.
float Left(int side) { return side == 0 ? -1.0f : 0.0f; }

// Corners run top left, top right, bottom left, bottom right, so the strip's first triangle is
// clockwise on the screen. Under UseUnitOrtho a z of 5 becomes depth 0.5. The assertion inside
// returns from this helper alone; a caller carries on after a failed draw.
void Quad(IDirect3DDevice8* d, int side, D3DCOLOR c, float z = 5) {
  const float x0 = Left(side), x1 = x0 + 1;
  const ColourVertex v[4] = {{x0, 1, z, c}, {x1, 1, z, c}, {x0, -1, z, c}, {x1, -1, z, c}};
  // For fixed-function drawing the format flags themselves serve as the shader handle. They must
  // describe the vertex struct whose size is given as the stride below.
  d->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColourVertex)), D3D_OK);
}

// Textured, u from u0 to u1 across the side.
void TexQuad(IDirect3DDevice8* d, int side, float u0 = 0, float u1 = 1) {
  // v is 0 along the top edge. The format holds no colour, so with lighting off the vertices count
  // as white.
  const float x0 = Left(side), x1 = x0 + 1;
  const TexVertex v[4] = {{x0, 1, 5, u0, 0}, {x1, 1, 5, u1, 0}, {x0, -1, 5, u0, 1},
                          {x1, -1, 5, u1, 1}};
  d->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
  ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex)), D3D_OK);
}

// Lit, facing a light that shines along +z; with a vertex colour when asked.
void LitQuad(IDirect3DDevice8* d, int side, bool withColour, D3DCOLOR c = 0xFFFFFFFFu) {
  // The normals point to -z, straight against a light along +z, so the cosine is 1 and the
  // material or vertex colour shows at full strength. Light and material must be set beforehand.
  // The colour argument has no effect when withColour is false.
  const float x0 = Left(side), x1 = x0 + 1;
  if (withColour) {
    const LitColourVertex v[4] = {{x0, 1, 5, 0, 0, -1, c}, {x1, 1, 5, 0, 0, -1, c},
                                  {x0, -1, 5, 0, 0, -1, c}, {x1, -1, 5, 0, 0, -1, c}};
    d->SetVertexShader(kLitColourFvf);
    ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitColourVertex)), D3D_OK);
  } else {
    const NormalVertex v[4] = {{x0, 1, 5, 0, 0, -1}, {x1, 1, 5, 0, 0, -1}, {x0, -1, 5, 0, 0, -1},
                               {x1, -1, 5, 0, 0, -1}};
    d->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(NormalVertex)), D3D_OK);
  }
}

// Sets up light 0 in the given colour, white unless the caller says otherwise. The zeroed struct
// leaves its ambient and specular parts black, so a surface turned away from it gets nothing.
void WhiteLight(IDirect3DDevice8* d, D3DCOLORVALUE colour = {1, 1, 1, 1}) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = colour;
  light.Direction = {0, 0, 1};
  d->SetLight(0, &light);
  // Defining a light does not switch it on. A caller that wants it off must therefore disable it
  // after this helper, not before.
  d->LightEnable(0, TRUE);
}

// Ambient, specular and emissive stay zero, so the lit colour is diffuse times light and nothing
// else. A case that needs an ambient response has to fill in its own material.
void Material(IDirect3DDevice8* d, D3DCOLORVALUE diffuse) {
  D3DMATERIAL8 m{};
  m.Diffuse = diffuse;
  d->SetMaterial(&m);
}

// Four vertices of a side in a vertex buffer, as a strip.
IDirect3DVertexBuffer8* SideBuffer(IDirect3DDevice8* d, int side, D3DCOLOR c) {
  // The caller owns the returned reference and must release it; null means that the buffer could
  // not be created.
  IDirect3DVertexBuffer8* vb = nullptr;
  if (FAILED(d->CreateVertexBuffer(4 * sizeof(ColourVertex), 0, D3DFVF_XYZ | D3DFVF_DIFFUSE,
                                   D3DPOOL_MANAGED, &vb)))
    return nullptr;
  BYTE* p = nullptr;
  // Offset 0 with size 0 locks the entire buffer, here 4 x 16 = 64 bytes.
  vb->Lock(0, 0, &p, 0);
  const float x0 = Left(side), x1 = x0 + 1;
  const ColourVertex v[4] = {{x0, 1, 5, c}, {x1, 1, 5, c}, {x0, -1, 5, c}, {x1, -1, 5, c}};
  std::memcpy(p, v, sizeof v);
  vb->Unlock();
  return vb;
}

// Binds the buffer just for this draw and takes it off the stream afterwards, so a caller can
// rewrite or release it while it is not bound.
void DrawBuffer(IDirect3DDevice8* d, IDirect3DVertexBuffer8* vb) {
  d->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  d->SetStreamSource(0, vb, sizeof(ColourVertex));
  ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  d->SetStreamSource(0, nullptr, 0);
}

// Adds full alpha to a 0xRRGGBB constant, turning an expected colour into an opaque texel.
uint32_t Solid(uint32_t rgb) { return 0xFF000000u | rgb; }

class StateChangeTest : public RenderTest {
 protected:
  // Draws both sides, then reads back once.
  void DrawSides(const std::function<void(IDirect3DDevice8*, int)>& side) {
    // Depth starts at the far value 1 and stencil at 0. The depth and stencil cases count on these
    // values.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u,
                   1, 0);
    UseUnitOrtho(device_);
    // The baseline is set before the callbacks run, so a callback may override lighting, culling
    // or the transforms, and what side 0 sets is still in force when side 1 starts.
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    side(device_, 0);
    side(device_, 1);
    // The single read-back has to wait for both sides; one between them would hide a change the
    // device had not passed on.
    Capture();
  }
};

TEST_F(StateChangeTest, EachChangeBetweenTwoDrawsReachesThePicture) {
  // The callback receives the device and the side number; left and right are the colours expected
  // in the middle of the two halves.
  struct Case {
    const char* what;
    std::function<void(IDirect3DDevice8*, int)> side;
    uint32_t left, right;
  };
  const uint32_t redTexel = Solid(kRed), greenTexel = Solid(kGreen);
  // With a single texel, whatever coordinates a draw supplies give the same colour. Some cases
  // below rely on this when they draw a textured Quad, whose format has no coordinates.
  IDirect3DTexture8* red = MakeTexture(device_, 1, 1, &redTexel);
  IDirect3DTexture8* green = MakeTexture(device_, 1, 1, &greenTexel);
  const uint32_t pair[2] = {Solid(kRed), Solid(kGreen)};
  // Red fills u below 0.5 and green the rest, so the colour tells which half of the texture was
  // read.
  IDirect3DTexture8* redGreen = MakeTexture(device_, 2, 1, pair);
  ASSERT_TRUE(red && green && redGreen);

  const std::vector<Case> cases = {
      {"colour write mask",
       [](IDirect3DDevice8* d, int s) {
         // 0xF writes the four channels, 0x1 red alone. White drawn through the red mask onto
         // black gives 0xFF0000.
         d->SetRenderState(D3DRS_COLORWRITEENABLE, s == 0 ? 0xFu : 0x1u);
         Quad(d, s, 0xFFFFFFFFu);
       },
       kWhite, kRed},
      {"cull mode",
       [](IDirect3DDevice8* d, int s) {
         // The quad runs clockwise on the screen.
         d->SetRenderState(D3DRS_CULLMODE, s == 0 ? D3DCULL_NONE : D3DCULL_CW);
         // Side 0 sets the mode DrawSides has already chosen; side 1 drops the quad, so the black
         // of the clear remains.
         Quad(d, s, 0xFFFFFFFFu);
       },
       kWhite, kBlack},
      {"depth function",
       [](IDirect3DDevice8* d, int s) {
         // NEVER rejects the quad whatever the depth buffer holds, so the result does not hang on
         // the z values.
         d->SetRenderState(D3DRS_ZFUNC, s == 0 ? D3DCMP_ALWAYS : D3DCMP_NEVER);
         Quad(d, s, 0xFFFFFFFFu);
       },
       kWhite, kBlack},
      {"depth write",
       [](IDirect3DDevice8* d, int s) {
         // A far quad behind a near one written with or without depth.
         d->SetRenderState(D3DRS_ZWRITEENABLE, s == 0 ? TRUE : FALSE);
         // The near quad has depth 0.4, the later one 0.6. On side 0 the stored 0.4 rejects the
         // second quad and blue stays; on side 1 the buffer still holds 1, so white passes.
         Quad(d, s, 0xFF0000FFu, 4);
         // Depth writing comes back on before the second quad, so the first quad is the one that
         // differs between the sides.
         d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
         Quad(d, s, 0xFFFFFFFFu, 6);
       },
       kBlue, kWhite},
      {"alpha test",
       [](IDirect3DDevice8* d, int s) {
         d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
         // The vertex alpha 0x80 is 128: greater than 16, so it passes on side 0, but not greater
         // than 240, so side 1 stays black.
         d->SetRenderState(D3DRS_ALPHAREF, s == 0 ? 0x10u : 0xF0u);
         // The stage takes its alpha from the vertex, because this quad brings no texture to read
         // it from.
         d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
         Quad(d, s, 0x80FFFFFFu);
       },
       kWhite, kBlack},
      {"blend factors",
       [](IDirect3DDevice8* d, int s) {
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         // One and zero keep the source, which gives white. Zero and one keep the destination,
         // which gives black.
         d->SetRenderState(D3DRS_SRCBLEND, s == 0 ? D3DBLEND_ONE : D3DBLEND_ZERO);
         d->SetRenderState(D3DRS_DESTBLEND, s == 0 ? D3DBLEND_ZERO : D3DBLEND_ONE);
         Quad(d, s, 0xFFFFFFFFu);
       },
       kWhite, kBlack},
      {"blend off again",
       [](IDirect3DDevice8* d, int s) {
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, s == 0 ? TRUE : FALSE);
         // These factors would discard the quad while blending is on. Side 1 leaves them in place
         // and must ignore them once blending is off.
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         Quad(d, s, 0xFFFFFFFFu);
       },
       kBlack, kWhite},
      {"stencil",
       [](IDirect3DDevice8* d, int s) {
         d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
         // The clear left 0 in the stencil buffer. ALWAYS passes regardless, while EQUAL compares
         // the reference 1 with that 0 and fails.
         d->SetRenderState(D3DRS_STENCILFUNC, s == 0 ? D3DCMP_ALWAYS : D3DCMP_EQUAL);
         d->SetRenderState(D3DRS_STENCILREF, 1);
         Quad(d, s, 0xFFFFFFFFu);
       },
       kWhite, kBlack},
      {"texture",
       [&](IDirect3DDevice8* d, int s) {
         d->SetTexture(0, s == 0 ? red : green);
         // Selecting the first argument, the texture by default, shows the texel unmixed, so the
         // bound texture alone decides the colour.
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         TexQuad(d, s);
       },
       kRed, kGreen},
      {"texture off",
       [&](IDirect3DDevice8* d, int s) {
         // The texture stays bound on both sides. Disabling the stage must be enough to stop its
         // use and let the blue vertex colour through.
         d->SetTexture(0, red);
         d->SetTextureStageState(0, D3DTSS_COLOROP, s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
         d->SetTextureStageState(0, D3DTSS_ALPHAOP, s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
         Quad(d, s, 0xFF0000FFu);
       },
       kRed, kBlue},
      {"stage argument",
       [&](IDirect3DDevice8* d, int s) {
         d->SetTexture(0, red);
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         // Texture and stage operation stay the same. Just the source of the first argument moves
         // from the red texel to the blue vertex colour.
         d->SetTextureStageState(0, D3DTSS_COLORARG1, s == 0 ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
         Quad(d, s, 0xFF0000FFu);
       },
       kRed, kBlue},
      {"texture factor",
       [](IDirect3DDevice8* d, int s) {
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
         // The factor is a render state, not a stage state, yet it feeds the stage's output. The
         // vertices are white so that their colour cannot pass for either expected result.
         d->SetRenderState(D3DRS_TEXTUREFACTOR, s == 0 ? 0xFFFF0000u : 0xFF00FF00u);
         Quad(d, s, 0xFFFFFFFFu);
       },
       kRed, kGreen},
      {"texture addressing",
       [&](IDirect3DDevice8* d, int s) {
         // u from 1 to 1.5: wrapped it reads the left texel, clamped the right.
         d->SetTexture(0, redGreen);
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         d->SetTextureStageState(0, D3DTSS_ADDRESSU,
                                 s == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
         // At the probed pixel u is about 1.225. Wrapped it becomes 0.225, in the red texel;
         // clamped it becomes 1, in the green one.
         TexQuad(d, s, 1.0f, 1.45f);
       },
       kRed, kGreen},
      {"texture transform",
       [&](IDirect3DDevice8* d, int s) {
         // The second side moves u by half: the right texel.
         D3DXMATRIX m;
         D3DXMatrixIdentity(&m);
         // Two-component coordinates enter the matrix as (u, v, 1), so the third row holds the
         // offset. At the probed pixel u is about 0.225, which reads red; adding 0.5 gives 0.725,
         // which reads green.
         m._31 = s == 0 ? 0.0f : 0.5f;
         d->SetTransform(D3DTS_TEXTURE0, &m);
         // The transform is enabled on both sides, the first with an identity matrix, so the
         // matrix contents are what changes between the draws.
         d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
         d->SetTexture(0, redGreen);
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
         TexQuad(d, s, 0.0f, 0.45f);
       },
       kRed, kGreen},
      {"world transform",
       [](IDirect3DDevice8* d, int s) {
         // Both draws give the left side; the second world moves it right.
         D3DXMATRIX m;
         // Moving by 1 takes x from -1..0 to 0..1. A stale world matrix would paint green over the
         // left half and leave the right half black.
         D3DXMatrixTranslation(&m, s == 0 ? 0.0f : 1.0f, 0, 0);
         d->SetTransform(D3DTS_WORLD, &m);
         Quad(d, 0, s == 0 ? 0xFFFF0000u : 0xFF00FF00u);
       },
       kRed, kGreen},
      {"viewport",
       [](IDirect3DDevice8* d, int s) {
         // The whole unit square into the viewport of each side.
         const D3DVIEWPORT8 vp{s == 0 ? 0u : static_cast<DWORD>(kSize / 2), 0, kSize / 2, kSize, 0,
                               1};
         // Each viewport is 64 pixels wide, starting at x = 0 or x = 64, and x from -1 to 1 is
         // squeezed into it.
         d->SetViewport(&vp);
         const ColourVertex v[4] = {{-1, 1, 5, 0xFFFFFFFFu}, {1, 1, 5, 0xFFFFFFFFu},
                                    {-1, -1, 5, 0xFFFFFFFFu}, {1, -1, 5, 0xFFFFFFFFu}};
         d->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
         d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColourVertex));
         if (s == 0) {
           // Only the right side is to be white: paint the left over.
           const D3DVIEWPORT8 full{0, 0, kSize, kSize, 0, 1};
           // The blue quad needs the full window, since its left half would otherwise shrink into
           // a quarter. Side 1 then has to change the viewport once more.
           d->SetViewport(&full);
           // The blue quad lies at the same depth as the white one, so ALWAYS makes it win without
           // relying on equal depths; the usual comparison returns before side 1.
           d->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
           Quad(d, 0, 0xFF0000FFu);
           d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
         }
       },
       kBlue, kWhite},
      {"vertex colour then none",
       [](IDirect3DDevice8* d, int s) {
         if (s == 0) {
           Quad(d, s, 0xFFFF0000u);
         } else {
           const float x0 = Left(s), x1 = x0 + 1;
           const float v[4][3] = {{x0, 1, 5}, {x1, 1, 5}, {x0, -1, 5}, {x1, -1, 5}};
           // A format without a colour means white when unlit. If the red of the previous draw
           // stuck, the right half would show it.
           d->SetVertexShader(D3DFVF_XYZ);
           d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
         }
       },
       kRed, kWhite},
      {"screen pixels then camera space",
       [](IDirect3DDevice8* d, int s) {
         if (s == 0) {
           struct Rhw {
             float x, y, z, rhw;
             D3DCOLOR c;
           };
           // These positions are already pixels, 64 x 128 for the left half, and skip the
           // transforms. The next quad needs the world, view and projection matrices applied
           // again.
           const float w = kSize / 2.0f, h = kSize;
           const Rhw v[4] = {{0, 0, 0.5f, 1, 0xFFFF0000u}, {w, 0, 0.5f, 1, 0xFFFF0000u},
                             {0, h, 0.5f, 1, 0xFFFF0000u}, {w, h, 0.5f, 1, 0xFFFF0000u}};
           d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
           d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Rhw));
         } else {
           Quad(d, s, 0xFF00FF00u);
         }
       },
       kRed, kGreen},
      {"lighting on",
       [](IDirect3DDevice8* d, int s) {
         // Lit with no light and no ambient: black.
         d->SetRenderState(D3DRS_LIGHTING, s == 0 ? FALSE : TRUE);
         // The vertices are white, so white on side 1 would mean that the vertex colour was still
         // being passed through unlit.
         Quad(d, s, 0xFFFFFFFFu);
       },
       kWhite, kBlack},
      {"material",
       [](IDirect3DDevice8* d, int s) {
         d->SetRenderState(D3DRS_LIGHTING, TRUE);
         // The light is defined identically for both sides, leaving the material as the difference
         // between the draws.
         WhiteLight(d);
         Material(d, s == 0 ? D3DCOLORVALUE{1, 0, 0, 1} : D3DCOLORVALUE{0, 1, 0, 1});
         LitQuad(d, s, false);
       },
       kRed, kGreen},
      {"light colour",
       [](IDirect3DDevice8* d, int s) {
         d->SetRenderState(D3DRS_LIGHTING, TRUE);
         // The material is white, so the lit colour equals the light colour: red on the left, blue
         // on the right.
         WhiteLight(d, s == 0 ? D3DCOLORVALUE{1, 0, 0, 1} : D3DCOLORVALUE{0, 0, 1, 1});
         Material(d, {1, 1, 1, 1});
         LitQuad(d, s, false);
       },
       kRed, kBlue},
      {"light switched off",
       [](IDirect3DDevice8* d, int s) {
         d->SetRenderState(D3DRS_LIGHTING, TRUE);
         WhiteLight(d);
         // This must follow WhiteLight, which switches the light on. With no other light and no
         // ambient, side 1 goes black.
         d->LightEnable(0, s == 0);
         Material(d, {1, 1, 1, 1});
         LitQuad(d, s, false);
       },
       kWhite, kBlack},
      {"ambient",
       [](IDirect3DDevice8* d, int s) {
         d->SetRenderState(D3DRS_LIGHTING, TRUE);
         d->SetRenderState(D3DRS_AMBIENT, s == 0 ? 0 : 0xFF0000FFu);
         // With zero diffuse and white ambient the surface shows the ambient render state and
         // nothing else: 0 gives black, 0x0000FF gives blue.
         D3DMATERIAL8 m{};
         m.Ambient = {1, 1, 1, 1};
         d->SetMaterial(&m);
         LitQuad(d, s, false);
       },
       kBlack, kBlue},
      {"view turns the light away",
       [](IDirect3DDevice8* d, int s) {
         // Lights are given in world space. The view turns half round and the
         // world turns back with it: the quad lands where it was, but its
         // world normal now points away from the light.
         d->SetRenderState(D3DRS_LIGHTING, TRUE);
         WhiteLight(d);
         Material(d, {1, 1, 1, 1});
         D3DXMATRIX view;
         D3DXMatrixIdentity(&view);
         // A half turn about y negates x and z. View and world cancel, so position and
         // camera-space normal equal those of side 0; a light direction still held from the first
         // view would light the quad white.
         if (s == 1) D3DXMatrixRotationY(&view, D3DX_PI);
         d->SetTransform(D3DTS_VIEW, &view);
         D3DXMATRIX world;
         D3DXMatrixIdentity(&world);
         if (s == 1) D3DXMatrixRotationY(&world, -D3DX_PI);
         d->SetTransform(D3DTS_WORLD, &world);
         LitQuad(d, s, false);
       },
       kWhite, kBlack},
      {"diffuse from the material after the vertex colour",
       [](IDirect3DDevice8* d, int s) {
         d->SetRenderState(D3DRS_LIGHTING, TRUE);
         WhiteLight(d);
         Material(d, {1, 0, 0, 1});
         // Under white light the source picks the result outright: blue from the vertices or red
         // from the material. The next case makes the same switch in the other direction.
         d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, s == 0 ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
         LitQuad(d, s, true, 0xFF0000FFu);
       },
       kBlue, kRed},
      {"diffuse from the vertex after the material",
       [](IDirect3DDevice8* d, int s) {
         d->SetRenderState(D3DRS_LIGHTING, TRUE);
         WhiteLight(d);
         Material(d, {1, 0, 0, 1});
         d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, s == 0 ? D3DMCS_MATERIAL : D3DMCS_COLOR1);
         LitQuad(d, s, true, 0xFF0000FFu);
       },
       kRed, kBlue},
      {"vertex without colour after one with it, lit",
       [](IDirect3DDevice8* d, int s) {
         // The material is what lights the second draw, not the last vertex colour.
         d->SetRenderState(D3DRS_LIGHTING, TRUE);
         WhiteLight(d);
         Material(d, {1, 0, 0, 1});
         // Here the vertex format changes and the material source does not: the second format has
         // no colour to offer, so diffuse falls back to the red material.
         LitQuad(d, s, s == 0, 0xFF0000FFu);
       },
       kBlue, kRed},
  };

  DWORD defaults = 0;
  // Taken before any case has run, so applying it undoes whatever a case changed, including
  // textures, transforms, lights and the viewport.
  ASSERT_EQ(device_->CreateStateBlock(D3DSBT_ALL, &defaults), D3D_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device_->ApplyStateBlock(defaults);
    DrawSides(c.side);
    // The probes are (32, 64) and (96, 64), well away from the seam. They are expectations rather
    // than assertions, so one failing case does not hide the rest.
    EXPECT_TRUE(Near(Pixel(kSize / 4, kSize / 2), c.left)) << "left";
    EXPECT_TRUE(Near(Pixel(3 * kSize / 4, kSize / 2), c.right)) << "right";
  }
  // Going back to the defaults drops the texture bindings of the last cases before the textures
  // are released.
  device_->ApplyStateBlock(defaults);
  device_->DeleteStateBlock(defaults);
  red->Release();
  green->Release();
  redGreen->Release();
}

TEST_F(StateChangeTest, BufferWrittenBetweenDrawsIsDrawnAsWritten) {
  IDirect3DVertexBuffer8* vb = SideBuffer(device_, 0, 0xFFFF0000u);
  ASSERT_NE(vb, nullptr);
  DrawSides([&](IDirect3DDevice8* d, int s) {
    if (s == 1) {
      // Same buffer, rewritten: the right side in green.
      BYTE* p = nullptr;
      // The left draw has already used this buffer. If its old contents were drawn again, red
      // would land on the left and the right half would stay black.
      ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
      const ColourVertex v[4] = {{0, 1, 5, 0xFF00FF00u}, {1, 1, 5, 0xFF00FF00u},
                                 {0, -1, 5, 0xFF00FF00u}, {1, -1, 5, 0xFF00FF00u}};
      std::memcpy(p, v, sizeof v);
      vb->Unlock();
    }
    DrawBuffer(d, vb);
  });
  EXPECT_TRUE(Near(Pixel(kSize / 4, kSize / 2), kRed));
  EXPECT_TRUE(Near(Pixel(3 * kSize / 4, kSize / 2), kGreen));
  vb->Release();
}

TEST_F(StateChangeTest, IndexBufferWrittenBetweenDrawsIsDrawnAsWritten) {
  // Eight vertices, the left side's four then the right side's; the indices
  // pick the left ones first, then are rewritten to pick the right ones.
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(8 * sizeof(ColourVertex), 0, D3DFVF_XYZ | D3DFVF_DIFFUSE,
                                        D3DPOOL_MANAGED, &vb),
            D3D_OK);
  BYTE* p = nullptr;
  vb->Lock(0, 0, &p, 0);
  const ColourVertex v[8] = {{-1, 1, 5, 0xFFFF0000u}, {0, 1, 5, 0xFFFF0000u},
                             {-1, -1, 5, 0xFFFF0000u}, {0, -1, 5, 0xFFFF0000u},
                             {0, 1, 5, 0xFF00FF00u},  {1, 1, 5, 0xFF00FF00u},
                             {0, -1, 5, 0xFF00FF00u}, {1, -1, 5, 0xFF00FF00u}};
  std::memcpy(p, v, sizeof v);
  vb->Unlock();
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(6 * sizeof(uint16_t), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                       &ib),
            D3D_OK);
  // Splits the four corners starting at first into two clockwise triangles: 4 gives 4, 5, 6 and 5,
  // 7, 6. The casts are needed because first + 1 is an int, which may not narrow inside braces.
  auto writeIndices = [&](uint16_t first) {
    BYTE* q = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &q, 0), D3D_OK);
    const uint16_t idx[6] = {first, static_cast<uint16_t>(first + 1),
                             static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 1),
                             static_cast<uint16_t>(first + 3), static_cast<uint16_t>(first + 2)};
    std::memcpy(q, idx, sizeof idx);
    ib->Unlock();
  };
  writeIndices(0);
  DrawSides([&](IDirect3DDevice8* d, int s) {
    if (s == 1) writeIndices(4);
    d->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    d->SetStreamSource(0, vb, sizeof(ColourVertex));
    d->SetIndices(ib, 0);
    // The vertex range spans all eight vertices on both sides, so the draw call is the same and
    // the index contents alone choose the corners.
    ASSERT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 2), D3D_OK);
  });
  EXPECT_TRUE(Near(Pixel(kSize / 4, kSize / 2), kRed));
  EXPECT_TRUE(Near(Pixel(3 * kSize / 4, kSize / 2), kGreen));
  // Unbinds both buffers before their references are given up, so the device is not left pointing
  // at them.
  device_->SetStreamSource(0, nullptr, 0);
  device_->SetIndices(nullptr, 0);
  vb->Release();
  ib->Release();
}

TEST_F(StateChangeTest, ObjectsMadeAfterOthersWereFreedAreDrawn) {
  // A freed texture or buffer gives its GL name back; the next object may
  // get the same name while the device still thinks it bound.
  // The new texture is drawn, another one bound, and it is drawn again: it
  // must hold its texels by then.
  const uint32_t redTexel = Solid(kRed), greenTexel = Solid(kGreen), blueTexel = Solid(kBlue);
  IDirect3DTexture8* blue = MakeTexture(device_, 1, 1, &blueTexel);
  ASSERT_NE(blue, nullptr);
  DrawSides([&](IDirect3DDevice8* d, int s) {
    // Created inside the callback, so the right side's texture is made after the left side's has
    // been released, when its name may be reused.
    IDirect3DTexture8* t = MakeTexture(d, 1, 1, s == 0 ? &redTexel : &greenTexel);
    ASSERT_NE(t, nullptr);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTexture(0, t);
    TexQuad(d, s);
    d->SetTexture(0, blue);
    // The three quads share one depth, and less-or-equal lets equal depths through, so the last
    // one drawn shows. A right half left blue or red would mean that the final bind went wrong.
    TexQuad(d, s);
    d->SetTexture(0, t);
    TexQuad(d, s);
    d->SetTexture(0, nullptr);
    t->Release();
  });
  blue->Release();
  EXPECT_TRUE(Near(Pixel(kSize / 4, kSize / 2), kRed));
  EXPECT_TRUE(Near(Pixel(3 * kSize / 4, kSize / 2), kGreen));

  // The buffer half draws without a texture, so the stage goes back to the default operation
  // instead of selecting a texture argument.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  DrawSides([&](IDirect3DDevice8* d, int s) {
    IDirect3DVertexBuffer8* vb = SideBuffer(d, s, s == 0 ? 0xFFFF0000u : 0xFF00FF00u);
    ASSERT_NE(vb, nullptr);
    DrawBuffer(d, vb);
    // Releasing here frees the left buffer before the right one is created, which gives the second
    // a chance at the same name.
    vb->Release();
  });
  EXPECT_TRUE(Near(Pixel(kSize / 4, kSize / 2), kRed));
  EXPECT_TRUE(Near(Pixel(3 * kSize / 4, kSize / 2), kGreen));
}

TEST_F(StateChangeTest, TextureRewrittenBetweenDrawsShowsTheNewTexels) {
  const uint32_t redTexel = Solid(kRed);
  IDirect3DTexture8* t = MakeTexture(device_, 1, 1, &redTexel);
  ASSERT_NE(t, nullptr);
  DrawSides([&](IDirect3DDevice8* d, int s) {
    if (s == 1) {
      // The texture is still bound from the left draw while it is rewritten. Setting the same
      // pointer again below must not lead the device to skip the new texels.
      D3DLOCKED_RECT lr{};
      ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
      *static_cast<uint32_t*>(lr.pBits) = Solid(kBlue);
      t->UnlockRect(0);
    }
    d->SetTexture(0, t);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    TexQuad(d, s);
  });
  EXPECT_TRUE(Near(Pixel(kSize / 4, kSize / 2), kRed));
  EXPECT_TRUE(Near(Pixel(3 * kSize / 4, kSize / 2), kBlue));
  device_->SetTexture(0, nullptr);
  t->Release();
}

// Devices made again on one window (as after a lost device), or two taking
// turns, each find GL as the other left it.
TEST_F(StateChangeTest, ANewDeviceDrawsWithItsOwnDefaults) {
  // The first device leaves culling, blending, colour masking and a stage on.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // With these factors a blended draw leaves the target unchanged, so blending inherited by the
  // next device would make its quads vanish.
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0x1);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  UseUnitOrtho(device_);
  // State goes to GL when something is drawn, so without this quad the settings above might not
  // reach GL before the device is released.
  Quad(device_, 0, 0xFFFFFFFFu);
  device_->Release();

  const D3DDISPLAYMODE mode{kSize, kSize, 60, D3DFMT_X8R8G8B8};
  // The member now holds the new device, which DrawSides draws with. The size matches the window,
  // so the pixel probes stay valid.
  device_ = platform::CreateDevice(window_, mode, nullptr);
  ASSERT_NE(device_, nullptr);
  DrawSides([](IDirect3DDevice8* d, int s) {
    // Both windings show with the default culling off here, opaque and in colour.
    Quad(d, s, s == 0 ? 0xFFFF00FFu : 0xFF00FFFFu);
  });
  // Magenta and cyan need blue or green as well as red: under the old red-only mask they would
  // come out as red and black.
  EXPECT_TRUE(Near(Pixel(kSize / 4, kSize / 2), 0xFF00FF));
  EXPECT_TRUE(Near(Pixel(3 * kSize / 4, kSize / 2), 0x00FFFF));
}

TEST_F(StateChangeTest, TwoDevicesTakingTurnsKeepTheirStates) {
  const D3DDISPLAYMODE mode{kSize, kSize, 60, D3DFMT_X8R8G8B8};
  IDirect3DDevice8* other = platform::CreateDevice(window_, mode, nullptr);
  ASSERT_NE(other, nullptr);
  // Transforms and render states belong to a device, so this one needs its own setup; what
  // DrawSides does to the first device does not count here.
  UseUnitOrtho(other);
  other->SetRenderState(D3DRS_LIGHTING, FALSE);
  other->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  other->SetRenderState(D3DRS_COLORWRITEENABLE, 0x4);  // blue only
  DrawSides([&](IDirect3DDevice8* d, int s) {
    // This device draws white; in between, the other one draws the right
    // side with only blue written. This device's right quad is nearest.
    Quad(d, s, 0xFFFFFFFFu, s == 0 ? 5.0f : 3.0f);
    // Drawn between the first device's two quads, at depth 0.4. The first device's right quad
    // follows at 0.3, so it passes the depth test.
    if (s == 0) Quad(other, 1, 0xFFFFFFFFu, 4);
  });
  EXPECT_TRUE(Near(Pixel(kSize / 4, kSize / 2), kWhite));
  // If the blue-only mask were still in GL, the last quad would leave this half blue instead of
  // white.
  EXPECT_TRUE(Near(Pixel(3 * kSize / 4, kSize / 2), kWhite));
  other->Release();
}

}  // namespace
}  // namespace testing_gfx
