#pragma once
// The JPEG library of the launcher: a properties record filled in two reads,
// first the picture's parameters, then the whole picture into the caller's
// buffer. Decoding is done by the shared platform decoder.

#include <cstddef>
#include <cstdint>

namespace ijl {

enum Status : int { kOk = 0, kInvalidArgument = -1, kDecodeFailed = -2, kBufferTooSmall = -3 };

enum ReadMode : int {
  kReadParamsFromBuffer = 1,  // width, height and channels of the picture
  kReadWholeImageFromBuffer = 3,
};

enum Colour : int { kColourRgb = 1, kColourYCbCr = 3, kColourGrey = 4 };
enum Subsampling : int { kSubsamplingNone = 0, kSubsampling411 = 1 };

struct Properties {
  // Input: the compressed picture in memory.
  const uint8_t* buffer = nullptr;
  size_t bufferSize = 0;
  // Filled by kReadParamsFromBuffer.
  int width = 0;
  int height = 0;
  int channels = 0;
  Colour colour = kColourYCbCr;
  // Set by the caller before kReadWholeImageFromBuffer.
  uint8_t* output = nullptr;
  int outputWidth = 0;
  int outputHeight = 0;
  int outputPad = 0;  // bytes after each row; only 0 is supported
  int outputChannels = 0;
  Colour outputColour = kColourRgb;
  Subsampling outputSubsampling = kSubsamplingNone;
  Subsampling inputSubsampling = kSubsampling411;
  // Private to the library.
  void* state = nullptr;
};

// Every call returns kOk or a negative status.
int Init(Properties* properties);
int Read(Properties* properties, ReadMode mode);
int Free(Properties* properties);

}  // namespace ijl
