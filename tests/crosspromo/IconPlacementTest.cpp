// Icon placements: when they look their entry up, what they show, taps, and
// the group switches of the feed component; and ScaleIcons.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "crosspromo/ServerIconAD.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "platform/services/Device.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

// Builds an entry as the feed would deliver it. The ready state is not set by hand: a 16 by 16
// surface goes through the feed's own TakePicture. The surface is freed right afterwards, so the
// entry must not depend on the caller's reference.
std::shared_ptr<IconAd> MakeAd(int id, bool active, bool ready, const std::string& bundle = "") {
  auto ad = std::make_shared<IconAd>();
  ad->id = id;
  ad->active = active;
  ad->bundle_id = bundle;
  if (ready) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_TRUE(ServerIconAD::TakePicture(*ad, s));
    SDL_FreeSurface(s);
  }
  return ad;
}

// Puts three placements under one canvas next to a feed component whose list the tests fill
// themselves, so lookups depend on game time alone and not on a download.
class PlacementTest : public test::EngineTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the lines below already use the engine.
    EngineTest::SetUp();
    // The feed never goes out: its list is filled by each test.
    engine->settings().Set("net.offline", "1");
    engine->settings().Set("gate.enabled", "0");
    Device::ForgetOpenedURLs();
    OpenScene("Icons", [this](Scene& s) {
      GameObject* canvas = s.CreateObject("IconCanvas");
      canvas->AddComponent<RectTransform>();
      canvas->AddComponent<Canvas>();
      for (int i = 0; i < 3; ++i) {
        GameObject* p = s.CreateObject("Icon" + std::to_string(i), canvas);
        // Switched off before the components are added, so the lookup timing starts at the test's
        // own Activate call and not while the scene is built.
        p->SetActive(false);
        p->AddComponent<RectTransform>()->sizeDelta = {200, 200};
        p->AddComponent<Image>();
        p->AddComponent<Button>();
        p->AddComponent<TSIconAds>()->indexOfAd = 3;
        // This must stay the first child: Shown and Hidden read the frame through GetChild(0).
        s.CreateObject("Frame", p)->SetActive(false);
        placements[i] = p;
      }
      feed = canvas->AddComponent<ServerIconAD>();
      for (GameObject* p : placements) feed->iconsPlacements.emplace_back(p);
    });
  }
  void TearDown() override {
    HttpClient::Shutdown();
    EngineTest::TearDown();
  }

  // Turns a placement on and returns the game time it happened at.
  double Activate(int i) {
    placements[i]->SetActive(true);
    return Time::time;
  }
  // Game time moves in whole frames, so this can stop slightly past `time`; the small tolerance
  // keeps rounding from costing an extra frame. That is why the tests look 0.05 s to either side
  // of a deadline instead of exactly on it.
  void RunTo(double time) {
    while (Time::time < time - 1e-6) engine->Frame();
  }
  TSIconAds* slot(int i) const { return placements[i]->GetComponent<TSIconAds>(); }
  // Shown and Hidden each require all four parts to agree, so they are not opposites. A placement
  // with its image on but its button off fails both, which exposes a half-finished switch.
  bool Shown(int i) const {
    return slot(i)->showingAd && placements[i]->GetComponent<Image>()->enabled() &&
           placements[i]->GetComponent<Button>()->enabled() &&
           placements[i]->transform().GetChild(0)->gameObject()->activeSelf();
  }
  bool Hidden(int i) const {
    return !slot(i)->showingAd && !placements[i]->GetComponent<Image>()->enabled() &&
           !placements[i]->GetComponent<Button>()->enabled() &&
           !placements[i]->transform().GetChild(0)->gameObject()->activeSelf();
  }
  // Both parts are needed: a filled list is ignored by the placements while `adsFetched` is false.
  void Publish(std::vector<std::shared_ptr<IconAd>> ads) {
    feed->fetchedAds = std::move(ads);
    feed->adsFetched = true;
  }

  GameObject* placements[3] = {};
  ServerIconAD* feed = nullptr;
};

// The first lookup comes 0.5 s after activation and the following ones a second apart, at 1.5 s
// and 2.5 s.
TEST_F(PlacementTest, LooksHalfASecondAfterActivationThenEverySecond) {
  Publish({MakeAd(3, true, true)});
  const double on = Activate(0);
  engine->Frame();
  EXPECT_TRUE(Hidden(0));
  RunTo(on + 0.45);
  EXPECT_TRUE(Hidden(0));
  RunTo(on + 0.55);
  EXPECT_TRUE(Shown(0));
  EXPECT_EQ(placements[0]->GetComponent<Image>()->sprite, feed->fetchedAds[0]->spriteRunTime);
  RunTo(on + 1.1);
  EXPECT_EQ(slot(0)->RunningSequences(), 0u);  // the loop ends once shown

  // An entry whose picture arrives late is picked up by the next lookup.
  feed->fetchedAds.push_back(MakeAd(7, true, false));
  // Set before activation, and matched against the entry's id, not its position; the position
  // found ends up in `tempIndex`, here 1 for id 7.
  slot(1)->indexOfAd = 7;
  const double later = Activate(1);
  // By 2.2 s the lookups at 0.5 s and 1.5 s have both found no picture. The entry is then replaced
  // in place, so the lookup at 2.5 s is the first that can succeed.
  RunTo(later + 2.2);
  *feed->fetchedAds[1] = *MakeAd(7, true, true);
  RunTo(later + 2.45);
  EXPECT_TRUE(Hidden(1));
  RunTo(later + 2.55);
  EXPECT_TRUE(Shown(1));
  EXPECT_EQ(slot(1)->tempIndex, 1);
}

TEST_F(PlacementTest, StaysHiddenWithoutAnActiveReadyEntry) {
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<IconAd>> ads;
    bool fetched;
  };
  const std::vector<Case> cases = {
      {"inactive", {MakeAd(3, false, true)}, true},
      {"never ready", {MakeAd(3, true, false)}, true},
      {"other number", {MakeAd(4, true, true)}, true},
      {"empty feed", {}, true},
      {"not fetched yet", {MakeAd(3, true, true)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous row left the placement on; without switching it off, Activate would change
    // nothing and no fresh loop would start.
    placements[0]->SetActive(false);
    feed->fetchedAds = c.ads;
    feed->adsFetched = c.fetched;
    const double on = Activate(0);
    // Five seconds cover five lookups, at 0.5 s up to 4.5 s.
    RunTo(on + 5);
    EXPECT_TRUE(Hidden(0));
    EXPECT_GT(slot(0)->RunningSequences(), 0u);  // still looking
    slot(0)->onclick();  // a tap while hidden does nothing
  }
  // Checked after the loop, so it covers the taps of all the rows together.
  EXPECT_EQ(Device::OpenedURLCount(), 0);
}

// The search does not stop at the first match: with two entries of id 3, position 1 wins. The tap
// goes straight through because the set-up turned the gate off.
TEST_F(PlacementTest, OfTwoMatchingEntriesTheLaterShowsAndOneTapOpensItOnce) {
  test::LoopbackServer server;
  server.Route("/hit", test::Answer(204, ""));
  engine->settings().Set("store.detailsPrefix", "https://store.example/app?id=");
  Publish({MakeAd(3, true, true, "com.example.first"), MakeAd(3, true, true, "com.example.second")});
  feed->fetchedAds[1]->hit_link = server.Url("/hit");
  const double on = Activate(0);
  RunTo(on + 3);
  ASSERT_TRUE(Shown(0));
  EXPECT_EQ(slot(0)->tempIndex, 1);

  placements[0]->GetComponent<Button>()->Press();
  EXPECT_EQ(Device::OpenedURLCount(), 1);
  EXPECT_EQ(Device::LastOpenedURL(), "https://store.example/app?id=com.example.second");
  // The server answers in real time, which game time does not measure, so the wait is bounded by
  // five seconds of the steady clock.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (server.Hits("/hit") == 0 && std::chrono::steady_clock::now() < guard)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Leaves time for a second request to arrive, since the loop above stops at the first and could
  // not notice a duplicate.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.Hits("/hit"), 1);
}

TEST_F(PlacementTest, ReactivationKeepsAShownIconAndRestartsAHiddenOne) {
  Publish({MakeAd(3, true, true)});
  Activate(0);
  RunTo(Time::time + 1);
  ASSERT_TRUE(Shown(0));
  placements[0]->SetActive(false);
  Activate(0);
  EXPECT_TRUE(Shown(0));
  // A shown icon needs no more lookups, so switching it on again must start no loop.
  EXPECT_EQ(slot(0)->RunningSequences(), 0u);

  // Hidden: switching off stops the loop, switching on starts one afresh.
  feed->fetchedAds = {MakeAd(9, true, true)};
  slot(1)->indexOfAd = 9;
  double on = Activate(1);
  // Stops short of the first lookup at 0.5 s, so the loop is cut off while that lookup is still
  // pending.
  RunTo(on + 0.3);
  placements[1]->SetActive(false);
  EXPECT_EQ(slot(1)->RunningSequences(), 0u);
  // Runs past the old lookup times of 0.5 s and 1.5 s; a loop that had survived the switch-off
  // would have shown the icon by now.
  RunTo(on + 2);
  EXPECT_TRUE(Hidden(1));
  on = Activate(1);
  EXPECT_EQ(slot(1)->RunningSequences(), 2u);  // the loop and its first lookup
  RunTo(on + 0.45);
  EXPECT_TRUE(Hidden(1));
  RunTo(on + 0.55);
  EXPECT_TRUE(Shown(1));
}

// The rows build on each other, starting from all placements off. Read downwards, the popup calls
// change placement 2 and the menu calls change placements 0 and 1, so reordering the rows would
// change the expected states.
TEST_F(PlacementTest, GroupSwitchesTurnTheirPlacementsOnAndOff) {
  // By name, as scene buttons call them.
  struct Case {
    const char* op;
    bool active[3];
  };
  const Case cases[] = {
      {"EnablePopupIconAd", {false, false, true}},
      {"EnableMenuIconAd", {true, true, true}},
      {"DisablePopupIconAd", {true, true, false}},
      {"DisableMenuIconAd", {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    ASSERT_TRUE(feed->CallMethod(c.op));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(placements[i]->activeSelf(), c.active[i]) << i;
  }
  // A list shorter than the groups logs and carries on.
  test::LogCapture log;
  // Leaves index 0 alone in the list, so the popup group's index 2 lies past its end.
  feed->iconsPlacements.resize(1);
  feed->EnablePopupIconAd();
  EXPECT_TRUE(log.Contains("no icon placement 2"));
}

// The orthographic size is half the view height, so half the width is 4 times the aspect ratio.
// With the camera at x = 2 and a ratio of 1.5, the left edge would be 2 - 6 = -4. The object's own
// y of 3 must survive the move, as must its z scale of 1.
TEST_F(PlacementTest, ScaleIconsSizesToTheCameraAndMovesToItsLeftEdge) {
  OpenScene("Scaled", [](Scene& s) {
    GameObject* cam = s.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({2, 1, -10});
    cam->AddComponent<Camera>()->orthographicSize = 4;
    GameObject* icons = s.CreateObject("Icons");
    icons->transform().SetPosition({7, 3, 0});
    icons->AddComponent<ScaleIcons>();
  });
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  const Transform& t = scene().FindByName("Icons", false)->transform();
  EXPECT_FLOAT_EQ(t.localScale().x, 720);
  EXPECT_FLOAT_EQ(t.localScale().y, 720);
  EXPECT_FLOAT_EQ(t.localScale().z, 1);
  EXPECT_NEAR(t.position().x, 2 - 4 * cam->aspect(), 1e-3);
  EXPECT_FLOAT_EQ(t.position().y, 3);
}

}  // namespace
}  // namespace ty
