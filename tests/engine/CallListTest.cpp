// The per-frame calls go to the components that are live and started at the
// moment their turn comes, also when an earlier call in the same walk
// switched one on or off, moved it or made a new one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestEngine.h"

namespace ty {
namespace {

std::vector<std::string>* gHeard = nullptr;

// Notes each per-frame call it gets.
class Hearer : public Component {
  TY_COMPONENT(Hearer, Component)
 public:
  std::string label;
  void FixedUpdate() override { Note("Fixed"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("Late"); }

 private:
  void Note(const char* call) {
    if (gHeard) gHeard->push_back(label + "." + call);
  }
};
TY_REGISTER(Hearer) {}

// Does one thing to the scene from one per-frame call, once armed.
class Meddler : public Component {
  TY_COMPONENT(Meddler, Component)
 public:
  const char* phase = "";
  void (*act)() = nullptr;
  void FixedUpdate() override { Act("Fixed"); }
  void Update() override { Act("Update"); }
  void LateUpdate() override { Act("Late"); }

 private:
  void Act(const std::string& now) {
    if (act && now == phase) {
      auto fn = act;
      act = nullptr;
      fn();
    }
  }
};
TY_REGISTER(Meddler) {}

// The objects of the scene by name, hidden ones too (Find skips those).
std::vector<GameObject*> gObjects;
GameObject* Named(const char* name) {
  for (GameObject* g : gObjects)
    if (g->name == name) return g;
  return GameObject::Find(name);
}
Hearer* HearerOf(const char* name) {
  return Named(name)->GetComponent<Hearer>();
}

class CallListTest : public test::EngineTest {
 protected:
  void SetUp() override {
    gHeard = &heard;
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    gHeard = nullptr;
    gObjects.clear();
  }
  std::vector<std::string> heard;
};

TEST_F(CallListTest, ACallSeesWhatEarlierCallsOfTheSameWalkDid) {
  struct Case {
    const char* what;
    void (*before)();  // a frame ahead (a component switched off to be switched on again)
    void (*act)();     // from the meddler, which comes first in every list
    std::vector<std::string> expected;  // B and C in the phase acted in
  };
  const Case cases[] = {
      {"nothing", nullptr, [] {}, {"B", "C"}},
      {"switches B off", nullptr, [] { HearerOf("B")->SetEnabled(false); }, {"C"}},
      {"switches a started B on again",
       [] { HearerOf("B")->SetEnabled(false); },
       [] { HearerOf("B")->SetEnabled(true); },
       {"B", "C"}},
      {"hides B's object", nullptr, [] { Named("B")->SetActive(false); }, {"C"}},
      // Collected while hidden: its calls come from the next walk on.
      {"shows B's object again",
       [] { Named("B")->SetActive(false); },
       [] { Named("B")->SetActive(true); },
       {"C"}},
      {"destroys B at the frame's end",
       nullptr,
       [] { GameObject::Destroy(Named("B")); },
       {"B", "C"}},
      {"removes B's hearer", nullptr, [] { GameObject::Destroy(HearerOf("B")); }, {"B", "C"}},
      {"makes a new hearer, not started yet",
       nullptr,
       [] { GameObject::Create("D")->AddComponent<Hearer>()->label = "D"; },
       {"B", "C"}},
      {"moves C under B",
       nullptr,
       [] { Named("C")->transform().SetParent(&Named("B")->transform()); },
       {"B", "C"}},
  };
  for (const char* phase : {"Fixed", "Update", "Late"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(phase) + ": " + c.what);
      OpenScene("Walk", [](Scene& s) {
        gObjects = {s.CreateObject("A")};
        gObjects[0]->AddComponent<Meddler>();
        for (const char* name : {"B", "C"}) {
          gObjects.push_back(s.CreateObject(name));
          gObjects.back()->AddComponent<Hearer>()->label = name;
        }
      });
      engine->RunFrames(3);  // all started, a physics step behind them
      if (c.before) {
        c.before();
        engine->RunFrames(3);
      }
      auto* meddler = Named("A")->GetComponent<Meddler>();
      meddler->phase = phase;
      meddler->act = c.act;
      heard.clear();
      // Frames until the meddler acted in that phase (a frame may have no physics step).
      for (int i = 0; i < 3 && meddler->act; ++i) {
        heard.clear();
        engine->Frame();
      }
      ASSERT_EQ(meddler->act, nullptr);
      std::vector<std::string> got;
      for (const std::string& h : heard)
        if (h.size() > 2 && h.substr(2) == phase && (h[0] == 'B' || h[0] == 'C'))
          got.push_back(h.substr(0, 1));
      EXPECT_EQ(got, c.expected);
      // Made in a physics step, it starts before this frame's Update; else in the next frame.
      if (std::string(phase) != "Fixed") {
        for (const std::string& h : heard) EXPECT_NE(h.substr(0, 1), "D") << h;
      }
      // The next frame sees the change settled.
      heard.clear();
      engine->RunFrames(2);
      const bool dNow = Named("D") != nullptr;
      EXPECT_EQ(std::count(heard.begin(), heard.end(), std::string("D.Update")), dNow ? 2 : 0);
    }
  }
}

TEST_F(CallListTest, AComponentSwitchedOnBeforeItsStartGetsCallsOnlyOnceStarted) {
  OpenScene("Late", [](Scene& s) {
    gObjects = {s.CreateObject("A")};
    gObjects[0]->AddComponent<Meddler>();
    auto* b = s.CreateObject("B")->AddComponent<Hearer>();
    b->label = "B";
    b->SetEnabled(false);
  });
  engine->RunFrames(3);
  EXPECT_TRUE(heard.empty());
  auto* meddler = Named("A")->GetComponent<Meddler>();
  meddler->phase = "Update";
  meddler->act = [] { HearerOf("B")->SetEnabled(true); };
  heard.clear();
  engine->Frame();
  // Not started when its Update's turn came: LateUpdate waits for its Start too.
  EXPECT_TRUE(heard.empty());
  engine->Frame();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), std::string("B.Update")), 1);
}

}  // namespace
}  // namespace ty
