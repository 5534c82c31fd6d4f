// Kept look-ups give what a fresh look-up gives, whatever happened to the
// scene between two reads.
#include "engine/core/StructureCache.h"

#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

class StructureCacheTest : public test::EngineTest {
 protected:
  // Two active objects of the same name, "First" before "Second".
  void OpenTwins() {
    OpenScene("Twins", [](Scene& s) {
      s.CreateObject("Target")->tag = "First";
      s.CreateObject("Target")->tag = "Second";
    });
  }
  static GameObject* Tagged(const char* tag) { return GameObject::FindWithTag(tag); }
};

TEST_F(StructureCacheTest, KeptNamesAnswerAsFindAfterEveryChange) {
  struct Case {
    const char* what;
    void (*change)();
    const char* expected;  // the tag of the object found; null: none
  };
  const Case cases[] = {
      {"nothing", [] {}, "First"},
      {"destroyed", [] { GameObject::Destroy(Tagged("First")); }, "Second"},
      {"renamed", [] { Tagged("First")->name = "Renamed"; }, "Second"},
      {"switched off", [] { Tagged("First")->SetActive(false); }, "Second"},
      {"both renamed",
       [] {
         Tagged("First")->name = "Renamed";
         Tagged("Second")->name = "Renamed";
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenTwins();
    FoundByName found;
    FoundObject one("Target");
    ASSERT_EQ(found.Find("Target"), Tagged("First"));
    ASSERT_EQ(one.Get(), Tagged("First"));
    c.change();
    engine->Frame();  // destroys take effect at the end of the frame
    GameObject* expected = c.expected ? Tagged(c.expected) : nullptr;
    EXPECT_EQ(found.Find("Target"), expected);
    EXPECT_EQ(one.Get(), expected);
    EXPECT_EQ(found.Find("Target"), GameObject::Find("Target"));
  }
}

TEST_F(StructureCacheTest, ARenameToTheSameLengthIsSeenAtEveryPlace) {
  // Names of every length around the word the comparison steps by, each
  // renamed at each of its places in turn.
  for (size_t length = 1; length <= 20; ++length) {
    for (size_t at = 0; at < length; ++at) {
      SCOPED_TRACE(testing::Message() << "length " << length << ", changed at " << at);
      const std::string name(length, 'n');
      GameObject* kept = nullptr;
      OpenScene("Names", [&](Scene& s) { kept = s.CreateObject(name); });
      FoundObject one(name);
      FoundByName found;
      ASSERT_EQ(one.Get(), kept);
      ASSERT_EQ(found.Find(name), kept);
      kept->name[at] = 'm';
      EXPECT_EQ(one.Get(), nullptr);
      EXPECT_EQ(found.Find(name), nullptr);
      kept->name[at] = 'n';
      EXPECT_EQ(one.Get(), kept);
    }
  }
}

TEST_F(StructureCacheTest, ANameThatFoundNothingIsLookedUpAgain) {
  OpenScene("Empty", [](Scene&) {});
  FoundByName found;
  EXPECT_EQ(found.Find("Late"), nullptr);
  // Named after it was made: the structure did not change, the answer did.
  GameObject* late = GameObject::Create("Other");
  EXPECT_EQ(found.Find("Late"), nullptr);
  late->name = "Late";
  EXPECT_EQ(found.Find("Late"), late);
}

TEST_F(StructureCacheTest, StructureCacheLooksUpAgainOnlyAfterAChange) {
  GameObject* g = nullptr;
  OpenScene("One", [&](Scene& s) { g = s.CreateObject("Holder"); });
  StructureCache<SpriteRenderer> sprite;
  int lookups = 0;
  auto get = [&] {
    return sprite.Get([&] {
      ++lookups;
      return g->GetComponent<SpriteRenderer>();
    });
  };
  EXPECT_EQ(get(), nullptr);
  EXPECT_EQ(get(), nullptr);
  EXPECT_EQ(lookups, 1);
  auto* added = g->AddComponent<SpriteRenderer>();
  EXPECT_EQ(get(), added);
  EXPECT_EQ(lookups, 2);
  GameObject::Destroy(added);
  engine->Frame();
  EXPECT_EQ(get(), nullptr);
}

}  // namespace
}  // namespace ty
