// Any bytes as a model file: the header, then every mesh block it claims.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "scene/model_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t tag = 0;
  int32_t meshCount = 0;
  std::string error;
  if (!game::ReadModelHeader(data, size, tag, meshCount, error)) {
    return 0;
  }
  // A mesh the reader accepts must be decodable from the bytes it covers,
  // so a large claimed count ends at the first bad block.
  for (int i = 0; i < meshCount && i < 64; ++i) {
    game::ModelMesh mesh;
    if (!game::ReadModelMesh(data, size, i, mesh, error)) {
      break;
    }
    // Sharing the vertices keeps one index per corner, each naming an equal vertex.
    game::WeldedVertices welded;
    game::WeldVertices(mesh.vertices, welded);
    if (welded.indices.size() != mesh.vertices.size() || welded.vertices.size() > mesh.vertices.size())
      __builtin_trap();
    for (size_t k = 0; k < welded.indices.size(); ++k)
      if (welded.indices[k] >= welded.vertices.size() ||
          std::memcmp(&welded.vertices[welded.indices[k]], &mesh.vertices[k], sizeof(game::ModelVertex)) != 0)
        __builtin_trap();
  }
  return 0;
}
