// Radioactive drums: the bar after contact reports, the explosion and the
// level-lost call of each drum class, and the fire variant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "levels/LevelController.h"
#include "tests/support/TestEngine.h"
#include "world/RadioActive.h"

namespace ty {
namespace {

// Each test builds a fresh scene with one or two drums, then acts on it in one of two ways: it
// hands a made-up contact straight to a drum's collision handler, or it lets the engine run
// frames. The outcome is read from the scene itself: the bar sprite's size, whether the shared
// explosion plays and where it stands, whether the popup is active, and whether the drum can still
// be found by name. Build has already run one frame when it returns, so a drum with an empty bar
// may be going off before the test's first step.
struct DrumSpec {
  const char* name = "Drum";
  float bar = 1;  // the bar's starting width
  Vec3 at{0, 3, 0};
};

class RadioActiveTest : public test::EngineTest {
 protected:
  test::LogCapture quiet_;  // the bare level controller misses its screen
  // Drums of one class beside a level controller "World2Level4" (its popup
  // shows a level lost), the shared explosion and a ground slab.
  void Build(const std::string& type, std::vector<DrumSpec> drums, bool explosion = true) {
    // The lambda copies the arguments, and the drum class is looked up by its registered name, so
    // one builder serves all the drum classes.
    OpenScene("Drums", [=](Scene& s) {
      GameObject* ground = s.CreateObject("Ground");
      ground->transform().SetLocalPosition({0, -0.5f, 0});
      ground->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
      ground->AddComponent<BoxCollider2D>()->size = {40, 1};
      for (const DrumSpec& d : drums) {
        GameObject* g = s.CreateObject(d.name);
        g->transform().SetLocalPosition(d.at);
        // Without gravity a drum hangs where it is placed and meets the ground at just the speed a
        // test gives it.
        g->AddComponent<Rigidbody2D>()->gravityScale = 0;
        g->AddComponent<BoxCollider2D>()->size = {0.8f, 0.9f};
        // The bar sits two levels down, drum, BarHolder, Bar, so destroying the drum's first child
        // takes the bar away too.
        GameObject* bar = s.CreateObject("Bar", s.CreateObject("BarHolder", g));
        auto* sprite = bar->AddComponent<SpriteRenderer>();
        sprite->drawMode = SpriteDrawMode::Sliced;
        sprite->size = {d.bar, RadioActive::kBarHeight};
        g->AddComponent(*TypeRegistry::Get().Find(type));
      }
      if (explosion) {
        auto effect = [&s](const std::string& name, GameObject* parent) {
          GameObject* g = s.CreateObject(name, parent);
          auto* p = g->AddComponent<ParticleSystem>();
          p->playOnAwake = false;
          p->looping = false;
          // Half a second of emission plus 0.3 s of particle life ends the effect after about 0.8
          // s, long enough to outlast a 12-frame wait.
          p->duration = 0.5f;
          p->startLifetime = 0.3f;
          return g;
        };
        GameObject* boom = effect("SpikyExplosionFire", nullptr);
        auto* sound = boom->AddComponent<AudioSource>();
        sound->playOnAwake = false;
        sound->SetClip("explosion");
        for (const char* child : {"Sparks", "Smoke", "Flash"}) effect(child, boom);
      }
      s.CreateObject("FinalPopup");
      GameObject* level = s.CreateObject("World2Level4");
      auto* c = static_cast<LevelController*>(
          level->AddComponent(*TypeRegistry::Get().Find("World2Level4")));
      c->FinalPopup = s.FindByName("FinalPopup", false);
    });
    engine->Frame();
  }
  // Gives null once the drum is destroyed. DrumOf and Bar dereference the result, so call them
  // only while the drum exists.
  static GameObject* Drum(const char* name = "Drum") { return GameObject::Find(name); }
  static RadioActive* DrumOf(const char* name = "Drum") {
    return Drum(name)->GetComponent<RadioActive>();
  }
  static Vec2 Bar(const char* name = "Drum") { return DrumOf(name)->Bar()->size; }
  static ParticleSystem* Effect(const char* name) {
    return GameObject::Find(name)->GetComponent<ParticleSystem>();
  }
  // The popup must be found while inactive as well, since a level not yet lost is read from that
  // state.
  bool Lost() { return scene().FindByName("FinalPopup", false)->activeSelf(); }
  // Calls the handler directly with only the other object and the speed filled in. No physics step
  // runs, so the bar can be read straight afterwards.
  static void Knock(RadioActive* drum, Vec2 v, const char* other = "Ground") {
    Collision2D c;
    c.gameObject = GameObject::Find(other);
    c.relativeVelocity = v;
    drum->OnCollisionEnter2D(c);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
};

// A speed above 1.17 costs 0.2 of the width and a harder one another 0.5, so 2.6 leaves 1 - 0.2 -
// 0.5 = 0.3. Above 3.0 both width and height become 0. The limits themselves do not count as
// passed, and a thin bar is not clamped: 0.1 - 0.2 gives -0.1 at full height.
TEST_F(RadioActiveTest, ContactSpeedShortensTheBarStepByStep) {
  struct Case {
    const char* what;
    const char* type;
    float bar;
    Vec2 v;
    Vec2 after;
  } const cases[] = {
      {"soft touch", "World2Level4RadioActive", 1, {0, 1.0f}, {1, 0.13f}},
      {"exactly the first limit", "World2Level4RadioActive", 1, {0, 1.17f}, {1, 0.13f}},
      {"knock", "World2Level4RadioActive", 1, {0, -1.5f}, {0.8f, 0.13f}},
      {"the speed is the vector's length",
       "World2Level4RadioActive",
       1,
       {1.2f, 1.2f},
       {0.8f, 0.13f}},
      {"hard knock pays both", "World2Level4RadioActive", 1, {2.6f, 0}, {0.3f, 0.13f}},
      {"exactly the breaking limit", "World2Level4RadioActive", 1, {0, 3.0f}, {0.3f, 0.13f}},
      {"breaking knock empties it", "World2Level4RadioActive", 1, {0, 3.1f}, {0, 0}},
      {"a thin bar goes below zero", "World2Level4RadioActive", 0.1f, {0, 1.5f}, {-0.1f, 0.13f}},
      {"an empty bar stays empty", "World2Level4RadioActive", 0, {0, 1.5f}, {0, 0}},
      {"the world 3 drum alike", "World3Level1RadioActive", 1, {0, 2.6f}, {0.3f, 0.13f}},
      {"the fire drum has no bar to lose", "World2Level5RadioActioveDestry", 1, {0, 5}, {1, 0.13f}},
  };
  for (const Case& c : cases) {
    Build(c.type, {{.bar = c.bar}});
    Knock(DrumOf(), c.v);
    EXPECT_NEAR(Bar().x, c.after.x, 1e-5f) << c.what;
    EXPECT_NEAR(Bar().y, c.after.y, 1e-5f) << c.what;
  }
}

TEST_F(RadioActiveTest, PhysicsContactsOfADrumHittingTheGround) {
  struct Case {
    float speed;
    float bar;  // after the landing; < 0: the drum went off
  } const cases[] = {{0.6f, 1}, {1.8f, 0.8f}, {2.8f, 0.3f}, {4.5f, -1}};
  for (const Case& c : cases) {
    // The collider is 0.9 high, so its underside starts at 0.5 - 0.45 = 0.05 above the ground's
    // top at 0. Even at 0.6 units a second that gap closes in about 5 of the 30 frames.
    Build("World2Level4RadioActive", {{.at = {0, 0.5f, 0}}});
    Drum()->GetComponent<Rigidbody2D>()->SetVelocity({0, -c.speed});
    Frames(30);
    if (c.bar < 0) {
      EXPECT_EQ(Drum(), nullptr) << c.speed;
      EXPECT_TRUE(Lost()) << c.speed;
    } else {
      // Must stop the test here, because Bar would dereference a missing drum.
      ASSERT_NE(Drum(), nullptr) << c.speed;
      EXPECT_NEAR(Bar().x, c.bar, 1e-4f) << c.speed;
      EXPECT_FALSE(Lost()) << c.speed;
    }
  }
}

// The drum goes off below a width of 0.1, not at it: 0.1 stays and 0.09 explodes. The fire drum
// ignores its width, even at 0.
TEST_F(RadioActiveTest, AnEmptyBarExplodesAndOnlyTheLevelDrumLosesTheLevel) {
  struct Case {
    const char* type;
    float bar;
    bool explodes, loses;
  } const cases[] = {
      {"World2Level4RadioActive", 0.1f, false, false},
      {"World2Level4RadioActive", 0.09f, true, true},
      {"World2Level4RadioActive", -0.05f, true, true},
      {"World3Level1RadioActive", 0.05f, true, false},
      {"World2Level5RadioActioveDestry", 0, false, false},
  };
  for (const Case& c : cases) {
    Build(c.type, {{.bar = c.bar, .at = {4, 2, 0}}});
    engine->Frame();
    const std::string what = std::string(c.type) + " " + std::to_string(c.bar);
    EXPECT_EQ(Effect("SpikyExplosionFire")->isPlaying(), c.explodes) << what;
    for (const char* child : {"Sparks", "Smoke", "Flash"})
      EXPECT_EQ(Effect(child)->isPlaying(), c.explodes) << what << " " << child;
    EXPECT_EQ(GameObject::Find("SpikyExplosionFire")->GetComponent<AudioSource>()->isPlaying(),
              c.explodes)
        << what;
    if (c.explodes) {
      // The explosion was created without a position, so x = 4 shows that it was moved to the
      // drum.
      EXPECT_EQ(GameObject::Find("SpikyExplosionFire")->transform().localPosition().x, 4) << what;
    }
    EXPECT_EQ(Lost(), c.loses) << what;
    Frames(12);  // past the 0.1 s the drum lingers
    EXPECT_EQ(Drum() == nullptr, c.explodes) << what;
  }
}

// A drum keeps the explosion and its effect from frame to frame; each way the
// answer can change is seen in the next frame: a playing effect is left
// where it is, an idle one waits by the drum.
TEST_F(RadioActiveTest, TheKeptExplosionAndEffectFollowEachChange) {
  struct Case {
    const char* what;
    void (*change)(GameObject& boom);
    bool follows;  // the explosion found next is moved to the drum
  } const cases[] = {
      {"nothing", [](GameObject&) {}, true},
      {"its effect plays", [](GameObject& b) { b.GetComponent<ParticleSystem>()->Play(false); },
       false},
      {"another object takes the name, playing",
       [](GameObject& b) {
         // The old object gives up the name first, so a lookup by name can only find the new one.
         b.name = "Old";
         GameObject* g = GameObject::Create("SpikyExplosionFire");
         auto* p = g->AddComponent<ParticleSystem>();
         p->duration = 5;
       },
       false},
      {"its effect is replaced by a playing one",
       [](GameObject& b) {
         GameObject::Destroy(b.GetComponent<ParticleSystem>());
         b.AddComponent<ParticleSystem>()->duration = 5;
       },
       false},
  };
  for (const Case& c : cases) {
    // The bar is full, so the drum never sets off the explosion itself and only its following is
    // seen.
    Build("World2Level4RadioActive", {{.at = {4, 2, 0}}});
    Frames(2);
    ASSERT_EQ(GameObject::Find("SpikyExplosionFire")->transform().localPosition().x, 4) << c.what;
    c.change(*GameObject::Find("SpikyExplosionFire"));
    Frames(1);  // a destroyed component goes at the end of the frame
    Drum()->transform().SetLocalPosition({6, 2, 0});
    Frames(2);
    EXPECT_EQ(GameObject::Find("SpikyExplosionFire")->transform().localPosition().x == 6, c.follows)
        << c.what;
  }
}

TEST_F(RadioActiveTest, TwoEmptyDrumsGoOffOneExplosionAfterTheOther) {
  Build("World3Level1RadioActive", {{"DrumA", 0, {-3, 2, 0}}, {"DrumB", 0, {3, 2, 0}}});
  engine->Frame();
  ASSERT_TRUE(Effect("SpikyExplosionFire")->isPlaying());
  Frames(12);
  // Which drum goes first is left open; the sum only asks that exactly one is gone while the other
  // waits for the shared effect.
  EXPECT_EQ((Drum("DrumA") == nullptr) + (Drum("DrumB") == nullptr), 1);
  // The waiting drum goes the first frame after the explosion has stopped.
  for (int i = 0; i < 120 && Effect("SpikyExplosionFire")->isPlaying(); ++i) engine->Frame();
  ASSERT_FALSE(Effect("SpikyExplosionFire")->isPlaying());
  // Covers the frame in which the second drum notices the idle effect and the 0.1 s it lingers,
  // about 6 frames, with some to spare.
  Frames(14);
  EXPECT_EQ(Drum("DrumA"), nullptr);
  EXPECT_EQ(Drum("DrumB"), nullptr);
}

// Drum name, touched object and an idle explosion must all be right. The contact speed of 0.1 is
// far below what would shorten a bar, so speed plays no part.
TEST_F(RadioActiveTest, TheFireDrumGoesOffOnlyWhenTheNamedDrumTouchesTheBurningFire) {
  struct Case {
    const char* drum;
    const char* other;
    bool alreadyExploding;
    bool explodes;
  } const cases[] = {
      {"RadioActiveDrum1", "FireMobile1", false, true},
      {"RadioActiveDrum1", "Ground", false, false},
      {"RadioActiveDrum2", "FireMobile1", false, false},
      {"RadioActiveDrum1", "FireMobile1", true, false},
  };
  for (const Case& c : cases) {
    Build("World2Level5RadioActioveDestry", {{.name = c.drum, .at = {6, 1, 0}}});
    scene().CreateObject("FireMobile1");
    if (c.alreadyExploding) Effect("SpikyExplosionFire")->Play(false);
    Knock(DrumOf(c.drum), {0, 0.1f}, c.other);
    const std::string what = std::string(c.drum) + " on " + c.other;
    // An effect started by hand plays whatever the drum does, so in that case only the drum's
    // survival tells.
    if (!c.alreadyExploding) {
      EXPECT_EQ(Effect("SpikyExplosionFire")->isPlaying(), c.explodes) << what;
    }
    Frames(12);
    EXPECT_EQ(Drum(c.drum) == nullptr, c.explodes) << what;
  }
}

TEST_F(RadioActiveTest, MissingBarOrExplosionIsReportedNotACrash) {
  test::LogCapture log;
  // The inner braces make one drum with default values, and false leaves the explosion out.
  Build("World2Level4RadioActive", {{}}, false);
  Frames(3);
  Knock(DrumOf(), {0, 5});
  EXPECT_TRUE(log.Contains("no \"SpikyExplosionFire\""));
  // The only direct child is BarHolder. Destruction waits for the end of the frame, so one frame
  // must pass before the next knock meets a drum without its bar.
  GameObject::Destroy(Drum()->transform().GetChild(0)->gameObject());
  engine->Frame();
  Knock(DrumOf(), {0, 5});
  Frames(2);
  EXPECT_NE(Drum(), nullptr);
}

}  // namespace
}  // namespace ty
