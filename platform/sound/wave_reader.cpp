/*
 * Loads a wave file in two stages: ReadRegularFile brings the whole file into memory, then
 * ParseWave walks its chunks and checks the format. The walk only records where the format and
 * data chunks lie, so their order in the file does not matter. The parser writes to `out` once
 * every check has passed, and a refused image leaves it as it was.
 */
#include "platform/sound/wave_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Built byte by byte, so it works at odd addresses and on any byte order. Each byte is widened
// first; otherwise the top one would be shifted into the sign bit of an int.
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

// `found` tells an empty chunk from an absent one: a data chunk of size 0 ends in "no sample
// data", not in "no data chunk".
struct Chunk {
  size_t offset = 0;  // of the chunk's data
  size_t size = 0;    // as far as it lies inside the form
  bool found = false;
};

}  // namespace

bool ParseWave(const uint8_t* data, size_t size, WaveImage* out, std::string* why) {
  if (data == nullptr || out == nullptr || size < 12)
    return Fail(why, "too short for a RIFF header");
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    return Fail(why, "not a RIFF/WAVE file");
  }
  // The form ends where its size says, or at the end of the image when that
  // comes first; a size smaller than the form type is broken.
  const uint64_t riffSize = Le32(data + 4);
  if (riffSize < 4) return Fail(why, "RIFF size too small");
  // Added in 64 bits because a size near 4 GB plus the 8 header bytes would wrap in 32. The result
  // is at least 12, so the walk starts inside the form.
  const size_t formEnd = static_cast<size_t>(std::min<uint64_t>(riffSize + 8, size));

  Chunk fmt, dat;
  size_t pos = 12;
  while (pos + 8 <= formEnd && !(fmt.found && dat.found)) {
    const uint8_t* id = data + pos;
    const uint64_t chunkSize = Le32(data + pos + 4);
    const size_t body = pos + 8;
    // The loop condition keeps `body` at or below `formEnd`, so the subtraction cannot wrap.
    const size_t inside = static_cast<size_t>(std::min<uint64_t>(chunkSize, formEnd - body));
    if (!fmt.found && std::memcmp(id, "fmt ", 4) == 0) {
      if (chunkSize < 16 || inside < 16) return Fail(why, "format chunk shorter than 16 bytes");
      fmt = {body, inside, true};
    } else if (!dat.found && std::memcmp(id, "data", 4) == 0) {
      dat = {body, inside, true};
    }
    // Chunks are padded to an even size.
    const uint64_t next = uint64_t{body} + chunkSize + (chunkSize & 1);
    // Tested after the chunk was recorded, so a cut-off last chunk still counts. A 5-byte data
    // chunk with its body at 44 puts the next at 50; with the form ending at 49 the walk stops,
    // yet all 5 bytes are kept.
    if (next > formEnd) break;
    pos = static_cast<size_t>(next);
  }
  if (!fmt.found) return Fail(why, "no format chunk");
  if (!dat.found) return Fail(why, "no data chunk");

  WaveFormat f;
  const uint8_t* p = data + fmt.offset;
  f.tag = Le16(p);
  f.channels = Le16(p + 2);
  f.samplesPerSec = Le32(p + 4);
  f.avgBytesPerSec = Le32(p + 8);
  f.blockAlign = Le16(p + 12);
  f.bitsPerSample = Le16(p + 14);
  if (f.tag != 1) {
    if (fmt.size < 18) return Fail(why, "format extra size missing");
    const uint16_t extra = Le16(p + 16);
    if (fmt.size - 18 < extra) return Fail(why, "format extra bytes missing");
    f.extra.assign(p + 18, p + 18 + extra);
    return Fail(why, "not PCM");
  }
  if (f.channels < 1 || f.channels > 2) return Fail(why, "unsupported channel count");
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return Fail(why, "unsupported sample size");
  if (f.samplesPerSec < 1 || f.samplesPerSec > 384000) return Fail(why, "unsupported sample rate");
  const uint32_t block = f.channels * f.bitsPerSample / 8u;
  if (f.blockAlign != block) return Fail(why, "block align does not match the format");
  // The limits checked above keep this product small: at most 384000 * 4 = 1536000.
  if (f.avgBytesPerSec != f.samplesPerSec * block) {
    return Fail(why, "bytes per second do not match the format");
  }
  // Rounds down to whole frames: 10 bytes of 4-byte frames give 2 frames, and 8 bytes are copied.
  const size_t frames = dat.size / block;
  if (frames == 0) return Fail(why, "no sample data");

  out->format = std::move(f);
  out->samples.assign(data + dat.offset, data + dat.offset + frames * block);
  return true;
}

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out) {
  // O_NONBLOCK so that opening a FIFO never waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  // Asks the open descriptor, not the path, so the file that was checked is the one that gets
  // read. On refusal `out` is not touched.
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
            static_cast<uint64_t>(info.st_size) <= maxBytes;
  if (ok) {
    out->resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    // One read may return less than asked, so this goes on from `got`. A file that grows meanwhile
    // is read only up to the size found above.
    while (got < out->size()) {
      const ssize_t n = ::read(fd, out->data() + got, out->size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // A file that shrank while read keeps what was read.
    out->resize(got);
  }
  ::close(fd);
  return ok;
}

bool ReadWaveFile(const std::string& path, WaveImage* out, std::string* why) {
  std::vector<uint8_t> bytes;
  if (!ReadRegularFile(path, kMaxWaveFileBytes, &bytes)) {
    return Fail(why, "not a readable regular file of acceptable size");
  }
  return ParseWave(bytes.data(), bytes.size(), out, why);
}

}  // namespace platform
