// Short synthesised effects: menu click and move, ball into pocket, ball on
// cushion, ball on ball. Each is normalised to a peak below full scale.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/assetgen/output.h"

namespace assetgen {

namespace {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265358979f;

// A 32-bit linear congruential generator relying on unsigned wraparound. The fixed starting state
// makes each run produce the same sounds.
class Noise {
 public:
  float Next() {
    // Bits 8 to 23 are used because the lowest bits of such a generator repeat quickly. They map
    // to [-1, 1): 0 gives -1, 32768 gives 0.
    state_ = state_ * 1664525u + 1013904223u;
    return ((state_ >> 8) & 0xFFFF) / 32768.0f - 1.0f;
  }

 private:
  uint32_t state_ = 12345;
};

// Silence for the Add functions to mix into; 0.2 s gives 4410 samples.
std::vector<float> Samples(float seconds) {
  return std::vector<float>(size_t(seconds * kRate), 0.0f);
}

// A decaying partial.
void AddTone(std::vector<float>& s, float start, float freq, float amp, float decay) {
  size_t from = size_t(start * kRate);
  for (size_t i = from; i < s.size(); ++i) {
    // Time runs from the tone's own start, so its sine begins at zero without a jump. A start past
    // the end adds nothing.
    float t = float(i - from) / kRate;
    s[i] += amp * std::exp(-t * decay) * std::sin(2 * kPi * freq * t);
  }
}

// A short burst of filtered noise.
void AddNoise(std::vector<float>& s, float start, float amp, float decay, float smooth,
              uint32_t seed) {
  Noise n;
  // The seed is a count of values to skip, not a generator state.
  for (uint32_t k = 0; k < seed; ++k) n.Next();
  size_t from = size_t(start * kRate);
  float y = 0;
  for (size_t i = from; i < s.size(); ++i) {
    float t = float(i - from) / kRate;
    // One-pole low-pass: a smooth of 1 passes the noise unchanged, while 0.1 moves a tenth of the
    // way each sample, which dulls and quietens it.
    y += (n.Next() - y) * smooth;
    s[i] += amp * std::exp(-t * decay) * y;
  }
}

// Call this last: it rescales the whole mix, so earlier amplitudes matter only relative to each
// other.
void Finish(std::vector<float>& s, float peak) {
  // Short fades at both ends so playback starts and stops without a click.
  size_t fade = std::min<size_t>(s.size() / 4, 64);
  for (size_t i = 0; i < fade; ++i) {
    s[i] *= float(i) / fade;
    s[s.size() - 1 - i] *= float(i) / fade;
  }
  // Measured after the fades, so the loudest remaining sample lands on the requested peak.
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  // Silent or empty input would otherwise divide by zero.
  if (m > 0)
    for (float& v : s) v *= peak / m;
}

std::vector<float> Click() {
  auto s = Samples(0.06f);
  AddTone(s, 0, 2200, 0.6f, 90);
  AddTone(s, 0, 1100, 0.4f, 60);
  AddNoise(s, 0, 0.5f, 160, 0.6f, 1);
  Finish(s, 0.7f);
  return s;
}

std::vector<float> Move() {
  auto s = Samples(0.05f);
  AddTone(s, 0, 1500, 0.5f, 110);
  AddNoise(s, 0, 0.2f, 200, 0.3f, 2);
  Finish(s, 0.35f);
  return s;
}

std::vector<float> Pocket() {
  auto s = Samples(0.45f);
  AddTone(s, 0, 140, 0.8f, 14);
  AddTone(s, 0, 310, 0.4f, 20);
  AddNoise(s, 0, 0.5f, 30, 0.15f, 3);
  // Two fainter tones enter at samples 2646 and 4410, while the opening thud dies away.
  AddTone(s, 0.12f, 900, 0.15f, 40);
  AddTone(s, 0.2f, 700, 0.1f, 40);
  Finish(s, 0.8f);
  return s;
}

std::vector<float> Cushion() {
  auto s = Samples(0.2f);
  AddTone(s, 0, 95, 0.9f, 28);
  AddTone(s, 0, 210, 0.4f, 40);
  AddNoise(s, 0, 0.4f, 60, 0.1f, 4);
  Finish(s, 0.75f);
  return s;
}

std::vector<float> BallOnBall() {
  auto s = Samples(0.12f);
  AddTone(s, 0, 3100, 0.6f, 70);
  AddTone(s, 0, 4700, 0.35f, 90);
  AddTone(s, 0, 1800, 0.3f, 50);
  AddNoise(s, 0, 0.4f, 250, 0.8f, 5);
  Finish(s, 0.8f);
  return s;
}

}  // namespace

// The rate passed on must be the one used for synthesis, or pitch and length would change.
void WriteSounds(Output& out) {
  out.Sound("data/sound/click.wav", Click(), kRate);
  out.Sound("data/sound/move.wav", Move(), kRate);
  out.Sound("data/sound/game/Lusa.wav", Pocket(), kRate);
  out.Sound("data/sound/game/Bort.wav", Cushion(), kRate);
  out.Sound("data/sound/game/Shar.wav", BallOnBall(), kRate);
}

}  // namespace assetgen
