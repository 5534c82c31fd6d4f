// Press and release actions of buttons (hold-to-move parts), and actions that
// find their component by type when they run.
#include <sstream>

#include "tests/engine/UIFixture.h"

namespace {

// Notes which of its operations ran, in order.
class HoldPart : public ty::Component {
  TY_COMPONENT(HoldPart, Component)
 public:
  // Names separated by single spaces, as in "down up click"; empty until something runs.
  std::string log;
  void Down() { Note("down"); }
  void Up() { Note("up"); }
  void Click() { Note("click"); }

 private:
  // The space goes only between entries, so the log can be compared directly with the expected
  // text of a case.
  void Note(const char* what) { log += log.empty() ? what : std::string(" ") + what; }
};

// Counts its calls, so a test can tell which of several candidates an action by type has reached.
class PingBase : public ty::Component {
  TY_COMPONENT(PingBase, Component)
 public:
  int pings = 0;
  void Ping() { ++pings; }
};

// Adds no operation of its own; it is there to be found where PingBase is asked for.
class PingDerived : public PingBase {
  TY_COMPONENT(PingDerived, PingBase)
};

}  // namespace

TY_REGISTER(HoldPart) {
  t.Method("Down", &HoldPart::Down);
  t.Method("Up", &HoldPart::Up);
  t.Method("Click", &HoldPart::Click);
}
TY_REGISTER(PingBase) {
  t.Method("Ping", &PingBase::Ping);
}
TY_REGISTER(PingDerived) {}

namespace ty::test {
namespace {

class ButtonHoldTest : public UITest {
 protected:
  // A button that works "Part" on press, release and click.
  void OpenHold() {
    OpenScene("Hold", [](Scene& s) {
      GameObject* canvas = MakeCanvas(s, "Canvas");
      GameObject* btn = MakeRect(s, "HoldBtn", canvas,
                                 {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}});
      AddImage(btn);
      btn->AddComponent<Button>();
      // A separate object from the button, so the log can still be read after the button is hidden
      // or destroyed.
      s.CreateObject("Part")->AddComponent<HoldPart>();
    });
    // Looked up afresh on each call, because every case of the first test starts a new engine and
    // the old pointers go with the old one.
    button = scene().FindByName("HoldBtn", false)->GetComponent<Button>();
    part = scene().FindByName("Part", false)->GetComponent<HoldPart>();
    rect = ScreenRect("HoldBtn");
    // Read only after the scene is open, since the target "Part" is looked up by name during the
    // read.
    for (auto [field, op] : {std::pair{"onPointerDown", "Down"}, std::pair{"onPointerUp", "Up"},
                             std::pair{"onClick", "Click"}})
      ReadField(field, json::array({{{"target", "Part"}, {"method", op}}}));
  }
  // Sets an action list through the button's reflected field, the way scene data would. The field
  // name must be a registered one, as the lookup result is used directly.
  void ReadField(const char* field, const json& value) {
    ResolveContext ctx;
    ctx.find = [this](const std::string& n) { return scene().FindByName(n, false); };
    button->Type().FindField(field)->read(*button, value, ctx);
  }
  // Runs one step of a case: "down 1 on", "move 1 off", "up 1 on", "frame",
  // "lock" (not interactable), "disable" (the component), "hide" (its
  // object), "destroy" (its object, at the end of the frame).
  void Run(const std::string& step) {
    // A verb on its own, such as "frame", leaves the id at 0 and the place empty; those steps use
    // neither.
    std::istringstream in(step);
    std::string verb, where;
    int id = 0;
    in >> verb >> id >> where;
    // "on" is the centre, and anything else lies two widths to its right. For a button 200 wide
    // the edge is 100 from the centre and the point 400.
    const Vec2 at = rect.Center() + Vec2{where == "on" ? 0 : rect.w * 2, 0};
    if (verb == "down")
      input().InjectPointerDown(id, at);
    else if (verb == "move")
      input().InjectPointerMove(id, at);
    else if (verb == "up")
      input().InjectPointerUp(id, at);
    else if (verb == "frame")
      engine->Frame();
    else if (verb == "lock")
      button->interactable = false;
    else if (verb == "disable")
      button->SetEnabled(false);
    else if (verb == "hide")
      button->gameObject()->SetActive(false);
    else if (verb == "destroy")
      GameObject::Destroy(button->gameObject());
    else
      FAIL() << "bad step " << step;
  }

  Button* button = nullptr;
  HoldPart* part = nullptr;
  Rect rect;
};

TEST_F(ButtonHoldTest, PressAndReleaseActionsRunInTheirFramesAndAlwaysLetGo) {
  struct Case {
    const char* name;
    std::vector<const char*> steps;  // "=" checks the log so far: "= down up"
  };
  // A click needs both press and release over the button. The release action is owed for every
  // press that ran, even if the button is locked, disabled, hidden or destroyed meanwhile, and it
  // runs once. Disabling and hiding let go at once, so their logs are checked without a frame
  // between; locking and destroying are checked after one.
  const Case cases[] = {
      {"tap", {"down 1 on", "frame", "= down", "up 1 on", "frame", "= down up click"}},
      {"press and release in one frame", {"down 0 on", "up 0 on", "frame", "= down up click"}},
      {"dragged off, released outside",
       {"down 1 on", "frame", "move 1 off", "frame", "= down", "up 1 off", "frame", "= down up"}},
      {"dragged off and back",
       {"down 1 on", "frame", "move 1 off", "frame", "move 1 on", "up 1 on", "frame",
        "= down up click"}},
      {"pressed elsewhere, released over it",
       {"down 1 off", "frame", "move 1 on", "up 1 on", "frame", "="}},
      {"two fingers: up when the last lets go",
       {"down 1 on", "frame", "down 2 on", "frame", "move 1 off", "up 1 off", "frame", "= down",
        "up 2 on", "frame", "= down up click"}},
      {"made not interactable while held",
       {"down 1 on", "frame", "lock", "frame", "= down up", "up 1 on", "frame", "= down up"}},
      {"switched off while held",
       {"down 1 on", "frame", "disable", "= down up", "up 1 on", "frame", "= down up"}},
      {"object hidden while held",
       {"down 1 on", "frame", "hide", "= down up", "up 1 on", "frame", "= down up"}},
      {"object destroyed while held",
       {"down 1 on", "frame", "destroy", "frame", "= down up", "up 1 on", "frame", "= down up"}},
      {"not interactable: nothing runs", {"lock", "frame", "down 1 on", "up 1 on", "frame", "="}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh engine for each case, as some leave the button locked, disabled or destroyed.
    StartEngine();
    OpenHold();
    for (const char* step : c.steps) {
      if (step[0] == '=') {
        // Drops the "=" and one space after it: "= down up" expects "down up", and a bare "="
        // expects that nothing has run.
        EXPECT_EQ(part->log, std::string(step + 1).erase(0, step[1] == ' ' ? 1 : 0)) << step;
        continue;
      }
      Run(step);
    }
  }
}

TEST_F(ButtonHoldTest, ASceneClosingUnderAHeldButtonRunsNoReleaseActions) {
  OpenHold();
  // By type, it would find nothing live in a closing scene and complain.
  scene().FindByName("Part", false)->SetActive(false);
  // Gives the action by type a live component while the scene is open, on an object that goes away
  // together with the button.
  scene().FindByName("Canvas", false)->AddComponent<HoldPart>();
  // Takes the place of the release action by name that OpenHold has set.
  ReadField("onPointerUp", json::parse(R"([{"component": "HoldPart", "method": "Up"}])"));
  Run("down 1 on");
  Run("frame");
  // Capturing starts after the press, so only lines from the scene change and the frame after it
  // count.
  LogCapture log;
  OpenScene("Empty", [](Scene& s) { s.CreateObject("Nothing"); });
  engine->Frame();
  // The first line is read only when the check fails, and then there is one.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
}

TEST_F(ButtonHoldTest, AnActionByTypeFindsTheFirstLiveComponentWhenItRuns) {
  OpenScene("Pings", [](Scene& s) {
    // The two that must be passed over are created first, so an action that simply took the first
    // match would ping the wrong one.
    s.CreateObject("Asleep")->AddComponent<PingBase>()->SetEnabled(false);
    GameObject* hidden = s.CreateObject("Hidden");
    hidden->AddComponent<PingDerived>();
    hidden->SetActive(false);
    s.CreateObject("Live")->AddComponent<PingDerived>();
  });
  UIAction a;
  // No lookup function is needed, because an action by type names no object.
  ResolveContext none;
  FieldCodec<UIAction>::Read(json::parse(R"({"component": "PingBase", "method": "Ping"})"), a,
                             none);
  // Writing gives back the same two entries, with no target added.
  EXPECT_EQ(FieldCodec<UIAction>::Write(a),
            json::parse(R"({"component": "PingBase", "method": "Ping"})"));

  auto pings = [&](const char* name) {
    return scene().FindByName(name, false)->GetComponent<PingBase>()->pings;
  };
  EXPECT_TRUE(a.Run());
  EXPECT_EQ(pings("Live"), 1);  // a subtype, past a disabled one and an inactive one
  EXPECT_EQ(pings("Asleep") + pings("Hidden"), 0);

  // Looked up at each run: a persistent one serves once the scene's has gone.
  scene().FindByName("Live", false)->SetActive(false);
  GameObject* kept = GameObject::Create("Kept");
  kept->AddComponent<PingBase>();
  GameObject::DontDestroyOnLoad(kept);
  // Live is inactive now, which leaves Kept as the only candidate. An action that remembered its
  // first find would ping Live again and leave Kept at 0.
  EXPECT_TRUE(a.Run());
  EXPECT_EQ(kept->GetComponent<PingBase>()->pings, 1);

  GameObject::Destroy(kept);
  // Kept goes only with the frame; without it the next Run would still find it.
  engine->Frame();
  LogCapture log;
  EXPECT_FALSE(a.Run());
  // Exactly one complaint for the failed run; the check also guards the access to the first entry
  // below.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].second.find("PingBase"), std::string::npos);
}

TEST_F(ButtonHoldTest, ActionsByTypeAreCheckedWhenTheSceneLoads) {
  // Each of these is refused while reading, before any component is looked for in a scene. In the
  // last one, a valid component does not excuse a target that is not a text.
  struct Case {
    const char* action;
    const char* error;
  } cases[] = {
      {R"({"method": "Ping"})", "needs a \"target\""},
      {R"({"component": "NoSuchType", "method": "Ping"})", "no component type NoSuchType"},
      {R"({"component": "PingDerived", "method": "Pong"})", "PingDerived has no operation Pong"},
      {R"({"component": "PingBase", "method": "Ping", "argument": 1})", "Ping takes no argument"},
      {R"({"target": 3, "component": "PingBase", "method": "Ping"})", "needs a \"target\""},
  };
  for (const Case& c : cases) {
    UIAction a;
    ResolveContext none;
    // Stays empty if the read succeeds, so an action that is wrongly accepted fails the check
    // below.
    std::string error;
    try {
      FieldCodec<UIAction>::Read(json::parse(c.action), a, none);
    } catch (const FieldError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << c.action << " -> " << error;
  }
}

}  // namespace
}  // namespace ty::test
