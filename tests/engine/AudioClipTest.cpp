/*
 * Checks the named sound clips as plain sample data: level, length, loop seam, pitch content,
 * repeatability and encoding as WAV. AudioClips makes a clip on the first Get and hands out the
 * same one until ReleaseAll. That store is shared by the tests of a process, so a test that needs
 * an unmade clip has to empty it first. Two helpers reduce the samples to figures that the tests
 * can bound.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace ty {
namespace {

// Largest positive 16-bit sample; levels are given as fractions of it.
constexpr double kFull = 32767.0;

struct ClipStats {
  double peak = 0, rms = 0;
  int longestClippedRun = 0;
};

// Needs at least one sample, because the mean divides by the sample count.
ClipStats Measure(const std::vector<int16_t>& s) {
  ClipStats st;
  double sum = 0;
  int run = 0;
  for (int16_t v : s) {
    st.peak = std::max(st.peak, std::abs(static_cast<double>(v)) / kFull);
    sum += static_cast<double>(v) * v;
    // Both ends of the range count as clipped: 32766 or -32767 lengthens the run, while 32765 sets
    // it back to 0.
    run = std::abs(static_cast<int>(v)) >= 32766 ? run + 1 : 0;
    st.longestClippedRun = std::max(st.longestClippedRun, run);
  }
  st.rms = std::sqrt(sum / static_cast<double>(s.size())) / kFull;
  return st;
}

TEST(AudioClips, EveryPatchMakesAUsableClip) {
  struct Case {
    const char* name;
    bool loops;
    double minSeconds, maxSeconds;
  } cases[] = {
      {"engine_idle", true, 0.5, 4}, {"engine_run", true, 0.5, 4}, {"engine_start", false, 0.8, 3},
      {"click", false, 0.02, 0.2},   {"pop", false, 0.05, 0.5},    {"clunk", false, 0.1, 1},
      {"water_jet", true, 0.5, 4},   {"spray", true, 0.5, 4},      {"siren", true, 1, 4},
      {"explosion", false, 0.8, 3},  {"crush", false, 0.4, 2},     {"drill", true, 0.5, 4},
      {"cheer", false, 0.8, 3},      {"music", true, 20, 40},      {"locked", false, 0.2, 0.6},
  };
  // Compared as whole sets, so a clip added without a row in the table fails just as a missing one
  // does.
  std::set<std::string> expectedNames;
  for (const auto& c : cases) expectedNames.insert(c.name);
  auto names = AudioClips::Names();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expectedNames);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioClip* clip = AudioClips::Get(c.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, c.name);
    EXPECT_EQ(clip->sampleRate, AudioClips::kSampleRate);
    EXPECT_EQ(clip->loops, c.loops);
    EXPECT_EQ(AudioClips::IsMadeToLoop(c.name), c.loops);
    EXPECT_GE(clip->length, c.minSeconds);
    EXPECT_LE(clip->length, c.maxSeconds);
    EXPECT_DOUBLE_EQ(clip->length, static_cast<double>(clip->samples.size()) / clip->sampleRate);
    // Callers time playback by this length without making the clip, so it has to equal that of the
    // made samples.
    EXPECT_DOUBLE_EQ(AudioClips::Length(c.name), clip->length);

    const ClipStats st = Measure(clip->samples);
    EXPECT_GT(st.peak, 0.25);  // clearly audible
    EXPECT_LT(st.peak, 0.9);   // with headroom to mix with others
    // The peak could come from one spike; the rms asks for sound that lasts.
    EXPECT_GT(st.rms, 0.03);
    EXPECT_LT(st.longestClippedRun, 2);

    const auto& s = clip->samples;
    if (c.loops) {
      // The end runs into the start like any two neighbouring samples do.
      std::vector<int> steps;
      for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
      std::sort(steps.begin(), steps.end());
      // With 10000 steps this is entry 9990 of the sorted list, so a handful of extreme jumps
      // cannot raise the limit. The floor of 200 below keeps very smooth loops from being held to
      // a tiny step.
      const int typical = steps[steps.size() * 999 / 1000];
      EXPECT_LE(std::abs(s.front() - s.back()), std::max(typical, 200));
    } else {
      // Starts and ends in silence: no click at either end.
      EXPECT_LT(std::abs(s.front()), 0.01 * kFull);
      // Averages the magnitude over the last 5 ms, since a single final sample can be near zero in
      // the middle of a loud wave.
      double tail = 0;
      const size_t last = AudioClips::kSampleRate / 200;  // 5 ms
      for (size_t i = s.size() - last; i < s.size(); ++i) tail += std::abs(s[i]);
      EXPECT_LT(tail / static_cast<double>(last), 0.02 * kFull);
    }
  }
}

TEST(AudioClips, MadeOnceOnFirstUseWhileTheirLengthIsKnownBefore) {
  // An earlier test may have made the clip already, which would spoil the first check.
  AudioClips::ReleaseAll();
  EXPECT_FALSE(AudioClips::IsGenerated("pop"));
  EXPECT_GT(AudioClips::Length("pop"), 0);
  EXPECT_FALSE(AudioClips::IsGenerated("pop"));
  const AudioClip* a = AudioClips::Get("pop");
  EXPECT_TRUE(AudioClips::IsGenerated("pop"));
  EXPECT_EQ(AudioClips::Get("pop"), a);
  // Making one clip leaves the others unmade.
  EXPECT_FALSE(AudioClips::IsGenerated("siren"));

  EXPECT_FALSE(AudioClips::Has("trumpet"));
  EXPECT_EQ(AudioClips::Get("trumpet"), nullptr);
  EXPECT_EQ(AudioClips::Length("trumpet"), 0);
}

TEST(AudioClips, SynthesisIsRepeatable) {
  // A copy, so the comparison does not lean on a clip that ReleaseAll lets go.
  std::vector<int16_t> first = AudioClips::Get("crush")->samples;
  AudioClips::ReleaseAll();
  EXPECT_EQ(AudioClips::Get("crush")->samples, first);
}

// Energy of one frequency over the whole clip (Goertzel).
double Power(const std::vector<int16_t>& s, double hz) {
  // The loop is a resonator tuned to hz: k feeds back the last output, and a and b keep the last
  // two.
  const double w = 2 * M_PI * hz / AudioClips::kSampleRate, k = 2 * std::cos(w);
  double a = 0, b = 0;
  for (int16_t v : s) {
    double c = v + k * a - b;
    b = a;
    a = c;
  }
  // Squared magnitude, not divided by the sample count, so results compare only within the same
  // clip.
  return a * a + b * b - k * a * b;
}

TEST(AudioClips, TheTuneStaysInItsKey) {
  // Every note of the tune (lead, echo, bass, chords) is in C major, so the
  // white-key pitches must carry far more energy than the black-key ones.
  const auto& s = AudioClips::Get("music")->samples;
  double inKey = 0, outOfKey = 0;
  // Indexed by midi % 12 with C at 0: note 60 gives 0, a white key, and note 61 gives 1, a black
  // one.
  const bool white[12] = {true,  false, true,  false, true,  true,
                          false, true,  false, true,  false, true};
  for (int midi = 41; midi <= 89; ++midi) {
    // Equal temperament around note 69 at 440 Hz: note 81 is 880 Hz and note 57 is 220 Hz.
    double p = Power(s, 440.0 * std::pow(2.0, (midi - 69) / 12.0));
    (white[midi % 12] ? inKey : outOfKey) += p;
  }
  EXPECT_GT(inKey, 20 * outOfKey);
  // Its root sounds strongest among the notes of its bass octave.
  const double c3 = Power(s, 130.81), fSharp3 = Power(s, 185.0);
  EXPECT_GT(c3, 10 * fSharp3);
}

TEST(AudioClips, WavImageReadsBackAsTheClip) {
  const AudioClip* clip = AudioClips::Get("click");
  // Rate 0 keeps the clip's own rate. Another rate changes only what the header says: the samples
  // must come back equal in number and value.
  for (int rate : {0, 44100}) {
    SCOPED_TRACE(rate);
    std::vector<uint8_t> wav = EncodeWav(*clip, rate);
    SDL_AudioSpec form{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1, &form,
                             &buf, &len),
              nullptr)
        << SDL_GetError();
    EXPECT_EQ(form.freq, rate ? rate : AudioClips::kSampleRate);
    EXPECT_EQ(form.channels, 1);
    EXPECT_EQ(form.format, AUDIO_S16LSB);
    // Two bytes for each mono sample. This must hold before the copy below, as back has room for
    // exactly that many bytes.
    ASSERT_EQ(len, clip->samples.size() * 2);
    std::vector<int16_t> back(clip->samples.size());
    std::memcpy(back.data(), buf, len);
    EXPECT_EQ(back, clip->samples);
    SDL_FreeWAV(buf);
  }
}

}  // namespace
}  // namespace ty
