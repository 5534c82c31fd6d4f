/*
 * Renders named synth patches into 16-bit clips, caches them by name and encodes them as WAV. Get
 * is where clips are made: it looks in the cache, renders the patch on a miss and stores the
 * result. Existence, length and looping are answered from the patch table alone, so those calls
 * neither render nor lock. One mutex guards the cache, and pointers handed out last until
 * ReleaseAll.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "engine/audio/Patches.h"
#include "engine/core/Log.h"

namespace ty {

namespace {

const synth::Patch* FindPatch(const std::string& name) {
  for (const auto& p : synth::Patches())
    if (name == p.name) return &p;
  return nullptr;
}

// Clips may be made ahead on a worker thread while the game asks for them.
std::mutex gCacheMutex;

std::map<std::string, std::unique_ptr<AudioClip>>& Cache() {
  static std::map<std::string, std::unique_ptr<AudioClip>> cache;
  return cache;
}

std::unique_ptr<AudioClip> Make(const synth::Patch& p) {
  synth::Buffer buf(synth::Samples(p.seconds), 0.0f);
  p.render(buf);
  // Loops are left as rendered, since ramps would make them dip at each repeat.
  if (!p.loops) {
    // Short ramps at both ends so that no clip starts or stops with a click.
    const size_t in = std::min(buf.size() / 4, synth::Samples(0.002));
    // Each ramp takes at most a quarter of the buffer, so the two can't overlap in a very short
    // clip. Under four samples both are 0 and neither loop runs, so nothing is divided by zero.
    const size_t out = std::min(buf.size() / 4, synth::Samples(0.012));
    for (size_t i = 0; i < in; ++i) buf[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i)
      buf[buf.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
  }
  float peak = 0;
  for (float x : buf) peak = std::max(peak, std::fabs(x));
  // Brings the loudest sample to the patch's peak whatever level the render reached: a peak of 0.5
  // over a buffer peak of 2.0 gives a gain near 8192, so 2.0 becomes about 16384. A silent buffer
  // gets gain 0.
  const float gain = peak > 0 ? p.peak * 32767.0f / peak : 0.0f;
  auto clip = std::make_unique<AudioClip>();
  clip->name = p.name;
  clip->sampleRate = AudioClips::kSampleRate;
  clip->loops = p.loops;
  clip->samples.resize(buf.size());
  for (size_t i = 0; i < buf.size(); ++i)
    clip->samples[i] =
        static_cast<int16_t>(std::lround(std::clamp(buf[i] * gain, -32767.0f, 32767.0f)));
  clip->length = static_cast<double>(clip->samples.size()) / clip->sampleRate;
  return clip;
}

// Low byte first, as WAV requires: 22050 (0x5622) goes out as 22 56.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

const AudioClip* AudioClips::Get(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(gCacheMutex);
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
  }
  const synth::Patch* p = FindPatch(name);
  if (!p) return nullptr;
  // Made outside the lock, so a short clip is never held up behind the tune
  // being made on another thread; when two make the same clip the first stays.
  auto made = Make(*p);
  std::lock_guard<std::mutex> lock(gCacheMutex);
  // The new slot is filled before the lock is released, so no other thread finds a null clip. The
  // map holds pointers, so later inserts don't move a clip already handed out.
  auto& slot = Cache()[name];
  if (!slot) slot = std::move(made);
  return slot.get();
}

bool AudioClips::IsMade(const std::string& name) {
  // False may also mean that another thread holds the lock at this moment, so it doesn't prove
  // that the clip is unmade.
  std::unique_lock<std::mutex> lock(gCacheMutex, std::try_to_lock);
  return lock.owns_lock() && Cache().count(name) > 0;
}

bool AudioClips::Has(const std::string& name) {
  return FindPatch(name) != nullptr;
}

double AudioClips::Length(const std::string& name) {
  const synth::Patch* p = FindPatch(name);
  // Exactly what the made clip will hold: a whole number of samples.
  return p ? static_cast<double>(synth::Samples(p->seconds)) / kSampleRate : 0.0;
}

bool AudioClips::IsMadeToLoop(const std::string& name) {
  const synth::Patch* p = FindPatch(name);
  return p && p->loops;
}

std::vector<std::string> AudioClips::Names() {
  std::vector<std::string> out;
  for (const auto& p : synth::Patches()) out.emplace_back(p.name);
  return out;
}

bool AudioClips::IsGenerated(const std::string& name) {
  std::lock_guard<std::mutex> lock(gCacheMutex);
  return Cache().count(name) != 0;
}

void AudioClips::ReleaseAll() {
  std::lock_guard<std::mutex> lock(gCacheMutex);
  Cache().clear();
}

std::vector<uint8_t> EncodeWav(const AudioClip& clip, int sampleRate) {
  // Only the rate in the header changes, not the samples: 44100 for a 22050 clip halves its
  // playing time.
  if (sampleRate <= 0) sampleRate = clip.sampleRate;
  const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // Counts the bytes after this field: 36 of the 44 header bytes, plus the samples.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(sampleRate));
  Put32(out, static_cast<uint32_t>(sampleRate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (int16_t s : clip.samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

bool WriteWav(const AudioClip& clip, const std::string& path) {
  std::vector<uint8_t> bytes = EncodeWav(clip);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    Log::Error("cannot write " + path);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a short write; buffered data may fail to reach
  // the disk only here.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) Log::Error("cannot write " + path);
  return ok;
}

}  // namespace ty
