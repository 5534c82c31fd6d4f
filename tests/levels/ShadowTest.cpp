// The drop-zone spots of the box level on a small screen built in code: two
// spots, boxes placed by hand, the ring and the level controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "levels/LevelController.h"
#include "levels/Shadow.h"
#include "tests/app/AppTestSupport.h"

namespace {

using ty::GameObject;
using ty::Vec3;

// The two spots are 6 apart, far more than a spot's 1.6 width, so a box set on one never touches
// the other; kAway lies clear of both.
constexpr Vec3 kSpotA{0, 0.5f, 0};
constexpr Vec3 kSpotB{6, 0.5f, 0};
constexpr Vec3 kAway{20, 0.5f, 0};

class ShadowTest : public app::test::AppTest {
 protected:
  // Boxes "Box0", "Box1", ... at the given places, weightless so they stay.
  void OpenLevel(std::vector<Vec3> boxes) {
    Open("World1Level3", [boxes](ty::Scene& s) {
      GameObject* canvas = app::test::MakeCanvas(s, "Canvas");
      auto* ring = app::test::MakeRect(s, "Radial", canvas)->AddComponent<ty::Image>();
      ring->type = ty::ImageType::Filled;
      ring->SetFillAmount(0);
      app::test::MakeRect(s, "RadialNumber", canvas)->AddComponent<ty::Text>();
      GameObject* popup = app::test::MakeRect(s, "FinalPopup", canvas);
      // The drop zone: a gathered box becomes a direct child of this object, which is what
      // UnderZone checks.
      s.CreateObject("KuchB");
      for (Vec3 at : {kSpotA, kSpotB}) {
        // The name comes from the whole part of x, giving "Spot0" and "Spot6"; tests look the
        // spots up by these names, so moving a spot renames it.
        GameObject* spot = s.CreateObject("Spot" + std::to_string(static_cast<int>(at.x)));
        spot->transform().SetPosition(at);
        auto* area = spot->AddComponent<ty::BoxCollider2D>();
        area->size = {1.6f, 1.4f};
        // A trigger reports overlap without pushing back, so a box can rest right at the centre of
        // a spot.
        area->isTrigger = true;
        spot->AddComponent<Shadow>();
      }
      for (size_t i = 0; i < boxes.size(); ++i) {
        GameObject* box = s.CreateObject("Box" + std::to_string(i));
        box->tag = "Box";
        box->transform().SetPosition(boxes[i]);
        box->AddComponent<ty::Rigidbody2D>()->gravityScale = 0;
        box->AddComponent<ty::BoxCollider2D>()->size = {0.8f, 0.8f};
        // Boxes start in the loose order, so one that is never gathered still passes the
        // kLooseOrder checks.
        box->AddComponent<ty::SpriteRenderer>()->sortingOrder = Shadow::kLooseOrder;
      }
      auto* level = s.CreateObject("World1Level3")->AddComponent<World1Level3>();
      level->FinalPopup = ty::Ref<GameObject>(popup);
    });
    engine->RunFrames(3);
  }
  GameObject* Obj(const std::string& name) { return scene().FindByName(name, false); }
  float Fill() { return Obj("Radial")->GetComponent<ty::Image>()->fillAmount(); }
  void SetFill(float f) { Obj("Radial")->GetComponent<ty::Image>()->SetFillAmount(f); }
  int Gathered() { return Obj("KuchB")->transform().childCount(); }
  bool UnderZone(const std::string& box) {
    return Obj(box)->transform().parent() == &Obj("KuchB")->transform();
  }
  int Order(const std::string& box) {
    return Obj(box)->GetComponent<ty::SpriteRenderer>()->sortingOrder;
  }
};

TEST_F(ShadowTest, BoxCloseToTheCentreIsGatheredAndOneFurtherOffLetGo) {
  struct Case {
    float offset;
    bool watching;
    bool gathered;
  };
  // The limit is exclusive: 0.19 gathers and 0.2 does not. The spot at x 0 is used because adding
  // the offset to 0 loses no precision, while 6 + 0.2f would round to just under the limit.
  const std::vector<Case> cases = {{0.19f, true, true}, {0.2f, true, false}, {0.19f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + (c.watching ? " watching" : " idle"));
    StartEngine();
    OpenLevel({kAway});
    // The flag is static, so each case sets it, after the level's opening frames and before the
    // box arrives; the spot then never sees the box under the other setting.
    World1Level3::FinalDestination = c.watching;
    Obj("Box0")->transform().SetPosition(kSpotA + Vec3{c.offset, 0, 0});
    engine->RunFrames(3);
    EXPECT_NEAR(Obj("Spot0")->GetComponent<Shadow>()->distance, c.offset, 1e-4f);
    EXPECT_EQ(UnderZone("Box0"), c.gathered);
    EXPECT_EQ(Order("Box0"), c.gathered ? Shadow::kGatheredOrder : Shadow::kLooseOrder);
  }
}

TEST_F(ShadowTest, RingFillsOnlyWhileExactlyTwoBoxesAreGathered) {
  struct Case {
    const char* name;
    std::vector<Vec3> boxes;
    bool strayChild;  // a third object under the drop zone
    bool fills;
  };
  const std::vector<Case> cases = {
      {"none", {}, false, false},
      {"one", {kSpotA, kAway}, false, false},
      {"two", {kSpotA, kSpotB}, false, true},
      {"two and a stray", {kSpotA, kSpotB}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartEngine();
    OpenLevel(c.boxes);
    if (c.strayChild) scene().CreateObject("Stray", Obj("KuchB"));
    // Starting halfway discards what the opening frames added and leaves room both ways before the
    // 0 and 1 ends. Ten frames of two 0.01 steps move the ring by 0.2, to 0.7 or 0.3.
    SetFill(0.5f);
    engine->RunFrames(10);
    // Each of the two spots moves the ring a step every frame.
    EXPECT_NEAR(Fill(), c.fills ? 0.7f : 0.3f, 1e-4f);
  }
}

TEST_F(ShadowTest, LiftingABoxAwayDrainsAndSettingItBackResumes) {
  OpenLevel({kSpotA, kSpotB});
  engine->RunFrames(20);
  const float filled = Fill();
  EXPECT_NEAR(filled, 0.4f, 0.04f);                                 // two spots, two steps a frame
  // Box and area still overlap, as 0.5 is less than their half heights together, 0.4 + 0.7. The
  // box is let go because its distance exceeds 0.2, not because it left the trigger.
  Obj("Box1")->transform().SetPosition(kSpotB + Vec3{0, 0.5f, 0});  // lifted, still in the area
  engine->RunFrames(10);
  EXPECT_FALSE(UnderZone("Box1"));
  EXPECT_EQ(Order("Box1"), Shadow::kLooseOrder);
  const float drained = Fill();
  EXPECT_LT(drained, filled);
  Obj("Box1")->transform().SetPosition(kSpotB);
  engine->RunFrames(10);
  EXPECT_TRUE(UnderZone("Box1"));
  EXPECT_GT(Fill(), drained);
}

TEST_F(ShadowTest, FullRingFadesOnceAndOpensTheCompletionBox) {
  OpenLevel({kSpotA, kSpotB});
  // At 0.02 a frame the ring is full on the third of the eight frames, so the checks below fall
  // after the watch has ended but before the fade is over.
  SetFill(0.95f);
  engine->RunFrames(8);
  EXPECT_FALSE(World1Level3::FinalDestination);
  EXPECT_EQ(Fill(), 1.0f);
  EXPECT_FALSE(Obj("FinalPopup")->activeSelf());
  engine->RunFrames(32);  // the half-second fade
  EXPECT_TRUE(Obj("FinalPopup")->activeSelf());
  // The fade takes the ring's alpha down and leaves its fill amount at 1.
  EXPECT_EQ(Obj("Radial")->GetComponent<ty::Image>()->color.a, 0);
  // Both spots are idle from then on: lifting a box changes nothing.
  Obj("Box1")->transform().SetPosition(kSpotB + Vec3{0, 0.5f, 0});
  // Spots still watching would release the box and drain the ring by about 0.1 in these frames.
  engine->RunFrames(5);
  EXPECT_EQ(Fill(), 1.0f);
  EXPECT_TRUE(UnderZone("Box1"));
}

}  // namespace
