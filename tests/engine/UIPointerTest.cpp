// Hit tests, pointer capture, buttons and their actions, the modal layer.
#include "tests/engine/UIFixture.h"

namespace ty::test {
namespace {

// Injects presses, moves and releases at known spots on a 1280x720 screen, runs frames to have
// them handled, and checks which control received them. Most tests share one layout, a button with
// a label over it on the left and a recording pad on the right, and look at the click count, the
// pad's list of calls or the pointer's captor. The hit tests and handler lookups are asked
// directly, without running a frame.
constexpr float kK = 720.f / 1080.f;  // pixels per reference unit at 1280x720
// Takes an offset from the canvas centre in reference units, which is how the centre-anchored
// rects are placed, and returns the screen pixel. For example (-300, 0) gives (640 - 200, 360) =
// (440, 360).
Vec2 AtUnits(float x, float y) {
  return {640 + x * kK, 360 + y * kK};
}

class UIPointerTest : public UITest {
 protected:
  // A button on the left (with a text label child) and a drag pad on the right.
  void OpenControls() {
    // Opening the scene comes first, since the pointers kept below are looked up in it. A test
    // that opens the controls again gets new pointers and a new click listener, but the click
    // count is left as it was.
    OpenScene("Controls", [](Scene& s) {
      GameObject* canvas = MakeCanvas(s, "Canvas");
      GameObject* btn = MakeRect(s, "PlayBtn", canvas,
                                 {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-300, 0}, {200, 100}});
      AddImage(btn);
      btn->AddComponent<Button>();
      // The label covers the whole button, so a press at the button's centre meets the label first
      // and has to be passed up to the button.
      MakeRect(s, "Label", btn, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})
          ->AddComponent<Text>()
          ->text = "Play";
      GameObject* pad = MakeRect(s, "Pad", canvas,
                                 {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 0}, {300, 300}});
      AddImage(pad);
      pad->AddComponent<RecordingPad>();
      s.CreateObject("GameManager")->AddComponent<ClickCounter>();
    });
    button = scene().FindByName("PlayBtn", false)->GetComponent<Button>();
    pad = scene().FindByName("Pad", false)->GetComponent<RecordingPad>();
    button->onClick.AddListener([this] { ++clicks; });
  }
  // These helpers hand the event to the input; the tests then call Step for the frame in which it
  // is acted on. Several events may be given before one Step.
  void Down(int id, Vec2 p) { input().InjectPointerDown(id, p); }
  void Move(int id, Vec2 p) { input().InjectPointerMove(id, p); }
  void Up(int id, Vec2 p) { input().InjectPointerUp(id, p); }
  void Step() { engine->Frame(); }
  Vec2 buttonAt() { return AtUnits(-300, 0); }
  Vec2 padAt() { return AtUnits(300, 0); }
  // This is pixel (640, 626.7): still on the screen, but above the button, which reaches 50 units
  // up, and the pad, which reaches 150.
  Vec2 nowhere() { return AtUnits(0, 400); }

  Button* button = nullptr;
  RecordingPad* pad = nullptr;
  // Counts through the run-time listener added in OpenControls, so it stops rising once that
  // listener is removed.
  int clicks = 0;
};

TEST_F(UIPointerTest, TopMostRaycastTargetWinsAndModalCanvasBlocksTheRest) {
  OpenScene("Hits", [](Scene& s) {
    GameObject* high = MakeCanvas(s, "High", 5);  // made first, drawn last
    MakeRect(s, "Badge", high, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {150, 0}, {40, 40}})
        ->AddComponent<Image>();
    GameObject* low = MakeCanvas(s, "Low", 0);
    AddImage(
        MakeRect(s, "Under", low, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}}));
    AddImage(
        MakeRect(s, "Over", low, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}}));
    // Being the last visible sibling, this 300x300 image is drawn over both others. It would win
    // at the centre if it were not left out of hit tests.
    AddImage(
        MakeRect(s, "Ghost", low, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}}))
        ->raycastTarget = false;
    // This image and the one on the disabled canvas below cover the whole canvas. If an inactive
    // object or a disabled canvas still counted, the probes would return one of them.
    GameObject* hidden = MakeRect(s, "Hidden", low, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    AddImage(hidden);
    hidden->SetActive(false);
    GameObject* off = MakeCanvas(s, "Off", 50);
    AddImage(MakeRect(s, "OffCover", off, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
    off->GetComponent<Canvas>()->SetEnabled(false);
  });
  // Raycast returns null where nothing is hit, so that is turned into a name the probes can
  // compare with.
  auto hitName = [&](Vec2 units) {
    GameObject* g = ui().Raycast(AtUnits(units.x, units.y));
    return g ? g->name : std::string("(none)");
  };
  // The squares reach 100, 150 and 200 units from the centre for Over, Ghost and Under. So x = 120
  // is past Over but inside Ghost and Under, and x = 500 is outside them all. Badge spans 130 to
  // 170.
  const std::pair<Vec2, const char*> probes[] = {
      {{0, 0}, "Over"},      // the later sibling; the non-target on top is skipped
      {{120, 0}, "Under"},   // inside the non-target only
      {{150, 0}, "Badge"},   // the higher canvas, though made first
      {{500, 0}, "(none)"},  // nothing there
  };
  for (auto& [at, want] : probes) EXPECT_EQ(hitName(at), want) << at.x;

  // The modal canvas has the lowest order here, -10. It still shuts off the canvases above it, so
  // modality and not order decides.
  GameObject* dialog = MakeCanvas(scene(), "Dialog", -10, true);
  AddImage(MakeRect(scene(), "Shade", dialog,
                    {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-400, 0}, {100, 100}}));
  // The dialog is built after the scene has opened, so the test activates it by hand once its
  // children are in place.
  dialog->Activate();
  EXPECT_TRUE(ui().ModalShowing());
  EXPECT_EQ(hitName({0, 0}), "(none)");  // nothing beneath a modal canvas
  EXPECT_EQ(hitName({-400, 0}), "Shade");
  // Disabling the canvas component is enough to end the modal state; the object itself stays
  // active.
  dialog->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_FALSE(ui().ModalShowing());
  EXPECT_EQ(hitName({0, 0}), "Over");
}

TEST_F(UIPointerTest, ButtonClicksOnReleaseOverItByThePointerThatPressed) {
  // A Frame step gives no id or place, so those members are zero and null.
  struct Act {
    enum { Down, Move, Up, Frame } what;
    int id;
    const char* where;  // "button", "label", "pad", "nowhere"
  };
  struct Case {
    const char* name;
    std::vector<Act> steps;
    int clicks;
  };
  const Case cases[] = {
      {"tap", {{Act::Down, 1, "button"}, {Act::Frame}, {Act::Up, 1, "button"}, {Act::Frame}}, 1},
      {"down and up in one frame",
       {{Act::Down, 0, "button"}, {Act::Up, 0, "button"}, {Act::Frame}},
       1},
      {"on its label",
       {{Act::Down, 1, "label"}, {Act::Frame}, {Act::Up, 1, "label"}, {Act::Frame}},
       1},
      {"released outside",
       {{Act::Down, 1, "button"},
        {Act::Frame},
        {Act::Move, 1, "nowhere"},
        {Act::Up, 1, "nowhere"},
        {Act::Frame}},
       0},
      {"dragged off and back",
       {{Act::Down, 1, "button"},
        {Act::Frame},
        {Act::Move, 1, "nowhere"},
        {Act::Frame},
        {Act::Move, 1, "button"},
        {Act::Up, 1, "button"},
        {Act::Frame}},
       1},
      {"pressed elsewhere, released over it",
       {{Act::Down, 1, "nowhere"},
        {Act::Frame},
        {Act::Move, 1, "button"},
        {Act::Up, 1, "button"},
        {Act::Frame}},
       0},
      {"another finger released over it",
       {{Act::Down, 1, "button"},
        {Act::Down, 2, "nowhere"},
        {Act::Frame},
        {Act::Move, 2, "button"},
        {Act::Up, 2, "button"},
        {Act::Frame}},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The engine is started again before the controls are opened, so a finger still held at the
    // end of one case cannot affect the next. The count belongs to the fixture and has to be reset
    // by hand.
    StartEngine();
    clicks = 0;
    OpenControls();
    for (const auto& s : c.steps) {
      // Building a std::string from a null pointer is undefined, and Frame steps have a null
      // place.
      std::string w = s.where ? s.where : "";
      // The label point is 20 and 5 pixels off the button's centre, well inside its half size of
      // about 67 by 33 pixels. A name not listed here falls through to the empty spot.
      Vec2 p = w == "button"  ? buttonAt()
               : w == "label" ? buttonAt() + Vec2{20, 5}
               : w == "pad"   ? padAt()
                              : nowhere();
      switch (s.what) {
        case Act::Down:
          Down(s.id, p);
          break;
        case Act::Move:
          Move(s.id, p);
          break;
        case Act::Up:
          Up(s.id, p);
          break;
        case Act::Frame:
          Step();
          break;
      }
    }
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST_F(UIPointerTest, ButtonShowsItsPressedAndDisabledStates) {
  OpenControls();
  auto* img = button->GetComponent<Image>();
  auto* rt = button->GetComponent<RectTransform>();
  Rect before = ScreenRect("PlayBtn");
  Down(1, buttonAt());
  Step();
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(img->stateTint(), button->pressedColor);
  EXPECT_FLOAT_EQ(rt->displayScale, button->pressedScale);
  ExpectRectNear(ScreenRect("PlayBtn"), before);  // the shrink is for show; hits keep the full size
  // The finger is still down but has left the button, so the button drops its pressed look before
  // the release.
  Move(1, nowhere());
  Step();
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(img->stateTint(), button->normalColor);
  EXPECT_FLOAT_EQ(rt->displayScale, 1);
  // Finger 1 is lifted before the next part, which presses with the same id again.
  Up(1, nowhere());
  Step();

  button->interactable = false;
  Step();
  EXPECT_EQ(img->stateTint(), button->disabledColor);
  Down(1, buttonAt());
  // Press and release in one frame would count as a click on a usable button, so a count of 0
  // shows that the disabled state blocks it.
  Up(1, buttonAt());
  Step();
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(img->color, Color::White());  // tints never overwrite the colour
}

TEST_F(UIPointerTest, SceneActionsStayWhenRunTimeListenersAreRemoved) {
  OpenControls();
  auto* counter = scene().FindByName("GameManager", false)->GetComponent<ClickCounter>();
  const FieldInfo* onClick = button->Type().FindField("onClick");
  ASSERT_NE(onClick, nullptr);
  ResolveContext ctx;
  // Reading an action turns its target name into an object through this function, so it has to be
  // set before the read.
  ctx.find = [this](const std::string& n) { return scene().FindByName(n, false); };
  onClick->read(*button, json::parse(R"([{"target": "GameManager", "method": "Count"}])"), ctx);
  // Without the scene action the counts below would say nothing, so the test stops here if it was
  // not read.
  ASSERT_EQ(button->onClick.actions.size(), 1u);

  auto tap = [&] {
    Down(1, buttonAt());
    Up(1, buttonAt());
    Step();
  };
  tap();
  EXPECT_EQ(counter->clicks, 1);
  EXPECT_EQ(clicks, 1);
  // This takes away the fixture's listener but leaves the scene's action. The second tap therefore
  // raises the counter to 2 while clicks stays at 1.
  button->onClick.RemoveAllListeners();
  tap();
  EXPECT_EQ(counter->clicks, 2);
  EXPECT_EQ(clicks, 1);
  // Calling Press by name fires the scene action without a pointer, which takes the counter from 2
  // to 3.
  EXPECT_TRUE(button->CallMethod("Press"));  // what a scene action on a button would call
  EXPECT_EQ(counter->clicks, 3);

  // A copy keeps the scene's actions, not the run-time listeners.
  button->onClick.AddListener([] {});
  // The original now has one action and one run-time listener, so the copy's counts of 1 and 0
  // tell the two kinds apart.
  GameObject* copy = GameObject::Instantiate(button->gameObject());
  auto* copied = copy->GetComponent<Button>();
  EXPECT_EQ(copied->onClick.actions.size(), 1u);
  EXPECT_EQ(copied->onClick.listenerCount(), 0u);
  // Comparing what both buttons write back checks the contents of the copied action and not just
  // how many there are.
  EXPECT_EQ(onClick->write(*copied), onClick->write(*button));
}

TEST_F(UIPointerTest, BadSceneActionsAreLoadErrors) {
  OpenControls();
  const FieldInfo* onClick = button->Type().FindField("onClick");
  ResolveContext ctx;
  ctx.find = [this](const std::string& n) { return scene().FindByName(n, false); };
  // In order: a method the target lacks, a target that does not exist, a missing method, a
  // component that does not offer the method, and a key that is not known.
  const char* bad[] = {
      R"([{"target": "GameManager", "method": "NoSuchOp"}])",
      R"([{"target": "Nobody", "method": "Count"}])",
      R"([{"target": "GameManager"}])",
      R"([{"target": "GameManager", "method": "Count", "component": "Image"}])",
      R"([{"target": "GameManager", "method": "Count", "arg": 1}])",
  };
  for (const char* j : bad)
    EXPECT_THROW(onClick->read(*button, json::parse(j), ctx), FieldError) << j;
  // The component key is accepted when it names the class that has the method, so the failure with
  // Image above is not caused by the key itself.
  EXPECT_NO_THROW(onClick->read(
      *button,
      json::parse(R"([{"target": "GameManager", "method": "Count", "component": "ClickCounter"}])"),
      ctx));
}

TEST_F(UIPointerTest, TwoFingersAreCapturedByTwoControlsIndependently) {
  OpenControls();
  Down(1, padAt());
  Down(2, buttonAt());
  Step();
  EXPECT_EQ(ui().CapturedBy(1), pad);
  EXPECT_EQ(ui().CapturedBy(2), button);
  // Finger 1 drags far off the pad, right across the held button.
  Move(1, padAt() + Vec2{-100, 40});
  // The two moves are handled in separate frames, and the pad records one drag for each of them.
  Step();
  Move(1, buttonAt());
  Step();
  EXPECT_TRUE(button->isPressed());
  // The drags add up to the whole way from the pad to the button, 440 - 840 = -400 pixels, made of
  // -100 and then -300. The press position stays where the finger first went down.
  EXPECT_NEAR(pad->dragged.x, buttonAt().x - padAt().x, 1e-3);
  EXPECT_NEAR(pad->last.pressPosition.x, padAt().x, 1e-3);
  EXPECT_NEAR(pad->last.position.x, buttonAt().x, 1e-3);
  // Its release over the button belongs to the pad: no click.
  Up(1, buttonAt());
  Step();
  EXPECT_EQ(clicks, 0);
  // The release is at the place of the last move, so it adds no third drag before the up.
  EXPECT_EQ(pad->calls, (std::vector<std::string>{"down1", "drag1", "drag1", "up1"}));
  EXPECT_TRUE(button->isPressed());
  Up(2, buttonAt());
  Step();
  // Finger 2 kept its hold on the button while finger 1 passed over it, so its own release still
  // clicks, and the capture ends with it.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ui().CapturedBy(2), nullptr);
}

TEST_F(UIPointerTest, ModalCanvasTakesNewPressesButCapturedPointersStillRelease) {
  OpenControls();
  // Finger 1 takes the pad before the modal canvas exists. Its release further down has to reach
  // the pad all the same.
  Down(1, padAt());
  Step();
  GameObject* dialog = MakeCanvas(scene(), "Ad", 0, true);
  GameObject* close =
      MakeRect(scene(), "Close", dialog, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {120, 120}});
  AddImage(close);
  int closed = 0;
  close->AddComponent<Button>()->onClick.AddListener([&] { ++closed; });
  dialog->Activate();

  Down(2, buttonAt());
  // The dialog has nothing at this spot but is modal, so the press is held back from the button
  // and from the general pointer query too.
  Step();
  EXPECT_FALSE(Input::AnyPointerDown());  // the modal layer swallowed it
  EXPECT_FALSE(button->isPressed());
  Up(2, buttonAt());
  Up(1, padAt());
  Step();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(pad->calls.back(), "up1");  // released, but no click under the modal layer

  // The close button is 80 pixels square in the top right corner, so its centre is at (1240, 680).
  // Controls on the modal canvas itself still take presses.
  Vec2 closeAt = ScreenRect("Close").Center();
  Down(3, closeAt);
  Up(3, closeAt);
  Step();
  EXPECT_EQ(closed, 1);

  // With the dialog switched off the same finger and spot work again, so the modal layer leaves no
  // lasting block behind.
  dialog->SetActive(false);
  Down(2, buttonAt());
  Step();
  EXPECT_TRUE(Input::AnyPointerDown());
  Up(2, buttonAt());
  Step();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UIPointerTest, PressesBubbleToTheNearestHandlerAndSkipDisabledOnes) {
  OpenControls();
  // The label has no handler: its press goes to the button it sits on.
  GameObject* label = scene().FindByName("Label", false);
  EXPECT_EQ(ui().HandlerAt(ScreenRect("Label").Center()), button);
  // A disabled handler passes presses on to its parent's.
  auto* inner = label->AddComponent<RecordingPad>();
  EXPECT_EQ(ui().HandlerAt(ScreenRect("Label").Center()), inner);
  inner->SetEnabled(false);
  EXPECT_EQ(ui().HandlerAt(ScreenRect("Label").Center()), button);
  EXPECT_EQ(ui().HandlerAt(nowhere()), nullptr);
}

}  // namespace
}  // namespace ty::test
