// OpenGL 2.1 fixed-function rendering of the device state. Everything is
// re-sent at each draw: the scenes are small, and it keeps the GL state from
// ever drifting from the device's own record.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/gl_backend.h"
#include "platform/display/display.h"

namespace platform::d3d {

namespace {

// Upward shift in pixels that turns GL's bottom-left fill rule into the
// device's top-left one for edges that pass exactly through pixel centres.
constexpr double kEdgeBias = 1.0 / 128.0;

float AsFloat(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void ColourToFloats(D3DCOLOR c, float out[4]) {
  out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(c & 0xFF) / 255.0f;
  out[3] = static_cast<float>((c >> 24) & 0xFF) / 255.0f;
}

GLenum CompareFunc(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum StencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
  }
}

GLenum AddressMode(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

// How a texture format goes to GL: internal format, source format and type.
struct GlFormat {
  GLint internal;
  GLenum format, type;
};

GlFormat FormatFor(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case D3DFMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE};
    case D3DFMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case D3DFMT_X4R4G4B4: return {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case D3DFMT_R5G6B5: return {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case D3DFMT_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_X1R5G5B5: return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_L8: return {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE};
    default: return {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE};
  }
}

// Source and operand of one texture-stage argument.
void StageArg(DWORD arg, bool alpha, GLenum* source, GLenum* operand) {
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: case D3DTA_SPECULAR: *source = GL_PRIMARY_COLOR; break;
    case D3DTA_TEXTURE: *source = GL_TEXTURE; break;
    case D3DTA_TFACTOR: *source = GL_CONSTANT; break;
    default: *source = GL_PREVIOUS; break;
  }
  const bool invert = (arg & D3DTA_COMPLEMENT) != 0;
  if (alpha || (arg & D3DTA_ALPHAREPLICATE) != 0) {
    *operand = invert ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  } else {
    *operand = invert ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
  }
}

// One combiner (colour or alpha) of the bound unit from a stage operation.
void SetCombiner(bool alpha, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0) {
  const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  const GLenum src[3] = {alpha ? GLenum(GL_SRC0_ALPHA) : GLenum(GL_SRC0_RGB),
                         alpha ? GLenum(GL_SRC1_ALPHA) : GLenum(GL_SRC1_RGB),
                         alpha ? GLenum(GL_SRC2_ALPHA) : GLenum(GL_SRC2_RGB)};
  const GLenum opnd[3] = {alpha ? GLenum(GL_OPERAND0_ALPHA) : GLenum(GL_OPERAND0_RGB),
                          alpha ? GLenum(GL_OPERAND1_ALPHA) : GLenum(GL_OPERAND1_RGB),
                          alpha ? GLenum(GL_OPERAND2_ALPHA) : GLenum(GL_OPERAND2_RGB)};
  auto arg = [&](int slot, DWORD d3dArg) {
    GLenum s, o;
    StageArg(d3dArg, alpha, &s, &o);
    glTexEnvi(GL_TEXTURE_ENV, src[slot], static_cast<GLint>(s));
    glTexEnvi(GL_TEXTURE_ENV, opnd[slot], static_cast<GLint>(o));
  };
  auto blendBy = [&](GLenum source) {
    glTexEnvi(GL_TEXTURE_ENV, combine, GL_INTERPOLATE);
    arg(0, arg1);
    arg(1, arg2);
    glTexEnvi(GL_TEXTURE_ENV, src[2], static_cast<GLint>(source));
    glTexEnvi(GL_TEXTURE_ENV, opnd[2], GL_SRC_ALPHA);
  };
  GLfloat scale = 1.0f;
  switch (op) {
    case D3DTOP_DISABLE:  // only reached for alpha: the alpha passes through
      glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
      arg(0, D3DTA_CURRENT);
      break;
    case D3DTOP_SELECTARG1:
      glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
      arg(0, arg1);
      break;
    case D3DTOP_SELECTARG2:
      glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
      arg(0, arg2);
      break;
    case D3DTOP_MODULATE4X: scale = 4.0f; [[fallthrough]];
    case D3DTOP_MODULATE2X: if (scale == 1.0f) scale = 2.0f; [[fallthrough]];
    case D3DTOP_MODULATE:
      glTexEnvi(GL_TEXTURE_ENV, combine, GL_MODULATE);
      arg(0, arg1);
      arg(1, arg2);
      break;
    case D3DTOP_ADD: case D3DTOP_ADDSMOOTH:
      glTexEnvi(GL_TEXTURE_ENV, combine, GL_ADD);
      arg(0, arg1);
      arg(1, arg2);
      break;
    case D3DTOP_ADDSIGNED2X: scale = 2.0f; [[fallthrough]];
    case D3DTOP_ADDSIGNED:
      glTexEnvi(GL_TEXTURE_ENV, combine, GL_ADD_SIGNED);
      arg(0, arg1);
      arg(1, arg2);
      break;
    case D3DTOP_SUBTRACT:
      glTexEnvi(GL_TEXTURE_ENV, combine, GL_SUBTRACT);
      arg(0, arg1);
      arg(1, arg2);
      break;
    case D3DTOP_BLENDDIFFUSEALPHA: blendBy(GL_PRIMARY_COLOR); break;
    case D3DTOP_BLENDTEXTUREALPHA: case D3DTOP_BLENDTEXTUREALPHAPM: blendBy(GL_TEXTURE); break;
    case D3DTOP_BLENDFACTORALPHA: blendBy(GL_CONSTANT); break;
    case D3DTOP_BLENDCURRENTALPHA: blendBy(GL_PREVIOUS); break;
    case D3DTOP_LERP: {
      glTexEnvi(GL_TEXTURE_ENV, combine, GL_INTERPOLATE);
      arg(0, arg1);
      arg(1, arg2);
      arg(2, arg0);
      break;
    }
    case D3DTOP_DOTPRODUCT3:
      if (!alpha) {
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_DOT3_RGBA);
        arg(0, arg1);
        arg(1, arg2);
        break;
      }
      [[fallthrough]];
    default:
      glTexEnvi(GL_TEXTURE_ENV, combine, GL_MODULATE);
      arg(0, arg1);
      arg(1, arg2);
      break;
  }
  glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}

// The texture matrix GL needs for a stage's texture transform. The device
// feeds 2-component coordinates as (u, v, 1, 0) and 1-component ones as
// (u, 1, 0, 0); GL feeds (u, v, 0, 1): the row the device's 1 meets moves to
// row 3. The output's divisor (q) is 1, or the last counted component when
// the coordinates are projected.
D3DXMATRIX TextureMatrixFor(const D3DXMATRIX& m, DWORD flags, int inputSize) {
  D3DXMATRIX r = m;
  if (inputSize == 1 || inputSize == 2) {
    for (int c = 0; c < 4; ++c) {
      r.m[3][c] = m.m[inputSize][c];
      r.m[inputSize][c] = 0.0f;
      if (inputSize == 1) r.m[2][c] = 0.0f;
    }
  }
  const int count = static_cast<int>(flags & 0xFF);
  const bool projected = (flags & D3DTTFF_PROJECTED) != 0;
  for (int row = 0; row < 4; ++row) {
    if (projected && count >= 2 && count <= 4) {
      r.m[row][3] = r.m[row][count - 1];
    } else {
      r.m[row][3] = row == 3 ? 1.0f : 0.0f;
    }
  }
  return r;
}

}  // namespace

GlBackend::~GlBackend() {
  if (white_ != 0) glDeleteTextures(1, &white_);
}

bool GlBackend::Init() {
  if (device_.window_ == nullptr) return false;
  MakeCurrent(device_.window_);
  // Errors left by whoever used the context before are not ours.
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
  const GLubyte* version = glGetString(GL_VERSION);
  if (version == nullptr) return false;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture_);
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units_);
  units_ = std::clamp(units_, 1, kStages);
  maxTexture_ = std::max(maxTexture_, 64);
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const uint32_t texel = 0xFFFFFFFFu;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glFrontFace(GL_CCW);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  return glGetError() == GL_NO_ERROR;
}

// Only a full-screen device is lost when its window goes away; a plain
// window keeps its device while minimised.
bool GlBackend::WindowMinimised() const {
  return IsFullScreen(device_.window_) && WindowIsMinimised(device_.window_);
}

void GlBackend::Scale(float* sx, float* sy) const {
  int w = 0, h = 0;
  GetWindowSize(device_.window_, &w, &h);
  *sx = w > 0 ? static_cast<float>(w) / static_cast<float>(device_.mode_.Width) : 1.0f;
  *sy = h > 0 ? static_cast<float>(h) / static_cast<float>(device_.mode_.Height) : 1.0f;
}

// ---- Clear -------------------------------------------------------------------------------------

void GlBackend::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                      DWORD stencil) {
  float sx, sy;
  Scale(&sx, &sy);
  const auto& vp = device_.state_.viewport;
  const int bbHeight = static_cast<int>(device_.mode_.Height);
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    float c[4];
    ColourToFloats(colour, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_STENCIL) {
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glStencilMask(0xFF);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // The viewport, cut by each rectangle, in back-buffer pixels (y down).
  auto clearBox = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
    x1 = std::max<LONG>(x1, static_cast<LONG>(vp.X));
    y1 = std::max<LONG>(y1, static_cast<LONG>(vp.Y));
    x2 = std::min<LONG>(x2, static_cast<LONG>(vp.X + vp.Width));
    y2 = std::min<LONG>(y2, static_cast<LONG>(vp.Y + vp.Height));
    if (x1 >= x2 || y1 >= y2) return;
    const auto gx = static_cast<GLint>(std::lround(x1 * sx));
    const auto gy = static_cast<GLint>(std::lround((bbHeight - y2) * sy));
    const auto gw = static_cast<GLsizei>(std::lround(x2 * sx)) - gx;
    const auto gh = static_cast<GLsizei>(std::lround((bbHeight - y1) * sy)) - gy;
    glEnable(GL_SCISSOR_TEST);
    glScissor(gx, gy, gw, gh);
    glClear(mask);
  };
  if (count == 0) {
    clearBox(0, 0, static_cast<LONG>(device_.mode_.Width), bbHeight);
  } else {
    for (DWORD i = 0; i < count; ++i) clearBox(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  }
  glDisable(GL_SCISSOR_TEST);
}

// ---- Render states -------------------------------------------------------------------------------

void GlBackend::ApplyRenderStates() {
  const auto& rs = device_.state_.render;
  auto enable = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };

  enable(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
  glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));

  enable(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != 0);
  glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]),
              static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);

  enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
  if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) {
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
  } else {
    glBlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
  }
  switch (rs[D3DRS_BLENDOP]) {
    case D3DBLENDOP_SUBTRACT: glBlendEquation(GL_FUNC_SUBTRACT); break;
    case D3DBLENDOP_REVSUBTRACT: glBlendEquation(GL_FUNC_REVERSE_SUBTRACT); break;
    case D3DBLENDOP_MIN: glBlendEquation(GL_MIN); break;
    case D3DBLENDOP_MAX: glBlendEquation(GL_MAX); break;
    default: glBlendEquation(GL_FUNC_ADD); break;
  }

  // Both sides name the winding as seen on the screen, so clockwise stays
  // clockwise; GL's front faces are the counter-clockwise ones.
  switch (rs[D3DRS_CULLMODE]) {
    case D3DCULL_CW: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
    case D3DCULL_CCW: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
    default: glDisable(GL_CULL_FACE); break;
  }

  switch (rs[D3DRS_FILLMODE]) {
    case D3DFILL_POINT: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
    case D3DFILL_WIREFRAME: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
  }
  glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
  enable(GL_DITHER, rs[D3DRS_DITHERENABLE] != 0);

  enable(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != 0);
  glStencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                rs[D3DRS_STENCILMASK]);
  glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
              StencilOp(rs[D3DRS_STENCILPASS]));
  glStencilMask(rs[D3DRS_STENCILWRITEMASK]);

  const DWORD cw = rs[D3DRS_COLORWRITEENABLE];
  glColorMask((cw & 1) != 0, (cw & 2) != 0, (cw & 4) != 0, (cw & 8) != 0);

  const DWORD fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE]
                                                              : rs[D3DRS_FOGVERTEXMODE];
  if (rs[D3DRS_FOGENABLE] && fogMode != D3DFOG_NONE) {
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, fogMode == D3DFOG_EXP ? GL_EXP : fogMode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
    glFogf(GL_FOG_START, AsFloat(rs[D3DRS_FOGSTART]));
    glFogf(GL_FOG_END, AsFloat(rs[D3DRS_FOGEND]));
    glFogf(GL_FOG_DENSITY, AsFloat(rs[D3DRS_FOGDENSITY]));
    float c[4];
    ColourToFloats(rs[D3DRS_FOGCOLOR], c);
    glFogfv(GL_FOG_COLOR, c);
  } else {
    glDisable(GL_FOG);
  }
  glPointSize(std::clamp(AsFloat(rs[D3DRS_POINTSIZE]), 1.0f, 64.0f));
  glLineWidth(1.0f);
}

// ---- Transforms, lights, material ----------------------------------------------------------------

void GlBackend::ApplyTransformsAndLighting(const FvfLayout& layout) {
  const DeviceState& s = device_.state_;
  const auto& rs = s.render;
  float sx, sy;
  Scale(&sx, &sy);
  const float bbW = static_cast<float>(device_.mode_.Width);
  const float bbH = static_cast<float>(device_.mode_.Height);

  if (layout.rhw) {
    // Screen pixels: the device samples pixel centres at whole coordinates,
    // GL at half ones, hence the half-pixel shift of the box. The extra
    // 1/128 pixel upwards makes samples on a top edge fall inside and those
    // on a bottom edge outside, as the device's top-left rule has it (GL's
    // own rule counts from the bottom).
    int w, h;
    GetWindowSize(device_.window_, &w, &h);
    glViewport(0, 0, w, h);
    glDepthRange(0.0, 1.0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, bbW - 0.5, bbH - 0.5 + kEdgeBias, -0.5 + kEdgeBias, 0.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);
    return;
  }

  const auto& vp = s.viewport;
  glViewport(static_cast<GLint>(std::lround(vp.X * sx)),
             static_cast<GLint>(std::lround((bbH - static_cast<float>(vp.Y + vp.Height)) * sy)),
             static_cast<GLsizei>(std::lround(vp.Width * sx)),
             static_cast<GLsizei>(std::lround(vp.Height * sy)));
  glDepthRange(vp.MinZ, vp.MaxZ);

  // Projection, then depth 0..1 -> -1..1 (z' = 2z - w) and the half-pixel
  // shift of the viewport, as row-vector factors after it.
  D3DXMATRIX remap;
  D3DXMatrixIdentity(&remap);
  remap._33 = 2.0f;
  remap._43 = -1.0f;
  remap._41 = 1.0f / static_cast<float>(vp.Width);
  remap._42 = (-1.0f + 2.0f * static_cast<float>(kEdgeBias)) / static_cast<float>(vp.Height);
  const D3DXMATRIX projection = D3DXMATRIX(s.transform[kTransformProjection]) * remap;
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&projection._11);

  // The view alone is loaded while the lights are placed: the device gives
  // light positions in world space.
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&s.transform[kTransformView]._11);

  const bool lighting = rs[D3DRS_LIGHTING] != 0;
  if (lighting) {
    glEnable(GL_LIGHTING);
    float ambient[4];
    ColourToFloats(rs[D3DRS_AMBIENT], ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL,
                  rs[D3DRS_SPECULARENABLE] ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    for (int i = 0; i < kLights; ++i) {
      const GLenum id = GL_LIGHT0 + static_cast<GLenum>(i);
      if (!s.lightOn[i]) {
        glDisable(id);
        continue;
      }
      const D3DLIGHT8& l = s.light[i];
      glEnable(id);
      glLightfv(id, GL_DIFFUSE, &l.Diffuse.r);
      glLightfv(id, GL_SPECULAR, &l.Specular.r);
      glLightfv(id, GL_AMBIENT, &l.Ambient.r);
      if (l.Type == D3DLIGHT_DIRECTIONAL) {
        const float dir[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
        glLightfv(id, GL_POSITION, dir);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
      } else {
        const float pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
        glLightfv(id, GL_POSITION, pos);
        const bool noFalloff =
            l.Attenuation0 == 0.0f && l.Attenuation1 == 0.0f && l.Attenuation2 == 0.0f;
        glLightf(id, GL_CONSTANT_ATTENUATION, noFalloff ? 1.0f : l.Attenuation0);
        glLightf(id, GL_LINEAR_ATTENUATION, l.Attenuation1);
        glLightf(id, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
        if (l.Type == D3DLIGHT_SPOT) {
          const float dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
          glLightfv(id, GL_SPOT_DIRECTION, dir);
          glLightf(id, GL_SPOT_CUTOFF, std::clamp(D3DXToDegree(l.Phi) * 0.5f, 0.0f, 90.0f));
          glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
        } else {
          glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        }
      }
    }
    // Tracking is switched off before the material is set, or GL could keep
    // the colour of the last vertex as the material.
    glDisable(GL_COLOR_MATERIAL);
    const D3DMATERIAL8& m = s.material;
    const float black[4] = {0, 0, 0, 0};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.Diffuse.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.Ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.Emissive.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, rs[D3DRS_SPECULARENABLE] ? &m.Specular.r : black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));

    // Material colours taken from the vertex colour (when the vertex has one).
    const bool fromVertex = layout.diffuseOffset >= 0 && rs[D3DRS_COLORVERTEX];
    const bool diffuse = fromVertex && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool ambientSrc = fromVertex && rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool emissive = fromVertex && rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1;
    GLenum track = 0;
    if (diffuse && ambientSrc) {
      track = GL_AMBIENT_AND_DIFFUSE;
    } else if (diffuse) {
      track = GL_DIFFUSE;
    } else if (ambientSrc) {
      track = GL_AMBIENT;
    } else if (emissive) {
      track = GL_EMISSION;
    }
    if (track != 0) {
      glColorMaterial(GL_FRONT_AND_BACK, track);
      glEnable(GL_COLOR_MATERIAL);
    }
  } else {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
  }
  // Normals stay as the world-view transform leaves them unless asked, so
  // scaled models light (and map camera-space normals) as they were made to.
  rs[D3DRS_NORMALIZENORMALS] ? glEnable(GL_NORMALIZE) : glDisable(GL_NORMALIZE);
  glMultMatrixf(&s.transform[kTransformWorld]._11);
}

// ---- Texture stages -----------------------------------------------------------------------------

void GlBackend::BindTexture(Texture* texture, const std::array<DWORD, D3DTSS_COUNT>& stage) {
  if (texture == nullptr) {
    glBindTexture(GL_TEXTURE_2D, white_);
    return;
  }
  auto& levels = texture->levels();
  if (texture->glName == 0) glGenTextures(1, &texture->glName);
  glBindTexture(GL_TEXTURE_2D, texture->glName);
  const GlFormat f = FormatFor(texture->format());
  for (size_t i = 0; i < levels.size(); ++i) {
    auto& level = levels[i];
    if (!level.dirty && texture->allocated) continue;
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), f.internal,
                 static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0,
                 f.format, f.type, level.bits.data());
    level.dirty = false;
  }
  if (!texture->allocated) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size() - 1));
    texture->allocated = true;
  }
  const DWORD mip = levels.size() > 1 ? stage[D3DTSS_MIPFILTER] : D3DTEXF_NONE;
  const bool minLinear = stage[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
  GLint minFilter;
  if (mip == D3DTEXF_NONE) {
    minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
  } else if (mip == D3DTEXF_POINT) {
    minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  } else {
    minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  stage[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                  static_cast<GLint>(AddressMode(stage[D3DTSS_ADDRESSU])));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                  static_cast<GLint>(AddressMode(stage[D3DTSS_ADDRESSV])));
  float border[4];
  ColourToFloats(stage[D3DTSS_BORDERCOLOR], border);
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
}

void GlBackend::ApplyStages(const FvfLayout& layout, const uint8_t* vertices, UINT stride) {
  const DeviceState& s = device_.state_;
  float factor[4];
  ColourToFloats(s.render[D3DRS_TEXTUREFACTOR], factor);
  bool on = true;
  for (int unit = 0; unit < units_; ++unit) {
    const auto& st = s.stage[unit];
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    if (st[D3DTSS_COLOROP] == D3DTOP_DISABLE) on = false;
    if (!on) {
      glDisable(GL_TEXTURE_2D);
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glDisable(GL_TEXTURE_GEN_R);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      continue;
    }
    glEnable(GL_TEXTURE_2D);
    // An empty stage reads as opaque white, so "texture x diffuse" without a
    // texture draws the plain diffuse colour.
    BindTexture(dynamic_cast<Texture*>(s.texture[unit]), st);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    SetCombiner(false, st[D3DTSS_COLOROP], st[D3DTSS_COLORARG1], st[D3DTSS_COLORARG2],
                st[D3DTSS_COLORARG0]);
    SetCombiner(true, st[D3DTSS_ALPHAOP], st[D3DTSS_ALPHAARG1], st[D3DTSS_ALPHAARG2],
                st[D3DTSS_ALPHAARG0]);

    const DWORD tci = st[D3DTSS_TEXCOORDINDEX];
    const int set = static_cast<int>(tci & 0xFFFF);
    const DWORD gen = tci & 0xFFFF0000u;
    int inputSize = 2;
    if (set < layout.texCount) {
      inputSize = layout.texSize[set];
      glTexCoordPointer(inputSize, GL_FLOAT, static_cast<GLsizei>(stride),
                        vertices + layout.texOffset[set]);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glMultiTexCoord4f(GL_TEXTURE0 + static_cast<GLenum>(unit), 0, 0, 0, 1);
    }
    if (gen == D3DTSS_TCI_PASSTHRU) {
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glDisable(GL_TEXTURE_GEN_R);
    } else {
      GLint mode = GL_NORMAL_MAP;
      if (gen == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR) mode = GL_REFLECTION_MAP;
      if (gen == D3DTSS_TCI_CAMERASPACEPOSITION) mode = GL_EYE_LINEAR;
      if (mode == GL_EYE_LINEAR) {
        // Eye planes are taken through the modelview current at this call:
        // identity, so they give the eye-space position itself.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        const float px[4] = {1, 0, 0, 0}, py[4] = {0, 1, 0, 0}, pz[4] = {0, 0, 1, 0};
        glTexGenfv(GL_S, GL_EYE_PLANE, px);
        glTexGenfv(GL_T, GL_EYE_PLANE, py);
        glTexGenfv(GL_R, GL_EYE_PLANE, pz);
        glPopMatrix();
      }
      for (GLenum c : {GL_S, GL_T, GL_R}) glTexGeni(c, GL_TEXTURE_GEN_MODE, mode);
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
      glEnable(GL_TEXTURE_GEN_R);
      inputSize = 3;
    }
    glMatrixMode(GL_TEXTURE);
    const DWORD flags = st[D3DTSS_TEXTURETRANSFORMFLAGS];
    if ((flags & 0xFF) == D3DTTFF_DISABLE) {
      glLoadIdentity();
    } else {
      const D3DXMATRIX m =
          TextureMatrixFor(s.transform[kTransformTexture0 + unit], flags, inputSize);
      glLoadMatrixf(&m._11);
    }
    glMatrixMode(GL_MODELVIEW);
  }
  glActiveTexture(GL_TEXTURE0);
  glClientActiveTexture(GL_TEXTURE0);
}

// ---- Draw ----------------------------------------------------------------------------------------------

void GlBackend::Draw(const FvfLayout& layout, D3DPRIMITIVETYPE type, UINT count,
                     const uint8_t* vertices, UINT stride, UINT span, const void* indices,
                     D3DFORMAT indexFormat) {
  ApplyRenderStates();
  ApplyTransformsAndLighting(layout);
  ApplyStages(layout, vertices, stride);

  const auto gstride = static_cast<GLsizei>(stride);
  glVertexPointer(3, GL_FLOAT, gstride, vertices);
  glEnableClientState(GL_VERTEX_ARRAY);
  if (layout.normalOffset >= 0 && !layout.rhw) {
    glNormalPointer(GL_FLOAT, gstride, vertices + layout.normalOffset);
    glEnableClientState(GL_NORMAL_ARRAY);
  } else {
    // No normals: lighting then gives only the ambient and emissive part.
    glDisableClientState(GL_NORMAL_ARRAY);
    glNormal3f(0, 0, 0);
  }
  if (layout.diffuseOffset >= 0) {
    // Vertex colours are stored B, G, R, A in memory.
    colours_.resize(static_cast<size_t>(span) * 4);
    for (UINT i = 0; i < span; ++i) {
      const uint8_t* c = vertices + static_cast<size_t>(i) * stride + layout.diffuseOffset;
      uint8_t* o = &colours_[static_cast<size_t>(i) * 4];
      o[0] = c[2];
      o[1] = c[1];
      o[2] = c[0];
      o[3] = c[3];
    }
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours_.data());
    glEnableClientState(GL_COLOR_ARRAY);
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1, 1, 1, 1);
  }

  const GLenum mode = PrimitiveMode(type);
  if (indices == nullptr) {
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
  } else {
    glDrawElements(mode, static_cast<GLsizei>(count),
                   indexFormat == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices);
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// ---- Present and read-back -----------------------------------------------------------------------

void GlBackend::Present() { SwapBuffers(device_.window_); }

void GlBackend::Finish() { glFinish(); }

bool GlBackend::Capture(ScreenImage* image) {
  int w = 0, h = 0;
  GetWindowSize(device_.window_, &w, &h);
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
  glFinish();
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  if (glGetError() != GL_NO_ERROR) return false;
  image->width = w;
  image->height = h;
  image->rgba.resize(rows.size());
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(&image->rgba[static_cast<size_t>(y) * rowBytes],
                &rows[static_cast<size_t>(h - 1 - y) * rowBytes], rowBytes);
  return true;
}

}  // namespace platform::d3d
