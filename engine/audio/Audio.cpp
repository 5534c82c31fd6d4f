#include "engine/audio/Audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

namespace ty {

namespace {
Audio* gCurrent = nullptr;

// The mixer is opened with the sound device, after the first frame: it
// pulls in a dozen libraries (synthesisers, codecs) that start-up can do without.
// clang-format off
#define TY_MIXER_CALLS(X) \
  X(OpenAudio) X(AllocateChannels) X(HaltChannel) X(FreeChunk) X(CloseAudio) X(Playing) \
  X(LoadWAV_RW) X(Volume) X(PlayChannel) X(Pause) X(Resume)
// clang-format on
#define TY_MIXER_CALL(name) TY_LIBRARY_CALL(Mix_, name)
struct MixerCalls {
  TY_MIXER_CALLS(TY_MIXER_CALL)
};
#undef TY_MIXER_CALL
MixerCalls gMix;
bool gMixLoaded = false;

bool LoadMixer(std::string& error) {
  if (gMixLoaded) return true;
  if (!TY_OPEN_CALLS({"libSDL2_mixer-2.0.so.0"}, "Mix_", TY_MIXER_CALLS, gMix, error)) return false;
  gMixLoaded = true;
  return true;
}
}  // namespace

Audio::Audio() {
  gCurrent = this;
}

Audio::~Audio() {
  if (prewarm_.joinable()) prewarm_.join();
  if (Engine* e = Engine::Current()) e->RemovePauseListener(this);
  if (device_) {
    gMix.HaltChannel(-1);
    for (auto& [key, chunk] : chunks_) gMix.FreeChunk(chunk);
    gMix.CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (gCurrent == this) gCurrent = nullptr;
}

Audio* Audio::Current() {
  return gCurrent;
}

void Audio::AwaitDevice() {
  if (!device_) awaitingDevice_ = true;
}

bool Audio::Init(bool openDevice, std::string& error) {
  if (!openDevice || device_) return true;
  // Whatever happens here, voices stop waiting for a device: they start
  // now, or the game goes on silently.
  struct Settle {
    Audio& a;
    ~Settle() {
      a.awaitingDevice_ = false;
      if (!a.device_) a.waiting_.clear();
    }
  } settle{*this};
  if (!LoadMixer(error)) {
    error = "no sound mixer: " + error;
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no audio: ") + SDL_GetError();
    return false;
  }
  if (gMix.OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = std::string("cannot open the sound device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  gMix.AllocateChannels(kChannels);
  owners_.assign(kChannels, 0);
  volumes_.assign(kChannels, -1.0f);
  sourcePaused_.assign(kChannels, false);
  device_ = true;
  if (Engine* e = Engine::Current()) e->AddPauseListener(this, [this](bool p) { SetAppPaused(p); });
  prewarmDue_ = true;
  return true;
}

void Audio::StartPrewarm() {
  // Synthesis takes a moment (the tune most of all); done off the main thread
  // and behind it (on one core it would delay the first frame), so the first
  // Play of each clip does not stall a frame.
  prewarmDue_ = false;
  MakeBehind(AudioClips::Names());
}

void Audio::MakeBehind(std::vector<std::string> names) {
  if (prewarm_.joinable()) prewarm_.join();  // only called once it is done
  prewarmBusy_ = true;
  prewarm_ = std::thread([this, names = std::move(names)] {
#if defined(__linux__)
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
    for (const auto& name : names) AudioClips::Get(name);
    prewarmBusy_ = false;
  });
}

void Audio::SetMuted(bool mute) {
  bool was = muted();
  mute_ = mute;
  if (was != muted())
    for (int ch = 0; ch < static_cast<int>(volumes_.size()); ++ch) ApplyVolume(ch, volumes_[ch]);
}

void Audio::Update(float dt) {
  // From the second frame on: the first has been presented by then.
  if (prewarmDue_ && ++framesSeen_ >= 2) StartPrewarm();
  if (!waiting_.empty() || !lateChannels_.empty()) StartWaitingVoices();
  // The switch is read again only when a setting changed.
  if (Engine* e = Engine::Current();
      e && (muteFrom_ != &e->settings() || muteVersion_ != e->settings().version())) {
    muteFrom_ = &e->settings();
    muteVersion_ = e->settings().version();
    bool was = muted();
    settingMute_ = e->settings().GetBool("audio.mute", false);
    if (was != muted())
      for (int ch = 0; ch < static_cast<int>(volumes_.size()); ++ch) ApplyVolume(ch, volumes_[ch]);
  }
  // Advanced in place, the ones that went quiet dropped; a source started
  // while the others advance is appended and waits for the next frame.
  const size_t n = sources_.size();
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    AudioSource* s = sources_[i].get();
    if (!s || !s->Advance(*this, dt)) continue;
    if (kept != i) sources_[kept] = std::move(sources_[i]);
    ++kept;
  }
  sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(kept),
                 sources_.begin() + static_cast<std::ptrdiff_t>(n));
}

size_t Audio::playingSources() const {
  return static_cast<size_t>(
      std::count_if(sources_.begin(), sources_.end(), [](const Ref<AudioSource>& r) {
        AudioSource* s = r.get();
        return s && s->isPlaying();
      }));
}

int Audio::soundingChannels() const {
  return device_ ? gMix.Playing(-1) : 0;
}

void Audio::Track(AudioSource* source) {
  Ref<AudioSource> r(source);
  if (!r) return;
  if (std::find(sources_.begin(), sources_.end(), r) == sources_.end()) sources_.push_back(r);
}

Mix_Chunk* Audio::Chunk(const std::string& clip, double rate) {
  const auto key = std::make_pair(clip, static_cast<int>(std::lround(rate * 1000)));
  if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
  const AudioClip* c = AudioClips::Get(clip);
  if (!c) return nullptr;
  // A faster rate is a WAV that claims more samples per second; the mixer's
  // conversion to the device rate then raises the pitch.
  std::vector<uint8_t> wav = EncodeWav(*c, static_cast<int>(std::lround(c->sampleRate * rate)));
  Mix_Chunk* chunk =
      gMix.LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  if (!chunk) Log::Error("cannot voice sound " + clip + ": " + SDL_GetError());
  chunks_[key] = chunk;
  return chunk;
}

void Audio::MakeReady(const std::string& clip, double rate) {
  if (!device_ || (AudioClips::Length(clip) > kMadeBehindSeconds && !AudioClips::IsMade(clip)))
    return;
  Chunk(clip, rate);
}

bool Audio::Owns(int channel, uint64_t voiceId) const {
  return device_ && channel >= 0 && channel < static_cast<int>(owners_.size()) &&
         owners_[static_cast<size_t>(channel)] == voiceId;
}

void Audio::ApplyVolume(int channel, float volume) {
  if (!device_ || channel < 0 || channel >= static_cast<int>(volumes_.size())) return;
  volumes_[static_cast<size_t>(channel)] = volume;
  if (volume < 0) return;
  int v =
      muted() ? 0 : static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  gMix.Volume(channel, v);
}

int Audio::StartVoice(const std::string& clip, double rate, bool loop, float volume,
                      uint64_t voiceId) {
  if (!device_) {
    if (awaitingDevice_) waiting_.push_back({clip, rate, loop, volume, voiceId});
    return -1;
  }
  const auto key = std::make_pair(clip, static_cast<int>(std::lround(rate * 1000)));
  if (!chunks_.count(key) && AudioClips::Length(clip) > kMadeBehindSeconds &&
      !AudioClips::IsMade(clip)) {
    // A long clip (the tune) is not worth a stalled frame: it sounds once made.
    if (prewarmDue_)
      StartPrewarm();
    else if (!prewarmBusy_)
      MakeBehind({clip});
    waiting_.push_back({clip, rate, loop, volume, voiceId});
    return -1;
  }
  Mix_Chunk* chunk = Chunk(clip, rate);
  if (!chunk) return -1;
  // The volume is set before the channel starts, so no sample plays too loud.
  int channel = -1;
  for (int ch = 0; ch < kChannels; ++ch)
    if (!gMix.Playing(ch)) {
      channel = ch;
      break;
    }
  if (channel < 0) return -1;  // every channel busy: this voice stays silent
  ApplyVolume(channel, volume);
  if (gMix.PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return -1;
  if (appPaused_) gMix.Pause(channel);
  owners_[static_cast<size_t>(channel)] = voiceId;
  sourcePaused_[static_cast<size_t>(channel)] = false;
  return channel;
}

int Audio::ChannelOf(int channel, uint64_t voiceId) const {
  if (channel >= 0) return channel;
  auto it = lateChannels_.find(voiceId);
  return it == lateChannels_.end() ? -1 : it->second;
}

void Audio::StartWaitingVoices() {
  if (!device_) return;  // still waiting for it to open
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    // Short clips (asked for before the device opened) are made here, as
    // StartVoice makes them; long ones wait for the worker.
    if (!AudioClips::IsMade(it->clip) && AudioClips::Length(it->clip) > kMadeBehindSeconds) {
      // Nobody is making it yet (the device opened since), or the clips
      // were let go after the first round.
      if (prewarmDue_)
        StartPrewarm();
      else if (!prewarmBusy_)
        MakeBehind({it->clip});
      ++it;
      continue;
    }
    int ch = StartVoice(it->clip, it->rate, it->loop, it->volume, it->voiceId);
    if (ch >= 0) lateChannels_[it->voiceId] = ch;
    it = waiting_.erase(it);
  }
  std::erase_if(lateChannels_, [this](auto& p) { return !Owns(p.second, p.first); });
}

void Audio::StopVoice(int channel, uint64_t voiceId) {
  std::erase_if(waiting_, [voiceId](const Waiting& w) { return w.voiceId == voiceId; });
  channel = ChannelOf(channel, voiceId);
  if (!Owns(channel, voiceId)) return;
  gMix.HaltChannel(channel);
  owners_[static_cast<size_t>(channel)] = 0;
}

void Audio::PauseVoice(int channel, uint64_t voiceId, bool paused) {
  channel = ChannelOf(channel, voiceId);
  if (!Owns(channel, voiceId)) return;
  sourcePaused_[static_cast<size_t>(channel)] = paused;
  if (paused)
    gMix.Pause(channel);
  else if (!appPaused_)
    gMix.Resume(channel);
}

void Audio::SetAppPaused(bool paused) {
  if (!device_ || paused == appPaused_) return;
  appPaused_ = paused;
  for (int ch = 0; ch < kChannels; ++ch) {
    if (paused)
      gMix.Pause(ch);
    else if (!sourcePaused_[static_cast<size_t>(ch)])
      gMix.Resume(ch);
  }
}

void Audio::SetVoiceVolume(int channel, uint64_t voiceId, float volume) {
  for (Waiting& w : waiting_)
    if (w.voiceId == voiceId) w.volume = volume;
  if (!device_) return;  // every frame for every playing voice; silent, nobody owns a channel
  channel = ChannelOf(channel, voiceId);
  if (!Owns(channel, voiceId)) return;
  if (volumes_[static_cast<size_t>(channel)] != volume) ApplyVolume(channel, volume);
}

}  // namespace ty
