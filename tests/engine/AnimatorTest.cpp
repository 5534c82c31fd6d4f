/*
 * Checks keyframe playback two ways: poses put on directly with SetTime, and time moved on by
 * engine frames with looping, disabling and signed speed. The playback tests share one clip of
 * three keys, and the expected poses follow from linear interpolation between them. The last test
 * opens no scene and works through the reflected keyframes field, from JSON to keys and back.
 */
#include <gtest/gtest.h>

#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

class AnimatorTest : public test::EngineTest {
 protected:
  Animator* Bobbing(bool loop) {
    Animator* anim = nullptr;
    OpenScene(std::string("Anim") + (loop ? "Loop" : "Once"), [&](Scene& s) {
      GameObject* g = s.CreateObject("Arrow");
      g->AddComponent<SpriteRenderer>();
      anim = g->AddComponent<Animator>();
      anim->loop = loop;
      anim->duration = 2;
      AnimatorKey a, b;
      a.time = 0;
      a.position = Vec3{0, 0, 0};
      a.rotation = 0;
      a.color = Color{1, 1, 1, 1};
      b.time = 1;
      b.position = Vec3{2, 0, 0};
      b.rotation = 90;
      b.color = Color{1, 0, 0, 0};
      // This key sets scale alone, so it must not disturb the other channels: at 0.5 s x is still
      // 1, halfway from 0 to 2.
      AnimatorKey scaleOnly;
      scaleOnly.time = 0.5f;
      scaleOnly.scale = Vec3{2, 2, 1};
      anim->keyframes = {b, a, scaleOnly};  // any order
    });
    return anim;
  }
};

TEST_F(AnimatorTest, ChannelsInterpolateAndLoopBackToTheStart) {
  Animator* anim = Bobbing(true);
  Transform& t = anim->transform();
  // The keys end at 1 s but the cycle lasts 2 s. At 1.75 s the way back to the first key is 0.75
  // done, which leaves a quarter of x = 2 and of rotation 90: 0.5 and 22.5.
  struct Case {
    float time, x, rotation;
  } cases[] = {
      {0, 0, 0},
      {0.5f, 1, 45},
      {1, 2, 90},
      {1.5f, 1, 45},  // back towards the first key across the wrap
      {1.75f, 0.5f, 22.5f},
  };
  for (const Case& c : cases) {
    anim->SetTime(c.time);
    EXPECT_NEAR(t.localPosition().x, c.x, 1e-4f) << c.time;
    EXPECT_NEAR(t.localRotation(), c.rotation, 1e-3f) << c.time;
    EXPECT_NEAR(t.localScale().x, 2, 1e-5f);  // a single key holds its value
  }
  anim->SetTime(0.5f);
  Color c = anim->GetComponent<SpriteRenderer>()->color;
  // Green and alpha both fall from 1 to 0 between the keys; red is 1 at both and would prove
  // nothing.
  EXPECT_NEAR(c.g, 0.5f, 1e-4f);
  EXPECT_NEAR(c.a, 0.5f, 1e-4f);

  // Played by frames: 2.5 s of a 2 s cycle is half a second into the second cycle.
  anim->SetTime(0);
  engine->RunFrames(150);
  EXPECT_NEAR(anim->time(), 0.5f, 0.02f);
  // x moves 2 units per second here, so its tolerance is twice that of the time.
  EXPECT_NEAR(t.localPosition().x, 1, 0.04f);
  EXPECT_TRUE(anim->isPlaying());
}

TEST_F(AnimatorTest, WithoutLoopItHoldsTheLastPose) {
  Animator* anim = Bobbing(false);
  // 3 s of frames for a 2 s clip: time stops at the duration.
  engine->RunFrames(180);
  EXPECT_FLOAT_EQ(anim->time(), 2);
  EXPECT_NEAR(anim->transform().localPosition().x, 2, 1e-4f);
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimatorTest, DisablingKeepsThePoseAndEnablingCarriesOn) {
  Animator* anim = Bobbing(true);
  engine->RunFrames(30);
  anim->SetEnabled(false);
  Vec3 pose = anim->transform().localPosition();
  float at = anim->time();
  // The pose is caught in mid-move, so its staying put below means something.
  EXPECT_GT(pose.x, 0.5f);
  engine->RunFrames(30);
  EXPECT_EQ(anim->transform().localPosition(), pose);
  EXPECT_FLOAT_EQ(anim->time(), at);
  EXPECT_FALSE(anim->isPlaying());
  anim->SetEnabled(true);
  engine->RunFrames(6);
  // A restart on enabling would read about 0.1 instead of about 0.6.
  EXPECT_NEAR(anim->time(), at + 0.1f, 0.01f);
}

TEST_F(AnimatorTest, SpeedScalesAndReversesTime) {
  Animator* anim = Bobbing(true);
  anim->speed = 2;
  engine->RunFrames(15);  // 0.25 s
  EXPECT_NEAR(anim->time(), 0.5f, 0.01f);
  anim->speed = -1;
  engine->RunFrames(60);  // back 1 s, wrapping below zero
  // 0.5 - 1 = -0.5, and one cycle of 2 s added gives 1.5.
  EXPECT_NEAR(anim->time(), 1.5f, 0.02f);
}

TEST_F(AnimatorTest, KeyframesReadFromSceneJson) {
  const FieldInfo* field = Animator::StaticType().FindField("keyframes");
  ASSERT_NE(field, nullptr);
  Animator anim;
  ResolveContext ctx;
  field->read(anim, json::parse(R"([{"time": 0, "position": [1, 2]},
                                    {"time": 0.5, "rotation": 30, "scale": [2, 3], "color": "#ff000080"}])"),
              ctx);
  ASSERT_EQ(anim.keyframes.size(), 2u);
  EXPECT_EQ(anim.keyframes[0].position, (Vec3{1, 2, 0}));
  EXPECT_FALSE(anim.keyframes[0].rotation.has_value());
  EXPECT_FALSE(anim.keyframes[0].color.has_value());
  EXPECT_EQ(anim.keyframes[1].scale, (Vec3{2, 3, 1}));
  EXPECT_NEAR(anim.keyframes[1].color->a, 128 / 255.f, 1e-5f);
  // The second key has time, rotation, scale and color.
  EXPECT_EQ(field->write(anim)[1].size(), 4u);  // only what was set, plus the time

  // In turn: no time, an unknown channel, a value of the wrong type, and an object where a list is
  // needed.
  const char* bad[] = {R"([{"position": [1, 2]}])", R"([{"time": 0, "wobble": 1}])",
                       R"([{"time": 0, "rotation": "left"}])", R"({"time": 0})"};
  for (const char* text : bad)
    EXPECT_THROW(field->read(anim, json::parse(text), ctx), FieldError) << text;
}

}  // namespace
}  // namespace ty
