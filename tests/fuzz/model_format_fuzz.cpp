// Any bytes as a model file: the header, then every mesh block it claims.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/scene/model_format.h"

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
  }
  return 0;
}
