// Scene buttons may pass one argument to the operation they name (a world
// button passes its number); the argument is checked when the scene loads.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "tests/support/TestEngine.h"

namespace {

// Records what each operation received. The starting values differ from what the tests pass, so a
// call that never arrived shows.
class Chooser : public ty::Component {
  TY_COMPONENT(Chooser, Component)
 public:
  void Pick(int n) { picked = n; }
  void Name(const std::string& s) { named = s; }
  void Plain() { ++plain; }
  int picked = -1, plain = 0;
  std::string named;
};

}  // namespace

// Gives the operations the names used in JSON. Their parameters set what an action may pass: a
// whole number, a text or nothing.
TY_REGISTER(Chooser) {
  t.Method("Pick", &Chooser::Pick);
  t.Method("Name", &Chooser::Name);
  t.Method("Plain", &Chooser::Plain);
}

namespace ty {
namespace {

class ButtonArgumentTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    OpenScene("Args", [](Scene& s) { s.CreateObject("Menu")->AddComponent<Chooser>(); });
    chooser = GameObject::Find("Menu")->GetComponent<Chooser>();
  }
  // Reads one action; returns the error text, empty when it reads.
  std::string Read(const char* text, UIAction& out) {
    ResolveContext ctx;
    // Target names are looked up in the open scene, so SetUp must have opened it before an action
    // is read.
    ctx.find = [this](const std::string& n) { return scene().FindByName(n, false); };
    try {
      // Only a FieldError becomes text; JSON that does not parse throws something else and fails
      // the test.
      FieldCodec<UIAction>::Read(json::parse(text), out, ctx);
    } catch (const FieldError& e) {
      return e.what();
    }
    return "";
  }
  Chooser* chooser = nullptr;
};

TEST_F(ButtonArgumentTest, PassesTheArgumentToTheOperation) {
  UIAction a, b, c;
  ASSERT_EQ(Read(R"({"target": "Menu", "method": "Pick", "argument": 2})", a), "");
  ASSERT_EQ(Read(R"({"target": "Menu", "method": "Name", "argument": "World2Level2"})", b), "");
  ASSERT_EQ(Read(R"({"target": "Menu", "method": "Plain"})", c), "");
  EXPECT_TRUE(a.Run());
  EXPECT_TRUE(b.Run());
  EXPECT_TRUE(c.Run());
  EXPECT_EQ(chooser->picked, 2);
  EXPECT_EQ(chooser->named, "World2Level2");
  // Exactly one call: reading the action must not run it too.
  EXPECT_EQ(chooser->plain, 1);
}

TEST_F(ButtonArgumentTest, RejectsArgumentsThatDoNotFit) {
  // A missing argument is refused like one of the wrong type, and 1.5 is not cut down to 1.
  struct Case {
    const char* action;
    const char* error;
  } cases[] = {
      {R"({"target": "Menu", "method": "Pick", "argument": "two"})", "Pick needs a whole number"},
      {R"({"target": "Menu", "method": "Pick", "argument": 1.5})", "Pick needs a whole number"},
      {R"({"target": "Menu", "method": "Pick"})", "Pick needs a whole number"},
      {R"({"target": "Menu", "method": "Name", "argument": 3})", "Name needs a text"},
      {R"({"target": "Menu", "method": "Plain", "argument": 1})", "Plain takes no argument"},
  };
  for (const Case& c : cases) {
    UIAction a;
    // Looks for a part of the message, so more text may surround it. An action that is accepted
    // returns an empty text and fails here.
    EXPECT_NE(Read(c.action, a).find(c.error), std::string::npos) << c.action;
  }
}

}  // namespace
}  // namespace ty
