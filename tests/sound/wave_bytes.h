/*
 * Gives the sound tests their input: WAVE images as byte vectors, written little-endian field by
 * field. MakeWave turns a WaveShape into a header and chunks and takes the audio from SineSamples,
 * which a test can call again to get the bytes it expects back. BrokenWaves builds one default
 * image, finds its chunks with FindChunk and damages copies of it, mostly by patching fields at
 * fixed offsets from a chunk's id. The functions share no state, so the same shape gives the same
 * image each time.
 */
#pragma once
// Builds RIFF/WAVE images in memory, whole or damaged on purpose.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace soundtest {

inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void PutId(std::vector<uint8_t>& v, const char* id) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(id[i]));
}

struct WaveShape {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  uint32_t frames = 2205;  // 0.1 s at 22050
  bool dataFirst = false;  // the "data" chunk before "fmt "
  bool junkChunk = true;   // an odd-sized chunk the reader must skip
};

// 16-bit samples of a 440 Hz sine (8-bit: unsigned).
inline std::vector<uint8_t> SineSamples(const WaveShape& s) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < s.frames; ++i) {
    // The factor 0.5 keeps 16-bit samples within 16383 of zero and 8-bit ones between 64 and 191.
    // The rate is a divisor here and must not be 0; the "rate 0" row patches a finished image
    // instead.
    const double v = std::sin(2 * M_PI * 440.0 * i / s.rate) * 0.5;
    for (int c = 0; c < s.channels; ++c) {
      if (s.bits == 8) {
        out.push_back(static_cast<uint8_t>(128 + v * 127));
      } else {
        // Goes through int16_t first, because converting a negative double straight to an unsigned
        // type is undefined.
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)));
      }
    }
  }
  return out;
}

inline std::vector<uint8_t> MakeWave(const WaveShape& s = {}) {
  std::vector<uint8_t> fmt;
  Put16(fmt, s.tag);
  Put16(fmt, s.channels);
  Put32(fmt, s.rate);
  // Bytes of one frame over its channels: 2 channels of 16 bits give 2 * 16 / 8 = 4.
  const uint16_t block = static_cast<uint16_t>(s.channels * s.bits / 8);
  Put32(fmt, s.rate * block);
  Put16(fmt, block);
  Put16(fmt, s.bits);
  const std::vector<uint8_t> samples = SineSamples(s);

  std::vector<uint8_t> body;
  PutId(body, "WAVE");
  auto chunk = [&](const char* id, const std::vector<uint8_t>& data) {
    PutId(body, id);
    Put32(body, static_cast<uint32_t>(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    // The pad byte is not counted in the size field. LIST says 3 but takes 8 + 3 + 1 = 12 bytes,
    // which puts the next id at offset 24.
    if (data.size() & 1) body.push_back(0);
  };
  if (s.junkChunk) chunk("LIST", {1, 2, 3});
  if (s.dataFirst) chunk("data", samples);
  chunk("fmt ", fmt);
  if (!s.dataFirst) chunk("data", samples);

  std::vector<uint8_t> out;
  PutId(out, "RIFF");
  // Counts from "WAVE" on, so it is the image size less 8: 4458 for the default image of 4466
  // bytes.
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Offset of a chunk's id in an image made by MakeWave.
inline size_t FindChunk(const std::vector<uint8_t>& image, const char* id) {
  // Starts past the 12-byte RIFF header, so a result of 0 can only mean not found.
  for (size_t i = 12; i + 4 <= image.size(); ++i) {
    if (std::memcmp(image.data() + i, id, 4) == 0) return i;
  }
  return 0;
}

// Overwrites in place and does not grow v, which must already hold at + 4 bytes.
inline void SetLe32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
inline void SetLe16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // False after a failed open as well, since the write then does nothing and the stream stays
  // failed.
  return static_cast<bool>(f);
}

// A table of damaged images, each of which a reader must refuse.
struct BrokenWave {
  const char* name;
  std::vector<uint8_t> bytes;
};

inline std::vector<BrokenWave> BrokenWaves() {
  std::vector<BrokenWave> out;
  const std::vector<uint8_t> good = MakeWave();
  const size_t fmt = FindChunk(good, "fmt ");
  const size_t data = FindChunk(good, "data");
  // Each row changes its own copy of the good image, so damage does not add up from row to row.
  auto with = [&](const char* name, auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    out.push_back({name, std::move(b)});
  };
  out.push_back({"empty", {}});
  out.push_back({"eleven bytes", std::vector<uint8_t>(good.begin(), good.begin() + 11)});
  with("not RIFF", [](auto& b) { std::memcpy(b.data(), "RIFX", 4); });
  with("not WAVE", [](auto& b) { std::memcpy(b.data() + 8, "AVI ", 4); });
  with("RIFF size 0", [](auto& b) { SetLe32(b, 4, 0); });
  with("RIFF size ends before fmt",
       [&](auto& b) { SetLe32(b, 4, static_cast<uint32_t>(fmt - 8)); });
  with("no fmt chunk", [&](auto& b) { std::memcpy(b.data() + fmt, "fmx ", 4); });
  with("fmt shorter than 16", [&](auto& b) { SetLe32(b, fmt + 4, 14); });
  with("fmt size past the end", [&](auto& b) { b.resize(fmt + 8 + 10); });
  with("no data chunk", [&](auto& b) { std::memcpy(b.data() + data, "dat_", 4); });
  with("empty data chunk", [&](auto& b) {
    // The cut and the corrected RIFF size keep the rest consistent, leaving the empty chunk as the
    // one fault.
    SetLe32(b, data + 4, 0);
    b.resize(data + 8);
    SetLe32(b, 4, static_cast<uint32_t>(b.size() - 8));
  });
  with("data less than one frame", [&](auto& b) {
    SetLe32(b, data + 4, 1);
    b.resize(data + 9);
    SetLe32(b, 4, static_cast<uint32_t>(b.size() - 8));
  });
  with("data cut at the header", [&](auto& b) { b.resize(data + 6); });
  // From the chunk's id the fields lie at +8 tag, +10 channels, +12 rate, +16 bytes per second,
  // +20 block align and +22 bits.
  with("tag 2 without extra size", [&](auto& b) { SetLe16(b, fmt + 8, 2); });
  with("tag 3 float", [&](auto& b) { SetLe16(b, fmt + 8, 3); });
  with("zero channels", [&](auto& b) { SetLe16(b, fmt + 10, 0); });
  with("six channels", [&](auto& b) { SetLe16(b, fmt + 10, 6); });
  with("rate 0", [&](auto& b) { SetLe32(b, fmt + 12, 0); });
  with("rate 4 GHz", [&](auto& b) { SetLe32(b, fmt + 12, 0xFFFFFFFFu); });
  with("bytes per second 0", [&](auto& b) { SetLe32(b, fmt + 16, 0); });
  with("block align 0", [&](auto& b) { SetLe16(b, fmt + 20, 0); });
  with("block align 3", [&](auto& b) { SetLe16(b, fmt + 20, 3); });
  with("24 bits", [&](auto& b) { SetLe16(b, fmt + 22, 24); });
  with("0 bits", [&](auto& b) { SetLe16(b, fmt + 22, 0); });
  // Offset 16 is the size field of LIST. Added in 32 bits to the chunk's body at offset 20, this
  // size would wrap round to 19.
  with("chunk size 0xFFFFFFFF before fmt", [&](auto& b) {
    // the LIST chunk claims the rest of the world
    SetLe32(b, 16, 0xFFFFFFFFu);
  });
  return out;
}

}  // namespace soundtest
