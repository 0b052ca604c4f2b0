// Any bytes as an MP3 image, decoded to the end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "outside/wexlor/decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wexlor::Decoder decoder;
  std::vector<uint8_t> block;
  if (!decoder.OpenMemory(data, size) || !decoder.Start(&block, 4608)) return 0;
  const int frameBytes = decoder.Format().BlockBytes();
  if (frameBytes <= 0 || block.empty() || block.size() % frameBytes != 0) __builtin_trap();
  block.resize(4608);
  // Bounded: a decoder that never reports the end is a finding too.
  for (int i = 0; i < 100000; ++i) {
    size_t got = 0;
    const bool ended = decoder.ReadBlock(block, &got);
    if (got > block.size() || got % frameBytes != 0) __builtin_trap();
    if (ended) return 0;
    if (i == 50) decoder.Rewind();
  }
  __builtin_trap();
}
