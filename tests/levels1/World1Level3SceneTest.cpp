// The third level as shipped in scenes/: both panels big and clear from 4:3
// to 20:9, the swap sign handing over panel and camera, the crane's stick
// running the trolley and winding the hook, the hook catching a box it
// touches and carrying it without tunnelling or a stretched or slack rope,
// the swing dying down, and the trays sliding a box let go over them onto
// the spot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/Joint2D.h"
#include "engine/render/SpriteRenderer.h"
#include "machines/HookGrip.h"
#include "tests/levels1/LevelSceneTest.h"

namespace ty {
namespace {

class World1Level3SceneTest : public test::LevelSceneTest {
 protected:
  void Open(int width = 0, int height = 0) {
    OpenLevel("World1Level3", width, height);
    trolley = GameObject::Find("Trolley");
    picker = GameObject::Find("Picker");
    ASSERT_TRUE(trolley && picker);
    rope = picker->GetComponent<DistanceJoint2D>();
    ASSERT_NE(rope, nullptr);
  }
  void OpenCrane() {
    Open();
    Tap("SwapBtn");
  }
  // Frames until done() or the seconds run out; each frame runs check().
  bool RunUntil(const std::function<bool()>& done, float seconds,
                const std::function<void()>& check = {}) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
      if (done()) return true;
      engine->Frame();
      if (check) check();
    }
    return done();
  }
  void Run(float seconds) {
    RunUntil([] { return false; }, seconds);
  }
  static float X(const GameObject* g) { return g->transform().position().x; }
  static float Y(const GameObject* g) { return g->transform().position().y; }
  HookGrip* Hook() { return GameObject::Find("PickerGlapping")->GetComponent<HookGrip>(); }
  // The stick held (dx, dy) until done, then let go.
  bool StickUntil(float dx, float dy, const std::function<bool()>& done, float seconds = 12,
                  const std::function<void()>& check = {}) {
    Stick(dx, dy);
    const bool ok = RunUntil(done, seconds, check);
    LetGo();
    engine->Frame();
    return ok;
  }
  // Trolley over the box, hook down onto it, caught, lifted to height y.
  void Lift(GameObject* box, float y) {
    ASSERT_TRUE(StickUntil(-1, 0, [&] { return X(trolley) <= X(box) + 0.02f; }));
    ASSERT_TRUE(StickUntil(0, -1, [&] { return Hook()->Catch; }));
    Tap("HookBtn");
    ASSERT_EQ(Hook()->Hook, 1);
    ASSERT_TRUE(StickUntil(0, 1, [&] { return Y(box) >= y; }));
  }

  GameObject* trolley = nullptr;
  GameObject* picker = nullptr;
  DistanceJoint2D* rope = nullptr;
};

TEST_F(World1Level3SceneTest, BothPanelsAreBigAndApartFrom4By3To20By9) {
  ExpectBothPanelsFit("World1Level3", {"SwapBtn", "Joystick", "GasBtn", "BreakBtn", "RevBtn"},
                      {"SwapBtn", "Joystick", "HookBtn"});
}

TEST_F(World1Level3SceneTest, SwapSignShowsOnePanelAtATimeAndTheCameraFollows) {
  ExpectSwapCycle("World1Level3", {"LoaderBtns", "CraneBtns"}, {"Loader", "Trolley"});
}

TEST_F(World1Level3SceneTest, StickRunsTheTrolleyAndWindsTheHook) {
  struct Case {
    float dx, dy;
    float trolleyMove, hookRise;  // signs over one second
  } const cases[] = {{1, 0, 1, 0}, {-1, 0, -1, 0}, {0, 1, 0, 1}, {0, -1, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    OpenCrane();
    Run(1);
    const float x0 = X(trolley), y0 = Y(picker);
    StickUntil(
        c.dx, c.dy, [] { return false; }, 1);
    EXPECT_NEAR(X(trolley) - x0, c.trolleyMove, 0.1f);  // a unit a second
    EXPECT_NEAR(Y(picker) - y0, c.hookRise, 0.15f);
    const float x1 = X(trolley);
    Run(1);
    EXPECT_NEAR(X(trolley), x1, 0.02f);  // no coasting
  }
}

TEST_F(World1Level3SceneTest, HookCatchesABoxItTouchesAndTheSwingDiesDown) {
  OpenCrane();
  GameObject* box = GameObject::Find("BoxBlue");
  Lift(box, 2.5f);
  EXPECT_EQ(Hook()->Drums.get(), box);
  // Hanging right under the hook, not dangling apart from it.
  EXPECT_NEAR(Y(picker) - Y(box), 0.56f + 0.45f, 0.1f);
  // A full-speed run and a sudden stop: the swing is small within seconds.
  ASSERT_TRUE(StickUntil(1, 0, [&] { return X(trolley) >= 6.5f; }));
  float swing = 0;
  Run(3);
  RunUntil([] { return false; }, 1,
           [&] { swing = std::max(swing, std::fabs(X(box) - X(trolley))); });
  EXPECT_LT(swing, 0.1f);
  EXPECT_TRUE(Hook()->Catch);  // the held box stays in the picker: the next press lets go
  Tap("HookBtn");
  EXPECT_EQ(Hook()->Hook, 0);
}

// Winding down onto the ground with a box on the hook, and on without end:
// the box stays on top of the ground, the rope never stretches and pays out
// no slack; winding up lifts at once.
TEST_F(World1Level3SceneTest, HeldBoxNeverSinksIntoTheGroundAndTheRopeStaysTrue) {
  OpenCrane();
  GameObject* box = GameObject::Find("BoxRed");
  Lift(box, 2.0f);
  float lowest = 10, longest = 0, slack = 0;
  StickUntil(
      0, -1, [] { return false; }, 5,
      [&] {
        lowest = std::min(lowest, Y(box));
        longest = std::max(longest, rope->currentDistance() - rope->distance);
        slack = std::max(slack, rope->distance - rope->currentDistance());
      });
  EXPECT_GT(lowest, 0.45f - 0.03f);
  EXPECT_LT(longest, 0.02f);
  EXPECT_LT(slack, 0.1f);
  const float y = Y(box);
  StickUntil(
      0, 1, [] { return false; }, 0.5f);
  EXPECT_GT(Y(box), y + 0.2f);
}

// A box let go over a tray, up to half a box off its middle, slides onto its
// floor and is gathered.
TEST_F(World1Level3SceneTest, BoxLetGoOverATrayEndsOnItsSpot) {
  for (float offset : {-0.5f, -0.3f, 0.0f, 0.35f, 0.5f}) {
    SCOPED_TRACE(offset);
    Open();
    GameObject* box = GameObject::Find("BoxRed");
    const float tray = X(GameObject::Find("Tray1"));
    box->transform().SetPosition({tray + offset, 1.6f, 0});
    Run(3);
    EXPECT_EQ(box->GetComponent<SpriteRenderer>()->sortingOrder, 6);
    EXPECT_EQ(box->transform().parent(), &GameObject::Find("KuchB")->transform());
  }
}

}  // namespace
}  // namespace ty
