/*
 * Synthesizes a tone of known length, pitch and loudness and compresses it in memory, so tests can
 * compare what a decoder returns with the numbers they asked for. SinePcm turns an Mp3Tone into
 * interleaved 16-bit samples; EncodeMp3 passes these through LAME, flushes it, and writes the tag
 * frame over the start of the output last.
 */
#pragma once
// Encodes a sine into an MP3 image with LAME, for decoding tests.

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace soundtest {

struct Mp3Tone {
  int rate = 44100;
  int channels = 1;
  double seconds = 0.5;
  double hertz = 440.0;
  // Fraction of full scale, at most 1 to fit 16 bits; 0.5 peaks near 16383.
  double amplitude = 0.5;
};

inline std::vector<int16_t> SinePcm(const Mp3Tone& s) {
  const int frames = static_cast<int>(s.seconds * s.rate);
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * s.channels);
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(
        std::lround(std::sin(2 * M_PI * s.hertz * i / s.rate) * s.amplitude * 32767));
    for (int c = 0; c < s.channels; ++c) pcm[static_cast<size_t>(i) * s.channels + c] = v;
  }
  return pcm;
}

inline std::vector<uint8_t> EncodeMp3(const Mp3Tone& s) {
  std::vector<int16_t> pcm = SinePcm(s);
  const int frames = static_cast<int>(pcm.size() / s.channels);
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, s.rate);
  lame_set_out_samplerate(lame, s.rate);
  lame_set_num_channels(lame, s.channels);
  lame_set_mode(lame, s.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, 128);
  lame_set_quality(lame, 5);
  lame_init_params(lame);
  // LAME's worst case is 1.25 bytes a sample plus 7200; doubling it leaves room for the flush.
  std::vector<uint8_t> out(static_cast<size_t>(1.25 * frames + 7200) * 2);
  int used;
  if (s.channels == 1) {
    used = lame_encode_buffer(lame, pcm.data(), nullptr, frames, out.data(),
                              static_cast<int>(out.size()));
  } else {
    used = lame_encode_buffer_interleaved(lame, pcm.data(), frames, out.data(),
                                          static_cast<int>(out.size()));
  }
  if (used < 0) used = 0;
  const int tail = lame_encode_flush(lame, out.data() + used, static_cast<int>(out.size()) - used);
  if (tail > 0) used += tail;
  out.resize(static_cast<size_t>(used));
  // The LAME tag in the first frame tells the decoder the exact length.
  std::vector<uint8_t> tag(2880);
  // Asked for after the flush, when the totals are known; it replaces the placeholder frame LAME
  // put first.
  const size_t tagBytes = lame_get_lametag_frame(lame, tag.data(), tag.size());
  if (tagBytes > 0 && tagBytes <= out.size())
    std::copy(tag.begin(), tag.begin() + tagBytes, out.begin());
  lame_close(lame);
  return out;
}

}  // namespace soundtest
