/*
 * Checks automation scripts in two steps: Script::Parse turns text into commands or refuses it
 * with a file name and line, and a ScriptRunner plays the commands against a running engine. The
 * tests call Advance before each engine Frame, so Advance sets up the input of the coming frame
 * and judges what the last one left behind. Small components give the scripts something to press,
 * wait for and read. The expected frame numbers assume 60 frames per game second, so 0.5 s is 30
 * frames.
 */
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
    // Time::frameCount is read during delivery, so the entry holds the frame in which the UI
    // handled the input; the first frame is 1.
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
    // The frame has to match exactly, so the switch never catches up: if atFrame has passed before
    // the first Update, the target stays as it is. An unset target is skipped.
    if (Time::frameCount == atFrame && target) target->SetActive(true);
  }
};
TY_REGISTER(ScriptSwitch) {
  t.Field("target", &ScriptSwitch::target);
  t.Field("atFrame", &ScriptSwitch::atFrame);
}

struct ScriptGaugeLimits {
  float low = 0, high = 0;
};

}  // namespace
}  // namespace ty

// An explicit specialisation must stand in a namespace enclosing its template and before the first
// use that would instantiate it. So the unnamed namespace is closed above and reopened below,
// ahead of the registration of limits.
template <>
struct ty::StructFields<ty::ScriptGaugeLimits> {
  static constexpr bool kIsStruct = true;
  static void Apply(ty::ScriptGaugeLimits& l, auto&& fn) {
    fn("low", l.low);
    fn("high", l.high);
  }
};

namespace ty {
namespace {

// A value that climbs by `rate` each frame, next to fields of every shape.
class ScriptGauge : public Component {
  TY_COMPONENT(ScriptGauge, Component)
 public:
  float level = 0, rate = 0;
  bool on = true;
  std::string label = "ready";
  std::vector<Vec2> points{{0, 0}, {2.5f, -1}};
  ScriptGaugeLimits limits{1, 3};
  Ref<GameObject> target;
  void Update() override { level += rate; }
};
// Script paths such as ScriptGauge.level are looked up by these registered names. A member left
// out here would be refused by the parser, as lvl is in FieldCommands.
TY_REGISTER(ScriptGauge) {
  t.Field("level", &ScriptGauge::level);
  t.Field("rate", &ScriptGauge::rate);
  t.Field("on", &ScriptGauge::on);
  t.Field("label", &ScriptGauge::label);
  t.Field("points", &ScriptGauge::points);
  t.Field("limits", &ScriptGauge::limits);
  t.Field("target", &ScriptGauge::target);
}

class ScriptRunnerTest : public test::EngineTest {
 protected:
  void SetUp() override {
    // The pixel positions expected later are worked out for 1280x720, so the size is fixed here. A
    // failed ASSERT in SetUp keeps the test body from running without its scene.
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

// Each script text is refused with its message.
template <size_t N>
void ExpectParseErrors(const std::pair<const char*, const char*> (&cases)[N]) {
  for (const auto& [text, message] : cases) {
    Script s;
    std::string error;
    EXPECT_FALSE(Script::Parse(text, "t.txt", s, error)) << text;
    EXPECT_EQ(error, message);
  }
}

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
  ExpectParseErrors(cases);
  Script ok;
  std::string error;
  ASSERT_TRUE(Script::Parse("  # note\r\ntap \"Play Btn\"\r\nkey Left 2\n", "t.txt", ok, error)) << error;
  ASSERT_EQ(ok.commands.size(), 2u);
  EXPECT_EQ(ok.commands[0].name, "Play Btn");
  EXPECT_EQ(ok.commands[0].line, 2);
  EXPECT_EQ(ok.commands[1].name, "Left");
  EXPECT_DOUBLE_EQ(ok.commands[1].number, 2);
}

// Type and field names are checked against the registry while parsing, so a misspelt one is
// refused before a frame runs. Indexes and struct members are checked for form alone: points[x] is
// refused here, while points[5] and limits.mid parse and fail when they are read.
TEST(ScriptParse, FieldCommands) {
  const std::pair<const char*, const char*> bad[] = {
      {"until-field G ScriptGauge.level >= 1\n",
       "script t.txt:1: until-field takes NAME Type.field OP VALUE TIMEOUT, got 4 arguments"},
      {"expect-field G ScriptGauge.level\n", "script t.txt:1: expect-field takes NAME Type.field OP VALUE, got 2 arguments"},
      {"tap-field G ScriptGauge.label\n", "script t.txt:1: tap-field takes NAME Type.field PREFIX, got 2 arguments"},
      {"expect-field G ScriptGauge.level =< 1\n",
       "script t.txt:1: expect-field: OP must be one of == != < <= > >=, got \"=<\""},
      {"expect-field G ScriptGauge.label == ready\n",
       "script t.txt:1: expect-field: VALUE must be a number, true, false, null or \"text\", got \"ready\""},
      {"expect-field G ScriptGauge.points == [1,2]\n",
       "script t.txt:1: expect-field: VALUE must be a number, true, false, null or \"text\", got \"[1,2]\""},
      {"expect-field G ScriptGauge.label < \"a\"\n", "script t.txt:1: expect-field: < compares numbers only, got \"a\""},
      {"expect-field G ScriptGauge.on >= true\n", "script t.txt:1: expect-field: >= compares numbers only, got true"},
      {"expect-field G NoSuchType.level == 1\n", "script t.txt:1: expect-field: unknown component type \"NoSuchType\""},
      {"expect-field G ScriptGauge.lvl == 1\n", "script t.txt:1: expect-field: ScriptGauge has no field \"lvl\""},
      {"expect-field G Transform.pos == 1\n",
       "script t.txt:1: expect-field: Transform has no field \"pos\" (it has position, rotation, localPosition, "
       "localRotation, localScale, childCount)"},
      {"expect-field G ScriptGauge == 1\n", "script t.txt:1: expect-field: expected Type.field, got \"ScriptGauge\""},
      {"expect-field G ScriptGauge.points[x] == 1\n",
       "script t.txt:1: expect-field: expected [INDEX] at \"ScriptGauge.points[\""},
      {"expect-field G ScriptGauge.limits. == 1\n",
       "script t.txt:1: expect-field: expected a member name at \"ScriptGauge.limits.\""},
      {"until-field G ScriptGauge.level == 1 soon\n",
       "script t.txt:1: until-field: TIMEOUT must be a number of seconds, got \"soon\""},
      {"drag Stick 1\n", "script t.txt:1: drag takes NAME DX DY [ID], got 2 arguments"},
  };
  ExpectParseErrors(bad);

  Script ok;
  std::string error;
  ASSERT_TRUE(Script::Parse("drag Stick 0 1 2\n"
                            "until-field \"Main Camera\" Camera.orthographicSize <= 5.5 2\n"
                            "expect-field G ScriptGauge.label != \"two words\"\n"
                            "expect-field G ScriptGauge.points[1].y == -1\n"
                            "expect-field G ScriptGauge.target == null\n",
                            "t.txt", ok, error))
      << error;
  ASSERT_EQ(ok.commands.size(), 5u);
  EXPECT_EQ(ok.commands[0].op, ScriptCommand::Op::Move);
  EXPECT_EQ(ok.commands[0].pointer, 2);
  // A timed field command keeps its two numbers apart: value holds what the field is compared
  // with, 5.5, and number holds the timeout of 2 seconds.
  const ScriptCommand& until = ok.commands[1];
  EXPECT_EQ(until.name, "Main Camera");
  EXPECT_EQ(until.field.component, TypeRegistry::Get().Find("Camera"));
  EXPECT_EQ(until.compare, ScriptCommand::Compare::Le);
  EXPECT_EQ(until.value, json(5.5));
  EXPECT_DOUBLE_EQ(until.number, 2);
  EXPECT_EQ(ok.commands[2].value, json("two words"));  // quoted: text, never a number
  // The steps hold what follows the field name, so points[1].y gives index 1 and then member y,
  // without points itself.
  const auto& steps = ok.commands[3].field.steps;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].index, 1);
  EXPECT_EQ(steps[1].member, "y");
  EXPECT_TRUE(ok.commands[4].value.is_null());
}

TEST_F(ScriptRunnerTest, PointerAndKeyCommandsLandOnTheirFramesAndPoints) {
  // The commands take 2, 1, 1, 1, 4 and 2 frames, which makes the 11 checked below. A tap presses
  // in one frame and releases in the next; key Escape 0.05 holds for 3 frames and uses a fourth to
  // let go.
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
  // Offsets are in halves of the object's size. The button is about 133.33 by 66.67 pixels on
  // screen, so 0.5 and -0.5 move the pointer 33.33 right and 16.67 down, to (873.33, 210). Screen
  // y grows upwards.
  const Vec2 dragged{button.x + 0.5f * 66.667f, button.y - 0.5f * 33.333f};
  auto expectEvent = [&](size_t frame, Input::PointerRecord::Kind kind, int id, Vec2 at, bool checkAt) {
    // An ASSERT in a lambda leaves only the lambda. That protects the index below, and the test
    // goes on with the next frame.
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
  // Escape is held in frames 6 to 8, as 0.05 s times 60 is 3. It goes up in frame 9, which has to
  // pass before the next tap starts.
  EXPECT_EQ(escape, (std::vector<bool>{false, false, false, false, false, true, true, true, false, false, false}));
  // The crate at (-3, 2) with a camera of half-height 5 over 720 pixels.
  expectEvent(9, K::Down, 0, {640 - 3 * 72, 360 + 2 * 72}, true);
  expectEvent(10, K::Up, 0, {}, false);

  // The crate's tap is absent, since this recorder sits on the button. The move arrives as a drag
  // because pointer 3 is down, and the release still gives a click: at (873.33, 210) the pointer
  // is within the button's edges.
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
  // The wait takes 30 frames, the next command 3, and the until frames 34 to 50, which is 17.
  // expect-active adds no entry, because it runs in the same Advance that sees Late active, and
  // that ends the script.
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
  // The cases share one open scene, and its frames add up from case to case. Late must still be
  // inactive in the first two, which holds because all four together need about a dozen frames and
  // it turns active in frame 50.
  for (const auto& [text, message] : cases) {
    ScriptRunner runner(*engine, Parse(text));
    for (int i = 0; i < 100 && !runner.failed() && !runner.done(); ++i) {
      runner.Advance();
      engine->Frame();
    }
    ASSERT_TRUE(runner.failed()) << text;
    std::string m = message;
    // The dots stand for a reason that the test leaves open, so only the text before them is
    // compared.
    if (m.ends_with("...")) {
      m.resize(m.size() - 3);
      EXPECT_EQ(runner.failure().substr(0, m.size()), m);
    } else {
      EXPECT_EQ(runner.failure(), m);
    }
  }
}

class ScriptFieldTest : public test::EngineTest {
 protected:
  // A gauge (climbing 0.1 a frame) on a child at local x 3 of a parent at
  // x 1, and an inactive object with no gauge that a switch turns on in frame 5.
  void SetUp() override {
    test::EngineTest::SetUp();
    OpenScene("ScriptFields", [](Scene& s) {
      GameObject* parent = s.CreateObject("Parent");
      // Keeps world and local position apart: the gauge's world x is 1 + 3 = 4, while its local x
      // stays 3.
      parent->transform().SetLocalPosition({1, 0, 0});
      GameObject* gauge = s.CreateObject("Gauge", parent);
      gauge->transform().SetLocalPosition({3, 0, 0});
      gauge->AddComponent<ScriptGauge>()->rate = 0.1f;
      GameObject* late = s.CreateObject("Late");
      late->SetActive(false);
      auto* sw = s.CreateObject("Switch")->AddComponent<ScriptSwitch>();
      sw->target = late;
      // Counted from the frame count at the time this builder runs, not from zero, so frames run
      // earlier do not shift it.
      sw->atFrame = static_cast<int>(Time::frameCount) + 5;
    });
  }
};

struct FieldRun {
  const char* script;
  const char* failure;  // empty: the script runs through
  int frames;           // frames it took (checked when it runs through)
};

// Fields of GameObject can be read on an inactive object, but those of its Transform cannot:
// activeSelf of Late is answered at once, while an expect on its position fails and an until
// waits.
TEST_F(ScriptFieldTest, CommandsReadEveryKindOfFieldAndFailWithWhatTheySaw) {
  // The frame counts follow from the 0.1 step: level reaches 1 after 10 frames and first passes
  // 0.55 after 6, at 0.6. In the timeout at 3.1, one frame and then 0.5 s make 31 frames. The 0.2
  // s wait on Late is 12 frames, longer than the 5 until it is switched on, so its message is
  // about the missing gauge and not about being inactive.
  const FieldRun runs[] = {
      {"until-field Gauge ScriptGauge.level >= 1 5\n", "", 10},
      {"until-field Gauge ScriptGauge.level > 0.55 5\nexpect-field Gauge ScriptGauge.level < 0.65\n", "", 6},
      {"expect-field Gauge ScriptGauge.label == \"ready\"\n"
       "expect-field Gauge ScriptGauge.on != false\n"
       "expect-field Gauge ScriptGauge.points[1][0] == 2.5\n"
       "expect-field Gauge ScriptGauge.points[1].y <= -1\n"
       "expect-field Gauge ScriptGauge.limits.high == 3\n"
       "expect-field Gauge ScriptGauge.target == null\n"
       "expect-field Gauge Transform.position.x == 4\n"
       "expect-field Gauge Transform.localPosition.x == 3\n"
       "expect-field Gauge Transform.localScale.z == 1\n"
       "expect-field Late GameObject.activeSelf == false\n",
       "", 0},
      // An object that is not there yet is waited for.
      {"until-field Late Transform.position.y == 0 1\nexpect-field Late GameObject.activeInHierarchy == true\n", "", 5},
      {"frames 1\nuntil-field Gauge ScriptGauge.level >= 100 0.5\n",
       "script test.txt:2: until-field Gauge ScriptGauge.level >= 100 0.5: timed out after 0.5 s; "
       "ScriptGauge.level of \"Gauge\" is 3.1", 0},
      {"until-field Nobody Transform.position.x == 0 0.1\n",
       "script test.txt:1: until-field Nobody Transform.position.x == 0 0.1: timed out after 0.1 s; "
       "no object named \"Nobody\"", 0},
      {"until-field Late ScriptGauge.level == 0 0.2\n",
       "script test.txt:1: until-field Late ScriptGauge.level == 0 0.2: timed out after 0.2 s; \"Late\" has no ScriptGauge",
       0},
      {"until-field Gauge ScriptGauge.points[5][0] == 1 0.1\n",
       "script test.txt:1: until-field Gauge ScriptGauge.points[5][0] == 1 0.1: timed out after 0.1 s; "
       "ScriptGauge.points has 2 elements, so no ScriptGauge.points[5]", 0},
      {"expect-field Gauge ScriptGauge.label == \"done\"\n",
       "script test.txt:1: expect-field Gauge ScriptGauge.label == \"done\": ScriptGauge.label of \"Gauge\" is \"ready\"", 0},
      {"expect-field Late Transform.position.x == 0\n",
       "script test.txt:1: expect-field Late Transform.position.x == 0: \"Late\" exists but is inactive", 0},
      {"expect-field Gauge ScriptGauge.label > 1\n",
       "script test.txt:1: expect-field Gauge ScriptGauge.label > 1: ScriptGauge.label of \"Gauge\" is \"ready\", "
       "which does not compare with 1", 0},
      {"expect-field Gauge ScriptGauge.on == 1\n",
       "script test.txt:1: expect-field Gauge ScriptGauge.on == 1: ScriptGauge.on of \"Gauge\" is true, "
       "which does not compare with 1", 0},
      {"expect-field Gauge ScriptGauge.target < 1\n",
       "script test.txt:1: expect-field Gauge ScriptGauge.target < 1: ScriptGauge.target of \"Gauge\" is null, not a number",
       0},
      {"expect-field Gauge ScriptGauge.points == 1\n",
       "script test.txt:1: expect-field Gauge ScriptGauge.points == 1: ScriptGauge.points is a list: name one of its elements",
       0},
      {"expect-field Gauge ScriptGauge.label.x == 1\n",
       "script test.txt:1: expect-field Gauge ScriptGauge.label.x == 1: ScriptGauge.label is \"ready\", which has no .x", 0},
      // A path that can never be read fails at once, not at the timeout.
      {"until-field Gauge ScriptGauge.limits.mid == 1 5\n",
       "script test.txt:1: until-field Gauge ScriptGauge.limits.mid == 1 5: ScriptGauge.limits has no member \"mid\"", 0},
  };
  for (const FieldRun& run : runs) {
    SCOPED_TRACE(run.script);
    std::string error;
    // Opened anew for each run, so that level is back at 0 and Late is inactive. Otherwise the
    // frame counts would depend on the runs before.
    ASSERT_TRUE(engine->OpenScene("ScriptFields", &error)) << error;
    Script script;
    ASSERT_TRUE(Script::Parse(run.script, "test.txt", script, error)) << error;
    ScriptRunner runner(*engine, std::move(script));
    int frames = 0;
    // Counts completed frames, so a script of expects alone ends in the first Advance with 0. The
    // limit ends the loop if a script never finishes.
    for (; frames < 200; ++frames) {
      runner.Advance();
      if (runner.done() || runner.failed()) break;
      engine->Frame();
    }
    EXPECT_EQ(runner.failure(), run.failure);
    if (!*run.failure) {
      EXPECT_EQ(frames, run.frames);
    }
  }
}

}  // namespace
}  // namespace ty
