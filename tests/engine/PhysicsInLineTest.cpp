// Colliders and joints skip their per-step work while nothing they depend on
// changed. Scripts set the public fields at any time, so every kind of change
// made long after the first step must still reach Box2D at the next step.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/PhysicsTestSupport.h"

namespace ty {
namespace {

using test::Get;
using test::MakeCrate;
using test::MakeGround;
using test::PhysicsTest;

// Extents and centre of a collider's polygon pieces in its body's frame.
struct Extent {
  // Starts inside out so that the first vertex sets all four bounds. With no fixtures the values
  // stay inverted and w() and h() are hugely negative.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  float w() const { return maxX - minX; }
  float h() const { return maxY - minY; }
  float cx() const { return 0.5f * (minX + maxX); }
};
// Box2D keeps fixture vertices in the body's frame, so a child's position, rotation and scale are
// already contained in the result.
Extent LocalExtent(const Collider2D* c) {
  Extent e;
  for (b2Fixture* f : c->fixtures()) {
    // The cast is not checked: only colliders built from polygons, such as boxes, may be passed
    // in, not circles or chains.
    auto* poly = static_cast<b2PolygonShape*>(f->GetShape());
    for (int i = 0; i < poly->m_count; ++i) {
      e.minX = std::min(e.minX, poly->m_vertices[i].x);
      e.maxX = std::max(e.maxX, poly->m_vertices[i].x);
      e.minY = std::min(e.minY, poly->m_vertices[i].y);
      e.maxY = std::max(e.maxY, poly->m_vertices[i].y);
    }
  }
  return e;
}

// Rig (no body) > Truck (a body with its own box) > Bed (a box on the
// truck's body); a static Post in a Yard; a Ridge line; the truck rests on
// the ground, which refuses layer 3.
void BuildYard(Scene& s) {
  // A bit mask with one bit per layer: 1 << 3 refuses layer 3 alone, so the truck on layer 0 is
  // still carried.
  MakeGround(s)->GetComponent<BoxCollider2D>()->excludeLayers = 1 << 3;
  GameObject* rig = s.CreateObject("Rig");
  // Half the height of 0.5 is 0.25, so the truck starts out touching the ground at y = 0.
  GameObject* truck = MakeCrate(s, "Truck", {0, 0.25f}, {2, 0.5f}, rig);
  GameObject* bed = s.CreateObject("Bed", truck);
  // In the truck's frame the bed covers x from 0 to 1 and y from 0.4 to 0.6. The expected extents
  // in the cases below are derived from this.
  bed->transform().SetLocalPosition({0.5f, 0.5f});
  bed->AddComponent<BoxCollider2D>()->size = {1, 0.2f};
  GameObject* yard = s.CreateObject("Yard");
  // Neither Post nor Yard has a body, so moving or scaling Yard has to reach a static shape
  // through its parent.
  GameObject* post = s.CreateObject("Post", yard);
  post->transform().SetLocalPosition({5, 0.5f});
  post->AddComponent<BoxCollider2D>();
  GameObject* ridge = s.CreateObject("Ridge");
  ridge->transform().SetLocalPosition({-10, 0});
  ridge->AddComponent<EdgeCollider2D>()->points = {{0, 0}, {1, 0.5f}, {2, 0}};
  // Static shapes of the other kinds, well away from the rest.
  GameObject* disc = s.CreateObject("Disc");
  disc->transform().SetLocalPosition({30, 5});
  disc->AddComponent<CircleCollider2D>();
  GameObject* loop = s.CreateObject("Loop");
  loop->transform().SetLocalPosition({40, 5});
  // Left open on purpose: a case closes it later and counts the points.
  loop->AddComponent<ChainCollider2D>()->points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  GameObject* hull = s.CreateObject("Hull");
  hull->transform().SetLocalPosition({50, 5});
  hull->AddComponent<PolygonCollider2D>();
}

// Each case names a change, makes it once the yard has settled and then checks the Box2D objects
// themselves, so a field that was stored but not passed on fails.
TEST_F(PhysicsTest, ColliderChangesLongAfterTheFirstStepTakeEffect) {
  // Looked up on every call, because components are replaced from case to case and a stored
  // pointer would go stale.
  auto bed = [] { return Get<BoxCollider2D>("Bed"); };
  auto truck = [] { return Get<Rigidbody2D>("Truck"); };
  auto post = [] { return Get<BoxCollider2D>("Post"); };
  float massBefore = 0;
  // Worked from the bed's centre at x = 0.5 and size of 1 by 0.2: an offset of 0.25 moves the
  // centre to 0.75, and a turn by 90 degrees leaves a width of 0.2.
  const LateChange cases[] = {
      {"friction set", [&] { bed()->friction = 0.9f; },
       [&] { EXPECT_FLOAT_EQ(bed()->fixtures().at(0)->GetFriction(), 0.9f); }},
      {"bounciness set", [&] { bed()->bounciness = 0.5f; },
       [&] { EXPECT_FLOAT_EQ(bed()->fixtures().at(0)->GetRestitution(), 0.5f); }},
      {"density set",
       [&] {
         // Density goes from 1 to 6 on an area of 1 * 0.2, so the truck gains 5 * 0.2 = 1 in mass.
         // The old mass has to be read before the change.
         massBefore = truck()->bodyMass();
         bed()->density = 6;
       },
       [&] { EXPECT_NEAR(truck()->bodyMass(), massBefore + 5 * 0.2f, 1e-3f); }},
      {"trigger switched on", [&] { bed()->isTrigger = true; },
       [&] { EXPECT_TRUE(bed()->fixtures().at(0)->IsSensor()); }},
      {"offset set", [&] { bed()->offset = {0.25f, 0}; },
       [&] { EXPECT_NEAR(LocalExtent(bed()).cx(), 0.75f, 1e-4f); }},
      {"size set", [&] { bed()->size = {1.5f, 0.2f}; },
       [&] { EXPECT_NEAR(LocalExtent(bed()).w(), 1.5f, 1e-4f); }},
      {"child moved under its body",
       [&] { GameObject::Find("Bed")->transform().SetLocalPosition({-0.5f, 0.5f}); },
       [&] { EXPECT_NEAR(LocalExtent(bed()).cx(), -0.5f, 1e-4f); }},
      {"child turned under its body",
       [&] { GameObject::Find("Bed")->transform().SetLocalRotation(90); },
       [&] { EXPECT_NEAR(LocalExtent(bed()).w(), 0.2f, 1e-4f); }},
      {"ancestor above the body scaled",
       [&] { GameObject::Find("Rig")->transform().SetLocalScale({2, 2, 1}); },
       [&] {
         // A Box2D body has no scale, so the factor of 2 must go into the vertices: width 1
         // becomes 2 and the centre moves from 0.5 to 1.
         EXPECT_NEAR(LocalExtent(bed()).w(), 2, 1e-4f);
         EXPECT_NEAR(LocalExtent(bed()).cx(), 1, 1e-4f);
       }},
      {"layer changed to one the ground refuses",
       [&] { GameObject::Find("Truck")->layer = 3; },
       [&] {  // down until the bed (still on layer 0) lands
         // The truck's own box now passes through the ground. The bed's underside is 0.4 above the
         // truck's centre, so the truck stops at y = -0.4.
         EXPECT_NEAR(truck()->position().y, -0.25f - 0.15f, 0.05f);
       }},
      {"ground's excluded layers changed",
       [&] { Get<BoxCollider2D>("Ground")->excludeLayers = 1; },
       [&] { EXPECT_LT(truck()->position().y, -1); }},
      {"collider disabled", [&] { bed()->SetEnabled(false); },
       [&] {
         EXPECT_TRUE(bed()->fixtures().empty());
         // Only the truck's own box is left on the body.
         EXPECT_EQ(truck()->attachedColliders().size(), 1u);
       }},
      {"collider disabled and enabled again",
       [&] {
         bed()->SetEnabled(false);
         // Lets the disabled state reach Box2D first; switched back at once, the two changes could
         // cancel out unseen.
         Steps(3);
         bed()->SetEnabled(true);
       },
       [&] {
         ASSERT_EQ(bed()->fixtures().size(), 1u);
         // The new fixture must return to the truck's body, not end up on a static one.
         EXPECT_EQ(bed()->fixtures()[0]->GetBody(), truck()->body());
       }},
      {"collider destroyed", [&] { GameObject::Destroy(bed()); },
       [&] { EXPECT_EQ(truck()->attachedColliders().size(), 1u); }},
      {"static collider moved", [&] { GameObject::Find("Post")->transform().SetLocalPosition({7, 0.5f}); },
       [&] { EXPECT_NEAR(post()->fixtures().at(0)->GetBody()->GetPosition().x, 7, 1e-5f); }},
      {"static collider's parent moved",
       [&] { GameObject::Find("Yard")->transform().SetLocalPosition({1, 0}); },
       [&] { EXPECT_NEAR(post()->fixtures().at(0)->GetBody()->GetPosition().x, 6, 1e-5f); }},
      {"static collider's parent scaled",
       [&] { GameObject::Find("Yard")->transform().SetLocalScale({1, 3, 1}); },
       [&] { EXPECT_NEAR(post()->bounds().h, 3, 0.05f); }},
      {"body added above a static collider",
       [&] {
         auto* rb = GameObject::Find("Yard")->AddComponent<Rigidbody2D>();
         // Kinematic keeps the yard from falling, so the check sees only the change of owner.
         rb->bodyType = RigidbodyType2D::Kinematic;
       },
       [&] {
         EXPECT_EQ(post()->attachedRigidbody(), Get<Rigidbody2D>("Yard"));
         EXPECT_EQ(post()->fixtures().at(0)->GetBody(), Get<Rigidbody2D>("Yard")->body());
       }},
      {"body taken from under the child",
       [&] { GameObject::Destroy(truck()); },
       [&] {
         // The bed outlives the body it was attached to and must be built again, exactly once, on
         // a static body.
         ASSERT_EQ(bed()->fixtures().size(), 1u);
         EXPECT_EQ(bed()->attachedRigidbody(), nullptr);
         EXPECT_EQ(bed()->fixtures()[0]->GetBody()->GetType(), b2_staticBody);
       }},
      {"truck's own object scaled",
       [&] { GameObject::Find("Truck")->transform().SetLocalScale({2, 1, 1}); },
       [&] { EXPECT_NEAR(LocalExtent(bed()).w(), 2, 1e-4f); }},
      {"circle's radius set", [&] { Get<CircleCollider2D>("Disc")->radius = 1.5f; },
       [&] {
         EXPECT_FLOAT_EQ(Get<CircleCollider2D>("Disc")->fixtures().at(0)->GetShape()->m_radius, 1.5f);
       }},
      {"chain closed into a loop", [&] { Get<ChainCollider2D>("Loop")->loop = true; },
       [&] {  // a loop repeats its first point at the end
         // The cast holds because a chain collider's fixture carries a chain shape. Four points
         // and the repeated one make 5.
         auto* chain =
             static_cast<b2ChainShape*>(Get<ChainCollider2D>("Loop")->fixtures().at(0)->GetShape());
         EXPECT_EQ(chain->m_count, 5);
       }},
      {"polygon's point moved in place", [&] { Get<PolygonCollider2D>("Hull")->points[2].x = 2; },
       [&] { EXPECT_NEAR(LocalExtent(Get<PolygonCollider2D>("Hull")).maxX, 2, 1e-4f); }},
      {"line made one-sided", [&] { Get<EdgeCollider2D>("Ridge")->oneSided = true; },
       [&] {
         // Category bits of 0 match no mask in Box2D's filter, which is how the one-sided state
         // shows on the fixture.
         EXPECT_EQ(Get<EdgeCollider2D>("Ridge")->fixtures().at(0)->GetFilterData().categoryBits, 0);
       }},
      {"line given a radius", [&] { Get<EdgeCollider2D>("Ridge")->edgeRadius = 0.1f; },
       [&] {
         // Without a radius the line is one chain shape, as the next case relies on; with a radius
         // it is made of edges, so new fixtures are needed.
         EXPECT_EQ(Get<EdgeCollider2D>("Ridge")->fixtures().at(0)->GetType(), b2Shape::e_edge);
       }},
      {"line's points changed in place",
       [&] { Get<EdgeCollider2D>("Ridge")->points[1].y = 2; },
       [&] {
         // The point was written straight into the list, with no setter involved, so the change
         // can be noticed only by comparing the contents.
         auto* chain =
             static_cast<b2ChainShape*>(Get<EdgeCollider2D>("Ridge")->fixtures().at(0)->GetShape());
         EXPECT_NEAR(chain->m_vertices[1].y, 2, 1e-5f);
       }},
  };
  // 150 steps let the truck settle before a change, and the 60 afterwards give it time to fall and
  // land where a case expects that.
  RunLateChanges("Yard", cases, BuildYard, 150, 60, [&] {
    ASSERT_NEAR(truck()->position().y, 0.25f, 0.05f);  // at rest on the ground
  });
}

// A body turning round and round carries the shapes of its children as
// they were built: nothing is rebuilt or reshaped from the float noise of
// working their pose out again from ever larger angles.
TEST_F(PhysicsTest, ShapesOnATurningBodyStayAsBuilt) {
  OpenScene("Spin", [](Scene& s) {
    GameObject* wheel = s.CreateObject("Wheel");
    // Far from the origin world coordinates have fewer digits left for fractions, which makes the
    // rounding noise larger.
    wheel->transform().SetLocalPosition({300, 40});
    auto* rb = wheel->AddComponent<Rigidbody2D>();
    rb->gravityScale = 0;
    // Without drag or gravity the wheel keeps its speed for the whole run.
    rb->angularDrag = 0;
    GameObject* spoke = s.CreateObject("Spoke", wheel);
    spoke->transform().SetLocalPosition({0.7f, 0.3f});
    spoke->transform().SetLocalRotation(20);
    spoke->AddComponent<BoxCollider2D>()->size = {1, 0.1f};
  });
  Steps(1);
  // 3000 degrees/s is 60 degrees per step, below the quarter turn to which Box2D limits a body in
  // one step.
  Get<Rigidbody2D>("Wheel")->SetAngularVelocity(3000);
  auto* spoke = Get<BoxCollider2D>("Spoke");
  Steps(1);
  ASSERT_EQ(spoke->fixtures().size(), 1u);
  b2Fixture* fixture = spoke->fixtures()[0];
  // A copy by value: the pointer alone would show any later reshaping on both sides of the
  // comparison.
  b2PolygonShape built = *static_cast<b2PolygonShape*>(fixture->GetShape());
  Steps(600);  // 36000 degrees
  // Guards against passing for the wrong reason, as a wheel that stood still would keep its shapes
  // too.
  EXPECT_GT(std::fabs(Get<Rigidbody2D>("Wheel")->rotation()), 30000);
  ASSERT_EQ(spoke->fixtures().size(), 1u);
  // The same pointer shows that the fixture was not rebuilt; the byte comparison below shows that
  // it was not reshaped in place either.
  EXPECT_EQ(spoke->fixtures()[0], fixture);
  auto* now = static_cast<b2PolygonShape*>(fixture->GetShape());
  // Exact on purpose, with no tolerance: even a change in the last bit means the vertices were
  // written again.
  EXPECT_EQ(std::memcmp(now->m_vertices, built.m_vertices, sizeof(built.m_vertices)), 0);
}

// Car (kinematic, in the air) with a wheel on a spring; Arm on a hinge to
// the world; Shuttle on a slider; Bob on a rope to Hook.
void BuildJoints(Scene& s) {
  GameObject* car = MakeCrate(s, "Car", {0, 5}, {2, 0.5f});
  // A kinematic car neither falls nor reacts to the spring, and Box2D gives it no mass, so the
  // wheel's mass alone sets the spring's stiffness.
  car->GetComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
  GameObject* w = s.CreateObject("Wheel");
  w->transform().SetLocalPosition({0, 4});
  w->AddComponent<Rigidbody2D>();
  w->AddComponent<CircleCollider2D>()->radius = 0.3f;
  auto* wj = car->AddComponent<WheelJoint2D>();
  wj->connectedBody = Ref<Rigidbody2D>(w->GetComponent<Rigidbody2D>());
  // One unit below the car's centre at y = 5, which is the wheel's centre at y = 4.
  wj->anchor = {0, -1};
  GameObject* arm = MakeCrate(s, "Arm", {10, 5}, {2, 0.4f});
  arm->GetComponent<Rigidbody2D>()->gravityScale = 0;
  auto* h = arm->AddComponent<HingeJoint2D>();
  h->useMotor = true;
  h->motor = {100, 10000};
  GameObject* shuttle = MakeCrate(s, "Shuttle", {20, 5});
  // At 90 degrees the slider's axis is vertical, so without limits gravity lets the shuttle fall
  // along it.
  shuttle->AddComponent<SliderJoint2D>()->angle = 90;
  auto* hook = MakeCrate(s, "Hook", {30, 8})->GetComponent<Rigidbody2D>();
  // A static hook holds still while Bob hangs from it, so the distance between them depends on the
  // rope alone.
  hook->bodyType = RigidbodyType2D::Static;
  GameObject* bob = MakeCrate(s, "Bob", {30, 6}, {0.5f, 0.5f});
  bob->AddComponent<DistanceJoint2D>()->connectedBody = Ref<Rigidbody2D>(hook);
}

// Reads the values back from the Box2D joint, since the component's public fields would show the
// new value even if it had never been passed on.
TEST_F(PhysicsTest, JointChangesLongAfterTheFirstStepTakeEffect) {
  auto hinge = [] { return Get<HingeJoint2D>("Arm"); };
  auto wheel = [] { return Get<WheelJoint2D>("Car"); };
  auto slider = [] { return Get<SliderJoint2D>("Shuttle"); };
  auto rope = [] { return Get<DistanceJoint2D>("Bob"); };
  // Written by a change and read by its check, so that the spring cases can compare ratios instead
  // of absolute values.
  float stiffnessBefore = 0;
  const LateChange cases[] = {
      {"motor reversed", [&] { hinge()->motor.motorSpeed = -50; },
       [&] { EXPECT_NEAR(hinge()->jointSpeed(), -50, 1); }},
      {"motor switched off", [&] { hinge()->useMotor = false; },
       [&] { EXPECT_FALSE(static_cast<b2RevoluteJoint*>(hinge()->joint())->IsMotorEnabled()); }},
      {"anchor moved", [&] { hinge()->anchor = {1, 0}; },
       [&] {
         ASSERT_NE(hinge()->joint(), nullptr);
         EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge()->joint())->GetLocalAnchorA().x, 1, 1e-5f);
       }},
      {"collision between the bodies switched on", [&] { wheel()->enableCollision = true; },
       [&] { EXPECT_TRUE(wheel()->joint()->GetCollideConnected()); }},
      {"connected body assigned directly",
       [&] { hinge()->connectedBody = Ref<Rigidbody2D>(Get<Rigidbody2D>("Hook")); },
       [&] { EXPECT_EQ(hinge()->joint()->GetBodyB(), Get<Rigidbody2D>("Hook")->body()); }},
      {"suspension axis turned", [&] { wheel()->suspension.angle = 0; },
       [&] {
         // An angle of 0 points the axis along x, so the x part of the unit vector is 1.
         EXPECT_NEAR(static_cast<b2WheelJoint*>(wheel()->joint())->GetLocalAxisA().x, 1, 1e-5f);
       }},
      {"spring follows a heavier wheel",
       [&] {
         stiffnessBefore = static_cast<b2WheelJoint*>(wheel()->joint())->GetStiffness();
         // Stiffness is mass times the square of the angular frequency, so four times the mass
         // needs four times the stiffness to keep the same bounce.
         Get<Rigidbody2D>("Wheel")->mass = 4 * Get<Rigidbody2D>("Wheel")->bodyMass();
       },
       [&] {
         EXPECT_NEAR(static_cast<b2WheelJoint*>(wheel()->joint())->GetStiffness(),
                     4 * stiffnessBefore, 0.01f * stiffnessBefore);
       }},
      {"spring follows a wheel made heavier by its shape",
       [&] {
         stiffnessBefore = static_cast<b2WheelJoint*>(wheel()->joint())->GetStiffness();
         // Touches only the collider: the joint's fields stay as they were, yet it has to notice
         // that the mass of its body went from 1 to 4 parts.
         Get<CircleCollider2D>("Wheel")->density = 4;
       },
       [&] {
         EXPECT_NEAR(static_cast<b2WheelJoint*>(wheel()->joint())->GetStiffness(),
                     4 * stiffnessBefore, 0.01f * stiffnessBefore);
       }},
      {"slider limits switched on",
       [&] {
         slider()->limits = {-0.5f, 0};
         slider()->useLimits = true;
       },
       [&] {
         auto* j = static_cast<b2PrismaticJoint*>(slider()->joint());
         EXPECT_TRUE(j->IsLimitEnabled());
         EXPECT_FLOAT_EQ(j->GetLowerLimit(), -0.5f);
         // The solver must pull the shuttle back up to the new lower limit; 0.02 is left for its
         // slack.
         EXPECT_GT(slider()->jointTranslation(), -0.52f);  // it had fallen far below
       }},
      {"spring stiffened", [&] {
         stiffnessBefore = static_cast<b2WheelJoint*>(wheel()->joint())->GetStiffness();
         // Frequency counts squared: going from 2 to 4 gives 4 times the stiffness, with the mass
         // unchanged.
         wheel()->suspension.frequency = 4;
       },
       [&] {
         EXPECT_NEAR(static_cast<b2WheelJoint*>(wheel()->joint())->GetStiffness(),
                     4 * stiffnessBefore, 0.01f * stiffnessBefore);
       }},
      {"hinge limits moved while on",
       [&] {
         hinge()->useLimits = true;
         // The limits have to be in force before they move, so that the case tests an update and
         // not the switching on. Degrees become radians in Box2D: 10 is about 0.1745.
         Steps(3);
         hinge()->limits = {-10, 10};
       },
       [&] {
         auto* j = static_cast<b2RevoluteJoint*>(hinge()->joint());
         EXPECT_NEAR(j->GetUpperLimit(), 10 * kDeg2Rad, 1e-5f);
       }},
      {"rope made slack-able", [&] { rope()->maxDistanceOnly = true; },
       [&] { EXPECT_LT(static_cast<b2DistanceJoint*>(rope()->joint())->GetMinLength(), 0.01f); }},
      {"rope lengthened", [&] { rope()->distance = 3; },
       [&] {
         EXPECT_FLOAT_EQ(static_cast<b2DistanceJoint*>(rope()->joint())->GetMaxLength(), 3);
         // Beyond the joint's setting, Bob must really have sunk until he hangs 3 units from the
         // hook.
         EXPECT_NEAR(rope()->currentDistance(), 3, 0.05f);
       }},
      {"joint disabled", [&] { hinge()->SetEnabled(false); },
       [&] { EXPECT_EQ(hinge()->joint(), nullptr); }},
      {"joint disabled and enabled again",
       [&] {
         hinge()->SetEnabled(false);
         // Gives the disabled joint time to be taken out, so that enabling must build a new one.
         Steps(3);
         hinge()->SetEnabled(true);
       },
       [&] { EXPECT_NE(hinge()->joint(), nullptr); }},
      {"connected by hand to a body already gone",
       [&] {
         Ref<Rigidbody2D> gone(Get<Rigidbody2D>("Hook"));
         GameObject::Destroy(GameObject::Find("Hook"));
         Steps(2);
         // The case makes sense only if the reference is already empty when it is assigned.
         ASSERT_EQ(gone.get(), nullptr);
         // Arm began with no connected body and was hinged to the world. A reference to a body
         // that is gone must not be taken for that: the joint goes away instead.
         hinge()->connectedBody = gone;
       },
       [&] { EXPECT_EQ(hinge()->joint(), nullptr); }},
      {"connected body destroyed", [&] { GameObject::Destroy(GameObject::Find("Wheel")); },
       [&] { EXPECT_EQ(wheel()->joint(), nullptr); }},
  };
  // Requires a working hinge before any change, or the cases that expect a null joint would pass
  // without testing anything.
  RunLateChanges("Joints", cases, BuildJoints, 150, 60,
                 [&] { ASSERT_NE(hinge()->joint(), nullptr); });
}

// The crate has a body of its own, so the physics pose must give way when an ancestor's transform
// is changed by hand.
TEST_F(PhysicsTest, BodyFollowsItsParentMovedLongAfterTheFirstStep) {
  OpenScene("Carried", [](Scene& s) {
    MakeGround(s);
    GameObject* rig = s.CreateObject("Rig");
    MakeCrate(s, "Crate", {0, 0.5f}, {1, 1}, rig);
  });
  // Long enough for the crate to come to rest, so the move has to reach a body that no longer
  // moves by itself.
  Steps(150);
  GameObject::Find("Rig")->transform().SetLocalPosition({4, 0});
  // A single step must be enough: the crate sits at x = 0 within Rig, so it has to be at 4 right
  // away.
  Steps(1);
  EXPECT_NEAR(Get<Rigidbody2D>("Crate")->position().x, 4, 1e-4f);
}

}  // namespace
}  // namespace ty
