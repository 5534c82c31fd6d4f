#pragma once
// A sound on an object: one main voice (Play, loops if asked) plus any number
// of one-shots on top of it. Its play position follows game time and the
// clip's length, so isPlaying is exact with or without a sound device.
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace ty {

class Audio;

class AudioSource : public Component {
  TY_COMPONENT(AudioSource, Component)
 public:
  ~AudioSource() override;

  bool loop = false;
  float volume = 1;
  // Playback rate (and pitch), taken when a voice starts: 2 plays an octave up
  // in half the time.
  float pitch = 1;
  bool playOnAwake = true;
  bool mute = false;

  const std::string& clip() const { return clip_; }
  // A patch name (see AudioClips); an unknown name logs an error and clears it.
  void SetClip(const std::string& name);

  void Play();         // the clip from its start, replacing the main voice
  void PlayOneShot();  // the clip once, over whatever plays
  void PlayOneShot(const std::string& clipName, float volumeScale = 1);
  void Stop();  // the main voice and every one-shot
  void Pause();
  void UnPause();

  // Readies what its main voice needs to start, ahead of its object being
  // created in an opening scene (playing on awake, it starts at once).
  void MakeReady() const;

  bool isPlaying() const;
  bool isPaused() const { return main_.active && main_.paused; }
  float time() const {
    return static_cast<float>(main_.time);
  }                                              // main voice, seconds into the clip
  int channel() const { return main_.channel; }  // mixer channel of the main voice, -1 if silent

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Called by Audio each frame; false once nothing plays or waits.
  bool Advance(Audio& audio, double dt);

 private:
  struct Voice {
    std::string clip;
    double time = 0, length = 0, rate = 1;
    float volumeScale = 1;
    bool active = false, paused = false, voicedLoop = false;
    int channel = -1;
    uint64_t id = 0;
  };
  bool CanPlay() const;
  void Start(Voice& v, const std::string& clipName, bool loopVoice, float volumeScale);
  void End(Voice& v);
  float VoiceVolume(const Voice& v) const;

  std::string clip_;
  Voice main_;
  std::vector<Voice> shots_;
};

}  // namespace ty
