// Fires fading under water hits: the start colours' alpha, the containers,
// the out handling of each fire and class, and the class-wide values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "levels/LevelController.h"
#include "tests/support/TestEngine.h"
#include "world/WaterCollision.h"

namespace ty {
namespace {

constexpr float kStep = 0.02f;

struct FireNames {
  const char* flame;
  const char* glow;
  const char* smoke;
  const char* container;
};
constexpr FireNames kFire1{"FireMobile1", "Glow1", "Smoke1", "ParitlceChilds"};
constexpr FireNames kFire2{"FireMobile2", "Glow2", "Smoke2", "ParitlceChilds1"};

class WaterCollisionTest : public test::EngineTest {
 protected:
  // Two fires, each flame carrying a component of the given class, its
  // blocking body and an effect in a colour; the three effects of a fire
  // start at the given alphas.
  void Build(const std::string& type, Color flame = {1, 0.5f, 0.1f, 1}, float glowAlpha = 1,
             float smokeAlpha = 1) {
    OpenScene("Fires", [=](Scene& s) {
      s.CreateObject("Jet");
      for (const FireNames& f : {kFire1, kFire2}) {
        s.CreateObject(f.container);
        GameObject* g = s.CreateObject(f.flame);
        g->transform().SetLocalPosition({f.flame == kFire1.flame ? 4.0f : 9.0f, 1});
        g->AddComponent<ParticleSystem>()->startColor = flame;
        g->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
        g->AddComponent<BoxCollider2D>()->size = {1, 1.5f};
        g->AddComponent(*TypeRegistry::Get().Find(type));
        for (auto [name, alpha] : {std::pair{f.glow, glowAlpha}, std::pair{f.smoke, smokeAlpha}})
          s.CreateObject(name)->AddComponent<ParticleSystem>()->startColor = {1, 0.8f, 0.3f, alpha};
      }
    });
    engine->Frame();
  }
  Fire* FireOn(const FireNames& f) { return GameObject::Find(f.flame)->GetComponent<Fire>(); }
  // One hit report on a fire, during a physics step.
  void Hit(const FireNames& f, int times = 1) {
    Time::deltaTime = kStep;
    for (int i = 0; i < times; ++i) FireOn(f)->OnParticleCollision(GameObject::Find("Jet"));
  }
  static Color Start(const char* effect) {
    return GameObject::Find(effect)->GetComponent<ParticleSystem>()->startColor;
  }
  static int Held(const FireNames& f) {
    return GameObject::Find(f.container)->transform().childCount();
  }
  static bool Blocking(const FireNames& f) {
    GameObject* g = GameObject::Find(f.flame);
    return g->GetComponent<BoxCollider2D>() || g->GetComponent<Rigidbody2D>();
  }
};

TEST_F(WaterCollisionTest, EachHitFadesTheThreeEffectsThenMovesThemUnderTheContainer) {
  struct Case {
    const char* what;
    const char* type;
    Color flame;
    float glow, smoke;
    int hits;
    float flameAlpha, glowAlpha, smokeAlpha;  // after the hits; < 0: moved
    int held;
  } const cases[] = {
      {"first hit turns a coloured flame white",
       "WaterCollision",
       {1, 0.5f, 0.1f, 1},
       1,
       1,
       1,
       0.99f,
       0.99f,
       0.99f,
       0},
      {"ten hits", "WaterCollision", {1, 0.5f, 0.1f, 1}, 1, 0.5f, 10, 0.9f, 0.9f, 0.4f, 0},
      {"already faded: all three move at once",
       "WaterCollision",
       {1, 1, 1, 0},
       0,
       -0.2f,
       1,
       -1,
       -1,
       -1,
       3},
      {"a faint smoke goes below zero and moves on the next hit",
       "WaterCollision",
       {1, 1, 1, 1},
       1,
       0.004f,
       2,
       0.98f,
       0.98f,
       -1,
       1},
      {"the other class fades alike",
       "World2Level5WaterCollision",
       {1, 0.5f, 0.1f, 1},
       0.3f,
       1,
       20,
       0.8f,
       0.1f,
       0.8f,
       0},
      {"the other class moves alike",
       "World2Level5WaterCollision",
       {1, 1, 1, 0.01f},
       0.01f,
       0.01f,
       2,
       -1,
       -1,
       -1,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.type, c.flame, c.glow, c.smoke);
    Hit(kFire1, c.hits);
    const float want[] = {c.flameAlpha, c.glowAlpha, c.smokeAlpha};
    const char* effects[] = {kFire1.flame, kFire1.glow, kFire1.smoke};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(effects[i]);
      GameObject* g = GameObject::Find(effects[i]);
      const bool moved = g->transform().parent() != nullptr;
      EXPECT_EQ(moved, want[i] < 0);
      if (moved) continue;
      const Color col = Start(effects[i]);
      EXPECT_NEAR(col.a, want[i], 1e-4f);
      EXPECT_EQ((Color{col.r, col.g, col.b, 1}), Color::White());
    }
    EXPECT_EQ(Held(kFire1), c.held);
    EXPECT_EQ(Held(kFire2), 0) << "the other fire is untouched";
    EXPECT_EQ(Start(kFire2.glow).a, c.glow);
  }
}

// Each fire class is its own row with its own class-wide values.
TEST_F(WaterCollisionTest, EveryRowIsACreatableTypeWithItsOwnClassWideValues) {
  ASSERT_EQ(Family<Fire>::Rows().size(), 2u);
  std::vector<const float*> rates;
  for (const FireRow& row : Family<Fire>::Rows()) {
    SCOPED_TRACE(row.name);
    const TypeInfo* type = TypeRegistry::Get().Find(row.name);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->create && type->IsA(Fire::StaticType()));
    EXPECT_FALSE(row.fires.empty());
    EXPECT_EQ(*row.sto, 0.5f);
    EXPECT_NE(row.ClrStop1, row.ClrStop2);
    rates.push_back(row.sto);
  }
  EXPECT_NE(rates[0], rates[1]);
  EXPECT_EQ(Family<Fire>::Unlisted(), std::vector<std::string>{});
}

TEST_F(WaterCollisionTest, MovedEffectsKeepTheirPlaceInTheWorld) {
  Build("WaterCollision", {1, 1, 1, 0}, 0, 0);
  Hit(kFire1);
  GameObject* flame = GameObject::Find(kFire1.flame);
  EXPECT_EQ(flame->transform().parent(), &GameObject::Find(kFire1.container)->transform());
  EXPECT_EQ(flame->transform().position(), (Vec3{4, 1, 0}));
}

// A fire out is handled once per load: its body goes and, for the fire level
// only, its flag is set; the fire class of world 2 knows one fire alone.
TEST_F(WaterCollisionTest, OutHandlingOfEachFireAndClass) {
  struct Case {
    const char* type;
    const FireNames* fire;
    bool handled;  // the class handles that fire at all
    bool setsFlag;
  } const cases[] = {
      {"WaterCollision", &kFire1, true, true},
      {"WaterCollision", &kFire2, true, true},
      {"World2Level5WaterCollision", &kFire1, true, false},
      {"World2Level5WaterCollision", &kFire2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.fire->flame);
    World1Level4::Fire1 = World1Level4::Fire2 = false;
    Build(c.type, {1, 1, 1, 0}, 0, 0);
    Hit(*c.fire);
    EXPECT_EQ(Held(*c.fire), c.handled ? 3 : 0);
    EXPECT_TRUE(Blocking(*c.fire)) << "the body stays until the next frame's check";
    engine->Frame();
    engine->Frame();
    EXPECT_EQ(Blocking(*c.fire), !c.handled);
    const bool first = c.fire == &kFire1;
    EXPECT_EQ(World1Level4::Fire1, c.setsFlag && first);
    EXPECT_EQ(World1Level4::Fire2, c.setsFlag && !first);
    EXPECT_TRUE(Blocking(first ? kFire2 : kFire1)) << "the other fire still blocks";
    // Once: cleared flags are not set again while the container stays full.
    World1Level4::Fire1 = World1Level4::Fire2 = false;
    engine->Frame();
    EXPECT_FALSE(World1Level4::Fire1 || World1Level4::Fire2);
  }
}

TEST_F(WaterCollisionTest, OnlyAContainerOfExactlyThreeIsAFireOut) {
  for (int extra : {-1, 1}) {
    SCOPED_TRACE(extra);
    World1Level4::Fire1 = false;
    Build("WaterCollision", {1, 1, 1, 0}, 0, 0);
    Hit(kFire1);
    Transform& box = GameObject::Find(kFire1.container)->transform();
    if (extra > 0)
      scene().CreateObject("Stray")->transform().SetParent(&box);
    else
      GameObject::Find(kFire1.smoke)->transform().SetParent(nullptr);
    engine->Frame();
    engine->Frame();
    EXPECT_FALSE(World1Level4::Fire1);
    EXPECT_TRUE(Blocking(kFire1));
  }
}

// The fade rate and the pending flags belong to a class and all its
// fires: the second fire out first sets its flag first; each flag once.
TEST_F(WaterCollisionTest, ClassWideValuesAreSharedByTheInstancesOfOneClassOnly) {
  Build("WaterCollision", {1, 1, 1, 1});
  EXPECT_TRUE(WaterCollision::ClrStop1 && WaterCollision::ClrStop2) << "armed on the first frame";
  EXPECT_FALSE(World2Level5WaterCollision::ClrStop1 || World2Level5WaterCollision::ClrStop2);
  WaterCollision::sto = 5;  // one rate for both fires of the class
  World2Level5WaterCollision::sto = 0;
  Hit(kFire2, 12);  // ten hits fade to about 0, the next ones move
  Hit(kFire1, 3);
  EXPECT_NEAR(Start(kFire1.glow).a, 0.7f, 1e-4f);
  EXPECT_EQ(Held(kFire2), 3);
  std::vector<std::pair<bool, bool>> seen;  // (Fire1, Fire2) after each frame
  auto frame = [&] {
    engine->Frame();
    seen.emplace_back(World1Level4::Fire1, World1Level4::Fire2);
  };
  frame();
  EXPECT_FALSE(WaterCollision::ClrStop2) << "handled by the first instance to look";
  EXPECT_TRUE(WaterCollision::ClrStop1);
  Hit(kFire1, 9);
  frame();
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}, {true, true}}));
  EXPECT_FALSE(WaterCollision::ClrStop1);
}

TEST_F(WaterCollisionTest, HitLogsAndMissingEffects) {
  Log::SetLevel(LogLevel::Debug);
  struct Case {
    const char* type;
    const FireNames* fire;
    const char* line;
    bool logged;
  } const cases[] = {
      {"WaterCollision", &kFire1, "aya hai", true},
      {"WaterCollision", &kFire2, "aya hai", false},
      {"World2Level5WaterCollision", &kFire1, "aya hai", false},
      {"World2Level5WaterCollision", &kFire1, "Jet", true},
      {"WaterCollision", &kFire1, "Jet", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.line);
    Build(c.type);
    test::LogCapture log;
    Hit(*c.fire);
    EXPECT_EQ(log.Contains(c.line), c.logged);
  }
  // A scene without a glow: an error line, the rest still fades.
  Build("WaterCollision");
  GameObject::Destroy(GameObject::Find(kFire1.glow));
  engine->Frame();
  test::LogCapture log;
  Hit(kFire1);
  EXPECT_TRUE(log.Contains("no object named \"Glow1\""));
  EXPECT_NEAR(Start(kFire1.smoke).a, 0.99f, 1e-4f);
}

}  // namespace
}  // namespace ty
