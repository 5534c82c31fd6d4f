// Frames in which nothing changes do not lay the UI out again; a change of
// any kind after many such frames still shows in the very next frame, in
// what the layout writes into the objects and in the pixels.
#include <functional>

#include "engine/core/Tween.h"
#include "engine/render/Screen.h"
#include "tests/engine/UIFixture.h"

namespace ty::test {
namespace {

constexpr float kK = 2 / 3.f;  // 1280x720 shows the 1920x1080 canvas at 2/3
constexpr int kIdleFrames = 40;

// Makes a change from its Update, once, as level scripts do.
class IdleChanger : public Component {
  TY_COMPONENT(IdleChanger, Component)
 public:
  std::function<void()> change;
  void Update() override {
    if (change) change();
    change = nullptr;
  }
};
TY_REGISTER(IdleChanger) {}

// A 300x300 panel in the middle with a 30x30 red dot on its top right
// corner; a plain object holding a blue chip at the bottom left; a green
// lamp switched off; an empty label; a button.
struct Objects {
  GameObject *canvas, *panel, *dot, *holder, *chip, *lamp, *label, *button;
};

class UIIdleTest : public UITest {
 protected:
  Objects Open(const std::string& name) {
    OpenScene(name, [](Scene& s) {
      GameObject* canvas = MakeCanvas(s, "Canvas");
      canvas->AddComponent<IdleChanger>();
      GameObject* panel = MakeRect(s, "Panel", canvas,
                                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}});
      AddImage(panel, Color{0.5f, 0.5f, 0.5f});
      AddImage(MakeRect(s, "Dot", panel, {{1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {30, 30}}),
               Color{1, 0, 0});
      GameObject* holder = s.CreateObject("Holder", canvas);
      AddImage(MakeRect(s, "Chip", holder, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {130, 130}, {60, 60}}),
               Color{0, 0, 1});
      GameObject* lamp = MakeRect(
          s, "Lamp", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-400, 200}, {40, 40}});
      AddImage(lamp, Color{0, 1, 0});
      lamp->SetActive(false);
      UIBuild::AddLabel(
          MakeRect(s, "Label", canvas, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 60}, {600, 140}}), "",
          100, Color::White(), true);
      GameObject* button = MakeRect(
          s, "Btn", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-600, -200}, {120, 120}});
      AddImage(button);
      button->AddComponent<Button>();
    });
    Objects o{};
    for (auto [slot, n] : {std::pair{&o.canvas, "Canvas"},
                           {&o.panel, "Panel"},
                           {&o.dot, "Dot"},
                           {&o.holder, "Holder"},
                           {&o.chip, "Chip"},
                           {&o.lamp, "Lamp"},
                           {&o.label, "Label"},
                           {&o.button, "Btn"}}) {
      *slot = scene().FindByName(n, false);
      EXPECT_NE(*slot, nullptr) << n;
    }
    return o;
  }
  void Idle() {
    Draw();
    for (int i = 0; i < kIdleFrames; ++i) engine->Frame();
  }
  // Pixels of the last drawn frame inside a screen rectangle that are near white.
  int WhitePixelsIn(const Rect& r) {
    int n = 0;
    for (float y = r.y + 1; y < r.y + r.h - 1; y += 2)
      for (float x = r.x + 1; x < r.x + r.w - 1; x += 2) {
        Color c = PixelAt({x, y});
        n += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
      }
    return n;
  }
};

void ExpectPlacedAt(const GameObject& g, Vec2 screen) {
  // World positions of UI objects are the screen pixels of their pivots.
  const Vec3 p = g.transform().position();
  EXPECT_NEAR(p.x, screen.x, 0.01f) << g.name;
  EXPECT_NEAR(p.y, screen.y, 0.01f) << g.name;
}

bool IsColour(Color px, Color want) {
  return std::fabs(px.r - want.r) < 0.1f && std::fabs(px.g - want.g) < 0.1f &&
         std::fabs(px.b - want.b) < 0.1f;
}

TEST_F(UIIdleTest, ChangesAfterIdleFramesShowInTheirFrame) {
  const Color red{1, 0, 0}, blue{0, 0, 1}, green{0, 1, 0};
  const Vec2 dotAtStart{1110 * kK, 690 * kK}, chipAtStart{130 * kK, 130 * kK};
  auto rect = [](GameObject* g) { return g->GetComponent<RectTransform>(); };
  struct Case {
    const char* name;
    std::function<void(Objects&)> change;
    int frames;   // frames drawn after the change before looking
    bool pixels;  // the drawn frame shows the screen (not after a resize)
    GameObject* Objects::*moved;
    Vec2 at;       // where that object's pivot is then, in screen pixels
    Color colour;  // and the colour drawn there
  };
  const Case cases[] = {
      {"nothing", [](Objects&) {}, 1, true, &Objects::dot, dotAtStart, red},
      {"panel's anchored position set",
       [&](Objects& o) {
         rect(o.panel)->anchoredPosition = {-200, 0};
       },
       1,
       true,
       &Objects::dot,
       {910 * kK, 690 * kK},
       red},
      {"dot's anchors set",
       [&](Objects& o) {
         rect(o.dot)->anchorMin = rect(o.dot)->anchorMax = {0, 0};
       },
       1,
       true,
       &Objects::dot,
       {810 * kK, 390 * kK},
       red},
      {"panel resized",
       [&](Objects& o) {
         rect(o.panel)->sizeDelta = {600, 300};
       },
       1,
       true,
       &Objects::dot,
       {1260 * kK, 690 * kK},
       red},
      {"panel's pivot set",
       [&](Objects& o) {
         rect(o.panel)->pivot = {0, 0};
       },
       1,
       true,
       &Objects::dot,
       {1260 * kK, 840 * kK},
       red},
      {"panel moved by a position tween",
       [](Objects& o) {
         TweenLocalPosition(o.panel->transform(), {100, 0, 0}, 0.05f);
       },
       6,
       true,
       &Objects::dot,
       {1210 * kK, 690 * kK},
       red},
      // A plain object's children keep their place on the screen: their
      // local positions are written anew.
      {"plain holder moved",
       [](Objects& o) {
         o.holder->transform().SetLocalPosition({50, 20, 0});
       },
       1, true, &Objects::chip, chipAtStart, blue},
      {"lamp switched on",
       [](Objects& o) { o.lamp->SetActive(true); },
       1,
       true,
       &Objects::lamp,
       {560 * kK, 740 * kK},
       green},
      {"screen resized",
       [this](Objects&) { engine->screen().Resize(1920, 1080); },
       1,
       false,
       &Objects::dot,
       {1110, 690},
       red},
      {"canvas reference set",
       [](Objects& o) {
         o.canvas->GetComponent<Canvas>()->referenceResolution = {1280, 720};
       },
       1,
       true,
       &Objects::dot,
       {790, 510},
       red},
      {"canvas's transform moved by someone",
       [](Objects& o) {
         o.canvas->transform().SetLocalPosition({0, 0, 0});
       },
       1, true, &Objects::dot, dotAtStart, red},
  };
  for (const Case& c : cases)
    for (bool duringFrame : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (duringFrame ? ", from an Update" : ", between frames"));
      UseScreen(1280, 720);
      Objects o = Open(c.name);
      Idle();
      if (duringFrame)
        o.canvas->GetComponent<IdleChanger>()->change = [&] { c.change(o); };
      else
        c.change(o);
      for (int i = 0; i < c.frames; ++i) Draw();
      ExpectPlacedAt(*(o.*c.moved), c.at);
      if (c.pixels) {
        const Color px = PixelAt(c.at);
        EXPECT_TRUE(IsColour(px, c.colour)) << px.r << "," << px.g << "," << px.b;
      }
    }
}

TEST_F(UIIdleTest, ATweenedPositionBecomesTheAnchoredPositionAfterIdleFrames) {
  Objects o = Open("Tweened");
  Idle();
  TweenLocalPosition(o.panel->transform(), {100, -50, 0}, 0.05f);
  for (int i = 0; i < 6; ++i) engine->Frame();  // headless: laid out at each frame's start only
  auto* rt = o.panel->GetComponent<RectTransform>();
  EXPECT_NEAR(rt->anchoredPosition.x, 100, 1e-3);
  EXPECT_NEAR(rt->anchoredPosition.y, -50, 1e-3);
  // And it stays there when the anchored position is set back by a script.
  for (int i = 0; i < kIdleFrames; ++i) engine->Frame();
  rt->anchoredPosition = {0, 0};
  engine->Frame();
  ExpectPlacedAt(*o.dot, {1110 * kK, 690 * kK});
}

TEST_F(UIIdleTest, TextSetAfterIdleFramesIsDrawnInItsFrame) {
  Objects o = Open("Text");
  Idle();
  Rect r = ScreenRect("Label");
  EXPECT_EQ(WhitePixelsIn(r), 0);
  o.label->GetComponent<Text>()->text = "HELLO";
  Draw();
  EXPECT_GT(WhitePixelsIn(r), 20);
}

TEST_F(UIIdleTest, AButtonPressedAfterIdleFramesActsAndLooksPressedInThatFrame) {
  Objects o = Open("Press");
  auto* button = o.button->GetComponent<Button>();
  int downs = 0, clicks = 0;
  button->onPointerDown.AddListener([&] { ++downs; });
  button->onClick.AddListener([&] { ++clicks; });
  Idle();
  const Vec2 at = Center("Btn");
  EXPECT_TRUE(IsColour(PixelAt(at), Color::White()));
  input().InjectPointerDown(1, at);
  Draw();
  EXPECT_EQ(downs, 1);
  EXPECT_TRUE(button->isPressed());
  EXPECT_TRUE(IsColour(PixelAt(at), button->pressedColor));
  for (int i = 0; i < kIdleFrames; ++i) engine->Frame();
  input().InjectPointerUp(1, at);
  Draw();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(IsColour(PixelAt(at), Color::White()));
}

TEST_F(UIIdleTest, AButtonsLookFollowsItsFieldsAfterIdleFrames) {
  const Color teal{0, 0.5f, 0.5f, 1};
  struct Case {
    const char* what;
    void (*change)(Button&, Graphic& other);
    bool onOther;  // the look goes to the other graphic
    Color tint;
    float scale;
  };
  const Case cases[] = {
      {"nothing", [](Button&, Graphic&) {}, false, Color::White(), 1},
      {"normal colour set",
       [](Button& b, Graphic&) {
         b.normalColor = {0, 0.5f, 0.5f, 1};
       },
       false, teal, 1},
      {"switched to not usable", [](Button& b, Graphic&) { b.interactable = false; }, false,
       Button{}.disabledColor, 1},
      {"pointed at another graphic",
       [](Button& b, Graphic& other) { b.targetGraphic = Ref<Graphic>(&other); }, true,
       Color::White(), 1},
      {"held down",
       [](Button& b, Graphic&) {
         b.OnPointerDown({1, {}, {}, {}});
       },
       false, Button{}.pressedColor, Button{}.pressedScale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Objects o = Open(c.what);
    auto* button = o.button->GetComponent<Button>();
    auto* own = o.button->GetComponent<Graphic>();
    auto* other = o.dot->GetComponent<Graphic>();
    Idle();
    // Someone else left the looks otherwise; the button's own frame writes them back.
    own->SetStateTint(Color::Clear());
    other->SetStateTint(Color::Clear());
    o.button->GetComponent<RectTransform>()->displayScale = 0.5f;
    c.change(*button, *other);
    engine->Frame();
    EXPECT_EQ((c.onOther ? other : own)->stateTint(), c.tint);
    EXPECT_EQ(o.button->GetComponent<RectTransform>()->displayScale, c.scale);
  }
}

}  // namespace
}  // namespace ty::test
