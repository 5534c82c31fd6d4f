// The second level as shipped in scenes/: the loader's panel is big and
// clear from 4:3 to 20:9, the joystick works the boom smoothly between its
// limits, the bucket carries rocks over the hills, the loader stays on its
// wheels with the boom up, and the slippery far bank stops it by the spot
// whatever the boom is doing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "controls/Joystick.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "machines/WheelDrive.h"
#include "tests/levels1/LevelSceneTest.h"

namespace ty {
namespace {

class World1Level2SceneTest : public test::LevelSceneTest {
 protected:
  void SetUp() override {
    LevelSceneTest::SetUp();
    Open();
  }

  void Open(int width = 0, int height = 0) {
    OpenLevel("World1Level2", width, height);
    loader = GameObject::Find("Loader");
    boom = GameObject::Find("Boom");
    bucket = GameObject::Find("Bucket");
    ASSERT_TRUE(loader && boom && bucket);
    drive = loader->GetComponent<LoaderControl>();
    ASSERT_NE(drive, nullptr);
  }

  // Stick(0, 1) raises the boom, Stick(1, 0) curls the bucket back, Stick(-1, 0) tips it.
  float BoomAngle() const { return boom->transform().rotation() - loader->transform().rotation(); }
  float Tilt() const { return std::fabs(WheelDrive::SlopeOf(loader->transform().rotation())); }

  // Runs s seconds; returns the largest tilt of the loader seen.
  float Run(float s) {
    float worst = 0;
    for (int i = 0, n = static_cast<int>(s * 60); i < n; ++i) {
      engine->Frame();
      worst = std::max(worst, Tilt());
    }
    return worst;
  }

  // Where a load sits in the bucket.
  Vec2 InBucket() const {
    const Vec3 p = bucket->transform().TransformPoint({0.3f, -0.12f, 0});
    return {p.x, p.y};
  }

  GameObject* loader = nullptr;
  GameObject* boom = nullptr;
  GameObject* bucket = nullptr;
  LoaderControl* drive = nullptr;
};

TEST_F(World1Level2SceneTest, PanelIsBigTappableAndApartFrom4By3To20By9) {
  // Sizes in design units (1080 to the screen's height): on a 6-inch phone
  // about 16.5 units make a millimetre.
  struct Control {
    const char* name;
    float minSize;
  } const panel[] = {{"Joystick", 330}, {"GasBtn", 280}, {"BreakBtn", 280}, {"RevBtn", 270}};
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{1280, 720}, std::pair{2400, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Open(w, h);
    const float toReference = 1080.0f / static_cast<float>(Screen::Get().height());
    const float margin = 40 / toReference, gap = 80 / toReference;
    std::vector<Rect> placed;
    // The shell's buttons must stay clear of the panel too.
    for (const char* shell : {"PausedBtn", "PopupBtn", "RadialBack"}) {
      Rect r;
      ASSERT_TRUE(GameObject::Find(shell)->GetComponent<RectTransform>()->ScreenRect(r)) << shell;
      placed.push_back(r);
    }
    for (const Control& c : panel) {
      SCOPED_TRACE(c.name);
      GameObject* g = GameObject::Find(c.name);
      ASSERT_NE(g, nullptr);
      Rect r;
      ASSERT_TRUE(g->GetComponent<RectTransform>()->ScreenRect(r));
      EXPECT_GE(std::min(r.w, r.h) * toReference, c.minSize);
      EXPECT_GE(r.x, margin);
      EXPECT_LE(r.x + r.w, Screen::Get().width() - margin);
      EXPECT_GE(r.y, margin);
      EXPECT_LE(r.y + r.h, Screen::Get().height() - margin);
      for (const Rect& o : placed) {
        const bool apart = r.x + r.w + gap <= o.x || o.x + o.w + gap <= r.x ||
                           r.y + r.h + gap <= o.y || o.y + o.h + gap <= r.y;
        EXPECT_TRUE(apart) << "closer than 5 mm to another control";
      }
      placed.push_back(r);
    }
  }
}

TEST_F(World1Level2SceneTest, JoystickRaisesAndLowersTheBoomSmoothlyWithinItsLimits) {
  struct Case {
    const char* name;
    float dy;
    float limit;  // the boom's angle on the loader at that end
  } const cases[] = {{"up", 1, 60}, {"down", -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stick(0, c.dy);
    float last = BoomAngle(), worstStep = 0, lo = last, hi = last;
    for (int i = 0; i < 5 * 60; ++i) {
      engine->Frame();
      const float a = BoomAngle();
      worstStep = std::max(worstStep, std::fabs(a - last));
      lo = std::min(lo, a);
      hi = std::max(hi, a);
      last = a;
    }
    EXPECT_NEAR(last, c.limit, 2.5f);
    EXPECT_GE(lo, -2.5f);
    EXPECT_LE(hi, 62.5f);
    EXPECT_LT(worstStep, 1.0f) << "the boom jumped";
    // Held against the limit it stays put.
    float settled = BoomAngle(), wobble = 0;
    for (int i = 0; i < 60; ++i) {
      engine->Frame();
      wobble = std::max(wobble, std::fabs(BoomAngle() - settled));
    }
    EXPECT_LT(wobble, 0.3f) << "jitter at the limit";
    LetGo();
    engine->Frame();
  }
  // Let go halfway and the boom holds where it is.
  Stick(0, 1);
  Run(1.2f);
  LetGo();
  Run(0.2f);
  const float held = BoomAngle();
  EXPECT_GT(held, 10);
  EXPECT_LT(held, 50);
  Run(3);
  EXPECT_NEAR(BoomAngle(), held, 1.5f);
}

// Rocks inside the bucket.
int Carried(GameObject* bucket) {
  const Vec3 hinge = bucket->transform().position();
  int n = 0;
  for (int k = 1; k <= 7; ++k) {
    const Vec3 p = GameObject::Find("Rock" + std::to_string(k))->transform().position();
    if (Vec3::Distance(p, hinge) < 0.8f) ++n;
  }
  return n;
}

TEST_F(World1Level2SceneTest, CurledBucketHoldsItsRocksThroughTheBoomsRangeWhileTheLoaderDrives) {
  // Seconds of stick up after loading: the boom a little, halfway and all the
  // way up (60 degrees), where the bucket's back wall carries the load.
  for (float lift : {0.5f, 1.5f, 3.5f}) {
    SCOPED_TRACE(lift);
    Open();
    Stick(1, 0);  // curl the bucket back to its stop, then put two rocks in it
    Run(1.5f);
    LetGo();
    Run(0.3f);
    for (auto [name, dx] : {std::pair{"Rock1", -0.1f}, std::pair{"Rock2", 0.12f}}) {
      auto* rb = GameObject::Find(name)->GetComponent<Rigidbody2D>();
      ASSERT_NE(rb, nullptr);
      const Vec3 in = bucket->transform().TransformPoint({0.3f + dx, -0.1f, 0});
      rb->MovePosition({in.x, in.y});
      rb->SetVelocity({0, 0});
    }
    Run(0.5f);
    ASSERT_EQ(Carried(bucket), 2);
    Stick(0, 1);
    Run(lift);
    LetGo();
    drive->GasBtn();
    const float startX = loader->transform().position().x;
    Run(3);
    EXPECT_GT(loader->transform().position().x, startX + 2);
    EXPECT_EQ(Carried(bucket), 2) << "a rock fell out";
  }
}

TEST_F(World1Level2SceneTest, GasIntoThePileThenStickUpScoopsALoadThatRidesToTheBank) {
  // Seconds the bucket pushes into the rocks before the stick goes up, and
  // the stick straight up or up and a little to the curling side.
  struct Case {
    float push, sideways;
  } const cases[] = {{0.5f, 0}, {1.5f, 0}, {2.5f, 0}, {1.5f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.push) + " " + std::to_string(c.sideways));
    Open();
    Run(1.0f);  // the loader settles on its springs
    drive->GasBtn();
    for (int i = 0; i < 20 * 60 && loader->transform().position().x < 0.2f; ++i) engine->Frame();
    Run(c.push);
    Stick(c.sideways, 1);
    float worst = Run(3.5f);
    LetGo();
    EXPECT_GE(Carried(bucket), 2) << "no load scooped";
    worst = std::max(worst, Run(16));
    EXPECT_GT(loader->transform().position().x, 18) << "not at the bank";
    EXPECT_GE(Carried(bucket), 1) << "the whole load fell out on the way";
    EXPECT_LT(worst, 40) << "the loader tilted too far";
  }
}

TEST_F(World1Level2SceneTest, FarBankStopsTheLoaderUprightByTheSpotWhateverTheBoomDoes) {
  // Seconds of stick up before driving (halfway, all the way), or after
  // pushing into the rocks for a while with the bucket down.
  struct Case {
    float before, after;
  } const cases[] = {{1.5f, 0}, {4, 0}, {0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " " + std::to_string(c.after));
    Open();
    Stick(0, 1);
    float worst = Run(c.before);
    LetGo();
    drive->GasBtn();
    worst = std::max(worst, Run(12));
    Stick(0, 1);
    worst = std::max(worst, Run(c.after));
    LetGo();
    worst = std::max(worst, Run(40));
    EXPECT_LT(worst, 40) << "the loader tilted too far";
    const Vec3 spot = GameObject::Find("Spot")->transform().position();
    const Vec3 at = loader->transform().position();
    EXPECT_LT(Vec2::Distance({at.x, at.y}, {spot.x, spot.y}), 0.2f);
    GameObject* box = GameObject::Find("PauseBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->activeInHierarchy());
    EXPECT_EQ(box->GetComponent<Image>()->sprite, "popup/complete");
  }
}

}  // namespace
}  // namespace ty
