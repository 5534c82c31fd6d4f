/*
 * Drives joysticks with injected fingers and keys and checks the input vector, the knob, the two
 * stepped outputs and the analog queries. Two tables are crossed: kSticks holds the sign each
 * class writes for a direction, kGestures holds the direction each gesture should give, and Want
 * joins them, so a gesture is written once for the whole family. Input is injected first and an
 * engine frame run before its effect is read. The other tests build scenes of their own for what
 * the tables cannot hold: uneven backgrounds, missing images, several fingers at once, and a
 * reader that remembers where an output is.
 */
#include <set>
#include <string>
#include <vector>

#include "tests/controls/JoystickFixture.h"

namespace ty::test {
namespace {

// The value each drag direction writes, by class.
struct StickSigns {
  const char* type;
  const char* horizontal;  // the output fed by sideways drags
  float right, left;
  const char* vertical;
  float up, down;
};
// Neither the field name nor the direction settles the sign: a drag to the right writes -1 to
// jawDir on VirtualJoyStick but +1 to jawDir on World2Level1VirtualJoyStick. Each row has to be
// read from its own class.
const StickSigns kSticks[] = {
    {"VirtualJoyStick", "jawDir", -1, +1, "armDir", -1, +1},
    {"Virtual1JoyStick", "RodDir", +1, -1, "RopeDir", -1, +1},
    {"World1Level5VirtualJoyStick", "arm2Dir", +1, -1, "armDir", -1, +1},
    {"World2Level1VirtualJoyStick", "jawDir", +1, -1, "armDir", +1, -1},
    {"World2Level2VirtualJoyStick", "arm2Dir", +1, -1, "armDir", +1, -1},
    {"World2Level3VirtualJoyStick", "RodDir", +1, -1, "TowerRopeDir", -1, +1},
    {"World2Level4Virtual1JoyStick", "RodDir", +1, -1, "RopeDir", -1, +1},
    {"World2Level5Virtual5JoyStick", "ArmDirX", -1, +1, "ArmDirY", -1, +1},
    {"World3Level1Virtual5JoyStick", "ArmDirX", -1, +1, "ArmDirY", -1, +1},
    {"World3Level1Virtual5JoyStickFireTruck", "ArmDirX", +1, -1, "ArmDirY", +1, -1},
};

enum Side { Rest, Right, Left, Up, Down };

struct Step {
  enum Kind { Press, Move, Lift } kind;
  // 100 reaches the edge of the background, so {60, -30} gives the vector (0.6, -0.3).
  Vec2 local;  // from the stick's centre, in units of its 200 x 200 background
};

struct Gesture {
  const char* what;
  std::vector<Step> steps;
  Vec2 vector;  // inputVector's x and z
  // The knob travels 40 units for a full vector on this background, so 0.6 puts it at 24.
  Vec2 knob;
  // Directions, not numbers: Want turns them into the class's own values.
  Side horizontal, vertical;
  // These differ from the vector only where a held key fills a component that is exactly zero: {0,
  // -60} with Right held reads {1, -0.6}, while {10, 10} with Up held stays {0.1, 0.1}. Keys never
  // reach the stepped outputs.
  Vec2 axes;                  // Horizontal(), Vertical()
  const char* key = nullptr;  // held through the gesture
};

// The corner {100, 100} is the vector (1, 1), of length 1.414. Scaled back to length 1, each part
// is 0.7071.
constexpr float kD = 0.70710678f;  // a clamped diagonal
const Step::Kind P = Step::Press, M = Step::Move, L = Step::Lift;

// An output switches only beyond 0.2: a press at 20 rests, one at 21 acts. Inside that band it
// keeps its last value until release, so 60 then 10 still reads Right, while a fresh press at 10
// rests.
const std::vector<Gesture> kGestures = {
    {"press acts at once", {{P, {60, -30}}}, {0.6f, -0.3f}, {24, -12}, Right, Down, {0.6f, -0.3f}},
    {"press at the centre", {{P, {0, 0}}}, {0, 0}, {0, 0}, Rest, Rest, {0, 0}},
    {"corner clamped to the circle",
     {{P, {100, 100}}},
     {kD, kD},
     {40 * kD, 40 * kD},
     Right,
     Up,
     {kD, kD}},
    {"exactly on the threshold", {{P, {20, 0}}}, {0.2f, 0}, {8, 0}, Rest, Rest, {0.2f, 0}},
    {"just past it",
     {{P, {21, -21}}},
     {0.21f, -0.21f},
     {8.4f, -8.4f},
     Right,
     Down,
     {0.21f, -0.21f}},
    {"up only", {{P, {-10, 70}}}, {-0.1f, 0.7f}, {-4, 28}, Rest, Up, {-0.1f, 0.7f}},
    {"back into the band keeps the value",
     {{P, {60, 0}}, {M, {10, 0}}},
     {0.1f, 0},
     {4, 0},
     Right,
     Rest,
     {0.1f, 0}},
    {"across the band flips it",
     {{P, {60, 60}}, {M, {-60, -60}}},
     {-0.6f, -0.6f},
     {-24, -24},
     Left,
     Down,
     {-0.6f, -0.6f}},
    {"release rests", {{P, {60, 60}}, {L, {}}}, {0, 0}, {0, 0}, Rest, Rest, {0, 0}},
    {"release clears the latch",
     {{P, {60, 0}}, {L, {}}, {P, {10, 0}}},
     {0.1f, 0},
     {4, 0},
     Rest,
     Rest,
     {0.1f, 0}},
    {"far outside stays on the rim",
     {{P, {0, 0}}, {M, {1000, -1000}}},
     {kD, -kD},
     {40 * kD, -40 * kD},
     Right,
     Down,
     {kD, -kD}},
    {"straight out of the top", {{P, {-10, 0}}, {M, {0, 5000}}}, {0, 1}, {0, 40}, Rest, Up, {0, 1}},
    {"untouched reads the keys", {}, {0, 0}, {0, 0}, Rest, Rest, {-1, 0}, "Left"},
    {"touch wins over the keys, in the band too",
     {{P, {10, 10}}},
     {0.1f, 0.1f},
     {4, 4},
     Rest,
     Rest,
     {0.1f, 0.1f},
     "Up"},
    {"a zero component falls back alone",
     {{P, {0, -60}}},
     {0, -0.6f},
     {0, -24},
     Rest,
     Down,
     {1, -0.6f},
     "Right"},
};

// Left, for example, is +1 on VirtualJoyStick and -1 on Virtual1JoyStick.
float Want(const StickSigns& s, Side side) {
  switch (side) {
    case Right:
      return s.right;
    case Left:
      return s.left;
    case Up:
      return s.up;
    case Down:
      return s.down;
    case Rest:
      // Rest is 0 for every class, so the table has no column for it.
      break;
  }
  return 0;
}

float Field(const Joystick& j, const char* name) {
  const FieldInfo* f = j.Type().FindField(name);
  EXPECT_NE(f, nullptr) << name;
  // -99 is a value no row expects, so a missing field cannot pass for an output at rest.
  return f ? f->write(j).get<float>() : -99;
}

// Every class, every gesture: the vector, the knob, both outputs (read as the
// scene's fields) and the analog queries.
TEST_F(JoystickTest, EveryClassFollowsEveryGesture) {
  constexpr int kFinger = 1;
  for (const StickSigns& s : kSticks) {
    SCOPED_TRACE(s.type);
    // One scene serves all gestures of a class, so whatever a gesture leaves behind would reach
    // the next one.
    OpenScene("Stick", [&](Scene& sc) {
      // Placed off the screen's centre, at pixel (1260, 340), so a stick that ignored its own
      // position would fail.
      AddJoystick(sc, MakeCanvas(sc, "Canvas"), s.type, "Stick", {300, -200});
    });
    engine->Frame();
    auto* stick = scene().FindByName("Stick", false)->GetComponent<Joystick>();
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->Type().name, s.type);
    for (const Gesture& g : kGestures) {
      SCOPED_TRACE(g.what);
      // The key goes down before the finger, so a touch has to win over a key already held.
      if (g.key) input().InjectKey(g.key, true);
      for (const Step& st : g.steps) {
        const Vec2 at = AtStick({300, -200}, st.local);
        if (st.kind == P) input().InjectPointerDown(kFinger, at);
        if (st.kind == M) input().InjectPointerMove(kFinger, at);
        if (st.kind == L) input().InjectPointerUp(kFinger, at);
        // A frame after each step keeps the steps apart. The latch cases need the press at 60
        // acted on before the move to 10 arrives.
        engine->Frame();
      }
      // With no steps, the held key still needs a frame to be seen.
      if (g.steps.empty()) engine->Frame();
      EXPECT_NEAR(stick->inputVector.x, g.vector.x, 1e-5);
      // The stick works in x and z, so y stays exactly zero and the table's second number is
      // compared with z.
      EXPECT_EQ(stick->inputVector.y, 0);
      EXPECT_NEAR(stick->inputVector.z, g.vector.y, 1e-5);
      EXPECT_NEAR(KnobAt(*stick).x, g.knob.x, 1e-3);
      EXPECT_NEAR(KnobAt(*stick).y, g.knob.y, 1e-3);
      // The outputs are whole steps of -1, 0 or 1 and are compared exactly; the analog values get
      // a tolerance.
      EXPECT_EQ(Field(*stick, s.horizontal), Want(s, g.horizontal));
      EXPECT_EQ(Field(*stick, s.vertical), Want(s, g.vertical));
      EXPECT_NEAR(stick->Horizontal(), g.axes.x, 1e-5);
      EXPECT_NEAR(stick->Vertical(), g.axes.y, 1e-5);
      // Lift and let go of the key: back at rest for the next gesture.
      input().InjectPointerUp(kFinger, AtStick({300, -200}, {}));
      if (g.key) input().InjectKey(g.key, false);
      engine->Frame();
      // -1 means no finger holds the stick. The lift above is also sent after gestures that had
      // already lifted or never pressed, so a spare one must do no harm.
      EXPECT_EQ(stick->holder(), -1);
      EXPECT_EQ(Field(*stick, s.horizontal), 0);
      EXPECT_EQ(Field(*stick, s.vertical), 0);
      EXPECT_EQ(KnobAt(*stick), (Vec2{0, 0}));
    }
  }
}

// The table of classes above is the whole family, each with its two outputs
// registered (and found by name) in the order it declares them.
TEST_F(JoystickTest, EveryRowIsAStickWithTwoNamedOutputs) {
  // A class added to the family without a row in kSticks fails here, so the gesture test cannot
  // quietly skip it.
  ASSERT_EQ(Family<Joystick>::Rows().size(), std::size(kSticks));
  for (const StickSigns& s : kSticks) {
    SCOPED_TRACE(s.type);
    const JoystickRow* row = Family<Joystick>::Find(s.type);
    ASSERT_NE(row, nullptr);
    const TypeInfo* t = TypeRegistry::Get().Find(s.type);
    ASSERT_TRUE(t && t->create);
    for (const char* f :
         {"bgImag", "joyStickImg", "inputVector", row->first.name, row->second.name})
      EXPECT_NE(t->FindField(f), nullptr) << f;
    // Compared as sets because kSticks sorts the outputs by drag direction and the family row by
    // declaration. The order is checked separately below.
    EXPECT_EQ(std::set<std::string>({row->first.name, row->second.name}),
              std::set<std::string>({s.horizontal, s.vertical}));
    std::vector<std::string> order;
    t->ForEachField([&](const FieldInfo& f) {
      if (f.name == row->first.name || f.name == row->second.name) order.push_back(f.name);
    });
    EXPECT_EQ(order, (std::vector<std::string>{row->first.name, row->second.name}));
  }
  // Compared with an empty list rather than by size, so a failure prints the names.
  EXPECT_EQ(Family<Joystick>::Unlisted(), std::vector<std::string>{});
}

TEST_F(JoystickTest, KnobTravelFollowsEachSideOfTheBackground) {
  OpenScene("Wide", [](Scene& s) {
    AddJoystick(s, MakeCanvas(s, "Canvas"), "VirtualJoyStick", "Stick", {0, 0}, {300, 100});
  });
  engine->Frame();
  auto* stick = scene().FindByName("Stick", false)->GetComponent<Joystick>();
  // Half the width is 150 and half the height 50, so {75, 25} is 0.5 on both axes. The knob
  // travels a fifth of each side, 60 and 20, and half of that is 30 and 10.
  input().InjectPointerDown(1, AtStick({0, 0}, {75, 25}));  // half way to each edge
  engine->Frame();
  EXPECT_NEAR(stick->inputVector.x, 0.5f, 1e-5);
  EXPECT_NEAR(stick->inputVector.z, 0.5f, 1e-5);
  EXPECT_NEAR(KnobAt(*stick).x, 30, 1e-3);
  EXPECT_NEAR(KnobAt(*stick).y, 10, 1e-3);
  input().InjectPointerMove(1, AtStick({0, 0}, {150, 50}));  // the corner
  engine->Frame();
  // The corner is clamped as a vector first and scaled per side afterwards, which gives about 42.4
  // and 14.1.
  EXPECT_NEAR(KnobAt(*stick).x, 60 * kD, 1e-3);
  EXPECT_NEAR(KnobAt(*stick).y, 20 * kD, 1e-3);
}

// Images the scene names are kept; a stick without a knob still steers.
TEST_F(JoystickTest, ImagesFoundOrGivenAndAMissingKnobIsLogged) {
  // Has to exist before the scene opens, or the message about the missing knob could be logged
  // unheard.
  LogCapture log;
  OpenScene("Bare", [](Scene& s) {
    GameObject* canvas = MakeCanvas(s, "Canvas");
    Joystick* named = AddJoystick(s, canvas, "VirtualJoyStick", "Named", {-400, 0});
    GameObject* other = MakeRect(s, "OtherKnob", named->gameObject(), {});
    // AddJoystick has already made "NamedKnob" as the first child. Naming the second one shows
    // that a given image wins over the one the stick would find.
    named->joyStickImg = Ref<Image>(AddImage(other));
    // Built by hand, because AddJoystick would give it a knob.
    GameObject* bare = MakeRect(s, "Bare", canvas,
                                {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 0}, {200, 200}});
    AddImage(bare);
    bare->AddComponent(*TypeRegistry::Get().Find("VirtualJoyStick"));
  });
  engine->Frame();
  auto* named = scene().FindByName("Named", false)->GetComponent<Joystick>();
  // The scene never set this one: the stick took the Image on its own object.
  EXPECT_EQ(named->bgImag.get(), named->GetComponent<Image>());
  EXPECT_EQ(named->joyStickImg->gameObject()->name, "OtherKnob");
  EXPECT_TRUE(log.Contains("\"Bare\" has no knob image"));
  auto* bare = scene().FindByName("Bare", false)->GetComponent<Joystick>();
  input().InjectPointerDown(1, AtStick({400, 0}, {-60, 0}));
  engine->Frame();
  // A drag to the left is +1 on this class, knob or no knob.
  EXPECT_EQ(*bare->FindOutput("jawDir"), 1);
  // An output that belongs to other classes gives null, so callers must check before reading
  // through the pointer.
  EXPECT_EQ(bare->FindOutput("RopeDir"), nullptr);
}

// Off every canvas a point has no place in the background: nothing changes.
TEST_F(JoystickTest, PointThatCannotBeConvertedIsIgnored) {
  OpenScene("Loose", [](Scene& s) {
    GameObject* g = s.CreateObject("Stick");
    g->AddComponent<RectTransform>();
    AddImage(g);
    g->AddComponent(*TypeRegistry::Get().Find("World2Level1VirtualJoyStick"));
  });
  engine->Frame();
  auto* stick = scene().FindByName("Stick", false)->GetComponent<Joystick>();
  // Called directly, without a pointer. A drag to the right writes +1 on this class, so the 0
  // below shows that the point was dropped.
  stick->DragTo({5000, 5000});
  EXPECT_EQ(stick->inputVector.x, 0);
  EXPECT_EQ(*stick->FindOutput("jawDir"), 0);
}

// ---- Several fingers ----------------------------------------------------------

class JoystickFingersTest : public JoystickTest {
 protected:
  // Offsets from the screen's centre, far enough apart that no press lands on two controls: the
  // sticks cover x from 200 to 400 and from 600 to 800. Being static constants, they can be used
  // in the scene lambda, which captures nothing.
  static constexpr Vec2 kGas{-700, -300}, kA{300, -250}, kB{700, -250};
  void SetUp() override {
    JoystickTest::SetUp();
    OpenScene("Panel", [](Scene& s) {
      GameObject* canvas = MakeCanvas(s, "Canvas");
      GameObject* gas = MakeRect(s, "GasBtn", canvas,
                                 {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, kGas, {160, 160}});
      AddImage(gas);
      gas->AddComponent<Button>();
      AddJoystick(s, canvas, "VirtualJoyStick", "StickA", kA);
      AddJoystick(s, canvas, "World2Level1VirtualJoyStick", "StickB", kB);
    });
    gas = scene().FindByName("GasBtn", false)->GetComponent<Button>();
    // Counting both events shows a button that was let go and pressed again between two checks,
    // which isPressed() alone would miss.
    gas->onPointerDown.AddListener([this] { ++gasDowns; });
    gas->onPointerUp.AddListener([this] { ++gasUps; });
    a = scene().FindByName("StickA", false)->GetComponent<Joystick>();
    b = scene().FindByName("StickB", false)->GetComponent<Joystick>();
    engine->Frame();
  }
  void Down(int id, Vec2 at) { input().InjectPointerDown(id, at); }
  void Move(int id, Vec2 at) { input().InjectPointerMove(id, at); }
  void Up(int id) { input().InjectPointerUp(id); }
  void Frame() { engine->Frame(); }

  Button* gas = nullptr;
  Joystick *a = nullptr, *b = nullptr;
  int gasDowns = 0, gasUps = 0;
};

TEST_F(JoystickFingersTest, GasHeldWhileTheStickIsDragged) {
  Down(1, AtStick(kGas, {}));
  // Both fingers land in the same frame, and each has to find its own control.
  Down(2, AtStick(kA, {60, 0}));
  Frame();
  EXPECT_TRUE(gas->isPressed());
  EXPECT_EQ(a->holder(), 2);
  EXPECT_EQ(*a->FindOutput("jawDir"), -1);
  Move(2, AtStick(kA, {60, 60}));
  Move(1, AtStick(kGas, {20, 20}));  // the gas finger wobbles on its button
  Frame();
  EXPECT_EQ(*a->FindOutput("armDir"), -1);
  EXPECT_NEAR(a->inputVector.x, 0.6f, 1e-5);
  EXPECT_TRUE(gas->isPressed());
  // Lifting the stick's finger must end only the stick's drag, so the gas is checked again before
  // its own finger goes up.
  Up(2);
  Frame();
  EXPECT_EQ(*a->FindOutput("jawDir"), 0);
  EXPECT_TRUE(gas->isPressed());
  EXPECT_EQ(gasUps, 0);
  Up(1);
  Frame();
  EXPECT_EQ(gasDowns, 1);
  EXPECT_EQ(gasUps, 1);
}

TEST_F(JoystickFingersTest, TwoSticksHeldAtOnce) {
  Down(1, AtStick(kA, {60, 0}));
  Down(2, AtStick(kB, {0, 60}));
  Frame();
  // Both classes call their outputs jawDir and armDir, so this also shows that each stick keeps
  // its own values: right on A is -1, up on B is +1.
  EXPECT_EQ(*a->FindOutput("jawDir"), -1);
  EXPECT_EQ(*a->FindOutput("armDir"), 0);
  EXPECT_EQ(*b->FindOutput("armDir"), 1);
  EXPECT_EQ(*b->FindOutput("jawDir"), 0);
  Move(1, AtStick(kA, {-60, 0}));
  Frame();
  EXPECT_EQ(*a->FindOutput("jawDir"), 1);
  EXPECT_NEAR(b->inputVector.z, 0.6f, 1e-5);
  Up(2);
  Frame();
  EXPECT_EQ(*b->FindOutput("armDir"), 0);
  // A's finger did not move in this frame. Its output holds without new events and is not cleared
  // along with B's.
  EXPECT_EQ(*a->FindOutput("jawDir"), 1);
  EXPECT_EQ(a->holder(), 1);
}

TEST_F(JoystickFingersTest, StrayFingersNeverMoveAHeldKnob) {
  Down(1, AtStick(kA, {60, 0}));
  Frame();
  // A finger pressed on nothing, then dragged across the stick.
  Down(2, AtStick({0, 300}, {}));
  Frame();
  Move(2, AtStick(kA, {-60, -60}));
  Frame();
  // A finger pressed on the stick itself while it is held.
  Down(3, AtStick(kA, {0, 80}));
  Frame();
  // If this finger were obeyed, the vector would turn to -0.8 and jawDir to +1.
  Move(3, AtStick(kA, {-80, 0}));
  Frame();
  // Lifting the stray fingers must not release the stick either: only the holder's lift does, as
  // the end of the test shows.
  Up(3);
  Up(2);
  Frame();
  EXPECT_EQ(a->holder(), 1);
  EXPECT_NEAR(a->inputVector.x, 0.6f, 1e-5);
  EXPECT_EQ(a->inputVector.z, 0);
  // Still the first finger's place: 0.6 of the 40 units of travel.
  EXPECT_NEAR(KnobAt(*a).x, 24, 1e-3);
  EXPECT_EQ(*a->FindOutput("jawDir"), -1);
  EXPECT_EQ(*a->FindOutput("armDir"), 0);
  Up(1);
  Frame();
  EXPECT_EQ(*a->FindOutput("jawDir"), 0);
}

TEST_F(JoystickFingersTest, HidingAHeldStickLetsGo) {
  Down(1, AtStick(kA, {60, 60}));
  Frame();
  a->gameObject()->SetActive(false);
  // Read with no frame in between: hiding the stick clears it at once, so a machine part cannot go
  // on moving from a hidden control.
  EXPECT_EQ(*a->FindOutput("armDir"), 0);
  EXPECT_EQ(*a->FindOutput("jawDir"), 0);
  EXPECT_EQ(a->holder(), -1);
  a->gameObject()->SetActive(true);
  // Finger 1 was never lifted. The stick has forgotten it, so a new finger can take hold.
  Down(2, AtStick(kA, {-60, 0}));
  Frame();
  EXPECT_EQ(a->holder(), 2);
  EXPECT_EQ(*a->FindOutput("jawDir"), 1);
}

// A part keeps where its output is; a stick swapped for another, of the same
// class or not, or gone, is read afresh.
TEST_F(JoystickTest, KeptOutputFollowsTheStickItIsGiven) {
  Joystick *a = nullptr, *b = nullptr, *other = nullptr;
  OpenScene("Sticks", [&](Scene& s) {
    GameObject* canvas = MakeCanvas(s, "Canvas");
    a = AddJoystick(s, canvas, "VirtualJoyStick", "A", {-400, 0});
    b = AddJoystick(s, canvas, "VirtualJoyStick", "B", {0, 0});
    other = AddJoystick(s, canvas, "Virtual1JoyStick", "Other", {400, 0});
  });
  // Set by hand, with no finger involved. A and B get different values so that reading the wrong
  // stick shows.
  a->firstOutput = 1;
  b->firstOutput = -1;
  other->firstOutput = 1;
  // One reader is used for the whole test, since what it remembers from the read before is the
  // point.
  JoystickOutput out;
  Ref<Joystick> stick(a);
  EXPECT_EQ(out.Read(stick, "VirtualJoyStick", "armDir"), 1);
  a->firstOutput = 0;  // read where it stands, not kept as a value
  EXPECT_EQ(out.Read(stick, "VirtualJoyStick", "armDir"), 0);
  EXPECT_EQ(out.Read(stick, "VirtualJoyStick", "jawDir"), a->secondOutput);
  // Same class as A, so remembering the place by class name alone would still return A's 0.
  stick = Ref<Joystick>(b);
  EXPECT_EQ(out.Read(stick, "VirtualJoyStick", "armDir"), -1);
  stick = Ref<Joystick>(other);  // another class: not this part's stick
  // This stick's first output is 1, so the 0 can only come from the class not matching.
  EXPECT_EQ(out.Read(stick, "VirtualJoyStick", "armDir"), 0);
  stick = Ref<Joystick>(b);
  EXPECT_EQ(out.Read(stick, "VirtualJoyStick", "armDir"), -1);
  GameObject::Destroy(b->gameObject());
  engine->Frame();
  // B last read as -1. The 0 shows that the remembered place is no longer read once its stick is
  // gone.
  EXPECT_EQ(out.Read(stick, "VirtualJoyStick", "armDir"), 0);
}

}  // namespace
}  // namespace ty::test
