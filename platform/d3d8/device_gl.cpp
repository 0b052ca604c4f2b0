// OpenGL 2.1 fixed-function rendering of the device state, sending GL only
// what changed since the last draw (see gl_backend.h).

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

// Float render states arrive as a DWORD carrying the bits of a float, so the bits are copied, not
// converted: 0x3F800000 gives 1.0, where a cast would give about a billion. Going through memcpy
// also keeps clear of the aliasing rules.
float AsFloat(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Splits 0xAARRGGBB into the red, green, blue, alpha order GL takes, scaled to 0..1: 0x80FF0000
// becomes 1, 0, 0 and 128/255, about 0.502.
void ColourToFloats(D3DCOLOR c, float out[4]) {
  out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(c & 0xFF) / 255.0f;
  out[3] = static_cast<float>((c >> 24) & 0xFF) / 255.0f;
}

// D3DCMP_ALWAYS has no case of its own; it shares the default with any value outside the list, so
// an unknown function lets everything pass. The depth, alpha and stencil tests all use this
// mapping.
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

// D3DBLEND_BOTHSRCALPHA and D3DBLEND_BOTHINVSRCALPHA have no case here, as they set both factors
// at once; ApplyRenderStates deals with them as source factors before it calls this. Values not
// listed become GL_ONE.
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

// The names cross over: the device's INCRSAT and DECRSAT stop at the ends of the range, which is
// plain GL_INCR and GL_DECR, while its INCR and DECR wrap round and need the _WRAP forms. Anything
// else, D3DSTENCILOP_KEEP included, keeps the stored value.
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

// Only the kind of primitive is mapped. The count that goes with it in Draw is one of vertices or
// indices, not of primitives.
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

// D3DTADDRESS_WRAP falls to the default, as does any unknown value. Clamping uses the edge texel,
// so the border colour shows only with D3DTADDRESS_BORDER.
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
  // What GL is asked to store. The X formats ask for a store without alpha, so their unused bits
  // are dropped at upload and the texture samples with an alpha of 1.
  GLint internal;
  GLenum format, type;
};

// The same table serves uploads in BindTexture and read-back in ReadTextureLevel, so texels return
// in the layout they were sent in. The 16-bit _REV types put the first component, blue, in the
// lowest bits and alpha in the highest, as the device's formats do; 5-6-5 has red on top already
// and needs no reversal. D3DFMT_A8 and formats not listed take the default.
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
  // The default covers D3DTA_CURRENT. On unit 0 GL_PREVIOUS means the primary colour, which agrees
  // with the device, where the current value at the first stage is the diffuse colour.
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: case D3DTA_SPECULAR: *source = GL_PRIMARY_COLOR; break;
    case D3DTA_TEXTURE: *source = GL_TEXTURE; break;
    case D3DTA_TFACTOR: *source = GL_CONSTANT; break;
    default: *source = GL_PREVIOUS; break;
  }
  const bool invert = (arg & D3DTA_COMPLEMENT) != 0;
  // GL's alpha combiner accepts only the two alpha operands, so `alpha` forces them whatever the
  // flags say. For a colour combiner D3DTA_ALPHAREPLICATE spreads the source's alpha over all
  // three channels.
  if (alpha || (arg & D3DTA_ALPHAREPLICATE) != 0) {
    *operand = invert ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  } else {
    *operand = invert ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
  }
}

// One combiner (colour or alpha) of the bound unit from a stage operation.
void SetCombiner(bool alpha, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0) {
  // Works on whichever unit is active and needs GL_COMBINE as that unit's environment mode;
  // ApplyStages sees to both before the calls. It runs once for colour and once for alpha, and the
  // flag picks which set of GL names is written.
  const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  const GLenum src[3] = {alpha ? GLenum(GL_SRC0_ALPHA) : GLenum(GL_SRC0_RGB),
                         alpha ? GLenum(GL_SRC1_ALPHA) : GLenum(GL_SRC1_RGB),
                         alpha ? GLenum(GL_SRC2_ALPHA) : GLenum(GL_SRC2_RGB)};
  const GLenum opnd[3] = {alpha ? GLenum(GL_OPERAND0_ALPHA) : GLenum(GL_OPERAND0_RGB),
                          alpha ? GLenum(GL_OPERAND1_ALPHA) : GLenum(GL_OPERAND1_RGB),
                          alpha ? GLenum(GL_OPERAND2_ALPHA) : GLenum(GL_OPERAND2_RGB)};
  // Fills one of the combiner's three slots. GL numbers its slots by their part in the formula, so
  // the device's arguments are placed by role, not by their own number.
  auto arg = [&](int slot, DWORD d3dArg) {
    GLenum s, o;
    StageArg(d3dArg, alpha, &s, &o);
    glTexEnvi(GL_TEXTURE_ENV, src[slot], static_cast<GLint>(s));
    glTexEnvi(GL_TEXTURE_ENV, opnd[slot], static_cast<GLint>(o));
  };
  // GL_INTERPOLATE gives slot0 * slot2 + slot1 * (1 - slot2). With the blending alpha in slot 2,
  // arg1 is weighted by that alpha and arg2 by the rest: an alpha of 0.25 gives a quarter of arg1
  // and three quarters of arg2.
  auto blendBy = [&](GLenum source) {
    glTexEnvi(GL_TEXTURE_ENV, combine, GL_INTERPOLATE);
    arg(0, arg1);
    arg(1, arg2);
    glTexEnvi(GL_TEXTURE_ENV, src[2], static_cast<GLint>(source));
    glTexEnvi(GL_TEXTURE_ENV, opnd[2], GL_SRC_ALPHA);
  };
  // Sent at the end for every operation, so a 2x or 4x left by an earlier stage setup cannot carry
  // over into one that does not scale.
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
    // The three cases run into each other: 4X sets the scale to 4, and the test in the 2X case
    // then leaves it alone; 2X arrives with 1 and makes it 2; plain MODULATE keeps 1. Without the
    // test 4X would end up as 2.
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
    // The device's arg0 is the weight of arg1 against arg2, and GL expects the weight in slot 2,
    // so arg0 goes last.
    case D3DTOP_LERP: {
      glTexEnvi(GL_TEXTURE_ENV, combine, GL_INTERPOLATE);
      arg(0, arg1);
      arg(1, arg2);
      arg(2, arg0);
      break;
    }
    case D3DTOP_DOTPRODUCT3:
      // GL_DOT3_RGBA writes the dot product into alpha as well and GL then ignores the unit's
      // alpha combiner, so an alpha stage with this operation just falls through to the modulate
      // setup.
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
  // Both sides keep the matrix in the same memory order, the device for row vectors and GL for
  // column vectors, so only the rows and the last column need changing, never a transpose.
  D3DXMATRIX r = m;
  // For two coordinates the device's translation sits in row 2, which meets its constant 1. GL has
  // its 1 in the fourth place, so row 2 is copied to row 3 and cleared: an offset of 0.5 in
  // m[2][0] moves to r.m[3][0]. For one coordinate row 1 moves instead and row 2 is cleared too.
  // Three or four components need no move.
  if (inputSize == 1 || inputSize == 2) {
    for (int c = 0; c < 4; ++c) {
      r.m[3][c] = m.m[inputSize][c];
      r.m[inputSize][c] = 0.0f;
      if (inputSize == 1) r.m[2][c] = 0.0f;
    }
  }
  // The low byte of the flags is the count of output coordinates; the projected bit lies above it.
  const int count = static_cast<int>(flags & 0xFF);
  const bool projected = (flags & D3DTTFF_PROJECTED) != 0;
  for (int row = 0; row < 4; ++row) {
    // GL divides by the fourth output, so the last counted column is copied there: with a count of
    // 3 each row's third entry becomes its fourth, and s and t are divided by the third result.
    // With a count of 4 the column is copied onto itself.
    if (projected && count >= 2 && count <= 4) {
      r.m[row][3] = r.m[row][count - 1];
    } else {
      // Makes the fourth column 0, 0, 0, 1, so q comes out as the incoming 1 and the division
      // changes nothing, whatever the caller left in that column.
      r.m[row][3] = row == 3 ? 1.0f : 0.0f;
    }
  }
  return r;
}

}  // namespace


namespace {

// Serial numbers of backends, and the one that last drew into a context:
// devices come and go on one window, so a backend finding another's mark
// cannot trust its record.
uint64_t g_nextSerial = 1;
// 0 means that no backend's record can be trusted. Serials start at 1, so it matches none of them.
uint64_t g_lastDrawer = 0;

// True when now differs from what was sent, which then becomes now.
template <typename T>
bool Differs(std::optional<T>& sent, const T& now) {
  // An empty record means GL's state is unknown and counts as different. The new value is stored
  // before the caller makes the GL call, so each true result must be followed by that call, or the
  // record would claim something GL never received.
  if (sent && *sent == now) return false;
  sent = now;
  return true;
}

// Packs several values into one byte array that can be compared whole, as a key for Differs. Bytes
// are compared, not values, so 0.0 and -0.0 count as different, which costs at most a needless
// resend.
template <size_t N, typename... Parts>
std::array<uint8_t, N> Bytes(const Parts&... parts) {
  // Ties N to the parts: adding a value to a key without enlarging the array fails to compile
  // instead of writing past its end.
  static_assert((sizeof(Parts) + ...) == N);
  std::array<uint8_t, N> out{};
  size_t at = 0;
  ((std::memcpy(out.data() + at, &parts, sizeof(Parts)), at += sizeof(Parts)), ...);
  return out;
}

// Relies on the sixteen floats lying one after another from _11 on.
std::array<float, 16> Floats(const D3DXMATRIX& m) {
  std::array<float, 16> out;
  std::memcpy(out.data(), &m._11, sizeof out);
  return out;
}

// Indexed by Cap for the values below kLight0, so the order must be that of the enum. Lights have
// no entry; SetCap works out their GL names.
constexpr GLenum kCapNames[] = {GL_DEPTH_TEST, GL_ALPHA_TEST,  GL_BLEND,         GL_CULL_FACE,
                                GL_DITHER,     GL_STENCIL_TEST, GL_FOG,          GL_LIGHTING,
                                GL_COLOR_MATERIAL, GL_NORMALIZE, GL_SCISSOR_TEST};
// Indexed by Array, in the enum's order. Texture coordinate arrays are not here because GL keeps
// one for each client unit; ApplyStages switches those.
constexpr GLenum kArrayNames[] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY};

// Finds a name only as a whole word of the space-separated list. A plain strstr would take a
// longer name that starts with or contains this one, so each hit must have a space or an end of
// the list on both sides, and the search goes on one character further when it does not. A null
// list has no extensions.
bool HasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const size_t n = std::strlen(name);
  for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + 1, name)) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

}  // namespace

// Makes no GL calls, so it needs no context; that work waits for Init. The serial is never handed
// out twice, so a later backend cannot be mistaken for a destroyed one.
GlBackend::GlBackend(Device& device) : device_(device), serial_(g_nextSerial++) { Forget(); }

// The deletes act on the context current at this moment. The fence and the white texture exist
// only after Present and Init have made them, hence the tests. Giving up the mark makes the next
// backend to draw start from an empty record.
GlBackend::~GlBackend() {
  if (lastFrame_ != nullptr) glDeleteSync(static_cast<GLsync>(lastFrame_));
  if (white_ != 0) glDeleteTextures(1, &white_);
  if (g_lastDrawer == serial_) g_lastDrawer = 0;
}

// Marks everything as unknown without touching GL, so the next setter of each kind sends its value
// whatever it is. The optional fields become empty; switches use -1, which equals neither 0 nor 1.
// Needed after any GL call that goes round the cached setters.
void GlBackend::Forget() {
  sent_ = Record{};
  sent_.cap.fill(-1);
  sent_.array.fill(-1);
  deletesSeen_ = GlDeleteCount();
}

// Has to run before the first cached setter of a Clear or Draw. When another backend has drawn
// since, the whole record goes; when only GL objects were deleted, just the entries that hold
// names go, and the render states stay recorded.
void GlBackend::CheckRecord() {
  if (g_lastDrawer != serial_) {
    Forget();
    g_lastDrawer = serial_;
  } else if (deletesSeen_ != GlDeleteCount()) {
    // A deleted name is unbound everywhere and may return for a new object.
    deletesSeen_ = GlDeleteCount();
    // The array pointers go along with the buffer bindings because each recorded pointer contains
    // the name of the buffer it was taken from.
    sent_.arrayBuffer.reset();
    sent_.elementBuffer.reset();
    sent_.vertex.reset();
    sent_.normal.reset();
    sent_.colour.reset();
    for (Unit& u : sent_.units) {
      u.bound.reset();
      u.coords.reset();
    }
  }
}

// Needs a window, and makes its context current for the calls below. The result is true only when
// none of them left a GL error behind.
bool GlBackend::Init() {
  if (device_.window_ == nullptr) return false;
  MakeCurrent(device_.window_);
  // Errors left by whoever used the context before are not ours.
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
  // A null version string means there is no working context, so nothing further is asked of it.
  const GLubyte* version = glGetString(GL_VERSION);
  if (version == nullptr) return false;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // Decides whether ApplyArrays can hand vertex colours to GL as they lie in memory or has to
  // reorder them for every draw.
  bgraArrays_ = HasExtension(extensions, "GL_ARB_vertex_array_bgra") ||
                HasExtension(extensions, "GL_EXT_vertex_array_bgra");
  // Without sync objects Present falls back to glFinish.
  fences_ = HasExtension(extensions, "GL_ARB_sync");
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture_);
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units_);
  // ApplyStages walks this many units and indexes the device's stages and the recorded units with
  // the same number, so it must not pass kStages. The lower bound keeps the first stage in use
  // even when the query yields nothing.
  units_ = std::clamp(units_, 1, kStages);
  maxTexture_ = std::max(maxTexture_, 64);
  // The one white texel that BindTexture binds for a stage without a texture.
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  // All bits set reads as opaque white in either byte order.
  const uint32_t texel = 0xFFFFFFFFu;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // With one level only, the texture must also say that level 0 is its last.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Rows are packed without gaps in both directions. A row of three 16-bit texels takes 6 bytes;
  // with GL's default alignment of 4 it would step 8 and each following row would be skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glFrontFace(GL_CCW);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glLineWidth(1.0f);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  // The calls above went straight to GL, so the record is dropped. Clearing the mark does the same
  // for any other backend on this context, whose texture binding and other state have just been
  // overwritten.
  Forget();
  g_lastDrawer = 0;
  return glGetError() == GL_NO_ERROR;
}

// Only a full-screen device is lost when its window goes away; a plain
// window keeps its device while minimised.
bool GlBackend::WindowMinimised() const {
  // Both tests must hold.
  return IsFullScreen(device_.window_) && WindowIsMinimised(device_.window_);
}

// Gives window pixels per back-buffer pixel: a 1600-pixel window showing an 800-pixel mode has a
// factor of 2. A window without size gives 1, which keeps the rectangles computed from it finite.
void GlBackend::Scale(float* sx, float* sy) const {
  int w = 0, h = 0;
  GetWindowSize(device_.window_, &w, &h);
  *sx = w > 0 ? static_cast<float>(w) / static_cast<float>(device_.mode_.Width) : 1.0f;
  *sy = h > 0 ? static_cast<float>(h) / static_cast<float>(device_.mode_.Height) : 1.0f;
}

// ---- Cached setters ------------------------------------------------------------------------------

void GlBackend::SetCap(Cap cap, bool on) {
  // The record is -1 for unknown, 0 for off and 1 for on, so after Forget either value of `on`
  // differs and is sent.
  int8_t& sent = sent_.cap[cap];
  if (sent == static_cast<int8_t>(on)) return;
  sent = static_cast<int8_t>(on);
  // Lights are numbered on from kLight0 and GL numbers its own in a row as well, so kLight0 + 2
  // becomes GL_LIGHT0 + 2.
  const GLenum name = cap >= kLight0 ? GL_LIGHT0 + static_cast<GLenum>(cap - kLight0)
                                     : kCapNames[cap];
  on ? glEnable(name) : glDisable(name);
}

void GlBackend::SetArray(Array array, bool on) {
  int8_t& sent = sent_.array[array];
  if (sent == static_cast<int8_t>(on)) return;
  sent = static_cast<int8_t>(on);
  on ? glEnableClientState(kArrayNames[array]) : glDisableClientState(kArrayNames[array]);
}

// Selects the unit that texture bindings, environments, generation and the texture matrix act on.
// GL keeps a separate selector for coordinate arrays, see SetClientUnit, and setting one does not
// move the other.
void GlBackend::SetActiveUnit(int unit) {
  if (Differs(sent_.activeUnit, unit)) glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
}

// Concerns only glTexCoordPointer and the texture coordinate array switch.
void GlBackend::SetClientUnit(int unit) {
  if (Differs(sent_.clientUnit, unit))
    glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
}

// GL stores the bound buffer with a pointer when the pointer is set, so a later bind here leaves
// pointers already given as they were. ArrayBase and the array setup read the recorded name back
// to tell offsets from addresses.
void GlBackend::BindArrayBuffer(unsigned name) {
  if (Differs(sent_.arrayBuffer, name)) glBindBuffer(GL_ARRAY_BUFFER, name);
}

void GlBackend::BindElementBuffer(unsigned name) {
  if (Differs(sent_.elementBuffer, name)) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
}

void GlBackend::SetDepthMask(bool on) {
  if (Differs(sent_.depthMask, on)) glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GlBackend::SetStencilMask(unsigned mask) {
  if (Differs(sent_.stencilMask, mask)) glStencilMask(mask);
}

void GlBackend::SetColourMask(const std::array<bool, 4>& mask) {
  if (Differs(sent_.colourMask, mask)) glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

// ---- Clear -------------------------------------------------------------------------------------

void GlBackend::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                      DWORD stencil) {
  // Clear can be the first call after another backend has drawn, so it checks the record just as
  // Draw does.
  CheckRecord();
  float sx, sy;
  Scale(&sx, &sy);
  const auto& vp = device_.state_.viewport;
  const int bbHeight = static_cast<int>(device_.mode_.Height);
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    float c[4];
    ColourToFloats(colour, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    // glClear obeys the write masks, so a mask left by the last draw would keep channels from
    // being cleared. Going through the cached setters keeps the record right, and
    // ApplyRenderStates puts the device's own masks back at the next draw.
    SetColourMask({true, true, true, true});
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    // Depth is cleared only while depth writes are on.
    SetDepthMask(true);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_STENCIL) {
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    SetStencilMask(0xFF);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // The viewport, cut by each rectangle, in back-buffer pixels (y down).
  auto clearBox = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
    // What lies outside the viewport is never cleared, and a box left empty by the cut is skipped,
    // so glScissor gets no negative size from it.
    x1 = std::max<LONG>(x1, static_cast<LONG>(vp.X));
    y1 = std::max<LONG>(y1, static_cast<LONG>(vp.Y));
    x2 = std::min<LONG>(x2, static_cast<LONG>(vp.X + vp.Width));
    y2 = std::min<LONG>(y2, static_cast<LONG>(vp.Y + vp.Height));
    if (x1 >= x2 || y1 >= y2) return;
    // Both edges are rounded and the size is their difference, so boxes that touch in back-buffer
    // pixels touch in the window too. At a scale of 1.5 a box from 1 to 3 covers 2 to 5, and its
    // neighbour starting at 3 begins at 5. Rounding the width on its own could leave gaps or
    // overlaps.
    const auto gx = static_cast<GLint>(std::lround(x1 * sx));
    // GL counts rows from the bottom, so the box's lower edge y2 becomes its start: in a 480-line
    // back buffer y2 = 100 starts 380 lines up.
    const auto gy = static_cast<GLint>(std::lround((bbHeight - y2) * sy));
    const auto gw = static_cast<GLsizei>(std::lround(x2 * sx)) - gx;
    const auto gh = static_cast<GLsizei>(std::lround((bbHeight - y1) * sy)) - gy;
    SetCap(kScissorTest, true);
    glScissor(gx, gy, gw, gh);
    glClear(mask);
  };
  // No rectangles means the whole back buffer, which clearBox then cuts down to the viewport.
  if (count == 0) {
    clearBox(0, 0, static_cast<LONG>(device_.mode_.Width), bbHeight);
  } else {
    for (DWORD i = 0; i < count; ++i) clearBox(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  }
  // Draws never set the scissor test themselves, so leaving it on would clip them to the last
  // cleared box.
  SetCap(kScissorTest, false);
}

// ---- Render states -------------------------------------------------------------------------------

void GlBackend::ApplyRenderStates() {
  // Runs at the start of each Draw and compares the device's states with the record. Parameters of
  // a feature that is switched off are mostly not looked at; they are sent once it is on and they
  // differ.
  const auto& rs = device_.state_.render;

  SetCap(kDepthTest, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
  SetDepthMask(rs[D3DRS_ZWRITEENABLE] != 0);
  // Differs has already stored the new function, so the call reads it back from the record.
  if (Differs(sent_.depthFunc, static_cast<unsigned>(CompareFunc(rs[D3DRS_ZFUNC]))))
    glDepthFunc(*sent_.depthFunc);

  SetCap(kAlphaTest, rs[D3DRS_ALPHATESTENABLE] != 0);
  // Only the low 8 bits of the reference count, scaled as 8-bit alpha is: 0x80 becomes 128/255.
  // While the test is off the record keeps the last function really sent, so switching it on again
  // compares against the truth.
  if (rs[D3DRS_ALPHATESTENABLE] != 0 &&
      Differs(sent_.alphaFunc,
              std::pair<unsigned, float>(CompareFunc(rs[D3DRS_ALPHAFUNC]),
                                         static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f)))
    glAlphaFunc(sent_.alphaFunc->first, sent_.alphaFunc->second);

  const bool blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
  SetCap(kBlend, blend);
  if (blend) {
    std::array<unsigned, 2> factors;
    // These two source values stand for a pair, and the destination factor in the states is
    // ignored. The second has the weights the other way round.
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) {
      factors = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    } else if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) {
      factors = {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA};
    } else {
      factors = {BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND])};
    }
    if (Differs(sent_.blendFunc, factors)) glBlendFunc(factors[0], factors[1]);
    // D3DBLENDOP_ADD and unknown values keep this. GL_MIN and GL_MAX take no account of the blend
    // factors set above.
    unsigned equation = GL_FUNC_ADD;
    switch (rs[D3DRS_BLENDOP]) {
      case D3DBLENDOP_SUBTRACT: equation = GL_FUNC_SUBTRACT; break;
      case D3DBLENDOP_REVSUBTRACT: equation = GL_FUNC_REVERSE_SUBTRACT; break;
      case D3DBLENDOP_MIN: equation = GL_MIN; break;
      case D3DBLENDOP_MAX: equation = GL_MAX; break;
      default: break;
    }
    if (Differs(sent_.blendEquation, equation)) glBlendEquation(equation);
  }

  // Both sides name the winding as seen on the screen, so clockwise stays
  // clockwise; GL's front faces are the counter-clockwise ones.
  switch (rs[D3DRS_CULLMODE]) {
    // Clockwise triangles are GL's back faces, since Init makes counter-clockwise the front, so
    // culling clockwise ones culls GL_BACK.
    case D3DCULL_CW:
      SetCap(kCullFace, true);
      if (Differs(sent_.cullFace, static_cast<unsigned>(GL_BACK))) glCullFace(GL_BACK);
      break;
    case D3DCULL_CCW:
      SetCap(kCullFace, true);
      if (Differs(sent_.cullFace, static_cast<unsigned>(GL_FRONT))) glCullFace(GL_FRONT);
      break;
    default: SetCap(kCullFace, false); break;
  }

  unsigned polygonMode = GL_FILL;
  if (rs[D3DRS_FILLMODE] == D3DFILL_POINT) polygonMode = GL_POINT;
  if (rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME) polygonMode = GL_LINE;
  if (Differs(sent_.polygonMode, polygonMode)) glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
  const unsigned shade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH;
  if (Differs(sent_.shadeModel, shade)) glShadeModel(shade);
  SetCap(kDither, rs[D3DRS_DITHERENABLE] != 0);

  const bool stencil = rs[D3DRS_STENCILENABLE] != 0;
  SetCap(kStencilTest, stencil);
  if (stencil) {
    // The three values form one key because GL takes them in one call; changing just the reference
    // sends all three again.
    const std::array<unsigned, 3> func = {CompareFunc(rs[D3DRS_STENCILFUNC]),
                                          static_cast<unsigned>(rs[D3DRS_STENCILREF]),
                                          static_cast<unsigned>(rs[D3DRS_STENCILMASK])};
    if (Differs(sent_.stencilFunc, func))
      glStencilFunc(func[0], static_cast<GLint>(func[1]), func[2]);
    const std::array<unsigned, 3> op = {StencilOp(rs[D3DRS_STENCILFAIL]),
                                        StencilOp(rs[D3DRS_STENCILZFAIL]),
                                        StencilOp(rs[D3DRS_STENCILPASS])};
    if (Differs(sent_.stencilOp, op)) glStencilOp(op[0], op[1], op[2]);
  }
  // Sent even with the test off, as a Clear of the stencil leaves the mask at 0xFF.
  SetStencilMask(rs[D3DRS_STENCILWRITEMASK]);

  // Bits 1, 2, 4 and 8 let red, green, blue and alpha through, so 7 writes colour and leaves the
  // stored alpha alone.
  const DWORD cw = rs[D3DRS_COLORWRITEENABLE];
  SetColourMask({(cw & 1) != 0, (cw & 2) != 0, (cw & 4) != 0, (cw & 8) != 0});

  // A table mode takes precedence over the vertex mode; either way GL's own fog does the work. Fog
  // stays off when both are D3DFOG_NONE, even if it is enabled.
  const DWORD fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE]
                                                              : rs[D3DRS_FOGVERTEXMODE];
  const bool fog = rs[D3DRS_FOGENABLE] && fogMode != D3DFOG_NONE;
  SetCap(kFog, fog);
  // Start, end and density are compared as raw bits and turned into floats only for the calls.
  if (fog && Differs(sent_.fog, {fogMode, rs[D3DRS_FOGSTART], rs[D3DRS_FOGEND],
                                 rs[D3DRS_FOGDENSITY], rs[D3DRS_FOGCOLOR], 0})) {
    // Any mode other than the two exponential ones is treated as linear.
    glFogi(GL_FOG_MODE, fogMode == D3DFOG_EXP ? GL_EXP : fogMode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
    glFogf(GL_FOG_START, AsFloat(rs[D3DRS_FOGSTART]));
    glFogf(GL_FOG_END, AsFloat(rs[D3DRS_FOGEND]));
    glFogf(GL_FOG_DENSITY, AsFloat(rs[D3DRS_FOGDENSITY]));
    float c[4];
    ColourToFloats(rs[D3DRS_FOGCOLOR], c);
    glFogfv(GL_FOG_COLOR, c);
  }
  // The state holds float bits. Sizes are held within 1 to 64, so a state of 0 still gives
  // one-pixel points.
  if (Differs(sent_.pointSize, std::clamp(AsFloat(rs[D3DRS_POINTSIZE]), 1.0f, 64.0f)))
    glPointSize(*sent_.pointSize);
}

// ---- Transforms, lights, material ----------------------------------------------------------------

void GlBackend::ApplyTransformsAndLighting(const FvfLayout& layout) {
  const DeviceState& s = device_.state_;
  const auto& rs = s.render;
  const float bbW = static_cast<float>(device_.mode_.Width);
  const float bbH = static_cast<float>(device_.mode_.Height);

  // Vertices with rhw are already in screen space, so viewport, world, view, projection and
  // lighting states play no part. Only the window and the back-buffer size decide where they land.
  if (layout.rhw) {
    // Screen pixels: the device samples pixel centres at whole coordinates,
    // GL at half ones, hence the half-pixel shift of the box. The extra
    // 1/128 pixel upwards makes samples on a top edge fall inside and those
    // on a bottom edge outside, as the device's top-left rule has it (GL's
    // own rule counts from the bottom).
    int w, h;
    GetWindowSize(device_.window_, &w, &h);
    if (Differs(sent_.viewport, {0, 0, w, h})) glViewport(0, 0, w, h);
    // Depth already lies in 0..1, so the full range is used and the viewport's MinZ and MaxZ are
    // not applied a second time.
    if (Differs(sent_.depthRange, {0.0f, 1.0f})) glDepthRange(0.0, 1.0);
    // A short key for the box: its size, and a 1 in the last place. Keys for real projections
    // carry 0 there, so a box never equals a matrix and switching between the two kinds of drawing
    // resends the projection.
    std::array<float, 17> box{};
    box[0] = bbW;
    box[1] = bbH;
    box[16] = 1.0f;
    if (Differs(sent_.projection, box)) {
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      // The near and far values of 0 and -1 turn z 0 into GL depth -1 and z 1 into +1, which the
      // depth range brings back to 0 and 1.
      glOrtho(-0.5, bbW - 0.5, bbH - 0.5 + kEdgeBias, -0.5 + kEdgeBias, 0.0, -1.0);
      // Every change of matrix mode in this backend is undone at once; the modelview loads
      // elsewhere are made without setting the mode and depend on it.
      glMatrixMode(GL_MODELVIEW);
    }
    std::array<float, 33> identity{};
    // The last place marks the identity, as in the box key: keys built from view and world have 0
    // there.
    identity[32] = 1.0f;
    if (Differs(sent_.modelview, identity)) glLoadIdentity();
    SetCap(kLighting, false);
    SetCap(kColorMaterial, false);
    SetCap(kNormalize, false);
    return;
  }

  float sx, sy;
  Scale(&sx, &sy);
  const auto& vp = s.viewport;
  // The lower edge, Y + Height, is what GL counts from, measured up from the bottom of the back
  // buffer and scaled to the window.
  const std::array<int, 4> viewport = {
      static_cast<GLint>(std::lround(vp.X * sx)),
      static_cast<GLint>(std::lround((bbH - static_cast<float>(vp.Y + vp.Height)) * sy)),
      static_cast<GLsizei>(std::lround(vp.Width * sx)),
      static_cast<GLsizei>(std::lround(vp.Height * sy))};
  if (Differs(sent_.viewport, viewport))
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  if (Differs(sent_.depthRange, {vp.MinZ, vp.MaxZ})) glDepthRange(vp.MinZ, vp.MaxZ);

  // Projection, then depth 0..1 -> -1..1 (z' = 2z - w) and the half-pixel
  // shift of the viewport, as row-vector factors after it.
  D3DXMATRIX remap;
  D3DXMatrixIdentity(&remap);
  // With row vectors the third column gives z' = 2z - w, so after division a depth of 0 becomes
  // -1, 0.5 becomes 0 and 1 stays 1.
  remap._33 = 2.0f;
  remap._43 = -1.0f;
  // The clip range is 2 wide, so 1 / Width is half a pixel to the right. The row entry is
  // multiplied by w, so the shift survives the perspective division unchanged.
  remap._41 = 1.0f / static_cast<float>(vp.Width);
  // Half a pixel down, less the edge bias: 2 * kEdgeBias / Height is 1/128 pixel up, which leaves
  // 63/128 of a pixel down. It matches the shift of the box for screen-space vertices, so both
  // kinds of geometry line up.
  remap._42 = (-1.0f + 2.0f * static_cast<float>(kEdgeBias)) / static_cast<float>(vp.Height);
  // The device's row-vector matrix goes to GL untransposed, since GL reads the same sixteen floats
  // as a column-vector matrix.
  const D3DXMATRIX projection = D3DXMATRIX(s.transform[kTransformProjection]) * remap;
  std::array<float, 17> projectionKey{};
  std::memcpy(projectionKey.data(), &projection._11, 16 * sizeof(float));
  if (Differs(sent_.projection, projectionKey)) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&projection._11);
    glMatrixMode(GL_MODELVIEW);
  }

  const bool lighting = rs[D3DRS_LIGHTING] != 0;
  SetCap(kLighting, lighting);
  // 0 means that no material colour follows the vertex colour; it stays so while lighting is off.
  GLenum track = 0;
  if (lighting) {
    const std::array<DWORD, 3> model = {rs[D3DRS_AMBIENT], rs[D3DRS_LOCALVIEWER] != 0,
                                        rs[D3DRS_SPECULARENABLE] != 0};
    if (Differs(sent_.lightModel, model)) {
      float ambient[4];
      ColourToFloats(rs[D3DRS_AMBIENT], ambient);
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
      glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
      glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL,
                    rs[D3DRS_SPECULARENABLE] ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
    }
    // Lights are placed through the view alone: the device gives their
    // positions in world space, and GL takes them through the modelview.
    if (Differs(sent_.lights, Bytes<sizeof(D3DXMATRIX) + kLights * (sizeof(D3DLIGHT8) + 1)>(
                                  s.transform[kTransformView], s.light, s.lightOn))) {
      // GL transforms a light's position by the modelview current at the call, so the view must be
      // loaded first, and the view is part of the key: a moved camera sends the lights again. This
      // overwrites the view-world product, hence the reset, which makes the code below load it
      // anew.
      glLoadMatrixf(&s.transform[kTransformView]._11);
      sent_.modelview.reset();
      for (int i = 0; i < kLights; ++i) {
        const GLenum id = GL_LIGHT0 + static_cast<GLenum>(i);
        SetCap(static_cast<Cap>(kLight0 + i), s.lightOn[i]);
        // A light that is off keeps stale parameters in GL. Switching it on changes the key, so
        // they are sent then.
        if (!s.lightOn[i]) continue;
        const D3DLIGHT8& l = s.light[i];
        glLightfv(id, GL_DIFFUSE, &l.Diffuse.r);
        glLightfv(id, GL_SPECULAR, &l.Specular.r);
        glLightfv(id, GL_AMBIENT, &l.Ambient.r);
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
          // GL wants the direction towards the light, the device gives the one the light travels
          // in, hence the signs; w = 0 marks it as infinitely far. The cutoff and attenuations are
          // set too, because the same GL light may have been a spot before.
          const float dir[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
          glLightfv(id, GL_POSITION, dir);
          glLightf(id, GL_SPOT_CUTOFF, 180.0f);
          glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
          glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
          glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
        } else {
          const float pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
          glLightfv(id, GL_POSITION, pos);
          // With all three factors 0 the attenuation would be a division by zero; a constant of 1
          // gives full strength at any distance.
          const bool noFalloff =
              l.Attenuation0 == 0.0f && l.Attenuation1 == 0.0f && l.Attenuation2 == 0.0f;
          glLightf(id, GL_CONSTANT_ATTENUATION, noFalloff ? 1.0f : l.Attenuation0);
          glLightf(id, GL_LINEAR_ATTENUATION, l.Attenuation1);
          glLightf(id, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
          if (l.Type == D3DLIGHT_SPOT) {
            const float dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
            glLightfv(id, GL_SPOT_DIRECTION, dir);
            // Phi is the whole angle of the cone in radians, GL's cutoff half of it in degrees: a
            // Phi of pi/2 is 90 degrees and gives 45. GL accepts 0 to 90, or 180 for no cone.
            glLightf(id, GL_SPOT_CUTOFF, std::clamp(D3DXToDegree(l.Phi) * 0.5f, 0.0f, 90.0f));
            glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
          } else {
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
          }
        }
      }
    }

    // Material colours taken from the vertex colour (when the vertex has one).
    const bool fromVertex = layout.diffuseOffset >= 0 && rs[D3DRS_COLORVERTEX];
    const bool diffuse = fromVertex && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool ambientSrc = fromVertex && rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool emissive = fromVertex && rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1;
    // glColorMaterial holds a single choice at a time, so diffuse and ambient share the combined
    // one, and emission is tracked only when neither of them is.
    if (diffuse && ambientSrc) {
      track = GL_AMBIENT_AND_DIFFUSE;
    } else if (diffuse) {
      track = GL_DIFFUSE;
    } else if (ambientSrc) {
      track = GL_AMBIENT;
    } else if (emissive) {
      track = GL_EMISSION;
    }
    // While a colour is tracked GL writes each vertex colour into the
    // material, so the material is sent again whenever tracking changes, with
    // tracking off, or GL could keep the last vertex colour as the material.
    const GLenum specular = rs[D3DRS_SPECULARENABLE] != 0;
    // The tracked colour and the specular switch belong to the key, since both change what must be
    // in GL's material even when the device's material stays the same.
    if (Differs(sent_.material, Bytes<sizeof(D3DMATERIAL8) + 8>(s.material, track, specular))) {
      SetCap(kColorMaterial, false);
      const D3DMATERIAL8& m = s.material;
      const float black[4] = {0, 0, 0, 0};
      glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.Diffuse.r);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.Ambient.r);
      glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.Emissive.r);
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? &m.Specular.r : black);
      glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));
      // The choice is made while tracking is still off. Enabling it first would let the current
      // colour overwrite whichever material colour was tracked before.
      if (track != 0) glColorMaterial(GL_FRONT_AND_BACK, track);
    }
  }
  // This matters when lighting goes off: the material block above is then skipped, and the emptied
  // record makes the next lit draw send the material again.
  if (track == 0 && sent_.cap[kColorMaterial] != 0) {
    // Tracking ends: what it wrote into the material must not stay.
    sent_.material.reset();
  }
  SetCap(kColorMaterial, track != 0);
  // Normals stay as the world-view transform leaves them unless asked, so
  // scaled models light (and map camera-space normals) as they were made to.
  SetCap(kNormalize, rs[D3DRS_NORMALIZENORMALS] != 0);
  // View and world are kept side by side in the key, so the product is left to GL. The last place
  // stays 0, unlike in the identity key.
  std::array<float, 33> modelview{};
  std::memcpy(modelview.data(), &s.transform[kTransformView]._11, 16 * sizeof(float));
  std::memcpy(modelview.data() + 16, &s.transform[kTransformWorld]._11, 16 * sizeof(float));
  if (Differs(sent_.modelview, modelview)) {
    // GL applies the matrix multiplied last first, so vertices go through the world and then the
    // view.
    glLoadMatrixf(&s.transform[kTransformView]._11);
    glMultMatrixf(&s.transform[kTransformWorld]._11);
  }
}

// Refills a level's CPU copy from the GL texture. GL may be used only on the main thread, and a
// texture without a name has never been uploaded; in both cases the result is false and the level
// is left as it was. `index` must be a valid level.
bool ReadTextureLevel(const DeviceLink& link, Texture& texture, UINT index) {
  if (!link.hasGl || std::this_thread::get_id() != link.mainThread || texture.glName == 0)
    return false;
  auto& level = texture.levels()[index];
  const GlFormat f = FormatFor(texture.format());
  // The buffer has the level's pitch times its height, and glGetTexImage writes rows without
  // padding because Init set the pack alignment to 1.
  std::vector<uint8_t> bits(static_cast<size_t>(level.pitch) * level.height);
  // The binding is put back, so what the back end recorded as bound stays true.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, texture.glName);
  glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(index), f.format, f.type, bits.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  level.bits = std::move(bits);
  return true;
}

// ---- Texture stages -----------------------------------------------------------------------------

void GlBackend::BindTexture(Unit& unit, Texture* texture,
                            const std::array<DWORD, D3DTSS_COUNT>& stage) {
  if (texture == nullptr) {
    // The sampler setup is skipped for the white texture; Init gave it its filters for good.
    if (Differs(unit.bound, white_)) glBindTexture(GL_TEXTURE_2D, white_);
    return;
  }
  // Comes before the levels are looked at, since a texture may get its texels only when first
  // needed.
  texture->Realise();
  auto& levels = texture->levels();
  if (texture->glName == 0) glGenTextures(1, &texture->glName);
  if (Differs(unit.bound, texture->glName)) glBindTexture(GL_TEXTURE_2D, texture->glName);
  const GlFormat f = FormatFor(texture->format());
  for (size_t i = 0; i < levels.size(); ++i) {
    auto& level = levels[i];
    // The first time, every level is sent, changed or not, because GL has no storage for any of
    // them yet. After that only changed levels go.
    if (!level.dirty && texture->allocated) continue;
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), f.internal,
                 static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0,
                 f.format, f.type, level.bits.data());
    level.dirty = false;
    // Told after glTexImage2D has taken its copy, as the texture may let go of its CPU texels once
    // GL has them.
    texture->Uploaded(static_cast<UINT>(i));
  }
  if (!texture->allocated) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL counts a mipmapped texture as incomplete when levels are missing down to 1x1. Naming the
    // real last level lets a shorter chain work.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size() - 1));
    texture->allocated = true;
  }
  // A texture with one level gets no mip filter, whatever the stage asks for.
  const DWORD mip = levels.size() > 1 ? stage[D3DTSS_MIPFILTER] : D3DTEXF_NONE;
  // Filters beyond linear, such as the anisotropic one, are treated as linear too.
  const bool minLinear = stage[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
  GLint minFilter;
  if (mip == D3DTEXF_NONE) {
    minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
  } else if (mip == D3DTEXF_POINT) {
    minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  } else {
    minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
  // Sampling belongs to the GL texture object, so its record lives there.
  const std::array<int, 5> sampler = {
      minFilter, stage[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST,
      static_cast<GLint>(AddressMode(stage[D3DTSS_ADDRESSU])),
      static_cast<GLint>(AddressMode(stage[D3DTSS_ADDRESSV])),
      static_cast<int>(stage[D3DTSS_BORDERCOLOR])};
  // samplerSent guards the first use, when the stored values have never been sent and could match
  // by chance.
  if (texture->samplerSent && texture->glSampler == sampler) return;
  texture->glSampler = sampler;
  texture->samplerSent = true;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampler[0]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampler[1]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, sampler[2]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sampler[3]);
  float border[4];
  ColourToFloats(stage[D3DTSS_BORDERCOLOR], border);
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
}

void GlBackend::ApplyStages(const FvfLayout& layout, const DrawSource& source) {
  const DeviceState& s = device_.state_;
  // The vertex buffer has to be bound by now, as Draw arranges: coordinate pointers are taken
  // relative to this name, and a change of buffer alone makes them differ.
  const unsigned buffer = sent_.arrayBuffer.value_or(0);
  const uint8_t* vertices = ArrayBase(source);
  bool on = true;
  for (int index = 0; index < units_; ++index) {
    const auto& st = s.stage[index];
    Unit& unit = sent_.units[index];
    // The first disabled stage ends the chain, so `on` is never set back, even when a later stage
    // has an operation.
    if (st[D3DTSS_COLOROP] == D3DTOP_DISABLE) on = false;
    if (!on) {
      // Later units are off already when this one was.
      if (unit.texturing == false && unit.texGen == 0u && unit.coordArray == false) break;
      SetActiveUnit(index);
      if (Differs(unit.texturing, false)) glDisable(GL_TEXTURE_2D);
      if (Differs(unit.texGen, DWORD{0})) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
      }
      if (Differs(unit.coordArray, false)) {
        SetClientUnit(index);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      }
      continue;
    }
    SetActiveUnit(index);
    if (Differs(unit.texturing, true)) glEnable(GL_TEXTURE_2D);
    // An empty stage reads as opaque white, so "texture x diffuse" without a
    // texture draws the plain diffuse colour.
    BindTexture(unit, dynamic_cast<Texture*>(s.texture[index]), st);
    // The texture factor is in the key because it goes to GL as each unit's own environment
    // colour.
    const std::array<DWORD, 9> combiner = {
        st[D3DTSS_COLOROP], st[D3DTSS_COLORARG1], st[D3DTSS_COLORARG2], st[D3DTSS_COLORARG0],
        st[D3DTSS_ALPHAOP], st[D3DTSS_ALPHAARG1], st[D3DTSS_ALPHAARG2], st[D3DTSS_ALPHAARG0],
        s.render[D3DRS_TEXTUREFACTOR]};
    if (Differs(unit.combiner, combiner)) {
      float factor[4];
      ColourToFloats(s.render[D3DRS_TEXTUREFACTOR], factor);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
      SetCombiner(false, st[D3DTSS_COLOROP], st[D3DTSS_COLORARG1], st[D3DTSS_COLORARG2],
                  st[D3DTSS_COLORARG0]);
      SetCombiner(true, st[D3DTSS_ALPHAOP], st[D3DTSS_ALPHAARG1], st[D3DTSS_ALPHAARG2],
                  st[D3DTSS_ALPHAARG0]);
    }

    // The low half names the coordinate set, the high half how coordinates are generated:
    // 0x00020001 is set 1 with the camera-space position.
    const DWORD tci = st[D3DTSS_TEXCOORDINDEX];
    const int set = static_cast<int>(tci & 0xFFFF);
    const DWORD gen = tci & 0xFFFF0000u;
    int inputSize = 2;
    if (set < layout.texCount) {
      inputSize = layout.texSize[set];
      const Pointer coords{buffer, vertices + layout.texOffset[set], inputSize, GL_FLOAT,
                           static_cast<int>(source.stride)};
      if (Differs(unit.coords, coords)) {
        SetClientUnit(index);
        glTexCoordPointer(inputSize, GL_FLOAT, static_cast<GLsizei>(source.stride),
                          static_cast<const uint8_t*>(coords.at));
      }
      if (Differs(unit.coordArray, true)) {
        SetClientUnit(index);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      }
    } else {
      if (Differs(unit.coordArray, false)) {
        SetClientUnit(index);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      }
      // A stage that names a set the vertices lack reads a constant 0, 0, 0, 1. It is sent each
      // time, as a draw with the array on leaves GL's current coordinate undefined.
      glMultiTexCoord4f(GL_TEXTURE0 + static_cast<GLenum>(index), 0, 0, 0, 1);
    }
    GLint mode = 0;
    if (gen != D3DTSS_TCI_PASSTHRU) {
      mode = GL_NORMAL_MAP;
      if (gen == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR) mode = GL_REFLECTION_MAP;
      if (gen == D3DTSS_TCI_CAMERASPACEPOSITION) mode = GL_EYE_LINEAR;
      // Generated coordinates have three components, so TextureMatrixFor leaves the translation in
      // row 3, where GL's 1 meets it.
      inputSize = 3;
    }
    if (Differs(unit.texGen, static_cast<DWORD>(mode))) {
      if (mode == 0) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
      } else {
        if (mode == GL_EYE_LINEAR) {
          // Eye planes are taken through the modelview current at this call:
          // identity, so they give the eye-space position itself.
          glPushMatrix();
          // The push and pop around this keep the loaded modelview, so its record stays true.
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
      }
    }
    const DWORD flags = st[D3DTSS_TEXTURETRANSFORMFLAGS];
    std::array<float, 16> matrix;
    if ((flags & 0xFF) == D3DTTFF_DISABLE) {
      D3DXMATRIX identity;
      D3DXMatrixIdentity(&identity);
      // Sent as a real matrix and not skipped, so that a transform from an earlier draw does not
      // linger on the unit.
      matrix = Floats(identity);
    } else {
      matrix = Floats(TextureMatrixFor(s.transform[kTransformTexture0 + index], flags, inputSize));
    }
    if (Differs(unit.matrix, matrix)) {
      glMatrixMode(GL_TEXTURE);
      glLoadMatrixf(matrix.data());
      glMatrixMode(GL_MODELVIEW);
    }
  }
}

// ---- Buffers and arrays ----------------------------------------------------------------------------

namespace {

// A buffer's GL name, its CPU copy uploaded first when it changed.
template <class Buffer, class Bind>
unsigned UploadedBufferName(Buffer* buffer, GLenum target, Bind bind) {
  // Name 0 means no buffer object: the caller then uses addresses in its own memory.
  if (buffer == nullptr) return 0;
  if (buffer->glName == 0) {
    glGenBuffers(1, &buffer->glName);
    buffer->glStale = true;
  }
  // Binding goes through the cached setter, so the record knows that the upload changed it.
  // glBufferData replaces the whole store, so a resized copy needs nothing more.
  if (buffer->glStale) {
    const auto& data = buffer->data();
    bind(buffer->glName);
    glBufferData(target, static_cast<GLsizeiptr>(data.size()), data.data(),
                 buffer->dynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    buffer->glStale = false;
  }
  return buffer->glName;
}

}  // namespace

unsigned GlBackend::VertexBufferName(VertexBuffer* buffer) {
  return UploadedBufferName(buffer, GL_ARRAY_BUFFER, [this](unsigned name) { BindArrayBuffer(name); });
}

unsigned GlBackend::IndexBufferName(IndexBuffer* buffer) {
  return UploadedBufferName(buffer, GL_ELEMENT_ARRAY_BUFFER,
                            [this](unsigned name) { BindElementBuffer(name); });
}

// Arrays of a buffer object are given as offsets into it, the others as
// addresses.
const uint8_t* GlBackend::ArrayBase(const DrawSource& source) const {
  // The value depends on what is bound at the call, so it has to be asked for after the buffer is
  // bound and before anything unbinds it.
  return sent_.arrayBuffer.value_or(0) != 0
             ? reinterpret_cast<const uint8_t*>(source.vertexOffset)
             : source.vertices;
}

void GlBackend::ApplyArrays(const FvfLayout& layout, const DrawSource& source) {
  // Read once, at the start, because the colour fallback below unbinds the buffer.
  const unsigned buffer = sent_.arrayBuffer.value_or(0);
  const uint8_t* vertices = ArrayBase(source);
  const int stride = static_cast<int>(source.stride);
  const Pointer position{buffer, vertices, 3, GL_FLOAT, stride};
  if (Differs(sent_.vertex, position)) glVertexPointer(3, GL_FLOAT, stride, vertices);
  SetArray(kVertexArray, true);
  if (layout.normalOffset >= 0 && !layout.rhw) {
    const Pointer normal{buffer, vertices + layout.normalOffset, 3, GL_FLOAT, stride};
    if (Differs(sent_.normal, normal)) glNormalPointer(GL_FLOAT, stride, normal.at);
    SetArray(kNormalArray, true);
  } else {
    // No normals: lighting then gives only the ambient and emissive part.
    SetArray(kNormalArray, false);
    glNormal3f(0, 0, 0);
  }
  if (layout.diffuseOffset >= 0 && bgraArrays_) {
    // Vertex colours are stored B, G, R, A in memory, which GL reads as is.
    const Pointer colour{buffer, vertices + layout.diffuseOffset, GL_BGRA, GL_UNSIGNED_BYTE,
                         stride};
    if (Differs(sent_.colour, colour)) glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, colour.at);
    SetArray(kColourArray, true);
  } else if (layout.diffuseOffset >= 0) {
    // GL cannot read these colours as stored, so they are copied with red and blue exchanged, one
    // for each of the `span` vertices. This reads source.vertices, which must therefore be valid
    // even when a vertex buffer is in use. The copy is a member because GL reads it only at the
    // draw call.
    colours_.resize(static_cast<size_t>(source.span) * 4);
    for (UINT i = 0; i < source.span; ++i) {
      const uint8_t* c =
          source.vertices + static_cast<size_t>(i) * source.stride + layout.diffuseOffset;
      uint8_t* o = &colours_[static_cast<size_t>(i) * 4];
      o[0] = c[2];
      o[1] = c[1];
      o[2] = c[0];
      o[3] = c[3];
    }
    // With no buffer bound the pointer counts as an address. Position, normal and texture pointers
    // were set before and keep their buffer, which is why colours come last.
    BindArrayBuffer(0);
    // The array may move or change its content with each draw, so the pointer is never recorded
    // and always sent.
    sent_.colour.reset();
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours_.data());
    SetArray(kColourArray, true);
  } else {
    SetArray(kColourArray, false);
    // Sent for each such draw, since one with the colour array on leaves GL's current colour
    // undefined.
    glColor4f(1, 1, 1, 1);
  }
}

// ---- Draw ----------------------------------------------------------------------------------------------

void GlBackend::Draw(const FvfLayout& layout, D3DPRIMITIVETYPE type, UINT count,
                     const DrawSource& source) {
  // The record must be checked before any cached setter runs. `count` goes to GL as the number of
  // vertices, or of indices for an indexed draw.
  CheckRecord();
  ApplyRenderStates();
  ApplyTransformsAndLighting(layout);
  // Buffers first: the pointers of the arrays are taken relative to the bound one.
  const unsigned vertexBuffer = VertexBufferName(source.vertexBuffer);
  const unsigned indexBuffer = IndexBufferName(source.indexBuffer);
  BindArrayBuffer(vertexBuffer);
  ApplyStages(layout, source);
  ApplyArrays(layout, source);

  const GLenum mode = PrimitiveMode(type);
  // The draw starts at vertex 0, since the source's offset or address already points at its first
  // vertex.
  if (source.indices == nullptr) {
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    return;
  }
  const GLenum indexType = source.indexFormat == D3DFMT_INDEX32 ? GL_UNSIGNED_INT
                                                                  : GL_UNSIGNED_SHORT;
  // Also done for name 0: with an element buffer still bound GL would take the address of client
  // indices for an offset.
  BindElementBuffer(indexBuffer);
  const void* indices = indexBuffer != 0 ? reinterpret_cast<const void*>(source.indexOffset)
                                             : source.indices;
  glDrawElements(mode, static_cast<GLsizei>(count), indexType, indices);
}

// ---- Present and read-back -----------------------------------------------------------------------

// A software renderer may return from the swap with the frame still queued;
// nothing else would stop frames piling up (each holds its binned scene).
// One frame may draw while the next is built; never more.
void GlBackend::Present() {
  SwapBuffers(device_.window_);
  // glFinish lets no frame queue at all, which is slower but keeps the limit.
  if (!fences_) {
    glFinish();
    return;
  }
  if (lastFrame_ != nullptr) {
    // Waits for the fence set by the previous Present, so the frame just swapped may still be in
    // progress. The wait ends after 2 seconds whatever happens, so a stuck renderer slows the
    // program and does not hang it.
    glClientWaitSync(static_cast<GLsync>(lastFrame_), GL_SYNC_FLUSH_COMMANDS_BIT, 2000000000ull);
    glDeleteSync(static_cast<GLsync>(lastFrame_));
  }
  // Set after the swap, so it covers that too; the next Present waits for it and deletes it.
  lastFrame_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void GlBackend::Finish() { glFinish(); }

// Reads the picture at window size, not at the size of the back buffer mode. `image` is written
// only once everything has succeeded.
bool GlBackend::Capture(ScreenImage* image) {
  int w = 0, h = 0;
  GetWindowSize(device_.window_, &w, &h);
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
  glFinish();
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // Dropping the record costs no more than sending the state again at the next draw.
  Forget();
  if (glGetError() != GL_NO_ERROR) return false;
  image->width = w;
  image->height = h;
  image->rgba.resize(rows.size());
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  // GL returns the bottom row first and ScreenImage wants the top one, so the rows are copied in
  // reverse: with h = 3, row 0 comes from row 2.
  for (int y = 0; y < h; ++y)
    std::memcpy(&image->rgba[static_cast<size_t>(y) * rowBytes],
                &rows[static_cast<size_t>(h - 1 - y) * rowBytes], rowBytes);
  return true;
}

}  // namespace platform::d3d
