#pragma once
// Inside of the 3D device: the resource classes, the state the device keeps,
// state blocks and the GL back end. Only platform/d3d8 includes this.

#include <array>
#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/device.h"

namespace platform::d3d {

class Device;

// ---- Vertex layout of a flexible vertex format code -------------------------------
struct FvfLayout {
  bool valid = false;
  bool rhw = false;          // XYZRHW: screen pixels
  int blendFloats = 0;       // blend weights after the position
  int normalOffset = -1;
  int pointSizeOffset = -1;
  int diffuseOffset = -1;
  int specularOffset = -1;
  int texCount = 0;
  int texOffset[8] = {};
  int texSize[8] = {};       // floats per coordinate set (1..4)
  int size = 0;              // bytes a vertex
};
FvfLayout DecodeFvf(DWORD fvf);
// Vertices needed for count primitives of the type; 0 for an unknown type or
// a number past 32 bits.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT count);
// Bytes a texel of the format; 0 for formats textures cannot have.
UINT BytesPerTexel(D3DFORMAT format);

// What resources share with their device. A resource may outlive the device
// (the GL context belongs to the window and lives on), so resources hold this
// instead of a device reference; device is null once the device is gone.
struct DeviceLink {
  Device* device = nullptr;
  bool hasGl = false;
  std::thread::id mainThread;
  std::mutex mutex;
  std::vector<unsigned> deferredDeletes;
  std::vector<unsigned> deferredBufferDeletes;
  // Deletes a GL texture or buffer now on the main thread, else at the next draw.
  void DeleteTexture(unsigned name);
  void DeleteBuffer(unsigned name);
  // Runs the deletes queued from other threads (main thread only).
  void FlushDeletes();
};
// GL textures and buffers deleted so far by any device (main thread): a
// deleted name may come back for a new object, so what GL was told about
// bound names no longer holds.
uint64_t GlDeleteCount();
using LinkPtr = std::shared_ptr<DeviceLink>;

// ---- Resources -----------------------------------------------------------------------

class Texture final : public ComObject<IDirect3DTexture8> {
 public:
  Texture(const LinkPtr& link, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
          D3DPOOL pool);
  HRESULT GetDevice(IDirect3DDevice8** out) override;
  DWORD GetLevelCount() override;
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  struct Level {
    UINT width, height, pitch;
    std::vector<uint8_t> bits;
    bool dirty = true;
    bool locked = false;
    bool onlyInGl = false;  // bits were let go after upload; GL holds the texels
  };
  D3DFORMAT format() const { return format_; }
  std::vector<Level>& levels() { return levels_; }
  // Called after a level went to GL: a managed texture lets its CPU copy go
  // (GL keeps its own) unless it is locked again after upload or its format
  // may lose bits in GL.
  void Uploaded(UINT level);
  // Texels are made when first needed (locked or drawn): until then a
  // texture holds no texel memory. Runs the fill given to FillLater once.
  void Realise();
  void FillLater(std::function<void(IDirect3DTexture8*)> fill);
  unsigned glName = 0;  // GL texture, made on first use on the main thread
  bool allocated = false;
  // Filters, wrapping and border colour last given to the GL texture.
  std::array<int, 5> glSampler{};
  bool samplerSent = false;

 private:
  ~Texture();
  LinkPtr link_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  std::vector<Level> levels_;
  bool keepCopy_ = false;  // locked after upload: it will be again, keep its bytes
  bool realised_ = false;  // the levels have their bytes (or had them, before upload)
  std::function<void(IDirect3DTexture8*)> fill_;
};
// Reads a level back from the texture's GL object into its bits; false when
// that cannot be done here (no GL, not the GL thread).
bool ReadTextureLevel(const DeviceLink& link, Texture& texture, UINT level);

class VertexBuffer final : public ComObject<IDirect3DVertexBuffer8> {
 public:
  VertexBuffer(const LinkPtr& link, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  HRESULT GetDevice(IDirect3DDevice8** out) override;
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
  const std::vector<uint8_t>& data() const { return data_; }
  bool dynamic() const { return (usage_ & D3DUSAGE_DYNAMIC) != 0; }
  unsigned glName = 0;  // GL buffer, made on the first draw from it
  bool glStale = true;  // the CPU copy was written since the last upload

 private:
  ~VertexBuffer();
  LinkPtr link_;
  DWORD usage_, fvf_;
  D3DPOOL pool_;
  std::vector<uint8_t> data_;
  bool locked_ = false;
};

class IndexBuffer final : public ComObject<IDirect3DIndexBuffer8> {
 public:
  IndexBuffer(const LinkPtr& link, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  HRESULT GetDevice(IDirect3DDevice8** out) override;
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  const std::vector<uint8_t>& data() const { return data_; }
  D3DFORMAT format() const { return format_; }
  bool dynamic() const { return (usage_ & D3DUSAGE_DYNAMIC) != 0; }
  // The largest index anywhere in the buffer.
  uint32_t MaxIndex();
  unsigned glName = 0;  // GL buffer, made on the first draw from it
  bool glStale = true;  // the CPU copy was written since the last upload

 private:
  ~IndexBuffer();
  LinkPtr link_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  std::vector<uint8_t> data_;
  bool locked_ = false;
  uint32_t maxIndex_ = 0;
  bool maxKnown_ = false;
};

class Surface final : public ComObject<IDirect3DSurface8> {
 public:
  Surface(const LinkPtr& link, const D3DSURFACE_DESC& desc) : link_(link), desc_(desc) {}
  HRESULT GetDevice(IDirect3DDevice8** out) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;

 private:
  ~Surface() = default;
  LinkPtr link_;
  D3DSURFACE_DESC desc_;
};

// ---- Device state ----------------------------------------------------------------------
constexpr int kStages = 8;
constexpr int kLights = 8;
// Transform slots: world, view, projection, texture 0..7.
constexpr int kTransformWorld = 0, kTransformView = 1, kTransformProjection = 2,
              kTransformTexture0 = 3, kTransformCount = 11;
int TransformSlot(D3DTRANSFORMSTATETYPE type);  // -1 when unknown

struct DeviceState {
  std::array<DWORD, D3DRS_COUNT> render{};
  std::array<std::array<DWORD, D3DTSS_COUNT>, kStages> stage{};
  std::array<IDirect3DBaseTexture8*, kStages> texture{};  // each holds a reference
  std::array<D3DXMATRIX, kTransformCount> transform;
  D3DMATERIAL8 material{};
  std::array<D3DLIGHT8, kLights> light{};
  std::array<bool, kLights> lightOn{};
  D3DVIEWPORT8 viewport{};
  DWORD fvf = 0;
  IDirect3DVertexBuffer8* stream = nullptr;  // holds a reference
  UINT stride = 0;
  IDirect3DIndexBuffer8* indices = nullptr;  // holds a reference
  UINT baseVertex = 0;
};

// Which parts of the state a block holds.
struct StateMask {
  std::bitset<D3DRS_COUNT> render;
  std::array<std::bitset<D3DTSS_COUNT>, kStages> stage;
  std::bitset<kStages> texture;
  std::bitset<kTransformCount> transform;
  bool material = false;
  std::bitset<kLights> light, lightOn;
  bool viewport = false, fvf = false, stream = false, indices = false;
};

struct StateBlock {
  StateMask mask;
  DeviceState values;  // references held for the masked textures/buffers
};

// ---- GL back end ---------------------------------------------------------------------------
// Turns the device state into GL calls at draw time. Absent for a headless device.
class GlBackend;

// ---- The device -------------------------------------------------------------------------------
class Device final : public ComObject<IDirect3DDevice8> {
 public:
  Device(DisplayWindow* window, const D3DDISPLAYMODE& mode);
  // Sets up GL; false when the context is unusable.
  bool InitGl();


  HRESULT TestCooperativeLevel() override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND override,
                  const void* dirtyRegion) override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT GetMaterial(D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(DWORD* token) override;
  HRESULT ApplyStateBlock(DWORD token) override;
  HRESULT CaptureStateBlock(DWORD token) override;
  HRESULT DeleteStateBlock(DWORD token) override;
  HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                               UINT startIndex, UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                          UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                 UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                 const void* vertices, UINT stride) override;
  HRESULT SetVertexShader(DWORD fvf) override;
  HRESULT GetVertexShader(DWORD* fvf) override;
  HRESULT SetPixelShader(DWORD handle) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
  HRESULT CaptureBackBuffer(ScreenImage* image) override;

  const DrawCounters& counters() const { return counters_; }
  // Waits for GL to finish the draws issued; false without GL.
  bool Finish();

 private:
  ~Device();
  // One draw with vertices at base (vertexBytes readable) and optional indices.
  // The buffers (null for the UP draws) and the byte offsets of base and
  // indices in them let GL draw from its own copies.
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* base, size_t vertexBytes,
               UINT stride, const void* indices, D3DFORMAT indexFormat, UINT firstVertex,
               VertexBuffer* vertexBuffer = nullptr, size_t vertexOffset = 0,
               IndexBuffer* indexBuffer = nullptr, size_t indexOffset = 0);
  void SetDefaults();
  void FillMask(D3DSTATEBLOCKTYPE type, StateMask* mask) const;
  // Copies the masked states from `from` to `to`, keeping references right.
  static void CopyMasked(const StateMask& mask, const DeviceState& from, DeviceState* to);
  static void ReleaseMasked(const StateMask& mask, DeviceState* state);
  void ReleaseState();

  DisplayWindow* window_;
  D3DDISPLAYMODE mode_;
  LinkPtr link_;
  DeviceState state_;
  std::unique_ptr<StateBlock> recording_;
  std::map<DWORD, std::unique_ptr<StateBlock>> blocks_;
  DWORD nextToken_ = 1;
  bool inScene_ = false;
  bool wasLost_ = false;
  Surface* depthStencil_ = nullptr;
  DrawCounters counters_;
  std::unique_ptr<GlBackend> gl_;

  friend class GlBackend;
};

}  // namespace platform::d3d
