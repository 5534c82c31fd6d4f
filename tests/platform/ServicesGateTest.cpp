// The parental gate: only a 3 s hold passes; taps, early releases and the
// close button do not. Frames are 1/60 s, so 3 s are 180 frames.
#include "platform/services/ParentalGate.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "platform/services/Device.h"
#include "platform/services/ServiceUI.h"
#include "tests/platform/ServicesSupport.h"

namespace ty::test {
namespace {

constexpr int kHoldFrames = 180;

class ServicesGateTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    Device::ForgetOpenedURLs();
    // A game button under the dialog, covering the whole screen.
    OpenScene("GateGame", [this](Scene& s) {
      GameObject* canvas = s.CreateObject("GameCanvas");
      canvas->AddComponent<RectTransform>();
      canvas->AddComponent<Canvas>();
      GameObject* b = s.CreateObject("GameBtn", canvas);
      auto* rt = b->AddComponent<RectTransform>();
      rt->anchorMin = {0, 0};
      rt->anchorMax = {1, 1};
      rt->sizeDelta = {0, 0};
      b->AddComponent<Image>();
      b->AddComponent<Button>()->onClick.AddListener([this] { ++gameClicks; });
    });
  }
  void Ask() {
    ParentalGate::Request([this] { ++passed; }, [this] { ++cancelled; });
    ASSERT_TRUE(ParentalGate::Showing());
    engine->Frame();  // laid out
  }
  float Ring() {
    GameObject* g = GameObject::Find("GateRing");
    return g ? g->GetComponent<RingGraphic>()->fillAmount : -1;
  }

  int passed = 0, cancelled = 0, gameClicks = 0;
};

TEST_F(ServicesGateTest, HoldingThreeSecondsPassesOnceAndClosesTheDialog) {
  Ask();
  Tap("GameBtn");  // the dialog covers it
  EXPECT_EQ(gameClicks, 0);
  Press("GateHold");
  Frames(kHoldFrames - 1);
  EXPECT_EQ(passed, 0);
  EXPECT_NEAR(ParentalGate::Progress(), (kHoldFrames - 1.0f) / kHoldFrames, 1e-3f);
  EXPECT_NEAR(Ring(), ParentalGate::Progress(), 1e-6f);
  engine->Frame();
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_FALSE(ParentalGate::Showing());
  EXPECT_EQ(GameObject::Find("GateHold"), nullptr);
  Frames(60);
  Release();
  EXPECT_EQ(passed, 1);
}

TEST_F(ServicesGateTest, TapsAndEarlyLetGoesDoNotPass) {
  struct Case {
    const char* what;
    std::vector<int> holds;  // frames held, let go between
    bool slideOff = false;   // let go by sliding off the button instead
    bool pause = false;      // the app is sent away mid-hold instead
  };
  const Case cases[] = {
      {"thirty quick taps", std::vector<int>(30, 1)},
      {"two holds of 2 s", {120, 120}},
      {"a hold one frame short, then a short one", {kHoldFrames, 30}},
      {"two holds of 2 s, sliding off", {120, 120}, true},
      {"two holds of 2 s, the app sent away", {120, 120}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    passed = cancelled = 0;
    Ask();
    for (int frames : c.holds) {
      Press("GateHold");
      Frames(frames - 1);
      if (frames > 1) {
        EXPECT_GT(Ring(), 0);
      }
      if (c.slideOff) MoveTo({1, 1});
      if (c.pause) {
        engine->SetPaused(true);
        engine->Frame();
        engine->SetPaused(false);
      }
      if (c.slideOff || c.pause) {
        EXPECT_EQ(Ring(), 0);
      }
      Release();
      EXPECT_EQ(Ring(), 0);
      EXPECT_EQ(ParentalGate::Progress(), 0);
    }
    EXPECT_EQ(passed, 0);
    EXPECT_TRUE(ParentalGate::Showing());
    ParentalGate::Cancel();
    engine->Frame();
  }
}

TEST_F(ServicesGateTest, TheCloseButtonCancels) {
  Ask();
  Press("GateHold", 1);
  Frames(60);
  Tap("GateClose", 2);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(passed, 0);
  EXPECT_FALSE(ParentalGate::Showing());
  Frames(kHoldFrames);  // the first finger is still down
  Release(1);
  EXPECT_EQ(passed, 0);
  EXPECT_EQ(GameObject::Find("GateClose"), nullptr);
  Tap("GameBtn");
  EXPECT_EQ(gameClicks, 1);
}

TEST_F(ServicesGateTest, SwitchedOffItPassesAtOnceWithoutADialog) {
  Set("gate.enabled", "0");
  ParentalGate::Request([this] { ++passed; }, [this] { ++cancelled; });
  EXPECT_EQ(passed, 1);
  EXPECT_FALSE(ParentalGate::Showing());
  engine->Frame();
  EXPECT_EQ(GameObject::Find("ParentalGate"), nullptr);
}

TEST_F(ServicesGateTest, ANewRequestReplacesTheOpenOne) {
  Ask();
  int second = 0;
  ParentalGate::Request([&] { ++second; });
  EXPECT_EQ(cancelled, 1);  // the first one is told
  Press("GateHold");
  Frames(kHoldFrames);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(passed, 0);
  Release();
}

TEST_F(ServicesGateTest, ItStaysOpenAcrossASceneChange) {
  Ask();
  OpenScene("GateOther", [](Scene&) {});
  EXPECT_TRUE(ParentalGate::Showing());
  engine->Frame();
  Press("GateHold");
  Frames(kHoldFrames);
  EXPECT_EQ(passed, 1);
  Release();
}

TEST_F(ServicesGateTest, LinksOpenOnlyAfterTheGate) {
  LogCapture log;
  std::vector<bool> done;
  Device::OpenURL("market://details?id=com.truckyard.kids",
                  [&](bool opened) { done.push_back(opened); });
  EXPECT_TRUE(log.Contains("Opening URL: market://details?id=com.truckyard.kids"));
  EXPECT_EQ(Device::OpenedURLCount(), 0);
  engine->Frame();
  Tap("GateClose");
  EXPECT_EQ(done, std::vector<bool>{false});
  EXPECT_EQ(Device::OpenedURLCount(), 0);

  Device::OpenURL("https://example.org/privacy", [&](bool opened) { done.push_back(opened); });
  engine->Frame();
  Press("GateHold");
  Frames(kHoldFrames);
  EXPECT_EQ(done, (std::vector<bool>{false, true}));
  EXPECT_EQ(Device::LastOpenedURL(), "https://example.org/privacy");
  EXPECT_EQ(Device::OpenedURLCount(), 1);
  Release();
}

}  // namespace
}  // namespace ty::test
