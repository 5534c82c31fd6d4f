/*
 * Plays one main voice and a list of one-shots, timing them by game time while Audio makes them
 * heard. Play and PlayOneShot both go through Start, which ends what the voice held, takes a fresh
 * id from Audio and has the source tracked. Advance then moves each voice along, wrapping or
 * ending it at the clip's length. Channel and id are passed to Audio together, so a voice whose
 * channel has been given away can't disturb the new owner. A voice without a channel still runs
 * its full time.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace ty {

namespace {
constexpr double kEpsilon = 1e-9;  // frame steps summed in doubles drift by a hair

// The rate a voice really plays at: a whole number of samples per second.
double VoiceRate(float pitch) {
  // The clamp keeps the rate above zero, so a voice that isn't paused moves towards its end.
  // Rounding is slight: pitch 0.333 asks for 7342.65 samples a second and gets 7343. Pitch 0 plays
  // at 0.1.
  double p = std::clamp(static_cast<double>(pitch), 0.1, 4.0);
  return std::round(p * AudioClips::kSampleRate) / AudioClips::kSampleRate;
}

std::string KnownNames() {
  std::string s;
  for (auto& n : AudioClips::Names()) s += (s.empty() ? "" : ", ") + n;
  return s;
}
}  // namespace

AudioSource::~AudioSource() {
  if (Audio* a = Audio::Current()) {
    a->StopVoice(main_.channel, main_.id);
    for (auto& s : shots_) a->StopVoice(s.channel, s.id);
  }
}

void AudioSource::SetClip(const std::string& name) {
  std::string next = name;
  if (!next.empty() && !AudioClips::Has(next)) {
    Log::Error("AudioSource on " + (gameObject() ? gameObject()->name : std::string("?")) +
               ": no sound named " + next);
    next.clear();
  }
  // Setting the clip it already has leaves a playing voice alone. One-shots carry on through any
  // change, since only the main voice is ended.
  if (next == clip_) return;
  End(main_);  // a new clip stops the old one, as it does on a real player
  clip_ = next;
}

bool AudioSource::CanPlay() const {
  return enabled() && gameObject() && gameObject()->activeInHierarchy() &&
         !gameObject()->IsPendingDestroy();
}

float AudioSource::VoiceVolume(const Voice& v) const {
  // Only the source's volume is clamped, not the scale: volume 2 with scale 0.5 gives 0.5.
  return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * v.volumeScale;
}

void AudioSource::Start(Voice& v, const std::string& clipName, bool loopVoice, float volumeScale) {
  End(v);
  const double length = AudioClips::Length(clipName);
  // The voice stays inactive here, which is how PlayOneShot knows to drop the entry it added.
  if (length <= 0) return;
  v.clip = clipName;
  v.length = length;
  v.rate = VoiceRate(pitch);
  v.volumeScale = volumeScale;
  v.active = true;
  if (Audio* a = Audio::Current()) {
    // The id is set before StartVoice so that the voice is registered under it; the volume scale
    // must be in place too, as VoiceVolume reads it.
    v.id = a->NewVoiceId();
    v.voicedLoop = loopVoice;
    v.channel = a->StartVoice(clipName, v.rate, loopVoice, VoiceVolume(v), v.id);
    a->Track(this);
  }
}

void AudioSource::End(Voice& v) {
  // Also without a channel: the voice may be waiting for its clip, or have
  // started late on one the source was never told of.
  if (Audio* a = Audio::Current()) a->StopVoice(v.channel, v.id);
  v.active = v.paused = false;
  v.time = 0;
  v.channel = -1;
}

void AudioSource::Play() {
  if (!CanPlay() || clip_.empty()) return;
  Start(main_, clip_, loop, 1);
}

void AudioSource::MakeReady() const {
  // Uses the same rounded rate as Start, so what is prepared matches what will be played.
  if (Audio* a = Audio::Current(); a && !clip_.empty()) a->MakeReady(clip_, VoiceRate(pitch));
}

void AudioSource::PlayOneShot() {
  PlayOneShot(clip_, 1);
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (!CanPlay() || clipName.empty()) return;
  if (!AudioClips::Has(clipName)) {
    Log::Error("PlayOneShot: no sound named " + clipName);
    return;
  }
  shots_.emplace_back();
  Start(shots_.back(), clipName, false, volumeScale);
  if (!shots_.back().active) shots_.pop_back();
}

void AudioSource::Stop() {
  End(main_);
  for (auto& s : shots_) End(s);
  shots_.clear();
}

void AudioSource::Pause() {
  Audio* a = Audio::Current();
  auto pause = [&](Voice& v) {
    if (!v.active || v.paused) return;
    v.paused = true;
    if (a) a->PauseVoice(v.channel, v.id, true);
  };
  pause(main_);
  for (auto& s : shots_) pause(s);
}

void AudioSource::UnPause() {
  Audio* a = Audio::Current();
  auto resume = [&](Voice& v) {
    if (!v.active || !v.paused) return;
    v.paused = false;
    if (a) a->PauseVoice(v.channel, v.id, false);
  };
  resume(main_);
  for (auto& s : shots_) resume(s);
}

bool AudioSource::isPlaying() const {
  if (main_.active && !main_.paused) return true;
  return std::any_of(shots_.begin(), shots_.end(),
                     [](const Voice& v) { return v.active && !v.paused; });
}

void AudioSource::OnEnable() {
  // Runs at each enabling, not just the first. OnDisable has reset the position, so the clip
  // begins again from its start.
  if (playOnAwake && !clip_.empty()) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnDestroy() {
  Stop();
}

bool AudioSource::Advance(Audio& audio, double dt) {
  auto advance = [&](Voice& v, bool mayLoop) {
    if (!v.active) return;
    if (!v.paused) {
      // Time counts seconds of the clip, not of the game: at rate 2 a 0.016 s frame moves it 0.032
      // s.
      v.time += dt * v.rate;
      if (v.time + kEpsilon >= v.length) {
        if (mayLoop && loop) {
          // Keeps the overshoot so that loops don't drift: 2.01 in a 2 s clip becomes 0.01. A time
          // a hair below the length passes fmod unchanged, so the next line sets it to 0.
          v.time = std::fmod(v.time, v.length);
          if (v.time + kEpsilon >= v.length) v.time = 0;
          if (!v.voicedLoop) {  // looping was switched on while it played
            audio.StopVoice(v.channel, v.id);
            v.voicedLoop = true;
            v.channel = audio.StartVoice(v.clip, v.rate, true, VoiceVolume(v), v.id);
          }
        } else {
          End(v);
          return;
        }
      }
    }
    // Sent on each advance, also while paused, so changes to volume and mute reach a voice already
    // started.
    audio.SetVoiceVolume(v.channel, v.id, VoiceVolume(v));
  };
  advance(main_, true);
  for (auto& s : shots_) advance(s, false);
  // Finished shots are removed only after the loop, because End merely marks them and the vector
  // must not change while it is walked.
  std::erase_if(shots_, [](const Voice& v) { return !v.active; });
  return main_.active || !shots_.empty();
}

TY_REGISTER(AudioSource) {
  t.Property<std::string>(
      "clip", [](const AudioSource& s) { return s.clip(); },
      [](AudioSource& s, const std::string& name) {
        // Checked before SetClip, which would only log and clear the clip; here the setter throws
        // and lists the valid names.
        if (!name.empty() && !AudioClips::Has(name))
          throw FieldError("no sound named \"" + name + "\" (sounds: " + KnownNames() + ")");
        s.SetClip(name);
      });
  t.Field("loop", &AudioSource::loop);
  t.Field("volume", &AudioSource::volume);
  t.Field("pitch", &AudioSource::pitch);
  t.Field("playOnAwake", &AudioSource::playOnAwake);
  t.Field("mute", &AudioSource::mute);
  t.Method("Play", &AudioSource::Play);
  t.Method("PlayOneShot", static_cast<void (AudioSource::*)()>(&AudioSource::PlayOneShot));
  t.Method("Stop", &AudioSource::Stop);
  t.Method("Pause", &AudioSource::Pause);
  t.Method("UnPause", &AudioSource::UnPause);
}

}  // namespace ty
