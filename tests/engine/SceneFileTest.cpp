/*
 * Loads scene and prefab files from the fixtures folder and checks the objects, field values and
 * references that come out, or the exact error when a file is broken. Two registered components,
 * LoaderProbe and LoaderTwin, receive the values; the probe also records what it saw in Awake,
 * which shows whether loading finished first. Each test starts from an engine pointed at the
 * fixtures, opens a scene by name and looks objects up by path. The broken files run through one
 * parameterised test, fed by a table of scene names and messages.
 */
#include <gtest/gtest.h>

#include "engine/core/Picture.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/TestEngine.h"

namespace ty {
namespace {
enum class ProbeMode { Slow, Fast };
struct ProbeMotor {
  float speed = 0, torque = 0;
};
}  // namespace
}  // namespace ty

TY_ENUM_NAMES(ty::ProbeMode, {ty::ProbeMode::Slow, "Slow"}, {ty::ProbeMode::Fast, "Fast"});

// The unnamed namespace is closed before this point because a specialisation has to sit in a
// namespace that encloses the template; one nested inside ty would not compile.
template <>
struct ty::StructFields<ty::ProbeMotor> {
  static constexpr bool kIsStruct = true;
  // Hands each member to fn by reference, together with its name, so the callback can write as
  // well as read. A member left out here cannot be reached by name, which is how the misspelt
  // 'torq' of BrokenStruct ends as an unknown member.
  static void Apply(ty::ProbeMotor& m, auto&& fn) {
    fn("speed", m.speed);
    fn("torque", m.torque);
  }
};

namespace ty {
namespace {

// Has a field named like the key that names component types.
class LoaderTwin : public Component {
  TY_COMPONENT(LoaderTwin, Component)
 public:
  // The default differs from the "spare" that the basic scene sets, so a test can tell a value
  // that was loaded from one that was left alone.
  std::string type = "plain";
};

TY_REGISTER(LoaderTwin) { t.Field("type", &LoaderTwin::type); }

// A component with one field of every kind a scene file can set.
class LoaderProbe : public Component {
  TY_COMPONENT(LoaderProbe, Component)
 public:
  float speed = 0;
  int count = 0;
  bool flag = false;
  std::string label;
  Vec3 offset;
  Color tint;
  ProbeMode mode = ProbeMode::Slow;
  std::vector<float> steps;
  // Two references of the same type, so that one scene can write one as a path and the other as a
  // bare name.
  Ref<GameObject> target, nearest;
  Ref<LoaderProbe> buddy;
  Ref<LoaderTwin> twin;
  Picture picture;
  ProbeMotor motor;

  std::string labelAtAwake = "<none>";
  int awakeCalls = 0;
  // Copies the label at the moment of waking. If the loader filled fields in after Awake, the copy
  // would hold the default and not the file's text. The counter catches a second wake-up.
  void Awake() override {
    labelAtAwake = label;
    ++awakeCalls;
  }
};

// These names are the ones used in files, in command-line overrides such as "LoaderProbe.speed"
// and in error messages, so renaming one means changing the fixtures and expected messages too.
// labelAtAwake and awakeCalls are not registered: only Awake writes them.
TY_REGISTER(LoaderProbe) {
  t.Field("speed", &LoaderProbe::speed);
  t.Field("count", &LoaderProbe::count);
  t.Field("flag", &LoaderProbe::flag);
  t.Field("label", &LoaderProbe::label);
  t.Field("offset", &LoaderProbe::offset);
  t.Field("tint", &LoaderProbe::tint);
  t.Field("mode", &LoaderProbe::mode);
  t.Field("steps", &LoaderProbe::steps);
  t.Field("target", &LoaderProbe::target);
  t.Field("nearest", &LoaderProbe::nearest);
  t.Field("buddy", &LoaderProbe::buddy);
  t.Field("twin", &LoaderProbe::twin);
  t.Field("picture", &LoaderProbe::picture);
  t.Field("motor", &LoaderProbe::motor);
}

const std::string kFixtures = std::string(TRUCKYARD_SOURCE_DIR) + "/tests/fixtures";

EngineConfig FixtureConfig() {
  EngineConfig cfg;
  cfg.scenesDir = kFixtures + "/scenes";
  cfg.prefabsDir = kFixtures + "/prefabs";
  cfg.assetsDir = kFixtures + "/assets";
  return cfg;
}

class SceneFileTest : public test::EngineTest {
 protected:
  // Starts the engine directly with the fixture folders. A test that needs other settings calls
  // StartEngine again with its own config before it opens a scene.
  void SetUp() override { StartEngine(FixtureConfig()); }

  // A failed ASSERT leaves only this helper, not the calling test, so the test carries on with
  // whatever scene is open.
  void Open(const std::string& name) {
    std::string error;
    ASSERT_TRUE(engine->OpenScene(name, &error)) << error;
  }
  // A missing object is recorded as a failure but does not stop the test, and null is returned.
  // Tests that expect an object to be absent call FindByPath themselves.
  GameObject* At(const std::string& path) {
    GameObject* g = scene().FindByPath(path);
    EXPECT_NE(g, nullptr) << "no object at " << path;
    return g;
  }
  // When the object itself is missing, this reports twice: once from At and once for the missing
  // component.
  LoaderProbe* Probe(const std::string& path) {
    GameObject* g = At(path);
    LoaderProbe* p = g ? g->GetComponent<LoaderProbe>() : nullptr;
    EXPECT_NE(p, nullptr) << "no LoaderProbe at " << path;
    return p;
  }
};

TEST_F(SceneFileTest, ReadsTransformsFlagsAndEveryFieldKind) {
  Open("LoaderBasic");
  GameObject* rig = At("Rig");
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->tag, "Player");
  EXPECT_EQ(rig->layer, 3);
  EXPECT_EQ(rig->transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(rig->transform().localRotation(), 90);
  EXPECT_EQ(rig->transform().localScale(), Vec3(2, 3, 1));  // a 2D scale keeps z at 1
  // Positions are local: Arm sits one unit along the rig's turned, scaled x axis.
  Vec3 arm = At("Rig/Arm")->transform().position();
  // Arm's local (1, 0) is scaled by 2 to (2, 0), turned 90 degrees to (0, 2) and moved by the
  // rig's (1, 2), which gives (1, 4). Rotating before scaling would stretch it by the y scale of 3
  // and give y = 5.
  EXPECT_NEAR(arm.x, 1, 1e-5);
  EXPECT_NEAR(arm.y, 4, 1e-5);

  LoaderProbe* p = Probe("Rig/Probe");
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_EQ(p->count, 7);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->label, "main");
  EXPECT_EQ(p->offset, Vec3(1, 2, 0));
  EXPECT_EQ(p->tint, Color(1, 128 / 255.f, 0, 1));
  EXPECT_EQ(p->mode, ProbeMode::Fast);
  EXPECT_EQ(p->steps, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(p->picture.path, "probe/dot");
  EXPECT_FLOAT_EQ(p->motor.speed, -100);
  EXPECT_FLOAT_EQ(p->motor.torque, 50);

  auto twins = At("Rig/Probe")->GetComponents<LoaderTwin>();
  ASSERT_EQ(twins.size(), 1u);
  // The component's enabled flag is separate from its object's active flag: this twin is off while
  // the probe on the same object stays on.
  EXPECT_FALSE(twins[0]->enabled());
  EXPECT_EQ(twins[0]->type, "spare");
  EXPECT_EQ(At("Rig/Arm/Hook")->GetComponent<LoaderTwin>()->type, "plain");
  EXPECT_TRUE(p->enabled());

  GameObject* spare = At("Spare");
  GameObject* spareHook = At("Spare/Hook");
  EXPECT_FALSE(spare->activeSelf());
  // Hook keeps its own active flag; it is inactive in the hierarchy only because its parent Spare
  // is switched off.
  EXPECT_TRUE(spareHook->activeSelf());
  EXPECT_FALSE(spareHook->activeInHierarchy());
  EXPECT_EQ(scene().roots().size(), 2u);
}

TEST_F(SceneFileTest, ReferencesResolveByPathThenByNameAfterEveryObjectExists) {
  Open("LoaderBasic");
  LoaderProbe* p = Probe("Rig/Probe");
  LoaderProbe* other = Probe("Rig/Other");
  ASSERT_TRUE(p && other);
  // Two objects are called Hook: a path picks the inactive one, a bare name the first.
  EXPECT_EQ(p->target.get(), At("Spare/Hook"));
  EXPECT_EQ(p->nearest.get(), At("Rig/Arm/Hook"));
  // Other is declared after Probe and still resolves; and the other way round.
  EXPECT_EQ(p->buddy.get(), other);
  // Probe and Other point at each other, so whichever is created first names an object that does
  // not exist yet. Resolving references while objects are still being created would fail for one
  // of them.
  EXPECT_EQ(other->buddy.get(), p);
  EXPECT_EQ(p->twin.get(), At("Rig/Arm/Hook")->GetComponent<LoaderTwin>());
}

TEST_F(SceneFileTest, NothingRunsWhileLoadingAndFieldsPrecedeAwake) {
  // The prefab scene turns an inactive prefab object active, which must not wake it.
  for (const char* name : {"LoaderBasic", "LoaderPrefabs"}) {
    // Loads into a scene that is not opened in the engine, so the components can be inspected in
    // the state the loader leaves them in.
    Scene loose(name);
    std::string error;
    ASSERT_TRUE(LoadSceneFile(*engine, name, loose, error)) << error;
    int components = 0;
    loose.ForEach([&](GameObject& g) {
      for (auto& c : g.components()) {
        ++components;
        EXPECT_FALSE(c->awoken) << name << ": " << ObjectPath(&g) << " " << c->Type().name;
        EXPECT_FALSE(c->enableDelivered) << name << ": " << ObjectPath(&g);
      }
    });
    // Guards the checks above: with an empty scene the loop would test nothing and still pass.
    EXPECT_GT(components, 3) << name;
  }
  Open("LoaderPrefabs");
  LoaderProbe* truck = Probe("Truck1");
  ASSERT_NE(truck, nullptr);
  // Opening the same file through the engine does wake the components, once each, and by then the
  // prefab's label is in place.
  EXPECT_EQ(truck->awakeCalls, 1);
  EXPECT_EQ(truck->labelAtAwake, "truck");
}

TEST_F(SceneFileTest, PrefabCopiesTakeOverridesAndKeepTheirOwnReferences) {
  Open("LoaderPrefabs");
  ASSERT_EQ(scene().roots().size(), 3u);
  GameObject* t1 = At("Truck1");
  GameObject* t2 = At("Truck2");
  ASSERT_TRUE(t1 && t2);
  EXPECT_EQ(At("Wheel")->GetComponent<LoaderProbe>()->label, "wheel");  // unnamed copy keeps the root's name

  // Instance keys replace the root's; the prefab's own values stay elsewhere.
  EXPECT_EQ(t1->tag, "Vehicle");
  EXPECT_EQ(t2->tag, "Player");
  EXPECT_EQ(t1->transform().localPosition(), Vec3(5, 0, 0));
  EXPECT_FLOAT_EQ(t2->transform().localRotation(), 45);

  // References written in the prefab point into each copy's own tree.
  LoaderProbe* p1 = Probe("Truck1");
  LoaderProbe* p2 = Probe("Truck2");
  ASSERT_TRUE(p1 && p2);
  EXPECT_EQ(p1->label, "truck");
  // Both trucks come from the same prefab, so the same written path has to give a different object
  // in each. A search over the whole scene could hand both trucks the same part.
  EXPECT_EQ(p1->target.get(), At("Truck1/Body/Front"));
  EXPECT_EQ(p2->target.get(), At("Truck2/Body/Front"));
  EXPECT_EQ(p1->buddy.get(), Probe("Truck1/Body/Back"));
  EXPECT_EQ(p1->nearest.get(), At("Truck1/Body"));  // written as "ProbeTruck/Body"
  EXPECT_EQ(p2->nearest.get(), At("Truck2/Body"));

  // Scene overrides: fields, references by scene path, transforms and flags.
  EXPECT_EQ(p2->label, "second");
  // This override is written in the scene, so it can reach across into the other truck, which the
  // prefab's own references do not do.
  EXPECT_EQ(p2->buddy.get(), Probe("Truck1/Body/Front"));
  LoaderProbe* front2 = Probe("Truck2/Body/Front");
  EXPECT_FLOAT_EQ(front2->speed, 9);
  EXPECT_EQ(front2->target.get(), t2);
  EXPECT_EQ(At("Truck2/Body/Front")->transform().localPosition(), Vec3(2, 1, 0));
  // Truck2 overrides both flags of the lamp and Truck1 shows the prefab's values: object off and
  // component on in Truck1, the reverse in Truck2. A mix-up of the two flags, or an override
  // leaking into the other copy, fails here.
  EXPECT_TRUE(At("Truck2/Body/Lamp")->activeSelf());
  EXPECT_FALSE(At("Truck2/Body/Lamp")->GetComponent<LoaderTwin>()->enabled());
  EXPECT_FALSE(At("Truck1/Body/Lamp")->activeSelf());
  EXPECT_TRUE(At("Truck1/Body/Lamp")->GetComponent<LoaderTwin>()->enabled());

  // Nested prefab: its own values, an override from the outer prefab, and the scene's.
  EXPECT_EQ(Probe("Truck1/Body/Front")->label, "wheel");
  // The speeds show the layers, with the outermost winning: 1 is the wheel prefab's own, 2 is set
  // on Back by the truck prefab, and the 9 checked above is set on Truck2's Front by the scene.
  EXPECT_FLOAT_EQ(Probe("Truck1/Body/Front")->speed, 1);
  EXPECT_FLOAT_EQ(Probe("Truck1/Body/Back")->speed, 2);
  EXPECT_EQ(At("Truck1/Body/Front")->transform().localPosition(), Vec3(1, 0, 0));

  // Parts added to one copy only, and a reference from them into that copy.
  EXPECT_EQ(scene().FindByPath("Truck1/Body/Flag"), nullptr);
  // Uses FindByPath because the line before expects null, which At would report as a failure.
  EXPECT_NE(scene().FindByPath("Truck2/Body/Flag"), nullptr);
  EXPECT_EQ(At("Truck1/Body")->GetComponent<LoaderTwin>(), nullptr);
  EXPECT_NE(At("Truck2/Body")->GetComponent<LoaderTwin>(), nullptr);
  EXPECT_EQ(Probe("Truck2/Trailer")->target.get(), At("Truck2/Body"));
}

// A placement may rename the prefab's objects: the prefab's own references
// still find them, and the placement's use the new names.
TEST_F(SceneFileTest, PrefabReferencesSurviveRenamesByThePlacement) {
  Open("LoaderRenamed");
  LoaderProbe* truck = Probe("Truck");
  ASSERT_NE(truck, nullptr);
  EXPECT_EQ(truck->target.get(), At("Truck/Chassis/Nose"));    // written "Body/Front"
  EXPECT_EQ(truck->buddy.get(), Probe("Truck/Chassis/Tail"));  // written "Back"
  EXPECT_EQ(truck->nearest.get(), At("Truck/Chassis"));        // written "ProbeTruck/Body"
  EXPECT_EQ(Probe("Truck/Chassis/Tail")->target.get(), At("Truck/Chassis/Nose"));
}

TEST_F(SceneFileTest, CommandLineFieldOverridesWinOverFileValues) {
  EngineConfig cfg = FixtureConfig();
  cfg.fieldOverrides = {{"LoaderProbe.speed", "9.5"}, {"LoaderProbe.label", "cli"}};
  // Replaces the engine that SetUp started, since the overrides are part of the config and have to
  // be there before the scene is opened.
  StartEngine(cfg);
  Open("LoaderPrefabs");
  int probes = 0;
  scene().ForEach([&](GameObject& g) {
    for (auto* p : g.GetComponents<LoaderProbe>()) {
      ++probes;
      EXPECT_FLOAT_EQ(p->speed, 9.5f) << ObjectPath(&g);
      EXPECT_EQ(p->label, "cli") << ObjectPath(&g);
      // The override is already in place when Awake runs, so start-up code sees the command-line
      // value and never the file's.
      EXPECT_EQ(p->labelAtAwake, "cli") << ObjectPath(&g);
    }
  });
  // Three probes in each truck (root, Front and Back), the Trailer added to Truck2 and the lone
  // Wheel: 3 + 3 + 1 + 1 = 8. Adding a probe to the fixture changes this number.
  EXPECT_EQ(probes, 8);
}

TEST_F(SceneFileTest, PrefabsPlacedAtRunTimeWakeOnceWithTheirFieldsSet) {
  OpenScene("Yard", [](Scene& s) { s.CreateObject("Ground"); });
  GameObject* a = InstantiatePrefab("ProbeTruck");
  GameObject* b = InstantiatePrefab("ProbeTruck", GameObject::Find("Ground"));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), GameObject::Find("Ground"));
  for (GameObject* copy : {a, b}) {
    auto* p = copy->GetComponent<LoaderProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->awakeCalls, 1);
    EXPECT_EQ(p->labelAtAwake, "truck");
    // The path is looked up from the copy's own transform, so a reference that landed in the other
    // truck fails.
    EXPECT_EQ(p->target.get(), copy->transform().Find("Body/Front")->gameObject());
  }
  // Ground and the first truck; the second truck hangs under Ground and is not a root.
  EXPECT_EQ(scene().roots().size(), 2u);

  test::LogCapture log;
  std::string error;
  // CycleA's object A/B places CycleB, whose object B/A places CycleA again. The error names the
  // file and object where the loop closes, then the placement that led there.
  EXPECT_EQ(InstantiatePrefab("CycleA", nullptr, &error), nullptr);
  EXPECT_EQ(error,
            "prefabs/CycleB.json: object \"B/A\": prefab cycle CycleA -> CycleB -> CycleA (placed as \"A/B\" in "
            "prefabs/CycleA.json)");
  // The same string is passed again: the new message replaces the old one and is not appended to
  // it.
  EXPECT_EQ(InstantiatePrefab("NoSuchPrefab", nullptr, &error), nullptr);
  EXPECT_EQ(error, "no prefab named NoSuchPrefab (prefabs/NoSuchPrefab.json)");
  EXPECT_TRUE(log.Contains("cannot place prefab CycleA"));
  EXPECT_EQ(scene().roots().size(), 2u);  // nothing of the failed copy stays
}

// ---- Broken files: one message naming file, object and field ----------------

struct BrokenCase {
  const char* scene;
  const char* message;  // the whole message, or its start when it ends in "..."
};

// googletest finds this by the type's namespace and prints the scene name for a case; without it
// the struct would be shown as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.scene; }

class BrokenSceneTest : public SceneFileTest, public ::testing::WithParamInterface<BrokenCase> {};

// Opens a good scene built in code, then tries the broken file over it. The load has to fail with
// the expected text, log it as exactly one error and leave the first scene open and unchanged.
TEST_P(BrokenSceneTest, FailsWithOneMessageAndKeepsTheOpenScene) {
  const BrokenCase& c = GetParam();
  OpenScene("Kept", [](Scene& s) { s.CreateObject("Keeper"); });
  test::LogCapture log;
  std::string error;
  EXPECT_FALSE(engine->OpenScene(c.scene, &error));
  std::string expected = c.message;
  // The size check keeps a message of just "..." from shrinking to an empty prefix, which would
  // match any error.
  if (expected.size() > 3 && expected.ends_with("...")) {
    expected.resize(expected.size() - 3);
    // substr stops at the end of a shorter error, so a message that is too short fails the
    // comparison without throwing.
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
  } else {
    EXPECT_EQ(error, expected);
  }
  EXPECT_EQ(error.find('\n'), std::string::npos);
  int errors = 0;
  for (auto& [level, text] : log.lines)
    if (level == LogLevel::Error) {
      ++errors;
      // The log line may add words around the message but has to contain all of it.
      EXPECT_NE(text.find(error), std::string::npos) << text;
    }
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(scene().name(), "Kept");
  ASSERT_EQ(scene().roots().size(), 1u);
  // Compares pointers, so it also checks that lookups still go to the kept scene.
  EXPECT_EQ(GameObject::Find("Keeper"), scene().roots()[0].get());
}

// Paths start at scenes/ or prefabs/, not at the fixtures folder, so the texts do not depend on
// where the sources are. Where prefabs are nested, the message names the innermost file first and
// then each placement outwards, as in BrokenCycle. Only the two parse errors end in "...", which
// leaves the JSON parser's own wording unchecked.
const BrokenCase kBroken[] = {
    {"BrokenJson", "scenes/BrokenJson.json: not valid JSON: parse error at line 2, column 16: ..."},
    {"BrokenNotAList", "scenes/BrokenNotAList.json: \"objects\" must be a list"},
    {"BrokenObjectKey", "scenes/BrokenObjectKey.json: object \"Holder\": unknown key \"positon\""},
    {"BrokenTransform",
     "scenes/BrokenTransform.json: object \"Holder/Arm\": scale: y must be a number, got \"big\""},
    {"BrokenUnknownType",
     "scenes/BrokenUnknownType.json: object \"Holder/Thing\": unknown component type \"NoSuchComponent\""},
    {"BrokenUnknownField", "scenes/BrokenUnknownField.json: object \"Holder/Probe\", LoaderProbe.sped: unknown field"},
    {"BrokenBadValue",
     "scenes/BrokenBadValue.json: object \"Holder/Probe\", LoaderProbe.speed: expected a number, got \"fast\""},
    {"BrokenStruct",
     "scenes/BrokenStruct.json: object \"Holder/Probe\", LoaderProbe.motor: unknown member 'torq'"},
    {"BrokenReference",
     "scenes/BrokenReference.json: object \"Holder/Probe\", LoaderProbe.target: no object named \"Nowhere/Thing\""},
    {"BrokenComponentRef",
     "scenes/BrokenComponentRef.json: object \"Holder/Probe\", LoaderProbe.buddy: object \"Holder\" has no "
     "LoaderProbe"},
    {"BrokenPicture",
     "scenes/BrokenPicture.json: object \"Holder/Probe\", LoaderProbe.picture: missing picture \"probe/missing\""},
    {"BrokenMissingPrefab",
     "scenes/BrokenMissingPrefab.json: object \"Truck\": no prefab named \"NoSuchPrefab\" "
     "(prefabs/NoSuchPrefab.json)"},
    {"BrokenCycle",
     "prefabs/CycleB.json: object \"B/A\": prefab cycle CycleA -> CycleB -> CycleA (placed as \"A/B\" in "
     "prefabs/CycleA.json, placed as \"Start\" in scenes/BrokenCycle.json)"},
    {"BrokenPrefabField",
     "prefabs/BadProbeField.json: object \"Bad/Probe\", LoaderProbe.colour: unknown field (placed as "
     "\"Yard/Bad1\" in scenes/BrokenPrefabField.json)"},
    {"BrokenPrefabJson", "prefabs/BadJson.json: not valid JSON: parse error at line 1, column 28: ..."},
    {"BrokenOverridePath",
     "scenes/BrokenOverridePath.json: object \"Truck\": override \"Body/NoWheel\": the prefab has no object at "
     "that path"},
    {"BrokenOverrideField",
     "scenes/BrokenOverrideField.json: object \"Truck/Body/Front\", LoaderProbe.nope: unknown field"},
    {"BrokenOverrideType", "scenes/BrokenOverrideType.json: object \"Truck/Body\": has no LoaderProbe to change"},
    {"BrokenOverrideRef",
     "scenes/BrokenOverrideRef.json: object \"Truck\", LoaderProbe.target: no object named \"Body/Nothing\""},
    {"NoSuchSceneFile", "no scene named NoSuchSceneFile (scenes/NoSuchSceneFile.json)"},
};

// The scene name becomes the test's name, so it has to be unique in the table and made of letters,
// digits or underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Files, BrokenSceneTest, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace ty
