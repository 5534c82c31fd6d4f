// Layout: anchors, pivots, canvas scaling, offsets, scale about the pivot,
// local point conversion and the Transform the layout writes.
#include <functional>

#include "engine/render/Screen.h"
#include "tests/engine/UIFixture.h"

namespace ty::test {
namespace {

// Opens small scenes holding one canvas and a few rects, then compares where they land with
// numbers worked out by hand. Positions are given in canvas units, 1080 to the screen height, and
// mostly checked in screen pixels, so on a 1280x720 screen the expectations carry a factor of 2/3.
// Some tests ask for a rect straight after a change, while those that read the Transform or the
// drawn pixels first run a frame, because the layout writes those during a frame. Later tests feed
// the same properties through the scene field readers and make changes from inside an Update.
struct LayoutCase {
  const char* name;
  int screenW, screenH;
  // The braces hold anchorMin, anchorMax, pivot, anchored position and size delta, in canvas
  // units. The wanted rect below is in pixels with its origin at the bottom left of the screen.
  RectSpec form;
  Rect want;  // screen pixels
};

class UILayoutTest : public UITest {};

TEST_F(UILayoutTest, AnchorsAndPivotsPlaceRectsOnScaledCanvases) {
  const float k = 720.f / 1080.f;  // 1280x720 shows the reference canvas at 2/3
  // Where the anchors span the parent, the last pair is added to the parent's size: 1920 - 100 =
  // 1820 wide and 1080 - 50 = 1030 high, centred, which leaves margins of 50 and 25. Where both
  // anchors meet in one point, that pair is the size itself, and the pivot is put at the anchor
  // plus the offset: for the top-right corner the right edge is 1920 - 20 = 1900, so x starts at
  // 1900 - 200 = 1700.
  const LayoutCase cases[] = {
      {"stretched with margins",
       1920,
       1080,
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -50}},
       {50, 25, 1820, 1030}},
      {"stretched with margins",
       1280,
       720,
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -50}},
       {50 * k, 25 * k, 1820 * k, 1030 * k}},
      {"top-right corner",
       1920,
       1080,
       {{1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100}},
       {1700, 950, 200, 100}},
      {"top-right corner",
       1280,
       720,
       {{1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100}},
       {1700 * k, 950 * k, 200 * k, 100 * k}},
      // A wider screen widens the canvas; height still matches.
      {"top-right corner",
       2400,
       1080,
       {{1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100}},
       {2180, 950, 200, 100}},
      {"bottom-left corner",
       1280,
       720,
       {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 60}},
       {10 * k, 20 * k, 50 * k, 60 * k}},
      {"centred and moved",
       1920,
       1080,
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {300, 200}},
       {910, 390, 300, 200}},
      {"centred, pivot at top",
       1280,
       720,
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}, {0, 0}, {300, 200}},
       {(960 - 150) * k, (540 - 200) * k, 300 * k, 200 * k}},
      {"bottom strip",
       1920,
       1080,
       {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 120}},
       {0, 10, 1920, 120}},
  };
  for (const auto& c : cases) {
    // Several cases share a name and differ in screen size alone, so the size is part of the
    // trace.
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.screenW) + "x" +
                 std::to_string(c.screenH));
    // The screen size is set before the scene opens, and each case opens a scene of its own, so no
    // rect carries over from the case before.
    UseScreen(c.screenW, c.screenH);
    OpenScene("Layout", [&](Scene& s) { MakeRect(s, "Box", MakeCanvas(s, "Canvas"), c.form); });
    ExpectRectNear(ScreenRect("Box"), c.want);
    auto* rt = scene().FindByName("Box", false)->GetComponent<RectTransform>();
    // The local rect is in canvas units and measured from the pivot, so a box 200 wide with pivot
    // x 1 starts at -200. Multiplying its width by the canvas scale gives the pixels: 200 * 2/3 is
    // about 133.3.
    Rect local = rt->rect();
    Canvas* canvas = rt->canvas();
    ASSERT_NE(canvas, nullptr);
    float s = canvas->scaleFactor();
    // The scale follows the height alone in these cases: 2400x1080 still gives 1, and the extra
    // width becomes extra canvas units instead.
    EXPECT_NEAR(s, c.screenH / 1080.f, 1e-5);
    EXPECT_NEAR(local.w * s, c.want.w, 0.05f);
    EXPECT_NEAR(local.x, -c.form.pivot.x * local.w, 1e-3);
  }
}

TEST_F(UILayoutTest, ChildrenFollowParentsAndScaleAboutThePivot) {
  OpenScene("Nested", [](Scene& s) {
    GameObject* canvas = MakeCanvas(s, "Canvas");
    // The pivot is the panel's lower-left corner, and it sits on the canvas centre (960, 540). The
    // expected numbers below are written as that point plus an offset inside the panel, then
    // scaled to pixels.
    GameObject* panel =
        MakeRect(s, "Panel", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 100}});
    MakeRect(s, "Inner", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
    MakeRect(s, "Corner", panel, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10}});
  });
  // Inner spans the panel less 20 units each way, so it is 180x80 and starts 10 units in from the
  // panel's corner.
  ExpectRectNear(ScreenRect("Inner"),
                 {(960 + 10) * 2 / 3.f, (540 + 10) * 2 / 3.f, 180 * 2 / 3.f, 80 * 2 / 3.f});
  // Scaling the panel grows it away from its pivot (its lower-left corner) and
  // takes the children along.
  scene().FindByName("Panel", false)->transform().SetLocalScale({2, 2, 1});
  const float k = 2 / 3.f;
  // No frame is run between setting the scale and these checks, so the rects have to be worked out
  // from the present Transform and not from the last layout.
  ExpectRectNear(ScreenRect("Panel"), {960 * k, 540 * k, 400 * k, 200 * k});
  ExpectRectNear(ScreenRect("Inner"), {(960 + 20) * k, (540 + 20) * k, 360 * k, 160 * k});
  // Unscaled, the 10x10 corner box starts at (190, 90) inside the 200x100 panel. Doubling about
  // the panel's pivot doubles both the offset and the size, giving (380, 180) and 20x20.
  ExpectRectNear(ScreenRect("Corner"), {(960 + 380) * k, (540 + 180) * k, 20 * k, 20 * k});
}

TEST_F(UILayoutTest, OffsetsReadAndWriteTheSameEdgesForAnyPivot) {
  UseScreen(1920, 1080);
  // Changing an offset has to alter both the size and the anchored position, and the share that
  // goes to the position depends on the pivot. A centred pivot and two opposite corners cover the
  // different shares.
  for (Vec2 pivot : {Vec2{0.5f, 0.5f}, Vec2{0, 1}, Vec2{1, 0}}) {
    SCOPED_TRACE(std::to_string(pivot.x) + "," + std::to_string(pivot.y));
    OpenScene("Offsets", [&](Scene& s) {
      MakeRect(s, "Box", MakeCanvas(s, "Canvas"), {{0, 0}, {1, 1}, pivot, {0, 0}, {0, 0}});
    });
    auto* rt = scene().FindByName("Box", false)->GetComponent<RectTransform>();
    rt->SetOffsetMin({10, 20});
    // The second setter must leave the edges set by the first where they are, which is why both
    // pairs are read back only after both calls.
    rt->SetOffsetMax({-30, -40});
    EXPECT_NEAR(rt->offsetMin().x, 10, 1e-4);
    EXPECT_NEAR(rt->offsetMin().y, 20, 1e-4);
    EXPECT_NEAR(rt->offsetMax().x, -30, 1e-4);
    EXPECT_NEAR(rt->offsetMax().y, -40, 1e-4);
    // The size delta is the max offset less the min offset: -30 - 10 = -40 and -40 - 20 = -60. On
    // the 1920x1080 canvas that leaves a box of 1880x1020.
    EXPECT_NEAR(rt->sizeDelta.x, -40, 1e-4);
    EXPECT_NEAR(rt->sizeDelta.y, -60, 1e-4);
    ExpectRectNear(ScreenRect("Box"), {10, 20, 1920 - 40, 1080 - 60});
  }
}

TEST_F(UILayoutTest, LayoutWritesTheTransformAndFollowsMovesOfIt) {
  OpenScene("Sync", [](Scene& s) {
    MakeRect(s, "Box", MakeCanvas(s, "Canvas"), {{1, 0}, {1, 0}, {1, 0}, {-40, 30}, {100, 100}});
  });
  // The Transform gets its place from the layout, so a frame has to run before its position is
  // read.
  engine->Frame();
  GameObject* box = scene().FindByName("Box", false);
  const float k = 2 / 3.f;
  // World positions of UI objects are screen pixels of their pivot.
  Vec3 p = box->transform().position();
  // The anchor and the pivot are both the bottom-right corner, so the pivot lies 40 units left of
  // the right screen edge: 1280 - 26.67 = 1253.33 pixels.
  EXPECT_NEAR(p.x, 1280 - 40 * k, 1e-3);
  EXPECT_NEAR(p.y, 30 * k, 1e-3);
  // Moving the Transform (as a position tween does) moves the anchored position.
  box->transform().SetPosition({p.x - 100, p.y + 50, 0});
  // The rect follows the moved Transform before another layout has run. The pivot is the right
  // edge, so the left edge is a further 100 * k pixels to the left.
  ExpectRectNear(ScreenRect("Box"), {1280 - 40 * k - 100 - 100 * k, 30 * k + 50, 100 * k, 100 * k});
  engine->Frame();
  auto* rt = box->GetComponent<RectTransform>();
  // The move was made in pixels but the anchored position is in canvas units, so it is divided by
  // k: 100 pixels become 150 units, giving -40 - 150 = -190, and 50 become 75, giving 105.
  EXPECT_NEAR(rt->anchoredPosition.x, -40 - 100 / k, 1e-2);
  EXPECT_NEAR(rt->anchoredPosition.y, 30 + 50 / k, 1e-2);
  // And setting the anchored position moves the Transform at the next layout.
  rt->anchoredPosition = {-40, 30};
  engine->Frame();
  EXPECT_NEAR(box->transform().position().x, 1280 - 40 * k, 1e-3);
}

TEST_F(UILayoutTest, ScreenPointsConvertToPivotRelativeLocalPoints) {
  OpenScene("Local", [](Scene& s) {
    GameObject* canvas = MakeCanvas(s, "Canvas");
    MakeRect(s, "Pad", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 100}});
    MakeRect(s, "Turned", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}})
        ->transform()
        .SetLocalRotation(90);
    // This rect has no canvas above it, so there is no screen mapping to convert with. The last
    // checks of this test expect false for it.
    s.CreateObject("Loose")->AddComponent<RectTransform>();
  });
  auto rt = [&](const char* n) {
    return scene().FindByName(n, false)->GetComponent<RectTransform>();
  };
  // Both rects have their pivot on the canvas centre, pixel (640, 360). The point (660, 370) is 20
  // and 10 pixels away, which is 30 and 15 units. For the turned rect that offset is rotated back
  // by 90 degrees, so (x, y) becomes (y, -x), here (15, -30).
  struct Case {
    const char* rect;
    Vec2 screen, local;
  } cases[] = {
      {"Pad", {640, 360}, {0, 0}},
      {"Pad", {660, 370}, {30, 15}},      // reference units are 1.5 pixels here
      {"Pad", {600, 340}, {-60, -30}},    // outside the rectangle still converts
      {"Turned", {660, 370}, {15, -30}},  // turned a quarter counter-clockwise
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rect);
    Vec2 local;
    // The call must succeed before the output is worth reading, so a failure ends the test here.
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt(c.rect), c.screen, local));
    EXPECT_NEAR(local.x, c.local.x, 1e-3);
    EXPECT_NEAR(local.y, c.local.y, 1e-3);
  }
  // In units these points lie at (90, 30) and (-15, 30) from the pad's lower-left corner. The
  // first is inside its 200x100 area and the second is just past the left edge.
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*rt("Pad"), {700, 380}));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*rt("Pad"), {630, 380}));
  Vec2 local;
  EXPECT_FALSE(
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt("Loose"), {1, 1}, local));
  Rect r;
  EXPECT_FALSE(ui().ScreenRectOf(scene().FindByName("Loose", false), r));
}

TEST_F(UILayoutTest, SceneFieldsReadIntoLayoutAndImage) {
  OpenScene("Fields", [](Scene& s) { AddImage(MakeRect(s, "Box", MakeCanvas(s, "Canvas"), {})); });
  GameObject* box = scene().FindByName("Box", false);
  ResolveContext ctx;
  // Goes through the type's field table, as a scene value would, instead of assigning the member.
  // The ASSERT leaves only this lambda when the name is unknown, which still keeps the null field
  // from being used.
  auto set = [&](Component& c, const char* field, const json& value) {
    const FieldInfo* f = c.Type().FindField(field);
    ASSERT_NE(f, nullptr) << field;
    f->read(c, value, ctx);
  };
  auto* rt = box->GetComponent<RectTransform>();
  set(*rt, "anchorMin", json::array({0, 0}));
  set(*rt, "anchorMax", json::array({1, 0}));
  set(*rt, "pivot", json::array({0.5, 0}));
  set(*rt, "sizeDelta", json::array({0, 90}));
  // The anchors span the width with no size added, so the strip is 1280 pixels wide. Its height is
  // 90 * 2/3 = 60, and the pivot on the bottom edge keeps it at y 0.
  ExpectRectNear(ScreenRect("Box"), {0, 0, 1280, 60});
  auto* img = box->GetComponent<Image>();
  set(*img, "type", "Filled");
  set(*img, "fillMethod", "Horizontal");
  set(*img, "color", "#ff000080");
  EXPECT_EQ(img->type, ImageType::Filled);
  EXPECT_EQ(img->fillMethod, FillMethod::Horizontal);
  // The last two digits of the colour are alpha: hex 80 is 128, about 0.502 of full.
  EXPECT_NEAR(img->color.a, 128 / 255.f, 1e-3);
  // An unknown enum name is an error and does not fall back to some default method.
  EXPECT_THROW(set(*img, "fillMethod", "Diagonal"), FieldError);
  auto* canvas = scene().FindByName("Canvas", false)->GetComponent<Canvas>();
  set(*canvas, "renderMode", "ScreenSpaceCamera");
  set(*canvas, "referenceResolution", json::array({1000, 1080}));
  set(*canvas, "matchWidthOrHeight", 0);
  EXPECT_EQ(canvas->renderMode, RenderMode::ScreenSpaceCamera);
  EXPECT_NEAR(canvas->scaleFactor(), 1280 / 1000.f, 1e-5);  // width matched now
  set(*canvas, "matchWidthOrHeight", 1);
  // With the match at 1 the reference width of 1000 no longer counts, and the height gives 2/3
  // again.
  EXPECT_NEAR(canvas->scaleFactor(), 720 / 1080.f, 1e-5);
}

TEST_F(UILayoutTest, FillAmountStaysWithinZeroAndOne) {
  OpenScene("Fill", [](Scene& s) { AddImage(MakeRect(s, "Ring", MakeCanvas(s, "Canvas"), {})); });
  auto* img = scene().FindByName("Ring", false)->GetComponent<Image>();
  const FieldInfo* field = img->Type().FindField("fillAmount");
  ASSERT_NE(field, nullptr);
  ResolveContext ctx;
  // The ends themselves and a middle value pass unchanged, while values outside are clamped: -0.5
  // gives 0 and 1.7 gives 1. The setter and the scene field are both tried, since a reader that
  // wrote the member directly would skip the clamp.
  const std::pair<float, float> cases[] = {{-0.5f, 0}, {0, 0}, {0.3f, 0.3f}, {1, 1}, {1.7f, 1}};
  for (auto [in, want] : cases) {
    img->SetFillAmount(in);
    EXPECT_FLOAT_EQ(img->fillAmount(), want) << in;
    field->read(*img, json(in), ctx);
    EXPECT_FLOAT_EQ(img->fillAmount(), want) << "from a scene: " << in;
  }
}

// Changes a UI tree from its Update, once, as level scripts do.
class LayoutChanger : public Component {
  TY_COMPONENT(LayoutChanger, Component)
 public:
  std::function<void()> change;
  void Update() override {
    // The function is empty until a test sets it, and calling an empty std::function throws. It is
    // cleared after the call so that later frames do not apply the change again.
    if (change) change();
    change = nullptr;
  }
};
TY_REGISTER(LayoutChanger) {}

TEST_F(UILayoutTest, ChangesMadeDuringAFrameAreLaidOutAndDrawnInThatFrame) {
  // A 300x300 panel in the middle of the canvas, a 30x30 dot on its top
  // right corner, a shelf at the bottom left; 1280x720 shows the canvas at 2/3.
  struct Case {
    const char* name;
    bool dotStartsHidden;
    std::function<void(GameObject& panel, GameObject& dot, GameObject& shelf)> change;
    bool dotShown;
    Vec2 dotCentre;  // screen pixels
  };
  const float k = 2 / 3.f;
  auto rectOf = [](GameObject& g) { return g.GetComponent<RectTransform>(); };
  // The canvas centre is (960, 540), so the panel's top right corner starts at (1110, 690).
  // Growing to 600 wide puts it at 960 + 300 = 1260. With the pivot on its lower-left corner the
  // panel reaches up and right from the centre, to (1260, 840). On the shelf, which starts at
  // (100, 100) and is 200x100, the dot's own anchors put it at (300, 200).
  const Case cases[] = {
      {"unchanged", false, [](auto&, auto&, auto&) {}, true, {1110 * k, 690 * k}},
      {"panel grows", false, [&](auto& p, auto&, auto&) { rectOf(p)->sizeDelta = {600, 300}; },
       true, {1260 * k, 690 * k}},
      {"panel moves", false, [&](auto& p, auto&, auto&) { rectOf(p)->anchoredPosition = {-200, 0}; },
       true, {910 * k, 690 * k}},
      {"panel pivots on its corner", false, [&](auto& p, auto&, auto&) { rectOf(p)->pivot = {0, 0}; },
       true, {1260 * k, 840 * k}},
      {"dot anchored elsewhere", false,
       [&](auto&, auto& d, auto&) { rectOf(d)->anchorMin = rectOf(d)->anchorMax = {0, 0}; }, true,
       {810 * k, 390 * k}},
      {"panel's transform moved, as a tween moves it", false,
       [](auto& p, auto&, auto&) {
         // The local position is in canvas units, so adding 100 moves the dot from 1110 * k to
         // 1210 * k pixels.
         p.transform().SetLocalPosition(p.transform().localPosition() + Vec3{100, 0, 0});
       },
       true, {1210 * k, 690 * k}},
      {"dot put on the shelf", false,
       [](auto&, auto& d, auto& s) { d.transform().SetParent(&s.transform(), false); }, true,
       {300 * k, 200 * k}},
      {"dot switched on", true, [](auto&, auto& d, auto&) { d.SetActive(true); }, true,
       {1110 * k, 690 * k}},
      {"panel's own canvas switched off", false,
       [](auto& p, auto&, auto&) { p.template GetComponent<Canvas>()->SetEnabled(false); }, false,
       {1110 * k, 690 * k}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenScene(c.name, [&c](Scene& s) {
      GameObject* canvas = MakeCanvas(s, "Canvas");
      canvas->AddComponent<LayoutChanger>();
      GameObject* panel = MakeRect(s, "Panel", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}});
      // The panel gets a canvas of its own so that the last case can switch it off and take the
      // dot inside it out of the picture.
      panel->AddComponent<Canvas>();
      AddImage(panel, Color{0.5f, 0.5f, 0.5f});
      GameObject* dot = MakeRect(s, "Dot", panel, {{1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {30, 30}});
      AddImage(dot, Color{1, 0, 0});
      if (c.dotStartsHidden) dot->SetActive(false);
      MakeRect(s, "Shelf", canvas, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100}});
    });
    Draw();  // laid out and drawn once before the change
    GameObject* panel = scene().FindByName("Panel", false);
    GameObject* dot = scene().FindByName("Dot", false);
    GameObject* shelf = scene().FindByName("Shelf", false);
    // The lookup has to find the dot even while it is switched off, or the case that switches it
    // on could not reach it.
    ASSERT_TRUE(panel && dot && shelf);
    // The change is left for the Update of the next Draw. It holds references to locals of this
    // loop pass, which is fine because that Draw comes before the pass ends.
    scene().FindByName("Canvas", false)->GetComponent<LayoutChanger>()->change = [&] {
      c.change(*panel, *dot, *shelf);
    };
    Draw();
    const Color px = PixelAt(c.dotCentre);
    // The panel under the dot is mid grey, so the thresholds tell it from the dot's pure red.
    const bool red = px.r > 0.9f && px.g < 0.1f && px.b < 0.1f;
    EXPECT_EQ(red, c.dotShown) << px.r << "," << px.g << "," << px.b;
    if (c.dotShown) {
      // The layout wrote the dot's place (its pivot, in screen pixels) in that frame.
      EXPECT_NEAR(dot->transform().position().x, c.dotCentre.x, 0.01f);
      EXPECT_NEAR(dot->transform().position().y, c.dotCentre.y, 0.01f);
    }
  }
}

TEST_F(UILayoutTest, ANewScreenSizeLaysTheCanvasOutAgain) {
  OpenScene("Resize", [](Scene& s) {
    // Anchor and pivot are both the top right corner with no offset, so the box's position equals
    // the screen size and shows directly which size the layout used.
    MakeRect(s, "Box", MakeCanvas(s, "Canvas"), {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100}});
  });
  engine->Frame();
  GameObject* box = scene().FindByName("Box", false);
  EXPECT_NEAR(box->transform().position().x, 1280, 1e-3);
  engine->screen().Resize(1920, 1080);
  engine->Frame();
  EXPECT_NEAR(box->transform().position().x, 1920, 1e-3);
  EXPECT_NEAR(box->transform().position().y, 1080, 1e-3);
  // At 1920x1080 a canvas unit is one pixel, so the 100-unit box starts at 1920 - 100 = 1820 and
  // 1080 - 100 = 980.
  ExpectRectNear(ScreenRect("Box"), {1820, 980, 100, 100});
}

}  // namespace
}  // namespace ty::test
