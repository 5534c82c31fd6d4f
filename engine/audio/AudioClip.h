#pragma once
// Sound clips, synthesised in code from named patches: no sound files to ship.
// A clip is made on first use and kept; its length is known without making it,
// so that silent (headless) runs never spend time on synthesis.
#include <cstdint>
#include <string>
#include <vector>

namespace ty {

struct AudioClip {
  std::string name;
  std::vector<int16_t> samples;  // mono
  int sampleRate = 22050;
  double length = 0;   // seconds: samples / sampleRate
  bool loops = false;  // made to repeat without a seam
};

class AudioClips {
 public:
  static constexpr int kSampleRate = 22050;
  // The clip of a patch, made now if it has not been; null for an unknown name.
  // Safe to call from any thread.
  static const AudioClip* Get(const std::string& name);
  static bool Has(const std::string& name);
  // True once the clip is made; never waits and never synthesises.
  static bool IsMade(const std::string& name);
  // Seconds; 0 for an unknown name. Never synthesises.
  static double Length(const std::string& name);
  static bool IsMadeToLoop(const std::string& name);
  static std::vector<std::string> Names();
  static bool IsGenerated(const std::string& name);
  // Frees every generated clip; pointers from Get become invalid.
  static void ReleaseAll();
};

// A 16-bit mono PCM WAV image of the clip. A rate other than the clip's own
// plays it faster or slower (and higher or lower).
std::vector<uint8_t> EncodeWav(const AudioClip& clip, int sampleRate = 0);
bool WriteWav(const AudioClip& clip, const std::string& path);

}  // namespace ty
