#pragma once
// The 3D device interface the game draws with: the operations, records and
// numbers of a Direct3D 8 device, implemented over OpenGL 2.1 fixed function
// (platform/d3d8/device.h creates one). All calls that draw or create GL
// objects belong on the main thread; Lock/Unlock and Set* only touch CPU
// copies and state, which the next draw on the main thread sends to GL.

#include "platform/com/com.h"
#include "platform/d3d8/d3d8types.h"

class IDirect3DDevice8;

// ---- Resources ------------------------------------------------------------------

// Common base of textures; SetTexture takes it.
class IDirect3DBaseTexture8 : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice8** out) = 0;
  virtual DWORD GetLevelCount() = 0;
};

// A 2D texture with its mip levels. LockRect gives a CPU copy (rows of Pitch
// bytes, format as created) and UnlockRect marks the level for upload at the
// next draw that uses it. A managed texture lets that copy go once GL has the
// level and reads it back from GL at its next lock (on the drawing thread only).
class IDirect3DTexture8 : public IDirect3DBaseTexture8 {
 public:
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  // rect null locks the whole level.
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
};

// A surface: here only the depth-stencil surface, for its size and format.
class IDirect3DSurface8 : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice8** out) = 0;
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
};

// Vertex data laid out by its flexible vertex format code.
class IDirect3DVertexBuffer8 : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice8** out) = 0;
  // size 0 with offset 0 locks the whole buffer; a range past the end fails.
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

// 16- or 32-bit indices (D3DFMT_INDEX16 / D3DFMT_INDEX32).
class IDirect3DIndexBuffer8 : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice8** out) = 0;
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

// ---- Device -----------------------------------------------------------------------

namespace platform { struct ScreenImage; }

class IDirect3DDevice8 : public IUnknown {
 public:
  // D3D_OK while the device can draw; D3DERR_DEVICELOST while its full-screen
  // window is minimised; D3DERR_DEVICENOTRESET once it is back (the owner
  // then re-creates the device).
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
  // The mode the device was created with (its back buffer size).
  virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
  // The depth-stencil surface (D3DFMT_D24S8, back buffer size); AddRefs it.
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) = 0;

  // levels 0 makes the full mip chain. Formats: A8R8G8B8, X8R8G8B8,
  // A4R4G4B4, R5G6B5, X1R5G5B5, A1R5G5B5, L8, A8.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) = 0;
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer8** buffer) = 0;
  virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer8** buffer) = 0;

  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // Shows the back buffer; all arguments must be null (whole buffer, own window).
  virtual HRESULT Present(const RECT* source, const RECT* dest, HWND override,
                          const void* dirtyRegion) = 0;
  // count/rects: the rectangles to clear (0/null: the whole viewport).
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour,
                        float z, DWORD stencil) = 0;

  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL8* material) = 0;
  virtual HRESULT GetMaterial(D3DMATERIAL8* material) = 0;
  // Lights 0..7.
  virtual HRESULT SetLight(DWORD index, const D3DLIGHT8* light) = 0;
  virtual HRESULT GetLight(DWORD index, D3DLIGHT8* light) = 0;
  virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
  virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;

  // State blocks are numbered tokens (never 0). While recording, the Set*
  // calls go into the block only.
  virtual HRESULT BeginStateBlock() = 0;
  virtual HRESULT EndStateBlock(DWORD* token) = 0;
  virtual HRESULT ApplyStateBlock(DWORD token) = 0;
  // Refreshes the block's values from the device (the states it holds only).
  virtual HRESULT CaptureStateBlock(DWORD token) = 0;
  virtual HRESULT DeleteStateBlock(DWORD token) = 0;
  virtual HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) = 0;

  // Stages 0..7; AddRefs the returned texture (null when none).
  virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;

  // primitiveCount counts triangles or lines, not vertices.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                       UINT startIndex, UINT primitiveCount) = 0;
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                  UINT stride) = 0;
  virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                         UINT primitiveCount, const void* indices,
                                         D3DFORMAT indexFormat, const void* vertices,
                                         UINT stride) = 0;

  // The vertex format: a flexible vertex format code (D3DFVF_* bits).
  virtual HRESULT SetVertexShader(DWORD fvf) = 0;
  virtual HRESULT GetVertexShader(DWORD* fvf) = 0;
  // Only 0 (fixed function) is accepted.
  virtual HRESULT SetPixelShader(DWORD handle) = 0;
  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) = 0;

  // Not of the original interface: copies the back buffer (what is drawn
  // since the last Present) into an RGBA image, top row first.
  virtual HRESULT CaptureBackBuffer(platform::ScreenImage* image) = 0;
};

using LPDIRECT3DDEVICE8 = IDirect3DDevice8*;
using LPDIRECT3DTEXTURE8 = IDirect3DTexture8*;
using LPDIRECT3DVERTEXBUFFER8 = IDirect3DVertexBuffer8*;
using LPDIRECT3DINDEXBUFFER8 = IDirect3DIndexBuffer8*;
using LPDIRECT3DSURFACE8 = IDirect3DSurface8*;
using LPDIRECT3DBASETEXTURE8 = IDirect3DBaseTexture8*;
