// Any bytes as a JPEG file, decoded as the texture loader and the launcher
// decode them: a limit on the size, and for the launcher scaled decoding.
#include <cstddef>
#include <cstdint>

#include "platform/picture/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::JpegPicture picture;
  int width = 0, height = 0, channels = 0;
  platform::ReadJpegHeader(data, size, &width, &height, &channels);
  platform::JpegLimits texture{2048, false};
  if (platform::DecodeJpeg(data, size, texture, &picture)) {
    if (picture.pixels.size() !=
        static_cast<size_t>(picture.width) * picture.height * picture.channels) {
      __builtin_trap();
    }
  }
  platform::JpegLimits splash{1024, true};
  platform::DecodeJpeg(data, size, splash, &picture);
  return 0;
}
