// Ground from data: the sampled surface, the collider made from it, bad
// settings, the state dump, and what a headless frame shows of it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/automation/StateDump.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/engine/RenderTestSupport.h"
#include "world/Terrain.h"

namespace {

using ty::GameObject;
using ty::Vec2;

class TerrainTest : public ty::test::RenderFixture {
 protected:
  // A ground object with a terrain set up by fn; when withEdge, it already
  // has an edge collider of its own.
  Terrain* Open(const std::string& name, std::function<void(Terrain&)> fn, bool withEdge = false,
                Vec2 at = {}) {
    OpenScene(name, [=](ty::Scene& s) {
      AddCamera(s, {0, 1}, 4, {0.6f, 0.85f, 1});
      GameObject* g = s.CreateObject("Ground");
      g->transform().SetLocalPosition({at.x, at.y, 0});
      if (withEdge) g->AddComponent<ty::EdgeCollider2D>()->friction = 0.9f;
      fn(*g->AddComponent<Terrain>());
    });
    return GameObject::Find("Ground")->GetComponent<Terrain>();
  }
};

TEST_F(TerrainTest, SamplingKeepsStraightPointsAndAddsHills) {
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    std::vector<TerrainHill> hills;
    float step;
    std::vector<Vec2> mustHave;  // exact samples
  } cases[] = {
      {"Straight", {{-2, 3}, {-2, 0}, {1, 0}, {4, 1.5f}, {4, 1}}, {}, 0.25f, {}},
      {"OneHill", {{-12, 0}, {40, 0}}, {{6, 5, 1.2f}}, 0.25f, {{-12, 0}, {6, 1.2f}, {40, 0}}},
      {"Slope", {{0, 0}, {10, 5}}, {{5, 4, 1}}, 0.5f, {{0, 0}, {5, 3.5f}, {10, 5}}},
      {"Overlap", {{0, 0}, {10, 0}}, {{4, 4, 1}, {5, 4, 1}}, 0.1f, {{0, 0}, {10, 0}}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Terrain* t = Open(tc.name, [&](Terrain& tr) {
      tr.points = tc.points;
      tr.hills = tc.hills;
      tr.step = tc.step;
    });
    const std::vector<Vec2>& s = t->surface();
    if (tc.hills.empty()) {
      EXPECT_EQ(s, tc.points);
      continue;
    }
    for (Vec2 p : tc.mustHave)
      EXPECT_NE(std::find(s.begin(), s.end(), p), s.end()) << p.x << ", " << p.y;
    for (size_t i = 0; i < s.size(); ++i) {
      Vec2 p = s[i];
      // Base line (the points are straight here) plus every hill there.
      float base = tc.points[0].y + (tc.points[1].y - tc.points[0].y) * (p.x - tc.points[0].x) /
                                        (tc.points[1].x - tc.points[0].x);
      EXPECT_NEAR(p.y, base + t->HillHeight(p.x), 1e-4) << "sample " << i;
      if (i == 0) continue;
      EXPECT_GT(p.x, s[i - 1].x);
      // Curved parts are walked in steps; outside the hills nothing is added.
      bool curved = t->HillHeight((p.x + s[i - 1].x) / 2) > 0;
      if (curved) {
        EXPECT_LE(p.x - s[i - 1].x, tc.step + 1e-4) << "sample " << i;
      }
    }
  }
  // The bump itself: full height at the top, half way down at a quarter, nothing at the feet.
  Terrain* t = GameObject::Find("Ground")->GetComponent<Terrain>();
  t->hills = {{6, 5, 1.2f}};
  EXPECT_FLOAT_EQ(t->HillHeight(6), 1.2f);
  EXPECT_NEAR(t->HillHeight(4.75f), 0.6f, 1e-5);
  EXPECT_EQ(t->HillHeight(3.5f), 0);
  EXPECT_EQ(t->HillHeight(8.6f), 0);
  EXPECT_EQ(t->HillHeight(-3), 0);
}

TEST_F(TerrainTest, ColliderFollowsTheSurfaceAndReusesTheObjectsEdge) {
  for (bool withEdge : {false, true}) {
    SCOPED_TRACE(withEdge);
    Terrain* t = Open(
        withEdge ? "Reuse" : "Make",
        [](Terrain& tr) {
          tr.points = {{-10, 0}, {10, 0}};
          tr.hills = {{2, 4, 1}};
        },
        withEdge);
    GameObject* g = t->gameObject();
    auto edges = g->GetComponents<ty::EdgeCollider2D>();
    ASSERT_EQ(edges.size(), 1u);
    auto* rb = g->GetComponent<ty::Rigidbody2D>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->bodyType, ty::RigidbodyType2D::Static);
    EXPECT_EQ(edges[0]->points, t->surface());
    EXPECT_FLOAT_EQ(edges[0]->friction, withEdge ? 0.9f : 0.4f);
    // A setting changed at run time reaches the collider by the next frame.
    t->hills[0].height = 2;
    engine->Frame();
    EXPECT_EQ(edges[0]->points, t->surface());
    EXPECT_NE(std::find(edges[0]->points.begin(), edges[0]->points.end(), Vec2(2, 2)),
              edges[0]->points.end());
  }
}

// The settings are compared as runs of memory (points, hills, the rest), and
// value by value where the bits differ: a change to any part is built by the
// next frame, once, and a value put back as it was, or a zero given the other
// sign, builds nothing new.
TEST_F(TerrainTest, EveryKindOfSettingChangedAtRunTimeIsBuiltByTheNextFrame) {
  struct Case {
    const char* what;
    void (*change)(Terrain&);
    bool rebuilt;
  };
  const Case cases[] = {
      {"a point", [](Terrain& t) { t.points[1].y = 1; }, true},
      {"a point added",
       [](Terrain& t) {
         t.points.push_back({12, 0});
       },
       true},
      {"a hill", [](Terrain& t) { t.hills[0].width = 6; }, true},
      {"a hill added",
       [](Terrain& t) {
         t.hills.push_back({-5, 2, 1});
       },
       true},
      {"the step", [](Terrain& t) { t.step = 0.1f; }, true},
      {"a colour", [](Terrain& t) { t.grassColor.g = 0.5f; }, true},
      {"a point removed", [](Terrain& t) { t.points.erase(t.points.begin()); }, true},
      {"a hill removed", [](Terrain& t) { t.hills.clear(); }, true},
      {"the bottom", [](Terrain& t) { t.bottom = 6; }, true},
      {"the last colour's alpha", [](Terrain& t) { t.outlineColor.a = 0.5f; }, true},
      {"a point set back", [](Terrain& t) { t.points[1].y = t.points[1].y; }, false},
      // Other bits, the same value: the same ground.
      {"a zero made negative", [](Terrain& t) { t.points[1].y = -0.0f; }, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Terrain* t = Open("Change" + std::to_string(++n), [](Terrain& tr) {
      tr.points = {{-10, 0}, {0, 0}, {10, 0}};
      tr.hills = {{2, 4, 1}};
    });
    auto* edge = t->gameObject()->GetComponent<ty::EdgeCollider2D>();
    ASSERT_NE(edge, nullptr);
    engine->Frame();
    const std::vector<Vec2> before = edge->points;
    // Replaced, so that any rebuild (a colour's too) shows as the surface handed to the edge again.
    const std::vector<Vec2> marker{{-1, 0}, {1, 0}};
    edge->points = marker;
    c.change(*t);
    engine->Frame();
    EXPECT_EQ(edge->points != marker, c.rebuilt);
    if (c.rebuilt) {
      EXPECT_EQ(edge->points, t->surface());
    } else {
      EXPECT_EQ(t->surface(), before);
    }
    // Built once: the frame after finds everything as built.
    edge->points = marker;
    engine->Frame();
    EXPECT_EQ(edge->points, marker);
  }
}

TEST_F(TerrainTest, ABallDroppedOnAHillRestsOnItsTop) {
  struct Case {
    Vec2 groundAt;
    float hillX, height;
  } cases[] = {{{0, 0}, 3, 1.2f}, {{2, -1}, -4, 2}};
  int n = 0;
  for (const Case& tc : cases) {
    Terrain* t = Open(
        "Drop" + std::to_string(n++),
        [&](Terrain& tr) {
          tr.points = {{-12, 0}, {12, 0}};
          tr.hills = {{tc.hillX, 5, tc.height}};
        },
        false, tc.groundAt);
    const float r = 0.4f, x = tc.groundAt.x + tc.hillX;
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().SetPosition({x, tc.groundAt.y + tc.height + 2, 0});
    ball->AddComponent<ty::Rigidbody2D>();
    ball->AddComponent<ty::CircleCollider2D>()->radius = r;
    engine->RunFrames(180);
    ty::Vec3 p = ball->transform().position();
    SCOPED_TRACE(t->name());
    EXPECT_NEAR(p.x, x, 0.02f);
    EXPECT_NEAR(p.y, tc.groundAt.y + tc.height + r, 0.03f);
  }
}

TEST_F(TerrainTest, BadSettingsGiveOneErrorLineAndNoGround) {
  struct Case {
    const char* name;
    std::function<void(Terrain&)> set;
    const char* says;
  } cases[] = {
      {"OnePoint",
       [](Terrain& t) {
         t.points = {{0, 0}};
       },
       "needs at least 2 points, has 1"},
      {"Backwards",
       [](Terrain& t) {
         t.points = {{0, 0}, {5, 1}, {3, 0}};
       },
       "point 2 (x = 3) is left of point 1 (x = 5)"},
      {"NegativeWidth",
       [](Terrain& t) {
         t.hills = {{0, 3, 1}, {1, -2, 1}};
       },
       "hill 1 has width -2"},
      {"NoStep", [](Terrain& t) { t.step = 0; }, "step must be above 0"},
      {"NegativeBottom", [](Terrain& t) { t.bottom = -1; }, "bottom must not be negative"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    ty::test::LogCapture log;
    Terrain* t = Open(tc.name, tc.set);
    engine->RunFrames(3);
    Draw();
    int errors = 0;
    for (auto& [level, text] : log.lines)
      if (level == ty::LogLevel::Error) {
        ++errors;
        EXPECT_NE(text.find("Terrain on Ground: "), std::string::npos) << text;
        EXPECT_NE(text.find(tc.says), std::string::npos) << text;
      }
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(t->surface().empty());
    EXPECT_EQ(t->GetComponent<ty::EdgeCollider2D>(), nullptr);
    EXPECT_TRUE(ty::test::Near(At({0, -1}), {0.6f, 0.85f, 1}));  // nothing drawn
  }
}

TEST_F(TerrainTest, SoilBelowGrassAtTheEdgeSkyAbove) {
  Terrain* t = Open("Look", [](Terrain& tr) {
    tr.points = {{-12, 0}, {12, 0}};
    tr.hills = {{2, 4, 1.5f}};
    tr.pebbleSpacing = 0;
    tr.deepDepth = 0;
  });
  Draw();
  const ty::Color sky{0.6f, 0.85f, 1};
  struct Probe {
    Vec2 at;
    ty::Color want;
  } probes[] = {
      {{-3, 1}, sky},
      {{2, 1.8f}, sky},  // above the flat and the hilltop
      {{-3, -2}, t->soilColor},
      {{2, -1}, t->soilColor},
      {{-3, -0.2f}, t->grassColor},
      {{2, 1.3f}, t->grassColor},  // just under the edge
      {{-3, 0}, t->outlineColor},
      {{2, 1.5f}, t->outlineColor},
  };
  for (const Probe& p : probes) {
    ty::Color got = At(p.at);
    EXPECT_TRUE(ty::test::Near(got, p.want, 0.12f))
        << p.at.x << ", " << p.at.y << " " << ty::test::Describe(got);
  }
  // Moving the object moves the drawing, without a rebuild.
  t->transform().SetLocalPosition({0, 3, 0});
  Draw();
  EXPECT_TRUE(ty::test::Near(At({-3, 2}), t->soilColor, 0.12f));
  // Nothing of it in view: the frame is sky.
  t->transform().SetLocalPosition({100, 0, 0});
  Draw();
  EXPECT_TRUE(ty::test::Near(At({0, -2}), sky));
}

TEST_F(TerrainTest, StateDumpShowsItsFields) {
  Terrain* t = Open("Dump", [](Terrain& tr) { tr.hills = {{6, 5, 1.2f}}; });
  ty::json d = ty::DumpObject(*t->gameObject());
  const ty::json* fields = nullptr;
  for (const auto& c : d["components"])
    if (c["type"] == "Terrain") fields = &c["fields"];
  ASSERT_NE(fields, nullptr);
  const ty::json& hills = (*fields)["hills"];
  ASSERT_EQ(hills.size(), 1u);
  EXPECT_EQ(hills[0]["x"], 6);
  EXPECT_EQ(hills[0]["width"], 5);
  EXPECT_NEAR(hills[0]["height"].get<float>(), 1.2f, 1e-6);
  EXPECT_EQ((*fields)["points"], ty::json::parse("[[-10, 0], [10, 0]]"));
  for (const char* f :
       {"step", "bottom", "grassWidth", "soilColor", "grassColor", "outlineColor", "sortingOrder"})
    EXPECT_TRUE(fields->contains(f)) << f;
}

TEST(TerrainScene, FileSetsHillsAndRefusesUnknownMembers) {
  ty::ResolveContext ctx;
  std::vector<TerrainHill> hills;
  ty::FieldCodec<std::vector<TerrainHill>>::Read(
      ty::json::parse(R"([{"x": 6, "width": 5, "height": 1.2}, {"x": -1}])"), hills, ctx);
  ASSERT_EQ(hills.size(), 2u);
  EXPECT_EQ(hills[0], (TerrainHill{6, 5, 1.2f}));
  EXPECT_EQ(hills[1], (TerrainHill{-1, 4, 1}));
  EXPECT_THROW(ty::FieldCodec<std::vector<TerrainHill>>::Read(
                   ty::json::parse(R"([{"x": 6, "wide": 5}])"), hills, ctx),
               ty::FieldError);
}

}  // namespace
