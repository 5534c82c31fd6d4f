#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

// With a sound device (SDL's dummy driver: it mixes and throws the sound
// away), sources are voiced on mixer channels that follow their state.
class AudioDeviceTest : public test::EngineTest {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EngineConfig cfg;
    cfg.openAudioDevice = true;
    StartEngine(cfg);
    if (!engine->audio().deviceOpen()) GTEST_SKIP() << "no dummy sound device here";
    OpenScene("AudioDeviceYard", [](Scene& s) {
      auto* src = s.CreateObject("Speaker")->AddComponent<AudioSource>();
      src->playOnAwake = false;
    });
    speaker = GameObject::Find("Speaker")->GetComponent<AudioSource>();
  }
  AudioSource* speaker = nullptr;
};

TEST_F(AudioDeviceTest, ChannelFollowsTheSource) {
  speaker->SetClip("engine_idle");
  speaker->loop = true;
  speaker->volume = 0.5f;
  speaker->Play();
  const int ch = speaker->channel();
  ASSERT_GE(ch, 0);
  EXPECT_TRUE(Mix_Playing(ch));
  EXPECT_EQ(engine->audio().soundingChannels(), 1);
  EXPECT_EQ(Mix_Volume(ch, -1), 64);

  speaker->volume = 0.25f;
  engine->Frame();
  EXPECT_EQ(Mix_Volume(ch, -1), 32);
  engine->settings().Set("audio.mute", "true");
  engine->Frame();
  EXPECT_EQ(Mix_Volume(ch, -1), 0);
  engine->settings().Set("audio.mute", "false");
  speaker->mute = true;
  engine->Frame();
  EXPECT_EQ(Mix_Volume(ch, -1), 0);
  speaker->mute = false;
  engine->Frame();
  EXPECT_EQ(Mix_Volume(ch, -1), 32);

  speaker->Pause();
  EXPECT_TRUE(Mix_Paused(ch));
  speaker->UnPause();
  EXPECT_FALSE(Mix_Paused(ch));

  // The app going away holds every channel; coming back resumes only those
  // that their sources have not paused.
  auto* other = GameObject::Create("Other")->AddComponent<AudioSource>();
  other->SetClip("drill");
  other->loop = true;
  other->Play();
  other->Pause();
  engine->SetPaused(true);
  EXPECT_TRUE(Mix_Paused(ch));
  engine->SetPaused(false);
  EXPECT_FALSE(Mix_Paused(ch));
  EXPECT_TRUE(Mix_Paused(other->channel()));
  other->UnPause();
  EXPECT_FALSE(Mix_Paused(other->channel()));
  speaker->Stop();
  EXPECT_FALSE(Mix_Playing(ch));
  EXPECT_EQ(speaker->channel(), -1);
}

TEST_F(AudioDeviceTest, ChannelStopsWhenTheClipHasPlayedInGameTime) {
  // Game frames run far faster than the wall clock here, so the mixer would
  // still be playing: the source's own clock ends the voice.
  speaker->SetClip("explosion");
  speaker->Play();
  const int ch = speaker->channel();
  ASSERT_GE(ch, 0);
  engine->RunUntil([&] { return !speaker->isPlaying(); }, 5);
  EXPECT_FALSE(Mix_Playing(ch));

  speaker->SetClip("siren");
  speaker->loop = true;
  speaker->Play();
  const int siren = speaker->channel();
  GameObject::Destroy(speaker->gameObject());
  engine->Frame();
  EXPECT_FALSE(Mix_Playing(siren));
}

TEST_F(AudioDeviceTest, MoreVoicesThanChannelsKeepExactTime) {
  speaker->SetClip("pop");
  for (int i = 0; i < Audio::kChannels + 8; ++i) speaker->PlayOneShot();
  EXPECT_LE(engine->audio().soundingChannels(), Audio::kChannels);
  engine->RunUntil([&] { return !speaker->isPlaying(); }, 2);
  EXPECT_FALSE(speaker->isPlaying());
  EXPECT_EQ(engine->audio().soundingChannels(), 0);
}

// The tune takes a moment to make: asked for before it is ready, the frame
// goes on at once and the tune sounds, at the source's volume, once made; a
// source stopped meanwhile never sounds.
class LongClipTest : public AudioDeviceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LongClipTest, AskedForBeforeItIsMadeItSoundsOnceMadeUnlessStopped) {
  const bool stopFirst = GetParam();
  AudioClips::ReleaseAll();  // made by an earlier test in this process, perhaps
  ASSERT_GT(AudioClips::Length("music"), Audio::kMadeBehindSeconds);
  speaker->SetClip("music");
  speaker->volume = 0.5f;
  speaker->loop = true;
  speaker->Play();
  EXPECT_EQ(engine->audio().soundingChannels(), 0) << "the frame waited for the tune";
  EXPECT_TRUE(speaker->isPlaying());
  if (stopFirst) speaker->Stop();
  // Made on the audio system's own thread; the bound only keeps a fault from hanging.
  for (int i = 0; i < 120000 && !AudioClips::IsMade("music"); ++i) SDL_Delay(1);
  ASSERT_TRUE(AudioClips::IsMade("music"));
  engine->Frame();
  engine->Frame();
  EXPECT_EQ(engine->audio().soundingChannels(), stopFirst ? 0 : 1);
  for (int ch = 0; ch < Audio::kChannels; ++ch) {
    if (Mix_Playing(ch)) {
      EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 2);
    }
  }
  speaker->Stop();
  engine->Frame();
  EXPECT_EQ(engine->audio().soundingChannels(), 0);
}

INSTANTIATE_TEST_SUITE_P(PlayedOrStoppedFirst, LongClipTest, ::testing::Bool());

}  // namespace
}  // namespace ty
