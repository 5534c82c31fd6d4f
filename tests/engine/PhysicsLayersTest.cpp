// Colliders refuse other layers: a shelf that holds some crates and lets
// others fall through, set from a scene file, and changes that take effect on
// crates already resting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine/PhysicsTestSupport.h"

namespace ty {
namespace {

using test::Get;

// One shelf per case, a crate above each, the floor under all of them.
struct Case {
  const char* name;
  int crateLayer, crateExclude;
  int shelfLayer, shelfExclude;
  bool held;
};
constexpr Case kCases[] = {
    {"NothingExcluded", 0, 0, 0, 0, true},
    {"ShelfRefusesTheCrate", 9, 0, 0, 1 << 9, false},
    {"ShelfRefusesAnotherLayer", 8, 0, 0, 1 << 9, true},
    {"CrateRefusesTheShelf", 9, 1 << 3, 3, 0, false},
    {"CrateRefusesAnotherLayer", 0, 1 << 8, 9, 0, true},
    {"TopLayer", 31, 0, 0, static_cast<int>(1u << 31), false},
};

std::string Yard() {
  std::string objects = R"({"name": "Floor", "position": [0, -0.5],
    "components": [{"type": "BoxCollider2D", "size": [80, 1]}]})";
  float x = 0;
  for (const Case& c : kCases) {
    const std::string at = std::to_string(x);
    objects += ",\n" + std::string(R"({"name": "Shelf)") + c.name + R"(", "layer": )" +
               std::to_string(c.shelfLayer) + R"(, "position": [)" + at +
               R"(, 2], "components": [{"type": "BoxCollider2D", "size": [2, 0.2], )" +
               R"("excludeLayers": )" + std::to_string(c.shelfExclude) + "}]}";
    objects += ",\n" + std::string(R"({"name": "Crate)") + c.name + R"(", "layer": )" +
               std::to_string(c.crateLayer) + R"(, "position": [)" + at +
               R"(, 3], "components": [{"type": "Rigidbody2D"}, )" +
               R"({"type": "BoxCollider2D", "size": [0.5, 0.5], "excludeLayers": )" +
               std::to_string(c.crateExclude) + "}]}";
    x += 4;
  }
  return "{\"objects\": [" + objects + "]}";
}

class PhysicsLayersTest : public test::PhysicsTest {
 protected:
  void SetUp() override {
    scenes = test::TempDir("physics-layers");
    std::ofstream(scenes + "/Layers.json") << Yard();
    EngineConfig cfg;
    cfg.scenesDir = scenes;
    StartEngine(cfg);
    std::string error;
    ASSERT_TRUE(engine->OpenScene("Layers", &error)) << error;
  }
  void TearDown() override {
    test::PhysicsTest::TearDown();
    std::filesystem::remove_all(scenes);
  }
  static bool OnShelf(const std::string& name) {
    return GameObject::Find("Crate" + name)->transform().position().y > 1.5f;
  }
  std::string scenes;
};

TEST_F(PhysicsLayersTest, ShelvesHoldOnlyTheLayersTheyMeet) {
  Steps(90);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OnShelf(c.name), c.held);
  }
}

TEST_F(PhysicsLayersTest, RestingCratesFallOnceTheyStopMeetingTheirShelf) {
  Steps(90);
  ASSERT_TRUE(OnShelf("NothingExcluded") && OnShelf("ShelfRefusesAnotherLayer"));
  // A setting on the shelf, and a crate moved onto a refused layer.
  Get<BoxCollider2D>("ShelfNothingExcluded")->excludeLayers = 1 << 0;
  GameObject::Find("CrateShelfRefusesAnotherLayer")->layer = 9;
  Steps(90);
  EXPECT_FALSE(OnShelf("NothingExcluded"));
  EXPECT_FALSE(OnShelf("ShelfRefusesAnotherLayer"));
  EXPECT_TRUE(OnShelf("CrateRefusesAnotherLayer")) << "the others stay where they are";
}

}  // namespace
}  // namespace ty
