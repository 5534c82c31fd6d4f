/*
 * Checks how audio sources keep time with no sound device open: playing, looping, pausing,
 * one-shots, pitch, switching off and mute, counted in game frames of 1/60 s. The fixture opens a
 * scene with a silent Speaker that tests drive by hand and a looping Radio that starts by itself.
 * End times come from clip lengths turned into frame counts, and the tests look both one frame
 * before the end and at the end. Two further tests cover clip names read from fields and scene
 * files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

constexpr double kFrame = 1.0 / 60;

// Frames of game time until a clip of this length, at this rate, has played.
int FramesToPlay(double length, double rate) {
  // Taking off 1e-9 keeps a length of whole frames from being rounded up by one: 0.5 s at rate 1
  // gives 30 frames, not 31, and at rate 2 it gives 15. The rate must be above zero.
  return static_cast<int>(std::ceil((length - 1e-9) / (kFrame * rate)));
}

class AudioSourceTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    OpenScene("AudioYard", [](Scene& s) {
      auto* src = s.CreateObject("Speaker")->AddComponent<AudioSource>();
      // Silent until a test calls Play, so that frames are counted from a known start.
      src->playOnAwake = false;
      src->SetClip("click");
      auto* music = s.CreateObject("Radio")->AddComponent<AudioSource>();
      music->SetClip("music");
      music->loop = true;
      music->volume = 0.6f;
    });
    speaker = GameObject::Find("Speaker")->GetComponent<AudioSource>();
    radio = GameObject::Find("Radio")->GetComponent<AudioSource>();
  }
  // Both belong to the scene opened above, so they must not be used once it is replaced or their
  // object destroyed. The test that starts a second engine looks up its own source.
  AudioSource* speaker = nullptr;
  AudioSource* radio = nullptr;
};

TEST_F(AudioSourceTest, PlaysForExactlyTheClipLengthAtItsRate) {
  // The radio loops without end and would keep the count at the bottom above 0.
  radio->Stop();
  for (const std::string& name : AudioClips::Names()) {
    if (AudioClips::IsMadeToLoop(name)) continue;
    for (float pitch : {1.0f, 2.0f, 0.5f}) {
      SCOPED_TRACE(name + " at " + std::to_string(pitch));
      speaker->SetClip(name);
      speaker->pitch = pitch;
      speaker->Play();
      const int frames = FramesToPlay(AudioClips::Length(name), pitch);
      EXPECT_TRUE(speaker->isPlaying());
      engine->RunFrames(frames - 1);
      EXPECT_TRUE(speaker->isPlaying());
      // time() is the position in the clip, not the time gone by: 29 frames at pitch 2 read about
      // 0.967 s.
      EXPECT_NEAR(speaker->time(), (frames - 1) * kFrame * pitch, 1e-4);
      engine->Frame();
      EXPECT_FALSE(speaker->isPlaying());
      EXPECT_EQ(speaker->time(), 0);
    }
  }
  EXPECT_EQ(engine->audio().playingSources(), 0u);
}

TEST_F(AudioSourceTest, ALoopPlaysUntilStopped) {
  ASSERT_TRUE(radio->isPlaying());  // played on awake
  speaker->SetClip("engine_idle");
  speaker->loop = true;
  speaker->Play();
  engine->RunFrames(200);
  const double len = AudioClips::Length("engine_idle");
  EXPECT_TRUE(speaker->isPlaying());
  // 200 frames are 3.33 s; a loop of 1.5 s, for example, would have gone round twice and read
  // 0.33.
  EXPECT_NEAR(speaker->time(), std::fmod(200 * kFrame, len), 1e-4);
  speaker->Stop();
  EXPECT_FALSE(speaker->isPlaying());
  EXPECT_EQ(speaker->time(), 0);
  EXPECT_TRUE(radio->isPlaying());

  // Looping switched off mid-way: the pass that is playing is the last.
  speaker->Play();
  engine->RunFrames(30);
  speaker->loop = false;
  // The 30 frames already played belong to this last pass, so only its remainder is left. The clip
  // has to be longer than 30 frames.
  const int rest = FramesToPlay(len, 1) - 30;
  engine->RunFrames(rest - 1);
  EXPECT_TRUE(speaker->isPlaying());
  engine->Frame();
  EXPECT_FALSE(speaker->isPlaying());

  // And switched on mid-way: it goes round again.
  speaker->SetClip("clunk");
  speaker->Play();
  speaker->loop = true;
  // A single pass would be over after a third of these frames.
  engine->RunFrames(FramesToPlay(AudioClips::Length("clunk"), 1) * 3);
  EXPECT_TRUE(speaker->isPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsAndPauseHoldsThePosition) {
  speaker->SetClip("explosion");
  const int total = FramesToPlay(AudioClips::Length("explosion"), 1);
  speaker->Play();
  engine->RunFrames(20);
  speaker->Play();  // from the start again
  EXPECT_EQ(speaker->time(), 0);
  engine->RunFrames(10);
  speaker->Pause();
  EXPECT_FALSE(speaker->isPlaying());
  EXPECT_TRUE(speaker->isPaused());
  const float held = speaker->time();
  // Over 8 s, far longer than the clip, so a clock that still ran would have ended it.
  engine->RunFrames(500);
  EXPECT_EQ(speaker->time(), held);
  speaker->UnPause();
  EXPECT_TRUE(speaker->isPlaying());
  // Only the 10 frames since the second Play count; neither the 20 before it nor the pause uses up
  // the clip.
  engine->RunFrames(total - 10 - 1);
  EXPECT_TRUE(speaker->isPlaying());
  engine->Frame();
  EXPECT_FALSE(speaker->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheMainVoice) {
  const int pop = FramesToPlay(AudioClips::Length("pop"), 1);
  const int click = FramesToPlay(AudioClips::Length("click"), 1);
  // The pop has to outlast a click started 3 frames later, or the click would decide when the
  // source falls silent.
  ASSERT_GT(pop, click + 3);
  speaker->PlayOneShot("pop");
  engine->RunFrames(3);
  speaker->PlayOneShot("click", 0.5f);
  // time() follows the main voice alone, while isPlaying() also covers one-shots.
  EXPECT_EQ(speaker->time(), 0);  // the main voice is not playing
  engine->RunFrames(pop - 3 - 1);
  EXPECT_TRUE(speaker->isPlaying());  // the pop still sounds
  engine->Frame();
  EXPECT_FALSE(speaker->isPlaying());

  // PlayOneShot of its own clip plays it once, whatever the loop flag says,
  // and Stop ends the main voice and the one-shots together.
  speaker->SetClip("siren");
  speaker->loop = true;
  speaker->Play();
  speaker->PlayOneShot();
  speaker->PlayOneShot("crush");
  engine->RunFrames(5);
  speaker->Stop();
  EXPECT_FALSE(speaker->isPlaying());
  speaker->PlayOneShot();
  // The loop flag is still set, so a one-shot that obeyed it would go on past this point.
  engine->RunFrames(FramesToPlay(AudioClips::Length("siren"), 1));
  EXPECT_FALSE(speaker->isPlaying());

  test::LogCapture log;
  // An unknown name is logged and starts no voice; it does not throw.
  speaker->PlayOneShot("trumpet");
  EXPECT_FALSE(speaker->isPlaying());
  EXPECT_TRUE(log.Contains("trumpet"));
}

TEST_F(AudioSourceTest, ActivationStartsAndStopsIt) {
  // Switching off the object and switching off only the component must have the same effect.
  struct Case {
    const char* name;
    std::function<void(AudioSource*)> off, on;
  } cases[] = {
      {"object", [](AudioSource* s) { s->gameObject()->SetActive(false); },
       [](AudioSource* s) { s->gameObject()->SetActive(true); }},
      {"component", [](AudioSource* s) { s->SetEnabled(false); },
       [](AudioSource* s) { s->SetEnabled(true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Moves the radio away from position 0, without which the check for a restart below would pass
    // even if it had merely carried on.
    engine->RunFrames(30);
    ASSERT_TRUE(radio->isPlaying());
    c.off(radio);
    EXPECT_FALSE(radio->isPlaying());
    radio->Play();  // a source that is switched off does not play
    EXPECT_FALSE(radio->isPlaying());
    c.on(radio);  // playOnAwake plays it again, from the start
    EXPECT_TRUE(radio->isPlaying());
    EXPECT_EQ(radio->time(), 0);
  }
  speaker->playOnAwake = false;
  speaker->gameObject()->SetActive(false);
  speaker->gameObject()->SetActive(true);
  EXPECT_FALSE(speaker->isPlaying());

  GameObject::Destroy(radio->gameObject());
  // Destruction takes effect with the frame, so the count is read after it.
  engine->Frame();
  EXPECT_EQ(engine->audio().playingSources(), 0u);
}

TEST_F(AudioSourceTest, ClipNamesAreChecked) {
  const FieldInfo* field = AudioSource::StaticType().FindField("clip");
  ASSERT_NE(field, nullptr);
  ResolveContext ctx;
  // The field checks the name as a scene load does, by throwing, whereas SetClip further down only
  // logs.
  field->read(*speaker, json("siren"), ctx);
  EXPECT_EQ(speaker->clip(), "siren");
  EXPECT_EQ(field->write(*speaker), json("siren"));
  field->read(*speaker, json(""), ctx);
  EXPECT_EQ(speaker->clip(), "");
  // Caught by hand because the message has to name the sound, which EXPECT_THROW cannot check.
  try {
    field->read(*speaker, json("trumpet"), ctx);
    ADD_FAILURE() << "an unknown sound was accepted";
  } catch (const FieldError& e) {
    EXPECT_NE(std::string(e.what()).find("trumpet"), std::string::npos);
  }
  EXPECT_THROW(field->read(*speaker, json(3), ctx), FieldError);

  test::LogCapture log;
  // The source is left without a clip, so the Play that follows has nothing to start.
  speaker->SetClip("trumpet");
  EXPECT_EQ(speaker->clip(), "");
  EXPECT_TRUE(log.Contains("trumpet"));
  speaker->Play();
  EXPECT_FALSE(speaker->isPlaying());
}

TEST_F(AudioSourceTest, SceneFileWithAnUnknownSoundIsRefused) {
  const std::filesystem::path dir = test::TempDir("audio-scenes");
  // The two files differ only in the clip name, so the refusal can come from nothing else.
  auto write = [&](const std::string& name, const std::string& clip) {
    std::ofstream(dir / (name + ".json"))
        << R"({"objects": [{"name": "Horn", "components": [{"type": "AudioSource", "clip": ")"
        << clip << R"(", "loop": true, "volume": 0.25, "playOnAwake": true, "pitch": 1.5}]}]})";
  };
  write("GoodSound", "siren");
  write("BadSound", "trumpet");
  EngineConfig cfg;
  cfg.scenesDir = dir.string();
  StartEngine(cfg);
  std::string error;
  EXPECT_FALSE(engine->OpenScene("BadSound", &error));
  EXPECT_NE(error.find("trumpet"), std::string::npos) << error;
  // The error has to name the object as well as the sound, so that the faulty entry can be found
  // in the file.
  EXPECT_NE(error.find("Horn"), std::string::npos) << error;
  ASSERT_TRUE(engine->OpenScene("GoodSound", &error)) << error;
  auto* horn = GameObject::Find("Horn")->GetComponent<AudioSource>();
  // Playing already, before any frame has run, because of playOnAwake.
  EXPECT_TRUE(horn->isPlaying());
  EXPECT_TRUE(horn->loop);
  EXPECT_FLOAT_EQ(horn->volume, 0.25f);
  EXPECT_FLOAT_EQ(horn->pitch, 1.5f);
  std::filesystem::remove_all(dir);
}

TEST_F(AudioSourceTest, MutedAndHeadlessRunsKeepTimeWithoutMakingSound) {
  // Clips made by earlier tests are dropped, so that the IsGenerated checks at the end speak for
  // this run alone.
  AudioClips::ReleaseAll();
  EXPECT_FALSE(engine->audio().deviceOpen());
  engine->settings().Set("audio.mute", "1");
  speaker->SetClip("cheer");
  speaker->Play();
  engine->Frame();
  EXPECT_TRUE(engine->audio().muted());
  // One frame has run since Play, so two fewer here stops exactly one frame short of the end.
  engine->RunFrames(FramesToPlay(AudioClips::Length("cheer"), 1) - 2);
  EXPECT_TRUE(speaker->isPlaying());
  engine->Frame();
  EXPECT_FALSE(speaker->isPlaying());
  EXPECT_TRUE(radio->isPlaying());
  // Nothing needed the samples, so nothing was synthesised.
  EXPECT_FALSE(AudioClips::IsGenerated("music"));
  EXPECT_FALSE(AudioClips::IsGenerated("cheer"));
  engine->settings().Set("audio.mute", "0");
  engine->Frame();
  EXPECT_FALSE(engine->audio().muted());
}

}  // namespace
}  // namespace ty
