/*
 * Offers a two-read JPEG interface on top of the platform decoder. Init attaches a State to the
 * caller's record, the first successful Read decodes the whole picture into it, later reads only
 * copy from it, and Free releases it.
 */
#include "outside/ijl/ijl.h"

#include <cstring>
#include <new>

#include "platform/picture/jpeg_decoder.h"

namespace ijl {

namespace {

// Splash pictures are fitted to the screen with nearest-neighbour sampling.
// The decoder refuses a picture with a side past its raw limit (8192), so a
// picture within it is decoded whole.
constexpr int kMaxSide = 8192;

struct State {
  platform::JpegPicture picture;
  bool decoded = false;
};

}  // namespace

int Init(Properties* properties) {
  if (!properties) {
    return kInvalidArgument;
  }
  *properties = Properties{};
  // The record was just reset, so a state it still held would be lost; call Free before reusing
  // it.
  properties->state = new (std::nothrow) State;
  return properties->state ? kOk : kDecodeFailed;
}

int Read(Properties* properties, ReadMode mode) {
  if (!properties || !properties->state || !properties->buffer || properties->bufferSize == 0) {
    return kInvalidArgument;
  }
  auto* state = static_cast<State*>(properties->state);
  // A failed decode leaves the flag unset, so the next Read tries again. After a success, a
  // different buffer in the record is not decoded.
  if (!state->decoded) {
    platform::JpegLimits limits{kMaxSide, true};
    if (!platform::DecodeJpeg(properties->buffer, properties->bufferSize, limits,
                              &state->picture)) {
      return kDecodeFailed;
    }
    state->decoded = true;
  }
  const platform::JpegPicture& picture = state->picture;
  if (mode == kReadParamsFromBuffer) {
    properties->width = picture.width;
    properties->height = picture.height;
    properties->channels = picture.channels;
    properties->colour = picture.channels == 1 ? kColourGrey : kColourYCbCr;
    return kOk;
  }
  if (mode != kReadWholeImageFromBuffer) {
    return kInvalidArgument;
  }
  // The record has no buffer length, so only the described shape is checked; the caller must
  // really provide width x height x channels bytes, 1440000 for 800x600 in colour.
  if (!properties->output || properties->outputWidth != picture.width ||
      properties->outputHeight != picture.height || properties->outputPad != 0 ||
      properties->outputChannels != picture.channels) {
    return kBufferTooSmall;
  }
  std::memcpy(properties->output, picture.pixels.data(), picture.pixels.size());
  return kOk;
}

int Free(Properties* properties) {
  if (!properties) {
    return kInvalidArgument;
  }
  // Deleting null does nothing, so a second Free also returns kOk.
  delete static_cast<State*>(properties->state);
  properties->state = nullptr;
  return kOk;
}

}  // namespace ijl
