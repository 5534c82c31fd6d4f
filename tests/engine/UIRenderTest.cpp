// What canvases draw: fills, pictures, texts, the drawing order, pressed buttons.
// Set TY_UI_LOOK_DIR to a folder to keep each test's last frame as a PNG.
#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/TextRendering.h"
#include "engine/ui/UITweens.h"
#include "tests/engine/UIFixture.h"

namespace ty::test {
namespace {

// Builds small scenes, draws them and checks single pixels of the finished frame against the
// colours expected there. A test fills its scene in OpenScene, calls Draw, then probes through
// PixelAt; a later change to a component or the pointer is followed by another Draw before the
// next probe. Probe points start from AtUnits, which turns canvas units into pixels, and further
// offsets are plain pixels. The tween test is the exception: it steps the engine with RunFrames
// and reads the component values themselves.
constexpr float kK = 720.f / 1080.f;
// Takes canvas units measured from the screen centre, y upwards, and gives pixels on the 1280x720
// screen. One unit is 2/3 px, so (-300, 0) lands on (440, 360) and a 300 unit image is 200 px
// wide.
Vec2 AtUnits(float x, float y) {
  return {640 + x * kK, 360 + y * kK};
}

// The low limits on green and blue keep white and yellow from passing as red.
bool IsRed(Color c) {
  return c.r > 0.8f && c.g < 0.25f && c.b < 0.25f;
}
// Adds the channels, so a single full colour such as blue (sum 1) counts as lit. The background
// has to stay at or below 0.6 for the "nothing drawn here" checks to hold.
bool IsLit(Color c) {
  return c.r + c.g + c.b > 0.6f;
}

class UIRenderTest : public UITest {
 protected:
  // The picture is taken before the base class tears down, as it is reached through the engine. A
  // test that starts several engines leaves only the frame of the last one.
  void TearDown() override {
    if (const char* dir = std::getenv("TY_UI_LOOK_DIR"); dir && engine) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      engine->renderer().SavePNG(std::string(dir) + "/" + info->name() + ".png");
    }
    UITest::TearDown();
  }
  // Any lit pixel inside a screen rectangle (sampled every 2 px).
  bool AnyLit(Rect r) {
    // Reads a quarter of the pixels and stops at the first lit one. A dot one pixel wide can fall
    // between samples, and a rectangle without width or height gives false.
    for (float y = r.y; y < r.y + r.h; y += 2)
      for (float x = r.x; x < r.x + r.w; x += 2)
        if (IsLit(PixelAt({x, y}))) return true;
    return false;
  }
};

TEST_F(UIRenderTest, FilledImagesShowTheirPartOnly) {
  struct Case {
    const char* name;
    ImageType type;
    FillMethod method;
    float amount;
    bool tr, br, bl, tl;  // quadrants coloured
  } cases[] = {
      {"radial quarter", ImageType::Filled, FillMethod::Radial360, 0.25f, true, false, false,
       false},
      {"radial half", ImageType::Filled, FillMethod::Radial360, 0.5f, true, true, false, false},
      {"radial three quarters", ImageType::Filled, FillMethod::Radial360, 0.75f, true, true, true,
       false},
      {"radial empty", ImageType::Filled, FillMethod::Radial360, 0, false, false, false, false},
      {"horizontal half", ImageType::Filled, FillMethod::Horizontal, 0.5f, false, false, true,
       true},
      {"vertical half", ImageType::Filled, FillMethod::Vertical, 0.5f, false, true, true, false},
      {"simple ignores the fill", ImageType::Simple, FillMethod::Radial360, 0.1f, true, true, true,
       true},
  };
  for (const auto& c : cases) {
    // Each case gets an engine of its own, and its name is added to the failure messages, since
    // the four checks below are shared by every row.
    SCOPED_TRACE(c.name);
    StartEngine();
    OpenScene("Fill", [&](Scene& s) {
      Image* img =
          AddImage(MakeRect(s, "Ring", MakeCanvas(s, "Canvas"),
                            {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}}),
                   Color{1, 0, 0, 1});
      img->type = c.type;
      img->fillMethod = c.method;
      // The Simple row sets 0.1 here and still expects all four quadrants, so the amount must
      // count for Filled images only.
      img->SetFillAmount(c.amount);
    });
    Draw();
    // The image reaches 100 px from its centre, so the probes sit on the diagonals, well away from
    // both the outer edge and the axes where the quarter, half and three quarter fills end.
    const float d = 50;  // pixels from the centre, inside the 200 px image
    EXPECT_EQ(IsRed(PixelAt(AtUnits(0, 0) + Vec2{d, d})), c.tr) << "top right";
    EXPECT_EQ(IsRed(PixelAt(AtUnits(0, 0) + Vec2{d, -d})), c.br) << "bottom right";
    EXPECT_EQ(IsRed(PixelAt(AtUnits(0, 0) + Vec2{-d, -d})), c.bl) << "bottom left";
    EXPECT_EQ(IsRed(PixelAt(AtUnits(0, 0) + Vec2{-d, d})), c.tl) << "top left";
  }
  // The radial fill starts straight up and runs clockwise.
  StartEngine();
  OpenScene("Start", [](Scene& s) {
    // The fill method is left at its default, and the checks below hold only if that is the radial
    // one.
    Image* img = AddImage(MakeRect(s, "Ring", MakeCanvas(s, "Canvas"),
                                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}}),
                          Color{1, 0, 0, 1});
    img->type = ImageType::Filled;
    // A tenth of the circle is 36 degrees. Measured clockwise from straight up, (8, 90) lies at
    // about 5 degrees and is filled, (90, 8) at about 85 and (-8, 90) at about 355, both outside.
    img->SetFillAmount(0.1f);
  });
  Draw();
  EXPECT_TRUE(IsRed(PixelAt(AtUnits(0, 0) + Vec2{8, 90})));
  EXPECT_FALSE(IsRed(PixelAt(AtUnits(0, 0) + Vec2{-8, 90})));
  EXPECT_FALSE(IsRed(PixelAt(AtUnits(0, 0) + Vec2{90, 8})));
}

TEST_F(UIRenderTest, CanvasesDrawInLayerOrderAndChildrenOverParents) {
  OpenScene("Order", [](Scene& s) {
    s.CreateObject("Main Camera")->AddComponent<Camera>();
    auto full = RectSpec{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600}};
    // Order 100 is higher than that of every overlay canvas here, to show that order does not lift
    // a camera canvas above an overlay.
    GameObject* world = MakeCanvas(s, "CameraCanvas", 100);
    world->GetComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceCamera;
    world->GetComponent<Canvas>()->worldCamera =
        Ref<Camera>(s.FindByName("Main Camera", false)->GetComponent<Camera>());
    // Yellow covers x from -700 to -100 and Red -300 to 300, so -500 shows Yellow alone while both
    // lie under -280.
    AddImage(MakeRect(s, "Yellow", world,
                      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-400, 0}, {600, 600}}),
             {1, 1, 0, 1});
    GameObject* base = MakeCanvas(s, "Base", 0);
    GameObject* red = MakeRect(s, "Red", base, full);
    AddImage(red, {1, 0, 0, 1});
    // Placed as a child of Red, from -250 to -50, where it can be seen only if children draw after
    // their parent.
    AddImage(
        MakeRect(s, "Blue", red, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-150, 0}, {200, 200}}),
        {0, 0, 1, 1});
    GameObject* top = MakeCanvas(s, "Top", 10);
    AddImage(
        MakeRect(s, "Green", top, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {150, 0}, {200, 200}}),
        {0, 1, 0, 1});
    // The modal flag has to beat the order: -5 is the lowest here, yet White must cover Green.
    // White spans only 120 to 180, which leaves Green open to the probe at 100.
    GameObject* modal = MakeCanvas(s, "Modal", -5, true);
    AddImage(
        MakeRect(s, "White", modal, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {150, 0}, {60, 60}}),
        {1, 1, 1, 1});
  });
  Draw();
  struct Probe {
    Vec2 units;
    Color want;
  } probes[] = {
      {{-500, 0}, {1, 1, 0, 1}},  // camera canvas alone
      {{-280, 0}, {1, 0, 0, 1}},  // overlay over camera canvas despite its lower order
      {{-150, 0}, {0, 0, 1, 1}},  // child over parent
      {{100, 0}, {0, 1, 0, 1}},   // higher order over lower
      {{150, 0}, {1, 1, 1, 1}},   // modal above all
  };
  for (const auto& p : probes) {
    Color got = PixelAt(AtUnits(p.units.x, p.units.y));
    EXPECT_NEAR(got.r, p.want.r, 0.02) << p.units.x;
    EXPECT_NEAR(got.g, p.want.g, 0.02) << p.units.x;
    EXPECT_NEAR(got.b, p.want.b, 0.02) << p.units.x;
  }
  // A canvas switched off draws nothing; a camera canvas hides with its camera.
  scene().FindByName("Top", false)->GetComponent<Canvas>()->SetEnabled(false);
  scene().FindByName("Main Camera", false)->GetComponent<Camera>()->SetEnabled(false);
  Draw();
  // With Top off, the Red of the Base canvas shows where Green was.
  EXPECT_TRUE(IsRed(PixelAt(AtUnits(100, 0))));
  Color gone = PixelAt(AtUnits(-500, 0));
  // Only yellow is ruled out, because the test does not settle which colour lies behind it.
  EXPECT_FALSE(gone.r > 0.9f && gone.g > 0.9f && gone.b < 0.1f) << "yellow still drawn";
}

TEST_F(UIRenderTest, PicturesFillAndKeepTheirAspect) {
  OpenScene("Pictures", [](Scene& s) {
    GameObject* canvas = MakeCanvas(s, "Canvas");
    Image* halves = AddImage(MakeRect(
        s, "Halves", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-300, 0}, {300, 300}}));
    halves->sprite = Picture("fixture/halves");
    halves->type = ImageType::Filled;
    halves->fillMethod = FillMethod::Horizontal;
    // Three quarters of 200 px is 150 px, so the fill runs from 100 px left of the centre to 50 px
    // right of it. The probes at 20 and 80 px lie on either side of that end.
    halves->SetFillAmount(0.75f);
    Image* bar = AddImage(MakeRect(
        s, "Bar", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 0}, {300, 300}}));
    bar->sprite = Picture("fixture/bar");  // four times as wide as high
    // Fitting a 4:1 picture into the 200 px square gives 200x50 px, 25 px above and below the
    // centre. The probe 40 px up is thus inside the rectangle but off the picture.
    bar->preserveAspect = true;
  });
  Draw();
  Vec2 h = AtUnits(-300, 0);
  EXPECT_TRUE(IsRed(PixelAt(h + Vec2{-60, 0})));  // the red left half
  Color blue = PixelAt(h + Vec2{20, 0});          // the start of the blue half
  EXPECT_GT(blue.b, 0.8f);
  EXPECT_FALSE(IsLit(PixelAt(h + Vec2{80, 0})));  // beyond three quarters
  Vec2 b = AtUnits(300, 0);
  EXPECT_GT(PixelAt(b).g, 0.8f);
  EXPECT_FALSE(IsLit(PixelAt(b + Vec2{0, 40})));  // above the 200x50 px bar
  // DrawnRect works on the rectangle handed in, here in units: the width stays 300, the height
  // becomes 300 / 4 = 75, and centring puts the lower edge at -37.5.
  Rect drawn =
      scene().FindByName("Bar", false)->GetComponent<Image>()->DrawnRect({-150, -150, 300, 300});
  ExpectRectNear(drawn, {-150, -37.5f, 300, 75});
}

TEST_F(UIRenderTest, PressedButtonsLookPressed) {
  OpenScene("Press", [](Scene& s) {
    GameObject* b = MakeRect(s, "Btn", MakeCanvas(s, "Canvas"),
                             {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}});
    // White makes the pressed tint readable straight from the pixel, as about 0.78 in the check
    // below.
    AddImage(b, {1, 1, 1, 1});
    b->AddComponent<Button>();
  });
  Draw();
  Vec2 nearEdge = AtUnits(0, 0) + Vec2{96, 0};  // inside 100 px, outside 92 px
  EXPECT_GT(PixelAt(nearEdge).r, 0.95f);
  // The press is only injected here; the Draw after it lets the button react. The same pointer id,
  // 1, has to be used for the release.
  input().InjectPointerDown(1, AtUnits(0, 0));
  Draw();
  EXPECT_FALSE(IsLit(PixelAt(nearEdge)));
  Color c = PixelAt(AtUnits(0, 0));
  EXPECT_NEAR(c.r, 0.78f, 0.02f);
  input().InjectPointerUp(1);
  Draw();
  EXPECT_GT(PixelAt(nearEdge).r, 0.95f);
}

TEST_F(UIRenderTest, TextsDrawWrappedAlignedAndAreRenderedOnce) {
  OpenScene("Texts", [](Scene& s) {
    GameObject* canvas = MakeCanvas(s, "Canvas");
    Text* t =
        MakeRect(s, "Title", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400}})
            ->AddComponent<Text>();
    t->text = "Hello";
    t->fontSize = 60;
    t->color = Color::White();
    t->alignment = TextAnchor::UpperLeft;
  });
  Text* t = scene().FindByName("Title", false)->GetComponent<Text>();
  Rect r = ScreenRect("Title");
  // Cuts the text's screen rectangle into four. As y grows upwards, the top half is the one that
  // gets r.h / 2 added.
  auto quarter = [&](bool right, bool top) {
    return Rect{r.x + (right ? r.w / 2 : 0), r.y + (top ? r.h / 2 : 0), r.w / 2, r.h / 2};
  };
  Draw();
  EXPECT_TRUE(AnyLit(quarter(false, true)));
  EXPECT_FALSE(AnyLit(quarter(true, false)));
  TextTextureCache& cache = ui().texts();
  // Taken after the first Draw, so the one rendering that "Hello" needs is already in the count.
  int64_t renders = cache.renderCount();
  for (int i = 0; i < 3; ++i) Draw();
  t->color = Color{1, 1, 0, 1};
  Draw();
  EXPECT_EQ(cache.renderCount(), renders);  // unchanged text, or only its colour: not re-rendered

  // The opposite corner is now lit and the old one dark, so nothing of the former placement may
  // remain.
  t->alignment = TextAnchor::LowerRight;
  Draw();
  EXPECT_TRUE(AnyLit(quarter(true, false)));
  EXPECT_FALSE(AnyLit(quarter(false, true)));

  // Long text wraps to the rectangle's width instead of running past it.
  t->text = "Drive the yellow truck to the flag and back again";
  t->alignment = TextAnchor::MiddleCenter;
  Draw();
  // The strips beside the rectangle start 2 px away from it, which leaves room for soft glyph
  // edges.
  EXPECT_FALSE(AnyLit({r.x + r.w + 2, r.y, 60, r.h}));
  EXPECT_FALSE(AnyLit({r.x - 62, r.y, 60, r.h}));
  EXPECT_TRUE(AnyLit({r.x, r.y + r.h * 0.5f + 10, r.w, r.h * 0.3f}));  // a line above the middle
  EXPECT_TRUE(AnyLit({r.x, r.y + r.h * 0.2f, r.w, r.h * 0.3f - 10}));  // and one below
}

TEST_F(UIRenderTest, MissingFontLogsOneErrorAndDrawsNoText) {
  // Set before the scene opens, so the first text drawn already asks for the missing file.
  engine->settings().Set("ui.font", "/nonexistent/NoSuchFont.ttf");
  ui().fonts().fallbackSearch = [] { return std::string(); };
  OpenScene("NoFont", [](Scene& s) {
    Text* t = MakeRect(s, "Title", MakeCanvas(s, "Canvas"),
                       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})
                  ->AddComponent<Text>();
    t->text = "Hello";
    t->fontSize = 80;
    t->color = Color::White();
  });
  LogCapture log;
  // Three frames but one error: the failed lookup must not be reported again with every frame.
  for (int i = 0; i < 3; ++i) Draw();
  int errors = 0;
  for (auto& [level, line] : log.lines) errors += level == LogLevel::Error;
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(log.Contains("NoSuchFont"));
  EXPECT_FALSE(AnyLit({0, 0, 1280, 720}));

  // With a fallback font found, texts show again (with one warning).
  ui().fonts().Reset();
  ui().fonts().fallbackSearch = [] { return std::string(FontLibrary::kDefaultFont); };
  // Unchanged text is served from this cache, so it is emptied to have "Hello" rendered with the
  // font found now.
  ui().texts().Clear();
  Draw();
  EXPECT_TRUE(AnyLit({0, 0, 1280, 720}));
  EXPECT_EQ(ui().fonts().path(), FontLibrary::kDefaultFont);
}

TEST_F(UIRenderTest, UiTweensAnimateColourAndFill) {
  OpenScene("Tweens", [](Scene& s) {
    GameObject* canvas = MakeCanvas(s, "Canvas");
    Image* img = AddImage(MakeRect(s, "Ring", canvas, {}), Color::White());
    img->type = ImageType::Filled;
    img->SetFillAmount(0);
    MakeRect(s, "Number", canvas, {})->AddComponent<Text>()->color = Color::White();
  });
  Image* img = scene().FindByName("Ring", false)->GetComponent<Image>();
  Text* txt = scene().FindByName("Number", false)->GetComponent<Text>();
  // Linear easing makes the middle predictable: 15 frames are about 0.25 s of the 0.5 s, which
  // puts the fill near 0.4, between the two limits below.
  TweenImageFill(*img, 0.8f, 0.5f).SetEase(Ease::Linear);
  TweenImageColor(*img, Color{1, 0, 0, 1}, 0.5f);
  TweenTextColor(*txt, Color{0, 0, 1, 1}, 0.5f);
  // Runs on the same colour as the tween above but twice as long, so it has the last word on
  // alpha, which must end at 0.
  TweenTextAlpha(*txt, 0.0f, 1.0f).SetEase(Ease::Linear);
  engine->RunFrames(15);  // half way
  EXPECT_GT(img->fillAmount(), 0.3f);
  EXPECT_LT(img->fillAmount(), 0.5f);
  // Brings the total to 75 frames, about 1.25 s, past the end of the longest tween.
  engine->RunFrames(60);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0.8f);
  EXPECT_EQ(img->color, (Color{1, 0, 0, 1}));
  TweenImageFill(*img, 3.0f, 0.2f);  // clamped on the way
  engine->RunFrames(20);
  EXPECT_FLOAT_EQ(img->fillAmount(), 1);
  EXPECT_NEAR(txt->color.b, 1, 1e-4);
  EXPECT_NEAR(txt->color.a, 0, 1e-4);
  // A tween whose component is gone stops quietly.
  TweenImageAlpha(*img, 0.0f, 0.5f);
  // Only the component goes, while its tween has just begun. The 40 frames after it outlast the
  // 0.5 s, and img must not be used from here on.
  GameObject::Destroy(img);
  engine->RunFrames(40);
}

}  // namespace
}  // namespace ty::test
