/*
 * Checks how outlines become Box2D shapes and how those shapes behave in a running world. The
 * ConvexSplitTest cases call SplitIntoConvex directly, with no engine; the PhysicsTest cases build
 * a scene in a callback, advance it with Steps and look components up by object name. From there
 * they cover concave and refused polygons, one- and two-sided lines, which body a collider belongs
 * to, settings changed while running, and ray, point, circle and box queries. Both query tests
 * share the row of objects made by BuildQueryRow, so moving anything there changes the expected
 * numbers in both.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/ConvexSplit.h"
#include "tests/engine/PhysicsTestSupport.h"

namespace ty {
namespace {

using test::Get;
using test::MakeCrate;
using test::MakeGround;
using test::PhysicsProbe;
using test::PhysicsTest;

// SignedArea2 gives twice the area with a sign for the winding; dropping the sign lets clockwise
// outlines be measured too.
float Area(const std::vector<Vec2>& p) {
  return std::fabs(SignedArea2(p)) * 0.5f;
}

// Takes the cross product of each three neighbouring corners, wrapping round at the end: (0,0),
// (1,0), (1,1) gives 1, a left turn, while a right turn gives a negative value and fails. The
// small negative margin lets straight runs and rounding through, so a flat piece would pass as
// well; the caller therefore also asks for a positive signed area.
bool ConvexCcw(const std::vector<Vec2>& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < -1e-6f) return false;
  }
  return true;
}

// Turns the point (r, 0) in equal steps: with n = 12, corner 3 is at 360 * 3 / 12 = 90 degrees.
std::vector<Vec2> RegularPolygon(int n, float r) {
  std::vector<Vec2> out;
  for (int i = 0; i < n; ++i)
    out.push_back(Vec2::Rotate({r, 0}, 360.0f * static_cast<float>(i) / static_cast<float>(n)));
  return out;
}

TEST(ConvexSplitTest, PiecesAreConvexSmallAndCoverTheOutline) {
  struct Case {
    const char* name;
    std::vector<Vec2> outline;
    // Equal bounds pin the count; the comb and the star get a range, so the split may choose its
    // cuts freely within it.
    size_t minPieces, maxPieces;
    // Zero means that no area is given by hand, and the outline's own is used instead.
    float area;
  };
  // A 2 by 2 square less a 1 by 1 notch, hence the area of 3 below.
  const std::vector<Vec2> l{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  std::vector<Vec2> lClockwise(l.rbegin(), l.rend());
  // The 12-gon is convex but has more than the 8 corners a piece may have, so it still needs one
  // cut, for instance into two pieces of 7. Its area is 12 triangles of 0.5 * sin(30) = 0.25, or
  // 3. The comb is a 5 by 1 bar with three unit teeth, which makes 8.
  const Case cases[] = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 1, 1},
      {"L shape", l, 2, 2, 3},
      {"L shape wound clockwise", lClockwise, 2, 2, 3},
      {"square with repeated and collinear corners",
       {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
       1,
       1,
       1},
      {"convex 12-gon", RegularPolygon(12, 1), 2, 2, 3.0f},
      {"comb",
       {{0, 0},
        {5, 0},
        {5, 2},
        {4, 2},
        {4, 1},
        {3, 1},
        {3, 2},
        {2, 2},
        {2, 1},
        {1, 1},
        {1, 2},
        {0, 2}},
       3,
       6,
       8},
      {"star",
       {{0, 3},
        {0.7f, 1},
        {3, 1},
        {1.2f, -0.4f},
        {1.9f, -2.5f},
        {0, -1.2f},
        {-1.9f, -2.5f},
        {-1.2f, -0.4f},
        {-3, 1},
        {-0.7f, 1}},
       3,
       6,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<Vec2>> pieces;
    std::string error;
    ASSERT_TRUE(SplitIntoConvex(c.outline, 8, pieces, error)) << error;
    EXPECT_GE(pieces.size(), c.minPieces);
    EXPECT_LE(pieces.size(), c.maxPieces);
    // Convex pieces alone would not prove a correct split, so their areas are summed: a gap makes
    // the total too small, an overlap too large.
    float total = 0;
    for (auto& p : pieces) {
      EXPECT_GE(p.size(), 3u);
      EXPECT_LE(p.size(), 8u);
      EXPECT_TRUE(ConvexCcw(p));
      EXPECT_GT(SignedArea2(p), 0);
      total += Area(p);
    }
    float expected = c.area > 0 ? c.area : Area(c.outline);
    // The tolerance scales with the shape: for the comb's area of 8 it is 0.008.
    EXPECT_NEAR(total, expected, 1e-3f * expected);
  }
}

TEST(ConvexSplitTest, RefusesOutlinesThatCannotCollide) {
  struct Case {
    const char* name;
    std::vector<Vec2> outline;
    const char* reason;
  };
  // The four points on a line pass the first count and fail only once the needless ones are
  // dropped, hence a different reason from that of two points. In the touching case the corner (2,
  // 0) lies on the edge from (0, 0) to (4, 0), which is refused in the same way as a real
  // crossing.
  const Case cases[] = {
      {"two points", {{0, 0}, {1, 0}}, "at least 3"},
      {"all on a line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, "fewer than 3"},
      {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, "cross"},
      {"corner touching an edge", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}, "cross"},
      {"not a number", {{0, 0}, {1, NAN}, {1, 1}}, "not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<Vec2>> pieces;
    std::string error;
    EXPECT_FALSE(SplitIntoConvex(c.outline, 8, pieces, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A refusal must leave no half-finished pieces behind for a caller to build from.
    EXPECT_TRUE(pieces.empty());
  }
}

TEST_F(PhysicsTest, PolygonColliderSplitsConcaveAndRefusesCrossing) {
  // Set up before the scene opens, so that messages logged while the colliders are built are
  // caught.
  test::LogCapture log;
  OpenScene("Polygons", [](Scene& s) {
    GameObject* l = s.CreateObject("L");
    l->transform().SetLocalPosition({10, 0});
    l->transform().SetLocalScale({2, 2, 1});
    l->AddComponent<PolygonCollider2D>()->points = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    s.CreateObject("Tie")->AddComponent<PolygonCollider2D>()->points = {
        {0, 0}, {1, 1}, {1, 0}, {0, 1}};
  });
  auto* l = Get<PolygonCollider2D>("L");
  EXPECT_EQ(l->fixtures().size(), 2u);
  // Each fixture points back to the collider that owns it, so both pieces of the L lead to the
  // same component.
  for (b2Fixture* f : l->fixtures())
    EXPECT_EQ(f->GetUserData().pointer, reinterpret_cast<uintptr_t>(l));
  // World points map back by taking off 10 in x and halving: (11, 3) is (0.5, 1.5) in the outline,
  // and (13, 3) is (1.5, 1.5), inside the notch.
  EXPECT_TRUE(Physics2D::OverlapPoint({11, 3}));   // in the upright arm (scaled by 2)
  EXPECT_TRUE(Physics2D::OverlapPoint({13, 1}));   // in the foot
  EXPECT_FALSE(Physics2D::OverlapPoint({13, 3}));  // in the notch
  // The refused outline leaves the component in place with no fixtures, and the log names both the
  // object and the reason.
  EXPECT_TRUE(Get<PolygonCollider2D>("Tie")->fixtures().empty());
  EXPECT_TRUE(log.Contains("Tie"));
  EXPECT_TRUE(log.Contains("cross"));
}

// Edges and chains stop boxes from either side, whichever way their points
// run, and count as one collider however many Box2D pieces they are.
TEST_F(PhysicsTest, EdgesAndChainsCollideOnBothSides) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> add;  // the line lies along y = 0 from x -5 to 5
  };
  const Case cases[] = {
      {"edge, two points left to right",
       [](GameObject& g) {
         g.AddComponent<EdgeCollider2D>()->points = {{-5, 0}, {5, 0}};
       }},
      {"edge, two points right to left",
       [](GameObject& g) {
         g.AddComponent<EdgeCollider2D>()->points = {{5, 0}, {-5, 0}};
       }},
      {"edge, four points left to right",
       [](GameObject& g) {
         g.AddComponent<EdgeCollider2D>()->points = {{-5, 0}, {-1, 0}, {1, 0}, {5, 0}};
       }},
      {"edge, four points right to left",
       [](GameObject& g) {
         g.AddComponent<EdgeCollider2D>()->points = {{5, 0}, {1, 0}, {-1, 0}, {-5, 0}};
       }},
      {"chain, right to left",
       [](GameObject& g) {
         g.AddComponent<ChainCollider2D>()->points = {{5, 0}, {0, 0}, {-5, 0}};
       }},
      {"chain loop, counter-clockwise",
       [](GameObject& g) {
         auto* c = g.AddComponent<ChainCollider2D>();
         // Loops cannot be a bare line, so these are strips 0.01 thick with their top at y = 0;
         // the lower face is still well within the 0.05 tolerance used below.
         c->points = {{-5, -0.01f}, {5, -0.01f}, {5, 0}, {-5, 0}};
         c->loop = true;
       }},
      {"chain loop, clockwise",
       [](GameObject& g) {
         auto* c = g.AddComponent<ChainCollider2D>();
         c->points = {{-5, 0}, {5, 0}, {5, -0.01f}, {-5, -0.01f}};
         c->loop = true;
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenScene("Line" + std::to_string(n++), [&c](Scene& s) {
      GameObject* line = s.CreateObject("Line");
      c.add(*line);
      // The two crates sit at x -2 and 2, so neither can touch the other and each tests its own
      // side of the line.
      MakeCrate(s, "Above", {-2, 2})->AddComponent<PhysicsProbe>();
      GameObject* below = MakeCrate(s, "Below", {2, -2});
      below->GetComponent<Rigidbody2D>()->gravityScale = -1;  // falls upwards
    });
    Steps(100);
    // A unit crate rests with its centre half a unit from the line, above or below it.
    EXPECT_NEAR(Get<Rigidbody2D>("Above")->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(Get<Rigidbody2D>("Below")->position().y, -0.5f, 0.05f);
    auto* probe = Get<PhysicsProbe>("Above");
    EXPECT_EQ(probe->Count("CollisionEnter"), 1);
    EXPECT_EQ(probe->Count("CollisionExit"), 0);
    auto stays = probe->Steps("CollisionStay");
    // Stay must be reported on consecutive steps; a jump in the step numbers would mean that the
    // contact had been lost for a while.
    for (size_t i = 1; i < stays.size(); ++i) EXPECT_EQ(stays[i], stays[i - 1] + 1);
  }
}

// A one-sided line holds bodies on the left of its run and lets the others
// through; what it holds moves to the last bit as on the same line
// two-sided, and queries find it from either side as before.
TEST_F(PhysicsTest, OneSidedEdgesHoldOneSideExactlyAsTwoSided) {
  // What one run leaves behind: the final positions and the hits of two vertical rays, one from
  // each side.
  struct Run {
    Vec2 rock, crate, sinker;
    RaycastHit2D fromAbove, fromBelow;
  };
  auto run = [&](bool oneSided, const std::vector<Vec2>& points) {
    StartEngine();  // each run in a world of its own making
    OpenScene("Ground", [&](Scene& s) {
      GameObject* line = s.CreateObject("Line");
      auto* edge = line->AddComponent<EdgeCollider2D>();
      edge->points = points;
      edge->oneSided = oneSided;
      MakeCrate(s, "Crate", {-1.5f, 2}, {1, 0.6f});
      // Tilted by 30 degrees and dropped above the crate, so that the runs compare a tumbling
      // contact between bodies and not just a crate settling flat.
      GameObject* rock = MakeCrate(s, "Rock", {-1.2f, 3.5f}, {0.4f, 0.4f});
      rock->transform().SetLocalRotation(30);
      GameObject* sinker = MakeCrate(s, "Sinker", {3, -2});
      sinker->GetComponent<Rigidbody2D>()->gravityScale = -1;  // rises from below
    });
    Steps(150);
    return Run{Get<Rigidbody2D>("Rock")->position(), Get<Rigidbody2D>("Crate")->position(),
               Get<Rigidbody2D>("Sinker")->position(), Physics2D::Raycast({0, 5}, {0, -1}),
               Physics2D::Raycast({0, -5}, {0, 1})};
  };
  // A bumpy ground from x -6 to 6, drawn left to right (held from above).
  const std::vector<Vec2> ground{{-6, 0}, {-2, 0.1f}, {0, 0}, {2, 0.3f}, {6, 0}};
  // The two-sided run is the baseline; the one-sided run differs from it in that flag alone.
  const Run two = run(false, ground);
  const Run one = run(true, ground);
  for (const Run* r : {&two, &one}) {
    EXPECT_GT(r->crate.y, 0.2f);  // resting on the ground
    ASSERT_TRUE(r->fromAbove);
  }
  // Compared exactly on purpose: a tolerance would hide small changes that the one-sided setting
  // made to contacts on the held side. This relies on both runs starting from a fresh engine with
  // bodies created in the same order.
  EXPECT_EQ(one.rock.x, two.rock.x);
  EXPECT_EQ(one.rock.y, two.rock.y);
  EXPECT_EQ(one.crate.x, two.crate.x);
  EXPECT_EQ(one.crate.y, two.crate.y);
  EXPECT_EQ(one.fromAbove.point.y, two.fromAbove.point.y);
  EXPECT_LT(two.sinker.y, 0.0f);  // held under the two-sided line
  EXPECT_GT(one.sinker.y, 2.0f);  // through the one-sided one
  EXPECT_TRUE(two.fromBelow);
  EXPECT_TRUE(one.fromBelow);
  EXPECT_EQ(one.fromBelow.point.y, two.fromBelow.point.y);

  // Drawn right to left, the held side is underneath.
  const Run flipped = run(true, std::vector<Vec2>(ground.rbegin(), ground.rend()));
  EXPECT_LT(flipped.sinker.y, 0.0f);
  EXPECT_LT(flipped.crate.y, 0.0f);  // fell through from above
}

// However the pieces are created, a collider ends up on the nearest body up
// its parents, or on a static body of its own when there is none.
TEST_F(PhysicsTest, CollidersLandOnTheNearestBodyWhateverTheOrder) {
  OpenScene("Order", [](Scene& s) {
    GameObject* same = s.CreateObject("Same");
    same->transform().SetLocalPosition({0, 5});
    same->AddComponent<BoxCollider2D>();  // before the body on its own object
    same->AddComponent<Rigidbody2D>();
    GameObject* parent = s.CreateObject("Parent");
    // The parent has no body yet, so the child's box, at world (6, 5), starts out on a static
    // body.
    parent->transform().SetLocalPosition({5, 5});
    GameObject* child = s.CreateObject("Child", parent);
    child->transform().SetLocalPosition({1, 0});
    child->AddComponent<BoxCollider2D>();
  });
  auto* same = Get<BoxCollider2D>("Same");
  EXPECT_EQ(same->attachedRigidbody(), Get<Rigidbody2D>("Same"));
  ASSERT_EQ(same->fixtures().size(), 1u);
  EXPECT_EQ(same->fixtures()[0]->GetBody(), Get<Rigidbody2D>("Same")->body());
  EXPECT_NEAR(Get<Rigidbody2D>("Same")->bodyMass(), 1, 1e-4f);

  auto* child = Get<BoxCollider2D>("Child");
  EXPECT_EQ(child->attachedRigidbody(), nullptr);
  ASSERT_EQ(child->fixtures().size(), 1u);
  EXPECT_EQ(child->fixtures()[0]->GetBody()->GetType(), b2_staticBody);

  // A body added to the parent later takes the child's shape, offset and all.
  GameObject* parent = GameObject::Find("Parent");
  auto* rb = parent->AddComponent<Rigidbody2D>();
  // Checked with no step in between: adding the body has to move the shape over at once.
  EXPECT_EQ(child->attachedRigidbody(), rb);
  ASSERT_EQ(child->fixtures().size(), 1u);
  EXPECT_EQ(child->fixtures()[0]->GetBody(), rb->body());
  // A body without shapes also has a mass of 1, so the mass alone proves nothing here; the centre
  // at x 1 shows that the child's box is really attached.
  EXPECT_NEAR(rb->centerOfMass().x, 1, 1e-4f);
  EXPECT_NEAR(rb->bodyMass(), 1, 1e-4f);
  EXPECT_EQ(Physics2D::OverlapPoint({6, 5}), child);
  Steps(10);
  EXPECT_LT(parent->transform().position().y, 4.9f);  // it falls as one

  // Moved under another body, it goes with it.
  Transform& c = GameObject::Find("Child")->transform();
  c.SetParent(&GameObject::Find("Same")->transform());
  // Unlike the added body above, the new parent is given one step before the result is checked.
  Steps(1);
  EXPECT_EQ(child->attachedRigidbody(), Get<Rigidbody2D>("Same"));
  EXPECT_NEAR(rb->bodyMass(), 1, 1e-4f);  // no shapes left: the default mass
  // Each unit box brings a mass of 1, so its own box and the child's make 2.
  EXPECT_NEAR(Get<Rigidbody2D>("Same")->bodyMass(), 2, 1e-4f);

  // Without its body, a collider falls back to a static body of its own.
  GameObject::Destroy(Get<Rigidbody2D>("Same"));
  Steps(1);
  EXPECT_EQ(same->attachedRigidbody(), nullptr);
  ASSERT_EQ(same->fixtures().size(), 1u);
  EXPECT_EQ(same->fixtures()[0]->GetBody()->GetType(), b2_staticBody);
  // The child sat under the same body and has no other one up its parents, so it falls back too.
  EXPECT_EQ(child->fixtures()[0]->GetBody()->GetType(), b2_staticBody);
}

TEST_F(PhysicsTest, ShapesFollowSettingsChangedAtRunTime) {
  OpenScene("Runtime", [](Scene& s) {
    MakeGround(s);
    MakeCrate(s, "Crate", {0, 0.5f});
    GameObject* ball = s.CreateObject("Ball");
    ball->transform().SetLocalPosition({5, 0.5f});
    ball->AddComponent<Rigidbody2D>();
    ball->AddComponent<CircleCollider2D>();
    ball->AddComponent<PhysicsProbe>();
  });
  Steps(5);
  auto* box = Get<BoxCollider2D>("Crate");
  EXPECT_NEAR(box->bounds().w, 1, 0.05f);
  // Written straight to the field with no call to announce it; the next step has to pick up the
  // change.
  box->size = {3, 1};
  Steps(1);
  EXPECT_NEAR(box->bounds().w, 3, 0.05f);

  // Growing in place: the ball stays in touch with the ground throughout.
  for (int i = 1; i <= 10; ++i) {
    // Only x grows, by 0.1 a step up to 2, while y stays at 1. A circle cannot stretch, so it
    // follows the larger scale: the height ends at 2 and the resting centre at 1.
    GameObject::Find("Ball")->transform().SetLocalScale({1 + 0.1f * static_cast<float>(i), 1, 1});
    Steps(1);
  }
  Steps(20);
  EXPECT_NEAR(Get<CircleCollider2D>("Ball")->bounds().h, 2, 0.05f);  // the larger scale wins
  EXPECT_NEAR(Get<Rigidbody2D>("Ball")->position().y, 1, 0.05f);
  // One enter since the scene opened and no exit: resizing the shape must not look to scripts like
  // leaving the ground and landing again.
  EXPECT_EQ(Get<PhysicsProbe>("Ball")->Count("CollisionEnter"), 1);
  EXPECT_EQ(Get<PhysicsProbe>("Ball")->Count("CollisionExit"), 0);

  box->friction = 0;  // material changes keep the contact going
  Steps(1);
  EXPECT_TRUE(box->IsTouching(Get<BoxCollider2D>("Ground")));

  box->isTrigger = true;  // falls through the ground now
  Steps(30);
  EXPECT_LT(Get<Rigidbody2D>("Crate")->position().y, -0.5f);
}

// Unit boxes along the x axis: a trigger "Zone" on layer 5 at 1, "Near" at
// 3, "Far" at 6, and a vertical chain "Line" at 10.
void BuildQueryRow(Scene& s) {
  // These objects have no Rigidbody2D, so they stay put. Near spans x 2.5 to 3.5 and Far 5.5 to
  // 6.5.
  for (float x : {3.0f, 6.0f}) {
    GameObject* g = s.CreateObject(x < 4 ? "Near" : "Far");
    g->transform().SetLocalPosition({x, 0});
    g->AddComponent<BoxCollider2D>();
  }
  // Made after the other boxes although it comes first along the axis, so results sorted by
  // distance differ from creation order. It spans x 0.5 to 1.5.
  GameObject* zone = s.CreateObject("Zone");
  zone->transform().SetLocalPosition({1, 0});
  auto* z = zone->AddComponent<BoxCollider2D>();
  z->isTrigger = true;
  zone->layer = 5;
  GameObject* line = s.CreateObject("Line");
  line->transform().SetLocalPosition({10, 0});
  line->AddComponent<ChainCollider2D>()->points = {{0, -1}, {0, 1}};
}

TEST_F(PhysicsTest, QueriesFindCollidersByRayPointAndCircle) {
  OpenScene("Queries", BuildQueryRow);
  RaycastHit2D hit = Physics2D::Raycast({-5, 0}, {1, 0});
  EXPECT_EQ(hit.collider, Get<BoxCollider2D>("Zone"));
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-3f);

  // The direction is not of unit length, yet the hit must be the same as for (1, 0). The mask has
  // every bit set but 5, which hides the zone.
  hit = Physics2D::Raycast({-5, 0}, {2, 0}, 100, ~(1 << 5));
  EXPECT_EQ(hit.collider, Get<BoxCollider2D>("Near"));
  EXPECT_NEAR(hit.point.x, 2.5f, 1e-3f);
  // Seven units from x -5 end at 2, half a unit before Near's face at 2.5.
  EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}, 7, ~(1 << 5)));  // ends short of Near
  EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {0, 0}));

  // This setting is shared by the whole program, so it is put back below before other queries rely
  // on it. The checks in between are EXPECTs, which do not return early and skip that.
  Physics2D::queriesHitTriggers = false;
  EXPECT_EQ(Physics2D::Raycast({-5, 0}, {1, 0}).collider, Get<BoxCollider2D>("Near"));
  EXPECT_EQ(Physics2D::OverlapPoint({1, 0}), nullptr);
  Physics2D::queriesHitTriggers = true;

  auto all = Physics2D::RaycastAll({-5, 0}, {1, 0});
  ASSERT_EQ(all.size(), 4u);  // the chain's two windings count once
  EXPECT_EQ(all[0].collider, Get<BoxCollider2D>("Zone"));
  EXPECT_EQ(all[1].collider, Get<BoxCollider2D>("Near"));
  EXPECT_EQ(all[2].collider, Get<BoxCollider2D>("Far"));
  EXPECT_EQ(all[3].collider, Get<ChainCollider2D>("Line"));

  EXPECT_EQ(Physics2D::OverlapPoint({3.2f, 0.2f}), Get<BoxCollider2D>("Near"));
  EXPECT_EQ(Physics2D::OverlapPoint({4.5f, 0}), nullptr);
  // The gap between Near and Far runs from 3.5 to 5.5. From 4.5 a radius of 0.4 stays inside it,
  // while 1.1 reaches 0.1 into both boxes.
  EXPECT_EQ(Physics2D::OverlapCircle({4.5f, 0}, 0.4f), nullptr);
  auto around = Physics2D::OverlapCircleAll({4.5f, 0}, 1.1f);
  EXPECT_EQ(around.size(), 2u);
  // A width of 4.5 about x 8 covers 5.75 to 10.25.
  EXPECT_NE(Physics2D::OverlapBox({8, 0}, {4.5f, 0.5f}, 0), nullptr);
  EXPECT_EQ(Physics2D::OverlapBoxAll({8, 0}, {4.5f, 0.5f}, 0).size(), 2u);  // Far and Line
}

TEST_F(PhysicsTest, SegmentAndPointQueriesTakeAFilter) {
  OpenScene("FilteredQueries", BuildQueryRow);
  // A filter belongs to a single call and combines a layer mask with a trigger switch; a collider
  // has to pass both, so the zone's layer with triggers off finds nothing.
  const int zoneOnly = 1 << 5, allButZone = ~(1 << 5);
  const struct {
    const char* what;
    Vec2 from, to;
    Physics2D::QueryFilter filter;
    const char* want;  // null: no hit
    // The x of the face that is struck, which depends on the direction: Far is hit at 6.5 when
    // coming from the right.
    float hitX;
  } segments[] = {
      {"trigger first", {-5, 0}, {8, 0}, {Physics2D::kAllLayers, true}, "Zone", 0.5f},
      {"triggers skipped", {-5, 0}, {8, 0}, {Physics2D::kAllLayers, false}, "Near", 2.5f},
      {"its layer masked out", {-5, 0}, {8, 0}, {allButZone, true}, "Near", 2.5f},
      {"only its layer", {-5, 0}, {8, 0}, {zoneOnly, true}, "Zone", 0.5f},
      {"only its layer, triggers skipped", {-5, 0}, {8, 0}, {zoneOnly, false}, nullptr, 0},
      {"ends short", {-5, 0}, {2, 0}, {Physics2D::kAllLayers, false}, nullptr, 0},
      {"from the other side", {8, 0}, {-5, 0}, {Physics2D::kAllLayers, true}, "Far", 6.5f},
      {"empty segment", {4, 0}, {4, 0}, {Physics2D::kAllLayers, true}, nullptr, 0},
  };
  for (const auto& c : segments) {
    SCOPED_TRACE(c.what);
    RaycastHit2D hit = Physics2D::Linecast(c.from, c.to, c.filter);
    if (!c.want) {
      EXPECT_FALSE(hit);
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject()->name, c.want);
    EXPECT_NEAR(hit.point.x, c.hitX, 1e-3f);
    // The normal points back against the travel, so it is -1 going right and 1 going left.
    EXPECT_NEAR(hit.normal.x, c.to.x > c.from.x ? -1 : 1, 1e-3f);
    EXPECT_NEAR(hit.distance, std::fabs(c.hitX - c.from.x), 1e-3f);
    // The fraction is relative to the whole segment: from -5 to 8 is 13 units, so the zone at
    // distance 5.5 gives about 0.42.
    EXPECT_NEAR(hit.fraction, hit.distance / Vec2::Distance(c.from, c.to), 1e-4f);
  }

  const struct {
    Vec2 at;
    Physics2D::QueryFilter filter;
    const char* want;
  } points[] = {
      {{1, 0}, {Physics2D::kAllLayers, true}, "Zone"},
      {{1, 0}, {Physics2D::kAllLayers, false}, nullptr},
      {{1, 0}, {allButZone, true}, nullptr},
      {{3.2f, 0.2f}, {zoneOnly, true}, nullptr},
      {{3.2f, 0.2f}, {allButZone, false}, "Near"},
  };
  for (const auto& c : points) {
    Collider2D* found = Physics2D::OverlapPoint(c.at, c.filter);
    // Nothing found and nothing wanted both become an empty name, so a mismatch prints readable
    // names and a null is never followed.
    EXPECT_EQ(found ? found->gameObject()->name : "", c.want ? c.want : "")
        << "at " << c.at.x << ", " << c.at.y;
  }

  // A switched-off object is found no more, at once.
  GameObject::Find("Near")->SetActive(false);
  // No step runs after the object is switched off, so the ray has to pass on to Far straight away.
  EXPECT_EQ(Physics2D::Linecast({-5, 0}, {8, 0}, {Physics2D::kAllLayers, false}).collider,
            Get<BoxCollider2D>("Far"));
  EXPECT_EQ(Physics2D::OverlapPoint({3.2f, 0.2f}, {}), nullptr);
}

}  // namespace
}  // namespace ty
