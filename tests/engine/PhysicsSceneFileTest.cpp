/*
 * Opens one JSON scene, a motor-driven car beside a static crane with jointed parts, and checks
 * both the values loaded and the motion that follows. The fixture writes the scene to a temporary
 * directory and starts the engine on it; each test then opens the scene itself, so a load error
 * shows up in that test. Loaded values are read before any step runs, motion after a hundred
 * steps. The second test copies the car and checks that the copy stands apart from the original.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/PhysicsTestSupport.h"

namespace ty {
namespace {

using test::Get;

// Every physics component and field written the way scene files write them;
// the loader refuses unknown fields, so opening it proves they are all settable.
constexpr const char* kYard = R"json({
  "objects": [
    {"name": "Ground", "position": [0, -0.5],
     "components": [{"type": "BoxCollider2D", "size": [60, 1], "friction": 0.8,
                     "bounciness": 0, "density": 1, "offset": [0, 0], "edgeRadius": 0,
                     "isTrigger": false}]},
    {"name": "Car", "position": [0, 0.9],
     "components": [
       {"type": "Rigidbody2D", "bodyType": "Dynamic", "mass": 3, "gravityScale": 1,
        "linearDrag": 0, "angularDrag": 0.05, "freezeRotation": false, "simulated": true,
        "collisionDetectionMode": "Continuous", "centerOfMass": [0, -0.3],
        "velocity": [0, 0], "angularVelocity": 0},
       {"type": "BoxCollider2D", "size": [2, 0.5]},
       {"type": "WheelJoint2D", "connectedBody": "Car/WheelL", "anchor": [-0.7, -0.5],
        "autoConfigureConnectedAnchor": true, "enableCollision": false, "useMotor": true,
        "motor": {"motorSpeed": -300, "maxMotorTorque": 1000},
        "suspension": {"dampingRatio": 0.7, "frequency": 4, "angle": 90}},
       {"type": "WheelJoint2D", "connectedBody": "Car/WheelR", "anchor": [0.7, -0.5],
        "useMotor": true, "motor": {"motorSpeed": -300, "maxMotorTorque": 1000}}
     ],
     "children": [
       {"name": "WheelL", "position": [-0.7, -0.5],
        "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D", "radius": 0.4, "friction": 0.9}]},
       {"name": "WheelR", "position": [0.7, -0.5],
        "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D", "radius": 0.4, "friction": 0.9}]}
     ]},
    {"name": "Crane", "position": [-20, 5],
     "components": [{"type": "Rigidbody2D", "bodyType": "Static"}],
     "children": [
       {"name": "Arm", "position": [1, 0],
        "components": [
          {"type": "Rigidbody2D", "autoCenterOfMass": true},
          {"type": "PolygonCollider2D", "points": [[0, 0], [2, 0], [2, 1], [1, 1], [1, 2], [0, 2]]},
          {"type": "HingeJoint2D", "connectedBody": "Crane", "useMotor": false,
           "motor": {"motorSpeed": 30, "maxMotorTorque": 500}, "useLimits": true,
           "limits": {"min": -10, "max": 10}}]},
       {"name": "Rod", "position": [-1, 0],
        "components": [
          {"type": "Rigidbody2D", "gravityScale": 0},
          {"type": "EdgeCollider2D", "points": [[0, 0], [1, 0], [2, 0.5]], "edgeRadius": 0},
          {"type": "SliderJoint2D", "connectedBody": "Crane", "angle": 90, "useMotor": true,
           "motor": {"motorSpeed": 0.5, "maxMotorTorque": 100}, "useLimits": true,
           "limits": {"min": -1, "max": 0.25}, "connectedAnchor": [-1, 0],
           "autoConfigureConnectedAnchor": false}]},
       {"name": "Hook", "position": [0, -2],
        "components": [
          {"type": "Rigidbody2D"},
          {"type": "ChainCollider2D", "points": [[-0.3, 0], [0.3, 0], [0, -0.4]], "loop": true},
          {"type": "DistanceJoint2D", "connectedBody": "Crane", "distance": 2,
           "autoConfigureDistance": false, "maxDistanceOnly": true}]}
     ]}
  ]
})json";

class PhysicsSceneFileTest : public test::PhysicsTest {
 protected:
  void SetUp() override {
    scenes = test::TempDir("physics-scenes");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the engine starts.
    std::ofstream(scenes + "/Yard.json") << kYard;
    EngineConfig cfg;
    cfg.scenesDir = scenes;
    StartEngine(cfg);
  }
  // The base class shuts down first; only then does the directory go that the engine was started
  // on.
  void TearDown() override {
    test::PhysicsTest::TearDown();
    std::filesystem::remove_all(scenes);
  }
  std::string scenes;
};

TEST_F(PhysicsSceneFileTest, SceneFileSetsEveryFieldAndTheCarDrivesRight) {
  std::string error;
  ASSERT_TRUE(engine->OpenScene("Yard", &error)) << error;
  auto* car = Get<Rigidbody2D>("Car");
  EXPECT_NEAR(car->bodyMass(), 3, 1e-4f);
  // The car's box is centred on its object and would give 0 here, so -0.3 shows that the file's
  // value is in force.
  EXPECT_NEAR(car->centerOfMass().y, -0.3f, 1e-4f);
  auto joints = GameObject::Find("Car")->GetComponents<WheelJoint2D>();
  ASSERT_EQ(joints.size(), 2u);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(joints[0]->motor, (JointMotor2D{-300, 1000}));
  EXPECT_EQ(joints[0]->connectedBody.get(), Get<Rigidbody2D>("WheelL"));
  EXPECT_EQ(joints[0]->suspension.frequency, 4);
  // The joint has to exist as soon as the scene is open, before the first step.
  EXPECT_NE(joints[0]->joint(), nullptr);
  EXPECT_EQ(Get<HingeJoint2D>("Arm")->limits, (JointAngleLimits2D{-10, 10}));
  // The arm's six corners form a concave L, which takes two convex fixtures.
  EXPECT_EQ(Get<PolygonCollider2D>("Arm")->fixtures().size(), 2u);
  EXPECT_TRUE(Get<ChainCollider2D>("Hook")->loop);

  float x0 = GameObject::Find("Car")->transform().position().x;
  Steps(100);
  EXPECT_GT(GameObject::Find("Car")->transform().position().x - x0, 2.0f);
  // The motor pushes the rod at 0.5 towards its upper limit of 0.25, where it has to stop and
  // stay.
  EXPECT_NEAR(Get<SliderJoint2D>("Rod")->jointTranslation(), 0.25f, 0.02f);
  EXPECT_LE(Get<HingeJoint2D>("Arm")->jointAngle(), 10.5f);
  // With maxDistanceOnly the 2 is an upper bound: the hook may come closer, so only the far side
  // is checked, with 0.05 of slack.
  EXPECT_LE(Get<DistanceJoint2D>("Hook")->currentDistance(), 2.05f);
}

// A copy's joints connect to the copy's own wheels and keep its settings.
TEST_F(PhysicsSceneFileTest, InstantiatedCopyDrivesOnItsOwnWheels) {
  std::string error;
  ASSERT_TRUE(engine->OpenScene("Yard", &error)) << error;
  GameObject* copy = GameObject::Instantiate(GameObject::Find("Car"), Vec3{20, 0.9f}, 0);
  ASSERT_NE(copy, nullptr);
  auto joints = copy->GetComponents<WheelJoint2D>();
  ASSERT_EQ(joints.size(), 2u);
  // Reached through the copy's own transform, because two objects are now named WheelL and a
  // search by name could give the original's.
  Rigidbody2D* copyWheel =
      copy->transform().Find("WheelL")->gameObject()->GetComponent<Rigidbody2D>();
  EXPECT_EQ(joints[0]->connectedBody.get(), copyWheel);
  EXPECT_NE(copyWheel, Get<Rigidbody2D>("WheelL"));
  EXPECT_EQ(joints[1]->motor.motorSpeed, -300);
  auto* rb = copy->GetComponent<Rigidbody2D>();
  EXPECT_FALSE(rb->autoCenterOfMass);
  EXPECT_NEAR(rb->centerOfMass().y, -0.3f, 1e-4f);
  Steps(100);
  // The copy starts at x 20, so this asks for the same 2 units of travel as the original car.
  EXPECT_GT(copy->transform().position().x, 22);
  // The left wheel's anchor is at x -0.7; a joint tied to the original's wheel, some 20 units
  // away, could not keep this offset.
  EXPECT_NEAR(copyWheel->position().x - rb->position().x, -0.7f, 0.1f);
}

}  // namespace
}  // namespace ty
