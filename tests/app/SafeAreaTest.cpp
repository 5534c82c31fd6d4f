// Safe-area panels: anchors from the safe area as fractions of the screen,
// re-anchored in the frame the detector sees a change, only while enabled.
#include <gtest/gtest.h>

#include "app/SafeAreaDetection.h"
#include "app/SafeAreaPanel.h"
#include "engine/render/Screen.h"
#include "tests/app/AppTestSupport.h"

namespace app::test {
namespace {

// Changes the screen size and notch, runs frames, and checks how panels and other listeners
// follow. A panel takes its anchors from the safe area when created; after that it depends on
// SafeAreaDetection, which notices a change during a frame and calls the listeners in
// OnSafeAreaChanged. That list is static, so it is shared by the detector, the panels and the
// callbacks the tests add. The notch takes its width from the left edge, which is why only
// anchorMin.x moves in these tests.
class SafeAreaTest : public AppTest {
 protected:
  // Sets both inputs of the safe area. Panels that are already open need a frame afterwards, so
  // that the detector can notice.
  void SetScreen(int w, int h, int notch) {
    engine->screen().Resize(w, h);
    engine->settings().Set("screen.notch", std::to_string(notch));
  }
  // A detector and two panels; the second panel's component starts disabled.
  void OpenPanels() {
    Open("Safe", [](ty::Scene& s) {
      s.CreateObject("Detector")->AddComponent<SafeAreaDetection>();
      ty::GameObject* canvas = MakeCanvas(s, "Canvas");
      MakeRect(s, "Panel", canvas)->AddComponent<SafeAreaPanel>();
      MakeRect(s, "Sleeping", canvas)->AddComponent<SafeAreaPanel>()->SetEnabled(false);
    });
  }
  // The name must exist in the open scene, since the lookup result is used without a null check.
  ty::RectTransform* Rect(const char* name) {
    return scene().FindByName(name, false)->GetComponent<ty::RectTransform>();
  }
  static void ExpectAnchors(const ty::RectTransform* rt, ty::Vec2 min, ty::Vec2 max) {
    EXPECT_NEAR(rt->anchorMin.x, min.x, 1e-6f);
    EXPECT_NEAR(rt->anchorMin.y, min.y, 1e-6f);
    EXPECT_NEAR(rt->anchorMax.x, max.x, 1e-6f);
    EXPECT_NEAR(rt->anchorMax.y, max.y, 1e-6f);
  }
};

TEST_F(SafeAreaTest, APanelCoversTheSafeAreaWhenCreated) {
  struct Case {
    // The left anchor is notch divided by width: 117 / 2340 = 0.05 and 20 / 2000 = 0.01. The right
    // anchor stays at 1.
    int w, h, notch;
    ty::Vec2 min, max;
  } cases[] = {
      {2000, 1000, 0, {0, 0}, {1, 1}},
      {2000, 1000, 20, {0.01f, 0}, {1, 1}},
      {2340, 1080, 117, {0.05f, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " notch " +
                 std::to_string(c.notch));
    // Size and notch come before the panels, and the anchors are checked before any frame runs, so
    // they can only come from the panel's own setup and not from a detected change.
    SetScreen(c.w, c.h, c.notch);
    OpenPanels();
    ExpectAnchors(Rect("Panel"), c.min, c.max);
    // Offsets stay as designed: zero offsets cover exactly the safe area.
    ty::Rect onScreen;
    engine->Frame();
    ASSERT_TRUE(Rect("Panel")->ScreenRect(onScreen));
    // For 2340 with a notch of 117, the panel starts at x = 117 and is 2340 - 117 = 2223 wide.
    EXPECT_NEAR(onScreen.x, c.notch, 0.5f);
    EXPECT_NEAR(onScreen.w, c.w - c.notch, 0.5f);
  }
}

TEST_F(SafeAreaTest, AChangeReanchorsEnabledPanelsInTheSameFrame) {
  SetScreen(2000, 1000, 0);
  OpenPanels();
  engine->Frame();
  engine->settings().Set("screen.notch", "20");
  // Exactly one frame lies between the change and the check, so a panel that followed a frame late
  // would fail.
  engine->Frame();
  ExpectAnchors(Rect("Panel"), {0.01f, 0}, {1, 1});
  // The disabled panel missed it, and enabling it does not catch up.
  ExpectAnchors(Rect("Sleeping"), {0, 0}, {1, 1});
  scene().FindByName("Sleeping", false)->GetComponent<SafeAreaPanel>()->SetEnabled(true);
  engine->Frame();
  ExpectAnchors(Rect("Sleeping"), {0, 0}, {1, 1});
  // Now it listens: the next change reaches both.
  SetScreen(1000, 500, 50);
  // The new size and notch are seen together: 50 / 1000 = 0.05.
  engine->Frame();
  ExpectAnchors(Rect("Panel"), {0.05f, 0}, {1, 1});
  ExpectAnchors(Rect("Sleeping"), {0.05f, 0}, {1, 1});
}

TEST_F(SafeAreaTest, ListenersHearOnlyChangesInTheOrderAdded) {
  SetScreen(2000, 1000, 0);
  Open("Detect",
       [](ty::Scene& s) { s.CreateObject("Detector")->AddComponent<SafeAreaDetection>(); });
  std::vector<std::string> heard;
  // Only the addresses of these two matter: they are the keys under which a listener is added and
  // later removed.
  int first = 0, second = 0;
  SafeAreaDetection::OnSafeAreaChanged.Add(&first, [&](ty::Rect r) {
    heard.push_back("first " + std::to_string(static_cast<int>(r.x)));
  });
  SafeAreaDetection::OnSafeAreaChanged.Add(&second, [&](ty::Rect r) {
    heard.push_back("second " + std::to_string(static_cast<int>(r.w)));
  });
  engine->RunFrames(3);
  EXPECT_TRUE(heard.empty());
  engine->settings().Set("screen.notch", "40");
  engine->RunFrames(3);
  // With a width of 2000 and a notch of 40, x is 40 and the width is 1960. Three frames ran, yet
  // each listener was called once, for the one change.
  EXPECT_EQ(heard, (std::vector<std::string>{"first 40", "second 1960"}));
  SafeAreaDetection::OnSafeAreaChanged.Remove(&first);
  engine->settings().Set("screen.notch", "0");
  engine->Frame();
  EXPECT_EQ(heard.back(), "second 2000");
  // Two calls from the first change and one from the second: the removed listener heard nothing
  // more.
  EXPECT_EQ(heard.size(), 3u);
  auto* detector = scene().FindByName("Detector", false)->GetComponent<SafeAreaDetection>();
  EXPECT_EQ(detector->_safeArea, ty::Rect(0, 0, 2000, 1000));
}

TEST_F(SafeAreaTest, ADestroyedPanelStopsListening) {
  SetScreen(2000, 1000, 0);
  OpenPanels();
  // One entry for two panels: the disabled one is not in the list.
  ASSERT_EQ(SafeAreaDetection::OnSafeAreaChanged.size(), 1u);
  ty::GameObject::Destroy(scene().FindByName("Panel", false));
  // The destroy takes effect during this frame, so the list is counted after it.
  engine->Frame();
  EXPECT_EQ(SafeAreaDetection::OnSafeAreaChanged.size(), 0u);
  engine->settings().Set("screen.notch", "20");
  engine->Frame();  // would call into the freed panel
}

}  // namespace
}  // namespace app::test
