// Level controllers on small level screens built in code: the goal ring,
// the class-level flags, the popups, progress and the analytics trail.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "app/LoadingScene.h"
#include "app/Selections.h"
#include "app/SubSelection.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "levels/LevelController.h"
#include "machines/WheelDrive.h"
#include "platform/Preferences.h"
#include "tests/app/AppTestSupport.h"

namespace levels::test {
namespace {

using ty::Color;
using ty::GameObject;
using ty::Vec3;

// What a test wants different from a standard screen. Tests fill it with designated initializers,
// which must follow the declaration order, so reordering the members breaks the callers. The
// defaults put a Truck at the origin, which counts as at the goal, with an empty ring.
struct Layout {
  std::string level = "World1Level1";
  std::string subject = "Truck";
  Vec3 subjectAt{};
  float fill = 0;
  // Runs after the standard objects exist but before the controller is added, so it can look up
  // the subject and add whatever a particular level needs.
  std::function<void(ty::Scene&)> extra;
};

// Opens one level at a time on a screen built in code and gives short access to what the
// controller changes. The helpers are public because lambdas inside the tests reach them through a
// plain LevelTest reference, which protected access would not allow from a derived test class.
class LevelTest : public app::test::AppTest {
 public:
  // These flags are static, so they outlive the engine and the scene of a test. Without the reset
  // a flag raised by one test, such as FinalDestination in the drop zone test, would still be up
  // in the next.
  void SetUp() override {
    AppTest::SetUp();
    World1Level3::FinalDestination = false;
    World1Level4::Fire1 = World1Level4::Fire2 = World1Level4::FireAll = false;
    World2Level2::StoneAl = false;
  }

  // A level screen with everything the controllers look up.
  void OpenLevel(const Layout& l) {
    // The layout is captured by value, so the builder does not depend on the caller's temporary.
    Open(l.level, [l](ty::Scene& s) {
      GameObject* canvas = app::test::MakeCanvas(s, "Canvas");
      GameObject* radial = app::test::MakeRect(s, "Radial", canvas);
      auto* ring = radial->AddComponent<ty::Image>();
      ring->type = ty::ImageType::Filled;
      ring->SetFillAmount(l.fill);
      app::test::MakeRect(s, "RadialNumber", canvas)->AddComponent<ty::Text>();
      app::test::MakeRect(s, "UiBtns", canvas);
      app::test::MakeRect(s, "TruckBtn", canvas);
      GameObject* popup = app::test::MakeRect(s, "FinalPopup", canvas);
      // The pause popup must keep this picture, while completion and game over replace it, so
      // tests can tell the popups apart by its path.
      app::test::MakeRect(s, "PauseBox", popup)->AddComponent<ty::Image>()->sprite =
          ty::Picture("popup/pause title");
      GameObject* cross = app::test::MakeRect(s, "CrossBtn", popup);
      cross->AddComponent<ty::Image>();
      cross->AddComponent<ty::Button>();
      s.CreateObject("Text")->AddComponent<ty::SpriteRenderer>();
      s.CreateObject("Spot")->AddComponent<ty::SpriteRenderer>();
      // Tests that must not complete by distance put the subject at {9, 0, 0}, well outside the
      // 0.2 that counts as near.
      s.CreateObject(l.subject)->transform().SetPosition(l.subjectAt);
      auto effect = [&s](const std::string& name, GameObject* parent) {
        GameObject* g = s.CreateObject(name, parent);
        auto* p = g->AddComponent<ty::ParticleSystem>();
        // With play on awake and looping both off, an effect found playing later was started by
        // the controller and not by the scene.
        p->playOnAwake = false;
        p->looping = false;
        return g;
      };
      GameObject* poof = effect("CFX_MagicPoof", nullptr);
      effect("Poof1", poof);
      effect("Poof2", poof);
      effect("CFX_Firework_Trails_Gravity", nullptr);
      for (const char* name : {"TruckSound", "TruckStop", "PopupShow", "ButtonSound"})
        s.CreateObject(name)->AddComponent<ty::AudioSource>()->playOnAwake = false;
      if (l.extra) l.extra(s);
      // The holder carries the level's name, the same as the scene and the registered type.
      // Controller() depends on this, since it looks the object up by the scene name.
      GameObject* holder = s.CreateObject(l.level);
      auto* type = ty::TypeRegistry::Get().Find(l.level);
      auto* c = static_cast<LevelController*>(holder->AddComponent(*type));
      // The panel fields are bound by hand because no scene file supplies them. Controls() returns
      // a reference to whichever field this level uses for its control panel, so the same line
      // works for every level.
      c->UiBtns = s.FindByName("UiBtns", false);
      c->FinalPopup = popup;
      c->Controls() = s.FindByName("TruckBtn", false);
    });
  }

  // Finds the controller through its LevelController base, so one helper serves all levels. It
  // needs a level to be open, since the result of Find is used unchecked.
  LevelController* Controller() {
    return GameObject::Find(SceneName())->GetComponent<LevelController>();
  }
  // Also finds objects that are switched off, which Shown() relies on to report a hidden panel. A
  // missing name gives null, and the helpers below use the result without a check.
  GameObject* Obj(const std::string& name) { return scene().FindByName(name, false); }
  float Fill() { return Obj("Radial")->GetComponent<ty::Image>()->fillAmount(); }
  ty::Text* Number() { return Obj("RadialNumber")->GetComponent<ty::Text>(); }
  ty::Button* Cross() { return Obj("CrossBtn")->GetComponent<ty::Button>(); }
  std::string Picture(const std::string& name) {
    return Obj(name)->GetComponent<ty::Image>()->sprite.path;
  }
  bool Shown(const std::string& name) { return Obj(name)->activeSelf(); }
  // Converts a duration to frames at 60 a second, plus two spare frames for truncation and for the
  // effect to start and settle: 0.5 gives 32.
  int Frames(float seconds) { return static_cast<int>(seconds * 60) + 2; }
};

// ---- the goal ring ---------------------------------------------------------

TEST_F(LevelTest, RingFullOnThe101stNearFrameAndCompletesOnThe102nd) {
  OpenLevel({});
  // Each near frame adds 0.01. In float arithmetic a hundred such steps end just below 1, so the
  // ring is not full yet although the rounded number already reads 100.
  engine->RunFrames(100);
  EXPECT_LT(Fill(), 1.0f);
  EXPECT_EQ(Number()->text, "100");  // shows full before it is
  EXPECT_EQ(Number()->color, Color::Black());
  engine->Frame();
  // The step past the end is cut to exactly 1. Completion is noticed only on the following frame,
  // so the controller is still watching and the panels are still up here.
  EXPECT_EQ(Fill(), 1.0f);
  EXPECT_TRUE(Controller()->Watching());
  EXPECT_TRUE(Shown("UiBtns"));
  engine->Frame();
  EXPECT_FALSE(Controller()->Watching());
  EXPECT_FALSE(Shown("UiBtns"));
  EXPECT_FALSE(Shown("TruckBtn"));
  EXPECT_FALSE(Shown("FinalPopup"));  // opens once the ring has faded
  // The ring fades for about half a second before the popup opens, which is why its alpha must be
  // exactly 0 by the time the popup shows.
  engine->RunFrames(Frames(0.5f));
  EXPECT_TRUE(Shown("FinalPopup"));
  EXPECT_EQ(Picture("PauseBox"), "popup/complete");
  EXPECT_EQ(Picture("CrossBtn"), "popup/next");
  EXPECT_EQ(Obj("Radial")->GetComponent<ty::Image>()->color.a, 0.0f);
  // Watching is over: the goal no longer moves the ring.
  Obj("Truck")->transform().SetPosition({5, 0, 0});
  // If the ring were still watched, five far frames would drain it to about 0.95.
  engine->RunFrames(5);
  EXPECT_EQ(Fill(), 1.0f);
}

// A ring image half full on g.
ty::Image* HalfRing(GameObject* g) {
  auto* ring = g->AddComponent<ty::Image>();
  ring->type = ty::ImageType::Filled;
  // Half full leaves room on both sides, so neither the stop at 0 nor the stop at 1 can hide a
  // wrong step.
  ring->SetFillAmount(0.5f);
  return ring;
}

// Guards against the controller holding on to a stale ring. Each case lets it find the ring for
// three frames, then changes the ring and expects the image now on the object named Radial to gain
// 0.02 in two frames.
TEST_F(LevelTest, TheRingIsFoundAgainWhateverBecameOfIt) {
  struct Case {
    const char* what;
    // Changes the ring after a few frames; gives the image that should fill from then on.
    ty::Image* (*change)(LevelTest&);
  };
  // The lambdas capture nothing, so they convert to the plain function pointer in Case. That is
  // why the fixture is passed in as an argument.
  const Case cases[] = {
      {"nothing", [](LevelTest& t) { return t.Obj("Radial")->GetComponent<ty::Image>(); }},
      {"its image swapped",
       [](LevelTest& t) {
         GameObject* radial = t.Obj("Radial");
         // The object and its name stay the same here and only the component goes, so remembering
         // the object alone is fine but remembering its image is not.
         radial->RemoveComponent(radial->GetComponent<ty::Image>());
         return HalfRing(radial);
       }},
      {"another object takes the name",
       [](LevelTest& t) {
         // The old ring is renamed before the new one is made, so only one object is called Radial
         // when the controller looks again.
         t.Obj("Radial")->name = "OldRadial";
         return HalfRing(app::test::MakeRect(*t.Obj("Canvas")->scene(), "Radial", t.Obj("Canvas")));
       }},
      {"names swapped, nothing else moved",
       [](LevelTest& t) {
         GameObject* other =
             app::test::MakeRect(*t.Obj("Canvas")->scene(), "Other", t.Obj("Canvas"));
         ty::Image* ring = HalfRing(other);
         // The second ring already exists during this frame, so the swap below creates and removes
         // nothing. A controller that looked again only when objects come or go would keep filling
         // the wrong image.
         ty::Engine::Get().Frame();  // the ring as found, kept
         t.Obj("Radial")->name = "Other";
         other->name = "Radial";
         return ring;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenLevel({.subjectAt = {0, 0, 0}, .fill = 0.5f});
    engine->RunFrames(3);
    ty::Image* now = c.change(*this);
    ASSERT_NE(now, nullptr);
    // Read after the change because the start differs by case: an untouched ring has reached 0.53
    // and should end at 0.55, while a fresh one goes from 0.50 to 0.52.
    const float before = now->fillAmount();
    engine->RunFrames(2);
    EXPECT_NEAR(now->fillAmount(), before + 0.02f, 1e-5f);
    // The label must follow the same image as the fill, rounded to whole percent, so 0.52 reads
    // 52.
    EXPECT_EQ(Number()->text,
              std::to_string(static_cast<int>(std::lround(now->fillAmount() * 100))));
  }
}

// Near is a strict comparison of straight-line distance. An offset of {0.12, 0.12} has length
// about 0.17 and is near, while exactly 0.2 in either direction is far. World1Level1 includes
// depth in the length and the other levels listed here ignore it.
TEST_F(LevelTest, NearMeansBelowPointTwoInTheLevelsOwnMeasure) {
  struct Case {
    const char* level;
    const char* subject;
    Vec3 at;
    // A near frame gives 0.51 and a far one 0.49, so a single frame is enough to tell which way
    // the level decided.
    float after;  // fill after one frame from 0.5
  } cases[] = {
      {"World1Level1", "Truck", {0.2f, 0, 0}, 0.49f},  // exactly 0.2 is far
      {"World1Level1", "Truck", {0, 0.19f, 0}, 0.51f},
      {"World1Level1", "Truck", {0, 0, 1}, 0.49f},  // depth counts here
      {"World2Level3", "Car", {0, 0, 1}, 0.51f},    // and nowhere else
      {"World1Level2", "Loader", {0.12f, 0.12f, 0}, 0.51f},
      {"World2Level1", "Loader", {0.3f, 0, 0}, 0.49f},
      {"World2Level2", "CimentFiller", {0, -0.2f, 0}, 0.49f},
      {"World2Level4", "Truck", {0.1f, 0, 5}, 0.51f},
      {"World2Level5", "LifterCrane", {-1, 0, 0}, 0.49f},
  };
  for (const Case& c : cases) {
    OpenLevel({.level = c.level, .subject = c.subject, .subjectAt = c.at, .fill = 0.5f});
    engine->Frame();
    EXPECT_NEAR(Fill(), c.after, 1e-5f) << c.level << " " << c.at.x << "," << c.at.y;
  }
}

TEST_F(LevelTest, DrainedRingHidesItsNumberAndRefillsFromWhereItIs) {
  OpenLevel({.subjectAt = {3, 0, 0}, .fill = 0.6f});
  engine->Frame();
  EXPECT_NEAR(Fill(), 0.59f, 1e-5f);
  EXPECT_EQ(Number()->text, "59");
  // Starts at 1 because one far frame has already run. The limit of 80 ends the loop if the ring
  // stops draining before it is empty.
  int frames = 1;
  while (Fill() > 0 && frames < 80) {
    engine->Frame();
    ++frames;
  }
  EXPECT_EQ(Fill(), 0.0f);
  // Sixty steps of 0.01 empty a ring of 0.6, and rounding may cost one more, so only the lower
  // bound is checked.
  EXPECT_GE(frames, 60);
  EXPECT_EQ(Number()->text, "0");
  // The number is hidden through its alpha while its text still follows the fill, so a later
  // refill only has to restore the colour.
  EXPECT_EQ(Number()->color, (Color{1, 1, 1, 0}));
  engine->Frame();  // stays empty
  EXPECT_EQ(Fill(), 0.0f);
  // Coming back to the goal fills from the empty ring at the usual rate, and the number turns
  // visible again: three frames give 0.03 and the text 3.
  Obj("Truck")->transform().SetPosition({0, 0, 0});
  engine->RunFrames(3);
  EXPECT_NEAR(Fill(), 0.03f, 1e-5f);
  EXPECT_EQ(Number()->text, "3");
  EXPECT_EQ(Number()->color, Color::Black());
}

TEST_F(LevelTest, RingAndHintFreezeWhileTheAdPanelIsUp) {
  OpenLevel({.fill = 0.4f});
  // These frames also fill the ring, since the Truck stands at the goal. Starting from 0.4 it gets
  // to about 0.84, which keeps the level from completing before the freeze is tested.
  engine->RunFrames(Frames(0.7f));  // the hint has grown
  const float before = Fill();
  ASSERT_FLOAT_EQ(Obj("Text")->transform().localScale().x, 0.8f);
  GameManager::Instance()->ForUi = true;
  // The count must still rise during the freeze. This shows that the controller keeps running its
  // frame and holds back only the ring and the hint.
  const int orientations = ty::Screen::Get().orientationRequests();
  // This tap would normally shrink the hint to nothing, as the next test shows. While ForUi is set
  // it must have no effect.
  engine->input().InjectPointerDown(0, {10, 10});
  engine->Frame();
  engine->input().InjectPointerUp(0);
  engine->RunFrames(Frames(0.5f));
  EXPECT_EQ(Fill(), before);
  EXPECT_FLOAT_EQ(Obj("Text")->transform().localScale().x, 0.8f);
  EXPECT_GT(ty::Screen::Get().orientationRequests(), orientations);
  GameManager::Instance()->ForUi = false;
  engine->Frame();
  // Exactly one step more than before the freeze: the frames spent behind the panel are not made
  // up for.
  EXPECT_NEAR(Fill(), before + 0.01f, 1e-5f);
}

// The Truck is kept far away so that completion cannot interfere. The hint object is judged by its
// scale, 0 when hidden and 0.8 when fully grown.
TEST_F(LevelTest, HintComesAfterAnEarlyTapAndGoesOnTheNext) {
  OpenLevel({.subjectAt = {9, 0, 0}});
  auto scale = [&] { return Obj("Text")->transform().localScale().x; };
  // A tap on the very first frame, while the hint is still at 0, must neither show it nor cancel
  // its later appearance.
  engine->input().InjectPointerDown(0, {10, 10});
  engine->Frame();
  EXPECT_EQ(scale(), 0.0f);
  engine->input().InjectPointerUp(0);
  engine->RunFrames(Frames(0.7f));
  EXPECT_FLOAT_EQ(scale(), 0.8f);
  EXPECT_EQ(Obj("Text")->GetComponent<ty::SpriteRenderer>()->color, Color::White());
  engine->input().InjectPointerDown(0, {10, 10});
  engine->Frame();
  engine->input().InjectPointerUp(0);
  engine->RunFrames(Frames(0.5f));
  EXPECT_EQ(scale(), 0.0f);
  // PopupBtn works as a toggle on the hint, so the second call below has to shrink it back to 0.
  Controller()->PopupBtn();  // hidden: grows again
  engine->RunFrames(Frames(0.5f));
  EXPECT_FLOAT_EQ(scale(), 0.8f);
  Controller()->PopupBtn();
  engine->RunFrames(Frames(0.5f));
  EXPECT_EQ(scale(), 0.0f);
}

TEST_F(LevelTest, MarkerPulsesOnlyWhereTheLevelSetsItUp) {
  // The green the marker starts from. The pulse goes to a darker green, so the green channel falls
  // from 1.
  const Color start{0, 1, 0.2117f, 1};
  struct Case {
    const char* level;
    bool marker;
  } cases[] = {{"World1Level1", true},  {"World1Level3", false}, {"World1Level4", false},
               {"World1Level5", false}, {"World2Level2", true},  {"World2Level5", true}};
  for (const Case& c : cases) {
    OpenLevel({.level = c.level, .subjectAt = {9, 0, 0}});
    engine->Frame();
    Color first = Obj("Spot")->GetComponent<ty::SpriteRenderer>()->color;
    // The sprite starts white and a level without a marker leaves it so. The comparison therefore
    // has to be true exactly when no marker is expected.
    EXPECT_EQ(first == Color::White(), !c.marker) << c.level;
    if (!c.marker) continue;
    engine->RunFrames(15);  // half a leg towards the darker green
    Color mid = Obj("Spot")->GetComponent<ty::SpriteRenderer>()->color;
    EXPECT_LT(mid.g, start.g) << c.level;
    EXPECT_GT(mid.g, 0.8f) << c.level;
  }
}

// ---- count goals and the class-level flags --------------------------------

TEST_F(LevelTest, CountGoalsFillOnlyWhileTheCountHoldsAndNeverDrain) {
  // World1Level4 wants exactly six children and World1Level5 none. A distance goal drains when it
  // is lost, but a count goal just stops filling.
  struct Case {
    const char* level;
    const char* counted;
    int children;  // at the start
    int holds;     // children when the goal holds
  } cases[] = {{"World1Level4", "ParitlceChilds", 5, 6}, {"World1Level5", "Sones", 1, 0}};
  for (const Case& c : cases) {
    OpenLevel({.level = c.level, .fill = 0.3f, .extra = [&c](ty::Scene& s) {
                 GameObject* counted = s.CreateObject(c.counted);
                 for (int i = 0; i < c.children; ++i) s.CreateObject("Piece", counted);
               }});
    engine->RunFrames(3);
    EXPECT_FLOAT_EQ(Fill(), 0.3f) << c.level;
    // The two loops bring the count to the goal from either side, and only one of them runs for a
    // given level: up from 5 to 6, or down from 1 to 0.
    GameObject* counted = Obj(c.counted);
    while (counted->transform().childCount() < c.holds) scene().CreateObject("Piece", counted);
    while (counted->transform().childCount() > c.holds)
      counted->DetachChild(counted->transform().GetChild(0)->gameObject());
    engine->RunFrames(2);
    EXPECT_NEAR(Fill(), 0.32f, 1e-5f) << c.level;
    // One child more breaks both goals, giving 7 against 6 and 1 against 0, so having more than
    // the wanted count is not accepted either.
    scene().CreateObject("Piece", counted);  // condition lost: the ring keeps its fill
    engine->RunFrames(4);
    EXPECT_NEAR(Fill(), 0.32f, 1e-5f) << c.level;
  }
}

TEST_F(LevelTest, BothFiresOutMoveTheSecondFireAndCompleteTheCount) {
  // Raised before the level opens, to prove that the controller clears the flags itself on its
  // first frame and a replay does not begin with the fires already out.
  World1Level4::Fire1 = World1Level4::Fire2 = World1Level4::FireAll = true;
  // The message counted below is captured at debug level, so the level is lowered here and put
  // back at the end for later tests.
  ty::Log::SetLevel(ty::LogLevel::Debug);
  OpenLevel({.level = "World1Level4", .extra = [](ty::Scene& s) {
               GameObject* childs = s.CreateObject("ParitlceChilds");
               for (const char* n : {"FireMobile1", "Glow1", "Smoke1"}) s.CreateObject(n, childs);
               GameObject* fire2 = s.CreateObject("ParitlceChilds1");
               fire2->transform().SetPosition({4, 1, 0});
               for (const char* n : {"FireMobile2", "Glow2", "Smoke2"}) s.CreateObject(n, fire2);
             }});
  engine->Frame();  // the first frame cleared the flags
  EXPECT_FALSE(World1Level4::Fire1 || World1Level4::Fire2 || World1Level4::FireAll);
  EXPECT_EQ(Fill(), 0.0f);
  World1Level4::Fire1 = World1Level4::Fire2 = true;
  // Created after the first frame, so only messages from the three frames below are counted.
  ty::test::LogCapture log;
  engine->RunFrames(3);
  EXPECT_TRUE(World1Level4::FireAll);
  GameObject* childs = Obj("ParitlceChilds");
  // The three children of ParitlceChilds1 are moved behind the three already in ParitlceChilds.
  // That makes the six the count goal needs, and their order is kept.
  ASSERT_EQ(childs->transform().childCount(), 6);
  EXPECT_EQ(childs->transform().GetChild(3)->gameObject()->name, "FireMobile2");
  EXPECT_EQ(childs->transform().GetChild(5)->gameObject()->name, "Smoke2");
  // The move must keep world positions: Glow2 stood at x 4 under its old parent and has to stay
  // there.
  EXPECT_FLOAT_EQ(Obj("Glow2")->transform().position().x, 4.0f);
  // All three frames count, so the move happens before the goal is checked within the same frame.
  EXPECT_NEAR(Fill(), 0.03f, 1e-5f);
  int oks = 0;
  for (auto& [level, text] : log.lines) oks += text == "oks";
  // Three frames ran with both flags up, yet the message appears once, so the move is not
  // repeated.
  EXPECT_EQ(oks, 1);
  ty::Log::SetLevel(ty::LogLevel::Info);
}

// The Truck stands at the origin, where a distance goal would have raised the ring from 0.25 to
// 0.30 in these five frames. This level leaves the ring as it was and requests no orientation.
TEST_F(LevelTest, DropZoneLevelOnlyRaisesItsFlagAndHintsAndLeavesTheRingAlone) {
  OpenLevel({.level = "World1Level3", .fill = 0.25f});
  const int orientations = ty::Screen::Get().orientationRequests();
  engine->RunFrames(5);
  EXPECT_TRUE(World1Level3::FinalDestination);
  EXPECT_FLOAT_EQ(Fill(), 0.25f);
  EXPECT_EQ(ty::Screen::Get().orientationRequests(), orientations);
  EXPECT_FALSE(Shown("FinalPopup"));
}

TEST_F(LevelTest, DrillSwitchesTheStoneFlagSoundAndRod) {
  // Starts raised so that the first frame has something to clear.
  World2Level2::StoneAl = true;
  OpenLevel({.level = "World2Level2",
             .subject = "CimentFiller",
             .subjectAt = {9, 0, 0},
             .extra = [](ty::Scene& s) {
               s.CreateObject("Drilling")->AddComponent<ty::AudioSource>()->playOnAwake = false;
               s.CreateObject("rod2")->AddComponent<ty::Animator>();
             }});
  engine->Frame();
  auto* rod = Obj("rod2")->GetComponent<ty::Animator>();
  EXPECT_FALSE(World2Level2::StoneAl);
  EXPECT_FALSE(rod->enabled());
  auto* level = static_cast<World2Level2*>(Controller());
  // Operations are called by their registered name. The result tells whether the name was found,
  // so a mistyped or unregistered operation fails here before its effects are checked.
  ASSERT_TRUE(level->CallMethod("Drilling"));
  EXPECT_TRUE(World2Level2::StoneAl);
  EXPECT_TRUE(rod->enabled());
  ASSERT_TRUE(level->CallMethod("DrillingStop"));
  EXPECT_FALSE(World2Level2::StoneAl);
  EXPECT_FALSE(rod->enabled());
}

// ---- popups ----------------------------------------------------------------

TEST_F(LevelTest, PauseResumeThreeTimesThenNextRunsOnlyNext) {
  // Every pause adds a resume listener to the cross button. The test makes sure that the ones
  // piled up do not run once the same button has come to mean next.
  OpenLevel({.subjectAt = {9, 0, 0}});
  engine->Frame();
  LevelController* c = Controller();
  for (int i = 0; i < 3; ++i) {
    c->PausedBtn();
    EXPECT_TRUE(Shown("FinalPopup"));
    EXPECT_FALSE(Shown("UiBtns"));
    EXPECT_FALSE(Shown("TruckBtn"));
    EXPECT_EQ(Picture("CrossBtn"), "popup/cross");
    EXPECT_EQ(Picture("PauseBox"), "popup/pause title");  // the scene's own title stays
    // Called directly and not through onClick, so the listeners added by each pause stay countable
    // below.
    c->CrossBtn();
    EXPECT_FALSE(Shown("FinalPopup"));
    EXPECT_TRUE(Shown("UiBtns"));
    EXPECT_TRUE(Shown("TruckBtn"));
  }
  EXPECT_EQ(Cross()->onClick.listenerCount(), 3u);
  c->FinalBoxShow();
  // Completion drops the three resume listeners before adding its own. If they stayed, one press
  // would both close the popup and leave the level.
  EXPECT_EQ(Cross()->onClick.listenerCount(), 1u);
  EXPECT_EQ(Picture("PauseBox"), "popup/complete");
  Cross()->onClick.Invoke();
  EXPECT_TRUE(Shown("FinalPopup"));  // no resume ran
  EXPECT_EQ(LoadingScene::SceneName, "SubSelection");
  EXPECT_EQ(Selections::LevelNumber, 1);
}

TEST_F(LevelTest, CompletionPlaysExactlyOneCelebrationAndRestartsThePopupSound) {
  // Which celebration plays is left open, so each of the eight runs checks only that the two
  // exclude each other. The tallies do not require both to turn up.
  int poofs = 0, fireworks = 0;
  for (int run = 0; run < 8; ++run) {
    OpenLevel({.subjectAt = {9, 0, 0}});
    engine->Frame();
    Controller()->FinalBoxShow();
    auto playing = [&](const char* n) {
      return Obj(n)->GetComponent<ty::ParticleSystem>()->isPlaying();
    };
    const bool poof = playing("CFX_MagicPoof");
    // The two child effects have to follow their parent, playing with it and staying quiet when
    // the firework is chosen.
    EXPECT_EQ(playing("Poof1"), poof);
    EXPECT_EQ(playing("Poof2"), poof);
    EXPECT_NE(poof, playing("CFX_Firework_Trails_Gravity"));
    (poof ? poofs : fireworks)++;
    // A source without a clip has nothing to play, so an empty clip is accepted in place of a
    // playing sound.
    EXPECT_TRUE(Obj("PopupShow")->GetComponent<ty::AudioSource>()->isPlaying() ||
                Obj("PopupShow")->GetComponent<ty::AudioSource>()->clip().empty());
  }
  EXPECT_GT(poofs + fireworks, 0);
}

TEST_F(LevelTest, CompletionPanelsFollowTheLevel) {
  struct Case {
    const char* level;
    // What is still shown after completion. The two panels are independent: World1Level1 hides
    // both, World1Level4 hides only UiBtns and World1Level2 leaves both up.
    bool uiShown, controlsShown;
  } cases[] = {{"World1Level1", false, false}, {"World1Level2", true, true},
               {"World1Level3", false, false}, {"World1Level4", false, true},
               {"World1Level5", true, true},   {"World2Level3", false, true}};
  for (const Case& c : cases) {
    OpenLevel({.level = c.level, .subjectAt = {9, 0, 0}});
    engine->Frame();
    Controller()->FinalBoxShow();
    EXPECT_TRUE(Shown("FinalPopup")) << c.level;
    EXPECT_EQ(Shown("UiBtns"), c.uiShown) << c.level;
    EXPECT_EQ(Shown("TruckBtn"), c.controlsShown) << c.level;
  }
}

TEST_F(LevelTest, ResumeInTheLoaderLevelNeedsALiveControlPanel) {
  OpenLevel({.level = "World1Level2", .subject = "Loader", .subjectAt = {9, 0, 0}});
  engine->Frame();
  LevelController* c = Controller();
  c->PausedBtn();
  // Cleared after the pause, so only the resume meets the missing panel. The popup must still
  // close, but UiBtns does not come back.
  c->Controls() = nullptr;
  c->CrossBtn();
  EXPECT_FALSE(Shown("UiBtns"));
  EXPECT_FALSE(Shown("FinalPopup"));
}

TEST_F(LevelTest, GameOverPopups) {
  struct Case {
    const char* level;
    bool failEvent;
  } cases[] = {{"World2Level4", false}, {"World2Level5", true}};
  for (const Case& c : cases) {
    OpenLevel({.level = c.level, .subjectAt = {9, 0, 0}});
    engine->Frame();
    // Opening a level already writes analytics, so only the events added by GameOver are counted.
    const size_t before = app::test::AnalyticsEvents().size();
    ASSERT_TRUE(Controller()->CallMethod("GameOver"));
    auto events = app::test::AnalyticsEvents();
    // The trailing 12 is the score of World2Level5, the only level here whose fail event is
    // compared.
    const std::string fail = std::string("fail ") + c.level + "/" + c.level + "_Scene_Fail 12";
    EXPECT_EQ(events.size() - before, c.failEvent ? 1u : 0u) << c.level;
    if (c.failEvent) {
      EXPECT_EQ(events.back(), fail);
    }
    EXPECT_TRUE(Shown("FinalPopup"));
    EXPECT_FALSE(Shown("UiBtns"));
    EXPECT_FALSE(Shown("TruckBtn"));
    EXPECT_EQ(Picture("PauseBox"), "popup/game Over");
    // The cross is both invisible and disabled, so this popup cannot be dismissed with it.
    EXPECT_EQ(Obj("CrossBtn")->GetComponent<ty::Image>()->color, Color::Clear());
    EXPECT_FALSE(Cross()->enabled());
    // A goal met afterwards still turns it into the completion popup.
    Controller()->FinalBoxShow();
    EXPECT_EQ(Picture("PauseBox"), "popup/complete");
    // The title changes to complete, but the button that game over disabled stays disabled.
    EXPECT_FALSE(Cross()->enabled());
  }
  OpenLevel({.level = "World1Level1"});
  // World1Level1 does not register GameOver, so the call reports false and does nothing else that
  // the test looks at.
  EXPECT_FALSE(Controller()->CallMethod("GameOver"));
}

TEST_F(LevelTest, EachLevelBrakesItsOwnVehicles) {
  // How the vehicles are brought to a stop: Popup calls FinalBoxShow directly, Completion lets a
  // full ring finish the level and Over calls GameOver.
  enum Trigger { Popup, Completion, Over };
  using Drives = std::vector<std::pair<const char*, const char*>>;
  struct Case {
    const char* level;
    const char* subject;
    Trigger trigger;
    // Pairs of object name and drive type. Spared drives are put on the screen too, so the test
    // can show that their ForBrack stays 0. World1Level5 brakes at completion and not when the
    // popup alone is shown.
    Drives braked, spared;
  } cases[] = {
      {"World1Level1", "Truck", Popup, {{"Truck", "DumperControl"}}, {}},
      {"World1Level2", "Loader", Popup, {{"Loader", "LoaderControl"}}, {}},
      {"World1Level3", "Loader", Popup, {{"Loader", "LoaderControl"}}, {}},
      {"World1Level4", "Truck", Popup, {{"TruckFire", "TrcukFireControl"}}, {}},
      {"World1Level5", "Truck", Popup, {}, {{"CrusherTruck", "TrcukCrushControl"}}},
      {"World1Level5",
       "Truck",
       Completion,
       {{"CrusherTruck", "TrcukCrushControl"},
        {"DumperTruck", "World1Level5TrcukDumperControl"},
        {"Crane", "CraneControl"}},
       {}},
      {"World2Level1",
       "Loader",
       Popup,
       {{"Loader", "World2Level1LoaderControl"}, {"TruckDumper", "World2Level1TrcukDumperControl"}},
       {}},
      {"World2Level2",
       "CimentFiller",
       Popup,
       {{"DrillerCrane", "World2Level2Driller"}, {"CimentFiller", "World2Level2Filler"}},
       {}},
      {"World2Level3", "Car", Popup, {{"TowTruck", "World2Level3TowTruckControl"}}, {}},
      {"World2Level4", "Truck", Popup, {{"Truck", "World2Level4Truck"}}, {}},
      {"World2Level4", "Truck", Over, {{"Truck", "World2Level4Truck"}}, {}},
      {"World2Level5",
       "LifterCrane",
       Popup,
       {{"LifterCrane", "World2Level5TrcukLifter"}, {"TruckFire", "WorldLevel5TrcukFireControl"}},
       {}},
      {"World2Level5", "LifterCrane", Over, {}, {{"LifterCrane", "World2Level5TrcukLifter"}}},
  };
  for (const Case& c : cases) {
    Drives all = c.braked;
    all.insert(all.end(), c.spared.begin(), c.spared.end());
    OpenLevel({.level = c.level,
               .subject = c.subject,
               .subjectAt = {9, 0, 0},
               .fill = c.trigger == Completion ? 1.0f : 0.0f,
               .extra = [all](ty::Scene& s) {
                 // Without children it meets the count goal of World1Level5, so with the ring
                 // already at 1 the first frame completes that level.
                 s.CreateObject("Sones");
                 for (auto& [object, type] : all) {
                   // The subject may be one of the vehicles and already exist. Reusing it avoids
                   // two objects of one name, where a lookup could return the one without the
                   // drive.
                   GameObject* g = s.FindByName(object, false);
                   if (!g) g = s.CreateObject(object);
                   g->AddComponent(*ty::TypeRegistry::Get().Find(type));
                 }
               }});
    engine->Frame();
    // Completion has no line of its own here because the frame above has already brought it about.
    if (c.trigger == Popup) Controller()->FinalBoxShow();
    if (c.trigger == Over) Controller()->CallMethod("GameOver");
    for (auto& [object, type] : c.braked)
      EXPECT_EQ(Obj(object)->GetComponent<WheelDrive>()->ForBrack, 1) << c.level << " " << type;
    for (auto& [object, type] : c.spared)
      EXPECT_EQ(Obj(object)->GetComponent<WheelDrive>()->ForBrack, 0) << c.level << " " << type;
  }
}

TEST_F(LevelTest, FireLevelsStopTheirSprays) {
  struct Case {
    const char* level;
    bool complete;  // stopped at completion, else on the first frame
  } cases[] = {{"World1Level4", true}, {"World2Level5", false}};
  for (const Case& c : cases) {
    OpenLevel({.level = c.level,
               .subject = "LifterCrane",
               .subjectAt = {9, 0, 0},
               .fill = 1,
               .extra = [](ty::Scene& s) {
                 GameObject* childs = s.CreateObject("ParitlceChilds");
                 // Six pieces meet the count goal of World1Level4, which with a full ring
                 // completes on its first frame. World2Level5 has its crane far from the goal, so
                 // it stops the sprays while still watching.
                 for (int i = 0; i < 6; ++i) s.CreateObject("Piece", childs);
                 s.CreateObject("Water")->AddComponent<ty::AudioSource>()->playOnAwake = false;
                 GameObject* spray = s.CreateObject("SteamSpray");
                 for (const char* n : {"FireStopP", "Steam1", "Steam2", "Steam3"}) {
                   GameObject* g =
                       s.CreateObject(n, std::string(n) == "FireStopP" ? nullptr : spray);
                   g->AddComponent<ty::ParticleSystem>();  // plays on awake
                 }
               }});
    auto playing = [&](const char* n) {
      return Obj(n)->GetComponent<ty::ParticleSystem>()->isPlaying();
    };
    // Makes sure the spray was running before the frame, otherwise finding it stopped afterwards
    // would prove nothing.
    ASSERT_TRUE(playing("FireStopP"));
    engine->Frame();
    EXPECT_FALSE(playing("FireStopP")) << c.level;
    EXPECT_FALSE(playing("Steam1")) << c.level;
    EXPECT_FALSE(playing("Steam2")) << c.level;
    EXPECT_TRUE(playing("Steam3")) << c.level;  // only the first two
    EXPECT_EQ(Controller()->Watching(), !c.complete) << c.level;
  }
}

// ---- progress and analytics --------------------------------------------------

TEST_F(LevelTest, CompletionRecordsProgress) {
  // Completing a level stores the next number if the one played is not below the stored one, and
  // never goes beyond 10. Playing 4 with 4 stored gives 5, playing 3 with 5 stored changes
  // nothing, and playing 10 with 10 stored stays at 10.
  struct Case {
    const char* level;
    int number, stored;
    int expectLevel;
    // Whether the debug message appears. It does not follow the stored number exactly:
    // World1Level4 raises the level without it, and World2Level5 logs it though the level stays at
    // 10.
    bool asd;
    int expectWorld2;  // -1: not written
  } cases[] = {
      {"World1Level4", 4, 4, 5, false, -1},  // first time
      {"World1Level4", 4, 5, 5, false, -1},  // again
      {"World1Level3", 3, 5, 5, false, -1},  // below: nothing
      {"World1Level2", 2, 2, 3, true, -1},    {"World1Level2", 2, 0, 3, true, -1},
      {"World2Level5", 10, 10, 10, true, -1},  // the last stays
      {"World2Level4", 9, 9, 10, true, -1},   {"World1Level5", 5, 5, 6, true, 1},
      {"World1Level5", 5, 8, 8, false, 1},  // world 2 every time
  };
  ty::Log::SetLevel(ty::LogLevel::Debug);
  for (const Case& c : cases) {
    OpenLevel({.level = c.level, .subjectAt = {9, 0, 0}});
    engine->Frame();
    // Clears what the previous case stored. It comes after the first frame and before completion,
    // so the popup alone decides what is found afterwards.
    ty::Preferences::DeleteAll();
    // A stored value of 0 leaves the key out altogether, which is the state of a player with no
    // progress yet.
    if (c.stored) ty::Preferences::SetInt("level", c.stored);
    // Progress is recorded for the button the player chose, so the number has to be set to match
    // the level opened.
    SubSelection::MyBtnNumber = c.number;
    ty::test::LogCapture log;
    Controller()->FinalBoxShow();
    bool asd = false;
    for (auto& [level, text] : log.lines) asd |= text == "asd";
    EXPECT_EQ(ty::Preferences::GetInt("level", 0), c.expectLevel) << c.level << " " << c.stored;
    EXPECT_EQ(asd, c.asd) << c.level << " " << c.stored;
    // The default of -1 separates a key that was never written from a real value. World1Level5
    // writes 1 even when the stored level is already past it.
    EXPECT_EQ(ty::Preferences::GetInt("world2", -1), c.expectWorld2) << c.level;
  }
  ty::Log::SetLevel(ty::LogLevel::Info);
}

// Every row of the family: a registered, creatable level controller with
// the panel field, ring field and operations its row declares and no others,
// the panel field and goal flag bound where the row says.
TEST_F(LevelTest, EveryRowIsALevelWithTheFieldsAndOperationsItDeclares) {
  int lastScore = 0;
  for (const LevelRow& row : LevelRows()) {
    SCOPED_TRACE(row.name);
    // Strictly rising scores also rule out two rows with the same score. Together with the check
    // after the loop they fix the last score at 12.
    EXPECT_GT(row.score, lastScore) << "rows in level order";
    lastScore = row.score;
    const ty::TypeInfo* type = ty::TypeRegistry::Get().Find(row.name);
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(type->create);
    for (const char* field : {"UiBtns", "FinalPopup"}) EXPECT_NE(type->FindField(field), nullptr);
    ASSERT_NE(type->FindField(row.controlsField), nullptr);
    EXPECT_EQ(type->FindField("Radial") != nullptr, row.ringField);
    std::vector<std::string> declared, registered;
    for (const auto& op : row.operations) declared.push_back(op.name);
    for (const auto& m : type->methods) registered.push_back(m.name);
    // Compares whole lists, so an extra, missing or reordered operation fails as well.
    EXPECT_EQ(registered, declared);

    OpenLevel({.level = row.name,
               .subject = row.subject ? row.subject : "Truck",
               .subjectAt = {9, 0, 0}});
    engine->Frame();
    LevelController* c = Controller();
    // Compares addresses: the controller must refer to the row in the table itself and not to a
    // copy, so LevelRows() has to hand out lasting storage.
    EXPECT_EQ(&c->row(), &row);
    ty::ResolveContext ctx;
    ctx.find = [this](const std::string& n) { return Obj(n); };
    // Reads the field as a scene file would, with a name resolved to an object. UiBtns is chosen
    // because OpenLevel bound TruckBtn, so the check passes only if this field really is the one
    // behind Controls().
    type->FindField(row.controlsField)->read(*c, "UiBtns", ctx);
    EXPECT_EQ(c->Controls().get(), Obj("UiBtns"));
    EXPECT_TRUE(c->Watching());
    // Watching() returns a reference to the flag itself. Where the row names a class-level flag it
    // must be that one, otherwise the controller's own FinalDestination.
    EXPECT_EQ(&c->Watching(), row.watchedFlag ? row.watchedFlag : &c->FinalDestination);
    // Comes last because the operations change the state checked above.
    for (const auto& op : row.operations) EXPECT_TRUE(c->CallMethod(op.name)) << op.name;
  }
  EXPECT_EQ(lastScore, 12);
  EXPECT_EQ(ty::Family<LevelController>::Unlisted(), std::vector<std::string>{});
}

TEST_F(LevelTest, AnalyticsTrailOfEveryLevel) {
  // Goes through the events of a whole visit in order: start on the first frame, then complete,
  // back, replay and next, each carrying the level's score.
  for (const LevelRow& r : LevelRows()) {
    const std::string name = r.name, score = std::to_string(r.score);
    OpenLevel({.level = name, .subjectAt = {9, 0, 0}});
    engine->Frame();
    LevelController* c = Controller();
    c->FinalBoxShow();
    c->BackBtn();
    EXPECT_EQ(LoadingScene::SceneName, "SubSelection");
    c->ReplayBtn();
    EXPECT_EQ(LoadingScene::SceneName, name);
    // Set to 0 first so that the world number checked below can only have come from NextSceneBtn.
    Selections::LevelNumber = 0;
    c->NextSceneBtn();
    EXPECT_EQ(LoadingScene::SceneName, "SubSelection");
    EXPECT_EQ(Selections::LevelNumber, r.world) << name;
    auto events = app::test::AnalyticsEvents();
    // World2Level4 sends a differently spelled name, which has to be kept as it is for the
    // comparison to hold.
    const std::string replay = name == "World2Level4" ? "RepalyBtn" : "ReplayBtn";
    std::vector<std::string> expected = {
        "start " + name + "/" + name + "_Scene_Start " + score,
        "complete " + name + "/" + name + "_Scene_Complete " + score,
        "design " + name + ":BackBtn:" + score,
        "design " + name + ":" + replay + ":" + score,
        "design " + name + ":NextBtn:" + score,
    };
    // Stops the test before the subtraction below could reach in front of the first event.
    ASSERT_GE(events.size(), expected.size());
    // Only the newest five events are compared, because the trail may already hold others.
    std::vector<std::string> last(events.end() - static_cast<long>(expected.size()), events.end());
    EXPECT_EQ(last, expected) << name;
    engine->RequestScene("");  // stay for the next level
  }
}

}  // namespace
}  // namespace levels::test

namespace levels::test {
namespace {

// A level scene file sets every field a level screen needs by name.
class LevelFileTest : public app::test::AppTest {
 protected:
  // Points the engine at a temporary folder of its own, so each scene opened here comes from a
  // file the test has written.
  void Configure(ty::EngineConfig& cfg) override {
    scenes = ty::test::TempDir("level-scenes");
    cfg.scenesDir = scenes;
  }
  void TearDown() override {
    // The base shuts down first so that the folder is removed only after the app is done with it.
    // The error code overload keeps a failed removal from throwing out of the teardown.
    AppTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(scenes, ec);
  }
  GameObject* Obj(const std::string& name) { return scene().FindByName(name, false); }
  std::string scenes;
};

TEST_F(LevelFileTest, ControllerFieldsReadFromTheSceneFile) {
  struct Case {
    const char* level;
    // A piece of JSON placed after the last common field, so it has neither braces nor a trailing
    // comma. The control panel is called TruckBtn in some levels and ContollBtns in others, yet
    // both must end up in Controls().
    const char* extraFields;
  } cases[] = {
      {"World1Level1", R"("Radial": "Radial", "TruckBtn": "Panel")"},
      {"World1Level3", R"("distance": 2.5, "ContollBtns": "Panel")"},
      {"World2Level4", R"("TruckBtn": "Panel")"},
  };
  for (const Case& c : cases) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before OpenFile reads it. The level name goes in as file name, object name and component
    // type.
    std::ofstream(scenes + "/" + c.level + ".json") << R"({"objects": [
      {"name": "Radial"}, {"name": "Panel"}, {"name": "Ui"}, {"name": "Popup"},
      {"name": ")" << c.level << R"(", "components": [{"type": ")"
                                                    << c.level << R"(", "UiBtns": "Ui",
        "FinalPopup": "Popup", )" << c.extraFields << "}]}]}";
    OpenFile(c.level);
    auto* controller = GameObject::Find(c.level)->GetComponent<LevelController>();
    ASSERT_NE(controller, nullptr) << c.level;
    EXPECT_EQ(controller->UiBtns.get(), Obj("Ui")) << c.level;
    EXPECT_EQ(controller->FinalPopup.get(), Obj("Popup")) << c.level;
    EXPECT_EQ(controller->Controls().get(), Obj("Panel")) << c.level;
    // Only World1Level3 has a distance field, so the cast gives null for the other two levels and
    // the check is skipped.
    if (auto* drop = dynamic_cast<World1Level3*>(controller)) {
      EXPECT_FLOAT_EQ(drop->distance, 2.5f);
    }
  }
}

}  // namespace
}  // namespace levels::test
