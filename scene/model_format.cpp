/*
 * Converts between the packed bytes of a model file and ModelMesh values, and merges equal
 * triangle corners into an indexed list. Reading and writing pick a BlockLayout by tag and share
 * the same offset constants, so changing an offset moves both together. ReadModelMesh takes one
 * mesh at a time: it parses the header, walks to the requested block and checks each range before
 * using it. WriteModel fills one buffer per mesh and appends it to the file. WeldVertices works on
 * decoded vertices only. No state is kept between calls.
 */
#include "scene/model_format.h"

#include <algorithm>
#include <cstring>

namespace game {

namespace {

// Field offsets inside a mesh block; tag 251 shifts all but the size by 4.
struct BlockLayout {
  // Offsets count from the start of the block; the last three members are sizes. Nothing is
  // aligned: in tag 3839 the 48-byte name at 4 ends at 52, shortField ends at 54 and vertexFormat
  // starts there.
  size_t name, shortField, vertexFormat, vertexOffset, vertexCount, materialOffset, materialCount,
      world, scale, sphere, headerBytes, vertexBytes, materialBytes;
};

constexpr BlockLayout kLayout3839 = {4, 52, 54, 58, 62, 66, 70, 74, 138, 154, 158, 32, 132};
constexpr BlockLayout kLayout251 = {8, 56, 58, 62, 66, 70, 74, 78, 142, 158, 162, 40, 144};

// Material record offsets (shared by both tags; 251 adds the image fields).
constexpr size_t kMatName = 0, kMatDiffuse = 30, kMatAmbient = 46, kMatSpecular = 62,
                 kMatPower = 78, kMatBlend = 82, kMatFirst = 86, kMatTriangles = 90,
                 kMatTexture = 94, kMatTranslucent = 124, kMatShared = 128, kMatImageFlag = 132,
                 kMatImageWidth = 136, kMatImageHeight = 140, kMatImage = 144;
// WriteModel steps over a record as kMatImageFlag bytes plus, for tag 251, three more ints; these
// equalities keep its position in step with materialBytes.
static_assert(kLayout251.materialBytes == kMatImage, "a light map follows its material record");
static_assert(kLayout3839.materialBytes == kMatImageFlag,
              "tag 3839 materials end before the image fields");

// Works at any address and on any host byte order, because the value is built byte by byte. The
// casts come before the shifts since p[3] << 24 as a plain int could reach the sign bit.
int32_t GetInt(const uint8_t* p) {
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  int32_t out;
  std::memcpy(&out, &v, 4);
  return out;
}

int16_t GetShort(const uint8_t* p) {
  uint16_t v = uint16_t(p[0] | p[1] << 8);
  int16_t out;
  std::memcpy(&out, &v, 2);
  return out;
}

float GetFloat(const uint8_t* p) {
  int32_t i = GetInt(p);
  float f;
  std::memcpy(&f, &i, 4);
  return f;
}

// Text of a zero-padded field; a field without a terminator is refused.
bool GetText(const uint8_t* p, size_t bytes, std::string& out) {
  const void* end = std::memchr(p, 0, bytes);
  if (end == nullptr) return false;
  out.assign(reinterpret_cast<const char*>(p), static_cast<const uint8_t*>(end) - p);
  return true;
}

void PutInt(std::vector<uint8_t>& b, size_t at, int32_t v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(u >> (8 * i));
}

void PutFloat(std::vector<uint8_t>& b, size_t at, float f) {
  int32_t i;
  std::memcpy(&i, &f, 4);
  PutInt(b, at, i);
}

void PutText(std::vector<uint8_t>& b, size_t at, size_t bytes, const std::string& text) {
  // One byte is held back for the terminator: 40 characters in a 30-byte field become 29 and a
  // zero. GetText therefore finds an end in every field written here.
  size_t n = std::min(text.size(), bytes - 1);
  std::memcpy(&b[at], text.data(), n);
  std::memset(&b[at + n], 0, bytes - n);
}

// Range check in 64 bits so that no sum of file values can wrap.
bool Fits(uint64_t offset, uint64_t length, uint64_t size) {
  // The first test guards the subtraction, which would otherwise wrap. Offset 158 with length 96
  // in 250 bytes fails, because 96 exceeds 250 - 158 = 92.
  return offset <= size && length <= size - offset;
}

}  // namespace

void ModelMesh::SetName(const std::string& text) {
  std::memset(name, 0, sizeof(name));
  std::memcpy(name, text.data(), std::min(text.size(), sizeof(name) - 1));
}

// Passes both values on as they stand: an unknown tag or a negative count still returns true, and
// ReadModelMesh refuses them.
bool ReadModelHeader(const uint8_t* data, size_t size, int32_t& tag, int32_t& meshCount,
                     std::string& error) {
  if (data == nullptr || size < 8) {
    error = "model file shorter than its 8-byte header";
    return false;
  }
  tag = GetInt(data);
  meshCount = GetInt(data + 4);
  return true;
}

bool ReadModelMesh(const uint8_t* data, size_t size, int index, ModelMesh& out,
                   std::string& error) {
  int32_t tag = 0, meshCount = 0;
  if (!ReadModelHeader(data, size, tag, meshCount, error)) return false;
  if (tag != kModelTag3839 && tag != kModelTag251) {
    error = "model format " + std::to_string(tag) + " cannot be read";
    return false;
  }
  // A negative meshCount ends here too, since no index from 0 up lies below it.
  if (index < 0 || index >= meshCount) {
    error = "mesh " + std::to_string(index) + " not in the file";
    return false;
  }
  const BlockLayout& L = tag == kModelTag251 ? kLayout251 : kLayout3839;

  // Walk the block sizes to block `index`.
  uint64_t block = 8;
  for (int i = 0;; ++i) {
    if (!Fits(block, 4, size)) {
      error = "mesh block " + std::to_string(i) + " starts past the end of the file";
      return false;
    }
    int32_t blockSize = GetInt(data + block);
    // The minimum keeps the fixed header reads below in bounds and makes the walk advance on every
    // step. The signed comparison comes first, so a negative size never reaches the unsigned cast.
    if (blockSize < static_cast<int32_t>(L.headerBytes) ||
        !Fits(block, uint64_t(blockSize), size)) {
      error = "mesh block " + std::to_string(i) + " has a bad size";
      return false;
    }
    if (i == index) break;
    block += uint64_t(blockSize);
  }
  const uint8_t* b = data + block;
  // Later ranges are tested against this block's size, not the file's, so offsets counted from the
  // block start cannot reach into the next mesh.
  const uint64_t blockSize = uint64_t(GetInt(b));

  std::memcpy(out.name, b + L.name, kMeshNameBytes);
  out.name[kMeshNameBytes - 1] = '\0';
  out.shortField = GetShort(b + L.shortField);
  out.vertexFormat = GetInt(b + L.vertexFormat);
  for (int k = 0; k < 16; ++k) out.world[k] = GetFloat(b + L.world + 4 * k);
  for (int k = 0; k < 3; ++k) out.scale[k] = GetFloat(b + L.scale + 4 * k);
  out.sphere = GetInt(b + L.sphere);

  int32_t vertexOffset = GetInt(b + L.vertexOffset);
  int32_t vertexCount = GetInt(b + L.vertexCount);
  int32_t materialOffset = GetInt(b + L.materialOffset);
  int32_t materialCount = GetInt(b + L.materialCount);
  if (vertexCount < 0 || vertexOffset < 0 || materialCount < 0 || materialOffset < 0) {
    error = "negative count or offset in mesh block";
    return false;
  }
  // The division drops an incomplete triangle: 100 vertices give 33 triangles and 99 corners. The
  // range check below still uses the full vertexCount, so the dropped vertices must lie inside the
  // block as well.
  int32_t triangles = vertexCount / 3;
  if (triangles * 3 > kMaxMeshCorners) {
    error = "mesh has too many vertices";
    return false;
  }
  if (!Fits(uint64_t(vertexOffset), uint64_t(vertexCount) * L.vertexBytes, blockSize)) {
    error = "vertex data runs past the mesh block";
    return false;
  }
  out.vertices.resize(size_t(triangles) * 3);
  for (size_t k = 0; k < out.vertices.size(); ++k) {
    const uint8_t* v = b + vertexOffset + k * L.vertexBytes;
    ModelVertex& o = out.vertices[k];
    o.x = GetFloat(v);
    o.y = GetFloat(v + 4);
    o.z = GetFloat(v + 8);
    o.nx = GetFloat(v + 12);
    o.ny = GetFloat(v + 16);
    o.nz = GetFloat(v + 20);
    o.u = GetFloat(v + 24);
    o.v = GetFloat(v + 28);
    if (tag == kModelTag251) {
      o.u2 = GetFloat(v + 32);
      o.v2 = GetFloat(v + 36);
    } else {
      // Needed although the defaults are 0, because resize keeps old vertices when the caller
      // reuses out.
      o.u2 = o.v2 = 0;
    }
  }

  out.materials.clear();
  // Records of tag 251 vary in length, so m runs along them instead of being computed from k.
  // After a record with a 2 x 2 light map the next one starts 144 + 16 = 160 bytes on.
  uint64_t m = uint64_t(materialOffset);
  for (int32_t k = 0; k < materialCount; ++k) {
    if (!Fits(m, L.materialBytes, blockSize)) {
      error = "material " + std::to_string(k) + " runs past the mesh block";
      return false;
    }
    const uint8_t* r = b + m;
    ModelMaterial mat;
    if (!GetText(r + kMatName, kMaterialNameBytes, mat.name) ||
        !GetText(r + kMatTexture, kTextureNameBytes, mat.texture)) {
      error = "material " + std::to_string(k) + " has a name without a terminator";
      return false;
    }
    for (int c = 0; c < 4; ++c) {
      mat.diffuse[c] = GetFloat(r + kMatDiffuse + 4 * c);
      mat.ambient[c] = GetFloat(r + kMatAmbient + 4 * c);
      mat.specular[c] = GetFloat(r + kMatSpecular + 4 * c);
    }
    mat.power = GetFloat(r + kMatPower);
    mat.blendKind = GetInt(r + kMatBlend);
    mat.firstIndex = GetInt(r + kMatFirst);
    mat.triangleCount = GetInt(r + kMatTriangles);
    // Summed in 64 bits because three times a 32-bit count can overflow. With 99 corners,
    // firstIndex 90 and 3 triangles end at 99 and pass; 4 triangles end at 102 and fail.
    if (mat.firstIndex < 0 || mat.triangleCount < 0 ||
        int64_t(mat.firstIndex) + 3 * int64_t(mat.triangleCount) > int64_t(triangles) * 3) {
      error = "material " + std::to_string(k) + " covers triangles the mesh does not have";
      return false;
    }
    if (!mat.texture.empty()) {
      mat.translucent = GetInt(r + kMatTranslucent);
      mat.shared = GetInt(r + kMatShared);
    } else {
      mat.translucent = 0;
      mat.shared = 1;
    }
    m += L.materialBytes;
    // The tag is tested first because a 3839 record ends at byte 132: the flag's position would
    // already belong to the next data or lie outside the buffer.
    if (tag == kModelTag251 && GetInt(r + kMatImageFlag) != 0) {
      int32_t w = GetInt(r + kMatImageWidth), h = GetInt(r + kMatImageHeight);
      if (w <= 0 || h <= 0 || w > kMaxLightMapSide || h > kMaxLightMapSide) {
        error = "material " + std::to_string(k) + " has a bad light-map size";
        return false;
      }
      uint64_t bytes = uint64_t(w) * uint64_t(h) * 4;
      if (!Fits(m, bytes, blockSize)) {
        error = "light map of material " + std::to_string(k) + " runs past the mesh block";
        return false;
      }
      mat.imageWidth = w;
      mat.imageHeight = h;
      mat.image.assign(b + m, b + m + bytes);
      m += bytes;
    }
    out.materials.push_back(std::move(mat));
  }
  return true;
}

// Gives each corner the number of its first bit-equal vertex: corners A B C A C D become vertices
// A B C D and indices 0 1 2 0 2 3. Indices keep the corner order, so a material's firstIndex and
// triangleCount still apply. corners must not be out.vertices, which is cleared before corners is
// read.
void WeldVertices(const std::vector<ModelVertex>& corners, WeldedVertices& out) {
  out.vertices.clear();
  out.indices.clear();
  out.indices.reserve(corners.size());
  // Open addressing over vertex numbers; the table stays at most half full.
  size_t slots = 16;
  while (slots < corners.size() * 2) slots *= 2;
  constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  // For 99 corners this is 256 slots. The free slots are what ends the probe loop below, and the
  // power of two lets a mask replace the remainder.
  std::vector<uint32_t> table(slots, kEmpty);
  // Hashes raw bits to agree with the memcmp below, so 0.0 and -0.0 count as different. The shift
  // folds high bits down, because the mask uses just the low ones.
  auto hash = [](const ModelVertex& v) {
    uint32_t w[10];
    std::memcpy(w, &v, sizeof(w));
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint32_t x : w) {
      h ^= x;
      h *= 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    return static_cast<size_t>(h);
  };
  for (const ModelVertex& c : corners) {
    size_t at = hash(c) & (slots - 1);
    while (table[at] != kEmpty &&
           std::memcmp(&out.vertices[table[at]], &c, sizeof(ModelVertex)) != 0)
      at = (at + 1) & (slots - 1);
    if (table[at] == kEmpty) {
      table[at] = static_cast<uint32_t>(out.vertices.size());
      out.vertices.push_back(c);
    }
    out.indices.push_back(table[at]);
  }
}

std::vector<uint8_t> WriteModel(const std::vector<ModelMesh>& meshes, int32_t tag) {
  const BlockLayout& L = tag == kModelTag251 ? kLayout251 : kLayout3839;
  std::vector<uint8_t> file(8, 0);
  PutInt(file, 0, tag);
  PutInt(file, 4, static_cast<int32_t>(meshes.size()));
  for (const ModelMesh& mesh : meshes) {
    size_t vertexBytes = mesh.vertices.size() * L.vertexBytes;
    size_t materialBytes = 0;
    for (const ModelMaterial& mat : mesh.materials) {
      materialBytes += L.materialBytes;
      // Counted as stored, while ReadModelMesh derives the length from width x height x 4; the two
      // must agree for the next record to be found.
      if (tag == kModelTag251 && !mat.image.empty()) materialBytes += mat.image.size();
    }
    size_t blockSize = L.headerBytes + vertexBytes + materialBytes;
    // The zero fill covers bytes that no field claims, such as 4 to 7 in tag 251. In tag 3839,
    // three vertices and one material make 158 + 96 + 132 = 386 bytes.
    std::vector<uint8_t> b(blockSize, 0);
    PutInt(b, 0, static_cast<int32_t>(blockSize));
    std::memcpy(&b[L.name], mesh.name, kMeshNameBytes);
    b[L.name + kMeshNameBytes - 1] = 0;
    b[L.shortField] = uint8_t(uint16_t(mesh.shortField) & 0xFF);
    b[L.shortField + 1] = uint8_t(uint16_t(mesh.shortField) >> 8);
    PutInt(b, L.vertexFormat, mesh.vertexFormat);
    PutInt(b, L.vertexOffset, static_cast<int32_t>(L.headerBytes));
    PutInt(b, L.vertexCount, static_cast<int32_t>(mesh.vertices.size()));
    PutInt(b, L.materialOffset, static_cast<int32_t>(L.headerBytes + vertexBytes));
    PutInt(b, L.materialCount, static_cast<int32_t>(mesh.materials.size()));
    for (int k = 0; k < 16; ++k) PutFloat(b, L.world + 4 * k, mesh.world[k]);
    for (int k = 0; k < 3; ++k) PutFloat(b, L.scale + 4 * k, mesh.scale[k]);
    PutInt(b, L.sphere, mesh.sphere);

    size_t at = L.headerBytes;
    for (const ModelVertex& v : mesh.vertices) {
      const float f[10] = {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, v.u2, v.v2};
      // Tag 3839 takes the first 8 floats, so u2 and v2 must stay last in f.
      for (size_t k = 0; k < L.vertexBytes / 4; ++k) PutFloat(b, at + 4 * k, f[k]);
      at += L.vertexBytes;
    }
    for (const ModelMaterial& mat : mesh.materials) {
      PutText(b, at + kMatName, kMaterialNameBytes, mat.name);
      for (int c = 0; c < 4; ++c) {
        PutFloat(b, at + kMatDiffuse + 4 * c, mat.diffuse[c]);
        PutFloat(b, at + kMatAmbient + 4 * c, mat.ambient[c]);
        PutFloat(b, at + kMatSpecular + 4 * c, mat.specular[c]);
      }
      PutFloat(b, at + kMatPower, mat.power);
      PutInt(b, at + kMatBlend, mat.blendKind);
      PutInt(b, at + kMatFirst, mat.firstIndex);
      PutInt(b, at + kMatTriangles, mat.triangleCount);
      PutText(b, at + kMatTexture, kTextureNameBytes, mat.texture);
      PutInt(b, at + kMatTranslucent, mat.translucent);
      PutInt(b, at + kMatShared, mat.shared);
      // A 3839 record is complete here; tag 251 adds three ints, 132 + 12 = 144, before any
      // pixels.
      at += kMatImageFlag;
      if (tag == kModelTag251) {
        bool image = !mat.image.empty();
        PutInt(b, at, image ? 1 : 0);
        PutInt(b, at + 4, image ? mat.imageWidth : 0);
        PutInt(b, at + 8, image ? mat.imageHeight : 0);
        at += 12;
        if (image) {
          std::memcpy(&b[at], mat.image.data(), mat.image.size());
          at += mat.image.size();
        }
      }
    }
    file.insert(file.end(), b.begin(), b.end());
  }
  return file;
}

}  // namespace game
