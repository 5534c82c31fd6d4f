// The tower crane prefab placed twice: under its own names with the box
// level's driver and hook, and renamed with the tow level's. Each stick winds
// its hook down onto the crate below it, the hook button catches the crate,
// and winding up lifts it; the trolley runs along the jib and stops at its
// end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/Joystick.h"
#include "machines/HookGrip.h"
#include "machines/Winch.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

struct Crane {
  const char* stick;
  const char* hook;  // the picker object with the hook class
  const char* rope;  // the hook block with the rope
  const char* crate;
};
const std::vector<Crane> kCranes = {{"Stick1", "PickerGlapping", "Picker", "Crate1"},
                                    {"Stick2", "TowerPickerGlapping", "PickerTower", "Crate2"}};

class TowerCranePrefabTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineConfig cfg;
    cfg.scenesDir = std::string(TRUCKYARD_SOURCE_DIR) + "/tests/fixtures/scenes";
    StartEngine(cfg);
    std::string error;
    ASSERT_TRUE(engine->OpenScene("CraneYard", &error)) << error;
    engine->RunFrames(3);
  }
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n && !done(); ++i) engine->Frame();
    return done();
  }
  static Joystick* Stick(const Crane& c) {
    return GameObject::Find(c.stick)->GetComponent<Joystick>();
  }
  static float Y(const char* name) { return GameObject::Find(name)->transform().position().y; }
};

TEST_F(TowerCranePrefabTest, EachCraneLowersCatchesAndLiftsItsCrate) {
  for (const Crane& c : kCranes) {
    SCOPED_TRACE(c.hook);
    auto* hook = GameObject::Find(c.hook)->GetComponent<HookGrip>();
    ASSERT_NE(hook, nullptr);
    Stick(c)->secondOutput = 1;  // down
    ASSERT_TRUE(RunUntil([&] { return hook->Catch; }, 6));
    Stick(c)->secondOutput = 0;
    EXPECT_EQ(hook->Drums.get(), GameObject::Find(c.crate));
    hook->HookBtn();
    const float resting = Y(c.crate);
    Stick(c)->secondOutput = -1;  // up
    ASSERT_TRUE(RunUntil([&] { return Y(c.crate) > resting + 1; }, 4));
    Stick(c)->secondOutput = 0;
    EXPECT_NEAR(Y(c.rope) - Y(c.crate), 0.56f + 0.45f, 0.1f);  // hanging under the hook
  }
}

TEST_F(TowerCranePrefabTest, TrolleyStopsAtTheEndsOfTheJib) {
  for (float way : {1.0f, -1.0f}) {
    SCOPED_TRACE(way);
    Stick(kCranes[0])->firstOutput = way;
    engine->RunFrames(8 * 60);  // longer than the whole jib takes
    const float x = GameObject::Find("Crane1")->transform().Find("Trolley")->position().x;
    EXPECT_NEAR(x, 4.5f + way * 3.5f, 0.05f);
  }
}

}  // namespace
}  // namespace ty
