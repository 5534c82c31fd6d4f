#pragma once
// Small building blocks for the sound patches: oscillators, filters,
// envelopes. Everything works on float buffers at one fixed rate.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ty::synth {

constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;
using Buffer = std::vector<float>;

inline size_t Samples(double seconds) {
  return static_cast<size_t>(std::lround(seconds * kRate));
}
inline double MidiHz(double note) {
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Deterministic noise: every run makes the same sounds.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed ? seed : 0x9e3779b9u) {}
  uint32_t NextU() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  float Noise() { return static_cast<float>(NextU() >> 8) / 8388608.0f - 1.0f; }  // -1..1
  float Uniform(float lo, float hi) { return lo + (hi - lo) * (Noise() * 0.5f + 0.5f); }

 private:
  uint32_t s_;
};

// Band-limited step correction, so that square and saw voices do not alias.
inline double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// A phase accumulator; waveforms read its phase in 0..1.
struct Osc {
  double phase = 0, dt = 0;
  void Step(double hz) {
    dt = hz / kRate;
    phase += dt;
    phase -= std::floor(phase);
  }
  float Sine() const { return static_cast<float>(std::sin(kTau * phase)); }
  float Triangle() const { return static_cast<float>(1.0 - 4.0 * std::fabs(phase - 0.5)); }
  float Saw() const { return static_cast<float>(2.0 * phase - 1.0 - PolyBlep(phase, dt)); }
  float Square(double duty = 0.5) const {
    double v = phase < duty ? 1.0 : -1.0;
    v += PolyBlep(phase, dt);
    double shifted = phase + (1.0 - duty);
    v -= PolyBlep(shifted - std::floor(shifted), dt);
    return static_cast<float>(v);
  }
};

struct OnePole {
  float a = 1, z = 0;
  explicit OnePole(double cutoffHz = 1000) { SetCutoff(cutoffHz); }
  void SetCutoff(double hz) { a = static_cast<float>(1.0 - std::exp(-kTau * hz / kRate)); }
  float Low(float x) { return z += a * (x - z); }
  float High(float x) { return x - Low(x); }
};

// State-variable filter: low, band and high pass from one structure.
struct Svf {
  float low = 0, band = 0, f = 0.1f, damp = 1;
  Svf(double cutoffHz = 1000, double q = 0.7) { Set(cutoffHz, q); }
  void Set(double cutoffHz, double q) {
    double c = std::min(cutoffHz, kRate * 0.24);
    f = static_cast<float>(2.0 * std::sin(3.141592653589793 * c / kRate));
    damp = static_cast<float>(1.0 / q);
  }
  void Run(float x) {
    low += f * band;
    float high = x - low - damp * band;
    band += f * high;
  }
  float Low(float x) {
    Run(x);
    return low;
  }
  float Band(float x) {
    Run(x);
    return band;
  }
  float High(float x) {
    Run(x);
    return x - low - damp * band;
  }
};

// Filters a loop as if it had always been repeating: a first pass settles the
// filter, the second pass (starting from the settled state) is kept, so the
// end flows into the start with no seam.
template <class Fn>
void Circular(Buffer& b, Fn&& process) {
  for (float x : b) (void)process(x);
  for (float& x : b) x = process(x);
}

inline float Adsr(double t, double gate, double a, double d, double s, double r) {
  auto held = [&](double u) {
    if (u < a) return u / a;
    if (u < a + d) return 1.0 - (1.0 - s) * (u - a) / d;
    return s;
  };
  if (t < 0) return 0;
  if (t < gate) return static_cast<float>(held(t));
  double v = held(gate) * (1.0 - (t - gate) / r);
  return static_cast<float>(v > 0 ? v : 0);
}

inline float Decay(double t, double tau) {
  return t < 0 ? 0.0f : static_cast<float>(std::exp(-t / tau));
}

// Adds x at index i, wrapping around the end (loops carry their tails over).
inline void AddWrapped(Buffer& b, size_t i, float x) {
  b[i % b.size()] += x;
}

}  // namespace ty::synth
