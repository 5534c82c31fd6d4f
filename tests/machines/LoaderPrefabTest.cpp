// The loader prefab in a flat yard: it rests on its wheels, drives both ways,
// its boom and bucket pins stop at their limits, and it can scoop a rock and
// lift it high without tipping over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "machines/WheelDrive.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

class LoaderPrefabTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineConfig cfg;
    cfg.scenesDir = std::string(TRUCKYARD_SOURCE_DIR) + "/tests/fixtures/scenes";
    StartEngine(cfg);
    std::string error;
    ASSERT_TRUE(engine->OpenScene("LoaderYard", &error)) << error;
    loader = GameObject::Find("Loader");
    ASSERT_NE(loader, nullptr);
    drive = loader->GetComponent<LoaderControl>();
    ASSERT_NE(drive, nullptr);
    for (auto [name, hinge] : {std::pair{"Boom", &boom}, std::pair{"Bucket", &bucket}}) {
      GameObject* g = GameObject::Find(name);
      ASSERT_NE(g, nullptr) << name;
      *hinge = g->GetComponent<HingeJoint2D>();
      ASSERT_NE(*hinge, nullptr) << name;
    }
  }

  // Runs s seconds; returns the largest tilt of the loader seen.
  float Run(float s) {
    float worst = 0;
    for (int i = 0, n = static_cast<int>(s * 60); i < n; ++i) {
      engine->Frame();
      worst = std::max(worst, std::fabs(Tilt()));
    }
    return worst;
  }
  float Tilt() const { return WheelDrive::SlopeOf(loader->transform().rotation()); }
  Vec3 Pos() const { return loader->transform().position(); }
  static void Turn(HingeJoint2D* hinge, float speed) { hinge->motor.motorSpeed = speed; }
  // The lowest point a wheel reaches above the flat ground's top (0).
  static float WheelGap(const char* name) {
    GameObject* w = GameObject::Find(name);
    return w ? w->transform().position().y - 0.42f : 1e9f;
  }

  GameObject* loader = nullptr;
  LoaderControl* drive = nullptr;
  HingeJoint2D* boom = nullptr;
  HingeJoint2D* bucket = nullptr;
};

TEST_F(LoaderPrefabTest, RestsStillAndUprightWithItsPartsHeld) {
  EXPECT_LT(Run(0.5f), 1.0f);  // the springs settle
  const Vec3 start = Pos();
  EXPECT_LT(Run(3), 1.0f);
  EXPECT_NEAR(Pos().x, start.x, 0.01f);
  EXPECT_NEAR(Pos().y, start.y, 0.01f);
  EXPECT_NEAR(boom->jointAngle(), 0, 1);
  EXPECT_NEAR(bucket->jointAngle(), 0, 1);
  for (const char* wheel : {"BackWheel", "FrontWheel"}) EXPECT_NEAR(WheelGap(wheel), 0, 0.03f);
}

TEST_F(LoaderPrefabTest, DriveButtonsMoveItUpright) {
  struct Case {
    const char* button;
    float sign;
  } cases[] = {{"GasBtn", 1}, {"RevBtn", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    SetUp();
    Run(0.5f);
    const float x0 = Pos().x;
    ASSERT_TRUE(drive->CallMethod(c.button));
    EXPECT_LT(Run(2.5f), 5.0f);
    EXPECT_GT((Pos().x - x0) * c.sign, 1.2f);
    ASSERT_TRUE(drive->CallMethod("BreakBtn"));
    Run(1.5f);
    const float held = Pos().x;
    Run(1);
    EXPECT_NEAR(Pos().x, held, 0.02f);
  }
}

TEST_F(LoaderPrefabTest, BoomAndBucketStopAtTheirLimits) {
  // Each step runs one pin's motor long enough to reach its stop; the
  // bucket goes to both ends with the boom up, clear of the ground.
  struct Step {
    const char* what;
    HingeJoint2D* hinge;
    float speed, angle;
  } steps[] = {
      {"boom up", boom, -20, -60},       {"bucket curled back", bucket, -40, -45},
      {"bucket tipped", bucket, 40, 75}, {"bucket back again", bucket, -40, -45},
      {"boom down", boom, 20, 0},
  };
  Run(0.5f);
  const Vec3 start = Pos();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    HingeJoint2D* hinge = s.hinge;
    Turn(hinge, s.speed);
    const float worst = Run(std::fabs(150 / s.speed) + 0.5f);
    EXPECT_NEAR(hinge->jointAngle(), s.angle, 1.5f);
    Turn(hinge, 0);
    const float stopped = hinge->jointAngle();
    Run(0.5f);
    EXPECT_NEAR(hinge->jointAngle(), stopped, 0.5f) << "the motor holds it";
    EXPECT_LT(worst, 3.0f);
    for (const char* wheel : {"BackWheel", "FrontWheel"}) EXPECT_LT(WheelGap(wheel), 0.03f);
  }
  EXPECT_NEAR(Pos().x, start.x, 0.05f);
}

TEST_F(LoaderPrefabTest, ScoopsRocksLiftsThemHighAndCarriesThemAway) {
  Run(0.5f);
  ASSERT_TRUE(drive->CallMethod("GasBtn"));
  Run(3.5f);  // into the rocks at the foot of the pile
  ASSERT_TRUE(drive->CallMethod("BreakBtn"));
  Turn(bucket, -40);  // curl back
  Run(1.2f);
  Turn(bucket, 0);
  Turn(boom, -20);
  float worst = Run(3.5f);
  Turn(boom, 0);
  auto carried = [] {
    const Vec3 hinge = GameObject::Find("Bucket")->transform().position();
    int n = 0;
    for (const char* name : {"Rock1", "Rock2", "Rock3", "Rock4"}) {
      Vec3 p = GameObject::Find(name)->transform().position();
      if (p.y > 1.0f && Vec3::Distance(p, hinge) < 0.8f) ++n;
    }
    return n;
  };
  EXPECT_GE(carried(), 2);
  ASSERT_TRUE(drive->CallMethod("RevBtn"));
  worst = std::max(worst, Run(2.5f));
  ASSERT_TRUE(drive->CallMethod("BreakBtn"));
  worst = std::max(worst, Run(1.5f));
  EXPECT_GE(carried(), 2);
  EXPECT_LT(worst, 6.0f) << "the raised load must not tip the loader";
  for (const char* wheel : {"BackWheel", "FrontWheel"}) EXPECT_LT(WheelGap(wheel), 0.03f);
}

}  // namespace
}  // namespace ty
