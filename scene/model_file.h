#pragma once
// Model files and meshes: a ModelFile reads one model file whole and turns
// its mesh blocks into Meshes (vertex and index buffers, world matrix and
// materials with their textures). Textures named in a model are looked up
// along the search folders and loaded through the file's TextureManager.

#include <cstdint>
#include <string>
#include <vector>

#include "scene/model_format.h"
#include "scene/texture_manager.h"
#include "platform/d3d8/d3dx8.h"

namespace game {

// Where refusals of bad model files are reported; stderr until set.
using SceneLogSink = void (*)(const char* text);
void SetSceneLog(SceneLogSink sink);
void SceneLog(const std::string& text);

class MeshMaterial {
 public:
  MeshMaterial();
  MeshMaterial(const MeshMaterial&) = delete;
  MeshMaterial& operator=(const MeshMaterial&) = delete;
  ~MeshMaterial();

  int firstIndex = 0;
  int indexCount = 0;  // three times the triangle count
  // Box round the material's corners in the mesh's own space; without one
  // the material is always drawn.
  bool hasBox = false;
  D3DXVECTOR3 boxMin{0, 0, 0}, boxMax{0, 0, 0};
  int translucent = 0;
  int blendKind = kBlendPlain;
  D3DMATERIAL8 material{};
  TextureHandle texture;
  IDirect3DTexture8* lightMap = nullptr;  // owned
  char textureName[kTextureNameBytes] = {};
  char materialName[kMaterialNameBytes] = {};
  int shared = 1;
};

// A coarser form of a mesh over the same materials, with buffers of its own,
// drawn in the mesh's place when the mesh is small on screen.
struct MeshDetail {
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;  // owned
  IDirect3DIndexBuffer8* indexBuffer = nullptr;    // owned
  int vertexCount = 0;
  std::vector<int> firstIndex;  // per material of the mesh
  std::vector<int> indexCount;
  // How far its facets sink below the mesh's ball (model units).
  float error = 0;
};

class Mesh {
 public:
  static constexpr DWORD kVertexFormat = 0x212;  // XYZ | NORMAL | TEX2
  static constexpr UINT kVertexStride = 40;

  Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  virtual void Render(int pass);
  virtual ~Mesh();

  // Centre of the bounding box turned by the world rotation; radius of the
  // box's half diagonal (divided by sqrt 3 for a ball). Null outputs are skipped.
  void GetBounds(D3DXVECTOR3* centre, float* radius) const;
  // Translation row, third row and second row (both normalised) of the world matrix.
  void GetPlacement(D3DXVECTOR3* position, D3DXVECTOR3* direction, D3DXVECTOR3* up) const;
  // World = scale x look-at(position, direction, up'); nulls keep position or
  // direction, a null up is (0, 1, 0).
  void SetPlacement(const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                    const D3DXVECTOR3* up);
  // World = rotation about y by the angle (radians) x world.
  void Rotate(float angle);
  // Replaces the colours and power of material `index`.
  void SetMaterial(int index, const D3DMATERIAL8* material);
  // Frees buffers and materials.
  void Release();
  // Frees the coarser forms.
  void ReleaseDetails();
  // Positions of every triangle's three corners, in index order, read back
  // through the index buffer (the vertices are shared); empty without buffers.
  std::vector<D3DXVECTOR3> TriangleCorners() const;
  // Sets `detail` to the coarsest form whose facets stay within `tolerance`
  // pixels of the ball's outline, under the view and projection on a viewport
  // `height` pixels tall; the mesh itself (0) when none does.
  void ChooseDetail(const D3DXMATRIX& view, const D3DXMATRIX& projection, float height,
                    float tolerance = 1.0f);

  IDirect3DDevice8* device = nullptr;
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  IDirect3DIndexBuffer8* indexBuffer = nullptr;
  UINT vertexStride = kVertexStride;
  DWORD vertexFormat = kVertexFormat;
  int triangleCount = 0;
  int vertexCount = 0;  // distinct vertices in the vertex buffer
  int materialCount = 0;
  D3DXMATRIX world;
  float scale[3] = {1, 1, 1};
  D3DXVECTOR3 boundsMax;
  D3DXVECTOR3 boundsMin;
  float boundingRadius = 0;
  int sphere = 0;
  char name[kMeshNameBytes] = {};
  int16_t shortField = 0;
  MeshMaterial* materials = nullptr;  // owned array of materialCount
  std::vector<MeshDetail> details;     // coarser forms, finest first
  int detail = 0;                      // what Render draws: 0 the mesh, k details[k - 1]
};

class ModelFile {
 public:
  static constexpr int kMaxSearchPaths = 20;
  // Model files larger than this are refused rather than read whole.
  static constexpr uintmax_t kMaxModelBytes = 256u * 1024u * 1024u;

  ModelFile() = default;
  ModelFile(const ModelFile&) = delete;
  ModelFile& operator=(const ModelFile&) = delete;
  virtual ~ModelFile();

  // Binds the device and starts a fresh TextureManager; false for no device.
  bool SetDevice(IDirect3DDevice8* device);
  // Adds a texture/model folder (at most 20; empty ignored). Relative folders
  // are made absolute from the current folder; a trailing separator is dropped.
  void AddSearchPath(const char* folder);
  // The file as named, else the first search folder that has it.
  bool Resolve(const char* name, std::string* fullPath) const;
  // Reads the whole file; true whenever it was read, whatever its tag.
  bool Load(const char* name);
  // Builds mesh `index` of the loaded file into `mesh`. False (and a log line
  // for a bad file) without a device, for an unreadable tag, an index out of
  // range, a corrupt block or a failed buffer or texture creation.
  bool ParseMesh(Mesh* mesh, int index);
  // Adds mesh `index` of the loaded file to a parsed ball mesh (sphere flag 1)
  // as a coarser form of it. It must have the mesh's material count; its world
  // matrix and its materials' colours and textures are not used. False (and a
  // log line) otherwise, or for a corrupt block or a failed buffer creation.
  bool ParseDetail(Mesh* mesh, int index);

  // 0 nothing loaded, 1 an unknown tag, else the tag.
  int Format() const { return format_; }
  int MeshCount() const;
  TextureManager* Textures() { return textures_; }
  int SearchPathCount() const { return pathCount_; }
  const std::string& SearchPath(int i) const { return paths_[i]; }
  const std::string& LastError() const { return lastError_; }

 private:
  bool Refuse(const std::string& why);
  // Shared vertex and index buffers of a triangle list; widens the bounds.
  bool BuildBuffers(const std::vector<ModelVertex>& corners, IDirect3DVertexBuffer8** vertexBuffer,
                    IDirect3DIndexBuffer8** indexBuffer, int* vertexCount, D3DXVECTOR3* boundsMin,
                    D3DXVECTOR3* boundsMax);

  int format_ = 0;
  std::vector<uint8_t> buffer_;
  std::string paths_[kMaxSearchPaths];
  int pathCount_ = 0;
  TextureManager* textures_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  std::string loadedName_;
  std::string lastError_;
};

}  // namespace game
