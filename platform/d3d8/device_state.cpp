// The device's state keeping: defaults, Set/Get, state blocks, resource
// creation and draw validation. The GL work is in device_gl.cpp.

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d8/device_impl.h"
#include "platform/d3d8/gl_backend.h"

namespace platform::d3d {

namespace {

// Keeps the device's Direct3D 8 state in memory and checks calls before they reach the GL back
// end. Set calls write to the live state, or to a state block while one is being recorded, and Get
// calls read the live state. State blocks pair a mask with a set of values, and masked copies move
// those values to and from the live state. The draw entry points work out which vertex and index
// bytes may be read, then meet in one routine that validates, counts and forwards the draw.
// Without a back end the same checks and counters run, but nothing is drawn.
DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

}  // namespace

// The constructing thread is recorded as the main thread, and with GL present, drawing, clearing
// and presenting are refused on other threads. The device must therefore be built on the thread
// that owns the GL context. GL itself is set up separately by InitGl.
Device::Device(DisplayWindow* window, const D3DDISPLAYMODE& mode)
    : window_(window), mode_(mode), link_(std::make_shared<DeviceLink>()) {
  link_->device = this;
  link_->mainThread = std::this_thread::get_id();
  D3DSURFACE_DESC ds{};
  ds.Format = D3DFMT_D24S8;
  ds.Type = D3DRTYPE_SURFACE;
  ds.Usage = D3DUSAGE_DEPTHSTENCIL;
  ds.Pool = D3DPOOL_DEFAULT;
  ds.Width = mode.Width;
  ds.Height = mode.Height;
  // D24S8 packs 24 depth bits and 8 stencil bits into 4 bytes, so a 640 by 480 mode gives 1228800.
  // The surface carries only this description, not pixels.
  ds.Size = mode.Width * mode.Height * 4;
  depthStencil_ = new Surface(link_, ds);
  SetDefaults();
}

// On failure gl_ goes back to null, because the rest of the class takes a non-null gl_ to mean a
// working back end. The link learns of GL only after Init has succeeded.
bool Device::InitGl() {
  gl_ = std::make_unique<GlBackend>(*this);
  if (!gl_->Init()) {
    gl_.reset();
    return false;
  }
  link_->hasGl = true;
  return true;
}

// The order matters. References held by the live state, the stored blocks and an unfinished
// recording go first, since dropping the last one can delete a resource that owns a GL name.
// Deletes queued by other threads are then flushed while the back end still exists, as no later
// draw will do it. The link's device pointer is cleared last, so resources that outlive the device
// can tell it is gone.
Device::~Device() {
  ReleaseState();
  for (auto& [token, block] : blocks_) ReleaseMasked(block->mask, &block->values);
  if (recording_) ReleaseMasked(recording_->mask, &recording_->values);
  depthStencil_->Release();
  if (gl_) {
    link_->FlushDeletes();
    gl_.reset();
  }
  link_->device = nullptr;
}

// Writes the values directly to the live state, without going through the Set calls. It does not
// touch texture, stream or index references, so it must not be relied on to release them.
void Device::SetDefaults() {
  auto& rs = state_.render;
  rs.fill(0);
  rs[D3DRS_ZENABLE] = D3DZB_TRUE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  // Render states are stored as DWORDs, so float states hold the bit pattern of the float, not a
  // converted number: 1.0f is stored as 0x3F800000. Plain assignment would store the integer 1
  // instead.
  rs[D3DRS_FOGSTART] = FloatBits(0.0f);
  rs[D3DRS_FOGEND] = FloatBits(1.0f);
  rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = FloatBits(0.0f);
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  for (int s = 0; s < kStages; ++s) {
    auto& st = state_.stage[s];
    st.fill(0);
    // Only stage 0 starts active: it multiplies texture and current colour and takes alpha from
    // the texture. The other stages start disabled, and in Direct3D a disabled colour stage ends
    // the chain there.
    st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts out reading the texture coordinate set with its own number, so stage 1
    // uses set 1.
    st[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(s);
    st[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    st[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    st[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    st[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    st[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    st[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    st[D3DTSS_MAXANISOTROPY] = 1;
    st[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    st[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    st[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  for (auto& m : state_.transform) D3DXMatrixIdentity(&m);
  // Every light gets a usable white directional setup pointing along positive z, but lightOn stays
  // false, so none shines until LightEnable is called.
  for (auto& l : state_.light) {
    l = D3DLIGHT8{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1, 1, 1, 0};
    l.Direction = {0, 0, 1};
  }
  // The viewport starts as the whole mode with the full depth range of 0 to 1.
  state_.viewport = {0, 0, mode_.Width, mode_.Height, 0.0f, 1.0f};
}

// Pointers are nulled after release, so calling this twice does not release a reference twice.
void Device::ReleaseState() {
  for (auto& t : state_.texture) {
    if (t) t->Release();
    t = nullptr;
  }
  if (state_.stream) state_.stream->Release();
  state_.stream = nullptr;
  if (state_.indices) state_.indices->Release();
  state_.indices = nullptr;
}

// ---- IUnknown ------------------------------------------------------------------------------

// ---- Device queries --------------------------------------------------------------------------

HRESULT Device::TestCooperativeLevel() {
  // Only a device with GL can be lost, and it counts as lost while its window is minimised. The
  // flag remembers this, so a call after the window is restored returns D3DERR_DEVICENOTRESET
  // rather than D3D_OK.
  if (gl_ && gl_->WindowMinimised()) {
    wasLost_ = true;
    return D3DERR_DEVICELOST;
  }
  return wasLost_ ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  if (caps == nullptr) return D3DERR_INVALIDCALL;
  *caps = D3DCAPS8{};
  // The size reported here is the same limit CreateTexture enforces, including the 4096 used
  // without GL. Change both together, or callers will be refused sizes they were told they could
  // use.
  caps->MaxTextureWidth = caps->MaxTextureHeight = gl_ ? gl_->MaxTextureSize() : 4096;
  caps->MaxTextureAspectRatio = caps->MaxTextureWidth;
  caps->MaxActiveLights = kLights;
  caps->MaxTextureBlendStages = kStages;
  caps->MaxSimultaneousTextures = gl_ ? gl_->TextureUnits() : 2;
  caps->MaxPrimitiveCount = 0xFFFFF;
  caps->MaxVertexIndex = 0xFFFFFF;
  // One stream matches SetStreamSource, which refuses any stream number but 0.
  caps->MaxStreams = 1;
  caps->MaxStreamStride = 255;
  caps->MaxPointSize = 64.0f;
  caps->TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED | D3DPTEXTURECAPS_MIPMAP;
  return D3D_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (mode == nullptr) return D3DERR_INVALIDCALL;
  *mode = mode_;
  return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  // The caller receives its own reference and must release it; the device keeps the one it was
  // created with.
  depthStencil_->AddRef();
  *surface = depthStencil_;
  return D3D_OK;
}

// ---- Creation ----------------------------------------------------------------------------------

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture8** texture) {
  // The output is nulled before the other checks, so a caller that passed a valid pointer finds
  // null after any failure. BytesPerTexel returning 0 is what rejects formats that textures cannot
  // have.
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (width == 0 || height == 0 || BytesPerTexel(format) == 0) return D3DERR_INVALIDCALL;
  const UINT limit = gl_ ? gl_->MaxTextureSize() : 4096;
  if (width > limit || height > limit) return D3DERR_INVALIDCALL;
  // Allocation failure is turned into an HRESULT here so that no exception crosses the COM-style
  // interface. The same holds for the vertex and index buffers below.
  try {
    *texture = new Texture(link_, width, height, levels, usage, format, pool);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // The upper limit is 256 shifted left by 20, or 268435456 bytes. A length of exactly that is
  // accepted.
  if (length == 0 || length > (256u << 20)) return D3DERR_INVALIDCALL;
  try {
    *buffer = new VertexBuffer(link_, length, usage, fvf, pool);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || length > (256u << 20)) return D3DERR_INVALIDCALL;
  // Draws take the index size from this format, 4 bytes for INDEX32 and otherwise 2, so no third
  // format may get in.
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  try {
    *buffer = new IndexBuffer(link_, length, usage, format, pool);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

// ---- Frame -----------------------------------------------------------------------------------------

HRESULT Device::BeginScene() {
  // Scenes do not nest: a second begin without an end fails and leaves the open scene as it was.
  // The draw calls do not look at this flag.
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*) {
  // The thread check applies only with GL, so a headless device may present from any thread. A
  // refused call is not counted, while a headless present is.
  if (gl_ && std::this_thread::get_id() != link_->mainThread) return D3DERR_INVALIDCALL;
  ++counters_.presents;
  if (gl_) gl_->Present();
  return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                      DWORD stencil) {
  // At least one of target, depth or stencil must be asked for. A count of 0 needs no rectangles,
  // but a positive count with a null pointer is refused because the array would be read.
  if ((flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == 0 ||
      (count > 0 && rects == nullptr))
    return D3DERR_INVALIDCALL;
  if (gl_ && std::this_thread::get_id() != link_->mainThread) return D3DERR_INVALIDCALL;
  if (gl_) gl_->Clear(count, rects, flags, colour, z, stencil);
  return D3D_OK;
}

bool Device::Finish() {
  // False means that nothing was waited for, either because there is no GL or because this is not
  // the main thread.
  if (!gl_ || std::this_thread::get_id() != link_->mainThread) return false;
  gl_->Finish();
  return true;
}

HRESULT Device::CaptureBackBuffer(ScreenImage* image) {
  if (image == nullptr || !gl_ || std::this_thread::get_id() != link_->mainThread)
    return D3DERR_INVALIDCALL;
  return gl_->Capture(image) ? D3D_OK : E_FAIL;
}

// ---- State ----------------------------------------------------------------------------------------
// While a block is recorded the Set* calls change only the block.

namespace {

// Puts a new pointer in a slot that owns one reference. AddRef comes before Release because both
// pointers may be the same object: if the slot held its last reference, releasing first would
// destroy it before it could be stored again. A null value simply empties the slot.
template <typename T>
void SetRef(T** slot, T* value) {
  if (value) value->AddRef();
  if (*slot) (*slot)->Release();
  *slot = value;
}

}  // namespace

// This is the pattern of the Set calls below: check the arguments, then write to the recording and
// set its mask bit, or else write to the live state. Bad arguments are refused in both modes, so a
// block never records them. The Get calls ignore the recording and return the live value.
HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  const int slot = TransformSlot(type);
  if (slot < 0 || matrix == nullptr) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.transform.set(slot);
    recording_->values.transform[slot] = *matrix;
    return D3D_OK;
  }
  state_.transform[slot] = *matrix;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
  const int slot = TransformSlot(type);
  if (slot < 0 || matrix == nullptr) return D3DERR_INVALIDCALL;
  *matrix = state_.transform[slot];
  return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
  // The rectangle must be non-empty and lie inside the mode. With a width of 640, X 600 and Width
  // 40 end exactly at the edge and pass, while Width 41 is refused.
  if (viewport == nullptr || viewport->Width == 0 || viewport->Height == 0 ||
      viewport->X + viewport->Width > mode_.Width || viewport->Y + viewport->Height > mode_.Height)
    return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.viewport = true;
    recording_->values.viewport = *viewport;
    return D3D_OK;
  }
  state_.viewport = *viewport;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
  if (viewport == nullptr) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
  if (material == nullptr) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.material = true;
    recording_->values.material = *material;
    return D3D_OK;
  }
  state_.material = *material;
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material) {
  if (material == nullptr) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light) {
  if (index >= kLights || light == nullptr) return D3DERR_INVALIDCALL;
  // Only the three known light types are stored. A refused light leaves the earlier one at that
  // index untouched.
  if (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT &&
      light->Type != D3DLIGHT_DIRECTIONAL)
    return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.light.set(index);
    recording_->values.light[index] = *light;
    return D3D_OK;
  }
  state_.light[index] = *light;
  return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8* light) {
  if (index >= kLights || light == nullptr) return D3DERR_INVALIDCALL;
  *light = state_.light[index];
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  if (index >= kLights) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.lightOn.set(index);
    // Any non-zero BOOL is reduced to true, so GetLightEnable gives back TRUE or FALSE and not the
    // number passed in.
    recording_->values.lightOn[index] = enable != 0;
    return D3D_OK;
  }
  state_.lightOn[index] = enable != 0;
  return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  if (index >= kLights || enable == nullptr) return D3DERR_INVALIDCALL;
  *enable = state_.lightOn[index] ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.render.set(state);
    recording_->values.render[state] = value;
    return D3D_OK;
  }
  state_.render[state] = value;
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (state >= D3DRS_COUNT || value == nullptr) return D3DERR_INVALIDCALL;
  *value = state_.render[state];
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  if (stage >= kStages || texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = state_.texture[stage];
  // The caller gets a reference of its own and must release it. An empty stage succeeds with a
  // null pointer.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (stage >= kStages) return D3DERR_INVALIDCALL;
  if (recording_) {
    // The mask bit is set for a null texture too, so applying the block later unbinds that stage
    // rather than leaving it alone. The block holds its own reference until it is deleted.
    recording_->mask.texture.set(stage);
    SetRef(&recording_->values.texture[stage], texture);
    return D3D_OK;
  }
  SetRef(&state_.texture[stage], texture);
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (stage >= kStages || type >= D3DTSS_COUNT || value == nullptr) return D3DERR_INVALIDCALL;
  *value = state_.stage[stage][type];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= kStages || type >= D3DTSS_COUNT) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.stage[stage].set(type);
    recording_->values.stage[stage][type] = value;
    return D3D_OK;
  }
  state_.stage[stage][type] = value;
  return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD fvf) {
  // Codes whose layout cannot be decoded are refused here, but the live code starts at 0 without
  // passing this check, so Draw decodes and tests it again.
  if (!DecodeFvf(fvf).valid) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.fvf = true;
    recording_->values.fvf = fvf;
    return D3D_OK;
  }
  state_.fvf = fvf;
  return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* fvf) {
  if (fvf == nullptr) return D3DERR_INVALIDCALL;
  *fvf = state_.fvf;
  return D3D_OK;
}

HRESULT Device::SetPixelShader(DWORD handle) {
  // Zero means no pixel shader, which is the only choice accepted; nothing is stored.
  return handle == 0 ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  // The stride is stored unchecked, because the vertex format it must fit can still change before
  // the draw. Draw compares the two. A null buffer is allowed and makes later buffered draws fail.
  if (stream != 0) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->mask.stream = true;
    SetRef(&recording_->values.stream, buffer);
    recording_->values.stride = stride;
    return D3D_OK;
  }
  SetRef(&state_.stream, buffer);
  state_.stride = stride;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
  if (recording_) {
    recording_->mask.indices = true;
    SetRef(&recording_->values.indices, buffer);
    recording_->values.baseVertex = baseVertexIndex;
    return D3D_OK;
  }
  SetRef(&state_.indices, buffer);
  state_.baseVertex = baseVertexIndex;
  return D3D_OK;
}

// ---- State blocks ---------------------------------------------------------------------------------

void Device::CopyMasked(const StateMask& mask, const DeviceState& from, DeviceState* to) {
  for (uint32_t i = 0; i < D3DRS_COUNT; ++i)
    if (mask.render[i]) to->render[i] = from.render[i];
  for (int s = 0; s < kStages; ++s) {
    for (uint32_t i = 0; i < D3DTSS_COUNT; ++i)
      if (mask.stage[s][i]) to->stage[s][i] = from.stage[s][i];
    if (mask.texture[s]) SetRef(&to->texture[s], from.texture[s]);
  }
  for (int i = 0; i < kTransformCount; ++i)
    if (mask.transform[i]) to->transform[i] = from.transform[i];
  if (mask.material) to->material = from.material;
  for (int i = 0; i < kLights; ++i) {
    if (mask.light[i]) to->light[i] = from.light[i];
    if (mask.lightOn[i]) to->lightOn[i] = from.lightOn[i];
  }
  if (mask.viewport) to->viewport = from.viewport;
  if (mask.fvf) to->fvf = from.fvf;
  if (mask.stream) {
    SetRef(&to->stream, from.stream);
    to->stride = from.stride;
  }
  if (mask.indices) {
    SetRef(&to->indices, from.indices);
    to->baseVertex = from.baseVertex;
  }
}

// StateBlock has no destructor that drops references, so this must run before a block is
// destroyed. Following the mask is enough, because slots outside it were never filled. The
// template types are spelled out because nullptr gives the compiler nothing to deduce from.
void Device::ReleaseMasked(const StateMask& mask, DeviceState* state) {
  for (int s = 0; s < kStages; ++s)
    if (mask.texture[s]) SetRef<IDirect3DBaseTexture8>(&state->texture[s], nullptr);
  if (mask.stream) SetRef<IDirect3DVertexBuffer8>(&state->stream, nullptr);
  if (mask.indices) SetRef<IDirect3DIndexBuffer8>(&state->indices, nullptr);
}

void Device::FillMask(D3DSTATEBLOCKTYPE type, StateMask* mask) const {
  const bool pixel = type == D3DSBT_ALL || type == D3DSBT_PIXELSTATE;
  const bool vertex = type == D3DSBT_ALL || type == D3DSBT_VERTEXSTATE;
  static constexpr uint32_t kVertexStates[] = {
      D3DRS_SHADEMODE, D3DRS_CULLMODE, D3DRS_FOGENABLE, D3DRS_FOGCOLOR, D3DRS_FOGTABLEMODE,
      D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY, D3DRS_RANGEFOGENABLE, D3DRS_SPECULARENABLE,
      D3DRS_CLIPPING, D3DRS_LIGHTING, D3DRS_AMBIENT, D3DRS_FOGVERTEXMODE, D3DRS_COLORVERTEX,
      D3DRS_LOCALVIEWER, D3DRS_NORMALIZENORMALS, D3DRS_DIFFUSEMATERIALSOURCE,
      D3DRS_SPECULARMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE,
      D3DRS_VERTEXBLEND, D3DRS_CLIPPLANEENABLE, D3DRS_POINTSIZE, D3DRS_POINTSIZE_MIN,
      D3DRS_POINTSIZE_MAX, D3DRS_INDEXEDVERTEXBLENDENABLE, D3DRS_TWEENFACTOR};
  // Pixel state is defined by exclusion: every render state except those in the vertex list, and
  // every stage state except the two that deal with texture coordinates. A render state missing
  // from the list therefore counts as pixel state.
  if (pixel) {
    mask->render.set();
    for (uint32_t s : kVertexStates) mask->render.reset(s);
    for (auto& st : mask->stage) {
      st.set();
      st.reset(D3DTSS_TEXCOORDINDEX);
      st.reset(D3DTSS_TEXTURETRANSFORMFLAGS);
    }
  }
  // This must follow the pixel step. For D3DSBT_ALL the step above clears the vertex states and
  // this one sets them again, leaving every bit set; in the other order they would end up missing.
  if (vertex) {
    for (uint32_t s : kVertexStates) mask->render.set(s);
    for (auto& st : mask->stage) {
      st.set(D3DTSS_TEXCOORDINDEX);
      st.set(D3DTSS_TEXTURETRANSFORMFLAGS);
    }
    mask->light.set();
    mask->lightOn.set();
    mask->fvf = true;
  }
  // Textures, transforms, material, viewport and buffers belong to neither smaller type, so pixel
  // and vertex blocks hold no references.
  if (type == D3DSBT_ALL) {
    mask->texture.set();
    mask->transform.set();
    mask->material = true;
    mask->viewport = true;
    mask->stream = true;
    mask->indices = true;
  }
}

HRESULT Device::BeginStateBlock() {
  // Only one recording can be open. The new block starts with an empty mask, and each Set call
  // adds to it.
  if (recording_) return D3DERR_INVALIDCALL;
  recording_ = std::make_unique<StateBlock>();
  return D3D_OK;
}

HRESULT Device::EndStateBlock(DWORD* token) {
  // With a null token the call fails and the recording stays open, so the caller can try again.
  if (!recording_ || token == nullptr) return D3DERR_INVALIDCALL;
  *token = nextToken_++;
  // Moving the pointer out leaves recording_ null, which is what sends later Set calls back to the
  // live state.
  blocks_[*token] = std::move(recording_);
  return D3D_OK;
}

HRESULT Device::ApplyStateBlock(DWORD token) {
  auto it = blocks_.find(token);
  // Blocks cannot be applied, captured or deleted during a recording. Applying writes straight to
  // the live state and would bypass the recording.
  if (recording_ || it == blocks_.end()) return D3DERR_INVALIDCALL;
  CopyMasked(it->second->mask, it->second->values, &state_);
  return D3D_OK;
}

HRESULT Device::CaptureStateBlock(DWORD token) {
  auto it = blocks_.find(token);
  if (recording_ || it == blocks_.end()) return D3DERR_INVALIDCALL;
  // Refreshes the values but not the mask. If a block recorded lighting off and lighting is now
  // on, capture makes it hold lighting on, and states it never recorded stay out.
  CopyMasked(it->second->mask, state_, &it->second->values);
  return D3D_OK;
}

HRESULT Device::DeleteStateBlock(DWORD token) {
  auto it = blocks_.find(token);
  if (recording_ || it == blocks_.end()) return D3DERR_INVALIDCALL;
  // References must be released before the erase, since destroying the block would only drop the
  // raw pointers.
  ReleaseMasked(it->second->mask, &it->second->values);
  blocks_.erase(it);
  return D3D_OK;
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) {
  if (recording_ || token == nullptr ||
      (type != D3DSBT_ALL && type != D3DSBT_PIXELSTATE && type != D3DSBT_VERTEXSTATE))
    return D3DERR_INVALIDCALL;
  auto block = std::make_unique<StateBlock>();
  FillMask(type, &block->mask);
  // The new block is a snapshot of the live state at this moment, limited to the states of its
  // type.
  CopyMasked(block->mask, state_, &block->values);
  *token = nextToken_++;
  blocks_[*token] = std::move(block);
  return D3D_OK;
}

// ---- Drawing ------------------------------------------------------------------------------------------
// Vertex and index ranges are checked against the data first: GL reads the
// arrays straight from memory, so a bad count must never reach it.

HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* base,
                     size_t vertexBytes, UINT stride, const void* indices, D3DFORMAT indexFormat,
                     UINT firstVertex, VertexBuffer* vertexBuffer, size_t vertexOffset,
                     IndexBuffer* indexBuffer, size_t indexOffset) {
  const FvfLayout layout = DecodeFvf(state_.fvf);
  // The stride may exceed the layout's size, which leaves unused bytes between vertices, but a
  // smaller one would make attributes run into the next vertex.
  if (!layout.valid || stride < static_cast<UINT>(layout.size)) return D3DERR_INVALIDCALL;
  const UINT count = VerticesFor(type, primitiveCount);
  // VerticesFor returns 0 both for no primitives and for an unknown type or an overflow. Only the
  // second case is an error; drawing nothing succeeds and is not counted.
  if (count == 0 && primitiveCount != 0) return D3DERR_INVALIDCALL;
  if (primitiveCount == 0) return D3D_OK;
  if (gl_ && std::this_thread::get_id() != link_->mainThread) return D3DERR_INVALIDCALL;
  // The division rounds down, so a partial vertex at the end is not usable: 100 bytes at stride 32
  // hold 3 vertices.
  const size_t vertexCount = stride == 0 ? 0 : vertexBytes / stride;
  UINT span = count;
  if (indices == nullptr) {
    // The sum is made in size_t so that a large first vertex does not wrap in 32 bits. Two listed
    // triangles need 6 vertices; starting at 10 they need 16 in the buffer, and 15 are refused.
    if (static_cast<size_t>(firstVertex) + count > vertexCount) return D3DERR_INVALIDCALL;
  } else if (indexBuffer != nullptr && indexBuffer->MaxIndex() < vertexCount) {
    // No index anywhere in the buffer reaches past the vertices.
    span = indexBuffer->MaxIndex() + 1;
  } else {
    // The whole-buffer maximum was too large or there is no index buffer object, so only the
    // indices of this draw are scanned. A large index elsewhere in the buffer must not fail a draw
    // that never uses it.
    uint32_t maxIndex = 0;
    if (indexFormat == D3DFMT_INDEX16) {
      const auto* p = static_cast<const uint16_t*>(indices);
      for (UINT i = 0; i < count; ++i) maxIndex = std::max<uint32_t>(maxIndex, p[i]);
    } else {
      const auto* p = static_cast<const uint32_t*>(indices);
      for (UINT i = 0; i < count; ++i) maxIndex = std::max<uint32_t>(maxIndex, p[i]);
    }
    if (static_cast<size_t>(maxIndex) >= vertexCount) return D3DERR_INVALIDCALL;
    // The span counts vertices from index 0, so a highest index of 49 gives 50.
    span = maxIndex + 1;
  }
  // Counted only after all checks have passed, and also without GL, so a headless device reports
  // the draws it accepted.
  ++counters_.drawCalls;
  counters_.primitives += primitiveCount;
  if (gl_) {
    // Deletes queued by other threads run here because this point is known to be on the main
    // thread.
    link_->FlushDeletes();
    DrawSource source;
    // The first vertex is folded into both the memory pointer and the buffer offset, so they name
    // the same vertex whichever source GL reads from.
    const size_t first = static_cast<size_t>(firstVertex) * stride;
    source.vertices = base + first;
    source.stride = stride;
    source.span = span;
    source.vertexBuffer = vertexBuffer;
    source.vertexOffset = vertexOffset + first;
    source.indices = indices;
    source.indexFormat = indexFormat;
    source.indexBuffer = indexBuffer;
    source.indexOffset = indexOffset;
    gl_->Draw(layout, type, count, source);
  }
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  // The cast yields null for an empty stream as well as for a foreign buffer class, and both are
  // refused.
  auto* vb = dynamic_cast<VertexBuffer*>(state_.stream);
  if (vb == nullptr || state_.stride == 0) return D3DERR_INVALIDCALL;
  const auto& data = vb->data();
  return Draw(type, primitiveCount, data.data(), data.size(), state_.stride, nullptr,
              D3DFMT_INDEX16, startVertex, vb, 0, nullptr, 0);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT, UINT startIndex,
                                     UINT primitiveCount) {
  auto* vb = dynamic_cast<VertexBuffer*>(state_.stream);
  auto* ib = dynamic_cast<IndexBuffer*>(state_.indices);
  if (vb == nullptr || ib == nullptr || state_.stride == 0) return D3DERR_INVALIDCALL;
  const UINT indexSize = ib->format() == D3DFMT_INDEX32 ? 4 : 2;
  const UINT count = VerticesFor(type, primitiveCount);
  const auto& idata = ib->data();
  // The index range is checked here because Draw receives no size for the indices and would read
  // past the end when scanning them. Starting at 30 with 6 16-bit indices needs 36 times 2, or 72
  // bytes.
  if ((static_cast<size_t>(startIndex) + count) * indexSize > idata.size())
    return D3DERR_INVALIDCALL;
  const auto& vdata = vb->data();
  // The base vertex is applied by moving the start of the vertices, so Draw checks indices against
  // what remains. With base 100, stride 32 and 4800 bytes, the offset is 3200 and 1600 bytes
  // remain: 50 vertices, highest index 49.
  const size_t baseOffset = static_cast<size_t>(state_.baseVertex) * state_.stride;
  if (baseOffset > vdata.size()) return D3DERR_INVALIDCALL;
  const size_t indexOffset = static_cast<size_t>(startIndex) * indexSize;
  return Draw(type, primitiveCount, vdata.data() + baseOffset, vdata.size() - baseOffset,
              state_.stride, idata.data() + indexOffset, ib->format(), 0, vb, baseOffset, ib,
              indexOffset);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                UINT stride) {
  if (vertices == nullptr || stride == 0) return D3DERR_INVALIDCALL;
  // The caller's memory has no known size, so the bytes follow from the primitives: 2 listed
  // triangles at stride 20 take 120. An unknown type gives 0 here and is refused in Draw.
  const size_t bytes = static_cast<size_t>(VerticesFor(type, primitiveCount)) * stride;
  return Draw(type, primitiveCount, static_cast<const uint8_t*>(vertices), bytes, stride, nullptr,
              D3DFMT_INDEX16, 0);
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                       UINT primitiveCount, const void* indices,
                                       D3DFORMAT indexFormat, const void* vertices, UINT stride) {
  // With minIndex 4 and numVertices 8, 12 vertices count as readable from the start of the array,
  // so an index of 12 is refused. No index buffer is passed on, so Draw scans the caller's indices
  // on each call.
  if (vertices == nullptr || indices == nullptr || stride == 0 ||
      (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  // The caller promises indices below minIndex + numVertices; that is all we may read.
  const size_t bytes = (static_cast<size_t>(minIndex) + numVertices) * stride;
  return Draw(type, primitiveCount, static_cast<const uint8_t*>(vertices), bytes, stride, indices,
              indexFormat, 0);
}

}  // namespace platform::d3d

// ---- Public creation -----------------------------------------------------------------------------------

namespace platform {

IDirect3DDevice8* CreateDevice(DisplayWindow* window, const D3DDISPLAYMODE& mode,
                               HRESULT* result) {
  HRESULT hr = D3D_OK;
  d3d::Device* device = nullptr;
  if (window == nullptr || mode.Width == 0 || mode.Height == 0) {
    hr = D3DERR_INVALIDCALL;
  } else {
    device = new d3d::Device(window, mode);
    // A device whose GL setup failed is given back through Release, since its destructor is
    // private, and the caller gets null with D3DERR_NOTAVAILABLE.
    if (!device->InitGl()) {
      device->Release();
      device = nullptr;
      hr = D3DERR_NOTAVAILABLE;
    }
  }
  if (result != nullptr) *result = hr;
  return device;
}

IDirect3DDevice8* CreateHeadlessDevice(UINT width, UINT height) {
  D3DDISPLAYMODE mode{width, height, 60, D3DFMT_X8R8G8B8};
  if (width == 0 || height == 0) return nullptr;
  // InitGl is not called, so the back end stays null: state and draw checks work, while Finish and
  // CaptureBackBuffer fail.
  return new d3d::Device(nullptr, mode);
}

bool FinishDrawing(IDirect3DDevice8* device) {
  // The cast also accepts a null pointer or another implementation of the interface, and gives
  // false for both.
  auto* d = dynamic_cast<d3d::Device*>(device);
  return d != nullptr && d->Finish();
}

bool GetDrawCounters(IDirect3DDevice8* device, DrawCounters* counters) {
  auto* d = dynamic_cast<d3d::Device*>(device);
  if (d == nullptr || counters == nullptr) return false;
  *counters = d->counters();
  return true;
}

}  // namespace platform
