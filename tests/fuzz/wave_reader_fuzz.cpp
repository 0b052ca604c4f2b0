// Any bytes as a wave file.
#include <cstddef>
#include <cstdint>

#include "platform/sound/wave_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::WaveImage image;
  if (platform::ParseWave(data, size, &image)) {
    // What is accepted is whole frames of a format the mixer plays.
    const size_t block = image.format.channels * image.format.bitsPerSample / 8u;
    if (block == 0 || image.samples.empty() || image.samples.size() % block != 0 ||
        image.samples.size() > size) {
      __builtin_trap();
    }
  }
  return 0;
}
