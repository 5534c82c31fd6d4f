// Drifting clouds (direction rules, wrapping, the large-cloud loop), the sky
// fit and the camera that follows its target inside its limits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestEngine.h"
#include "world/CameraSmoothFollow.h"
#include "world/CloudFlow.h"
#include "world/SkyBG.h"

namespace {

using ty::GameObject;
using ty::Vec3;

class SceneryTest : public ty::test::EngineTest {
 protected:
  // A camera at the origin (orthographic size 5 over the 1280x720 screen)
  // and a flow object at the origin with `clouds` children of size w x h.
  CloudFlow* OpenClouds(const std::string& name, int clouds, eCloudFlowBehavior behavior,
                        bool loop = false, float w = 1, float h = 1, bool camera = true) {
    OpenScene(name, [=](ty::Scene& s) {
      if (camera) s.CreateObject("Main Camera")->AddComponent<ty::Camera>();
      GameObject* flow = s.CreateObject("Clouds");
      auto* f = flow->AddComponent<CloudFlow>();
      f->m_Behavior = behavior;
      f->m_EnableLargeCloudLoop = loop;
      for (int i = 0; i < clouds; ++i) {
        GameObject* c = s.CreateObject("Cloud" + std::to_string(i), flow);
        c->transform().SetLocalPosition({static_cast<float>(i) - 2, 1.5f, 0});
        c->AddComponent<ty::SpriteRenderer>()->size = {w, h};
      }
    });
    return GameObject::Find("Clouds")->GetComponent<CloudFlow>();
  }
};

TEST_F(SceneryTest, CloudDirectionsFollowTheBehaviour) {
  struct Case {
    eCloudFlowBehavior behavior;
    bool alternate;
  } cases[] = {{eCloudFlowBehavior::SwitchLeftRight, true},
               {eCloudFlowBehavior::FlowTheSameWay, false}};
  int n = 0;
  for (const Case& tc : cases) {
    std::set<bool> firstWentRight;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      CloudFlow* f = OpenClouds("Dir" + std::to_string(n++), 4, tc.behavior);
      ty::Random::InitState(seed);
      engine->Frame();
      ASSERT_EQ(f->m_CloudList.size(), 4u);
      bool right = f->m_CloudList[0].m_MoveSpeed > 0;
      firstWentRight.insert(right);
      for (size_t i = 0; i < 4; ++i) {
        const Cloud& c = f->m_CloudList[i];
        SCOPED_TRACE(testing::Message() << "seed " << seed << " cloud " << i);
        bool expectRight = tc.alternate ? (right == (i % 2 == 0)) : right;
        EXPECT_EQ(c.m_MoveSpeed > 0, expectRight);
        EXPECT_GE(std::fabs(c.m_MoveSpeed), f->m_MinSpeed);
        EXPECT_LE(std::fabs(c.m_MoveSpeed), f->m_MaxSpeed);
        EXPECT_EQ(c.m_Cloud.get(), f->transform().GetChild(static_cast<int>(i))->gameObject());
        EXPECT_FALSE(c.m_CloudFollower);
        EXPECT_FLOAT_EQ(c.m_OriginalLocalPos.x, static_cast<float>(i) - 2);
      }
    }
    // The starting direction is a fair draw: both show up over the seeds.
    EXPECT_EQ(firstWentRight.size(), 2u);
  }
}

TEST_F(SceneryTest, CloudsWrapToTheOtherSideWithANewSpeed) {
  // Screen edges at x = -/+ 5 * 16/9; a 1 x 0.5 cloud.
  const float edge = 5.0f * 1280 / 720;
  struct Case {
    float speed;
    float startX;
  } cases[] = {{0.2f, edge + 0.2f}, {-0.2f, -edge - 0.2f}};
  int n = 0;
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.speed);
    CloudFlow* f = OpenClouds("Wrap" + std::to_string(n++), 1, eCloudFlowBehavior::FlowTheSameWay,
                              false, 1, 0.5f);
    engine->Frame();
    EXPECT_NEAR(f->LeftMostOfScreen.x, -edge, 1e-3);
    EXPECT_NEAR(f->RightMostOfScreen.x, edge, 1e-3);
    Cloud& c = f->m_CloudList[0];
    c.m_MoveSpeed = tc.speed;
    ty::Transform& t = c.m_Cloud->transform();
    t.SetLocalPosition({tc.startX, 1.5f, 0});
    // Still inside the 0.25-width margin: only drifts.
    engine->Frame();
    float drifted = tc.startX + tc.speed / 60;
    EXPECT_NEAR(t.localPosition().x, drifted, 1e-4);
    // Past the margin: re-enters on the far side, same direction.
    float past = tc.speed > 0 ? edge + 0.26f : -edge - 0.26f;
    t.SetLocalPosition({past, 1.5f, 0});
    engine->Frame();
    Vec3 p = t.localPosition();
    EXPECT_EQ(c.m_MoveSpeed > 0, tc.speed > 0);
    EXPECT_GE(std::fabs(c.m_MoveSpeed), f->m_MinSpeed);
    EXPECT_LE(std::fabs(c.m_MoveSpeed), f->m_MaxSpeed);
    if (tc.speed > 0) {
      EXPECT_NEAR(p.x, -edge - 1, 1e-4);
      EXPECT_LE(std::fabs(p.y), 2.5f);  // the middle half of the view
    } else {
      EXPECT_NEAR(p.x, edge + 1, 1e-4);
      EXPECT_NEAR(p.y, 1.5f, 0.5f + 1e-4);  // within a cloud height of the start
    }
    EXPECT_EQ(p.z, 0);
  }
}

// A cloud short of the edge decides without working out its width again
// while nothing that width hangs on changed; each change below narrows the
// drawn width (or, far from the origin, rounds it away) so that the cloud is
// past the edge in the next frame, exactly as the drawn bounds put it.
TEST_F(SceneryTest, CloudsNoticeEverythingTheirWidthHangsOn) {
  const float edge = 5.0f * 1280 / 720;
  struct Case {
    const char* what;
    std::function<void(GameObject& cloud, GameObject& flow)> change;
    bool wraps;
  };
  auto sprite = [](GameObject& g) { return g.GetComponent<ty::SpriteRenderer>(); };
  const Case cases[] = {
      {"nothing", [](GameObject&, GameObject&) {}, false},
      {"sprite width", [&](GameObject& c, GameObject&) { sprite(c)->size.x = 1; }, true},
      {"cloud scale",
       [](GameObject& c, GameObject&) {
         c.transform().SetLocalScale({0.5f, 1, 1});
       },
       true},
      {"cloud turn", [](GameObject& c, GameObject&) { c.transform().SetLocalRotation(90); }, true},
      {"parent scale",
       [](GameObject&, GameObject& f) {
         f.transform().SetLocalScale({0.5f, 1, 1});
       },
       true},
      {"parent turn", [](GameObject&, GameObject& f) { f.transform().SetLocalRotation(90); }, true},
      // Its world x rounds to a multiple of 4 there: both sides of a 2-wide sprite round onto it.
      {"parent far away",
       [](GameObject&, GameObject& f) {
         f.transform().SetLocalPosition({5e7f, 0, 0});
       },
       true},
  };
  int n = 0;
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    CloudFlow* f = OpenClouds("Edge" + std::to_string(n++), 1, eCloudFlowBehavior::FlowTheSameWay,
                              false, 2, 0.5f);
    engine->Frame();
    ASSERT_EQ(f->m_CloudList.size(), 1u);
    Cloud& c = f->m_CloudList[0];
    c.m_MoveSpeed = 0.01f;
    ty::Transform& t = c.m_Cloud->transform();
    // Within the quarter width (0.5) of the edge: drifts for a few frames.
    t.SetLocalPosition({edge + 0.4f, 1.5f, 0});
    engine->RunFrames(3);
    const float before = t.localPosition().x;
    ASSERT_NEAR(before, edge + 0.4f, 1e-3);
    tc.change(*c.m_Cloud, *f->gameObject());
    const float speed = c.m_MoveSpeed;
    engine->Frame();
    const float moved = before + speed * ty::Time::deltaTime;
    const bool wrapped = t.localPosition().x != moved;
    EXPECT_EQ(wrapped, tc.wraps);
    // What the drawn bounds say at the place it drifted to.
    t.SetLocalPosition({moved, 1.5f, 0});
    const float w = sprite(*c.m_Cloud)->bounds().w;
    EXPECT_EQ(wrapped, moved > f->RightMostOfScreen.x + 0.25f * w) << "width " << w;
  }
}

// Around the screen's side, clouds of any width (none, mirrored, not a
// number) wrap exactly where their drawn bounds put the edge.
TEST_F(SceneryTest, CloudsAtTheScreenSideWrapWhereTheirBoundsSay) {
  const float nan = std::nanf("");
  struct Case {
    float speed, width;
    float from;  // start, from the side it drifts to
  } cases[] = {
      {0.01f, 0, -1e-4f},   {0.01f, 0, -1e-3f},     {0.01f, 0, 0},        {0.01f, 1e-30f, 0},
      {0.01f, -2, 0.4f},    {0.01f, -2, 0.6f},      {0.01f, nan, 0.1f},   {0.01f, 2, -1e-4f},
      {-0.01f, 0, 1e-4f},   {-0.01f, 0, 1e-3f},     {-0.01f, -2, -0.4f},  {-0.01f, 2, -0.6f},
      {0.0f, 0, 1e-4f},     {0.0f, 0, -1e-4f},
  };
  int n = 0;
  for (const Case& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.speed << " " << tc.width << " " << tc.from);
    CloudFlow* f = OpenClouds("Side" + std::to_string(n++), 1, eCloudFlowBehavior::FlowTheSameWay,
                              false, tc.width, 0.5f);
    engine->Frame();
    Cloud& c = f->m_CloudList[0];
    c.m_MoveSpeed = tc.speed;
    const float side = tc.speed > 0 ? f->RightMostOfScreen.x : f->LeftMostOfScreen.x;
    ty::Transform& t = c.m_Cloud->transform();
    t.SetLocalPosition({side + tc.from, 1.5f, 0});
    const float moved = side + tc.from + tc.speed * ty::Time::deltaTime;
    engine->Frame();
    const bool wrapped = t.localPosition().x != moved;
    t.SetLocalPosition({moved, 1.5f, 0});
    const float w = c.m_Cloud->GetComponent<ty::SpriteRenderer>()->bounds().w;
    EXPECT_EQ(wrapped, tc.speed > 0 ? moved > side + 0.25f * w : moved < side - 0.25f * w)
        << "width " << w;
  }
}

TEST_F(SceneryTest, InactiveCloudsStayPut) {
  CloudFlow* f = OpenClouds("Inactive", 2, eCloudFlowBehavior::SwitchLeftRight);
  engine->Frame();
  GameObject* still = f->m_CloudList[1].m_Cloud.get();
  Vec3 before = still->transform().localPosition();
  still->SetActive(false);
  engine->RunFrames(10);
  EXPECT_EQ(still->transform().localPosition(), before);
  still->SetActive(true);
  engine->Frame();
  EXPECT_NE(still->transform().localPosition().x, before.x);
}

TEST_F(SceneryTest, LargeCloudLoopTrailsOneWidthAndSwapsAtTheWrap) {
  const float w = 12;  // a band wider than the view
  const float edge = 5.0f * 1280 / 720;
  for (float speed : {3.0f, -3.0f}) {
    SCOPED_TRACE(speed);
    CloudFlow* f = OpenClouds(speed > 0 ? "LoopR" : "LoopL", 1, eCloudFlowBehavior::FlowTheSameWay,
                              true, w, 2);
    engine->Frame();
    ASSERT_EQ(f->m_CloudList.size(), 1u);
    Cloud& c = f->m_CloudList[0];
    ASSERT_TRUE(c.m_CloudFollower);
    EXPECT_EQ(c.m_CloudFollower->parent(), f->gameObject());
    EXPECT_EQ(f->transform().childCount(), 2);
    c.m_MoveSpeed = speed;
    GameObject* a = c.m_Cloud.get();
    GameObject* b = c.m_CloudFollower.get();
    int swaps = 0;
    for (int frame = 0; frame < 600; ++frame) {
      GameObject* lead = c.m_Cloud.get();
      float before = lead->transform().localPosition().x;
      engine->Frame();
      float x = lead->transform().localPosition().x;
      // The leader moves smoothly.
      ASSERT_NEAR(x, before + speed / 60, 1e-3) << "frame " << frame;
      if (c.m_Cloud.get() != lead) {
        ++swaps;
        // It has just passed the wrap line and hands over to its trailer.
        EXPECT_TRUE(speed > 0 ? x > edge + 0.25f * w : x < -edge - 0.25f * w);
        EXPECT_EQ(c.m_CloudFollower.get(), lead);
        EXPECT_NEAR(c.m_Cloud->transform().localPosition().x, speed > 0 ? x - w : x + w, 1e-3);
      } else {
        float trail = c.m_CloudFollower->transform().localPosition().x;
        ASSERT_NEAR(trail, speed > 0 ? x - w : x + w, 1e-3) << "frame " << frame;
      }
      EXPECT_GT(c.m_MoveSpeed * speed, 0);
    }
    EXPECT_GE(swaps, 2);
    EXPECT_TRUE((c.m_Cloud.get() == a && c.m_CloudFollower.get() == b) ||
                (c.m_Cloud.get() == b && c.m_CloudFollower.get() == a));
  }
}

TEST_F(SceneryTest, WithoutACameraCloudsWaitAndTheSkyKeepsItsScale) {
  ty::test::LogCapture log;
  CloudFlow* f = OpenClouds("NoCamera", 1, eCloudFlowBehavior::FlowTheSameWay, false, 1, 1, false);
  GameObject* sky = GameObject::Create("Sky");
  sky->AddComponent<ty::SpriteRenderer>()->size = {2, 1};
  sky->AddComponent<SkyBG>();
  engine->RunFrames(3);
  EXPECT_EQ(f->m_CloudList[0].m_Cloud->transform().localPosition().x, -2);
  int warnings = 0;
  for (auto& [level, text] : log.lines)
    if (level == ty::LogLevel::Warning && text == "There is no Orthographic camera in the scene.")
      ++warnings;
  EXPECT_EQ(warnings, 3);
  EXPECT_EQ(sky->transform().localScale(), Vec3(1, 1, 1));

  // A camera that turns up later is found, and the clouds move on.
  GameObject::Create("Late Camera")->AddComponent<ty::Camera>();
  engine->Frame();
  EXPECT_TRUE(f->m_Camera);
  EXPECT_NE(f->m_CloudList[0].m_Cloud->transform().localPosition().x, -2);
}

TEST_F(SceneryTest, SkyStretchesOverTheView) {
  OpenScene("Sky", [](ty::Scene& s) {
    s.CreateObject("Other")->AddComponent<ty::Camera>()->orthographicSize = 5;
    GameObject* cam = s.CreateObject("Main Camera");
    cam->AddComponent<ty::Camera>()->orthographicSize = 3;
    GameObject* sky = s.CreateObject("Sky", cam);
    sky->AddComponent<ty::SpriteRenderer>()->size = {4, 2};
    sky->AddComponent<SkyBG>()->m_Camera = ty::Ref<ty::Camera>(cam->GetComponent<ty::Camera>());
  });
  engine->Frame();
  Vec3 scale = GameObject::Find("Sky")->transform().localScale();
  // The chosen camera (size 3) is kept: 6 units high, 6 * 16/9 wide.
  EXPECT_NEAR(scale.x, 6.0f * 1280 / 720 / 4, 1e-4);
  EXPECT_NEAR(scale.y, 6.0f / 2, 1e-4);
  EXPECT_EQ(scale.z, 1);
}

class CameraFollowTest : public ty::test::EngineTest {
 protected:
  CameraSmoothFollow* Open(Vec3 targetPos, float targetRot = 0) {
    OpenScene("Follow", [=](ty::Scene& s) {
      GameObject* target = s.CreateObject("Truck");
      target->transform().SetPosition(targetPos);
      target->transform().SetRotation(targetRot);
      GameObject* cam = s.CreateObject("Main Camera");
      cam->AddComponent<ty::Camera>();
      auto* f = cam->AddComponent<CameraSmoothFollow>();
      f->target = ty::Ref<GameObject>(target);
      f->PosY = 2;
      f->minX = -10, f->maxX = 30, f->minY = -1, f->maxY = 4;
    });
    return GameObject::Find("Main Camera")->GetComponent<CameraSmoothFollow>();
  }
};

TEST_F(CameraFollowTest, SettlesOnTheGoalClampedToItsLimits) {
  struct Case {
    Vec3 target;
    float rotation;
    Vec3 expected;  // where the camera comes to rest
  } cases[] = {
      {{5, 0, 0}, 0, {5, 2, -20}},      // inside the limits: goal = target + (0, PosY, -20)
      {{50, 0, 0}, 0, {30, 2, -20}},    // beyond maxX
      {{-40, 0, 0}, 0, {-10, 2, -20}},  // beyond minX
      {{0, 9, 0}, 0, {0, 4, -20}},      // above maxY
      {{0, -9, 0}, 0, {0, -1, -20}},    // below minY
      {{5, 1, 0}, 90, {3, 1, -20}},     // the offset turns with the target
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.target.x << "," << tc.target.y << " rot " << tc.rotation);
    CameraSmoothFollow* f = Open(tc.target, tc.rotation);
    engine->RunFrames(300);
    Vec3 p = f->transform().position();
    EXPECT_NEAR(p.x, tc.expected.x, 1e-3);
    EXPECT_NEAR(p.y, tc.expected.y, 1e-3);
    EXPECT_NEAR(p.z, tc.expected.z, 1e-3);
  }
}

TEST_F(CameraFollowTest, GlidesWithoutOvershootAndCarriesItsVelocity) {
  CameraSmoothFollow* f = Open({20, 0, 0});
  float last = 0;
  bool moved = false;
  for (int i = 0; i < 120; ++i) {
    engine->Frame();
    float x = f->transform().position().x;
    EXPECT_GE(x, last - 1e-5f) << "frame " << i;
    EXPECT_LE(x, 20 + 1e-4f) << "frame " << i;
    if (i == 0) {
      // One frame in, the camera has started but is far from the goal.
      EXPECT_GT(x, 0);
      EXPECT_LT(x, 5);
      EXPECT_GT(f->velocity.x, 0);
    }
    moved = moved || x > 10;
    last = x;
  }
  EXPECT_TRUE(moved);

  // A new target takes over and the camera glides there from where it is.
  GameObject* other = GameObject::Create("Loader");
  other->transform().SetPosition({-5, 0, 0});
  f->target = ty::Ref<GameObject>(other);
  engine->Frame();
  float x = f->transform().position().x;
  EXPECT_LT(x, last);
  EXPECT_GT(x, 10);
  engine->RunFrames(300);
  EXPECT_NEAR(f->transform().position().x, -5, 1e-3);
}

TEST_F(CameraFollowTest, ASmoothTimeChangedMidGlideTakesEffectInTheNextFrame) {
  CameraSmoothFollow* f = Open({20, 0, 0});
  engine->RunFrames(10);
  for (float smoothTime : {0.3f, 1.5f, 0.05f}) {
    SCOPED_TRACE(smoothTime);
    f->smoothTime = smoothTime;
    const float x = f->transform().position().x;
    float v = f->velocity.x;
    engine->Frame();
    const float want = CameraSmoothFollow::SmoothDamp(x, 20, v, smoothTime, ty::Time::deltaTime);
    EXPECT_EQ(f->transform().position().x, want);
    EXPECT_EQ(f->velocity.x, v);
  }
}

TEST(CameraSmoothDamp, CriticallyDampedStep) {
  // From rest, one smoothing time covers most of the way; a long step lands
  // on the goal without overshoot; the carried velocity decays to zero.
  struct Case {
    float dt;
    float minFraction, maxFraction;
  } cases[] = {{0.3f, 0.55f, 0.65f}, {0.6f, 0.85f, 0.95f}, {10.0f, 0.999f, 1.0f}};
  for (const Case& tc : cases) {
    float v = 0;
    float x = CameraSmoothFollow::SmoothDamp(0, 1, v, 0.3f, tc.dt);
    EXPECT_GE(x, tc.minFraction) << tc.dt;
    EXPECT_LE(x, tc.maxFraction) << tc.dt;
    EXPECT_GE(v, 0) << tc.dt;
  }
}

}  // namespace
