// Machine switchers on small level scenes built in code: the cycle, the
// camera target, the control sets shown, the level controller's panel, and
// a machine left driving when control moves on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "levels/LevelController.h"
#include "levels/MachineShuffle.h"
#include "machines/WheelDrive.h"
#include "tests/app/AppTestSupport.h"
#include "tests/engine/PhysicsTestSupport.h"
#include "world/CameraSmoothFollow.h"

namespace levels::test {
namespace {

using ty::GameObject;

// What a test scene leaves out or adds.
struct Layout {
  std::string switcher = "World2Level1MachineShuffle";
  int machines = 0;  // entries in both lists; 0: as many as the switcher has
  int sets = -1;     // control-set entries when fewer than the machines
  bool camera = true;
  bool follow = true;          // the camera carries the camera follow
  bool levelObject = true;     // the object carrying the level controller
  bool levelComponent = true;  // the controller on it
  bool drivingCar = false;     // machine 0 is a loader on the ground
};

class ShuffleTest : public app::test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The level controllers' goal steps stay out of the way of these scenes.
    GameManager::Instance()->ForUi = true;
  }

  static const ShuffleRow& RowOf(const std::string& name) {
    const ShuffleRow* row = ty::Family<MachineShuffle>::Find(name);
    EXPECT_NE(row, nullptr) << name;
    return *row;
  }

  // Machines "M0" at 0, "M1" at -20, ..., control sets "Set0".. (set 0 hidden, the rest
  // shown, so the first frame has to switch every one), a camera following
  // "Lookout", and the level controller where the switcher looks for it.
  void OpenLevel(const Layout& l) {
    const ShuffleRow& row = RowOf(l.switcher);
    const int n = l.machines ? l.machines : row.machines;
    const int sets = l.sets >= 0 ? l.sets : n;
    Open("Shuffle", [=, &row](ty::Scene& s) {
      GameObject* canvas = app::test::MakeCanvas(s, "Canvas");
      s.CreateObject("Text")->AddComponent<ty::SpriteRenderer>();
      s.CreateObject("Spot")->AddComponent<ty::SpriteRenderer>();
      app::test::MakeRect(s, "RadialNumber", canvas)->AddComponent<ty::Text>();
      app::test::MakeRect(s, "UiBtns", canvas);
      GameObject* popup = app::test::MakeRect(s, "FinalPopup", canvas);
      GameObject* lookout = s.CreateObject("Lookout");
      lookout->transform().SetPosition({5, 0, 0});
      GameObject* cam = s.CreateObject("Main Camera");
      cam->transform().SetPosition({5, 0, -20});
      if (l.drivingCar) {
        ty::test::MakeGround(s, 0, 400);
        MakeLoader(s);
      }
      std::vector<ty::Ref<GameObject>> machines, controls;
      for (int k = 0; k < n; ++k) {
        const std::string name = "M" + std::to_string(k);
        GameObject* m = k == 0 && l.drivingCar ? s.FindByName(name, false) : s.CreateObject(name);
        if (k > 0 || !l.drivingCar) m->transform().SetPosition({-20.0f * k, 0, 0});
        machines.emplace_back(m);
      }
      for (int k = 0; k < sets; ++k) {
        GameObject* set = app::test::MakeRect(s, "Set" + std::to_string(k), canvas);
        set->SetActive(k != 0);
        controls.emplace_back(set);
      }
      if (l.camera) {
        cam->AddComponent<ty::Camera>();
        if (l.follow) {
          auto* follow = cam->AddComponent<CameraSmoothFollow>();
          follow->target = ty::Ref<GameObject>(lookout);
          follow->smoothTime = 0.1f;
          follow->minX = follow->minY = -1000;
          follow->maxX = follow->maxY = 1000;
        }
      }
      GameObject* holder = nullptr;
      if (row.levelOn != ShuffleLevel::None && l.levelObject) {
        holder = s.CreateObject(row.level);
        if (l.levelComponent) {
          auto* c = static_cast<LevelController*>(
              holder->AddComponent(*ty::TypeRegistry::Get().Find(row.level)));
          c->UiBtns = s.FindByName("UiBtns", false);
          c->FinalPopup = popup;
        }
      }
      if (row.levelOn != ShuffleLevel::OwnObject || !holder) holder = s.CreateObject("Switcher");
      auto* sw = static_cast<MachineShuffle*>(
          holder->AddComponent(*ty::TypeRegistry::Get().Find(l.switcher)));
      if (l.camera) sw->camera = ty::Ref<ty::Camera>(cam->GetComponent<ty::Camera>());
      sw->Shuffling = machines;
      sw->ShufflingBtnControl = controls;
      sw->NumberShuffle = 2;  // the first frame starts from machine 0 whatever the scene says
    });
  }

  // A loader on two driven wheels, standing on the ground at x 0.
  static void MakeLoader(ty::Scene& s) {
    GameObject* car = ty::test::MakeCrate(s, "M0", {0, 0.9f}, {2, 0.5f});
    for (float side : {-0.7f, 0.7f}) {
      GameObject* wheel = s.CreateObject(side < 0 ? "WheelBack" : "WheelFront");
      wheel->transform().SetLocalPosition({side, 0.4f});
      wheel->AddComponent<ty::Rigidbody2D>();
      wheel->AddComponent<ty::CircleCollider2D>()->radius = 0.4f;
      auto* j = car->AddComponent<ty::WheelJoint2D>();
      j->connectedBody = ty::Ref<ty::Rigidbody2D>(wheel->GetComponent<ty::Rigidbody2D>());
      j->anchor = {side, -0.5f};
      j->useMotor = true;
      j->motor = {0, 1000};
    }
    auto* drive = static_cast<WheelDrive*>(
        car->AddComponent(*ty::TypeRegistry::Get().Find("World2Level1LoaderControl")));
    drive->centerOfMass = ty::Ref<GameObject>(s.CreateObject("COM", car));
  }

  GameObject* Obj(const std::string& name) { return scene().FindByName(name, false); }
  MachineShuffle* Switcher() { return GameObject::FindObjectOfType<MachineShuffle>(); }
  CameraSmoothFollow* Follow() { return Obj("Main Camera")->GetComponent<CameraSmoothFollow>(); }
  LevelController* Level() { return GameObject::FindObjectOfType<LevelController>(); }
  // The control sets shown, by index.
  std::vector<int> ShownSets(int n) {
    std::vector<int> shown;
    for (int k = 0; k < n; ++k)
      if (Obj("Set" + std::to_string(k))->activeSelf()) shown.push_back(k);
    return shown;
  }
  // The level controller's panel, read through its field's scene name.
  std::string PanelField(const char* field) {
    LevelController* c = Level();
    const ty::FieldInfo* info = c->Type().FindField(field);
    EXPECT_NE(info, nullptr) << field;
    if (!info) return "";
    const auto value = info->write(*c);
    return value.is_string() ? value.get<std::string>() : "(none)";
  }
  int SwitcherErrors(const ty::test::LogCapture& log, const std::string& name) {
    int n = 0;
    for (const auto& [level, text] : log.lines)
      n += level == ty::LogLevel::Error && text.rfind(name + ":", 0) == 0;
    return n;
  }
};

// Every switcher: the first frame takes machine 0 without touching the
// camera; each press moves control on in the cycle, the camera target, the
// one control set shown and the level controller's panel along with it.
TEST_F(ShuffleTest, EverySwitcherCyclesItsMachinesCameraAndControlSets) {
  struct Case {
    const char* switcher;
    int machines;
    const char* panelField;  // the level controller's, none without one
    bool onOwnObject;
  } cases[] = {
      {"World1Level3MachineShuffle", 2, "ContollBtns", true},
      {"World1Level5MachineShuffle", 3, "TruckBtn", false},
      {"World2Level1MachineShuffle", 2, "TruckBtn", false},
      {"World2Level2MachineShuffle", 2, "TruckBtn", false},
      {"World2Level3MachineShuffle", 2, "TruckBtn", false},
      {"World2Level4MachineShuffle", 2, "TruckBtn", false},
      {"World2Level5MachineShuffle", 2, "TruckBtn", false},
      {"World3Level1MachineShuffle", 3, nullptr, false},
  };
  EXPECT_EQ(std::size(cases), ty::Family<MachineShuffle>::Rows().size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switcher);
    ty::test::LogCapture log;
    OpenLevel({.switcher = c.switcher});
    engine->Frame();
    MachineShuffle* sw = Switcher();
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->NumberShuffle, 0);
    EXPECT_EQ(ShownSets(c.machines), std::vector<int>{0});
    EXPECT_EQ(Follow()->target.get(), Obj("Lookout")) << "the camera keeps its scene target";
    if (c.panelField) {
      EXPECT_EQ(PanelField(c.panelField), "Canvas/Set0");
      EXPECT_EQ(Level()->gameObject() == sw->gameObject(), c.onOwnObject);
    } else {
      EXPECT_EQ(Level(), nullptr);
    }
    std::vector<int> cycle;
    for (int press = 0; press < 2 * c.machines + 1; ++press) {
      ASSERT_TRUE(sw->CallMethod("ShuffleBtn"));
      const int k = sw->NumberShuffle;
      cycle.push_back(k);
      EXPECT_EQ(Follow()->target.get(), Obj("M" + std::to_string(k)));
      EXPECT_EQ(ShownSets(c.machines), std::vector<int>{k});
      if (c.panelField) {
        EXPECT_EQ(PanelField(c.panelField), "Canvas/Set" + std::to_string(k));
      }
    }
    const std::vector<int> expected =
        c.machines == 2 ? std::vector<int>{1, 0, 1, 0, 1} : std::vector<int>{1, 2, 0, 1, 2, 0, 1};
    EXPECT_EQ(cycle, expected);
    EXPECT_EQ(SwitcherErrors(log, c.switcher), 0);
  }
}

// The camera glides to the machine in control, and nowhere before a press.
TEST_F(ShuffleTest, CameraFollowsTheMachineInControl) {
  OpenLevel({.switcher = "World1Level5MachineShuffle"});
  engine->RunFrames(30);
  EXPECT_NEAR(Obj("Main Camera")->transform().position().x, 5, 1e-3);
  for (int k : {1, 2, 0}) {
    Switcher()->ShuffleBtn();
    engine->RunFrames(60);
    EXPECT_NEAR(Obj("Main Camera")->transform().position().x, -20.0f * k, 0.05f) << k;
  }
}

// The level controller hides and shows the set of the machine in control.
TEST_F(ShuffleTest, PauseAndResumeWorkTheSetInControl) {
  OpenLevel({});
  engine->Frame();
  Switcher()->ShuffleBtn();
  Level()->PausedBtn();
  EXPECT_EQ(ShownSets(2), std::vector<int>{});
  Level()->CrossBtn();
  EXPECT_EQ(ShownSets(2), std::vector<int>{1});
  Switcher()->ShuffleBtn();
  Level()->PausedBtn();
  Level()->CrossBtn();
  EXPECT_EQ(ShownSets(2), std::vector<int>{0});
}

// Control moves to machine 1; the loader keeps its gas latch and drives on
// out of the picture while the camera settles on machine 1.
TEST_F(ShuffleTest, MachineThatLosesControlKeepsDrivingOffCamera) {
  OpenLevel({.drivingCar = true});
  engine->Frame();
  auto* loader = Obj("M0")->GetComponent<WheelDrive>();
  loader->GasBtn();
  engine->RunFrames(30);
  const float atSwitch = Obj("M0")->transform().position().x;
  Switcher()->ShuffleBtn();
  engine->RunFrames(120);
  const float later = Obj("M0")->transform().position().x;
  EXPECT_EQ(loader->dir, 1);
  EXPECT_EQ(loader->ForBrack, 0);
  EXPECT_NEAR(loader->motorBack.motorSpeed, -125, 1e-3) << "still at full forward speed";
  EXPECT_GT(later - atSwitch, 1.0f) << "it drove on after losing control";
  auto* cam = Obj("Main Camera")->GetComponent<ty::Camera>();
  EXPECT_NEAR(cam->transform().position().x, -20, 0.05f);
  const ty::Rect view = cam->worldRect();
  EXPECT_GT(later, view.x + view.w) << "out of the picture";
}

// Only the switcher of the drop-zone level forces landscape, every frame;
// its level controller leaves that to it.
TEST_F(ShuffleTest, DropZoneSwitcherForcesLandscapeEveryFrame) {
  struct Case {
    const char* switcher;
    int perFrame;
  } cases[] = {{"World1Level3MachineShuffle", 1}, {"World3Level1MachineShuffle", 0}};
  for (const Case& c : cases) {
    OpenLevel({.switcher = c.switcher});
    engine->Frame();
    auto& screen = ty::Screen::Get();
    screen.SetOrientation(ty::ScreenOrientation::Portrait);
    const int before = screen.orientationRequests();
    engine->RunFrames(10);
    EXPECT_EQ(screen.orientationRequests() - before, 10 * c.perFrame) << c.switcher;
    EXPECT_EQ(screen.orientation() == ty::ScreenOrientation::LandscapeLeft, c.perFrame > 0)
        << c.switcher;
  }
}

// A scene that lacks what a switcher reaches for gets one error line naming
// it, however often the button is pressed, and the rest still switches.
TEST_F(ShuffleTest, MissingPiecesGiveOneErrorLineAndNoCrash) {
  struct Case {
    const char* what;
    Layout layout;
    const char* error;
    bool setsSwitch;  // the control sets still follow the presses
  } cases[] = {
      {"no camera", {.camera = false}, "no camera", true},
      {"camera without follow", {.follow = false}, "has no CameraSmoothFollow", true},
      {"one machine", {.machines = 1, .sets = 2}, "Shuffling has no machine 1", true},
      {"one control set", {.sets = 1}, "ShufflingBtnControl has no machine 1", false},
      {"no level object", {.levelObject = false}, "no object named \"World2Level1\"", true},
      {"no level controller", {.levelComponent = false}, "World2Level1 has no World2Level1", true},
      {"drop-zone level without its controller",
       {.switcher = "World1Level3MachineShuffle", .levelComponent = false},
       "has no World1Level3",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ty::test::LogCapture log;
    OpenLevel(c.layout);
    engine->Frame();
    for (int i = 0; i < 3; ++i) {
      Switcher()->ShuffleBtn();
      engine->RunFrames(2);
    }
    EXPECT_EQ(Switcher()->NumberShuffle, 1);
    EXPECT_EQ(SwitcherErrors(log, c.layout.switcher), 1);
    EXPECT_TRUE(log.Contains(c.error));
    if (c.setsSwitch) {
      EXPECT_EQ(ShownSets(2), std::vector<int>{1});
    }
  }
}

// Every row of the family: a registered, creatable switcher with the scene
// fields and the operations its row declares, each of which runs.
TEST_F(ShuffleTest, EveryRowIsASwitcherWithItsFieldsAndOperations) {
  ASSERT_FALSE(ty::Family<MachineShuffle>::Rows().empty());
  for (const ShuffleRow& row : ty::Family<MachineShuffle>::Rows()) {
    SCOPED_TRACE(row.name);
    const ty::TypeInfo* type = ty::TypeRegistry::Get().Find(row.name);
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(type->create);
    EXPECT_TRUE(type->IsA(MachineShuffle::StaticType()));
    for (const char* field : {"camera", "Shuffling", "ShufflingBtnControl", "NumberShuffle"})
      EXPECT_NE(type->FindField(field), nullptr) << field;
    EXPECT_EQ(row.levelOn == ShuffleLevel::None, row.level == nullptr);
    if (row.level) {
      const ty::TypeInfo* level = ty::TypeRegistry::Get().Find(row.level);
      ASSERT_NE(level, nullptr);
      EXPECT_TRUE(level->IsA(LevelController::StaticType()));
    }
    std::vector<std::string> declared, registered;
    for (const auto& op : row.operations) declared.push_back(op.name);
    for (const auto& m : type->methods) registered.push_back(m.name);
    EXPECT_EQ(registered, declared);
    EXPECT_NE(std::find(declared.begin(), declared.end(), "ShuffleBtn"), declared.end());
    OpenLevel({.switcher = row.name});
    engine->Frame();
    MachineShuffle* sw = Switcher();
    EXPECT_EQ(&sw->row(), &row);
    // The scene's settings, by object name as a scene file gives them.
    ty::ResolveContext ctx;
    ctx.find = [this](const std::string& n) { return Obj(n); };
    type->FindField("camera")->read(*sw, "Main Camera", ctx);
    type->FindField("Shuffling")->read(*sw, ty::json{"Lookout", "M0", "M1"}, ctx);
    type->FindField("ShufflingBtnControl")->read(*sw, ty::json{"Set1", "Set0", "Set1"}, ctx);
    type->FindField("NumberShuffle")->read(*sw, 0, ctx);
    EXPECT_EQ(sw->camera.get(), Obj("Main Camera")->GetComponent<ty::Camera>());
    for (const auto& op : row.operations) EXPECT_TRUE(sw->CallMethod(op.name)) << op.name;
    EXPECT_EQ(Follow()->target.get(), Obj("M0"));
    EXPECT_EQ(ShownSets(2), std::vector<int>{0});
  }
  EXPECT_EQ(ty::Family<MachineShuffle>::Unlisted(), std::vector<std::string>{});
}

}  // namespace
}  // namespace levels::test
