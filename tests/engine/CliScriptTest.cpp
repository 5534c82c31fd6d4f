#include <gtest/gtest.h>

#include "engine/automation/Script.h"
#include "engine/core/Time.h"
#include "engine/ui/Input.h"
#include "engine/ui/PointerHandler.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {

const std::string kFixtures = std::string(TRUCKYARD_SOURCE_DIR) + "/tests/fixtures";

struct PointerCall {
  std::string what;
  int64_t frame;
  int id;
  Vec2 at;
};

// Records the pointer events the UI hands to its object.
class ScriptTapRecorder : public Component, public PointerHandler {
  TY_COMPONENT(ScriptTapRecorder, Component)
 public:
  std::vector<PointerCall> calls;
  void OnPointerDown(const PointerEvent& e) override { Add("down", e); }
  void OnDrag(const PointerEvent& e) override { Add("drag", e); }
  void OnPointerUp(const PointerEvent& e) override { Add("up", e); }
  void OnPointerClick(const PointerEvent& e) override { Add("click", e); }

 private:
  void Add(const char* what, const PointerEvent& e) {
    calls.push_back({what, Time::frameCount, e.pointerId, e.position});
  }
};
TY_REGISTER(ScriptTapRecorder) {}

// Activates its target in one given frame.
class ScriptSwitch : public Component {
  TY_COMPONENT(ScriptSwitch, Component)
 public:
  Ref<GameObject> target;
  int atFrame = 0;
  void Update() override {
    if (Time::frameCount == atFrame && target) target->SetActive(true);
  }
};
TY_REGISTER(ScriptSwitch) {
  t.Field("target", &ScriptSwitch::target);
  t.Field("atFrame", &ScriptSwitch::atFrame);
}

class ScriptRunnerTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineConfig cfg;
    cfg.scenesDir = kFixtures + "/scenes";
    cfg.width = 1280;
    cfg.height = 720;
    StartEngine(cfg);
    std::string error;
    ASSERT_TRUE(engine->OpenScene("ScriptPad", &error)) << error;
  }
  Script Parse(const std::string& text) {
    Script s;
    std::string error;
    EXPECT_TRUE(Script::Parse(text, "test.txt", s, error)) << error;
    return s;
  }
};

TEST(ScriptParse, RejectsBadLinesWithTheirNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"# ok\nwait -1\n", "script t.txt:2: wait: S must be a number of seconds, got \"-1\""},
      {"frames 1.5\n", "script t.txt:1: frames: N must be a whole number, got \"1.5\""},
      {"press Btn x\n", "script t.txt:1: press: pointer ID must be a whole number, got \"x\""},
      {"release 1 2\n", "script t.txt:1: release takes [ID], got 2 arguments"},
      {"until-scene MainMenu\n", "script t.txt:1: until-scene takes NAME TIMEOUT, got 1 argument"},
      {"tap \"Play Btn\n", "script t.txt:1: unclosed quote"},
      {"\n\n  expect-active\n", "script t.txt:3: expect-active takes NAME, got 0 arguments"},
      {"move Stick a 1\n", "script t.txt:1: move: DX and DY must be numbers, got \"a\" \"1\""},
      {"Wait 1\n", "script t.txt:1: unknown command \"Wait\""},
  };
  for (const auto& [text, message] : cases) {
    Script s;
    std::string error;
    EXPECT_FALSE(Script::Parse(text, "t.txt", s, error)) << text;
    EXPECT_EQ(error, message);
  }
  Script ok;
  std::string error;
  ASSERT_TRUE(Script::Parse("  # note\r\ntap \"Play Btn\"\r\nkey Left 2\n", "t.txt", ok, error)) << error;
  ASSERT_EQ(ok.commands.size(), 2u);
  EXPECT_EQ(ok.commands[0].name, "Play Btn");
  EXPECT_EQ(ok.commands[0].line, 2);
  EXPECT_EQ(ok.commands[1].name, "Left");
  EXPECT_DOUBLE_EQ(ok.commands[1].number, 2);
}

TEST_F(ScriptRunnerTest, PointerAndKeyCommandsLandOnTheirFramesAndPoints) {
  ScriptRunner runner(*engine, Parse("tap PlayBtn\n"
                                     "press PlayBtn 3\n"
                                     "move PlayBtn 0.5 -0.5 3\n"
                                     "release 3\n"
                                     "key Escape 0.05\n"
                                     "tap Crate\n"));
  std::vector<std::vector<Input::PointerRecord>> events;
  std::vector<bool> escape;
  for (int i = 0; i < 20 && !runner.done(); ++i) {
    runner.Advance();
    if (runner.done()) break;
    engine->Frame();
    events.push_back(engine->input().frameEvents());
    escape.push_back(engine->input().KeyHeld("Escape"));
  }
  ASSERT_FALSE(runner.failed()) << runner.failure();
  ASSERT_EQ(events.size(), 11u);

  // The button: 200x100 reference units at (300, -200) from the centre, at 2/3 scale on 1280x720.
  const Vec2 button{640 + 200, 360 - 133.333f};
  const Vec2 dragged{button.x + 0.5f * 66.667f, button.y - 0.5f * 33.333f};
  auto expectEvent = [&](size_t frame, Input::PointerRecord::Kind kind, int id, Vec2 at, bool checkAt) {
    ASSERT_EQ(events[frame].size(), 1u) << "frame " << frame + 1;
    const auto& e = events[frame][0];
    EXPECT_EQ(e.kind, kind) << "frame " << frame + 1;
    EXPECT_EQ(e.id, id) << "frame " << frame + 1;
    if (checkAt) {
      EXPECT_NEAR(e.position.x, at.x, 0.01) << "frame " << frame + 1;
      EXPECT_NEAR(e.position.y, at.y, 0.01) << "frame " << frame + 1;
    }
  };
  using K = Input::PointerRecord;
  expectEvent(0, K::Down, 0, button, true);
  expectEvent(1, K::Up, 0, button, false);
  expectEvent(2, K::Down, 3, button, true);
  expectEvent(3, K::Move, 3, dragged, true);
  expectEvent(4, K::Up, 3, dragged, false);
  for (size_t f = 5; f < 9; ++f) EXPECT_TRUE(events[f].empty()) << "frame " << f + 1;
  EXPECT_EQ(escape, (std::vector<bool>{false, false, false, false, false, true, true, true, false, false, false}));
  // The crate at (-3, 2) with a camera of half-height 5 over 720 pixels.
  expectEvent(9, K::Down, 0, {640 - 3 * 72, 360 + 2 * 72}, true);
  expectEvent(10, K::Up, 0, {}, false);

  auto* rec = GameObject::Find("PlayBtn")->GetComponent<ScriptTapRecorder>();
  std::vector<std::string> seen;
  for (auto& c : rec->calls) seen.push_back(c.what + "@" + std::to_string(c.frame) + "#" + std::to_string(c.id));
  EXPECT_EQ(seen, (std::vector<std::string>{"down@1#0", "up@2#0", "click@2#0", "down@3#3", "drag@4#3", "up@5#3",
                                            "click@5#3"}));
}

TEST_F(ScriptRunnerTest, WaitsCountGameTimeAndFramesAndUntilStopsAtOnce) {
  ScriptRunner runner(*engine, Parse("wait 0.5\nframes 3\nuntil-active Late 5\nexpect-active Late\n"));
  std::vector<int> lines;  // the command about to run in each frame
  for (int i = 0; i < 200; ++i) {
    runner.Advance();
    if (runner.done() || runner.failed()) break;
    lines.push_back(runner.line());
    engine->Frame();
  }
  ASSERT_TRUE(runner.done()) << runner.failure();
  std::vector<int> expected(30, 1);
  expected.insert(expected.end(), 3, 2);
  expected.insert(expected.end(), 17, 3);  // Late turns active in frame 50
  EXPECT_EQ(lines, expected);
}

TEST_F(ScriptRunnerTest, FailuresNameTheLineAndWhatWasSeen) {
  const std::pair<const char*, const char*> cases[] = {
      {"frames 2\nuntil-active Late 0.1\n",
       "script test.txt:2: until-active Late 0.1: timed out after 0.1 s; \"Late\" exists but is inactive"},
      {"tap Late\n", "script test.txt:1: tap Late: the object \"Late\" is inactive"},
      {"expect-scene Menu\n", "script test.txt:1: expect-scene Menu: the open scene is \"ScriptPad\""},
      {"dump /no/such/dir/x.json\n", "script test.txt:1: dump /no/such/dir/x.json: cannot write /no/such/dir/x.json: ..."},
  };
  for (const auto& [text, message] : cases) {
    ScriptRunner runner(*engine, Parse(text));
    for (int i = 0; i < 100 && !runner.failed() && !runner.done(); ++i) {
      runner.Advance();
      engine->Frame();
    }
    ASSERT_TRUE(runner.failed()) << text;
    std::string m = message;
    if (m.ends_with("...")) {
      m.resize(m.size() - 3);
      EXPECT_EQ(runner.failure().substr(0, m.size()), m);
    } else {
      EXPECT_EQ(runner.failure(), m);
    }
  }
}

}  // namespace
}  // namespace ty
