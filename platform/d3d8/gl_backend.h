#pragma once
// The GL side of the device: turns the device state into OpenGL 2.1 fixed
// function state at each draw. Main thread only.
//
// Every GL state change makes the driver validate again (lights and material
// rebuild its fixed-function program), so the backend keeps a record of what
// it last gave GL and sends only what differs. The record is emptied wherever
// GL may have changed behind it: another device drew into the context, GL
// objects were deleted, or a read-back.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/d3d8/device_impl.h"

namespace platform::d3d {

// Where a draw's vertices and indices are: always a CPU copy, and the buffer
// objects they came from for the non-UP draws.
struct DrawSource {
  const uint8_t* vertices = nullptr;  // the first vertex
  UINT stride = 0;
  UINT span = 0;                      // vertices readable from `vertices`
  VertexBuffer* vertexBuffer = nullptr;
  size_t vertexOffset = 0;            // bytes from the buffer's start to `vertices`
  const void* indices = nullptr;      // null: consecutive vertices
  D3DFORMAT indexFormat = D3DFMT_INDEX16;
  IndexBuffer* indexBuffer = nullptr;
  size_t indexOffset = 0;             // bytes from the buffer's start to `indices`
};

class GlBackend {
 public:
  explicit GlBackend(Device& device);
  ~GlBackend();
  bool Init();
  bool WindowMinimised() const;
  UINT MaxTextureSize() const { return static_cast<UINT>(maxTexture_); }
  UINT TextureUnits() const { return static_cast<UINT>(units_); }

  void Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
             DWORD stencil);
  void Draw(const FvfLayout& layout, D3DPRIMITIVETYPE type, UINT count, const DrawSource& source);
  void Present();
  void Finish();
  bool Capture(ScreenImage* image);

  // Empties the record: the next draw sends every state again.
  void Forget();

 private:
  // Capabilities switched with glEnable/glDisable outside the texture units.
  enum Cap {
    kDepthTest, kAlphaTest, kBlend, kCullFace, kDither, kStencilTest, kFog, kLighting,
    kColorMaterial, kNormalize, kScissorTest, kLight0, kCapCount = kLight0 + kLights
  };
  enum Array { kVertexArray, kNormalArray, kColourArray, kArrayCount };

  struct Pointer {
    unsigned buffer;
    const void* at;
    int size;
    unsigned type;
    int stride;
    bool operator==(const Pointer&) const = default;
  };

  // What one texture unit was last given.
  struct Unit {
    std::optional<bool> texturing, coordArray;
    std::optional<unsigned> bound;
    std::optional<std::array<DWORD, 9>> combiner;  // ops, arguments, factor
    std::optional<DWORD> texGen;
    std::optional<std::array<float, 16>> matrix;
    std::optional<Pointer> coords;
  };

  // Everything the backend sends only when it changes.
  struct Record {
    std::array<int8_t, kCapCount> cap;  // -1 unknown
    std::array<int8_t, kArrayCount> array;
    std::optional<int> activeUnit, clientUnit;
    std::optional<unsigned> arrayBuffer, elementBuffer;
    std::optional<Pointer> vertex, normal, colour;
    std::optional<unsigned> depthFunc, cullFace, polygonMode, shadeModel, blendEquation;
    std::optional<bool> depthMask;
    std::optional<std::array<unsigned, 2>> blendFunc;
    std::optional<std::pair<unsigned, float>> alphaFunc;
    std::optional<std::array<unsigned, 3>> stencilFunc, stencilOp;
    std::optional<unsigned> stencilMask;
    std::optional<std::array<bool, 4>> colourMask;
    std::optional<std::array<DWORD, 6>> fog;
    std::optional<float> pointSize;
    std::optional<std::array<int, 4>> viewport;
    std::optional<std::array<float, 2>> depthRange;
    std::optional<std::array<float, 17>> projection;  // [16] tells screen-pixel boxes apart
    std::optional<std::array<float, 33>> modelview;   // view, world, [32] screen pixels
    std::optional<std::array<DWORD, 3>> lightModel;
    std::optional<std::array<uint8_t, sizeof(D3DXMATRIX) + kLights * (sizeof(D3DLIGHT8) + 1)>>
        lights;
    std::optional<std::array<uint8_t, sizeof(D3DMATERIAL8) + 8>> material;  // with tracking
    std::array<Unit, kStages> units;
  };

  void Scale(float* sx, float* sy) const;
  void ApplyRenderStates();
  void ApplyTransformsAndLighting(const FvfLayout& layout);
  void ApplyStages(const FvfLayout& layout, const DrawSource& source);
  void ApplyArrays(const FvfLayout& layout, const DrawSource& source);
  // The first vertex as the array pointers give it for the bound buffer.
  const uint8_t* ArrayBase(const DrawSource& source) const;
  void BindTexture(Unit& unit, Texture* texture, const std::array<DWORD, D3DTSS_COUNT>& stage);
  // Uploads a buffer's CPU copy when it changed; its GL name (0 without one).
  unsigned VertexBufferName(VertexBuffer* buffer);
  unsigned IndexBufferName(IndexBuffer* buffer);

  // Cached GL setters.
  void SetCap(Cap cap, bool on);
  void SetArray(Array array, bool on);
  void SetActiveUnit(int unit);
  void SetClientUnit(int unit);
  void BindArrayBuffer(unsigned name);
  void BindElementBuffer(unsigned name);
  void SetDepthMask(bool on);
  void SetStencilMask(unsigned mask);
  void SetColourMask(const std::array<bool, 4>& mask);
  // Checks this backend still owns the record: another device drawing into
  // the context, or GL objects deleted, empty it.
  void CheckRecord();

  Device& device_;
  uint64_t serial_;
  unsigned white_ = 0;
  int maxTexture_ = 2048;
  int units_ = 2;
  bool bgraArrays_ = false;  // colours read as B, G, R, A by GL itself
  bool fences_ = false;      // GL can tell when a frame's drawing is done
  void* lastFrame_ = nullptr;  // fence after the last presented frame
  uint64_t deletesSeen_ = 0;
  Record sent_;
  std::vector<uint8_t> colours_;
};

}  // namespace platform::d3d
