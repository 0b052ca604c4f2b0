#pragma once
// One MP3 decoder over libmpg123, reading a regular file or a copied memory
// image, giving 16-bit PCM in blocks. Used by the engine's streams (each on
// its own thread) and by the tests and the fuzz harness directly.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/audio.h"

struct mpg123_handle_struct;

namespace wexlor {

class Decoder {
 public:
  Decoder();
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // False when the path is not a readable regular file (a FIFO, device or
  // folder never is), or when the image is empty or too large.
  bool OpenFile(const char* path);
  bool OpenMemory(const void* image, uint64_t bytes);
  // Decodes the first block; false when no MP3 frame decodes, or its
  // format is not 1 or 2 channels.
  bool Start(std::vector<uint8_t>* firstBlock, size_t blockBytes);
  const platform::audio::PcmFormat& Format() const { return format_; }
  // Decodes whole frames into block; *got bytes. True when the track ended
  // in this block (end of data, a broken stream, a change of format, or a
  // block that yields nothing).
  bool ReadBlock(std::vector<uint8_t>& block, size_t* got);
  // Back to the start of the track.
  void Rewind();

 private:
  struct Input;
  bool Setup();

  std::unique_ptr<Input> input_;
  mpg123_handle_struct* handle_ = nullptr;
  platform::audio::PcmFormat format_;
};

}  // namespace wexlor
