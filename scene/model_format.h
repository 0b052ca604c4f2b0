#pragma once
// The game's model file format, as plain data: decoding one mesh block with
// every count and offset checked against the buffer, and encoding whole
// files. No graphics here, so the asset generator can build it directly.
//
// Layout (little-endian, packed): int tag, int mesh count, then mesh blocks,
// each starting with its own byte size. Tag 3839 has 32-byte vertices and
// 132-byte materials; tag 251 has 4 more header bytes, 40-byte vertices and
// materials that may embed an A8R8G8B8 light-map image.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

// Format tags.
constexpr int32_t kModelTag251 = 251;    // readable, light maps and two UV sets
constexpr int32_t kModelTag3839 = 3839;  // readable, one UV set
constexpr int32_t kModelTag2798 = 2798;  // known, not readable
constexpr int32_t kModelTag3086 = 3086;  // known, not readable

// Material blend kinds.
constexpr int32_t kBlendPlain = 0;          // texture x diffuse
constexpr int32_t kBlendUntextured = 3;     // material colour only
constexpr int32_t kBlendMaterialAlpha = 4;  // texture with the material's alpha

// Fixed field sizes.
constexpr size_t kMeshNameBytes = 48;
constexpr size_t kMaterialNameBytes = 30;
constexpr size_t kTextureNameBytes = 30;

// Largest light-map side accepted from a file; larger is refused as corrupt.
constexpr int32_t kMaxLightMapSide = 4096;
// The most vertices 16-bit indices reach; a mesh with more distinct
// vertices is drawn with 32-bit indices.
constexpr int32_t kMaxMeshVertices = 65536;
// Largest vertex count (three per triangle) a mesh block may claim.
constexpr int32_t kMaxMeshCorners = 3 << 20;

struct ModelVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  float u = 0, v = 0;
  float u2 = 0, v2 = 0;  // second set; 0 in tag 3839
};

static_assert(sizeof(ModelVertex) == 40, "vertices compare and hash as ten packed floats");

struct ModelMaterial {
  std::string name;  // at most 29 bytes are stored
  float diffuse[4] = {1, 1, 1, 1};
  float ambient[4] = {1, 1, 1, 1};
  float specular[4] = {0, 0, 0, 1};
  float power = 100;
  int32_t blendKind = kBlendPlain;
  int32_t firstIndex = 0;  // into the mesh's index list (= vertex list)
  int32_t triangleCount = 0;
  std::string texture;      // empty: no texture; at most 29 bytes
  int32_t translucent = 0;  // only meaningful with a texture
  int32_t shared = 1;       // only meaningful with a texture
  // Tag 251 only: embedded light map, rows of width x 4 bytes (A8R8G8B8).
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  std::vector<uint8_t> image;
};

struct ModelMesh {
  char name[kMeshNameBytes] = {};
  int16_t shortField = 0;
  int32_t vertexFormat = 0x212;
  float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float scale[3] = {1, 1, 1};
  int32_t sphere = 0;
  std::vector<ModelVertex> vertices;  // every three form a triangle
  std::vector<ModelMaterial> materials;

  void SetName(const std::string& text);
};

// Reads the tag and mesh count; false (with a reason) for fewer than 8 bytes.
bool ReadModelHeader(const uint8_t* data, size_t size, int32_t& tag, int32_t& meshCount,
                     std::string& error);

// Decodes mesh block `index` of a tag 251 or 3839 file. Every size, count and
// offset is checked against the buffer; on any fault it returns false with a
// reason and `out` is unspecified. A vertex count that is not a multiple of
// three loses its last one or two vertices. Material ranges must lie within
// the mesh's triangles.
bool ReadModelMesh(const uint8_t* data, size_t size, int index, ModelMesh& out, std::string& error);

// A triangle list with its equal corners (all ten fields bit-equal) shared:
// the distinct vertices in order of first use, and one index per corner.
struct WeldedVertices {
  std::vector<ModelVertex> vertices;
  std::vector<uint32_t> indices;
};
void WeldVertices(const std::vector<ModelVertex>& corners, WeldedVertices& out);

// Encodes meshes as a whole file with the tag (251 or 3839). Names and texture
// names are cut to fit their fields. Tag 3839 drops the second UV set and light maps.
std::vector<uint8_t> WriteModel(const std::vector<ModelMesh>& meshes, int32_t tag);

}  // namespace game
