#pragma once
// Voices audio sources through SDL_mixer when a sound device is open. Without
// one everything behaves the same, silently: sources keep their own play
// position from the clip's length and game time, so isPlaying never depends on
// a sound card.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

struct Mix_Chunk;

namespace ty {

class Settings;

class AudioSource;

class Audio {
 public:
  static constexpr int kChannels = 32;
  // Clips longer than this are made behind the game; voices asked for
  // before theirs is ready start when it is.
  static constexpr double kMadeBehindSeconds = 4.0;

  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // The audio system of the running engine; null when there is none.
  static Audio* Current();

  // openDevice false: silent. False with a message when a device was asked
  // for and could not be opened (the game then runs silently).
  bool Init(bool openDevice, std::string& error);
  // A device will be asked for later: voices started until then wait, and
  // start when Init opens it (or are dropped when it cannot).
  void AwaitDevice();
  // Advances every playing source by the frame's game time.
  void Update(float dt);

  bool deviceOpen() const { return device_; }
  // The app went to the background (or came back): every channel holds.
  void SetAppPaused(bool paused);
  // Muted by the "audio.mute" setting or by SetMuted; sources keep time.
  bool muted() const { return mute_ || settingMute_; }
  void SetMuted(bool mute);
  size_t playingSources() const;  // sources alive and playing now
  // Mixer channels sounding now (0 without a device).
  int soundingChannels() const;

  // For AudioSource ------------------------------------------------------------
  void Track(AudioSource* source);
  uint64_t NewVoiceId() { return ++lastVoiceId_; }
  // Starts a clip on a free channel; -1 when silent or no channel is free.
  int StartVoice(const std::string& clip, double rate, bool loop, float volume, uint64_t voiceId);
  // Makes a short clip ready to voice at this rate, so that its first voice
  // starts without the work (a scene about to open plays it at once).
  void MakeReady(const std::string& clip, double rate);
  // Each acts only while the channel still belongs to that voice.
  void StopVoice(int channel, uint64_t voiceId);
  void PauseVoice(int channel, uint64_t voiceId, bool paused);
  void SetVoiceVolume(int channel, uint64_t voiceId, float volume);

 private:
  Mix_Chunk* Chunk(const std::string& clip, double rate);
  bool Owns(int channel, uint64_t voiceId) const;
  void ApplyVolume(int channel, float volume);

  bool device_ = false, mute_ = false, settingMute_ = false, awaitingDevice_ = false;
  uint64_t lastVoiceId_ = 0;
  std::vector<Ref<AudioSource>> sources_;
  // The settings the mute switch was last read from, and when.
  const Settings* muteFrom_ = nullptr;
  uint64_t muteVersion_ = 0;
  std::vector<uint64_t> owners_;    // voice id per mixer channel
  std::vector<float> volumes_;      // last volume asked per channel
  std::vector<bool> sourcePaused_;  // paused by its source, not by the app going away
  bool appPaused_ = false;
  std::map<std::pair<std::string, int>, Mix_Chunk*> chunks_;  // clip and rate in 1/1000
  void StartPrewarm();
  // Makes the clips on the worker thread (which must be idle).
  void MakeBehind(std::vector<std::string> names);
  void StartWaitingVoices();
  int ChannelOf(int channel, uint64_t voiceId) const;  // a late voice's channel
  struct Waiting {
    std::string clip;
    double rate;
    bool loop;
    float volume;
    uint64_t voiceId;
  };
  std::vector<Waiting> waiting_;
  std::map<uint64_t, int> lateChannels_;
  std::thread prewarm_;  // makes every clip ahead, once a device will need them
  bool prewarmDue_ = false;
  std::atomic<bool> prewarmBusy_{false};
  int framesSeen_ = 0;
};

}  // namespace ty
