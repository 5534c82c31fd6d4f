/*
 * Runs one physics scene three times, twice with the same input script and once without, and
 * compares hashes of the objects' transforms taken before the first frame and after the last.
 * RunPile does a whole run on an engine of its own: it opens the scene, attaches the driver, steps
 * 240 frames and returns the hashes and counts. The driver turns scripted input into movement and
 * new objects, so a difference in input timing or physics between runs shows up in the final hash.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "engine/automation/Script.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Input.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

const std::string kFixtures = std::string(TRUCKYARD_SOURCE_DIR) + "/tests/fixtures";

// Moves its object with the Horizontal axis and drops a copy of a template
// wherever a pointer goes down, so that the script's input shapes the pile.
class DeterminismDriver : public Component {
  TY_COMPONENT(DeterminismDriver, Component)
 public:
  Ref<GameObject> spare;
  int drops = 0;
  void FixedUpdate() override {
    Vec3 p = transform().position();
    // The axis is scaled to 5 units per second, so a full push over a step of 0.02 seconds would
    // move the object 0.1 units.
    p.x += Input::GetAxis("Horizontal") * 5 * Time::deltaTime;
    transform().SetPosition(p);
  }
  void Update() override {
    for (const auto& e : Engine::Get().input().frameEvents()) {
      if (e.kind != Input::PointerRecord::Down || !spare || !Camera::main()) continue;
      Vec3 at = Camera::main()->ScreenToWorldPoint(e.position);
      GameObject* copy = GameObject::Instantiate(spare.get(), {at.x, at.y + 2, 0}, 0);
      // The copy is switched on explicitly, so the template itself may stay inactive in the scene.
      copy->SetActive(true);
      ++drops;
    }
  }
};
TY_REGISTER(DeterminismDriver) {}

// Folds bytes into the running hash by xor and then multiply, which makes their order count. The
// unsigned product wraps on overflow, as intended.
void Mix(uint64_t& h, const void* data, size_t n) {
  const auto* b = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
}
// Hashes the bit pattern, not the value, so even 0.0 and -0.0 count as different and no rounding
// hides a drift.
void MixFloat(uint64_t& h, float f) {
  uint32_t bits = std::bit_cast<uint32_t>(f);
  Mix(h, &bits, sizeof bits);
}

// Every object's name, flags and transform, bit for bit.
uint64_t TransformHash(Engine& engine) {
  uint64_t h = 1469598103934665603ull;
  // The order of the visit goes into the hash as well, so equal hashes also need the objects to
  // come in the same order.
  engine.activeScene().ForEach([&](GameObject& g) {
    Mix(h, g.name.data(), g.name.size());
    const bool active = g.activeSelf();
    Mix(h, &active, 1);
    const Vec3 p = g.transform().position(), s = g.transform().localScale();
    for (float f : {p.x, p.y, p.z, g.transform().rotation(), s.x, s.y, s.z}) MixFloat(h, f);
  });
  return h;
}

class DeterminismTest : public test::EngineTest {
 protected:
  void SetUp() override {}  // each run starts its own engine

  struct Result {
    uint64_t start = 0, end = 0;
    int drops = 0, objects = 0;
  };

  // Does one complete run. The scene must hold objects named Pusher and Spare, and the script must
  // finish within the 240 frames.
  Result RunPile(bool withScript) {
    Result r;
    EngineConfig cfg;
    cfg.scenesDir = kFixtures + "/scenes";
    cfg.prefabsDir = kFixtures + "/prefabs";
    StartEngine(cfg);
    std::string error;
    EXPECT_TRUE(engine->OpenScene("DeterminismPile", &error)) << error;
    auto* driver = GameObject::Find("Pusher")->AddComponent<DeterminismDriver>();
    driver->spare = Ref<GameObject>(scene().FindByName("Spare", false));
    // Taken before any frame has run, so it reflects loading alone and must match with or without
    // a script.
    r.start = TransformHash(*engine);
    std::unique_ptr<ScriptRunner> runner;
    if (withScript) {
      Script script;
      EXPECT_TRUE(Script::Load(kFixtures + "/scripts/determinism.txt", script, error)) << error;
      runner = std::make_unique<ScriptRunner>(*engine, std::move(script));
    }
    for (int i = 0; i < 240; ++i) {
      // The script goes first so that the input it injects is read by the frame that follows.
      if (runner) runner->Advance();
      engine->Frame();
    }
    if (runner) {
      EXPECT_TRUE(runner->done()) << runner->failure();
    }
    r.end = TransformHash(*engine);
    r.drops = driver->drops;
    scene().ForEach([&](GameObject&) { ++r.objects; });
    runner.reset();
    return r;
  }
};

TEST_F(DeterminismTest, SameSceneAndScriptGiveTheSameTransforms) {
  Result a = RunPile(true);
  Result b = RunPile(true);
  // The run without a script is the control: it shows that the pile moves by itself and that the
  // input then makes a further difference.
  Result still = RunPile(false);
  EXPECT_EQ(a.start, b.start);
  EXPECT_EQ(a.end, b.end);
  EXPECT_EQ(a.start, still.start);
  EXPECT_NE(still.end, still.start);  // the pile settles under gravity
  EXPECT_NE(a.end, still.end);        // and the script's input changed it
  EXPECT_EQ(a.drops, 3);              // two taps and one press
  // Each drop adds exactly one object, so the scripted run ends with three more than the control.
  EXPECT_EQ(a.objects, still.objects + 3);
}

}  // namespace
}  // namespace ty
