// World placements are kept between reads: after any change to an object,
// an ancestor or the parent link, a read gives exactly what a freshly built
// copy of the same chain gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestEngine.h"

namespace ty {
namespace {

// Checks that world positions, angles and scales read from a Transform are right to the last bit,
// whatever was changed before the read. The expected values come from a chain built anew, from the
// separate setters, or from the sum written out in the test. Where kept values matter, a test
// reads the placement first, then makes the change and reads again, since a stale value can show
// only if one was kept before. ExpectSamePlacement does the comparing for the placement tests, and
// the EditedSince test checks which edits count as seen from a given frame.
class WorldPlacementTest : public test::EngineTest {};

// The same chain of local values from the root down, on new objects.
GameObject* FreshCopyOfChain(Scene& s, const GameObject* leaf) {
  std::vector<const GameObject*> chain;
  // Inserting at the front turns the walk from leaf to root into a list that starts at the root,
  // so each parent exists before its child is made.
  for (const GameObject* g = leaf; g; g = g->parent()) chain.insert(chain.begin(), g);
  GameObject* parent = nullptr;
  for (const GameObject* g : chain) {
    // The first copy gets a null parent and becomes a root. The changed name keeps a search for
    // "Leaf" from finding a copy.
    GameObject* copy = s.CreateObject(g->name + "Copy", parent);
    // Only local values are carried over, so nothing the original has kept about its world
    // placement can reach the copy.
    copy->transform().SetLocalPosition(g->transform().localPosition());
    copy->transform().SetLocalRotation(g->transform().localRotation());
    copy->transform().SetLocalScale(g->transform().localScale());
    parent = copy;
  }
  return parent;
}

template <class T>
bool SameBits(const T& a, const T& b) {
  // Stricter than ==, which takes 0.0 and -0.0 as equal. It suits types made of plain floats;
  // padding bytes inside a type would be compared as well.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Compares with the fresh transform and then with sums made from got's own position, angle and
// scale, so an error common to both transforms can still be noticed.
void ExpectSamePlacement(const Transform& got, const Transform& fresh) {
  EXPECT_TRUE(SameBits(got.position(), fresh.position()))
      << got.position().x << "," << got.position().y << " vs " << fresh.position().x << ","
      << fresh.position().y;
  EXPECT_TRUE(SameBits(got.rotation(), fresh.rotation()))
      << got.rotation() << " vs " << fresh.rotation();
  EXPECT_TRUE(SameBits(got.lossyScale(), fresh.lossyScale()));
  const Vec3 probe{0.75f, -2.5f, 1};
  EXPECT_TRUE(SameBits(got.TransformPoint(probe), fresh.TransformPoint(probe)));
  EXPECT_TRUE(SameBits(got.right(), fresh.right()));
  // The kept cos and sin are those of the angle as it stands.
  EXPECT_TRUE(SameBits(got.right(), Vec2::Rotate({1, 0}, got.rotation())));
  // Depends on the position, so the world point to be taken back differs from object to object.
  const Vec3 d = Vec3{probe.x + got.position().x, probe.y - got.position().y, 0};
  EXPECT_TRUE(SameBits(got.InverseTransformPoint(d), fresh.InverseTransformPoint(d)));
  // Undoes the placement in reverse order: subtract the position, turn back by the angle, then
  // divide by the scale.
  Vec2 back = Vec2::Rotate({d.x - got.position().x, d.y - got.position().y}, -got.rotation());
  Vec3 s = got.lossyScale();
  Vec3 inv = got.InverseTransformPoint(d);
  // A scale this close to zero cannot be divided by, so there only the comparison with the fresh
  // copy counts.
  if (std::fabs(s.x) >= 1e-8f && std::fabs(s.y) >= 1e-8f) {
    EXPECT_TRUE(SameBits(inv.x, back.x / s.x));
    EXPECT_TRUE(SameBits(inv.y, back.y / s.y));
  }
}

struct Change {
  const char* name;
  // Gets the objects Root > Mid > Leaf and Other (a second root, turned and scaled).
  std::function<void(GameObject& root, GameObject& mid, GameObject& leaf, GameObject& other)> apply;
};

TEST_F(WorldPlacementTest, ReadsFollowEveryChangeAboveOrAtTheObject) {
  const Change changes[] = {
      {"root moves", [](auto& r, auto&, auto&, auto&) { r.transform().SetLocalPosition({3, -1, 2}); }},
      {"root turns", [](auto& r, auto&, auto&, auto&) { r.transform().SetLocalRotation(-33.5f); }},
      {"root scales", [](auto& r, auto&, auto&, auto&) { r.transform().SetLocalScale({0.5f, 3, 1}); }},
      {"middle set in world space",
       [](auto&, auto& m, auto&, auto&) {
         // Root is turned and scaled, so these world values have to be converted into Mid's local
         // ones on the way in.
         m.transform().SetPosition({-4, 7, 0});
         m.transform().SetRotation(200);
       }},
      {"leaf translated", [](auto&, auto&, auto& l, auto&) { l.transform().Translate({1, 1, 0}); }},
      {"leaf moved under another, keeping world placement",
       [](auto&, auto&, auto& l, auto& o) { l.transform().SetParent(&o.transform(), true); }},
      {"leaf moved under another, keeping local values",
       [](auto&, auto&, auto& l, auto& o) { l.transform().SetParent(&o.transform(), false); }},
      {"middle taken to the root",
       [](auto&, auto& m, auto&, auto&) { m.transform().SetParent(nullptr, false); }},
      {"middle kept across scenes", [](auto&, auto& m, auto&, auto&) { GameObject::DontDestroyOnLoad(&m); }},
      {"root moved under the other, then the other turns",
       [](auto& r, auto&, auto&, auto& o) {
         // The second edit is made above the new parent link, so it reaches Root, Mid and Leaf
         // only if they follow that link.
         r.transform().SetParent(&o.transform(), false);
         o.transform().SetLocalRotation(45);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    OpenScene(change.name, [](Scene& s) {
      GameObject* root = s.CreateObject("Root");
      root->transform().SetLocalPosition({10, 2, 0});
      root->transform().SetLocalRotation(30);
      // With turns and scales on the way down, an ancestor left out shows in the result: Leaf
      // starts at a world angle of 30 + 15 = 45 degrees and a scale of 2.
      root->transform().SetLocalScale({2, 2, 1});
      GameObject* mid = s.CreateObject("Mid", root);
      mid->transform().SetLocalPosition({1, 0.5f, 0});
      mid->transform().SetLocalRotation(15);
      s.CreateObject("Leaf", mid)->transform().SetLocalPosition({0.25f, -3, 0});
      GameObject* other = s.CreateObject("Other");
      other->transform().SetLocalPosition({-6, 1, 0});
      other->transform().SetLocalRotation(-80);
      other->transform().SetLocalScale({1.5f, 0.75f, 1});
    });
    GameObject* root = GameObject::Find("Root");
    GameObject* mid = GameObject::Find("Mid");
    GameObject* leaf = GameObject::Find("Leaf");
    GameObject* other = GameObject::Find("Other");
    ASSERT_TRUE(root && mid && leaf && other);
    // Read everything first, so each placement is kept from before the change.
    for (GameObject* g : {root, mid, leaf, other}) (void)g->transform().TransformPoint({1, 1, 1});
    change.apply(*root, *mid, *leaf, *other);
    // Every object is checked after each change, including those the change should have left
    // alone.
    for (GameObject* g : {root, mid, leaf, other}) {
      SCOPED_TRACE(g->name);
      ExpectSamePlacement(g->transform(), FreshCopyOfChain(scene(), g)->transform());
    }
  }
}

// What EditedSince tells about Root > Mid > Leaf, relative to Mid and to the world.
TEST_F(WorldPlacementTest, EditsAreSeenUpToTheFrameAndScalesAboveIt) {
  // toMid tells whether Leaf was edited as seen from Mid, toWorld as seen from the world. Moving
  // or turning Mid or Root leaves Leaf's place within Mid alone, so only toWorld is set. A scale
  // anywhere above counts for both, and so does a new parent link, even when the placement is
  // kept.
  struct Case {
    const char* name;
    std::function<void(GameObject& root, GameObject& mid, GameObject& leaf)> edit;
    bool toMid, toWorld;
  };
  const Case cases[] = {
      {"nothing", [](auto&, auto&, auto&) {}, false, false},
      {"same value set again",
       [](auto&, auto&, auto& l) { l.transform().SetLocalPosition(l.transform().localPosition()); },
       false, false},
      {"leaf moved", [](auto&, auto&, auto& l) { l.transform().SetLocalPosition({1, 2, 0}); }, true,
       true},
      {"leaf turned", [](auto&, auto&, auto& l) { l.transform().SetLocalRotation(5); }, true, true},
      {"leaf scaled", [](auto&, auto&, auto& l) { l.transform().SetLocalScale({2, 1, 1}); }, true,
       true},
      {"mid moved", [](auto&, auto& m, auto&) { m.transform().SetPosition({4, 4, 0}); }, false, true},
      {"mid turned", [](auto&, auto& m, auto&) { m.transform().SetRotation(70); }, false, true},
      {"mid scaled", [](auto&, auto& m, auto&) { m.transform().SetLocalScale({1, 3, 1}); }, true,
       true},
      {"root moved", [](auto& r, auto&, auto&) { r.transform().Translate({0, 1, 0}); }, false, true},
      {"root scaled", [](auto& r, auto&, auto&) { r.transform().SetLocalScale({0.5f, 0.5f, 1}); },
       true, true},
      {"mid taken to the root, keeping its placement",
       [](auto&, auto& m, auto&) { m.transform().SetParent(nullptr, true); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenScene(c.name, [](Scene& s) {
      GameObject* root = s.CreateObject("Root");
      root->transform().SetLocalPosition({1, 1, 0});
      GameObject* mid = s.CreateObject("Mid", root);
      mid->transform().SetLocalRotation(30);
      s.CreateObject("Leaf", mid)->transform().SetLocalPosition({0, 2, 0});
    });
    GameObject* root = GameObject::Find("Root");
    GameObject* mid = GameObject::Find("Mid");
    GameObject* leaf = GameObject::Find("Leaf");
    // Read after the scene is built, so the setters used for building do not count as edits. The
    // "nothing" row relies on this.
    const uint64_t since = Transform::EditCount();
    c.edit(*root, *mid, *leaf);
    EXPECT_EQ(leaf->transform().EditedSince(since, &mid->transform()), c.toMid);
    EXPECT_EQ(leaf->transform().EditedSince(since, nullptr), c.toWorld);
  }
}

// Bodies write their pose back in one call; it sets what the two setters set.
TEST_F(WorldPlacementTest, SetPoseSetsWhatSetPositionAndSetRotationSet) {
  OpenScene("Poses", [](Scene& s) {
    GameObject* turned = s.CreateObject("Turned");
    turned->transform().SetLocalPosition({3, -2, 0.5f});
    turned->transform().SetLocalRotation(37.5f);
    turned->transform().SetLocalScale({1.5f, 0.5f, 2});
    // The cast gives both list entries the same type, which the loop needs. The result is ARoot
    // and BRoot without a parent, and AUnder and BUnder below the turned object.
    for (GameObject* parent : {static_cast<GameObject*>(nullptr), turned})
      for (const char* name : {"A", "B"}) {
        GameObject* g = s.CreateObject(std::string(name) + (parent ? "Under" : "Root"), parent);
        // Both objects of a pair start from equal values, so a later difference can only come from
        // the way the pose was set.
        g->transform().SetLocalPosition({1, 2, 0.25f});
        g->transform().SetLocalRotation(10);
      }
  });
  for (const char* where : {"Root", "Under"}) {
    SCOPED_TRACE(where);
    Transform& a = GameObject::Find(std::string("A") + where)->transform();
    Transform& b = GameObject::Find(std::string("B") + where)->transform();
    // 10 is the angle the root pair already has, -1234.5 is more than three full turns, and 0
    // brings them back. Each round starts from the pose of the one before.
    for (float deg : {10.0f, -1234.5f, 0.0f}) {
      const Vec2 to{7.25f + deg, -3.5f};
      a.SetPose(to, deg);
      // SetPose takes only x and y, so b hands its own z back in; a must keep its z by itself for
      // the two to match.
      b.SetPosition({to.x, to.y, b.position().z});
      b.SetRotation(deg);
      EXPECT_TRUE(SameBits(a.localPosition(), b.localPosition()));
      EXPECT_TRUE(SameBits(a.localRotation(), b.localRotation()));
      ExpectSamePlacement(a, b);
    }
  }
}

TEST_F(WorldPlacementTest, AnInstantiatedCopyIsPlacedUnderItsNewParent) {
  OpenScene("Copies", [](Scene& s) {
    GameObject* a = s.CreateObject("A");
    a->transform().SetLocalPosition({5, 5, 0});
    a->transform().SetLocalRotation(90);
    s.CreateObject("Part", a)->transform().SetLocalPosition({1, 0, 0});
    s.CreateObject("B")->transform().SetLocalScale({3, 3, 1});
  });
  GameObject* part = GameObject::Find("Part");
  (void)part->transform().position();
  // Part's world placement was read just before, so it is kept from under A. The copy must not
  // bring it along, but work out its own under B.
  GameObject* copy = GameObject::Instantiate(part, GameObject::Find("B"));
  ASSERT_NE(copy, nullptr);
  ExpectSamePlacement(copy->transform(), FreshCopyOfChain(scene(), copy)->transform());
  // Local (1, 0, 0) under B, which sits at the origin with scale 3, gives x = 3.
  EXPECT_NEAR(copy->transform().position().x, 3, 1e-5);
}

}  // namespace
}  // namespace ty

namespace ty {
namespace {

// Frames at or next to the identity: the point back in local values is what
// the general sum gives, to the bit (signed zeros too).
TEST_F(WorldPlacementTest, InverseThroughFramesAtAndNearTheIdentity) {
  struct Frame {
    const char* name;
    Vec3 position;
    float rotation;
    Vec3 scale;
  };
  // Some frames are the identity and others miss it by very little, so a shortcut for the identity
  // must not be taken for its neighbours. Zero signs matter as well: for a point with z = -0.0,
  // subtracting 0.0 gives -0.0, but subtracting -0.0 gives 0.0.
  const Frame frames[] = {
      {"identity", {0, 0, 0}, 0, {1, 1, 1}},
      {"negative zero position", {-0.0f, -0.0f, -0.0f}, 0, {1, 1, 1}},
      {"negative zero angle", {0, 0, 0}, -0.0f, {1, 1, 1}},
      {"a hair off the origin", {1e-30f, 0, 0}, 0, {1, 1, 1}},
      {"turned a little", {0, 0, 0}, 1e-3f, {1, 1, 1}},
      {"mirrored", {0, 0, 0}, 0, {1, -1, 1}},
      {"deeper", {0, 0, 0.5f}, 0, {1, 1, 1}},
  };
  // Besides zeros of both signs there is an ordinary point and one that pairs a tiny x with a huge
  // y, where a slight turn of the frame changes x completely.
  const Vec3 points[] = {
      {0, 0, 0}, {-0.0f, -0.0f, -0.0f}, {3.25f, -7.5f, 0.125f}, {1e-38f, -1e30f, 2}};
  int n = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.name);
    Transform* t = nullptr;
    // The counter gives each scene its own name. The builder sets t, which points into this scene
    // and is set anew for the next frame.
    OpenScene("Frame" + std::to_string(n++), [&](Scene& s) {
      GameObject* g = s.CreateObject("F");
      g->transform().SetLocalPosition(f.position);
      g->transform().SetLocalRotation(f.rotation);
      g->transform().SetLocalScale(f.scale);
      t = &s.CreateObject("Child", g)->transform();
    });
    for (const Vec3& w : points) {
      Vec2 r = Vec2::Rotate({w.x - f.position.x, w.y - f.position.y}, -f.rotation);
      // The full sum with no shortcut: in the mirrored frame, y = -7.5 is divided by -1 and
      // becomes 7.5.
      const Vec3 want{r.x / f.scale.x, r.y / f.scale.y, (w.z - f.position.z) / f.scale.z};
      EXPECT_TRUE(SameBits(t->parent()->InverseTransformPoint(w), want));
      // Setting a world position must store the same bits the parent's inverse gives, so both ways
      // into local values are held to one result.
      t->SetPosition(w);
      EXPECT_TRUE(SameBits(t->localPosition(), want));
    }
  }
}

}  // namespace
}  // namespace ty
