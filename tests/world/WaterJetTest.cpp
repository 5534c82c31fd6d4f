// The jet switches: off on the first frame, then the jet, its two spray
// effects and the water sound following the buttons, per jet class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/TestEngine.h"
#include "world/WaterJet.h"

namespace ty {
namespace {

// Drives the water jet classes through a small scene and checks what the player would see and
// hear. Build creates the jet, the spray with its children, the sound and a truck that carries the
// class under test, then runs one frame. The tests switch the jet on and off, by method name or
// directly, and State() condenses the result into four characters that can be compared at once.
// One test walks the type table instead, and another leaves the scene objects out.
class WaterJetTest : public test::EngineTest {
 protected:
  // The jet, "SteamSpray" with two effects and a third child that is no
  // spray, the water sound, and the switch of the given class.
  WaterJet* Build(const std::string& type) {
    OpenScene("Jet", [=](Scene& s) {
      s.CreateObject("FireStopP")->AddComponent<ParticleSystem>();
      GameObject* spray = s.CreateObject("SteamSpray");
      // Creation order matters: the jet switches the first two children, so "Other" has to stay
      // third to show that later ones are left alone.
      for (const char* name : {"Mist", "Drops", "Other"}) {
        GameObject* g = s.CreateObject(name);
        g->transform().SetParent(&spray->transform());
        g->AddComponent<ParticleSystem>();
      }
      auto* water = s.CreateObject("Water")->AddComponent<AudioSource>();
      water->SetClip("water_jet");
      water->loop = true;
      // With no automatic start, a 'W' in State() can only come from the jet.
      water->playOnAwake = false;
      s.CreateObject("Truck")->AddComponent(*TypeRegistry::Get().Find(type));
    });
    // The switch does its initial turning off by the end of this frame, and callers expect "----"
    // straight after Build.
    engine->Frame();
    return GameObject::Find("Truck")->GetComponent<WaterJet>();
  }
  static ParticleSystem* Effect(const char* name) {
    return GameObject::Find(name)->GetComponent<ParticleSystem>();
  }
  // Jet, spray (playing and emitting) and sound, as one string: "JSS-" etc.
  static std::string State() {
    // Both conditions are needed because World3Level1WaterControl turns off emission while the
    // system keeps playing; isPlaying() alone would still report it as on.
    auto on = [](const char* name) {
      ParticleSystem* p = Effect(name);
      return p->isPlaying() && p->emissionEnabled;
    };
    std::string s;
    s += on("FireStopP") ? 'J' : '-';
    s += on("Mist") ? 'S' : '-';
    s += on("Drops") ? 'S' : '-';
    s += GameObject::Find("Water")->GetComponent<AudioSource>()->isPlaying() ? 'W' : '-';
    return s;
  }
};

TEST_F(WaterJetTest, EveryClassSwitchesJetSprayAndSound) {
  struct Case {
    const char* type;
    const char* on;  // State() after WaterPlay
    const char* log;
    bool emission;  // the spray is switched by its emission
  } const cases[] = {
      {"WaterControl", "JSSW", nullptr, false},
      {"World2Level5WaterControl", "JSSW", "asdf", false},
      {"World3Level1WaterControl", "JSS-", nullptr, true},
  };
  Log::SetLevel(LogLevel::Debug);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    WaterJet* jet = Build(c.type);
    EXPECT_EQ(State(), "----") << "off on the first frame";
    EXPECT_TRUE(Effect("Other")->isPlaying()) << "only the first two children spray";
    // The second round shows that the jet can be switched on again after a stop. Each round has
    // its own capture, so the log count below starts from zero.
    for (int round = 0; round < 2; ++round) {
      test::LogCapture log;
      ASSERT_TRUE(jet->CallMethod("WaterPlay"));
      engine->Frame();
      EXPECT_EQ(State(), c.on);
      ASSERT_TRUE(jet->CallMethod("WaterStop"));
      engine->Frame();
      EXPECT_FALSE(Effect("FireStopP")->isEmitting());
      EXPECT_EQ(State(), "----");
      if (c.emission) {
        EXPECT_FALSE(Effect("Mist")->emissionEnabled);
        EXPECT_TRUE(Effect("Mist")->isPlaying()) << "emission off, the system runs on";
      }
      int lines = 0;
      // The null check comes first because comparing a std::string with a null pointer is
      // undefined.
      for (auto& [level, text] : log.lines) lines += c.log && text == c.log;
      EXPECT_EQ(lines, c.log ? 2 : 0);
    }
  }
}

TEST_F(WaterJetTest, EveryRowIsACreatableTypeWithBothOperations) {
  // A new row needs this count raised and a case added to the table in the test above.
  ASSERT_EQ(Family<WaterJet>::Rows().size(), 3u);
  for (const WaterJetRow& row : Family<WaterJet>::Rows()) {
    SCOPED_TRACE(row.name);
    const TypeInfo* type = TypeRegistry::Get().Find(row.name);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->create && type->IsA(WaterJet::StaticType()));
    EXPECT_NE(type->FindMethod("WaterPlay"), nullptr);
    EXPECT_NE(type->FindMethod("WaterStop"), nullptr);
  }
  EXPECT_EQ(Family<WaterJet>::Unlisted(), std::vector<std::string>{});
}

TEST_F(WaterJetTest, SwitchingOnTwiceDoesNotRestartTheWaterSound) {
  WaterJet* jet = Build("WaterControl");
  jet->WaterPlay();
  for (int i = 0; i < 30; ++i) engine->Frame();
  auto* water = GameObject::Find("Water")->GetComponent<AudioSource>();
  const float at = water->time();
  // The sound must have moved well past its start, or a restart at 0 would go unnoticed in the
  // comparison below.
  ASSERT_GT(at, 0.3f);
  jet->WaterPlay();
  EXPECT_EQ(water->time(), at);
  EXPECT_TRUE(water->isPlaying());
  jet->WaterStop();
  jet->WaterStop();
  EXPECT_FALSE(water->isPlaying());
}

TEST_F(WaterJetTest, MissingSceneObjectsAreLoggedNotFatal) {
  // Opened before the scene, so messages from loading and the first frame are captured as well as
  // those from the two calls.
  test::LogCapture log;
  OpenScene("Bare", [](Scene& s) { s.CreateObject("Truck")->AddComponent<WaterControl>(); });
  engine->Frame();
  auto* jet = GameObject::Find("Truck")->GetComponent<WaterJet>();
  jet->WaterPlay();
  jet->WaterStop();
  EXPECT_TRUE(log.Contains("FireStopP"));
  EXPECT_TRUE(log.Contains("SteamSpray"));
  EXPECT_TRUE(log.Contains("Water"));
}

}  // namespace
}  // namespace ty
