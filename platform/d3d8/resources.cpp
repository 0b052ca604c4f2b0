// Keeps the CPU side of textures, vertex buffers and index buffers: their bytes live in ordinary
// memory, locks hand out pointers into them, and flags set by those locks tell which GL copies are
// out of date. GL names are released through a link shared with the device, at once on the main
// thread and by way of a queue from other threads. A texture gets its memory no later than its
// first lock, may lose it again after an upload, and reads it back from GL if it is locked later.
// The remaining helpers are pure functions on formats, vertex layouts and counts.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/d3d8/device.h"
#include "platform/d3d8/device_impl.h"

namespace platform::d3d {

// ---- Link ------------------------------------------------------------------------------

namespace {
// Not atomic: direct deletes touch it on the main thread alone, and FlushDeletes makes GL calls,
// so it belongs there too. A whole flush adds one, so a change in the value has meaning but its
// size does not.
uint64_t g_glDeletes = 0;
}  // namespace

// GL unbinds a deleted object and may give its number to a new one, so a remembered binding cannot
// be relied on once this value has moved.
uint64_t GlDeleteCount() { return g_glDeletes; }

// Name 0 means there is no GL object. Off the main thread the name is only queued, so the last
// reference to a texture may be dropped on a worker; GL frees the object at the next FlushDeletes.
void DeviceLink::DeleteTexture(unsigned name) {
  if (name == 0 || !hasGl) return;
  if (std::this_thread::get_id() == mainThread) {
    glDeleteTextures(1, &name);
    ++g_glDeletes;
    return;
  }
  std::lock_guard<std::mutex> lock(mutex);
  deferredDeletes.push_back(name);
}

void DeviceLink::DeleteBuffer(unsigned name) {
  if (name == 0 || !hasGl) return;
  if (std::this_thread::get_id() == mainThread) {
    glDeleteBuffers(1, &name);
    ++g_glDeletes;
    return;
  }
  std::lock_guard<std::mutex> lock(mutex);
  deferredBufferDeletes.push_back(name);
}

// Swaps the queues out under the lock and calls GL after releasing it, so a thread dropping a
// resource does not wait for the driver. An empty flush leaves the delete count alone and so does
// not invalidate cached GL state.
void DeviceLink::FlushDeletes() {
  std::vector<unsigned> textures, buffers;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (deferredDeletes.empty() && deferredBufferDeletes.empty()) return;
    textures.swap(deferredDeletes);
    buffers.swap(deferredBufferDeletes);
  }
  if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
  if (!buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
  ++g_glDeletes;
}

namespace {

// The device of a resource, with a reference, for GetDevice.
HRESULT LinkedDevice(const LinkPtr& link, IDirect3DDevice8** out) {
  if (out == nullptr) return D3DERR_INVALIDCALL;
  *out = link->device;
  // The link can outlast its device; the caller then gets a null pointer along with the error.
  if (*out == nullptr) return D3DERR_INVALIDCALL;
  (*out)->AddRef();
  return D3D_OK;
}

// Checks and clamps a Lock range; false when it lies outside the buffer.
bool LockRange(size_t total, UINT offset, UINT* size) {
  // This test comes first so that total - offset cannot wrap. Size 0 means the rest: offset 40 of
  // 100 bytes gives 60. The sum is made in size_t because in 32 bits 40 + 0xFFFFFFF0 would wrap to
  // 24 and pass.
  if (offset > total) return false;
  if (*size == 0) *size = static_cast<UINT>(total - offset);
  return static_cast<size_t>(offset) + *size <= total;
}

}  // namespace

// ---- Texture ---------------------------------------------------------------------------

namespace {
// Relaxed order is enough for these two: they are plain statistics, and no other data is published
// through them.
std::atomic<int64_t> g_liveTextures{0};
std::atomic<int64_t> g_cpuTexelBytes{0};

void CountCpuBytes(int64_t change) { g_cpuTexelBytes.fetch_add(change, std::memory_order_relaxed); }
}  // namespace

Texture::Texture(const LinkPtr& link, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool)
    : link_(link), usage_(usage), format_(format), pool_(pool) {
  g_liveTextures.fetch_add(1, std::memory_order_relaxed);
  // Counts the full mip chain down to 1x1, each side stopping at 1: 8x2, 4x1, 2x1, 1x1 makes 4
  // levels. A request for 0 levels, or for more than the chain has, gets the full chain. Only
  // sizes are recorded here; Realise allocates the texels.
  UINT maxLevels = 1;
  for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
    ++maxLevels;
  if (levels == 0 || levels > maxLevels) levels = maxLevels;
  const UINT bpp = BytesPerTexel(format);
  UINT w = width, h = height;
  for (UINT i = 0; i < levels; ++i) {
    Level level;
    level.width = w;
    level.height = h;
    level.pitch = w * bpp;
    levels_.push_back(std::move(level));
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
}

Texture::~Texture() {
  link_->DeleteTexture(glName);
  // Levels never allocated, or dropped by Uploaded, have size 0 here, so the total stays balanced.
  for (const Level& l : levels_) CountCpuBytes(-static_cast<int64_t>(l.bits.size()));
  g_liveTextures.fetch_sub(1, std::memory_order_relaxed);
}

HRESULT Texture::GetDevice(IDirect3DDevice8** out) { return LinkedDevice(link_, out); }

void Texture::Realise() {
  if (realised_) return;
  // Set before the fill runs, because the fill locks this same texture and LockRect would
  // otherwise come back in here without end.
  realised_ = true;
  for (Level& l : levels_) {
    l.bits.assign(static_cast<size_t>(l.pitch) * l.height, 0);
    CountCpuBytes(static_cast<int64_t>(l.bits.size()));
  }
  if (fill_) {
    const auto fill = std::move(fill_);
    fill_ = nullptr;
    fill(this);
  }
}

// Before the texels exist the fill is stored, replacing any earlier one; afterwards it runs at
// once. A texture destroyed before then drops its fill without running it.
void Texture::FillLater(std::function<void(IDirect3DTexture8*)> fill) {
  if (realised_) {
    fill(this);
    return;
  }
  fill_ = std::move(fill);
}

DWORD Texture::GetLevelCount() { return static_cast<DWORD>(levels_.size()); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (desc == nullptr || level >= levels_.size()) return D3DERR_INVALIDCALL;
  const Level& l = levels_[level];
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = l.pitch * l.height;
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->Width = l.width;
  desc->Height = l.height;
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (locked == nullptr || level >= levels_.size()) return D3DERR_INVALIDCALL;
  // Must precede the locked check below: a pending fill may lock and unlock this very level before
  // the caller's own lock is taken.
  Realise();
  Level& l = levels_[level];
  if (l.locked) return D3DERR_INVALIDCALL;
  size_t offset = 0;
  if (rect != nullptr) {
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(l.width) ||
        rect->bottom > static_cast<LONG>(l.height) || rect->left >= rect->right ||
        rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    // With 4-byte texels and a width of 64 the pitch is 256, so left 2, top 3 starts at 3 * 256 +
    // 2 * 4 = 776.
    offset = static_cast<size_t>(rect->top) * l.pitch +
             static_cast<size_t>(rect->left) * BytesPerTexel(format_);
  }
  // The texels were dropped after an upload, so they are fetched from GL and counted again.
  // keepCopy_ then stops Uploaded from dropping any level of this texture, which spares repeated
  // read-backs.
  if (l.onlyInGl) {
    if (!ReadTextureLevel(*link_, *this, level)) return D3DERR_INVALIDCALL;
    CountCpuBytes(static_cast<int64_t>(l.bits.size()));
    l.onlyInGl = false;
    keepCopy_ = true;
  }
  l.locked = true;
  if ((flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE)) == 0) l.dirty = true;
  locked->Pitch = static_cast<int32_t>(l.pitch);
  locked->pBits = l.bits.data() + offset;
  return D3D_OK;
}

// The level's texels must already be in GL, since after this LockRect can get them only from
// there. A locked level is kept because the caller still holds a pointer into its bits.
void Texture::Uploaded(UINT level) {
  Level& l = levels_[level];
  // R5G6B5 goes to GL as RGB5, which may keep fewer green bits than written.
  if (pool_ != D3DPOOL_MANAGED || keepCopy_ || l.locked || format_ == D3DFMT_R5G6B5) return;
  CountCpuBytes(-static_cast<int64_t>(l.bits.size()));
  // Swapping with an empty vector frees the memory; clear() would keep the capacity.
  std::vector<uint8_t>().swap(l.bits);
  l.onlyInGl = true;
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= levels_.size() || !levels_[level].locked) return D3DERR_INVALIDCALL;
  levels_[level].locked = false;
  return D3D_OK;
}

// ---- Vertex buffer -------------------------------------------------------------------

VertexBuffer::VertexBuffer(const LinkPtr& link, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : link_(link), usage_(usage), fvf_(fvf), pool_(pool), data_(length, 0) {}

VertexBuffer::~VertexBuffer() { link_->DeleteBuffer(glName); }

HRESULT VertexBuffer::GetDevice(IDirect3DDevice8** out) { return LinkedDevice(link_, out); }

HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  if (data == nullptr || locked_ || !LockRange(data_.size(), offset, &size))
    return D3DERR_INVALIDCALL;
  locked_ = true;
  // Marked at the lock as well as at the unlock, so a draw made while the buffer is still locked
  // sees the new data.
  if ((flags & D3DLOCK_READONLY) == 0) glStale = true;
  *data = data_.data() + offset;
  return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  glStale = true;  // also catches writes made after a draw inside the lock
  return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  desc->Format = D3DFMT_VERTEXDATA;
  desc->Type = D3DRTYPE_VERTEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = static_cast<UINT>(data_.size());
  desc->FVF = fvf_;
  return D3D_OK;
}

// ---- Index buffer ------------------------------------------------------------------------

IndexBuffer::IndexBuffer(const LinkPtr& link, UINT length, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : link_(link), usage_(usage), format_(format), pool_(pool), data_(length, 0) {}

IndexBuffer::~IndexBuffer() { link_->DeleteBuffer(glName); }

// Scans the whole buffer, not the range of one draw, and caches the result until the next writable
// lock or any unlock. An empty buffer gives 0, and leftover bytes too few for an index are
// ignored. memcpy avoids reading the byte array through a wider type.
uint32_t IndexBuffer::MaxIndex() {
  if (!maxKnown_) {
    maxIndex_ = 0;
    if (format_ == D3DFMT_INDEX32) {
      for (size_t i = 0; i + 4 <= data_.size(); i += 4) {
        uint32_t v;
        std::memcpy(&v, &data_[i], 4);
        maxIndex_ = std::max(maxIndex_, v);
      }
    } else {
      for (size_t i = 0; i + 2 <= data_.size(); i += 2) {
        uint16_t v;
        std::memcpy(&v, &data_[i], 2);
        maxIndex_ = std::max<uint32_t>(maxIndex_, v);
      }
    }
    maxKnown_ = true;
  }
  return maxIndex_;
}

HRESULT IndexBuffer::GetDevice(IDirect3DDevice8** out) { return LinkedDevice(link_, out); }

HRESULT IndexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  if (data == nullptr || locked_ || !LockRange(data_.size(), offset, &size))
    return D3DERR_INVALIDCALL;
  locked_ = true;
  if ((flags & D3DLOCK_READONLY) == 0) {
    glStale = true;
    maxKnown_ = false;
  }
  *data = data_.data() + offset;
  return D3D_OK;
}

HRESULT IndexBuffer::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  glStale = true;  // also catches writes made after a draw inside the lock
  // A MaxIndex call inside the lock may have cached a value before the last writes.
  maxKnown_ = false;
  return D3D_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_INDEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = static_cast<UINT>(data_.size());
  return D3D_OK;
}

// ---- Surface --------------------------------------------------------------------------------

HRESULT Surface::GetDevice(IDirect3DDevice8** out) { return LinkedDevice(link_, out); }

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

// ---- Layout helpers -------------------------------------------------------------------------

FvfLayout DecodeFvf(DWORD fvf) {
  // Fields follow each other in the fixed FVF order, so offset is a running total: XYZ, a normal
  // and one 2-float coordinate set put the normal at 12, the coordinates at 24 and the size at 32.
  // Size and valid are set only at the end, so callers must check valid before using the layout.
  FvfLayout l;
  int offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW: offset = 16; l.rhw = true; break;
    case D3DFVF_XYZB1: case D3DFVF_XYZB2: case D3DFVF_XYZB3: case D3DFVF_XYZB4: case D3DFVF_XYZB5:
      l.blendFloats = static_cast<int>(((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZ) / 2);
      offset = 12 + 4 * l.blendFloats;
      break;
    default: return l;  // no position: nothing can be drawn
  }
  if (fvf & D3DFVF_NORMAL) { l.normalOffset = offset; offset += 12; }
  if (fvf & D3DFVF_PSIZE) { l.pointSizeOffset = offset; offset += 4; }
  if (fvf & D3DFVF_DIFFUSE) { l.diffuseOffset = offset; offset += 4; }
  if (fvf & D3DFVF_SPECULAR) { l.specularOffset = offset; offset += 4; }
  l.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  // The count field is four bits wide and can say up to 15, but Direct3D 8 has eight coordinate
  // sets at most.
  if (l.texCount > 8) return l;
  for (int i = 0; i < l.texCount; ++i) {
    static constexpr int kSizes[4] = {2, 3, 4, 1};
    // Each set has a two-bit size code from bit 16 up, and the codes are not in order of size: 0
    // means 2 floats, 1 means 3, 2 means 4 and 3 means 1.
    l.texSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
    l.texOffset[i] = offset;
    offset += 4 * l.texSize[i];
  }
  l.size = offset;
  l.valid = true;
  return l;
}

UINT VerticesFor(D3DPRIMITIVETYPE type, UINT count) {
  // Wide arithmetic: a huge count must be refused, not wrap to a small one.
  const uint64_t n = count;
  // Ten triangles take 30 vertices as a list and 12 as a strip or fan. An unknown type gives 0, as
  // does a result past 32 bits, such as a list of 2,000,000,000 triangles. A strip or fan with
  // count 0 still gives 1 or 2, so a zero result does not catch every empty draw.
  uint64_t vertices = 0;
  switch (type) {
    case D3DPT_POINTLIST: vertices = n; break;
    case D3DPT_LINELIST: vertices = n * 2; break;
    case D3DPT_LINESTRIP: vertices = n + 1; break;
    case D3DPT_TRIANGLELIST: vertices = n * 3; break;
    case D3DPT_TRIANGLESTRIP: case D3DPT_TRIANGLEFAN: vertices = n + 2; break;
  }
  return vertices > UINT32_MAX ? 0 : static_cast<UINT>(vertices);
}

UINT BytesPerTexel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: return 2;
    case D3DFMT_L8: case D3DFMT_A8: return 1;
    // A texture made in a format not listed here gets a pitch of 0 and levels without bytes.
    default: return 0;
  }
}

int TransformSlot(D3DTRANSFORMSTATETYPE type) {
  if (type == D3DTS_WORLD) return kTransformWorld;
  if (type == D3DTS_VIEW) return kTransformView;
  if (type == D3DTS_PROJECTION) return kTransformProjection;
  if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7)
    return kTransformTexture0 + static_cast<int>(type - D3DTS_TEXTURE0);
  // Other types, such as the further world matrices used for blending, have no slot; check for -1
  // before indexing with the result.
  return -1;
}

}  // namespace platform::d3d

namespace platform {

int64_t LiveTextureCount() { return d3d::g_liveTextures.load(std::memory_order_relaxed); }

int64_t TextureCpuBytes() { return d3d::g_cpuTexelBytes.load(std::memory_order_relaxed); }

// The fill may run much later, inside some LockRect, so whatever it captures must stay valid until
// then. A texture of another class cannot store it and is filled at once.
void FillTextureWhenNeeded(IDirect3DTexture8* texture, std::function<void(IDirect3DTexture8*)> fill) {
  if (texture == nullptr || !fill) return;
  if (auto* ours = dynamic_cast<d3d::Texture*>(texture)) {
    ours->FillLater(std::move(fill));
  } else {
    fill(texture);
  }
}

}  // namespace platform
