#pragma once
// RIFF/WAVE reader for the sound libraries. Wave files are outside input:
// every size field is checked against the bytes that are really there, and
// anything that is not plain PCM the mixer can play is refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The "fmt " chunk: the 16 PCM bytes and, for other tags, the extra bytes.
struct WaveFormat {
  uint16_t tag = 0;  // 1 = PCM
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  std::vector<uint8_t> extra;
};

struct WaveImage {
  WaveFormat format;
  std::vector<uint8_t> samples;  // whole sample frames only
};

// Files larger than this are refused before they are read.
constexpr size_t kMaxWaveFileBytes = size_t{128} << 20;

// Parses a whole RIFF/WAVE image. Refused (false, `why` says what): no
// RIFF/WAVE header, no "fmt " chunk or one shorter than 16 bytes, extra
// format bytes that are not there, no "data" chunk, no whole sample frame in
// it, or a format other than PCM with 1 or 2 channels of 8 or 16 bits at
// 1..384000 samples per second. A data chunk cut short by the end of the
// image keeps the frames that are present.
bool ParseWave(const uint8_t* data, size_t size, WaveImage* out, std::string* why = nullptr);

// Reads a regular file (never a FIFO or device, at most kMaxWaveFileBytes)
// and parses it. `path` is used as given.
bool ReadWaveFile(const std::string& path, WaveImage* out, std::string* why = nullptr);

// Reads a whole regular file of at most maxBytes without blocking on FIFOs
// or devices; false for anything else.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out);

}  // namespace platform
