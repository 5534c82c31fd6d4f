// Values past what Box2D, the camera and the particles are made for: each
// is refused with one error line naming object and field, the component
// keeps its last good value, and the world goes on stepping.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "tests/engine/PhysicsTestSupport.h"

namespace ty {
namespace {

using test::PhysicsTest;

// Hands out-of-range values to components and checks that they are refused, reported in the log
// and leave the simulation running. The rows of kValues go through one parameterised test, which
// builds the object with MakeThing and reaches the field by name through SetField and GetField. A
// good value is set and stepped first, because it is what must still be there after the bad one.
// The two tests after the table cover the other ways in: calls and transform changes, then scene
// files and overrides. Log capture starts just before the bad value arrives, so earlier lines are
// not counted.
struct ValueCase {
  const char* type;   // the component on object "Thing"
  const char* field;  // as scene files and --set name it
  json good, bad;
  const char* logHas;  // the field as the error line names it
};

// GoogleTest finds this by the argument's type and prints a failing row as, say,
// Rigidbody2D.mass=-1 instead of as raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.type << "." << c.field << "=" << c.bad.dump();
}

// A crate on the ground with one more component to hurt; the hinge and the
// wheel hold to the world.
GameObject* MakeThing(Scene& s, const std::string& type) {
  test::MakeGround(s);
  GameObject* g = s.CreateObject("Thing");
  g->transform().SetLocalPosition({0, 2});
  g->AddComponent<Rigidbody2D>();
  // Body and box are there for every type, and the two conditions keep the tested type from being
  // added twice. A CircleCollider2D row therefore has both a box and a circle.
  if (type != "BoxCollider2D") g->AddComponent<BoxCollider2D>();
  const TypeInfo* t = TypeRegistry::Get().Find(type);
  // The component is created from its registered name, so a row's type must be known to
  // TypeRegistry; the result of Find is used unchecked.
  if (type != "Rigidbody2D") g->AddComponent(t->create());
  return g;
}

Component* Find(GameObject* g, const std::string& type) {
  const TypeInfo* t = TypeRegistry::Get().Find(type);
  // Gives the first component that is of the type or derived from it, in the object's own order,
  // and null if there is none.
  for (auto& c : g->components())
    if (c->Type().IsA(*t)) return c.get();
  return nullptr;
}

void SetField(Component& c, const std::string& field, const json& v) {
  // An empty context is enough because no value in the table refers to another object.
  ResolveContext none;
  c.Type().FindField(field)->read(c, v, none);
}

json GetField(const Component& c, const std::string& field) {
  // Gives the field in the form the table uses, so it can be compared directly with the row's good
  // value.
  return c.Type().FindField(field)->write(c);
}

class ValueGuardTest : public PhysicsTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueGuardTest, OutOfRangeValueIsRefusedAndTheLastGoodOneStays) {
  const ValueCase& c = GetParam();
  OpenScene("Yard", [&](Scene& s) { MakeThing(s, c.type); });
  GameObject* thing = GameObject::Find("Thing");
  Component* comp = Find(thing, c.type);
  ASSERT_NE(comp, nullptr);
  // Stepped twice before the bad value comes, so the good one is in use by then and not merely
  // stored.
  SetField(*comp, c.field, c.good);
  Steps(2);
  test::LogCapture log;
  SetField(*comp, c.field, c.bad);
  Steps(30);  // hangs or aborts here without the check
  int errors = 0;
  for (const auto& [level, text] : log.lines)
    if (level == LogLevel::Error) {
      ++errors;
      // The line must name component, object and field, down to the part at fault, such as
      // "BoxCollider2D on Thing: size.x".
      EXPECT_NE(text.find(std::string(c.type) + " on Thing: " + c.logHas), std::string::npos)
          << text;
    }
  // Exactly one error over 30 steps: a refused value is reported when it is set, not again with
  // each step.
  EXPECT_EQ(errors, 1);
  // JSON numbers compare by value, so 2 equals 2.0. The good values are ones a float holds
  // exactly, such as 0.5 and 0.25, so none is changed by being stored.
  EXPECT_EQ(GetField(*comp, c.field), c.good);
  const Vec3 p = thing->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// Rows cover values that are too large, negative, or zero where a size must be positive. Where one
// part of a compound value is bad, the whole value is refused: size [1e30, 1] must leave [1, 1],
// not a mix of the two.
const ValueCase kValues[] = {
    {"Rigidbody2D", "mass", 2, 1e30, "mass"},
    {"Rigidbody2D", "mass", 2, -1, "mass"},
    {"Rigidbody2D", "gravityScale", 1, 1e30, "gravityScale"},
    {"Rigidbody2D", "linearDrag", 0.5, -3, "linearDrag"},
    {"BoxCollider2D", "size", json::array({1, 1}), json::array({1e30, 1}), "size.x"},
    {"BoxCollider2D", "size", json::array({1, 1}), json::array({1, 0}), "size.y"},
    {"BoxCollider2D", "size", json::array({1, 1}), json::array({-2, 1}), "size.x"},
    {"BoxCollider2D", "density", 1, 1e30, "density"},
    {"BoxCollider2D", "offset", json::array({0, 0}), json::array({0, 1e6}), "offset.y"},
    {"CircleCollider2D", "radius", 0.5, 1e30, "radius"},
    {"CircleCollider2D", "radius", 0.5, 0, "radius"},
    {"CircleCollider2D", "friction", 0.25, -1, "friction"},
    {"PolygonCollider2D", "points",
     json::array({json::array({0, 0}), json::array({1, 0}), json::array({0, 1})}),
     json::array({json::array({0, 0}), json::array({1e30, 0}), json::array({0, 1})}),
     "points[1].x"},
    {"WheelJoint2D", "suspension", json({{"dampingRatio", 0.5}, {"frequency", 4}, {"angle", 90}}),
     json({{"dampingRatio", 0.5}, {"frequency", 1e30}, {"angle", 90}}), "suspension.frequency"},
    {"WheelJoint2D", "motor", json({{"motorSpeed", 100}, {"maxMotorTorque", 50}}),
     json({{"motorSpeed", 100}, {"maxMotorTorque", 1e30}}), "motor.maxMotorTorque"},
    {"HingeJoint2D", "anchor", json::array({0, 0}), json::array({1e30, 0}), "anchor.x"},
    {"DistanceJoint2D", "distance", 1, 1e30, "distance"},
    {"Camera", "orthographicSize", 5, 0, "orthographicSize"},
    {"Camera", "orthographicSize", 5, -3, "orthographicSize"},
    {"ParticleSystem", "rateOverTime", 10, 1e30, "rateOverTime"},
    {"ParticleSystem", "maxParticles", 100, 2000000000, "maxParticles"},
    {"ParticleSystem", "bursts", json::array({json({{"time", 0}, {"count", 5}})}),
     json::array({json({{"time", 0}, {"count", 1000000000}})}), "bursts[0].count"},
};

INSTANTIATE_TEST_SUITE_P(Fields, ValueGuardTest, ::testing::ValuesIn(kValues));

// Values handed over in a call, and poses from the transform.
TEST_F(PhysicsTest, CallsAndPosesPastTheRangeAreRefused) {
  OpenScene("Yard", [](Scene& s) { MakeThing(s, "CircleCollider2D"); });
  GameObject* thing = GameObject::Find("Thing");
  auto* rb = thing->GetComponent<Rigidbody2D>();
  Steps(2);
  // The cases share one object and run in this order, so components added by a later row stay on
  // it for the rows after.
  struct Case {
    const char* name;
    std::function<void()> act;
    const char* logHas;
  } cases[] = {
      {"velocity",
       [&] {
         rb->SetVelocity({1e30f, 0});
       },
       "Rigidbody2D on Thing: velocity.x"},
      {"angular velocity", [&] { rb->SetAngularVelocity(NAN); },
       "Rigidbody2D on Thing: angularVelocity"},
      {"move",
       [&] {
         rb->MovePosition({0, 1e20f});
       },
       "Rigidbody2D on Thing: MovePosition.y"},
      {"centre of mass",
       [&] {
         rb->SetCenterOfMass({1e9f, 0});
       },
       "Rigidbody2D on Thing: centerOfMass.x"},
      {"teleport",
       [&] {
         thing->transform().SetPosition({1e30f, 0, 0});
       },
       "Rigidbody2D on Thing: position.x"},
      {"scale",
       [&] {
         thing->transform().SetLocalScale({1e30f, 1e30f, 1});
       },
       "Collider2D on Thing: scale"},
      {"joint on a huge object",
       [&] {
         // Scaled again here, as the loop has put the scale back to 1. The anchor (1, 0) is
         // harmless in itself and goes past the range only when multiplied by 1e30.
         thing->transform().SetLocalScale({1e30f, 1e30f, 1});
         thing->AddComponent<HingeJoint2D>()->anchor = {1, 0};
       },
       "HingeJoint2D on Thing has an anchor past"},
      {"particle emit", [&] { thing->AddComponent<ParticleSystem>()->Emit(2000000000); },
       "ParticleSystem on Thing: Emit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 before = rb->position();
    test::LogCapture log;
    c.act();
    Steps(10);
    EXPECT_TRUE(log.Contains(c.logHas));
    const Vec2 after = rb->position();
    // Ten steps of ordinary falling fit well within 10 units, while a jump to the refused place
    // does not. A NaN position fails too, since it compares as not less.
    EXPECT_LT(std::fabs(after.x - before.x) + std::fabs(after.y - before.y), 10.0f);
    // Brings the collider back to its normal size before the next case, with two steps for it to
    // take effect.
    thing->transform().SetLocalScale({1, 1, 1});
    Steps(2);
  }
}

// The same checks catch values from scene files and from --set.
TEST_F(PhysicsTest, SceneFileAndCommandLineValuesAreCheckedAlike) {
  const std::string dir = test::TempDir("value-scenes");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the engine opens it.
  std::ofstream(dir + "/Bad.json") << R"({"objects": [
    {"name": "Ground", "position": [0, -0.5], "components": [{"type": "BoxCollider2D", "size": [40, 1]}]},
    {"name": "Ball", "position": [0, 2], "components": [
      {"type": "Rigidbody2D", "mass": 1e30}, {"type": "CircleCollider2D", "radius": 0.5}]},
    {"name": "Cam", "components": [{"type": "Camera", "orthographicSize": 6}]}]})";
  EngineConfig cfg;
  cfg.scenesDir = dir;
  cfg.prefabsDir = dir;
  // These take the place of the file's radius 0.5 and size 6, while the bad mass comes from the
  // file itself, so both sources are covered in one load.
  cfg.fieldOverrides = {{"CircleCollider2D.radius", "1e30"}, {"Camera.orthographicSize", "-1"}};
  StartEngine(cfg);
  // Capture has to start before OpenScene, because the values are read while the scene loads.
  test::LogCapture log;
  std::string error;
  ASSERT_TRUE(engine->OpenScene("Bad", &error)) << error;
  Steps(60);
  EXPECT_TRUE(log.Contains("Rigidbody2D on Ball: mass 1e+30 is out of range"));
  EXPECT_TRUE(log.Contains("CircleCollider2D on Ball: radius 1e+30 is out of range"));
  EXPECT_TRUE(log.Contains("Camera on Cam: orthographicSize -1 is out of range"));
  EXPECT_EQ(test::Get<Rigidbody2D>("Ball")->mass, 0);
  EXPECT_EQ(test::Get<CircleCollider2D>("Ball")->radius, 0.5f);
  // Not the file's 6: a refused override leaves the value the component had before loading, and
  // does not fall back on the scene file.
  EXPECT_EQ(test::Get<Camera>("Cam")->orthographicSize, 5);
  EXPECT_LT(test::Get<Rigidbody2D>("Ball")->position().y, 1);  // it fell onto the ground
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ty
